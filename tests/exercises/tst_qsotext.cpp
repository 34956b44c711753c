/*
 * Checks the texts written for the exams, both simulated contacts and plain sentences. The
 * generators take a random source and a target length, and their texts must stay within the bounds
 * for that target, use only the permitted characters and never repeat a word back to back. Each
 * call moves the source on, so a text depends on everything drawn from the same source before it.
 * The failure messages carry the offending word or text, since a failure deep in a long loop could
 * not be understood without it.
 */
#include "exercises/exam.h"
#include "exercises/examprofile.h"
#include "exercises/qsotext.h"
#include "exercises/randomsource.h"

#include <QRegularExpression>
#include <QTest>

using namespace exercises;

namespace {

// The result of the search is dereferenced at once, so the id must belong to a built-in profile.
const ExamProfile& profile(const char* id)
{
    return *findProfile(builtInProfiles(), QString::fromLatin1(id));
}

// The callsign forms of the countries the contacts come from.
const QRegularExpression kCallPattern(QStringLiteral(
    "^(?:F[014568][A-Z]{2,3}|TM[0-9][A-Z]{1,3}|ON[2-8][A-Z]{2,3}|HB[39][A-Z]{2,3}|V[EA]2[A-Z]{2,3}"
    "|D[LKJF][0-9][A-Z]{2,3}|DO[1-7][A-Z]{3}|LX[1-3][A-Z]{2,3}|3A2[A-Z]{2,3})(?:/P|/M)?$"));

// The first word that follows the one before it, compared as the learner hears it.
QString repeatedWord(const QString& text)
{
    const QStringList words = text.split(u' ');
    // Words are compared with their punctuation attached, so "hier. Hier" does not count as a
    // repeat.
    for (qsizetype k = 1; k < words.size(); ++k)
        if (words[k].compare(words[k - 1], Qt::CaseInsensitive) == 0)
            return words[k];
    // A null string means that no word repeats; the callers test it with isEmpty().
    return {};
}

} // namespace

