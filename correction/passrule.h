#pragma once

#include "correction/marking.h"
#include "exercises/examprofile.h"

#include <QString>

// The pass rules of the exam profiles, applied to a marking.
namespace correction {

// The score of the Canadian 5 words per minute qualification: 100 % up to 5
// errors, then 1 % less for each further error (99 % for 6), never below 0.
int isedScore(int errors);

// Decides each part and the whole by the rule; sets the marking's rule text
// (and its score for the Canadian rule). A marking that could not be made
// stays refused.
void applyRule(Marking& marking, const exercises::ErrorRule& rule);

// The rule in French words, as the exam window and the instructor's form show it.
QString ruleInWords(const exercises::ErrorRule& rule);

} // namespace correction
