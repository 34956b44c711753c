/*
 * Drives a ReplayController against a fake window, a fake sound device and two real timers, then
 * compares what was heard, what is selected and which timer runs. Most tests set a text and a
 * caret or selection, call start(), and advance with step() or replay(), which stand in for the
 * timer and the end of each sound. A few tests call the controller's own step() instead, to act
 * while a character is still sounding. init() builds a new set of objects for each test or data
 * row, and cleanup() takes the controller down before the window it refers to.
 */
#include "correction/replay.h"
#include "correction/replaycontroller.h"
#include "engine/codetable.h"
#include "support/replaystep.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

// The exercise text box as the replay sees it, with the quirk of the real
// one: a selection end between the CR and the LF of a line break is read
// back before the CR.
struct FakeReplayWindow : ReplayWindow
{
    QString text() const override { return m_text; }
    void setText(const QString& text) override
    {
        m_text = text;
        // A new text drops the selection, so a selection has to be set after the text, as the
        // setText() helper of the test class does.
        m_start = m_length = 0;
    }
    int selStart() const override { return m_start; }
    int selLength() const override { return m_length; }
    void setSelection(int start, int length) override
    {
        start = std::clamp(start, 0, int(m_text.size()));
        // The length is limited to what is left after the clamped start, so start + length cannot
        // pass the end of the text.
        length = std::clamp(length, 0, int(m_text.size()) - start);
        m_start = outsideLineBreak(start);
        // Both ends are corrected before the length is taken. In "A\r\nB", selecting 0 to 2 ends
        // between CR and LF and reads back as length 1. A replay that found its position by
        // reading the selection back would therefore stay on the line break.
        m_length = outsideLineBreak(start + length) - m_start;
    }
    bool wordListShown() const override { return listShown; }
    int wordCount() const override { return int(words.size()); }
    QString wordAt(int row) const override { return words.at(row); }
    void setCurrentWordRow(int row) override { currentRow = row; }
    QString delayText() const override { return delay; }
    bool keyingEnabled() const override { return keying; }
    void keyOn() override
    {
        // Opens the port only when it is closed, so a second keyOn() in a row adds no further
        // open.
        if (!port.isOpen())
            port.open(nullptr);
    }
    void keyOff() override { port.close(); }
    bool wordLoopOn() const override { return loop; }
    void showExercise() override { exerciseShown = true; }
    void focusExercise() override {}
    QString soundFileOf(QChar c) const override
    {
        // Three cases end in an empty string: a null or unknown character, a row without a sound
        // file, and a file that is not on the disk. The last one lets a test silence a character
        // by deleting its file.
        const CodeRow* row = c.isNull() ? nullptr : table.row(c);
        const QString file = row && !row->wav.isEmpty() ? folder + row->wav : QString();
        return QFileInfo(file).isFile() ? file : QString();
    }

    int outsideLineBreak(int pos) const
    {
        // The bounds are tested first because both pos - 1 and pos are read; position 0 and the
        // end of the text are returned as they are.
        return pos > 0 && pos < m_text.size() && m_text[pos - 1] == u'\r' && m_text[pos] == u'\n'
                   ? pos - 1
                   : pos;
    }

    QString m_text;
    int m_start = 0;
    int m_length = 0;
    bool listShown = false;
    QStringList words;
    int currentRow = -1;
    QString delay = QStringLiteral("1");
    bool keying = false;
    bool loop = false;
    bool exerciseShown = false;
    FakePort port;
    CodeTable table;
    QString folder; // where the characters' sounds are
};

CodeTable replayTable()
{
    QList<CodeRow> rows;
    // The letters share one code, since the tests compare sound file names and not the Morse
    // itself. "A" is given "a.wav", and so on.
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G"})
        rows.append({QString::fromLatin1(c), QStringLiteral("."), QString::fromLatin1(c).toLower() + ".wav"});
    rows.append({QStringLiteral("."), QStringLiteral(".-.-.-"), QStringLiteral("point.wav")});
    rows.append({QStringLiteral("\""), QStringLiteral(".-..-."), QStringLiteral("guillemet.wav")});
    return CodeTable(rows);
}

} // namespace

