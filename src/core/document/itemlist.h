#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The item catalogue (color.txt: "KEY = description" lines) and the item list
// built from a document with it.
namespace tinctora {

inline constexpr std::u16string_view kUndefinedDescription = u"(未定義)";
inline constexpr char16_t kIdeographicSpace = u'\u3000';

// The catalogue lines of color.txt: every line but the "//" comments, empty ones included.
std::vector<std::u16string> catalogueFromLines(std::vector<std::u16string> lines);

// The description for a key: that of the first catalogue line that begins with
// the key (a prefix test, so RES_ID_HEAD also takes a line for RES_ID_HEAD_2
// that comes before its own), or "(未定義)".
std::u16string_view describeKey(const std::vector<std::u16string>& catalogue, std::u16string_view key);

// Each item line of the document, in document order, with its description.
struct DescribedLine {
    std::u16string_view description;  // in the catalogue, or kUndefinedDescription
    std::u16string_view line;          // in the document text
};
std::vector<DescribedLine> describeItemLines(std::u16string_view documentText,
                                             const std::vector<std::u16string>& catalogue);

// The entry of an item line in the list: description + "　" + item line.
// writeEntry() puts it at out, which has room for entryLength(item) units.
std::size_t entryLength(const DescribedLine& item);
void writeEntry(const DescribedLine& item, char16_t* out);

// The preview anchor at the front of an entry (the text before its first
// double quote), or nothing when the entry holds no double quote.
std::optional<std::u16string_view> anchorOfEntry(std::u16string_view entry);

}  // namespace tinctora
