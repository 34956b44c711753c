// Word tools: import of 100 000 words with both clean-ups into a 300 000-word
// table, and export of a 300 000-word view, each beside the sqlite3 tool doing
// the same work on the same rows (whole process, in turns).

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
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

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
QStringList importLines()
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
    return lines;
}

// The base rows for the sqlite3 tool, which does not know the program's
// collation: the same table and index with SQLite's own NOCASE.
const QString& peerDatabase()
{
    static const QString path = [] {
        const QString p = folder().filePath("peer.db");
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(p).constData(), &h);
        const QByteArray sql = "pragma journal_mode=wal;"
                               "create table mot (mot TEXT COLLATE NOCASE);"
                               "create index mot_idx on mot (mot, mot COLLATE BINARY);"
                               "attach '" +
                               QFile::encodeName(baseDatabase()) +
                               "' as b;"
                               "insert into mot (rowid, mot) select rowid, mot from b.mot order by rowid;";
        char* message = nullptr;
        if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK)
            qFatal("peer database: %s", message);
        sqlite3_close(h);
        return p;
    }();
    return path;
}

QString sqlText(const QString& word)
{
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

constexpr char kPeerOrder[] = "select mot from mot order by mot, mot collate binary;\n";

// The import as the sqlite3 tool does it: the backup, then in one
// transaction with a large cache the deletes of the blank and repeated rows
// and the inserts of the new words. Counts the statements.
QByteArray peerImportScript(const QStringList& lines, int* deletes, int* inserts)
{
    QByteArray script = "pragma synchronous=normal;\npragma cache_size=-131072;\n"
                        ".once backup.txt\n";
    script += kPeerOrder;
    script += "begin;\n";
    Database db;
    db.open(baseDatabase(), nullptr);
    QSqlQuery q(db.connection());
    q.exec("select rowid, mot from mot");
    QSet<QString> seen;
    QByteArrayList rowids;
    while (q.next()) {
        const QString w = q.value(1).toString();
        if (w.trimmed().isEmpty() || seen.contains(w))
            rowids << QByteArray::number(q.value(0).toLongLong());
        else
            seen.insert(w);
    }
    script += "delete from mot where rowid in (" + rowids.join(',') + ");\n";
    // Added in order, as the program adds them.
    QByteArrayList added;
    for (const QString& w : lines) {
        if (w.trimmed().isEmpty() || seen.contains(w))
            continue;
        seen.insert(w);
        added << w.toUtf8();
    }
    std::sort(added.begin(), added.end());
    for (const QByteArray& w : added)
        script += "insert into mot (mot) values (" + sqlText(QString::fromUtf8(w)).toUtf8() + ");\n";
    *deletes = int(rowids.size());
    *inserts = int(added.size());
    script += "commit;\n";
    return script;
}

// Seconds of the sqlite3 tool on a database, with stdin from a file when one
// is given; negative when it failed.
double runSqlite3(const QString& database, const QStringList& args, const QString& input = {})
{
    QProcess p;
    p.setWorkingDirectory(QFileInfo(database).path());
    p.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("sqlite3"), QStringList{database} + args);
    p.waitForFinished(60000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? seconds : -1;
}

// The program's time and the sqlite3 tool's, iteration by iteration.
struct PairedTimes
{
    double program = 0, peer = 0;

    bool add(benchmark::State& state, double programSeconds, double peerSeconds)
    {
        if (peerSeconds < 0) {
            state.SkipWithError("sqlite3 failed");
            return false;
        }
        program += programSeconds;
        peer += peerSeconds;
        state.SetIterationTime(programSeconds);
        return true;
    }
    void report(benchmark::State& state) const
    {
        state.counters["sqlite3_ms"] = peer / double(state.iterations()) * 1000;
        state.counters["ratio"] = program / peer;
    }
};

void copyDatabase(const QString& from, const QString& to)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(to + suffix);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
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
// adding its words, both clean-ups; then the sqlite3 tool's same work.
void BM_ImportWithCleanups(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    Workspace w("import");
    const QStringList lines = importLines();
    {
        QFile f(w.context.importFile);
        f.open(QIODevice::WriteOnly);
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    int deletes = 0, inserts = 0;
    const QString script = w.dir + "/peer.sql";
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(peerImportScript(lines, &deletes, &inserts));
    }
    const QString peerCopy = w.dir + "/peer.db";
    PairedTimes times;
    for (auto _ : state) {
        w.reset();
        copyDatabase(peerDatabase(), peerCopy);
        QElapsedTimer clock;
        clock.start();
        importWords(w.context, "mot");
        const double t = clock.nsecsElapsed() / 1e9;
        if (!times.add(state, t, runSqlite3(peerCopy, {}, script)))
            return;
    }
    state.counters["rows after"] = w.view.recordCount();
    state.counters["peer deletes"] = deletes;
    state.counters["peer inserts"] = inserts;
    times.report(state);
}
BENCHMARK(BM_ImportWithCleanups)->Unit(benchmark::kMillisecond)->UseManualTime();

// exportmot on a view already read (the main window refreshes it on
// activation), or on a database another connection has just changed, so that
// the export's refresh runs the query again; then the sqlite3 tool writing
// the same ordered words to a file.
void exportView(benchmark::State& state, bool changedBefore)
{
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    Workspace w(changedBefore ? "export-changed" : "export");
    w.reset();
    Database other;
    other.open(w.databaseFile, nullptr);
    other.execute("create table ajouts (mot TEXT)", nullptr);
    const QString peerCopy = w.dir + "/peer.db";
    copyDatabase(peerDatabase(), peerCopy);
    const QStringList peerArgs = {".once peer-export.txt", kPeerOrder};
    PairedTimes times;
    for (auto _ : state) {
        if (changedBefore)
            other.execute("insert into ajouts (mot) values ('x')", nullptr);
        QElapsedTimer clock;
        clock.start();
        const worddb::ExportResult r = exportCurrentView(w.context, "mot");
        const double t = clock.nsecsElapsed() / 1e9;
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        if (!times.add(state, t, runSqlite3(peerCopy, peerArgs)))
            return;
    }
    state.counters["rows"] = w.view.recordCount();
    times.report(state);
}

void BM_ExportView(benchmark::State& state)
{
    exportView(state, false);
}
BENCHMARK(BM_ExportView)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ExportViewQueryRunAgain(benchmark::State& state)
{
    exportView(state, true);
}
BENCHMARK(BM_ExportViewQueryRunAgain)->Unit(benchmark::kMillisecond)->UseManualTime();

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
