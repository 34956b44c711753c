#pragma once

#include "engine/bandconditions.h"
#include "engine/bandnoise.h"
#include "engine/synthesis.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace engine {

// A chirping transmitter starts each tone chirpHz high and settles back to
// its frequency with this time constant.
inline constexpr double kChirpSettleMs = 15;

// The length of each element as an imperfect sender keys it: the weight
// moves time from the gaps inside a letter to the tones (or back) and
// stretches the dashes, the style changes dots and dashes, and every element
// and gap is drawn with a spread around its length. The draws follow the
// seed, so two senders with the same seed key the same text alike.
class HandSending
{
public:
    HandSending(const Sending& sending, const BlockLengths& lengths, quint64 seed);
    // The samples of the next element of the text.
    qint64 next(MorseElement e);

private:
    struct Draw
    {
        double length = 0; // samples, before the spread
        double spread = 0; // the standard deviation, a fraction of the length
    };
    Draw m_draw[5];
    NoiseRandom m_rnd;
};

// The tones of a sender whose tone lengths vary: each length is made once
// from a master tone, and copied afterwards.
class ToneCache
{
public:
    ToneCache(double volume, double frequency, double edgeMs, double chirpHz)
        : m_master(volume, frequency, edgeMs, chirpHz)
    {
    }
    const QByteArray& tone(qint64 n);

private:
    // Tones shorter than this (2 s) are found by their length at once.
    static constexpr qint64 kDirect = 16000;
    TonePrefix m_master;
    std::vector<QByteArray> m_short;
    QHash<qint64, QByteArray> m_tones;
};

} // namespace engine
