/*
 * Drives a recognition run by hand, with a clock that stands still, a player that makes no sound
 * and fixed random draws, so that reaction times come out exact. start() plays a character; the
 * test then moves the clock, reports the end of the sound with endAt() and sends a key. A right
 * answer in time brings the next character at once, whereas a wrong or late one replays the same
 * character, and the end of that replay brings the next. The clock has to be set before the call
 * that is meant to see the new time.
 */
#include "exercises/drillplayer.h"
#include "exercises/randomsource.h"
#include "exercises/recognitionrun.h"

#include <QSignalSpy>
#include <QtTest>

using namespace exercises;

namespace {

// Time moves only when a test writes to now, whatever real time passes.
struct FakeClock : DrillClock
{
    qint64 now = 0;
    qint64 nowMs() const override { return now; }
};

// Records what it is asked to play; the test says when each sound ends.
struct FakePlayer : DrillPlayer
{
    // Replays are added as well, so the size is the number of sounds started, not of characters
    // asked.
    QStringList played;
    int stops = 0;
    // Returns without signalling an end, so the run stays in Sounding until the test calls endAt()
    // or sends a key.
    void play(const QString& text, int wpm) override
    {
        played << text;
        lastWpm = wpm;
    }
    void stop() override { ++stops; }
    // The time passed on is that of the sound's end and may be earlier than the clock's present
    // time.
    void endAt(qint64 ms) { Q_EMIT ended(ms); }
    void fail(const QString& why) { Q_EMIT failed(why); }
    int lastWpm = 0;
};

struct Fixture
{
    FakeClock clock;
    FakePlayer player;
    RandomSource random{std::vector<float>{0.1f, 0.6f, 0.3f, 0.8f}};
    // Declared last because members are built in order of declaration: the player, clock and
    // random source must exist before the run receives them, and they are destroyed after it.
    RecognitionRun run;
    explicit Fixture(const QString& characters = "KMR", qint64 limit = 1500)
        : run(player, clock, random, characters, 25, limit)
    {
    }
};

} // namespace

class TestRecognitionRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reactionFromTrueEnd_data();
    void reactionFromTrueEnd();
    void heldKeyIsOneAnswer();
    void noKeyWithinTheLimit();
    void escapeKeepsTheAnswers();
    void noSoundServer();
    void oneCharacterProgression();
    void emptyProgressionIsRefused();
    void slowSpeedIsRaised();
};

void TestRecognitionRun::reactionFromTrueEnd_data()
{
    QTest::addColumn<qint64>("endAt");      // the sound's true end at the server
    QTest::addColumn<qint64>("reportedAt"); // when the player said so
    QTest::addColumn<qint64>("keyAt");
    QTest::addColumn<bool>("rightKey");
    QTest::addColumn<qint64>("reaction");
    // Being right takes both the matching character and a reaction within the limit.
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("replayed");

    // The reaction is the key time less the end of the sound: 1420 - 1000 = 420.
    QTest::newRow("right") << qint64(1000) << qint64(1000) << qint64(1420) << true << qint64(420)
                           << true << false;
    // The end is dated by the server, not by when the news arrived.
    QTest::newRow("end reported late") << qint64(1000) << qint64(1090) << qint64(1350) << true
                                       << qint64(350) << true << false;
    QTest::newRow("wrong key") << qint64(1000) << qint64(1000) << qint64(1300) << false
                               << qint64(300) << false << true;
    // The limit itself still counts: 2500 - 1000 = 1500 is right, and one millisecond more is
    // wrong even with the matching key.
    QTest::newRow("at the limit") << qint64(1000) << qint64(1000) << qint64(2500) << true
                                  << qint64(1500) << true << false;
    QTest::newRow("past the limit") << qint64(1000) << qint64(1000) << qint64(2501) << true
                                    << qint64(1501) << false << true;
    // The -1 stands for a sound that has not ended when the key arrives. The reaction is then 0,
    // neither negative nor counted from the start.
    QTest::newRow("typed during the sound") << qint64(-1) << qint64(-1) << qint64(900) << true
                                            << qint64(0) << true << false;
}

