#pragma once

#include "exercises/examprofile.h"
#include "exercises/words.h"

#include <QString>
#include <QStringList>

class RandomSource;

namespace exercises {

// The whole mock exam: the 36 groups of "Examen (30+6)", an empty line, then
// 23 unaccented words with a four-digit number and "," "?" "." at their
// places, ending with the full stop. The append mode plays no part: the exam
// always starts a new text. `words` is the default table, unfiltered and just refreshed. With no
// word to draw, nothing is composed: the result keeps `text` and says why.
WordsResult composeExam(const QString& text, const QString& reinforced, const QString& progression,
                        RandomSource& random, WordSource& words);

// True when a profile sends exactly "Examen Blanc": its groups, then its words.
bool sendsMockExam(const ExamProfile& profile);

// One part's text as a profile describes it, at `wpm` words per minute
// (the effective speed when the characters are spaced). The groups are
// those of "Examen (30+6)" for 36 groups, otherwise five characters drawn
// from the profile's set; the words part is that of "Examen Blanc" (it
// needs `words`, empty then with the reason in `error`).
struct PartText
{
    QString text;
    QString error;
};
PartText composePart(const ProfilePart& part, const ExamProfile& profile, double wpm,
                     const QString& reinforced, const QString& progression, RandomSource& random,
                     WordSource* words);

// The trial text of a profile: plain text of its trial length in its set.
QString profileTrialText(const ExamProfile& profile, double wpm, RandomSource& random);

} // namespace exercises
