// Word tools: import of 100 000 words with both clean-ups into a 300 000-word
// table, and export of a 300 000-word view.

#include "ui/common/dialogs.h"
#include "support/randomwords.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"
#include "worddb/wordexport.h"
#include "worddb/wordimport.h"
#include "worddb/wordtoolscontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kTableWords = 300000;
constexpr int kImportLines = 100000;

class QuietDialogs : public Dialogs
{
public:
    void message(const QString&, const QString&) override {}
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
    bool question(const QString&, const QString&) override { return false; }
    std::optional<QString> openFile(const QString&, const QString&) override
    {
        return std::nullopt;
    }
};

class QuietHost : public WordToolsHost
{
public:
    void reloadTables() override {}
    void chooseTable(const QString&) override {}
    void showUnfilteredTable(const QString&) override {}
    void openGrid() override {}
    void setViewCaption(const QString&) override {}
    void showBanner() override {}
    void progress(const QString&, qint64, qint64) override {}
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The 300 000-word database, made once and left closed.
const QString& baseDatabase()
{
    static const QString path = [] {
        const QString p = folder().filePath("base.db");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.close();
        Database db;
        QString error;
        if (!db.open(p, &error) || !db.createWordTable("mot", &error))
            qFatal("%s", qPrintable(error));
        fillRandomWords(db, QStringLiteral("mot"), kTableWords, 7);
        return p;
    }();
    return path;
}

// 100 000 lines: 40 000 words the table holds, 50 000 new ones, 5 000 of
// those again and 5 000 lines of blanks, shuffled.
QByteArray importFile()
{
    QStringList lines;
    {
        Database db;
        db.open(baseDatabase(), nullptr);
        QSqlQuery q(db.connection());
        q.exec("select mot from mot limit 40000");
        while (q.next())
            lines << q.value(0).toString();
    }
    QTemporaryDir scratch;
    const QString p = scratch.filePath("new.db");
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.close();
    {
        Database db;
        db.open(p, nullptr);
        db.createWordTable("mot", nullptr);
        fillRandomWords(db, QStringLiteral("mot"), 50000, 11);
        QSqlQuery q(db.connection());
        q.exec("select mot from mot");
        while (q.next())
            lines << q.value(0).toString();
    }
    lines += lines.mid(40000, 5000);
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("  ");
    std::mt19937 rng(3);
    std::shuffle(lines.begin(), lines.end(), rng);
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

// A fresh copy of the base database with the view open on table mot.
struct Workspace
{
    explicit Workspace(const QString& name)
        : dir(folder().filePath(name)), databaseFile(dir + "/tvmot.db")
    {
        QDir().mkpath(dir + "/import");
    }

    void reset()
    {
        view.close();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(databaseFile + suffix);
        QFile::copy(baseDatabase(), databaseFile);
        view.setDatabase(databaseFile);
        view.setRecordSource(wordTableQuery("mot"));
        if (!view.refresh())
            qFatal("refresh failed");
    }

    QString dir, databaseFile;
    BoundView view;
    QuietDialogs dialogs;
    QuietHost host;
    WordToolsContext context{
        view, dialogs, host, databaseFile, dir + "/import/", dir + "/import/mot.txt", [] {
            return QDateTime(QDate(2024, 2, 17), QTime(14, 30, 52));
        }};
};

// The whole menu command: backup of the 300 000 words, reading the file,
// adding its words, both clean-ups.
void BM_ImportWithCleanups(benchmark::State& state)
{
    Workspace w("import");
    {
        QFile f(w.context.importFile);
        f.open(QIODevice::WriteOnly);
        f.write(importFile());
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
        importWords(w.context, "mot");
        state.PauseTiming();
        state.counters["rows after"] = w.view.recordCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportWithCleanups)->Unit(benchmark::kMillisecond)->UseRealTime();

// exportmot on a view already read (the main window refreshes it on
// activation), or on a database another connection has just changed, so that
// the export's refresh runs the query again.
void exportView(benchmark::State& state, bool changedBefore)
{
    Workspace w(changedBefore ? "export-changed" : "export");
    w.reset();
    Database other;
    other.open(w.databaseFile, nullptr);
    other.execute("create table ajouts (mot TEXT)", nullptr);
    for (auto _ : state) {
        if (changedBefore) {
            state.PauseTiming();
            other.execute("insert into ajouts (mot) values ('x')", nullptr);
            state.ResumeTiming();
        }
        const ExportResult r = exportCurrentView(w.context, "mot");
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.error));
            break;
        }
    }
    state.counters["rows"] = w.view.recordCount();
}

void BM_ExportView(benchmark::State& state)
{
    exportView(state, false);
}
BENCHMARK(BM_ExportView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportViewQueryRunAgain(benchmark::State& state)
{
    exportView(state, true);
}
BENCHMARK(BM_ExportViewQueryRunAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    baseDatabase();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
