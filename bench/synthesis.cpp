// The sound build of a full mock exam (with and without shaped keying and
// noise), beside Debian's ebook2cw on the same text, and the time from a play command to the first
// samples handed to the sound server.
#include "engine/synthesis.h"
#include "engine/io/audiodevice.h"
#include "engine/codetable.h"
#include "engine/morsetiming.h"

#include "support/mockexam.h"
#include "support/shippedtable.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

SoundRequest examRequest(const QString& soundFile)
{
    SoundRequest r;
    r.exerciseText = mockExam();
    r.debfin = true;
    r.timing = *calcConfig(TimingInputs(), shippedCodeTable()).timing;
    r.soundFile = soundFile;
    r.textCopyFile = soundFile.left(soundFile.size() - 3) + "txt";
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Tavelin's own time for the exam, in seconds, measured once per run so that
// ebook2cw's times can be given as ratios to it.
double tavelinSeconds()
{
    static const double s = [] {
        QTemporaryDir dir;
        const SoundRequest r = examRequest(dir.filePath("test.wav"));
        std::vector<double> times;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer clock;
            clock.start();
            buildSound(r, shippedCodeTable());
            times.push_back(clock.nsecsElapsed() / 1e9);
        }
        return median(times);
    }();
    return s;
}

// The window's sound build: default settings, shaped keying (5 ms edges), and
// shaped keying with band noise at 10 dB.
void BM_SoundBuildMockExam(benchmark::State& state, double edgeMs, std::optional<double> snrDb)
{
    QTemporaryDir dir;
    SoundRequest r = examRequest(dir.filePath("test.wav"));
    r.edgeMs = edgeMs;
    r.snrDb = snrDb;
    qint64 bytes = 0;
    for (auto _ : state) {
        const SoundResult res = buildSound(r, shippedCodeTable());
        bytes = res.dataLength;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["sound_s"] = double(bytes) / 8000;
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK_CAPTURE(BM_SoundBuildMockExam, defaults, 0.0, std::nullopt)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundBuildMockExam, edges_5ms, 5.0, std::nullopt)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundBuildMockExam, edges_5ms_noise_10dB, 5.0, 10.0)
    ->Unit(benchmark::kMillisecond);

// ebook2cw on the same text at the same speed and pitch, 8000 samples per
// second: -X synthesises without encoding, -O also writes OGG.
void BM_Ebook2cw(benchmark::State& state, const char* mode)
{
    const QString program = QStandardPaths::findExecutable("ebook2cw");
    if (program.isEmpty()) {
        state.SkipWithError("ebook2cw is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString input = dir.filePath("exam.txt");
    {
        QFile f(input);
        f.open(QIODevice::WriteOnly);
        f.write(mockExam().toUpper().toLatin1());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path()); // its first run writes a configuration there
    const QStringList args = {
        mode, "-w", "12", "-f", "700", "-s", "8000", "-o", dir.filePath("out"), input};
    double total = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        QElapsedTimer clock;
        clock.start();
        p.start(program, args);
        p.waitForFinished(60000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("ebook2cw failed");
            return;
        }
    }
    state.counters["tavelin_ms"] = tavelinSeconds() * 1000;
    // How many times Tavelin's build of the same exam.
    state.counters["ratio"] = total / double(state.iterations()) / tavelinSeconds();
}
BENCHMARK_CAPTURE(BM_Ebook2cw, synthesis_X, "-X")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ebook2cw, ogg_O, "-O")->UseManualTime()->Unit(benchmark::kMillisecond);

// From the play command to the first samples handed to the sound server, the
// device opened beforehand as the program keeps it.
void BM_PlayToFirstSample(benchmark::State& state)
{
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("no sound server");
        return;
    }
    QTemporaryDir dir;
    SoundRequest r = examRequest(dir.filePath("test.wav"));
    r.volume = 0; // nothing to hear
    buildSound(r, shippedCodeTable());
    AudioWaveDevice dev;
    dev.setFileName(r.soundFile);
    dev.open();
    bool handed = false;
    QObject::connect(&dev, &AudioWaveDevice::samplesHandedOver, [&handed] { handed = true; });
    for (auto _ : state) {
        handed = false;
        QElapsedTimer clock;
        clock.start();
        dev.play();
        while (!handed && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        dev.stop();
        dev.rewind();
        state.ResumeTiming();
        if (!handed) {
            state.SkipWithError("no samples reached the sound server");
            return;
        }
    }
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
