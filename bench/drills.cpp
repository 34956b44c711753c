// Instant recognition as the learner meets it: a right key pressed after the
// character's end, to the first samples of the next character handed to the
// sound server, with that character's sound built on the way (its cached
// file removed before each key). The median and the 95th centile are given
// as counters.

#include "engine/io/audiodevice.h"
#include "exercises/recognitionrun.h"
#include "support/program.h"
#include "ui/exercises/drills.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMediaDevices>

#include "support/benchmain.h"

#include <algorithm>

namespace {

// Works through the real window: each pass waits for the run to expect an answer, empties the
// cache, sends one key event and pumps events until the device signals the handover. Only that
// last stretch is reported, through SetIterationTime.
void BM_RecognitionKeyToNextSound(benchmark::State& state)
{
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("no sound server");
        return;
    }
    // Static, so that repeated calls by the benchmark library share one folder while each gets a
    // fresh Program.
    static BigProgramFolder folder(3784, 11);
    Program p(folder);
    p.w->showSetting("volume", QStringLiteral("1")); // nothing to hear
    qobject_cast<QAction*>(p.w->control("reconnaissance"))->trigger();
    ui::Drills& drills = *p.handlers.drills;
    QWidget* window = drills.recognitionWindow();
    // The cast is unchecked: drillPlayer must really be an AudioWaveDevice.
    auto* device = static_cast<AudioWaveDevice*>(p.w->drillPlayer);
    bool handed = false;
    QObject::connect(device, &AudioWaveDevice::samplesHandedOver, [&handed] { handed = true; });
    QDir cache(QDir(p.w->paths.AppFolder).filePath(QStringLiteral("tmp/exercices")));
    std::vector<double> times;
    // Pumps the event loop instead of sleeping, so that queued work can advance on this thread.
    // The condition is tested once more at the end, so success on the last pass still counts.
    auto waitFor = [](const auto& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return done();
    };
    for (auto _ : state) {
        state.PauseTiming();
        // Fetched on every pass, because a new run may have been started at the end of the
        // previous one.
        const exercises::RecognitionRun* run = drills.recognitionRun();
        const bool waiting = waitFor(
            [run] { return run->state() == exercises::RecognitionRun::State::Waiting; }, 5000);
        if (!waiting) {
            state.SkipWithError("the character never ended");
            return;
        }
        for (const QString& f : cache.entryList(QDir::Files))
            cache.remove(f);
        // Cleared just before the key; a handover left from the current character would end the
        // wait at once.
        handed = false;
        const QString key = QString(run->current()).toLower();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(window, &press);
        waitFor([&handed] { return handed; }, 2000);
        const double s = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        times.push_back(s * 1000);
        if (!handed) {
            state.SkipWithError("no samples reached the sound server");
            return;
        }
        // Restarts one answer early, so that the key that would complete a run, with no next
        // character to time, is not pressed.
        if (run->answers().size() >= exercises::kRecognitionRunLength - 1) {
            state.PauseTiming();
            qobject_cast<QAction*>(p.w->control("reconnaissance"))->trigger(); // a new run
            state.ResumeTiming();
        }
    }
    // Sorted so that centiles are plain indexes: with 40 times, the median is index 20 and the
    // 95th centile index 38.
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    }
}
BENCHMARK(BM_RecognitionKeyToNextSound)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
