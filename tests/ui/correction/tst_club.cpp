// The club's windows in the real main window: "Paramètres → Serveur du
// club…" and "Corrections → Club…", against the test command's PostgreSQL
// server where it runs.

#include "correction/clubqueue.h"
#include "correction/clubschema.h"
#include "support/pgcluster.h"
#include "support/window.h"
#include "ui/common/mainpf.h"
#include "ui/correction/club.h"
#include "ui/correction/clubserverwindow.h"
#include "ui/correction/clubwindow.h"
#include "ui/correction/grading.h"
#include "ui/correction/progresswindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace correction;

namespace {

// makeClub() writes the same text in its ALTER ROLE statements, so both must change together.
// markedCopySentToTheClub() searches the settings file for its first word.
const QString kPassword = QStringLiteral("secret du club");

// Finds a control by object name and gives null, with a warning, when the window is null or holds
// no such control. The callers use the pointer at once, so the warning is what tells which name
// was wrong.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        qWarning("no control %s", name);
    return c;
}

} // namespace

// Every test gets its own window from init(). Those that need PostgreSQL first skip when no server
// is available, then call makeClub() before connectAs(), since the roles and their passwords must
// exist before anyone signs in.
class TestClub : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestWindow> t;
    ClubPanel* club() { return t->handlers.club; }

    // The club "Ouest": learner ui_lea, instructor ui_ivo.
    bool makeClub()
    {
        // The name "club_ui" is repeated in connectAs() and serverAttempts(); the three must agree
        // to reach the same database.
        if (!pgcluster::freshDatabase("club_ui"))
            return false;
        bool ok;
        {
            // The inner block destroys the handle before its connection is closed by name: Qt
            // wants no QSqlDatabase or query still in use when a connection is removed.
            QSqlDatabase db = pgcluster::admin("club_ui", "ui-admin");
            // The steps stop at the first failure. ALTER ROLE fails on a role that does not exist,
            // so the passwords come after the members are added.
            ok = upgradeClubSchema(db).isEmpty() &&
                 addClubMembers(db, "Ouest", {"ui_lea"}, {"ui_ivo"}).isEmpty() &&
                 pgcluster::exec(db, {"ALTER ROLE ui_lea PASSWORD 'secret du club'",
                                      "ALTER ROLE ui_ivo PASSWORD 'secret du club'"});
        }
        pgcluster::close("ui-admin");
        return ok;
    }

    // Types the server in its window and asks for the connection.
    void connectAs(const QString& role, const QString& password = kPassword)
    {
        // A QVERIFY that fails in this helper returns from the helper only; the test that called
        // it goes on to its own checks.
        club()->serverEntry->trigger();
        QWidget* w = club()->serverWindow();
        QVERIFY(w && w->isVisible());
        const ClubServer s = pgcluster::server("club_ui", role, password);
        child<QLineEdit>(w, "clubhote")->setText(s.host);
        child<QSpinBox>(w, "clubport")->setValue(s.port);
        child<QLineEdit>(w, "clubbase")->setText(s.database);
        // The role goes in the learner's field whoever signs in, the instructor ui_ivo included.
        child<QLineEdit>(w, "clubapprenant")->setText(s.learner);
        child<QLineEdit>(w, "clubmotdepasse")->setText(s.password);
        // The click only asks for the connection. The result comes later, so the callers wait for
        // it with a QTRY macro.
        child<QPushButton>(w, "clubconnecter")->click();
    }

    // Counts the attempts in the database itself, through an admin connection, so the result does
    // not depend on what the club's window shows. The QTRY macros call it again and again, hence a
    // connection opened and closed at each call.
    int serverAttempts()
    {
        int n;
        {
            QSqlDatabase db = pgcluster::admin("club_ui", "ui-count");
            QSqlQuery q(db);
            // A failed query gives -1, which can match none of the expected counts, so an error is
            // not taken for an empty table.
            n = q.exec("SELECT count(*) FROM tavelin.attempts") && q.next() ? q.value(0).toInt()
                                                                            : -1;
        }
        pgcluster::close("ui-count");
        return n;
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        // A check that fails in init() keeps the test function from running on a half-loaded
        // window.
        QVERIFY(t->load());
        QCoreApplication::processEvents(); // the club's start
    }
    // Runs after failed and skipped tests too, so the next test does not meet this one's window.
    void cleanup() { t.reset(); }

    void entriesInTheirMenus()
    {
        QVERIFY(t->w->Parametres->actions().contains(club()->serverEntry));
        QVERIFY(t->w->Corrections->actions().contains(club()->clubEntry));
        QCOMPARE(club()->clubEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        // No other entry of the window takes the same shortcut.
        for (QAction* a : t->w->findChildren<QAction*>())
            QVERIFY2(a == club()->clubEntry || a->shortcut() != club()->clubEntry->shortcut(),
                     qPrintable(a->text()));
        club()->serverEntry->trigger();
        // The entry is triggered first so that the window is there to search. Names starting with
        // "qt_" belong to the inner children Qt makes, such as a spin box's line edit, and are
        // left out.
        for (QWidget* c : club()->serverWindow()->findChildren<QWidget*>()) {
            if (c->focusPolicy() != Qt::NoFocus && !c->objectName().isEmpty() &&
                !c->objectName().startsWith("qt_"))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        }
    }

    // Without a server, marking goes on as before and nothing waits.
    void noServerByDefault()
    {
        // Marked before the server window is opened, so the two labels below are read with a copy
        // already graded.
        QVERIFY(!t->handlers.grading->grade({"ABCDE"}, {"ABCDE"}, "Groupes").error.size());
        club()->serverEntry->trigger();
        QWidget* w = club()->serverWindow();
        QCOMPARE(child<QLabel>(w, "clubattente")->text(),
                 QString("Aucune copie en attente d'envoi au serveur du club."));
        QCOMPARE(child<QLabel>(w, "clubconnexion")->text(),
                 QString("Aucun serveur de club : l'historique reste sur cet ordinateur."));
        // With no server set, the marked copy is not even written to a queue on disk.
        QVERIFY(!QFile::exists(ClubQueue::queuePath(t->paths.AppFolder)));
        QVERIFY(t->dialogs.messages.isEmpty());
    }

    void learnerNameRefusedInTheWindow()
    {
        club()->serverEntry->trigger();
        QWidget* w = club()->serverWindow();
        child<QLineEdit>(w, "clubhote")->setText("club.example");
        child<QLineEdit>(w, "clubbase")->setText("club");
        // Host and database are filled in so that the name of 300 letters is what gets refused.
        // The check below reads only the first four letters of the name in the message, so it does
        // not depend on how a long name is shown.
        child<QLineEdit>(w, "clubapprenant")->setText(QString(300, u'a'));
        child<QPushButton>(w, "clubconnecter")->click();
        QVERIFY2(child<QLabel>(w, "clubprobleme")->text().startsWith("Le nom d'apprenant « aaaa"),
                 qPrintable(child<QLabel>(w, "clubprobleme")->text()));
        QCOMPARE(ClubServer::load(*t->store, t->w->state.currentUser).host, QString()); // not saved
    }

    void markedCopySentToTheClub()
    {
        if (!pgcluster::available())
            QSKIP("no PostgreSQL server: run through scripts/test.sh (TAVELIN_PG_SOCKET)");
        QVERIFY(makeClub());
        connectAs("ui_lea");
        QWidget* w = club()->serverWindow();
        // The macro runs the event loop until the label matches or 20 s have passed, so the
        // connection can complete meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "clubconnexion")->text(),
                                  QString("Connecté au serveur du club, connexion non chiffrée."),
                                  20000);
        // Stored for this user, without the password.
        const ClubServer stored = ClubServer::load(*t->store, t->w->state.currentUser);
        QCOMPARE(stored.learner, QString("ui_lea"));
        QCOMPARE(stored.password, QString());
        // Writes the pending settings to the file. Without it, a password missing from the file
        // could just mean that nothing had been written yet.
        t->store->sync();
        QFile conf(t->dir.filePath("Tavelin.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(!conf.readAll().contains("secret"));

        // The copy has a wrong third character and the error is still empty: that field tells that
        // the marking failed, not that the copy has mistakes.
        QVERIFY(t->handlers.grading->grade({"ABCDE"}, {"ABXDE"}, "Groupes").error.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(serverAttempts(), 1, 20000);
        // Waiting for the row alone is not enough: the label shows that the copy has also left the
        // queue once the server has it.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "clubattente")->text(),
                                  QString("Aucune copie en attente d'envoi au serveur du club."),
                                  20000);
        QVERIFY(t->dialogs.messages.isEmpty());
    }

    void wrongPasswordAskedAgain()
    {
        if (!pgcluster::available())
            QSKIP("no PostgreSQL server: run through scripts/test.sh (TAVELIN_PG_SOCKET)");
        QVERIFY(makeClub());
        // The role exists and only its password is wrong, so the refusal must name the password.
        connectAs("ui_lea", "faux");
        QWidget* w = club()->serverWindow();
        QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>(w, "clubprobleme")
                                     ->text()
                                     .startsWith("Connexion refusée : le mot de passe est refusé."),
                                 20000);
        QVERIFY(child<QLineEdit>(w, "clubmotdepasse")->text().isEmpty());
        // A copy marked now waits, and goes once the right password is typed.
        QVERIFY(t->handlers.grading->grade({"ABCDE"}, {"ABCDE"}, "Groupes").error.isEmpty());
        // The refused connection does not lose the copy: it is counted as waiting, and the
        // singular wording shows that there is exactly one.
        QTRY_COMPARE_WITH_TIMEOUT(
            child<QLabel>(w, "clubattente")->text(),
            QString("1 copie notée attend d'être envoyée au serveur du club."), 20000);
        // Only the password is typed again; the other fields still hold what connectAs() put
        // there.
        child<QLineEdit>(w, "clubmotdepasse")->setText(kPassword);
        child<QPushButton>(w, "clubconnecter")->click();
        // Nothing is graded after the second click, so the single row can only be the copy that
        // was waiting.
        QTRY_COMPARE_WITH_TIMEOUT(serverAttempts(), 1, 20000);
    }

    void instructorsView()
    {
        if (!pgcluster::available())
            QSKIP("no PostgreSQL server: run through scripts/test.sh (TAVELIN_PG_SOCKET)");
        QVERIFY(makeClub());
        connectAs("ui_lea");
        // Against "ABCDE" the copies have 0, 5 and 3 errors. Two of the three are admitted, which
        // gives the 67 % expected below.
        for (const QString& copy : {"ABCDE", "XXXXX", "ABXXX"})
            t->handlers.grading->grade({"ABCDE"}, {copy}, QString::fromLatin1(kExamKind));
        QTRY_COMPARE_WITH_TIMEOUT(serverAttempts(), 3, 20000);
        // The learner's own view: their row, and why only theirs.
        club()->clubEntry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            club()->clubWindow()->statusText().startsWith("1 apprenant. Vous n'êtes pas "
                                                          "instructeur"),
            20000);
        // Closed before the instructor signs in, so that the visibility check below proves the
        // entry opened the window again.
        club()->clubWindow()->close();
        connectAs("ui_ivo");
        QTRY_VERIFY_WITH_TIMEOUT(club()->client().status().connected, 20000);
        club()->clubEntry->trigger();
        ClubWindow* view = club()->clubWindow();
        QVERIFY(view && view->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(view->statusText(), QString("1 apprenant."), 20000);
        QTableWidget* table = child<QTableWidget>(view, "clubtable");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QString("ui_lea"));
        QCOMPARE(table->item(0, 2)->text(), QString("2 examens admis sur les 3 derniers (67 %)."));
        // C, D and E are each missed in two copies, "XXXXX" and "ABXXX", while A and B are missed
        // in one only.
        QCOMPARE(table->item(0, 3)->text(), QString("C, D, E"));
        // The learner's progress, as the learner's own window shows it.
        QCOMPARE(view->selectedLearner(), QString("ui_lea"));
        child<QPushButton>(view, "clubprogres")->click();
        // The window may not exist yet when the macro first looks, so the pointer is tested before
        // its visibility at each try.
        QTRY_VERIFY_WITH_TIMEOUT(
            club()->learnerProgressWindow() && club()->learnerProgressWindow()->isVisible(), 20000);
        ProgressWindow* progress = club()->learnerProgressWindow();
        QCOMPARE(progress->windowTitle(), QString("Progrès de ui_lea"));
        QCOMPARE(progress->passRateLabel->text(),
                 QString("2 examens admis sur les 3 derniers (67 %)."));
        // The reinforce button is not offered while looking at another person's progress.
        QVERIFY(!progress->reinforceButton->isVisible());
        // Export.
        const QString csv = t->dir.filePath("club.csv");
        // Answers in place of the file dialog, which would block the test. The lambda holds a
        // reference to the local path, so it must not be called after this test returns.
        club()->askExportFile = [&](const QString&) { return std::optional<QString>(csv); };
        child<QPushButton>(view, "clubexporter")->click();
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        // One heading, one learner and the empty piece after the last CR LF make three.
        QCOMPARE(lines.size(), 3);
        // The row ends with 3 exams, 2 admitted, 67 % and the letters, here separated by spaces
        // because the test reads them as one field between semicolons.
        QVERIFY2(lines[1].startsWith("ui_lea;") && lines[1].contains(";3;2;67;C D E"),
                 qPrintable(lines[1]));
        QCOMPARE(view->statusText(), QString("Club exporté dans « %1 ».").arg(csv));
    }
};

QTEST_MAIN(TestClub)
#include "tst_club.moc"
