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

// 0.5 + 0.5 cos(2π phase) for a phase in [0, 1], from a table: the
// fading asks for it a million times an hour of sound.
double raisedCosine(double phase)
{
    constexpr int kSize = 1024;
    static const std::array<double, kSize + 1> table = [] {
        std::array<double, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i)
            t[size_t(i)] = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * i / kSize);
        return t;
    }();
    const double x = std::clamp(phase, 0.0, 1.0) * kSize;
    const int i = std::min(int(x), kSize - 1);
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * (x - i);
}

// The fading's level is worked out every this many samples and drawn
// straight in between: smooth at 2 Hz, and cheap.
constexpr qint64 kFadeStep = 128;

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
    const double c = raisedCosine(phase);
    return m_fade + (top - m_fade) * c;
}

// --- crashes -----------------------------------------------------------------

CrashSource::CrashSource(const StaticCrashes& crashes, double amplitude, quint64 seed)
    : m_rnd(seed), m_band(250, 2500),
      m_meanGapS(60 / std::clamp(crashes.perMinute, 1e-6, conditionlimits::kCrashesMax)),
      m_amplitude(amplitude)
{
    for (auto& crash : m_bank)
        crash = makeCrash();
    m_crashAt = std::llround(-std::log(1 - m_rnd.uniform()) * m_meanGapS * wav::kRate);
    pickCrash();
}

void CrashSource::pickCrash()
{
    m_crash = &m_bank[size_t(m_rnd.below(int(m_bank.size())))];
    m_upsideDown = m_rnd.uniform() < 0.5;
}

void CrashSource::nextCrash()
{
    // Onsets kSpacingS apart at least, m_meanGapS apart on average.
    const double wait = std::max(m_meanGapS - kSpacingS, 0.01);
    m_crashAt += std::llround((kSpacingS - std::log(1 - m_rnd.uniform()) * wait) * wav::kRate);
    pickCrash();
}

std::vector<MixSample> CrashSource::makeCrash()
{
    const qint64 n = std::llround(m_rnd.between(0.04, kLongestS) * wav::kRate);
    // A crash is a few cracks close together, each rising in a millisecond and
    // dying away in 5 to 30 ms.
    struct Crack
    {
        qint64 at;
        double fall, size, level;
    };
    Crack cracks[4];
    const int count = 1 + m_rnd.below(4);
    for (int k = 0; k < count; ++k) {
        const double at = m_rnd.between(0, 0.5) * double(n);
        const double decay = m_rnd.between(0.005, 0.03) * wav::kRate;
        cracks[k] = {qint64(at), std::exp(-1 / decay), m_rnd.between(0.3, 1), 1};
    }
    std::vector<double> crash(static_cast<size_t>(n));
    double peak = 0;
    const qint64 taper = std::min<qint64>(40, n / 4);
    for (qint64 i = 0; i < n; ++i) {
        double e = 0;
        for (int k = 0; k < count; ++k) {
            Crack& c = cracks[k];
            const qint64 t = i - c.at;
            if (t >= 0) {
                e += c.size * std::min(1.0, double(t) / 8) * c.level;
                c.level *= c.fall;
            }
        }
        if (n - i < taper)
            e *= double(n - i) / double(taper);
        const double v = e * m_band.next(m_rnd);
        crash[size_t(i)] = v;
        peak = std::max(peak, std::abs(v));
    }
    const double scale = peak > 0 ? m_amplitude / peak : 0;
    std::vector<MixSample> out(crash.size());
    for (size_t i = 0; i < crash.size(); ++i)
        out[i] = toMix(crash[i] * scale);
    return out;
}

