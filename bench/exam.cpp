// "Examen Blanc" end to end on a 300 000-word table `mot`: the switch to the
// unfiltered view, the composition and the sound build.

#include "exercises/exam.h"
#include "ui/engine/settingsform.h"
#include "ui/worddb/wordpanel.h"
#include "ui/exercises/exercisehandlers.h"
#include "exercises/options.h"
#include "exercises/progression.h"
#include "exercises/randomsource.h"

#include "engine/codetable.h"
#include "engine/keyingport.h"
#include "engine/morsetiming.h"
#include "engine/settingsstore.h"
#include "engine/settingtable.h"
#include "engine/synthesis.h"
#include "engine/wavedevice.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "worddb/boundview.h"
#include "support/bigfolder.h"
#include "support/silent.h"
#include "worddb/reftable.h"
#include "ui/worddb/wordtables.h"
#include "ui/engine/playback.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWords = 300000;

// A player that only remembers its file name and otherwise reports itself closed, idle and empty.
// Playback's calls cost next to nothing and need no sound hardware, so the measure is left with
// the work of making the exam.
class QuietDevice : public WaveDevice
{
public:
    using WaveDevice::WaveDevice;
    void setFileName(const QString& f) override { file = f; }
    QString fileName() const override { return file; }
    void open() override {}
    void close() override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    void rewind() override {}
    bool isOpen() const override { return false; }
    bool isPlaying() const override { return false; }
    qint64 position() const override { return 0; }
    qint64 length() const override { return 0; }
    QString file;
};

// Made on the first call and shared by both benchmarks, so the big table is built once per run.
BigProgramFolder& folder()
{
    static BigProgramFolder f(kWords, 11);
    return f;
}

// The main window with the exercise and word-table handlers, as the program
// wires them, on the big table.
struct Program
{
    // The services are declared before w, and so destroyed after it: the window is given raw
    // pointers to store, dialogs, random and port.
    SettingsStore store;
    NoDialogs dialogs;
    NoPort port;
    RandomSource random;
    std::unique_ptr<MainPF> w;
    // Not freed here; a plain pointer to a handler built on *w.
    ExerciseHandlers* h = nullptr;
    CodeTable codes;

    // Opening the store calls folder(), so the folder exists before the body uses its paths. The
    // body then follows the order the later steps rely on: window, settings form, handlers, lists
    // and database, code table, exam settings, and playback last.
    Program() : store(folder().dir.filePath("settings.ini"))
    {
        MainServices services;
        services.paths = folder().paths;
        services.store = &store;
        services.dialogs = &dialogs;
        services.random = &random;
        services.portcom = &port;
        services.makeDevice = [](QObject* parent) -> WaveDevice* {
            return new QuietDevice(parent);
        };
        w = std::make_unique<MainPF>(services);
        ui::SettingsForm::addTo(*w);
        w->actions.tables = new WordTables(*w);
        h = new ExerciseHandlers(*w);
        w->nbgroup->addItems(exercises::countChoices());
        w->nbgroup->setEditText("36");
        w->PROGRESS->addItems(exercises::progressionEntries());
        w->wordPanel->addFilters({"mot like '*'"});
        w->wordPanel->addTables({"mot"});
        w->currentView->setDatabase(folder().paths.DatabaseFile);
        QString error;
        const auto rows = readRefRows(folder().paths.DatabaseFile, &error);
        // Without the code table there is nothing meaningful to time, so the run aborts with the
        // reader's message.
        if (!rows)
            qFatal("%s", qPrintable(error));
        codes = CodeTable(*rows);
        // The exam settings, as the settings panel's preset writes them.
        w->codeTable = std::make_unique<CodeTable>(codes);
        // The preset is a list of key and UTF-8 value pairs, put in one by one through the
        // window's own setter.
        for (const auto& [key, value] : settings::kExamPreset)
            w->showSetting(key, QString::fromUtf8(value));
        w->debfin->setChecked(true);
        auto* playback = new Playback(*w);
        w->actions.sound = playback;
        // Comes last, once the code table and the exam settings are in place.
        playback->calcConfig();
    }
};

// Made on first use, destroyed in main() while the application still exists.
std::unique_ptr<Program> g_program;

// First called from inside a benchmark, when main() has already made the QApplication that widgets
// require. A run that selects no benchmark never pays for the set-up.
Program& program()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

void BM_ExamenBlanc(benchmark::State& state)
{
    Program& p = program();
    for (auto _ : state) {
        p.h->makeMockExam();
        benchmark::DoNotOptimize(p.w->EXO->text().size());
    }
    // Read after the loop, from the view the last exam used, so the report shows how many rows it
    // covered.
    state.counters["rows"] = p.w->currentView->recordCount();
    // Several minutes of sound show that the build really ran.
    state.counters["sound_s"] = double(QFileInfo(folder().paths.SoundFile).size()) / 8000;
}
BENCHMARK(BM_ExamenBlanc)->Unit(benchmark::kMillisecond);

// The composition alone, on the view already read.
void BM_ExamComposition(benchmark::State& state)
{
    Program& p = program();
    // Run once outside the timed loop, to leave the view switched and read before composition is
    // measured.
    p.h->makeMockExam();
    struct View : exercises::WordSource
    {
        // Refers to the window's own view rather than a copy, so the adapter must not outlive the
        // window.
        BoundView& v;
        explicit View(BoundView& view) : v(view) {}
        int count() override { return v.recordCount(); }
        QString wordAt(int position) override
        {
            // Reading a word moves the shared view's current position, so the time of each seek is
            // part of what is measured.
            v.setAbsolutePosition(position);
            return v.value(QStringLiteral("mot"));
        }
    } view(*p.w->currentView);
    for (auto _ : state) {
        const auto r =
            exercises::composeExam({}, {}, settings::kDefaultProgression, p.random, view);
        benchmark::DoNotOptimize(r.text.size());
    }
}
BENCHMARK(BM_ExamComposition)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, which is when the platform is chosen. A value
    // already in the environment is kept, so the benchmark can still be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The global would otherwise be destroyed after main() returns, when app is gone and its
    // widgets could no longer be deleted properly.
    g_program.reset();
    return 0;
}
