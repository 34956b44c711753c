#include "correction/replay.h"

#include "engine/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

CorrectionStep correctionStep(const QString& text, int start, int length)
{
    CorrectionStep s;
    const int size = int(text.size());
    s.length = std::max(0, std::min(length + 1, size - start));
    const int at = start + s.length - 1;
    if (s.length > 0 && at >= 0 && at < size)
        s.c = text[at];
    return s;
}

bool correctionDone(int start, int length, int span, int textLength)
{
    return length == span || start + length >= textLength;
}

int correctionDelay(const QString& text)
{
    const double ms = std::nearbyint(readNumber(text)); // the default rounding: halves to even
    // A negative delay is no delay at all; one beyond the timer's range is its longest.
    if (!(ms > 0))
        return 0;
    if (ms >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(ms);
}
