/*
 * Copies the user's settings into the plain structures that the timing, the synthesis and the
 * mixer take, so that none of them needs to read Settings. The timing controls stay texts here;
 * the sound request takes a timing already computed from them or elsewhere.
 */
#include "engine/soundrequest.h"

#include "engine/bandconditions.h"
#include "engine/settings.h"

#include <algorithm>

TimingInputs timingInputs(const Settings& s)
{
    TimingInputs in;
    in.vitesse = s.text(Setting::Speed);
    in.mot = s.referenceWord();
    in.ct = s.text(Setting::DashDots);
    in.cs = s.text(Setting::SignGapDots);
    in.cl = s.text(Setting::LetterGapDots);
    in.cm = s.text(Setting::WordGapDots);
    return in;
}

SoundRequest soundRequest(const Settings& s, const MorseTiming& timing, const QString& text,
                          qsizetype selStart, qsizetype selLength)
{
    SoundRequest r;
    r.exerciseText = text;
    r.selStart = selStart;
    r.selLength = selLength;
    r.debfin = s.startEndSignals();
    r.deb = s.startSignal();
    r.fin = s.endSignal();
    r.timing = timing;
    r.volume = s.volume();
    r.frequency = s.frequencyHz();
    r.sup = s.reflection();
    // The setting counts dots, the request wants milliseconds: 3 dots of 60 ms add 180 ms to each
    // word gap.
    r.extraWordMs = s.extraWordSpaceDots() * timing.dot;
    r.edgeMs = s.keyingEdgeMs();
    r.snrDb = s.signalToNoiseDb();
    r.conditions = engine::conditionsFromSettings(s);
    return r;
}

mix::Gains mixGains(const Settings& s)
{
    // A sound that is off keeps level 0 in its own place, so the indexes still match the settings.
    std::array<double, 3> levels{};
    for (int i = 0; i < int(levels.size()); ++i)
        if (s.interferenceOn(i))
            levels[i] = s.interferenceLevel(i);
    const bool noise = s.signalToNoiseDb().has_value();
    // With noise on, the volume setting has no part in the peak.
    const double peak = noise ? mix::kFullScale : std::clamp(s.volume(), 0.0, mix::kFullScale);
    return mix::gains(peak, levels);
}
