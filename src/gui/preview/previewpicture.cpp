#include "gui/preview/previewpicture.h"

#include "files/qtext.h"
#include "gui/platform/twips.h"
#include "gui/preview/webview.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tinctora {

namespace {

qreal framesFoot(QAbstractTextDocumentLayout& layout, QTextFrame& frame)
{
    qreal foot = 0;
    for (QTextFrame* child : frame.childFrames())
        foot = std::max({foot, layout.frameBoundingRect(child).bottom(), framesFoot(layout, *child)});
    return foot;
}

bool drawsText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

// A font of the document's own. Copies of a QFont share the font engines it
// has found, and a document on another thread would find its own again and
// again in their place.
QFont ownFont(const QFont& font)
{
    QFont own = font;
    own.setStyleName(font.styleName());  // any change gives the copy its own data
    own.setResolveMask(font.resolveMask());
    return own;
}

}  // namespace

// Each pixel as the reader sees it. A page has a few hundred colours (its
// slots and the edges of its glyphs), so each is worked out once.
void simulateVision(QImage& picture, Vision vision)
{
    if (vision == Vision::Normal)
        return;
    QHash<QRgb, QRgb> seen;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            auto it = seen.constFind(row[x]);
            if (it == seen.cend()) {
                const auto c = seenColour(vision, static_cast<std::uint8_t>(qRed(row[x])),
                                          static_cast<std::uint8_t>(qGreen(row[x])), static_cast<std::uint8_t>(qBlue(row[x])));
                it = seen.insert(row[x], qRgb(c[0], c[1], c[2]));
            }
            row[x] = *it;
        }
    }
}

qreal drawnHeight(QTextDocument& document)
{
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    qreal foot = framesFoot(layout, *document.rootFrame());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines || !drawsText(block.text()))
            continue;
        const QRectF rect = layout.blockBoundingRect(block);
        const qreal top = rect.top() - lines->boundingRect().top();
        const QString text = block.text();
        for (int i = lines->lineCount() - 1; i >= 0; --i) {
            const QTextLine line = lines->lineAt(i);
            if (drawsText(text.mid(line.textStart(), line.textLength()))) {
                foot = std::max(foot, top + line.y() + line.height());
                break;
            }
        }
    }
    return foot;
}

PictureLayout viewPictureLayout()
{
    // A view of the window's size, never shown on a screen, is laid out
    // exactly as the window's own.
    WebView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(previewViewSize(QGuiApplication::primaryScreen()));
    view.show();
    QCoreApplication::processEvents();
    const QTextDocument& document = *view.document();
    PictureLayout layout;
    layout.font = document.defaultFont();
    layout.width = view.viewport()->width();
    layout.margin = document.documentMargin();
    layout.styleSheet = document.defaultStyleSheet();
    layout.textOption = document.defaultTextOption();
    layout.designMetrics = document.useDesignMetrics();
    layout.palette = view.palette();
    layout.dpiX = view.viewport()->logicalDpiX();
    layout.dpiY = view.viewport()->logicalDpiY();
    return layout;
}

QImage previewPicture(const PictureLayout& layout, const PreviewPage& page, Vision vision)
{
    // The view lays its page out for its viewport, whose resolution decides
    // the size of every glyph: an image of the same resolution stands in for it.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(layout.dpiX / 0.0254));
    device.setDotsPerMeterY(qRound(layout.dpiY / 0.0254));
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDefaultFont(ownFont(layout.font));
    document.setDocumentMargin(layout.margin);
    document.setDefaultStyleSheet(layout.styleSheet);
    document.setDefaultTextOption(layout.textOption);
    document.setUseDesignMetrics(layout.designMetrics);
    // The width first, as the view has it before it is given a page: the
    // page is then laid out once, not once unbounded and again at the width.
    document.setTextWidth(layout.width);
    document.setHtml(pageMarkupForView(qs(page.text)));

    // The page's last line, then the margin the page has above its first one.
    const qreal foot = drawnHeight(document) + document.documentMargin();
    const int height = static_cast<int>(std::ceil(std::min(foot, document.size().height())));
    QImage picture(layout.width, height, QImage::Format_RGB32);
    picture.fill(layout.palette.color(QPalette::Base));
    {
        QPainter painter(&picture);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = layout.palette;
        document.documentLayout()->draw(&painter, context);
    }
    simulateVision(picture, vision);
    return picture;
}

QImage previewPicture(const PreviewPage& page, Vision vision)
{
    return previewPicture(viewPictureLayout(), page, vision);
}

}  // namespace tinctora