class TestReplayController : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> sounds;
    std::unique_ptr<FakeReplayWindow> w;
    std::unique_ptr<FakeDevice> pc;
    std::unique_ptr<QTimer> stepTimer;
    std::unique_ptr<QTimer> nextWordTimer;
    // Declared last, so it is also destroyed first if a test object goes away without cleanup():
    // it is built on references to the window, the device and both timers.
    std::unique_ptr<ReplayController> c;

    QString soundFolder() const { return sounds->path() + u'/'; }

    QString step() { return replayStep(*c, *pc); }

    // Steps while a step is due.
    QStringList replay()
    {
        QStringList heard;
        // Ends when no step is armed or when the interval is 0, which is how both the end of a
        // replay and a pause show. The guard stops a controller that would go on for ever after
        // 200 steps.
        for (int guard = 0; guard < 200 && c->stepArmed() && c->stepInterval() > 0; ++guard) {
            // A step that is due while its timer is at rest would not happen in the program. The
            // message goes into the list of sounds, so the comparison in the calling test fails
            // and shows where.
            if (!stepTimer->isActive())
                return heard << QStringLiteral("timer not running");
            heard << step();
        }
        return heard;
    }

    void setText(const QString& text, int start, int length)
    {
        w->setText(text);
        w->setSelection(start, length);
    }

