#include "engine/wavfile.h"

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

qint64 WavData::durationMs() const
{
    const qint64 frameBytes = bytesPerFrame();
    if (sampleRate <= 0 || frameBytes <= 0)
        return 0;
    return pcm.size() / frameBytes * 1000 / sampleRate;
}

std::optional<WavData> parseWav(const QByteArray& bytes, QString* error)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 12 || bytes.mid(0, 4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
        fail(error, QStringLiteral("ce n'est pas un fichier son WAVE"));
        return std::nullopt;
    }
    WavData w;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= n) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(p + pos + 4);
        const qsizetype body = pos + 8;
        const qsizetype avail = std::min<qsizetype>(size, n - body);
        if (id == "fmt ") {
            if (avail < 16) {
                fail(error, QStringLiteral("format du fichier son illisible"));
                return std::nullopt;
            }
            const quint16 tag = qFromLittleEndian<quint16>(p + body);
            w.channels = qFromLittleEndian<quint16>(p + body + 2);
            w.sampleRate = int(qFromLittleEndian<quint32>(p + body + 4));
            w.bitsPerSample = qFromLittleEndian<quint16>(p + body + 14);
            if (tag != 1 || (w.bitsPerSample != 8 && w.bitsPerSample != 16) || w.channels < 1 ||
                w.sampleRate < 1) {
                fail(error, QStringLiteral("format de son non pris en charge"));
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                fail(error, QStringLiteral("format du fichier son absent"));
                return std::nullopt;
            }
            w.pcm = bytes.mid(body, avail);
            w.pcm.truncate(w.pcm.size() - w.pcm.size() % w.bytesPerFrame());
            return w;
        }
        // Chunks are padded to an even size.
        pos = body + qsizetype(size) + (size & 1);
    }
    fail(error, QStringLiteral("le fichier son ne contient pas de données"));
    return std::nullopt;
}

std::optional<WavData> readWav(const QString& fileName, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, f.errorString());
        return std::nullopt;
    }
    return parseWav(f.readAll(), error);
}
