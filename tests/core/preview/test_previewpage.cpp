/*
 * Checks how a colour document becomes a preview page, from a single key's lookup to the whole
 * HTML text. Table cases pin the lookup alone; the page is then compared with a fixture on disk
 * and probed for line ends, anchors, black defaults and masked characters. Later tests use the
 * page object, whose slots point into its text and name the key that fills them. The last test
 * edits random documents and holds the page updated in place against one built anew. The tests
 * share only constants and small helpers, so they can run in any order.
 */
#include "core/document/colorini.h"
#include "core/preview/previewpage.h"
#include "core/text/cp932.h"
#include "core/text/textlines.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "support/testlookups.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace tinctora {
namespace {

// Both strings are passed to each page built here, including the one compared byte for byte with
// expected_preview.html, so a change to either must be checked against that fixture.
const std::u16string kBase = u"Tinctora Version 0.2.0";
const std::u16string kSample = u"http://bbs.tinctora.example/";

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. An empty colour means that the lookup finds no usable value.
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

// After "0x" and one leading digit come blue, green and red; the result lists red first and puts a
// 0 after each digit. 0xF123 thus gives 302010, and a full digit gives F0, not FF. Exactly three
// characters must remain after the leading digit, so 0xF0F and 0xFFFF00FF both give an empty
// result. In "AB123" the remainder is "123", which again reads as 302010.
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

// The checks are EXPECT because ASSERT returns without a value and would not compile in a function
// that returns one. After a failure the caller still gets whatever text was read.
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
    // TINCTORA_SOURCE_DIR must be a string literal, since it is joined to the path beside it at
    // compile time.
    QFile file(QStringLiteral(TINCTORA_SOURCE_DIR "/tests/core/preview/fixtures/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The first line that differs, for a readable failure.
std::string firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    // Splitting at LF leaves the CR on each line, so a wrong line end counts as a difference too.
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        // value() gives an empty array past the end of a list, so the shorter page can be walked
        // to the longer one's length.
        const QByteArray x = a.value(i), y = e.value(i);
        if (x != y) {
            auto show = [](const QByteArray& bytes) {
                const auto text = cp932::decode(std::string_view(bytes.constData(), bytes.size()));
                return text ? qs(*text).toStdString() : std::string("<not CP932>");
            };
            return "line " + std::to_string(i + 1) + "\n  actual:   " + show(x) + "\n  expected: " + show(y);
        }
    }
    return {};
}

TEST(PreviewPage, MatchesTheHandWrittenPageByteForByte)
{
    const std::u16string document =
        readDocument(QStringLiteral(TINCTORA_SOURCE_DIR "/tests/core/preview/fixtures/scheme.ini"));
    const auto page = cp932::encode(previewPageText(document, kBase, kSample));
    // Encoding yields nothing if the page holds a character that CP932 lacks; the test must stop
    // here, before the result is dereferenced.
    ASSERT_TRUE(page);
    const QByteArray actual = QByteArray::fromStdString(*page);
    const QByteArray expected = fixture("expected_preview.html");
    // Comparing to a bool keeps both whole pages out of the failure message, which then shows just
    // the line found by firstDifference.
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
            // Either character must start a CR LF pair. A lone LF, a lone CR or a CR at the very
            // end gives a different substring and stops the test.
            ASSERT_EQ(page.substr(i, 2), u"\r\n") << "at " << i;
            ++crlf;
            // Steps over the LF of the pair just checked, which would otherwise be taken for a
            // stray one.
            ++i;
        }
    }
    EXPECT_EQ(crlf, 156u);
    EXPECT_TRUE(page.ends_with(u"</html>\r\n"));
}

TEST(PreviewPage, AMissingKeyGivesBlackSlots)
{
    const std::vector<std::u16string> lines = splitLines(previewPageText(u"// nothing\r\n", kBase, kSample));
    ASSERT_EQ(lines.size(), 156u);
    EXPECT_EQ(lines[8], u"<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\"><tr bgcolor=\"#000000\"><td>");
    // The 33 characters run from the nobr tag through "123</", enough to cover the font's colour
    // without fixing the rest of the line.
    EXPECT_EQ(lines[9].substr(0, 33), u"<nobr><font color=\"#000000\">123</");
}

