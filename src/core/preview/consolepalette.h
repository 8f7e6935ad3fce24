#pragma once

#include "core/preview/colourdifference.h"
#include "core/preview/vision.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

// The board reader's 4,096 colours, and the search for the one nearest to a
// colour that stands out enough from others: what a suggestion, the fix of a
// whole scheme and its dark or light variant all look through.
namespace tinctora {

inline constexpr std::size_t kConsoleColours = 4096;

// Console colour i has the digits blue i/256, green i/16 % 16 and red i % 16.
using ConsoleColour = std::uint16_t;

// RRGGBB as the page draws the colour: each digit d a channel d0.
std::u16string pageColourOf(ConsoleColour colour);

// Blue, green and red, upper case, as the colour commands take them.
std::u16string digitsOf(ConsoleColour colour);

// The console colour of RRGGBB: the high digit of each channel (a digit that
// is not hexadecimal counts as 0, as the page writes it).
ConsoleColour consoleColourOf(std::u16string_view pageColour);

// The console's colours, looked up once.
struct ConsolePalette {
    std::array<Lab, kConsoleColours> lab;
    // The colours in order of lightness, and their lightness, so that a
    // search can walk outwards from the colour it replaces.
    std::array<ConsoleColour, kConsoleColours> byLightness;
    std::array<double, kConsoleColours> lightness;
};
const ConsolePalette& consolePalette();

// The relative luminance of every colour as a reader with that vision sees
// it, by the same steps as the pairs' own ratios, so that a colour found to
// reach the minimum reaches it when the pair is checked again.
struct SeenLuminances {
    std::array<double, kConsoleColours> of;
    double least = 0, most = 0;
};
const SeenLuminances& seenLuminances(Vision vision);

// CIELAB of RRGGBB as the page draws it.
Lab labOfPageColour(std::u16string_view colour);

struct NearestColour {
    std::size_t colour = kConsoleColours;  // kConsoleColours: none
    double difference = std::numeric_limits<double>::infinity();
    bool found() const { return colour < kConsoleColours; }
};

// A colour that another must stand out from: its luminance as the reader
// sees it, and the ratio asked for.
struct Partner {
    double luminance = 0;
    double minimum = 1;
};

// The colour nearest by CIEDE2000 to `from` whose ratio against every partner
// reaches that partner's minimum (ties to the lower colour number).
// The walk goes outwards in lightness from `from` and stops once the
// lightness difference alone puts every colour left further than the best
// found: most colours are never compared in full.
NearestColour nearestReaching(const Lab& from, std::span<const Partner> partners, const SeenLuminances& seen);

}  // namespace tinctora
