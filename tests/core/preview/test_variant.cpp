// The dark or light variant of a scheme: lightness turned over in CIELAB,
// hue and chroma kept as the console's colours allow, every pair as
// readable as it was.
#include "core/preview/colourdifference.h"
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "core/preview/suggestion.h"
#include "core/preview/variant.h"
#include "core/text/textlines.h"
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace tinctora {
namespace {

const std::u16string kHeader = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";

std::vector<ContrastPair> pairsOf(const std::u16string& scheme)
{
    return contrastPairs(previewPage(scheme, u"", u""), scheme);
}

std::u16string digitsOf(unsigned colour)
{
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    return {hex[(colour >> 8) & 15], hex[(colour >> 4) & 15], hex[colour & 15]};
}

Lab labOfDigits(std::u16string_view digits)
{
    auto channel = [&](std::size_t at) { return static_cast<std::uint8_t>(hexDigitValue(digits[at]) * 16); };
    return labOfSrgb(channel(2), channel(1), channel(0));
}

// The console colour nearest by CIEDE2000 to the colour with its lightness
// turned over, every one of the 4,096 tried.
std::u16string turnedOver(std::u16string_view digits)
{
    const Lab from = labOfDigits(digits);
    const Lab target{100.0 - from.L, from.a, from.b};
    double best = 1e9;
    unsigned found = 0;
    for (unsigned c = 0; c < 4096; ++c) {
        const double d = ciede2000(target, labOfDigits(digitsOf(c)));
        if (d < best) {
            best = d;
            found = c;
        }
    }
    return digitsOf(found);
}

// A light scheme of the page's keys: light backgrounds, dark texts, at random.
std::u16string lightScheme(unsigned seed)
{
    std::mt19937 random(seed);
    std::set<std::u16string> backgrounds, texts;
    for (const ContrastPair& p : pairsOf(u"")) {
        backgrounds.insert(p.backgroundKey);
        texts.insert(p.textKey);
    }
    auto light = [&] { return digitsOf(0xAAA + (random() % 6) * 0x100 + (random() % 6) * 0x10 + random() % 6); };
    auto dark = [&] { return digitsOf((random() % 7) * 0x100 + (random() % 7) * 0x10 + random() % 7); };
    std::u16string scheme = kHeader;
    for (const std::u16string& key : backgrounds)
        scheme += key + u" = 0xF" + light() + u"\r\n";
    for (const std::u16string& key : texts) {
        if (!backgrounds.contains(key))
            scheme += key + u" = 0xF" + dark() + u"\r\n";
    }
    return scheme;
}

std::vector<std::u16string> linesOf(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    for (std::size_t start = 0, end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        lines.emplace_back(text, start, end - start);
    return lines;
}

// What every variant must hold: it is of the other kind, each pair reaches
// at least what it had (or the minimum) where a colour of its own items can,
// and an item the fix left alone is its colour turned over.
void expectSoundVariant(const std::u16string& scheme, Lightness lightness, double minimum)
{
    const std::vector<ContrastPair> before = pairsOf(scheme);
    const SchemeVariant variant = schemeVariant(scheme, lightness, minimum);
    ASSERT_FALSE(variant.alreadyWas);
    const std::vector<ContrastPair> after = pairsOf(variant.text);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(isDarkScheme(after), lightness == Lightness::Dark);
    for (std::size_t i = 0; i < after.size(); ++i) {
        const double asked = std::max(minimum, before[i].ratio);
        EXPECT_DOUBLE_EQ(variant.fix.minimums[i], asked);
        if (after[i].ratio >= asked)
            continue;
        // Below: then no colour of its items, turned over, reaches it.
        const ContrastPair& turned = variant.pairs[i];
        EXPECT_FALSE(suggestColour(turned, asked, Vision::Normal, turned.textValue.has_value(),
                                   turned.backgroundValue.has_value()))
            << "a pair that could reach " << asked << " stayed at " << after[i].ratio;
    }
    const std::vector<std::u16string> from = linesOf(scheme), to = linesOf(variant.text);
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i].starts_with(u"//")) {
            EXPECT_EQ(to[i], from[i]);
            continue;
        }
        const std::u16string key = from[i].substr(0, from[i].find(u" = "));
        EXPECT_EQ(to[i].substr(0, key.size() + 5), key + u" = 0x") << "the line keeps its key and alpha";
        if (!variant.fix.changeOf(key)) {
            EXPECT_EQ(to[i].substr(to[i].size() - 3), turnedOver(from[i].substr(from[i].size() - 3)));
        }
    }
}

TEST(Variant, TurnsTheSampleLightAndKeepsItsPairsReadable)
{
    const TextFileText read = readTextFile(QStringLiteral(TINCTORA_SOURCE_DIR "/data/color.ini"));
    ASSERT_FALSE(read.error);
    ASSERT_TRUE(isDarkScheme(pairsOf(read.text)));
    expectSoundVariant(read.text, Lightness::Light, 4.5);
    // A dark variant of a dark scheme is the scheme itself.
    const SchemeVariant same = schemeVariant(read.text, Lightness::Dark, 4.5);
    EXPECT_TRUE(same.alreadyWas);
    EXPECT_EQ(same.text, read.text);
}

TEST(Variant, TurnsGeneratedLightSchemesDark)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        expectSoundVariant(lightScheme(seed), Lightness::Dark, seed % 2 ? 3.0 : 4.5);
        if (HasFatalFailure())
            return;
    }
}

TEST(Variant, KeepsCommentsAndLinesWithoutAColour)
{
    std::u16string scheme = kHeader + u"// RES_BG = 0xFFFF\r\nRES_BG = 0xFFFF\r\n";
    std::size_t texts = 0;
    for (const ContrastPair& p : pairsOf(u"")) {
        if (p.backgroundKey == u"RES_BG") {
            scheme += p.textKey + u" = 0xF000\r\n";
            ++texts;
        }
    }
    scheme += u"ODD LINE\r\n";
    const SchemeVariant variant = schemeVariant(scheme, Lightness::Dark, 3.0);
    const std::vector<std::u16string> lines = linesOf(variant.text);
    ASSERT_EQ(lines.size(), texts + 4);
    EXPECT_EQ(lines[0] + u"\r\n", kHeader);
    EXPECT_EQ(lines[1], u"// RES_BG = 0xFFFF");
    EXPECT_EQ(lines.back(), u"ODD LINE");
    // Black turns to the lightest grey; white to 0x111, which the fix takes
    // down to black so that the texts keep the 18.43 they had.
    for (std::size_t i = 3; i < lines.size() - 1; ++i)
        EXPECT_TRUE(lines[i].ends_with(u" = 0xFFFF")) << std::string(lines[i].begin(), lines[i].end());
    EXPECT_EQ(variant.turnedOver, texts + 1);
    ASSERT_EQ(variant.fix.changes.size(), 1u);
    EXPECT_EQ(variant.fix.changes[0].key, u"RES_BG");
    EXPECT_EQ(variant.fix.changes[0].fromColour, u"101010");
    EXPECT_EQ(lines[2], u"RES_BG = 0xF000");
}

}  // namespace
}  // namespace tinctora
