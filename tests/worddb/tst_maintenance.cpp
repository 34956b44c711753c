/*
 * Runs the word-table tools on small tables and checks the lookup of the character code after a
 * caret. For the tools, a fixture fills table mot and shows it in a view, the tool works through
 * the shared context, and both the table and the rows held by the view are compared with what
 * should be left. The code lookup is a plain function and needs no fixture.
 */
#include "worddb/maintenance.h"
#include "worddb/toolsfixture.h"
#include "worddb/viewwalk.h"

#include <QtTest>

class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("doublons") << "doublons" << QStringList{"b", "a", "a", "a"} << QString()
                                  << QStringList{"a", "b"};
        // Equal words are not neighbours as inserted, so finding them depends on the order of the
        // view. Case and a trailing blank make words different.
        QTest::newRow("doublons keeps case and blanks")
            << "doublons" << QStringList{"a", "A", "a ", "a", "A"} << QString()
            << QStringList{"A", "a", "a "};
        // The filter hides both "b" rows, so that repeat survives.
        QTest::newRow("doublons in the view only") << "doublons" << QStringList{"a", "a", "b", "b"}
                                                   << "mot like 'a*'" << QStringList{"a", "b", "b"};
        // Empty and null words go, while a single blank counts as a word.
        QTest::newRow("blanc") << "blanc" << QStringList{"", " ", "x", QString()} << QString()
                               << QStringList{" ", "x"};
        // Each macron becomes "è", whatever the right accent would be: the second word turns into
        // "èlève".
        QTest::newRow("correc acc")
            << "correc acc" << QStringList{"tr\u00afs", "\u00afl\u00afve", "x"} << QString()
            << QStringList{"très", "x", "èlève"};
    }

    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, table);
        QFETCH(QString, filter);
        QFETCH(QStringList, left);
        ToolsFixture f({{"mot", table}});
        QVERIFY(f.show("mot", filter));
        if (button == "doublons")
            removeNeighbourRepeats(f.context);
        else if (button == "blanc")
            removeEmptyWords(f.context);
        else
            repairMacronAccents(f.context);
        std::sort(left.begin(), left.end());
        QCOMPARE(f.tableWords("mot"), left);
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(f.view.eof());
        // The rows held follow the changes, as a bound view does.
        QStringList held = viewWords(f.view);
        std::sort(held.begin(), held.end());
        // The filtered row is expected to hold just "a"; another row with a filter would need its
        // own value here.
        QCOMPARE(held, filter.isEmpty() ? left : QStringList{"a"});
    }

    void asc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<std::optional<int>>("code");
        QTest::newRow("letter") << "xAy" << 1 << std::optional<int>(65);
        QTest::newRow("accent") << "é" << 0 << std::optional<int>(233);
        // Codes are those of Windows-1252: the euro sign gives 128, not its Unicode value 8364. A
        // character outside that page gives 63, the question mark.
        QTest::newRow("euro") << "€" << 0 << std::optional<int>(128);
        QTest::newRow("line break") << "a\r\nb" << 1 << std::optional<int>(13);
        QTest::newRow("beyond the code page") << "Ł" << 0 << std::optional<int>(63);
        // With the caret after the last character there is nothing to read, so the result is empty
        // and not 0.
        QTest::newRow("caret at the end") << "abc" << 3 << std::optional<int>();
        QTest::newRow("empty text") << "" << 0 << std::optional<int>();
    }

    void asc()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(std::optional<int>, code);
        QCOMPARE(windows1252CodeAfter(text, caret), code);
    }
};

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
