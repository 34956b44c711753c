/*
 * Drives TimingOwner through recalculate() and watches with signal spies what it announces. Both
 * tests make one good recalculation first and attach the spies after it, so that they count the
 * second call alone. One test changes a coefficient and expects new figures; the other has its
 * input refused and expects the old timing to stay.
 */
#include "engine/codetable.h"
#include "engine/timingowner.h"
#include "tst_morsefixture.h"

#include <QSignalSpy>
#include <QtTest>

using engine::TimingOwner;

class TestTimingOwner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void effectiveSpeedFollowsEveryRecalculation_data();
    void effectiveSpeedFollowsEveryRecalculation();
    void refusalKeepsTheTimingInForce();
};

namespace {

// An absent speed becomes an empty string, which cannot equal an expected figure such as "35.7".
QString oneDecimal(std::optional<double> v)
{
    return v ? QString::number(*v, 'f', 1) : QString();
}

} // namespace

// A coefficient that leaves the dot as it was still changes the speed heard.
void TestTimingOwner::effectiveSpeedFollowsEveryRecalculation_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("cm");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("dotChanges");
    QTest::newRow("50 wpm, CM 9 -> 8, same dot") << "50" << "8" << "35.7" << "36.0" << false;
    QTest::newRow("12 wpm, CM 9 -> 7, new dot") << "12" << "7" << "8.6" << "8.7" << true;
}

void TestTimingOwner::effectiveSpeedFollowsEveryRecalculation()
{
    QFETCH(QString, speed);
    QFETCH(QString, cm);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, dotChanges);
    const CodeTable table(internationalRows());
    TimingOwner owner;
    TimingInputs in;
    in.vitesse = speed;
    // At SUP 2, where the gaps count: at SUP 1 the speed heard is the speed.
    owner.recalculate(in, 2, table);
    const double dot = owner.timing().dot;
    QCOMPARE(oneDecimal(owner.effectiveSpeed()), before);

    QSignalSpy shown(&owner, &TimingOwner::effectiveSpeedChanged);
    QSignalSpy timing(&owner, &TimingOwner::timingChanged);
    in.cm = cm;
    owner.recalculate(in, 2, table);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(oneDecimal(shown.first().first().value<std::optional<double>>()), after);
    QCOMPARE(timing.size(), 1); // the word gap changed in every case
    QCOMPARE(owner.timing().dot != dot, dotChanges);
    // The word gap follows the dot in force after the call: with CM 8 it is eight dots, whether or
    // not the dot itself moved.
    QCOMPARE(owner.timing().wordGap, cm.toDouble() * owner.timing().dot);
}

void TestTimingOwner::refusalKeepsTheTimingInForce()
{
    const CodeTable table(internationalRows());
    TimingOwner owner;
    TimingInputs in;
    owner.recalculate(in, 2, table);
    // A copy, so that it still holds the accepted figures whatever the refused call does to the
    // owner.
    const MorseTiming kept = owner.timing();
    QSignalSpy timing(&owner, &TimingOwner::timingChanged);
    QSignalSpy shown(&owner, &TimingOwner::effectiveSpeedChanged);
    in.cm = "-1";
    QVERIFY(!owner.recalculate(in, 2, table).timing);
    QVERIFY(timing.isEmpty());
    QCOMPARE(owner.timing().dot, kept.dot);
    QCOMPARE(owner.timing().wordGap, kept.wordGap);
    QCOMPARE(owner.speedWpm(), 12.0);
    // The refused configuration has no speed to show; the reason is in the report.
    QCOMPARE(shown.size(), 1);
    // The refusal is announced with an empty optional, not with zero or the old speed, although
    // speedWpm() still answers 12.
    QVERIFY(!shown.first().first().value<std::optional<double>>());
    QVERIFY(!owner.report().error.isEmpty());
}

QTEST_GUILESS_MAIN(TestTimingOwner)
#include "tst_timingowner.moc"
