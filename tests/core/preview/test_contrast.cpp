// The readability check: contrast ratios, and the pairs of text and
// background items that the preview page draws.
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tinctora {
namespace {

struct RatioCase {
    const char* a;
    const char* b;
    // The ratio is written to two decimals, so the test compares with a tolerance of 0.005, half a
    // step of the last digit.
    double ratio;
};

class Ratio : public ::testing::TestWithParam<RatioCase> {};

// Widens byte by byte, which is right only for ASCII. The hex digits in the table qualify; the
// Japanese section names could not go through here.
std::u16string u16(const char* s)
{
    return std::u16string(s, s + std::char_traits<char>::length(s));
}

TEST_P(Ratio, IsTheRelativeLuminanceRatioEitherWayRound)
{
    const RatioCase& c = GetParam();
    // Both orders are checked because the ratio puts the lighter colour on top whichever argument
    // it comes in; text darker than its background must score the same as the reverse.
    EXPECT_NEAR(contrastRatio(u16(c.a), u16(c.b)), c.ratio, 0.005);
    EXPECT_NEAR(contrastRatio(u16(c.b), u16(c.a)), c.ratio, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Table, Ratio,
                         ::testing::Values(RatioCase{"000000", "FFFFFF", 21.0}, RatioCase{"F0F0F0", "F0F0F0", 1.0},
                                           RatioCase{"777777", "FFFFFF", 4.48},
                                           // Each channel weighs differently: pure red, green and blue on black.
                                           RatioCase{"F00000", "000000", 4.71}, RatioCase{"00F000", "000000", 13.46},
                                           RatioCase{"0000F0", "000000", 2.26},
                                           // Lower-case digits are digits too.
                                           RatioCase{"f0f0f0", "000000", 18.43}));

// Cutting instead of rounding keeps a pair that falls just short of a limit from being shown as
// reaching it: 2.999 reads 2.99, not 3.00.
TEST(RatioText, CutsAfterTheSecondDecimal)
{
    EXPECT_EQ(ratioText(21.0), u"21.00");
    EXPECT_EQ(ratioText(2.999), u"2.99");
    EXPECT_EQ(ratioText(1.0), u"1.00");
}

// Every item of the page with one colour; the page gives black to keys the
// document does not name.
std::u16string schemeOf(const std::vector<std::pair<std::u16string, std::u16string>>& items)
{
    std::u16string text = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";
    // The digits come in the order blue, green, red after the alpha digit F. A caller's 00F
    // becomes 0xF00F, which is red, and F00 is blue.
    for (const auto& [key, digits] : items)
        text += key + u" = 0xF" + digits + u"\r\n";
    return text;
}

PreviewPage pageOf(const std::u16string& scheme)
{
    return previewPage(scheme, u"Tinctora Version 0.2.0", u"http://example.invalid/");
}

// The same text goes in twice: once to build the page, which gives the nesting and the slots, and
// once as the document whose item lines give the colours. The two must match, or colours would be
// looked up for another page.
std::vector<ContrastPair> pairsOf(const std::u16string& scheme, Vision vision = Vision::Normal)
{
    return contrastPairs(pageOf(scheme), scheme, vision);
}

// Returns a pointer into the caller's vector, or null when no pair matches. Keep the vector in a
// named variable for as long as the result is used; a temporary would leave the pointer dangling.
const ContrastPair* find(const std::vector<ContrastPair>& pairs, std::u16string_view section,
                         std::u16string_view text, std::u16string_view background)
{
    const auto it = std::find_if(pairs.begin(), pairs.end(), [&](const ContrastPair& p) {
        return p.section == section && p.textKey == text && p.backgroundKey == background;
    });
    return it == pairs.end() ? nullptr : &*it;
}

TEST(ContrastPairs, FollowTheNestingOfThePage)
{
    // An empty scheme is enough here, since the pairing follows the page's structure and not the
    // colours.
    const std::vector<ContrastPair> pairs = pairsOf(schemeOf({}));
    struct Expected {
        std::u16string_view section, text, background;
    };
    // A text in a row, one in the cell beside it, lists in cells side by side,
    // and two frames of one section with backgrounds of their own.
    for (const Expected& e : {
             Expected{u"レス本文", u"RES_NUMBER", u"RES_BG"},
             Expected{u"レス本文", u"RES_TEXT", u"RES_BG"},
             Expected{u"レス本文", u"RES_BAR_SLIDER", u"RES_BAR_BG"},
             Expected{u"レスアンカ", u"RES_A_LINK", u"RES_A_BG"},
             Expected{u"メニューバー", u"MENU_BATTERY_3", u"MENU_BG"},
             Expected{u"スレ一覧・お気に入りスレ", u"THREAD_SELECT_COUNT_2", u"THREAD_SELECT_BG"},
             Expected{u"スレ一覧・お気に入りスレ", u"THREAD_COUNT_2", u"THREAD_BG"},
             Expected{u"カテゴリーにフォーカス", u"CATE_ON_S_TEXT", u"CATE_ON_S_BG"},
             Expected{u"カテゴリーにフォーカス", u"ITA_OFF_TEXT", u"ITA_OFF_BG"},
             Expected{u"板一覧にフォーカス", u"ITA_ON_S_TEXT", u"ITA_ON_S_BG"},
             Expected{u"書き込みフォーム", u"FORM_ITA_TEXT", u"FORM_TITLE_BG"},
             Expected{u"メニューウィンドウ", u"MENU_WIN_TEXT", u"MENU_WIN_BG"},
         }) {
        EXPECT_NE(find(pairs, e.section, e.text, e.background), nullptr)
            << std::string(e.text.begin(), e.text.end()) << " on " << std::string(e.background.begin(), e.background.end());
    }
    // A text is never paired with the background of a cell it is not in.
    EXPECT_EQ(find(pairs, u"レス本文", u"RES_BAR_SLIDER", u"RES_BG"), nullptr);
    EXPECT_EQ(find(pairs, u"カテゴリーにフォーカス", u"ITA_OFF_TEXT", u"CATE_ON_BG"), nullptr);
    EXPECT_EQ(find(pairs, u"レス本文", u"RES_TEXT", u"RES_BAR_BG"), nullptr);
    // Bases and cell backgrounds carry no text of their own; no pair is listed twice.
    std::set<std::u16string> keys;
    // The set's insert reports false in second when the section, text and background were already
    // there, which is how a repeated pair fails the test. The same two keys may still pair up in
    // different sections.
    for (const ContrastPair& p : pairs) {
        EXPECT_TRUE(p.backgroundKey.ends_with(u"BG")) << std::string(p.backgroundKey.begin(), p.backgroundKey.end());
        EXPECT_TRUE(keys.insert(p.section + u"|" + p.textKey + u"|" + p.backgroundKey).second);
    }
}

TEST(ContrastPairs, EveryTextSlotOfThePageIsInAPair)
{
    const PreviewPage page = pageOf(schemeOf({}));
    const std::vector<ContrastPair> pairs = contrastPairs(page, schemeOf({}));
    for (const PreviewPage::Slot& slot : page.colourSlots) {
        // The 14 characters just before a slot's position are the opening of a font tag, from its
        // bracket to the # sign. Slots with anything else there are not text and are skipped. A
        // slot less than 14 characters into the page would wrap the unsigned subtraction and make
        // substr throw.
        if (page.text.substr(slot.position - 14, 14) != u"<font color=\"#")
            continue;
        const std::u16string& key = page.keys[slot.key].name;
        EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const ContrastPair& p) { return p.textKey == key; }))
            << std::string(key.begin(), key.end());
    }
}

