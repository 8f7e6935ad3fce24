#include "app/settingsfile.h"

#include <gtest/gtest.h>

namespace tinctora {
namespace {

struct SettingsCase {
    const char* name;
    std::vector<std::u16string> lines;
    std::vector<std::u16string> shown;
    bool failed;
};

class SettingsFileRules : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFileRules, ShowsTheValuesOfValueLines)
{
    const SettingsFilePass pass = readSettingsLines(GetParam().lines);
    EXPECT_EQ(pass.shown, GetParam().shown);
    EXPECT_EQ(pass.failed, GetParam().failed);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsFileRules,
    ::testing::Values(
        SettingsCase{"comment", {u";ini=abc"}, {}, false},
        SettingsCase{"first_form_any_case", {u"INI=abc=def", u"Ini=x"}, {u"abc=def", u"x"}, false},
        SettingsCase{"first_form_empty_value", {u"ini="}, {}, false},
        SettingsCase{"value_keeps_spaces", {u"ini= a b "}, {u" a b "}, false},
        SettingsCase{"second_form", {u"ini???=x", u"INI???=y"}, {u"x", u"y"}, false},
        SettingsCase{"second_form_empty_value", {u"ini???="}, {}, false},
        SettingsCase{"too_few_question_marks", {u"ini??=x"}, {}, false},
        SettingsCase{"other_ini_line", {u"inix=1"}, {}, false},
        SettingsCase{"leading_space", {u" ini=abc"}, {}, false},
        SettingsCase{"spaces_around_equals", {u"ini = abc"}, {}, false},
        SettingsCase{"other_lines_ignored", {u"[section]", u"key=value", u""}, {}, false},
        // A line that begins with "ini" but holds no "=" ends the pass there.
        SettingsCase{"ini_without_equals_fails", {u"ini=abc", u"ini", u"ini=never"}, {u"abc"}, true},
        SettingsCase{"inifoo_without_equals_fails", {u"INIfoo"}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
