#pragma once

#include "core/preview/previewpage.h"
#include "core/preview/vision.h"

#include <string>
#include <string_view>
#include <vector>

// How well the preview's texts stand out from what they are drawn on.
namespace tinctora {

// One place of the page where the text of one item is drawn on the
// background of another, with the colours as the reader sees them (six
// hexadecimal digits RRGGBB) and their contrast ratio.
struct ContrastPair {
    std::u16string section;  // the anchor of the section that holds it
    std::u16string textKey;
    std::u16string backgroundKey;
    std::u16string textColour;
    std::u16string backgroundColour;
    double ratio = 1.0;
    // The colours as the page writes them: the same as above unless the
    // pairs were taken for a colour-vision deficiency.
    std::u16string pageTextColour;
    std::u16string pageBackgroundColour;
};

// The relative luminance of an sRGB colour RRGGBB, from 0 (black) to 1 (white),
// as the contrast ratio takes it.
double relativeLuminance(std::u16string_view colour);

// The contrast ratio of two relative luminances, from 1 (the same) to 21.
inline double contrastRatioOfLuminances(double luminance1, double luminance2)
{
    const double lighter = luminance1 > luminance2 ? luminance1 : luminance2;
    const double darker = luminance1 > luminance2 ? luminance2 : luminance1;
    return (lighter + 0.05) / (darker + 0.05);
}

// The contrast ratio of two colours RRGGBB, from 1 (the same) to 21 (black on
// white), by the relative luminance of sRGB colours.
double contrastRatio(std::u16string_view colour1, std::u16string_view colour2);

// Every pair of a text item and the background item it is drawn on, read off
// the page itself: a text slot belongs to the innermost table, row or cell
// around it whose background is a slot. Each pair is listed once per section,
// in page order. With a deficiency, the colours and ratios are those that
// reader sees.
std::vector<ContrastPair> contrastPairs(const PreviewPage& page, Vision vision = Vision::Normal);

// The pairs whose ratio is below the minimum, the worst first (ties in page order).
std::vector<ContrastPair> pairsBelow(std::vector<ContrastPair> pairs, double minimum);

// One pair as a line of the readability list:
// "1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000".
std::u16string pairLine(const ContrastPair& pair);

// The minimum that the readability check asks for unless told otherwise.
inline constexpr double kDefaultMinimumContrast = 3.0;

// The ratio as shown to the user: two decimals, cut after the second ("4.49").
std::u16string ratioText(double ratio);

}  // namespace tinctora
