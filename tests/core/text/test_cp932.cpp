#include "core/text/cp932.h"
#include "core/text/textlines.h"
#include "support/testlookups.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tinctora {
namespace {

struct CodecCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class Cp932Table : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Cp932Table, DecodesAndEncodesBack)
{
    const CodecCase& c = GetParam();
    const auto decoded = cp932::decode(c.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.text);
    const auto encoded = cp932::encode(c.text);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932Table,
    ::testing::Values(
        CodecCase{"ascii", "RES_BG = 0xF00F", u"RES_BG = 0xF00F"},
        CodecCase{"kana_kanji", "\x83\x8C\x83\x58\x96\x7B\x95\xB6", u"レス本文"},
        // Microsoft's table, not JIS: these are the characters that tell them apart.
        CodecCase{"wave_dash", "\x81\x60", u"\uFF5E"},
        CodecCase{"fullwidth_backslash", "\x81\x5F", u"\uFF3C"},
        CodecCase{"circled_one", "\x87\x40", u"\u2460"},
        CodecCase{"yen_is_backslash", "\x5C", u"\\"},
        CodecCase{"halfwidth_kana", "\xB1", u"\uFF71"},
        CodecCase{"ideographic_space", "\x81\x40", u"\u3000"},
        // The forms Windows writes for characters with two: JIS row 2 before
        // NEC row 13, NEC row 13 before the IBM rows, the IBM rows before NEC's copy.
        CodecCase{"approximately_equal_row_2", "\x81\xE0", u"\u2252"},
        CodecCase{"not_sign_row_2", "\x81\xCA", u"\uFFE2"},
        CodecCase{"roman_one_nec_row_13", "\x87\x54", u"\u2160"},
        CodecCase{"small_roman_one_ibm", "\xFA\x40", u"\u2170"},
        CodecCase{"ibm_kanji", "\xFA\x5C", u"\u7E8A"},
        CodecCase{"user_defined_area", "\xF0\x40", u"\uE000"},
        CodecCase{"nul_byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932, ReportsTheOffsetOfBytesThatAreNotCp932)
{
    struct Bad {
        std::string bytes;
        std::size_t offset;
    };
    const Bad cases[] = {
        // Bytes that are no character on their own. Windows' table maps 0x80
        // (to U+0080) and would take it: the same bytes are refused everywhere.
        {"ab\x80" "c", 2}, {"\x80", 0}, {"ab\xA0", 2}, {"\xFD", 0}, {"a\xFE", 1}, {"\xFF\x40", 0},
        // A lead byte without its trail byte, at the end or before a byte that is none.
        {"\x83\x8C\x83", 2}, {"\x81\x7F", 0}, {"\x81\x0D\x0A", 0}, {"\x81\xFD", 0},
        // Well formed, but the table has no character there; the first fault counts.
        {"x\x85\x40", 1}, {"\x82\x40\xFF", 0}, {"\x82\xA0\x82\x40\x80", 2},
    };
    for (const Bad& bad : cases) {
        std::size_t offset = 99;
        EXPECT_FALSE(cp932::decode(bad.bytes, &offset).has_value()) << bad.bytes;
        EXPECT_EQ(offset, bad.offset) << bad.bytes;
    }
}

// Long texts of ASCII with other characters here and there, as schemes are:
// each character comes out in its place, and a byte that is no character, put
// anywhere, is reported where it stands.
TEST(Cp932, DecodesLongMostlyAsciiTextsAndFindsAFaultAnywhereInThem)
{
    const CodecCase pieces[] = {
        {"", "A", u"A"}, {"", "=", u"="}, {"", "\r\n", u"\r\n"}, {"", "\x5C", u"\\"},
        {"", std::string(1, '\0'), std::u16string(1, u'\0')}, {"", "\x7F", u"\x7F"},
        {"", "\x83\x8C", u"レ"}, {"", "\x81\x60", u"\uFF5E"}, {"", "\xB1", u"\uFF71"},
        {"", "\xDF", u"\uFF9F"}, {"", "\xF0\x40", u"\uE000"}, {"", "\xFA\x5C", u"\u7E8A"},
    };
    const std::string faults[] = {"\x80", "\xA0", "\xFD", "\x81\x7F", "\x85\x40", "\x83"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        std::u16string text;
        for (int i = std::uniform_int_distribution<int>(0, 400)(random); i > 0; --i) {
            // Mostly ASCII, as in a scheme.
            const CodecCase& piece = pieces[random() % 4 != 0 ? random() % 6 : random() % std::size(pieces)];
            bytes += piece.bytes;
            text += piece.text;
        }
        const auto decoded = cp932::decode(bytes);
        ASSERT_TRUE(decoded.has_value()) << "round " << round;
        ASSERT_EQ(*decoded, text) << "round " << round;

        // A fault between two characters: the text's bytes up to there are all
        // single bytes or whole pairs, so the offset is where it was put.
        std::size_t at = 0;
        for (std::size_t k = std::uniform_int_distribution<std::size_t>(0, text.size())(random), i = 0; i < k; ++i)
            at += text[i] < 0x80 || (text[i] >= 0xFF61 && text[i] <= 0xFF9F) ? 1 : 2;
        const std::string fault = faults[random() % std::size(faults)];
        std::string broken = bytes.substr(0, at) + fault + bytes.substr(at);
        if (fault == "\x83" && at < bytes.size())
            broken = bytes.substr(0, at) + fault;  // a lead byte at the very end
        std::size_t offset = 0;
        EXPECT_FALSE(cp932::decode(broken, &offset).has_value()) << "round " << round;
        EXPECT_EQ(offset, at) << "round " << round;
    }
}

TEST(Cp932, RefusesCharactersTheCodePageLacks)
{
    struct Bad {
        std::u16string text;
        std::size_t index;
    };
    const Bad cases[] = {
        {u"ab\u00E9", 2},
        {u"\U0001F600", 0},
        {u"a\xD800" "b", 1},  // a lone surrogate
        // Tables that write these one way only: Windows writes U+0080 as the
        // byte 0x80, which reads as nothing here; glibc writes U+00A5 as 0x5C
        // (a backslash) and U+2016 as 0x8161 (U+2225).
        {u"x\u0080", 1},
        {u"\u00A5", 0},
        {u"\u3042\u2016", 1},
        // The first refused character counts, whichever table refuses it.
        {u"\u00A5\U0001F600", 0},
    };
    for (const Bad& bad : cases) {
        std::size_t index = 99;
        EXPECT_FALSE(cp932::encode(bad.text, &index).has_value());
        EXPECT_EQ(index, bad.index);
    }
}

// The other of two forms reads as the same character, and a save writes the
// form of the table above.
TEST(Cp932, ReadsOtherFormsAndFindsWhereASaveWritesOtherBytes)
{
    struct Other {
        std::string bytes;
        std::u16string text;
        std::vector<std::size_t> offsets;
    };
    const Other cases[] = {
        {"ok\r\n\xED\x40", u"ok\r\n\u7E8A", {4}},         // NEC's copy of an IBM kanji
        {"\x87\x90", u"\u2252", {0}},                       // NEC row 13 of a row 2 symbol
        {"\xEE\xF9 \xFA\x4A", u"\uFFE2 \u2160", {0, 3}},   // NEC's copy and IBM's, of row 2 and row 13
        {"a\x87\x90\x81\xE0\x87\x90", u"a\u2252\u2252\u2252", {1, 5}},
        {"\xFA\x5C\x81\xE0 \x87\x54", u"\u7E8A\u2252 \u2160", {}},
        {"", u"", {}},
    };
    for (const Other& c : cases) {
        const auto text = cp932::decode(c.bytes);
        ASSERT_TRUE(text.has_value()) << c.bytes;
        EXPECT_EQ(*text, c.text);
        EXPECT_EQ(cp932::otherFormOffsets(c.bytes, *text), c.offsets) << c.bytes;
        EXPECT_EQ(cp932::firstNonRoundTripOffset(c.bytes, *text),
                  c.offsets.empty() ? std::nullopt : std::optional<std::size_t>(c.offsets.front()));
    }
}

struct SplitCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
};

class SplitLinesTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTable, FollowsTheLineRules)
{
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitLinesTable,
    ::testing::Values(SplitCase{"empty", u"", {}},
                      SplitCase{"crlf", u"a\r\nb\r\n", {u"a", u"b"}},
                      SplitCase{"no_final_end", u"a\r\nb", {u"a", u"b"}},
                      SplitCase{"lone_cr_ends_a_line", u"a\rb", {u"a", u"b"}},
                      SplitCase{"lone_lf_stays", u"a\nb\r\n", {u"a\nb"}},
                      SplitCase{"blank_line_at_end", u"a\r\n\r\n", {u"a", u""}},
                      SplitCase{"cr_cr_lf", u"a\r\r\n", {u"a", u""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineNumberAt, CountsLinesOfRawBytes)
{
    const std::string bytes = "a\r\nbb\rc\nd\r\ne";
    EXPECT_EQ(lineNumberAt(bytes, 0), 1);
    EXPECT_EQ(lineNumberAt(bytes, 2), 1);  // the LF of the first CR LF
    EXPECT_EQ(lineNumberAt(bytes, 3), 2);
    EXPECT_EQ(lineNumberAt(bytes, 6), 3);  // after the lone CR
    EXPECT_EQ(lineNumberAt(bytes, 8), 3);  // a lone LF does not end a line
    EXPECT_EQ(lineNumberAt(bytes, 12), 4);
}

}  // namespace
}  // namespace tinctora
