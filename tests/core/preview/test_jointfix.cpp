// The joint fix: one set of changes for the whole scheme, shared colours
// solved together, and the scheme it makes.
#include "core/preview/colourdifference.h"
#include "core/preview/contrast.h"
#include "core/preview/jointfix.h"
#include "core/preview/previewpage.h"
#include "core/preview/suggestion.h"
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace tinctora {
namespace {

const std::u16string kHeader = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";

std::vector<ContrastPair> pairsOf(const std::u16string& scheme, Vision vision = Vision::Normal)
{
    return contrastPairs(previewPage(scheme, u"", u""), scheme, vision);
}

// The page's keys, in the order of its pairs.
const std::vector<std::u16string>& pageKeys()
{
    static const std::vector<std::u16string> keys = [] {
        std::vector<std::u16string> all;
        std::set<std::u16string> seen;
        for (const ContrastPair& p : pairsOf(u"")) {
            for (const std::u16string* key : {&p.textKey, &p.backgroundKey}) {
                if (seen.insert(*key).second)
                    all.push_back(*key);
            }
        }
        return all;
    }();
    return keys;
}

std::u16string digitsOf(unsigned colour)
{
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    return {hex[(colour >> 8) & 15], hex[(colour >> 4) & 15], hex[colour & 15]};
}

// A scheme of the page's keys in random colours (mt19937 is the same
// sequence everywhere): now and then a key is left out, or a comment names
// another colour of it before its line, as authors' files do.
std::u16string generatedScheme(unsigned seed)
{
    std::mt19937 random(seed);
    std::u16string scheme = kHeader;
    for (const std::u16string& key : pageKeys()) {
        const unsigned roll = random() % 40;
        if (roll == 0)
            continue;
        if (roll == 1)
            scheme += u"// " + key + u" = 0xF" + digitsOf(random() % 4096) + u"\r\n";
        scheme += key + u" = 0xF" + digitsOf(random() % 4096) + u"\r\n";
    }
    return scheme;
}

std::u16string sampleScheme()
{
    const TextFileText read = readTextFile(QStringLiteral(TINCTORA_SOURCE_DIR "/data/color.ini"));
    EXPECT_FALSE(read.error);
    return read.text;
}

// What every joint fix must hold, checked on the scheme it makes: the pairs
// there are the pairs it promised, every pair that some colour of its own
// items could mend is mended, and only items of pairs below the minimum change.
void expectSoundFix(const std::u16string& scheme, double minimum, Vision vision = Vision::Normal)
{
    const std::vector<ContrastPair> pairs = pairsOf(scheme, vision);
    const JointFix fix = jointFix(pairs, minimum, vision);
    ASSERT_EQ(fix.ratios.size(), pairs.size());
    std::set<std::u16string> belowKeys;
    for (const ContrastPair& p : pairs) {
        if (p.ratio < minimum) {
            belowKeys.insert(p.textKey);
            belowKeys.insert(p.backgroundKey);
        }
    }
    const std::u16string fixed = documentWithChanges(scheme, fix.changes);
    const std::vector<ContrastPair> after = pairsOf(fixed, vision);
    ASSERT_EQ(after.size(), pairs.size());
    double total = 0;
    for (const ItemChange& change : fix.changes) {
        EXPECT_TRUE(change.value.has_value()) << "an item without a line changed";
        total += change.difference;
        if (belowKeys.contains(change.key))
            continue;
        // An item of no pair below changes only where its partner's new
        // colour would leave it below the minimum in its old one.
        bool needed = false;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].textKey == change.key)
                needed |= contrastRatio(pairs[i].textColour, after[i].backgroundColour) < minimum;
            if (pairs[i].backgroundKey == change.key)
                needed |= contrastRatio(after[i].textColour, pairs[i].backgroundColour) < minimum;
        }
        EXPECT_TRUE(needed) << "an item that needed no change changed";
    }
    EXPECT_NEAR(fix.totalDifference, total, 1e-9);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(std::string(pairs[i].textKey.begin(), pairs[i].textKey.end()) + " on " +
                     std::string(pairs[i].backgroundKey.begin(), pairs[i].backgroundKey.end()));
        EXPECT_DOUBLE_EQ(after[i].ratio, fix.ratios[i]);
        if (pairs[i].ratio >= minimum) {
            EXPECT_GE(after[i].ratio, minimum) << "a pair that read well was broken";
            continue;
        }
        // Where a colour of one of its items alone reaches the minimum, the
        // pair can be mended.
        const bool can = suggestColour(pairs[i], minimum, vision, pairs[i].textValue.has_value(),
                                       pairs[i].backgroundValue.has_value())
                             .has_value();
        if (can) {
            EXPECT_GE(after[i].ratio, minimum);
        }
        EXPECT_EQ(fix.changeable[i], pairs[i].textValue.has_value() || pairs[i].backgroundValue.has_value());
    }
    // Nothing but the changed items' lines differ.
    std::size_t changedLines = 0;
    for (std::size_t a = 0, b = 0; a < scheme.size() && b < fixed.size();) {
        const std::size_t ea = scheme.find(u"\r\n", a), eb = fixed.find(u"\r\n", b);
        const std::u16string_view la(scheme.data() + a, ea - a), lb(fixed.data() + b, eb - b);
        if (la != lb) {
            ++changedLines;
            EXPECT_NE(fix.changeOf(la.substr(0, la.find(u" = "))), nullptr);
        }
        a = ea + 2;
        b = eb + 2;
    }
    EXPECT_EQ(changedLines, fix.changes.size());
}

