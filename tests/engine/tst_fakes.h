#pragma once

#include "engine/keyingport.h"
#include "engine/wavedevice.h"

#include <QStringList>

// A wave-audio device that records its commands and plays by hand: the test
// sets the length and moves the position.
// (No Q_OBJECT: it adds no signal of its own.)
class FakeWaveDevice : public WaveDevice
{
public:
    using WaveDevice::WaveDevice;

    void setFileName(const QString& f) override { file = f; }
    QString fileName() const override { return file; }
    void command(const QString& name) override
    {
        const QString c = name.toLower();
        commands.append(c);
        if (c == "open") {
            open = true;
            pos = 0;
        } else if (!open) {
            return;
        } else if (c == "close") {
            open = playing = false;
        } else if (c == "play") {
            playing = pos < len;
        } else if (c == "pause" || c == "stop") {
            playing = false;
        } else if (c == "prev") {
            pos = 0;
        }
    }
    bool isOpen() const override { return open; }
    bool isPlaying() const override { return playing; }
    qint64 position() const override { return pos; }
    qint64 length() const override { return len; }

    // The sound plays to its end.
    void reachEnd()
    {
        pos = len;
        playing = false;
        Q_EMIT completed();
    }
    void tick() { Q_EMIT status(); }

    QString file;
    QStringList commands;
    bool open = false;
    bool playing = false;
    qint64 pos = 0;
    qint64 len = 0;
};

// A keying port that counts its openings; it can be made to refuse.
class FakeKeyingPort : public KeyingPort
{
public:
    void setPort(const QString& p) override
    {
        close();
        name = p;
    }
    QString port() const override { return name; }
    bool open(QString* error) override
    {
        if (refuse) {
            if (error)
                *error = "Le port série " + name + " n'a pas pu être ouvert : refus.";
            return false;
        }
        if (!isopen)
            ++opens;
        isopen = true;
        return true;
    }
    void close() override
    {
        if (isopen)
            ++closes;
        isopen = false;
    }
    bool isOpen() const override { return isopen; }

    QString name = "1";
    bool isopen = false;
    bool refuse = false;
    int opens = 0;
    int closes = 0;
};
