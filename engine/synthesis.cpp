/*
 * Turns a text into 8-bit Morse samples in two passes over the same elements. The first only
 * counts, because the sink must know the length before its first sample; the second writes, from
 * one prepared block per kind of element or, with hand sending, from lengths drawn one by one.
 * Both passes must agree on the count. The samples gather in a chunk buffer, where the band
 * conditions and the hiss are mixed in, and then go to the sink, whose finish completes the sound.
 */
#include "engine/synthesis.h"

#include "engine/bandmixer.h"
#include "engine/codetable.h"
#include "engine/handsending.h"
#include "engine/noisemixer.h"
#include "engine/safefile.h"
#include "engine/soundsink.h"
#include "engine/soundwriter.h"
#include "engine/wavfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The largest data length a wave file's 32-bit sizes can state.
constexpr qint64 kMaxDataLength = qint64(0xffffffffu) - 36;
// No block is ever worth more than this; anything above is refused by the total.
constexpr double kBlockCap = double(qint64(1) << 40);

// Rounds down to whole samples: 7.9 gives 7. The negated test also catches NaN, and the cap keeps
// the conversion to an integer defined for huge or infinite values.
qint64 sampleCount(double samples)
{
    if (!(samples >= 1)) // negative, zero or NaN
        return 0;
    return qint64(std::floor(std::min(samples, kBlockCap)));
}

QByteArray silenceBlock(qint64 n)
{
    return QByteArray(n, char(wav::kSilence));
}

// The data length of the source and the element kinds it uses; with a hand
// sender, each element as it draws it.
qint64 measure(const QString& source, const CodeTable& table, const BlockLengths& lengths,
               std::array<bool, 5>* used, engine::HandSending* hand = nullptr)
{
    qint64 total = 0;
    encodeText(source, table, [&](MorseElement e) {
        // Saturates well above any length a wave file can hold.
        total = std::min(total + (hand ? hand->next(e) : lengths.of(e)), qint64(1) << 62);
        if (used)
            (*used)[size_t(e)] = true;
    });
    return total;
}

SampleBlocks makeBlocks(const BlockLengths& n, double volume, double frequency, double edgeMs,
                        const std::array<bool, 5>& used)
{
    // A kind the text does not use gets an empty block, so the flags must come from the text that
    // will be written.
    auto len = [&](MorseElement e) { return used[size_t(e)] ? n.of(e) : 0; };
    SampleBlocks b;
    b.dot = toneBlock(len(MorseElement::Dot), volume, frequency, edgeMs);
    b.dash = toneBlock(len(MorseElement::Dash), volume, frequency, edgeMs);
    b.signGap = silenceBlock(len(MorseElement::SignGap));
    b.letterGap = silenceBlock(len(MorseElement::LetterGap));
    b.wordGap = silenceBlock(len(MorseElement::WordGap));
    return b;
}

