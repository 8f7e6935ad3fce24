#include "core/document/colorini.h"

#include "core/text/textlines.h"

#include <gtest/gtest.h>

#include <random>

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

    // The same lines as a file's text, each ended by CR LF.
    std::u16string file;
    for (const std::u16string& line : c.lines)
        file += line + u"\r\n";
    const ColorIniRead fromText = readColorIni(file);
    EXPECT_EQ(fromText.text, c.text);
    EXPECT_EQ(fromText.error, c.error);
    EXPECT_EQ(fromText.line, c.line);
}

// A file's text read whole against its lines split first, on random texts
// with CR LF, lone CR and lone LF line ends, a last line with or without one,
// empty lines, comments and faults anywhere.
TEST(ColorIniReader, ReadsAWholeTextAsItsLines)
{
    std::mt19937 random(3);
    const std::u16string_view pieces[] = {u"\r\n", u"\r", u"\n", u"A", u"=", u" ", u"0x", u"//", u"\r\n"};
    for (int round = 0; round < 5000; ++round) {
        std::u16string file = random() % 8 != 0 ? H + u"\r\n" : std::u16string();
        for (int i = std::uniform_int_distribution<int>(0, 24)(random); i > 0; --i)
            file += pieces[random() % std::size(pieces)];
        const ColorIniRead whole = readColorIni(file);
        const ColorIniRead split = readColorIni(splitLines(file));
        ASSERT_EQ(whole.text, split.text) << "round " << round;
        ASSERT_EQ(whole.error, split.error) << "round " << round;
        ASSERT_EQ(whole.line, split.line) << "round " << round;
    }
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

// A file whose lines end in LF alone reads as one line: its warning, and
// only its, names that cause after the warning's own text.
TEST(ColorIniWarning, NamesLfLineEndsAfterItsOwnText)
{
    const std::u16string note =
        u"原因: このファイルの行末は改行(LF)だけのため、複数の行が1つの行として読まれました。color.iniの行末はCR LFです。\r\n"
        u"直し方: テキストエディターで改行コードをCR LF(Windows)にして保存してから、もう一度開いてください。";
    const ColorIniRead lf = readColorIni(std::u16string_view(u"// a\n// b\nRES_BG = 0xF422\n"));
    EXPECT_TRUE(lf.loneLineFeed);
    EXPECT_EQ(lineFeedNote(lf), note);
    EXPECT_EQ(colorIniWarning(u"/s/c.ini", lf), colorIniWarning(u"/s/c.ini", Error::Header) + u"\r\n" + note);

    const ColorIniRead crLf = readColorIni(std::u16string_view(u"// a\r\n// b\r\n"));
    EXPECT_FALSE(crLf.loneLineFeed);
    EXPECT_EQ(colorIniWarning(u"/s/c.ini", crLf), colorIniWarning(u"/s/c.ini", Error::Header));

    // An accepted file with an LF inside a line has no warning to follow.
    const ColorIniRead accepted = readColorIni(std::u16string(kHeaderLine) + u"\r\n//a\nb\r\n");
    EXPECT_EQ(accepted.error, Error::None);
    EXPECT_EQ(lineFeedNote(accepted), u"");
}

TEST(SameColour, IsTheDigitsInEitherCaseOrTheSameText)
{
    EXPECT_TRUE(sameColour(u"0xFEEE", u"0xfeee"));
    EXPECT_TRUE(sameColour(u"0xFabc", u"0xFABC"));
    EXPECT_FALSE(sameColour(u"0xFEEE", u"0xFEEF"));
    // Not a colour of four digits: only the same text is the same.
    EXPECT_TRUE(sameColour(u"0xZZ", u"0xZZ"));
    EXPECT_FALSE(sameColour(u"0xZZ", u"0xzz"));
    EXPECT_FALSE(sameColour(u"0xEEE", u"0xeee"));
    EXPECT_FALSE(sameColour(u"0XFEEE", u"0xFEEE"));
    EXPECT_FALSE(sameColour(u"0xFEEE0", u"0xfeee0"));
}

TEST(ItemKey, IsTheTextBeforeTheFirstSeparator)
{
    EXPECT_EQ(itemKey(u"A = B = 0x1"), u"A");
    EXPECT_EQ(itemKey(u" = 0x1"), u"");
}

}  // namespace
}  // namespace tinctora
