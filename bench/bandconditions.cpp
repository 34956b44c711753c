// The band conditions' cost: the sound build of the mock exam with every
// condition on beside the same build with none, and a six-hour text
// rendered to WAV with every condition on beside the same render with none.
// Each iteration runs both, so that both see the same machine.
#include "engine/bandconditions.h"
#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "engine/soundexport.h"
#include "engine/synthesis.h"

#include "support/mockexam.h"
#include "support/shippedtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Every condition at work: fading, crashes, three stations, and a hand
// sender with spread, weight, a bug's style and chirp.
engine::BandConditions everything()
{
    engine::BandConditions c = *engine::conditionPreset(QStringLiteral("Difficiles"));
    c.sending = {15, 3.5, 1.2, engine::KeyStyle::Bug, 60};
    return c;
}

SoundRequest request(const QString& text, const QString& soundFile)
{
    SoundRequest r;
    r.exerciseText = text;
    r.debfin = true;
    r.timing = *calcConfig(TimingInputs(), shippedCodeTable()).timing;
    r.soundFile = soundFile;
    return r;
}

double seconds(const std::function<bool()>& work)
{
    QElapsedTimer clock;
    clock.start();
    if (!work())
        qFatal("a sound build failed");
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The window's build of the mock exam; the time reported is the one with
// every condition on.
void BM_MockExamEveryCondition(benchmark::State& state)
{
    QTemporaryDir dir;
    const SoundRequest none = request(mockExam(), dir.filePath("test.wav"));
    SoundRequest all = none;
    all.conditions = everything();
    std::vector<double> with, without;
    for (auto _ : state) {
        without.push_back(seconds([&] { return buildSound(none, shippedCodeTable()).ok; }));
        const double t = seconds([&] { return buildSound(all, shippedCodeTable()).ok; });
        with.push_back(t);
        state.SetIterationTime(t);
    }
    state.counters["none_median_ms"] = median(without) * 1000;
    state.counters["every_median_ms"] = median(with) * 1000;
    state.counters["ratio"] = median(with) / median(without);
}
BENCHMARK(BM_MockExamEveryCondition)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each condition alone, to see where the time goes.
engine::BandConditions only(int part)
{
    const engine::BandConditions all = everything();
    engine::BandConditions c;
    c.enabled = true;
    switch (part) {
    case 0:
        c.fading = all.fading;
        break;
    case 1:
        c.crashes = all.crashes;
        break;
    case 2:
        c.stationCount = all.stationCount;
        c.stations = all.stations;
        break;
    case 3:
        c.sending = all.sending;
        break;
    default:
        return all;
    }
    return c;
}

// The mock exam 65 times over, six hours at 12 words per minute, rendered
// to WAV as --render does; the time reported is the one with the
// conditions on.
void BM_SixHours(benchmark::State& state, int part)
{
    QTemporaryDir dir;
    QString text;
    for (int i = 0; i < 65; ++i)
        text += mockExam() + ' ';
    const SoundRequest none = request(text, dir.filePath("six.wav"));
    SoundRequest all = none;
    all.conditions = only(part);
    const SoundFormat wav;
    std::vector<double> with, without;
    qint64 bytes = 0;
    for (auto _ : state) {
        without.push_back(
            seconds([&] { return exportSound(none, shippedCodeTable(), wav).sound.ok; }));
        state.PauseTiming();
        QFile::remove(none.soundFile);
        state.ResumeTiming();
        const double t =
            seconds([&] { return exportSound(all, shippedCodeTable(), wav).sound.ok; });
        state.PauseTiming();
        bytes = QFile(all.soundFile).size();
        QFile::remove(all.soundFile);
        state.ResumeTiming();
        with.push_back(t);
        state.SetIterationTime(t);
    }
    state.counters["sound_h"] = double(bytes) / 8000 / 3600;
    state.counters["none_median_ms"] = median(without) * 1000;
    state.counters["every_median_ms"] = median(with) * 1000;
    state.counters["ratio"] = median(with) / median(without);
}
BENCHMARK_CAPTURE(BM_SixHours, every_condition, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixHours, fading_alone, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixHours, crashes_alone, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixHours, stations_alone, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixHours, sending_alone, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

// `tavelin --render` of the six hours to WAV, whole process against whole
// process: with none, then with every condition on from the command line
// (the preset "Difficiles" and a bug with chirp).
void BM_RenderSixHoursProcess(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        QString text;
        for (int i = 0; i < 65; ++i)
            text += mockExam() + ' ';
        QFile f(dir.filePath("six.txt"));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the text");
        f.write(text.toLatin1());
    }
    const QString program = QStringLiteral(TAVELIN_APPDIR "/tavelin");
    const QStringList base = {"--render", dir.filePath("six.wav"), "--file", dir.filePath("six.txt"),
                              "--appdir", TAVELIN_APPDIR};
    const QStringList every = base + QStringList{"--prereglage", "Difficiles"};
    auto run = [&](const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config")); // default settings
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(program, args);
        p.waitForFinished(300000);
        const double t = clock.nsecsElapsed() / 1e9;
        QFile::remove(dir.filePath("six.wav"));
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? t : -1.0;
    };
    std::vector<double> with, without;
    for (auto _ : state) {
        const double n = run(base), e = run(every);
        if (n < 0 || e < 0) {
            state.SkipWithError("a render failed");
            return;
        }
        without.push_back(n);
        with.push_back(e);
        state.SetIterationTime(e);
    }
    state.counters["none_median_ms"] = median(without) * 1000;
    state.counters["every_median_ms"] = median(with) * 1000;
    state.counters["ratio"] = median(with) / median(without);
}
BENCHMARK(BM_RenderSixHoursProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
