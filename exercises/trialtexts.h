#pragma once

#include <QString>

class RandomSource;

namespace exercises {

// A plain-language text sent before an exam to get used to the tone: about
// two minutes at 12 words per minute, in the characters of the mock exam.
QString trialText(RandomSource& random);

} // namespace exercises