// Gathers the blocks into large writes, the band conditions and the hiss
// mixed in when there are some.
class ChunkedWriter : public QIODevice
{
public:
    ChunkedWriter(QIODevice& out, engine::BandMixer* band, NoiseMixer* noise)
        : m_out(out), m_band(band), m_noise(noise)
    {
        m_buffer.reserve(kChunk);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Mixes in place, band first and hiss second, then sends the buffer on. After one failed write
    // everything later is dropped. The destructor does not flush: without a last call here the
    // final partial chunk is lost.
    bool flushAll()
    {
        if (m_ok && !m_buffer.isEmpty()) {
            if (m_band)
                m_band->mix(m_buffer.data(), m_buffer.size());
            if (m_noise)
                m_noise->mix(m_buffer.data(), m_buffer.size());
            m_ok = m_out.write(m_buffer) == m_buffer.size();
        }
        m_buffer.resize(0); // keeps the block: clear() would free it at every chunk
        return m_ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        qint64 done = 0;
        while (done < len && m_ok) {
            const qint64 n = std::min<qint64>(len - done, kChunk - m_buffer.size());
            m_buffer.append(data + done, n);
            done += n;
            if (m_buffer.size() == kChunk)
                flushAll();
        }
        // Success may only mean that the bytes are in the buffer; a failure can show up at a later
        // write or at the last flush.
        return m_ok ? len : -1;
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;
    QIODevice& m_out;
    engine::BandMixer* m_band;
    NoiseMixer* m_noise;
    QByteArray m_buffer;
    bool m_ok = true;
};

} // namespace

// Converts milliseconds to samples, 8 per millisecond at 8000 per second: a 60 ms dot is 480
// samples. The factor sup stretches only the gaps between letters and words. The extra word space
// is added after that factor, and a negative one counts as 0.
BlockLengths blockLengths(const MorseTiming& t, double sup, double extraWordMs)
{
    constexpr double r = wav::kRate;
    BlockLengths n;
    n.dot = sampleCount(t.dot * r / 1000);
    n.dash = sampleCount(t.dash * r / 1000);
    n.signGap = sampleCount(t.signGap * r / 1000);
    n.letterGap = sampleCount(sup * t.letterGap * r / 1000);
    n.wordGap = sampleCount((sup * t.wordGap + std::max(0.0, extraWordMs)) * r / 1000);
    return n;
}

// A NaN volume is tested apart because clamp would let it through. The limit of 127 keeps the wave
// within a byte around the silence level. m_step is the phase advance per sample: at 800 Hz, a
// tenth of a turn. Members are initialised in the order of their declaration, so m_settle must be
// declared before m_chirp, which uses it.
TonePrefix::TonePrefix(double volume, double frequency, double edgeMs, double chirpHz)
    : m_a(std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 127.0)),
      m_step(2 * std::numbers::pi * frequency / wav::kRate), m_edgeMs(edgeMs),
      m_settle(engine::kChirpSettleMs * wav::kRate / 1000),
      // The chirp's phase is the integral of its falling shift.
      m_chirp(2 * std::numbers::pi * chirpHz / wav::kRate * m_settle)
{
}

double TonePrefix::phase(qint64 i)
{
    // Starts at 0 and levels off at m_chirp: after m_settle samples about 63 % of it is reached.
    const double chirp = m_chirp != 0 ? m_chirp * (1 - std::exp(-double(i) / m_settle)) : 0;
    if (m_edgeMs > 0)
        return double(i) * m_step + chirp;
    // Without a chirp, x + 0 is x: today's samples.
    if (m_phase.empty())
        m_phase.push_back(0);
    // The phases are summed step by step and kept for later tones. A product i * m_step rounds
    // differently, and the floor in tone() can turn that into another sample value.
    while (qint64(m_phase.size()) <= i)
        m_phase.push_back(m_phase.back() + m_step);
    return m_phase[size_t(i)] + chirp;
}

qint64 TonePrefix::edgeFor(qint64 n) const
{
    // At most 10 ms, which is 80 samples, and at most half the tone, so that rise and fall never
    // overlap: 5 ms is 40 samples, but 25 in a tone of 50.
    return std::min(qint64(std::lround(std::min(m_edgeMs, 10.0) * wav::kRate / 1000)), n / 2);
}

// Rises over the first edge samples and falls over the last, on a raised
// cosine from 0: the tone starts and ends without a step.
char TonePrefix::shaped(qint64 i, qint64 fromEnd, qint64 edge)
{
    // fromEnd is the distance to the nearer end: 0 gives weight 0, half the edge gives 0.5. With
    // an edge of 0 the test is never true, so nothing is divided by it.
    const double w =
        fromEnd < edge ? 0.5 * (1 - std::cos(std::numbers::pi * double(fromEnd) / double(edge)))
                       : 1.0;
    return char(wav::kSilence + int(std::floor(m_a * w * std::sin(phase(i)) + 0.5)));
}

