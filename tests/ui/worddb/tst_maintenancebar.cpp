/*
 * Builds the maintenance panel by itself and checks it through QSignalSpy. A data table ties a
 * button's object name to its caption and to the one signal its click must emit; a second test
 * switches the repair state on and off and reads the accent button's hidden flag.
 */
#include "ui/worddb/maintenancebar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The word maintenance panel alone: each button says what it asks for, and
// only that; the accent button stays away while its repair runs.
class TestMaintenanceBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachButtonItsRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("request"); // index in the spies below
        QTest::newRow("doublons") << "Command10" << "doublons" << 0;
        QTest::newRow("blanc") << "Command8" << "blanc" << 1;
        QTest::newRow("correc acc") << "Command9" << "correc acc" << 2;
        QTest::newRow("asc") << "Command7" << "asc" << 3;
    }
    void eachButtonItsRequest()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, request);
        ui::MaintenanceBar bar;
        QSignalSpy repeats(&bar, &ui::MaintenanceBar::repeatsRequested);
        QSignalSpy empty(&bar, &ui::MaintenanceBar::emptyWordsRequested);
        QSignalSpy accents(&bar, &ui::MaintenanceBar::accentRepairRequested);
        QSignalSpy code(&bar, &ui::MaintenanceBar::characterCodeRequested);
        auto* b = bar.findChild<QPushButton*>(name);
        QVERIFY(b);
        QVERIFY(bar.buttons().contains(b));
        QCOMPARE(b->text(), caption);
        QVERIFY(!b->accessibleName().isEmpty() && !b->accessibleDescription().isEmpty());
        b->click();
        // The order here has to match the request column: 0 repeats, 1 empty words, 2 accents, 3
        // character code. For "asc" the request is 3, so code must hold one emission and the three
        // others none.
        const QList<QSignalSpy*> spies = {&repeats, &empty, &accents, &code};
        for (int i = 0; i < spies.size(); ++i)
            QCOMPARE(spies[i]->size(), i == request ? 1 : 0);
    }

    void accentButtonHiddenWhileRepairing()
    {
        ui::MaintenanceBar bar;
        auto* accents = bar.findChild<QPushButton*>("Command9");
        bar.setAccentRepairRunning(true);
        // isHidden() reads the button's own flag. The panel is not shown in this test, so
        // isVisible() would be false in both states and prove nothing.
        QVERIFY(accents->isHidden());
        bar.setAccentRepairRunning(false);
        QVERIFY(!accents->isHidden());
    }
};

QTEST_MAIN(TestMaintenanceBar)
#include "tst_maintenancebar.moc"
