#pragma once

#include "engine/soundsink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An interference sound mixed into an exported exercise from its start, as
// it plays beside the exercise: unsigned 8-bit samples at 8000 per second.
struct InterferenceTrack
{
    QByteArray samples;
    double gain = 0; // linear, as its device's volume
};

// What goes into an export besides the exercise, at mix::gains() volumes.
struct ExportMix
{
    double exerciseGain = 1;
    QList<InterferenceTrack> tracks;

    bool changesSamples() const { return exerciseGain != 1 || !tracks.isEmpty(); }
};

// The samples of an interference file: a mono 8-bit wave at 8000 samples per
// second, as the program ships them. nullopt with a French error otherwise.
std::optional<QByteArray> readInterference(const QString& fileName, QString* error);

// Mixes count samples of the exercise, the at-th onwards, in place: each
// sound's step from silence times its gain, added, rounded to the byte.
void mixSamples(char* samples, qint64 count, qint64 at, const ExportMix& mix);

// Passes the samples on, mixed.
class MixingSink : public SoundSink
{
public:
    MixingSink(SoundSink& inner, const ExportMix& mix) : m_inner(inner), m_mix(mix) {}

    bool begin(qint64 samples) override { return m_inner.begin(samples); }
    bool write(const char* samples, qint64 count) override;
    bool finish() override { return m_inner.finish(); }
    QString error() const override { return m_inner.error(); }
    int systemError() const override { return m_inner.systemError(); }

private:
    SoundSink& m_inner;
    const ExportMix& m_mix;
    QByteArray m_buffer;
    qint64 m_at = 0;
};
