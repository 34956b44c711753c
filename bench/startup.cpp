// Start-up of the main window on a 300 000-word table `mot`: from making the
// window to the first window shown with its welcome sound prepared, as the
// program's entry does it; and the resident memory once started.

#include "shell/startup.h"
#include "engine/audiodevice.h"
#include "engine/keyingport.h"
#include "engine/settings.h"
#include "exercises/randomsource.h"
#include "shell/dialogs.h"
#include "shell/mainpf.h"
#include "shell/tvglobal.h"
#include "shell/wiring.h"
#include "support/randomwords.h"
#include "support/silent.h"
#include "worddb/database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kWords = 300000;

// A copy of the built program folder whose `mot` holds kWords words, made once.
struct Folder
{
    QTemporaryDir dir;
    ProgramPaths paths;

    Folder()
    {
        for (const char* sub : {"db", "doc", "import", "qrm", "tmp", "wav", "textes"})
            QDir(dir.path()).mkpath(sub);
        paths = ProgramPaths::forFolder(dir.path());
        const QString app = QStringLiteral(TAVELIN_APPDIR);
        for (const QString& f : {QStringLiteral("/db/tvmot.db"), QStringLiteral("/qrm/qrm1.wav"),
                                 QStringLiteral("/qrm/qrm2.wav"), QStringLiteral("/qrm/qrm3.wav"),
                                 QStringLiteral("/doc/tvmenu.htm")})
            QFile::copy(app + f, dir.path() + f);
        QFile::setPermissions(paths.DatabaseFile, QFile::ReadOwner | QFile::WriteOwner);
        Database db;
        QString error;
        if (!db.open(paths.DatabaseFile, &error) || !db.execute("delete from mot", &error))
            qFatal("%s", qPrintable(error));
        fillRandomWords(db, QStringLiteral("mot"), kWords, 5);
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

// The program as its entry builds it, with the real sound devices.
struct Program
{
    SettingsStore store;
    NoDialogs dialogs;
    NoPort port;
    std::unique_ptr<MainPF> w;

    Program() : store(folder().dir.filePath("settings.ini"))
    {
        tvglobal::paths = folder().paths;
        MainServices services;
        services.paths = folder().paths;
        services.store = &store;
        services.dialogs = &dialogs;
        services.random = &programRandom();
        services.portcom = &port;
        services.makeDevice = [](QObject* parent) -> WaveDevice* {
            return new AudioWaveDevice(parent);
        };
        w = std::make_unique<MainPF>(services);
        wireHandlers(*w);
        if (!w->startup->Form_Load())
            qFatal("start-up failed");
        QCoreApplication::processEvents();
    }
};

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
        p = std::make_unique<Program>();
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["rss_before_mb"] = before;
    state.counters["rows"] = kWords;
}
BENCHMARK(BM_ResidentMemoryAfterStartup)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstWindow(benchmark::State& state)
{
    folder();
    for (auto _ : state) {
        auto p = std::make_unique<Program>();
        benchmark::DoNotOptimize(p->w->isVisible());
        state.PauseTiming();
        p.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
