// The CP932 decoder on any bytes: it either gives one UTF-16 unit per
// character or names the offset where the bytes stop being CP932, and the line
// number the warning shows for that offset lies inside the file.
#include "fuzzinput.h"

#include "core/text/textlines.h"
#include "support/testlookups.h"

using namespace tinctora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);
    std::size_t bad = static_cast<std::size_t>(-1);
    const auto text = cp932::decode(bytes, &bad);
    const int lastLine = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\r')) + 1;

    if (text) {
        // One or two bytes make one character, and every character is a single
        // code unit (no surrogates): lengths count characters.
        FUZZ_CHECK(text->size() <= bytes.size());
        FUZZ_CHECK(text->size() * 2 >= bytes.size());
        for (const char16_t c : *text)
            FUZZ_CHECK(c < 0xD800 || c > 0xDFFF);
        // CR and LF are never part of a double-byte character, so the decoded
        // text breaks into lines where the bytes do.
        FUZZ_CHECK(std::count(text->begin(), text->end(), u'\r') == std::count(bytes.begin(), bytes.end(), '\r'));
        FUZZ_CHECK(std::count(text->begin(), text->end(), u'\n') == std::count(bytes.begin(), bytes.end(), '\n'));
        if (const auto changed = cp932::firstNonRoundTripOffset(bytes, *text)) {
            FUZZ_CHECK(*changed <= bytes.size());
            const int line = lineNumberAt(bytes, *changed);
            FUZZ_CHECK(line >= 1 && line <= lastLine);
        }
        return 0;
    }

    FUZZ_CHECK(bad < bytes.size());
    // Everything before the offending byte is CP932.
    FUZZ_CHECK(cp932::decode(bytes.substr(0, bad)).has_value());
    const int line = lineNumberAt(bytes, bad);
    FUZZ_CHECK(line >= 1 && line <= lastLine);
    return 0;
}
