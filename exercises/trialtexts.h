#pragma once

#include <QString>

class RandomSource;

namespace exercises {

// One of the plain-language texts sent before an exam to get used to the
// tone, about 120 characters (two minutes at 12 words per minute), without
// accents as the exam's own text.
QString trialText(RandomSource& random);

} // namespace exercises
