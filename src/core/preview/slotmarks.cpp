/*
 * Walks the page's tags once, keeping a stack of open font elements so that a closing tag can tell
 * which text slot resumes.
 */
#include "core/preview/slotmarks.h"

#include "core/preview/pagetags.h"

#include <optional>
#include <string_view>

namespace tinctora {

std::vector<SlotMark> slotMarks(const PreviewPage& page)
{
    std::vector<std::optional<std::size_t>> fonts;  // the open <font> elements' text slots
    std::vector<SlotMark> marks;
    forEachPageTag(page, [&](const PageTag& tag) {
        if (tag.name == u"td") {
            if (tag.background)
                marks.push_back({SlotMark::Kind::Cell, tag.after, *tag.background});
        } else if (tag.name == u"font") {
            // Pushed even without a slot, so that a closing tag pops its own font and not an outer
            // one.
            fonts.push_back(tag.slot);
            if (tag.slot)
                marks.push_back({SlotMark::Kind::TextStart, tag.after, *tag.slot});
        } else if (tag.name == u"/font" && !fonts.empty()) {
            // Read before the pop: with no outer slot left, TextEnd is due only if this font had
            // one.
            const bool hadSlot = fonts.back().has_value();
            fonts.pop_back();
            std::optional<std::size_t> outer;
            // With slots 4, none and 7 open, closing 7 passes over the empty entry and resumes 4.
            for (auto it = fonts.rbegin(); it != fonts.rend() && !outer; ++it)
                outer = *it;
            if (outer)
                marks.push_back({SlotMark::Kind::TextStart, tag.after, *outer});
            else if (hadSlot)
                marks.push_back({SlotMark::Kind::TextEnd, tag.after, 0});
        }
    });
    return marks;
}

}  // namespace tinctora
