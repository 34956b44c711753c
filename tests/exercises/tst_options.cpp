/*
 * Checks the small functions that the random exercises are built on: the random source, the
 * clamping and reading of typed numbers, the draw of a group length or a single character, and the
 * list of progression strings. Most tests hand RandomSource a fixed list of values between 0 and
 * 1, so that each expected result can be worked out by hand. Several then read drawn(), because a
 * function that took one draw more or less would shift every value used after it.
 */
#include "exercises/options.h"
#include "exercises/progression.h"
#include "exercises/randomsource.h"

#include "engine/settingtable.h"

#include <QSet>
#include <QtTest>

using namespace exercises;

// QtTest runs the private slots as tests. A slot whose name ends in _data runs before its namesake
// and fills the rows; the namesake is then called once for each row.
class TestOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedSequenceCycles();
    void generatorIsRepeatableAndUniform();
    void chooseStaysBelowN();
    void clampedCount_data();
    void clampedCount();
    void groupLength_data();
    void groupLength();
    void drawCharacter_data();
    void drawCharacter();
    void progressionSeriesGrow();
};

void TestOptions::fixedSequenceCycles()
{
    // choose(10) scales the value and drops the fraction: 0.5 gives 5 and 0.99 gives 9. The fourth
    // call starts the list again at 0.0.
    RandomSource r({0.0f, 0.5f, 0.99f});
    QList<int> got;
    for (int i = 0; i < 5; ++i)
        got << r.choose(10);
    QCOMPARE(got, (QList<int>{0, 5, 9, 0, 5}));
    QCOMPARE(r.drawn(), quint64(5));
}

void TestOptions::generatorIsRepeatableAndUniform()
{
    // Never seeded from a varying value: two sources give the same sequence.
    RandomSource a;
    RandomSource b;
    QList<int> counts(10, 0);
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const float x = a.next();
        QCOMPARE(b.next(), x);
        // This check has to come before the count below: an x of 1.0 would index entry 10 of a
        // list that ends at 9.
        QVERIFY(x >= 0.0f && x < 1.0f);
        ++counts[int(x * 10)];
    }
    // Each tenth should receive about 10000 of the 100000 draws; a count passes only strictly
    // between 9000 and 11000.
    for (int c : counts)
        QVERIFY2(qAbs(c - draws / 10) < draws / 100, qPrintable(QString::number(c)));
}

void TestOptions::chooseStaysBelowN()
{
    // The largest single-precision value below 1 times a large n rounds to n
    // in single precision.
    RandomSource r({std::nextafter(1.0f, 0.0f)});
    // n - 1 is the last valid index; a result of n would point just past the end of a string of n
    // characters.
    QCOMPARE(r.choose(300000), 299999);
    QCOMPARE(r.choose(16777216), 16777215);
    QCOMPARE(r.choose(1), 0);
}

void TestOptions::clampedCount_data()
{
    QTest::addColumn<QString>("typed");
    // kept is the text the clamp returns, and items the number then read from that text.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("items");
    QTest::newRow("in range") << "12"
                              << "12" << 12;
    QTest::newRow("zero") << "0"
                          << "1" << 1;
    QTest::newRow("empty") << ""
                           << "1" << 1;
    QTest::newRow("word") << "abc"
                          << "1" << 1;
    QTest::newRow("negative") << "-5"
                              << "1" << 1;
    QTest::newRow("too many") << "150"
                              << "102" << 102;
    // The number does not fit a 32-bit int, yet it must end at the upper bound and not wrap round.
    QTest::newRow("huge") << "99999999999"
                          << "102" << 102;
    QTest::newRow("upper bound") << "102"
                                 << "102" << 102;
    QTest::newRow("fraction above") << "102.5"
                                    << "102" << 102;
    // A fraction within the range stays in the text, and reading it cuts it off without rounding,
    // so 7.9 gives 7.
    QTest::newRow("fraction") << "7.9"
                              << "7.9" << 7;
    // Only the leading number counts: no exponent.
    QTest::newRow("exponent") << "1e9"
                              << "1e9" << 1;
}

