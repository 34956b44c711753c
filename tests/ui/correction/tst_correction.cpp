/*
 * Runs the replay of the exercise text in the real main window, with a fake device and a fake
 * keying port. init() builds the window, makes a sound file for each character and fetches the
 * replay and its device. A test then sets text and selection, triggers an entry and either steps
 * by hand through step() or lets the timer run.
 */
#include "ui/correction/correction.h"
#include "engine/codetable.h"
#include "ui/common/exercisetextbox.h"
#include "ui/window/views.h"
#include "support/replaystep.h"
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

// The replay on the real window: its entries, its text box, its device and
// the keying through the playback handlers.
class TestCorrection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    // Both pointers lead into the current window: init() sets them again for each test, and they
    // are not valid after cleanup().
    ReplayController* c = nullptr;
    FakeDevice* pc = nullptr;

    MainPF& w() { return *t->w; }

    // Makes one step and gives what was heard: a sound file's name, or "-" for a character without
    // sound.
    QString step() { return replayStep(*c, *pc); }

    void setText(const QString& text, int start, int length)
    {
        // The text goes first, since the selection is given as positions in it.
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
            // Opening for writing is enough to create the file; it stays empty, as the fake device
            // only needs it to exist.
            QFile f(t->paths.CharSoundFolder + row.wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(t->handlers.correction);
        c = &t->handlers.correction->replay();
        pc = t->device(QStringLiteral("playerc"));
        QVERIFY(pc);
        // This delay of 1 is the interval entriesAndKeys() expects back when the replay resumes.
        controlOf<QComboBox>(w(), "cdelai")->setEditText(QStringLiteral("1"));
        // Keying is off by default, so the port is opened only in the test that ticks the box
        // again.
        controlOf<QCheckBox>(w(), "Activecom")->setChecked(false);
        w().motenboucle->setChecked(false);
        w().nextWordTimer->stop();
    }

    void cleanup() { t.reset(); }

    // The box cannot end a selection inside a CR LF; the replay still steps
    // over each line break's two characters.
    void replayOverTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("heard");
        // A length of 0 plays from the caret to the end. The space, the CR and the LF each take
        // one silent step, which makes 8 steps for 8 characters.
        QTest::newRow("caret at start, blanks and line breaks")
            << "AB C\r\nE." << 0
            << QStringList{"a.wav", "b.wav", "-", "c.wav", "-", "-", "e.wav", "point.wav"};
        // Length 3 covers A, CR and LF, so B must not be heard.
        QTest::newRow("span ending on a line break") << "A\r\nB" << 3 << QStringList{"a.wav", "-", "-"};
    }

    void replayOverTheBox()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QStringList, heard);
        setText(text, 0, length);
        w().cjouer->trigger();
        QCOMPARE(c->span(), length);
        QStringList got;
        // The limit of 20 steps keeps a replay that does not end from hanging the test.
        while (c->stepArmed() && c->stepInterval() > 0 && got.size() < 20) {
            QVERIFY(w().correctionTimer->isActive());
            got << step();
        }
        QCOMPARE(got, heard);
        // The selection grows by one character a step, silent ones included: 8 in the first row, 3
        // in the second.
        QCOMPARE(w().EXO->selLength(), int(heard.size()));
        // The "x" stands for a file name, so that absolutePath() strips it and leaves the folder
        // itself.
        QCOMPARE(QFileInfo(pc->fileName()).absolutePath(),
                 QFileInfo(t->paths.CharSoundFolder + "x").absolutePath());
        QVERIFY(t->dialogs.messages.isEmpty());
    }

    void wordListView()
    {
        t->handlers.views->showListView();
        w().playedWords->clear();
        w().playedWords->addItems({"ABC", "DEF"});
        w().cjouer->trigger();
        QCOMPARE(w().EXO->text(), QStringLiteral("ABC\r\nDEF\r\n"));
        // Row 1 is the second and last of the two words.
        QCOMPARE(w().playedWords->currentRow(), 1);
        QVERIFY(MainPF::isShown(w().EXO));
        QVERIFY(!MainPF::isShown(w().playedWords));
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
        // The box is unticked in the settings too, not only on the screen.
        QCOMPARE(t->store->get(t->w->state.currentUser, "cache", "?"), QStringLiteral("0"));
    }

    // The entries, the space bar typed in the box, the device's end and the
    // keying reach the replay.
    void entriesAndKeys()
    {
        controlOf<QCheckBox>(w(), "Activecom")->setChecked(true);
        w().show();
        setText("ABC", 0, 0);
        w().cjouer->trigger();
        QVERIFY(w().correctionTimer->isActive());
        QCOMPARE(t->port.events.size(), 1);
        QVERIFY(t->port.events[0].startsWith("open"));
        // No step is made by hand here: the timer itself must start the first sound.
        QTRY_COMPARE_WITH_TIMEOUT(pc->commands.count("play"), 1, 2000);

        w().EXO->setFocus();
        QTest::keyClick(w().EXO, Qt::Key_Space);
        // The replay takes the space as a command, so the text is unchanged and the interval falls
        // to 0, which is the pause.
        QCOMPARE(w().EXO->text(), QStringLiteral("ABC"));
        QCOMPARE(c->stepInterval(), 0);
        // The sound that was playing ends during the pause: the next step stays armed without
        // starting, and the port is closed.
        pc->raiseCompleted();
        QVERIFY(c->stepArmed());
        QVERIFY(!t->port.isOpen());

        // The same entry that pauses also resumes, with the interval set in init().
        w().cpause->trigger();
        QCOMPARE(c->stepInterval(), 1);
        QVERIFY(w().correctionTimer->isActive());
        w().cstop->trigger();
        QCOMPARE(c->stepInterval(), 0);
        QCOMPARE(w().EXO->selLength(), 0);
        QVERIFY(!w().correctionTimer->isActive());

        // At rest, the space bar is typed.
        QTest::keyClick(w().EXO, Qt::Key_Space);
        // Stopping left no selection and the caret at the start, so the space goes in before the
        // A.
        QCOMPARE(w().EXO->text(), QStringLiteral(" ABC"));
    }
};

QTEST_MAIN(TestCorrection)
#include "tst_correction.moc"