TEST(ContrastPairs, ATextInTheColourOfItsBackgroundHasRatioOne)
{
    const std::vector<ContrastPair> pairs = pairsOf(schemeOf({{u"RES_BG", u"00F"}, {u"RES_TEXT", u"00F"}}));
    const ContrastPair* pair = find(pairs, u"レス本文", u"RES_TEXT", u"RES_BG");
    // Stops the test here if the pair is missing, because the next lines dereference the pointer.
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->textColour, u"F00000");
    EXPECT_EQ(pair->backgroundColour, u"F00000");
    EXPECT_DOUBLE_EQ(pair->ratio, 1.0);
    const std::vector<ContrastPair> below = pairsBelow(pairs, 3.0);
    ASSERT_FALSE(below.empty());
    // Unnamed keys are black: black on black is as bad; red on red sorts among them.
    EXPECT_DOUBLE_EQ(below.front().ratio, 1.0);
    EXPECT_NE(find(below, u"レス本文", u"RES_TEXT", u"RES_BG"), nullptr);
    // The comparison is strict, so the many pairs that tie at 1.0 still count as sorted.
    EXPECT_TRUE(std::is_sorted(below.begin(), below.end(),
                               [](const ContrastPair& a, const ContrastPair& b) { return a.ratio < b.ratio; }));
}

