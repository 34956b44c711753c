#pragma once

#include "engine/bandconditions.h"
#include "engine/bandnoise.h"
#include "engine/encoding.h"
#include "engine/mixsample.h"

#include <QList>
#include <QString>

#include <vector>

class CodeTable;

namespace engine {

// A made-up callsign: a prefix, a figure, one to three letters.
QString randomCallsign(NoiseRandom& rnd);
// One transmission of another station: a call, a piece of an exchange or a CQ.
QString stationMessage(StationText kind, NoiseRandom& rnd);

// Another station on the air: transmissions at its own speed and pitch,
// separated by silences of a few seconds, from a random moment on. It hands
// out its tones in order, each as the sample it starts at and its samples.
class OtherStationVoice
{
public:
    // amplitude: its peak in 8-bit steps.
    OtherStationVoice(const OtherStation& station, double frequencyHz, double amplitude,
                      const CodeTable& table, quint64 seed);

    // Adds the station's tones over samples [at, at + n) to out.
    void addTo(MixSample* out, qint64 at, qsizetype n);

private:
    void nextTone();
    void nextMessage();

    const CodeTable& m_table;
    StationText m_kind;
    NoiseRandom m_rnd;
    qint64 m_unit; // a dot, in samples
    std::vector<MixSample> m_dot, m_dash;
    QList<MorseElement> m_message;
    qsizetype m_next = 0;   // next element of m_message
    qint64 m_clock = 0;     // where the next element starts
    qint64 m_toneAt = 0;    // the current tone
    const std::vector<MixSample>* m_tone = nullptr;
};

} // namespace engine
