#include "gui/preview/previewpicture.h"

#include "files/qtext.h"
#include "gui/platform/twips.h"
#include "gui/preview/webview.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

namespace tinctora {

QImage previewPicture(const PreviewPage& page)
{
    // A view of the window's size, never shown on a screen, lays the page out
    // exactly as the window's own does.
    WebView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(previewViewSize(QGuiApplication::primaryScreen()));
    view.show();
    QCoreApplication::processEvents();
    view.showPage(QDir::temp().filePath(QStringLiteral("preview.html")), qs(page.text));

    QTextDocument* document = view.document();
    const int width = view.viewport()->width();
    document->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(document->size().height()));
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(view.palette().color(QPalette::Base));
    QPainter painter(&picture);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = view.palette();
    document->documentLayout()->draw(&painter, context);
    return picture;
}

}  // namespace tinctora