// Tones of different lengths share their beginning, kept in m_start: it grows to the longest body
// asked for, and each call copies its part and computes only the end.
QByteArray TonePrefix::tone(qint64 n)
{
    n = std::max<qint64>(n, 0);
    QByteArray out(n, Qt::Uninitialized);
    if (m_edgeMs > 0) {
        const qint64 edge = edgeFor(n);
        // A length this large lifts the half-tone limit and gives the edge as set. With 40
        // samples, a tone of 480 copies 440 from m_start; one of 50 has its own edge of 25 and
        // copies none.
        const qint64 full = edgeFor(qint64(1) << 40);
        // The long tone's start holds the rise of the full edge; a tone too
        // short for it has an edge of its own.
        const qint64 body = edge == full ? n - edge : 0;
        // Only the distance from the start is given, so no fall gets into the shared beginning.
        for (qint64 i = m_start.size(); i < body; ++i)
            m_start.append(shaped(i, i, full));
        std::copy(m_start.constData(), m_start.constData() + body, out.data());
        // The distance to the start matters when the body is empty: the rise is then computed here
        // too.
        for (qint64 i = body; i < n; ++i)
            out[i] = shaped(i, std::min(i, n - 1 - i), edge);
        return out;
    }
    // The last ten samples fade: from 127 they run 105, 87, 72 ...
    const qint64 body = std::max<qint64>(n - 10, 0);
    for (qint64 i = m_start.size(); i < body; ++i)
        m_start.append(char(wav::kSilence + int(std::floor(m_a * std::sin(phase(i))))));
    std::copy(m_start.constData(), m_start.constData() + body, out.data());
    double a = m_a;
    for (qint64 i = body; i < n; ++i) {
        // Rounding down at each step is part of the result: from 127 the tenth value is 19. A tone
        // of ten samples or fewer has no body and begins directly on this fade.
        a = std::floor(a / 1.2);
        out[i] = char(wav::kSilence + int(std::floor(a * std::sin(phase(i)))));
    }
    return out;
}

QByteArray toneBlock(qint64 n, double volume, double frequency, double edgeMs, double chirpHz)
{
    return TonePrefix(volume, frequency, edgeMs, chirpHz).tone(n);
}

SampleBlocks calech(const MorseTiming& timing, double volume, double frequency, double sup,
                    double edgeMs)
{
    // All five kinds are built, since no text is known here.
    return makeBlocks(blockLengths(timing, sup), volume, frequency, edgeMs,
                      {true, true, true, true, true});
}

qint64 soundDataLength(const QString& source, const CodeTable& table, const BlockLengths& lengths)
{
    return measure(source, table, lengths, nullptr);
}

bool writeSamples(QIODevice& out, const QString& source, const CodeTable& table,
                  const SampleBlocks& blocks)
{
    bool ok = true;
    encodeText(source, table, [&](MorseElement e) {
        const QByteArray& b = blocks.of(e);
        // The walk through the text cannot be stopped from here, so after a failure the remaining
        // elements are just skipped.
        if (ok && !b.isEmpty())
            ok = out.write(b) == b.size();
    });
    return ok;
}

namespace {

// The samples of a hand-sent text: each element as the sender draws it.
bool writeHandSent(QIODevice& out, const QString& source, const CodeTable& table,
                   engine::HandSending& sender, engine::ToneCache& tones)
{
    static const QByteArray silence(64 * 1024, char(wav::kSilence));
    bool ok = true;
    encodeText(source, table, [&](MorseElement e) {
        // One length is drawn for each element, in the same order as in measure(), so that the
        // total announced to the sink holds.
        qint64 n = sender.next(e);
        if (!ok || n == 0)
            return;
        if (e == MorseElement::Dot || e == MorseElement::Dash) {
            const QByteArray& b = tones.tone(n);
            ok = out.write(b) == b.size();
            return;
        }
        // A gap can be longer than the shared silence: 150000 samples go out as 65536, 65536 and
        // 18928.
        while (ok && n > 0) {
            const qint64 part = std::min<qint64>(n, silence.size());
            ok = out.write(silence.constData(), part) == part;
            n -= part;
        }
    });
    return ok;
}

} // namespace

bool hasSoundableCharacter(const QString& text, const CodeTable& table)
{
    // A blank is excluded by name, so a text of blanks alone counts as nothing to sound, as does
    // an empty one.
    return std::any_of(text.begin(), text.end(),
                       [&](QChar c) { return c != u' ' && !table.lookup(c).isEmpty(); });
}

QString nothingToSoundText()
{
    return QStringLiteral("Le texte ne contient aucun caractère qui puisse être joué en Morse : il "
                          "n'y a rien à faire entendre.");
}

QByteArray textCopyBytes(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder("windows-1252");
    const QString back = decoder.decode(bytes);
    // The bytes are used only if they decode to exactly the same text; a single character outside
    // windows-1252 turns the whole copy into UTF-8.
    if (!encoder.hasError() && back == text)
        return bytes;
    return text.toUtf8();
}

