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
    // "Open", "Close", "play", "pause", "stop", "prev"; case does not matter.
    // Unknown commands and commands on a closed device do nothing.
    virtual void command(const QString& name) = 0;
    virtual bool isOpen() const = 0;
    virtual bool isPlaying() const = 0;
    // Milliseconds.
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    // Linear volume 0..1 at which the sound plays, kept across opens; 1 at
    // first. The mix levels come from mix::gains(). A device that cannot
    // change its volume ignores it.
    virtual void setVolume(double linear) { Q_UNUSED(linear); }

Q_SIGNALS:
    // Every 250 ms while the device is open.
    void status();
    // The sound has played to its end (its last sample was played).
    void completed();
};
