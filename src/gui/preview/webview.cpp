#include "gui/preview/webview.h"

#include "core/preview/previewpage.h"
#include "core/preview/slotmarks.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/platform/uifont.h"
#include "gui/preview/previewpicture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QToolTip>

#include <algorithm>
#include <cmath>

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

// The names of the anchors that mark the slots; the page's own anchors are
// the names of its sections, in Japanese.
const QString kTextMark = QStringLiteral("tinctora-text-");
const QString kEndMark = QStringLiteral("tinctora-end");
const QString kCellMark = QStringLiteral("tinctora-cell-");

QString markedPage(const PreviewPage& page)
{
    const QString text = qs(page.text);
    QString marked;
    marked.reserve(text.size() + text.size() / 4);
    qsizetype from = 0;
    for (const SlotMark& mark : slotMarks(page)) {
        const auto at = static_cast<qsizetype>(mark.position);
        marked += QStringView(text).sliced(from, at - from);
        from = at;
        switch (mark.kind) {
        case SlotMark::Kind::TextStart:
            marked += QStringLiteral("<a name=\"") + kTextMark + QString::number(mark.slot) + QStringLiteral("\"></a>");
            break;
        case SlotMark::Kind::TextEnd:
            marked += QStringLiteral("<a name=\"") + kEndMark + QStringLiteral("\"></a>");
            break;
        case SlotMark::Kind::Cell:
            marked += QStringLiteral("<a name=\"") + kCellMark + QString::number(mark.slot) + QStringLiteral("\"></a>");
            break;
        }
    }
    marked += QStringView(text).sliced(from);
    return marked;
}

// A named anchor names the character that follows it (or, before a new
// block, the block itself); each mark is found on the character it named.
std::optional<int> slotNamed(const QStringList& names, const QString& prefix)
{
    std::optional<int> slot;
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        bool number = false;
        const int n = name.sliced(prefix.size()).toInt(&number);
        if (number)
            slot = n;
    }
    return slot;
}

// The text slot after the marks of a block or a fragment: a text's start
// names its slot, the end of every text names none.
void followTextMarks(std::optional<int>& slot, const QStringList& names)
{
    for (const QString& name : names) {
        if (name == kEndMark)
            slot.reset();
        else if (const auto n = slotNamed({name}, kTextMark))
            slot = n;
    }
}

// The text slot whose text holds the character at position: the last mark
// before it in its block, a text's start or the end of every text.
std::optional<int> textSlotAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    std::optional<int> slot;
    followTextMarks(slot, block.charFormat().anchorNames());
    for (auto it = block.begin(); !it.atEnd() && it.fragment().position() <= position; ++it)
        followTextMarks(slot, it.fragment().charFormat().anchorNames());
    return slot;
}

// The background slot of a table cell: the mark its first character carries.
std::optional<int> cellSlotOf(const QTextTable& table, const QTextTableCell& cell)
{
    const QTextDocument& document = *table.document();
    for (QTextBlock block = document.findBlock(cell.firstPosition()); block.isValid() && block.position() <= cell.lastPosition();
         block = block.next()) {
        if (QTextCursor(block).currentTable() != &table)
            continue;
        if (const auto slot = slotNamed(block.charFormat().anchorNames(), kCellMark))
            return slot;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (const auto slot = slotNamed(it.fragment().charFormat().anchorNames(), kCellMark))
                return slot;
        }
    }
    return std::nullopt;
}

// Each line of the block's text from `from` to `to` (positions in the
// document) as a rectangle in the document's coordinates.
void addLineRects(const QAbstractTextDocumentLayout& layout, const QTextBlock& block, int from, int to,
                  std::vector<QRectF>& rects)
{
    const QTextLayout* lines = block.layout();
    if (!lines || from >= to)
        return;
    const QPointF origin = layout.blockBoundingRect(block).topLeft() - lines->boundingRect().topLeft();
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        const int start = std::max(from - block.position(), line.textStart());
        const int end = std::min(to - block.position(), line.textStart() + line.textLength());
        if (start >= end)
            continue;
        const qreal left = line.cursorToX(start);
        const qreal right = line.cursorToX(end);
        rects.push_back(QRectF(std::min(left, right), line.y(), std::abs(right - left), line.height()).translated(origin));
    }
}

