// The texts of the exam profiles: one simulated contact or one plain text of
// 3 minutes (at 5, 20 and 40 words per minute, 6 characters a word); and
// "Passer l'examen…" in the program, from the entry to the first part's
// sound started, the mock exam and the Swiss profile side by side.

#include "exercises/examprofile.h"
#include "exercises/qsotext.h"
#include "exercises/randomsource.h"
#include "ui/correction/exammode.h"
#include "ui/correction/examwindow.h"

#include "support/benchmain.h"
#include "support/bigfolder.h"
#include "support/program.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace exercises;

const QString& swissCharacters()
{
    static const QString set = findProfile(builtInProfiles(), QStringLiteral("suisse-hb9aw"))->characters;
    return set;
}

void BM_SimulatedQso(benchmark::State& state)
{
    RandomSource random;
    const int target = int(state.range(0));
    qsizetype length = 0;
    for (auto _ : state) {
        const SimulatedQso qso = simulatedQso(random, target, swissCharacters());
        length = qso.text.size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
}
BENCHMARK(BM_SimulatedQso)->Arg(90)->Arg(360)->Arg(720)->Unit(benchmark::kMicrosecond);

void BM_PlainText(benchmark::State& state)
{
    RandomSource random;
    const QString set = findProfile(builtInProfiles(), QStringLiteral("canada-rac"))->characters;
    const int target = int(state.range(0));
    qsizetype length = 0;
    for (auto _ : state) {
        const QString text = plainText(random, target, set);
        length = text.size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
}
BENCHMARK(BM_PlainText)->Arg(90)->Arg(360)->Arg(720)->Unit(benchmark::kMicrosecond);

BigProgramFolder& folder()
{
    static BigProgramFolder f(3784, 7);
    static const bool shipped = [] {
        const QString target = QDir(f.paths.AppFolder).filePath(QStringLiteral("db/profils.json"));
        QFile::remove(target);
        return QFile::copy(QStringLiteral(TAVELIN_APPDIR "/db/profils.json"), target);
    }();
    if (!shipped)
        qFatal("no shipped profile file");
    return f;
}

// Arg 0: the default profile (the mock exam, at the settings' speed); 1: the
// Swiss profile at 20 words per minute.
void BM_ExamEntryToFirstSound(benchmark::State& state)
{
    Program p(folder());
    p.waitUntilFilled();
    ExamMode& exam = *p.handlers.exam;
    const bool swiss = state.range(0) == 1;
    for (auto _ : state) {
        exam.examEntry->trigger();
        ExamWindow& w = *exam.examWindow();
        if (swiss) {
            w.profileBox->setCurrentIndex(w.profileBox->findText(
                findProfile(exam.profiles(), QStringLiteral("suisse-hb9aw"))->name));
            w.speedBox->setCurrentIndex(w.speedBox->findText(QStringLiteral("20 mots par minute")));
        }
        w.trialCheck->setChecked(false);
        w.startButton->click();
        // The countdown's seconds, without waiting for them.
        for (int s = 0; s < ExamMode::kCountdownSeconds; ++s)
            exam.countdownTick();
        benchmark::DoNotOptimize(exam.currentStep());
        state.PauseTiming();
        if (!exam.running() || exam.currentStep() != 0)
            state.SkipWithError("the exam did not start its first part");
        exam.abandon();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExamEntryToFirstSound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
