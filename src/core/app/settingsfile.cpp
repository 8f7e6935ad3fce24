#include "core/app/settingsfile.h"

#include <string_view>

namespace tinctora {

namespace {

// Lower case for the ASCII letters: all that "ini" and "???=" can match.
bool startsWithNoCase(std::u16string_view text, std::u16string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lowerPrefix[i])
            return false;
    }
    return true;
}

}  // namespace

std::u16string executableStemOf(std::u16string_view executableFileName)
{
#ifdef _WIN32
    const std::size_t dot = executableFileName.rfind(u'.');
    if (dot != std::u16string_view::npos && dot > 0)
        return std::u16string(executableFileName.substr(0, dot));
#endif
    return std::u16string(executableFileName);
}

SettingsFilePass readSettingsLines(const std::vector<std::u16string>& lines)
{
    SettingsFilePass pass;
    for (const std::u16string_view line : lines) {
        if (line.starts_with(u';'))
            continue;
        const std::size_t eq = line.find(u'=');
        if (startsWithNoCase(line, u"ini=")) {
            if (eq + 1 < line.size())
                pass.shown.emplace_back(line.substr(eq + 1));
            continue;
        }
        if (!startsWithNoCase(line, u"ini"))
            continue;
        if (eq == std::u16string_view::npos) {
            pass.failed = true;
            return pass;
        }
        if (eq + 1 == line.size())
            continue;
        // The second form: "ini" + "???=" + value.
        const std::u16string_view rest = line.substr(3);
        const std::size_t restEq = rest.find(u'=');
        if (restEq == 3 && startsWithNoCase(rest, u"?\?\?="))
            pass.shown.emplace_back(rest.substr(restEq + 1));
    }
    return pass;
}

}  // namespace tinctora