void TestOptions::clampedCount()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, items);
    // Inside the class the bare name would find this test slot, so the function under test needs
    // its namespace.
    QCOMPARE(exercises::clampedCount(typed), kept);
    QCOMPARE(itemCount(exercises::clampedCount(typed)), items);
}

void TestOptions::groupLength_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("length");
    QTest::newRow("defaults") << "5"
                              << "5" << 0.99f << 5;
    QTest::newRow("2..12 low") << "2"
                               << "12" << 0.0f << 2;
    QTest::newRow("2..12 high") << "2"
                                << "12" << 0.99f << 12;
    // The span is 12 - 2 + 1 = 11, and 0.5 * 11 = 5.5 is cut to 5; adding the minimum 2 gives 7.
    QTest::newRow("2..12 middle") << "2"
                                  << "12" << 0.5f << 7;
    // Min above max: the span is -1, so 4 or, for r = 0 only, 5.
    QTest::newRow("min above max") << "5"
                                   << "3" << 0.5f << 4;
    // Zero times the span stays 0 and leaves 5. With r = 0.5 the product is -0.5, which rounds
    // down to -1 and gives 4.
    QTest::newRow("min above max, r 0") << "5"
                                        << "3" << 0.0f << 5;
    QTest::newRow("no number") << "abc"
                               << "0" << 0.7f << 0;
    // Texts that never went through the boxes' clamp are bounded at 12.
    QTest::newRow("max 2000000000") << "5"
                                    << "2000000000" << 0.99f << 12;
    QTest::newRow("both 500000") << "500000"
                                 << "500000" << 0.5f << 12;
}

void TestOptions::groupLength()
{
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(float, r);
    QFETCH(int, length);
    RandomSource random({r});
    QCOMPARE(exercises::groupLength(random, minText, maxText), length);
    // One draw is made even when both ends are equal and the value cannot matter.
    QCOMPARE(random.drawn(), quint64(1));
}

void TestOptions::drawCharacter_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<float>("r");
    QTest::addColumn<QString>("c");
    QTest::newRow("first") << "egmz0" << 0.0f << "e";
    // 0.5 * 5 = 2.5 is cut to index 2, the third character.
    QTest::newRow("third") << "egmz0" << 0.5f << "m";
    QTest::newRow("last") << "egmz0" << 0.99f << "0";
    QTest::newRow("empty") << "" << 0.5f << "";
}

void TestOptions::drawCharacter()
{
    QFETCH(QString, s);
    QFETCH(float, r);
    QFETCH(QString, c);
    RandomSource random({r});
    QCOMPARE(exercises::drawCharacter(random, s), c);
    // The empty string still costs its draw.
    QCOMPARE(random.drawn(), quint64(1));
}

void TestOptions::progressionSeriesGrow()
{
    const QStringList list = progressionEntries();
    QCOMPARE(list.size(), 17);
    QCOMPARE(list.first(), QString(settings::kDefaultProgression));
    QCOMPARE(list[1], QString("egmz0"));
    QCOMPARE(list[10], QString("eish5'"));
    // Each entry of a series is the previous one with characters added.
    for (int i = 2; i < 17; ++i) {
        // Entry 10 starts the second series, so it does not continue entry 9. Entry 0 is the
        // default and entry 1 starts the first series, which is why the loop begins at 2.
        if (i == 10)
            continue;
        QVERIFY2(list[i].startsWith(list[i - 1]) && list[i].size() > list[i - 1].size(),
                 qPrintable(list[i]));
    }
    QCOMPARE(list.last(), QString("eish5'ptmo08/awjqn1+dbkx6.9,gz7?cy4lrf2v3?<*"));
    QCOMPARE(list[9], QString("egmz0ahtr1nujf2idpc3wbyq4xovl5sk786.+?/9,'<*"));
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