TEST(PreviewPage, EveryAnchorIsOnThePage)
{
    const std::u16string page = previewPageText(u"", kBase, kSample);
    for (const std::u16string_view anchor : kPreviewAnchors)
        EXPECT_NE(page.find(u"<a name=\"" + std::u16string(anchor) + u"\">"), std::u16string::npos);
}

// A value character that is not a hexadecimal digit would otherwise end the
// attribute or open a tag on the page.
TEST(PreviewPage, ValueCharactersThatAreNoDigitsAreWrittenAsZero)
{
    // Read as blue, green, red, the first value is a quote, "<" and b, so only red survives:
    // b00000. The second is ">", a quote and 5, which gives 500000.
    const std::u16string page = previewPageText(u"RES_BG = 0xF\"<b\r\nRES_BAR_BG = 0xF>\"5\r\n", kBase, kSample);
    EXPECT_NE(page.find(u"<tr bgcolor=\"#b00000\"><td>"), std::u16string::npos);
    EXPECT_NE(page.find(u"<td bgcolor=\"#500000\" valign=\"top\">"), std::u16string::npos);
    EXPECT_EQ(page.find(u"<b0"), std::u16string::npos);
    // Every slot of the key on the page: its characters, a 0 for each that is no
    // digit; black for a key the document does not give.
    const struct {
        std::u16string document, slot;
    } cases[] = {
        {u"RES_BG = 0xF\u3000g9\r\n", u"900000"},
        {u"RES_BG = 0xFaBc\r\n", u"c0B0a0"},
        {u"MENU_BG = 0xF123\r\n", u"000000"},
    };
    for (const auto& c : cases) {
        const PreviewPage shown = previewPage(c.document, kBase, kSample);
        // The loop below picks out slots by key index 0, which is right only while RES_BG is the
        // first key.
        ASSERT_EQ(shown.keys[0].name, u"RES_BG");
        std::size_t shownSlots = 0;
        for (const PreviewPage::Slot& slot : shown.colourSlots) {
            if (slot.key == 0) {
                ++shownSlots;
                EXPECT_EQ(shown.text.substr(slot.position, 6), c.slot);
            }
        }
        // Without this count the loop would pass even if no slot belonged to the key.
        EXPECT_GT(shownSlots, 0u);
    }
    // The lookup itself still gives what the document holds.
    EXPECT_EQ(PreviewColorOf(u"X = 0xF\"<b\r\n", u"X"), u"b0<0\"0");
}

TEST(PreviewPage, KnowsEverySlotAndTheKeyThatFillsIt)
{
    const std::u16string document = u"// RES_TEXT here\r\nRES_BG = 0xF123\r\nMENU_BG = 0xF456\r\n";
    const PreviewPage page = previewPage(document, kBase, kSample);
    EXPECT_EQ(page.text, previewPageText(document, kBase, kSample));
    EXPECT_EQ(page.keys.size(), 70u);
    // There are more slots than keys, so a key can colour several places on the page.
    EXPECT_EQ(page.colourSlots.size(), 92u);
    for (const PreviewPage::Slot& slot : page.colourSlots) {
        ASSERT_LT(slot.key, page.keys.size());
        // A position is that of the first digit, just after the "#".
        EXPECT_EQ(page.text[slot.position - 1], u'#');
        EXPECT_EQ(page.text.substr(slot.position, 6), slotColourOf(document, page.keys[slot.key].name));
    }
    EXPECT_EQ(page.keys[0].name, u"RES_BG");
    EXPECT_EQ(page.keys[0].found, document.find(u"RES_BG"));
    const auto text = std::find_if(page.keys.begin(), page.keys.end(), [](auto& k) { return k.name == u"RES_TEXT"; });
    ASSERT_NE(text, page.keys.end());
    // The key stands only in the comment, after the three characters "// ". The offset is that of
    // the first plain occurrence, even where no value follows it.
    EXPECT_EQ(text->found, 3u);
    // Blanking the slots leaves the fixed text alone: nothing else on the page is "#" and six characters.
    std::u16string blank = page.text, other = previewPageText(u"", kBase, kSample);
    for (const PreviewPage::Slot& slot : page.colourSlots) {
        // Six characters replace six, so the positions of the remaining slots stay valid.
        blank.replace(slot.position, 6, u"000000");
    }
    EXPECT_EQ(blank, other);
}

