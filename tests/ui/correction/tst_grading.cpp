// "Noter ma copie…" and "Progrès…" in the real window: the marking shown
// and recorded through the window, bad copies, user names and history files,
// and the progress window's two buttons.

#include "correction/history.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/grading.h"
#include "ui/correction/markingwindow.h"
#include "ui/correction/progresswindow.h"
#include "ui/common/exercisetextbox.h"
#include "ui/exercises/exercisehandlers.h"
#include "support/window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>

#include <memory>

#include <unistd.h>

class TestGrading : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    Grading* grading() { return t->handlers.grading; }
    QString historyFile() const { return HistoryStore::historyPath(t->paths.AppFolder); }

    // The copy sheet of the exercise text, filled and handed in.
    void handIn(const QStringList& copies)
    {
        grading()->markCopyEntry->trigger();
        CopySheet* sheet = grading()->copySheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->boxes().size(), copies.size());
        for (int i = 0; i < copies.size(); ++i)
            sheet->boxes()[i]->setPlainText(copies[i]);
        sheet->handInButton->click();
    }
    QList<Attempt> stored(const QString& user)
    {
        HistoryStore store(historyFile());
        store.open();
        return store.attempts(user);
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        QVERIFY(t->load());
        t->w->EXO->setText(QStringLiteral("ABCDE FGHIJ\r\n\r\nle chat dort."));
    }
    void cleanup() { t.reset(); }

    // The copy of the exercise text, marked part by part, shown in colour and
    // recorded with the kind of exercise that made the text.
    void marksTheExerciseText()
    {
        t->handlers.exercises->entry("G36chiffres")->trigger();
        t->w->EXO->setText(QStringLiteral("ABCDE FGHIJ\r\n\r\nle chat dort."));
        handIn({QStringLiteral("ABXDE FGIJ"), QStringLiteral("le chat dorts.")});
        MarkingWindow* m = grading()->markingWindow();
        QVERIFY(m && m->isVisible());
        QCOMPARE(m->verdictLabel->text(), QStringLiteral("Admis"));
        QVERIFY(m->summaryLabel->text().contains(QStringLiteral("Partie 1 : 2 erreurs — Admis")));
        QVERIFY(m->summaryLabel->text().contains(QStringLiteral("Partie 2 : 1 erreur — Admis")));
        const QString html = m->textView->toHtml();
        QVERIFY(html.contains(QStringLiteral("#c00000"))); // wrong
        QVERIFY(html.contains(QStringLiteral("#d07000"))); // missing
        QVERIFY(html.contains(QStringLiteral("#0050d0"))); // extra
        QVERIFY(!grading()->copySheet()->isVisible());

        const QList<Attempt> attempts = stored(t->w->state.currentUser);
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(attempts[0].kind, QStringLiteral("chiffres"));
        QCOMPARE(attempts[0].parts[0].errors, 2);
        QCOMPARE(attempts[0].parts[1].errors, 1);
        QVERIFY(t->dialogs.messages.isEmpty());
    }

    // Each error in its place: the wrong one with its copy, the missing
    // one, the extra one before the character it precedes.
    void markedHtmlPlacesEachError()
    {
        const Marking m = markCopy(QStringLiteral("ABC DEF"), QStringLiteral("AXBC DF"));
        const QString html = markedHtml(m.parts[0]);
        QCOMPARE(html, QStringLiteral("A<span style=\"color:#0050d0\">[X]</span>BC D"
                                      "<span style=\"color:#d07000;text-decoration:line-through\">E</span>F"));
        const Marking w = markCopy(QStringLiteral("A<B"), QStringLiteral("A&B"));
        QCOMPARE(markedHtml(w.parts[0]),
                 QStringLiteral("A<span style=\"color:#c00000;font-weight:bold\">&lt;<sub>&amp;</sub></span>B"));
    }

    // Copies the marking refuses or finds empty: a French message or a
    // marking, the copy kept on the sheet when refused.
    void badCopies_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("marked");
        QTest::newRow("1 Mo collé") << QString(1 << 20, u'A') << false;
        QTest::newRow("caractères de contrôle") << QStringLiteral("AB\x01\x02" "CDE\x1b FGHIJ\x7f") << true;
        QTest::newRow("que des blancs") << QStringLiteral("   \t \n  ") << true;
    }
    void badCopies()
    {
        QFETCH(QString, copy);
        QFETCH(bool, marked);
        t->w->EXO->setText(QStringLiteral("ABCDE FGHIJ"));
        grading()->markCopyEntry->trigger();
        CopySheet* sheet = grading()->copySheet();
        QApplication::clipboard()->setText(copy);
        sheet->boxes()[0]->paste();
        sheet->handInButton->click();
        if (marked) {
            QVERIFY(grading()->markingWindow()->isVisible());
            QCOMPARE(stored(t->w->state.currentUser).size(), 1);
        } else {
            // Refused at the paste; what was there stays, and the empty copy is marked.
            QVERIFY(sheet->hintLabel->text().startsWith(QStringLiteral("Ce texte est trop long")));
            QVERIFY(sheet->copies()[0].isEmpty());
            // Reaching the marking all the same, it is refused in French and not recorded.
            const int before = int(stored(t->w->state.currentUser).size());
            QVERIFY(!grading()->grade({QStringLiteral("ABCDE")}, {copy}, QStringLiteral("x"), QStringLiteral("x")).error.isEmpty());
            QCOMPARE(t->dialogs.messages.size(), 1);
            QCOMPARE(stored(t->w->state.currentUser).size(), before);
        }
    }

    void emptyExerciseText()
    {
        t->w->EXO->setText(QStringLiteral("  \r\n "));
        grading()->markCopyEntry->trigger();
        QCOMPARE(t->dialogs.messages.size(), 1);
        QVERIFY(t->dialogs.messages[0].contains(QStringLiteral("vide")));
        QVERIFY(!grading()->copySheet());
    }

    // Any user name keeps its own attempts.
    void userNames_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("/") << QStringLiteral("Anne/Marie");
        QTest::newRow("\"") << QStringLiteral("Jean \"le bleu\"");
        QTest::newRow("300 caractères") << QString(300, u'é');
    }
    void userNames()
    {
        QFETCH(QString, user);
        t->w->state.currentUser = user;
        handIn({QStringLiteral("ABCDE FGHIJ"), QStringLiteral("le chat dort")});
        QCOMPARE(stored(user).size(), 1);
        QVERIFY(stored(QStringLiteral("défaut")).isEmpty());
        grading()->progressEntry->trigger();
        QVERIFY(grading()->progressWindow()->windowTitle().contains(user));
    }

    // A history that cannot be used is said in French; the attempt is kept.
    void unusableHistory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pas SQLite") << "garbage";
        QTest::newRow("tronqué") << "truncated";
        QTest::newRow("lecture seule") << "readonly";
        QTest::newRow("verrouillé") << "locked";
    }
    void unusableHistory()
    {
        QFETCH(QString, kind);
        {
            HistoryStore first(historyFile());
            QVERIFY(first.open().isEmpty());
        }
        QFile file(historyFile());
        std::unique_ptr<QSqlDatabase> locker;
        if (kind == QLatin1String("garbage")) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
            file.close();
        } else if (kind == QLatin1String("truncated")) {
            QVERIFY(file.resize(100));
        } else if (kind == QLatin1String("readonly")) {
            if (geteuid() == 0)
                QSKIP("root writes a read-only file");
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        } else {
            locker = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker")));
            locker->setDatabaseName(historyFile());
            QVERIFY(locker->open());
            QSqlQuery(*locker).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        }

        handIn({QStringLiteral("ABCDE FGHIJ"), QStringLiteral("le chat dort.")});
        QVERIFY(grading()->markingWindow()->isVisible());
        QVERIFY(!t->dialogs.messages.isEmpty());
        for (const QString& message : t->dialogs.messages)
            QVERIFY2(message.contains(QStringLiteral("historique")), qPrintable(message));
        // Not lost: on disk or waiting, and seen by the progress window.
        HistoryStore& store = grading()->history();
        QCOMPARE(store.attempts(t->w->state.currentUser).size(), 1);
        grading()->progressEntry->trigger();
        QCOMPARE(grading()->progressWindow()->progress().chart.size(), 1);

        if (locker) {
            QSqlQuery(*locker).exec(QStringLiteral("ROLLBACK"));
            locker->close();
            locker.reset();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Another program locks the history after the progress window opened:
    // the last figures stay, the learner is told, and they are read again
    // once the lock is gone.
    void progressWhileAnotherProgramLocks()
    {
        t->w->EXO->setText(QStringLiteral("ABCDE FGHIJ"));
        handIn({QStringLiteral("ABCDE FGHIJ")});
        handIn({QStringLiteral("ABCDE FGHIX")});
        grading()->progressEntry->trigger();
        ProgressWindow* p = grading()->progressWindow();
        QCOMPARE(p->progress().chart.size(), 2);
        t->dialogs.messages.clear();
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(historyFile());
            QVERIFY(locker.open());
            QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            grading()->progressEntry->trigger();
            QCOMPARE(p->progress().chart.size(), 2);
            QCOMPARE(t->dialogs.messages.size(), 1);
            QVERIFY2(t->dialogs.messages[0].contains(QStringLiteral("derniers chiffres")),
                     qPrintable(t->dialogs.messages[0]));
            QVERIFY(QSqlQuery(locker).exec(QStringLiteral("ROLLBACK")));
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        {
            HistoryStore other(historyFile());
            other.open();
            Attempt a;
            a.user = t->w->state.currentUser;
            a.takenAt = QDateTime::currentDateTime();
            a.kind = QStringLiteral("Exercice");
            a.parts = {{QStringLiteral("ABCDE"), 0, true}};
            QCOMPARE(other.record(a), QString());
        }
        QTRY_COMPARE_WITH_TIMEOUT(p->progress().chart.size(), 3, 10000);
        QCOMPARE(t->dialogs.messages.size(), 1);
    }

    // The progress window: the chart, the pass rate, the weakest character
    // set as the reinforced one, and the next character proposed once the
    // current ones are copied at 90 %.
    void progressButtons()
    {
        // "B" copied "D" each time; every other character right.
        t->w->EXO->setText(QStringLiteral("EGMEB GMEGM EGMEG"));
        for (int k = 0; k < 4; ++k)
            handIn({QStringLiteral("EGMED GMEGM EGMEG")});
        grading()->progressEntry->trigger();
        ProgressWindow* p = grading()->progressWindow();
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->progress().chart.size(), 4);
        QCOMPARE(p->characterTable->item(0, 0)->text(), QStringLiteral("B"));
        QCOMPARE(p->characterTable->item(0, 3)->text(), QStringLiteral("B copié D : 4 fois"));
        QCOMPARE(p->passRateLabel->text(), QStringLiteral("Aucun examen passé pour l'instant."));
        p->reinforceButton->click();
        QCOMPARE(t->w->renfor->text(), QStringLiteral("B"));

        // "EGM" begins a series ("egmz0"); each is copied right every time.
        t->w->PROGRESS->setEditText(QStringLiteral("EGM"));
        t->dialogs.answers.enqueue(false);
        p->proposeButton->click();
        QCOMPARE(t->dialogs.questions.size(), 1);
        QCOMPARE(t->w->PROGRESS->currentText(), QStringLiteral("EGM"));
        t->dialogs.answers.enqueue(true);
        p->proposeButton->click();
        QCOMPARE(t->dialogs.questions.size(), 2);
        QCOMPARE(t->w->PROGRESS->currentText(), QStringLiteral("EGMZ"));
        QCOMPARE(t->store->get(t->w->state.currentUser, QStringLiteral("progress")), t->w->PROGRESS->currentText());

        // "Z" never sent yet: nothing is proposed, a message says why.
        p->proposeButton->click();
        QCOMPARE(t->dialogs.questions.size(), 2);
        QCOMPARE(t->dialogs.messages.size(), 1);
    }
};

QTEST_MAIN(TestGrading)
#include "tst_grading.moc"
