#include "core/document/itemlist.h"

#include "core/document/colorini.h"
#include "support/testlookups.h"

#include <gtest/gtest.h>

#include <random>

namespace tinctora {
namespace {

const std::u16string H = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";

struct ListCase {
    const char* name;
    std::vector<std::u16string> catalogue;
    std::u16string document;
    std::vector<std::u16string> entries;
};

class ItemListBuilder : public ::testing::TestWithParam<ListCase> {};

TEST_P(ItemListBuilder, OneEntryPerItemLine)
{
    EXPECT_EQ(buildItemList(GetParam().document, GetParam().catalogue), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemListBuilder,
    ::testing::Values(
        ListCase{"header_only", {u"RES_BG = レス本文\"背景"}, H, {}},
        ListCase{"described",
                 {u"RES_BG = レス本文\"背景", u"RES_TEXT = レス本文\"本文"},
                 H + u"// c\r\nRES_TEXT = 0xFFFF\r\nRES_BG = 0xF000\r\n",
                 {u"レス本文\"本文\u3000RES_TEXT = 0xFFFF", u"レス本文\"背景\u3000RES_BG = 0xF000"}},
        ListCase{"no_catalogue", {}, H + u"RES_BG = 0xF000\r\n", {u"(未定義)\u3000RES_BG = 0xF000"}},
        ListCase{"duplicates_in_document_order",
                 {u"A = x\"a"},
                 H + u"A = 0x1\r\nB = 0x2\r\nA = 0x3\r\n",
                 {u"x\"a\u3000A = 0x1", u"(未定義)\u3000B = 0x2", u"x\"a\u3000A = 0x3"}},
        // A prefix test: the longer key's line comes first and wins.
        ListCase{"prefix_rule",
                 {u"RES_ID_HEAD_2 = レス本文\"二つ目", u"RES_ID_HEAD = レス本文\"一つ目"},
                 H + u"RES_ID_HEAD = 0xF000\r\nRES_ID_HEAD_2 = 0xF111\r\n",
                 {u"レス本文\"二つ目\u3000RES_ID_HEAD = 0xF000", u"レス本文\"二つ目\u3000RES_ID_HEAD_2 = 0xF111"}},
        ListCase{"shorter_key_does_not_take_a_longer_one",
                 {u"RES_ID_HEAD_2 = b\"2"},
                 H + u"RES_ID_HEAD_ = 0xF000\r\nRES_ID_HEAD_3 = 0xF000\r\n",
                 {u"b\"2\u3000RES_ID_HEAD_ = 0xF000", u"(未定義)\u3000RES_ID_HEAD_3 = 0xF000"}},
        // Empty catalogue lines stay and match only an empty key; a line without
        // " = " gives its text from the third character on.
        ListCase{"empty_catalogue_line",
                 {u"", u"A = a\"x"},
                 H + u" = 0x1\r\nA = 0x2\r\n",
                 {u"\u3000 = 0x1", u"a\"x\u3000A = 0x2"}},
        ListCase{"catalogue_line_without_separator", {u"KEYdesc"}, H + u"KEY = 0x1\r\n", {u"Ydesc\u3000KEY = 0x1"}},
        ListCase{"text_after_last_crlf_is_no_line", {}, H + u"A = 0x1\r\nB = 0x2", {u"(未定義)\u3000A = 0x1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Catalogue, SkipsCommentsOnly)
{
    EXPECT_EQ(catalogueFromLines({u"// c", u"A = a", u"", u" // not a comment"}),
              (std::vector<std::u16string>{u"A = a", u"", u" // not a comment"}));
}

TEST(AnchorOfEntry, IsTheTextBeforeTheFirstQuote)
{
    EXPECT_EQ(anchorOfEntry(u"レス本文\"背景\u3000RES_BG = 0xF000"), std::optional<std::u16string_view>(u"レス本文"));
    EXPECT_EQ(anchorOfEntry(u"(未定義)\u3000RES_BG = 0xF000"), std::nullopt);
    EXPECT_EQ(anchorOfEntry(u"\"x"), std::optional<std::u16string_view>(u""));
}

TEST(ItemListBuilder, HandlesAHundredThousandLines)
{
    // 100,000 item lines: the walk over the text must not copy what is left of it per line.
    std::u16string document = H;
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies
    // (-Wrestrict) when a short temporary string is joined with operator+.
    for (int i = 0; i < 100000; ++i) {
        document += u'K';
        document += static_cast<char16_t>(u'A' + i % 26);
        document += u" = 0xF000\r\n";
    }
    const auto entries = buildItemList(document, {u"KA = a\"x"});
    ASSERT_EQ(entries.size(), 100000u);
    EXPECT_EQ(entries[0], u"a\"x\u3000KA = 0xF000");
    EXPECT_EQ(entries[1], u"(未定義)\u3000KB = 0xF000");
}

// The list against the plain walk through the catalogue for each key, on
// small random catalogues over few letters, so that keys are often prefixes
// of one another and of several catalogue lines, equal keys repeat, empty keys
// and lines occur, and keys and lines hold spaces and "=" of their own.
TEST(ItemListBuilder, AgreesWithAWalkThroughTheCatalogueForEachKey)
{
    std::mt19937 random(12);
    const auto text = [&](std::u16string_view letters, int longest) {
        std::u16string t(std::uniform_int_distribution<int>(0, longest)(random), u' ');
        for (char16_t& c : t)
            c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
        return t;
    };
    for (int round = 0; round < 10000; ++round) {
        std::vector<std::u16string> catalogue(std::uniform_int_distribution<int>(0, 12)(random));
        for (std::u16string& line : catalogue) {
            line = text(u"AB =", 5);
            if (random() % 3 != 0)
                line += u" = " + text(u"xy\"=", 3);
        }
        std::u16string document = H;
        std::vector<std::u16string> expected;
        for (int i = std::uniform_int_distribution<int>(0, 12)(random); i > 0; --i) {
            if (random() % 8 == 0) {
                document += u"// " + text(u"ABC", 3) + u"\r\n";
                continue;
            }
            const std::u16string line = text(u"AB =", 4) + u" = 0x" + text(u"0F=", 3);
            document += line + u"\r\n";
            expected.push_back(std::u16string(describeKey(catalogue, itemKey(line))) + u"\u3000" + line);
        }
        ASSERT_EQ(buildItemList(document, catalogue), expected) << "round " << round;
    }
}

}  // namespace
}  // namespace tinctora