SoundResult buildSound(const SoundRequest& req, const CodeTable& table)
{
    // The default format is the original wave, not synced to disk.
    const std::unique_ptr<SoundSink> wave = makeSoundWriter(req.soundFile, SoundFormat{});
    return buildSound(req, table, *wave);
}

SoundResult buildSound(const SoundRequest& req, const CodeTable& table, SoundSink& sound)
{
    SoundResult res;
    res.text =
        sourceText(req.exerciseText, req.selStart, req.selLength, req.debfin, req.deb, req.fin);
    res.ok = true;
    // Only the first failure is reported: a later one must not hide its message.
    auto failed = [&res](const QString& message, int systemError) {
        if (res.ok) {
            res.error = message;
            res.systemError = systemError;
        }
        res.ok = false;
    };

    // Taken without the start and end signals, which would otherwise make an unplayable exercise
    // look soundable. An empty exercise is let through.
    const QString exercise =
        sourceText(req.exerciseText, req.selStart, req.selLength, false, {}, {}).source;
    if (!exercise.isEmpty() && !hasSoundableCharacter(exercise, table)) {
        failed(nothingToSoundText(), 0);
        return res;
    }

    // A failed copy marks the result as failed but does not stop the sound from being built.
    if (!req.textCopyFile.isEmpty()) {
        SafeFile copy(req.textCopyFile);
        const QByteArray bytes = textCopyBytes(res.text.trimmed);
        if (!copy.open() || !copy.write(bytes.constData(), bytes.size()) || !copy.commit())
            failed(copy.error(), copy.systemError());
    }

    const BlockLengths lengths = blockLengths(req.timing, req.sup, req.extraWordMs);
    const engine::BandConditions conditions =
        engine::checkConditions(req.conditions, req.frequency).conditions;
    const quint64 seed = engine::soundSeed(conditions.seed, res.text.source);
    // Drawing lengths uses a sender up, so each pass gets a new one with the same settings,
    // lengths and seed.
    auto hand = [&] { return engine::HandSending(conditions.sending, lengths, seed); };
    std::array<bool, 5> used{};
    std::optional<engine::HandSending> measuring;
    if (conditions.sendingOn())
        measuring.emplace(hand());
    const qint64 total =
        measure(res.text.source, table, lengths, &used, measuring ? &*measuring : nullptr);
    // Checked before begin, whatever the sink's format. One sample is one byte, so the limit is
    // about 149 hours.
    if (total > kMaxDataLength) {
        failed(soundTooLongMessage(req.soundFile), 0);
        return res;
    }
    if (!sound.begin(total)) {
        failed(sound.error(), sound.systemError());
        return res;
    }
    std::unique_ptr<engine::BandMixer> band;
    if (conditions.airOn())
        band = std::make_unique<engine::BandMixer>(conditions, req.volume, req.frequency, table,
                                                   seed);
    std::optional<NoiseMixer> noise;
    // The hiss keeps its ratio to the signal when the band scales the signal down.
    if (req.snrDb)
        noise.emplace(req.volume, *req.snrDb - (band ? 20 * std::log10(band->signalScale()) : 0));
    SoundSinkDevice device(sound);
    bool ok = true;
    {
        // Holds plain pointers to the band and the noise, which must outlive it; null means off.
        ChunkedWriter chunks(device, band.get(), noise ? &*noise : nullptr);
        if (conditions.sendingOn()) {
            engine::ToneCache tones(req.volume, req.frequency, req.edgeMs,
                                    conditions.sending.chirpHz);
            engine::HandSending sender = hand();
            ok = writeHandSent(chunks, res.text.source, table, sender, tones);
        } else {
            // Only the kinds the text uses are built: an unused gap may be absurdly long.
            const SampleBlocks blocks =
                makeBlocks(lengths, req.volume, req.frequency, req.edgeMs, used);
            ok = writeSamples(chunks, res.text.source, table, blocks);
        }
        // Sends the last partial chunk. It must precede finish, where the original wave writer
        // compares the samples received with the number announced.
        ok = ok && chunks.flushAll();
    }
    // The previous file stays until the new one is complete.
    if (!ok || !sound.finish()) {
        failed(sound.error(), sound.systemError());
        return res;
    }
    // Set only once the sound is complete, even if the text copy failed earlier.
    res.dataLength = total;
    return res;
}
