#pragma once

#include <QString>

// Where a sound build sends its samples: unsigned 8 bits, mono, 8000 per
// second, as the synthesis makes them.
class SoundSink
{
public:
    virtual ~SoundSink() = default;
    // Called once, before any sample, with the number of samples to come.
    virtual bool begin(qint64 samples) = 0;
    virtual bool write(const char* samples, qint64 count) = 0;
    // All samples are in: the target is replaced by the complete sound.
    virtual bool finish() = 0;
    // French, naming the target; empty while nothing failed.
    virtual QString error() const = 0;
    // The errno of a failed file operation, 0 otherwise.
    virtual int systemError() const = 0;
};

#include <QIODevice>

// A sink seen as a write-only device, for writeSamples.
class SoundSinkDevice : public QIODevice
{
public:
    explicit SoundSinkDevice(SoundSink& sink) : m_sink(sink)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        return m_sink.write(data, len) ? len : -1;
    }

private:
    SoundSink& m_sink;
};
