/*
 * Measures the contrast of the text and background colours on a preview page and words the results
 * for display. contrastPairs walks the page's tags once, carrying the current section from each
 * anchor to the font tags after it, and looks up both colours by key. It turns them into what the
 * given vision sees before taking the ratio, while the board reader's own colours stay beside
 * them. The filters and text functions then work on the finished pairs alone, without the page.
 */
#include "core/preview/contrast.h"

#include "core/preview/pagetags.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <optional>

namespace tinctora {

namespace {

// A digit that is not hexadecimal counts as 0, as the page writes it.
int hexValue(char16_t c)
{
    return std::max(0, hexDigitValue(c));
}

// Undoes the sRGB curve for the two digits at this position: 80 is 128/255, about 0.502, and gives
// about 0.216. Values up to 0A take the straight part near black. The caller must make sure that
// both digits exist.
double channel(std::u16string_view colour, std::size_t at)
{
    const double c = (hexValue(colour[at]) * 16 + hexValue(colour[at + 1])) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(std::u16string_view colour)
{
    // Guards the unchecked indexing in channel: text that is too short counts as black. Characters
    // after the sixth are ignored.
    if (colour.size() < 6)
        return 0.0;
    return 0.2126 * channel(colour, 0) + 0.7152 * channel(colour, 2) + 0.0722 * channel(colour, 4);
}

double contrastRatio(std::u16string_view colour1, std::u16string_view colour2)
{
    return contrastRatioOfLuminances(relativeLuminance(colour1), relativeLuminance(colour2));
}

std::vector<ContrastPair> contrastPairs(const PreviewPage& page, std::u16string_view documentText, Vision vision)
{
    const std::vector<ItemColour> console = itemColours(page, documentText);
    std::vector<ContrastPair> pairs;
    // Kept between calls of the lambda; it stays empty for pairs that come before the first named
    // anchor.
    std::u16string section;
    forEachPageTag(page, [&](const PageTag& tag) {
        if (tag.name == u"a" && startsWith(tag.tag, u"a name=\"")) {
            // Skips the 8 characters of the prefix just matched; the name runs to the closing
            // quote, or to the end if there is none.
            const std::u16string_view rest = tag.tag.substr(8);
            section = rest.substr(0, rest.find(u'"'));
            return;
        }
        // Both slots must be present before they are dereferenced below.
        if (tag.name != u"font" || !tag.slot || !tag.background)
            return;
        const PreviewPage::Slot& textSlot = page.colourSlots[*tag.slot];
        const PreviewPage::Slot& backgroundSlot = page.colourSlots[*tag.background];
        const std::u16string& textKey = page.keys[textSlot.key].name;
        const std::u16string& backgroundKey = page.keys[backgroundSlot.key].name;
        const ItemColour& text = console[textSlot.key];
        const ItemColour& background = console[backgroundSlot.key];
        // The section is part of the comparison, so the same two keys are listed again under
        // another anchor.
        const bool listed = std::any_of(pairs.begin(), pairs.end(), [&](const ContrastPair& p) {
            return p.section == section && p.textKey == textKey && p.backgroundKey == backgroundKey;
        });
        if (listed)
            return;
        ContrastPair pair;
        pair.section = section;
        pair.textKey = textKey;
        pair.backgroundKey = backgroundKey;
        pair.consoleTextColour = text.colour;
        pair.consoleBackgroundColour = background.colour;
        pair.textValue = text.value;
        pair.backgroundValue = background.value;
        pair.textLine = text.line;
        pair.backgroundLine = background.line;
        pair.textSource = text.stray;
        pair.backgroundSource = background.stray;
        pair.textColour = seenColour(vision, pair.consoleTextColour);
        pair.backgroundColour = seenColour(vision, pair.consoleBackgroundColour);
        // Taken from the colours as seen, so the same pair can pass for one vision and fail for
        // another.
        pair.ratio = contrastRatio(pair.textColour, pair.backgroundColour);
        pairs.push_back(std::move(pair));
    });
    return pairs;
}

std::vector<std::size_t> pairIndicesBelow(const std::vector<ContrastPair>& pairs, double minimum)
{
    std::vector<std::size_t> below;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // A ratio equal to the minimum is not below it. Ratios 2.5, 4, 1.2 and 2.5 with minimum 3
        // give the indices 0, 1 skipped, 2 and 3, sorted to 2, 0, 3.
        if (pairs[i].ratio < minimum)
            below.push_back(i);
    }
    std::stable_sort(below.begin(), below.end(), [&](std::size_t a, std::size_t b) { return pairs[a].ratio < pairs[b].ratio; });
    return below;
}

std::vector<ContrastPair> pairsBelow(std::vector<ContrastPair> pairs, double minimum)
{
    std::vector<ContrastPair> below;
    // The indices are complete before the first move, and each occurs once, so no pair is read
    // after it was moved from.
    for (const std::size_t i : pairIndicesBelow(pairs, minimum))
        below.push_back(std::move(pairs[i]));
    return below;
}

std::u16string colourNotation(const std::optional<std::u16string>& value, std::u16string_view colour)
{
    std::u16string text = value ? *value + u" #" : u"#";
    text += colour;
    return text;
}

std::u16string pairLine(const ContrastPair& pair)
{
    auto shown = [](const std::optional<std::u16string>& value, const std::u16string& console,
                    const std::u16string& seen) {
        std::u16string text = colourNotation(value, console);
        // With equal colours nothing is added, so the note appears only where the vision changes
        // that colour.
        if (seen != console)
            text += u" (見え方 #" + seen + u")";
        return text;
    };
    std::u16string line = ratioText(pair.ratio);
    line += u"  ";
    line += pair.section;
    line += u"  ";
    line += pair.textKey;
    line += u' ';
    line += shown(pair.textValue, pair.consoleTextColour, pair.textColour);
    line += u" / ";
    line += pair.backgroundKey;
    line += u' ';
    line += shown(pair.backgroundValue, pair.consoleBackgroundColour, pair.backgroundColour);
    return line;
}

std::vector<std::u16string> pairSourceNotes(const ContrastPair& pair)
{
    std::vector<std::u16string> notes;
    // The text's note comes before the background's; a key without a source adds none, so the list
    // may be empty.
    for (const std::optional<ColourSource>* source : {&pair.textSource, &pair.backgroundSource}) {
        if (*source)
            notes.push_back((*source)->key + u": " + colourSourceNote(**source));
    }
    return notes;
}

std::u16string ratioText(double ratio)
{
    // Cut, not rounded, so that a ratio just below a minimum never reads as the minimum.
    char buffer[32];
    // 2.999 becomes 299 after the floor and prints as 2.99. The two fixed decimals also keep a
    // ratio of 3 as 3.00.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::floor(ratio * 100) / 100,
                                   std::chars_format::fixed, 2).ptr;
    return std::u16string(buffer, end);
}

}  // namespace tinctora
