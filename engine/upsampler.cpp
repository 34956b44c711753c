/*
 * Splits one 145-tap low-pass into six phases and runs each over the same recent inputs, giving
 * six outputs per input. push keeps 24 inputs between calls, so block sizes do not affect the
 * result. Call finish once, after the last push.
 */
#include "engine/upsampler.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kTaps = 6 * 24 + 1;
constexpr int kCentre = (kTaps - 1) / 2; // 12 input samples
constexpr double kCutoff = 3700.0 / 48000.0;
constexpr double kKaiserBeta = 8.6; // about 86 dB against the images

double sinc(double x)
{
    return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

} // namespace

Upsampler6::Upsampler6() : m_work(kTapsPerPhase - 1, 0.0f), m_toSkip(kCentre)
{
    const double norm = std::cyl_bessel_i(0.0, kKaiserBeta);
    for (int n = 0; n < kTaps; ++n) {
        const double r = 2.0 * n / (kTaps - 1) - 1.0;
        const double window = std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1 - r * r)) / norm;
        // The factor kFactor makes up for the level lost by spreading one input over six outputs.
        const double tap = kFactor * 2 * kCutoff * sinc(2 * kCutoff * (n - kCentre)) * window;
        // Tap 13 goes to phase 1, place 2. Phase 0 uses 25 taps; the others have 24 and a final
        // zero.
        m_phases[size_t(n % kFactor)][size_t(n / kFactor)] = float(tap);
    }
}

void Upsampler6::push(const float* samples, size_t count, std::vector<float>& out)
{
    constexpr size_t history = kTapsPerPhase - 1;
    m_work.insert(m_work.end(), samples, samples + count);
    out.reserve(out.size() + count * kFactor);
    for (size_t j = history; j < m_work.size(); ++j) {
        const float* newest = &m_work[j];
        for (int p = 0; p < kFactor; ++p) {
            const auto& taps = m_phases[size_t(p)];
            float acc = 0;
            for (int i = 0; i < kTapsPerPhase; ++i)
                acc += taps[size_t(i)] * newest[-i];
            if (m_toSkip > 0)
                --m_toSkip;
            else
                out.push_back(acc);
        }
    }
    m_work.erase(m_work.begin(), m_work.end() - history);
}

void Upsampler6::finish(std::vector<float>& out)
{
    // Twelve zero inputs push out 72 samples, as many as m_toSkip dropped at the start.
    const std::vector<float> tail(kCentre / kFactor, 0.0f);
    push(tail.data(), tail.size(), out);
}
