#pragma once

#include "core/preview/previewpage.h"

#include <QImage>

namespace tinctora {

// The whole preview page as the window's HTML view draws it: the same
// adapted markup, font and width, at the page's full height rather than the
// part the view shows. Needs a QApplication (the offscreen platform will do).
QImage previewPicture(const PreviewPage& page);

}  // namespace tinctora
