// Sending practice: a key closing to the first sidetone samples handed to the
// sound server, and to the sound leaving the stream for the server's mix
// (what was already queued ahead of it added), for the buffer asked of the
// server; and the decoding of a keying at 60 wpm, as a share of one core.

#include "engine/codetable.h"
#include "engine/io/sidetone.h"
#include "sending/session.h"
#include "support/shippedtable.h"
#include "sending/synthetickeying.h" // tests/sending

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

double centile(std::vector<double> values, double c)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, std::size_t(c * double(values.size() - 1) + 0.5));
    return values[at];
}

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// state.range(0): the buffer asked of the server in ms (0: the server's choice).
void BM_KeyToSidetone(benchmark::State& state)
{
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("no sound server");
        return;
    }
    engine::Sidetone sidetone;
    sidetone.setBufferMs(int(state.range(0)));
    sidetone.setTone(700, 1); // nothing to hear
    QString error;
    if (!sidetone.open(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    waitMs(300); // the stream running
    double delay = -1, ahead = 0;
    QObject::connect(&sidetone, &engine::KeySound::toneHandedOver, [&](double d, double a) {
        delay = d;
        ahead = a;
    });
    std::vector<double> handed, toMix;
    for (auto _ : state) {
        delay = -1;
        sidetone.setKey(true);
        QElapsedTimer t;
        t.start();
        while (delay < 0 && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (delay < 0) {
            state.SkipWithError("no samples reached the sound server");
            return;
        }
        state.SetIterationTime(delay / 1000);
        handed.push_back(delay);
        toMix.push_back(delay + ahead);
        state.PauseTiming();
        sidetone.setKey(false);
        waitMs(15);
        state.ResumeTiming();
    }
    state.counters["handed_median_ms"] = centile(handed, 0.5);
    state.counters["to_mix_median_ms"] = centile(toMix, 0.5);
    state.counters["to_mix_p95_ms"] = centile(toMix, 0.95);
    state.counters["buffer_given_ms"] = sidetone.bufferMs();
}
BENCHMARK(BM_KeyToSidetone)->Arg(20)->Arg(30)->Arg(10)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// A minute of keying at 60 wpm (a dot of 20 ms), decoded as the window
// decodes it: each edge, and each moment the attempt asks to be woken.
void BM_DecodeSixtyWpm(benchmark::State& state)
{
    const CodeTable& table = shippedCodeTable();
    QString text;
    while (text.size() < 300)
        text += QStringLiteral("le vent du nord souffle sur la cote cq de f5abc 599 ");
    const sending::KeyEdges edges = synthetic::keyText(text, table, {20, 3, 0.1, 5});
    const double keyedMs = edges.last().atMs;
    double cpuNs = 0;
    for (auto _ : state) {
        timespec a{}, b{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        sending::SendingSession session(table);
        for (const sending::KeyEdge& e : edges) {
            while (const std::optional<double> next = session.nextEventMs()) {
                if (*next > e.atMs)
                    break;
                session.advance(*next);
            }
            session.setLine(sending::KeyLine::Straight, e.down, e.atMs);
        }
        session.finish(keyedMs + 2000);
        benchmark::DoNotOptimize(session.text());
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        cpuNs += (b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec);
    }
    // The share of one core that keeping up with the keying takes.
    state.counters["core_percent"] = cpuNs / double(state.iterations()) / (keyedMs * 1e6) * 100;
    state.counters["keyed_s"] = keyedMs / 1000;
}
BENCHMARK(BM_DecodeSixtyWpm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
