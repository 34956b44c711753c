/*
 * Data rows fix how text turns into numbers and back. Reading takes the number at the start of the
 * text, after any blanks, ignores what follows it, and gives 0 when no number starts there.
 * Whole-number reading drops the fraction, and writing gives whole values without a decimal part.
 */
#include "engine/numeric.h"

#include <QTest>

class TestNumeric : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << 12.0;
        QTest::newRow("decimal point") << "1.5" << 1.5;
        QTest::newRow("comma is not a separator") << "1,5" << 1.0;
        QTest::newRow("trailing text") << "97 ms" << 97.0;
        QTest::newRow("leading blanks") << "  36" << 36.0;
        QTest::newRow("negative") << "-5" << -5.0;
        // Reading stops at the e, so only the 1 counts and not a thousand million.
        QTest::newRow("no exponent") << "1e9" << 1.0;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("two points") << "1.2.3" << 1.2;
        QTest::newRow("text before number") << "x12" << 0.0;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The leading :: reaches the free function; without it the name would find this slot,
        // which takes no argument.
        QCOMPARE(::readNumber(text), value);
    }

    void readWholeDropsFraction()
    {
        QCOMPARE(readWhole("8.9"), 8);
        // The fraction is cut toward zero: rounding down would give -3 here.
        QCOMPARE(readWhole("-2.5"), -2);
        // A value beyond the range of int is held at the largest int instead of wrapping.
        QCOMPARE(readWhole("99999999999999"), std::numeric_limits<int>::max());
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 615.0 << "615";
        QTest::newRow("fraction") << 1.5 << "1.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -3.0 << "-3";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(::numberText(value), text);
    }
};

QTEST_APPLESS_MAIN(TestNumeric)
#include "tst_numeric.moc"
