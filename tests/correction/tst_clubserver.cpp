// The club's history on a real PostgreSQL server: the throwaway cluster that
// scripts/test.sh starts. Every case works in a database of its own.

#include "correction/clubclient.h"
#include "correction/clubinitcli.h"
#include "correction/clubschema.h"
#include "correction/clubsender.h"
#include "correction/clubview.h"
#include "correction/history.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/pgcluster.h"

using namespace correction;

// QSKIP returns from the function it is written in, so this has to be a macro used directly in a
// test slot. The do/while wrapper makes it behave as a single statement.
#define PG_REQUIRED()                                                                              \
    do {                                                                                           \
        if (!pgcluster::available())                                                               \
            QSKIP("no PostgreSQL server for the tests: run them through scripts/test.sh, which "   \
                  "starts "                                                                        \
                  "one and sets TAVELIN_PG_SOCKET");                                               \
    } while (false)

namespace {

// Fixed and in UTC, so times read back from the server can be compared exactly whatever the time
// zone of the machine.
const QDateTime kStart(QDate(2024, 3, 1), QTime(18, 30), Qt::UTC);
// The apostrophe is there on purpose. The SQL that sets this password writes it doubled, as
// d''essai, so a change here must be repeated in each ALTER ROLE statement of the tests.
const QString kPassword = QStringLiteral("mot de passe d'essai");

// Builds an attempt under a new id on each call, so two calls with the same arguments are two
// different attempts; a test that needs a duplicate must keep the object. Sending one writes five
// dependent rows: two parts, two errors and one reaction time. Several tests count on these
// numbers.
ClubAttempt attempt(const QString& user, int minutes, bool admitted = true)
{
    ClubAttempt c;
    c.uid = newAttemptUid();
    c.attempt.user = user;
    c.attempt.takenAt = kStart.addSecs(60 * minutes);
    c.attempt.kind = QString::fromLatin1(kExamKind);
    c.attempt.speed = 12;
    c.attempt.tone = 700;
    c.attempt.admitted = admitted;
    c.attempt.parts = {{"BBBBB ÉCOLE", admitted ? 1 : 6, admitted}, {"BONJOUR", 0, true}};
    // Both failed and admitted attempts carry these two errors. The tests of the summary expect
    // "B" alone as the weakest character, so the empty string of the second entry must not be
    // reported.
    c.attempt.errors = {{0, 0, "B", "D"}, {0, 1, "", "Z"}};
    c.reactions = {{"B", 640}};
    return c;
}

// One value from the first row of `sql` on connection `name`, or the error.
QVariant scalar(const QString& name, const QString& sql, QString* error = nullptr)
{
    // The false keeps Qt from opening the connection by itself, so a connection that was closed is
    // not quietly revived by a check.
    QSqlQuery q(QSqlDatabase::database(name, false));
    if (!q.exec(sql) || !q.next()) {
        if (error)
            *error = q.lastError().databaseText();
        return {};
    }
    return q.value(0);
}

} // namespace

