/*
 * Checks the list of attempts waiting to be sent to the club server, from the file that holds them
 * up to the client that sends them, along with the texts built around it: role names, status
 * sentences and the CSV summary. The queue tests change a file through one ClubQueue and read it
 * back through another on the same path, as a restart would. FakeLink plays the server with
 * scripted answers, and SilentServer one that never replies. Tests share a temporary folder but
 * take a new path from freshPath(), so no queue sees the file of another test.
 */
#include "correction/clubclient.h"
#include "correction/clubqueue.h"
#include "correction/clubview.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/immutablefolder.h"
#include "support/silentserver.h"

using namespace correction;

namespace {

// Fixed and in UTC, so results do not depend on the clock or time zone. damagedSetAside_data()
// searches the JSON for this date; change both together.
const QDateTime kStart(QDate(2024, 3, 1), QTime(18, 30), Qt::UTC);

// Each call draws a new uid, so two attempts with the same user and minute are still different.
// The minutes set the order in time.
ClubAttempt attempt(const QString& user, int minutes)
{
    ClubAttempt c;
    c.uid = newAttemptUid();
    c.attempt.user = user;
    c.attempt.takenAt = kStart.addSecs(60 * minutes);
    c.attempt.kind = QString::fromLatin1(kExamKind);
    c.attempt.speed = 12.5;
    c.attempt.tone = 700;
    // Accents and an empty part are there to test the storage. The errors cover a wrong character,
    // one copied that was not sent (empty sent) and one missed (empty copied).
    c.attempt.parts = {{"ÉCOLE À NOËL", 2, true}, {"", 0, true}};
    c.attempt.errors = {{0, 0, "É", "E"}, {0, 0, "", "Z"}, {0, 1, "À", ""}};
    c.reactions = {{"K", 412}};
    return c;
}

// Answers each send with the next failure of its script (None when the script is spent).
class FakeLink : public ClubLink
{
public:
    QList<ClubFailure> script;
    // The uids in the order they were offered, failed sends included, since send() notes them
    // before it picks its answer.
    QStringList tried;
    ClubError send(const ClubAttempt& c) override
    {
        tried.append(c.uid);
        const ClubFailure f = script.isEmpty() ? ClubFailure::None : script.takeFirst();
        return {f, f == ClubFailure::None ? QString() : QStringLiteral("raison")};
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class TestClubQueue : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;
    QString freshPath()
    {
        // Only names the path, such as q1/db/attente.json; neither folder exists yet. A queue
        // therefore has to create them on its first write, and a test that needs the folder
        // earlier makes it itself.
        return m_dir.filePath(QStringLiteral("q%1/db/attente.json").arg(++m_files));
    }

private Q_SLOTS:
    void keptAcrossStarts()
    {
        const QString path = freshPath();
        const ClubAttempt a = attempt("Anne", 1);
        {
            ClubQueue q(path);
            // A missing file is a normal first start, not an error: load() returns an empty
            // message, as it does on success.
            QCOMPARE(q.load(), QString());
            QCOMPARE(q.add(a), QString());
            // A slash and quotes in the name must come back unchanged, so the name has to be
            // escaped in the JSON.
            QCOMPARE(q.add(attempt("a/b \"c\"", 2)), QString());
        }
        ClubQueue again(path);
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.items().size(), 2);
        const ClubAttempt& got = again.items()[0];
        QCOMPARE(got.uid, a.uid);
        QCOMPARE(got.attempt.user, a.attempt.user);
        QCOMPARE(got.attempt.takenAt, a.attempt.takenAt);
        QCOMPARE(got.attempt.speed, 12.5);
        QCOMPARE(got.attempt.parts[0].sent, QString("ÉCOLE À NOËL"));
        QCOMPARE(got.attempt.parts[0].errors, 2);
        QCOMPARE(got.attempt.errors.size(), 3);
        // An empty text must return as an empty text, without the error being dropped or the two
        // sides being swapped.
        QCOMPARE(got.attempt.errors[1].sent, QString());
        QCOMPARE(got.attempt.errors[2].copied, QString());
        QCOMPARE(got.reactions[0].millis, 412);
        QCOMPARE(again.items()[1].attempt.user, QString("a/b \"c\""));
    }

