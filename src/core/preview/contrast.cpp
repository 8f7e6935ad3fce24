#include "core/preview/contrast.h"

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
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(std::u16string_view colour)
{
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
    // The open tables, rows and cells, each with the key of its background
    // slot when it has one.
    struct Open {
        std::u16string_view tag;
        std::optional<PreviewPage::Slot> background;
    };
    std::vector<Open> open;
    std::vector<ContrastPair> pairs;
    std::u16string section;
    auto slot = page.colourSlots.begin();
    for (std::size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
        const std::size_t end = text.find(u'>', at);
        if (end == std::u16string_view::npos)
            break;
        // The slot inside this tag, if any (slots stand in page order).
        while (slot != page.colourSlots.end() && slot->position < at)
            ++slot;
        const bool hasSlot = slot != page.colourSlots.end() && slot->position < end;
        const std::u16string_view tag = text.substr(at + 1, end - at - 1);
        const std::u16string_view name = tag.substr(0, tag.find(u' '));
        if (name == u"table" || name == u"tr" || name == u"td") {
            const bool background = hasSlot && slot->position >= 10 && startsWith(text.substr(slot->position - 10), u"bgcolor=\"#");
            open.push_back({name, background ? std::optional(*slot) : std::nullopt});
        } else if (name == u"/table" || name == u"/tr" || name == u"/td") {
            const std::u16string_view closed = name.substr(1);
            while (!open.empty()) {
                const bool match = open.back().tag == closed;
                open.pop_back();
                if (match)
                    break;
            }
        } else if (name == u"a" && startsWith(tag, u"a name=\"")) {
            const std::u16string_view rest = tag.substr(8);
            section = rest.substr(0, rest.find(u'"'));
        } else if (name == u"font" && hasSlot) {
            const auto background = std::find_if(open.rbegin(), open.rend(), [](const Open& o) { return o.background; });
            if (background == open.rend())
                continue;
            const PreviewPage::Slot backgroundSlot = *background->background;
            const std::size_t textKey = slot->key, backgroundKey = backgroundSlot.key;
            const bool listed = std::any_of(pairs.begin(), pairs.end(), [&](const ContrastPair& p) {
                return p.section == section && p.textKey == page.keys[textKey].name &&
                       p.backgroundKey == page.keys[backgroundKey].name;
            });
            if (listed)
                continue;
            ContrastPair pair;
            pair.section = section;
            pair.textKey = page.keys[textKey].name;
            pair.backgroundKey = page.keys[backgroundKey].name;
            pair.pageTextColour = text.substr(slot->position, 6);
            pair.pageBackgroundColour = text.substr(backgroundSlot.position, 6);
            pair.textColour = seenColour(vision, pair.pageTextColour);
            pair.backgroundColour = seenColour(vision, pair.pageBackgroundColour);
            pair.ratio = contrastRatio(pair.textColour, pair.backgroundColour);
            pairs.push_back(std::move(pair));
        }
    }
    return pairs;
}

std::vector<ContrastPair> pairsBelow(std::vector<ContrastPair> pairs, double minimum)
{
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
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::floor(ratio * 100) / 100,
                                   std::chars_format::fixed, 2).ptr;
    return std::u16string(buffer, end);
}

}  // namespace tinctora
