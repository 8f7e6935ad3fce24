#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's settings file (TINCTO.ini): read at start-up, never written.
// None of its values is applied; the values of its "ini=" and "ini???=" lines
// are only shown.
namespace tinctora {

struct SettingsFilePass {
    std::vector<std::u16string> shown;  // values to show, in file order
    bool failed = false;                // a line began with "ini" but held no "="
};

// The settings file is named after the executable: its file name without the
// ".exe" on Windows, the whole file name elsewhere (a renamed FOO reads FOO.ini).
std::u16string executableStemOf(std::u16string_view executableFileName);

SettingsFilePass readSettingsLines(const std::vector<std::u16string>& lines);

}  // namespace tinctora
