// Word database over 1 000 000 words: view refresh and filters side by side
// with SQLite's own scan of the same rows, random draws, additions, and the
// resident memory of a process holding the view against one holding the
// shipped table.

#include "worddb/boundview.h"
#include "support/randomwords.h"
#include "worddb/database.h"
#include "worddb/jet.h"
#include "worddb/sqlquote.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWords = 1000000;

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

// Another connection changes the database before each timed run (outside the
// timing), so that every refresh reads the rows again.
struct Changer
{
    Database other;
    Changer() { other.open(wordDatabase(), nullptr); }
    void change() { other.execute("insert into ajouts (mot) values ('x')", nullptr); }
};

// SQLite's own scan: the statement stepped to its end on a connection set up
// as the view's, reading the rowid of each row.
qint64 sqliteScan(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr);
    qint64 rows = 0;
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += sqlite3_column_int64(stmt, 0);
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return rows;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The view's refresh and SQLite's scan of the statement the view runs (its
// rowid first, the order completed by the exact spelling), in turns, so that
// both see the same machine; the counters are medians, and the median of the
// ratio of each pair.
void refreshAgainstScan(benchmark::State& state, const QString& source,
                        BoundView::SourceTrust trust)
{
    BoundView view;
    view.setDatabase(wordDatabase());
    view.setRecordSource(source, trust);
    QString error;
    QSqlDatabase db = Database::openConnection(wordDatabase(), &error);
    sqlite3* h = jet::nativeHandle(db);
    const QByteArray statement = sourceWithRowid(jet::withExactTieBreak(source)).toUtf8();
    Changer changer;
    std::vector<double> viewMs, scanMs, ratios;
    QElapsedTimer clock;
    for (auto _ : state) {
        changer.change();
        clock.start();
        if (!view.refresh(&error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        viewMs.push_back(clock.nsecsElapsed() / 1e6);
        changer.change();
        clock.start();
        if (sqliteScan(h, statement) != view.recordCount()) {
            state.SkipWithError("the scan and the view differ");
            break;
        }
        scanMs.push_back(clock.nsecsElapsed() / 1e6);
        ratios.push_back(viewMs.back() / scanMs.back());
    }
    state.counters["rows"] = view.recordCount();
    state.counters["view_ms"] = median(viewMs);
    state.counters["sqlite_ms"] = median(scanMs);
    state.counters["ratio"] = median(ratios);
    Database::closeConnection(db);
}

void BM_RefreshUnfiltered(benchmark::State& state)
{
    refreshAgainstScan(state, wordTableQuery("mot"), BoundView::Program);
}
BENCHMARK(BM_RefreshUnfiltered)->Unit(benchmark::kMillisecond);

void BM_RefreshLenAtLeast5(benchmark::State& state)
{
    refreshAgainstScan(state, filteredWordTableQuery("mot", "len(mot) >= 5"),
                       BoundView::UserFilter);
}
BENCHMARK(BM_RefreshLenAtLeast5)->Unit(benchmark::kMillisecond);

void BM_RefreshLikeInside(benchmark::State& state)
{
    refreshAgainstScan(state, filteredWordTableQuery("mot", "mot like '*ab*'"),
                       BoundView::UserFilter);
}
BENCHMARK(BM_RefreshLikeInside)->Unit(benchmark::kMillisecond);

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

// A line of /proc/self/status, in megabytes.
double statusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}

constexpr char kResidentChild[] = "--resident-child";

// The child: the view of `mot` refreshed, a word drawn, then its resident
// memory printed.
int residentChild(const QString& path)
{
    BoundView view;
    view.setDatabase(path);
    view.setRecordSource(wordTableQuery("mot"));
    if (!view.refresh())
        return 1;
    view.setAbsolutePosition(view.recordCount() / 2);
    const QString word = view.value("mot");
    std::printf("%f %f %d\n", statusMegabytes("VmRSS:"), statusMegabytes("RssFile:"),
                view.recordCount());
    return word.isEmpty() ? 1 : 0;
}

struct Resident
{
    double total = 0;
    double fileBacked = 0; // pages of mapped files: libraries, the database
    int rows = 0;
};

Resident residentOfChild(const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kResidentChild), path});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || out.size() != 3)
        qFatal("the memory child failed");
    return {out[0].toDouble(), out[1].toDouble(), out[2].toInt()};
}

// Whole process against whole process: one holds the shipped table's view,
// the other the 1 000 000-word view.
void BM_ResidentMemory(benchmark::State& state)
{
    // A copy: opening the view turns its journal to WAL.
    QTemporaryDir dir;
    const QString shipped = dir.filePath("tvmot.db");
    QFile::copy(QStringLiteral(TAVELIN_APPDIR "/db/tvmot.db"), shipped);
    QFile::setPermissions(shipped, QFile::ReadOwner | QFile::WriteOwner);
    Resident small, large;
    for (auto _ : state) {
        small = residentOfChild(shipped);
        large = residentOfChild(wordDatabase());
    }
    state.counters["shipped_mb"] = small.total;
    state.counters["shipped_file_mb"] = small.fileBacked;
    state.counters["shipped_rows"] = small.rows;
    state.counters["large_mb"] = large.total;
    state.counters["large_file_mb"] = large.fileBacked;
    state.counters["large_rows"] = large.rows;
    state.counters["extra_mb"] = large.total - small.total;
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kResidentChild) == 0)
        return residentChild(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    wordDatabase();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
