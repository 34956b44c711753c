#include "engine/synthesis.h"

#include "engine/codetable.h"
#include "engine/wavfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cmath>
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

SampleBlocks makeBlocks(const BlockLengths& n, double volume, double frequency,
                        const std::array<bool, 5>& used)
{
    auto len = [&](MorseElement e) { return used[size_t(e)] ? n.of(e) : 0; };
    SampleBlocks b;
    b.dot = toneBlock(len(MorseElement::Dot), volume, frequency);
    b.dash = toneBlock(len(MorseElement::Dash), volume, frequency);
    b.signGap = silenceBlock(len(MorseElement::SignGap));
    b.letterGap = silenceBlock(len(MorseElement::LetterGap));
    b.wordGap = silenceBlock(len(MorseElement::WordGap));
    return b;
}

QString writeError(const QString& file, const QString& reason)
{
    return QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(file, reason);
}

} // namespace

qint64 BlockLengths::of(MorseElement e) const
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
        return wordGap;
    }
    return 0;
}

const QByteArray& SampleBlocks::of(MorseElement e) const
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
        return wordGap;
    }
    return wordGap;
}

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

QByteArray toneBlock(qint64 n, double volume, double frequency)
{
    QByteArray out(std::max<qint64>(n, 0), Qt::Uninitialized);
    double a = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 127.0);
    const double step = 2 * std::numbers::pi * frequency / wav::kRate;
    double x = 0;
    for (qint64 i = 1; i <= n; ++i) {
        if (i > n - 10)
            a = std::floor(a / 1.2);
        out[i - 1] = char(wav::kSilence + int(std::floor(a * std::sin(x))));
        x += step;
    }
    return out;
}

SampleBlocks calech(const MorseTiming& timing, double volume, double frequency, double sup)
{
    return makeBlocks(blockLengths(timing, sup), volume, frequency, {true, true, true, true, true});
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
        QSaveFile copy(req.textCopyFile);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(textCopyBytes(res.text.trimmed)) < 0 ||
            !copy.commit())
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
    const SampleBlocks blocks = makeBlocks(lengths, req.volume, req.frequency, used);

    QSaveFile out(req.soundFile);
    if (!out.open(QIODevice::WriteOnly)) {
        failed(writeError(req.soundFile, out.errorString()));
        return res;
    }
    // The header is written last, over this placeholder, with the length written.
    bool ok = out.write(QByteArray(wav::kHeaderSize, ' ')) == wav::kHeaderSize;
    ok = ok && writeSamples(out, res.text.source, table, blocks);
    const qint64 dataLength = out.pos() - wav::kHeaderSize;
    ok = ok && out.seek(0) && out.write(wavHeader(quint32(dataLength))) == wav::kHeaderSize;
    // Without a commit the partial file is discarded.
    if (!ok || !out.commit()) {
        failed(writeError(req.soundFile, out.errorString()));
        return res;
    }
    res.dataLength = dataLength;
    return res;
}
