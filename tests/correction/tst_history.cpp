/*
 * Exercises a history of marked attempts kept in an SQLite file, both when all goes well and when
 * the file is locked, damaged, read-only or of another shape. An attempt goes in through record
 * and comes back through attempts and errorsOfLast; when the file cannot take it, it waits in a
 * journal beside the file and the reads still include it. open and record return a message for the
 * user, empty when there is nothing to report. The tests play the other program themselves, with a
 * second connection or by rewriting the bytes, and often open a second store on the same path to
 * see what really reached the disk.
 */
#include "correction/history.h"
#include "shell/reasons.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A fixed moment in UTC, so the times compare equal after a round trip whatever the zone of the
// machine.
const QDateTime kStart(QDate(2024, 3, 1), QTime(18, 30), Qt::UTC);

// Builds an attempt of two parts, taken the given number of minutes after kStart. Up to four
// errors leave it admitted; a fifth refuses both the first part and the whole.
Attempt attempt(const QString& user, int minutes, QList<AttemptError> errors = {})
{
    Attempt a;
    a.user = user;
    a.takenAt = kStart.addSecs(60 * minutes);
    a.kind = kExamKind;
    a.speed = 12.5;
    a.tone = 700;
    // The first part is given the full error count, whatever part the errors name. The size has to
    // be read here and on the next line, before the list is moved away.
    a.parts = {{"ABCDE FGHIJ", int(errors.size()), errors.size() <= 4}, {" BONJOUR", 0, true}};
    a.admitted = errors.size() <= 4;
    a.errors = std::move(errors);
    return a;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // QVERIFY returns only from this helper: the failure is recorded, but the calling test carries
    // on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A history with enough attempts to fill many pages.
QByteArray fullHistory(const QString& path)
{
    {
        // The block destroys the store before the file is read, so the bytes returned are those of
        // a history no longer in use.
        HistoryStore store(path);
        store.open();
        // Sixty errors in each of thirty attempts make 1800 error rows, enough for both the cut
        // and the overwritten stretch in damagedSetAside to hit real data.
        const QList<AttemptError> errors(60, AttemptError{0, 0, "B", "D"});
        for (int k = 0; k < 30; ++k)
            store.record(attempt("Anne", k, errors));
    }
    return readAll(path);
}

// Another program holding the history with "begin exclusive" while it lives.
struct Locker
{
    explicit Locker(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
        db.setDatabaseName(path);
        db.open();
        // The transaction belongs to the connection, so it outlives this temporary query. Tests
        // check held first, as without the lock they would prove nothing.
        held = QSqlQuery(db).exec("BEGIN EXCLUSIVE");
    }
    ~Locker()
    {
        // Closing the connection rolls back the open transaction and so releases the lock.
        QSqlDatabase::database("locker").close();
        QSqlDatabase::removeDatabase("locker");
    }
    bool held = false;
};

// Runs statements on the file as another program would.
void execAll(const QString& path, const QStringList& statements)
{
    {
        // The inner block ends the lives of the connection handle and the query before
        // removeDatabase, which needs the name to be no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shaper");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + " : " + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("shaper");
}

// The first shape of the history, before the attempts had a token.
const QStringList kFirstShape = {
    "CREATE TABLE attempts (id INTEGER PRIMARY KEY, user_key TEXT NOT NULL, taken_at TEXT NOT NULL, "
    "kind TEXT NOT NULL, speed REAL NOT NULL, tone INTEGER NOT NULL, admitted INTEGER NOT NULL)",
    "CREATE TABLE attempt_parts (attempt INTEGER NOT NULL, part INTEGER NOT NULL, sent TEXT NOT NULL, "
    "errors INTEGER NOT NULL, admitted INTEGER NOT NULL, PRIMARY KEY (attempt, part))",
    "CREATE TABLE errors (attempt INTEGER NOT NULL, part INTEGER NOT NULL, sent TEXT, copied TEXT)",
    "INSERT INTO attempts VALUES (1, 'Anne', '2024-03-01T18:00:00.000Z', 'examen', 12, 700, 1)",
    "INSERT INTO attempt_parts VALUES (1, 0, 'ABCDE', 1, 1)",
    "INSERT INTO errors VALUES (1, 0, 'B', 'D')",
};

} // namespace

// Each test works in a folder of its own under one temporary directory, so a file set aside or a
// journal left by one is not seen by another.
class TestHistory : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;

    // The first call gives h1/db/historique.db, the next h2/db/historique.db. The folders do not
    // exist yet: open creates them, but a test that writes the file first must call mkpath itself.
    QString freshPath() { return m_dir.filePath(QStringLiteral("h%1/db/historique.db").arg(++m_files)); }

private Q_SLOTS:
    void inTheProgramFolder()
    {
        QCOMPARE(HistoryStore::historyPath("/opt/tavelin"), QString("/opt/tavelin/db/historique.db"));
    }

    // Each user reads back exactly what was written for them, whatever the name.
    void writesKeptApartByUser()
    {
        const QString path = freshPath();
        // Names that would clash or fail if they were turned into file names: "a/b" encodes to
        // "a%2Fb", 300 characters exceed the usual limit for a name, and the last one is empty.
        const QStringList users = {"Anne", "a/b", "a%2Fb", "a\\b", "dit \"oui\"", QString(300, u'x'), ""};
        {
            HistoryStore store(path);
            QCOMPARE(store.open(), QString());
            // The minute k differs for each user and the copied sign is the first letter of the
            // name, so an attempt filed under the wrong user would show.
            for (qsizetype k = 0; k < users.size(); ++k)
                QCOMPARE(store.record(attempt(users[k], int(k), {{0, 0, "B", users[k].left(1)}})), QString());
        }
        // A second store has nothing in memory from the first, so what it returns comes from the
        // file.
        HistoryStore again(path);
        QCOMPARE(again.open(), QString());
        for (qsizetype k = 0; k < users.size(); ++k) {
            const QList<Attempt> got = again.attempts(users[k]);
            QCOMPARE(got.size(), 1);
            const Attempt& a = got[0];
            QCOMPARE(a.user, users[k]);
            QCOMPARE(a.takenAt, kStart.addSecs(60 * k));
            QCOMPARE(a.kind, QString(kExamKind));
            QCOMPARE(a.speed, 12.5);
            QCOMPARE(a.tone, 700);
            QCOMPARE(a.parts.size(), 2);
            QCOMPARE(a.parts[0].sent, QString("ABCDE FGHIJ"));
            QCOMPARE(a.parts[0].errors, 1);
            const QList<AttemptError> errors = again.errorsOfLast(users[k], 10);
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors[0].sent, QString("B"));
            QCOMPARE(errors[0].copied, users[k].left(1)); // none for the empty name
            QCOMPARE(errors[0].attempt, a.id);
        }
    }

    void readsInTimeOrder()
    {
        HistoryStore store(freshPath());
        store.open();
        // Recorded out of order, at minutes 30, 10 and 20, so that the order of writing and the
        // order of time give different answers.
        store.record(attempt("Anne", 30, {{0, 0, "C", "X"}}));
        store.record(attempt("Anne", 10, {{0, 0, "A", "X"}}));
        store.record(attempt("Anne", 20, {{0, 1, "B", {}}}));
        QList<QDateTime> times;
        for (const Attempt& a : store.attempts("Anne"))
            times.append(a.takenAt);
        QCOMPARE(times, (QList<QDateTime>{kStart.addSecs(600), kStart.addSecs(1200), kStart.addSecs(1800)}));
        // The last two by time are those of minutes 20 and 30, returned oldest first: B, then C.
        // A, though recorded after C, is left out.
        const QList<AttemptError> last = store.errorsOfLast("Anne", 2);
        QCOMPARE(last.size(), 2);
        QCOMPARE(last[0].sent, QString("B"));
        QCOMPARE(last[0].copied, QString());
        QCOMPARE(last[0].part, 1);
        QCOMPARE(last[1].sent, QString("C"));
    }

    void attemptOfAMarking()
    {
        // An empty line separates the parts, with either kind of line break. X in place of B is an
        // error of part 0; the extra G is one of part 1, whose sent side is empty because nothing
        // was sent there.
        const Marking m = markCopy("AB CD\r\n\r\nEF", "AX CD\n\nEFG");
        const Attempt a = attemptFromMarking(m, "Anne", kStart, "groupes", 15, 600);
        QCOMPARE(a.parts.size(), 2);
        QCOMPARE(a.parts[1].sent, QString("EF"));
        QCOMPARE(a.errors.size(), 2);
        QCOMPARE(a.errors[0].sent, QString("B"));
        QCOMPARE(a.errors[0].copied, QString("X"));
        QCOMPARE(a.errors[1].part, 1);
        QCOMPARE(a.errors[1].sent, QString());
        QCOMPARE(a.errors[1].copied, QString("G"));
    }

    void damagedSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not SQLite") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("pages overwritten") << "overwritten";
        QTest::newRow("another SQLite file") << "other";
    }
    void damagedSetAside()
    {
        QFETCH(QString, damage);
        const QString path = freshPath();
        QByteArray bytes;
        if (damage == "text") {
            QDir().mkpath(QFileInfo(path).absolutePath());
            bytes = "Ceci n'est pas un historique.\n";
        } else if (damage == "other") {
            QDir().mkpath(QFileInfo(path).absolutePath());
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                // A sound SQLite file with a table of the right name but the wrong columns, so
                // neither the file format nor the table name is enough to recognise a history.
                QSqlQuery(db).exec("CREATE TABLE attempts (mot TEXT)");
                db.close();
            }
            QSqlDatabase::removeDatabase("other");
            bytes = readAll(path);
        } else {
            bytes = fullHistory(path);
            // Cutting keeps the first half. Overwriting spares the first 4096 bytes, where the
            // SQLite header lies, and fills the next 8192, so the file still looks like a database
            // at its start.
            if (damage == "truncated")
                bytes.truncate(bytes.size() / 2);
            else
                bytes.replace(4096, 8192, QByteArray(8192, '\x5a'));
        }
        writeAll(path, bytes);

        HistoryStore store(path);
        const QString message = store.open();
        QVERIFY2(message.contains("était endommagé"), qPrintable(message));
        const QStringList aside = QFileInfo(path).dir().entryList({"historique.db.endommage-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY(message.contains(aside[0]));
        // The file set aside must hold the damaged bytes unchanged, so that something may still be
        // recovered from it.
        QCOMPARE(readAll(QFileInfo(path).dir().filePath(aside[0])), bytes);
        // The new history works.
        QCOMPARE(store.record(attempt("Anne", 0)), QString());
        // One attempt only: the new history starts empty and takes nothing over from the damaged
        // one.
        QCOMPARE(store.attempts("Anne").size(), 1);
        QCOMPARE(store.pendingCount(), 0);
    }

    // Two damaged files in a row are both kept.
    void setAsideTwice()
    {
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        for (int k = 0; k < 2; ++k) {
            // On the second turn this overwrites the new history that the first open left at the
            // same path. The two files set aside follow each other closely, so their names must
            // differ even then.
            writeAll(path, "abîmé " + QByteArray::number(k));
            HistoryStore store(path);
            QVERIFY(!store.open().isEmpty());
        }
        QCOMPARE(QFileInfo(path).dir().entryList({"historique.db.endommage-*"}).size(), 2);
    }

    // Locked by another program: the attempt waits in the journal and is written with the next.
    void lockedKeepsTheAttempt()
    {
        const QString path = freshPath();
        HistoryStore store(path);
        QCOMPARE(store.open(), QString());
        {
            // Done by hand instead of with Locker, because the lock has to be released by a
            // ROLLBACK inside the block.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            const QString message = store.record(attempt("Anne", 1, {{0, 0, "B", "D"}}));
            QVERIFY2(message.contains("occupée") && message.contains("attend dans"),
                     qPrintable(message));
            QVERIFY(QFileInfo::exists(HistoryStore::journalPath(path)));
            QCOMPARE(store.pendingCount(), 1);
            // The waiting attempt and its error are already part of what is read, although the
            // file itself is still locked.
            QCOMPARE(store.attempts("Anne").size(), 1);
            QCOMPARE(store.errorsOfLast("Anne", 1).size(), 1);
            QVERIFY(lock.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("locker");
        // This record writes both the waiting attempt and its own, after which the journal is
        // removed. The second store then finds two attempts, with the one error that belongs to
        // the first.
        QCOMPARE(store.record(attempt("Anne", 2)), QString());
        QCOMPARE(store.pendingCount(), 0);
        QVERIFY(!QFileInfo::exists(HistoryStore::journalPath(path)));
        HistoryStore again(path);
        again.open();
        QCOMPARE(again.attempts("Anne").size(), 2);
        QCOMPARE(again.errorsOfLast("Anne", 2).size(), 1);
    }

    void readOnlyKeepsTheAttempt()
    {
        // Permission bits do not stop root, so the write would succeed and there would be nothing
        // to test.
        if (geteuid() == 0)
            QSKIP("root writes to read-only files");
        const QString path = freshPath();
        {
            HistoryStore store(path);
            store.open();
        }
        QFile::setPermissions(path, QFile::ReadOwner);
        HistoryStore store(path);
        // Opening says nothing, since the history can still be read; the reason comes only with
        // the first attempt that cannot be written.
        QCOMPARE(store.open(), QString());
        const QString message = store.record(attempt("Anne", 1));
        QVERIFY2(message.contains("lecture seule"), qPrintable(message));
        QCOMPARE(store.attempts("Anne").size(), 1);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A history that cannot be opened at all: said so, and nothing is lost.
    void unavailableKeepsTheAttempt()
    {
        const QString path = freshPath();
        QDir().mkpath(path); // a folder where the file should be
        HistoryStore store(path);
        const QString message = store.open();
        QVERIFY2(message.startsWith("Impossible d'ouvrir l'historique"), qPrintable(message));
        // The message says that the attempt was not written, yet it is kept and counted, as the
        // next two lines check.
        QVERIFY(!store.record(attempt("Anne", 1)).isEmpty());
        QCOMPARE(store.attempts("Anne").size(), 1);
        QCOMPARE(store.pendingCount(), 1);
        QVERIFY(QFileInfo(path).isDir()); // a folder is not set aside
    }

    // A program that stops while the history is locked: the next one writes
    // what waited, once, and removes the journal.
    void journalOutlivesTheProgram()
    {
        const QString path = freshPath();
        {
            HistoryStore first(path);
            QCOMPARE(first.open(), QString());
            // Declared after the store and therefore destroyed before it: the lock is already gone
            // when the store ends, and the journal is still expected to be there afterwards.
            Locker lock(path);
            QVERIFY(lock.held);
            QVERIFY(!first.record(attempt("Anne", 1, {{0, 0, "B", "D"}})).isEmpty());
            QVERIFY(!first.record(attempt("Anne", 2)).isEmpty());
            const QString atQuit = first.settle();
            QVERIFY2(atQuit.contains("2 copies notées n'ont pas pu") &&
                         atQuit.contains("au prochain lancement"),
                     qPrintable(atQuit));
        }
        const QString journal = HistoryStore::journalPath(path);
        QVERIFY(QFileInfo::exists(journal));
        // Copied now because the first run removes the journal; the second run needs the same
        // bytes again.
        const QByteArray waiting = readAll(journal);
        for (int run = 0; run < 2; ++run) {
            // The second run is a crash after the history took them: nothing twice.
            if (run == 1)
                writeAll(journal, waiting);
            HistoryStore next(path);
            const QString message = next.open();
            // Both runs announce two attempts, but in the second the history already holds them,
            // so the counts below stay at 2 attempts and 1 error.
            QVERIFY2(message.contains("2 copies notées qui attendaient"), qPrintable(message));
            QVERIFY(!QFileInfo::exists(journal));
            QCOMPARE(next.pendingCount(), 0);
            QCOMPARE(next.attempts("Anne").size(), 2);
            QCOMPARE(next.errorsOfLast("Anne", 2).size(), 1);
        }
    }

    // A journal that is not whole is kept aside, and what it holds is not lost.
    void damagedJournalSetAside()
    {
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A list broken off after its opening bracket, as a write cut short would leave it.
        writeAll(HistoryStore::journalPath(path), "{\"attempts\": [");
        HistoryStore store(path);
        const QString message = store.open();
        QVERIFY2(message.contains("est abîmé"), qPrintable(message));
        QCOMPARE(QFileInfo(path).dir().entryList({"historique.db.attente.endommage-*"}).size(), 1);
    }

    // An older shape is brought up to date; a newer one is read and never written.
    void otherShapes_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("newer");
        QTest::newRow("first shape") << kFirstShape << false;
        QStringList noTone = kFirstShape;
        // The INSERT names no columns and so needs one value for each: taking tone out of the
        // table means taking 700 out of the values as well.
        noTone[0].replace(", tone INTEGER NOT NULL", "");
        noTone[3] = "INSERT INTO attempts VALUES (1, 'Anne', '2024-03-01T18:00:00.000Z', 'examen', 12, 1)";
        QTest::newRow("a column missing") << noTone << false;
        // The version number marks the file as newer, and the added column is one that this
        // program does not know.
        QTest::newRow("newer version")
            << (QStringList(kFirstShape) << "ALTER TABLE attempts ADD COLUMN profile TEXT"
                                         << "PRAGMA user_version = 9")
            << true;
    }
    void otherShapes()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, newer);
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        execAll(path, statements);
        // Taken once the other connection is closed, as the reference for showing that a newer
        // file is not changed by a single byte.
        const QByteArray before = readAll(path);

        HistoryStore store(path);
        const QString message = store.open();
        QCOMPARE(message.contains("version plus récente"), newer);
        if (!newer)
            QCOMPARE(message, QString());
        // An unfamiliar shape is not damage: the file stays where it is, and its attempt can be
        // read.
        QVERIFY(QFileInfo(path).dir().entryList({"historique.db.endommage-*"}).isEmpty());
        QCOMPARE(store.attempts("Anne").size(), 1);
        QCOMPARE(store.errorsOfLast("Anne", 1).size(), 1);
        const QString recorded = store.record(attempt("Anne", 10));
        QCOMPARE(recorded.isEmpty(), !newer);
        // The count is 2 in both cases, but for different reasons: an older file has been brought
        // up to date and holds both attempts, while with a newer one the second is only waiting in
        // the journal.
        QCOMPARE(store.attempts("Anne").size(), 2);
        if (newer) {
            QCOMPARE(readAll(path), before);
            QVERIFY(QFileInfo::exists(HistoryStore::journalPath(path)));
            return;
        }
        // Opens without a message, since the file already has the current shape, and shows that
        // the new attempt really went into it.
        HistoryStore again(path);
        QCOMPARE(again.open(), QString());
        QCOMPARE(again.attempts("Anne").size(), 2);
    }

    // Another program locks the history after it was read: the last figures
    // stay, the reason is given, and the next read after the lock is current.
    void lockedReadKeepsTheLastFigures()
    {
        const QString path = freshPath();
        HistoryStore store(path);
        QCOMPARE(store.open(), QString());
        QCOMPARE(store.record(attempt("Anne", 1, {{0, 0, "B", "D"}})), QString());
        // These reads must come before the lock, as they supply the figures that are returned
        // while the file cannot be read.
        QCOMPARE(store.attempts("Anne").size(), 1);
        QCOMPARE(store.errorsOfLast("Anne", 1).size(), 1);
        {
            Locker lock(path);
            QVERIFY(lock.held);
            QCOMPARE(store.attempts("Anne").size(), 1);
            QVERIFY2(store.readError().contains("occupée"), qPrintable(store.readError()));
            QCOMPARE(store.errorsOfLast("Anne", 1).size(), 1);
        }
        // The first successful read after the lock also clears the reason kept in readError.
        QCOMPARE(store.attempts("Anne").size(), 1);
        QCOMPARE(store.readError(), QString());
    }

    // The reasons are French, whatever SQLite says.
    void frenchReasons_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << 13 << "le disque est plein";
        // An extended SQLite code carries its primary code in the low byte: 10 | (4 << 8) is 1034,
        // and 1034 & 0xFF gives 10 again, the general I/O error.
        QTest::newRow("I/O error, extended") << (10 | (4 << 8)) << "erreur de lecture ou d'écriture";
        QTest::newRow("locked") << 5 << "occupée";
        QTest::newRow("damaged") << 11 << "endommagée";
        // A code without wording of its own is reported by its number.
        QTest::newRow("unknown") << 27 << "erreur SQLite n° 27";
    }
    void frenchReasons()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        // The same English text goes in for every code, even for a lock, so only the code can have
        // led to the right reason.
        const QString got = sqliteReason(code, "database or disk is full");
        QVERIFY2(got.contains(reason), qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
