// Form1's preview page: written from the document on every rebuild of the item list.
#include "gui/app/form1.h"

#include "core/app/appinfo.h"
#include "core/document/itemlist.h"
#include "core/editing/colourchange.h"
#include "core/preview/coloursources.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/platform/platform.h"
#include "gui/preview/webview.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>
#include <QStandardPaths>

namespace tinctora {

QString strayColourNote(const ColourSource& source)
{
    return qs(colourSourceNote(source));
}

std::u16string Form1::PreviewColorOf(std::u16string_view key) const
{
    return tinctora::PreviewColorOf(m_documentText, key);
}

void Form1::WritePreviewPage()
{
    *m_preview = previewPage(m_documentText, m_baseCaption.toStdU16String(), app::kSampleWebAddress);
    m_previewWritten = writePreviewText();
}

bool Form1::writePreviewText()
{
    auto error = writeTextFile(m_previewPath, m_preview->text, WriteTarget::Output);
    if (error) {
        // An installed program folder is often read-only: keep the page in the
        // user's cache folder instead, for the rest of the run.
        const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString fallback = QDir(cacheDir).filePath(QStringLiteral("preview.html"));
        if (!cacheDir.isEmpty() && QDir().mkpath(cacheDir) && fallback != m_previewPath) {
            const QString nativeFallback = QDir::toNativeSeparators(fallback);
            if (!writeTextFile(nativeFallback, m_preview->text, WriteTarget::Output)) {
                m_previewPath = nativeFallback;
                error.reset();
            }
        }
    }
    if (!error) {
        m_previewWarned = false;
        return true;
    }
    // One box for a run of failures, not one per colour change.
    if (!m_previewWarned)
        warnFileError(*error);
    m_previewWarned = true;
    return false;
}

QWidget* Form1::makeWebIE(QWidget* parent)
{
    WebIE = new WebView(parent);
    WebIE->setObjectName(QStringLiteral("WebIE"));
    connect(WebIE, &WebView::itemClicked, this, &Form1::pickPreviewItem);
    WebIE->setItemToolTip([this](const QString& key) { return previewItemToolTip(key); });
    return WebIE;
}

void Form1::pickPreviewItem(const QString& key)
{
    if (commandsBlocked() || m_documentPath.isEmpty())
        return;
    // The key's first item line, as the board reader reads it; a key the
    // document lacks has no entry to pick.
    const auto index = itemIndexOfKey(m_documentText, key.toStdU16String());
    if (!index || static_cast<int>(*index) >= cmbCOLOR->count())
        return;
    // As a pick in the list itself: the entry becomes the current one, then
    // the list says it was chosen.
    const auto entry = static_cast<int>(*index);
    {
        const QSignalBlocker quiet(cmbCOLOR);
        cmbCOLOR->setCurrentIndex(entry);
    }
    emit cmbCOLOR->activated(entry);
}

QString Form1::previewItemToolTip(const QString& key) const
{
    if (m_documentPath.isEmpty())
        return {};
    const std::u16string name = key.toStdU16String();
    const auto index = itemIndexOfKey(m_documentText, name);
    const auto line = index ? itemLineAt(m_documentText, *index) : std::nullopt;
    QString tip = line ? qs(*line) : key + QStringLiteral(" (このcolor.iniにない項目のため、黒で表示しています)");
    tip += QStringLiteral("\n") + qs(describeKey(m_catalogue, name));
    for (const ColourSource& source : strayColourSources(*m_preview, m_documentText)) {
        if (source.key == name)
            tip += QStringLiteral("\n") + strayColourNote(source);
    }
    return tip;
}

void Form1::showBlankPage()
{
    WebIE->navigateBlank();
}

void Form1::showPreviewPage()
{
    // The view is given the page it would read back. A page that did not
    // reach the disk is read from there like any other.
    if (!m_previewWritten) {
        WebIE->navigate(m_previewPath);
        return;
    }
    WebIE->showPage(m_previewPath, *m_preview);
}

}  // namespace tinctora