// Runs the club's client code against live databases and checks the result, mostly by SQL on a
// separate or privileged connection. A test usually builds its database with club(), then connects
// as a role through openAs() or a ClubClient. Connections are handled by name: the helpers
// register each one in m_open, and cleanup() closes them after every test. Tests with data rows
// build their database once, on the first row, and share it between the rows.
class TestClubServer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers the connection names. Qt keys its connections by name, and adding one under a name
    // in use replaces the older one, so the counter is not reset between tests.
    int m_connections = 0;
    // Names to close in cleanup(), in the order they were opened. After club() the first is the
    // administrator's connection, and some tests rely on that through m_open.first().
    QStringList m_open;

    // A club database with its schema, learners anne and bruno of club "Nord",
    // instructor marc of "Nord" and instructor sud of "Sud", all with kPassword.
    bool club(const QString& database)
    {
        if (!pgcluster::freshDatabase(database))
            return false;
        // Must stay the first connection opened here: newerSchemaRefused() and
        // stuckServerGivesUp() fetch the administrator's connection as m_open.first().
        const QString admin = openAdmin(database);
        QSqlDatabase db = QSqlDatabase::database(admin, false);
        // The schema functions return an error text, so an empty string means success.
        if (!upgradeClubSchema(db).isEmpty())
            return false;
        if (!addClubMembers(db, "Nord", {"srv_anne", "srv_bruno", "srv_l'élève \"Jo\""},
                            {"srv_marc"})
                 .isEmpty() ||
            !addClubMembers(db, "Sud", {}, {"srv_sud"}).isEmpty())
            return false;
        // PostgreSQL roles belong to the whole cluster and not to one database, so the same srv_
        // names serve several tests. The passwords are set for each new club. The names go through
        // quotedIdentifier() because one of them holds an apostrophe, an accent, a space and
        // double quotes.
        QStringList passwords;
        for (const char* role :
             {"srv_anne", "srv_bruno", "srv_l'élève \"Jo\"", "srv_marc", "srv_sud"})
            passwords << QStringLiteral("ALTER ROLE %1 PASSWORD 'mot de passe d''essai'")
                             .arg(quotedIdentifier(QString::fromUtf8(role)));
        return pgcluster::exec(db, passwords);
    }

    // Returns the connection's name, not a handle. Callers look the connection up when they need
    // it, and cleanup() can close it without their help.
    QString openAdmin(const QString& database)
    {
        const QString name = QStringLiteral("admin-%1").arg(++m_connections);
        pgcluster::admin(database, name);
        m_open << name;
        return name;
    }

    // A learner's or instructor's own connection; empty name when refused.
    QString openAs(const QString& database, const QString& role, ClubError* error = nullptr,
                   const QString& password = kPassword)
    {
        const QString name = QStringLiteral("role-%1").arg(++m_connections);
        ClubSession session;
        const ClubError e = openClub(pgcluster::server(database, role, password), name, &session);
        // Registered even when the server refused, so that cleanup() also closes the connection
        // name of a failed attempt.
        m_open << name;
        if (error)
            *error = e;
        // A ClubError tests true when there is an error, which gives the caller an empty name to
        // check.
        return e ? QString() : name;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so without a server the
    // cases are skipped instead of failing.
    void init() { PG_REQUIRED(); }

    // Qt Test calls this after each test, and some tests also call it themselves once their
    // database is built, to drop the setup connections early. Emptying the list makes the second
    // call do nothing.
    void cleanup()
    {
        for (const QString& name : std::as_const(m_open))
            pgcluster::close(name);
        m_open.clear();
    }

    void schemaCreatedThenUpgraded()
    {
        QVERIFY(pgcluster::freshDatabase("club_schema"));
        QSqlDatabase db = QSqlDatabase::database(openAdmin("club_schema"), false);
        QString why;
        // A database without the club's schema reads as version 0, not as an error.
        QCOMPARE(clubSchemaVersion(db, &why), 0);
        // An older program's schema, with an attempt in it.
        QCOMPARE(upgradeClubSchema(db, 1), QString());
        QCOMPARE(clubSchemaVersion(db, &why), 1);
        QCOMPARE(addClubMembers(db, "Nord", {"srv_anne"}, {}), QString());
        QVERIFY(pgcluster::exec(db, {"ALTER ROLE srv_anne PASSWORD 'mot de passe d''essai'"}));
        // The table of reaction times comes with version 2. to_regclass gives NULL for a missing
        // table where naming it directly would raise an error.
        QVERIFY(scalar(db.connectionName(), "SELECT to_regclass('tavelin.reaction_times') IS NULL")
                    .toBool());
        // The role and the password are right here, so the refusal comes from the schema being too
        // old. The message has to name the command that upgrades it.
        ClubError refused;
        QVERIFY(openAs("club_schema", "srv_anne", &refused).isEmpty());
        QCOMPARE(refused.kind, ClubFailure::Refused);
        QVERIFY2(refused.message.contains("tavelin --club-init"), qPrintable(refused.message));
        QVERIFY(pgcluster::exec(
            db, {"INSERT INTO tavelin.attempts (uid, learner, club, taken_at, kind, speed, "
                 "tone, admitted) VALUES (gen_random_uuid(), 'srv_anne', 'Nord', now(), "
                 "'examen', 12, 700, true)"}));
        // The upgrade keeps the rows, and a second run changes nothing.
        QCOMPARE(upgradeClubSchema(db), QString());
        QCOMPARE(clubSchemaVersion(db, &why), kClubSchemaVersion);
        QCOMPARE(upgradeClubSchema(db), QString());
        // One row is kept per version applied. A count equal to the current version shows that the
        // second run did not record its steps again.
        QCOMPARE(scalar(db.connectionName(), "SELECT count(*) FROM tavelin.versions").toInt(),
                 kClubSchemaVersion);
        QCOMPARE(scalar(db.connectionName(), "SELECT count(*) FROM tavelin.attempts").toInt(), 1);
        // The learner refused at version 1 now gets in, and a full attempt goes through, including
        // the reaction time that needs the new table.
        const QString anne = openAs("club_schema", "srv_anne");
        QVERIFY(!anne.isEmpty());
        ServerLink link(anne);
        QCOMPARE(link.send(attempt("Anne", 1)).message, QString());
        QCOMPARE(scalar(anne, "SELECT count(*) FROM tavelin.reaction_times").toInt(), 1);
    }

    // An upgrade that fails leaves the server as it was.
    void failedUpgradeChangesNothing()
    {
        QVERIFY(pgcluster::freshDatabase("club_failed"));
        QSqlDatabase db = QSqlDatabase::database(openAdmin("club_failed"), false);
        QCOMPARE(upgradeClubSchema(db, 1), QString());
        // Something in the way of version 2.
        QVERIFY(pgcluster::exec(db, {"CREATE TABLE tavelin.reaction_times (x integer)"}));
        const QString why = upgradeClubSchema(db);
        QVERIFY2(
            why.startsWith(
                "La mise à jour de l'historique du club vers la version 2 a échoué, rien n'est "
                "changé"),
            qPrintable(why));
        QString error;
        // The version is still 1 and no policy was left on the table. The obstructing table is
        // still there by the test's own doing, so its existence would prove nothing; the policies
        // would show a half-applied upgrade.
        QCOMPARE(clubSchemaVersion(db, &error), 1);
        QCOMPARE(scalar(db.connectionName(),
                        "SELECT count(*) FROM pg_policies WHERE tablename = 'reaction_times'")
                     .toInt(),
                 0);
    }

    void newerSchemaRefused()
    {
        QVERIFY(club("club_newer"));
        QSqlDatabase db = QSqlDatabase::database(m_open.first(), false);
        // The schema's version is read from this table, so one more row is enough to pass for a
        // newer program's server. With version 2 as the current one, the row says 3.
        QVERIFY(pgcluster::exec(
            db, {QStringLiteral("INSERT INTO tavelin.versions (version) VALUES (%1)")
                     .arg(kClubSchemaVersion + 1)}));
        ClubError e;
        QVERIFY(openAs("club_newer", "srv_anne", &e).isEmpty());
        QCOMPARE(e.kind, ClubFailure::Refused);
        QVERIFY2(e.message.startsWith(
                     QStringLiteral("Le serveur du club tient un historique de version %1, plus "
                                    "récente")
                         .arg(kClubSchemaVersion + 1)),
                 qPrintable(e.message));
        // The upgrade must refuse as well: running an older program's upgrade over a newer schema
        // could damage it.
        QVERIFY(upgradeClubSchema(db).contains("plus récente"));
    }

    // Whatever SQL a learner types, the server keeps the other learner's rows
    // out of reach. Each statement is run as each of the two learners.
    void learnersKeptApart_data()
    {
        QTest::addColumn<QString>("sql"); // %1 the other learner, %2 the other's attempt id
        QTest::addColumn<QVariant>(
            "result"); // the value read, or invalid when the server must refuse
        QTest::addColumn<QString>("refusal"); // a word of the server's refusal
        const QStringList learners{"srv_anne", "srv_bruno"};
        for (const QString& me : learners) {
            // The role leads the row's name because learnersKeptApart() reads it back from the
            // text before the first colon. It also keeps the names distinct between the two
            // learners.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(me + ": " + name));
            };
            row("reads only own attempts")
                << "SELECT count(*) FROM tavelin.attempts" << QVariant(1) << "";
            // Row-level security filters reads silently, so asking for the other's rows gives a
            // count of 0 and no error.
            row("asks for the other's")
                << "SELECT count(*) FROM tavelin.attempts WHERE learner = '%1'" << QVariant(0)
                << "";
            // Two parts, two errors and one reaction time make 5. With the other learner's rows in
            // sight it would be 10.
            row("own parts and errors") << "SELECT (SELECT count(*) FROM tavelin.attempt_parts) + "
                                           "(SELECT count(*) FROM tavelin.errors) + "
                                           "(SELECT count(*) FROM tavelin.reaction_times)"
                                        << QVariant(5) << "";
            row("members: own row")
                << "SELECT string_agg(learner, ',') FROM tavelin.members" << QVariant(me) << "";
            row("inserts as the other")
                << "INSERT INTO tavelin.attempts (uid, learner, taken_at, kind, speed, tone, "
                   "admitted) VALUES "
                   "(gen_random_uuid(), '%1', now(), 'examen', 12, 700, true)"
                << QVariant() << "row-level security";
            // This case and the next go together. Leaving out the learner is stopped by the
            // foreign key, and naming the other learner, to get past that, is stopped by the row
            // policy.
            row("hangs a part on the other's attempt")
                << "INSERT INTO tavelin.attempt_parts (attempt, part, sent, errors, admitted) "
                   "VALUES "
                   "('%2', 7, 'X', 0, true)"
                << QVariant() << "foreign key";
            row("hangs it as the other") << "INSERT INTO tavelin.attempt_parts (attempt, part, "
                                            "learner, sent, errors, admitted) VALUES "
                                            "('%2', 7, '%1', 'X', 0, true)"
                                         << QVariant() << "row-level security";
            // Here the refusal comes from a missing privilege, before any policy is looked at:
            // learners may add attempts but not change them.
            row("changes the other's")
                << "UPDATE tavelin.attempts SET admitted = false WHERE learner = '%1'" << QVariant()
                << "permission denied";
            row("deletes") << "DELETE FROM tavelin.attempts" << QVariant() << "permission denied";
            row("moves to another club")
                << "UPDATE tavelin.members SET club = 'Sud'" << QVariant() << "permission denied";
            row("turns the policies off")
                << "ALTER TABLE tavelin.attempts DISABLE ROW LEVEL SECURITY" << QVariant()
                << "must be owner";
            // Any role may change this setting, so the SET succeeds. It does not lift the
            // policies: PostgreSQL then raises an error for a query they would have filtered, and
            // the SELECT is what fails.
            row("asks the server to skip them")
                << "SET row_security = off; SELECT count(*) FROM tavelin.attempts" << QVariant()
                << "row-level security";
            row("becomes the other") << "SET ROLE '%1'" << QVariant() << "permission denied";
            row("becomes an instructor")
                << "SET ROLE tavelin_instructeurs" << QVariant() << "permission denied";
        }
    }
    void learnersKeptApart()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, result);
        QFETCH(QString, refusal);
        static bool made = false;
        static QHash<QString, QString> uidOf;
        // The first data row builds the club and sends one attempt per learner, and the later rows
        // reuse both. The ids are kept to fill in %2. The flag is set last, so a setup that failed
        // is tried again on the next row.
        if (!made) {
            QVERIFY(club("club_apart"));
            for (const QString& role : {QStringLiteral("srv_anne"), QStringLiteral("srv_bruno")}) {
                const QString name = openAs("club_apart", role);
                QVERIFY(!name.isEmpty());
                const ClubAttempt a = attempt(role, 1);
                QCOMPARE(ServerLink(name).send(a).message, QString());
                uidOf[role] = a.uid;
            }
            cleanup();
            made = true;
        }
        // Only the text before the first colon is taken, so "srv_anne: members: own row" still
        // gives srv_anne.
        const QString me = QString::fromLatin1(QTest::currentDataTag()).section(':', 0, 0);
        const QString other = me == QLatin1String("srv_anne") ? QStringLiteral("srv_bruno")
                                                              : QStringLiteral("srv_anne");
        const QString name = openAs("club_apart", me);
        QVERIFY(!name.isEmpty());
        QSqlQuery q(QSqlDatabase::database(name, false));
        // Uses replace() and not arg(), because many of the statements have neither placeholder
        // and arg() warns when it finds none.
        const QString statement = QString(sql).replace("%1", other).replace("%2", uidOf[other]);
        bool ok = true;
        // Statements run one by one on the same connection, so a SET holds for the query after it.
        // Nothing runs after the first refusal, which keeps lastError() that of the refused
        // statement.
        for (const QString& part : statement.split("; "))
            ok = ok && q.exec(part);
        if (result.isValid()) {
            QVERIFY2(ok, qPrintable(q.lastError().databaseText()));
            QVERIFY(q.next());
            // Compared as text because the expected count is an int while the driver may return a
            // wider integer type.
            QCOMPARE(q.value(0).toString(), result.toString());
        } else {
            QVERIFY2(!ok, "the server took it");
            QVERIFY2(q.lastError().databaseText().contains(refusal),
                     qPrintable(q.lastError().databaseText()));
        }
        // The other's rows are as they were.
        const QString admin = openAdmin("club_apart");
        // Read as administrator, since the learner's own connection cannot see these rows. Asking
        // for admitted ones also catches an UPDATE that had gone through, as it would bring the
        // count to 0.
        QCOMPARE(scalar(admin, QStringLiteral(
                                   "SELECT count(*) FROM tavelin.attempts WHERE learner = '%1' AND "
                                   "admitted")
                                   .arg(other))
                     .toInt(),
                 1);
        // The attempt was sent with two parts; a part hung on it by the other learner would make
        // three.
        QCOMPARE(
            scalar(admin,
                   QStringLiteral("SELECT count(*) FROM tavelin.attempt_parts WHERE attempt = '%1'")
                       .arg(uidOf[other]))
                .toInt(),
            2);
    }

    // The instructor reads the learners of their club, and only those.
    void instructorReadsTheClub()
    {
        QVERIFY(club("club_view"));
        for (const QString& role : {QStringLiteral("srv_anne"), QStringLiteral("srv_bruno")}) {
            const QString name = openAs("club_view", role);
            QVERIFY(!name.isEmpty());
            ServerLink link(name);
            // Anne: 12 exams, the last ten half passed; Bruno: one attempt.
            const int count = role == QLatin1String("srv_anne") ? 12 : 1;
            for (int k = 0; k < count; ++k)
                QCOMPARE(link.send(attempt(role, k, k < 2 || k % 2 == 0)).message, QString());
        }
        ClubSession session;
        // Opened by hand and not through openAs(), because the test needs the ClubSession that
        // openAs() throws away.
        const QString marc = QStringLiteral("marc-%1").arg(++m_connections);
        m_open << marc;
        QCOMPARE(
            openClub(pgcluster::server("club_view", "srv_marc", kPassword), marc, &session).message,
            QString());
        QVERIFY(session.instructor);
        QVERIFY(!session.encrypted); // the test server offers no TLS: said, and used anyway
        QCOMPARE(scalar(marc, "SELECT count(*) FROM tavelin.attempts").toInt(), 13);
        QList<LearnerSummary> rows;
        QCOMPARE(readClubSummary(marc, &rows).message, QString());
        // Three learners, not two: the one who has sent nothing is listed too, with an invalid
        // date as last attempt. Instructors are not in the list.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].learner, QString("srv_anne"));
        // The rate covers the last ten exams only. Attempts 0 and 1 are passed and fall outside;
        // of attempts 2 to 11 the even ones pass, which gives 5 of 10. Over all twelve it would be
        // 7.
        QCOMPARE(rows[0].passRate.exams, 10);
        QCOMPARE(rows[0].passRate.admitted, 5);
        QCOMPARE(rows[0].lastAttempt, kStart.addSecs(60 * 11));
        QCOMPARE(rows[0].speed, 12.0);
        QCOMPARE(rows[0].weakest, QStringList{"B"});
        QCOMPARE(rows[1].learner, QString("srv_bruno"));
        QCOMPARE(rows[1].passRate.exams, 1);
        QCOMPARE(rows[2].learner, QString("srv_l'élève \"Jo\""));
        QVERIFY(!rows[2].lastAttempt.isValid());
        // One learner as their own progress window would see them.
        QList<Attempt> attempts;
        QList<AttemptError> errors;
        QCOMPARE(readLearnerHistory(marc, "srv_anne", &attempts, &errors, 3).message, QString());
        QCOMPARE(attempts.size(), 12);
        QCOMPARE(attempts.first().takenAt, kStart);
        QCOMPARE(attempts.first().parts.size(), 2);
        // The last argument, 3, limits the errors to the three latest attempts, at two errors
        // each. The attempts themselves all come back, oldest first.
        QCOMPARE(errors.size(), 6);
        const Progress progress = progressOf(attempts, errors, 3);
        QCOMPARE(progress.passRate.exams, 10);
        QCOMPARE(progress.weakest, std::optional<QString>("B"));
        // The instructor of another club sees nobody; nor does a learner see the club.
        const QString sud = openAs("club_view", "srv_sud");
        // A club without learners is an empty list and not an error. The same list is reused from
        // above, so this also shows that the call replaces its contents.
        QCOMPARE(readClubSummary(sud, &rows).message, QString());
        QVERIFY(rows.isEmpty());
        QCOMPARE(scalar(sud, "SELECT count(*) FROM tavelin.attempts").toInt(), 0);
        const QString bruno = openAs("club_view", "srv_bruno");
        QCOMPARE(readClubSummary(bruno, &rows).message, QString());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].learner, QString("srv_bruno"));
        // Instructors read, they do not write.
        QString refused;
        // Used for its error text only: the DELETE fails in exec(), and the server's words land in
        // refused.
        scalar(marc, "DELETE FROM tavelin.attempts", &refused);
        QVERIFY2(refused.contains("permission denied"), qPrintable(refused));
    }

    void duplicateRefusedByItsId()
    {
        QVERIFY(club("club_twice"));
        const QString anne = openAs("club_twice", "srv_anne");
        QVERIFY(!anne.isEmpty());
        ServerLink link(anne);
        const ClubAttempt a = attempt("Anne", 0);
        QCOMPARE(link.send(a).kind, ClubFailure::None);
        const ClubError again = link.send(a);
        QCOMPARE(again.kind, ClubFailure::Duplicate);
        QCOMPARE(again.message, QString("cette copie est déjà sur le serveur"));
        // One attempt and two parts: the refused second send left no rows behind in either table.
        QCOMPARE(scalar(anne, "SELECT count(*) FROM tavelin.attempts").toInt(), 1);
        QCOMPARE(scalar(anne, "SELECT count(*) FROM tavelin.attempt_parts").toInt(), 2);
        // The connection is still usable after the refusal.
        QCOMPARE(link.send(attempt("Anne", 1)).kind, ClubFailure::None);
        // A queue that sends it again (a crash between the send and the file) loses it without a
        // copy.
        ClubQueue queue(m_dir.filePath("twice.json"));
        queue.add(a);
        // The queue treats a duplicate as delivered: it reports no error and drops the entry. The
        // count below stays at 2, from the first attempt and the one sent after the refusal.
        QCOMPARE(queue.flush(link, "Anne").kind, ClubFailure::None);
        QCOMPARE(queue.waiting("Anne"), 0);
        QCOMPARE(scalar(anne, "SELECT count(*) FROM tavelin.attempts").toInt(), 2);
    }

    // A server that takes the attempt and never finishes it (its table held
    // by another session): the send gives up in its time, nothing is half
    // written, and the attempt waits in the queue.
    void stuckServerGivesUp()
    {
        QVERIFY(club("club_stuck"));
        QSqlDatabase admin = QSqlDatabase::database(m_open.first(), false);
        const QString name = QStringLiteral("stuck-%1").arg(++m_connections);
        m_open << name;
        ClubSession session;
        // Calls openClub() directly to pass its last argument, which openAs() leaves at its
        // default.
        QCOMPARE(openClub(pgcluster::server("club_stuck", "srv_anne", kPassword), name, &session, 1)
                     .message,
                 QString());
        // The lock lasts only as long as this transaction, so it stays until the rollback below.
        // It is put on the parts and not on the attempts, so that the send can get past the
        // attempt itself before it blocks; the count of 0 further down shows that the attempt did
        // not stay.
        QVERIFY(admin.transaction());
        QVERIFY(
            pgcluster::exec(admin, {"LOCK TABLE tavelin.attempt_parts IN ACCESS EXCLUSIVE MODE"}));
        ServerLink link(name);
        ClubQueue queue(m_dir.filePath("stuck.json"));
        queue.add(attempt("Anne", 0));
        const ClubError e = queue.flush(link, "Anne");
        QCOMPARE(e.kind, ClubFailure::Unreachable);
        QCOMPARE(e.message, QString("le serveur ne répond pas à temps"));
        QCOMPARE(queue.waiting("Anne"), 1);
        // Releases the lock. It has to come before the second flush, which would otherwise wait on
        // it again.
        QVERIFY(admin.rollback());
        QCOMPARE(scalar(m_open.first(), "SELECT count(*) FROM tavelin.attempts").toInt(), 0);
        // Once free, the same connection sends it.
        QCOMPARE(queue.flush(link, "Anne").kind, ClubFailure::None);
        QCOMPARE(scalar(m_open.first(), "SELECT count(*) FROM tavelin.attempt_parts").toInt(), 2);
    }

    void connectionRefusals_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<ClubFailure>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << "srv_anne"
            << "faux"
            << "club_refusals" << ClubFailure::Password << "le mot de passe est refusé";
        // An empty password gets its own message, so the user is asked for one instead of being
        // told that theirs is wrong.
        QTest::newRow("no password")
            << "srv_anne"
            << ""
            << "club_refusals" << ClubFailure::Password << "le serveur demande un mot de passe";
        QTest::newRow("unknown role")
            << "srv_personne"
            << "x"
            << "club_refusals" << ClubFailure::Password
            << "le mot de passe est refusé"; // the server does not tell which
        // The limit is in bytes, and each x is one byte, hence 300 in the message. PostgreSQL cuts
        // longer identifiers down to 63 bytes, so a long name could otherwise be taken for another
        // role. The message quotes only the beginning of the name.
        QTest::newRow("300 characters")
            << QString(300, u'x') << "x"
            << "club_refusals" << ClubFailure::Refused
            << "Le nom d'apprenant « xxxxxxxxxxxxxxxxxxxx… » est trop long (300 octets) "
               ": PostgreSQL n'accepte pas plus de 63 octets pour le nom d'un rôle.";
        // The role and password are valid here, so the failure is the base itself and its kind is
        // Refused, not Password.
        QTest::newRow("unknown base")
            << "srv_anne" << kPassword << "club_nulle_part" << ClubFailure::Refused
            << "cette base n'existe pas sur le serveur";
    }
    void connectionRefusals()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(ClubFailure, kind);
        QFETCH(QString, message);
        static bool made = false;
        if (!made) {
            QVERIFY(club("club_refusals"));
            made = true;
        }
        ClubError e;
        QVERIFY(openAs(database, role, &e, password).isEmpty());
        QCOMPARE(e.kind, kind);
        QCOMPARE(e.message, message);
    }

    void learnerNameWithQuotes()
    {
        QVERIFY(club("club_quotes"));
        const QString jo = openAs("club_quotes", "srv_l'élève \"Jo\"");
        QVERIFY(!jo.isEmpty());
        // The attempt says "Jo" but the row is expected under the role's full name: the server
        // files an attempt under who is connected, not under the user name it carries.
        QCOMPARE(ServerLink(jo).send(attempt("Jo", 0)).message, QString());
        QCOMPARE(scalar(jo, "SELECT learner || '|' || club FROM tavelin.attempts").toString(),
                 QString("srv_l'élève \"Jo\"|Nord"));
    }

    // An attempt recorded while the server is stopped waits, then goes once
    // when the server is back; the same when the server goes away between
    // the connection and the send.
    void sentOnceWhenTheServerIsBack()
    {
        QVERIFY(club("club_away"));
        // Closes the administrator's connection before the server is stopped under it.
        cleanup();
        // The history and the queue live in the same folder, which lets the test reopen either
        // file from its path later on.
        const QString folder = m_dir.filePath("away");
        HistoryStore history(HistoryStore::historyPath(folder));
        QCOMPARE(history.open(), QString());
        ClubClient client(ClubQueue::queuePath(folder));
        QCOMPARE(client.loadQueue(), QString());
        // Ties the two together: the local history records an attempt first, then hands it to the
        // client's queue. A server that is away therefore cannot cost the learner an attempt.
        history.setAfterRecord([&](const Attempt& a) { client.enqueue(a); });
        client.setServer("Anne", pgcluster::server("club_away", "srv_anne", kPassword));
        // The client connects in the background, so its status is polled while the event loop
        // runs, for 20 seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(client.status().connected, 20000);

        QVERIFY(pgcluster::control("stop"));
        // A failing QVERIFY returns from the function at once. The guard then starts the server
        // again, without which the tests that follow would fail too.
        auto serverBack = qScopeGuard([] { pgcluster::control("start"); });
        QCOMPARE(history.record(attempt("Anne", 1).attempt), QString());
        QCOMPARE(client.waiting(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(client.status().failure == ClubFailure::Unreachable, 20000);
        QVERIFY2(statusText(client.status()).startsWith("Non connecté au serveur du club"),
                 qPrintable(statusText(client.status())));
        QCOMPARE(client.status().waiting, 1);
        QCOMPARE(history.attempts("Anne").size(), 1); // kept locally first
        // A second one while away, and a restart of the program in between.
        QCOMPARE(history.record(attempt("Anne", 2).attempt), QString());
        QTRY_COMPARE_WITH_TIMEOUT(client.status().waiting, 2, 20000);
        // A second queue object reads the file as a restarted program would, which shows that both
        // attempts are on disk and not just in the client's memory.
        ClubQueue onDisk(ClubQueue::queuePath(folder));
        QCOMPARE(onDisk.load(), QString());
        QCOMPARE(onDisk.waiting("Anne"), 2);

        // The server is started by hand on the next line so that the result can be checked; the
        // guard must not start it a second time.
        serverBack.dismiss();
        QVERIFY(pgcluster::control("start"));
        client.retry();
        QTRY_VERIFY_WITH_TIMEOUT(client.status().connected && client.status().waiting == 0, 20000);
        // A second retry with nothing waiting must send nothing: the count on the server is still
        // 2 afterwards.
        client.retry();
        QTRY_VERIFY_WITH_TIMEOUT(client.status().connected && !client.status().working, 20000);
        const QString admin = openAdmin("club_away");
        QCOMPARE(scalar(admin, "SELECT count(*) FROM tavelin.attempts").toInt(), 2);
        // Two distinct times show that both attempts arrived, and not one of them twice.
        QCOMPARE(scalar(admin, "SELECT count(DISTINCT taken_at) FROM tavelin.attempts").toInt(), 2);
        // The server knows each by the local history's own id.
        QStringList tokens;
        {
            // Opened in a block of its own so that the database handle and the query are gone
            // before the connection is closed by name; Qt complains about a connection still in
            // use otherwise.
            QSqlDatabase local = QSqlDatabase::addDatabase("QSQLITE", "local-history");
            local.setDatabaseName(HistoryStore::historyPath(folder));
            QVERIFY(local.open());
            QSqlQuery q(local);
            QVERIFY(q.exec("SELECT token FROM attempts"));
            while (q.next())
                tokens << QStringLiteral("'%1'").arg(q.value(0).toString());
        }
        pgcluster::close("local-history");
        QCOMPARE(tokens.size(), 2);
        // The ids made by attempt() were dropped when only the inner attempt was recorded. The
        // server must therefore hold the tokens of the local history, which is what lets it
        // recognise a repeated send.
        QCOMPARE(scalar(admin, QStringLiteral("SELECT count(*) FROM tavelin.attempts WHERE uid::text IN (%1)")
                                   .arg(tokens.join(',')))
                     .toInt(),
                 2);
        // The queue removes its file once nothing is waiting.
        QVERIFY(!QFile::exists(ClubQueue::queuePath(folder)));
    }

    void passwordAskedWhenRefused()
    {
        QVERIFY(club("club_password"));
        cleanup();
        ClubClient client(m_dir.filePath("password.json"));
        // Created before setServer() so that a signal sent early is not missed.
        QSignalSpy asked(&client, &ClubClient::passwordNeeded);
        client.setServer("Anne", pgcluster::server("club_password", "srv_anne", "faux"));
        QVERIFY(asked.wait(20000));
        QCOMPARE(asked.first().first().toString(), QString("le mot de passe est refusé"));
        QVERIFY(!client.status().connected);
        // Giving the server again with the right password is enough to reconnect the same client.
        client.setServer("Anne", pgcluster::server("club_password", "srv_anne", kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(client.status().connected, 20000);
        QCOMPARE(statusText(client.status()),
                 QString("Connecté au serveur du club, connexion non chiffrée."));
    }

    void initCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // the beginning of the first line said
        // The rows depend on their order: this one creates the history in an empty database, and
        // the next runs the command again on the result. The expected status is 0 for success, 2
        // for a command line that makes no sense and 1 for a sound one that could not be carried
        // out.
        QTest::newRow("creates") << QStringList{"--club",      "Est",           "--eleve",
                                                "srv_cli_eve", "--instructeur", "srv_cli_ida"}
                                 << 0
                                 << "Historique du club prêt (version 2) dans la base « club_cli »";
        QTest::newRow("again, nothing to do") << QStringList{} << 0 << "Historique du club prêt";
        QTest::newRow("learner without a club")
            << QStringList{"--eleve", "x"} << 2 << "tavelin --club-init : il faut le nom du club";
        QTest::newRow("name too long")
            << QStringList{"--club", "Est", "--eleve", QString(300, u'y')} << 1
            << "tavelin --club-init : Le nom d'apprenant « yyy";
        QTest::newRow("unknown option")
            << QStringList{"--tout"} << 2 << "tavelin --club-init : option inconnue";
    }
    void initCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, said);
        // The database is made fresh on the first row only, so that the second row finds a history
        // already in place.
        static bool made = false;
        if (!made) {
            QVERIFY(pgcluster::freshDatabase("club_cli"));
            made = true;
        }
        const ClubServer s = pgcluster::server("club_cli");
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        const QStringList all =
            QStringList{"--hote", s.host,     "--port",        QString::number(s.port),
                        "--base", "club_cli", "--utilisateur", s.learner} +
            args;
        QCOMPARE(clubInitCommand(all, out, err), status);
        // Success is reported on the output stream and failures on the error stream, so the status
        // decides which text to check.
        const QString text = status == 0 ? outText : errText;
        QVERIFY2(text.startsWith(said), qPrintable(text));
        if (QTest::currentDataTag() == QLatin1String("creates")) {
            const QString admin = openAdmin("club_cli");
            // Only the learner is listed in this table; the instructor given on the same command
            // line does not appear in it.
            QCOMPARE(
                scalar(admin, "SELECT string_agg(learner || '@' || club, ',') FROM tavelin.members")
                    .toString(),
                QString("srv_cli_eve@Est"));
            // The total over the whole schema. Adding or removing a policy in the schema means
            // changing this number as well.
            QCOMPARE(scalar(admin, "SELECT count(*) FROM pg_policies WHERE schemaname = 'tavelin'")
                         .toInt(),
                     15);
        }
    }
};

// No window is needed, but ClubClient's signals and the polling need an event loop, which this
// main provides through QCoreApplication.
QTEST_GUILESS_MAIN(TestClubServer)
#include "tst_clubserver.moc"
