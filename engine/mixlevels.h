#pragma once

#include <array>

// The exercise and the three interference sounds play on separate devices and
// the sound server adds them up. These are the device volumes that keep the
// sum below full scale.
namespace mix {

// The peak of each shipped interference file, in 8-bit steps from silence:
// their generator scales every file to it.
inline constexpr double kInterferencePeak = 48;

// The largest step from silence of any sound: 127 (samples 1..255).
inline constexpr double kFullScale = 127;

// Linear volumes, 0..1, for WaveDevice::setVolume.
struct Gains
{
    double exercise = 1;
    std::array<double, 3> interference{};
};

// exercisePeak: the largest step from silence of the exercise sound (its
// volume, or kFullScale when noise is mixed in). levels: each interference's
// level, 0..1 (a level of 100 % is 1), 0 for one that does not play.
// While the sum of the peaks fits, every sound plays as it is, each
// interference at its level; beyond, all are scaled down together, so the
// balance the learner chose is kept and the sum peaks at kFullScale.
Gains gains(double exercisePeak, const std::array<double, 3>& levels);

} // namespace mix
