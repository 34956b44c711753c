// The exam mode in the real window: its guards while it runs, its parts,
// the copy sheet and the marking, and what abandoning it gives back.

#include "app/startup.h"
#include "correction/history.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/exammode.h"
#include "ui/correction/examwindow.h"
#include "ui/correction/grading.h"
#include "ui/correction/markingwindow.h"
#include "ui/correction/progresswindow.h"
#include "ui/common/exercisetextbox.h"
#include "ui/exercises/exercisehandlers.h"
#include "ui/common/transportbar.h"
#include "support/window.h"
#include "worddb/boundview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// The part with its first `errors` characters copied wrong.
QString withErrors(const QString& sent, int errors)
{
    // Works on a copy and keeps its length, so the errors are replacements and not missing or
    // added characters. With 2 errors, "ABCDE" becomes "EECDE". A text with fewer characters than
    // errors gets as many as it has.
    QString copy = sent;
    for (int i = 0; i < copy.size() && errors > 0; ++i) {
        // Spaces are passed over without being counted, so the groups stay aligned with the text
        // sent.
        if (copy[i].isSpace())
            continue;
        // An E becomes T and anything else becomes E, so the new character always differs from the
        // one sent, in either case.
        copy[i] = copy[i].toUpper() == u'E' ? u'T' : u'E';
        --errors;
    }
    return copy;
}

} // namespace

