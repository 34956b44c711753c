/*
 * Writes the header of the program's own sound files and reads PCM wave files in. readWav and
 * parseWav differ in their source, a file or bytes in memory, and share readAllOf, which lets
 * readWavInfo find the samples before it loads them. Failures come back as an empty optional, with
 * a message in French where one is set.
 */
#include "engine/wavfile.h"

#include "shell/reasons.h"

#include <cerrno>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

void putLe32(QByteArray& out, quint32 value)
{
    // Lowest byte first.
    for (int i = 0; i < 4; ++i) {
        out.append(char(value & 0xff));
        value >>= 8;
    }
}

void putLe16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

// The message is dropped when the caller passed no place for it.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

QByteArray wavHeader(quint32 dataLength)
{
    QByteArray h;
    h.reserve(wav::kHeaderSize);
    h.append("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, so 8000 samples give 8036.
    putLe32(h, 36 + dataLength);
    h.append("WAVEfmt ");
    putLe32(h, 16);
    putLe16(h, 1); // PCM
    putLe16(h, 1); // channels
    putLe32(h, wav::kRate);
    putLe32(h, wav::kRate); // bytes per second
    putLe16(h, 1);          // bytes per frame
    putLe16(h, 8);          // bits per sample
    h.append("data");
    putLe32(h, dataLength);
    return h;
}

qint64 WavInfo::durationMs() const
{
    const qint64 bps = bytesPerSecond();
    // Without a format the rate is 0 and so is the result. At 8000 bytes per second, 12345 bytes
    // give 1543 ms.
    return bps > 0 ? dataBytes * 1000 / bps : 0;
}

// The device must be seekable and stand at its start, since the first 12 bytes are read from the
// current position and chunks are then found by absolute offsets.
std::optional<WavInfo> readWavInfo(QIODevice& file, QString* error)
{
    const qint64 n = file.size();
    QByteArray head = file.read(12);
    if (head.size() < 12 || head.left(4) != "RIFF" || head.mid(8, 4) != "WAVE") {
        fail(error, QStringLiteral("ce n'est pas un fichier son WAVE"));
        return std::nullopt;
    }
    WavInfo w;
    bool haveFormat = false;
    qint64 pos = 12;
    while (pos + 8 <= n) {
        if (!file.seek(pos))
            break;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const auto* p = reinterpret_cast<const uchar*>(chunk.constData());
        const quint32 size = qFromLittleEndian<quint32>(p + 4);
        const qint64 body = pos + 8;
        // The claimed size is held to what remains in the file, which covers a recording cut
        // short.
        const qint64 avail = std::min<qint64>(size, n - body);
        if (chunk.left(4) == "fmt ") {
            const QByteArray fmt = file.read(16);
            if (avail < 16 || fmt.size() < 16) {
                fail(error, QStringLiteral("format du fichier son illisible"));
                return std::nullopt;
            }
            const auto* f = reinterpret_cast<const uchar*>(fmt.constData());
            const quint16 tag = qFromLittleEndian<quint16>(f);
            w.channels = qFromLittleEndian<quint16>(f + 2);
            w.sampleRate = int(qFromLittleEndian<quint32>(f + 4));
            w.bitsPerSample = qFromLittleEndian<quint16>(f + 14);
            // Tag 1 is plain PCM; other encodings are refused. The checks on channels and bits
            // also keep bytesPerFrame above zero for the division below.
            if (tag != 1 || (w.bitsPerSample != 8 && w.bitsPerSample != 16) || w.channels < 1 ||
                w.sampleRate < 1) {
                fail(error, QStringLiteral("format de son non pris en charge"));
                return std::nullopt;
            }
            haveFormat = true;
        } else if (chunk.left(4) == "data") {
            // The frame size comes from the format chunk, so a data chunk that precedes it cannot
            // be measured.
            if (!haveFormat) {
                fail(error, QStringLiteral("format du fichier son absent"));
                return std::nullopt;
            }
            w.dataOffset = body;
            // A partial last frame is dropped: in 16-bit stereo a frame has 4 bytes, so 1003 bytes
            // count as 1000.
            w.dataBytes = avail - avail % w.bytesPerFrame();
            return w;
        }
        // Chunks are padded to an even size.
        pos = body + qint64(size) + (size & 1);
    }
    fail(error, QStringLiteral("le fichier son ne contient pas de données"));
    return std::nullopt;
}

namespace {
std::optional<WavData> readAllOf(QIODevice& file, QString* error)
{
    const std::optional<WavInfo> info = readWavInfo(file, error);
    if (!info || !file.seek(info->dataOffset))
        return std::nullopt;
    WavData w;
    // Copies the format fields into the base part of w; the samples follow separately.
    static_cast<WavInfo&>(w) = *info;
    w.pcm = file.read(info->dataBytes);
    return w;
}
} // namespace

std::optional<WavData> parseWav(const QByteArray& bytes, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAllOf(buffer, error);
}

std::optional<WavData> readWav(const QString& fileName, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // errno is read straight after the failed open, before another call can change it.
        fail(error, frenchReason(errno));
        return std::nullopt;
    }
    return readAllOf(f, error);
}
