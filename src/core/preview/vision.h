#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Colours as a reader with a colour-vision deficiency sees them.
namespace tinctora {

enum class Vision {
    Normal,
    Protanopia,    // no long-wavelength (red) cones
    Deuteranopia,  // no medium-wavelength (green) cones
    Tritanopia,    // no short-wavelength (blue) cones
};

// The vision of a name as the tool takes it: "protanopia", "deuteranopia" or
// "tritanopia"; nothing for any other name.
std::optional<Vision> visionNamed(std::u16string_view name);

// The 3×3 matrix on linear RGB by which the vision is simulated, row by row
// (identity for normal vision).
using VisionMatrix = std::array<std::array<double, 3>, 3>;
const VisionMatrix& visionMatrix(Vision vision);

// An sRGB colour of 8-bit channels as the reader sees it, rounded to 8-bit
// channels again.
std::array<std::uint8_t, 3> seenColour(Vision vision, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The same for a colour written as six hexadecimal digits RRGGBB (either
// case; any other character counts as 0), written back in upper case. Normal
// vision gives the colour back as it was.
std::u16string seenColour(Vision vision, std::u16string_view colour);

}  // namespace tinctora
