/*
 * Drives the word drills with real playback rules and a real timer, but with a fake window, sound
 * devices and port. A Rig wires them together: the drills show a word and ask the window to play
 * it, the window passes this to the playback controller, and the end of the sound comes back
 * through the fake player and may arm the timer for the next word. Tests call the drills directly,
 * then read what the window, the player's command log and the timer have recorded. Each test and
 * each data row starts from a fresh Rig.
 */
#include "engine/playbackcontroller.h"
#include "exercises/randomsource.h"
#include "exercises/wordloopcontroller.h"
#include "exercises/words.h"
#include "support/fakes.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The window as the drills and the playback rules see it. Preparing reopens
// the player, and the play start goes through the real playback rules, so
// that the end of a word's sound arms the next as in the program.
struct FakeLoopWindow : WordLoopWindow, PlaybackWindow
{
    // WordLoopWindow
    void showWord(const QString& word) override
    {
        // A shown word also becomes the current one, as if the view had moved to it; a test can
        // then change current alone to move the view away.
        text = word;
        listed << word;
        current = word;
    }
    void prepareSound() override
    {
        // Both calls leave a trace in the fake player's commands, which lets a test see that a
        // word was prepared before it was played.
        player.close();
        player.open();
    }
    void playStart() override { playback->playStart(); }
    QString delayText() const override { return delay; }
    QString currentWord() const override { return current; }
    void clearAnswer() override { answer.clear(); }

    // PlaybackWindow
    bool keyingEnabled() const override { return false; }
    bool correctionAtEnd() const override { return correction; }
    bool wordLoopOn() const override { return loop; }
    void stopWordLoop() override { loop = false; }
    bool interferenceChosen(int) const override { return false; }
    void setPlayerIdle(bool idle) override { playerIdle = idle; }
    void startCorrection() override {}
    void soundStarted() override {}
    void soundEnded() override {}

    FakeDevice& player;
    // Null until start() sets it, because the playback controller is itself built from this
    // window. No word may be played before that.
    PlaybackController* playback = nullptr;
    // A value no word list here contains, so a test can tell that no word was ever shown.
    QString text = QStringLiteral("texte");
    QStringList listed;
    QString current = QStringLiteral("bonjour"); // the label shows the first row
    QString delay = QStringLiteral("500");
    QString answer;
    bool correction = false;
    bool loop = false;
    bool playerIdle = true;

    explicit FakeLoopWindow(FakeDevice& p) : player(p) {}
};

struct Rig
{
    // The parameter has the member's name: outside the parentheses it means the member, inside
    // them the parameter.
    explicit Rig(QStringList words) : words(std::move(words)) {}

    // The order of these members matters. They are built from top to bottom, and the controllers
    // further down take references to the devices, port, timer and window above them. Destruction
    // runs the other way, so the controllers go first.
    FakeDevice player;
    FakeDevice qrm[3];
    FakePort port;
    QTimer nextWordTimer;
    QStringList messages;
    exercises::ListWordSource words;
    // Scripted draws that take the three words in list order: 0.0, 0.5 and 0.9 of three rows fall
    // in rows 0, 1 and 2. The tests count on bonjour, salut, the.
    RandomSource random{{0.0f, 0.5f, 0.9f}};
    FakeLoopWindow window{player};
    PlaybackController playback{window, player, {&qrm[0], &qrm[1], &qrm[2]}, port, nextWordTimer,
                                [](const QString&) {}};
    WordLoopController drills{window, words, random, player, nextWordTimer,
                              [this](const QString& text) { messages << text; }};

    // The word's sound plays to its end.
    void endOfSound()
    {
        // Length and position are set before the status is raised, so whoever reacts to it already
        // finds the position at the end.
        player.setLength(900);
        player.setPosition(900);
        player.raiseStatus();
    }

    // The delay box: a clamped value is written back, which enters it again.
    QString stored = QStringLiteral("?");
    // Returns the text left in the box. With clampLow, "20" comes back clamped to 50, is entered
    // again as "50" and is accepted. An entry that is accepted but not to be stored leaves stored
    // as it was. The loop ends because a clamped value is itself within the limits.
    QString enterDelay(QString text, bool clampLow)
    {
        for (;;) {
            const WordLoopController::DelayEntry entry = drills.enterDelay(text, clampLow);
            if (!entry.clamped) {
                if (entry.store)
                    stored = text;
                return text;
            }
            text = QString::number(*entry.clamped);
        }
    }
};

} // namespace

