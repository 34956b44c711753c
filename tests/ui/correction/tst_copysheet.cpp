#include "ui/correction/copysheet.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The copy sheet alone, without a main window: one box per part, the copies
// in part order, and a paste refused past the longest copy a box takes.
class TestCopySheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // New parts replace the old boxes and what was typed in them.
    void partsReplaceTheBoxes()
    {
        CopySheet sheet;
        sheet.setParts({"Partie 1", "Partie 2", "Partie 3"});
        sheet.boxes()[2]->setPlainText("vieux");
        sheet.setParts({"Partie 1", "Partie 2"});
        QCOMPARE(sheet.boxes().size(), 2);
        QCOMPARE(sheet.findChildren<QPlainTextEdit*>().size(), 2);
        QCOMPARE(sheet.boxes()[1]->objectName(), QString("copie2"));
        sheet.boxes()[0]->setPlainText("ABC");
        sheet.boxes()[1]->setPlainText("le chat");
        QCOMPARE(sheet.copies(), (QStringList{"ABC", "le chat"}));
        QSignalSpy handedIn(&sheet, &CopySheet::handedIn);
        sheet.handInButton->click();
        QCOMPARE(handedIn.size(), 1);
    }

    // The limit counts what stays in the box: the selection a paste replaces
    // does not count.
    void pasteLimit_data()
    {
        const int max = CopyBox::kMaxCharacters;
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("pasted");
        QTest::addColumn<bool>("taken");
        QTest::newRow("exactly the limit") << 10 << 0 << max - 10 << true;
        QTest::newRow("one past the limit") << 10 << 0 << max - 9 << false;
        QTest::newRow("replacing a selection") << 10 << 5 << max - 5 << true;
        QTest::newRow("a megabyte") << 0 << 0 << (1 << 20) << false;
    }
    void pasteLimit()
    {
        QFETCH(int, typed);
        QFETCH(int, selected);
        QFETCH(int, pasted);
        QFETCH(bool, taken);
        CopySheet sheet;
        sheet.setParts({"Partie 1"});
        QPlainTextEdit* box = sheet.boxes()[0];
        box->setPlainText(QString(typed, u'a'));
        QTextCursor c = box->textCursor();
        c.setPosition(0);
        c.setPosition(selected, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
        QApplication::clipboard()->setText(QString(pasted, u'b'));
        box->paste();
        const qsizetype expected = taken ? typed - selected + pasted : typed;
        QCOMPARE(box->toPlainText().size(), expected);
        QCOMPARE(sheet.hintLabel->text().startsWith("Ce texte est trop long"), !taken);
        // New parts take the warning away.
        sheet.setParts({"Partie 1"});
        QVERIFY(sheet.hintLabel->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestCopySheet)
#include "tst_copysheet.moc"
