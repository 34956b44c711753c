#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class KeyingPort;
class QTimer;
class WaveDevice;

// What the playback rules read from the window and ask of it.
class PlaybackWindow
{
public:
    virtual ~PlaybackWindow() = default;
    virtual bool keyingEnabled() const = 0;
    // Automatic correction follows the end of the sound.
    virtual bool correctionAtEnd() const = 0;
    virtual bool wordLoopOn() const = 0;
    virtual void stopWordLoop() = 0;
    // Interference sound 0, 1 or 2 is chosen.
    virtual bool interferenceChosen(int which) const = 0;
    virtual void setPlayerIdle(bool idle) = 0;
    virtual void startCorrection() = 0;
    // The learner's play has started, or the sound has ended: where the focus goes.
    virtual void soundStarted() = 0;
    virtual void soundEnded() = 0;
};

// The rules around the exercise sound: what follows its end (once per
// playback), the interference sounds started and stopped with it, and the
// transmitter keyed while it plays.
class PlaybackController : public QObject
{
    Q_OBJECT
public:
    using Message = std::function<void(const QString&)>;

    PlaybackController(PlaybackWindow& window, WaveDevice& player,
                       std::array<WaveDevice*, 3> interference, KeyingPort& port,
                       QTimer& nextWordTimer, Message message, QObject* parent = nullptr);

    // Plays the sound; its end is handled.
    void play();
    // What follows the learner's play: keying and the chosen interference.
    void playStart();
    // The player's periodic status: its end is handled here.
    void statusUpdate();
    // The transport bar's stop and rewind buttons.
    void stopPressed();
    void rewindPressed();
    // The exercise text changed: the sound is stale and stops.
    void textChanged();
    // The sound is stopped or closed by the program.
    void cutOff();
    void stopInterference();

    // PTT on when keying is enabled and the port is closed. A port that
    // cannot be opened is reported once (until it opens, its number changes
    // or keying is enabled again); keying then stays off and the sound goes on.
    void keyOn();
    // PTT off if the port is open.
    void keyOff();
    // A port number (or a device path) chosen: the keying is released first.
    void choosePort(const QString& text);
    void keyingEnabledAgain();

    // Milliseconds of a steady clock; tests give their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // How long a keyed sound may stand still, or run past its length at real
    // time, before the transmitter is released.
    static constexpr qint64 kStallMs = 2000;

private:
    void watchKeyedSound();

    PlaybackWindow& m_window;
    WaveDevice& m_player;
    std::array<WaveDevice*, 3> m_interference;
    KeyingPort& m_port;
    QTimer& m_nextWordTimer;
    Message m_message;
    // A playback is under way whose end has not been handled yet.
    bool m_endPending = false;
    QString m_reportedPortError;
    Clock m_clock;
    // While the transmitter is keyed: where the sound stood and when it last
    // moved, and where and when this stretch of playing began.
    qint64 m_lastPosition = -1;
    qint64 m_lastMoveAt = 0;
    qint64 m_runStartPosition = 0;
    qint64 m_runStartAt = 0;
    bool m_running = false;
};