TEST(JointFix, MendsTheSampleAtEveryMinimumWithoutChangingWhatReadsWell)
{
    const std::u16string sample = sampleScheme();
    for (const double minimum : {3.0, 4.5, 7.0}) {
        SCOPED_TRACE(minimum);
        expectSoundFix(sample, minimum);
        EXPECT_TRUE(jointFix(pairsOf(sample), minimum).reachesMinimum());
    }
    // The sample reads at 4.5 already: nothing changes.
    EXPECT_TRUE(jointFix(pairsOf(sample), 4.5).changes.empty());
}

TEST(JointFix, MendsGeneratedSchemes)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const double minimum = seed % 3 == 0 ? 4.5 : 3.0;
        const Vision vision = seed % 50 == 0 ? Vision::Deuteranopia : Vision::Normal;
        expectSoundFix(generatedScheme(seed), minimum, vision);
        if (HasFatalFailure())
            return;
    }
}

TEST(JointFix, SolvesASharedBackgroundForAllItsTextsAtOnce)
{
    // The selected thread's background at 0xF888 under its texts: pair by
    // pair the suggestions differ and, applied one after another, leave a
    // pair below the minimum. The joint set gives the background one colour.
    std::u16string scheme = kHeader + u"THREAD_SELECT_BG = 0xF888\r\n";
    std::set<std::u16string> texts;
    for (const ContrastPair& p : pairsOf(u"")) {
        if (p.backgroundKey == u"THREAD_SELECT_BG")
            texts.insert(p.textKey);
    }
    ASSERT_GE(texts.size(), 6u);
    for (const std::u16string& key : texts)
        scheme += key + (key.ends_with(u"_2") ? u" = 0xFCCC\r\n" : u" = 0xFFFF\r\n");
    const std::vector<ContrastPair> pairs = pairsOf(scheme);
    const JointFix fix = jointFix(pairs, 4.5);
    std::size_t belowOnSelection = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].backgroundKey == u"THREAD_SELECT_BG") {
            belowOnSelection += pairs[i].ratio < 4.5;
            EXPECT_GE(fix.ratios[i], 4.5);
        }
    }
    ASSERT_GE(belowOnSelection, 2u);
    // One background for all of them is cheaper than a change of each text.
    const ItemChange* background = fix.changeOf(u"THREAD_SELECT_BG");
    ASSERT_NE(background, nullptr);
    for (const std::u16string& key : texts)
        EXPECT_EQ(fix.changeOf(key), nullptr);
    expectSoundFix(scheme, 4.5);
}

TEST(JointFix, ChangesTheTextsWhenThatCostsLessThanTheBackground)
{
    // One pale text on a white background among black ones: moving the
    // background would break all the others; the one text moves.
    std::u16string scheme = kHeader + u"RES_BG = 0xFFFF\r\nRES_TEXT = 0xFDDD\r\n";
    for (const ContrastPair& p : pairsOf(u"")) {
        if (p.backgroundKey == u"RES_BG" && p.textKey != u"RES_TEXT")
            scheme += p.textKey + u" = 0xF000\r\n";
    }
    const std::vector<ContrastPair> pairs = pairsOf(scheme);
    const JointFix fix = jointFix(pairs, 4.5);
    ASSERT_EQ(fix.changes.size(), 1u);
    EXPECT_EQ(fix.changes[0].key, u"RES_TEXT");
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].backgroundKey == u"RES_BG") {
            EXPECT_GE(fix.ratios[i], 4.5);
        }
    }
    // The nearest colour that reaches 4.5 on white: as the pair's own suggestion.
    const auto own = std::find_if(pairs.begin(), pairs.end(), [](const ContrastPair& p) { return p.textKey == u"RES_TEXT"; });
    const auto suggestion = suggestColour(*own, 4.5, Vision::Normal, true, false);
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(fix.changes[0].digits, suggestion->digits);
}

TEST(JointFix, SaysWhichPairsNoColourMends)
{
    // A text between two backgrounds: at 21 nothing reaches; at a reachable
    // minimum the pair of two missing items (black on black) still cannot.
    const std::u16string scheme = kHeader + u"RES_BG = 0xFFFF\r\nRES_TEXT = 0xF000\r\n";
    const std::vector<ContrastPair> pairs = pairsOf(scheme);
    const JointFix impossible = jointFix(pairs, 21.0);
    EXPECT_FALSE(impossible.reachesMinimum());
    EXPECT_TRUE(impossible.changes.empty()) << "no change helps, so none is made";
    const JointFix fix = jointFix(pairs, 3.0);
    EXPECT_FALSE(fix.reachesMinimum());
    for (const std::size_t i : fix.pairsBelowMinimum()) {
        EXPECT_FALSE(pairs[i].textValue);
        EXPECT_FALSE(pairs[i].backgroundValue);
        EXPECT_FALSE(fix.changeable[i]);
    }
}

