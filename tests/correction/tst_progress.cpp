/*
 * Checks the figures drawn from past attempts: errors per character, the weakest character, the
 * exam pass rate and the next character to propose. The first tests build attempts with sending()
 * and hand them, with a list of errors, to the functions under test. The proposal tests skip the
 * attempts and make their statistics directly with allSent(). Everything is computed from values
 * passed in, so the tests share no state and can run in any order.
 */
#include "correction/progress.h"
#include "engine/settingtable.h"
#include "exercises/progression.h"

#include <QTest>

namespace {

const QDateTime kStart(QDate(2024, 3, 1), QTime(18, 30), Qt::UTC);

// The id is the day plus one, and the first number of an AttemptError in these tests refers to it:
// an error marked 2 belongs to the attempt of day 1.
Attempt sending(const QString& sent, int day, const QString& kind = kExamKind, bool admitted = true)
{
    Attempt a;
    a.id = day + 1;
    a.takenAt = kStart.addDays(day);
    a.kind = kind;
    a.admitted = admitted;
    a.parts = {{sent, 0, admitted}};
    return a;
}

// Stats for every character of `text`: sent `sent` times, `errors` missed,
// apart from the one given its own figures.
QList<CharacterStat> allSent(const QString& text, int sent, int errors, QChar odd = {}, int oddSent = 0,
                             int oddErrors = 0)
{
    QList<CharacterStat> stats;
    for (QChar c : text) {
        // Both sides are folded to capitals, so 'g' picks out the entry written "G". The null
        // check keeps the default `odd` from matching anything.
        const bool isOdd = c.toUpper() == odd.toUpper() && !odd.isNull();
        stats.append({QString(c.toUpper()), isOdd ? oddSent : sent, isOdd ? oddErrors : errors, {}});
    }
    return stats;
}

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Over the last attempts only; case folded; extras belong to no sent character.
    void weakestCharacter()
    {
        // With a window of two, the attempts of days 1 and 2 count: B, D and E are each sent 10
        // times, small letters included. B has 4 errors, three heard as D and one not copied, so
        // it leads with 40 %. E follows with 1 in 10, then D with none. The X that was copied
        // without being sent adds no fourth entry.
        const QList<Attempt> attempts = {sending("EEEEE EEEEE", 0), sending("BBBBB DDDDD eeeee", 1),
                                         sending("bbbbb ddddd EEEEE", 2)};
        const QList<AttemptError> lastTwo = {{2, 0, "B", "D"}, {2, 0, "b", "d"}, {3, 0, "B", "D"},
                                             {3, 0, "E", {}},  {3, 0, {}, "X"},  {2, 0, "B", {}}};
        const Progress p = progressOf(attempts, lastTwo, 2);
        QCOMPARE(p.weakest, std::optional<QString>("B"));
        QCOMPARE(p.characters.size(), 3);
        const CharacterStat& b = p.characters[0];
        QCOMPARE(b.sent, 10);
        QCOMPARE(b.errors, 4);
        QCOMPARE(confusionText(b.character, b.confusions[0]), QString("B copié D : 3 fois"));
        QCOMPARE(confusionText(b.character, b.confusions[1]), QString("B non copié : 1 fois"));
        QCOMPARE(p.characters[1].character, QString("E")); // 1 in 10, the oldest attempt left out
        QCOMPARE(p.characters[1].sent, 10);
        QCOMPARE(p.characters[2].character, QString("D"));
        QCOMPARE(p.characters[2].errors, 0);
    }

    void noWeakestWithoutErrors()
    {
        const Progress p = progressOf({sending("ABC", 0)}, {});
        QCOMPARE(p.weakest, std::nullopt);
    }

    void accentsApart()
    {
        // É and é fold together and give 2 sent, while the plain e stays a separate entry with 1.
        const QList<CharacterStat> stats =
            characterStats({sending("é e É", 0)}, {{1, 0, "é", "e"}});
        QCOMPARE(stats[0].character, QString("É"));
        QCOMPARE(stats[0].sent, 2);
        QCOMPARE(stats[0].errors, 1);
        QCOMPARE(stats[1].character, QString("E"));
        QCOMPARE(stats[1].sent, 1);
    }

    void passRateOverTheLastTenExams()
    {
        QList<Attempt> attempts;
        // Twelve exams, of which the last ten are days 2 to 11. Days 3, 6 and 9 fail, which leaves
        // 7 admitted. Days 0 and 1 fall outside the window.
        for (int day = 0; day < 12; ++day)
            attempts.append(sending("A", day, kExamKind, day < 2 || day % 3 != 0));
        // A failed attempt of another kind, placed inside the window. If it were counted, it would
        // push day 2 out and the admitted count would drop to 6.
        attempts.insert(5, sending("A", 4, "groupes", false));
        const PassRate rate = examPassRate(attempts);
        QCOMPARE(rate.exams, 10);
        QCOMPARE(rate.admitted, 7); // days 3, 6 and 9 failed
    }

    void nextCharacter_data()
    {
        const QString fullSecond = "eish5'ptmo08/awjqn1+dbkx6.9,gz7?cy4lrf2v3";
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<CharacterStat>>("stats");
        QTest::addColumn<QString>("proposed"); // empty: none
        QTest::newRow("all at 100 %") << "egmz0" << allSent("egmz0", 20, 0) << "egmz0a";
        // 3 errors in 30 is exactly 90 %, which still passes; the next row has 11 in 100, or 89 %,
        // and blocks the proposal.
        QTest::newRow("one at exactly 90 %") << "egmz0" << allSent("egmz0", 20, 0, 'g', 30, 3)
                                             << "egmz0a";
        QTest::newRow("one below 90 %") << "egmz0" << allSent("egmz0", 20, 0, 'g', 100, 11) << "";
        // No errors at all, yet 9 sendings are too few to judge the character, so nothing is
        // proposed.
        QTest::newRow("one sent too few times") << "egmz0" << allSent("egmz0", 20, 0, '0', 9, 0) << "";
        QTest::newRow("one never sent") << "egmz0" << allSent("egmz", 20, 0) << "";
        QTest::newRow("between two entries") << "egmz0ah" << allSent("egmz0ah", 20, 1) << "egmz0aht";
        QTest::newRow("typed in capitals") << "EGMZ0" << allSent("egmz0", 20, 0) << "EGMZ0A";
        QTest::newRow("second series") << "eish5'" << allSent("eish5'", 20, 0) << "eish5'p";
        QTest::newRow("a character already in use is skipped")
            << fullSecond << allSent(fullSecond, 20, 0) << fullSecond + "<";
        QTest::newRow("whole set") << QString(settings::kDefaultProgression)
                                   << allSent(settings::kDefaultProgression, 20, 0) << "";
        QTest::newRow("a string of one's own") << "xyz" << allSent("xyz", 20, 0) << "";
        QTest::newRow("empty") << "" << QList<CharacterStat>{} << "";
    }
    void nextCharacter()
    {
        QFETCH(QString, current);
        QFETCH(QList<CharacterStat>, stats);
        QFETCH(QString, proposed);
        const auto proposal = proposeNextCharacter(current, exercises::progressionEntries(), stats);
        // A missing proposal becomes a null QString, which compares equal to the empty string of
        // the rows that expect none.
        QCOMPARE(proposal ? proposal->progression : QString(), proposed);
        // The new character is appended to the string in use, so it is the last one expected. It
        // follows the case typed: "EGMZ0" gives "A", not "a".
        if (proposal)
            QCOMPARE(proposal->character, proposed.right(1));
    }
};

QTEST_APPLESS_MAIN(TestProgress)
#include "tst_progress.moc"
