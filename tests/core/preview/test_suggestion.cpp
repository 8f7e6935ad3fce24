// Suggestions for pairs that read badly: a console colour that reaches the
// minimum, the nearest by CIEDE2000 to the colour it replaces.
#include "core/preview/colourdifference.h"
#include "core/preview/suggestion.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tinctora {
namespace {

// A console colour's digits (blue, green, red) as the page draws them.
std::u16string pageColour(int blue, int green, int red)
{
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    return {digits[red], u'0', digits[green], u'0', digits[blue], u'0'};
}

ContrastPair pairOf(const std::u16string& text, const std::u16string& background, Vision vision = Vision::Normal)
{
    ContrastPair pair;
    pair.section = u"レス本文";
    pair.textKey = u"RES_TEXT";
    pair.backgroundKey = u"RES_BG";
    pair.consoleTextColour = text;
    pair.consoleBackgroundColour = background;
    pair.textColour = seenColour(vision, text);
    pair.backgroundColour = seenColour(vision, background);
    pair.ratio = contrastRatio(pair.textColour, pair.backgroundColour);
    return pair;
}

Lab labOf(std::u16string_view colour)
{
    auto channel = [&](std::size_t at) { return static_cast<std::uint8_t>(std::stoi(std::string(colour.begin() + at, colour.begin() + at + 2), nullptr, 16)); };
    return labOfSrgb(channel(0), channel(2), channel(4));
}

// Every one of the 4,096 colours tried in turn: what the search must find.
struct Nearest {
    double difference = std::numeric_limits<double>::infinity();
    std::u16string colour;
};
Nearest bruteForce(const std::u16string& from, const std::u16string& seenOther, double minimum, Vision vision)
{
    Nearest best;
    const Lab origin = labOf(from);
    for (int b = 0; b < 16; ++b) {
        for (int g = 0; g < 16; ++g) {
            for (int r = 0; r < 16; ++r) {
                const std::u16string c = pageColour(b, g, r);
                if (!(contrastRatio(seenColour(vision, c), seenOther) >= minimum))
                    continue;
                const double d = ciede2000(origin, labOf(c));
                if (d < best.difference)
                    best = {d, c};
            }
        }
    }
    return best;
}

TEST(Suggestion, IsTheNearestColourThatReachesTheMinimumForEitherItem)
{
    std::mt19937 random(4096);
    std::uniform_int_distribution<int> digit(0, 15), vision(0, 3);
    std::uniform_real_distribution<double> minimum(1.5, 19.0);
    int found = 0, backgrounds = 0;
    for (int i = 0; i < 150; ++i) {
        const std::u16string text = pageColour(digit(random), digit(random), digit(random));
        const std::u16string background = pageColour(digit(random), digit(random), digit(random));
        const Vision v = static_cast<Vision>(vision(random));
        const double least = minimum(random);
        const ContrastPair pair = pairOf(text, background, v);
        const auto suggestion = suggestColour(pair, least, v);
        const Nearest forText = bruteForce(text, pair.backgroundColour, least, v);
        const Nearest forBackground = bruteForce(background, pair.textColour, least, v);
        SCOPED_TRACE(testing::Message() << "case " << i << " minimum " << least);
        if (forText.colour.empty() && forBackground.colour.empty()) {
            EXPECT_FALSE(suggestion);
            continue;
        }
        ASSERT_TRUE(suggestion);
        ++found;
        const bool onBackground = forBackground.difference < forText.difference;
        backgrounds += onBackground;
        EXPECT_EQ(suggestion->forBackground, onBackground);
        EXPECT_EQ(suggestion->key, onBackground ? u"RES_BG" : u"RES_TEXT");
        EXPECT_NEAR(suggestion->difference, onBackground ? forBackground.difference : forText.difference, 1e-9);
        // The pair as the check takes it again, with the new colour.
        const ContrastPair changed =
            onBackground ? pairOf(text, suggestion->colour, v) : pairOf(suggestion->colour, background, v);
        EXPECT_GE(changed.ratio, least);
        EXPECT_DOUBLE_EQ(suggestion->ratio, changed.ratio);
        const std::u16string& digits = suggestion->digits;
        ASSERT_EQ(digits.size(), 3u);
        EXPECT_EQ(suggestion->colour, (std::u16string{digits[2], u'0', digits[1], u'0', digits[0], u'0'}));
    }
    // The table covers both outcomes, not just one of them.
    EXPECT_GT(found, 50);
    EXPECT_GT(backgrounds, 10);
    EXPECT_LT(backgrounds, found - 10);
}

struct SuggestionCase {
    const char* name;
    std::u16string text, background;
    double minimum;
    bool textMayChange, backgroundMayChange;
    bool found;
    bool forBackground;
    std::u16string digits;
};

void PrintTo(const SuggestionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Suggest : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(Suggest, ChoosesTheItemAndTheColour)
{
    const SuggestionCase& c = GetParam();
    const auto suggestion = suggestColour(pairOf(c.text, c.background), c.minimum, Vision::Normal, c.textMayChange,
                                          c.backgroundMayChange);
    ASSERT_EQ(suggestion.has_value(), c.found);
    if (!suggestion)
        return;
    EXPECT_EQ(suggestion->forBackground, c.forBackground);
    if (!c.digits.empty()) {
        EXPECT_EQ(suggestion->digits, c.digits);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Suggest,
    ::testing::Values(
        // Only F0F0F0 reaches 18.4 against black (18.43): both items would take
        // it, equally far, and a tie goes to the text.
        SuggestionCase{"only_white_reaches", u"000000", u"000000", 18.4, true, true, true, false, u"FFF"},
        SuggestionCase{"background_only", u"000000", u"000000", 18.4, false, true, true, true, u"FFF"},
        // Nothing reaches 18.5: the brightest colour a digit gives is F0.
        SuggestionCase{"out_of_reach", u"000000", u"000000", 18.5, true, true, false, false, u""},
        SuggestionCase{"nothing_may_change", u"F00000", u"F00000", 3.0, false, false, false, false, u""},
        // A pair that reads well already keeps its colour.
        SuggestionCase{"already_readable", u"F0F0F0", u"000000", 3.0, true, true, true, false, u"FFF"},
        // White text can only go dark; the light grey behind it is nearer to
        // a dark enough grey.
        SuggestionCase{"background_is_nearer", u"F0F0F0", u"C0C0C0", 3.0, true, true, true, true, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Suggestion, TakesTheColoursAsTheReaderWithTheDeficiencySeesThem)
{
    // A protanope sees red darker than others do: the pair's ratio is another,
    // and the suggestion reaches the minimum in the colours that reader sees.
    const ContrastPair normal = pairOf(u"F00000", u"0000F0");
    const ContrastPair protan = pairOf(u"F00000", u"0000F0", Vision::Protanopia);
    ASSERT_NE(normal.ratio, protan.ratio);
    const auto suggestion = suggestColour(protan, 4.5, Vision::Protanopia);
    ASSERT_TRUE(suggestion);
    const ContrastPair changed = suggestion->forBackground ? pairOf(u"F00000", suggestion->colour, Vision::Protanopia)
                                                           : pairOf(suggestion->colour, u"0000F0", Vision::Protanopia);
    EXPECT_GE(changed.ratio, 4.5);
    EXPECT_DOUBLE_EQ(suggestion->ratio, changed.ratio);
}

}  // namespace
}  // namespace tinctora
