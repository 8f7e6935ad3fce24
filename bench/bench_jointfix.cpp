// The joint fix of a whole scheme: on the shipped sample at the minimums an
// author asks for, and on made-up screens of a background under its texts,
// to show how it grows with the number of pairs. See docs/performance.md.
#include "schemes.h"

#include "core/preview/contrast.h"
#include "core/preview/jointfix.h"
#include "core/preview/previewpage.h"
#include "core/preview/variant.h"

#include <benchmark/benchmark.h>

#include <random>

namespace tinctora::bench {
namespace {

const std::u16string& sample()
{
    static const std::u16string text = joinCrLf(shippedLines(u"color.ini"));
    return text;
}

// The sample's pairs fixed at the minimum given in tenths: 3.0 (nothing to
// do), 4.5 and 7.0 (a dozen items change).
void JointFix_Sample(benchmark::State& state)
{
    const std::u16string& text = sample();
    const std::vector<ContrastPair> pairs = contrastPairs(previewPage(text, u"", u""), text);
    const double minimum = static_cast<double>(state.range(0)) / 10;
    std::size_t changes = 0;
    for (auto _ : state) {
        const JointFix fix = jointFix(pairs, minimum);
        changes = fix.changes.size();
        benchmark::DoNotOptimize(fix);
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
    state.counters["changes"] = static_cast<double>(changes);
}

// Screens of one background under seven texts, all in random colours
// (seeded: the same pairs each run), every pair asked for 4.5: the number of
// pairs is the argument.
std::vector<ContrastPair> madeUpPairs(std::size_t count)
{
    std::mt19937 random(32);
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    auto colour = [&] {
        const unsigned c = random() % 4096;
        return std::u16string{hex[c & 15], u'0', hex[(c >> 4) & 15], u'0', hex[c >> 8], u'0'};
    };
    std::vector<ContrastPair> pairs;
    std::u16string background, backgroundColour;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 7 == 0) {
            background = u"BG_" + std::u16string(1, hex[(i / 7) % 16]) + std::u16string(1, hex[(i / 112) % 16]) +
                         std::u16string(1, hex[(i / 1792) % 16]);
            backgroundColour = colour();
        }
        ContrastPair pair;
        pair.textKey = background + u"_TEXT_" + std::u16string(1, hex[i % 7]);
        pair.backgroundKey = background;
        pair.consoleTextColour = pair.textColour = colour();
        pair.consoleBackgroundColour = pair.backgroundColour = backgroundColour;
        pair.textValue = u"0xF000";
        pair.backgroundValue = u"0xF000";
        pair.ratio = contrastRatio(pair.textColour, pair.backgroundColour);
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

void JointFix_Pairs(benchmark::State& state)
{
    const std::vector<ContrastPair> pairs = madeUpPairs(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(jointFix(pairs, 4.5));
    state.SetComplexityN(state.range(0));
}

// The light twin of the sample: every colour turned over, then fixed.
void Variant_Sample(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(schemeVariant(sample(), Lightness::Light, 4.5));
}

BENCHMARK(JointFix_Sample)->Arg(30)->Arg(45)->Arg(70)->Unit(benchmark::kMillisecond);
BENCHMARK(JointFix_Pairs)->RangeMultiplier(4)->Range(7, 7 * 256)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(Variant_Sample)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tinctora::bench

BENCHMARK_MAIN();
