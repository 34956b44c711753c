#pragma once

#include "engine/bandconditions.h"
#include "engine/encoding.h"
#include "engine/morsetiming.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class CodeTable;
class QIODevice;
class SoundSink;

// One value for each element kind.
template <typename T> struct PerElement
{
    T dot{}, dash{}, signGap{}, letterGap{}, wordGap{};

    const T& of(MorseElement e) const
    {
        switch (e) {
        case MorseElement::Dot:
            return dot;
        case MorseElement::Dash:
            return dash;
        case MorseElement::SignGap:
            return signGap;
        case MorseElement::LetterGap:
            return letterGap;
        case MorseElement::WordGap:
            break;
        }
        return wordGap;
    }
};

// Sample counts of the five blocks at 8000 samples per second. SUP lengthens
// the letter and word gaps only; extraWordMs is added to the word gap alone
// (Wordsworth spacing). A negative or unusable length counts as 0.
using BlockLengths = PerElement<qint64>;
BlockLengths blockLengths(const MorseTiming& timing, double sup, double extraWordMs = 0);

// The five sample blocks (calech): each element kind is synthesised once and
// copied for every occurrence.
using SampleBlocks = PerElement<QByteArray>;

// A tone of n samples: volume 0..127 (clamped), the phase stepping 2π·f/8000
// from 0. With no edge the last ten samples fade; with an edge of edgeMs
// (up to 10 ms, at most half the tone) it rises from 0 and falls back to 0 on
// a raised cosine, inside its n samples. A chirp starts the tone chirpHz
// high, settling back as engine::kChirpSettleMs says.
QByteArray toneBlock(qint64 n, double volume, double frequency, double edgeMs = 0,
                     double chirpHz = 0);
// Tones that differ only in length: their samples before the ending are
// those of one long tone, kept, so a tone of n samples is a copy of its start
// and an ending of its own. tone(n) is toneBlock(n, ...) sample for sample.
class TonePrefix
{
public:
    TonePrefix(double volume, double frequency, double edgeMs, double chirpHz);
    QByteArray tone(qint64 n);

private:
    double phase(qint64 i); // of sample i, from 0
    qint64 edgeFor(qint64 n) const;
    char shaped(qint64 i, qint64 fromEnd, qint64 edge);

    double m_a, m_step, m_edgeMs, m_settle, m_chirp;
    std::vector<double> m_phase; // the unshaped tone's phase, summed step by step
    QByteArray m_start;          // the long tone's samples before any ending
};

SampleBlocks calech(const MorseTiming& timing, double volume, double frequency, double sup,
                    double edgeMs = 0);

// Bytes of sound the source text gives with these lengths.
qint64 soundDataLength(const QString& source, const CodeTable& table, const BlockLengths& lengths);

// Writes the samples of the source text to out, block by block as the
// encoding produces them. Returns false when a write fails.
bool writeSamples(QIODevice& out, const QString& source, const CodeTable& table,
                  const SampleBlocks& blocks);

// One sound build (`test`): the exercise text, its selection, the signals
// and the settings read from the controls.
struct SoundRequest
{
    QString exerciseText;
    qsizetype selStart = 0;
    qsizetype selLength = 0;
    bool debfin = true;
    QString deb = "VVV";
    QString fin = "+";
    MorseTiming timing;
    double volume = 127;
    double frequency = 700;
    double sup = 1;
    double extraWordMs = 0;      // added to each word gap only; 0: today's sound
    double edgeMs = 0;           // keying edge (flancs), 0..10 ms; 0: today's tones
    std::optional<double> snrDb; // band noise at this signal-to-noise ratio; none: no noise
    engine::BandConditions conditions; // off by default: today's sound
    QString soundFile;           // the wave file
    QString textCopyFile;        // the copy of the trimmed text; empty: not written
};

struct SoundResult
{
    SourceText text; // the trimmed text to write back, its selection and the source
    bool ok = false;
    QString error;         // French, naming the file and the reason
    int systemError = 0;   // the errno behind error, for standard error; 0 if none
    qint64 dataLength = 0; // bytes of samples written
};

// Writes the text copy and the sound file. Each replaces the previous one
// only once complete; when a write fails the previous file is left as it
// was. A text none of whose characters has a code is refused.
SoundResult buildSound(const SoundRequest& request, const CodeTable& table);
// The same, the samples going to sound instead of request.soundFile.
SoundResult buildSound(const SoundRequest& request, const CodeTable& table, SoundSink& sound);

// A text whose characters all lack a code would give nothing but silence.
bool hasSoundableCharacter(const QString& text, const CodeTable& table);
QString nothingToSoundText();

// The text copy's bytes: Windows-1252, or UTF-8 when a character of the text
// has no Windows-1252 form.
QByteArray textCopyBytes(const QString& text);
