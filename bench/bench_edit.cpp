// One colour change in a real window on the offscreen platform, end to end:
// ApplyItemColor, the item list rebuilt, preview.html written and the view
// showing the new page, laid out. Then the same steps one by one, to show
// which of them dominates. Times are per change; "median" and "p90" are over
// the single changes of the run, "first_ms" is the first of them.
#include "benchplatform.h"
#include "schemes.h"

#include "core/app/appinfo.h"
#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/app/form1.h"
#include "gui/preview/webview.h"
#include "support/testlookups.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace tinctora::bench {
namespace {

const QString& title()
{
    static const QString text = qs(app::kApplicationTitle);
    return text;
}

void writeLines(const QString& path, const std::vector<std::u16string>& lines)
{
    if (const auto error = writeTextFile(path, joinCrLf(lines), WriteTarget::Document)) {
        std::fprintf(stderr, "%s\n", qPrintable(fileErrorMessage(*error)));
        std::exit(2);
    }
}

// The generated descriptions cut after their anchor's double quote: the full
// catalogue of 1,600,000 item lines (94 MB) is larger than any file the
// program reads, this one (60 MB) is not.
std::vector<std::u16string> compactCatalogue(std::vector<std::u16string> catalogue)
{
    for (std::u16string& line : catalogue) {
        if (line.starts_with(u"PANEL"))
            line.resize(line.find(u'"') + 1);
    }
    return catalogue;
}

enum class Catalogue { Full, Compact };

// A program folder with a scheme of that many item lines and its catalogue.
class ProgramFolder {
public:
    explicit ProgramFolder(std::size_t itemLines, Catalogue catalogue = Catalogue::Full)
    {
        Scheme scheme = makeScheme(itemLines);
        if (catalogue == Catalogue::Compact)
            scheme.catalogue = compactCatalogue(std::move(scheme.catalogue));
        writeLines(file(QStringLiteral("color.txt")), scheme.catalogue);
        writeLines(file(QStringLiteral("color.ini")), scheme.lines);
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Collects the time of every single change.
class Samples {
public:
    using Clock = std::chrono::steady_clock;
    void add(benchmark::State& state, Clock::time_point start)
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        m_seconds.push_back(seconds);
    }
    void report(benchmark::State& state)
    {
        if (m_seconds.empty())
            return;
        state.counters["first_ms"] = 1e3 * m_seconds.front();
        std::sort(m_seconds.begin(), m_seconds.end());
        state.counters["median_ms"] = 1e3 * m_seconds[m_seconds.size() / 2];
        state.counters["p90_ms"] = 1e3 * m_seconds[m_seconds.size() * 9 / 10];
    }

private:
    std::vector<double> m_seconds;
};

// painted: also let the window repaint what the change touched (the view,
// the list, the text box and their scroll bars), as the event loop does next.
void editLatency(benchmark::State& state, bool painted)
{
    const ProgramFolder folder(static_cast<std::size_t>(state.range(0)));
    BenchPlatform platform(title());
    Form1 window(platform, folder.path());
    window.Form_Load();
    settle(*window.htmlView());

    // An item of the menu bar: its section is not the list's first, so every
    // change also scrolls the view back to it.
    const QStringList entries = window.itemEntries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const QString& e) { return e.contains(QStringLiteral("　MENU_BG = ")); });
    if (found == entries.end()) {
        state.SkipWithError("no MENU_BG in the scheme");
        return;
    }
    window.setListIndex(static_cast<int>(found - entries.begin()));
    settle(*window.htmlView());

    const QString digits[] = {QStringLiteral("123"), QStringLiteral("ABC")};
    int turn = 0;
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        window.ApplyItemColor(digits[turn ^= 1]);
        if (painted)
            settle(*window.htmlView());
        else
            layOut(*window.htmlView());
        samples.add(state, start);
        if (!painted) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    if (window.PreviewColorOf(u"MENU_BG") != (turn ? u"C0B0A0" : u"302010")) {
        state.SkipWithError("the change did not reach the document");
        return;
    }
    samples.report(state);
}

void EditLatency(benchmark::State& state)
{
    editLatency(state, false);
}

void EditLatency_Painted(benchmark::State& state)
{
    editLatency(state, true);
}

