// The pure steps of the program on schemes of 70, 10,000 and 100,000 item lines.
// Each reports its time per item line ("per_line"): flat from 10,000 to 100,000
// lines means the step is linear.
#include "schemes.h"

#include "core/app/appinfo.h"
#include "core/conversion/conversion.h"
#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/editing/colourchange.h"
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "core/preview/suggestion.h"
#include "core/text/cp932.h"
#include "core/text/textlines.h"
#include "support/testlookups.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tinctora::bench {
namespace {

// Schemes are built once per size and shared by every benchmark.
const Scheme& scheme(std::size_t itemLines)
{
    static std::map<std::size_t, std::unique_ptr<Scheme>> made;
    auto& slot = made[itemLines];
    if (!slot)
        slot = std::make_unique<Scheme>(makeScheme(itemLines));
    return *slot;
}

std::u16string documentOf(const Scheme& s)
{
    ColorIniRead read = readColorIni(s.lines);
    if (read.error != ColorIniRead::Error::None) {
        std::fputs("a generated scheme was rejected\n", stderr);
        std::exit(2);
    }
    return std::move(read.text);
}

void perLine(benchmark::State& state, std::size_t lines)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

// From the file's bytes to the document text: decode, the round-trip check
// that opening a scheme makes, the line split and the reader.
void ReadScheme(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::string bytes = cp932Bytes(s.lines);
    for (auto _ : state) {
        const auto text = cp932::decode(bytes);
        benchmark::DoNotOptimize(cp932::firstNonRoundTripOffset(bytes, *text));
        ColorIniRead read = readColorIni(splitLines(*text));
        benchmark::DoNotOptimize(read.text.data());
    }
    perLine(state, s.itemLines);
}

// The parts of ReadScheme one by one, to show which of them dominates.
void ReadScheme_Decode(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::string bytes = cp932Bytes(s.lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(cp932::decode(bytes));
    perLine(state, s.itemLines);
}

void ReadScheme_RoundTrip(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::string bytes = cp932Bytes(s.lines);
    const std::u16string text = joinCrLf(s.lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(cp932::firstNonRoundTripOffset(bytes, text));
    perLine(state, s.itemLines);
}

void ReadScheme_Split(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::u16string text = joinCrLf(s.lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(splitLines(text));
    perLine(state, s.itemLines);
}

void ReadScheme_Reader(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readColorIni(s.lines));
    perLine(state, s.itemLines);
}

void BuildItemList(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::u16string document = documentOf(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildItemList(document, s.catalogue));
    perLine(state, s.itemLines);
}

// The same list without a catalogue (every entry "(未定義)"): what building
// one string per item line costs alone. Its growth from 10,000 to 100,000
// lines is that of the memory the entries fill, not of the lookups.
void BuildItemList_NoCatalogue(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::u16string document = documentOf(s);
    const std::vector<std::u16string> none;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildItemList(document, none));
    perLine(state, s.itemLines);
}

// The seventy keys of the page, each searched in the whole document.
void PreviewColors(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::u16string document = documentOf(s);
    for (auto _ : state) {
        for (const std::u16string& key : pageKeys())
            benchmark::DoNotOptimize(PreviewColorOf(document, key));
    }
    perLine(state, s.itemLines);
}

void PreviewPage(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::u16string document = documentOf(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(previewPageText(document, app::baseCaption(), app::kSampleWebAddress));
    perLine(state, s.itemLines);
}

// One colour change on the document text: the selected item's line with new
// digits, put in place of every equal line. The item is one of the sample's,
// near the end.
void ReplaceItemLine(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::u16string document = documentOf(s);
    const std::vector<std::u16string> entries = buildItemList(document, s.catalogue);
    const std::u16string_view oldLine = entryItemLine(entries[entries.size() - 30]);
    const std::u16string digits[] = {u"123", u"ABC"};
    int turn = 0;
    for (auto _ : state) {
        const std::u16string newLine = lineWithDigits(oldLine, digits[turn ^= 1]);
        benchmark::DoNotOptimize(replaceWholeLines(document, oldLine, newLine));
    }
    perLine(state, s.itemLines);
}

void ConvertVer071(benchmark::State& state)
{
    const Scheme& s = scheme(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::u16string> old = ver071Lines(s);
    if (convertVer071(old).error != Ver071Conversion::Error::None) {
        state.SkipWithError("the generated ver.0.7.1 scheme was rejected");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(convertVer071(old));
    perLine(state, s.itemLines);
}

// A suggestion for every pair of the sample scheme, as the readability list
// of the window would make them if each pair were below the minimum given
// (the argument, in tenths). The first call of the run also makes the table
// of the 4,096 colours: "first_call_ms" is that call alone, when this is the
// first benchmark of the run that asks for a suggestion.
void SuggestEveryPair(benchmark::State& state)
{
    const Scheme& s = scheme(70);
    const std::u16string document = documentOf(s);
    const std::vector<ContrastPair> pairs =
        contrastPairs(previewPage(document, app::baseCaption(), app::kSampleWebAddress), document);
    const double minimum = static_cast<double>(state.range(0)) / 10;
    static const double firstCall = [&] {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(suggestColour(pairs.front(), minimum));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }();
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const ContrastPair& pair : pairs)
            found += suggestColour(pair, minimum).has_value();
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
    state.counters["suggested"] = static_cast<double>(found);
    state.counters["first_call_ms"] = firstCall;
}

// The readability list of the window from the document: the page, its pairs,
// those below the minimum (the argument, in tenths) and a suggestion for each.
void ReadabilityList(benchmark::State& state)
{
    const std::u16string document = documentOf(scheme(70));
    const double minimum = static_cast<double>(state.range(0)) / 10;
    for (auto _ : state) {
        const std::vector<ContrastPair> below =
            pairsBelow(contrastPairs(previewPage(document, app::baseCaption(), app::kSampleWebAddress), document), minimum);
        for (const ContrastPair& pair : below)
            benchmark::DoNotOptimize(suggestColour(pair, minimum));
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(70)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ReadScheme)->Apply(Sizes);
BENCHMARK(ReadScheme_Decode)->Apply(Sizes);
BENCHMARK(ReadScheme_RoundTrip)->Apply(Sizes);
BENCHMARK(ReadScheme_Split)->Apply(Sizes);
BENCHMARK(ReadScheme_Reader)->Apply(Sizes);
BENCHMARK(BuildItemList)->Apply(Sizes);
BENCHMARK(BuildItemList_NoCatalogue)->Apply(Sizes);
BENCHMARK(PreviewColors)->Apply(Sizes);
BENCHMARK(PreviewPage)->Apply(Sizes);
BENCHMARK(ReplaceItemLine)->Apply(Sizes);
BENCHMARK(ConvertVer071)->Apply(Sizes);
BENCHMARK(SuggestEveryPair)->Arg(30)->Arg(45)->Arg(70)->Arg(100)->Arg(185)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadabilityList)->Arg(30)->Arg(70)->Arg(185)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tinctora::bench

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // glibc serves a large block from mmap or from the heap by a threshold that
    // moves with what the process freed before, and gives freed heap back to
    // the system: whether the big strings of an iteration cost fresh page
    // faults would depend on the benchmarks that ran first, and times per line
    // would swing twofold between runs. Fixed thresholds serve every size alike.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
