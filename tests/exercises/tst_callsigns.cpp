#include "exercises/callsigns.h"
#include "exercises/randomsource.h"
#include "support/draws.h"

#include <QRegularExpression>
#include <QtTest>

#include <vector>

using namespace exercises;

namespace {
float L(char c)
{
    return drawFor(c - 'A', 26);
}
float D(char c)
{
    return drawFor(c - '0', 10);
}
Floats join(Floats a, const Floats& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The five characters of AB2CD: a letter first (a = 0), then letter-digit (b = 1).
const Floats kAB2CD = {drawFor(0, 8), L('A'), drawFor(1, 2), L('B'), D('2'), L('C'), L('D')};
} // namespace

class TestCallsigns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawOrder_data();
    void drawOrder();
    void exerciseText();
    void frequencies();
};

void TestCallsigns::drawOrder_data()
{
    QTest::addColumn<Floats>("sequence");
    QTest::addColumn<QString>("callsign");

    QTest::newRow("LLDLL") << join(kAB2CD, {drawFor(0, 8)}) << "AB2CD";
    QTest::newRow("LDLLL") << Floats{drawFor(5, 8), L('A'), drawFor(0, 2), D('2'),
                                     L('B'),        L('C'), L('D'),        drawFor(7, 8)}
                           << "A2BCD";
    QTest::newRow("DLDLL") << Floats{drawFor(1, 8), D('5'), drawFor(1, 2), L('Z'),
                                     D('3'),        L('Y'), L('X'),        drawFor(2, 8)}
                           << "5Z3YX";
    QTest::newRow("DDLLL") << Floats{drawFor(1, 8), D('9'), drawFor(0, 2), D('8'),
                                     L('Q'),        L('R'), L('S'),        drawFor(0, 8)}
                           << "98QRS";
    QTest::newRow("/P") << join(kAB2CD, {drawFor(1, 8), drawFor(1, 2)}) << "AB2CD/P";
    QTest::newRow("/M") << join(kAB2CD, {drawFor(1, 8), drawFor(0, 2), drawFor(1, 2)}) << "AB2CD/M";
    QTest::newRow("/MM") << join(kAB2CD, {drawFor(1, 8), drawFor(0, 2), drawFor(0, 2)})
                         << "AB2CD/MM";
}

void TestCallsigns::drawOrder()
{
    QFETCH(Floats, sequence);
    QFETCH(QString, callsign);
    RandomSource random(sequence);
    QCOMPARE(exercises::callsign(random), callsign);
    QCOMPARE(random.drawn(), quint64(sequence.size()));
}

void TestCallsigns::exerciseText()
{
    RandomSource random(join(kAB2CD, {drawFor(1, 8), drawFor(1, 2)}));
    QCOMPARE(callsigns("old", true, "1", random), QString("old AB2CD/P "));
    RandomSource again(join(kAB2CD, {drawFor(0, 8)}));
    QCOMPARE(callsigns("old", false, "2", again), QString("AB2CD AB2CD "));
}

void TestCallsigns::frequencies()
{
    const QRegularExpression shape(
        "^([A-Z][A-Z][0-9]|[A-Z][0-9][A-Z]|[0-9][A-Z][0-9]|[0-9][0-9][A-Z])[A-Z]{2}(/P|/M|/MM)?$");
    RandomSource random;
    const int n = 100000;
    int digitFirst = 0, letterDigit = 0, suffixed = 0, p = 0, m = 0, mm = 0;
    for (int i = 0; i < n; ++i) {
        const QString c = callsign(random);
        QVERIFY2(shape.match(c).hasMatch(), qPrintable(c));
        digitFirst += c[0].isDigit();
        letterDigit += c[1].isLetter();
        if (c.size() > 5) {
            ++suffixed;
            p += c.endsWith("/P");
            m += c.endsWith("/M");
            mm += c.endsWith("/MM");
        }
    }
    // Sampling spread is about 0.001 for 1/8 and 0.005 for the shares of the suffixes.
    QVERIFY2(qAbs(digitFirst / double(n) - 0.125) < 0.006, qPrintable(QString::number(digitFirst)));
    QVERIFY2(qAbs(letterDigit / double(n) - 0.5) < 0.01, qPrintable(QString::number(letterDigit)));
    QVERIFY2(qAbs(suffixed / double(n) - 0.125) < 0.006, qPrintable(QString::number(suffixed)));
    QVERIFY2(qAbs(p / double(suffixed) - 0.5) < 0.025, qPrintable(QString::number(p)));
    QVERIFY2(qAbs(m / double(suffixed) - 0.25) < 0.025, qPrintable(QString::number(m)));
    QVERIFY2(qAbs(mm / double(suffixed) - 0.25) < 0.025, qPrintable(QString::number(mm)));
}

QTEST_GUILESS_MAIN(TestCallsigns)
#include "tst_callsigns.moc"