void CrashSource::addTo(MixSample* out, qint64 at, qsizetype n)
{
    const qint64 end = at + n;
    while (m_crashAt < end) {
        const qint64 crashEnd = m_crashAt + qint64(m_crash->size());
        const qint64 from = std::max(at, m_crashAt), to = std::min(end, crashEnd);
        const MixSample* src = m_crash->data() + (from - m_crashAt);
        (m_upsideDown ? subtractMix : addMix)(out + (from - at), src, to - from);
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
    // The whole band peaks where the signal alone would: the volume stays the
    // loudness heard, and the mixes that add the interference files to the
    // exercise (mix::gains) can count on it.
    const double peak = std::min(a + 1, 126.5);
    m_scale = worst > peak ? peak / worst : 1;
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

namespace {

// The hot loops, built for the processor's widest vectors where it has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TAVELIN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVELIN_VECTOR_CLONES
#endif

// The signal's steps from silence times its gain, in mix units: a gain
// that goes straight from `from`, by `by` each sample (1 is 1).
TAVELIN_VECTOR_CLONES
void keyedSignal(MixSample* __restrict out, const uchar* __restrict in,
                 const MixSample* __restrict gain, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = MixSample((int(in[i]) - 128) * gain[i]);
}

TAVELIN_VECTOR_CLONES
void scaledSignal(MixSample* __restrict out, const uchar* __restrict in, MixSample gain,
                  qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = MixSample((int(in[i]) - 128) * gain);
}

// Back to bytes, rounded: within ±126.5 steps, never past full scale.
TAVELIN_VECTOR_CLONES
void toBytes(uchar* __restrict out, const MixSample* __restrict mix, qsizetype n)
{
    // In 16 bits, twice as many at a time: within ±126.5 steps the sum
    // with 128.5 steps lies in 1..32767, wrapping never.
    for (qsizetype i = 0; i < n; ++i) {
        const quint16 v = quint16(quint16(mix[i]) + quint16(128 * kMixOne + kMixOne / 2)) >> 7;
        out[i] = uchar(std::min<quint16>(std::max<quint16>(v, 1), 255));
    }
}

} // namespace

TAVELIN_VECTOR_CLONES
void addMix(MixSample* __restrict dst, const MixSample* __restrict src, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = MixSample(dst[i] + src[i]);
}

TAVELIN_VECTOR_CLONES
void subtractMix(MixSample* __restrict dst, const MixSample* __restrict src, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = MixSample(dst[i] - src[i]);
}

void BandMixer::mix(char* samples, qsizetype n)
{
    // A few thousand samples at a time, so that each pass over them stays in
    // the processor's nearest cache.
    constexpr qsizetype kPart = 4096;
    for (qsizetype at = 0; at < n; at += kPart)
        mixPart(samples + at, std::min(kPart, n - at));
}

void BandMixer::mixPart(char* samples, qsizetype n)
{
    m_buffer.resize(size_t(n));
    MixSample* v = m_buffer.data();
    const uchar* in = reinterpret_cast<const uchar*>(samples);
    const float scale = float(m_scale);
    if (m_fading) {
        // The level at each multiple of kFadeStep, drawn straight between.
        m_gain.resize(size_t(n));
        qsizetype i = 0;
        while (i < n) {
            const qint64 k = m_at + i;
            const qint64 base = k - k % kFadeStep;
            // Each step's two ends are asked once, in order, however the
            // samples come: the envelope only goes forward.
            if (base != m_fadeAt) {
                const float g0 =
                    base == m_fadeTo ? m_fadeNext : float(m_fading->at(base)) * scale;
                m_fadeAt = base;
                m_fadeTo = base + kFadeStep;
                m_fadeNext = float(m_fading->at(m_fadeTo)) * scale;
                // The gain holds for 16 samples at a time, finer than its own
                // steps of 1/128.
                constexpr int kGroup = 16;
                static_assert(std::tuple_size_v<decltype(m_stepGain)> == kFadeStep);
                const float by = (m_fadeNext - g0) / kFadeStep;
                for (int g = 0; g < kFadeStep / kGroup; ++g)
                    std::fill_n(m_stepGain.data() + g * kGroup, kGroup,
                                MixSample(int((g0 + by * float(g * kGroup + kGroup / 2)) * kMixOne +
                                              0.5f)));
            }
            const int len = int(std::min<qint64>(n - i, base + kFadeStep - k));
            std::copy_n(m_stepGain.data() + (k - base), len, m_gain.data() + i);
            i += len;
        }
        keyedSignal(v, in, m_gain.data(), int(n));
    } else {
        scaledSignal(v, in, MixSample(std::lround(m_scale * kMixOne)), n);
    }
    for (const auto& s : m_stations)
        s->addTo(v, m_at, n);
    if (m_crashes)
        m_crashes->addTo(v, m_at, n);
    toBytes(reinterpret_cast<uchar*>(samples), v, n);
    m_at += n;
}

} // namespace engine
