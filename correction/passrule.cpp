/*
 * Decides a marking by an exam's rule once its errors are counted. applyRule replaces the limit
 * and the verdicts the marking came with, and sets the rule text that markingReport prints.
 * ruleInWords states the same kinds without a marking, so a change to one switch must be matched
 * in the other.
 */
#include "correction/passrule.h"

#include "correction/markingtext.h"

#include <algorithm>

namespace correction {

using Kind = PassRule::Kind;

int isedScore(int errors)
{
    // Fewer than 5 errors would exceed 100 and are cut to it; from 105 errors on the score stays
    // 0.
    return std::clamp(105 - errors, 0, 100);
}

void applyRule(Marking& marking, const PassRule& rule)
{
    marking.errorLimit = rule.maxErrors;
    // A refused marking has no parts, so its total of 0 would otherwise pass.
    if (!marking.error.isEmpty()) {
        marking.admitted = false;
        return;
    }
    int total = 0;
    for (const MarkedPart& part : marking.parts)
        total += part.errors;
    switch (rule.kind) {
    case Kind::EachPart:
    case Kind::Instructor:
        // Reset first, because the marking may arrive refused under another limit and the loop can
        // only turn this to false.
        marking.admitted = true;
        for (MarkedPart& part : marking.parts) {
            part.admitted = part.errors <= rule.maxErrors;
            marking.admitted = marking.admitted && part.admitted;
        }
        marking.rule = rule.kind == Kind::EachPart
                           ? QStringLiteral("au plus %1 par partie").arg(errorCountText(rule.maxErrors))
                           : QStringLiteral("au plus %1 par partie, fixé par l'instructeur")
                                 .arg(errorCountText(rule.maxErrors));
        break;
    case Kind::Total:
    case Kind::IsedScore:
        marking.admitted = total <= rule.maxErrors;
        // A part is not judged alone: it shares the whole's verdict.
        for (MarkedPart& part : marking.parts)
            part.admitted = marking.admitted;
        marking.rule = QStringLiteral("%1 en tout, au plus %2").arg(errorCountText(total),
                                                                     errorCountText(rule.maxErrors));
        if (rule.kind == Kind::IsedScore) {
            // The score does not decide the verdict, which comes from maxErrors above: with at
            // most 5 allowed, 7 errors are refused and still score 98.
            marking.score = isedScore(total);
            marking.rule += QStringLiteral(" ; note %1 %").arg(marking.score);
        }
        break;
    }
}

QString ruleInWords(const PassRule& rule)
{
    const QString limit = errorCountText(rule.maxErrors);
    switch (rule.kind) {
    case Kind::EachPart:
        return QStringLiteral("Admis avec au plus %1 dans chaque partie.").arg(limit);
    case Kind::Total:
        // Both figures state one bound: a limit of 4 reads as at most 4 and fewer than 5.
        return QStringLiteral("Admis avec au plus %1 en tout, toutes parties comptées "
                              "(moins de %2).")
            .arg(limit, errorCountText(rule.maxErrors + 1));
    case Kind::IsedScore:
        return QStringLiteral("Admis avec au plus %1 en tout (moins de %2) ; la note est de 100 % "
                              "jusqu'à 5 erreurs, puis de 1 % de moins par erreur (99 % pour 6).")
            .arg(limit, errorCountText(rule.maxErrors + 1));
    case Kind::Instructor:
        return QStringLiteral("Admis avec au plus %1 dans chaque partie ; ce nombre est fixé par "
                              "l'instructeur.")
            .arg(limit);
    }
    // Each kind returns above, so this is reached only by a value outside the enum.
    return {};
}

} // namespace correction
