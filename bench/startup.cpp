// Start-up of the main window on a table `mot` of the shipped table's size
// and of 1 000 000 words, side by side: from making the window to its first
// paint, its welcome sound prepared, as the program's entry does it (the
// view is then filled from the event loop); to the view filled and its count
// in the banner; and the resident memory once the view is filled.
// Run the memory benchmark of each size in a process of its own:
//   bench_startup --benchmark_filter='ResidentMemory.*/3784'

#include "app/startup.h"
#include "engine/io/audiodevice.h"
#include "engine/keyingport.h"
#include "engine/settingsstore.h"
#include "exercises/randomsource.h"
#include "ui/common/dialogs.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "app/wiring.h"
#include "support/bigfolder.h"
#include "support/program.h"

#include <QApplication>
#include <QEvent>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kShippedWords = 3784;
constexpr int kWords = 1000000;

BigProgramFolder& folder(int words = kWords)
{
    static std::map<int, std::unique_ptr<BigProgramFolder>> folders;
    auto& f = folders[words];
    if (!f)
        f = std::make_unique<BigProgramFolder>(words, 5);
    return *f;
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

// Runs first, in a process that has started nothing else yet.
void BM_ResidentMemoryAfterStartup(benchmark::State& state)
{
    const int words = int(state.range(0));
    folder(words);
    const double before = residentMegabytes();
    std::unique_ptr<Program> p;
    for (auto _ : state) {
        p = std::make_unique<Program>(folder(words));
        p->waitUntilFilled();
    }
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["rss_before_mb"] = before;
    state.counters["rows"] = words;
}
BENCHMARK(BM_ResidentMemoryAfterStartup)
    ->Arg(kShippedWords)
    ->Arg(kWords)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void startup(benchmark::State& state, bool untilFilled)
{
    BigProgramFolder& f = folder(int(state.range(0)));
    for (auto _ : state) {
        auto p = std::make_unique<Program>(f);
        if (untilFilled)
            p->waitUntilFilled();
        benchmark::DoNotOptimize(p->w->isVisible());
        state.PauseTiming();
        p.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_StartupToFirstWindow(benchmark::State& state)
{
    startup(state, false);
}
BENCHMARK(BM_StartupToFirstWindow)
    ->Arg(kShippedWords)
    ->Arg(kWords)
    ->Unit(benchmark::kMillisecond);

void BM_StartupUntilViewFilled(benchmark::State& state)
{
    startup(state, true);
}
BENCHMARK(BM_StartupUntilViewFilled)
    ->Arg(kShippedWords)
    ->Arg(kWords)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
