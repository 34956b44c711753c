/*
 * Builds the trial text from the first built-in profile, at the first speed that profile lists.
 */
#include "exercises/trialtexts.h"

#include "exercises/exam.h"
#include "exercises/examprofile.h"

namespace exercises {

QString trialText(RandomSource& random)
{
    const ExamProfile& mockExam = builtInProfiles().first();
    return profileTrialText(mockExam, mockExam.speeds.first().wpm, random);
}

} // namespace exercises
