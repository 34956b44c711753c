/*
 * Checks the drawing of random words, the search for words made only of letters already learnt,
 * and the exam text built from both groups and words. Lists stand in for the word view, and
 * scripted draws are used where the exact rows matter. The search draws a word and tests it
 * character by character, letting events run before each test, so a watchdog, a changed
 * progression or an emptied view can take effect in the middle of a word. SearchProbe supplies the
 * hooks for this and counts their calls, which lets the tests state how many characters were
 * tested.
 */
#include "exercises/exam.h"
#include "exercises/randomsource.h"
#include "support/draws.h"
#include "exercises/words.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <vector>

using namespace exercises;

namespace {
const QStringList kThreeWords = {"mate", "salut", "the"};

// Counts what the search asks of its hooks; abandons at the given pump.
struct SearchProbe
{
    int pumps = 0;
    int starts = 0;
    int stops = 0;
    // The count of pumps starts at 1 when compared, so -1 never matches and the search runs to its
    // end.
    int abandonAt = -1;
    QString progression;
    // Set once the search exists, since the search is built from the hooks. A test that sets
    // abandonAt must set this as well, or the hook would call through a null pointer.
    ProgressionWordSearch* search = nullptr;

    // The hooks hold this probe's address, so it must outlive the search and stay where it is. The
    // progression is read by a call and not handed over once, so a change made during the search
    // is seen.
    ProgressionWordSearch::Hooks hooks()
    {
        return {[this] {
                    ++pumps;
                    // Abandons from inside the hook, just where a watchdog timer would fire: while
                    // the search lets events run.
                    if (pumps == abandonAt)
                        search->abandon();
                },
                [this] { ++starts; }, [this] { ++stops; }, [this] { return progression; }};
    }
};

// A view that a filter empties while the search lets events run.
class ShrinkingSource : public WordSource
{
public:
    // One row until the flag is set, so the search gets past its check for an empty view before
    // the rows vanish.
    int count() override { return emptied ? 0 : 1; }
    QString wordAt(int) override { return "zzz"; }
    bool emptied = false;
};
} // namespace

class TestWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomWords_data();
    void randomWords();
    void repeatsAllowed();
    void emptyViewGivesMessage();
    void progressionWords_data();
    void progressionWords();
    void progressionExactDraws();
    void watchdogAbandons_data();
    void watchdogAbandons();
    void progressionReadAfresh();
    void viewEmptiedDuringSearch();
    void examLayout_data();
    void examLayout();
    void examWithoutWords();
};

void TestWords::randomWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<QString>("result");
    QTest::newRow("all") << "été " << false << false << "zoo élan élan ";
    // The earlier text is kept and a blank is put between it and the first word.
    QTest::newRow("appended") << "été" << true << false << "été zoo élan élan ";
    // The earlier text is folded too.
    QTest::newRow("unaccented appended") << "été" << true << true << "ete zoo elan elan ";
    QTest::newRow("unaccented") << "été" << false << true << "zoo elan elan ";
}

void TestWords::randomWords()
{
    QFETCH(QString, text);
    QFETCH(bool, append);
    QFETCH(bool, fold);
    QFETCH(QString, result);
    ListWordSource words({"élan", "noël-x", "zoo"});
    // The draws for rows 2, 0 and 0 of three: zoo, then élan twice. The middle word is never
    // taken.
    RandomSource random({drawFor(2, 3), drawFor(0, 3), drawFor(0, 3)});
    const WordsResult r = exercises::randomWords(text, append, "3", fold, random, words);
    QVERIFY(r.ok());
    QCOMPARE(r.text, result);
    // One draw per word, no more: an extra draw would shift the words of any scripted test.
    QCOMPARE(random.drawn(), quint64(3));
}

void TestWords::repeatsAllowed()
{
    ListWordSource words(kThreeWords);
    RandomSource random;
    const WordsResult r = exercises::randomWords("", false, "10", false, random, words);
    QStringList got = r.text.split(' ');
    // Each word is followed by a blank, so splitting leaves an empty last part; it is checked and
    // removed before counting.
    QCOMPARE(got.takeLast(), QString());
    // Ten words from a list of three cannot be had without repeats.
    QCOMPARE(got.size(), 10);
    for (const QString& w : got)
        QVERIFY(kThreeWords.contains(w));
}

