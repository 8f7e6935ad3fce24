#pragma once

#include "core/preview/jointfix.h"

#include <string>
#include <string_view>

// A dark scheme made from a light one, or a light one from a dark one.
namespace tinctora {

enum class Lightness { Dark, Light };

struct SchemeVariant {
    std::u16string text;  // the variant, or the scheme itself when it already was one
    bool alreadyWas = false;  // the scheme's backgrounds were already dark (light)
    std::size_t turnedOver = 0;  // item lines whose colour was turned over
    // The pairs of the variant as turned over, what each is asked to reach
    // (the ratio it had in the scheme, at least the minimum), and the
    // changes that bring them there.
    std::vector<ContrastPair> pairs;
    JointFix fix;
};

// Whether the scheme is dark: the mean CIELAB lightness of the backgrounds
// of its pairs that have an item line, as the board reader draws them, is
// below the middle grey.
bool isDarkScheme(const std::vector<ContrastPair>& pairs);

// The scheme with the lightness of every item line's colour turned over in
// CIELAB (L* to 100 − L*, a* and b* kept, so hue and chroma stay as far as
// the console's 4,096 colours allow: the colour nearest by CIEDE2000), then
// brought by the joint fix to reach in every pair at least the ratio the
// pair had in the scheme, or the minimum where that was lower.
SchemeVariant schemeVariant(std::u16string_view documentText, Lightness lightness, double minimum);

}  // namespace tinctora
