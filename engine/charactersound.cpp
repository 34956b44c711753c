/*
 * Keeps one wave file per character code and voice in a folder. characterSound looks up the code,
 * derives the file name from it and the voice, and returns the file already there or has
 * buildCharacterSound make it. That build runs buildSound into a TrailingGap, which forwards the
 * samples to the file writer and appends the letter gap. trailingSilenceMs goes the other way and
 * measures the silence that ends a finished file.
 */
#include "engine/charactersound.h"

#include "engine/codetable.h"
#include "engine/soundformat.h"
#include "engine/soundsink.h"
#include "engine/soundwriter.h"
#include "engine/synthesis.h"
#include "engine/wavfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The timing enters the key as block lengths, so two timings that give the same dot, dash and sign
// gap share a file. Seventeen significant digits keep any two different doubles apart in the key.
QString soundName(const QString& code, const CharacterVoice& v)
{
    const BlockLengths n = blockLengths(v.timing, 1);
    // "gap": the sound ends with its letter gap; files made before it are not reused.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|gap")
                            .arg(code)
                            .arg(n.dot)
                            .arg(n.dash)
                            .arg(n.signGap)
                            .arg(v.volume, 0, 'g', 17)
                            .arg(v.frequency, 0, 'g', 17)
                            .arg(v.edgeMs, 0, 'g', 17);
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("car-%1.wav").arg(QString::fromLatin1(hash.toHex().left(16)));
}

// Passes the samples on, then adds `gap` samples of silence at the end.
class TrailingGap : public SoundSink
{
public:
    TrailingGap(SoundSink& inner, qint64 gap) : m_inner(inner), m_gap(std::max<qint64>(gap, 0)) {}
    // The announced length must already include the gap that finish() appends: 4000 samples with a
    // gap of 2400 are announced as 6400.
    bool begin(qint64 samples) override { return m_inner.begin(samples + m_gap); }
    bool write(const char* samples, qint64 count) override { return m_inner.write(samples, count); }
    bool finish() override
    {
        const QByteArray silence(m_gap, char(wav::kSilence));
        // The silence has to go in before the inner sink finishes. If that write fails, the inner
        // finish() is not called and the result is false.
        return (m_gap == 0 || m_inner.write(silence.constData(), m_gap)) && m_inner.finish();
    }
    QString error() const override { return m_inner.error(); }
    int systemError() const override { return m_inner.systemError(); }

private:
    SoundSink& m_inner;
    qint64 m_gap;
};

} // namespace

SoundResult buildCharacterSound(const SoundRequest& request, const CodeTable& table)
{
    // Declared before the TrailingGap, which only holds a reference to it, so it is destroyed
    // after it.
    const std::unique_ptr<SoundSink> wave = makeSoundWriter(request.soundFile, SoundFormat{});
    TrailingGap sink(*wave, blockLengths(request.timing, request.sup).letterGap);
    return buildSound(request, table, sink);
}

CharacterSound characterSound(QChar character, const CharacterVoice& voice, const CodeTable& table,
                              const QString& folder)
{
    CharacterSound res;
    const QString code = table.lookup(character.toLower());
    // Both fields stay empty here, which tells a character without a sound from a failed build,
    // where error is taken from the build.
    if (code.isEmpty() || character == u' ')
        return res;
    const QString file = QDir(folder).filePath(soundName(code, voice));
    // A sound is only ever renamed into place once complete.
    if (QFileInfo(file).isFile()) {
        res.file = file;
        return res;
    }
    SoundRequest r;
    r.exerciseText = QString(character);
    r.debfin = false;
    r.timing = voice.timing;
    r.volume = voice.volume;
    r.frequency = voice.frequency;
    r.edgeMs = voice.edgeMs;
    r.soundFile = file;
    const SoundResult built = buildCharacterSound(r, table);
    if (built.ok)
        res.file = file;
    else
        res.error = built.error;
    return res;
}

qint64 trailingSilenceMs(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const std::optional<WavInfo> info = readWavInfo(f);
    if (!info || info->sampleRate <= 0 || info->bitsPerSample != 8 || !f.seek(info->dataOffset))
        return 0;
    const QByteArray data = f.read(info->dataBytes);
    qsizetype last = data.size();
    while (last > 0 && data[last - 1] == char(wav::kSilence))
        --last;
    // Whole sample frames are counted before the conversion, and the result is rounded down: 2400
    // silent bytes in mono at 8000 per second give 300 ms.
    return qint64(data.size() - last) / info->channels * 1000 / info->sampleRate;
}
