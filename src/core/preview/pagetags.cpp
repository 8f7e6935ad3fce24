/*
 * Walks the tags of the preview page in order and hands each to visit with its first colour slot
 * and the background slot in force there. A stack of open tables, rows and cells supplies that
 * background, while a slot index moves forward alongside the text, which relies on colourSlots
 * being in ascending order of position.
 */
#include "core/preview/pagetags.h"

#include "core/text/textlines.h"

#include <vector>

namespace tinctora {

void forEachPageTag(const PreviewPage& page, const std::function<void(const PageTag&)>& visit)
{
    const std::u16string_view text = page.text;
    // The open tables, rows and cells, each with its bgcolor slot when it has one.
    struct Open {
        std::u16string_view tag;
        std::optional<std::size_t> background;
    };
    std::vector<Open> open;
    std::size_t slot = 0;  // the first slot not before the tag
    for (std::size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
        const std::size_t end = text.find(u'>', at);
        if (end == std::u16string_view::npos)
            break;
        while (slot < page.colourSlots.size() && page.colourSlots[slot].position < at)
            ++slot;
        PageTag tag;
        tag.tag = text.substr(at + 1, end - at - 1);
        tag.name = tag.tag.substr(0, tag.tag.find(u' '));
        tag.after = end + 1;
        if (slot < page.colourSlots.size() && page.colourSlots[slot].position < end)
            tag.slot = slot;
        if (tag.name == u"table" || tag.name == u"tr" || tag.name == u"td") {
            const std::size_t position = tag.slot ? page.colourSlots[*tag.slot].position : 0;
            // The ten characters before the slot's digits tell a background from another colour;
            // the check on position keeps the subtraction from wrapping below zero.
            const bool background = tag.slot && position >= 10 && startsWith(text.substr(position - 10), u"bgcolor=\"#");
            open.push_back({tag.name, background ? tag.slot : std::nullopt});
        } else if (tag.name == u"/table" || tag.name == u"/tr" || tag.name == u"/td") {
            const std::u16string_view closed = tag.name.substr(1);
            // Closing a table also pops rows and cells left open inside it.
            while (!open.empty()) {
                const bool match = open.back().tag == closed;
                open.pop_back();
                if (match)
                    break;
            }
        }
        // An element without a slot background is passed over for the one around it. An opening
        // tag is already on the stack here, so its own background counts for itself.
        for (auto it = open.rbegin(); it != open.rend() && !tag.background; ++it)
            tag.background = it->background;
        visit(tag);
    }
}

}  // namespace tinctora
