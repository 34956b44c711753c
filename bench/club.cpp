// The club's history on the test command's throwaway PostgreSQL server
// (TAVELIN_PG_SOCKET): one attempt sent over an open connection; the
// instructor's view read with 200 learners and 100 000 attempts, through the
// server's policies; and the club's start-up with a server that never
// answers, side by side with no club server at all. Without the server the
// first two are skipped.

#include "correction/clubclient.h"
#include "correction/clubschema.h"
#include "correction/clubsender.h"
#include "correction/clubview.h"
#include "ui/correction/clubwindow.h"

#include "engine/settingsstore.h"
#include "support/bigfolder.h"
#include "support/program.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include "support/benchmain.h"
#include "support/pgcluster.h"
#include "support/silentserver.h"

#include <benchmark/benchmark.h>

using namespace correction;

namespace {

constexpr const char* kDatabase = "bench_club";
constexpr int kLearners = 200;
constexpr int kAttempts = 100000;
const QString kPassword = QStringLiteral("banc d'essai");

// The club, made once per run: a learner who sends, an instructor who reads,
// and the filled club.
bool benchClub(QString* why)
{
    static int made = 0; // 1 made, -1 failed
    static QString failure;
    if (made == 0) {
        made = -1;
        failure = QStringLiteral("the club cannot be made");
        if (pgcluster::freshDatabase(QString::fromLatin1(kDatabase))) {
            QSqlDatabase db =
                pgcluster::admin(QString::fromLatin1(kDatabase), QStringLiteral("bench-admin"));
            const QString sent = QStringLiteral("ABCDE FGHIJ KLMNO PQRST UVWXY ").repeated(7);
            failure = upgradeClubSchema(db);
            if (failure.isEmpty())
                failure = addClubMembers(db, "Banc", {"bench_anne"}, {"bench_ida"});
            if (failure.isEmpty() &&
                pgcluster::exec(
                    db,
                    // No foreign-key triggers while filling: the rows are made consistent.
                    {"SET statement_timeout = 0", "SET session_replication_role = replica",
                     "ALTER ROLE bench_anne PASSWORD 'banc d''essai'",
                     "ALTER ROLE bench_ida PASSWORD 'banc d''essai'",
                     QStringLiteral("INSERT INTO tavelin.members SELECT 'eleve' || lpad(g::text, "
                                    "3, '0'), 'Banc' "
                                    "FROM generate_series(1, %1) g")
                         .arg(kLearners),
                     QStringLiteral("INSERT INTO tavelin.attempts (uid, learner, club, taken_at, "
                                    "kind, speed, tone, admitted) "
                                    "SELECT md5(g::text)::uuid, 'eleve' || lpad((g % %1 + "
                                    "1)::text, 3, '0'), 'Banc', "
                                    "timestamptz '2024-01-01' + g * interval '1 minute', "
                                    "CASE WHEN g % 3 = 0 THEN 'examen' ELSE 'groupes' END, 10 + g "
                                    "% 10, 700, g % 4 <> 0 "
                                    "FROM generate_series(1, %2) g")
                         .arg(kLearners)
                         .arg(kAttempts),
                     QStringLiteral("INSERT INTO tavelin.attempt_parts (attempt, part, learner, "
                                    "club, sent, errors, "
                                    "admitted) SELECT uid, p, learner, club, '%1', 3, true FROM "
                                    "tavelin.attempts, "
                                    "generate_series(0, 1) p")
                         .arg(sent),
                     "INSERT INTO tavelin.errors (attempt, part, learner, club, sent, copied) "
                     "SELECT uid, 0, "
                     "learner, club, chr(65 + ((hashtext(uid::text) + k) & 15)), 'E' FROM "
                     "tavelin.attempts, "
                     "generate_series(1, 3) k",
                     "SET session_replication_role = DEFAULT", "ANALYZE"})) {
                made = 1;
                failure.clear();
            } else if (failure.isEmpty()) {
                failure = QStringLiteral("the club cannot be filled");
            }
        }
        pgcluster::close(QStringLiteral("bench-admin"));
    }
    *why = failure;
    return made == 1;
}

// An open connection of `role`, kept for the run.
QString connectionOf(const QString& role, QString* why)
{
    const QString name = QStringLiteral("bench-") + role;
    if (QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen())
        return name;
    ClubSession session;
    const ClubError e = openClub(pgcluster::server(QString::fromLatin1(kDatabase), role, kPassword),
                                 name, &session);
    *why = e.message;
    return e ? QString() : name;
}

bool ready(benchmark::State& state, const QString& role, QString* connection)
{
    if (!pgcluster::available()) {
        state.SkipWithError(
            "no PostgreSQL server: run through scripts/test.sh (TAVELIN_PG_SOCKET)");
        return false;
    }
    QString why;
    if (!benchClub(&why) || (*connection = connectionOf(role, &why)).isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return false;
    }
    return true;
}

// A full exam's attempt: two parts, eight errors.
ClubAttempt examAttempt(int k)
{
    ClubAttempt c;
    c.uid = newAttemptUid();
    c.attempt.user = QStringLiteral("Anne");
    c.attempt.takenAt = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC).addSecs(k);
    c.attempt.kind = QString::fromLatin1(kExamKind);
    c.attempt.speed = 12;
    c.attempt.tone = 700;
    c.attempt.parts = {{QStringLiteral("ABCDE ").repeated(36), 4, true},
                       {QStringLiteral("BONJOUR A TOUS ").repeated(12), 4, true}};
    for (int e = 0; e < 8; ++e)
        c.attempt.errors.append({0, e / 4, QStringLiteral("B"), QStringLiteral("D")});
    return c;
}

