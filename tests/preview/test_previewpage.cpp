/*
 * Checks the HTML preview that is built from a colour scheme, first the lookup of a single colour
 * and then the whole page. The lookup runs over a table of small documents, where an empty result
 * stands for no usable value. The page tests call previewPageText with the same two strings and
 * look at its bytes, its line ends, its fallback colour and its anchors. Only the byte comparison
 * reads files: a scheme goes through the real reader, and the page made from it is encoded to
 * CP932 before it is compared.
 */
#include "document/colorini.h"
#include "platform/cp932.h"
#include "platform/textfile.h"
#include "platform/textlines.h"
#include "preview/previewpage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

// Both strings go into the page that is compared with the fixture, so a change here that reaches
// the page needs the same change in expected_preview.html.
const std::u16string kBase = u"Tinctora Version 0.2.0";
const std::u16string kSample = u"http://bbs.tinctora.example/";

struct ColourCase {
    const char* name;
    std::u16string document;
    std::u16string key;
    std::u16string colour;
};

class PreviewColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PreviewColour, TurnsTheFirstOccurrenceIntoAnHtmlColour)
{
    EXPECT_EQ(PreviewColorOf(GetParam().document, GetParam().key), GetParam().colour);
}

// The last three digits are taken in reverse order and each is followed by a 0, while the first
// digit is dropped: 0xF123 gives 3, 2, 1 and so "302010". Full white is therefore F0F0F0, not
// FFFFFF. The first occurrence of the key decides even inside a comment, and when it has no value
// the result is empty although a later line has one.
INSTANTIATE_TEST_SUITE_P(
    Values, PreviewColour,
    ::testing::Values(
        ColourCase{"red", u"RES_NUMBER = 0xF00F\r\n", u"RES_NUMBER", u"F00000"},
        ColourCase{"green", u"X = 0xF0F0\r\n", u"X", u"00F000"},
        ColourCase{"white_is_f0", u"X = 0xFFFF\r\n", u"X", u"F0F0F0"},
        ColourCase{"case_kept", u"RES_TEXT = 0xfabc\r\n", u"RES_TEXT", u"c0b0a0"},
        ColourCase{"eight_digits", u"X = 0xFFFF00FF\r\n", u"X", u""},
        ColourCase{"three_digits", u"X = 0xF0F\r\n", u"X", u""},
        ColourCase{"missing", u"Y = 0xF00F\r\n", u"X", u""},
        // The search stops inside a longer key that comes first: that is the format's rule.
        ColourCase{"longer_key_first", u"RES_ID_HEAD_2 = 0xF123\r\nRES_ID_HEAD = 0xF456\r\n", u"RES_ID_HEAD", u"302010"},
        ColourCase{"shorter_key_first", u"RES_ID_HEAD = 0xF456\r\nRES_ID_HEAD_2 = 0xF123\r\n", u"RES_ID_HEAD", u"605040"},
        ColourCase{"comment_first", u"// RES_BG = 0xF0F0\r\nRES_BG = 0xF00F\r\n", u"RES_BG", u"00F000"},
        ColourCase{"comment_without_value", u"// RES_BG colours\r\nRES_BG = 0xF00F\r\n", u"RES_BG", u""},
        // Without "0x" the remainder starts at the line's third character.
        ColourCase{"no_0x_short_line", u"AB123\r\n", u"AB", u"302010"},
        ColourCase{"no_line_end", u"X = 0xF123", u"X", u"302010"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses EXPECT, since a fatal ASSERT can't stand in a function that returns a value; after a
// failure the test goes on with whatever text was read.
std::u16string readDocument(const QString& path)
{
    const TextFileRead read = readTextLines(path, Cp932Check::RoundTrip);
    EXPECT_FALSE(read.error);
    const ColorIniRead document = readColorIni(read.lines);
    EXPECT_EQ(document.error, ColorIniRead::Error::None);
    return document.text;
}

QByteArray fixture(const char* name)
{
    // Opened without the Text flag, so that CR LF reaches the comparison unchanged.
    QFile file(QStringLiteral(TINCTORA_SOURCE_DIR "/tests/preview/fixtures/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The first line that differs, for a readable failure.
std::string firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        // value(i) gives an empty array past the end, so the shorter page can be walked to the
        // length of the longer one.
        const QByteArray x = a.value(i), y = e.value(i);
        if (x != y) {
            auto show = [](const QByteArray& bytes) {
                const auto text = cp932::decode(std::string_view(bytes.constData(), bytes.size()));
                return text ? QString::fromStdU16String(*text).toStdString() : std::string("<not CP932>");
            };
            return "line " + std::to_string(i + 1) + "\n  actual:   " + show(x) + "\n  expected: " + show(y);
        }
    }
    return {};
}

TEST(PreviewPage, MatchesTheHandWrittenPageByteForByte)
{
    const std::u16string document =
        readDocument(QStringLiteral(TINCTORA_SOURCE_DIR "/tests/preview/fixtures/scheme.ini"));
    const auto page = cp932::encode(previewPageText(document, kBase, kSample));
    ASSERT_TRUE(page);
    const QByteArray actual = QByteArray::fromStdString(*page);
    const QByteArray expected = fixture("expected_preview.html");
    // The streamed part is evaluated only when the comparison fails.
    EXPECT_TRUE(actual == expected) << firstDifference(actual, expected);
}

TEST(PreviewPage, HasItsLinesEndedByCrLfAndIsTheSameTwice)
{
    const std::u16string document = u"RES_BG = 0xF00F\r\n";
    const std::u16string page = previewPageText(document, kBase, kSample);
    EXPECT_EQ(page, previewPageText(document, kBase, kSample));
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == u'\r' || page[i] == u'\n') {
            // A lone CR, a lone LF or a swapped pair all fail here, because the two characters
            // from the first line-end character on must be exactly CR LF.
            ASSERT_EQ(page.substr(i, 2), u"\r\n") << "at " << i;
            ++crlf;
            // Steps over the LF of the pair, which would otherwise be taken for the start of
            // another line end.
            ++i;
        }
    }
    EXPECT_EQ(crlf, 156u);
    EXPECT_TRUE(page.ends_with(u"</html>\r\n"));
}

TEST(PreviewPage, AMissingKeyGivesBlackSlots)
{
    const std::vector<std::u16string> lines = splitLines(previewPageText(u"// nothing\r\n", kBase, kSample));
    // Fatal, because the fixed indexes below need these lines to exist.
    ASSERT_EQ(lines.size(), 156u);
    EXPECT_EQ(lines[8], u"<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\"><tr bgcolor=\"#000000\"><td>");
    EXPECT_EQ(lines[9].substr(0, 33), u"<nobr><font color=\"#000000\">123</");
}

TEST(PreviewPage, EveryAnchorIsOnThePage)
{
    // Even an empty document must give a page with the full set of anchors.
    const std::u16string page = previewPageText(u"", kBase, kSample);
    for (const std::u16string_view anchor : kPreviewAnchors)
        EXPECT_NE(page.find(u"<a name=\"" + std::u16string(anchor) + u"\">"), std::u16string::npos);
}

}  // namespace
}  // namespace tinctora
