/*
 * Marks short copies with markParts and checks the sentences built from the marking, first from
 * readableMarking alone, then in the MarkingWindow, where verdicts and error counts are added
 * around them. The last test gives a ProgressWindow two attempts and reads its table cell by cell,
 * then shows it again with less data. Focus policies, accessible names and the focus chain are
 * checked beside the texts, since a keyboard user depends on them.
 */
#include "correction/marking.h"
#include "ui/correction/markingwindow.h"
#include "ui/correction/progresswindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

// The results as text a screen reader reads: the marked copy in words and
// the progress chart's figures as a table, each reachable by Tab.
class TestResultsAsText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void markedCopyInWords_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("words");
        QTest::newRow("juste") << "PARIS" << "PARIS" << "PARIS";
        // Letters copied right stay together in one run, and a fault cuts the run in two: PARIS
        // against PADIS gives PA, the fault on R, then IS.
        QTest::newRow("faux") << "PARIS" << "PADIS" << "PA, R copié D, IS";
        QTest::newRow("manquant") << "PARIS" << "PAIS" << "PA, R manquant, IS";
        QTest::newRow("en trop") << "PARIS" << "PAERIS" << "PA, E en trop, RIS";
        QTest::newRow("au début") << "BON" << "DON" << "B copié D, ON";
        QTest::newRow("à la fin") << "BON" << "BONE" << "BON, E en trop";
        // A line break is read as a blank, and CR LF against a lone LF is not a fault.
        QTest::newRow("blancs et lignes") << "AB CD\r\nEF" << "AB CD\nEF" << "AB CD EF";
        // With nothing copied, each missing letter is named on its own rather than as one run.
        QTest::newRow("rien copié") << "AB" << "" << "A manquant, B manquant";
    }
    void markedCopyInWords()
    {
        QFETCH(QString, sent);
        QFETCH(QString, copy);
        QFETCH(QString, words);
        const Marking m = markParts({sent}, {copy}, 4);
        QVERIFY(m.error.isEmpty());
        QCOMPARE(readableMarking(m.parts[0]), words);
    }

    void markingWindowHasTheTextForm()
    {
        // The owner is declared first so that it is destroyed last. In the other order it would
        // delete a child window that lives on the stack.
        QWidget owner;
        MarkingWindow w(&owner);
        // With a limit of 0, the single error of part 1 fails that part, and one failed part fails
        // the whole copy although part 2 passes.
        w.show(markParts({QStringLiteral("PARIS"), QStringLiteral("ET")}, {QStringLiteral("PAIS"), QStringLiteral("ET")}, 0),
               QStringLiteral("Copie"));
        QCOMPARE(w.readableView->toPlainText(),
                 QStringLiteral("Ajourné.\nPartie 1 : 1 erreur, Ajourné.\nPA, R manquant, IS\n"
                                "Partie 2 : 0 erreur, Admis.\nET"));
        QVERIFY(w.readableView->isReadOnly());
        QVERIFY(w.readableView->focusPolicy() & Qt::TabFocus);
        QVERIFY(w.readableView->tabChangesFocus());
        QCOMPARE(w.readableView->accessibleName(), QStringLiteral("Copie notée en texte"));
        // After the coloured form, in the Tab order.
        QWidget* after = w.textView->nextInFocusChain();
        // The focus chain is a ring that also holds widgets Tab skips, such as labels. The walk
        // stops at the first one Tab can reach, or back at the start, where the comparison below
        // fails.
        while (after != w.textView && !(after->focusPolicy() & Qt::TabFocus))
            after = after->nextInFocusChain();
        QCOMPARE(after, static_cast<QWidget*>(w.readableView));
        // Its label names it and gives it a key.
        const QList<QLabel*> labels = w.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == w.readableView; }));
    }

    void progressFiguresAsATable()
    {
        QWidget owner;
        ProgressWindow w(&owner);
        Progress p;
        const QDateTime day(QDate(2026, 3, 1), QTime(10, 5));
        p.chart = {{day, QStringLiteral("examen"), {2, 5}, false},
                   {day.addDays(1), QStringLiteral("G36"), {1}, true}};
        w.show(p, QStringLiteral("Lucie"));
        QTableWidget* table = w.chartTable;
        QVERIFY(!table->accessibleName().isEmpty());
        QVERIFY(table->focusPolicy() & Qt::TabFocus);
        // One column for the date and one for each part of the attempt that has the most parts,
        // here two.
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Partie 2"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("01/03/26 10:05"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("5"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("1"));
        // The cell exists but is empty: a 0 would read as a part without errors.
        QCOMPARE(table->item(1, 2)->text(), QString()); // that attempt had one part
        // Shown again with fewer attempts, nothing of the old ones is left.
        p.chart.removeLast();
        // The remaining attempt now has one part, so the second show must drop a column as well as
        // a row, in the same table widget.
        p.chart[0].errorsPerPart = {3};
        w.show(p, QStringLiteral("Lucie"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->columnCount(), 2);
    }
};

QTEST_MAIN(TestResultsAsText)
#include "tst_resultsastext.moc"
