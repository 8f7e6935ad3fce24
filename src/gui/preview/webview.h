#pragma once

#include <QTextBrowser>


namespace tinctora {

// The embedded HTML view: shows a CP932 page from disk, optionally scrolled to
// one of its anchors, or a blank page.
class WebView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // "about:blank"
    void navigateBlank();
    // The page at filePath, read afresh, from its top or at the anchor.
    void navigate(const QString& filePath, const QString& anchor = {});
    // The page just written to filePath, given as written (lines ended by
    // CR LF), from its top.
    void showPage(const QString& filePath, const QString& page);

    // What the view was last sent to, written as an address: "about:blank",
    // a path, or a path + "#" + anchor. Counts every navigation.
    const QString& currentAddress() const { return m_address; }
    int navigationCount() const { return m_count; }

private:
    QString m_address;
    QString m_loadedPath;
    int m_count = 0;
};

// The page's markup adapted to what QTextBrowser renders: <nobr> becomes a
// no-wrap span, runs of full-width spaces keep their width instead of
// collapsing, and a <br> that ends a table cell is dropped.
QString adaptForTextBrowser(QString html);

}  // namespace tinctora
