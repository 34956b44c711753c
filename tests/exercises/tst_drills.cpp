#include "exercises/callsignrun.h"
#include "exercises/headcopy.h"
#include "exercises/randomsource.h"
#include "exercises/recognition.h"

#include <QtTest>

using namespace exercises;

class TestDrills : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answerCounts_data();
    void answerCounts();
    void summaryPerCharacter();
    void weightFromFixedHistory();
    void slowAndWrongComeMoreOften();
    void oneCharacterSet();
    void speedRun_data();
    void speedRun();
    void speedRunStaysInBounds();
    void headCopySharesByLength();
};

void TestDrills::answerCounts_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("reactionMs");
    QTest::addColumn<bool>("right");
    QTest::newRow("right") << "K" << "k" << 400 << true;
    QTest::newRow("at the limit") << "K" << "K" << 1500 << true;
    QTest::newRow("one past the limit") << "K" << "K" << 1501 << false;
    QTest::newRow("wrong key") << "K" << "R" << 300 << false;
    QTest::newRow("no key") << "K" << "" << 0 << false;
}

void TestDrills::answerCounts()
{
    QFETCH(QString, expected);
    QFETCH(QString, typed);
    QFETCH(int, reactionMs);
    QFETCH(bool, right);
    RecognitionAnswer a{expected[0], typed.isEmpty() ? QChar() : typed[0], reactionMs};
    QCOMPARE(a.right(), right);
}

void TestDrills::summaryPerCharacter()
{
    const QList<RecognitionAnswer> run = {
        {u'e', u'e', 300}, {u'E', u'e', 500}, {u'e', u't', 700}, {u'q', u'q', 900},
        {u'Q', u'q', 1100}, {u'Q', u'q', 1700}, {u'Q', u'q', 1300},
    };
    const QList<CharacterSummary> s = summarise(run);
    QCOMPARE(s.size(), 2);
    QCOMPARE(s[0].character, QChar(u'E'));
    QCOMPARE(s[0].answers, 3);
    QCOMPARE(s[0].right, 2);
    QCOMPARE(s[0].medianReactionMs, 500);
    QCOMPARE(s[1].character, QChar(u'Q'));
    QCOMPARE(s[1].right, 3); // 1700 ms is late
    QCOMPARE(s[1].medianReactionMs, (1100 + 1300) / 2);
    const QList<CharacterSummary> ranked = rankedBySpeed(s);
    QCOMPARE(ranked.first().character, QChar(u'Q'));
}

void TestDrills::weightFromFixedHistory()
{
    RecognitionPicker p(QStringLiteral("ekq"), 1500);
    // E: always right and quick; K: half wrong; Q: right but slow; none for the rest.
    p.setPast({{u'E', 10, 10, 400}, {u'K', 10, 5, 400}, {u'Q', 10, 10, 1500}});
    QCOMPARE(p.weight(u'e'), 1.0);
    QCOMPARE(p.weight(u'k'), 1.0 + 3.0 * 0.5);
    QCOMPARE(p.weight(u'q'), 1.0 + 0.5);
    // This run's times replace the past median; its answers add to the past ones.
    p.record({u'E', u'E', 1500});
    QCOMPARE(p.weight(u'e'), 1.5);
    p.record({u'E', u'T', 600});
    QCOMPARE(p.weight(u'e'), 1.0 + 3.0 / 12 + (1050.0 - 750) / 1500);
}

void TestDrills::slowAndWrongComeMoreOften()
{
    RecognitionPicker p(QStringLiteral("ET"));
    p.setPast({{u'E', 20, 20, 300}, {u'T', 20, 0, 1400}});
    p.record({u'T', u'E', 1400});
    // Two characters: no repeat, so they alternate whatever the weights.
    RandomSource random;
    QChar previous;
    for (int i = 0; i < 20; ++i) {
        const QChar c = p.next(random);
        QVERIFY(c != previous);
        previous = c;
    }
    RecognitionPicker three(QStringLiteral("ETA"));
    three.setPast({{u'E', 20, 20, 300}, {u'A', 20, 20, 300}, {u'T', 20, 0, 1400}});
    int t = 0;
    for (int i = 0; i < 300; ++i)
        t += three.next(random) == u'T' ? 1 : 0;
    // T weighs 4.43 against 1 and 1, and never twice running: about 45 % of the draws.
    QVERIFY2(t > 110, qPrintable(QString::number(t)));
}