// What a cell's blocks and tables cover, without its padding.
QRectF cellContent(const QAbstractTextDocumentLayout& layout, const QTextTable& table, const QTextTableCell& cell)
{
    const QTextDocument& document = *table.document();
    QRectF content;
    for (QTextBlock block = document.findBlock(cell.firstPosition()); block.isValid() && block.position() <= cell.lastPosition();
         block = block.next())
        content |= layout.blockBoundingRect(block);
    for (QTextFrame* inner : table.childFrames()) {
        if (inner->firstPosition() >= cell.firstPosition() && inner->lastPosition() <= cell.lastPosition())
            content |= layout.frameBoundingRect(inner);
    }
    return content;
}

// Where a cell is drawn: its content and padding, as tall as its row.
QRectF cellRect(const QAbstractTextDocumentLayout& layout, const QTextTable& table, const QTextTableCell& cell)
{
    QRectF rect = cellContent(layout, table, cell);
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell other = table.cellAt(cell.row(), column);
        if (other.row() != cell.row() || other.rowSpan() != cell.rowSpan() || other == cell)
            continue;
        const QRectF content = cellContent(layout, table, other);
        rect.setTop(std::min(rect.top(), content.top()));
        rect.setBottom(std::max(rect.bottom(), content.bottom()));
    }
    const qreal padding = table.format().cellPadding();
    return rect.adjusted(-padding, -padding, padding, padding);
}

void forEachTable(QTextFrame& frame, const std::function<void(const QTextTable&)>& visit)
{
    for (QTextFrame* child : frame.childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(child))
            visit(*table);
        forEachTable(*child, visit);
    }
}

}  // namespace

QString markupForView(const PreviewPage& page)
{
    return adaptForTextBrowser(withLfLineEnds(markedPage(page)));
}

QString pageMarkupForView(const QString& page)
{
    return adaptForTextBrowser(withLfLineEnds(page));
}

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
    m_slotKeys.clear();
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
        m_slotKeys.clear();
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
    setHtml(pageMarkupForView(page));
    m_loadedPath = filePath;
    m_slotKeys.clear();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void WebView::showPage(const QString& filePath, const PreviewPage& page)
{
    ++m_count;
    m_address = filePath;
    setHtml(markupForView(page));
    m_loadedPath = filePath;
    m_slotKeys.clear();
    m_slotKeys.reserve(page.colourSlots.size());
    for (const PreviewPage::Slot& slot : page.colourSlots)
        m_slotKeys.push_back(qs(page.keys[slot.key].name));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

std::optional<QString> WebView::itemAt(const QPoint& point) const
{
    if (m_slotKeys.empty())
        return std::nullopt;
    auto keyOf = [this](std::optional<int> slot) -> std::optional<QString> {
        if (!slot || *slot < 0 || static_cast<std::size_t>(*slot) >= m_slotKeys.size())
            return std::nullopt;
        return m_slotKeys[static_cast<std::size_t>(*slot)];
    };
    const QPointF at = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout& layout = *document()->documentLayout();
    // On a character of a text, its item.
    if (const int exact = layout.hitTest(at, Qt::ExactHit); exact >= 0) {
        if (auto key = keyOf(textSlotAt(*document(), exact)))
            return key;
    }
    // Elsewhere in a cell, the item of its background: the innermost table
    // there, where the point lies inside it (a point beside a table hits the
    // nearest place of it).
    const int fuzzy = layout.hitTest(at, Qt::FuzzyHit);
    if (fuzzy < 0)
        return std::nullopt;
    QTextCursor cursor(document());
    cursor.setPosition(fuzzy);
    QTextTable* table = cursor.currentTable();
    if (!table || !layout.frameBoundingRect(table).contains(at))
        return std::nullopt;
    return keyOf(cellSlotOf(*table, table->cellAt(cursor)));
}

void WebView::setVision(Vision vision)
{
    if (vision == m_vision)
        return;
    m_vision = vision;
    viewport()->update();
}

void WebView::setOutlinedItem(const QString& key)
{
    if (key == m_outlinedKey)
        return;
    m_outlinedKey = key;
    viewport()->update();
}

std::vector<QRectF> WebView::outlinedPlaces() const
{
    std::vector<QRectF> places;
    if (m_outlinedKey.isEmpty())
        return places;
    auto outlined = [this](std::optional<int> slot) {
        return slot && *slot >= 0 && static_cast<std::size_t>(*slot) < m_slotKeys.size() &&
               m_slotKeys[static_cast<std::size_t>(*slot)] == m_outlinedKey;
    };
    const QTextDocument& page = *document();
    const QAbstractTextDocumentLayout& layout = *page.documentLayout();
    // The texts: each run of fragments drawn in the item's colour, as
    // itemAt() reads the marks of a block.
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        std::optional<int> slot;
        followTextMarks(slot, block.charFormat().anchorNames());
        int from = -1;
        int to = -1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            followTextMarks(slot, fragment.charFormat().anchorNames());
            if (!outlined(slot))
                continue;
            if (fragment.position() != to) {
                addLineRects(layout, block, from, to, places);
                from = fragment.position();
            }
            to = fragment.position() + fragment.length();
        }
        addLineRects(layout, block, from, to, places);
    }
    // The cells drawn on the item's background.
    forEachTable(*page.rootFrame(), [&](const QTextTable& table) {
        for (int row = 0; row < table.rows(); ++row) {
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                if (cell.row() == row && cell.column() == column && outlined(cellSlotOf(table, cell)))
                    places.push_back(cellRect(layout, table, cell));
            }
        }
    });
    return places;
}

