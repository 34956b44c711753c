/*
 * Checks that the exercise box hands back the exact string it was given, whatever line breaks it
 * holds, while selecting, editing and wrapping go on in a Qt text document that keeps its lines as
 * blocks. Positions and lengths are counted in the string from text(), so \r\n takes two places.
 * The wrapping test takes the main window's box, because the width decides where lines end; the
 * others drive a box by itself.
 */
#include "ui/common/exercisetextbox.h"
#include "support/window.h"

#include <QClipboard>
#include <QTextBlock>
#include <QTextLayout>

#include <QSignalSpy>
#include <QTest>

class TestExerciseTextBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheStringExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("crlf") << "abc\r\n\r\n def";
        QTest::newRow("lone lf") << "a\nb";
        QTest::newRow("reversed break") << "a\n\rb";
        QTest::newRow("spaced break") << "a \r \n b ";
        QTest::newRow("trailing crlf") << "abc\r\n";
    }
    void keepsTheStringExactly()
    {
        QFETCH(QString, text);
        ExerciseTextBox box;
        box.setText(text);
        QCOMPARE(box.text(), text);
    }

    void selectionCountsALineBreakAsTwo()
    {
        ExerciseTextBox box;
        box.setText("ab\r\ncd");
        // The string counts a=0, b=1, \r=2, \n=3, c=4, so 4 is the start of the second line.
        box.setSelection(4, 2);
        QCOMPARE(box.selText(), QString("cd"));
        QCOMPARE(box.selStart(), 4);
        box.setSelection(1, 4);
        QCOMPARE(box.selText(), QString("b\r\nc"));
        QCOMPARE(box.selLength(), 4);
        // A length past the end is cut to what is left, here c and d.
        box.setSelection(4, 100);
        QCOMPARE(box.selLength(), 2);
    }

    void userEditsKeepTheOtherBreaks()
    {
        ExerciseTextBox box;
        box.setText("ab\r\ncd\nef");
        // The spy starts after setText, so it counts the three edits below and nothing else.
        QSignalSpy spy(&box, &ExerciseTextBox::changed);
        box.setSelection(6, 0); // after "cd"
        QTest::keyClick(&box, Qt::Key_X);
        QCOMPARE(box.text(), QString("ab\r\ncdx\nef"));
        // Return puts in \r\n, while the lone \n that was already there stays as it is.
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.text(), QString("ab\r\ncdx\r\n\nef"));
        box.setSelection(4, 0); // start of the second line
        // One Backspace takes both characters of \r\n, positions 2 and 3.
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QString("abcdx\r\n\nef"));
        QCOMPARE(spy.count(), 3);
    }

    void typedCharacterCanBeSwallowed()
    {
        ExerciseTextBox box;
        box.setText("abc");
        // True means the character is dropped and never reaches the text.
        box.keyFilter = [](QChar c) { return c == ' '; };
        box.setSelection(3, 0);
        QTest::keyClick(&box, Qt::Key_Space);
        QTest::keyClick(&box, Qt::Key_D);
        QCOMPARE(box.text(), QString("abcd"));
    }

    // The box of the main window: a line holds six groups of five.
    void wrapsAtBlanksOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Five groups with their blanks take 30 places, and the last row shows a line holding 36.
        // F5ABC/M would need 37, but F5ABC/ would just fit, so a break allowed after the slash
        // would show up as a split callsign.
        const QString five = "AAAAA BBBBB CCCCC DDDDD EEEEE ";
        QTest::newRow("mobile callsign")
            << five + "F5ABC/M GGGGG" << QStringList{five, "F5ABC/M GGGGG"};
        QTest::newRow("portable callsign")
            << five + "ON4XY/P" << QStringList{five, "ON4XY/P"};
        QTest::newRow("a hyphen") << five + "porte-clés" << QStringList{five, "porte-clés"};
        QTest::newRow("a word longer than a line is still cut")
            << QString(40, 'A') << QStringList{QString(36, 'A'), QString(4, 'A')};
    }
    void wrapsAtBlanksOnly()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TestWindow t;
        t.w->show();
        ExerciseTextBox& box = *t.w->EXO;
        box.setText(text);
        QStringList shown;
        const QTextLayout* layout = box.document()->firstBlock().layout();
        const QString block = box.document()->firstBlock().text();
        // The laid-out lines can hold zero-width joiners (U+200D) that text() leaves out, so they
        // are removed before comparing.
        for (int i = 0; i < layout->lineCount(); ++i)
            shown << block.mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength())
                         .remove(QChar(0x200D));
        QCOMPARE(shown, lines);
        QCOMPARE(box.text(), text);
    }

    // What keeps a word on its line is the box's own: positions, selections,
    // edits and copies see the text alone.
    void joinedWordsKeepTheirPositions()
    {
        ExerciseTextBox box;
        box.setText("F/M\r\nA-B /C");
        // Six places from 2: M, \r, \n, A, - and B.
        box.setSelection(2, 6);
        QCOMPARE(box.selText(), QString("M\r\nA-B"));
        QCOMPARE(box.selStart(), 2);
        QCOMPARE(box.selLength(), 6);
        box.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("M\nA-B"));
        box.setSelection(2, 0);
        QTest::keyClick(&box, Qt::Key_X);
        QCOMPARE(box.text(), QString("F/xM\r\nA-B /C"));
        // After the x the caret stands at 3; two steps left bring it to 1, between F and the
        // slash, so Backspace removes F. A joiner counted as a step of its own would leave the
        // caret elsewhere.
        QTest::keyClick(&box, Qt::Key_Left);
        QTest::keyClick(&box, Qt::Key_Left);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QString("/xM\r\nA-B /C"));
        box.setSelection(int(box.text().size()), 0);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QString("/xM\r\nA-B "));
        box.setSelection(0, 0);
        QTest::keyClick(&box, Qt::Key_Delete);
        QCOMPARE(box.text(), QString("xM\r\nA-B "));
    }

    void settingTextSignalsAChange()
    {
        ExerciseTextBox box;
        // Changes made from code signal too, once for setText and once for append.
        QSignalSpy spy(&box, &ExerciseTextBox::changed);
        box.setText("e");
        box.append(" e");
        QCOMPARE(box.text(), QString("e e"));
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_MAIN(TestExerciseTextBox)
#include "tst_exercisetextbox.moc"
