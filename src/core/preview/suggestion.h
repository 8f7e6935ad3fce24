#pragma once

#include "core/preview/contrast.h"
#include "core/preview/vision.h"

#include <optional>
#include <string>

// A colour that makes a pair readable: of the console's 4,096 colours, the one
// nearest to the colour it replaces.
namespace tinctora {

struct ColourSuggestion {
    std::u16string key;          // the item to change: the pair's text item or its background item
    bool forBackground = false;
    std::u16string digits;       // blue, green and red, upper case, as the colour commands take them
    std::u16string colour;       // RRGGBB as the page draws the new digits
    double ratio = 0;            // of the pair with the new colour, as the reader sees it
    double difference = 0;       // CIEDE2000 from the colour the board reader draws now
};

// The console colour (a digit d a channel, drawn as d×16) that reaches the
// minimum ratio against the other colour of the pair and is nearest by
// CIEDE2000 to the colour it replaces: for the text item, or for the
// background item where that colour is nearer (ties go to the text). The
// ratio is taken as the reader with that vision sees both colours; the
// nearness in the colours themselves, which the author picked. Nothing when
// no colour reaches the minimum, or neither item may change.
std::optional<ColourSuggestion> suggestColour(const ContrastPair& pair, double minimum,
                                              Vision vision = Vision::Normal, bool textMayChange = true,
                                              bool backgroundMayChange = true);

}  // namespace tinctora
