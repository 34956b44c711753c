// Start-up of the main window on a table `mot` of the shipped table's size
// and of 1 000 000 words, side by side: from making the window to the first
// window shown with its welcome sound prepared, as the program's entry does
// it; and the resident memory once started on the large table.

#include "app/startup.h"
#include "engine/io/audiodevice.h"
#include "engine/keyingport.h"
#include "engine/settings.h"
#include "exercises/randomsource.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/mainpf.h"
#include "shell/appstate.h"
#include "app/wiring.h"
#include "support/bigfolder.h"
#include "support/program.h"

#include <QApplication>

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
    folder();
    const double before = residentMegabytes();
    std::unique_ptr<Program> p;
    for (auto _ : state)
        p = std::make_unique<Program>(folder());
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["rss_before_mb"] = before;
    state.counters["rows"] = kWords;
}
BENCHMARK(BM_ResidentMemoryAfterStartup)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstWindow(benchmark::State& state)
{
    BigProgramFolder& f = folder(int(state.range(0)));
    for (auto _ : state) {
        auto p = std::make_unique<Program>(f);
        benchmark::DoNotOptimize(p->w->isVisible());
        state.PauseTiming();
        p.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstWindow)
    ->Arg(kShippedWords)
    ->Arg(kWords)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
