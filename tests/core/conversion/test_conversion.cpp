/*
 * Checks, mostly by tables of cases, a conversion that turns colour lines with eight hex digits
 * into lines with four, under a new two-line header. Source lines go into convertVer071, whose
 * result carries the error, the line it stopped at, the text, and the value lines found among the
 * first two. That same result then goes to ver071FailureMessage, which words the failure. The last
 * table covers sameConversionPath, which compares source and destination paths without regard to
 * letter case. All input is literal text here, so no case depends on another.
 */
#include "core/conversion/conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tinctora {
namespace {

constexpr std::u16string_view kNewHeader = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n"
                                          u"// 例：青=0xFF00, 赤=0xF00F\r\n";

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text) {
        // CR and LF have to be tested before the ASCII branch: both are below 0x80 and would
        // otherwise be copied raw, hiding a wrong line end. LF also adds a real line break after
        // its mark, so the output still reads line by line.
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n\n";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

using Error = Ver071Conversion::Error;

struct ConversionCase {
    // Becomes the last part of the test's name, where GoogleTest accepts just letters, digits and
    // underscores, and no name twice within one table.
    const char* name;
    std::vector<std::u16string> source;
    Error error;
    // Counts source lines from 1, old header lines included. It is 0 for None and NoItems, which
    // belong to no single line.
    int line;
    // What a failure leaves here depends on the pass. Reading leaves the source lines that passed
    // the check, still with the old header. Converting leaves the new header, the lines already
    // rewritten, and the failing line's key with " = " but no value.
    std::u16string text;  // on success the whole result; on failure what was built so far
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside the struct.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConversionTable : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTable, BuildsTheTextAndReportsTheFailingLine)
{
    const ConversionCase& c = GetParam();
    const Ver071Conversion result = convertVer071(c.source);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.line, c.line);
    // The comparison itself is on the UTF-16 text; narrow only feeds the message. All three checks
    // are EXPECT, so one run shows a wrong error, line and text together.
    EXPECT_EQ(result.text, c.text) << "got:\n" << narrow(result.text) << "\nwanted:\n" << narrow(c.text);
}

std::u16string header(std::u16string_view rest)
{
    return std::u16string(kNewHeader) + std::u16string(rest);
}

