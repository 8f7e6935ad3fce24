#include "core/editing/colourchange.h"
#include "support/testlookups.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tinctora {
namespace {

// Owned copies compare and print as text.
std::u16string s(std::u16string_view text)
{
    return std::u16string(text);
}

// ---- COLORREF to three colour digits

struct DigitsCase {
    int red, green, blue;
    std::u16string_view digits;
};

void PrintTo(const DigitsCase& c, std::ostream* os)
{
    *os << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}

class ColorDigits : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(ColorDigits, TakesTheHighDigitOfBlueGreenRed)
{
    const DigitsCase& c = GetParam();
    const auto colorref = static_cast<std::uint32_t>((c.blue << 16) | (c.green << 8) | c.red);
    EXPECT_EQ(s(colorDigitsOf(colorref)), s(c.digits));
}

INSTANTIATE_TEST_SUITE_P(Table, ColorDigits,
                         ::testing::Values(DigitsCase{255, 0, 0, u"00F"}, DigitsCase{0, 255, 0, u"0F0"},
                                           DigitsCase{0, 0, 255, u"F00"}, DigitsCase{0, 0, 0, u"000"},
                                           DigitsCase{255, 255, 255, u"FFF"}, DigitsCase{128, 128, 128, u"888"},
                                           // The low four bits are dropped, never rounded up.
                                           DigitsCase{143, 143, 143, u"888"},
                                           DigitsCase{192, 192, 192, u"CCC"}, DigitsCase{255, 128, 64, u"48F"},
                                           DigitsCase{128, 0, 0, u"008"},
                                           // Leading zeros of the six digits count: 0001A3.
                                           DigitsCase{163, 1, 0, u"00A"},
                                           // Upper-case letters, one per channel.
                                           DigitsCase{0xD0, 0xE0, 0xB0, u"BED"}));

// ---- the parts of an entry and of its item line

struct EntryCase {
    std::u16string_view entry;
    std::u16string_view description;
    std::u16string_view itemLine;
    std::u16string_view setting;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(s(c.entry));
}

class EntryParts : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryParts, SplitAtTheLastIdeographicSpace)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(s(entryDescription(c.entry)), s(c.description));
    EXPECT_EQ(s(entryItemLine(c.entry)), s(c.itemLine));
    EXPECT_EQ(s(currentSetting(entryItemLine(c.entry))), s(c.setting));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryParts,
    ::testing::Values(
        EntryCase{u"レス本文\"レス表示の背景色　RES_BG = 0xFC84", u"レス本文\"レス表示の背景色", u"RES_BG = 0xFC84", u"C84"},
        // A description may hold an ideographic space of its own.
        EntryCase{u"メニュー　バー\"背景色　MENU_BG = 0xF311", u"メニュー　バー\"背景色", u"MENU_BG = 0xF311", u"311"},
        EntryCase{u"RES_BG = 0xF123", u"", u"RES_BG = 0xF123", u"123"},
        // Another alpha digit: the setting is still the three colour digits.
        EntryCase{u"(未定義)　KEY = 0x8ABC", u"(未定義)", u"KEY = 0x8ABC", u"ABC"},
        EntryCase{u"(未定義)　KEY = 0xfabc", u"(未定義)", u"KEY = 0xfabc", u"abc"},
        // The last " = 0x" of the line holds the value.
        EntryCase{u"(未定義)　A = 0xF = 0xF123", u"(未定義)", u"A = 0xF = 0xF123", u"123"},
        EntryCase{u"(未定義)　KEY = 0xF12", u"(未定義)", u"KEY = 0xF12", u"12"},
        EntryCase{u"(未定義)　KEY = 0xF", u"(未定義)", u"KEY = 0xF", u""},
        EntryCase{u"(未定義)　KEY = 0x", u"(未定義)", u"KEY = 0x", u""}));

// ---- a colour change on the document text

