#pragma once

// What the tests and the benchmarks ask of the core that the program itself
// has no use for, in the core's own terms: the item list as strings, the item
// line of an entry by the rule of its last ideographic space, the first byte
// that a save writes in another form, and the colour of one slot.

#include "core/document/itemlist.h"
#include "core/preview/previewpage.h"
#include "core/text/cp932.h"
#include "core/text/textlines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinctora {

// One entry per item line of the document, in document order.
inline std::vector<std::u16string> buildItemList(std::u16string_view documentText,
                                                 const std::vector<std::u16string>& catalogue)
{
    const std::vector<DescribedLine> described = describeItemLines(documentText, catalogue);
    std::vector<std::u16string> entries;
    entries.reserve(described.size());
    for (const DescribedLine& item : described) {
        std::u16string entry(entryLength(item), u'\0');
        writeEntry(item, entry.data());
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The part of an entry after its last ideographic space (the whole entry when
// it has none).
inline std::u16string_view entryItemLine(std::u16string_view entry)
{
    const std::size_t space = entry.rfind(kIdeographicSpace);
    return space == std::u16string_view::npos ? entry : entry.substr(space + 1);
}

namespace cp932 {

// The first of otherFormOffsets(), or nothing when there is none.
inline std::optional<std::size_t> firstNonRoundTripOffset(std::string_view bytes, std::u16string_view decoded)
{
    const std::vector<std::size_t> offsets = otherFormOffsets(bytes, decoded);
    if (offsets.empty())
        return std::nullopt;
    return offsets.front();
}

}  // namespace cp932

// The six digits a slot of the key shows: PreviewColorOf, with "000000" for
// a key that gives none and 0 for each character that is no hexadecimal digit.
inline std::u16string slotColourOf(std::u16string_view documentText, std::u16string_view key)
{
    std::u16string colour = PreviewColorOf(documentText, key);
    if (colour.empty())
        return u"000000";
    for (char16_t& c : colour) {
        if (!isHexDigit(c))
            c = u'0';
    }
    return colour;
}

}  // namespace tinctora
