#pragma once

#include <QObject>
#include <QString>

// A wave-audio device: one sound file, the command set the program uses and
// its notifications. The real one plays through the sound server; tests use
// fakes. A device that cannot open its file behaves as a sound of length 0.
class WaveDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WaveDevice() override = default;

    virtual void setFileName(const QString& fileName) = 0;
    virtual QString fileName() const = 0;
    // Opens the file; one that cannot be played is a sound of length 0.
    virtual void open() = 0;
    virtual void close() = 0;
    // The transport; on a closed device each does nothing. Pause and stop
    // keep the position; rewind goes back to the start, playing on if playing.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isPlaying() const = 0;
    // Milliseconds.
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    // Linear volume 0..1 at which the sound plays, kept across opens; 1 at
    // first. The mix levels come from mix::gains(). A device that cannot
    // change its volume ignores it.
    virtual void setVolume(double linear) { Q_UNUSED(linear); }
    // When the last sample of the sound that completed was played at the
    // sound server, in ms of std::chrono::steady_clock; -1 when unknown.
    virtual qint64 endedAtMs() const { return -1; }
    // How far ahead of the sound the server is fed, in ms, from the next
    // open; 0: the server's own choice. Short drills ask for little, so that
    // a sound starts and ends close to when it is asked for.
    virtual void setLatencyMs(int ms) { Q_UNUSED(ms); }

Q_SIGNALS:
    // Every 250 ms while the device is open.
    void status();
    // The sound has played to its end (its last sample was played).
    void completed();
};
