#include "engine/handsending.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// A normal draw from a table of its quantiles, one random word each: a
// six-hour text draws millions of them, twice.
double gaussian(NoiseRandom& rnd)
{
    constexpr int kBits = 12;
    static const std::array<double, 1 << kBits> quantiles = [] {
        std::array<double, 1 << kBits> q{};
        // The inverse of the normal distribution by bisection on erfc.
        for (size_t i = 0; i < q.size(); ++i) {
            const double p = (double(i) + 0.5) / double(q.size());
            double lo = -6, hi = 6;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
            }
            q[i] = (lo + hi) / 2;
        }
        return q;
    }();
    return quantiles[size_t(rnd.uniform() * double(quantiles.size()))];
}

} // namespace

HandSending::HandSending(const Sending& s, const BlockLengths& n, quint64 seed) : m_rnd(seed)
{
    const double jitter = std::clamp(s.jitterPercent, 0.0, conditionlimits::kJitterMax) / 100;
    const double m =
        std::clamp(s.markSpaceRatio, conditionlimits::kMarkSpaceMin, conditionlimits::kMarkSpaceMax);
    const double ratio =
        std::clamp(s.dashDotRatio, conditionlimits::kDashDotMin, conditionlimits::kDashDotMax);
    // A dot and the gap after it keep their sum; their ratio becomes m.
    const double mark = 2 * m / (1 + m), space = 2 / (1 + m);
    Draw& dot = m_draw[size_t(MorseElement::Dot)];
    Draw& dash = m_draw[size_t(MorseElement::Dash)];
    Draw& sign = m_draw[size_t(MorseElement::SignGap)];
    Draw& letter = m_draw[size_t(MorseElement::LetterGap)];
    Draw& word = m_draw[size_t(MorseElement::WordGap)];
    dot = {double(n.dot) * mark, jitter};
    dash = {double(n.dash) * mark * ratio / 3, jitter};
    sign = {double(n.signGap) * space, jitter};
    letter = {double(n.letterGap), jitter};
    word = {double(n.wordGap), jitter};
    switch (s.style) {
    case KeyStyle::Keyer:
        break;
    case KeyStyle::StraightKey:
        // A hand on a straight key: heavy dots, uneven everywhere, most of all
        // between letters and words.
        dot.length *= 1.1;
        for (Draw& d : m_draw)
            d.spread *= 1.5;
        letter.spread *= 2;
        word.spread *= 2;
        break;
    case KeyStyle::Bug:
        // The bug's pendulum makes short, even dots; the hand makes the dashes.
        dot.length *= 0.8;
        dot.spread *= 0.2;
        dash.length *= 1.25;
        break;
    }
}

qint64 HandSending::next(MorseElement e)
{
    const Draw& d = m_draw[size_t(e)];
    if (d.length <= 0)
        return 0;
    double n = d.length;
    if (d.spread > 0)
        n *= 1 + d.spread * std::clamp(gaussian(m_rnd), -2.5, 2.5);
    return std::llround(std::max(n, 0.2 * d.length));
}

const QByteArray& ToneCache::tone(qint64 n)
{
    if (n < kDirect) {
        if (qint64(m_short.size()) <= n)
            m_short.resize(size_t(n) + 1);
        QByteArray& t = m_short[size_t(n)];
        if (t.isNull())
            t = m_master.tone(n);
        return t;
    }
    auto it = m_tones.find(n);
    if (it == m_tones.end())
        it = m_tones.insert(n, m_master.tone(n));
    return *it;
}

} // namespace engine
