/*
 * Converts between RRGGBB text and 12-bit colour numbers, and searches those numbers for the one
 * nearest to a given colour under contrast limits. The colour table and the luminance table of
 * each vision are built on the first call that needs them, then shared as constants. The search
 * walks the colour table by lightness and filters with the luminance table its caller passes in,
 * so the partners' luminances must be for the same vision as that table. Cheap tests come before
 * the costly colour difference.
 */
#include "core/preview/consolepalette.h"

#include "core/preview/contrast.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <cmath>

namespace tinctora {

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

ConsolePalette makePalette()
{
    ConsolePalette p;
    for (std::size_t i = 0; i < kConsoleColours; ++i) {
        // Red is the low digit and blue the high one: 0xF42 gives red 32, green 64 and blue 240.
        // No channel exceeds 240.
        p.lab[i] = labOfSrgb(static_cast<std::uint8_t>((i & 15) * 16), static_cast<std::uint8_t>(((i >> 4) & 15) * 16),
                             static_cast<std::uint8_t>((i >> 8) * 16));
        p.byLightness[i] = static_cast<ConsoleColour>(i);
    }
    // The lightness array is filled from this order, and the binary search in nearestReaching
    // needs it ascending.
    std::stable_sort(p.byLightness.begin(), p.byLightness.end(),
                     [&](ConsoleColour a, ConsoleColour b) { return p.lab[a].L < p.lab[b].L; });
    for (std::size_t k = 0; k < kConsoleColours; ++k)
        p.lightness[k] = p.lab[p.byLightness[k]].L;
    return p;
}

// Each table is made when first needed: most runs need the normal one only.
SeenLuminances makeSeenLuminances(Vision vision)
{
    SeenLuminances seen;
    for (std::size_t i = 0; i < kConsoleColours; ++i)
        seen.of[i] = relativeLuminance(seenColour(vision, pageColourOf(static_cast<ConsoleColour>(i))));
    const auto [least, most] = std::minmax_element(seen.of.begin(), seen.of.end());
    seen.least = *least;
    seen.most = *most;
    return seen;
}

// A position past the end gives 0, so short or empty text reads as if filled up with zeros.
int digitAt(std::u16string_view colour, std::size_t at)
{
    return colour.size() > at ? std::max(0, hexDigitValue(colour[at])) : 0;
}

bool reachesAll(double luminance, std::span<const Partner> partners)
{
    return std::all_of(partners.begin(), partners.end(), [&](const Partner& partner) {
        return contrastRatioOfLuminances(luminance, partner.luminance) >= partner.minimum;
    });
}

}  // namespace

std::u16string pageColourOf(ConsoleColour colour)
{
    return {kDigits[colour & 15], u'0', kDigits[(colour >> 4) & 15], u'0', kDigits[(colour >> 8) & 15], u'0'};
}

std::u16string digitsOf(ConsoleColour colour)
{
    return {kDigits[(colour >> 8) & 15], kDigits[(colour >> 4) & 15], kDigits[colour & 15]};
}

ConsoleColour consoleColourOf(std::u16string_view pageColour)
{
    // The low digit of each channel is dropped: FF8020 and F08020 both give 0x28F.
    return static_cast<ConsoleColour>(digitAt(pageColour, 4) << 8 | digitAt(pageColour, 2) << 4 | digitAt(pageColour, 0));
}

const ConsolePalette& consolePalette()
{
    static const ConsolePalette made = makePalette();
    return made;
}

const SeenLuminances& seenLuminances(Vision vision)
{
    switch (vision) {
    case Vision::Protanopia: {
        static const SeenLuminances protan = makeSeenLuminances(vision);
        return protan;
    }
    case Vision::Deuteranopia: {
        static const SeenLuminances deutan = makeSeenLuminances(vision);
        return deutan;
    }
    case Vision::Tritanopia: {
        static const SeenLuminances tritan = makeSeenLuminances(vision);
        return tritan;
    }
    case Vision::Normal:
        break;
    }
    static const SeenLuminances normal = makeSeenLuminances(Vision::Normal);
    return normal;
}

Lab labOfPageColour(std::u16string_view colour)
{
    auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(digitAt(colour, at) * 16 + digitAt(colour, at + 1));
    };
    return labOfSrgb(channel(0), channel(2), channel(4));
}

NearestColour nearestReaching(const Lab& from, std::span<const Partner> partners, const SeenLuminances& seen)
{
    const ConsolePalette& p = consolePalette();
    NearestColour best;
    // The darkest and the lightest colour stand furthest from any one other:
    // when neither reaches the minimum against one of them, none does.
    for (const Partner& partner : partners) {
        // With least 0 and most 0.87, a partner of luminance 0.18 gets ratios 4.6 and 4.0, so a
        // minimum of 5 ends the search with nothing found.
        if (!(contrastRatioOfLuminances(seen.least, partner.luminance) >= partner.minimum) &&
            !(contrastRatioOfLuminances(seen.most, partner.luminance) >= partner.minimum))
            return best;
    }
    std::size_t up = static_cast<std::size_t>(std::lower_bound(p.lightness.begin(), p.lightness.end(), from.L) -
                                              p.lightness.begin());
    std::size_t down = up;  // the next one down is down - 1
    while (down > 0 || up < kConsoleColours) {
        const bool takeUp =
            down == 0 || (up < kConsoleColours && p.lightness[up] - from.L <= from.L - p.lightness[down - 1]);
        const std::size_t at = takeUp ? up++ : --down;
        // The gap in lightness never shrinks along the walk, so what follows is too far as well.
        // Nothing stops the walk before a first find, as the best difference is still infinite; an
        // equal bound goes on, since a tie may have a lower number.
        if (std::abs(p.lightness[at] - from.L) / kMostLightnessWeight > best.difference)
            break;
        const std::size_t c = p.byLightness[at];
        if (!reachesAll(seen.of[c], partners))
            continue;
        const double difference = ciede2000(from, p.lab[c]);
        // The walk does not meet colours in number order, so ties need this explicit test.
        if (difference < best.difference || (difference == best.difference && c < best.colour))
            best = {c, difference};
    }
    return best;
}

}  // namespace tinctora
