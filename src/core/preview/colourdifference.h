#pragma once

#include <cstdint>

// How different two colours look: CIELAB and the CIEDE2000 colour difference.
namespace tinctora {

// A colour in CIELAB (D65 white): L* from 0 (black) to 100 (white), a* and b* the
// green-red and blue-yellow axes.
struct Lab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// An sRGB colour of 8-bit channels in CIELAB, by the sRGB transfer curve and
// primaries (IEC 61966-2-1) and the D65 white point.
Lab labOfSrgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The CIEDE2000 colour difference of two colours (CIE 142-2001, with the
// weights kL = kC = kH = 1), as Sharma, Wu and Dalal set out its computation
// ("The CIEDE2000 Color-Difference Formula: Implementation Notes, Supplementary
// Test Data, and Mathematical Observations", Color Research and Application 30,
// 2005). About 1 is a difference an eye just notices; it is symmetric.
double ciede2000(const Lab& first, const Lab& second);

// No pair of colours is nearer by CIEDE2000 than their lightness difference
// divided by this: the lightness weight S_L is at most 1 + 0.015·50²/√(20 + 50²)
// (at L̄ = 0 or 100), and the other terms can only add to the sum under the root.
inline constexpr double kMostLightnessWeight = 1.7471;

}  // namespace tinctora
