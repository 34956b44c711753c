// The keyboard window and the query builder as the learner uses them: a key
// pressed to the first samples handed to the sound server (the sound of one
// character built on the way), and one preview of the builder on a
// 300 000-word table.

#include "engine/io/audiodevice.h"
#include "ui/window/keyboardwindow.h"
#include "support/program.h"
#include "worddb/boundview.h"
#include "worddb/sqlquote.h"
#include "ui/worddb/querywindow.h"

#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

namespace {

BigProgramFolder& folder(int words)
{
    static std::map<int, std::unique_ptr<BigProgramFolder>> folders;
    auto& f = folders[words];
    if (!f)
        f = std::make_unique<BigProgramFolder>(words, 11);
    return *f;
}

void BM_KeyToFirstSample(benchmark::State& state)
{
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("no sound server");
        return;
    }
    Program p(folder(3784));
    p.w->showSetting("volume", QStringLiteral("1")); // nothing to hear
    p.w->fencla->trigger();
    KeyboardWindow* keyboard = p.handlers.keyboard->window();
    auto* player = static_cast<AudioWaveDevice*>(p.w->playerDevice);
    bool handed = false;
    QObject::connect(player, &AudioWaveDevice::samplesHandedOver, [&handed] { handed = true; });
    const QString letters = QStringLiteral("etianm");
    int n = 0;
    for (auto _ : state) {
        const QString key = letters.mid(n++ % letters.size(), 1);
        handed = false;
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(keyboard, &press);
        while (!handed && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        player->stop();
        p.w->state.playerIdle = true;
        state.ResumeTiming();
        if (!handed) {
            state.SkipWithError("no samples reached the sound server");
            return;
        }
    }
}
BENCHMARK(BM_KeyToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond);

// One click of a clause button and its preview; two strings in turn, so that
// every preview reads the table again. `connector` puts "ET" first, so the
// preview holds two conditions.
void BM_QueryPreview(benchmark::State& state, bool connector)
{
    Program p(folder(300000));
    p.w->fenreq->trigger();
    QueryWindow& fsql = *p.handlers.queryBuilder->window();
    const QStringList strings = {QStringLiteral("ab"), QStringLiteral("er")};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fsql.reset();
        if (fsql.clauseButtons[0]->isEnabled())
            fsql.preview();
        fsql.ch->setText(strings[n++ % 2]);
        QPushButton* clause = fsql.clauseButtons[6]; // "Contenant la chaine"
        if (connector) {
            clause->click();
            fsql.clauseButtons[0]->click(); // "ET"
            clause = fsql.clauseButtons[2]; // "D' au moins "
        }
        state.ResumeTiming();
        clause->click();
    }
    state.counters["rows"] = p.w->currentView->recordCount();
}
BENCHMARK_CAPTURE(BM_QueryPreview, containing, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QueryPreview, containing_and_length, true)->Unit(benchmark::kMillisecond);

// The same filters through the view alone, side by side: what the preview
// adds to the refresh.
void BM_ViewRefreshAlone(benchmark::State& state)
{
    Program p(folder(300000));
    const QStringList filters = {QStringLiteral("mot  like '*ab*'"), QStringLiteral("mot  like '*er*'")};
    int n = 0;
    for (auto _ : state) {
        p.w->currentView->setRecordSource(
            filteredWordTableQuery(p.w->state.currentTable, filters[n++ % 2]), BoundView::UserFilter);
        p.w->currentView->refresh(nullptr);
    }
}
BENCHMARK(BM_ViewRefreshAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
