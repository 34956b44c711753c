/*
 * Runs sent texts and copies through the marking and compares the parts, error counts, marked text
 * and verdict with tables of expected values. Most tests enter through markCopy, which cuts the
 * texts into parts itself; the verdict test hands ready-made parts to markParts. The search for
 * the fewest edits is tested apart: alignEdits gets random texts, and its path is replayed and
 * weighed against a plain edit distance. The helpers at the top build those inputs and share no
 * state with the tests.
 */
#include "correction/alignment.h"
#include "correction/marking.h"
#include "correction/markingtext.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// The textbook edit distance, to hold the banded search to.
int editDistance(const std::vector<char32_t>& a, const std::vector<char32_t>& b)
{
    // One row of the table is enough: after pass i, row[j] is the distance between the first i
    // characters of a and the first j of b. For a = AB and b = B the row goes from 0 1 to 1 1 and
    // then 2 1, so the result is 1.
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the cell up and to the left, which the write to row[j] would otherwise destroy
        // before the next column needs it.
        int diag = row[0];
        row[0] = int(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({diag + (a[i - 1] == b[j - 1] ? 0 : 1), up + 1, row[j - 1] + 1});
            diag = up;
        }
    }
    return row[b.size()];
}

// With at most 26 letters the text stays within A to Z, so the 'a' and 'z' that damaged() puts in
// can't match an original letter. A length of 0 gives an empty text, which the rows without a
// shift rely on.
std::vector<char32_t> randomText(QRandomGenerator& random, int length, int letters)
{
    std::vector<char32_t> out(static_cast<std::size_t>(length));
    for (char32_t& c : out)
        c = U'A' + char32_t(random.bounded(letters));
    return out;
}

// `text` with `count` random edits of every kind.
std::vector<char32_t> damaged(QRandomGenerator& random, std::vector<char32_t> text, int count)
{
    for (int k = 0; k < count; ++k) {
        // The position may be the end itself, so that an insertion can append. Replacing and
        // erasing have to skip that place, and then the round changes nothing: count is an upper
        // bound on the edits. The iterator is taken anew in each round because erase and insert
        // invalidate it.
        const auto at = text.begin() + random.bounded(int(text.size()) + 1);
        switch (random.bounded(3)) {
        case 0:
            if (at != text.end())
                *at = U'a';
            break;
        case 1:
            if (at != text.end())
                text.erase(at);
            break;
        default:
            text.insert(at, U'z');
        }
    }
    return text;
}

// Groups of five letters running through the alphabet, each followed by a blank. The index wraps
// at 26: group 0 from 'A' is ABCDE, and group 5 starts at 25 and gives ZABCD.
QString groups(int count, char32_t from)
{
    QString out;
    for (int g = 0; g < count; ++g) {
        for (int k = 0; k < 5; ++k)
            out += characterText(from + char32_t((g * 5 + k) % 26));
        out += u' ';
    }
    return out;
}

// `text` with its first `count` letters replaced by '#'.
QString withWrong(QString text, int count)
{
    // Blanks are passed over without using up the count, since a changed blank would not be the
    // letter error the caller asked for: " BONJOUR" with 1 becomes " #ONJOUR". A text with fewer
    // letters than count gets fewer errors.
    for (qsizetype k = 0; k < text.size() && count > 0; ++k) {
        if (text[k] != u' ') {
            text[k] = u'#';
            --count;
        }
    }
    return text;
}

} // namespace

