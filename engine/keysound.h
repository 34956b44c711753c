#pragma once

#include <QObject>
#include <QString>

namespace engine {

// The sound of the key as the learner keys (the sidetone): opened once, then
// switched by each key change. The window knows only this; the program gives
// it the sound server's stream, tests a fake.
class KeySound : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Tone in hertz, volume on the settings' scale 0 to 127.
    virtual void setTone(double frequency, double volume) = 0;
    // On failure, error receives a French reason; the key then sounds nothing.
    virtual bool open(QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setKey(bool down) = 0;

Q_SIGNALS:
    // The first sound of a key closing has been handed to the sound server,
    // delayMs after the key closed; queuedAheadMs is the sound already
    // waiting in the stream before it.
    void toneHandedOver(double delayMs, double queuedAheadMs);
    // The sound stopped for good (French reason).
    void failed(const QString& reason);
};

} // namespace engine
