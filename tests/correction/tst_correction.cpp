/*
 * Replays an exercise text character by character in a full test window and checks what is
 * selected, what is played and when the replay rests. The window's actions start, pause and stop
 * it; a step extends the selection by one character and may send a sound file to a fake player,
 * whose command list the tests read. While a sound plays the step timer is at rest, and
 * raiseCompleted, standing for the end of the sound, lets the next step come due. Tests mostly
 * call the steps themselves to stay independent of real time, while one leaves them to the timer.
 */
#include "correction/ui/correction.h"
#include "engine/codetable.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/views.h"
#include "support/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

// init builds a new window before each test and each data row, and cleanup destroys it, so no
// selection, timer or port event carries over.
class TestCorrection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    // This and pc are borrowed from the window: init fetches them again each time, and they must
    // not be used after cleanup.
    Correction* c = nullptr;
    FakeDevice* pc = nullptr;

    MainPF& w() { return *t->w; }

    // One step as correctionTimer would run it; the sound, if one started, is let finish.
    // Returns the file heard, "-" for a silent step.
    QString step()
    {
        // A step that plays something adds commands to the player's list, so an unchanged count
        // means a silent one. The file name is read only after that check, since it would
        // otherwise be the previous sound's.
        const qsizetype before = pc->commands.size();
        c->stepCorrection();
        if (pc->commands.size() == before)
            return QStringLiteral("-");
        const QString heard = QFileInfo(pc->fileName()).fileName();
        pc->raiseCompleted();
        return heard;
    }

    // Steps while a step is due.
    QStringList replay()
    {
        // The replay is over when the interval falls to 0. The limit of 200 steps keeps a replay
        // that never ends from hanging the test, and a due step without a running timer puts a
        // readable marker in the list, which makes the comparison fail.
        QStringList heard;
        for (int guard = 0; guard < 200 && c->stepArmed() && c->stepInterval() > 0; ++guard) {
            if (!w().correctionTimer->isActive())
                return heard << QStringLiteral("timer not running");
            heard << step();
        }
        return heard;
    }

    // The selection decides what is replayed: a length of 0 means from the caret to the end of the
    // text, any other length means just that span.
    void setText(const QString& text, int start, int length)
    {
        w().EXO->setText(text);
        w().EXO->setSelection(start, length);
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        QVERIFY(t->load());
        // Every character of the table has its sound file.
        for (const CodeRow& row : w().codeTable->rows()) {
            // Opening for writing is enough to create the file, which stays empty: the tests
            // compare names and never need a sound.
            QFile f(t->paths.CharSoundFolder + row.wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        c = t->handlers.correction;
        QVERIFY(c);
        pc = t->device(QStringLiteral("playerc"));
        QVERIFY(pc);
        // One millisecond keeps the timer-driven test quick, and spaceBar finds the same 1 as the
        // interval after resuming. Keying and the word loop start switched off, so the tests that
        // need them turn them on.
        w().cdelai->setEditText(QStringLiteral("1"));
        w().Activecom->setChecked(false);
        w().motenboucle->setChecked(false);
        w().nextWordTimer->stop();
    }

    void cleanup() { t.reset(); }

    void replaysTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("missing"); // a sound file taken away
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<int>("endLength");

        // Eight characters give eight steps: the blank, the carriage return and the line feed each
        // take a silent one, and the final selection length of 8 counts them too.
        QTest::newRow("caret at start, blanks and line breaks")
            << "AB C\r\nE." << 0 << 0 << ""
            << QStringList{"a.wav", "b.wav", "-", "c.wav", "-", "-", "e.wav", "point.wav"} << 8;
        QTest::newRow("three selected in the middle")
            << "ABCDEFG" << 2 << 3 << "" << QStringList{"c.wav", "d.wav", "e.wav"} << 3;
        // From position 3 of five characters, 5 - 3 = 2 remain, which is also the length selected
        // at the end.
        QTest::newRow("caret in the middle")
            << "ABCDE" << 3 << 0 << "" << QStringList{"d.wav", "e.wav"} << 2;
        // The span of 3 covers A and the two characters of the line break, so B is not reached.
        QTest::newRow("span ending on a line break")
            << "A\r\nB" << 0 << 3 << "" << QStringList{"a.wav", "-", "-"} << 3;
        QTest::newRow("double quote")
            << "A\"b" << 0 << 0 << "" << QStringList{"a.wav", "guillemet.wav", "b.wav"} << 3;
        QTest::newRow("sign the table lacks")
            << "A#B" << 0 << 0 << "" << QStringList{"a.wav", "-", "b.wav"} << 3;
        QTest::newRow("missing sound file")
            << "ABA" << 0 << 0 << "b.wav" << QStringList{"a.wav", "-", "a.wav"} << 3;
    }

    void replaysTheSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, missing);
        QFETCH(QStringList, heard);
        QFETCH(int, endLength);
        if (!missing.isEmpty())
            QVERIFY(QFile::remove(t->paths.CharSoundFolder + missing));
        setText(text, start, length);

        // Starting remembers the length asked for in CorrectionSpan and collapses the selection to
        // its start; the steps then grow it again from 0.
        w().cjouer->trigger();
        QCOMPARE(c->CorrectionSpan(), length);
        QCOMPARE(w().EXO->selStart(), start);
        QCOMPARE(w().EXO->selLength(), 0);

        QCOMPARE(replay(), heard);
        QCOMPARE(c->stepInterval(), 0);
        QVERIFY(!w().correctionTimer->isActive());
        QCOMPARE(w().EXO->selStart(), start);
        QCOMPARE(w().EXO->selLength(), endLength);
        // A sign without a sound and a missing file are passed over in silence, with no message
        // box to interrupt the replay.
        QVERIFY(t->dialogs.messages.isEmpty());
        if (heard.contains("a.wav")) {
            QCOMPARE(pc->commands.mid(0, 3), (QStringList{"close", "open", "play"}));
            // The "x" stands for a file name, so that absolutePath gives the sound folder itself
            // and not its parent.
            QCOMPARE(QFileInfo(pc->fileName()).absolutePath(),
                     QFileInfo(t->paths.CharSoundFolder + "x").absolutePath());
        }
    }

    // The real timer drives the steps; at rest it does not run.
    void timerDrivesTheSteps()
    {
        setText("AB", 0, 0);
        w().cjouer->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(pc->commands.count("play"), 1, 2000);
        // The timer rests while the first sound plays; without raiseCompleted the second "play"
        // would not come.
        QVERIFY(!w().correctionTimer->isActive());
        pc->raiseCompleted();
        QTRY_COMPARE_WITH_TIMEOUT(pc->commands.count("play"), 2, 2000);
        pc->raiseCompleted();
        // A replay that reached its end stays armed with an interval of 0. Being armed therefore
        // does not mean that a step is due.
        QVERIFY(c->stepArmed());
        QCOMPARE(c->stepInterval(), 0);
        QVERIFY(!w().correctionTimer->isActive());
    }

    void wordLoopList_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::newRow("loop on") << true;
        QTest::newRow("loop off") << false;
    }

    void wordLoopList()
    {
        QFETCH(bool, loop);
        w().views->showListView();
        w().playedWords->clear();
        w().playedWords->addItems({"ABC", "DEF"});
        w().motenboucle->setChecked(loop);

        w().cjouer->trigger();
        QCOMPARE(w().EXO->text(), QStringLiteral("ABC\r\nDEF\r\n"));
        QCOMPARE(w().playedWords->currentRow(), 1);
        QVERIFY(MainPF::isShown(w().EXO));
        QVERIFY(!MainPF::isShown(w().playedWords));

        QStringList heard;
        // The text has ten characters, 3 + 2 + 3 + 2, as each word is followed by a line break.
        // Nine steps stop just before the last line feed, where the next word must not be due yet;
        // the tenth ends the replay and starts nextWordTimer only if the loop is on.
        while (heard.size() < 9)
            heard << step();
        QCOMPARE(heard, (QStringList{"a.wav", "b.wav", "c.wav", "-", "-", "d.wav", "e.wav", "f.wav",
                                     "-"}));
        QVERIFY(!w().nextWordTimer->isActive());
        heard << step();
        QCOMPARE(c->stepInterval(), 0);
        QCOMPARE(w().nextWordTimer->isActive(), loop);
    }

    void startShowsTheExercise()
    {
        setText("AB", 0, 0);
        w().cacheCheck->setChecked(true);
        QVERIFY(!MainPF::isShown(w().EXO));
        w().cjouer->trigger();
        QVERIFY(MainPF::isShown(w().EXO));
        QVERIFY(!MainPF::isShown(w().Web));
        QVERIFY(!w().cacheCheck->isChecked());
        // The "?" is the fallback for an absent key, so the comparison passes only if "0" was
        // really stored.
        QCOMPARE(t->store->get(t->w->state.currentUser, "cache", "?"), QStringLiteral("0"));
    }

    void pauseDuringACharacter()
    {
        setText("ABC", 0, 0);
        w().cjouer->trigger();
        // Called directly, because step() would also report the sound as finished and the pause
        // has to fall while it is still playing.
        c->stepCorrection();
        QCOMPARE(QFileInfo(pc->fileName()).fileName(), QStringLiteral("a.wav"));
        w().cpause->trigger();
        // The end of the sound normally sets the timer going again; during a pause it must not,
        // though the replay stays armed so that a second press can resume with b.
        pc->raiseCompleted();
        QVERIFY(c->stepArmed());
        QVERIFY(!w().correctionTimer->isActive());
        QCOMPARE(pc->commands.count("play"), 1);

        w().cpause->trigger();
        QVERIFY(w().correctionTimer->isActive());
        QCOMPARE(replay(), (QStringList{"b.wav", "c.wav"}));
        // Once more after the end: the last character again.
        w().cpause->trigger();
        QCOMPARE(replay(), QStringList{"c.wav"});
    }

    void stopThenPauseRestarts()
    {
        // Starting at 1 tells the two outcomes apart: stop moves the caret back to 0, so the
        // replay after it begins with a.wav, not with b.wav or c.wav.
        setText("ABC", 1, 0);
        w().cjouer->trigger();
        c->stepCorrection();
        w().cstop->trigger();
        QCOMPARE(w().EXO->selStart(), 0);
        QCOMPARE(w().EXO->selLength(), 0);
        // The character sounding is not cut.
        QCOMPARE(pc->commands.last(), QStringLiteral("play"));
        pc->raiseCompleted();
        QVERIFY(!w().correctionTimer->isActive());

        w().cpause->trigger();
        QCOMPARE(replay(), (QStringList{"a.wav", "b.wav", "c.wav"}));
    }

    // A stop handled while a step lets events run: the chosen character still
    // sounds, and nothing follows it.
    void stopDuringTheStep()
    {
        setText("ABC", 0, 0);
        w().cjouer->trigger();
        step();
        // The queued call waits in the event queue until the step below lets events run, which
        // places the stop in the middle of that step.
        QMetaObject::invokeMethod(c, &Correction::cstop_Click, Qt::QueuedConnection);
        QCOMPARE(step(), QStringLiteral("b.wav"));
        QCOMPARE(c->stepInterval(), 0);
        QCOMPARE(w().EXO->selLength(), 0);
        QVERIFY(!w().correctionTimer->isActive());
    }

    void spaceBar_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("pauseFirst");
        QTest::addColumn<bool>("swallowed");
        QTest::addColumn<int>("intervalAfter");
        QTest::newRow("running: pauses") << true << false << true << 0;
        QTest::newRow("paused: resumes") << true << true << true << 1;
        QTest::newRow("idle: typed") << false << false << false << 0;
    }

    void spaceBar()
    {
        QFETCH(bool, start);
        QFETCH(bool, pauseFirst);
        QFETCH(bool, swallowed);
        QFETCH(int, intervalAfter);
        // The caret sits at the end, so in the idle row the typed blank gives "ABC ". The other
        // rows move it to 0 before starting, and there the text must stay "ABC".
        setText("ABC", 3, 0);
        w().show();
        if (start) {
            w().EXO->setSelection(0, 0);
            w().cjouer->trigger();
            c->stepCorrection();
            if (pauseFirst)
                w().cpause->trigger();
        }
        w().EXO->setFocus();
        QTest::keyClick(w().EXO, Qt::Key_Space);
        QCOMPARE(w().EXO->text(), swallowed ? QStringLiteral("ABC") : QStringLiteral("ABC "));
        QCOMPARE(c->stepInterval(), intervalAfter);
    }

    void keyingPerCharacter()
    {
        w().Activecom->setChecked(true);
        setText("A B", 0, 0);
        w().cjouer->trigger();
        QCOMPARE(t->port.events.size(), 1);
        QVERIFY(t->port.events[0].startsWith("open"));
        QCOMPARE(replay().size(), 3);
        // The first event is reused as the expected text for the later openings, so the test does
        // not depend on the details it carries.
        const QString open = t->port.events[0];
        // The port opens on the start itself, before any step, then closes and opens again between
        // characters. Three characters, the blank included, make three pairs, and the last event
        // is a close.
        QCOMPARE(t->port.events, (QStringList{open, "close", open, "close", open, "close"}));
        QVERIFY(!t->port.isOpen());
    }

    void nothingToReplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("armed");
        // An empty text does not arm the replay at all, whereas an unusable delay arms it with an
        // interval of 0, so no step comes due.
        QTest::newRow("empty text") << ""
                                    << "1" << false;
        QTest::newRow("delay not a number") << "ABC"
                                            << "abc" << true;
        QTest::newRow("delay 0") << "ABC"
                                 << "0" << true;
        QTest::newRow("negative delay") << "ABC"
                                        << "-5" << true;
    }

    void nothingToReplay()
    {
        QFETCH(QString, text);
        QFETCH(QString, delay);
        QFETCH(bool, armed);
        // Keying is on so that an opening of the port would show up in the events checked below.
        w().Activecom->setChecked(true);
        w().cdelai->setEditText(delay);
        setText(text, 0, 0);
        w().cjouer->trigger();
        QCOMPARE(c->stepInterval(), 0);
        QVERIFY(!w().correctionTimer->isActive());
        QCOMPARE(c->stepArmed(), armed);
        // No step will come to release a transmitter.
        QVERIFY(t->port.events.isEmpty());
        // Lets the event loop run for a moment, so that a timer started by mistake would have time
        // to play something.
        QTest::qWait(5);
        QVERIFY(pc->commands.isEmpty());
        QCOMPARE(w().EXO->selLength(), 0);
    }

    void delay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::newRow("whole") << "100" << 100;
        // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where ordinary
        // rounding up would give 3 and 4.
        QTest::newRow("half down to even") << "2.5" << 2;
        QTest::newRow("half up to even") << "3.5" << 4;
        QTest::newRow("leading number") << "250 ms" << 250;
        QTest::newRow("below one half") << "0.4" << 0;
        QTest::newRow("beyond the list") << "20000" << 20000;
        // The value exceeds what an int holds, and the result is held at the largest int instead
        // of wrapping round to a negative or tiny delay.
        QTest::newRow("beyond the timer") << "99999999999" << std::numeric_limits<int>::max();
    }

    void delay()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QCOMPARE(correctionDelay(text), ms);
    }
};

QTEST_MAIN(TestCorrection)
#include "tst_correction.moc"
