#include "core/preview/suggestion.h"

#include "core/preview/colourdifference.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tinctora {

namespace {

constexpr std::size_t kColours = 4096;
constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// Console colour i has the digits blue i/256, green i/16 % 16 and red i % 16.
std::u16string pageColourOf(std::size_t i)
{
    return {kDigits[i & 15], u'0', kDigits[(i >> 4) & 15], u'0', kDigits[i >> 8], u'0'};
}

// The console's colours, looked up once: what every search needs of them.
struct Palette {
    std::array<Lab, kColours> lab;
    // The colours in order of lightness, and their lightness, so that a
    // search can walk outwards from the colour it replaces.
    std::array<std::uint16_t, kColours> byLightness;
    std::array<double, kColours> lightness;
};

Palette makePalette()
{
    Palette p;
    for (std::size_t i = 0; i < kColours; ++i) {
        p.lab[i] = labOfSrgb(static_cast<std::uint8_t>((i & 15) * 16), static_cast<std::uint8_t>(((i >> 4) & 15) * 16),
                             static_cast<std::uint8_t>((i >> 8) * 16));
        p.byLightness[i] = static_cast<std::uint16_t>(i);
    }
    std::stable_sort(p.byLightness.begin(), p.byLightness.end(),
                     [&](std::uint16_t a, std::uint16_t b) { return p.lab[a].L < p.lab[b].L; });
    for (std::size_t k = 0; k < kColours; ++k)
        p.lightness[k] = p.lab[p.byLightness[k]].L;
    return p;
}

const Palette& palette()
{
    static const Palette made = makePalette();
    return made;
}

struct Luminances {
    std::array<double, kColours> of;
    double least = 0, most = 0;
};

// The relative luminance of every colour as a reader with that vision sees
// it, by the same steps as the pairs' own ratios, so that a colour found to
// reach the minimum reaches it when the pair is checked again. Each table is
// made when first needed: most runs need the normal one only.
Luminances makeSeenLuminances(Vision vision)
{
    Luminances seen;
    for (std::size_t i = 0; i < kColours; ++i)
        seen.of[i] = relativeLuminance(seenColour(vision, pageColourOf(i)));
    const auto [least, most] = std::minmax_element(seen.of.begin(), seen.of.end());
    seen.least = *least;
    seen.most = *most;
    return seen;
}

const Luminances& seenLuminances(Vision vision)
{
    switch (vision) {
    case Vision::Protanopia: {
        static const Luminances protan = makeSeenLuminances(vision);
        return protan;
    }
    case Vision::Deuteranopia: {
        static const Luminances deutan = makeSeenLuminances(vision);
        return deutan;
    }
    case Vision::Tritanopia: {
        static const Luminances tritan = makeSeenLuminances(vision);
        return tritan;
    }
    case Vision::Normal:
        break;
    }
    static const Luminances normal = makeSeenLuminances(Vision::Normal);
    return normal;
}

Lab labOfPageColour(std::u16string_view colour)
{
    auto channel = [&](std::size_t at) {
        if (colour.size() < at + 2)
            return std::uint8_t{0};
        return static_cast<std::uint8_t>(std::max(0, hexDigitValue(colour[at])) * 16 +
                                          std::max(0, hexDigitValue(colour[at + 1])));
    };
    return labOfSrgb(channel(0), channel(2), channel(4));
}

struct Found {
    std::size_t colour = kColours;
    double difference = std::numeric_limits<double>::infinity();
};

// The colour nearest to `from` whose ratio against a colour of the given
// luminance reaches the minimum. The walk goes outwards in lightness from
// `from` and stops once the lightness difference alone puts every colour left
// further than the best found: most colours are never compared in full.
Found nearestReaching(const Lab& from, double otherLuminance, double minimum, const Luminances& seen)
{
    const Palette& p = palette();
    Found best;
    // The darkest and the lightest colour stand furthest from any other: when
    // neither reaches the minimum, none does.
    if (!(contrastRatioOfLuminances(seen.least, otherLuminance) >= minimum) &&
        !(contrastRatioOfLuminances(seen.most, otherLuminance) >= minimum))
        return best;
    std::size_t up = static_cast<std::size_t>(std::lower_bound(p.lightness.begin(), p.lightness.end(), from.L) -
                                              p.lightness.begin());
    std::size_t down = up;  // the next one down is down - 1
    while (down > 0 || up < kColours) {
        const bool takeUp = down == 0 || (up < kColours && p.lightness[up] - from.L <= from.L - p.lightness[down - 1]);
        const std::size_t at = takeUp ? up++ : --down;
        if (std::abs(p.lightness[at] - from.L) / kMostLightnessWeight > best.difference)
            break;
        const std::size_t c = p.byLightness[at];
        if (!(contrastRatioOfLuminances(seen.of[c], otherLuminance) >= minimum))
            continue;
        const double difference = ciede2000(from, p.lab[c]);
        if (difference < best.difference || (difference == best.difference && c < best.colour))
            best = {c, difference};
    }
    return best;
}

}  // namespace

std::optional<ColourSuggestion> suggestColour(const ContrastPair& pair, double minimum, Vision vision,
                                              bool textMayChange, bool backgroundMayChange)
{
    const Luminances& seen = seenLuminances(vision);
    const std::u16string& pageText = pair.pageTextColour.empty() ? pair.textColour : pair.pageTextColour;
    const std::u16string& pageBackground =
        pair.pageBackgroundColour.empty() ? pair.backgroundColour : pair.pageBackgroundColour;
    const double textLuminance = relativeLuminance(pair.textColour);
    const double backgroundLuminance = relativeLuminance(pair.backgroundColour);
    Found text, background;
    if (textMayChange)
        text = nearestReaching(labOfPageColour(pageText), backgroundLuminance, minimum, seen);
    if (backgroundMayChange)
        background = nearestReaching(labOfPageColour(pageBackground), textLuminance, minimum, seen);
    const bool forBackground = background.difference < text.difference;
    const Found& chosen = forBackground ? background : text;
    if (chosen.colour == kColours)
        return std::nullopt;
    ColourSuggestion suggestion;
    suggestion.key = forBackground ? pair.backgroundKey : pair.textKey;
    suggestion.forBackground = forBackground;
    suggestion.digits = {kDigits[chosen.colour >> 8], kDigits[(chosen.colour >> 4) & 15], kDigits[chosen.colour & 15]};
    suggestion.colour = pageColourOf(chosen.colour);
    suggestion.ratio = contrastRatioOfLuminances(seen.of[chosen.colour], forBackground ? textLuminance : backgroundLuminance);
    suggestion.difference = chosen.difference;
    return suggestion;
}

}  // namespace tinctora
