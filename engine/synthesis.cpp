#include "engine/synthesis.h"

#include "engine/codetable.h"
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

// The data length of the source and the element kinds it uses.
qint64 measure(const QString& source, const CodeTable& table, const BlockLengths& lengths,
               std::array<bool, 5>* used)
{
    qint64 total = 0;
    encodeText(source, table, [&](MorseElement e) {
        // Saturates well above any length a wave file can hold.
        total = std::min(total + lengths.of(e), qint64(1) << 62);
        if (used)
            (*used)[size_t(e)] = true;
    });
    return total;
}

SampleBlocks makeBlocks(const BlockLengths& n, double volume, double frequency, double edgeMs,
                        const std::array<bool, 5>& used)
{
    auto len = [&](MorseElement e) { return used[size_t(e)] ? n.of(e) : 0; };
    SampleBlocks b;
    b.dot = toneBlock(len(MorseElement::Dot), volume, frequency, edgeMs);
    b.dash = toneBlock(len(MorseElement::Dash), volume, frequency, edgeMs);
    b.signGap = silenceBlock(len(MorseElement::SignGap));
    b.letterGap = silenceBlock(len(MorseElement::LetterGap));
    b.wordGap = silenceBlock(len(MorseElement::WordGap));
    return b;
}

// Gathers the blocks into large writes, the hiss mixed in when there is one.
class ChunkedWriter : public QIODevice
{
public:
    ChunkedWriter(QIODevice& out, NoiseMixer* noise) : m_out(out), m_noise(noise)
    {
        m_buffer.reserve(kChunk);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool flushAll()
    {
        if (m_ok && !m_buffer.isEmpty()) {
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
        return m_ok ? len : -1;
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;
    QIODevice& m_out;
    NoiseMixer* m_noise;
    QByteArray m_buffer;
    bool m_ok = true;
};

} // namespace

BlockLengths blockLengths(const MorseTiming& t, double sup)
{
    constexpr double r = wav::kRate;
    BlockLengths n;
    n.dot = sampleCount(t.dot * r / 1000);
    n.dash = sampleCount(t.dash * r / 1000);
    n.signGap = sampleCount(t.signGap * r / 1000);
    n.letterGap = sampleCount(sup * t.letterGap * r / 1000);
    n.wordGap = sampleCount(sup * t.wordGap * r / 1000);
    return n;
}

namespace {

// Rises over the first edge samples and falls over the last, on a raised
// cosine from 0: the tone starts and ends without a step.
QByteArray shapedToneBlock(qint64 n, double a, double step, double edgeMs)
{
    QByteArray out(n, Qt::Uninitialized);
    const qint64 edge =
        std::min(qint64(std::lround(std::min(edgeMs, 10.0) * wav::kRate / 1000)), n / 2);
    for (qint64 i = 0; i < n; ++i) {
        const qint64 fromEnd = std::min(i, n - 1 - i);
        const double w =
            fromEnd < edge ? 0.5 * (1 - std::cos(std::numbers::pi * double(fromEnd) / double(edge)))
                           : 1.0;
        out[i] = char(wav::kSilence + int(std::floor(a * w * std::sin(double(i) * step) + 0.5)));
    }
    return out;
}

} // namespace

QByteArray toneBlock(qint64 n, double volume, double frequency, double edgeMs)
{
    double a = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 127.0);
    const double step = 2 * std::numbers::pi * frequency / wav::kRate;
    if (edgeMs > 0 && n > 0)
        return shapedToneBlock(n, a, step, edgeMs);
    QByteArray out(std::max<qint64>(n, 0), Qt::Uninitialized);
    double x = 0;
    for (qint64 i = 1; i <= n; ++i) {
        if (i > n - 10)
            a = std::floor(a / 1.2);
        out[i - 1] = char(wav::kSilence + int(std::floor(a * std::sin(x))));
        x += step;
    }
    return out;
}

SampleBlocks calech(const MorseTiming& timing, double volume, double frequency, double sup,
                    double edgeMs)
{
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
        if (ok && !b.isEmpty())
            ok = out.write(b) == b.size();
    });
    return ok;
}

bool hasSoundableCharacter(const QString& text, const CodeTable& table)
{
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
    if (!encoder.hasError() && back == text)
        return bytes;
    return text.toUtf8();
}

SoundResult buildSound(const SoundRequest& req, const CodeTable& table)
{
    const std::unique_ptr<SoundSink> wave = makeSoundWriter(req.soundFile, SoundFormat{});
    return buildSound(req, table, *wave);
}

SoundResult buildSound(const SoundRequest& req, const CodeTable& table, SoundSink& sound)
{
    SoundResult res;
    res.text =
        sourceText(req.exerciseText, req.selStart, req.selLength, req.debfin, req.deb, req.fin);
    res.ok = true;
    auto failed = [&res](const QString& message, int systemError) {
        if (res.ok) {
            res.error = message;
            res.systemError = systemError;
        }
        res.ok = false;
    };

    const QString exercise =
        sourceText(req.exerciseText, req.selStart, req.selLength, false, {}, {}).source;
    if (!exercise.isEmpty() && !hasSoundableCharacter(exercise, table)) {
        failed(nothingToSoundText(), 0);
        return res;
    }

    if (!req.textCopyFile.isEmpty()) {
        SafeFile copy(req.textCopyFile);
        const QByteArray bytes = textCopyBytes(res.text.trimmed);
        if (!copy.open() || !copy.write(bytes.constData(), bytes.size()) || !copy.commit())
            failed(copy.error(), copy.systemError());
    }

    const BlockLengths lengths = blockLengths(req.timing, req.sup);
    std::array<bool, 5> used{};
    const qint64 total = measure(res.text.source, table, lengths, &used);
    if (total > kMaxDataLength) {
        failed(soundTooLongMessage(req.soundFile), 0);
        return res;
    }
    if (!sound.begin(total)) {
        failed(sound.error(), sound.systemError());
        return res;
    }
    // Only the kinds the text uses are built: an unused gap may be absurdly long.
    const SampleBlocks blocks = makeBlocks(lengths, req.volume, req.frequency, req.edgeMs, used);
    std::optional<NoiseMixer> noise;
    if (req.snrDb)
        noise.emplace(req.volume, *req.snrDb);
    SoundSinkDevice device(sound);
    bool ok = true;
    {
        ChunkedWriter chunks(device, noise ? &*noise : nullptr);
        ok = writeSamples(chunks, res.text.source, table, blocks) && chunks.flushAll();
    }
    // The previous file stays until the new one is complete.
    if (!ok || !sound.finish()) {
        failed(sound.error(), sound.systemError());
        return res;
    }
    res.dataLength = total;
    return res;
}
