#include "platform/webview.h"

#include "platform/qtplatform.h"
#include "platform/textfile.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <vector>

namespace tinctora {

namespace {

// Where Qt's document draws a colour: characters (their text or background),
// a block's background, a frame's (tables are frames) or a table cell's.
struct ColourPlace {
    enum Kind { Text, TextBackground, Block, Frame, Cell } kind;
    int a = 0;  // Text*: first position; Block: block number; Frame, Cell: frame index
    int b = 0;  // Text*: length; Cell: row
    int c = 0;  // Cell: column
    auto operator<=>(const ColourPlace&) const = default;
};

std::vector<QTextFrame*> framesOf(QTextDocument& document)
{
    std::vector<QTextFrame*> frames = {document.rootFrame()};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QList<QTextFrame*> children = frames[i]->childFrames();
        frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(), children.end());
    }
    return frames;
}

// A page as written (lines ended by CR LF) with lines ended by LF, as a page
// read from disk is shown, and the positions of its colour slots in that text.
QString withLfLineEnds(const QString& page, std::vector<qsizetype>& colourSlots)
{
    QString text;
    text.reserve(page.size());
    std::size_t k = 0;
    for (qsizetype i = 0; i < page.size(); ++i) {
        while (k < colourSlots.size() && colourSlots[k] == i)
            colourSlots[k++] = text.size();
        if (!(page[i] == u'\r' && i + 1 < page.size() && page[i + 1] == u'\n'))
            text += page[i];
    }
    for (; k < colourSlots.size(); ++k)
        colourSlots[k] = text.size() + (colourSlots[k] - page.size());
    return text;
}

// The page with colour slot k replaced by a marker colour: k + 1, or its
// complement. A colour that the page gives in another way (a style, the
// palette) reads as different values under the two markers, so it is never
// taken for one of the slots.
constexpr unsigned kMarkerBase = 0xFFFFFE;
QString withMarkers(QString page, const std::vector<qsizetype>& colourSlots, bool complement)
{
    for (std::size_t k = 0; k < colourSlots.size(); ++k) {
        const unsigned code = complement ? kMarkerBase - static_cast<unsigned>(k) : static_cast<unsigned>(k) + 1;
        page.replace(colourSlots[k], 6, QStringLiteral("%1").arg(code, 6, 16, QChar(u'0')));
    }
    return adaptForTextBrowser(std::move(page));
}

bool isHexColour(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

// Every place of the marked page's document that shows a marker, with the
// number of its colour value. Characters are listed one by one.
std::map<ColourPlace, std::size_t> markedPlaces(const QString& markedHtml, std::size_t count, bool complement,
                                                std::size_t* frameCount)
{
    QTextDocument document;
    document.setHtml(markedHtml);
    std::map<ColourPlace, std::size_t> places;
    const auto note = [&](const ColourPlace& place, const QBrush& brush) {
        const auto code = static_cast<long long>(brush.color().rgb() & 0xFFFFFF);
        const long long k = complement ? kMarkerBase - code : code - 1;
        if (k >= 0 && k < static_cast<long long>(count))
            places.emplace(place, static_cast<std::size_t>(k));
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (const QTextBlockFormat format = block.blockFormat(); format.hasProperty(QTextFormat::BackgroundBrush))
            note({ColourPlace::Block, block.blockNumber()}, format.background());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            for (int i = 0; i < fragment.length(); ++i) {
                if (format.hasProperty(QTextFormat::ForegroundBrush))
                    note({ColourPlace::Text, fragment.position() + i}, format.foreground());
                if (format.hasProperty(QTextFormat::BackgroundBrush))
                    note({ColourPlace::TextBackground, fragment.position() + i}, format.background());
            }
        }
    }
    const std::vector<QTextFrame*> frames = framesOf(document);
    *frameCount = frames.size();
    for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
        if (const QTextFrameFormat format = frames[f]->frameFormat(); format.hasProperty(QTextFormat::BackgroundBrush))
            note({ColourPlace::Frame, f}, format.background());
        const auto* table = qobject_cast<const QTextTable*>(frames[f]);
        for (int row = 0; table && row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                const QTextCharFormat format = cell.format();
                // A spanned cell is visited once, at its own row and column.
                if (cell.row() == row && cell.column() == column && format.hasProperty(QTextFormat::BackgroundBrush))
                    note({ColourPlace::Cell, f, row, column}, format.background());
            }
        }
    }
    return places;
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

// The page on show with LF line ends, before its adaptation; where its colour
// slots stand in it, when they are known (a page read from disk comes without);
// and, once a change has needed them, the places where the document draws each slot.
struct WebView::ShownPage {
    QString page;
    std::vector<qsizetype> colourSlots;
    std::vector<std::vector<ColourPlace>> places;
    std::size_t frameCount = 0;

    void findPlaces()
    {
        std::size_t frames = 0;
        const std::size_t count = colourSlots.size();
        const auto one = markedPlaces(withMarkers(page, colourSlots, false), count, false, &frameCount);
        const auto two = markedPlaces(withMarkers(page, colourSlots, true), count, true, &frames);
        places.assign(count, {});
        if (frames != frameCount)
            return;
        for (const auto& [place, k] : one) {
            const auto other = two.find(place);
            if (other == two.end() || other->second != k)
                continue;
            std::vector<ColourPlace>& list = places[k];
            const bool characters = place.kind == ColourPlace::Text || place.kind == ColourPlace::TextBackground;
            if (characters && !list.empty() && list.back().kind == place.kind &&
                list.back().a + list.back().b == place.a) {
                ++list.back().b;
                continue;
            }
            list.push_back(place);
            if (characters)
                list.back().b = 1;
        }
    }
};

