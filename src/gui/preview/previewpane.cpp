#include "gui/preview/previewpane.h"

#include "core/app/appinfo.h"
#include "gui/preview/webview.h"

#include <QDir>
#include <QStandardPaths>

namespace tinctora {

std::optional<FileError> PreviewPane::writePage(std::u16string_view documentText, std::u16string_view caption)
{
    m_page = previewPage(documentText, caption, app::kSampleWebAddress);
    return write();
}

std::optional<FileError> PreviewPane::updatePage(std::u16string_view documentText,
                                                 const std::vector<ReplacedLine>& lines)
{
    updatePreviewPage(m_page, documentText, lines);
    return write();
}

std::optional<FileError> PreviewPane::write()
{
    auto error = writeTextFile(m_path, m_page.text, WriteTarget::Output);
    if (error) {
        // An installed program folder is often read-only: keep the page in the
        // user's cache folder instead, for the rest of the run.
        const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString fallback = QDir(cacheDir).filePath(QStringLiteral("preview.html"));
        if (!cacheDir.isEmpty() && QDir().mkpath(cacheDir) && fallback != m_path) {
            const QString nativeFallback = QDir::toNativeSeparators(fallback);
            if (!writeTextFile(nativeFallback, m_page.text, WriteTarget::Output)) {
                m_path = nativeFallback;
                error.reset();
            }
        }
    }
    m_written = !error;
    if (!error) {
        m_warned = false;
        return std::nullopt;
    }
    // One box for a run of failures, not one per colour change.
    if (m_warned)
        return std::nullopt;
    m_warned = true;
    return error;
}

void PreviewPane::show()
{
    // The view is given the page it would read back. A page that did not
    // reach the disk is read from there like any other.
    if (!m_written) {
        m_view.navigate(m_path);
        return;
    }
    m_view.showPage(m_path, m_page);
}

void PreviewPane::showAnchor(const QString& anchor)
{
    m_view.navigate(m_path, anchor);
}

void PreviewPane::showBlank()
{
    m_view.navigateBlank();
}

}  // namespace tinctora
