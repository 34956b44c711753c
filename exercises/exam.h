#pragma once

#include "exercises/words.h"

#include <QString>

class RandomSource;

namespace exercises {

// The whole mock exam: the 36 groups of "Examen (30+6)", an empty line, then
// 23 unaccented words with a four-digit number and "," "?" "." at their
// places, ending with the full stop. The append mode plays no part: the exam
// always starts a new text. `words` is the default table, unfiltered and just refreshed. With no
// word to draw, nothing is composed: the result keeps `text` and says why.
WordsResult composeExam(const QString& text, const QString& reinforced, const QString& progression,
                        RandomSource& random, WordSource& words);

} // namespace exercises
