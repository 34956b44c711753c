#pragma once

#include "engine/charactersound.h"

#include <QObject>
#include <QString>

#include <memory>

class CodeTable;
class Settings;
class WaveDevice;

// What the drills need to play a sound and to time the answer to it.
namespace exercises {

// How far ahead the drills' sounds are fed to the server.
inline constexpr int kDrillLatencyMs = 60;

// Milliseconds on one steady clock: the key presses and the ends of sounds
// are read on it, so a reaction time is the difference of two readings.
class DrillClock
{
public:
    virtual ~DrillClock() = default;
    virtual qint64 nowMs() const = 0;
};

// std::chrono::steady_clock, the clock the sound device dates its ends on.
class SteadyDrillClock : public DrillClock
{
public:
    qint64 nowMs() const override;
};
qint64 steadyNowMs();

// Plays one short text at a time and says when its last sample was played
// at the sound server.
class DrillPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Plays the text at this speed (words per minute); the previous sound stops.
    virtual void play(const QString& text, int wpm) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The last sample was played at the server, at this time of the clock.
    void ended(qint64 atMs);
    // Nothing can be heard; why, in French.
    void failed(const QString& reason);
};

// The timing of the learner's settings at another speed.
MorseTiming timingAt(const Settings& settings, int wpm, const CodeTable& table);

// The real player: builds the sound (a single character once per voice, kept
// in `folder`) and plays it on a wave device. The end is the device's date of
// its last sample at the server when it gives one, otherwise the moment it
// reports the end.
class DeviceDrillPlayer : public DrillPlayer
{
    Q_OBJECT
public:
    DeviceDrillPlayer(WaveDevice& device, const Settings& settings, const CodeTable& table,
                      QString folder, QObject* parent = nullptr);
    ~DeviceDrillPlayer() override;
    void play(const QString& text, int wpm) override;
    void stop() override;
    // The learner's settings changed.
    void setSettings(const Settings& settings);

private:
    WaveDevice& m_device;
    const CodeTable& m_table;
    QString m_folder;
    std::unique_ptr<Settings> m_settings;
    bool m_playing = false;
};

} // namespace exercises
