#include "core/preview/slotmarks.h"

#include "core/text/textlines.h"

#include <optional>
#include <string_view>

namespace tinctora {

std::vector<SlotMark> slotMarks(const PreviewPage& page)
{
    const std::u16string_view text = page.text;
    struct Open {
        std::u16string_view tag;
        std::optional<std::size_t> background;
    };
    std::vector<Open> open;                       // tables, rows and cells
    std::vector<std::optional<std::size_t>> fonts;  // the open <font> elements' text slots
    std::vector<SlotMark> marks;
    std::size_t slot = 0;  // the first slot not before the tag
    for (std::size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
        const std::size_t end = text.find(u'>', at);
        if (end == std::u16string_view::npos)
            break;
        while (slot < page.colourSlots.size() && page.colourSlots[slot].position < at)
            ++slot;
        const bool hasSlot = slot < page.colourSlots.size() && page.colourSlots[slot].position < end;
        const std::u16string_view tag = text.substr(at + 1, end - at - 1);
        const std::u16string_view name = tag.substr(0, tag.find(u' '));
        const std::size_t after = end + 1;
        if (name == u"table" || name == u"tr" || name == u"td") {
            const std::size_t position = hasSlot ? page.colourSlots[slot].position : 0;
            const bool background = hasSlot && position >= 10 && startsWith(text.substr(position - 10), u"bgcolor=\"#");
            open.push_back({name, background ? std::optional(slot) : std::nullopt});
            if (name == u"td") {
                for (auto it = open.rbegin(); it != open.rend(); ++it) {
                    if (it->background) {
                        marks.push_back({SlotMark::Kind::Cell, after, *it->background});
                        break;
                    }
                }
            }
        } else if (name == u"/table" || name == u"/tr" || name == u"/td") {
            const std::u16string_view closed = name.substr(1);
            while (!open.empty()) {
                const bool match = open.back().tag == closed;
                open.pop_back();
                if (match)
                    break;
            }
        } else if (name == u"font") {
            fonts.push_back(hasSlot ? std::optional(slot) : std::nullopt);
            if (hasSlot)
                marks.push_back({SlotMark::Kind::TextStart, after, slot});
        } else if (name == u"/font" && !fonts.empty()) {
            const bool hadSlot = fonts.back().has_value();
            fonts.pop_back();
            std::optional<std::size_t> outer;
            for (auto it = fonts.rbegin(); it != fonts.rend() && !outer; ++it)
                outer = *it;
            if (outer)
                marks.push_back({SlotMark::Kind::TextStart, after, *outer});
            else if (hadSlot)
                marks.push_back({SlotMark::Kind::TextEnd, after, 0});
        }
    }
    return marks;
}

}  // namespace tinctora