void BM_SendOneAttempt(benchmark::State& state)
{
    QString connection;
    if (!ready(state, QStringLiteral("bench_anne"), &connection))
        return;
    ServerLink link(connection);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ClubAttempt c = examAttempt(++k);
        state.ResumeTiming();
        const ClubError e = link.send(c);
        if (e) {
            state.SkipWithError(e.message.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_SendOneAttempt)->Unit(benchmark::kMillisecond);

// What "Corrections → Club…" reads when it opens.
void BM_InstructorViewRead(benchmark::State& state)
{
    QString connection;
    if (!ready(state, QStringLiteral("bench_ida"), &connection))
        return;
    QList<LearnerSummary> rows;
    for (auto _ : state) {
        if (const ClubError e = readClubSummary(connection, &rows)) {
            state.SkipWithError(e.message.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["learners"] = double(rows.size());
}
BENCHMARK(BM_InstructorViewRead)->Unit(benchmark::kMillisecond);

// The same, shown in the window's table.
void BM_InstructorViewOpen(benchmark::State& state)
{
    QString connection;
    if (!ready(state, QStringLiteral("bench_ida"), &connection))
        return;
    ClubWindow window;
    QList<LearnerSummary> rows;
    for (auto _ : state) {
        if (const ClubError e = readClubSummary(connection, &rows)) {
            state.SkipWithError(e.message.toStdString().c_str());
            break;
        }
        window.showSummary(rows);
        benchmark::DoNotOptimize(window.table()->rowCount());
    }
}
BENCHMARK(BM_InstructorViewOpen)->Unit(benchmark::kMillisecond);

// The club's part of the start-up: the queue read and the connection asked
// for, with a server that takes the connection and never answers, against
// no club server.
void clubStartup(benchmark::State& state, bool silentServer)
{
    QTemporaryDir dir;
    SilentServer silent;
    ClubServer server;
    if (silentServer) {
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.port();
        server.database = QStringLiteral("club");
        server.learner = QStringLiteral("anne");
    }
    std::vector<std::unique_ptr<ClubClient>> clients;
    for (auto _ : state) {
        auto client = std::make_unique<ClubClient>(ClubQueue::queuePath(dir.path()));
        client->loadQueue();
        client->setServer(QStringLiteral("Anne"), server);
        state.PauseTiming();
        clients.push_back(std::move(client)); // ended after the run: a silent server holds them
        state.ResumeTiming();
    }
}
void BM_ClubStartupNoServer(benchmark::State& state)
{
    clubStartup(state, false);
}
void BM_ClubStartupSilentServer(benchmark::State& state)
{
    clubStartup(state, true);
}
BENCHMARK(BM_ClubStartupNoServer)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ClubStartupSilentServer)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The whole program's start-up to its first paint, the club started in it:
// a club server that takes the connection and never answers, against none.
void programStartup(benchmark::State& state, bool silentServer)
{
    static SilentServer silent;
    BigProgramFolder folder(3784, 5);
    {
        SettingsStore store(folder.dir.filePath("settings.ini"));
        store.setLastUser(QStringLiteral("Anne"));
        if (silentServer) {
            ClubServer server;
            server.host = QStringLiteral("127.0.0.1");
            server.port = silent.port();
            server.database = QStringLiteral("club");
            server.learner = QStringLiteral("anne");
            server.save(store, QStringLiteral("Anne"));
        }
    }
    // Ended after the run: a silent server holds each club's thread a few seconds.
    std::vector<std::unique_ptr<Program>> programs;
    for (auto _ : state) {
        auto p = std::make_unique<Program>(folder);
        QCoreApplication::processEvents(); // the club's start, queued for the event loop
        benchmark::DoNotOptimize(p->w->isVisible());
        state.PauseTiming();
        p->w->hide();
        programs.push_back(std::move(p));
        state.ResumeTiming();
    }
}
void BM_ProgramStartupNoClub(benchmark::State& state)
{
    programStartup(state, false);
}
void BM_ProgramStartupSilentClub(benchmark::State& state)
{
    programStartup(state, true);
}
BENCHMARK(BM_ProgramStartupNoClub)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ProgramStartupSilentClub)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
