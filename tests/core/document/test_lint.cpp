// What check tells a scheme's author: the reader's refusals with their codes,
// and the warnings of a file that loads.
#include "core/document/lint.h"

#include "core/document/colorini.h"
#include "core/preview/previewpage.h"
#include "core/text/textlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace tinctora {
namespace {

std::string narrow(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(static_cast<unsigned>(c));
    return out;
}

PreviewPage pageOf(std::u16string_view text)
{
    return previewPage(text, u"Tinctora Version 0.2.0", u"http://bbs.tinctora.example/");
}

// Every key the preview knows, each on an item line of its own.
std::u16string allItems()
{
    std::u16string text;
    for (const PreviewPage::Key& key : pageOf(u"").keys)
        text += key.name + u" = 0xF000\r\n";
    return text;
}

std::u16string scheme(std::u16string_view lines)
{
    return std::u16string(kHeaderLine) + u"\r\n" + std::u16string(lines);
}

using Seen = std::tuple<std::string, int, std::string>;  // code, line, key

std::vector<Seen> seen(const std::vector<Finding>& findings, bool withMissing = false)
{
    std::vector<Seen> out;
    for (const Finding& f : findings) {
        EXPECT_EQ(f.severity, Finding::Severity::Warning) << narrow(f.code);
        EXPECT_FALSE(f.message.empty()) << narrow(f.code);
        if (withMissing || f.code != u"missing-item")
            out.emplace_back(narrow(f.code), f.line, narrow(f.key));
    }
    return out;
}

struct LintCase {
    const char* name;
    std::u16string lines;  // after the header, each ended by CR LF; all known items follow
    std::vector<Seen> findings;
};

void PrintTo(const LintCase& c, std::ostream* os)
{
    *os << c.name;
}

class Lint : public ::testing::TestWithParam<LintCase> {};

TEST_P(Lint, FindsWhatTheConsoleMayShowOtherwise)
{
    const std::u16string text = scheme(GetParam().lines + allItems());
    EXPECT_EQ(seen(lintScheme(text, pageOf(text))), GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lint,
    ::testing::Values(
        LintCase{"nothing_to_say", u"// a comment\r\n", {}},
        LintCase{"unknown_key", u"NEW_ITEM = 0xF123\r\n", {{"unknown-key", 2, "NEW_ITEM"}}},
        // A longer key in front takes the preview's colour of the known one.
        LintCase{"misspelt_longer_key_first",
                 u"RES_BGX = 0xF123\r\n",
                 {{"unknown-key", 2, "RES_BGX"}, {"comment-colour", 3, "RES_BG"}}},
        LintCase{"short_value", u"NEW_ITEM = 0xEEE\r\n", {{"unknown-key", 2, "NEW_ITEM"}, {"short-value", 2, "NEW_ITEM"}}},
        LintCase{"bad_digit", u"X = 0xFEEG\r\n", {{"unknown-key", 2, "X"}, {"bad-digit", 2, "X"}}},
        // A character that is no digit is told before the length.
        LintCase{"bad_digit_and_short", u"X = 0xZZ\r\n", {{"unknown-key", 2, "X"}, {"bad-digit", 2, "X"}}},
        LintCase{"long_value", u"X = 0xFEEEE\r\n", {{"unknown-key", 2, "X"}, {"long-value", 2, "X"}}},
        // The value is what follows the first " = ".
        LintCase{"second_equals_sign", u"A = B = 0x1\r\n", {{"unknown-key", 2, "A"}, {"bad-value", 2, "A"}}},
        LintCase{"lower_case_digits_are_digits", u"X = 0xfabc\r\n", {{"unknown-key", 2, "X"}}},
        // The rest of a line with an LF of its own may be another line to the console.
        LintCase{"lone_lf", u"X = 0xF000\nY = 0xF000\r\n", {{"line-ends", 2, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The known items come after the case's lines, so a repeated key is their
// line; a comment that names a key first moves the preview's colour there.
TEST(Lint, ADuplicateKeyIsToldAtItsSecondLineWithTheFirst)
{
    const std::u16string text = scheme(u"RES_BG = 0xF123\r\n" + allItems());
    const std::vector<Finding> findings = lintScheme(text, pageOf(text));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(narrow(findings[0].code), "duplicate-key");
    EXPECT_EQ(findings[0].line, 3);
    EXPECT_EQ(narrow(findings[0].message), narrow(u"RES_BGは2行目にもあります。Sorrelブラウザがどちらの行の色を使うかは分かりません。"));
}

TEST(Lint, AColourTakenFromACommentIsToldAtTheItemLine)
{
    const std::u16string text = scheme(u"// RES_TEXT = 0xF00F\r\n" + allItems());
    const std::vector<Finding> findings = lintScheme(text, pageOf(text));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(narrow(findings[0].code), "comment-colour");
    // RES_TEXT is the eleventh known item, after the header and the comment.
    EXPECT_EQ(findings[0].line, 13);
    EXPECT_EQ(narrow(findings[0].message),
              narrow(u"RES_TEXT: プレビューは2行目から色を取りますが、Sorrelブラウザは13行目の項目を読みます。"));
}

TEST(Lint, EachKnownItemWithoutALineIsMissingAndAKeyOnlyACommentNamesIsToldOnce)
{
    const std::u16string text = scheme(u"RES_BG = 0xF00F\r\n// MENU_BG = 0xF00F\r\n");
    const std::vector<Finding> findings = lintScheme(text, pageOf(text));
    std::vector<std::string> missing;
    for (const Finding& f : findings) {
        if (f.code == u"missing-item") {
            EXPECT_EQ(f.line, 0);
            missing.push_back(narrow(f.key));
        }
    }
    ASSERT_EQ(missing.size(), pageOf(u"").keys.size() - 2);
    EXPECT_EQ(missing.front(), "RES_NUMBER");
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "RES_BG"), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "MENU_BG"), 0);
    EXPECT_EQ(seen(findings)[0], (Seen{"comment-colour", 3, "MENU_BG"}));
}

TEST(Lint, AnEmptyFileIsOneWarning)
{
    EXPECT_EQ(seen(lintScheme(u"", pageOf(u"")), true), (std::vector<Seen>{{"empty-file", 0, ""}}));
}

TEST(Lint, AHeaderAloneLacksEveryItem)
{
    const std::u16string text = scheme(u"");
    EXPECT_EQ(lintScheme(text, pageOf(text)).size(), pageOf(u"").keys.size());
}

struct RefusalCase {
    const char* name;
    std::u16string file;
    std::vector<std::pair<std::string, int>> findings;  // code, line
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, HasItsCodeAndLine)
{
    const ColorIniRead read = readColorIni(GetParam().file);
    std::vector<std::pair<std::string, int>> found;
    for (const Finding& f : refusalFindings(read)) {
        EXPECT_EQ(f.severity, Finding::Severity::Error);
        found.emplace_back(narrow(f.code), f.line);
    }
    EXPECT_EQ(found, GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    ::testing::Values(RefusalCase{"accepted", scheme(u"RES_BG = 0xF00F\r\n"), {}},
                      RefusalCase{"header", u"RES_BG = 0xF00F\r\n", {{"header", 1}}},
                      RefusalCase{"no_value", scheme(u"RES_BG = 0XF00F\r\n"), {{"no-value", 2}}},
                      RefusalCase{"empty_line", scheme(u"RES_BG = 0xF00F\r\n\r\n"), {{"empty-line", 3}}},
                      RefusalCase{"spaces_only", scheme(u"   \r\n"), {{"empty-line", 2}}},
                      // Lines that end in LF alone are one line: the cause is told too.
                      RefusalCase{"lf_line_ends", u"// a\n// b\nRES_BG = 0xF422\n", {{"header", 1}, {"line-ends", 1}}},
                      RefusalCase{"lf_inside_a_bad_line", scheme(u"RES_BG\nX\r\n"), {{"no-value", 2}, {"line-ends", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refusal, MessageIsTheWarningWithoutTheFile)
{
    const std::vector<Finding> findings = refusalFindings(readColorIni(u"RES_BG = 0xF00F\r\n"));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(narrow(findings[0].message), narrow(colorIniWarning(u"", ColorIniRead::Error::Header).substr(4)));
}

}  // namespace
}  // namespace tinctora
