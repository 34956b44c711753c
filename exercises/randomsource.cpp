#include "exercises/randomsource.h"

#include <cmath>
#include <utility>

namespace {
// A full-period 24-bit linear congruential generator: a ≡ 1 (mod 4), c odd.
constexpr quint32 kMultiplier = 1140671485u;
constexpr quint32 kIncrement = 12820163u;
constexpr quint32 kMask = 0xFFFFFFu;
constexpr quint32 kStart = 327680u;
constexpr float kScale = 1.0f / 16777216.0f;
} // namespace

RandomSource::RandomSource() : m_state(kStart)
{
}

RandomSource::RandomSource(std::vector<float> sequence)
    : m_state(kStart), m_sequence(std::move(sequence))
{
}

float RandomSource::next()
{
    ++m_drawn;
    if (!m_sequence.empty()) {
        const float r = m_sequence[m_index];
        m_index = (m_index + 1) % m_sequence.size();
        return r;
    }
    m_state = (m_state * kMultiplier + kIncrement) & kMask;
    // 24 bits fit a float's mantissa exactly, so r < 1 always.
    return static_cast<float>(m_state) * kScale;
}

double RandomSource::floorTimes(double n)
{
    const double r = next();
    double v = std::floor(r * n);
    // r < 1 keeps v below n in exact arithmetic; guard the rounding anyway.
    if (n > 0 && v >= n)
        v = std::ceil(n) - 1;
    return v;
}

int RandomSource::choose(int n)
{
    return static_cast<int>(floorTimes(n));
}

RandomSource& programRandom()
{
    static RandomSource source;
    return source;
}