    // What is sent leaves the queue, in order; what is not stays, for that user only.
    void flush_data()
    {
        QTest::addColumn<QList<ClubFailure>>("script");
        QTest::addColumn<int>("tried");
        QTest::addColumn<int>("left"); // of Anne's three
        QTest::addColumn<ClubFailure>("result");
        using F = ClubFailure;
        // An empty script answers None each time, so the three attempts go through.
        QTest::newRow("all sent") << QList<F>{} << 3 << 0 << F::None;
        QTest::newRow("server away: all kept, first only tried")
            << QList<F>{F::Unreachable} << 1 << 3 << F::Unreachable;
        QTest::newRow("already there counts as sent")
            << QList<F>{F::Duplicate, F::Duplicate} << 3 << 0 << F::None;
        // Traced: the first attempt is sent and leaves, the second fails and stops the run, the
        // third is not offered. That makes 2 tried and 2 left.
        QTest::newRow("cut after the first")
            << QList<F>{F::None, F::Unreachable} << 2 << 2 << F::Unreachable;
        QTest::newRow("refused: stops and keeps")
            << QList<F>{F::None, F::None, F::Refused} << 3 << 1 << F::Refused;
        QTest::newRow("wrong password") << QList<F>{F::Password} << 1 << 3 << F::Password;
    }
    void flush()
    {
        QFETCH(QList<ClubFailure>, script);
        QFETCH(int, tried);
        QFETCH(int, left);
        QFETCH(ClubFailure, result);
        const QString path = freshPath();
        ClubQueue q(path);
        QList<ClubAttempt> anne;
        // The two users' attempts alternate in the file, so a flush for Anne has to pick hers out
        // from between Bruno's.
        for (int k = 0; k < 3; ++k) {
            anne.append(attempt("Anne", k));
            q.add(anne.last());
            q.add(attempt("Bruno", k));
        }
        FakeLink link;
        link.script = script;
        QCOMPARE(q.flush(link, "Anne").kind, result);
        QCOMPARE(link.tried.size(), tried);
        for (int k = 0; k < tried; ++k)
            QCOMPARE(link.tried[k], anne[k].uid);
        QCOMPARE(q.waiting("Anne"), left);
        QCOMPARE(q.waiting("Bruno"), 3);
        // The file says the same after a restart, oldest first.
        ClubQueue again(path);
        again.load();
        const QList<ClubAttempt> still = again.waitingFor("Anne");
        QCOMPARE(still.size(), left);
        // What remains is the end of the list, since sending starts with the oldest. With left =
        // 2, still[0] is anne[1] and still[1] is anne[2].
        for (int k = 0; k < left; ++k)
            QCOMPARE(still[k].uid, anne[3 - left + k].uid);
    }

