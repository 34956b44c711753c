#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wav {
inline constexpr int kRate = 8000;
inline constexpr int kHeaderSize = 44;
inline constexpr quint8 kSilence = 128;
} // namespace wav

// The 44-byte header of a mono 8-bit PCM file at 8000 samples per second.
QByteArray wavHeader(quint32 dataLength);

class QIODevice;

// The format of a wave file and where its samples lie.
struct WavInfo
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
    qint64 dataOffset = 0;
    qint64 dataBytes = 0; // whole frames only

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    qint64 bytesPerSecond() const { return qint64(sampleRate) * bytesPerFrame(); }
    // Milliseconds of sound, rounded down.
    qint64 durationMs() const;
};

// Reads the chunks of a RIFF/WAVE PCM file (8 or 16 bits, any rate and
// channel count) without reading its samples. A data chunk that claims more
// than the file holds is cut to what is there.
std::optional<WavInfo> readWavInfo(QIODevice& file, QString* error = nullptr);

// A wave file with its samples.
struct WavData : WavInfo
{
    QByteArray pcm;
};
std::optional<WavData> readWav(const QString& fileName, QString* error = nullptr);
std::optional<WavData> parseWav(const QByteArray& bytes, QString* error = nullptr);
