/*
 * Lists which item's text stands on which item's background in the preview page, and how well it
 * can be read there. contrastPairs walks the page's tags, takes both colours from their slots,
 * passes them through seenColour and computes the ratio from the results. pairsBelow then filters
 * and sorts such a list, and pairLine words one entry of it.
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

double channel(std::u16string_view colour, std::size_t at)
{
    const double c = (hexValue(colour[at]) * 16 + hexValue(colour[at + 1])) / 255.0;
    // For 8-bit channels this limit parts the values as 0.04045 would: 10/255 is below both,
    // 11/255 above both.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(std::u16string_view colour)
{
    // A colour too short to hold three channels counts as black, which also keeps the indexes
    // below in range.
    if (colour.size() < 6)
        return 0.0;
    return 0.2126 * channel(colour, 0) + 0.7152 * channel(colour, 2) + 0.0722 * channel(colour, 4);
}

double contrastRatio(std::u16string_view colour1, std::u16string_view colour2)
{
    return contrastRatioOfLuminances(relativeLuminance(colour1), relativeLuminance(colour2));
}

std::vector<ContrastPair> contrastPairs(const PreviewPage& page, Vision vision)
{
    const std::u16string_view text = page.text;
    std::vector<ContrastPair> pairs;
    std::u16string section;
    forEachPageTag(page, [&](const PageTag& tag) {
        // The anchor's name holds for the tags that follow until the next named anchor; pairs
        // before the first one get an empty section.
        if (tag.name == u"a" && startsWith(tag.tag, u"a name=\"")) {
            const std::u16string_view rest = tag.tag.substr(8);
            section = rest.substr(0, rest.find(u'"'));
            return;
        }
        if (tag.name != u"font" || !tag.slot || !tag.background)
            return;
        const PreviewPage::Slot& textSlot = page.colourSlots[*tag.slot];
        const PreviewPage::Slot& backgroundSlot = page.colourSlots[*tag.background];
        const std::u16string& textKey = page.keys[textSlot.key].name;
        const std::u16string& backgroundKey = page.keys[backgroundSlot.key].name;
        // The section is part of the comparison, so the same two keys are listed again under
        // another anchor. Within a section the first place found supplies the colours.
        const bool listed = std::any_of(pairs.begin(), pairs.end(), [&](const ContrastPair& p) {
            return p.section == section && p.textKey == textKey && p.backgroundKey == backgroundKey;
        });
        if (listed)
            return;
        ContrastPair pair;
        pair.section = section;
        pair.textKey = textKey;
        pair.backgroundKey = backgroundKey;
        pair.pageTextColour = text.substr(textSlot.position, 6);
        pair.pageBackgroundColour = text.substr(backgroundSlot.position, 6);
        // The ratio comes from the seen colours, while the page's own digits stay in the pair
        // beside them.
        pair.textColour = seenColour(vision, pair.pageTextColour);
        pair.backgroundColour = seenColour(vision, pair.pageBackgroundColour);
        pair.ratio = contrastRatio(pair.textColour, pair.backgroundColour);
        pairs.push_back(std::move(pair));
    });
    return pairs;
}

std::vector<ContrastPair> pairsBelow(std::vector<ContrastPair> pairs, double minimum)
{
    // A ratio equal to the minimum is dropped from the list: 3.0 is not below 3.0.
    std::erase_if(pairs, [minimum](const ContrastPair& p) { return !(p.ratio < minimum); });
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const ContrastPair& a, const ContrastPair& b) { return a.ratio < b.ratio; });
    return pairs;
}

std::u16string pairLine(const ContrastPair& pair)
{
    std::u16string line = ratioText(pair.ratio);
    line += u"  ";
    line += pair.section;
    line += u"  ";
    line += pair.textKey;
    line += u" #";
    line += pair.textColour;
    line += u" / ";
    line += pair.backgroundKey;
    line += u" #";
    line += pair.backgroundColour;
    return line;
}

std::u16string ratioText(double ratio)
{
    // Cut, not rounded, so that a ratio just below a minimum never reads as the minimum.
    char buffer[32];
    // 4.499 becomes 449 / 100 and reads "4.49". to_chars writes no terminating zero, so the text
    // is built up to the end pointer it returns.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::floor(ratio * 100) / 100,
                                   std::chars_format::fixed, 2).ptr;
    return std::u16string(buffer, end);
}

}  // namespace tinctora
