#include "engine/bandmixer.h"

#include "engine/wavfile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

double fromDb(double db)
{
    return std::pow(10.0, db / 20);
}

// Seeds of the parts of one set, apart from each other.
quint64 partSeed(quint64 seed, int part)
{
    return seed * 1000003u + quint64(part) * 7919u;
}

// The fading's level is worked out every this many samples and drawn
// straight in between: smooth at 2 Hz, and cheap.
constexpr qint64 kFadeStep = 16;

} // namespace

// --- fading ------------------------------------------------------------------

FadingEnvelope::FadingEnvelope(const Fading& fading, quint64 seed)
    : m_rnd(seed), m_rate(std::clamp(fading.rateHz, conditionlimits::kRateMin,
                                     conditionlimits::kRateMax)),
      m_depthDb(std::clamp(fading.depthDb, 0.0, conditionlimits::kDepthMax))
{
    m_toPeak = fromDb(-0.1 * m_depthDb * m_rnd.uniform());
    m_length = 0;
    nextCycle();
}

void FadingEnvelope::nextCycle()
{
    m_start += m_length;
    m_fromPeak = m_toPeak;
    // The peaks lie within a tenth of the depth of full level, the fades in
    // its last fifth: the depth is the distance from one to the other.
    m_toPeak = fromDb(-0.1 * m_depthDb * m_rnd.uniform());
    m_fade = fromDb(-m_depthDb * (0.8 + 0.2 * m_rnd.uniform()));
    m_length = std::max<qint64>(1, std::llround((0.6 + 0.8 * m_rnd.uniform()) / m_rate * wav::kRate));
}

double FadingEnvelope::at(qint64 i)
{
    while (i >= m_start + m_length)
        nextCycle();
    const double phase = double(i - m_start) / double(m_length);
    const double top = m_fromPeak + (m_toPeak - m_fromPeak) * phase;
    // Linear in amplitude, the fade is narrow on a scale of decibels.
    const double c = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * phase);
    return m_fade + (top - m_fade) * c;
}

// --- crashes -----------------------------------------------------------------

CrashSource::CrashSource(const StaticCrashes& crashes, double amplitude, quint64 seed)
    : m_rnd(seed), m_band(250, 2500),
      m_meanGapS(60 / std::clamp(crashes.perMinute, 1e-6, conditionlimits::kCrashesMax)),
      m_amplitude(amplitude)
{
    m_crashAt = std::llround(-std::log(1 - m_rnd.uniform()) * m_meanGapS * wav::kRate);
    makeCrash();
}

void CrashSource::nextCrash()
{
    // Onsets kSpacingS apart at least, m_meanGapS apart on average.
    const double wait = std::max(m_meanGapS - kSpacingS, 0.01);
    m_crashAt += std::llround((kSpacingS - std::log(1 - m_rnd.uniform()) * wait) * wav::kRate);
    makeCrash();
}

void CrashSource::makeCrash()
{
    const qint64 n = std::llround(m_rnd.between(0.04, kLongestS) * wav::kRate);
    // A crash is a few cracks close together, each rising in a millisecond and
    // dying away in 5 to 30 ms.
    struct Crack
    {
        double at, decay, size;
    };
    Crack cracks[4];
    const int count = 1 + m_rnd.below(4);
    for (int k = 0; k < count; ++k)
        cracks[k] = {m_rnd.between(0, 0.5) * double(n), m_rnd.between(0.005, 0.03) * wav::kRate,
                     m_rnd.between(0.3, 1)};
    m_crash.assign(size_t(n), 0);
    double peak = 0;
    const qint64 taper = std::min<qint64>(40, n / 4);
    for (qint64 i = 0; i < n; ++i) {
        double e = 0;
        for (int k = 0; k < count; ++k) {
            const double t = double(i) - cracks[k].at;
            if (t >= 0)
                e += cracks[k].size * std::min(1.0, t / 8) * std::exp(-t / cracks[k].decay);
        }
        if (n - i < taper)
            e *= double(n - i) / double(taper);
        const double v = e * m_band.next(m_rnd);
        m_crash[size_t(i)] = float(v);
        peak = std::max(peak, std::abs(v));
    }
    const double scale = peak > 0 ? m_amplitude / peak : 0;
    for (float& v : m_crash)
        v = float(v * scale);
}

void CrashSource::addTo(float* out, qint64 at, qsizetype n)
{
    const qint64 end = at + n;
    while (m_crashAt < end) {
        const qint64 crashEnd = m_crashAt + qint64(m_crash.size());
        const qint64 from = std::max(at, m_crashAt), to = std::min(end, crashEnd);
        for (qint64 i = from; i < to; ++i)
            out[i - at] += m_crash[size_t(i - m_crashAt)];
        if (crashEnd > end)
            return;
        nextCrash();
    }
}

// --- the mix -----------------------------------------------------------------

BandMixer::BandMixer(const BandConditions& c, double volume, double signalHz,
                     const CodeTable& table, quint64 seed)
{
    const double a = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 127.0);
    // A keyed sample may lie one step beyond the volume (it is floored).
    double worst = a + 1;
    for (int i = 0; i < c.stationsOn(); ++i)
        worst += c.stations[size_t(i)].level * a;
    if (c.crashesOn())
        worst += c.crashes.level * a;
    m_scale = worst > 126.5 ? 126.5 / worst : 1;
    for (int s = 0; s < 256; ++s)
        m_step[size_t(s)] = float(m_scale * (s - wav::kSilence));
    if (c.fadingOn())
        m_fading = std::make_unique<FadingEnvelope>(c.fading, partSeed(seed, 1));
    if (c.crashesOn())
        m_crashes = std::make_unique<CrashSource>(c.crashes, c.crashes.level * a * m_scale,
                                                  partSeed(seed, 2));
    for (int i = 0; i < c.stationsOn(); ++i) {
        const OtherStation& s = c.stations[size_t(i)];
        if (s.level > 0)
            m_stations.push_back(std::make_unique<OtherStationVoice>(
                s, stationFrequency(signalHz, s.offsetHz), s.level * a * m_scale, table,
                partSeed(seed, 10 + i)));
    }
}

BandMixer::~BandMixer() = default;

void BandMixer::mix(char* samples, qsizetype n)
{
    m_buffer.resize(size_t(n));
    float* v = m_buffer.data();
    if (m_fading) {
        // The level at each multiple of kFadeStep, drawn straight between.
        qint64 i = 0;
        while (i < n) {
            const qint64 k = m_at + i;
            const qint64 base = k - k % kFadeStep;
            const double g0 = m_fading->at(base), g1 = m_fading->at(base + kFadeStep);
            const qint64 stop = std::min<qint64>(n, base + kFadeStep - m_at);
            for (; i < stop; ++i) {
                const double w = double(m_at + i - base) / kFadeStep;
                v[i] = float(m_step[uchar(samples[i])] * (g0 + (g1 - g0) * w));
            }
        }
    } else {
        for (qsizetype i = 0; i < n; ++i)
            v[i] = m_step[uchar(samples[i])];
    }
    for (const auto& s : m_stations)
        s->addTo(v, m_at, n);
    if (m_crashes)
        m_crashes->addTo(v, m_at, n);
    // Within ±126.5, so adding 128.5 and truncating rounds it.
    for (qsizetype i = 0; i < n; ++i)
        samples[i] = char(std::clamp(int(v[i] + 128.5f), 1, 255));
    m_at += n;
}

} // namespace engine
