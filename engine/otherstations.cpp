/*
 * Invents the transmissions of other stations and renders them as Morse tones into the band's mix.
 * A voice draws a text, encodes it into elements and walks through them with a sample clock,
 * holding one pending tone at a time. addTo mixes that tone in and asks for the next one until the
 * block is filled; a new message is drawn when the elements run out. The draws all come from the
 * voice's own generator, so its seed settles what it sends.
 */
#include "engine/otherstations.h"

#include "engine/wavfile.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

namespace {

// The index is capped so that it stays inside the list whatever below() returns.
template <size_t N> QString pick(NoiseRandom& rnd, const char* const (&list)[N])
{
    return QString::fromLatin1(list[std::min(size_t(rnd.below(int(N))), N - 1)]);
}

// Raised-cosine edges of 4 ms, so that no tone clicks over the band.
std::vector<MixSample> stationTone(qint64 n, double amplitude, double frequency)
{
    std::vector<MixSample> t(size_t(std::max<qint64>(n, 0)));
    // At most half the tone, so that the rise and the fall of a short tone do not overlap.
    const qint64 edge = std::min<qint64>(32, n / 2);
    const double step = 2 * std::numbers::pi * frequency / wav::kRate;
    for (qint64 i = 0; i < n; ++i) {
        // Distance to the nearer end, which makes both edges mirror images. With n = 8 the edge is
        // 4 and the weights rise 0, 0.15, 0.5, 0.85, then fall the same way.
        const qint64 fromEnd = std::min(i, n - 1 - i);
        const double w =
            fromEnd < edge ? 0.5 * (1 - std::cos(std::numbers::pi * double(fromEnd) / double(edge)))
                           : 1.0;
        t[size_t(i)] = toMix(amplitude * w * std::sin(double(i) * step));
    }
    return t;
}

} // namespace

QString randomCallsign(NoiseRandom& rnd)
{
    // Repeated entries weigh the draw: F fills three places of the twenty.
    static const char* const prefixes[] = {"F",  "F",  "F",  "DL", "G",  "EA", "I",
                                           "ON", "HB9", "OK", "SP", "PA", "OE", "LA",
                                           "SM", "OH", "K",  "W",  "VE", "EI"};
    QString call = pick(rnd, prefixes);
    // A prefix such as HB9 already ends in its figure and gets no second one.
    if (!call.back().isDigit())
        call += QChar(u'0' + rnd.below(10));
    const int letters = 1 + rnd.below(3);
    for (int i = 0; i < letters; ++i)
        call += QChar(u'A' + rnd.below(26));
    return call;
}

QString stationMessage(StationText kind, NoiseRandom& rnd)
{
    // Both are drawn whatever the kind, even when the chosen form uses only one.
    const QString c1 = randomCallsign(rnd), c2 = randomCallsign(rnd);
    switch (kind) {
    case StationText::Calls: {
        static const char* const forms[] = {"{c1} DE {c2}", "{c1} DE {c2} {c2} K",
                                            "QRZ? DE {c1}", "{c1} {c1} DE {c2} {c2} AR"};
        return pick(rnd, forms).replace(QStringLiteral("{c1}"), c1).replace(QStringLiteral("{c2}"), c2);
    }
    case StationText::Qso: {
        static const char* const names[] = {"JEAN", "MARC", "PAUL", "ANNE", "LUC",
                                            "HANS", "JOSE", "PETER", "ERIC", "MARIE"};
        static const char* const towns[] = {"LYON",  "PARIS",  "BREST",  "GENEVE", "LIEGE",
                                            "MADRID", "BERLIN", "NANTES", "DIJON",  "TOULON"};
        static const char* const pieces[] = {"R R {c1} DE {c2}", "TNX FER CALL",
                                             "UR RST 5{s}9 5{s}9", "NAME {n} {n}",
                                             "QTH {q} {q}",       "HW? {c1} DE {c2} KN",
                                             "73 ES GL",          "RIG {w}W ANT DIPOLE"};
        QStringList parts;
        const int count = 2 + rnd.below(2);
        for (int i = 0; i < count; ++i)
            parts << pick(rnd, pieces);
        QString text = parts.join(u' ');
        text.replace(QStringLiteral("{c1}"), c1).replace(QStringLiteral("{c2}"), c2);
        // replace() changes every occurrence, so a report is repeated with the same figure: 7
        // gives "UR RST 579 579".
        text.replace(QStringLiteral("{s}"), QString::number(5 + rnd.below(5)));
        text.replace(QStringLiteral("{n}"), pick(rnd, names));
        text.replace(QStringLiteral("{q}"), pick(rnd, towns));
        text.replace(QStringLiteral("{w}"), QString::number(10 * (1 + rnd.below(10))));
        return text;
    }
    case StationText::CqCalls:
        break;
    }
    static const char* const forms[] = {"CQ TEST {c1} {c1} TEST", "CQ CQ DE {c1} {c1} K",
                                        "{c2} 5NN {nr}", "TU {c1} TEST"};
    // The serial number is padded to three figures: 7 is sent as "007".
    return pick(rnd, forms)
        .replace(QStringLiteral("{c1}"), c1)
        .replace(QStringLiteral("{c2}"), c2)
        .replace(QStringLiteral("{nr}"), QString::number(1 + rnd.below(999)).rightJustified(3, u'0'));
}