    void damagedSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = queueToJson({attempt("Anne", 1)});
        QTest::newRow("cut short") << good.left(good.size() / 2);
        // The length is given because the first byte is zero and would end a plain C string at
        // once.
        QTest::newRow("not text") << QByteArray("\x00\xff\x13\x37", 4);
        // This row and the next are valid JSON of the right shape, refused for the format name and
        // the version number alone.
        QTest::newRow("another file")
            << QByteArray(R"({"format":"autre","version":1,"attempts":[]})");
        QTest::newRow("newer version")
            << QByteArray(R"({"format":"tavelin-club-attente","version":9,"attempts":[]})");
        // The text stays valid JSON, so only a check of the uid itself can refuse it. The
        // replacement relies on queueToJson() writing no space after the colon; otherwise the row
        // would hold an undamaged queue.
        QByteArray badUid = good;
        badUid.replace("\"uid\":\"", "\"uid\":\"pas-un-");
        QTest::newRow("bad id") << badUid;
        QByteArray badDate = good;
        badDate.replace("2024-03-01T", "hier-");
        QTest::newRow("bad date") << badDate;
    }
    void damagedSetAside()
    {
        QFETCH(QByteArray, bytes);
        const QString path = freshPath();
        {
            // Adding an attempt makes the queue create the folder, which QFile would not do when
            // the damaged bytes are written next.
            ClubQueue q(path);
            q.add(attempt("Anne", 0));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        ClubQueue q(path);
        const QString message = q.load();
        QVERIFY2(message.contains("était endommagée") && message.contains("mise de côté"),
                 qPrintable(message));
        QVERIFY(q.items().isEmpty());
        // The damaged file is moved, not copied: its old name is free again and its bytes are
        // found unchanged under the new one.
        QVERIFY(!QFile::exists(path));
        const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                      .entryList({QStringLiteral("attente.json.endommage-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(QFileInfo(path).absolutePath() + u'/' + aside[0]), bytes);
        // A new queue starts and is read back.
        QCOMPARE(q.add(attempt("Anne", 5)), QString());
        ClubQueue again(path);
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.items().size(), 1);
    }

    // Kept in memory while the folder cannot be written, written with the next.
    void unwritableKeptInMemory()
    {
        const QString path = freshPath();
        // The folder has to exist before it can be locked, and the queue has not written anything
        // yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ClubQueue q(path);
        {
            ImmutableFolder locked(QFileInfo(path).absolutePath());
            if (!locked.made())
                QSKIP("chattr +i is refused here");
            // add() reports the failed write but keeps the attempt, as the count of 1 shows. A
            // message from it does not mean the attempt is lost.
            const QString message = q.add(attempt("Anne", 0));
            QVERIFY2(message.startsWith("La liste des copies en attente"), qPrintable(message));
            QCOMPARE(q.waiting("Anne"), 1);
        }
        // The lock ended with the block, so this write succeeds and takes the earlier attempt
        // along: 2 in the file.
        QCOMPARE(q.add(attempt("Anne", 1)), QString());
        ClubQueue again(path);
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.waiting("Anne"), 2);
    }

    // Two programs on one folder: neither's attempts are lost, and what one
    // sent leaves the file for both.
    void twoProgramsOneQueue()
    {
        const QString path = freshPath();
        ClubQueue first(path);
        ClubQueue second(path);
        // Both load before either has written, so both start empty and neither knows of the
        // other's attempt.
        first.load();
        second.load();
        const ClubAttempt a = attempt("Anne", 0);
        const ClubAttempt b = attempt("Anne", 1);
        QCOMPARE(first.add(a), QString());
        QCOMPARE(second.add(b), QString());
        // second never added a, so it must have taken it from the file when adding b. Writing its
        // memory alone would have erased it.
        QCOMPARE(second.waiting("Anne"), 2);
        FakeLink link;
        QCOMPARE(second.flush(link, "Anne").kind, ClubFailure::None);
        QCOMPARE(link.tried, (QStringList{a.uid, b.uid}));
        QCOMPARE(first.add(attempt("Anne", 2)), QString());
        // first still remembered a, which second has sent meanwhile. Its add() must drop what has
        // left the file, or a would be written back and sent again.
        QCOMPARE(first.waiting("Anne"), 1);
        ClubQueue third(path);
        third.load();
        QCOMPARE(third.waiting("Anne"), 1);
    }

    void roleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem"); // the beginning of the message, empty when accepted
        QTest::newRow("plain") << "anne"
                               << "";
        QTest::newRow("quotes") << "l'élève \"Jo\"; DROP TABLE x"
                                << "";
        QTest::newRow("63 bytes") << QString(63, u'x') << "";
        // The limit counts UTF-8 bytes, not characters: 32 "é" of two bytes make 64, one too many,
        // while 63 "x" pass.
        QTest::newRow("64 bytes in accents") << QString(32, u'é') << "Le nom d'apprenant « ééé";
        QTest::newRow("300 characters") << QString(300, u'x') << "Le nom d'apprenant « xxx";
        // Two spaces count as empty, so a blank name is refused as well.
        QTest::newRow("empty") << "  "
                               << "Le nom d'apprenant est vide";
        // Put together from pieces, because a literal with a zero inside would be cut there when
        // converted.
        QTest::newRow("nul") << QString("a") + QChar(0) + "b"
                             << "Le nom d'apprenant contient";
    }
    void roleNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        const QString got = roleNameProblem(name);
        if (problem.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.startsWith(problem), qPrintable(got));
    }

    void quotedIdentifiers()
    {
        QCOMPARE(quotedIdentifier("anne"), QString("\"anne\""));
        // The inner quote is doubled and the whole is enclosed in quotes, so SQL reads one long
        // identifier and no second statement.
        QCOMPARE(quotedIdentifier("a\"; DROP ROLE x; --"), QString("\"a\"\"; DROP ROLE x; --\""));
    }

