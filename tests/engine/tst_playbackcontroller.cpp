/*
 * Drives the playback rules through a fake window, fake devices and a fake port, then looks at
 * what was opened, stopped, rewound or counted. A test sets the window's options and the sound's
 * length, starts the sound, moves the position by hand and raises a status, which is where the
 * controller notices the end. The order matters: the device gets its own verb first, then the
 * controller is told. One test uses a real audio device to check that the end still comes when the
 * file cannot be played, and another replaces the clock to time a stalled sound without waiting.
 */
#include "engine/io/audiodevice.h"
#include "engine/playbackcontroller.h"
#include "support/fakes.h"

#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The window as the playback rules see it: its options and what they did to it.
struct FakePlaybackWindow : PlaybackWindow
{
    bool keyingEnabled() const override { return keying; }
    bool correctionAtEnd() const override { return correction; }
    bool wordLoopOn() const override { return loop; }
    // Clears the same flag that wordLoopOn reads, so a test sees the controller's request as the
    // option going off.
    void stopWordLoop() override { loop = false; }
    // The index runs from 0 to 2, in the order of the three interference devices given to the
    // controller.
    bool interferenceChosen(int which) const override { return interference[which]; }
    void setPlayerIdle(bool idle) override { playerIdle = idle; }
    void startCorrection() override { ++corrections; }
    void soundStarted() override {}
    void soundEnded() override {}

    bool keying = false;
    bool correction = false;
    bool loop = false;
    std::array<bool, 3> interference{};
    // Starts as true, so a test that finds it false knows that the controller reported a start.
    bool playerIdle = true;
    // A count and not a flag, because the tests must tell an end handled once from an end handled
    // twice.
    int corrections = 0;
};

// The controller on fake devices, port and window.
struct Rig
{
    FakeDevice player;
    FakeDevice qrm[3];
    FakePort port;
    QTimer nextWordTimer;
    QStringList messages;
    FakePlaybackWindow window;
    // Declared last because members are built in order and destroyed in reverse: the window,
    // devices, port, timer and message list exist before the controller receives them and outlive
    // it.
    PlaybackController c{window,
                         player,
                         {&qrm[0], &qrm[1], &qrm[2]},
                         port,
                         nextWordTimer,
                         [this](const QString& text) { messages << text; }};

    // The transport bar's buttons: the device's verb, then the controller.
    void playButton()
    {
        player.play();
        c.playStart();
    }
    void stopButton()
    {
        player.stop();
        c.stopPressed();
    }
    void rewindButton()
    {
        player.rewind();
        c.rewindPressed();
    }
};

} // namespace

class TestPlaybackController : public QObject
{
    Q_OBJECT
    std::unique_ptr<Rig> r;

private Q_SLOTS:
    // Runs before each test and each data row, so no port, count or command list carries over from
    // one row to the next.
    void init() { r = std::make_unique<Rig>(); }
    void cleanup() { r.reset(); }

    // A real device that cannot play its file (no sound server, no file) has a
    // sound of length 0: its end still comes, once, so the transmitter keyed
    // by the play button is released and the end actions run.
    void unplayableSoundEndsOnce()
    {
        AudioWaveDevice player;
        player.setFileName(QStringLiteral("/nonexistent/test.wav"));
        player.open();
        FakeDevice qrm[3];
        FakePort port;
        port.setPort(QStringLiteral("1"));
        QTimer nextWordTimer;
        FakePlaybackWindow window;
        window.keying = true;
        window.correction = true;
        PlaybackController c{window, player, {&qrm[0], &qrm[1], &qrm[2]}, port, nextWordTimer,
                             [](const QString&) {}};
        player.play();
        // Keying is on, so the port opens inside this call, before any status arrives; the two
        // checks that follow need no waiting.
        c.playStart();
        QVERIFY(port.isOpen());
        QVERIFY(!window.playerIdle);
        // The end is delivered by the event loop, which this macro keeps running until the port
        // closes or two seconds have passed.
        QTRY_VERIFY_WITH_TIMEOUT(!port.isOpen(), 2000);
        QVERIFY(window.playerIdle);
        QCOMPARE(window.corrections, 1);
        QTest::qWait(700); // a few more status ticks
        QCOMPARE(window.corrections, 1);
        // One opening and one closing: the later ticks neither keyed the transmitter again nor ran
        // a second end.
        QCOMPARE(port.events, (QStringList{"open 1", "close"}));
    }

