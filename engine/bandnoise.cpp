#include "engine/bandnoise.h"

#include "engine/wavfile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
} // namespace

BandNoise::BandNoise(double lowHz, double highHz)
    : m_a(std::exp(-kTwoPi * highHz / wav::kRate)), m_h(std::exp(-kTwoPi * lowHz / wav::kRate))
{
    NoiseRandom probe(1);
    double sum = 0;
    const int n = 4 * wav::kRate;
    for (int i = 0; i < n; ++i) {
        const double v = next(probe);
        sum += v * v;
    }
    m_scale = 1 / std::sqrt(sum / n);
    m_low = m_slow = 0;
}

double BandNoise::filter(double white)
{
    m_low = (1 - m_a) * white + m_a * m_low;
    m_slow = (1 - m_h) * m_low + m_h * m_slow;
    return (m_low - m_slow) * m_scale;
}

double BandNoise::next(NoiseRandom& rnd)
{
    return filter(rnd.noise());
}

const NoiseLoop& exerciseNoise()
{
    static const NoiseLoop loop = [] {
        constexpr size_t n = size_t(1) << 16;
        NoiseRandom rnd(1871);
        std::vector<double> white(n);
        for (double& w : white)
            w = rnd.noise();
        // The filters run over the loop twice and the second pass is kept:
        // it starts from the state the end of the loop leaves, so the loop
        // joins itself without a click.
        BandNoise band(300, 2700);
        for (const double w : white)
            band.filter(w);
        NoiseLoop l;
        l.samples.resize(n);
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const double v = band.filter(white[i]);
            l.samples[i] = float(v);
            sum += v * v;
        }
        const double scale = 1 / std::sqrt(sum / double(n));
        for (float& s : l.samples) {
            s = float(s * scale);
            l.peak = std::max(l.peak, double(std::abs(s)));
        }
        return l;
    }();
    return loop;
}