void TestDrills::oneCharacterSet()
{
    RecognitionPicker p(QStringLiteral("k k"));
    QCOMPARE(p.characters(), QStringLiteral("K"));
    RandomSource random;
    QCOMPARE(p.next(random), QChar(u'K'));
    QCOMPARE(p.next(random), QChar(u'K'));
    RecognitionPicker none(QString{});
    QVERIFY(none.next(random).isNull());
}

void TestDrills::speedRun_data()
{
    QTest::addColumn<QStringList>("typed"); // answers to F5ABC, ON4XY/P, HB9ZZ in turn
    QTest::addColumn<QList<int>>("speeds");   // the speed each was sent at, then the next
    QTest::addColumn<int>("score");
    QTest::newRow("all right") << QStringList{"f5abc", "ON4XY/P", " HB9ZZ "}
                               << QList<int>{20, 22, 24, 26} << 20 * 5 + 22 * 7 + 24 * 5;
    QTest::newRow("one wrong") << QStringList{"F5ABC", "ON4XY", "HB9ZZ"}
                               << QList<int>{20, 22, 20, 22} << 20 * 5 + 20 * 5;
    QTest::newRow("none") << QStringList{"", "X", "Y"} << QList<int>{20, 18, 16, 14} << 0;
}

void TestDrills::speedRun()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, speeds);
    QFETCH(int, score);
    const QStringList sent = {"F5ABC", "ON4XY/P", "HB9ZZ"};
    CallsignRun run;
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(run.currentWpm(), speeds[i]);
        run.answer(sent[i], typed[i]);
    }
    QCOMPARE(run.currentWpm(), speeds.last());
    QCOMPARE(run.score(), score);
}

void TestDrills::speedRunStaysInBounds()
{
    CallsignRun fast({58, 2, 5, 60});
    fast.answer("F6XYZ", "F6XYZ");
    fast.answer("F6XYZ", "F6XYZ");
    QCOMPARE(fast.currentWpm(), 60);
    QCOMPARE(fast.topWpm(), 60);
    CallsignRun slow({6, 2, 5, 60});
    slow.answer("F6XYZ", "");
    QCOMPARE(slow.currentWpm(), 5);
    for (int i = 0; i < kCallsignRunLength + 5; ++i)
        slow.answer("F6XYZ", "F6XYZ");
    QVERIFY(slow.finished());
    QCOMPARE(slow.answers().size(), kCallsignRunLength);
}

void TestDrills::headCopySharesByLength()
{
    QCOMPARE(headCopyStage(0), HeadCopyStage::Words);
    QCOMPARE(headCopyStage(kHeadCopyTextsPerStage), HeadCopyStage::Sentences);
    QCOMPARE(headCopyStage(headCopyRunLength() - 1), HeadCopyStage::Exchanges);
    const QList<HeadCopyShare> s = sharesByLength({{"chat", true},
                                                    {"chien", false},
                                                    {"le chat dort", true},
                                                    {"il  fait beau", true},
                                                    {"  oui ", true}});
    QCOMPARE(s.size(), 2);
    QCOMPARE(s[0].words, 1);
    QCOMPARE(s[0].texts, 3);
    QCOMPARE(s[0].copied, 2);
    QCOMPARE(s[1].words, 3);
    QCOMPARE(s[1].share(), 1.0);
}

QTEST_GUILESS_MAIN(TestDrills)
#include "tst_drills.moc"
