#pragma once

#include "core/preview/previewpage.h"
#include "files/textfile.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace tinctora {

class WebView;

// The preview: the view, the page last built for it and the file the page is
// written to, which the view reads back.
class PreviewPane {
public:
    explicit PreviewPane(WebView& view) : m_view(view) {}

    WebView& view() const { return m_view; }
    const PreviewPage& page() const { return m_page; }
    // Where the page is written: beside the program, or in the user's cache
    // folder once the program folder turned out read-only.
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // The page of the document text built afresh and written; an error only
    // for the first failure of a run of them, so that one box tells of it.
    std::optional<FileError> writePage(std::u16string_view documentText, std::u16string_view caption);
    // The same for a colour change: only the lines that took new text are built again.
    std::optional<FileError> updatePage(std::u16string_view documentText, const std::vector<ReplacedLine>& lines);
    // The page as last built, or, when it did not reach the disk, what the disk holds.
    void show();
    // The page scrolled to one of its anchors.
    void showAnchor(const QString& anchor);
    void showBlank();

private:
    std::optional<FileError> write();

    WebView& m_view;
    PreviewPage m_page;
    QString m_path;
    bool m_written = false;
    bool m_warned = false;
};

}  // namespace tinctora
