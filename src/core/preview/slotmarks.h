#pragma once

#include "core/preview/previewpage.h"

#include <cstddef>
#include <vector>

// Where on the page each colour slot is drawn, as points of its text: what a
// view needs to tell from a point of the page which item coloured it.
namespace tinctora {

struct SlotMark {
    enum class Kind {
        TextStart,  // the text of a text slot begins here
        TextEnd,    // the text of every text slot has ended here
        Cell,       // a table cell begins here, drawn on a background slot
    };
    Kind kind;
    std::size_t position;  // in the page's text: just after the tag that opens or closes
    std::size_t slot;      // into the page's colourSlots; unused for TextEnd
};

// In page order. A text slot's text is its <font> element's content, but for
// what an inner <font> of another slot holds; after that one ends, the outer
// slot's text goes on.
// A cell is drawn on its own bgcolor slot, or on that of the row or table
// around it, the innermost that has one, as the readability check pairs them.
std::vector<SlotMark> slotMarks(const PreviewPage& page);

}  // namespace tinctora
