// The color.ini reader on the raw bytes of a file: decode as the load does,
// split into lines, read; and read the whole text as the window does. Whatever the bytes, the accepted text is made of
// whole CR LF lines of the format, and a document that is accepted reads back
// as itself once saved.
#include "fuzzinput.h"

#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/text/textlines.h"
#include "support/testlookups.h"

using namespace tinctora;

namespace {

void checkSplit(std::u16string_view text, const std::vector<std::u16string>& lines)
{
    std::size_t total = 0;
    for (const std::u16string& line : lines) {
        FUZZ_CHECK(line.find(u'\r') == std::u16string::npos);
        total += line.size();
    }
    // Only the line ends are dropped: one CR each, and the LF of a CR LF.
    const auto crs = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r'));
    FUZZ_CHECK(total + crs + fuzz::countOf(text, u"\r\n") == text.size());
    const bool tail = !text.empty() && text.back() != u'\r' && !fuzz::endsWith(text, u"\r\n");
    FUZZ_CHECK(lines.size() == crs + (tail ? 1 : 0));
}

void checkRead(const std::vector<std::u16string>& lines, const ColorIniRead& read)
{
    const fuzz::CrLfLines accepted = fuzz::crLfLines(read.text);
    FUZZ_CHECK(accepted.tail.empty());
    for (const std::u16string_view line : accepted.lines) {
        FUZZ_CHECK(line.find(u'\r') == std::u16string_view::npos);
        if (isCommentLine(line))
            continue;
        FUZZ_CHECK(line.find(u" = 0x") != std::u16string_view::npos);
        // Normalised: reading it again changes nothing.
        FUZZ_CHECK(normaliseItemLine(line) == line);
        const std::u16string_view key = itemKey(line);
        FUZZ_CHECK(key.size() < line.size() && key.find(u" = ") == std::u16string_view::npos);
    }
    if (!accepted.lines.empty())
        FUZZ_CHECK(accepted.lines.front() == kHeaderLine);

    switch (read.error) {
    case ColorIniRead::Error::None:
        FUZZ_CHECK(read.line == 0);
        FUZZ_CHECK(accepted.lines.size() == lines.size());
        break;
    case ColorIniRead::Error::Header:
        FUZZ_CHECK(read.line == 1 && lines.front() != kHeaderLine && read.text.empty());
        break;
    case ColorIniRead::Error::Format:
        FUZZ_CHECK(read.line >= 2 && static_cast<std::size_t>(read.line) <= lines.size());
        FUZZ_CHECK(accepted.lines.size() == static_cast<std::size_t>(read.line) - 1);
        FUZZ_CHECK(!isCommentLine(lines[static_cast<std::size_t>(read.line) - 1]));
        break;
    }
    if (read.error != ColorIniRead::Error::None) {
        const std::u16string warning = colorIniWarning(u"/d/color.ini", read.error);
        FUZZ_CHECK(warning.starts_with(u"/d/color.ini\r\n\r\n") && !fuzz::endsWith(warning, u"\r\n"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const auto decoded = cp932::decode(bytes);
    // The load refuses bytes that are not CP932; the rest of the program never
    // sees them, but the reader must still hold its invariants on them.
    const bool loadable = decoded.has_value();
    const std::u16string text = decoded ? *decoded : fuzz::rawUtf16(bytes);

    const std::vector<std::u16string> lines = splitLines(text);
    checkSplit(text, lines);
    const ColorIniRead read = readColorIni(lines);
    checkRead(lines, read);
    // The window reads the whole text in place; it must agree with the lines.
    const ColorIniRead whole = readColorIni(std::u16string_view(text));
    FUZZ_CHECK(whole.error == read.error && whole.line == read.line && whole.text == read.text);
    if (read.error != ColorIniRead::Error::None)
        return 0;

    // Saving writes the text as it is; reading that file gives the same document.
    const ColorIniRead again = readColorIni(splitLines(read.text));
    FUZZ_CHECK(again.error == ColorIniRead::Error::None && again.text == read.text);
    if (loadable) {
        const auto saved = cp932::encode(read.text);
        FUZZ_CHECK(saved.has_value());
        const auto reread = cp932::decode(*saved);
        FUZZ_CHECK(reread.has_value() && *reread == read.text);
        FUZZ_CHECK(!cp932::firstNonRoundTripOffset(*saved, *reread));
    }
    // One list entry per item line of the document. That is not one per item
    // line of the file: "/ /x = 0x1" loses its spaces and is a comment from then on.
    const fuzz::CrLfLines accepted = fuzz::crLfLines(read.text);
    const auto items = static_cast<std::size_t>(std::count_if(
        accepted.lines.begin(), accepted.lines.end(), [](std::u16string_view line) { return !isCommentLine(line); }));
    FUZZ_CHECK(buildItemList(read.text, {}).size() == items);
    return 0;
}
