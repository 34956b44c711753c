/*
 * Checks that the exercise box gives back exactly the string it was given, although its line
 * breaks may be of several kinds. Positions and lengths are offsets in that string, so "\r\n"
 * counts as two and a lone "\n" as one. Key presses are sent to the widget to check edits, the
 * filter and the change signal.
 */
#include "shell/ui/exercisetextbox.h"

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
        box.setSelection(4, 2);
        QCOMPARE(box.selText(), QString("cd"));
        QCOMPARE(box.selStart(), 4);
        // In "ab\r\ncd" the offsets are a0 b1 \r2 \n3 c4 d5, so four from 1 run over the whole
        // break to "c".
        box.setSelection(1, 4);
        QCOMPARE(box.selText(), QString("b\r\nc"));
        QCOMPARE(box.selLength(), 4);
        // A length past the end is cut: 6 characters less the start 4 leaves 2.
        box.setSelection(4, 100);
        QCOMPARE(box.selLength(), 2);
    }

    void userEditsKeepTheOtherBreaks()
    {
        ExerciseTextBox box;
        box.setText("ab\r\ncd\nef");
        QSignalSpy spy(&box, &ExerciseTextBox::changed);
        box.setSelection(6, 0); // after "cd"
        QTest::keyClick(&box, Qt::Key_X);
        QCOMPARE(box.text(), QString("ab\r\ncdx\nef"));
        // Return inserts "\r\n", while the lone "\n" after the cursor stays as it was.
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.text(), QString("ab\r\ncdx\r\n\nef"));
        box.setSelection(4, 0); // start of the second line
        // One Backspace removes both characters of the break.
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QString("abcdx\r\n\nef"));
        // One signal for each of the three keys; moving the selection gives none.
        QCOMPARE(spy.count(), 3);
    }

    void typedCharacterCanBeSwallowed()
    {
        ExerciseTextBox box;
        box.setText("abc");
        // Returning true drops the character: the space never arrives, the "d" does.
        box.keyFilter = [](QChar c) { return c == ' '; };
        box.setSelection(3, 0);
        QTest::keyClick(&box, Qt::Key_Space);
        QTest::keyClick(&box, Qt::Key_D);
        QCOMPARE(box.text(), QString("abcd"));
    }

    void settingTextSignalsAChange()
    {
        ExerciseTextBox box;
        QSignalSpy spy(&box, &ExerciseTextBox::changed);
        box.setText("e");
        box.append(" e");
        QCOMPARE(box.text(), QString("e e"));
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_MAIN(TestExerciseTextBox)
#include "tst_exercisetextbox.moc"
