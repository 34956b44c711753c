// Word database: view refresh, filters and random moves over 300 000 words.

#include "worddb/boundview.h"
#include "support/randomwords.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kWords = 300000;

// A database with kWords random words in table `mot`, made once.
const QString& wordDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("tvmot.db");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.close();
        Database db;
        QString error;
        if (!db.open(p, &error) || !db.createWordTable("mot", &error) ||
            !db.createWordTable("ajouts", &error))
            qFatal("%s", qPrintable(error));
        fillRandomWords(db, QStringLiteral("mot"), kWords, 7);
        return p;
    }();
    return path;
}

// Each refresh runs the query again: another connection changes the database
// between two refreshes (outside the timing).
void refresh(benchmark::State& state, const QString& source, BoundView::SourceTrust trust)
{
    BoundView view;
    view.setDatabase(wordDatabase());
    view.setRecordSource(source, trust);
    Database other;
    other.open(wordDatabase(), nullptr);
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        other.execute("insert into ajouts (mot) values ('x')", nullptr);
        state.ResumeTiming();
        if (!view.refresh(&error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        benchmark::DoNotOptimize(view.recordCount());
    }
    state.counters["rows"] = view.recordCount();
}

void BM_RefreshUnfiltered(benchmark::State& state)
{
    refresh(state, wordTableQuery("mot"), BoundView::Program);
}
BENCHMARK(BM_RefreshUnfiltered)->Unit(benchmark::kMillisecond);

void BM_RefreshLikeInside(benchmark::State& state)
{
    refresh(state, filteredWordTableQuery("mot", "mot like '*ab*'"), BoundView::UserFilter);
}
BENCHMARK(BM_RefreshLikeInside)->Unit(benchmark::kMillisecond);

void BM_RefreshLenAtLeast5(benchmark::State& state)
{
    refresh(state, filteredWordTableQuery("mot", "len(mot) >= 5"), BoundView::UserFilter);
}
BENCHMARK(BM_RefreshLenAtLeast5)->Unit(benchmark::kMillisecond);

// The refresh on each activation of the main window, nothing having changed.
void BM_RefreshUnchanged(benchmark::State& state)
{
    BoundView view;
    view.setDatabase(wordDatabase());
    view.setRecordSource(wordTableQuery("mot"));
    view.refresh();
    for (auto _ : state) {
        view.refresh();
        benchmark::DoNotOptimize(view.recordCount());
    }
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond);

// One word drawn: a random absolute move and the read of `mot`.
void BM_RandomMoveAndRead(benchmark::State& state)
{
    BoundView view;
    view.setDatabase(wordDatabase());
    view.setRecordSource(wordTableQuery("mot"));
    view.refresh();
    std::mt19937 rng(3);
    const int n = view.recordCount();
    for (auto _ : state) {
        view.setAbsolutePosition(int(rng() % unsigned(n)));
        benchmark::DoNotOptimize(view.value("mot"));
    }
}
BENCHMARK(BM_RandomMoveAndRead)->Unit(benchmark::kMicrosecond);

// One word added as the import adds it, each in its own transaction or
// grouped in one.
void BM_AddNew(benchmark::State& state)
{
    BoundView view;
    view.setDatabase(wordDatabase());
    view.setRecordSource(wordTableQuery("ajouts"));
    view.refresh();
    const bool grouped = state.range(0) != 0;
    if (grouped)
        view.beginChanges();
    int i = 0;
    for (auto _ : state)
        view.addNew(QStringLiteral("mot%1").arg(i++));
    if (grouped)
        view.endChanges();
}
BENCHMARK(BM_AddNew)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    wordDatabase();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
