// The settings-file rules on the lines of any file: every value shown is the
// text after the first "=" of a line that begins with "ini" in any case, the
// values keep file order, and a failure stops at an "ini" line without "=".
#include "fuzzinput.h"

#include "core/app/settingsfile.h"
#include "core/text/textlines.h"

using namespace tinctora;

namespace {

bool beginsWithIni(std::u16string_view line)
{
    if (line.size() < 3)
        return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c; };
    return lower(line[0]) == u'i' && lower(line[1]) == u'n' && lower(line[2]) == u'i';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::u16string> lines = splitLines(fuzz::textOf(fuzz::bytesOf(data, size)));
    const SettingsFilePass pass = readSettingsLines(lines);

    // Walk the lines in order and match each shown value to the next line that can give it.
    std::size_t line = 0;
    for (const std::u16string& value : pass.shown) {
        FUZZ_CHECK(!value.empty());
        for (;; ++line) {
            FUZZ_CHECK(line < lines.size());
            const std::u16string_view candidate = lines[line];
            const std::size_t eq = candidate.find(u'=');
            if (beginsWithIni(candidate) && eq != std::u16string_view::npos && candidate.substr(eq + 1) == value)
                break;
        }
        ++line;
    }
    if (pass.failed) {
        const auto failing = std::find_if(lines.begin(), lines.end(), [](const std::u16string& l) {
            return beginsWithIni(l) && l.find(u'=') == std::u16string::npos;
        });
        FUZZ_CHECK(failing != lines.end());
        // Nothing after the failing line is shown.
        FUZZ_CHECK(line <= static_cast<std::size_t>(failing - lines.begin()));
    } else {
        FUZZ_CHECK(std::none_of(lines.begin(), lines.end(), [](const std::u16string& l) {
            return beginsWithIni(l) && l.find(u'=') == std::u16string::npos;
        }));
    }
    return 0;
}