    void endOfSound_data()
    {
        QTest::addColumn<bool>("fcorrection");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("corrections");
        QTest::addColumn<bool>("timer4");
        QTest::addColumn<bool>("qrmStopped");
        // Correction wins over the word loop: with both on, the correction starts and the timer
        // for the next word stays off. The interference is stopped only when neither option is on.
        QTest::newRow("correction and loop") << true << true << 1 << false << false;
        QTest::newRow("loop only") << false << true << 0 << true << false;
        QTest::newRow("correction only") << true << false << 1 << false << false;
        QTest::newRow("neither") << false << false << 0 << false << true;
    }

    void endOfSound()
    {
        QFETCH(bool, fcorrection);
        QFETCH(bool, loop);
        QFETCH(int, corrections);
        QFETCH(bool, timer4);
        QFETCH(bool, qrmStopped);

        r->window.correction = fcorrection;
        r->window.loop = loop;
        r->window.keying = true;
        // Long enough that the timer cannot fire during the test; only whether it is armed
        // matters.
        r->nextWordTimer.setInterval(100000);
        // The timer begins in the state opposite to the expected one. It runs where the end must
        // disarm it, and is off in the loop row, where only the end can have armed it.
        if (!timer4)
            r->nextWordTimer.start(); // the end must disarm it
        r->player.setLength(42000);
        r->player.open();
        r->playButton();
        QVERIFY(!r->window.playerIdle);
        QVERIFY(r->port.isOpen());

        // A status at 20000 of 42000 is not an end: the port stays open and no correction starts.
        r->player.setPosition(20000);
        r->player.raiseStatus();
        QVERIFY(r->port.isOpen());
        QCOMPARE(r->window.corrections, 0);

        // Forgets the commands of the start, so the list compared below holds those of the end
        // alone.
        r->player.commands.clear();
        r->player.setPosition(42000);
        r->player.raiseStatus();
        QVERIFY(r->window.playerIdle);
        QVERIFY(!r->port.isOpen());
        QCOMPARE(r->window.corrections, corrections);
        QCOMPARE(r->nextWordTimer.isActive(), timer4);
        QCOMPARE(r->qrm[0].commands.contains("stop"), qrmStopped);
        QCOMPARE(r->qrm[2].commands.contains("stop"), qrmStopped);
        // The end stops the device before rewinding it, which leaves the position at 0 for the
        // next play.
        QCOMPARE(r->player.commands, (QStringList{"stop", "rewind"}));
        QCOMPARE(r->player.position(), qint64(0));
    }

    void endHandledOncePerPlayback()
    {
        // An empty exercise, or a device that failed to open: length 0.
        r->window.correction = true;
        r->player.open();
        for (int i = 0; i < 4; ++i)
            r->player.raiseStatus();
        // Position 0 already equals length 0 here, so the position alone cannot mean an end: a
        // playback must have started.
        QCOMPARE(r->window.corrections, 0); // at rest, nothing ends

        r->playButton();
        for (int i = 0; i < 4; ++i)
            r->player.raiseStatus();
        // One start allows one end. The first of the four statuses uses it up and the other three
        // do nothing, although position and length are still equal.
        QCOMPARE(r->window.corrections, 1);
        QVERIFY(r->window.playerIdle);

        r->playButton();
        r->player.raiseStatus();
        r->player.raiseStatus();
        // A second start allows a second end, so the count goes from 1 to 2 and not to 3.
        QCOMPARE(r->window.corrections, 2);
    }

