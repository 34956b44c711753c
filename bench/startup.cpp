// Start-up of the main window on a table `mot` of the shipped table's size
// and of 1 000 000 words, side by side: from making the window to its first
// paint, its welcome sound prepared, as the program's entry does it (the
// view is then filled from the event loop); to the view filled and its count
// in the banner; and the resident memory once the view is filled.
// Beside the start-up, a bare Qt window of the same size and about as many
// controls (menus, a text box, a list, 100 buttons and boxes), to its first
// paint, in turns with the program's, for the ratio.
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
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

struct PaintSeen : QObject
{
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
};

// A plain window of that size: eight menus of ten entries, a text box, a
// list, and 100 buttons, lists and boxes; made, shown and painted once.
std::unique_ptr<QMainWindow> bareWindow(const QSize& size)
{
    auto w = std::make_unique<QMainWindow>();
    for (int m = 0; m < 8; ++m) {
        QMenu* menu = w->menuBar()->addMenu(QStringLiteral("Menu &%1").arg(m));
        for (int a = 0; a < 10; ++a)
            menu->addAction(QStringLiteral("Entrée %1").arg(a));
    }
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->addWidget(new QPlainTextEdit(QStringLiteral("73 de F5QZX")));
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois")});
    column->addWidget(list);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 100; ++i) {
        QWidget* control = nullptr;
        if (i % 3 == 0)
            control = new QPushButton(QStringLiteral("B%1").arg(i));
        else if (i % 3 == 1)
            control = new QComboBox;
        else
            control = new QCheckBox(QStringLiteral("C%1").arg(i));
        grid->addWidget(control, i / 10, i % 10);
    }
    column->addLayout(grid);
    w->setCentralWidget(central);
    w->resize(size);
    PaintSeen paint;
    w->installEventFilter(&paint);
    w->show();
    while (!paint.seen)
        QCoreApplication::processEvents();
    w->removeEventFilter(&paint);
    return w;
}

// The program's start-up to its first paint, then the bare window's, in turns.
void BM_StartupBesideBareWindow(benchmark::State& state)
{
    BigProgramFolder& f = folder(kShippedWords);
    QSize size;
    {
        Program p(f);
        size = p.w->size();
    }
    QCoreApplication::processEvents();
    double program = 0, bare = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        auto p = std::make_unique<Program>(f);
        const double t = clock.nsecsElapsed() / 1e9;
        clock.start();
        auto b = bareWindow(size);
        const double plain = clock.nsecsElapsed() / 1e9;
        p.reset();
        b.reset();
        QCoreApplication::processEvents();
        program += t;
        bare += plain;
        state.SetIterationTime(t);
    }
    state.counters["bare_ms"] = bare / double(state.iterations()) * 1000;
    state.counters["ratio"] = program / bare;
}
BENCHMARK(BM_StartupBesideBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
