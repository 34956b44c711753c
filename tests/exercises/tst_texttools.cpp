/*
 * Checks three text tools and the accent folding against tables of input and expected output. Each
 * `_data` function declares typed columns and named rows; Qt Test then runs the function of the
 * same name once per row, which fetches the columns by name. A column's type and name must
 * therefore agree in both places. One table serves the three tools, with an integer column
 * choosing which of them a row exercises.
 */
#include "exercises/accents.h"
#include "exercises/texttools.h"

#include <QtTest>

using namespace exercises;

class TestTextTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tools_data();
    void tools();
    void acc_data();
    void acc();
};

void TestTextTools::tools_data()
{
    QTest::addColumn<int>("tool"); // 0 groups, 1 reverse, 2 space out
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two units

    // Blanks are removed before cutting: the 14 letters left give "bonjo" and "urles", and the
    // last four, "amis", make no full group.
    QTest::newRow("groups, tail dropped") << 0 << "bonjour les amis"
                                          << "bonjo urles ";
    QTest::newRow("groups, last complete") << 0 << "abcde fghij"
                                           << "abcde fghij ";
    QTest::newRow("groups, double blank") << 0 << "ab  cdefg"
                                          << "abcde ";
    QTest::newRow("groups, too short") << 0 << "ab cd"
                                       << "";
    // The carriage return and line feed count as two characters, so a, b, CR, LF and c fill the
    // group, and "de" is dropped.
    QTest::newRow("groups, line break counts") << 0 << "ab\r\ncde"
                                               << "ab\r\nc ";
    // Five characters but six UTF-16 units: a count by units would end the group before the d.
    QTest::newRow("groups, pair kept") << 0 << smile + "abcd" << smile + "abcd ";

    QTest::newRow("reverse") << 1 << "  abc d  "
                             << "d cba";
    QTest::newRow("reverse, line break") << 1 << "a\r\nb"
                                         << "b\n\ra";
    QTest::newRow("reverse, pair kept") << 1 << "a" + smile + "b"
                                        << "b" + smile + "a";
    QTest::newRow("reverse, empty") << 1 << "   "
                                    << "";

    // A blank follows each character, inner blanks included, hence three between b and c: b's own,
    // the original and the one after it.
    QTest::newRow("space out") << 2 << "ab c"
                               << "a b   c ";
    QTest::newRow("space out, end blanks") << 2 << "  x "
                                           << "x ";
    QTest::newRow("space out, line break") << 2 << "a\r\nb"
                                           << "a \r \n b ";
    QTest::newRow("space out, pair kept") << 2 << smile << smile + " ";
}

void TestTextTools::tools()
{
    QFETCH(int, tool);
    QFETCH(QString, text);
    QFETCH(QString, result);
    switch (tool) {
    case 0:
        QCOMPARE(textToGroups(text), result);
        break;
    case 1:
        QCOMPARE(reverseText(text), result);
        break;
    default:
        QCOMPARE(spaceOut(text), result);
    }
}

void TestTextTools::acc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("sentence") << "Noël à l'île, peut-être"
                              << "Noel a l'ile, peut/etre";
    // Capitals are left as they are, accents and all; the next two rows mix both cases.
    QTest::newRow("capital stays") << "Ça"
                                   << "Ça";
    QTest::newRow("über") << "über Über"
                          << "uber Über";
    QTest::newRow("été") << "Été à Noël"
                         << "Éte a Noel";
    // Seventeen characters in, seventeen out: the folding replaces one for one.
    QTest::newRow("every letter") << "àâäéèêëïîôöùûüñç-"
                                  << "aaaeeeeiioouuunc/";
    QTest::newRow("others") << "œ ÿ á ò AZ 09 \r\n"
                            << "œ ÿ á ò AZ 09 \r\n";
}

void TestTextTools::acc()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    // The qualified name is needed: inside this class, plain acc finds the test method, which
    // hides the function under test.
    QCOMPARE(exercises::acc(text), folded);
}

QTEST_GUILESS_MAIN(TestTextTools)
#include "tst_texttools.moc"
