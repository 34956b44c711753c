/*
 * Finds each QRM check box by its object name, clicks it, and checks both the toggled signal and
 * the state that isChosen reports. Every row gets a new box with nothing chosen, so one click
 * means one signal, carrying true.
 */
#include "ui/engine/interferencebox.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

// The interference switches alone: each documented switch drives its own
// interference, and no other.
class TestInterferenceBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachSwitchItsInterference_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("which");
        QTest::newRow("QRM1") << "Q1" << 0;
        QTest::newRow("QRM2") << "Q2" << 1;
        QTest::newRow("QRM3") << "Q3" << 2;
    }
    void eachSwitchItsInterference()
    {
        QFETCH(QString, name);
        QFETCH(int, which);
        ui::InterferenceBox box;
        QSignalSpy toggled(&box, &ui::InterferenceBox::toggled);
        auto* q = box.findChild<QCheckBox*>(name);
        QVERIFY(q);
        // The index counts from 0 and the label from 1, so index 0 is QRM1.
        QCOMPARE(q->text(), QStringLiteral("QRM%1").arg(which + 1));
        q->click();
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled[0][0].toInt(), which);
        QCOMPARE(toggled[0][1].toBool(), true);
        // The switches that were not clicked must still be off.
        for (int i = 0; i < ui::InterferenceBox::kCount; ++i)
            QCOMPARE(box.isChosen(i), i == which);
    }
};

QTEST_MAIN(TestInterferenceBox)
#include "tst_interferencebox.moc"
