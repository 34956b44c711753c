#pragma once

#include <QtGlobal>

#include <cmath>

namespace engine {

// The band's mix is summed in 16-bit integers, 128 to a step of the 8-bit
// sound: every part is scaled so that the sum stays within ±126.5 steps, and
// 16-bit sums go eight or sixteen at a time through the processor. kMixOne
// is 1 << 7.
using MixSample = qint16;
inline constexpr int kMixOne = 128;

inline MixSample toMix(double steps)
{
    return MixSample(std::lround(steps * kMixOne));
}

// dst[i] += src[i] for n samples.
void addMix(MixSample* dst, const MixSample* src, qsizetype n);
// dst[i] -= src[i]: a crash turned the other way up.
void subtractMix(MixSample* dst, const MixSample* src, qsizetype n);

} // namespace engine