void TestRecognitionRun::reactionFromTrueEnd()
{
    QFETCH(qint64, endAt);
    QFETCH(qint64, reportedAt);
    QFETCH(qint64, keyAt);
    QFETCH(bool, rightKey);
    QFETCH(qint64, reaction);
    QFETCH(bool, right);
    QFETCH(bool, replayed);

    Fixture f;
    // The spy is attached before the run starts so that it cannot miss a signal.
    QSignalSpy corrected(&f.run, &RecognitionRun::corrected);
    // Starting at 500 and not at 0 exposes a reaction measured from the start, which would be 920
    // in the first row, not 420.
    f.clock.now = 500;
    f.run.start();
    QCOMPARE(f.player.played.size(), 1);
    const QChar c = f.run.current();
    if (endAt >= 0) {
        // The clock shows when the news arrives, and the argument below when the sound ended. In
        // the late row, counting from 1090 would give 260, where 350 is expected.
        f.clock.now = reportedAt;
        f.player.endAt(endAt);
        QCOMPARE(f.run.state(), RecognitionRun::State::Waiting);
    }
    f.clock.now = keyAt;
    // The right key is sent in lower case to show that case is ignored. The wrong key is K, or R
    // when K was asked, so it never matches by accident.
    f.run.key(rightKey ? c.toLower() : QChar(c == 'K' ? 'R' : 'K'));

    QCOMPARE(f.run.answers().size(), 1);
    const RecognitionAnswer& a = f.run.answers().first();
    QCOMPARE(a.reactionMs, reaction);
    QCOMPARE(a.right(), right);
    // Both outcomes start a second sound, so the count alone does not tell them apart; the state
    // and the text checked below do.
    QCOMPARE(f.player.played.size(), 2);
    if (replayed) {
        // The same character again, and the learner is told which it was.
        QCOMPARE(f.player.played.last(), QString(c));
        QCOMPARE(f.run.state(), RecognitionRun::State::Replaying);
        QCOMPARE(corrected.size(), 1);
        QVERIFY(corrected.first().at(1).toString().contains(QString("« %1 »").arg(c)));
        // Keys during the replay answer nothing; its end brings the next character.
        f.run.key(c);
        QCOMPARE(f.run.answers().size(), 1);
        // Only the end of the replay moves the run on, which makes this the third sound.
        f.player.endAt(keyAt + 300);
        QCOMPARE(f.player.played.size(), 3);
        QCOMPARE(f.run.state(), RecognitionRun::State::Sounding);
    } else {
        QCOMPARE(f.run.state(), RecognitionRun::State::Sounding);
        QCOMPARE(corrected.size(), 0);
    }
}

void TestRecognitionRun::heldKeyIsOneAnswer()
{
    Fixture f;
    f.run.start();
    const QChar c = f.run.current();
    f.player.endAt(0);
    f.clock.now = 400;
    f.run.key(c);
    // The second argument marks a key repeated by being held. The next character is already
    // sounding here, and a key typed during a sound counts as an answer, so without that mark the
    // repeats would answer the characters that follow.
    for (int i = 0; i < 5; ++i)
        f.run.key(c, true);
    QCOMPARE(f.run.answers().size(), 1);
    QCOMPARE(f.run.state(), RecognitionRun::State::Sounding);
}