WebView::WebView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setReadOnly(true);
    // The page is taller than the view: a scroll bar that appeared only after
    // the first layout would narrow the page and lay it out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window's Japanese UI font for Latin and Japanese text alike, so that
    // no fallback font is searched for, and only its regular face: the page's
    // one bold text, the two scroll-bar sliders (■), is drawn emboldened rather
    // than from a bold face of its own, which would cost some 2 MiB to load.
    QFont font = japaneseUiFont();
    font.setStyleName(QStringLiteral("Regular"));
    setFont(font);
}

WebView::~WebView() = default;

void WebView::navigateBlank()
{
    clear();
    m_page.reset();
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
            m_page.reset();
            m_loadedPath.clear();
            return;
        }
        QString html;
        for (const std::u16string& line : read.lines) {
            html += QString::fromStdU16String(line);
            html += u'\n';
        }
        setPage(html, {});
        m_loadedPath = filePath;
    }
    if (anchor.isEmpty()) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    } else {
        scrollToAnchor(anchor);
    }
}

void WebView::showPage(const QString& filePath, const QString& page, std::vector<qsizetype> colourSlots)
{
    ++m_count;
    m_address = filePath;
    QString text = withLfLineEnds(page, colourSlots);
    // A colour change rewrites the page with new digits only: repainting those
    // costs a fraction of laying out the whole page anew. So does a start,
    // where the page the last run left is on show before the new one is written.
    if (filePath != m_loadedPath || !recolour(text, colourSlots))
        setPage(text, std::move(colourSlots));
    m_loadedPath = filePath;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void WebView::setPage(const QString& page, std::vector<qsizetype> colourSlots)
{
    setHtml(adaptForTextBrowser(page));
    m_page = std::make_unique<ShownPage>();
    m_page->page = page;
    m_page->colourSlots = std::move(colourSlots);
}

bool WebView::recolour(const QString& page, const std::vector<qsizetype>& colourSlots)
{
    if (!m_page || page.size() != m_page->page.size())
        return false;
    // The slots of the new page stand where the page on show has its own, or
    // the texts differ outside them below.
    if (colourSlots != m_page->colourSlots) {
        m_page->colourSlots = colourSlots;
        m_page->places.clear();
    }
    // Beyond that many slots the two markers of a slot could meet.
    if (colourSlots.size() > kMarkerBase / 2)
        return false;
    const QStringView now(m_page->page), next(page);
    std::vector<std::size_t> changed;
    qsizetype from = 0;
    for (std::size_t k = 0; k <= colourSlots.size(); ++k) {
        const qsizetype to = k < colourSlots.size() ? colourSlots[k] : page.size();
        if (to < from || to > page.size() - (k < colourSlots.size() ? 6 : 0))
            return false;
        if (next.sliced(from, to - from) != now.sliced(from, to - from))
            return false;
        if (k == colourSlots.size())
            break;
        // Digits that Qt would not read as a colour are left to a full load.
        if (!isHexColour(next.sliced(to, 6)) || !isHexColour(now.sliced(to, 6)))
            return false;
        if (next.sliced(to, 6) != now.sliced(to, 6))
            changed.push_back(k);
        from = to + 6;
    }
    if (changed.empty())
        return true;

    if (m_page->places.empty())
        m_page->findPlaces();
    const std::vector<QTextFrame*> frames = framesOf(*document());
    if (frames.size() != m_page->frameCount)
        return false;
    std::vector<QColor> colours;
    for (const std::size_t k : changed) {
        // A slot that the document draws nowhere is left to a full load.
        if (m_page->places[k].empty())
            return false;
        colours.emplace_back(u'#' + next.sliced(colourSlots[k], 6).toString());
    }
    QTextDocument* shown = document();
    shown->setUndoRedoEnabled(false);
    QTextCursor cursor(shown);
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const QColor& colour = colours[i];
        for (const ColourPlace& place : m_page->places[changed[i]]) {
            switch (place.kind) {
            case ColourPlace::Text:
            case ColourPlace::TextBackground: {
                cursor.setPosition(place.a);
                cursor.setPosition(place.a + place.b, QTextCursor::KeepAnchor);
                QTextCharFormat format;
                if (place.kind == ColourPlace::Text)
                    format.setForeground(colour);
                else
                    format.setBackground(colour);
                cursor.mergeCharFormat(format);
                break;
            }
            case ColourPlace::Block: {
                QTextBlockFormat format;
                format.setBackground(colour);
                QTextCursor(shown->findBlockByNumber(place.a)).mergeBlockFormat(format);
                break;
            }
            case ColourPlace::Frame: {
                QTextFrameFormat format = frames[static_cast<std::size_t>(place.a)]->frameFormat();
                format.setBackground(colour);
                frames[static_cast<std::size_t>(place.a)]->setFrameFormat(format);
                break;
            }
            case ColourPlace::Cell: {
                QTextTableCell cell =
                    qobject_cast<QTextTable*>(frames[static_cast<std::size_t>(place.a)])->cellAt(place.b, place.c);
                QTextCharFormat format = cell.format();
                format.setBackground(colour);
                cell.setFormat(format);
                break;
            }
            }
        }
    }
    cursor.endEditBlock();
    m_page->page = page;
    return true;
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