struct ChangeCase {
    const char* name;
    std::u16string_view document;
    std::u16string_view selectedLine;
    std::u16string_view digits;
    std::u16string_view expected;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ColourChange, ReplacesEveryWholeLineThatEqualsTheItemLine)
{
    const ChangeCase& c = GetParam();
    const std::u16string newLine = lineWithDigits(c.selectedLine, c.digits);
    EXPECT_EQ(s(replaceWholeLines(c.document, c.selectedLine, newLine)), s(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourChange,
    ::testing::Values(
        ChangeCase{"one_item", u"// h\r\nRES_BG = 0xF422\r\nRES_TEXT = 0xFEEE\r\n", u"RES_BG = 0xF422", u"0F0",
                   u"// h\r\nRES_BG = 0xF0F0\r\nRES_TEXT = 0xFEEE\r\n"},
        ChangeCase{"identical_lines_all_change", u"// h\r\nA = 0xF111\r\nB = 0xF222\r\nA = 0xF111\r\n", u"A = 0xF111",
                   u"ABC", u"// h\r\nA = 0xFABC\r\nB = 0xF222\r\nA = 0xFABC\r\n"},
        // A key that ends with the selected key and has the same value holds the
        // selected line's whole text: it must keep its own colour.
        ChangeCase{"longer_key_stays", u"// h\r\nRES_BG = 0xF422\r\nBG = 0xF422\r\nTHREAD_BG = 0xF422\r\n",
                   u"BG = 0xF422", u"000", u"// h\r\nRES_BG = 0xF422\r\nBG = 0xF000\r\nTHREAD_BG = 0xF422\r\n"},
        ChangeCase{"longer_value_stays", u"// h\r\nRES_BG = 0xF4221\r\nRES_BG = 0xF422\r\n", u"RES_BG = 0xF422",
                   u"123", u"// h\r\nRES_BG = 0xF4221\r\nRES_BG = 0xF123\r\n"},
        ChangeCase{"comment_quoting_the_line_stays", u"// RES_BG = 0xF422\r\nRES_BG = 0xF422\r\n", u"RES_BG = 0xF422",
                   u"456", u"// RES_BG = 0xF422\r\nRES_BG = 0xF456\r\n"},
        ChangeCase{"other_alpha_digit_kept", u"// h\r\nKEY = 0x8123\r\n", u"KEY = 0x8123", u"ABC",
                   u"// h\r\nKEY = 0x8ABC\r\n"},
        ChangeCase{"lower_case_alpha_kept", u"// h\r\nKEY = 0xf123\r\n", u"KEY = 0xf123", u"abc",
                   u"// h\r\nKEY = 0xfabc\r\n"},
        ChangeCase{"same_digits_again", u"// h\r\nRES_BG = 0xF422\r\n", u"RES_BG = 0xF422", u"422",
                   u"// h\r\nRES_BG = 0xF422\r\n"},
        // Whatever followed the alpha digit is replaced as a whole.
        ChangeCase{"short_value_replaced_whole", u"// h\r\nKEY = 0xF1\r\n", u"KEY = 0xF1", u"234",
                   u"// h\r\nKEY = 0xF234\r\n"},
        ChangeCase{"missing_alpha_gets_F", u"// h\r\nKEY = 0x\r\n", u"KEY = 0x", u"234", u"// h\r\nKEY = 0xF234\r\n"},
        ChangeCase{"last_line_without_line_end", u"// h\r\nA = 0xF111\r\nA = 0xF111", u"A = 0xF111", u"999",
                   u"// h\r\nA = 0xF999\r\nA = 0xF999"},
        // A line feed without CR stays inside its line.
        ChangeCase{"lone_lf_is_not_a_line_end", u"// h\nA = 0xF111\r\nA = 0xF111\r\n", u"A = 0xF111", u"999",
                   u"// h\nA = 0xF111\r\nA = 0xF999\r\n"},
        ChangeCase{"header_untouched", std::u16string_view(u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n"
                                                            u"RES_BG = 0xF422\r\n"),
                   u"RES_BG = 0xF422", u"FFF",
                   u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\nRES_BG = 0xFFFF\r\n"}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ColourChange, LineWithoutValueIsLeftAsItIs)
{
    EXPECT_EQ(lineWithDigits(u"KEY = 0y123", u"456"), u"KEY = 0y123");
}

// ---- the direct input

struct EntryCheckCase {
    std::u16string_view entry;
    bool accepted;
};

void PrintTo(const EntryCheckCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(s(c.entry));
}

class DirectEntry : public ::testing::TestWithParam<EntryCheckCase> {};

TEST_P(DirectEntry, IsThreeHexDigitsAsTyped)
{
    EXPECT_EQ(isColorDigitsEntry(GetParam().entry), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, DirectEntry,
                         ::testing::Values(EntryCheckCase{u"0F0", true}, EntryCheckCase{u"C84", true},
                                           EntryCheckCase{u"abc", true}, EntryCheckCase{u"09f", true},
                                           EntryCheckCase{u"", false}, EntryCheckCase{u"F", false},
                                           EntryCheckCase{u"F0", false}, EntryCheckCase{u"FFFF", false},
                                           EntryCheckCase{u"GHI", false}, EntryCheckCase{u"0xF", false},
                                           EntryCheckCase{u"AB-", false},
                                           // Nothing is trimmed.
                                           EntryCheckCase{u" 12", false}, EntryCheckCase{u"12 ", false},
                                           // Full-width digits are not hex digits.
                                           EntryCheckCase{u"１２３", false},
                                           // Three characters, however many bytes they would take.
                                           EntryCheckCase{u"青緑赤", false}));

struct DescriptionForCase {
    std::u16string_view entry;
    std::u16string_view itemLine;
    std::u16string_view description;
};

void PrintTo(const DescriptionForCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(s(c.entry));
}

class DirectInputDescription : public ::testing::TestWithParam<DescriptionForCase> {};

TEST_P(DirectInputDescription, IsWhatStandsBeforeTheSpaceInFrontOfTheItemLine)
{
    const DescriptionForCase& c = GetParam();
    EXPECT_EQ(s(entryDescriptionFor(c.entry, c.itemLine)), s(c.description));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DirectInputDescription,
    ::testing::Values(
        DescriptionForCase{u"レス本文\"レス表示の背景色　RES_BG = 0xFC84", u"RES_BG = 0xFC84", u"レス本文\"レス表示の背景色"},
        // A key with an ideographic space: split at the last one, the
        // description would take the key's front.
        DescriptionForCase{u"(未定義)　RES_BG　X = 0xF123", u"RES_BG　X = 0xF123", u"(未定義)"},
        DescriptionForCase{u"メニュー　バー\"背景色　MENU　BG = 0xF311", u"MENU　BG = 0xF311", u"メニュー　バー\"背景色"},
        // An entry that is not description, space and line: its last space.
        DescriptionForCase{u"(未定義)　RES_BG = 0xF123", u"RES_BG = 0xF000", u"(未定義)"},
        DescriptionForCase{u"(未定義)XRES_BG = 0xF123", u"RES_BG = 0xF123", u""},
        DescriptionForCase{u"RES_BG = 0xF123", u"RES_BG = 0xF123", u""}));

TEST(DirectInputTexts, PromptHasThreeLinesWithoutAFinalLineEnd)
{
    EXPECT_EQ(s(directInputPrompt(u"レス本文\"レス表示の背景色", u"C84")),
              s(u"変更する項目:レス本文\"レス表示の背景色\r\n"
                   u"現在の設定(BBGGRR):C84\r\n"
                   u"色のフォーマット:16進数で青1桁、緑1桁、赤1桁の計3桁"));
}

TEST(DirectInputTexts, BadEntryMessageQuotesTheEntry)
{
    EXPECT_EQ(s(badEntryMessage(u"FFFF")),
              s(u"入力した色のフォーマットが不正です。(FFFF)\r\nもう一度確認してください。"));
    EXPECT_EQ(s(badEntryMessage(u"")), s(u"入力した色のフォーマットが不正です。()\r\nもう一度確認してください。"));
}

// ---- the item line behind a list entry, and where a change put its lines

TEST(ItemLineAt, CountsItemLinesInDocumentOrder)
{
    const std::u16string_view document = u"// h\r\nBG = 0xF00F\r\n// c\r\nRES　BG = 0xF00F\r\nX = 0x\r\ntail";
    EXPECT_EQ(itemLineAt(document, 0), std::optional<std::u16string_view>(u"BG = 0xF00F"));
    // A key may hold an ideographic space: the line is found by its place, not by its text.
    EXPECT_EQ(itemLineAt(document, 1), std::optional<std::u16string_view>(u"RES　BG = 0xF00F"));
    EXPECT_EQ(itemLineAt(document, 2), std::optional<std::u16string_view>(u"X = 0x"));
    // Text after the last CR LF is no line of the list.
    EXPECT_EQ(itemLineAt(document, 3), std::nullopt);
    EXPECT_EQ(itemLineAt(u"", 0), std::nullopt);
}

TEST(ItemLinePlaceAt, TellsWhereEachItemLineStandsAndItsLineNumber)
{
    const std::u16string_view document = u"// h\r\nBG = 0xF00F\r\n// c\r\nRES　BG = 0xF00F\r\nX = 0x\r\ntail";
    struct Row {
        std::size_t index;
        std::u16string_view line;
        std::size_t lineNumber;
    };
    for (const Row& row : {Row{0, u"BG = 0xF00F", 1}, Row{1, u"RES　BG = 0xF00F", 3}, Row{2, u"X = 0x", 4}}) {
        const auto place = itemLinePlaceAt(document, row.index);
        ASSERT_TRUE(place) << row.index;
        EXPECT_EQ(s(document.substr(place->at, place->length)), s(row.line)) << row.index;
        EXPECT_EQ(place->lineNumber, row.lineNumber) << row.index;
    }
    EXPECT_FALSE(itemLinePlaceAt(document, 3));
    EXPECT_FALSE(itemLinePlaceAt(u"", 0));
}

TEST(ValueWithDigits, IsTheValueTheFirstItemLineWouldTake)
{
    const std::u16string_view document =
        u"// RES_BG = 0xF111\r\nRES_BG_2 = 0xF222\r\nRES_BG = 0x8333\r\nRES_BG = 0xF444\r\nX = 0x\r\n";
    // The first item line of the key, not a comment or a longer key; its own alpha digit stays.
    EXPECT_EQ(s(valueWithDigits(document, u"RES_BG", u"0AF")), s(u"0x80AF"));
    EXPECT_EQ(s(valueWithDigits(document, u"RES_BG_2", u"0AF")), s(u"0xF0AF"));
    // A value without an alpha digit gets the format's.
    EXPECT_EQ(s(valueWithDigits(document, u"X", u"123")), s(u"0xF123"));
    // A key without an item line would be written as a new one is.
    EXPECT_EQ(s(valueWithDigits(document, u"MENU_BG", u"123")), s(u"0xF123"));
}

TEST(LineChange, TellsWhereEveryReplacedLineStands)
{
    const std::u16string_view document = u"// h\r\nA = 0xF1\r\n// A = 0xF1\r\nB = 0xF2\r\nA = 0xF1\r\nA = 0xF1";
    const LineChange change = changeWholeLines(document, u"A = 0xF1", u"A = 0xF123");
    EXPECT_EQ(s(change.text), s(replaceWholeLines(document, u"A = 0xF1", u"A = 0xF123")));
    ASSERT_EQ(change.lines.size(), 3u);
    const std::size_t lineNumbers[] = {1, 4, 5}, items[] = {0, 2, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        const LineChange::Line& line = change.lines[i];
        EXPECT_EQ(s(document.substr(line.oldAt, line.oldLength)), s(u"A = 0xF1"));
        EXPECT_EQ(s(std::u16string_view(change.text).substr(line.newAt, line.newLength)), s(u"A = 0xF123"));
        EXPECT_EQ(line.lineNumber, lineNumbers[i]);
        EXPECT_EQ(line.itemIndex, items[i]);
    }
    EXPECT_EQ(change.lines[1].newAt, change.lines[1].oldAt + 2);
    EXPECT_TRUE(changeWholeLines(document, u"", u"X").lines.empty());
}

}  // namespace
}  // namespace tinctora
