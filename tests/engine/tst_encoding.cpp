/*
 * Checks three steps of the engine in isolation: finding a character's row in a code table,
 * turning text into a run of Morse elements, and choosing the text to send from the box, the
 * selection and the start and end signals. The _data functions declare columns and fill rows, and
 * Qt Test runs the like-named test once per row, where QFETCH reads the columns back by name.
 * Column names and types must therefore agree between the two functions of a pair. The streaming
 * test has no rows and drives the callback form of the encoder directly.
 */
#include "engine/codetable.h"
#include "engine/encoding.h"
#include "tst_morsefixture.h"

#include <QtTest>

using E = MorseElement;
// Test columns are stored by meta type, so the list type has to be known to Qt's type system
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QList<MorseElement>)

namespace {
// Short names keep the expected lists below readable as a signal from left to right.
const E Dot = E::Dot, Dash = E::Dash, SG = E::SignGap, LG = E::LetterGap, WG = E::WordGap;
}

class TestEncoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookup_data();
    void lookup();
    void encode_data();
    void encode();
    void streamsInOrder();
    void source_data();
    void source();
};

void TestEncoding::lookup_data()
{
    QTest::addColumn<QList<CodeRow>>("rows");
    QTest::addColumn<QChar>("c");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("wav");

    const QList<CodeRow> intl = internationalRows();
    QTest::newRow("lower") << intl << QChar('k') << "-.-"
                           << "k.wav";
    QTest::newRow("upper finds lower row") << intl << QChar('K') << "-.-"
                                           << "k.wav";
    QTest::newRow("double quote") << intl << QChar('"') << ".-..-."
                                  << "\".wav";
    // Without a row the code is empty and row() gives null, which the test turns into an empty wav
    // name.
    QTest::newRow("no row") << intl << QChar('#') << ""
                            << "";
    QTest::newRow("line break has no row") << intl << QChar('\n') << ""
                                           << "";
    // Rows come ordered by car; the first one that matches wins, whatever its case.
    const QList<CodeRow> dup = {{"E", "..", "E1.wav"}, {"e", ".", "e2.wav"}};
    // 'e' equals the second row exactly, yet the result is ".." from the "E" row, because the
    // order of rows decides and not the closeness of the match.
    QTest::newRow("first row wins") << dup << QChar('e') << ".."
                                    << "E1.wav";
    // Ignoring case must also work beyond ASCII: the row holds the capital, the lookup asks for
    // the small letter.
    const QList<CodeRow> accents = {{QString::fromUtf8("É"), "..-..", "eacute.wav"}};
    QTest::newRow("accented, other case") << accents << QChar(u'é') << "..-.."
                                          << "eacute.wav";
}

void TestEncoding::lookup()
{
    QFETCH(QList<CodeRow>, rows);
    QFETCH(QChar, c);
    QFETCH(QString, code);
    QFETCH(QString, wav);
    const CodeTable table(rows);
    QCOMPARE(table.lookup(c), code);
    // row() answers with a pointer that is null when nothing matches, so it is tested before wav
    // is read.
    const CodeRow* row = table.row(c);
    QCOMPARE(row ? row->wav : QString(), wav);
}

void TestEncoding::encode_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<MorseElement>>("elements");

    using L = QList<MorseElement>;
    QTest::newRow("empty") << "" << L{};
    QTest::newRow("e") << "e" << L{Dot};
    QTest::newRow("ee") << "ee" << L{Dot, LG, Dot};
    QTest::newRow("e e") << "e e" << L{Dot, WG, Dot};
    // Two blanks give two word gaps, with no letter gap around or between them.
    QTest::newRow("e  e") << "e  e" << L{Dot, WG, WG, Dot};
    // Sign gaps stand between symbols, not after them: the three symbols of "..-" have two gaps.
    QTest::newRow("three symbols") << "u" << L{Dot, SG, Dot, SG, Dash};
    QTest::newRow("upper case") << "EA" << L{Dot, LG, Dot, SG, Dash};
    // Blanks at the edges are not dropped by the encoder; trimming is the work of sourceText.
    QTest::newRow("outer blanks are word gaps") << " e " << L{WG, Dot, WG};
    // A line break is a character without a code: no tone, gaps unchanged.
    QTest::newRow("line break") << "e\r\ne" << L{Dot, LG, LG, LG, Dot};
    // A letter gap belongs to each pair of neighbouring characters that are not blanks. "e#e" has
    // two such pairs, hence two gaps around a character that sounds nothing.
    QTest::newRow("unknown character") << "e#e" << L{Dot, LG, LG, Dot};
    // Only the pair e and # gives a letter gap; next to the blank the word gap stands alone.
    QTest::newRow("unknown before blank") << "e# e" << L{Dot, LG, WG, Dot};
    QTest::newRow("only unknown") << "##" << L{LG};
}

