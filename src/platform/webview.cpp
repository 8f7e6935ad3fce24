#include "platform/webview.h"

#include "platform/textfile.h"

#include <QScrollBar>

namespace tinctora {

WebView::WebView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setReadOnly(true);
}

void WebView::navigateBlank()
{
    clear();
    m_loadedPath.clear();
    m_address = QStringLiteral("about:blank");
    ++m_count;
}

void WebView::navigate(const QString& filePath, const QString& anchor)
{
    ++m_count;
    m_address = anchor.isEmpty() ? filePath : filePath + u'#' + anchor;
    // Moving to an anchor of the page on show needs no reload; anything else
    // (a page rewritten since) is read from disk again.
    if (anchor.isEmpty() || filePath != m_loadedPath) {
        const TextFileRead read = readTextLines(filePath);
        if (read.error) {
            clear();
            m_loadedPath.clear();
            return;
        }
        QString html;
        for (const std::u16string& line : read.lines) {
            html += QString::fromStdU16String(line);
            html += u'\n';
        }
        setHtml(adaptForTextBrowser(std::move(html)));
        m_loadedPath = filePath;
    }
    if (anchor.isEmpty()) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    } else {
        scrollToAnchor(anchor);
    }
}

QString adaptForTextBrowser(QString html)
{
    html.replace(QStringLiteral("<nobr>"), QStringLiteral("<span style=\"white-space:nowrap\">"));
    html.replace(QStringLiteral("</nobr>"), QStringLiteral("</span>"));
    html.replace(QChar(0x3000), QStringLiteral("<span style=\"white-space:pre\">\u3000</span>"));
    return html;
}

}  // namespace tinctora
