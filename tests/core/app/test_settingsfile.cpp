#include "core/app/settingsfile.h"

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

struct StemCase {
    const char* name;
    std::u16string fileName;
    std::u16string stem;
};

class ExecutableStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(ExecutableStem, NamesTheSettingsFile)
{
    EXPECT_EQ(executableStemOf(GetParam().fileName), GetParam().stem);
}

const StemCase kStemCases[] = {
#ifdef _WIN32
    {"shipped", u"TINCTO.exe", u"TINCTO"},
    {"renamed", u"FOO.EXE", u"FOO"},
    {"dots_in_name", u"tincto.v2.exe", u"tincto.v2"},
#else
    // Programs have no extension here: a dot belongs to the name.
    {"shipped", u"TINCTO", u"TINCTO"},
    {"renamed", u"FOO", u"FOO"},
    {"dots_in_name", u"tincto-0.2", u"tincto-0.2"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Names, ExecutableStem, ::testing::ValuesIn(kStemCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