void TestEncoding::encode()
{
    QFETCH(QString, source);
    QFETCH(QList<MorseElement>, elements);
    const CodeTable table(internationalRows());
    QCOMPARE(encodeToList(source, table), elements);
}

void TestEncoding::streamsInOrder()
{
    // Symbols other than "." and "-" sound nothing but keep their sign gaps.
    const CodeTable table(QList<CodeRow>{{"x", ".x-", ""}});
    // The callback appends to this list by reference, so it records the elements in the order they
    // are delivered.
    QList<MorseElement> seen;
    encodeText("x", table, [&seen](MorseElement e) { seen.append(e); });
    // ".x-" has three symbols and so two sign gaps, which meet where the x is silent. The outer
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(seen, (QList<MorseElement>{Dot, SG, SG, Dash}));
}

void TestEncoding::source_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("debfin");
    QTest::addColumn<QString>("deb");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("source");

    QTest::newRow("whole text") << "  ab  " << 0 << 0 << false << "VVV"
                                << "ab"
                                << "ab";
    // The signals are joined with one blank on each side of the text.
    QTest::newRow("with signals") << "ab" << 0 << 0 << true << "VVV"
                                  << "ab"
                                  << "VVV ab +";
    // An empty opening signal must not leave its blank behind, or the sound would begin with a
    // word gap.
    QTest::newRow("empty deb") << "ab" << 0 << 0 << true << ""
                               << "ab"
                               << "ab +";
    QTest::newRow("selection") << "abcd" << 1 << 2 << false << "VVV"
                               << "abcd"
                               << "bc";
    QTest::newRow("selection with signals") << "abcd" << 1 << 2 << true << "VVV"
                                            << "abcd"
                                            << "VVV bc +";
    // The selection follows its characters when leading blanks are trimmed.
    QTest::newRow("selection after trim") << "  abcd" << 3 << 2 << false << "VVV"
                                          << "abcd"
                                          << "bc";
    // The selected blanks are cut off by the trimming, so nothing of the selection remains and the
    // whole text is taken, as with a bare caret.
    QTest::newRow("selection of blanks only") << "ab   " << 2 << 3 << false << "VVV"
                                              << "ab"
                                              << "ab";
    QTest::newRow("caret only") << "abcd" << 2 << 0 << false << "VVV"
                                << "abcd"
                                << "abcd";
    // Trimming removes blanks only. A general whitespace trim would also eat the line break at the
    // end.
    QTest::newRow("line breaks are kept") << " ab\r\n"
                                          << 0 << 0 << false << "VVV"
                                          << "ab\r\n"
                                          << "ab\r\n";
    // Here the blank lies inside the trimmed text, so the selection still exists and there is no
    // return to the whole text; the result is empty.
    QTest::newRow("blank selected in middle") << "a b" << 1 << 1 << false << "VVV"
                                              << "a b"
                                              << "";
    QTest::newRow("only blanks") << "   " << 0 << 0 << false << "VVV"
                                 << ""
                                 << "";
}

void TestEncoding::source()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, debfin);
    QFETCH(QString, deb);
    QFETCH(QString, trimmed);
    QFETCH(QString, source);
    // The closing signal is "+" for all rows and shows up in the result only where debfin is true.
    const SourceText st = sourceText(text, selStart, selLength, debfin, deb, "+");
    QCOMPARE(st.trimmed, trimmed);
    QCOMPARE(st.source, source);
}

QTEST_GUILESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
