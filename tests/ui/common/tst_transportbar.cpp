/*
 * Checks the transport bar alone, against a fake device and without a main window. One table feeds
 * timeText() with milliseconds and compares the text it returns. The other finds a button by
 * object name, clicks it, then compares the device's last command, the time label and how often
 * the three signals were sent.
 */
#include "ui/common/transportbar.h"
#include "support/fakes.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

class TestTransportBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void time_data();
    void time();
    void buttons_data();
    void buttons();
};

void TestTransportBar::time_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0'00''000";
    QTest::newRow("42 s") << qint64(42000) << "0'42''000";
    QTest::newRow("1'23''456") << qint64(83456) << "1'23''456";
    // 754003 ms is 12 x 60000 + 34 x 1000 + 3: the minutes are not padded, while the milliseconds
    // keep three digits.
    QTest::newRow("over ten minutes") << qint64(754003) << "12'34''003";
}

void TestTransportBar::time()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(timeText(ms), text);
}

void TestTransportBar::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("announced"); // signal name, empty for none
    QTest::newRow("play") << "play"
                          << "play"
                          << "playPressed";
    // Pause reaches the device but sends none of the three signals, so the three spies must stay
    // at 0.
    QTest::newRow("pause") << "pause"
                           << "pause"
                           << "";
    QTest::newRow("stop") << "stop"
                          << "stop"
                          << "stopPressed";
    QTest::newRow("rewind") << "rewind"
                            << "rewind"
                            << "rewindPressed";
}

void TestTransportBar::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, command);
    QFETCH(QString, announced);
    FakeDevice dev;
    dev.setLength(5000);
    dev.open();
    TransportBar bar;
    bar.setDevice(&dev);
    QSignalSpy play(&bar, &TransportBar::playPressed);
    QSignalSpy stop(&bar, &TransportBar::stopPressed);
    QSignalSpy rewind(&bar, &TransportBar::rewindPressed);
    auto* b = bar.findChild<QToolButton*>(button);
    // click() on a null pointer would crash, so a missing button ends the row here.
    QVERIFY(b);
    QVERIFY(!b->toolTip().isEmpty());
    b->click();
    QCOMPARE(dev.commands.last(), command);
    // The length of 5000 ms set before opening gives the right half; the position is still 0 after
    // the command.
    QCOMPARE(bar.findChild<QLabel*>()->text(), QString("0'00''000 / 0'05''000"));
    QCOMPARE(play.size(), announced == "playPressed" ? 1 : 0);
    QCOMPARE(stop.size(), announced == "stopPressed" ? 1 : 0);
    QCOMPARE(rewind.size(), announced == "rewindPressed" ? 1 : 0);
}

QTEST_MAIN(TestTransportBar)
#include "tst_transportbar.moc"
