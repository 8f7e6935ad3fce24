#pragma once

#include <QSize>

class QScreen;

// The window is laid out in twips (1/1440 inch; 15 to a pixel at 96 dpi),
// turned into pixels with the screen's real dots per inch, so that it is
// neither tiny nor clipped on a screen of many dots.
namespace tinctora {

// Across and down: a screen may have other dots per inch each way. Without a
// screen, 96 dpi.
int pixelsAcross(int twips, const QScreen* screen);
int pixelsDown(int twips, const QScreen* screen);

// The window's HTML view, in twips.
inline constexpr int kViewWidthTwips = 9495;
inline constexpr int kViewHeightTwips = 4215;

// The view's size on a screen: what a picture of the preview is drawn at, as
// the window would show it there.
QSize previewViewSize(const QScreen* screen);

}  // namespace tinctora