TEST(ContrastPairs, BlackOnWhiteEverywhereReachesTwentyOne)
{
    std::vector<std::pair<std::u16string, std::u16string>> items;
    // A first pass with no items only collects the key names. The sets hold each name once, so a
    // key used in several pairs gets a single item line per set.
    const std::vector<ContrastPair> pairs = pairsOf(schemeOf({}));
    std::set<std::u16string> texts, backgrounds;
    for (const ContrastPair& p : pairs) {
        texts.insert(p.textKey);
        backgrounds.insert(p.backgroundKey);
    }
    for (const auto& key : backgrounds)
        items.push_back({key, u"FFF"});
    for (const auto& key : texts)
        items.push_back({key, u"000"});
    const std::vector<ContrastPair> white = pairsOf(schemeOf(items));
    // Changing the colours must change neither which pairs exist nor how many.
    ASSERT_EQ(white.size(), pairs.size());
    for (const ContrastPair& p : white) {
        EXPECT_EQ(p.backgroundColour, u"F0F0F0");
        EXPECT_NEAR(p.ratio, 18.43, 0.005);  // F0 is the brightest a digit gives
    }
    EXPECT_TRUE(pairsBelow(white, 3.0).empty());
    // With a limit of 21 every pair is listed, since 18.43 is the highest ratio these digits can
    // give.
    EXPECT_EQ(pairsBelow(white, 21.0).size(), white.size());
}

TEST(ContrastPairs, WithADeficiencyTakeTheColoursThatReaderSees)
{
    // Red text on a blue background: a protanope sees the red darker.
    const std::u16string scheme = schemeOf({{u"RES_BG", u"F00"}, {u"RES_TEXT", u"00F"}});
    const std::vector<ContrastPair> plain = pairsOf(scheme);
    const ContrastPair* normal = find(plain, u"レス本文", u"RES_TEXT", u"RES_BG");
    const std::vector<ContrastPair> protan = pairsOf(scheme, Vision::Protanopia);
    const ContrastPair* seen = find(protan, u"レス本文", u"RES_TEXT", u"RES_BG");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(normal->textColour, u"F00000");
    // The console colours stay those of the item lines under either vision; only textColour and
    // backgroundColour go through seenColour, and the ratio is taken from those two.
    EXPECT_EQ(normal->consoleTextColour, u"F00000");
    EXPECT_EQ(seen->consoleTextColour, u"F00000");
    EXPECT_EQ(seen->consoleBackgroundColour, u"0000F0");
    EXPECT_EQ(seen->textColour, seenColour(Vision::Protanopia, u"F00000"));
    EXPECT_EQ(seen->backgroundColour, seenColour(Vision::Protanopia, u"0000F0"));
    EXPECT_NE(seen->textColour, normal->textColour);
    EXPECT_DOUBLE_EQ(seen->ratio, contrastRatio(seen->textColour, seen->backgroundColour));
    EXPECT_NE(seen->ratio, normal->ratio);
    // Every pair of the page is there, whatever the vision.
    EXPECT_EQ(protan.size(), plain.size());
}

