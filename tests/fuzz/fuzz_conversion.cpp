// The ver.0.7.1 converter on the lines of any file. A conversion that succeeds
// gives one CR LF line per source line under the two new header lines, with
// every value cut to "0x" and four digits; a failure names a line of the source.
// The destination path test is symmetric and reflexive.
#include "fuzzinput.h"

#include "core/conversion/conversion.h"
#include "core/document/colorini.h"
#include "core/text/textlines.h"

#include <algorithm>

using namespace tinctora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = fuzz::splitInput(fuzz::bytesOf(data, size), 2);
    const std::vector<std::u16string> lines = splitLines(fuzz::textOf(parts[0]));
    const Ver071Conversion converted = convertVer071(lines);
    const fuzz::CrLfLines out = fuzz::crLfLines(converted.text);

    switch (converted.error) {
    case Ver071Conversion::Error::None: {
        FUZZ_CHECK(converted.line == 0);
        FUZZ_CHECK(out.tail.empty());
        FUZZ_CHECK(out.lines.size() == lines.size());
        // A success always carries at least one item line over.
        FUZZ_CHECK(std::any_of(out.lines.begin(), out.lines.end(), [](std::u16string_view line) { return !isCommentLine(line); }));
        if (!out.lines.empty())
            FUZZ_CHECK(out.lines[0] == kHeaderLine);
        if (out.lines.size() >= 2)
            FUZZ_CHECK(out.lines[1] == u"// 例：青=0xFF00, 赤=0xF00F");
        for (std::size_t i = 2; i < out.lines.size(); ++i) {
            const std::u16string_view line = out.lines[i];
            FUZZ_CHECK(line.find(u'\r') == std::u16string_view::npos);
            if (isCommentLine(line))
                continue;
            // Key, " = ", then six characters picked from the old "0xFFBBGGRR".
            const std::size_t at = line.find(u" = ");
            FUZZ_CHECK(at != std::u16string_view::npos && line.size() == at + 3 + 6);
        }
        // The load that follows a conversion either takes the file as it was
        // written or refuses it; what it takes is stable from then on.
        const ColorIniRead read = readColorIni(splitLines(converted.text));
        if (read.error == ColorIniRead::Error::None) {
            const ColorIniRead again = readColorIni(splitLines(read.text));
            FUZZ_CHECK(again.error == ColorIniRead::Error::None && again.text == read.text);
        }
        FUZZ_CHECK(ver071FailureMessage(u"/d/old.ini", converted.error).empty());
        break;
    }
    case Ver071Conversion::Error::Reading:
        FUZZ_CHECK(converted.line >= 1 && static_cast<std::size_t>(converted.line) <= lines.size());
        FUZZ_CHECK(out.tail.empty() && out.lines.size() == static_cast<std::size_t>(converted.line) - 1);
        break;
    case Ver071Conversion::Error::Converting:
        // Lines 1 and 2 become the new header whatever they held.
        FUZZ_CHECK(converted.line >= 3 && static_cast<std::size_t>(converted.line) <= lines.size());
        FUZZ_CHECK(out.lines.size() == static_cast<std::size_t>(converted.line) - 1);
        break;
    case Ver071Conversion::Error::NoItems: {
        // Refused only when the whole result is comments: nothing to lose.
        FUZZ_CHECK(out.tail.empty() && converted.line == 0);
        for (const std::u16string_view line : out.lines)
            FUZZ_CHECK(isCommentLine(line));
        const std::u16string message = ver071FailureMessage(u"/d/old.ini", converted);
        FUZZ_CHECK(message.starts_with(u"/d/old.ini\r\n\r\n") && fuzz::countOf(message, u"\r\n") >= 3);
        break;
    }
    }
    if (converted.error == Ver071Conversion::Error::Reading || converted.error == Ver071Conversion::Error::Converting) {
        const std::u16string message = ver071FailureMessage(u"/d/old.ini", converted);
        FUZZ_CHECK(message.starts_with(u"/d/old.ini\r\n\r\n") && fuzz::countOf(message, u"\r\n") == 5);
    }

    const std::u16string source = fuzz::textOf(parts[0]);
    const std::u16string destination = fuzz::textOf(parts[1]);
    FUZZ_CHECK(sameConversionPath(source, source));
    FUZZ_CHECK(sameConversionPath(source, destination) == sameConversionPath(destination, source));
    return 0;
}
