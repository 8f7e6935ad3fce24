/*
 * Turns a colour into the one seen with a given vision. The hexadecimal overload of seenColour
 * parses three channels and passes them to the 8-bit overload, which decodes sRGB to linear light,
 * multiplies by the matrix of the vision and encodes the result again. The order matters, since
 * the matrices hold only for linear values. No state is kept between calls.
 */
#include "core/preview/vision.h"

#include "core/text/textlines.h"

#include <algorithm>
#include <cmath>

namespace tinctora {

namespace {

// The dichromacies at severity 1.0 of Machado, Oliveira and Fernandes, "A
// Physiologically-based Model for Simulation of Color Vision Deficiency"
// (IEEE Transactions on Visualization and Computer Graphics 15, 2009), as the
// paper gives them. They act on linear RGB; each row sums to 1, so that white
// and every grey are seen as they are.
constexpr VisionMatrix kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr VisionMatrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                       {0.114503, 0.786281, 0.099216},
                                       {-0.003882, -0.048116, 1.051998}}};
constexpr VisionMatrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                         {0.280085, 0.672501, 0.047413},
                                         {-0.011820, 0.042940, 0.968881}}};
constexpr VisionMatrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                       {-0.078411, 0.930809, 0.147602},
                                       {0.004733, 0.691367, 0.303900}}};

// The sRGB transfer curve: a straight piece near black, a power curve above it. 255 gives 1.0 and
// 0 gives 0.0.
double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t encoded(double linearValue)
{
    // The matrices have negative entries and some above 1, so a product can leave the range: pure
    // green under protanopia gives 1.052583 for red. Unclamped, it would wrap in the 8-bit cast.
    const double c = std::clamp(linearValue, 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(v * 255));
}

int hexValue(char16_t c)
{
    // hexDigitValue() gives -1 for other characters, which would spoil the sum in channel(); as 0,
    // "G1" reads as 1.
    return std::max(0, hexDigitValue(c));
}

}  // namespace

std::optional<Vision> visionNamed(std::u16string_view name)
{
    if (name == u"protanopia")
        return Vision::Protanopia;
    if (name == u"deuteranopia")
        return Vision::Deuteranopia;
    if (name == u"tritanopia")
        return Vision::Tritanopia;
    return std::nullopt;
}

const VisionMatrix& visionMatrix(Vision vision)
{
    switch (vision) {
    case Vision::Protanopia:
        return kProtanopia;
    case Vision::Deuteranopia:
        return kDeuteranopia;
    case Vision::Tritanopia:
        return kTritanopia;
    case Vision::Normal:
        break;
    }
    return kNormal;
}

std::array<std::uint8_t, 3> seenColour(Vision vision, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (vision == Vision::Normal)
        return {red, green, blue};
    const VisionMatrix& m = visionMatrix(vision);
    const double rgb[3] = {linear(red), linear(green), linear(blue)};
    std::array<std::uint8_t, 3> seen{};
    // Pure red under protanopia is the first column, 0.152286, 0.114503 and -0.003882, which
    // encodes to 109, 95 and 0: "FF0000" becomes "6D5F00".
    for (std::size_t row = 0; row < 3; ++row)
        seen[row] = encoded(m[row][0] * rgb[0] + m[row][1] * rgb[1] + m[row][2] * rgb[2]);
    return seen;
}

std::u16string seenColour(Vision vision, std::u16string_view colour)
{
    // channel() reads up to index 5, so a shorter text is returned unchanged. Of a longer one only
    // the first six characters count.
    if (vision == Vision::Normal || colour.size() < 6)
        return std::u16string(colour);
    auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(hexValue(colour[at]) * 16 + hexValue(colour[at + 1]));
    };
    const auto seen = seenColour(vision, channel(0), channel(2), channel(4));
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (const std::uint8_t c : seen) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

}  // namespace tinctora
