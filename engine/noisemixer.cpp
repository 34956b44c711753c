#include "engine/noisemixer.h"

#include "engine/bandnoise.h"
#include "engine/wavfile.h"

#include <algorithm>
#include <cmath>

NoiseMixer::NoiseMixer(double toneAmplitude, double snrDb)
{
    const NoiseLoop& hiss = exerciseNoise();
    const double a = std::isnan(toneAmplitude) ? 0 : std::clamp(toneAmplitude, 0.0, 127.0);
    const double noiseRms = a / std::sqrt(2.0) * std::pow(10.0, -snrDb / 20);
    // A tone sample may sit one step beyond its amplitude (it is floored).
    // Below 126.5 every sum rounds to at most 126 steps from silence.
    const double worst = a + 1 + noiseRms * hiss.peak;
    const double fit = std::isfinite(worst) && worst > 126.5 ? 126.5 / worst : 1;
    const double toneGain = std::isfinite(noiseRms) ? fit : 0;
    const double noiseGain = std::isfinite(noiseRms) ? noiseRms * fit : 126.5 / hiss.peak;
    for (int s = 0; s < 256; ++s)
        m_tone[size_t(s)] = float(toneGain * (s - wav::kSilence));
    m_hiss.reserve(hiss.samples.size());
    for (const float h : hiss.samples)
        m_hiss.push_back(float(noiseGain * h));
}

void NoiseMixer::mix(char* samples, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        // Within ±126.5, so adding 128.5 and truncating rounds it.
        const float v = m_tone[uchar(samples[i])] + m_hiss[m_at];
        samples[i] = char(std::clamp(int(v + 128.5f), 1, 255));
        if (++m_at == m_hiss.size())
            m_at = 0;
    }
}
