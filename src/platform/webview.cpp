#include "platform/webview.h"

#include "platform/textfile.h"

#include <QRegularExpression>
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

// The positions of the six digits of every colour attribute inside the tags
// of a page: color="#RRGGBB", bgcolor="#RRGGBB" and the like.
std::vector<qsizetype> colourValues(const QString& html)
{
    std::vector<qsizetype> values;
    bool inTag = false;
    QChar quote;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!inTag) {
            inTag = c == u'<';
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'>') {
            inTag = false;
        } else if (c == u'"' || c == u'\'') {
            if (i >= 6 && QStringView(html).sliced(i - 6, 6).compare(u"color=", Qt::CaseInsensitive) == 0 &&
                i + 8 < html.size() && html[i + 1] == u'#' && html[i + 8] == c) {
                values.push_back(i + 2);
                i += 8;
            } else {
                quote = c;
            }
        }
    }
    return values;
}

std::vector<QTextFrame*> framesOf(QTextDocument& document)
{
    std::vector<QTextFrame*> frames = {document.rootFrame()};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QList<QTextFrame*> children = frames[i]->childFrames();
        frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(), children.end());
    }
    return frames;
}

// The page with colour value k replaced by a marker colour: k + 1, or its
// complement. A colour that the page gives in another way (a style, the
// palette) reads as different values under the two markers, so it is never
// taken for one of the attributes.
constexpr unsigned kMarkerBase = 0xFFFFFE;
QString withMarkers(QString html, const std::vector<qsizetype>& values, bool complement)
{
    for (std::size_t k = 0; k < values.size(); ++k) {
        const unsigned code = complement ? kMarkerBase - static_cast<unsigned>(k) : static_cast<unsigned>(k) + 1;
        html.replace(values[k], 6, QStringLiteral("%1").arg(code, 6, 16, QChar(u'0')));
    }
    return html;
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

}  // namespace

// The markup on show, where its colour values stand in it and, once a change
// has needed them, the places where the document draws each value.
struct WebView::ShownPage {
    QString html;
    std::vector<qsizetype> values;
    std::vector<std::vector<ColourPlace>> places;
    std::size_t frameCount = 0;

    void findPlaces()
    {
        std::size_t frames = 0;
        const auto one = markedPlaces(withMarkers(html, values, false), values.size(), false, &frameCount);
        const auto two = markedPlaces(withMarkers(html, values, true), values.size(), true, &frames);
        places.assign(values.size(), {});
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
        html = adaptForTextBrowser(std::move(html));
        // A page that differs from the one on show in its colours alone (a colour
        // change) is repainted in place: laying out the whole page anew costs many
        // times more.
        if (!recolour(html))
            setPage(std::move(html));
        m_loadedPath = filePath;
    }
    if (anchor.isEmpty()) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    } else {
        scrollToAnchor(anchor);
    }
}

void WebView::setPage(QString html)
{
    setHtml(html);
    m_page = std::make_unique<ShownPage>();
    m_page->values = colourValues(html);
    m_page->html = std::move(html);
}

bool WebView::recolour(const QString& html)
{
    if (!m_page || html.size() != m_page->html.size())
        return false;
    const std::vector<qsizetype> values = colourValues(html);
    // Beyond that many values the two markers of a value could meet.
    if (values != m_page->values || values.size() > kMarkerBase / 2)
        return false;
    const QStringView now(m_page->html), next(html);
    std::vector<std::size_t> changed;
    qsizetype from = 0;
    for (std::size_t k = 0; k <= values.size(); ++k) {
        const qsizetype to = k < values.size() ? values[k] : html.size();
        if (next.sliced(from, to - from) != now.sliced(from, to - from))
            return false;
        if (k == values.size())
            break;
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
        const QStringView digits = next.sliced(values[k], 6);
        const bool hex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        });
        // A value that Qt would not read as a colour, or one that it draws nowhere,
        // is left to a full reload.
        if (!hex || m_page->places[k].empty())
            return false;
        colours.emplace_back(u'#' + digits.toString());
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
    m_page->html = html;
    return true;
}

QString adaptForTextBrowser(QString html)
{
    html.replace(QStringLiteral("<nobr>"), QStringLiteral("<span style=\"white-space:nowrap\">"));
    html.replace(QStringLiteral("</nobr>"), QStringLiteral("</span>"));
    html.replace(QChar(0x3000), QStringLiteral("<span style=\"white-space:pre\">\u3000</span>"));
    // A line break that ends a cell draws no line in a browser, but an empty
    // one in QTextBrowser.
    static const QRegularExpression cellEndBreak(QStringLiteral("<br\\s*/?>(?=\\s*</td>)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    html.remove(cellEndBreak);
    return html;
}

}  // namespace tinctora
