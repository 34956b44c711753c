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

// The PCM content of a wave file.
struct WavData
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
    QByteArray pcm;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    // Milliseconds of sound, rounded down.
    qint64 durationMs() const;
};

// Reads a RIFF/WAVE PCM file (8 or 16 bits, any rate and channel count).
// A data chunk that claims more than the file holds is cut to what is there.
std::optional<WavData> readWav(const QString& fileName, QString* error = nullptr);
std::optional<WavData> parseWav(const QByteArray& bytes, QString* error = nullptr);
