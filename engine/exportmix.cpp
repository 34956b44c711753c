/*
 * Mixes interference sounds into an exercise as it is exported. readInterference loads a track and
 * accepts only the one format mixSamples can add byte by byte, and MixingSink runs each block
 * through mixSamples on its way to the inner sink.
 */
#include "engine/exportmix.h"

#include "engine/wavfile.h"

#include <algorithm>
#include <cmath>

std::optional<QByteArray> readInterference(const QString& fileName, QString* error)
{
    QString reason;
    std::optional<WavData> wave = readWav(fileName, &reason);
    if (!wave) {
        if (error)
            *error = QStringLiteral("Le son de parasites %1 ne peut pas être lu : %2")
                         .arg(fileName, reason);
        return std::nullopt;
    }
    if (wave->sampleRate != wav::kRate || wave->channels != 1 || wave->bitsPerSample != 8) {
        if (error)
            *error = QStringLiteral("Le son de parasites %1 n'est pas un son mono 8 bits à 8000 "
                                    "échantillons par seconde.")
                         .arg(fileName);
        return std::nullopt;
    }
    return std::move(wave->pcm);
}

void mixSamples(char* samples, qint64 count, qint64 at, const ExportMix& mix)
{
    for (qint64 i = 0; i < count; ++i) {
        double step = mix.exerciseGain * (quint8(samples[i]) - wav::kSilence);
        // A track that is shorter than the exercise adds nothing after its end; it is not
        // repeated.
        for (const InterferenceTrack& t : mix.tracks)
            if (at + i < t.samples.size())
                step += t.gain * (quint8(t.samples[at + i]) - wav::kSilence);
        samples[i] = char(std::clamp(std::lround(wav::kSilence + step), 0L, 255L));
    }
}

bool MixingSink::write(const char* samples, qint64 count)
{
    // The caller's samples are const, so the mix is made in a copy. m_at carries the position from
    // block to block, which keeps the tracks running on without a jump.
    m_buffer.resize(count);
    std::copy(samples, samples + count, m_buffer.data());
    mixSamples(m_buffer.data(), count, m_at, m_mix);
    m_at += count;
    return m_inner.write(m_buffer.constData(), count);
}
