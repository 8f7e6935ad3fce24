/*
 * Searches for a replacement text colour and a replacement background colour separately, each
 * against the other colour left as it is, and keeps the result with the smaller difference. The
 * winner's console colour is then turned into digits, page colour and resulting ratio.
 */
#include "core/preview/suggestion.h"

#include "core/preview/consolepalette.h"

namespace tinctora {

std::optional<ColourSuggestion> suggestColour(const ContrastPair& pair, double minimum, Vision vision,
                                              bool textMayChange, bool backgroundMayChange)
{
    const SeenLuminances& seen = seenLuminances(vision);
    // Nearness is measured from the console colour where the pair has one, else from the page
    // colour; the luminances below use the page colours either way.
    const std::u16string& consoleText = pair.consoleTextColour.empty() ? pair.textColour : pair.consoleTextColour;
    const std::u16string& consoleBackground =
        pair.consoleBackgroundColour.empty() ? pair.backgroundColour : pair.consoleBackgroundColour;
    const double textLuminance = relativeLuminance(pair.textColour);
    const double backgroundLuminance = relativeLuminance(pair.backgroundColour);
    NearestColour text, background;
    // Crossed on purpose: a new text colour must reach the minimum against the background, and a
    // new background against the text.
    const Partner textPartner{textLuminance, minimum}, backgroundPartner{backgroundLuminance, minimum};
    if (textMayChange)
        text = nearestReaching(labOfPageColour(consoleText), {&backgroundPartner, 1}, seen);
    if (backgroundMayChange)
        background = nearestReaching(labOfPageColour(consoleBackground), {&textPartner, 1}, seen);
    // A side that may not change keeps its default NearestColour, so that default's difference
    // must not be below a found one.
    const bool forBackground = background.difference < text.difference;
    const NearestColour& chosen = forBackground ? background : text;
    if (!chosen.found())
        return std::nullopt;
    const auto colour = static_cast<ConsoleColour>(chosen.colour);
    ColourSuggestion suggestion;
    suggestion.key = forBackground ? pair.backgroundKey : pair.textKey;
    suggestion.forBackground = forBackground;
    suggestion.digits = digitsOf(colour);
    suggestion.colour = pageColourOf(colour);
    // The new colour's luminance under this vision, against the side that stays.
    suggestion.ratio =
        contrastRatioOfLuminances(seen.of[colour], forBackground ? textLuminance : backgroundLuminance);
    suggestion.difference = chosen.difference;
    return suggestion;
}

}  // namespace tinctora