// QTest runs a slot ending in _data first and then the slot of the same name once for each row.
// The column names and types in QFETCH must therefore match those in addColumn.
class TestMarking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alignment_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("errors");
        QTest::newRow("identical") << "ABCDE FGHIJ" << "ABCDE FGHIJ" << "ABCDE FGHIJ" << 0;
        // In the marked text [H→X] is a wrong character, [-H] a missing one and [+X] an extra one.
        QTest::newRow("one wrong") << "ABCDE FGHIJ" << "ABCDE FGXIJ" << "ABCDE FG[H→X]IJ" << 1;
        QTest::newRow("one missing") << "ABCDE FGHIJ" << "ABCDE FGIJ" << "ABCDE FG[-H]IJ" << 1;
        QTest::newRow("one extra") << "ABCDE FGHIJ" << "ABCDE FGHXIJ" << "ABCDE FGH[+X]IJ" << 1;
        QTest::newRow("extra first") << "ABC" << "XABC" << "[+X]ABC" << 1;
        // Neighbouring errors of one kind share a bracket but still count one by one, hence 5 for
        // a lost group.
        QTest::newRow("missing group") << "ABCDE FGHIJ KLMNO" << "ABCDE KLMNO"
                                       << "ABCDE [-FGHIJ] KLMNO" << 5;
        // Blanks are no errors wherever they fall; the marked text keeps the spacing of the sent
        // one.
        QTest::newRow("group split") << "ABCDE FGHIJ" << "AB CDE FG HIJ" << "ABCDE FGHIJ" << 0;
        QTest::newRow("groups joined") << "ABCDE FGHIJ" << "ABCDEFGHIJ" << "ABCDE FGHIJ" << 0;
        QTest::newRow("case") << "Bonjour Paul" << "BONJOUR paul" << "Bonjour Paul" << 0;
        // Case is ignored but accents are not: é→e twice and à→a once make 3, while É against é in
        // the next row makes none.
        QTest::newRow("accents kept") << "été à" << "ete a" << "[é→e]t[é→e] [à→a]" << 3;
        QTest::newRow("accented case") << "ÉTÉ" << "été" << "ÉTÉ" << 0;
        // The blank between the groups splits the bracket in two and isn't counted: 3 + 2 letters.
        QTest::newRow("empty copy") << "ABC DE" << "" << "[-ABC] [-DE]" << 5;
        QTest::newRow("blanks only") << "AB" << " \t \r\n " << "[-AB]" << 2;
        // Control characters are dropped like blanks; if they counted, they would show up as wrong
        // or extra characters.
        QTest::newRow("control characters") << "AB" << "\x01\x7f\x1b" << "[-AB]" << 2;
        QTest::newRow("much longer copy") << "AB" << "AB" + QString(300, u'X')
                                          << "AB[+" + QString(300, u'X') + "]" << 300;
        // The emoji takes two QChars in a QString but must count as a single extra character, so
        // the comparison has to work on whole code points.
        QTest::newRow("beyond the basic plane") << "AB" << "A😀B" << "A[+😀]B" << 1;
        QTest::newRow("line kept") << "ABC\r\nDEF" << "ABCDEF" << "ABC\nDEF" << 0;
        QTest::newRow("empty sent") << "" << "AB" << "[+AB]" << 2;
    }
    void alignment()
    {
        QFETCH(QString, sent);
        QFETCH(QString, copy);
        QFETCH(QString, marked);
        QFETCH(int, errors);
        const Marking m = markCopy(sent, copy);
        QVERIFY(m.error.isEmpty());
        // No row holds an empty line between letters, so the text must stay in one part, even when
        // the sent text or the copy is empty.
        QCOMPARE(m.parts.size(), 1);
        QCOMPARE(markedText(m.parts[0]), marked);
        QCOMPARE(m.parts[0].errors, errors);
    }

    // Places are in the part's own strings, so a window can colour them.
    void places()
    {
        const Marking m = markCopy("AB CD\r\n\r\nEF", "AB XD\n\nEF");
        QCOMPARE(m.parts.size(), 2);
        // Items stand for letters, not blanks: A, B and then C against X, which is index 2. The
        // blank still counts in the place, so sentAt is 3.
        const MarkedItem wrong = m.parts[0].items[2];
        QCOMPARE(wrong.state, MarkedItem::State::Wrong);
        QCOMPARE(wrong.sentAt, 3);
        QCOMPARE(wrong.copyAt, 3);
        // The offsets are in the whole texts. The sent one has 5 characters and two CRLF pairs
        // before EF, so 9; the copy has 5 and two LF, so 7. Inside the part, places start again at
        // 0.
        QCOMPARE(m.parts[1].sentOffset, 9);
        QCOMPARE(m.parts[1].copyOffset, 7);
        QCOMPARE(m.parts[1].items[1].sentAt, 1);
    }

    // The banded, halving search finds as few edits as the textbook one, and
    // its items give back both texts.
    void fewestEdits_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("shift"); // sent characters dropped at the start, as many added at the end
        QTest::newRow("short, few") << 40 << 3 << 26 << 0;
        QTest::newRow("exam, twenty") << 216 << 20 << 26 << 0;
        QTest::newRow("long, few") << 3000 << 15 << 26 << 0;
        QTest::newRow("long, many, two letters") << 1500 << 600 << 2 << 0;
        QTest::newRow("long, all changed") << 800 << 2000 << 4 << 0;
        QTest::newRow("long, shifted") << 1300 << 10 << 26 << 300;
        QTest::newRow("shifted by 40 %") << 1000 << 10 << 26 << 400;
        // Too big to keep whole: the path is found by halving.
        QTest::newRow("unrelated, halved") << 9000 << 0 << 4 << 9000;
    }
    void fewestEdits()
    {
        QFETCH(int, length);
        QFETCH(int, edits);
        QFETCH(int, letters);
        QFETCH(int, shift);
        // Seeding from the row makes a failure repeatable: every run draws the same texts. The
        // three rounds go on with one generator, so they differ from each other.
        QRandomGenerator random(uint(length * 31 + edits));
        for (int round = 0; round < 3; ++round) {
            const std::vector<char32_t> sent = randomText(random, length, letters);
            // shift must not exceed length. When the two are equal, as in the last row, nothing of
            // the sent text is left and the copy consists of fresh random letters.
            std::vector<char32_t> shifted(sent.begin() + shift, sent.end());
            const std::vector<char32_t> added = randomText(random, shift, letters);
            shifted.insert(shifted.end(), added.begin(), added.end());
            const std::vector<char32_t> copy = damaged(random, shifted, edits);
            const std::vector<Edit> path = alignEdits(sent, copy);
            std::vector<char32_t> sentBack;
            std::vector<char32_t> copyBack;
            int cost = 0;
            std::size_t i = 0;
            std::size_t j = 0;
            // Replays the path. Same and Wrong take a character from both texts, Missing from the
            // sent one alone and Extra from the copy alone; all but Same cost 1.
            for (Edit e : path) {
                if (e != Edit::Extra)
                    sentBack.push_back(sent[i++]);
                if (e != Edit::Missing)
                    copyBack.push_back(copy[j++]);
                if (e == Edit::Same)
                    QCOMPARE(sent[i - 1], copy[j - 1]);
                else
                    ++cost;
                // A Wrong on equal characters would charge for an error that isn't there.
                if (e == Edit::Wrong)
                    QVERIFY(sent[i - 1] != copy[j - 1]);
            }
            // Both texts must come back whole, or a path that stopped early could pass with too
            // low a cost.
            QVERIFY(sentBack == sent);
            QVERIFY(copyBack == copy);
            // The cost is held to the true distance and not to edits, because random damage can
            // miss or cancel itself, for instance when an inserted letter is erased again.
            QCOMPARE(cost, editDistance(sent, copy));
        }
    }

    void parts_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QList<int>>("errors");
        QTest::newRow("one part") << "AB CD" << "AB CD" << QList<int>{0};
        QTest::newRow("two parts") << "AB\r\n\r\n CD" << "AB\n\nCX" << QList<int>{0, 1};
        QTest::newRow("blanks on the empty line") << "AB\r\n  \r\nCD" << "AB\n \t\nCD"
                                                  << QList<int>{0, 0};
        // A run of empty lines is one cut, so it makes no empty parts in between.
        QTest::newRow("several empty lines") << "AB\r\n\r\n\r\nCD" << "AB\n\nCD" << QList<int>{0, 0};
        // A part absent from the copy is still marked, with all its letters missing: 3 for CDE.
        QTest::newRow("second part not copied") << "AB\r\n\r\nCDE" << "AB" << QList<int>{0, 3};
        // Empty lines at the head of the copy do count as a cut. Dropping them would set CD
        // against AB.
        QTest::newRow("first part left empty") << "AB\r\n\r\nCD" << "\n\nCD" << QList<int>{2, 0};
        // The sent text decides how many parts there are. What the copy cuts beyond that belongs
        // to the last part, so CD and EF together match "CD EF".
        QTest::newRow("copy cut once more") << "AB\r\n\r\nCD EF" << "AB\n\nCD\n\nEF"
                                            << QList<int>{0, 0};
        QTest::newRow("empty lines after the copy") << "AB\r\n\r\nCD" << "AB\n\nCD\n\n\n"
                                                    << QList<int>{0, 0};
        QTest::newRow("copy cut, text not") << "AB CD" << "AB\n\nCD" << QList<int>{0};
        QTest::newRow("a single break is no cut") << "AB\r\nCD" << "AB\nCD" << QList<int>{0};
    }
    void parts()
    {
        QFETCH(QString, sent);
        QFETCH(QString, copy);
        QFETCH(QList<int>, errors);
        const Marking m = markCopy(sent, copy);
        // Comparing the whole list checks the number of parts along with their errors.
        QList<int> counts;
        for (const MarkedPart& p : m.parts)
            counts.append(p.errors);
        QCOMPARE(counts, errors);
    }

    void verdict_data()
    {
        QTest::addColumn<int>("groupErrors");
        QTest::addColumn<int>("plainErrors");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("groupsPass");
        QTest::addColumn<bool>("plainPasses");
        QTest::addColumn<QString>("verdict");
        // The limit is inclusive and holds for each part alone: 4 and 4 pass under 4 although they
        // add up to 8, while 5 in a single part fails the whole.
        QTest::newRow("none") << 0 << 0 << 4 << true << true << "Admis";
        QTest::newRow("4 and 4") << 4 << 4 << 4 << true << true << "Admis";
        QTest::newRow("5 in the groups") << 5 << 0 << 4 << false << true << "Ajourné";
        QTest::newRow("5 in the plain text") << 4 << 5 << 4 << true << false << "Ajourné";
        QTest::newRow("limit 0, one error") << 0 << 1 << 0 << true << false << "Ajourné";
        QTest::newRow("limit 6, 5 and 6") << 5 << 6 << 6 << true << true << "Admis";
    }
    void verdict()
    {
        QFETCH(int, groupErrors);
        QFETCH(int, plainErrors);
        QFETCH(int, limit);
        QFETCH(bool, groupsPass);
        QFETCH(bool, plainPasses);
        QFETCH(QString, verdict);
        const QString groupPart = groups(36, U'A');
        const QString plainPart = " BONJOUR A TOUS  1234 LE TEMPS EST BEAU, VENEZ?";
        // Neither part contains '#', so each replaced letter costs exactly one error and the
        // counts asked for must come back.
        const Marking m = markParts({groupPart, plainPart},
                                    {withWrong(groupPart, groupErrors), withWrong(plainPart, plainErrors)},
                                    limit);
        QCOMPARE(m.parts[0].errors, groupErrors);
        QCOMPARE(m.parts[1].errors, plainErrors);
        QCOMPARE(m.parts[0].admitted, groupsPass);
        QCOMPARE(m.parts[1].admitted, plainPasses);
        QCOMPARE(verdictText(m.admitted), verdict);
        QVERIFY(markingReport(m).contains("Résultat : " + verdict));
    }

    void refusedWhenTooLong_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("who");
        QTest::newRow("1 MB copy") << "ABCDE" << QString(1024 * 1024, u'A') << "La copie";
        QTest::newRow("long sent text") << QString(kMaxMarkedCharacters + 1, u'A') << "A"
                                        << "Le texte envoyé";
        // Many parts, each under the bound: 85 of 12 000 took 37 s to align.
        QString parts;
        // Each part has a fiftieth of the bound, so 85 of them reach 1.7 times the bound while
        // each is far below it. The row passes only if the sum is checked.
        for (int k = 0; k < 85; ++k)
            parts += QString(kMaxMarkedCharacters / 50, u'A') + "\n\n";
        QTest::newRow("many parts sent") << parts << "A" << "Le texte envoyé";
        QTest::newRow("many parts copied") << "A" << parts << "La copie";
    }
    void refusedWhenTooLong()
    {
        QFETCH(QString, sent);
        QFETCH(QString, copy);
        QFETCH(QString, who);
        const Marking m = markCopy(sent, copy);
        // The message must open with the text at fault, the copy or the sent one. A refusal
        // carries no parts and no pass, and the report is then just the message.
        QVERIFY(m.error.startsWith(who));
        QVERIFY(m.parts.isEmpty());
        QVERIFY(!m.admitted);
        QCOMPARE(markingReport(m), m.error + "\n");
    }

    void longestMarked()
    {
        // At the limit, blanks aside, a copy is still marked.
        const QString sent = QString(kMaxMarkedCharacters, u'A');
        // The 500 blanks put the copy's length over the bound, which shows that blanks are left
        // out of the count.
        const Marking m = markCopy(sent, sent + QString(500, u' '));
        QVERIFY(m.error.isEmpty());
        QCOMPARE(m.parts[0].errors, 0);
    }

    void report()
    {
        const Marking m = markCopy("ABCDE FGHIJ\r\n\r\n BONJOUR", "ABXDE FGHIJ\n\nBONJOR");
        // The report is compared in full, so any change of wording or spacing shows here. The
        // blank before BONJOUR comes from the sent text, as the copy has none, and the limit of 4
        // is the default, since none is passed.
        QCOMPARE(markingReport(m),
                 QString("Partie 1 : 1 erreur — Admis\n"
                         "AB[C→X]DE FGHIJ\n\n"
                         "Partie 2 : 1 erreur — Admis\n"
                         " BONJO[-U]R\n\n"
                         "Résultat : Admis (au plus 4 erreurs par partie)\n"
                         "Notation : [X→Y] X envoyé, Y copié ; [-X] X manquant ; [+Y] Y en trop.\n"));
    }
};

// The tests run without an application object. The moc file has to be included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestMarking)
#include "tst_marking.moc"