BENCHMARK(EditLatency)->Arg(70)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EditLatency_Painted)->Arg(70)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up on a scheme of that many item lines, up to the window painted with
// its first preview: reading color.txt and color.ini, the text box, the list,
// the page written and shown. Reported also per item line, to show how it grows.
// Every size has the compact catalogue, so that the sizes compare.
void LoadLatency_Painted(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    const ProgramFolder folder(lines, Catalogue::Compact);
    BenchPlatform platform(title());
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        {
            Form1 window(platform, folder.path());
            window.Form_Load();
            settle(*window.htmlView());
            if (window.itemEntries().size() != static_cast<qsizetype>(lines)) {
                state.SkipWithError("the scheme did not load");
                return;
            }
            samples.add(state, start);
            state.PauseTiming();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    samples.report(state);
    state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

BENCHMARK(LoadLatency_Painted)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'600'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The steps of a change on their own, on the shipped sample.
struct Sample {
    Sample()
    {
        const Scheme scheme = makeScheme(70);
        catalogue = scheme.catalogue;
        document = readColorIni(scheme.lines).text;
        page = previewPageText(document, app::baseCaption(), app::kSampleWebAddress);
    }
    std::vector<std::u16string> catalogue;
    std::u16string document;
    std::u16string page;
};

// The document text into the read-only text box, as the window shows it.
void Step_TextBox(benchmark::State& state)
{
    const Sample sample;
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.resize(633, 153);
    box.show();
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        QString shown = qs(sample.document);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        box.setPlainText(shown);
        QCoreApplication::processEvents();
        samples.add(state, start);
    }
    samples.report(state);
}

// The item list rebuilt and put into the drop-down list.
void Step_ItemList(benchmark::State& state)
{
    const Sample sample;
    QComboBox list;
    auto* model = new QStringListModel(&list);
    list.setModel(model);
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        QStringList entries;
        for (const std::u16string& entry : buildItemList(sample.document, sample.catalogue))
            entries << qs(entry);
        model->setStringList(entries);
        list.setCurrentIndex(0);
        samples.add(state, start);
    }
    samples.report(state);
}

void Step_PageText(benchmark::State& state)
{
    const Sample sample;
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        benchmark::DoNotOptimize(previewPageText(sample.document, app::baseCaption(), app::kSampleWebAddress));
        samples.add(state, start);
    }
    samples.report(state);
}

// preview.html replaced on disk (encoded, written beside, synced, renamed).
void Step_WritePage(benchmark::State& state)
{
    const Sample sample;
    const QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("preview.html"));
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        if (writeTextFile(path, sample.page, WriteTarget::Output)) {
            state.SkipWithError("cannot write the page");
            return;
        }
        samples.add(state, start);
    }
    samples.report(state);
}

// The view given a page that differs from the one on show in one colour:
// laid out anew.
void Step_ViewColourChange(benchmark::State& state)
{
    const Sample sample;
    std::u16string changed = sample.document;
    const std::size_t at = changed.find(u"MENU_BG = 0x");
    changed.replace(at + 13, 3, u"123");
    const PreviewPage pages[] = {previewPage(sample.document, app::baseCaption(), app::kSampleWebAddress),
                                 previewPage(changed, app::baseCaption(), app::kSampleWebAddress)};
    const QString path = QStringLiteral("preview.html");
    WebView view;
    view.resize(633, 281);
    view.show();
    view.showPage(path, pages[0]);
    settle(view);
    int turn = 0;
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        view.showPage(path, pages[turn ^= 1]);
        layOut(view);
        samples.add(state, start);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    samples.report(state);
}

// A new layout of the whole page: what each change cost when the view parsed
// the page afresh.
void Step_ViewFullLayout(benchmark::State& state)
{
    const Sample sample;
    const QString html = adaptForTextBrowser(qs(sample.page));
    WebView view;
    view.resize(633, 281);
    view.show();
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        view.setHtml(html);
        layOut(view);
        samples.add(state, start);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    samples.report(state);
}

// Scrolling the page on show to another anchor.
void Step_ViewAnchor(benchmark::State& state)
{
    const Sample sample;
    const QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("preview.html"));
    if (writeTextFile(path, sample.page, WriteTarget::Output)) {
        state.SkipWithError("cannot write the page");
        return;
    }
    WebView view;
    view.resize(633, 281);
    view.show();
    view.navigate(path);
    settle(view);
    const QString anchors[] = {qs(kPreviewAnchors[0]), qs(kPreviewAnchors[2])};
    int turn = 0;
    Samples samples;
    for (auto _ : state) {
        const auto start = Samples::Clock::now();
        view.navigate(path, anchors[turn ^= 1]);
        settle(view);
        samples.add(state, start);
    }
    samples.report(state);
}

BENCHMARK(Step_TextBox)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Step_ItemList)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Step_PageText)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Step_WritePage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Step_ViewColourChange)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Step_ViewFullLayout)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Step_ViewAnchor)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tinctora::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