// A value keeps 0xF and the first digit of each colour pair, in the same order: 0xFF203040 gives
// 0xF234. Digits are cut, not rounded (7F gives 7), and keep their letter case (ffa0c0 gives fac).
// The check pass wants "//" at the very start or " = 0xFF" once spaces are evened out; the rewrite
// then wants a value of exactly ten characters. So 0xFF00 passes the check and fails the rewrite,
// while 0xF00F already fails the check.
INSTANTIATE_TEST_SUITE_P(
    Sources, ConversionTable,
    ::testing::Values(
        ConversionCase{"worked_example",
                       {u"// old header line", u"// second old header line", u"// レス本文", u"RES_BG=0xFF203040",
                        u"  RES_TEXT = 0xFFFFFFFF", u"MENU_BG =0xFF000000"},
                       Error::None, 0,
                       header(u"// レス本文\r\nRES_BG = 0xF234\r\nRES_TEXT = 0xFFFF\r\nMENU_BG = 0xF000\r\n")},
        ConversionCase{"every_value_of_the_table",
                       {u"//", u"//", u"A=0xFF0000FF", u"B=0xFFFF0000", u"C=0xFF00FF00", u"D=0xFF808080",
                        u"E=0xFF7F7F7F", u"F=0xFF1F2F3F", u"G=0xFFffa0c0"},
                       Error::None, 0,
                       header(u"A = 0xF00F\r\nB = 0xFF00\r\nC = 0xF0F0\r\nD = 0xF888\r\nE = 0xF777\r\n"
                              u"F = 0xF123\r\nG = 0xFfac\r\n")},
        // A result without an item line is refused, with the text built so far.
        ConversionCase{"no_lines_are_no_items", {}, Error::NoItems, 0, u""},
        ConversionCase{"one_line_gives_the_first_header_only_and_no_items",
                       {u"// anything"},
                       Error::NoItems, 0,
                       u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n"},
        ConversionCase{"comments_only_are_no_items",
                       {u"//", u"//", u"// レス本文", u"// RES_BG=0xFF203040"},
                       Error::NoItems, 0, header(u"// レス本文\r\n// RES_BG=0xFF203040\r\n")},
        ConversionCase{"two_value_lines_are_the_header_and_no_items",
                       {u"RES_BG=0xFF402020", u"RES_TEXT=0xFFE0E0E0"}, Error::NoItems, 0, std::u16string(kNewHeader)},
        // Lines that end in LF alone are one line, the old header's first.
        ConversionCase{"lf_line_ends_are_one_header_line",
                       {u"// a\n// b\nRES_BG=0xFF402020\n"}, Error::NoItems, 0,
                       u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n"},
        // The old header lines are checked like any line, then replaced.
        ConversionCase{"value_lines_in_the_header_are_replaced",
                       {u"X=0xFF112233", u"Y = 0xFF11223344", u"Z=0xFF445566"},
                       Error::None, 0, header(u"Z = 0xF456\r\n")},
        ConversionCase{"a_header_line_must_pass_the_check", {u"Sorrel color", u"//"}, Error::Reading, 1, u""},
        ConversionCase{"comment_keeps_its_spaces",
                       {u"//", u"//", u"//  two  spaces  ", u"K=0xFF000000"},
                       Error::None, 0, header(u"//  two  spaces  \r\nK = 0xF000\r\n")},
        ConversionCase{"empty_line_fails_the_first_pass",
                       {u"//", u"//", u"RES_BG = 0xFF203040", u"", u"MENU_BG=0xFF000000"},
                       Error::Reading, 4, u"//\r\n//\r\nRES_BG = 0xFF203040\r\n"},
        ConversionCase{"line_of_spaces_fails_the_first_pass",
                       {u"//", u"//", u"   "}, Error::Reading, 3, u"//\r\n//\r\n"},
        ConversionCase{"lower_case_alpha_fails_the_first_pass",
                       {u"//", u"//", u"RES_BG = 0xff203040"}, Error::Reading, 3, u"//\r\n//\r\n"},
        ConversionCase{"new_format_blue_passes_the_check_then_fails_the_rewrite",
                       {u"//", u"//", u"A=0xFF001122", u"RES_BG=0xFF00"},
                       Error::Converting, 4, header(u"A = 0xF012\r\nRES_BG = ")},
        ConversionCase{"new_format_value_without_ff_fails_the_first_pass",
                       {u"//", u"//", u"RES_BG=0xF00F"}, Error::Reading, 3, u"//\r\n//\r\n"},
        // Indented: not a comment when checked, a comment when rewritten.
        ConversionCase{"indented_comment_is_checked_then_kept_normalised",
                       {u"//", u"//", u"  // note = 0xFF000000 x", u"K=0xFF123456"},
                       Error::None, 0, header(u"//note = 0xFF000000x\r\nK = 0xF135\r\n")},
        ConversionCase{"indented_comment_without_a_value_fails",
                       {u"//", u"//", u" // note"}, Error::Reading, 3, u"//\r\n//\r\n"},
        ConversionCase{"tab_and_ideographic_space_in_the_key_stay",
                       {u"//", u"//", u"RES\tBG\u3000 = 0xFF203040"},
                       Error::None, 0, header(u"RES\tBG\u3000 = 0xF234\r\n")},
        ConversionCase{"text_after_the_value_fails_the_rewrite",
                       {u"//", u"//", u"A=0xFF112233", u"B = 0xFF445566 // blue", u"C=0xFF778899"},
                       Error::Converting, 4, header(u"A = 0xF123\r\nB = ")},
        ConversionCase{"six_digits_fail_the_rewrite",
                       {u"//", u"//", u"B=0xFF4455"}, Error::Converting, 3, header(u"B = ")},
        ConversionCase{"nine_digits_fail_the_rewrite",
                       {u"//", u"//", u"B=0xFF4455667"}, Error::Converting, 3, header(u"B = ")},
        // The value starts at the first " = ", so a second "=" makes it too long.
        ConversionCase{"second_equals_sign_fails_the_rewrite",
                       {u"//", u"//", u"A=B=0xFF112233"}, Error::Converting, 3, header(u"A = ")},
        ConversionCase{"digits_are_not_checked",
                       {u"//", u"//", u"Q=0xFFz-y.x!"}, Error::None, 0, header(u"Q = 0xFzyx\r\n")},
        // A lone LF stays inside its line and makes the value one too long.
        ConversionCase{"lone_lf_inside_a_value",
                       {u"//", u"//", u"A=0xFF112233\n"}, Error::Converting, 3, header(u"A = ")}),
    [](const auto& info) { return std::string(info.param.name); });

// The path comes first exactly as given, then an empty line and four lines of explanation. The
// last line has no CR LF after it.
TEST(Ver071FailureMessage, ReadingFailure)
{
    EXPECT_EQ(ver071FailureMessage(u"C:\\old\\color.ini", Error::Reading),
              u"C:\\old\\color.ini\r\n\r\n"
              u"color.iniの読み込み中に書式エラーを検出しました。\r\n"
              u"color.iniの\"//\"で始まる行以外で\" = 0xFF\"が見つかりませんでした。\r\n"
              u"ver0.7.1以前のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。\r\n"
              u"または指定されたcolor.iniの書式は既にver.0.8.0以降に対応している可能性があります。");
}

// Differs from the reading failure in the two lines after the empty one; the two closing lines of
// advice are the same.
TEST(Ver071FailureMessage, ConversionFailure)
{
    EXPECT_EQ(ver071FailureMessage(u"/home/u/color.ini", Error::Converting),
              u"/home/u/color.ini\r\n\r\n"
              u"書式の変換に失敗しました。\r\n"
              u"\"0xFFBBGGRR\"の形式になっていない可能性があります。\r\n"
              u"ver0.7.1以前のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。\r\n"
              u"または指定されたcolor.iniの書式は既にver.0.8.0以降に対応している可能性があります。");
}

struct NoItemsCase {
    const char* name;
    std::vector<std::u16string> source;
    std::u16string reason;  // the lines after the message's first three
};

void PrintTo(const NoItemsCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoItemsMessage : public ::testing::TestWithParam<NoItemsCase> {};

// The whole result is handed over, not just its error, because sources that share NoItems get
// different reasons.
TEST_P(NoItemsMessage, SaysWhyNothingIsConverted)
{
    const NoItemsCase& c = GetParam();
    const Ver071Conversion result = convertVer071(c.source);
    // An ASSERT, since with another error the message would be a different one and comparing its
    // wording would tell nothing more.
    ASSERT_EQ(result.error, Error::NoItems);
    EXPECT_EQ(narrow(ver071FailureMessage(u"/d/old.ini", result)),
              narrow(u"/d/old.ini\r\n\r\n変換後のcolor.iniに色の項目の行が1つもないため、変換しませんでした。\r\n" + c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NoItemsMessage,
    ::testing::Values(
        NoItemsCase{"lf_line_ends",
                    {u"// a\n// b\nRES_BG=0xFF402020\n"},
                    u"変換前のファイルの行末は改行(LF)だけのため、ファイル全体が1行目(古い書式の見出し)として読まれました。\r\n"
                    u"テキストエディターで改行コードをCR LF(Windows)にして保存してから、やり直してください。"},
        // LF ends name the cause even where the one line is a value line.
        NoItemsCase{"lf_line_ends_of_values",
                    {u"RES_BG=0xFF402020\nRES_TEXT=0xFFE0E0E0\n"},
                    u"変換前のファイルの行末は改行(LF)だけのため、ファイル全体が1行目(古い書式の見出し)として読まれました。\r\n"
                    u"テキストエディターで改行コードをCR LF(Windows)にして保存してから、やり直してください。"},
        NoItemsCase{"values_in_the_header_lines",
                    {u"RES_BG=0xFF402020", u" RES_TEXT = 0xFFE0E0E0"},
                    u"※1行目と2行目は古い書式の見出しとして読み飛ばされるため、次の項目は変換後のcolor.iniに入りません。\r\n"
                    u"1行目: RES_BG\r\n2行目: RES_TEXT"},
        NoItemsCase{"comments_only",
                    {u"//", u"//", u"// RES_BG=0xFF402020"},
                    u"変換前のファイルの3行目以降に、色の項目の行(\"//\"で始まらない行)がありません。"},
        NoItemsCase{"no_lines", {}, u"変換前のファイルの3行目以降に、色の項目の行(\"//\"で始まらない行)がありません。"}),
    [](const auto& info) { return std::string(info.param.name); });

// The failures of files with item lines keep their six lines, whatever the header held.
TEST(Ver071FailureMessage, OfAConversionWithItemLinesIsTheEndingsOwn)
{
    // Both fields that could suggest a NoItems reason are filled in, so if either leaked into
    // these messages, the text would differ from that of the overload that knows only the error.
    for (const Error error : {Error::Reading, Error::Converting}) {
        Ver071Conversion conversion;
        conversion.error = error;
        conversion.loneLineFeeds = true;
        conversion.headerItems = {{u"RES_BG", 1}};
        EXPECT_EQ(ver071FailureMessage(u"/d/old.ini", conversion), ver071FailureMessage(u"/d/old.ini", error));
    }
}

struct HeaderItemsCase {
    const char* name;
    std::vector<std::u16string> source;
    // Key and source line, counted from 1, in source order.
    std::vector<std::pair<std::u16string, int>> items;
};

void PrintTo(const HeaderItemsCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderItems : public ::testing::TestWithParam<HeaderItemsCase> {};

TEST_P(HeaderItems, AreTheValueLinesOfLinesOneAndTwo)
{
    const HeaderItemsCase& c = GetParam();
    // The items are copied into pairs so that the whole list can be compared with the table in one
    // step, order included.
    std::vector<std::pair<std::u16string, int>> found;
    for (const HeaderItem& item : ver071HeaderItems(c.source))
        found.emplace_back(item.key, item.line);
    EXPECT_EQ(found, c.items);
    // The conversion carries them along, also when it succeeds.
    EXPECT_EQ(convertVer071(c.source).headerItems.size(), c.items.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HeaderItems,
    ::testing::Values(
        HeaderItemsCase{"comments", {u"// a", u"// b", u"RES_BG=0xFF402020"}, {}},
        HeaderItemsCase{"both_lines",
                        {u"RES_BG=0xFF402020", u"RES_TEXT=0xFFE0E0E0", u"MENU_BG=0xFF101030"},
                        {{u"RES_BG", 1}, {u"RES_TEXT", 2}}},
        // The key as the rewrite would have written it: spaces gone.
        HeaderItemsCase{"second_line_only", {u"// a", u"  MENU _BG = 0xFF101030", u"X=0xFF000000"}, {{u"MENU_BG", 2}}},
        HeaderItemsCase{"one_line", {u"RES_BG=0xFF402020"}, {{u"RES_BG", 1}}},
        HeaderItemsCase{"no_lines", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One heading line, then one line for each item, with CR LF between lines and none after the last.
// This is the same text that the NoItems message gives as its reason for values in the header.
TEST(Ver071HeaderItemsNote, NamesEachItemWithItsLine)
{
    EXPECT_EQ(narrow(ver071HeaderItemsNote({{u"RES_BG", 1}, {u"RES_TEXT", 2}})),
              narrow(u"※1行目と2行目は古い書式の見出しとして読み飛ばされるため、次の項目は変換後のcolor.iniに入りません。\r\n"
                     u"1行目: RES_BG\r\n2行目: RES_TEXT"));
    // Without items the heading is left out as well, so the note is empty.
    EXPECT_EQ(ver071HeaderItemsNote({}), u"");
}

// Success gives an empty text, without even the path.
TEST(Ver071FailureMessage, NothingForSuccess)
{
    EXPECT_EQ(ver071FailureMessage(u"x", Error::None), u"");
}

struct PathCase {
    const char* name;
    std::u16string source;
    std::u16string destination;
    bool same;
};

class SamePathTable : public ::testing::TestWithParam<PathCase> {};

// Each pair is tried both ways round, as the answer must not depend on which path is the source.
TEST_P(SamePathTable, IgnoresLetterCaseOnly)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(sameConversionPath(c.source, c.destination), c.same);
    EXPECT_EQ(sameConversionPath(c.destination, c.source), c.same);
}

// Upper-casing explains the pairs that look odd. Σ, σ and ς share the capital Σ, so ΣΟΦΟΣ equals
// σοφος, and ǅ and ǆ both become Ǆ. The Kelvin sign is already a capital and stays apart from K;
// comparing in lower case would turn it into k and report the same file. ß has no single-character
// capital that gives SS, so those names differ too.
INSTANTIATE_TEST_SUITE_P(
    Paths, SamePathTable,
    ::testing::Values(PathCase{"identical", u"/d/color.ini", u"/d/color.ini", true},
                      PathCase{"ascii_case", u"/d/Color.INI", u"/D/color.ini", true},
                      PathCase{"fullwidth_case", u"/d/ＣＯＬＯＲ.ini", u"/d/ｃｏｌｏｒ.ini", true},
                      PathCase{"latin1_case", u"/d/Ähnlich.ini", u"/d/äHNLICH.ini", true},
                      PathCase{"cyrillic_case", u"/d/Цвет.ini", u"/d/цвет.ini", true},
                      // Letters beyond Latin-1: the digraph, its title case, Greek final sigma.
                      PathCase{"digraph_case", u"/d/Ǆold.ini", u"/d/ǆold.ini", true},
                      PathCase{"digraph_title_case", u"/d/ǅold.ini", u"/d/ǆOLD.ini", true},
                      PathCase{"final_sigma", u"/d/ΣΟΦΟΣ.ini", u"/d/σοφος.ini", true},
                      PathCase{"armenian_case", u"/d/Գույն.ini", u"/d/գույն.ini", true},
                      // Windows upper-cases and never lower-cases: these name other files there.
                      PathCase{"dotted_capital_i", u"/d/İ.ini", u"/d/i.ini", false},
                      PathCase{"kelvin_sign", u"/d/\u212A.ini", u"/d/k.ini", false},
                      PathCase{"sharp_s", u"/d/ß.ini", u"/d/SS.ini", false},
                      PathCase{"other_name", u"/d/color.ini", u"/d/color2.ini", false},
                      PathCase{"prefix_only", u"/d/color.ini", u"/d/color.ini.bak", false},
                      // Kana have no case: a voiced mark is a different name.
                      PathCase{"kana_differ", u"/d/カラー.ini", u"/d/ガラー.ini", false},
                      PathCase{"halfwidth_is_not_fullwidth", u"/d/A.ini", u"/d/Ａ.ini", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