void TestWords::emptyViewGivesMessage()
{
    ListWordSource none({});
    RandomSource random;
    // Appending and folding are both asked for, yet the text must come back as it was, accent
    // included: a refused request changes nothing.
    const WordsResult r = exercises::randomWords("gardé", true, "5", true, random, none);
    QCOMPARE(r.text, QString("gardé"));
    QCOMPARE(r.error, QString(kNoWordsMessage));

    SearchProbe probe;
    ProgressionWordSearch search(probe.hooks());
    const WordsResult s = search.run("gardé", false, "5", random, none);
    QCOMPARE(s.text, QString("gardé"));
    QCOMPARE(s.error, QString(kNoWordsMessage));
    // The view is checked before the watchdog is started, and before anything is drawn.
    QCOMPARE(probe.starts, 0);
    QCOMPARE(random.drawn(), quint64(0));
}

void TestWords::progressionWords_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("progression");
    QTest::addColumn<QStringList>("taken");
    // "salut" fails at once for want of an s; all letters of the other two are there.
    QTest::newRow("the mate salut") << kThreeWords << "egmz0ahtr1" << QStringList{"mate", "the"};
    // The progression string is lower-cased, the word is not.
    QTest::newRow("capital progression")
        << kThreeWords << "EGMZ0AHTR1" << QStringList{"mate", "the"};
    // Capitals in the progression do not help a capital word: they are lowered to "the", in which
    // T is not found.
    QTest::newRow("capital word") << QStringList{"THE", "the"} << "egmz0ahtr1THE"
                                  << QStringList{"the"};
    // The É is lowered to é and stays accented: "été" passes, while "tête" fails on its ê.
    QTest::newRow("accented word")
        << QStringList{"été", "tête", "te"} << "teÉ" << QStringList{"te", "été"};
    // A word of length 0 passes at once.
    QTest::newRow("empty word") << QStringList{"", "xyz"} << "a" << QStringList{""};
}

void TestWords::progressionWords()
{
    QFETCH(QStringList, table);
    QFETCH(QString, progression);
    QFETCH(QStringList, taken);
    ListWordSource words(table);
    RandomSource random;
    SearchProbe probe;
    probe.progression = progression;
    ProgressionWordSearch search(probe.hooks());
    probe.search = &search;
    // The draws are not scripted; with 102 words, it is all but certain that each allowed word
    // turns up at least once, as the comparison of sets needs.
    const WordsResult r = search.run("", false, "102", random, words);
    QVERIFY(r.ok());
    QVERIFY(!search.abandoned());
    QStringList got = r.text.split(' ');
    QCOMPARE(got.takeLast(), QString());
    QCOMPARE(got.size(), 102);
    QSet<QString> distinct(got.begin(), got.end());
    QCOMPARE(distinct, QSet<QString>(taken.begin(), taken.end()));
    // The watchdog is started afresh for each word, so its time limits the search for one word and
    // not the whole run.
    QCOMPARE(probe.starts, 102);
    QVERIFY(probe.stops >= 102);
}

void TestWords::progressionExactDraws()
{
    // salut fails on its first character, mate then passes after four tests.
    ListWordSource words(kThreeWords);
    RandomSource random({drawFor(1, 3), drawFor(0, 3), drawFor(2, 3)});
    SearchProbe probe;
    probe.progression = "egmz0ahtr1";
    ProgressionWordSearch search(probe.hooks());
    probe.search = &search;
    const WordsResult r = search.run("old", true, "2", random, words);
    QCOMPARE(r.text, QString("old mate the "));
    QCOMPARE(random.drawn(), quint64(3));
    // One test rejects salut on its s, four pass mate and three pass the: 8 in all.
    QCOMPARE(probe.pumps, 1 + 4 + 3);
    // Three words were drawn but the watchdog started twice: a rejected word does not give the
    // search more time.
    QCOMPARE(probe.starts, 2);
}

void TestWords::watchdogAbandons_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("progression");
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("abandonAt");
    QTest::addColumn<QString>("result");
    // Every word fails on its first character: only the watchdog ends the search.
    QTest::newRow("only 0") << kThreeWords << "0" << false << 50 << "";
    // The blank after the old text is already there when the search is abandoned, though no word
    // follows it.
    QTest::newRow("only 0 appended") << kThreeWords << "0" << true << 50 << "old ";
    QTest::newRow("capitals table")
        << QStringList{"THE", "MATE"} << "egmz0ahtr1" << false << 20 << "";
    QTest::newRow("empty progression") << kThreeWords << "" << false << 7 << "";
    // The watchdog fires on the last character of the second "the": that word is
    // not written, the first one stays.
    QTest::newRow("word in hand") << QStringList{"the"} << "the" << false << 6 << "the ";
    QTest::newRow("between characters") << QStringList{"the"} << "the" << false << 5 << "the ";
}

