#pragma once

#include "correction/marking.h"

#include <QString>

// The pass rules of the exams, applied to a marking.
namespace correction {

struct PassRule
{
    enum class Kind {
        EachPart,   // at most maxErrors in each part
        Total,      // at most maxErrors in all the parts together
        IsedScore,  // as Total, with the Canadian score
        Instructor, // as EachPart, the number set by the instructor
    };
    Kind kind = Kind::EachPart;
    int maxErrors = defaultErrorLimit();
    bool operator==(const PassRule&) const = default;
};

// The score of the Canadian 5 words per minute qualification: 100 % up to 5
// errors, then 1 % less for each further error (99 % for 6), never below 0.
int isedScore(int errors);

// Decides each part and the whole by the rule; sets the marking's rule text
// (and its score for the Canadian rule). A marking that could not be made
// stays refused.
void applyRule(Marking& marking, const PassRule& rule);

// The rule in French words, as the exam window and the instructor's form show it.
QString ruleInWords(const PassRule& rule);

} // namespace correction
