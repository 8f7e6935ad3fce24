#pragma once

#include "core/preview/previewpage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Changing the colour of one item: the digits of a dialog colour, the item
// line that takes new digits, the document with that line replaced, and the
// texts of the direct input.
namespace tinctora {

// The three colour digits of a COLORREF 0x00BBGGRR: the high hexadecimal digit
// of blue, green and red, upper case. A colour value has four bits a channel,
// so the low four bits are dropped: rounding 0xF8 up would overflow the digit.
std::u16string colorDigitsOf(std::uint32_t colorref);

// The description of an item-list entry, "description　item line": what
// stands before the last ideographic space (a description may hold one of its
// own); an entry without one is all item line and has no description.
std::u16string_view entryDescription(std::u16string_view entry);

// The description of the entry made for itemLine, as the direct input's prompt
// names the item: what stands before the ideographic space in front of the
// line. A key may hold an ideographic space of its own ("RES_BG　X = 0xF123"
// gives "(未定義)", where the last one would give "(未定義)　RES_BG"); an entry
// that does not end in the line falls back to entryDescription().
std::u16string_view entryDescriptionFor(std::u16string_view entry, std::u16string_view itemLine);

// What follows the alpha digit of an item line's colour value (after its last
// " = 0x"): normally the three colour digits. "" when the line has no value.
std::u16string_view currentSetting(std::u16string_view itemLine);

// The item line with its colour digits replaced as a whole by digits. The
// alpha digit stays as the file has it, whatever it is; a value that lacks
// one gets the format's "F". A line without " = 0x" has no colour to change
// and comes back as it is.
std::u16string lineWithDigits(std::u16string_view itemLine, std::u16string_view digits);

// The document with every line that equals oldLine replaced by newLine. Only
// whole lines count: a longer key that ends with the same text, or a comment
// that quotes the line, keeps its own. Lines are ended by CR LF; text after
// the last CR LF is compared as a line too.
std::u16string replaceWholeLines(std::u16string_view documentText, std::u16string_view oldLine,
                                 std::u16string_view newLine);

// The item line behind entry `index` of the item list: the list has one entry
// per item line (every line but the "//" comments) in document order. Nothing
// when the document has fewer item lines.
std::optional<std::u16string_view> itemLineAt(std::u16string_view documentText, std::size_t index);

// Where that line stands: its first character in the document text, its
// length and its number among the document's lines (from 0).
struct ItemLinePlace {
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t lineNumber = 0;
};
std::optional<ItemLinePlace> itemLinePlaceAt(std::u16string_view documentText, std::size_t index);

// The list entry of the first item line of key ("KEY = ..."), if the document has one.
std::optional<std::size_t> itemIndexOfKey(std::u16string_view documentText, std::u16string_view key);

// The colour value ("0xF422") that the first item line of key would hold with
// these digits, as a colour command writes them; "0xF" and the digits for a key
// the document has no item line of.
std::u16string valueWithDigits(std::u16string_view documentText, std::u16string_view key,
                               std::u16string_view digits);

// A document after replaceWholeLines, with every line that took the new text:
// where it stands, its number among the document's lines (from 0) and its
// number among the item lines, which is its entry in the item list.
struct LineChange {
    struct Line : ReplacedLine {
        std::size_t lineNumber = 0;
        std::size_t itemIndex = 0;
    };
    std::u16string text;
    std::vector<Line> lines;  // in document order
};
LineChange changeWholeLines(std::u16string_view documentText, std::u16string_view oldLine,
                            std::u16string_view newLine);
// The same for the lines that pick(line number from 0, line) chooses.
LineChange changeLines(std::u16string_view documentText, std::u16string_view newLine,
                       const std::function<bool(std::size_t, std::u16string_view)>& pick);
// The same with a new text of its own for each line: replacement(line
// number from 0, line) gives it, or nothing for a line that stays.
LineChange changeLinesTo(
    std::u16string_view documentText,
    const std::function<std::optional<std::u16string_view>(std::size_t, std::u16string_view)>& replacement);

// The prompt of the direct input: three lines joined by CR LF, no line end after the last.
std::u16string directInputPrompt(std::u16string_view description, std::u16string_view currentSetting);

// Whether a typed entry can stand as three colour digits: exactly three
// characters, each 0-9, A-F or a-f. The entry is taken as typed, so " 12" is
// refused rather than trimmed.
bool isColorDigitsEntry(std::u16string_view entry);

// The error box for a refused entry, lines joined by CR LF.
std::u16string badEntryMessage(std::u16string_view entry);

}  // namespace tinctora