class TestWordLoopController : public QObject
{
    Q_OBJECT

    std::unique_ptr<Rig> r;

    void start(const QStringList& words)
    {
        // The window and the playback controller need each other, so the link back to the
        // controller is made once the Rig exists. Calling this again inside a test replaces the
        // Rig that init() made.
        r = std::make_unique<Rig>(words);
        r->window.playback = &r->playback;
    }

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and for each data row,
    // so no timer, log or draw carries over.
    void init() { start({"bonjour", "salut", "the"}); }
    void cleanup() { r.reset(); }

    void delayIsClamped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typing"); // still being typed: no lower bound yet
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("stored");
        QTest::newRow("below") << "20" << false << "50" << 50 << "50";
        QTest::newRow("nothing") << "" << false << "50" << 50 << "50";
        QTest::newRow("not a number") << "abc" << false << "50" << 50 << "50";
        QTest::newRow("above") << "20000" << false << "10000" << 10000 << "10000";
        QTest::newRow("lowest") << "50" << false << "50" << 50 << "50";
        QTest::newRow("highest") << "10000" << false << "10000" << 10000 << "10000";
        QTest::newRow("within") << "3000" << false << "3000" << 3000 << "3000";
        // Too low while typing: the text stays, since "15" may be the start of "1500". The timer
        // still gets the minimum of 50, and nothing is stored, so 777 from the earlier entry
        // remains.
        QTest::newRow("below while typing") << "15" << true << "15" << 50 << "777";
        QTest::newRow("above while typing") << "20000" << true << "10000" << 10000 << "10000";
    }

    void delayIsClamped()
    {
        QFETCH(QString, text);
        QFETCH(bool, typing);
        QFETCH(QString, kept);
        QFETCH(int, interval);
        QFETCH(QString, stored);
        // A valid entry first, so that stored holds a known value and a row can show that its own
        // entry was not stored.
        r->enterDelay(QStringLiteral("777"), true);
        QCOMPARE(r->enterDelay(text, !typing), kept);
        QCOMPARE(r->nextWordTimer.interval(), interval);
        QCOMPARE(r->stored, stored);
    }

    void loopPlaysOneWordPerTick()
    {
        r->window.delay = QStringLiteral("3000");
        r->window.loop = true;
        r->drills.startLoop();
        QVERIFY(r->nextWordTimer.isActive());
        // The first word is due almost at once; the delay of 3000 applies from the second word on.
        QCOMPARE(r->nextWordTimer.interval(), 1);

        const QStringList words{"bonjour", "salut", "the"};
        for (int i = 0; i < words.size(); ++i) {
            r->player.commands.clear();
            // Called by hand in place of the tick. Nothing in this loop runs events, so the armed
            // timer cannot fire on its own and add a word.
            r->drills.nextWord();
            QVERIFY(!r->nextWordTimer.isActive());
            QCOMPARE(r->nextWordTimer.interval(), 3000);
            QCOMPARE(r->window.text, words[i]);
            QCOMPARE(r->window.listed, words.mid(0, i + 1));
            // Prepared (the device reopened on the new sound), then played.
            QVERIFY(r->player.commands.contains(QStringLiteral("open")));
            // With the log cleared at the top of the pass, "open" belongs to this word, and "play"
            // being last puts it after the opening.
            QCOMPARE(r->player.commands.last(), QStringLiteral("play"));
            QVERIFY(!r->window.playerIdle);

            // The timer is idle while the word sounds. Only its end arms the next one, so the
            // delay is counted from the end of the sound and not from its start.
            r->endOfSound();
            QVERIFY(r->window.playerIdle);
            QVERIFY(r->nextWordTimer.isActive());
        }
        r->drills.stopLoop();
        QVERIFY(!r->nextWordTimer.isActive());
    }

    // The timer's own tick plays the word.
    void timerTickPlays()
    {
        r->drills.startLoop();
        // This macro runs the event loop until the values match or time runs out, so here the 1 ms
        // timer does fire.
        QTRY_COMPARE(r->window.listed, QStringList{"bonjour"});
        QVERIFY(!r->nextWordTimer.isActive());
    }

    void loopWithCorrectionWaitsForTheReplay()
    {
        // The loop is on as in loopPlaysOneWordPerTick(); the correction alone keeps the end of
        // the sound from arming the timer.
        r->window.correction = true;
        r->window.loop = true;
        r->drills.startLoop();
        r->drills.nextWord();
        r->endOfSound();
        QVERIFY(!r->nextWordTimer.isActive());
    }

    void keyboardWords()
    {
        // Filled beforehand, so that finding it empty proves the drill cleared it.
        r->window.answer = QStringLiteral("Mots au clavier");
        r->drills.skip(); // how the drill starts
        QCOMPARE(r->window.listed, QStringList{"bonjour"});
        QCOMPARE(r->window.text, QStringLiteral("bonjour"));
        QCOMPARE(r->window.answer, QString());
        QCOMPARE(r->player.commands.last(), QStringLiteral("play"));

        // Other case: no answer.
        r->drills.answer(QStringLiteral("BONJOUR"));
        QCOMPARE(r->window.listed, QStringList{"bonjour"});

        // The typed text reaches the drill as an argument, while clearing acts on the window's own
        // field, so the test sets both.
        r->window.answer = QStringLiteral("bonjour");
        r->drills.answer(QStringLiteral("bonjour"));
        QCOMPARE(r->window.listed, (QStringList{"bonjour", "salut"}));
        QCOMPARE(r->window.text, QStringLiteral("salut"));
        QCOMPARE(r->window.answer, QString());
        // The loop was never switched on: the end of the word arms nothing.
        r->endOfSound();
        QVERIFY(!r->nextWordTimer.isActive());
    }

    void skipButton()
    {
        r->drills.skip();
        // The start of the right word is not an answer: the drill stays on "bonjour" until the
        // skip below.
        r->drills.answer(QStringLiteral("bon"));
        r->window.answer = QStringLiteral("bon");
        r->player.commands.clear();
        r->drills.skip();
        QCOMPARE(r->window.listed, (QStringList{"bonjour", "salut"}));
        QCOMPARE(r->window.answer, QString());
        // The log was cleared just before the skip, so this counts that skip alone: one word,
        // played once.
        QCOMPARE(r->player.commands.count(QStringLiteral("play")), 1);
    }

    // The word awaited is the word played, wherever the view has moved since
    // (a refresh when the window comes back puts it on its first row).
    void awaitedWordIsThePlayedOne()
    {
        // Before any word, the label's word is the answer.
        r->drills.answer(QStringLiteral("bonjour"));
        QCOMPARE(r->window.listed, QStringList{"bonjour"});
        // The view moves to another row without a word being played. Typing that row's word must
        // change nothing, while "bonjour" is still accepted afterwards.
        r->window.current = QStringLiteral("the");
        r->drills.answer(QStringLiteral("the"));
        QCOMPARE(r->window.listed, QStringList{"bonjour"});
        r->drills.answer(QStringLiteral("bonjour"));
        QCOMPARE(r->window.listed, (QStringList{"bonjour", "salut"}));
    }

    void emptyView_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("loop tick") << false;
        QTest::newRow("keyboard words") << true;
    }

    void emptyView()
    {
        QFETCH(bool, keyboard);
        start({});
        // An empty view has no word for the label, and the fake starts with one.
        r->window.current.clear();
        if (keyboard) {
            r->drills.skip();
        } else {
            r->drills.startLoop();
            r->drills.nextWord();
        }
        // One message, and below it a stopped timer: a loop left running would repeat the message
        // at each tick.
        QCOMPARE(r->messages, QStringList{QString::fromUtf8(exercises::kNoWordsMessage)});
        QVERIFY(r->window.listed.isEmpty());
        QCOMPARE(r->window.text, QStringLiteral("texte"));
        QVERIFY(!r->player.commands.contains(QStringLiteral("play")));
        QVERIFY(!r->nextWordTimer.isActive());
        // Nothing typed is no answer: no word, no second message.
        r->drills.answer(QStringLiteral("a"));
        // The label is empty too, so a plain comparison of the two texts would take this for a
        // right answer.
        r->drills.answer(QString());
        QCOMPARE(r->messages.size(), 1);
    }
};

QTEST_MAIN(TestWordLoopController)
#include "tst_wordloopcontroller.moc"
