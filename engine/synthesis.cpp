#include "engine/synthesis.h"

#include "engine/codetable.h"
#include "engine/noisemixer.h"
#include "engine/wavfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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

QString writeError(const QString& file, const QString& reason)
{
    return QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(file, reason);
}

// Writes beside the target under a name of its own and renames it over the
// target once complete, so that no reader ever sees a partial file under the
// target's name. Unlike QSaveFile it does not wait for the disk: these files
// are rebuilt at every preparation, and waiting would triple the build time.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString& target) : m_target(target) {}
    ~ReplacingFile()
    {
        if (m_file.isOpen() || !m_committed)
            m_file.remove();
    }

    bool open()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            m_file.setFileName(QStringLiteral("%1.%2.part")
                                   .arg(m_target)
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
            if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                return true;
            if (m_file.error() != QFileDevice::OpenError || !QFileInfo(m_file).dir().exists())
                break;
        }
        m_error = m_file.errorString();
        return false;
    }
    QFile& file() { return m_file; }

    bool commit()
    {
        m_file.close();
        if (m_file.error() != QFileDevice::NoError) {
            m_error = m_file.errorString();
            return false;
        }
        if (std::rename(QFile::encodeName(m_file.fileName()).constData(),
                        QFile::encodeName(m_target).constData()) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_committed = true;
        return true;
    }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    QString m_target;
    QFile m_file;
    QString m_error;
    bool m_committed = false;
};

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
        m_buffer.clear();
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
    SoundResult res;
    res.text =
        sourceText(req.exerciseText, req.selStart, req.selLength, req.debfin, req.deb, req.fin);
    res.ok = true;
    auto failed = [&res](const QString& message) {
        if (res.ok)
            res.error = message;
        res.ok = false;
    };

    if (!req.textCopyFile.isEmpty()) {
        QFile::remove(req.textCopyFile);
        ReplacingFile copy(req.textCopyFile);
        const QByteArray bytes = textCopyBytes(res.text.trimmed);
        if (!copy.open() || copy.file().write(bytes) != bytes.size() || !copy.commit())
            failed(writeError(req.textCopyFile, copy.errorString()));
    }

    QFile::remove(req.soundFile);
    const BlockLengths lengths = blockLengths(req.timing, req.sup);
    std::array<bool, 5> used{};
    const qint64 total = measure(res.text.source, table, lengths, &used);
    if (total > kMaxDataLength) {
        failed(QStringLiteral("Le son du fichier %1 serait trop long (plus de 4 Go) : "
                              "raccourcissez le texte ou les espaces.")
                   .arg(req.soundFile));
        return res;
    }
    // Only the kinds the text uses are built: an unused gap may be absurdly long.
    const SampleBlocks blocks = makeBlocks(lengths, req.volume, req.frequency, req.edgeMs, used);
    std::optional<NoiseMixer> noise;
    if (req.snrDb)
        noise.emplace(req.volume, *req.snrDb);

    ReplacingFile out(req.soundFile);
    if (!out.open()) {
        failed(writeError(req.soundFile, out.errorString()));
        return res;
    }
    QFile& f = out.file();
    // The header is written last, over this placeholder, with the length written.
    bool ok = f.write(QByteArray(wav::kHeaderSize, ' ')) == wav::kHeaderSize;
    {
        ChunkedWriter chunks(f, noise ? &*noise : nullptr);
        ok = ok && writeSamples(chunks, res.text.source, table, blocks) && chunks.flushAll();
    }
    const qint64 dataLength = f.pos() - wav::kHeaderSize;
    ok = ok && f.seek(0) && f.write(wavHeader(quint32(dataLength))) == wav::kHeaderSize;
    // A file that is not complete is removed, never renamed to its target.
    if (!ok || !out.commit()) {
        failed(writeError(req.soundFile, out.errorString()));
        return res;
    }
    res.dataLength = dataLength;
    return res;
}
