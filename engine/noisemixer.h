#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

// Mixes the exercise hiss into 8-bit samples at a signal-to-noise ratio: the
// tone's RMS while keyed (its amplitude / √2) over the hiss's RMS in its band.
// When tone and hiss together would pass the byte, both are scaled down by
// the same factor, so the ratio holds and no sample clips.
class NoiseMixer
{
public:
    NoiseMixer(double toneAmplitude, double snrDb);
    // The samples of a sound, in order: the hiss goes on from the last call.
    void mix(char* samples, qsizetype n);

private:
    std::array<float, 256> m_tone{}; // each sample's tone part, scaled
    std::vector<float> m_hiss;       // the hiss loop, scaled
    size_t m_at = 0;
};
