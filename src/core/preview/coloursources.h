#pragma once

#include "core/preview/previewpage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the preview takes an item's colour from, and where the board reader does.
namespace tinctora {

// The preview takes a key's colour from the first place its text stands in
// the document, which may be a comment or a longer key that comes first; the
// board reader reads the key's own item line.
struct ColourSource {
    std::u16string key;
    std::size_t previewLine = 0;             // from 1: where the preview takes the colour
    std::optional<std::size_t> itemLine;     // from 1: the key's first item line, if it has one
};

// The keys of the page whose colour the preview takes from another line than
// the key's first item line, in the order of the page's keys. Keys the
// document does not name at all are not among them: both draw them alike.
std::vector<ColourSource> strayColourSources(const PreviewPage& page, std::u16string_view documentText);

// Whether a change of the key's item line shows in the preview: the preview
// takes the key's colour from the key's first item line. Not so for a key the
// document lacks, or one of strayColourSources.
struct ItemLineReader {
    ItemLineReader(const PreviewPage& page, std::u16string_view documentText);
    bool readsItemLine(std::u16string_view key) const;

private:
    std::vector<std::u16string> m_keys;  // sorted
};

// What the board reader takes for a key of the page: the key's first item
// line, as the preview would draw it were that line the first place the key
// stands. A key without an item line is drawn black, by both.
struct ItemColour {
    std::optional<std::size_t> line;     // from 1
    std::optional<std::u16string> value; // as the line writes it ("0xF422")
    std::u16string colour;               // RRGGBB
    // Where the preview takes the key's colour from instead, if not from this line.
    std::optional<ColourSource> stray;
};

// The item colours of the page's keys, indexed as page.keys.
std::vector<ItemColour> itemColours(const PreviewPage& page, std::u16string_view documentText);

// A note on a key whose preview colour comes from another line:
// "プレビューは2行目の色で表示しています(Sorrelブラウザは3行目の項目を読みます)。"
std::u16string colourSourceNote(const ColourSource& source);

// The colour value the preview's colour of a key comes from, as the document
// writes it ("0xF422"): the "0x" of the found line and the four characters
// after it. Nothing when the page draws the key black for want of a colour.
std::optional<std::u16string> previewValueOf(std::u16string_view documentText, std::u16string_view key);

}  // namespace tinctora
