// The line replacement of a colour change on any document: the selected
// entry's item line takes the new digits, every line equal to it changes with
// it and no other line does. Digits come from a dialog colour or from a typed
// entry; a change to a document the reader accepted leaves one it accepts.
#include "fuzzinput.h"

#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/editing/colourchange.h"
#include "core/text/textlines.h"
#include "support/testlookups.h"

using namespace tinctora;

namespace {

// The lines of the document paired with those of the result: each stays or,
// when it was the old line, is the new one.
void checkReplacement(std::u16string_view before, std::u16string_view after, std::u16string_view oldLine,
                      std::u16string_view newLine)
{
    const fuzz::CrLfLines a = fuzz::crLfLines(before);
    const fuzz::CrLfLines b = fuzz::crLfLines(after);
    FUZZ_CHECK(a.lines.size() == b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i)
        FUZZ_CHECK(b.lines[i] == (a.lines[i] == oldLine ? newLine : a.lines[i]));
    FUZZ_CHECK(b.tail == (a.tail == oldLine ? newLine : a.tail));
}

void checkNewLine(std::u16string_view oldLine, std::u16string_view digits, std::u16string_view newLine)
{
    const std::size_t mark = oldLine.rfind(u" = 0x");
    if (mark == std::u16string_view::npos) {
        FUZZ_CHECK(newLine == oldLine);
        return;
    }
    // Everything up to the alpha digit stays; the alpha digit stays, or is "F"
    // where the value has none (nothing, or the space of a following " = ").
    const std::size_t alpha = mark + 5;
    FUZZ_CHECK(newLine.size() == alpha + 1 + digits.size());
    FUZZ_CHECK(newLine.substr(0, alpha) == oldLine.substr(0, alpha));
    const bool hasAlpha = alpha < oldLine.size() && oldLine[alpha] != u' ';
    FUZZ_CHECK(newLine[alpha] == (hasAlpha ? oldLine[alpha] : u'F'));
    FUZZ_CHECK(newLine.substr(alpha + 1) == digits);
    // The setting shown next time is the digits given, unless they hold a value mark of their own.
    if (digits.find(u" = 0x") == std::u16string_view::npos)
        FUZZ_CHECK(currentSetting(newLine) == digits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = fuzz::splitInput(fuzz::bytesOf(data, size), 4);
    const std::u16string rawDocument = fuzz::textOf(parts[0]);
    const std::u16string typed = fuzz::textOf(parts[1]);
    // Catalogue lines give descriptions, ideographic spaces and quotes included.
    const std::vector<std::u16string> catalogue = catalogueFromLines(splitLines(fuzz::textOf(parts[2])));
    // The control part: which entry is selected, and the colour the dialog returned.
    std::uint32_t colorref = 0;
    std::size_t selected = 0;
    for (const char c : parts[3]) {
        colorref = (colorref << 8) | static_cast<unsigned char>(c);
        selected = selected * 31 + static_cast<unsigned char>(c);
    }

    const std::u16string dialogDigits = colorDigitsOf(colorref & 0xFFFFFF);
    FUZZ_CHECK(dialogDigits.size() == 3 && isColorDigitsEntry(dialogDigits));
    FUZZ_CHECK(dialogDigits == (std::u16string{u"0123456789ABCDEF"[(colorref >> 20) & 0xF],
                                               u"0123456789ABCDEF"[(colorref >> 12) & 0xF],
                                               u"0123456789ABCDEF"[(colorref >> 4) & 0xF]}));

    const ColorIniRead read = readColorIni(splitLines(rawDocument));
    const bool accepted = read.error == ColorIniRead::Error::None;
    const std::u16string& document = accepted ? read.text : rawDocument;

    const std::vector<std::u16string> entries = buildItemList(document, catalogue);
    if (entries.empty()) {
        // No item to select: a replacement of any line by itself changes nothing.
        FUZZ_CHECK(replaceWholeLines(document, typed, typed) == document);
        return 0;
    }
    const std::u16string& entry = entries[selected % entries.size()];
    // The document's own line behind the selected entry.
    std::u16string_view selectedLine;
    std::size_t item = 0;
    for (const std::u16string_view line : fuzz::crLfLines(document).lines) {
        if (!isCommentLine(line) && item++ == selected % entries.size())
            selectedLine = line;
    }
    FUZZ_CHECK(fuzz::endsWith(entry, selectedLine));

    const std::u16string_view oldLine = entryItemLine(entry);
    const std::u16string_view description = entryDescription(entry);
    FUZZ_CHECK(fuzz::endsWith(entry, oldLine));
    if (oldLine.size() < entry.size()) {
        FUZZ_CHECK(entry.size() == description.size() + 1 + oldLine.size());
        FUZZ_CHECK(startsWith(entry, description) && entry[description.size()] == kIdeographicSpace);
        FUZZ_CHECK(oldLine.find(kIdeographicSpace) == std::u16string_view::npos);
    } else {
        FUZZ_CHECK(description.empty());
    }

    for (const std::u16string_view digits : {std::u16string_view(dialogDigits), std::u16string_view(typed)}) {
        const std::u16string newLine = lineWithDigits(oldLine, digits);
        checkNewLine(oldLine, digits, newLine);
        const std::u16string changed = replaceWholeLines(document, oldLine, newLine);
        if (oldLine.find(u"\r\n") == std::u16string_view::npos && newLine.find(u"\r\n") == std::u16string::npos)
            checkReplacement(document, changed, oldLine, newLine);
        if (newLine == oldLine)
            FUZZ_CHECK(changed == document);

        if (!accepted || !isColorDigitsEntry(digits))
            continue;
        // Three digits in a document the reader took: the result reads back as
        // itself and lists the same items, the selected one with its new line.
        const ColorIniRead again = readColorIni(splitLines(changed));
        FUZZ_CHECK(again.error == ColorIniRead::Error::None && again.text == changed);
        const std::vector<std::u16string> after = buildItemList(changed, catalogue);
        FUZZ_CHECK(after.size() == entries.size());
        // An item line with an ideographic space of its own cannot be told from
        // its description in the entry text; every other selected item changes.
        if (selectedLine == oldLine)
            FUZZ_CHECK(fuzz::endsWith(after[selected % entries.size()], newLine));
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] != entries[i])
                FUZZ_CHECK(entryItemLine(entries[i]) == oldLine && fuzz::endsWith(after[i], newLine));
        }
    }
    return 0;
}