TEST(ContrastPairs, TakeTheColoursOfTheItemLinesTheBoardReaderReads)
{
    // The comment's white is what the preview draws; the console reads red.
    std::u16string scheme = schemeOf({{u"RES_TEXT", u"00F"}});
    scheme += u"// RES_BG = 0xFFFF\r\nRES_BG = 0xF00F\r\n";
    const std::vector<ContrastPair> pairs = pairsOf(scheme);
    const ContrastPair* pair = find(pairs, u"レス本文", u"RES_TEXT", u"RES_BG");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->backgroundColour, u"F00000");
    EXPECT_EQ(pair->backgroundValue, u"0xF00F");
    // Red on red gives 1. Had the comment's F0F0F0 been taken as the background, the ratio would
    // be about 3.9.
    EXPECT_DOUBLE_EQ(pair->ratio, 1.0);
    ASSERT_TRUE(pair->backgroundSource);
    EXPECT_EQ(pair->backgroundSource->previewLine, 3u);
    EXPECT_EQ(pair->backgroundSource->itemLine, 4u);
    EXPECT_FALSE(pair->textSource);
    // Only the background has a source other than its item line, so there is one note, led by the
    // key's name. RES_TEXT adds none.
    EXPECT_EQ(pairSourceNotes(*pair),
              std::vector<std::u16string>{u"RES_BG: プレビューは3行目の色で表示しています(Sorrelブラウザは4行目の項目を読みます)。"});
    // And the page itself still draws the comment's colour.
    EXPECT_NE(previewPageText(scheme, u"", u"").find(u"#F0F0F0"), std::u16string::npos);
}

struct NotationCase {
    std::optional<std::u16string> value;
    std::u16string colour;
    std::u16string shown;
};

class Notation : public ::testing::TestWithParam<NotationCase> {};

TEST_P(Notation, IsTheValueAsTheFileWritesItWithTheColourBeside)
{
    EXPECT_EQ(colourNotation(GetParam().value, GetParam().colour), GetParam().shown);
}

// In 0xF422 the digits after the alpha F are blue 4, green 2 and red 2. Each becomes the high
// digit of its channel and the order turns to red, green, blue: 202040.
INSTANTIATE_TEST_SUITE_P(Table, Notation,
                         ::testing::Values(NotationCase{u"0xF422", u"202040", u"0xF422 #202040"},
                                           // The file's own case and alpha digit are kept.
                                           NotationCase{u"0xeabc", u"C0B0A0", u"0xeabc #C0B0A0"},
                                           // An item without a line has no value to show.
                                           NotationCase{std::nullopt, u"000000", u"#000000"}));

TEST(PairLine, ShowsBothItemsInTheOneNotationAndWhatAReaderWithADeficiencySees)
{
    const std::u16string scheme = schemeOf({{u"RES_BG", u"000"}, {u"RES_TEXT", u"00F"}});
    const std::vector<ContrastPair> plain = pairsOf(scheme);
    const ContrastPair* normal = find(plain, u"レス本文", u"RES_TEXT", u"RES_BG");
    ASSERT_NE(normal, nullptr);
    // The ratio is about 4.705, shown as 4.70 because ratioText cuts; rounding would print 4.71.
    EXPECT_EQ(pairLine(*normal), u"4.70  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF000 #000000");
    const std::vector<ContrastPair> protan = pairsOf(scheme, Vision::Protanopia);
    const ContrastPair* seen = find(protan, u"レス本文", u"RES_TEXT", u"RES_BG");
    ASSERT_NE(seen, nullptr);
    // The ratio in front is the one for the seen colours, so it is taken from the pair. The seen
    // colour is added after the red text only; the black background gets no such addition.
    EXPECT_EQ(pairLine(*seen), ratioText(seen->ratio) + u"  レス本文  RES_TEXT 0xF00F #F00000 (見え方 #" +
                                   seenColour(Vision::Protanopia, u"F00000") + u") / RES_BG 0xF000 #000000");
}

}  // namespace
}  // namespace tinctora
