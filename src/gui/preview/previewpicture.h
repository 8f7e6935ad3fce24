#pragma once

#include "core/preview/previewpage.h"
#include "core/preview/vision.h"

#include <QImage>

class QTextDocument;

namespace tinctora {

// The whole preview page as the window's HTML view draws it: the same
// adapted markup, font and width, down to the page's last drawn line rather
// than the part the view shows, and as a reader with the given vision sees it.
// Needs a QApplication (the offscreen platform will do).
QImage previewPicture(const PreviewPage& page, Vision vision = Vision::Normal);

// How far down a laid-out document draws anything: the foot of its last line
// that holds more than white space, or of its last table, whichever is lower.
// The page ends in a dozen empty lines that draw nothing.
qreal drawnHeight(QTextDocument& document);

}  // namespace tinctora