TEST(JointFix, EachPairsPartIsTheChangeOfItsItems)
{
    const std::u16string scheme = kHeader + u"RES_BG = 0xF00F\r\nRES_TEXT = 0xF00F\r\n";
    const std::vector<ContrastPair> pairs = pairsOf(scheme);
    const JointFix fix = jointFix(pairs, 3.0);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PairFix part = pairFix(fix, pairs, i);
        EXPECT_EQ(part.text.has_value(), fix.changeOf(pairs[i].textKey) != nullptr);
        EXPECT_EQ(part.background.has_value(), fix.changeOf(pairs[i].backgroundKey) != nullptr);
        EXPECT_DOUBLE_EQ(part.ratio, fix.ratios[i]);
        if (part.text) {
            EXPECT_EQ(part.text->key, pairs[i].textKey);
            EXPECT_FALSE(part.text->forBackground);
        }
    }
}

// Pairs that do not come from the page: a text on two backgrounds, which
// no screen of the page has, takes the greedy steps.
ContrastPair madePair(const std::u16string& text, unsigned textColour, const std::u16string& background,
                      unsigned backgroundColour)
{
    auto page = [](unsigned c) {
        constexpr char16_t hex[] = u"0123456789ABCDEF";
        return std::u16string{hex[c & 15], u'0', hex[(c >> 4) & 15], u'0', hex[(c >> 8) & 15], u'0'};
    };
    ContrastPair pair;
    pair.textKey = text;
    pair.backgroundKey = background;
    pair.consoleTextColour = pair.textColour = page(textColour);
    pair.consoleBackgroundColour = pair.backgroundColour = page(backgroundColour);
    pair.textValue = u"0xF" + digitsOf(textColour);
    pair.backgroundValue = u"0xF" + digitsOf(backgroundColour);
    pair.ratio = contrastRatio(pair.textColour, pair.backgroundColour);
    return pair;
}

TEST(JointFix, MendsPairsThatShareItemsOtherwiseThanAScreen)
{
    std::mt19937 random(77);
    int mended = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Two backgrounds, three texts: T1 on both, T2 and T3 on one each.
        std::map<std::u16string, unsigned> colour;
        for (const char16_t* key : {u"B1", u"B2", u"T1", u"T2", u"T3"})
            colour[key] = random() % 4096;
        const std::vector<ContrastPair> pairs = {
            madePair(u"T1", colour[u"T1"], u"B1", colour[u"B1"]), madePair(u"T1", colour[u"T1"], u"B2", colour[u"B2"]),
            madePair(u"T2", colour[u"T2"], u"B1", colour[u"B1"]), madePair(u"T3", colour[u"T3"], u"B2", colour[u"B2"])};
        const JointFix fix = jointFix(pairs, 3.0);
        // Both backgrounds dark and every text light would do: a set exists.
        EXPECT_TRUE(fix.reachesMinimum());
        std::map<std::u16string, std::u16string> after;
        for (const ContrastPair& p : pairs) {
            after[p.textKey] = p.consoleTextColour;
            after[p.backgroundKey] = p.consoleBackgroundColour;
        }
        for (const ItemChange& change : fix.changes)
            after[change.key] = change.colour;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_DOUBLE_EQ(fix.ratios[i], contrastRatio(after[pairs[i].textKey], after[pairs[i].backgroundKey]));
            mended += pairs[i].ratio < 3.0;
        }
    }
    EXPECT_GT(mended, 20) << "the rounds had pairs to mend";
}

TEST(DocumentWithChanges, ChangesTheFirstItemLineOfEachKeyAndEveryLineLikeIt)
{
    const std::u16string scheme = kHeader + u"// RES_BG = 0xF111\r\nRES_BG = 0xE111\r\nRES_BG_2 = 0xF111\r\n"
                                            u"RES_BG = 0xE111\r\nRES_TEXT = 0xF222\r\n";
    const std::u16string changed = documentWithChanges(scheme, {ItemChange{u"RES_BG", {}, {}, u"ABC", {}, 0}});
    // The comment and the longer key keep theirs; the alpha digit stays.
    EXPECT_EQ(changed, kHeader + u"// RES_BG = 0xF111\r\nRES_BG = 0xEABC\r\nRES_BG_2 = 0xF111\r\n"
                                 u"RES_BG = 0xEABC\r\nRES_TEXT = 0xF222\r\n");
    EXPECT_EQ(documentWithChanges(scheme, {ItemChange{u"MENU_BG", {}, {}, u"ABC", {}, 0}}), scheme)
        << "a key without a line is not added";
}

}  // namespace
}  // namespace tinctora
