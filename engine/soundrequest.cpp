#include "engine/soundrequest.h"

#include "engine/settings.h"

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
    return r;
}
