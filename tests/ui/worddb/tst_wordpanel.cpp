#include "ui/worddb/wordpanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The word panel alone, without a main window: Enter applies the filter
// once, and the program's own changes of the chooser wake nobody.
class TestWordPanel : public QObject
{
    Q_OBJECT

    template <typename T> static T* find(ui::WordPanel& panel, const char* name)
    {
        auto* c = panel.findChild<T*>(QString::fromUtf8(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

private Q_SLOTS:
    // The window hands typed keys to the box, a test may send them to its line edit.
    void enterAppliesTheFilterOnce_data()
    {
        QTest::addColumn<bool>("toLineEdit");
        QTest::addColumn<int>("key");
        QTest::newRow("box, Return") << false << int(Qt::Key_Return);
        QTest::newRow("line edit, Return") << true << int(Qt::Key_Return);
        QTest::newRow("line edit, keypad Enter") << true << int(Qt::Key_Enter);
    }
    void enterAppliesTheFilterOnce()
    {
        QFETCH(bool, toLineEdit);
        QFETCH(int, key);
        ui::WordPanel panel;
        auto* filter = find<QComboBox>(panel, "REQ");
        panel.addFilters({"mot like 'a*'", "mot like 'b*'"});
        QSignalSpy entered(&panel, &ui::WordPanel::filterEntered);
        QSignalSpy chosen(&panel, &ui::WordPanel::filterChosen);
        QWidget* target = toLineEdit ? static_cast<QWidget*>(filter->lineEdit()) : filter;
        QTest::keyClicks(target, "x");
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(entered.size(), 1);
        QVERIFY(chosen.isEmpty());
        // The filter typed stays: the key did not pick a list entry.
        QCOMPARE(panel.filter(), QStringLiteral("mot like '*'x"));
        QCOMPARE(filter->count(), 2);
    }

    void tableSelectedByTheProgram()
    {
        ui::WordPanel panel;
        auto* tables = find<QComboBox>(panel, "TABLES");
        QSignalSpy chosen(&panel, &ui::WordPanel::tableChosen);
        panel.addTables({"Mot", "autre"});
        panel.selectTable("AUTRE");
        QCOMPARE(tables->currentIndex(), 1);
        QCOMPARE(panel.table(), QStringLiteral("AUTRE")); // as given
        panel.selectTable("nouvelle"); // not listed: shown as given
        QCOMPARE(panel.table(), QStringLiteral("nouvelle"));
        QVERIFY(chosen.isEmpty());
        panel.clearTables();
        QCOMPARE(tables->count(), 0);
    }

    void firstFilter()
    {
        ui::WordPanel panel;
        QVERIFY(!panel.showFirstFilter());
        QCOMPARE(panel.filter(), QStringLiteral("mot like '*'"));
        panel.addFilters({"mot like 'a*'", "mot like 'b*'"});
        QCOMPARE(panel.filter(), QStringLiteral("mot like '*'"));
        QVERIFY(panel.showFirstFilter());
        QCOMPARE(panel.filter(), QStringLiteral("mot like 'a*'"));
    }

    void editButtonAsksForTheGrid()
    {
        ui::WordPanel panel;
        QSignalSpy edit(&panel, &ui::WordPanel::editTableRequested);
        find<QPushButton>(panel, "Command13")->click();
        QCOMPARE(edit.size(), 1);
    }
};

QTEST_MAIN(TestWordPanel)
#include "tst_wordpanel.moc"
