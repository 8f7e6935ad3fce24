// Form1's preview page: written from the document on every rebuild of the item list.
#include "app/form1.h"

#include "app/appinfo.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "preview/previewpage.h"

#include <QDir>
#include <QStandardPaths>

namespace tinctora {

std::u16string Form1::PreviewColorOf(std::u16string_view key) const
{
    return tinctora::PreviewColorOf(m_documentText, key);
}

void Form1::WritePreviewPage()
{
    const std::u16string page =
        previewPageText(m_documentText, m_baseCaption.toStdU16String(), app::kSampleWebAddress);
    auto error = writeTextFilePlainly(m_previewPath, page);
    if (error) {
        // An installed program folder is often read-only: keep the page in the
        // user's cache folder instead, for the rest of the run.
        const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString fallback = QDir(cacheDir).filePath(QStringLiteral("preview.html"));
        if (!cacheDir.isEmpty() && QDir().mkpath(cacheDir) && fallback != m_previewPath) {
            const QString nativeFallback = QDir::toNativeSeparators(fallback);
            if (!writeTextFilePlainly(nativeFallback, page)) {
                m_previewPath = nativeFallback;
                error.reset();
            }
        }
    }
    if (!error) {
        m_previewWarned = false;
        return;
    }
    // One box for a run of failures, not one per colour change.
    if (!m_previewWarned)
        warnFileError(*error);
    m_previewWarned = true;
}

}  // namespace tinctora
