// The one writer's saves of a scheme of 70 and 10,000 item lines: a file
// replaced by a new one, a file with a second name rewritten in place, and
// an output written whole. The folder is made beside the build (the working
// folder), so that a benchmark measures the disk the program writes to, not
// a memory file system.
#include "schemes.h"

#include "files/textfile.h"
#include "support/secondname.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace tinctora::bench {
namespace {

enum class Route { Replace, InPlace, Output };

using test::secondName;

void Save(benchmark::State& state, Route route)
{
    const std::string bytes = cp932Bytes(makeScheme(static_cast<std::size_t>(state.range(0))).lines);
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-write-XXXXXX"));
    if (!folder.isValid()) {
        state.SkipWithError("no folder to write in");
        return;
    }
    const QString file = folder.filePath(QStringLiteral("color.ini"));
    const WriteTarget target = route == Route::Output ? WriteTarget::Output : WriteTarget::Document;
    if (writeFileBytes(file, bytes, target)) {
        state.SkipWithError("the first save failed");
        return;
    }
    // A second name makes the save rewrite the file in place.
    if (route == Route::InPlace && !secondName(file, folder.filePath(QStringLiteral("second-name.ini")))) {
        state.SkipWithError("no second name");
        return;
    }
    for (auto _ : state) {
        if (writeFileBytes(file, bytes, target)) {
            state.SkipWithError("a save failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(70)->Arg(10'000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Save, replace, Route::Replace)->Apply(Sizes);
BENCHMARK_CAPTURE(Save, in_place, Route::InPlace)->Apply(Sizes);
BENCHMARK_CAPTURE(Save, output, Route::Output)->Apply(Sizes);

}  // namespace
}  // namespace tinctora::bench

BENCHMARK_MAIN();
