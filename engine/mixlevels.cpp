/*
 * Finds one factor that scales all the volumes when the peaks add up beyond full scale.
 */
#include "engine/mixlevels.h"

#include <algorithm>
#include <cmath>

namespace mix {

namespace {
double unit(double v)
{
    // std::clamp alone would let NaN through.
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}
} // namespace

Gains gains(double exercisePeak, const std::array<double, 3>& levels)
{
    double sum = std::isnan(exercisePeak) ? 0 : std::clamp(exercisePeak, 0.0, kFullScale);
    for (const double l : levels)
        sum += unit(l) * kInterferencePeak;
    // Peak 127 and one level of 0.5 make 127 + 24 = 151: scale is 0.84 and that interference gets
    // 0.42.
    const double scale = sum > kFullScale ? kFullScale / sum : 1;
    Gains g;
    g.exercise = scale;
    for (size_t i = 0; i < levels.size(); ++i)
        g.interference[i] = scale * unit(levels[i]);
    return g;
}

} // namespace mix
