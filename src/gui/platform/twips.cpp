/*
 * Scales twips by a screen's dots per inch and rounds to whole pixels: at 96 dpi the view's 9495
 * by 4215 twips give 633 by 281.
 */
#include "gui/platform/twips.h"

#include <QScreen>

namespace tinctora {

int pixelsAcross(int twips, const QScreen* screen)
{
    return qRound(twips * (screen ? screen->logicalDotsPerInchX() : 96.0) / 1440.0);
}

int pixelsDown(int twips, const QScreen* screen)
{
    return qRound(twips * (screen ? screen->logicalDotsPerInchY() : 96.0) / 1440.0);
}

QSize previewViewSize(const QScreen* screen)
{
    return {pixelsAcross(kViewWidthTwips, screen), pixelsDown(kViewHeightTwips, screen)};
}

}  // namespace tinctora