void WebView::paintEvent(QPaintEvent* event)
{
    if (m_vision == Vision::Normal)
        QTextBrowser::paintEvent(event);
    else
        paintSeen(event->rect());
    if (!m_outlinedKey.isEmpty())
        paintOutlines(event->rect());
}

void WebView::paintSeen(const QRect& area)
{
    // Drawn as QTextBrowser draws it, with the selection but no cursor (the
    // view is read-only), then each pixel as the reader sees it.
    const qreal ratio = viewport()->devicePixelRatio();
    QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(viewport()->palette().color(viewport()->backgroundRole()));
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    {
        QPainter painter(&picture);
        painter.translate(-QPointF(area.topLeft() + offset));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.clip = QRectF(area.translated(offset));
        if (const QTextCursor cursor = textCursor(); cursor.hasSelection()) {
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = cursor;
            selection.format.setBackground(palette().brush(QPalette::Highlight));
            selection.format.setForeground(palette().brush(QPalette::HighlightedText));
            context.selections.append(selection);
        }
        document()->documentLayout()->draw(&painter, context);
    }
    simulateVision(picture, m_vision);
    QPainter(viewport()).drawImage(area.topLeft(), picture);
}

void WebView::paintOutlines(const QRect& area)
{
    const std::vector<QRectF> places = outlinedPlaces();
    if (places.empty())
        return;
    QPainter painter(viewport());
    painter.setClipRect(area);
    painter.translate(-QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    // Black and white dashes around each place, just outside it: seen on
    // any colour, and nothing of the place itself covered.
    QPen dark(Qt::black, 2);
    QPen light(Qt::white, 2, Qt::CustomDashLine);
    light.setDashPattern({2, 2});
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& place : places) {
        const QRectF around = place.adjusted(-1, -1, 1, 1);
        painter.setPen(dark);
        painter.drawRect(around);
        painter.setPen(light);
        painter.drawRect(around);
    }
}

void WebView::setItemToolTip(std::function<QString(const QString& key)> toolTip)
{
    m_toolTip = std::move(toolTip);
}

QString WebView::toolTipAt(const QPoint& point) const
{
    const auto key = m_toolTip ? itemAt(point) : std::nullopt;
    return key ? m_toolTip(*key) : QString();
}

bool WebView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // A description is plain text, whatever it holds.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text), viewport());
        }
        return true;
    }
    return QTextBrowser::viewportEvent(event);
}

void WebView::mousePressEvent(QMouseEvent* event)
{
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QTextBrowser::mousePressEvent(event);
}

void WebView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextBrowser::mouseReleaseEvent(event);
    const std::optional<QPoint> pressedAt = m_pressedAt;
    m_pressedAt.reset();
    if (event->button() != Qt::LeftButton || !pressedAt)
        return;
    // A drag selects text, as in any view of text.
    if ((event->position().toPoint() - *pressedAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    if (const auto key = itemAt(*pressedAt))
        emit itemClicked(*key);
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