// The tests move the exam forward by hand: countdownTick() stands for one second of countdown and
// raiseCompleted() for the end of a part's sound. An exam goes through countdown, sound and next
// part until the copy can be handed in, and it ends by being handed in or abandoned.
class TestExamMode : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    // Looked up at each call instead of being kept, because the window is rebuilt for each test
    // and once inside noWordsNoExam().
    ExamMode* exam() { return t->handlers.exam; }
    ExamWindow* examWindow() { return exam()->examWindow(); }
    // The cast is not checked at run time: it relies on the test window having a FakeDevice as its
    // player.
    FakeDevice* player() { return static_cast<FakeDevice*>(t->w->playerDevice); }

    // Goes through the menu entry and the start button, as a user would. The trial box is set each
    // time, so the first step is known: the trial text when true, the first part when false.
    void startExam(bool trial = false)
    {
        exam()->examEntry->trigger();
        QVERIFY(examWindow());
        examWindow()->trialCheck->setChecked(trial);
        examWindow()->startButton->click();
        QVERIFY(exam()->running());
    }
    void countDown()
    {
        for (int s = 0; s < ExamMode::kCountdownSeconds; ++s)
            exam()->countdownTick();
    }
    // Every part sent to its end.
    void sendAll()
    {
        // Steps 0 and 1 are the two parts and a trial comes before them as -1, so reaching 2 means
        // that everything was sent. Without a trial the loop turns twice, with one three times.
        while (exam()->running() && exam()->currentStep() < 2) {
            countDown();
            // A failure returns from the helper, so a part that does not start cannot keep the
            // loop turning.
            QVERIFY(player()->isPlaying());
            player()->raiseCompleted();
        }
    }
    QList<Attempt> attempts() { return t->handlers.grading->history().attempts(t->w->state.currentUser); }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        QVERIFY(t->load());
        // The tests look for this text again after an exam, to see that the user's own text came
        // back.
        t->w->EXO->setText(QStringLiteral("texte de l'utilisateur"));
    }
    void cleanup() { t.reset(); }

    // The exam is sent in the whole set of the test: the learner's bar and
    // reinforced character shape only "Examen Blanc".
    void examIgnoresTheLearnersBar()
    {
        // Neither setting may show in the exam: the bar would keep the letters to A to F, and S
        // would be favoured.
        t->w->PROGRESS->setEditText(QStringLiteral("ABCDEF"));
        t->w->renfor->setText(QStringLiteral("S"));
        startExam();
        countDown();
        // The first part is 36 groups of 5: numbers 0 to 29 are letters and 30 to 35 are digits.
        const QStringList groups = splitParts(t->w->EXO->text())[0].text.split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(groups.size(), 36);
        QString letters;
        int withS = 0;
        for (int g = 0; g < 36; ++g) {
            QCOMPARE(groups[g].size(), 5);
            for (QChar c : groups[g]) {
                QVERIFY2(g < 30 ? c.isLetter() : c.isDigit(), qPrintable(groups[g]));
                letters += c.toUpper();
            }
            // The comparison adds 0 or 1, and digit groups are not counted, so withS can reach 30
            // at most.
            withS += g < 30 && groups[g].contains(u'S', Qt::CaseInsensitive);
        }
        // One letter outside A to F and S is enough to show that the bar was ignored. Among 150
        // letters drawn from the whole alphabet, having none is too unlikely to matter.
        QVERIFY2(std::any_of(letters.begin(), letters.end(),
                             [](QChar c) { return c.isLetter() && !QStringLiteral("ABCDEFS").contains(c); }),
                 qPrintable(letters));
        // At least one letter group must be without an S.
        QVERIFY2(withS < 30, qPrintable(letters));
    }

    // Every way out of a running exam asks first when the copy holds text;
    // "Non" keeps the exam and its copy. Once out, the view is the learner's
    // again, in the window and in the store.
    void leavingWithACopyAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("answer");
        for (const char* how : {"Abandonner", "close box", "Quitter", "main window closed"}) {
            // Two spaces count as an empty copy. The row's answer is "Non", yet the exam must end,
            // because no question is asked.
            QTest::addRow("%s, empty copy", how) << how << "  " << false;
            QTest::addRow("%s, Non", how) << how << "ab" << false;
            QTest::addRow("%s, Oui", how) << how << "ab" << true;
        }
    }
    void leavingWithACopyAsks()
    {
        QFETCH(QString, how);
        QFETCH(QString, copy);
        QFETCH(bool, answer);
        const QString user = t->w->state.currentUser;
        // The exam hides the text while it runs. Storing "0" first lets the checks below tell that
        // this temporary state was not saved as the user's choice.
        t->store->save(user, QStringLiteral("cache"), QStringLiteral("0"));
        startExam();
        QCOMPARE(t->store->get(user, QStringLiteral("cache")), QStringLiteral("0"));
        examWindow()->sheet->boxes().first()->setPlainText(copy);
        // Queued before the action, since the question is asked and answered during the click.
        // With a blank copy it stays in the queue unused.
        t->dialogs.answers.enqueue(answer);
        if (how == "Abandonner") {
            examWindow()->abandonButton->click();
        } else if (how == "close box") {
            examWindow()->close();
        } else if (how == "Quitter") {
            t->w->quitter->trigger();
        } else {
            bool cancel = false;
            // Called directly to read back the flag that keeps the main window open. It is true
            // only for "ab" answered "Non"; "ab" with "Oui" and the blank copy let the window
            // close.
            t->handlers.startup->Form_QueryUnload(&cancel);
            QCOMPARE(cancel, copy.trimmed().size() > 0 && !answer);
        }
        const bool asked = !copy.trimmed().isEmpty();
        QCOMPARE(t->dialogs.questions.size(), asked ? 1 : 0);
        // The exam ends without a question or after a "Oui"; these two values decide all the
        // checks that follow.
        const bool left = !asked || answer;
        QCOMPARE(exam()->running(), !left);
        if (!left) {
            QVERIFY(examWindow()->isVisible());
            QCOMPARE(examWindow()->sheet->boxes().first()->toPlainText(), copy);
            // Refusing to leave must not uncover the text being sent.
            QVERIFY(!MainPF::isShown(t->w->EXO));
            return;
        }
        QVERIFY(!t->w->cacheCheck->isChecked());
        QVERIFY(MainPF::isShown(t->w->EXO));
        // The text set in init() is back in place of the exam's.
        QCOMPARE(t->w->EXO->text(), QStringLiteral("texte de l'utilisateur"));
        QCOMPARE(t->store->get(user, QStringLiteral("cache")), QStringLiteral("0"));
    }

    // The keyboard alone: Escape closes each of the correction windows (the
    // running exam as "Abandonner" does), Enter starts the exam from its
    // introduction, and "Noter ma copie" opens with the keyboard in the copy.
    void windowKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::newRow("exam introduction, Escape") << "introduction" << int(Qt::Key_Escape);
        QTest::newRow("exam introduction, Enter") << "introduction" << int(Qt::Key_Return);
        QTest::newRow("running exam, Escape") << "run" << int(Qt::Key_Escape);
        QTest::newRow("marking, Escape") << "marking" << int(Qt::Key_Escape);
        QTest::newRow("progress, Escape") << "progress" << int(Qt::Key_Escape);
        QTest::newRow("Noter ma copie, Escape") << "copy" << int(Qt::Key_Escape);
    }
    void windowKeys()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        Grading& grading = *t->handlers.grading;
        QWidget* w = nullptr;
        if (window == "introduction") {
            exam()->examEntry->trigger();
            w = examWindow();
        } else if (window == "run") {
            startExam();
            w = examWindow();
        } else if (window == "progress") {
            grading.progressEntry->trigger();
            w = grading.progressWindow();
        } else {
            // A text must be in the box first, as it is what the copy is marked against.
            t->w->EXO->setText(QStringLiteral("ABCDE"));
            grading.markCopyEntry->trigger();
            w = grading.copySheet();
            // The marking window is reached through the copy sheet, so this case fills the sheet
            // and hands it in before taking the window.
            if (window == "marking") {
                grading.copySheet()->boxes().first()->setPlainText(QStringLiteral("ABCDE"));
                grading.copySheet()->handInButton->click();
                w = grading.markingWindow();
            }
        }
        QVERIFY(w && w->isVisible());
        w->activateWindow();
        // Qt gives the keyboard focus only in an active window, so the focus checks and the key
        // below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (window == "copy")
            QCOMPARE(QApplication::focusWidget(), grading.copySheet()->boxes().first());
        // The key goes where a user's would: to the control with the focus, or to the window
        // itself when none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key(key));
        // Enter starts the exam and must not close the window, so the checks for Escape do not
        // apply.
        if (key == Qt::Key_Return) {
            QVERIFY(exam()->running());
            return;
        }
        QTRY_VERIFY(!w->isVisible());
        // In the "run" case Escape also ends the exam, without a question since its copy is still
        // empty.
        QVERIFY(!exam()->running());
    }

    // The word filter in force before the exam is in force after it, however it ends.
    void examKeepsTheFilter_data()
    {
        QTest::addColumn<bool>("handedIn");
        QTest::newRow("abandoned") << false;
        QTest::newRow("handed in") << true;
    }
    void examKeepsTheFilter()
    {
        QFETCH(bool, handedIn);
        controlOf<QComboBox>(*t->w, "REQ")->setEditText(QStringLiteral("mot like 's*'"));
        // Setting the text does not apply the filter; Return in the box's line edit does. One word
        // of the test set then remains.
        QTest::keyClick(controlOf<QComboBox>(*t->w, "REQ")->lineEdit(), Qt::Key_Return);
        QCOMPARE(t->w->currentView->recordCount(), 1);
        startExam();
        if (handedIn) {
            sendAll();
            examWindow()->sheet->handInButton->click();
        } else {
            examWindow()->abandonButton->click();
        }
        QVERIFY(!exam()->running());
        QCOMPARE(controlOf<QComboBox>(*t->w, "REQ")->currentText(), QStringLiteral("mot like 's*'"));
        // The text alone could be restored without being applied, so the number of words in the
        // view is compared too.
        QCOMPARE(t->w->currentView->recordCount(), 1);
    }

    // Each part after its own 5 s countdown, the selection on that part
    // alone, the text hidden; the trial text first and not marked.
    void partsAfterCountdowns()
    {
        startExam(true);
        QVERIFY(t->w->cacheCheck->isChecked());
        QVERIFY(!MainPF::isShown(t->w->EXO));
        QVERIFY(!MainPF::isShown(t->w->PLAYER));
        // Step -1 is the trial, before the parts, which start at 0.
        QCOMPARE(exam()->currentStep(), -1);
        QCOMPARE(examWindow()->countdownLabel->text(), QStringLiteral("Début dans 5 s"));
        // Starting at 1 makes four ticks out of five: the player must still be silent, and the
        // fifth tick alone starts it.
        for (int s = 1; s < ExamMode::kCountdownSeconds; ++s)
            exam()->countdownTick();
        QVERIFY(!player()->isPlaying());
        exam()->countdownTick();
        QVERIFY(player()->isPlaying());
        // A blank line separates the parts of an exam, so its absence shows that the text is the
        // trial's.
        QVERIFY(!t->w->EXO->text().contains(QStringLiteral("\r\n\r\n"))); // the trial text
        player()->raiseCompleted();

        // The end of the trial's sound moves to the first part, which waits for a countdown of its
        // own.
        QCOMPARE(exam()->currentStep(), 0);
        countDown();
        const QString exam1 = t->w->EXO->text();
        const QList<TextPart> parts = splitParts(exam1);
        QCOMPARE(parts.size(), 2);
        // The whole exam stays in the box and only the selection moves, so the selection decides
        // what is heard.
        QCOMPARE(t->w->EXO->selText(), parts[0].text);
        // Handing in opens only after the last part has been heard.
        QVERIFY(!examWindow()->sheet->handInButton->isEnabled());
        player()->raiseCompleted();
        countDown();
        QCOMPARE(t->w->EXO->selText(), parts[1].text);
        player()->raiseCompleted();
        QVERIFY(examWindow()->sheet->handInButton->isEnabled());
        QCOMPARE(examWindow()->sheet->boxes().size(), 2); // the trial has no box
    }

    // While the exam runs, none of these changes the text, the sound or the settings.
    void guardsWhileRunning_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* what : {"clic dans le texte", "R.A.Z", "Lettres", "Indicatifs", "Sans accents",
                                 "Transforme texte en groupes", "Réglages", "Préparer", "Stop",
                                 "Jouer la correction", "cls", "Mot au clavier", "Exercice",
                                 "Affichage Exercices", "Cache décoché"})
            QTest::newRow(what) << QString::fromUtf8(what);
    }
    void guardsWhileRunning()
    {
        QFETCH(QString, what);
        startExam();
        // The snapshot below is taken once the first part is playing, so a change of text,
        // selection or sound shows in the comparison.
        countDown();
        const QString text = t->w->EXO->text();
        const int start = t->w->EXO->selStart();
        const QStringList commands = player()->commands;
        // Written after the start: an action that saved the settings would put another value over
        // this one.
        t->store->save(t->w->state.currentUser, QStringLiteral("vitesse"), QStringLiteral("17"));

        MainPF& w = *t->w;
        if (what == QLatin1String("clic dans le texte")) {
            Q_EMIT w.EXO->clicked();
            Q_EMIT w.EXO->mouseReleased(Qt::LeftButton);
        } else if (what == QLatin1String("R.A.Z")) {
            w.raz->trigger();
        } else if (what == QLatin1String("Lettres")) {
            t->handlers.exercises->entry("G36lettres")->trigger();
        } else if (what == QLatin1String("Indicatifs")) {
            t->handlers.exercises->entry("indicatifs")->trigger();
        } else if (what == QLatin1String("Sans accents")) {
            t->handlers.exercises->entry("Maleatoires")->trigger();
        } else if (what == QLatin1String("Transforme texte en groupes")) {
            w.textengroupe->trigger();
        } else if (what == QLatin1String("Réglages")) {
            w.reglager->trigger();
        } else if (what == QLatin1String("Préparer")) {
            w.Preparer->trigger();
            w.prepareButton->click();
        } else if (what == QLatin1String("Stop")) {
            // The menu's stop and the pause are tried one after the other, as either could silence
            // the part.
            w.pstop->trigger();
            w.pause->trigger();
        } else if (what == QLatin1String("Jouer la correction")) {
            w.cjouer->trigger();
        } else if (what == QLatin1String("cls")) {
            w.cls->click();
        } else if (what == QLatin1String("Mot au clavier")) {
            w.motclavier->trigger();
        } else if (what == QLatin1String("Exercice")) {
            w.exerciseViewButton->click();
        } else if (what == QLatin1String("Affichage Exercices")) {
            w.AfExercices->trigger();
        } else if (what == QString::fromUtf8("Cache décoché")) {
            w.cacheCheck->click();
        }

        QCOMPARE(w.EXO->text(), text);
        QCOMPARE(w.EXO->selStart(), start);
        // The whole list of commands is compared, so even a stop followed at once by a play would
        // be noticed.
        QCOMPARE(player()->commands, commands);
        QVERIFY(player()->isPlaying());
        QVERIFY(!MainPF::isShown(w.settingsFrame));
        QVERIFY(!MainPF::isShown(w.EXO)); // the text stays hidden until handed in
        QCOMPARE(t->store->get(w.state.currentUser, QStringLiteral("vitesse")), QStringLiteral("17"));
        // An active timer would mean that the replay of the correction had started over the exam.
        QVERIFY(!w.correctionTimer->isActive());
        QVERIFY(exam()->running());
    }

    // A locked entry's shortcut still keeps its keys from the text boxes:
    // Ctrl+A ("Ouvrir un fichier texte") does not select a box's text and
    // opens no dialog.
    void lockedShortcutsKeepTheirKeys()
    {
        MainPF& w = *t->w;
        w.activateWindow();
        // Key events reach a text box as a user's would only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.renfor->setText(QStringLiteral("ab"));
        startExam();
        countDown();
        // The entry is disabled while the exam runs, but its Ctrl+A must still not fall through to
        // the box that has the focus.
        QVERIFY(!w.ouvrir->isEnabled());
        w.renfor->setFocus();
        // Puts the caret at the end with nothing selected, so text selected afterwards could only
        // come from Ctrl+A.
        w.renfor->end(false);
        QTest::keyClick(w.renfor, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.renfor->selectedText(), QString());
        // No file was asked for, so the locked entry did not run either.
        QVERIFY(t->dialogs.proposedFiles.isEmpty());
        // The exam's own window keeps its keys.
        QPlainTextEdit* box = examWindow()->sheet->boxes()[0];
        box->setPlainText(QStringLiteral("cd"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("cd"));
        // The box now holds "cd", so abandoning asks a question, and its answer must be queued
        // beforehand.
        t->dialogs.answers.enqueue(true); // abandon the copy
        exam()->abandon();
        QVERIFY(w.ouvrir->isEnabled());
    }

    // Abandoned at any moment, the window is as it was: text, selection,
    // view, settings changed by the preset, sound; the entries work again.
    void abandonRestores_data()
    {
        QTest::addColumn<int>("ticks"); // seconds of countdown before abandoning
        QTest::addColumn<bool>("viaCloseBox");
        // Two of the five seconds leave the player silent; the next two rows tick all five and
        // abandon while the part is being heard.
        QTest::newRow("pendant le compte à rebours") << 2 << false;
        QTest::newRow("pendant l'écoute") << ExamMode::kCountdownSeconds << false;
        QTest::newRow("fenêtre fermée") << ExamMode::kCountdownSeconds << true;
    }
    void abandonRestores()
    {
        QFETCH(int, ticks);
        QFETCH(bool, viaCloseBox);
        MainPF& w = *t->w;
        // Speed, tone, selection and bar get values the test can recognise, so that each is seen
        // to come back by itself.
        controlOf<QComboBox>(w, "VITESSE")->setEditText(QStringLiteral("25"));
        controlOf<QComboBox>(w, "FRE")->setEditText(QStringLiteral("550"));
        w.EXO->setSelection(2, 4);
        // Opens the player's panel, which hides this button; both must be in that same state after
        // the exam.
        w.prepareButton->click();
        QVERIFY(MainPF::isShown(w.PLAYER));
        w.PROGRESS->setEditText(QStringLiteral("KMRS"));

        exam()->examEntry->trigger();
        examWindow()->trialCheck->setChecked(false);
        examWindow()->examPresetCheck->setChecked(true);
        examWindow()->startButton->click();
        // The preset has really changed the speed from 25 to 12, so finding 25 at the end shows a
        // restored value and not an untouched one.
        QCOMPARE(controlOf<QComboBox>(w, "VITESSE")->currentText(), QStringLiteral("12"));
        for (int s = 0; s < ticks; ++s)
            exam()->countdownTick();
        // The copy is empty in all the rows, so neither way out asks a question and no answer is
        // queued.
        if (viaCloseBox)
            examWindow()->close();
        else
            examWindow()->abandonButton->click();

        QVERIFY(!exam()->running());
        QVERIFY(!w.state.examRunning);
        QVERIFY(!player()->isPlaying());
        QVERIFY(w.state.playerIdle); // the keyboard's queue may go
        QCOMPARE(w.EXO->text(), QStringLiteral("texte de l'utilisateur"));
        QCOMPARE(w.EXO->selStart(), 2);
        QCOMPARE(w.EXO->selLength(), 4);
        QCOMPARE(controlOf<QComboBox>(w, "VITESSE")->currentText(), QStringLiteral("25"));
        QCOMPARE(controlOf<QComboBox>(w, "FRE")->currentText(), QStringLiteral("550"));
        QCOMPARE(w.PROGRESS->currentText(), QStringLiteral("KMRS"));
        QVERIFY(!w.cacheCheck->isChecked());
        QVERIFY(MainPF::isShown(w.EXO));
        QVERIFY(MainPF::isShown(w.PLAYER));
        QVERIFY(!MainPF::isShown(w.prepareButton));
        QVERIFY(!examWindow()->isVisible());
        // An abandoned exam leaves no attempt in the history.
        QVERIFY(attempts().isEmpty());
        // The countdown is over too: no part starts later on its own.
        for (int s = 0; s < ExamMode::kCountdownSeconds; ++s)
            exam()->countdownTick();
        QVERIFY(!player()->isPlaying());
        t->handlers.exercises->entry("G36chiffres")->trigger();
        // The entry draws a new exercise, which shows that the lock on the entries was lifted.
        QVERIFY(w.EXO->text() != QStringLiteral("texte de l'utilisateur"));
    }

    // A copy with 3 errors in one part passes, with 5 it does not; the
    // attempt is recorded with its errors, and the window is given back.
    void markedAndRecorded_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("verdict");
        // The two rows lie on either side of the default limit of 4 errors: 3 passes and 5 fails.
        QTest::newRow("3 erreurs") << 3 << QStringLiteral("Admis");
        QTest::newRow("5 erreurs") << 5 << QStringLiteral("Ajourné");
    }
    void markedAndRecorded()
    {
        QFETCH(int, errors);
        QFETCH(QString, verdict);
        controlOf<QComboBox>(*t->w, "VITESSE")->setEditText(QStringLiteral("14"));
        startExam();
        const QList<TextPart> parts = splitParts(t->w->EXO->text());
        // The pointers are kept from before the sound until the copy is handed in, so the sheet
        // must not rebuild its boxes in between.
        QList<QPlainTextEdit*> boxes = examWindow()->sheet->boxes();
        // Typed while the sound plays.
        boxes[1]->setPlainText(parts[1].text);
        sendAll();
        // The second part was copied exactly, so each error comes from the first, and the total is
        // that of the row.
        boxes[0]->setPlainText(withErrors(parts[0].text, errors));
        examWindow()->sheet->handInButton->click();

        MarkingWindow* marking = t->handlers.grading->markingWindow();
        QVERIFY(marking && marking->isVisible());
        QCOMPARE(marking->verdictLabel->text(), verdict);
        QVERIFY(marking->summaryLabel->text().contains(QStringLiteral("Partie 1 : %1 erreurs").arg(errors)));
        // Handing in ends the exam at once: the text is back while the marking window is still
        // open.
        QVERIFY(!exam()->running());
        QCOMPARE(t->w->EXO->text(), QStringLiteral("texte de l'utilisateur"));

        const QList<Attempt> stored = attempts();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].kind, QString::fromLatin1(kExamKind));
        // The attempt keeps the speed that was in force for the exam, here the one set at the
        // start of the test.
        QCOMPARE(stored[0].speed, 14.0);
        QCOMPARE(stored[0].tone, 700);
        QCOMPARE(stored[0].parts.size(), 2);
        QCOMPARE(stored[0].parts[0].errors, errors);
        QCOMPARE(stored[0].admitted, verdict == QLatin1String("Admis"));
        // The stored list holds one entry for each wrong character of the last attempt, so its
        // size is the row's number of errors.
        QCOMPARE(t->handlers.grading->history().errorsOfLast(t->w->state.currentUser, 1).size(), errors);
    }

    // The copy cannot be handed in before the sound is over.
    void noHandInBeforeTheEnd()
    {
        startExam();
        countDown();
        // The disabled button is not the only guard: with it enabled by force, handIn() itself
        // must still refuse while a part is playing.
        examWindow()->sheet->handInButton->setEnabled(true); // even if it could be clicked
        exam()->handIn();
        QVERIFY(exam()->running());
        QVERIFY(attempts().isEmpty());
    }

    // The limit of errors set in the exam window is the user's stored setting.
    void errorLimitIsStored()
    {
        exam()->examEntry->trigger();
        // 4 is the limit when the user has stored none.
        QCOMPARE(examWindow()->errorLimitBox->value(), 4);
        examWindow()->errorLimitBox->setValue(6);
        examWindow()->trialCheck->setChecked(false);
        examWindow()->startButton->click();
        // The new limit is stored under the user's name when the exam starts, and grading then
        // uses the same value.
        QCOMPARE(t->store->get(t->w->state.currentUser, QStringLiteral("limiteerreurs")), QStringLiteral("6"));
        QCOMPARE(t->handlers.grading->errorLimit(), 6);
    }

    // An exam that cannot be composed (no word to draw) does not start and
    // leaves the window as it was.
    void noWordsNoExam()
    {
        // Destroys the window made by init() before building the next one; assigning directly
        // would keep both alive for a moment.
        t.reset();
        // The word table has its column "mot" but no row, so there is nothing to draw an exam
        // from.
        t = std::make_unique<TestWindow>(QList<std::pair<QString, QStringList>>{{"mot", {}}});
        QVERIFY(t->load());
        t->w->EXO->setText(QStringLiteral("mon texte"));
        exam()->examEntry->trigger();
        // startExam() is not used here, as it requires the exam to be running after the click.
        examWindow()->startButton->click();
        QVERIFY(!exam()->running());
        QCOMPARE(t->w->EXO->text(), QStringLiteral("mon texte"));
        // The user is told why nothing started, instead of the click having no visible effect.
        QVERIFY(!t->dialogs.messages.isEmpty());
        QVERIFY(!t->w->cacheCheck->isChecked());
    }

    // The new entries take no shortcut of another entry of the window.
    void shortcutsAreTheirOwn()
    {
        // Maps each shortcut's text to the entry that uses it, so a clash can name both entries in
        // the failure message.
        QHash<QString, QString> seen;
        for (QAction* a : t->w->findChildren<QAction*>()) {
            // Entries without a shortcut would all share the same empty key and clash with one
            // another.
            if (a->shortcut().isEmpty())
                continue;
            const QString key = a->shortcut().toString();
            QVERIFY2(!seen.contains(key), qPrintable(key + " : " + seen.value(key) + " / " + a->text()));
            seen.insert(key, a->text());
        }
        // Makes sure that the exam's entry was among those searched and has a shortcut; otherwise
        // the loop could pass without having checked it.
        QVERIFY(seen.contains(exam()->examEntry->shortcut().toString()));
    }
};

QTEST_MAIN(TestExamMode)
#include "tst_exammode.moc"
