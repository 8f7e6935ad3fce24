#include "gui/preview/webview.h"

#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/platform/uifont.h"

#include <QScrollBar>

namespace tinctora {

namespace {

// A page as written (lines ended by CR LF) with lines ended by LF, as a page
// read from disk is shown.
QString withLfLineEnds(QString page)
{
    return page.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool isMarkupSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

qsizetype skipMarkupSpace(QStringView html, qsizetype at)
{
    while (at < html.size() && isMarkupSpace(html[at]))
        ++at;
    return at;
}

// A line break that ends a table cell draws no line in a browser, but an
// empty one in QTextBrowser: each <br>, <br/> or <br /> (in any case) that only
// white space separates from the </td> after it is left out.
QString withoutCellEndBreaks(QStringView html)
{
    QString kept;
    kept.reserve(html.size());
    qsizetype from = 0;
    for (qsizetype at = 0; (at = html.indexOf(u"<br", at, Qt::CaseInsensitive)) >= 0;) {
        qsizetype end = skipMarkupSpace(html, at + 3);
        if (end < html.size() && html[end] == u'/')
            ++end;
        if (end >= html.size() || html[end] != u'>') {
            at += 3;
            continue;
        }
        ++end;
        if (html.sliced(skipMarkupSpace(html, end)).startsWith(u"</td>", Qt::CaseInsensitive)) {
            kept += html.sliced(from, at - from);
            from = end;
        }
        at = end;
    }
    kept += html.sliced(from);
    return kept;
}

}  // namespace

WebView::WebView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setReadOnly(true);
    // The page is taller than the view: a scroll bar that appeared only after
    // the first layout would narrow the page and lay it out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window's Japanese UI font for Latin and Japanese text alike, so that
    // no fallback font is searched for, and only its regular face (the font
    // names it): the page's one bold text, the two scroll-bar sliders (■), is
    // drawn emboldened rather than from a bold face of its own, which would
    // cost some 2 MiB to load.
    setFont(japaneseUiFont());
}

WebView::~WebView() = default;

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
            html += qs(line);
            html += u'\n';
        }
        setHtml(adaptForTextBrowser(html));
        m_loadedPath = filePath;
    }
    if (anchor.isEmpty()) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    } else {
        scrollToAnchor(anchor);
    }
}

void WebView::showPage(const QString& filePath, const QString& page)
{
    ++m_count;
    m_address = filePath;
    // Laid out anew each time: a few milliseconds for the whole page, well
    // within one frame, so a colour change needs nothing cleverer.
    setHtml(adaptForTextBrowser(withLfLineEnds(page)));
    m_loadedPath = filePath;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

QString adaptForTextBrowser(QString html)
{
    html.replace(QStringLiteral("<nobr>"), QStringLiteral("<span style=\"white-space:nowrap\">"));
    html.replace(QStringLiteral("</nobr>"), QStringLiteral("</span>"));
    // One span for a whole run of full-width spaces: the page has long ones.
    const QChar space(0x3000);
    QString adapted;
    adapted.reserve(html.size() + html.size() / 4);
    for (qsizetype i = 0; i < html.size();) {
        const qsizetype run = html.indexOf(space, i);
        if (run < 0) {
            adapted += QStringView(html).sliced(i);
            break;
        }
        qsizetype end = run;
        while (end < html.size() && html[end] == space)
            ++end;
        adapted += QStringView(html).sliced(i, run - i);
        adapted += u"<span style=\"white-space:pre\">";
        adapted += QStringView(html).sliced(run, end - run);
        adapted += u"</span>";
        i = end;
    }
    return withoutCellEndBreaks(adapted);
}

}  // namespace tinctora