// A dot lasts 1200 / wpm ms: 60 ms at 20 words per minute, which is 480 samples at 8000 a second.
// The table is kept by reference and must outlive the voice.
OtherStationVoice::OtherStationVoice(const OtherStation& station, double frequencyHz,
                                     double amplitude, const CodeTable& table, quint64 seed)
    : m_table(table), m_kind(station.text), m_rnd(seed),
      m_unit(std::max<qint64>(8, std::llround(1200.0 / station.wpm * wav::kRate / 1000)))
{
    // m_tone will point at one of these two vectors, so they are built before nextTone() runs and
    // must not be resized later.
    m_dot = stationTone(m_unit, amplitude, frequencyHz);
    m_dash = stationTone(3 * m_unit, amplitude, frequencyHz);
    m_clock = qint64(m_rnd.between(0.5, 4) * wav::kRate);
    nextMessage();
    nextTone();
}

void OtherStationVoice::nextMessage()
{
    m_message = encodeToList(stationMessage(m_kind, m_rnd), m_table);
    m_next = 0;
}

// Moves m_clock over the gaps up to the next dot or dash and makes that the pending tone. m_clock
// is then already at the tone's end, where the following element starts.
void OtherStationVoice::nextTone()
{
    // A message without a single tone (a table with no letters) would loop
    // for ever: the station then stays silent.
    for (int emptyMessages = 0; emptyMessages < 2;) {
        if (m_next == m_message.size()) {
            // The silence between two transmissions, 1.5 to 8 s.
            m_clock += qint64(m_rnd.between(1.5, 8) * wav::kRate);
            const bool hadTone = std::any_of(m_message.begin(), m_message.end(), [](MorseElement e) {
                return e == MorseElement::Dot || e == MorseElement::Dash;
            });
            // Counts toneless messages in a row; the second one ends the loop and leaves m_tone
            // null, after which addTo adds nothing.
            emptyMessages = hadTone ? 0 : emptyMessages + 1;
            nextMessage();
            continue;
        }
        const MorseElement e = m_message[m_next++];
        switch (e) {
        case MorseElement::Dot:
        case MorseElement::Dash:
            m_tone = e == MorseElement::Dot ? &m_dot : &m_dash;
            m_toneAt = m_clock;
            m_clock += qint64(m_tone->size());
            return;
        case MorseElement::SignGap:
            m_clock += m_unit;
            break;
        case MorseElement::LetterGap:
            m_clock += 3 * m_unit;
            break;
        case MorseElement::WordGap:
            m_clock += 7 * m_unit;
            break;
        }
    }
    m_tone = nullptr;
}

// Blocks must follow one another: tones already passed are not kept, and a jump beyond the pending
// tone would make the count given to addMix negative.
void OtherStationVoice::addTo(MixSample* out, qint64 at, qsizetype n)
{
    const qint64 end = at + n;
    while (m_tone && m_toneAt < end) {
        const qint64 toneEnd = m_toneAt + qint64(m_tone->size());
        const qint64 from = std::max(at, m_toneAt), to = std::min(end, toneEnd);
        addMix(out + (from - at), m_tone->data() + (from - m_toneAt), to - from);
        // The tone goes on into the next block and stays pending. A tone of 480 samples at 900
        // gives its first 100 to the block 0 to 1000; the next call resumes at its sample 100.
        if (toneEnd > end)
            return;
        nextTone();
    }
}

} // namespace engine