void TestRecognitionRun::noKeyWithinTheLimit()
{
    // A limit of 30 ms keeps the real wait short.
    Fixture f("KMR", 30);
    QSignalSpy corrected(&f.run, &RecognitionRun::corrected);
    f.run.start();
    const QChar c = f.run.current();
    f.player.endAt(0);
    // One millisecond past the limit, set by hand because the fake clock does not follow the real
    // wait below.
    f.clock.now = 31;
    // Keeps the event loop running until the answer appears, as no key is sent that could bring it
    // about.
    QTRY_COMPARE(f.run.answers().size(), 1);
    const RecognitionAnswer& a = f.run.answers().first();
    // A null character records that nothing was typed.
    QVERIFY(a.typed.isNull());
    QVERIFY(!a.right());
    QCOMPARE(corrected.size(), 1);
    QCOMPARE(f.player.played.last(), QString(c));
    // A key after the limit is not counted twice: the character is being replayed.
    f.run.key(c);
    QCOMPARE(f.run.answers().size(), 1);
}

void TestRecognitionRun::escapeKeepsTheAnswers()
{
    Fixture f;
    QSignalSpy finished(&f.run, &RecognitionRun::finished);
    f.run.start();
    for (int i = 0; i < 3; ++i) {
        f.player.endAt(f.clock.now);
        f.clock.now += 500;
        // current() is read afresh on each pass, because each right answer has already moved the
        // run to another character.
        f.run.key(f.run.current());
    }
    f.run.abort();
    QCOMPARE(finished.size(), 1);
    // The argument is false for a run cut short and true for one that reached its full length.
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(f.run.answers().size(), 3);
    QCOMPARE(f.run.state(), RecognitionRun::State::Over);
    QVERIFY(f.player.stops > 0);
    f.run.key('K');
    QCOMPARE(f.run.answers().size(), 3);
}

void TestRecognitionRun::noSoundServer()
{
    Fixture f;
    QSignalSpy failed(&f.run, &RecognitionRun::failed);
    QSignalSpy finished(&f.run, &RecognitionRun::finished);
    f.run.start();
    f.player.endAt(0);
    f.clock.now = 300;
    f.run.key(f.run.current());
    // The failure arrives while the second character is sounding. The run reports it, finishes
    // once and keeps the answer already given.
    f.player.fail("aucun serveur de son");
    QCOMPARE(failed.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(f.run.answers().size(), 1);
    QCOMPARE(f.run.state(), RecognitionRun::State::Over);
}

void TestRecognitionRun::oneCharacterProgression()
{
    Fixture f("e");
    QSignalSpy finished(&f.run, &RecognitionRun::finished);
    f.run.start();
    // Nothing in the loop stops the run; it ends by itself after kRecognitionRunLength answers.
    while (f.run.state() != RecognitionRun::State::Over) {
        QCOMPARE(f.run.current(), QChar('E'));
        f.player.endAt(f.clock.now);
        // Every reaction is 250 ms, so the median is 250 however many answers there are.
        f.clock.now += 250;
        f.run.key('e');
    }
    QCOMPARE(f.run.answers().size(), kRecognitionRunLength);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    const QList<CharacterSummary> s = summarise(f.run.answers());
    QCOMPARE(s.size(), 1);
    QCOMPARE(s.first().medianReactionMs, qint64(250));
    QCOMPARE(s.first().shareRight(), 1.0);
}

void TestRecognitionRun::emptyProgressionIsRefused()
{
    // A progression made only of blanks offers nothing to ask, so the run gives a reason for
    // refusing and start() plays nothing.
    Fixture f("  ");
    QVERIFY(!f.run.refusal().isEmpty());
    f.run.start();
    QVERIFY(f.player.played.isEmpty());
}

void TestRecognitionRun::slowSpeedIsRaised()
{
    FakeClock clock;
    FakePlayer player;
    RandomSource random;
    // Built without the fixture, which always passes a speed of 25. The 12 asked for here is below
    // the least speed, and the player must receive that least speed instead.
    RecognitionRun run(player, clock, random, "K", 12, 1500);
    run.start();
    QCOMPARE(player.lastWpm, kLeastRecognitionWpm);
}

QTEST_GUILESS_MAIN(TestRecognitionRun)
#include "tst_recognitionrun.moc"
