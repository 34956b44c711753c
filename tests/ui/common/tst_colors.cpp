/*
 * Checks both directions of the conversion between a QColor and its stored decimal text, including
 * the fallback that unusable text must give.
 */
#include "ui/common/colors.h"

#include <QColor>
#include <QTest>

// The user colours as the settings store keeps them: one number, red in the
// low byte.
class TestColors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedColors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // Blue sits in the high byte: 255 * 65536 = 16711680.
        QTest::newRow("blue") << "16711680" << QColor(0, 0, 255);
        QTest::newRow("white") << "16777215" << QColor(255, 255, 255);
        QTest::newRow("red") << "255" << QColor(255, 0, 0);
        QTest::newRow("not a number") << "bleu" << QColor(1, 2, 3);
        // One more than white, so it no longer fits in three bytes.
        QTest::newRow("too large") << "16777216" << QColor(1, 2, 3);
        QTest::newRow("negative") << "-1" << QColor(1, 2, 3);
    }
    void storedColors()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(colorFromStored(text, QColor(1, 2, 3)), color);
    }

    void colorRoundTrip()
    {
        const QColor c(12, 34, 56);
        QCOMPARE(colorToStored(c), QString::number(12 + 34 * 256 + 56 * 65536));
        // Black differs from the colour under test, so a fallback cannot pass for a round trip.
        QCOMPARE(colorFromStored(colorToStored(c), Qt::black), c);
    }
};

QTEST_APPLESS_MAIN(TestColors)
#include "tst_colors.moc"
