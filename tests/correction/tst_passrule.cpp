/*
 * Checks how a pass rule turns counted errors into a verdict. Marking comes first and counts the
 * errors; applyRule then sets the verdict and, for the ISED rule, a score on that same marking.
 * Further tests follow the rule from the exam profiles through passRuleOf and, by way of --profil,
 * into markingCommand, whose status and text must agree with it.
 */
#include "correction/marking.h"
#include "correction/markingtext.h"
#include "correction/notercli.h"
#include "correction/passrule.h"
#include "ui/correction/profilerule.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using correction::PassRule;
using RuleKind = correction::PassRule::Kind;

// The table stores its values by meta type, so the enum needs one for addColumn and QFETCH. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(correction::PassRule::Kind)

namespace {

// A part of 20 characters copied with `errors` of them wrong.
QString copyWith(int errors)
{
    // E becomes T at the first places, one error each. The count must stay within the 20
    // characters.
    QString copy(20, u'E');
    for (int k = 0; k < errors; ++k)
        copy[k] = u'T';
    return copy;
}

} // namespace

// The folder outlives the single tests, so a file written under the same name replaces the one
// from the row before.
class TestPassRule : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString& name, const QString& text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        return path;
    }

private Q_SLOTS:
    // Each rule at its limit and one past it.
    void rules_data()
    {
        QTest::addColumn<RuleKind>("kind");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<int>("score");
        // A score of -1 means that the rule gives none.
        QTest::newRow("each part, 4 and 0") << RuleKind::EachPart << 4 << 4 << 0 << true << -1;
        QTest::newRow("each part, 5 and 0") << RuleKind::EachPart << 4 << 5 << 0 << false << -1;
        QTest::newRow("each part, 4 and 4") << RuleKind::EachPart << 4 << 4 << 4 << true << -1;
        QTest::newRow("each part, 0 allowed, 1") << RuleKind::EachPart << 0 << 0 << 1 << false << -1;
        QTest::newRow("total, 2 and 2") << RuleKind::Total << 4 << 2 << 2 << true << -1;
        // 3 and 2 would each pass alone under a limit of 4; their sum of 5 fails.
        QTest::newRow("total, 3 and 2") << RuleKind::Total << 4 << 3 << 2 << false << -1;
        QTest::newRow("ISED, 4") << RuleKind::IsedScore << 4 << 4 << 0 << true << 100;
        // Score and verdict are separate: 5 errors still give 100 but are over the limit of 4. The
        // next row spreads 6 errors over both parts to show that they are summed.
        QTest::newRow("ISED, 5") << RuleKind::IsedScore << 4 << 5 << 0 << false << 100;
        QTest::newRow("ISED, 6") << RuleKind::IsedScore << 4 << 3 << 3 << false << 99;
        QTest::newRow("ISED, 7") << RuleKind::IsedScore << 4 << 7 << 0 << false << 98;
        QTest::newRow("instructor, 2 and 2") << RuleKind::Instructor << 2 << 2 << 2 << true << -1;
        QTest::newRow("instructor, 3 and 0") << RuleKind::Instructor << 2 << 3 << 0 << false << -1;
    }

    void rules()
    {
        QFETCH(RuleKind, kind);
        QFETCH(int, limit);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, admitted);
        QFETCH(int, score);
        const QString sent(20, u'E');
        // markParts has already judged the parts by its default limit. applyRule must replace that
        // verdict and leave the error counts alone.
        Marking m = markParts({sent, sent}, {copyWith(first), copyWith(second)});
        correction::applyRule(m, PassRule{kind, limit});
        QCOMPARE(m.parts[0].errors, first);
        QCOMPARE(m.admitted, admitted);
        QCOMPARE(m.score, score);
        // Only these two rules judge each part by itself, so the verdict of a part is checked for
        // them alone.
        if (kind == RuleKind::EachPart || kind == RuleKind::Instructor)
            QCOMPARE(m.parts[1].admitted, second <= limit);
        const QString report = markingReport(m);
        QVERIFY2(report.contains(QStringLiteral("Résultat : %1 (").arg(verdictText(admitted))), qPrintable(report));
        // The last percent sign has no digit after it, so arg() leaves it as it is: a score of 99
        // looks for "note 99 %".
        if (score >= 0)
            QVERIFY2(report.contains(QStringLiteral("note %1 %").arg(score)), qPrintable(report));
    }

    void isedScore()
    {
        // The score is 100 up to 5 errors and loses a point for each one after that, so 6 give 99.
        // At 200 this would come to -95; the score stops at 0 instead.
        QCOMPARE(correction::isedScore(0), 100);
        QCOMPARE(correction::isedScore(6), 99);
        QCOMPARE(correction::isedScore(200), 0);
    }

    void ruleInWords()
    {
        QCOMPARE(correction::ruleInWords({RuleKind::EachPart, 4}),
                 QString("Admis avec au plus 4 erreurs dans chaque partie."));
        // A limit of 1 checks the singular "erreur" and the bound in brackets, which is the limit
        // plus one.
        QCOMPARE(correction::ruleInWords({RuleKind::Total, 1}),
                 QString("Admis avec au plus 1 erreur en tout, toutes parties comptées (moins de 2 erreurs)."));
        QVERIFY(correction::ruleInWords({RuleKind::IsedScore, 4}).contains("99 % pour 6"));
        QVERIFY(correction::ruleInWords({RuleKind::Instructor, 3}).contains("fixé par l'instructeur"));
    }

    // Each profile's rule reaches the marking as it was read.
    void profileRules()
    {
        for (const exercises::ExamProfile& p : exercises::builtInProfiles()) {
            const PassRule rule = passRuleOf(p.rule);
            // The kinds are compared as numbers, so both enums must keep the same order; a kind
            // inserted in only one of them fails here.
            QCOMPARE(int(rule.kind), int(p.rule.kind));
            QCOMPARE(rule.maxErrors, p.rule.maxErrors);
        }
    }

    void noterWithoutProfiles()
    {
        const QString sent = write("seul.txt", "ABC");
        QString out, err;
        QTextStream o(&out), e(&err);
        // The same file serves as text and copy, so nothing but the profile can be at fault. With
        // no lookup passed, any profile name must be refused with status 2.
        QCOMPARE(markingCommand({sent, sent, "--profil", "suisse-hb9aw"}, o, e), 2);
        e.flush();
        QVERIFY2(err.contains("aucun profil d'examen n'est connu"), qPrintable(err));
    }

    void unmarkableCopyStaysRefused()
    {
        // One character over the bound gives a marking with an error and no parts. Its total of 0
        // errors would satisfy the rule, so applyRule must not turn the refusal into a pass.
        Marking m = markCopy(QString(kMaxMarkedCharacters + 1, u'E'), "E");
        correction::applyRule(m, {RuleKind::Total, 4});
        QVERIFY(!m.admitted);
        QVERIFY(!m.error.isEmpty());
    }

    // --noter --profil: the profile's rule decides; --limite still sets the number.
    void noterWithProfile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("Swiss, 4") << QStringList{"--profil", "suisse-hb9aw"} << 4 << 0 << "Profil : Suisse, certificat CW (HB9AW)";
        QTest::newRow("Swiss, 5") << QStringList{"--profil", "suisse-hb9aw"} << 5 << 1 << "Ajourné";
        // The full name works as well as the short one, and case doesn't matter.
        QTest::newRow("by its name") << QStringList{"--profil", "SUISSE, CERTIFICAT CW (HB9AW)"} << 4 << 0 << "Admis";
        QTest::newRow("ISED, 6") << QStringList{"--profil", "canada-ised"} << 6 << 1 << "note 99 %";
        // 5 errors fail under the profile in the "Swiss, 5" row; here --limite puts 5 in place of
        // its number and the same copy passes.
        QTest::newRow("limit over the profile") << QStringList{"--profil", "suisse-hb9aw", "--limite", "5"} << 5 << 0
                                                << "au plus 5 erreurs";
        QTest::newRow("unknown") << QStringList{"--profil", "mars"} << 0 << 2 << "le profil « mars » est inconnu";
        QTest::newRow("no name") << QStringList{"--profil"} << 0 << 2 << "--profil attend le nom";
    }

    void noterWithProfile()
    {
        QFETCH(QStringList, options);
        QFETCH(int, errors);
        QFETCH(int, status);
        QFETCH(QString, says);
        const QString sent = write("envoye.txt", "CQ DE HB9ABC = UR RST 599 = NAME HANS = QTH SION");
        QString copy = "CQ DE HB9ABC = UR RST 599 = NAME HANS = QTH SION";
        // k counts the letters changed while at walks the text, so blanks, digits and signs are
        // passed over. With 4 errors "CQ DE" becomes "QX QQ". The text must hold at least that
        // many letters, or at would run past its end.
        for (int k = 0, at = 0; k < errors; ++at)
            if (copy[at].isLetter()) {
                // Q needs another replacement, since Q for Q would be no error.
                copy[at] = copy[at] == u'Q' ? u'X' : u'Q';
                ++k;
            }
        const QString copied = write("copie.txt", copy);
        QString out, err;
        QTextStream o(&out), e(&err);
        const int result = markingCommand(QStringList{sent, copied} + options, o, e,
                                          profileLookup(exercises::builtInProfiles()));
        o.flush();
        e.flush();
        QCOMPARE(result, status);
        // Results go to one stream and refusals to the other; joining them lets a single column
        // serve both kinds of row.
        QVERIFY2((out + err).contains(says), qPrintable(out + err));
    }
};

// Unlike the appless variant, this main creates a QCoreApplication before the tests run.
QTEST_GUILESS_MAIN(TestPassRule)
#include "tst_passrule.moc"
