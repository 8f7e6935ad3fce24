// Where the preview takes a key's colour from when that is not the key's own
// item line, and the value its colour comes from.
#include "core/preview/coloursources.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tinctora {
namespace {

// Checks which line of a document the preview takes a key's colour from, and which value it finds
// there. The helper here builds a document from a header line and the given lines, each ended by
// CR LF. The Stray tests pass it through previewPage and then strayColourSources, which needs both
// the page and the same document, and compare the keys read from somewhere other than their item
// line. ItemLineReader is asked the same question one key at a time, while previewValueOf works on
// the document alone.
std::u16string documentOf(std::initializer_list<std::u16string_view> lines)
{
    std::u16string text = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";
    for (const auto line : lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

struct StrayCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char* name;
    std::u16string document;
    std::vector<std::u16string> keys;
    std::vector<std::size_t> previewLines;
    // Empty for a key that is found in the document but has no item line of its own.
    std::vector<std::optional<std::size_t>> itemLines;
};

void PrintTo(const StrayCase& c, std::ostream* os)
{
    *os << c.name;
}

class Stray : public ::testing::TestWithParam<StrayCase> {};

TEST_P(Stray, NamesEveryKeyTheConsoleReadsElsewhere)
{
    const StrayCase& c = GetParam();
    const PreviewPage page = previewPage(c.document, u"Tinctora Version 0.2.0", u"http://bbs.tinctora.example/");
    const std::vector<ColourSource> stray = strayColourSources(page, c.document);
    std::vector<std::u16string> keys;
    std::vector<std::size_t> previewLines;
    std::vector<std::optional<std::size_t>> itemLines;
    for (const ColourSource& s : stray) {
        keys.push_back(s.key);
        previewLines.push_back(s.previewLine);
        itemLines.push_back(s.itemLine);
    }
    // Comparing whole vectors also catches a key too many or too few, so a case with empty lists
    // demands that nothing is stray.
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(previewLines, c.previewLines);
    EXPECT_EQ(itemLines, c.itemLines);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Stray,
    ::testing::Values(
        StrayCase{"item_lines_only", documentOf({u"RES_BG = 0xF000", u"RES_TEXT = 0xFEEE"}), {}, {}, {}},
        StrayCase{"missing_keys_agree", documentOf({}), {}, {}, {}},
        StrayCase{"comment_first", documentOf({u"// RES_BG = 0xF000", u"RES_BG = 0xFEEE"}), {u"RES_BG"}, {2}, {3}},
        StrayCase{"comment_without_item", documentOf({u"// RES_BG = 0xF000"}), {u"RES_BG"}, {2}, {std::nullopt}},
        // RES_ID_HEAD_2 reads its own line; RES_ID_HEAD stops inside it.
        StrayCase{"longer_key_first", documentOf({u"RES_ID_HEAD_2 = 0xF123", u"RES_ID_HEAD = 0xF456"}),
                  {u"RES_ID_HEAD"}, {2}, {3}},
        StrayCase{"shorter_key_first", documentOf({u"RES_ID_HEAD = 0xF456", u"RES_ID_HEAD_2 = 0xF123"}), {}, {}, {}},
        // Each post's ID label alike: RES_A_ID_HEAD stops inside RES_A_ID_HEAD_2
        // as RES_ID_HEAD does inside RES_ID_HEAD_2, whatever that line's value.
        StrayCase{"both_posts", documentOf({u"RES_A_ID_HEAD_2 = 0xF123", u"RES_ID_HEAD_2 = 0xF1", u"RES_ID_HEAD = 0xF4",
                                             u"RES_A_ID_HEAD = 0xF456"}),
                  {u"RES_ID_HEAD", u"RES_A_ID_HEAD"}, {3, 2}, {4, 5}},
        // Inside another key's name, at the end of a line.
        StrayCase{"inside_a_key", documentOf({u"XMENU_BG = 0xF00F", u"MENU_BG = 0xF0F0"}), {u"MENU_BG"}, {2}, {3}},
        // A second item line of the key changes nothing: the first is read.
        StrayCase{"repeated_item", documentOf({u"MENU_BG = 0xF00F", u"// MENU_BG = 0xF0F0", u"MENU_BG = 0xF0F0"}),
                  {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test can share the name Stray with the fixture because the parameterized suite is
// registered under its prefix, as Documents/Stray.
TEST(Stray, AKeyAfterTheLastLineEndStandsOnTheLastLine)
{
    const std::u16string document = documentOf({u"RES_BG = 0xF000"}) + u"// MENU_BG = 0xF00F";
    const PreviewPage page = previewPage(document, u"", u"");
    const std::vector<ColourSource> stray = strayColourSources(page, document);
    // Must be an ASSERT: the lines below index the first element.
    ASSERT_EQ(stray.size(), 1u);
    EXPECT_EQ(stray[0].key, u"MENU_BG");
    EXPECT_EQ(stray[0].previewLine, 3u);
    EXPECT_EQ(stray[0].itemLine, std::nullopt);
}

// A false answer does not by itself mean a stray key. A key missing from the document gives false
// here, yet strayColourSources leaves it out, as missing_keys_agree shows.
TEST(ItemLineReader, TellsTheKeysWhoseItemLineThePreviewReads)
{
    const std::u16string document = documentOf({u"// RES_BG = 0xF000", u"RES_BG = 0xFEEE", u"RES_TEXT = 0xF123",
                                                u"RES_ID_HEAD_2 = 0xF1", u"RES_ID_HEAD = 0xF456", u"MENU_BG = 0xFFFF00"});
    const ItemLineReader reader(previewPage(document, u"", u""), document);
    // Its own line, even with a value the page cannot draw.
    EXPECT_TRUE(reader.readsItemLine(u"RES_TEXT"));
    EXPECT_TRUE(reader.readsItemLine(u"RES_ID_HEAD_2"));
    // Six digits instead of the four elsewhere: the line decides the answer, not the form of its
    // value.
    EXPECT_TRUE(reader.readsItemLine(u"MENU_BG"));
    // A comment or a longer key comes first; a key without a line.
    EXPECT_FALSE(reader.readsItemLine(u"RES_BG"));
    // The search meets this name first inside RES_ID_HEAD_2, one line above its own item.
    EXPECT_FALSE(reader.readsItemLine(u"RES_ID_HEAD"));
    EXPECT_FALSE(reader.readsItemLine(u"RES_NUMBER"));
    // A name the page does not use gets a plain false too, not an error.
    EXPECT_FALSE(reader.readsItemLine(u"NOT_ON_THE_PAGE"));
}

struct ValueCase {
    const char* name;
    std::u16string document;
    std::u16string key;
    // The text as written, with its 0x and the case of its digits. Without a 0x it can begin at
    // the key itself, as AB123 does for the key AB. It is empty when the key is missing or, as
    // with 0xFF0000FF, its value has eight digits.
    std::optional<std::u16string> value;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreviewValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PreviewValue, IsWhereThePreviewsColourComesFrom)
{
    // An empty optional equals only another empty one, so a case without a value fails if any text
    // comes back.
    EXPECT_EQ(previewValueOf(GetParam().document, GetParam().key), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PreviewValue,
    ::testing::Values(ValueCase{"item", u"RES_BG = 0xF422\r\n", u"RES_BG", u"0xF422"},
                      ValueCase{"lower_case_kept", u"RES_BG = 0x8abc\r\n", u"RES_BG", u"0x8abc"},
                      ValueCase{"comment_first", u"// RES_BG = 0xF000\r\nRES_BG = 0xFEEE\r\n", u"RES_BG", u"0xF000"},
                      ValueCase{"eight_digits", u"RES_BG = 0xFF0000FF\r\n", u"RES_BG", std::nullopt},
                      ValueCase{"missing", u"RES_TEXT = 0xF422\r\n", u"RES_BG", std::nullopt},
                      ValueCase{"no_0x_short_line", u"AB123\r\n", u"AB", u"AB123"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ItemColourCase {
    const char* name;
    std::u16string document;
    std::u16string key;
    std::optional<std::size_t> line;
    std::optional<std::u16string> value;
    std::u16string colour;
    std::optional<std::size_t> previewLine;  // set: the preview takes the key from this line
};

void PrintTo(const ItemColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemColours : public ::testing::TestWithParam<ItemColourCase> {};

TEST_P(ItemColours, AreWhatTheBoardReaderTakesFromTheKeysItemLine)
{
    const ItemColourCase& c = GetParam();
    const PreviewPage page = previewPage(c.document, u"", u"");
    const std::vector<ItemColour> colours = itemColours(page, c.document);
    ASSERT_EQ(colours.size(), page.keys.size());
    const auto key = std::find_if(page.keys.begin(), page.keys.end(), [&](const PreviewPage::Key& k) { return k.name == c.key; });
    ASSERT_NE(key, page.keys.end());
    const ItemColour& colour = colours[static_cast<std::size_t>(key - page.keys.begin())];
    EXPECT_EQ(colour.line, c.line);
    EXPECT_EQ(colour.value, c.value);
    EXPECT_EQ(colour.colour, c.colour);
    EXPECT_EQ(colour.stray.has_value(), c.previewLine.has_value());
    if (colour.stray && c.previewLine) {
        EXPECT_EQ(colour.stray->previewLine, *c.previewLine);
        EXPECT_EQ(colour.stray->itemLine, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemColours,
    ::testing::Values(
        ItemColourCase{"own_line", documentOf({u"RES_BG = 0xF422"}), u"RES_BG", 2, u"0xF422", u"202040", std::nullopt},
        // The preview draws the comment's colour; the board reader reads line 3.
        ItemColourCase{"comment_first", documentOf({u"// RES_BG = 0xFEEE", u"RES_BG = 0xF422"}), u"RES_BG", 3, u"0xF422",
                       u"202040", 2},
        // A longer key that comes first is no line of this key.
        ItemColourCase{"longer_key_first", documentOf({u"RES_ID_HEAD_2 = 0xF00F", u"RES_ID_HEAD = 0xF0F0"}), u"RES_ID_HEAD",
                       3, u"0xF0F0", u"00F000", 2},
        // Only the first item line counts.
        ItemColourCase{"two_lines", documentOf({u"RES_BG = 0xF111", u"RES_BG = 0xF222"}), u"RES_BG", 2, u"0xF111",
                       u"101010", std::nullopt},
        // No item line: drawn black, with no value; a comment alone is what the preview takes.
        ItemColourCase{"comment_only", documentOf({u"// RES_BG = 0xFFFF"}), u"RES_BG", std::nullopt, std::nullopt,
                       u"000000", 2},
        ItemColourCase{"missing", documentOf({u"RES_TEXT = 0xFFFF"}), u"RES_BG", std::nullopt, std::nullopt, u"000000",
                       std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColourSourceNote, NamesBothLinesOrThatThereIsNoItemLine)
{
    EXPECT_EQ(colourSourceNote({u"RES_BG", 2, 3}), u"プレビューは2行目の色で表示しています(Sorrelブラウザは3行目の項目を読みます)。");
    EXPECT_EQ(colourSourceNote({u"RES_BG", 12, std::nullopt}), u"プレビューは12行目の色で表示しています(この項目の行はありません)。");
}

}  // namespace
}  // namespace tinctora
