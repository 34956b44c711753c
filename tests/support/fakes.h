#pragma once

#include "engine/keyingport.h"
#include "engine/wavedevice.h"
#include "shell/prompts.h"

#include <QQueue>

#include <QStringList>

// A wave device that records its commands; a test sets its length and
// position and raises its notifications.
class FakeDevice : public WaveDevice
{
    Q_OBJECT
public:
    using WaveDevice::WaveDevice;

    void setFileName(const QString& fileName) override { m_file = fileName; }
    QString fileName() const override { return m_file; }
    void open() override { record("open"); m_open = true; }
    void close() override { record("close"); m_open = m_playing = false; }
    void play() override { record("play"); m_playing = m_open; }
    void pause() override { record("pause"); m_playing = false; }
    void stop() override { record("stop"); m_playing = false; }
    void rewind() override { record("rewind"); m_position = 0; }
    bool isOpen() const override { return m_open; }
    bool isPlaying() const override { return m_playing; }
    qint64 position() const override { return m_position; }
    qint64 length() const override { return m_length; }
    void setVolume(double linear) override { volume = linear; }

    void setPosition(qint64 ms) { m_position = ms; }
    void setLength(qint64 ms) { m_length = ms; }
    void raiseStatus() { Q_EMIT status(); }
    void raiseCompleted() { Q_EMIT completed(); }

    QStringList commands; // the verbs, in the order called
    double volume = 1;

private:
    void record(const char* verb) { commands << QString::fromLatin1(verb); }

    QString m_file;
    bool m_open = false;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_length = 0;
};

class FakePort : public KeyingPort
{
public:
    void setPort(const QString& numberOrDevice) override { m_port = numberOrDevice; }
    QString port() const override { return m_port; }
    bool open(QString* error) override;
    void close() override;
    bool isOpen() const override { return m_open; }

    bool fails = false;
    QStringList events; // "open COM", "close"

private:
    QString m_port;
    bool m_open = false;
};

// Answers the message, input and file boxes from queues; records every
// message shown. `Base` is Prompts for the logic, or the windows' Dialogs.
template <typename Base> class FakePromptsOf : public Base
{
public:
    void message(const QString& text, const QString&) override { messages << text; }
    std::optional<QString> input(const QString& prompt, const QString&, const QString&) override
    {
        prompts << prompt;
        return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
    }
    std::optional<QString> openFile(const QString&, const QString& proposed) override
    {
        proposedFiles << proposed;
        return files.isEmpty() ? std::nullopt : files.dequeue();
    }

    QStringList messages;
    QStringList prompts;
    QQueue<std::optional<QString>> inputs;
    QQueue<std::optional<QString>> files;
    QStringList proposedFiles; // what each open-file dialog proposed
};
using FakePrompts = FakePromptsOf<Prompts>;
