#include "document/colorini.h"

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using Error = ColorIniRead::Error;
const std::u16string H(kHeaderLine);

struct ReadCase {
    const char* name;
    std::vector<std::u16string> lines;
    std::u16string text;  // document text expected (on an error: the lines accepted before it)
    Error error;
    int line;
};

class ColorIniReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ColorIniReader, ChecksAndNormalisesLines)
{
    const ReadCase& c = GetParam();
    const ColorIniRead read = readColorIni(c.lines);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ColorIniReader,
    ::testing::Values(
        ReadCase{"empty_file", {}, u"", Error::None, 0},
        ReadCase{"header_only", {H}, H + u"\r\n", Error::None, 0},
        ReadCase{"spaces_removed", {H, u"RES_BG=0xF00F", u"  RES _BG  =   0x F00F "},
                 H + u"\r\nRES_BG = 0xF00F\r\nRES_BG = 0xF00F\r\n", Error::None, 0},
        ReadCase{"capital_x_refused", {H, u"RES_BG = 0XF00F"}, H + u"\r\n", Error::Format, 2},
        ReadCase{"every_equals_sign_spaced", {H, u"A=B=0x1"}, H + u"\r\nA = B = 0x1\r\n", Error::None, 0},
        ReadCase{"value_unchecked", {H, u"RES_BG = 0xZZ"}, H + u"\r\nRES_BG = 0xZZ\r\n", Error::None, 0},
        ReadCase{"comment_verbatim", {H, u"//  two  spaces "}, H + u"\r\n//  two  spaces \r\n", Error::None, 0},
        ReadCase{"header_with_trailing_space", {H + u" "}, u"", Error::Header, 1},
        // The header test comes first: an item line in line 1 is never looked at as an item.
        ReadCase{"item_as_first_line", {u"RES_BG = 0xF00F"}, u"", Error::Header, 1},
        ReadCase{"empty_line_between_items", {H, u"A = 0x1", u"", u"B = 0x2"}, H + u"\r\nA = 0x1\r\n",
                 Error::Format, 3},
        ReadCase{"blank_line_at_end", {H, u"A = 0x1", u"   "}, H + u"\r\nA = 0x1\r\n", Error::Format, 3},
        // Only the ASCII space goes: a tab or a full-width space before "0x" breaks " = 0x".
        ReadCase{"tab_before_value", {H, u"A =\t0x1"}, H + u"\r\n", Error::Format, 2},
        ReadCase{"fullwidth_space_before_value", {H, u"A =\u30000x1"}, H + u"\r\n", Error::Format, 2},
        ReadCase{"fullwidth_space_in_key_stays", {H, u"A\u3000B=0x1"}, H + u"\r\nA\u3000B = 0x1\r\n", Error::None, 0},
        // A line may hold a CR-less LF; it stays, and the line still gets its CR LF.
        ReadCase{"lone_lf_inside_comment", {H, u"//a\n"}, H + u"\r\n//a\n\r\n", Error::None, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorIniWarning, HeaderAndFormatTexts)
{
    EXPECT_EQ(colorIniWarning(u"C:\\x\\color.ini", Error::Header),
              u"C:\\x\\color.ini\r\n\r\n"
              u"color.iniの書式がver.0.8.0の書式に対応していない可能性があります。\r\n"
              u"「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。");
    EXPECT_EQ(colorIniWarning(u"/s/color.ini", Error::Format),
              u"/s/color.ini\r\n\r\n"
              u"color.iniの読み込み中に書式エラーを検出しました。\r\n"
              u"color.iniの\"//\"で始まる行以外で\" = 0x\"が見つかりませんでした。\r\n"
              u"ver.0.8.0以降のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。");
}

TEST(ItemKey, IsTheTextBeforeTheFirstSeparator)
{
    EXPECT_EQ(itemKey(u"A = B = 0x1"), u"A");
    EXPECT_EQ(itemKey(u" = 0x1"), u"");
}

}  // namespace
}  // namespace tinctora
