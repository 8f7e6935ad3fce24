#pragma once

#include <string>
#include <vector>

// The program's settings file (TINCTO.ini): read at start-up, never written.
// None of its values is applied; the values of its "ini=" and "ini???=" lines
// are only shown.
namespace tinctora {

struct SettingsFilePass {
    std::vector<std::u16string> shown;  // values to show, in file order
    bool failed = false;                // a line began with "ini" but held no "="
};

SettingsFilePass readSettingsLines(const std::vector<std::u16string>& lines);

}  // namespace tinctora
