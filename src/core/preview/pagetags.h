#pragma once

#include "core/preview/previewpage.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// The page's markup tag by tag, with what the page writer put in each: the
// colour slot a tag holds, and the background the tag's text is drawn on.
// The readability check and the marks of the view read the page through it.
namespace tinctora {

struct PageTag {
    std::u16string_view name;  // "td", "/font", "a" ...: the tag's first word
    std::u16string_view tag;   // the whole tag, without its brackets
    std::size_t after = 0;     // the position just after the tag
    std::optional<std::size_t> slot;  // the slot inside the tag (an index into colourSlots)
    // The bgcolor slot of the innermost table, row or cell open after this
    // tag: what text here is drawn on.
    std::optional<std::size_t> background;
};

// Calls visit for each tag of the page, in page order.
void forEachPageTag(const PreviewPage& page, const std::function<void(const PageTag&)>& visit);

}  // namespace tinctora