// Lines with the keys of the page where a change can move or alter their
// first occurrence: quoted in comments, inside longer keys, in a value, twice.
std::u16string randomLine(std::mt19937& random)
{
    // The order of a document's lines decides which occurrence comes first. "OTHER = 0xFRES_BG",
    // for instance, holds RES_BG at offset 11, ahead of any later line that really sets it.
    static const std::u16string_view keys[] = {u"RES_BG", u"RES_ID_HEAD", u"RES_ID_HEAD_2", u"MENU_BG", u"RES_TEXT",
                                               u"XRES_BG", u"THREAD_BG", u"CATE_ON_BASE", u"RES_A_BG", u"OTHER"};
    static const std::u16string_view values[] = {u"0xF123", u"0xFabc", u"0xF>\"5", u"0xF12", u"0xFFFF00FF",
                                                 u"0x", u"0xFRES_BG", u"zz"};
    std::u16string line;
    if (random() % 5 == 0)
        line += u"// ";
    line += keys[random() % std::size(keys)];
    line += u" = ";
    line += values[random() % std::size(values)];
    return line;
}

// Each line, the last included, gets a two-character end; the offsets counted in the update test
// rely on that.
std::u16string joined(const std::vector<std::u16string>& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    return text;
}

// After whole lines are replaced, the page brought up to date equals the page
// written afresh from the new document, keys' first occurrences included.
TEST(PreviewPage, UpdatedAfterReplacedLinesEqualsAFreshPage)
{
    // The fixed seed and the plain remainders give the same documents on every platform, which the
    // standard distributions would not promise, so a failing round can be run again.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::u16string> lines(1 + random() % 12);
        for (std::u16string& line : lines)
            line = randomLine(random);
        const std::u16string before = joined(lines);
        PreviewPage page = previewPage(before, kBase, kSample);

        // Replace a random set of lines by other lines, as a colour change does
        // with every line equal to the selected one.
        std::vector<ReplacedLine> replaced;
        std::vector<std::u16string> after = lines;
        // Start of the current line in the old and in the new document. If "RES_BG = 0xF123" (15
        // characters) becomes "// RES_BG = 0xF123" (18), the next line starts at 17 in the old
        // text and at 20 in the new.
        std::size_t oldAt = 0, newAt = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (random() % 3 == 0)
                after[i] = random() % 2 ? randomLine(random) : lines[i];
            // Every changed line must be listed, in ascending order and with lengths that leave
            // out the line end. Some unchanged lines are listed as well, so the update must also
            // cope with a replacement that alters nothing.
            if (random() % 3 == 0 || after[i] != lines[i])
                replaced.push_back({oldAt, lines[i].size(), newAt, after[i].size()});
            oldAt += lines[i].size() + 2;
            newAt += after[i].size() + 2;
        }
        const std::u16string text = joined(after);
        if (replaced.empty())
            continue;
        // The update gets the new text and the list but not the old document; what it knows of the
        // old state is in the page itself.
        updatePreviewPage(page, text, replaced);
        const PreviewPage fresh = previewPage(text, kBase, kSample);
        ASSERT_EQ(page.text, fresh.text) << "round " << round;
        for (std::size_t k = 0; k < page.keys.size(); ++k) {
            // The offsets are compared besides the text, because a stale one could leave this page
            // right and still mislead a later update.
            ASSERT_EQ(page.keys[k].found, fresh.keys[k].found) << "round " << round << ", key " << k;
            // Ties the fresh page to a plain search, so both pages cannot agree on a wrong offset;
            // for an absent key the expected value is npos.
            ASSERT_EQ(fresh.keys[k].found, text.find(fresh.keys[k].name)) << "round " << round << ", key " << k;
        }
    }
}

}  // namespace
}  // namespace tinctora
