#pragma once

#include <QtGlobal>

#include <vector>

// A small deterministic generator (xorshift), so that every build of a noisy
// sound, and of the shipped interference files, gives the same samples.
class NoiseRandom
{
public:
    explicit NoiseRandom(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double uniform() // [0, 1)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return double(m_state >> 11) / double(1ull << 53);
    }
    double between(double a, double b) { return a + (b - a) * uniform(); }
    int below(int n) { return int(uniform() * n); }
    double noise() { return uniform() * 2 - 1; }

private:
    quint64 m_state;
};

// A band of noise at 8000 samples per second: white noise low-passed at
// highHz, less its part below lowHz (two one-pole filters), of unit RMS.
class BandNoise
{
public:
    BandNoise(double lowHz, double highHz);
    double next(NoiseRandom& rnd);
    // The next sample from a given white sample in -1..1.
    double filter(double white);

private:
    double m_a, m_h, m_scale = 1, m_low = 0, m_slow = 0;
};

// The hiss mixed into an exercise: 300 to 2700 Hz, unit RMS, a loop of
// 2^16 samples (about 8 s) that repeats without a seam.
struct NoiseLoop
{
    std::vector<float> samples;
    double peak = 0; // the largest |sample|
};
const NoiseLoop& exerciseNoise();
