/*
 * Checks the CP932 codec in both directions and the way text and raw bytes divide into lines.
 * Valid characters go through one table that decodes and then encodes back, while failing input
 * has tests that check where the codec stopped. The line tests apply the same rules to decoded
 * text and to byte offsets: CR LF or a lone CR ends a line, a lone LF does not.
 */
#include "platform/cp932.h"
#include "platform/textlines.h"

#include <gtest/gtest.h>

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

// The NUL case passes the length 3 because a string built from the literal alone would stop at the
// NUL and hold just "a".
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
        CodecCase{"nul_byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932, ReportsTheOffsetOfBytesThatAreNotCp932)
{
    struct Bad {
        std::string bytes;
        std::size_t offset;
    };
    // The offset is that of the first byte of the bad sequence: the cut-off pair after 83 8C is
    // reported at 2, and 85 40 after the x at 1. The first literal is split because c is a hex
    // digit and would join the escape.
    for (const Bad& bad : {Bad{"ab\x80" "c", 2}, Bad{"ab\xA0", 2}, Bad{"\x83\x8C\x83", 2}, Bad{"x\x85\x40", 1}}) {
        std::size_t offset = 99;
        EXPECT_FALSE(cp932::decode(bad.bytes, &offset).has_value());
        EXPECT_EQ(offset, bad.offset);
    }
}

TEST(Cp932, RefusesCharactersTheCodePageLacks)
{
    std::size_t index = 99;
    EXPECT_FALSE(cp932::encode(u"ab\u00E9", &index).has_value());
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(cp932::encode(u"\U0001F600").has_value());
}

TEST(Cp932, FindsBytesThatDoNotSurviveARoundTrip)
{
    // 0xED40 (an NEC-selected IBM extension) encodes back as 0xFA5C.
    const std::string bytes = "ok\r\n\xED\x40";
    const auto text = cp932::decode(bytes);
    ASSERT_TRUE(text.has_value());
    // The four bytes of "ok" and CR LF come first, so the pair ED 40 starts at offset 4.
    EXPECT_EQ(cp932::firstNonRoundTripOffset(bytes, *text), std::optional<std::size_t>(4));
    EXPECT_EQ(cp932::firstNonRoundTripOffset("\xFA\x5C", u"\u7E8A"), std::nullopt);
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

// In cr_cr_lf the first CR ends "a" and the second, with its LF, ends an empty line. A line end
// that closes the text starts no further line.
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