private Q_SLOTS:
    void init()
    {
        sounds = std::make_unique<QTemporaryDir>();
        w = std::make_unique<FakeReplayWindow>();
        w->table = replayTable();
        // Every character of the table has its sound file.
        for (const CodeRow& row : w->table.rows()) {
            // An empty file is enough: soundFileOf() checks that it exists, and the fake device is
            // asked for names and commands only.
            QFile f(soundFolder() + row.wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        pc = std::make_unique<FakeDevice>();
        stepTimer = std::make_unique<QTimer>();
        nextWordTimer = std::make_unique<QTimer>();
        w->folder = soundFolder();
        // The controller takes the window, the device and the timers by reference, so they are
        // created first and must outlive it.
        c = std::make_unique<ReplayController>(*w, *pc, *stepTimer, *nextWordTimer);
    }

    void cleanup()
    {
        // The controller goes first because it still refers to the window.
        c.reset();
        w.reset();
    }

    void replaysTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("missing"); // a sound file taken away
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<int>("endLength");

        // One step for each of the 8 characters. Blanks and the two halves of a line break each
        // take a silent step, written "-", so the break gives two. With no selection the replay
        // runs to the end of the text.
        QTest::newRow("caret at start, blanks and line breaks")
            << "AB C\r\nE." << 0 << 0 << ""
            << QStringList{"a.wav", "b.wav", "-", "c.wav", "-", "-", "e.wav", "point.wav"} << 8;
        QTest::newRow("three selected in the middle")
            << "ABCDEFG" << 2 << 3 << "" << QStringList{"c.wav", "d.wav", "e.wav"} << 3;
        QTest::newRow("caret in the middle")
            << "ABCDE" << 3 << 0 << "" << QStringList{"d.wav", "e.wav"} << 2;
        // The selection covers "A\r\n" and ends after the LF, so both halves of the break are
        // stepped through and B is not heard.
        QTest::newRow("span ending on a line break")
            << "A\r\nB" << 0 << 3 << "" << QStringList{"a.wav", "-", "-"} << 3;
        QTest::newRow("two line breaks running")
            << "A\r\n\r\nB" << 0 << 0 << "" << QStringList{"a.wav", "-", "-", "-", "-", "b.wav"} << 6;
        QTest::newRow("double quote")
            << "A\"b" << 0 << 0 << "" << QStringList{"a.wav", "guillemet.wav", "b.wav"} << 3;
        QTest::newRow("sign the table lacks")
            << "A#B" << 0 << 0 << "" << QStringList{"a.wav", "-", "b.wav"} << 3;
        // The file of B is deleted before the start. Its step still takes place in silence, so the
        // rhythm and the final selection of 3 are unchanged.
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
            QVERIFY(QFile::remove(soundFolder() + missing));
        setText(text, start, length);

        c->start();
        // The span remembers the length selected at the start, 0 for a bare caret. The selection
        // itself is then collapsed and grows again as the characters are replayed.
        QCOMPARE(c->span(), length);
        QVERIFY(w->exerciseShown);
        QCOMPARE(w->selStart(), start);
        QCOMPARE(w->selLength(), 0);

        QCOMPARE(replay(), heard);
        // At the end the interval drops to 0 and the timer rests, while the selection covers
        // everything replayed, counted from the original start.
        QCOMPARE(c->stepInterval(), 0);
        QVERIFY(!stepTimer->isActive());
        QCOMPARE(w->selStart(), start);
        QCOMPARE(w->selLength(), endLength);
        if (heard.contains("a.wav")) {
            // The device is closed before a file is opened, and played after that. The check is
            // limited to rows where the sound of A is heard.
            QCOMPARE(pc->commands.mid(0, 3), (QStringList{"close", "open", "play"}));
            QCOMPARE(QFileInfo(pc->fileName()).absolutePath(), QFileInfo(soundFolder() + "x").absolutePath());
        }
    }

    // The real timer drives the steps; at rest it does not run.
    void timerDrivesTheSteps()
    {
        setText("AB", 0, 0);
        c->start();
        // The default delay of the fake window is 1 ms, so the first play comes from the running
        // event loop and not from a call in the test.
        QTRY_COMPARE_WITH_TIMEOUT(pc->commands.count("play"), 1, 2000);
        // The timer rests while a character sounds. The end of the sound starts it again, so two
        // characters cannot overlap however long the first one lasts.
        QVERIFY(!stepTimer->isActive());
        pc->raiseCompleted();
        QTRY_COMPARE_WITH_TIMEOUT(pc->commands.count("play"), 2, 2000);
        pc->raiseCompleted();
        // After the last character the controller stays armed with an interval of 0. That is a
        // state of its own, which togglePause() can leave again.
        QVERIFY(c->stepArmed());
        QCOMPARE(c->stepInterval(), 0);
        QVERIFY(!stepTimer->isActive());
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
        w->setText("earlier text");
        w->listShown = true;
        w->words = {"ABC", "DEF"};
        w->loop = loop;

        c->start();
        // The words replace the earlier text, each one followed by its own line break, and the
        // last row becomes the current one.
        QCOMPARE(w->text(), QStringLiteral("ABC\r\nDEF\r\n"));
        QCOMPARE(w->currentRow, 1);

        QStringList heard;
        // The text has 10 characters: two words of three and two breaks of two. Nine steps stop
        // just before the final LF, where the next-word timer must still be at rest; the tenth
        // step ends the list and starts that timer only when looping.
        while (heard.size() < 9)
            heard << step();
        QCOMPARE(heard, (QStringList{"a.wav", "b.wav", "c.wav", "-", "-", "d.wav", "e.wav", "f.wav", "-"}));
        QVERIFY(!nextWordTimer->isActive());
        heard << step();
        QCOMPARE(c->stepInterval(), 0);
        QCOMPARE(nextWordTimer->isActive(), loop);
    }

    void pauseDuringACharacter()
    {
        setText("ABC", 0, 0);
        c->start();
        // The controller's own step() leaves the sound playing, unlike the helper, so the pause
        // falls in the middle of the A.
        c->step();
        QCOMPARE(QFileInfo(pc->fileName()).fileName(), QStringLiteral("a.wav"));
        c->togglePause();
        pc->raiseCompleted();
        // The end of the sound would normally start the timer. During a pause the step stays armed
        // but nothing runs and B is not played.
        QVERIFY(c->stepArmed());
        QVERIFY(!stepTimer->isActive());
        QCOMPARE(pc->commands.count("play"), 1);

        c->togglePause();
        QVERIFY(stepTimer->isActive());
        QCOMPARE(replay(), (QStringList{"b.wav", "c.wav"}));
        // Once more after the end: the last character again.
        c->togglePause();
        QCOMPARE(replay(), QStringList{"c.wav"});
    }

    void stopThenPauseRestarts()
    {
        setText("ABC", 1, 0);
        c->start();
        c->step();
        c->stop();
        // Stopping puts the caret back at 0, not at the 1 where the replay began. The later
        // togglePause() therefore replays from A.
        QCOMPARE(w->selStart(), 0);
        QCOMPARE(w->selLength(), 0);
        // The character sounding is not cut.
        QCOMPARE(pc->commands.last(), QStringLiteral("play"));
        pc->raiseCompleted();
        QVERIFY(!stepTimer->isActive());

        c->togglePause();
        QCOMPARE(replay(), (QStringList{"a.wav", "b.wav", "c.wav"}));
    }

    // A stop handled while a step lets events run: the chosen character still
    // sounds, and nothing follows it.
    void stopDuringTheStep()
    {
        setText("ABC", 0, 0);
        c->start();
        step();
        // Queued, so it does not run here but when the next step lets events through. A has
        // already been heard, which puts the stop inside the step of B.
        QMetaObject::invokeMethod(c.get(), &ReplayController::stop, Qt::QueuedConnection);
        QCOMPARE(step(), QStringLiteral("b.wav"));
        QCOMPARE(c->stepInterval(), 0);
        QCOMPARE(w->selLength(), 0);
        QVERIFY(!stepTimer->isActive());
    }

    void spaceBar_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("pauseFirst");
        QTest::addColumn<bool>("swallowed");
        QTest::addColumn<int>("intervalAfter");
        // The interval tells the states apart: 0 when paused or idle, and 1, the delay of the fake
        // window, once resumed.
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
        setText("ABC", 3, 0);
        if (start) {
            // The caret was at the end of the text, where no character is left ahead; the replay
            // needs it back at the start.
            w->setSelection(0, 0);
            c->start();
            c->step();
            if (pauseFirst)
                c->togglePause();
        }
        // Another key is left to the text box and must not pause the replay, or the space bar that
        // follows would have the opposite effect.
        QCOMPARE(c->keyPressed(u'x'), false);
        QCOMPARE(c->keyPressed(u' '), swallowed);
        QCOMPARE(c->stepInterval(), intervalAfter);
    }

    void keyingPerCharacter()
    {
        w->keying = true;
        setText("A B", 0, 0);
        c->start();
        QCOMPARE(w->port.events.size(), 1);
        QVERIFY(w->port.events[0].startsWith("open"));
        QCOMPARE(replay().size(), 3);
        // The text of an open event is taken from the first one, so the test depends on the
        // sequence and not on how the fake port words it.
        const QString open = w->port.events[0];
        // Three pairs for the three characters of "A B", the blank included. The first open comes
        // from start(), and the port ends up closed.
        QCOMPARE(w->port.events, (QStringList{open, "close", open, "close", open, "close"}));
        QVERIFY(!w->port.isOpen());
    }

    void nothingToReplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("armed");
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
        w->keying = true;
        w->delay = delay;
        setText(text, 0, 0);
        c->start();
        QCOMPARE(c->stepInterval(), 0);
        QVERIFY(!stepTimer->isActive());
        QCOMPARE(c->stepArmed(), armed);
        // No step will come to release a transmitter.
        QVERIFY(w->port.events.isEmpty());
        // Gives a timer started by mistake time to fire, so the absence of any command means
        // something.
        QTest::qWait(5);
        QVERIFY(pc->commands.isEmpty());
        QCOMPARE(w->selLength(), 0);
    }

    void delay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::newRow("whole") << "100" << 100;
        // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("half down to even") << "2.5" << 2;
        QTest::newRow("half up to even") << "3.5" << 4;
        QTest::newRow("leading number") << "250 ms" << 250;
        // Rounds to 0, which nothingToReplay() shows to be a delay that starts no step.
        QTest::newRow("below one half") << "0.4" << 0;
        QTest::newRow("beyond the list") << "20000" << 20000;
        // Too large for an int, so the delay is held at the largest int instead of wrapping round
        // to a negative one.
        QTest::newRow("beyond the timer") << "99999999999" << std::numeric_limits<int>::max();
    }

    void delay()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QCOMPARE(correctionDelay(text), ms);
    }
};

// Unlike a plain value test, this one needs an application object, since the timers and the queued
// stop depend on its event loop.
QTEST_MAIN(TestReplayController)
#include "tst_replaycontroller.moc"