    void endOfSoundStartedAnyWay_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("menu Jouer") << 0;
        QTest::newRow("word loop: play, then the play start") << 1;
        QTest::newRow("another window's play command") << 2;
        QTest::newRow("a sound too short for a status") << 3;
    }

    void endOfSoundStartedAnyWay()
    {
        QFETCH(int, how);
        r->window.correction = true;
        r->player.setLength(500);
        r->player.open();
        // Four ways of starting the sound. In case 2 the controller is never called: it learns of
        // the playback from a status raised while the device plays. In case 3 the device has
        // stopped before any status, and the completion signal is what remains to tell it.
        switch (how) {
        case 0:
            r->c.play();
            break;
        case 1:
            r->player.play();
            r->c.playStart();
            break;
        case 2:
            r->player.play();
            r->player.raiseStatus();
            break;
        case 3:
            r->player.play();
            r->player.stop();
            r->player.raiseCompleted();
            break;
        }
        // Two statuses at the end of the sound follow in each case, and the total must still be
        // one correction.
        r->player.setPosition(500);
        r->player.raiseStatus();
        r->player.raiseStatus();
        QCOMPARE(r->window.corrections, 1);
    }

    void playStartsInterferenceAndKeying_data()
    {
        QTest::addColumn<bool>("q1");
        QTest::addColumn<bool>("q2");
        QTest::addColumn<bool>("q3");
        QTest::addColumn<bool>("activecom");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Q2 only") << false << true << false << false << false;
        QTest::newRow("all three, keying") << true << true << true << true << false;
        // The menu's play starts the sound alone: no interference, no keying, and the window is
        // not told that the player is busy, even with all the options on.
        QTest::newRow("menu Jouer starts neither") << true << true << true << true << true;
    }

    void playStartsInterferenceAndKeying()
    {
        QFETCH(bool, q1);
        QFETCH(bool, q2);
        QFETCH(bool, q3);
        QFETCH(bool, activecom);
        QFETCH(bool, byMenu);
        r->window.interference = {q1, q2, q3};
        r->window.keying = activecom;
        r->player.setLength(1000);
        r->player.open();
        if (byMenu)
            r->c.play();
        else
            r->playButton();
        QVERIFY(r->player.isPlaying());
        // A chosen interference device is rewound before it plays, so it starts from its beginning
        // each time; one that is not chosen receives no command.
        const QStringList restart{"rewind", "play"};
        QCOMPARE(r->qrm[0].commands, q1 && !byMenu ? restart : QStringList());
        QCOMPARE(r->qrm[1].commands, q2 && !byMenu ? restart : QStringList());
        QCOMPARE(r->qrm[2].commands, q3 && !byMenu ? restart : QStringList());
        QCOMPARE(r->port.isOpen(), activecom && !byMenu);
        QCOMPARE(r->window.playerIdle, byMenu);
    }

    void portFailureIsReportedOnce()
    {
        r->window.keying = true;
        r->window.interference[0] = true;
        r->c.choosePort("1");
        r->port.fails = true;
        r->player.setLength(1000);
        r->player.open();
        r->c.playStart();
        // Same port and same failure as the call before: the opening may fail again, but the user
        // is not told a second time.
        r->c.playStart();
        QCOMPARE(r->messages.size(), 1);
        QVERIFY(r->messages.first().contains(r->port.port()));
        // The failure stops neither the start nor the interference, which has been played once for
        // each of the two calls.
        QVERIFY(!r->port.isOpen());
        // The sound and its interference go on.
        QCOMPARE(r->qrm[0].commands.count("play"), 2);
        // A new port number is worth a new report, and so is keying enabled again.
        r->c.choosePort("2");
        r->c.playStart();
        QCOMPARE(r->messages.size(), 2);
        r->c.keyingEnabledAgain();
        r->c.playStart();
        QCOMPARE(r->messages.size(), 3);
        // Once the port works, the next start opens it without a new choice of port or of keying.
        r->port.fails = false;
        r->c.playStart();
        QVERIFY(r->port.isOpen());
    }

    void stopAndRewindButtons()
    {
        r->window.keying = true;
        r->window.correction = true;
        r->window.loop = true;
        r->player.setLength(5000);
        r->player.open();
        r->playButton();
        r->player.setPosition(2000);
        QVERIFY(r->port.isOpen());

        r->rewindButton();
        for (const FakeDevice& q : r->qrm)
            QCOMPARE(q.commands.last(), QString("rewind"));

        // Moved away from 0 again, so the position checked after the stop can only come from the
        // stop itself.
        r->player.setPosition(2000);
        r->stopButton();
        QVERIFY(!r->port.isOpen());
        // The stop button also ends the word loop; otherwise the next word would start by itself.
        QVERIFY(!r->window.loop);
        QCOMPARE(r->player.position(), qint64(0));
        // The button only stops the device, so the rewind that follows is the work of stopPressed.
        QCOMPARE(r->player.commands.mid(r->player.commands.size() - 2),
                 (QStringList{"stop", "rewind"}));
        for (const FakeDevice& q : r->qrm)
            QCOMPARE(q.commands.last(), QString("stop"));
        // Stopped, the sound has no end to handle.
        r->player.setPosition(5000);
        r->player.raiseStatus();
        QCOMPARE(r->window.corrections, 0);
    }

    void textChangeCutsTheSoundOff()
    {
        r->window.keying = true;
        r->window.correction = true;
        r->player.setLength(3000);
        r->player.open();
        r->playButton();
        QVERIFY(r->port.isOpen());

        // No button is involved here: textChanged must stop the device itself, and it does so
        // without a rewind after the stop.
        r->c.textChanged();
        QVERIFY(!r->player.isPlaying());
        QCOMPARE(r->player.commands.last(), QString("stop"));
        // Nothing sounds any more: the transmitter is released, and no end follows.
        QVERIFY(!r->port.isOpen());
        // The position is put at the end to show that it no longer counts once the sound has been
        // cut off.
        r->player.setPosition(3000);
        r->player.raiseStatus();
        QCOMPARE(r->window.corrections, 0);
    }

    void portChangeReleasesKeying()
    {
        r->window.keying = true;
        r->c.choosePort("1");
        r->player.setLength(1000);
        r->player.open();
        r->c.playStart();
        QCOMPARE(r->port.events, QStringList{"open 1"});
        r->c.choosePort("3");
        // Choosing another port closes the open one at once, without opening the new one; that
        // waits for the next playStart, as the event list shows.
        QVERIFY(!r->port.isOpen());
        r->c.playStart();
        QCOMPARE(r->port.events, (QStringList{"open 1", "close", "open 3"}));
        // Clearing keying does not release the port; the next close point does.
        r->window.keying = false;
        QVERIFY(r->port.isOpen());
        r->player.setPosition(1000);
        r->player.raiseStatus();
        QVERIFY(!r->port.isOpen());
        // With keying off, a start no longer opens the port.
        r->c.playStart();
        QVERIFY(!r->port.isOpen());
    }

    // A sound server that stops taking samples with the PTT on: the
    // transmitter is released within the bound, and the learner told why.
    void stalledSoundReleasesTheTransmitter_data()
    {
        QTest::addColumn<int>("advance"); // position gained per status, every 250 ms
        QTest::addColumn<int>("releasedAt");
        QTest::addColumn<bool>("told");
        // Last moved at 750 ms.
        QTest::newRow("frozen mid-play") << 0 << 750 + 2000 << true;
        // 4 750 ms of sound left at the first status, at 0 ms.
        QTest::newRow("crawling") << 10 << 4750 + 2000 << true;
        // From 250 at time 0, gaining 250 per status, the position reaches 5000 at 4750 ms. This
        // is the ordinary end, so the port closes without a message.
        QTest::newRow("playing at speed") << 250 << 4750 << false;
    }
    void stalledSoundReleasesTheTransmitter()
    {
        QFETCH(int, advance);
        QFETCH(int, releasedAt);
        QFETCH(bool, told);
        qint64 now = 0;
        // Time comes from the variable, which the loop moves on by 250 ms, so ten seconds of
        // playback take no real waiting. The clock reads it by reference and must see each change.
        r->c.setClock([&now] { return now; });
        r->window.keying = true;
        r->player.setLength(5000);
        r->player.open();
        r->playButton();
        QVERIFY(r->port.isOpen());
        qint64 position = 0;
        int released = -1;
        // The loop ends at the first status that finds the port closed. If none does by 10000,
        // released stays at -1 and the check below fails.
        for (now = 0; now <= 10000 && released < 0; now += 250) {
            // The first second plays at speed, then the server is as the row says.
            position = std::min<qint64>(5000, position + (now < 1000 ? 250 : advance));
            // In the crawling row the position still moves at each status, so waiting for it to
            // stand still would never release the port; the bound on the total time does.
            r->player.setPosition(position);
            r->player.raiseStatus();
            if (!r->port.isOpen())
                released = int(now);
        }
        // The release can only happen at a status, hence the margin of one period: the frozen row
        // accepts 2750 to 3000 ms.
        QVERIFY2(released >= releasedAt && released <= releasedAt + 250,
                 qPrintable(QString::number(released)));
        QCOMPARE(r->messages.size(), told ? 1 : 0);
        if (told)
            QVERIFY(r->messages[0].contains("l'émetteur est relâché"));
    }
};

QTEST_MAIN(TestPlaybackController)
#include "tst_playbackcontroller.moc"
