/*
 * Turns the error rule of an exam profile into the rule type used by the marking, and wraps a list
 * of profiles in a function that finds one by name and returns its name with the converted rule.
 */
#pragma once

#include "correction/notercli.h"
#include "correction/passrule.h"
#include "exercises/examprofile.h"

#include <QStringList>

// Where the exam profiles meet the marking: a profile's rule as the marking
// applies it, and --noter's lookup of a profile by name.

inline correction::PassRule passRuleOf(const exercises::ErrorRule& rule)
{
    using Kind = correction::PassRule::Kind;
    switch (rule.kind) {
    case exercises::RuleKind::EachPart: return {Kind::EachPart, rule.maxErrors};
    case exercises::RuleKind::Total: return {Kind::Total, rule.maxErrors};
    case exercises::RuleKind::IsedScore: return {Kind::IsedScore, rule.maxErrors};
    case exercises::RuleKind::Instructor: return {Kind::Instructor, rule.maxErrors};
    }
    // Reached when `kind` holds a value outside the four cases above; such a rule is marked per
    // part.
    return {Kind::EachPart, rule.maxErrors};
}

inline ProfileLookup profileLookup(QList<exercises::ExamProfile> profiles)
{
    return [profiles](const QString& name, QString* why) -> std::optional<NamedRule> {
        if (const exercises::ExamProfile* p = exercises::findProfile(profiles, name))
            return NamedRule{p->name, passRuleOf(p->rule)};
        // On failure `why` is written without a null check, so the caller must pass a valid
        // string.
        QStringList known;
        for (const exercises::ExamProfile& p : profiles)
            known << p.id;
        *why = QStringLiteral("le profil « %1 » est inconnu. Profils : %2.").arg(name, known.join(QStringLiteral(", ")));
        return std::nullopt;
    };
}
