#pragma once

#include "core/preview/previewpage.h"
#include "core/preview/vision.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QTextOption>

class QTextDocument;

namespace tinctora {

// What the window's HTML view lays its page out with. The view is a widget
// and lives on the GUI thread; what it lays out with can be taken from it
// once and given to a plain document on any thread, which then lays the page
// out and draws it exactly as the view does.
struct PictureLayout {
    QFont font;            // the document's default font
    int width = 0;         // the text width: the view's viewport, inside its frame and scroll bar
    qreal margin = 0;      // the document's margin
    QString styleSheet;    // the document's default style sheet
    QTextOption textOption;
    bool designMetrics = false;
    QPalette palette;      // the colours it draws what the page leaves uncoloured with
    int dpiX = 96, dpiY = 96;  // the viewport's resolution, which the glyphs are sized for
};

// Taken from a view of the window's size, never shown on a screen. Needs a
// QApplication (the offscreen platform will do) and the GUI thread.
PictureLayout viewPictureLayout();

// The whole preview page as the window's HTML view draws it: the same
// adapted markup, font and width, down to the page's last drawn line rather
// than the part the view shows, and as a reader with the given vision sees it.
// Safe on any thread: each call lays the page out in a document of its own.
QImage previewPicture(const PictureLayout& layout, const PreviewPage& page, Vision vision = Vision::Normal);

// The same with the layout taken from a view there and then: GUI thread only.
QImage previewPicture(const PreviewPage& page, Vision vision = Vision::Normal);

// Each pixel of a picture of the page as a reader with the given vision sees
// it (normal vision leaves it as it is): how the pictures and the window's view
// draw for that reader.
void simulateVision(QImage& picture, Vision vision);

// How far down a laid-out document draws anything: the foot of its last line
// that holds more than white space, or of its last table, whichever is lower.
// The page ends in a dozen empty lines that draw nothing.
qreal drawnHeight(QTextDocument& document);

}  // namespace tinctora
