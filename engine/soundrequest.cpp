#include "engine/soundrequest.h"

#include "engine/settings.h"
#include "engine/soundoptions.h"

#include <algorithm>

TimingInputs timingInputs(const Settings& s)
{
    TimingInputs in;
    in.vitesse = s.text("vitesse");
    in.mot = s.text("mot");
    in.ct = s.text("ct");
    in.cs = s.text("cs");
    in.cl = s.text("cl");
    in.cm = s.text("cm");
    return in;
}

SoundRequest soundRequest(const Settings& s, const MorseTiming& timing, const QString& text,
                          qsizetype selStart, qsizetype selLength)
{
    SoundRequest r;
    r.exerciseText = text;
    r.selStart = selStart;
    r.selLength = selLength;
    r.debfin = s.isOn("debfin");
    r.deb = s.text("deb");
    r.fin = s.text("fin");
    r.timing = timing;
    r.volume = s.number("volume");
    r.frequency = s.number("frequence");
    r.sup = s.number("sup");
    // A text the panel refused never reaches here; a stored one sounds as the default.
    r.edgeMs = readEdgeMs(s.text("flancs")).value.value_or(0);
    r.snrDb = readSignalToNoise(s.text("bruit")).value;
    return r;
}

mix::Gains mixGains(const Settings& s)
{
    constexpr const char* kTicked[] = {"qrm10", "qrm20", "qrm30"};
    constexpr const char* kLevels[] = {"niveauqrm1", "niveauqrm2", "niveauqrm3"};
    std::array<double, 3> levels{};
    for (size_t i = 0; i < levels.size(); ++i)
        if (s.isOn(kTicked[i]))
            levels[i] = readInterferenceLevel(s.text(kLevels[i])).value.value_or(1);
    const bool noise = readSignalToNoise(s.text("bruit")).value.has_value();
    const double peak = noise ? mix::kFullScale : std::clamp(s.number("volume"), 0.0, mix::kFullScale);
    return mix::gains(peak, levels);
}
