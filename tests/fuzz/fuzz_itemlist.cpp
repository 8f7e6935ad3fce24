// The item catalogue from the lines of any color.txt, and the item list built
// from any document text with it: one entry per item line, in order, each its
// description, an ideographic space and the line; the anchor taken from an
// entry is the text before its first double quote.
#include "fuzzinput.h"

#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/text/textlines.h"
#include "support/testlookups.h"

using namespace tinctora;

namespace {

void checkList(std::u16string_view document, const std::vector<std::u16string>& catalogue)
{
    const std::vector<std::u16string> entries = buildItemList(document, catalogue);
    const fuzz::CrLfLines lines = fuzz::crLfLines(document);
    std::size_t next = 0;
    for (const std::u16string_view line : lines.lines) {
        if (isCommentLine(line))
            continue;
        FUZZ_CHECK(next < entries.size());
        const std::u16string_view entry = entries[next++];
        FUZZ_CHECK(fuzz::endsWith(entry, line) && entry.size() > line.size());
        FUZZ_CHECK(entry[entry.size() - line.size() - 1] == kIdeographicSpace);
        const std::u16string_view description = entry.substr(0, entry.size() - line.size() - 1);
        FUZZ_CHECK(description == describeKey(catalogue, itemKey(line)));
        if (description != kUndefinedDescription) {
            // Taken from the first catalogue line that begins with the key.
            const std::u16string_view key = itemKey(line);
            const auto first = std::find_if(catalogue.begin(), catalogue.end(),
                                            [key](const std::u16string& c) { return startsWith(c, key); });
            FUZZ_CHECK(first != catalogue.end() && fuzz::endsWith(*first, description));
        }
        if (const auto anchor = anchorOfEntry(entry)) {
            FUZZ_CHECK(startsWith(entry, *anchor) && anchor->size() < entry.size());
            FUZZ_CHECK(entry[anchor->size()] == u'"' && anchor->find(u'"') == std::u16string_view::npos);
        } else {
            FUZZ_CHECK(entry.find(u'"') == std::u16string_view::npos);
        }
    }
    // Text after the last CR LF is not a line of the document.
    FUZZ_CHECK(next == entries.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = fuzz::splitInput(fuzz::bytesOf(data, size), 2);
    const std::vector<std::u16string> catalogueLines = splitLines(fuzz::textOf(parts[0]));
    const std::vector<std::u16string> catalogue = catalogueFromLines(catalogueLines);

    // Every line but the comments, in file order.
    std::size_t next = 0;
    for (const std::u16string& line : catalogueLines) {
        if (isCommentLine(line))
            continue;
        FUZZ_CHECK(next < catalogue.size() && catalogue[next] == line);
        ++next;
    }
    FUZZ_CHECK(next == catalogue.size());

    // The list is built from documents the reader accepted, but its rules hold
    // for any text.
    const std::u16string documentText = fuzz::textOf(parts[1]);
    checkList(documentText, catalogue);
    const ColorIniRead read = readColorIni(splitLines(documentText));
    if (read.error == ColorIniRead::Error::None)
        checkList(read.text, catalogue);
    return 0;
}
