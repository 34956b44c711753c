#pragma once

#include "engine/bandconditions.h"
#include "engine/bandnoise.h"
#include "engine/otherstations.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

class CodeTable;

namespace engine {

// The signal's fading: a level in 0..1 that follows slow random cycles, each
// from a peak down to a deep, narrow fade and up to the next peak.
class FadingEnvelope
{
public:
    FadingEnvelope(const Fading& fading, quint64 seed);
    // The level at sample i; i only ever grows between calls.
    double at(qint64 i);

private:
    void nextCycle();

    NoiseRandom m_rnd;
    double m_rate, m_depthDb;
    qint64 m_start = 0, m_length = 1;
    double m_fromPeak = 1, m_toPeak = 1, m_fade = 1;
};

// Static crashes: bursts of band-limited impulsive noise, each under 150 ms,
// at random moments (a Poisson process held 200 ms apart). Each is one of a
// bank of crashes made at the start, either way up: made afresh, crashes
// would cost more than the rest of the sound.
class CrashSource
{
public:
    // amplitude: a crash's peak in 8-bit steps.
    CrashSource(const StaticCrashes& crashes, double amplitude, quint64 seed);
    void addTo(MixSample* out, qint64 at, qsizetype n);

    static constexpr double kSpacingS = 0.2;
    static constexpr double kLongestS = 0.15;

private:
    void nextCrash();
    void pickCrash();
    std::vector<MixSample> makeCrash();

    NoiseRandom m_rnd;
    BandNoise m_band;
    double m_meanGapS, m_amplitude;
    std::array<std::vector<MixSample>, 32> m_bank;
    qint64 m_crashAt = 0;
    const std::vector<MixSample>* m_crash = nullptr;
    bool m_upsideDown = false;
};

// Puts the air between the keyed signal and the ear: the signal fades, the
// other stations and the crashes are added, and the whole is scaled so that
// it peaks no higher than the signal alone, never past full scale. The
// samples go through in order, in place.
class BandMixer
{
public:
    // volume: the signal's peak (0..127) as the synthesis keys it.
    BandMixer(const BandConditions& conditions, double volume, double signalHz,
              const CodeTable& table, quint64 seed);
    ~BandMixer();

    void mix(char* samples, qsizetype n);

    // What the signal is multiplied by, at most, so the mix fits.
    double signalScale() const { return m_scale; }

private:
    double m_scale = 1;
    std::unique_ptr<FadingEnvelope> m_fading;
    std::unique_ptr<CrashSource> m_crashes;
    std::vector<std::unique_ptr<OtherStationVoice>> m_stations;
    void mixPart(char* samples, qsizetype n);

    std::vector<MixSample> m_buffer;
    std::vector<MixSample> m_gain; // the signal's gain at each sample of a part
    qint64 m_at = 0;
    // The fading's level at both ends of the current step, scaled.
    qint64 m_fadeAt = -1, m_fadeTo = -1;
    float m_fadeNext = 0;
    std::array<MixSample, 128> m_stepGain{}; // the signal's gain over the current step
};

} // namespace engine
