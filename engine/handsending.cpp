#include "engine/handsending.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

double gaussian(NoiseRandom& rnd)
{
    const double u = 1 - rnd.uniform(); // (0, 1]
    const double v = rnd.uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979323846 * v);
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
    auto it = m_tones.find(n);
    if (it == m_tones.end())
        it = m_tones.insert(n, toneBlock(n, m_volume, m_frequency, m_edgeMs, m_chirpHz));
    return *it;
}

} // namespace engine