    // A server that takes the connection and never answers: the window's
    // thread goes on, the attempt waits in the queue, and the client says why.
    void silentServerHoldsNothing()
    {
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        const QString path = freshPath();
        ClubServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.port();
        server.database = QStringLiteral("club");
        server.learner = QStringLiteral("anne");
        // Held by pointer so that the client can be destroyed in the middle of the test and the
        // time this takes measured.
        auto client = std::make_unique<ClubClient>(path);
        QCOMPARE(client->loadQueue(), QString());
        QSignalSpy status(client.get(), &ClubClient::statusChanged);
        client->setServer("Anne", server);
        QCOMPARE(client->enqueue(attempt("Anne", 0).attempt), QString());
        // Checked right after enqueue(): the attempt is in the queue at once, whatever the
        // connection is doing.
        QCOMPARE(client->waiting(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(client->status().failure == ClubFailure::Unreachable, 30000);
        QVERIFY2(statusText(client->status())
                     .startsWith("Non connecté au serveur du club : le serveur ne "
                                 "répond pas à temps"),
                 qPrintable(statusText(client->status())));
        QCOMPARE(client->status().waiting, 1);
        QElapsedTimer quit;
        quit.start();
        // Destroying the client must not wait for the server, so it has to finish in under 5
        // seconds. The attempt must still be in the file afterwards.
        client.reset();
        QVERIFY(quit.elapsed() < 5000);
        ClubQueue again(path);
        again.load();
        QCOMPARE(again.waiting("Anne"), 1);
    }

    void noServerNoQueue()
    {
        ClubClient client(freshPath());
        client.setServer("Anne", ClubServer());
        // With a default ClubServer there is nobody to send to: enqueue() reports no error, but
        // keeps nothing waiting.
        QCOMPARE(client.enqueue(attempt("Anne", 0).attempt), QString());
        QCOMPARE(client.waiting(), 0);
        QCOMPARE(statusText(client.status()),
                 QString("Aucun serveur de club : l'historique reste sur cet ordinateur."));
    }

    void statusSaid_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("said");
        QTest::newRow("connected") << true << ""
                                   << "Connecté au serveur du club, connexion non chiffrée.";
        // A reason without a final stop gets one, while the reason in the next row already ends
        // with one and must not get a second.
        QTest::newRow("connected, copies refused")
            << true << "ce rôle n'est membre d'aucun club"
            << "Connecté au serveur du club, connexion non chiffrée, mais les copies en attente "
               "n'ont pas "
               "pu être envoyées : ce rôle n'est membre d'aucun club.";
        QTest::newRow("a sentence as the reason")
            << false
            << "Le serveur du club n'est pas prêt. Les copies restent gardées sur cet ordinateur."
            << "Non connecté au serveur du club : Le serveur du club n'est pas prêt. Les copies "
               "restent "
               "gardées sur cet ordinateur.";
    }
    void statusSaid()
    {
        QFETCH(bool, connected);
        QFETCH(QString, message);
        QFETCH(QString, said);
        ClubStatus s;
        s.configured = true;
        s.connected = connected;
        s.message = message;
        QCOMPARE(statusText(s), said);
    }

    void csvQuotesWhatItMust()
    {
        LearnerSummary a;
        a.learner = "Anne; \"la\" grande";
        a.lastAttempt = kStart;
        a.lastKind = "examen";
        a.speed = 12.5;
        // Four attempts with three passed give the columns 4;3;75, from 3 / 4 = 75 %.
        a.passRate = {4, 3};
        a.weakest = {"B", "É"};
        // A learner without attempts: date, kind, speed and percentage stay empty, and with a
        // total of 0 there is no rate to compute.
        LearnerSummary b;
        b.learner = "bruno";
        const QStringList lines = QString::fromUtf8(summaryCsv({a, b})).split("\r\n");
        // Header, two learners, and the empty piece after the last line break, as each line ends
        // with one.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("Apprenant;Dernière copie;"));
        // The name is quoted for its semicolon and its inner quotes are doubled. The speed has a
        // decimal comma, which needs no quotes since the separator is the semicolon. The date
        // between the two checked ends is left out of the comparison.
        QVERIFY2(lines[1].startsWith("\"Anne; \"\"la\"\" grande\";") &&
                     lines[1].endsWith(";examen;12,5;4;3;75;B É"),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QString("bruno;;;;0;0;;"));
        QCOMPARE(lines[3], QString());
    }
};

// Runs with a QCoreApplication: the client gets an event loop, but no display is needed.
QTEST_GUILESS_MAIN(TestClubQueue)
#include "tst_clubqueue.moc"