void TestWords::watchdogAbandons()
{
    QFETCH(QStringList, table);
    QFETCH(QString, progression);
    QFETCH(bool, append);
    QFETCH(int, abandonAt);
    QFETCH(QString, result);
    ListWordSource words(table);
    RandomSource random;
    SearchProbe probe;
    probe.progression = progression;
    probe.abandonAt = abandonAt;
    ProgressionWordSearch search(probe.hooks());
    probe.search = &search;
    const WordsResult r = search.run("old", append, "36", random, words);
    // Being abandoned is not an error: the words found so far are returned without a message.
    QVERIFY(r.ok());
    QCOMPARE(r.text, result);
    QVERIFY(search.abandoned());
    QVERIFY(!search.running());
    QCOMPARE(probe.pumps, abandonAt); // stops right after the test in progress
    QVERIFY(probe.stops >= 1);

    // The flag stays set until the next run clears it.
    if (progression == "the") {
        probe.abandonAt = -1;
        QCOMPARE(search.run("", false, "1", random, words).text, QString("the "));
        QVERIFY(!search.abandoned());
    }
}

void TestWords::progressionReadAfresh()
{
    // The user adds letters while the search waits: the next test sees them.
    ListWordSource words({"the"});
    RandomSource random;
    SearchProbe probe;
    probe.progression = "0";
    ProgressionWordSearch::Hooks hooks = probe.hooks();
    // Replaces the counting hook. Events run before the progression is read, so the letters added
    // at the tenth pump already count for the tenth test: nine failures, then three tests for each
    // of two words.
    hooks.letEventsRun = [&probe] {
        if (++probe.pumps == 10)
            probe.progression = "0the";
    };
    ProgressionWordSearch search(hooks);
    const WordsResult r = search.run("", false, "2", random, words);
    QCOMPARE(r.text, QString("the the "));
    QCOMPARE(probe.pumps, 9 + 3 + 3);
}

void TestWords::viewEmptiedDuringSearch()
{
    ShrinkingSource words;
    RandomSource random;
    SearchProbe probe;
    probe.progression = "a";
    ProgressionWordSearch::Hooks hooks = probe.hooks();
    hooks.letEventsRun = [&words] { words.emptied = true; };
    ProgressionWordSearch search(hooks);
    const WordsResult r = search.run("x", true, "3", random, words);
    // Unlike a view that is empty from the start, the blank has been appended by the time the rows
    // vanish, and it stays along with the error.
    QCOMPARE(r.text, QString("x "));
    QCOMPARE(r.error, QString(kNoWordsMessage));
    QVERIFY(!search.running());
}

void TestWords::examLayout_data()
{
    QTest::addColumn<QString>("progression");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("digits");
    QTest::newRow("default") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*"
                             << "[A-Z]{5}"
                             << "[0-9]{5}";
    // Without digits the six digit groups are empty; the number is still there.
    QTest::newRow("no digits") << "abc"
                               << "[abc]{5}"
                               << "";
}

void TestWords::examLayout()
{
    QFETCH(QString, progression);
    QFETCH(QString, letters);
    QFETCH(QString, digits);
    // The words carry accents and a hyphen because the exam text must be folded: they are expected
    // as eleve and noel/x.
    ListWordSource words({"élève", "noël-x", "zoo"});
    RandomSource random;
    const WordsResult r = composeExam("ancien texte", "", progression, random, words);
    QVERIFY(r.ok());

    const QString w = "(eleve|noel/x|zoo)";
    // The blank after each word is inside its group, so the blank before the number is a second
    // one. Anchoring at both ends also proves that the old text is gone.
    const QRegularExpression layout(
        QString(
            "^(%1 ){30}(%2 ){6}\\r\\n\\r\\n (%3 ){5} [0-9]{4} (%3 ){6}, (%3 ){6}\\? (%3 ){6}\\.$")
            .arg(letters, digits, w));
    QVERIFY2(layout.match(r.text).hasMatch(), qPrintable(r.text));
    // The first line break comes after 30 letter groups of five characters and a blank, 180, plus
    // six digit groups: 36 more, or 6 when they are empty. That makes 216 or 186.
    QCOMPARE(r.text.indexOf("\r\n"), 30 * 6 + 6 * (digits.isEmpty() ? 1 : 6));
}

void TestWords::examWithoutWords()
{
    ListWordSource none({});
    RandomSource random;
    const WordsResult r = composeExam("ancien texte", "", "ABC", random, none);
    QCOMPARE(r.text, QString("ancien texte"));
    QCOMPARE(r.error, QString(kNoWordsMessage));
}

QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"