class TestQsoText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The same source state gives the same text, across runs of the program.
    void fixedSeedFixedText()
    {
        // This one source serves both fixed texts. If simulatedQso makes a different number of
        // draws, the plain text expected after it changes too.
        RandomSource random;
        const QString swiss = profile("suisse-hb9aw").characters;
        QCOMPARE(simulatedQso(random, 100, swiss).text,
                 QStringLiteral("[ DF8BKW DE DJ5HHU/P = GE OM = TU FER CALL = UR RST 489 = NAME WOLFGANG = "
                                "QTH SAARBRUECKEN HW? 73 <"));
        QCOMPARE(plainText(random, 80, profile("canada-rac").characters),
                 QStringLiteral("Le lave-linge fait un bruit etrange depuis hier. Le vent de sable a jauni "
                                "les"));
        RandomSource a;
        RandomSource b;
        QCOMPARE(simulatedQso(a, 300, swiss).text, simulatedQso(b, 300, swiss).text);
        // The counterpart of the equality above: a source in another state must give another
        // contact, which a generator that ignored its source would not do. It is compared with a
        // new source because a and b have already moved on.
        RandomSource other;
        other.churn();
        RandomSource c;
        QVERIFY(simulatedQso(other, 300, swiss).text != simulatedQso(c, 300, swiss).text);
    }

    // Each profile's texts at each of its speeds: 1 000 of them.
    void thousandTexts_data()
    {
        QTest::addColumn<QString>("id");
        // Profiles that send a mock exam get no row.
        for (const ExamProfile& p : builtInProfiles())
            if (!sendsMockExam(p))
                QTest::newRow(qPrintable(p.id)) << p.id;
    }

    void thousandTexts()
    {
        QFETCH(QString, id);
        const ExamProfile& p = *findProfile(builtInProfiles(), id);
        // The source lives outside the loop, so the texts vary from one pass to the next while the
        // whole series is the same on every run.
        RandomSource random;
        for (int n = 0; n < 1000; ++n) {
            // The speeds are taken in turn: with three of them, texts 0, 3 and 6 use the first.
            // The list must not be empty, as the remainder would then divide by zero.
            const ProfileSpeed& speed = p.speeds[n % p.speeds.size()];
            // An effective speed above 0 sets the target length; otherwise the character speed
            // does.
            const double wpm = speed.effective > 0 ? speed.effective : speed.wpm;
            const ProfilePart& part = p.parts.first();
            const int target = part.targetCharacters(wpm);
            // The bounds are compared with text.size(), so blanks count towards the length.
            const TextBounds bounds = boundsFor(target);
            QString text;
            if (part.kind == PartKind::Qso) {
                const SimulatedQso qso = simulatedQso(random, target, p.characters);
                text = qso.text;
                for (const QString& call : {qso.caller, qso.answerer})
                    QVERIFY2(kCallPattern.match(call).hasMatch(), qPrintable(call));
                // One of the two callsigns is enough here, although both must have a valid form.
                QVERIFY2(text.contains(qso.caller) || text.contains(qso.answerer), qPrintable(text));
            } else {
                text = plainText(random, target, p.characters);
            }
            // The text is filled in last, so that a percent sign followed by a digit in it could
            // not be taken for a place marker.
            const QString at = QStringLiteral("%1 (%2 à %3) : %4").arg(text.size()).arg(bounds.least).arg(bounds.most).arg(text);
            QVERIFY2(text.size() >= bounds.least && text.size() <= bounds.most, qPrintable(at));
            QVERIFY2(!text.startsWith(u' ') && !text.endsWith(u' ') && !text.contains("  "), qPrintable(at));
            // The blank only separates words, so it is accepted without being asked of the
            // profile.
            for (QChar c : text)
                QVERIFY2(c == u' ' || p.allows(c), qPrintable(QString(c) + " : " + at));
            QVERIFY2(repeatedWord(text).isEmpty(), qPrintable(repeatedWord(text) + " : " + at));
        }
    }

    // Every text of a contact, from the short to the long ones.
    void contactsOfEveryLength()
    {
        RandomSource random;
        const QString swiss = profile("suisse-hb9aw").characters;
        // The step of 13 gives 151 targets, the last being 1990.
        for (int target = 40; target <= 2000; target += 13) {
            const SimulatedQso qso = simulatedQso(random, target, swiss);
            const TextBounds bounds = boundsFor(target);
            QVERIFY2(qso.text.size() >= bounds.least && qso.text.size() <= bounds.most,
                     qPrintable(QStringLiteral("%1 : %2").arg(target).arg(qso.text)));
            QVERIFY2(qso.text.startsWith(u'[') && qso.text.endsWith(u"73 <"), qPrintable(qso.text));
            QVERIFY2(repeatedWord(qso.text).isEmpty(), qPrintable(qso.text));
            // Shorter contacts may leave parts out: the 100-character text fixed above has no CQ
            // call.
            if (target >= 300) {
                // In the order a contact takes.
                const qsizetype rst = qso.text.indexOf("RST");
                // The leading "= " ties the match to the start of a section. A missing part gives
                // -1, which the chain of comparisons below rejects, since rst must be above 0 and
                // each later position greater than the one before.
                const qsizetype name = qso.text.indexOf(QRegularExpression("= (NAME|OP) "));
                QVERIFY2(rst > 0 && name > rst, qPrintable(qso.text));
                QVERIFY2(qso.text.indexOf("QTH") > name, qPrintable(qso.text));
                QVERIFY2(qso.text.indexOf("CQ DE " + qso.caller) >= 0, qPrintable(qso.text));
            }
        }
    }

    // A set without the prosigns or "=" writes the contact without them.
    void contactInASmallSet()
    {
        RandomSource random;
        const QString set = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        for (int n = 0; n < 200; ++n) {
            const QString text = simulatedQso(random, 400, set).text;
            for (QChar c : text)
                QVERIFY2(c == u' ' || set.contains(c), qPrintable(text));
            // With "<" outside the set, the closing 73 is the last thing written, where the Swiss
            // set ends in "73 <".
            QVERIFY2(text.endsWith("73"), qPrintable(text));
            QVERIFY2(repeatedWord(text).isEmpty(), qPrintable(text));
        }
    }

    void fitToCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("fitted");
        // Only capitals are listed, yet the rows expect small letters to survive: case plays no
        // part in what is allowed.
        const QString plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,?";
        // An accented letter falls back to its base letter, while the apostrophe and the hyphen
        // turn into blanks so that the words on either side stay apart.
        QTest::newRow("accents folded") << "Noël à l'île, peut-être." << plain << "Noel a l ile, peut etre.";
        QTest::newRow("ligature") << "Un œuf, un Œil." << plain << "Un oeuf, un OEil.";
        QTest::newRow("capitals folded") << "À Ça" << plain << "A Ca";
        // The set holds only the small é, and the capital É is kept as well.
        QTest::newRow("accents kept when allowed") << "Élève à l'école" << plain + "éèà" << "Élève à l école";
        // Signs that are dropped leave no double blank behind, and none at the end.
        QTest::newRow("signs outside the set") << "oui ; non : « peut-être » !" << plain << "oui non peut etre";
        QTest::newRow("hyphen kept when allowed") << "peut-être" << plain + "-" << "peut-etre";
        QTest::newRow("every character") << "Été ; 1 €" << "" << "Été ; 1 €";
        QTest::newRow("nothing left") << "€ € €" << plain << "";
    }

    void fitToCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, allowed);
        QFETCH(QString, fitted);
        QCOMPARE(exercises::fitToCharacters(text, allowed), fitted);
    }

    void shippedSentences()
    {
        const QStringList& s = shippedSentenceList();
        QVERIFY(s.size() >= 300);
        // A set drops duplicates, so equal sizes prove that no sentence is listed twice.
        QCOMPARE(QSet<QString>(s.begin(), s.end()).size(), s.size());
        // Finding one é shows that the list is stored with its accents and not already folded.
        QVERIFY(s.join(' ').contains(u'é'));
        for (const QString& sentence : s)
            QVERIFY2(repeatedWord(sentence).isEmpty(), qPrintable(sentence));
    }

    // A set in which no sentence can be written ends, with what it could write.
    void plainTextInASetWithoutLetters()
    {
        RandomSource random;
        QCOMPARE(plainText(random, 200, "0123456789"), QString());
    }
};

QTEST_GUILESS_MAIN(TestQsoText)
#include "tst_qsotext.moc"
