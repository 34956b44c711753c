#include "engine/playbackcontroller.h"

#include "engine/keyingport.h"
#include "engine/numeric.h"
#include "engine/wavedevice.h"

#include <QElapsedTimer>
#include <QTimer>

PlaybackController::PlaybackController(PlaybackWindow& window, WaveDevice& player,
                                       std::array<WaveDevice*, 3> interference, KeyingPort& port,
                                       QTimer& nextWordTimer, Message message, QObject* parent)
    : QObject(parent), m_window(window), m_player(player), m_interference(interference),
      m_port(port), m_nextWordTimer(nextWordTimer), m_message(std::move(message))
{
    connect(&m_player, &WaveDevice::status, this, &PlaybackController::statusUpdate);
    // However it was started, a sound that played to its end has its end handled.
    connect(&m_player, &WaveDevice::completed, this, [this] { m_endPending = true; });
    m_clock = [] {
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    };
}

// A sound server that stops taking samples (frozen, suspended) leaves the
// position where it is: the transmitter is not left keyed for the whole freeze.
void PlaybackController::watchKeyedSound()
{
    if (!m_port.isOpen() || !m_player.isPlaying()) {
        m_running = false;
        return;
    }
    const qint64 now = m_clock();
    const qint64 position = m_player.position();
    if (!m_running) {
        m_running = true;
        m_runStartAt = m_lastMoveAt = now;
        m_runStartPosition = m_lastPosition = position;
        return;
    }
    if (position != m_lastPosition) {
        m_lastPosition = position;
        m_lastMoveAt = now;
    }
    const bool stalled = now - m_lastMoveAt >= kStallMs;
    const bool overrun =
        now - m_runStartAt >= m_player.length() - m_runStartPosition + kStallMs;
    if (!stalled && !overrun)
        return;
    m_running = false;
    keyOff();
    m_message(QStringLiteral("Le son ne progresse plus depuis %1 s (le serveur de son ne répond "
                             "pas) : l'émetteur est relâché.")
                  .arg(kStallMs / 1000));
}

void PlaybackController::cutOff()
{
    // A sound cut short by the program has no end to wait for: the
    // transmitter it keyed is released now rather than left on the air.
    if (m_player.isPlaying()) {
        m_endPending = false;
        keyOff();
    }
}

void PlaybackController::play()
{
    m_player.play();
    m_endPending = true;
}

void PlaybackController::textChanged()
{
    cutOff();
    m_player.stop();
}

void PlaybackController::stopInterference()
{
    for (WaveDevice* q : m_interference)
        q->stop();
}

void PlaybackController::playStart()
{
    m_window.setPlayerIdle(false);
    m_endPending = true;
    keyOn();
    for (int i = 0; i < int(m_interference.size()); ++i) {
        if (m_window.interferenceChosen(i)) {
            m_interference[i]->rewind();
            m_interference[i]->play();
        }
    }
    m_window.soundStarted();
}

void PlaybackController::statusUpdate()
{
    watchKeyedSound();
    const qint64 length = m_player.length();
    const qint64 position = m_player.position();
    if (m_player.isPlaying())
        m_endPending = true;
    // The end is handled once per playback; a sound of length 0 at rest is
    // always at its end and is not ended again every 250 ms.
    if (position != length || !m_endPending)
        return;
    m_endPending = false;

    m_window.setPlayerIdle(true);
    m_window.soundEnded();
    keyOff();
    const bool correction = m_window.correctionAtEnd();
    const bool loop = m_window.wordLoopOn();
    if (!correction && loop) {
        m_nextWordTimer.start();
    } else {
        m_nextWordTimer.stop();
        if (correction)
            m_window.startCorrection();
        else
            stopInterference();
    }
    m_player.stop();
    m_player.rewind();
}

void PlaybackController::stopPressed()
{
    m_endPending = false;
    // A stopped sound is over for the keyboard's queue too.
    m_window.setPlayerIdle(true);
    keyOff();
    stopInterference();
    m_player.rewind();
    m_window.stopWordLoop();
}

void PlaybackController::rewindPressed()
{
    for (WaveDevice* q : m_interference)
        q->rewind();
}

void PlaybackController::keyOn()
{
    if (!m_window.keyingEnabled() || m_port.isOpen())
        return;
    QString error;
    if (m_port.open(&error)) {
        m_reportedPortError.clear();
        m_running = false;
        return;
    }
    if (error != m_reportedPortError) {
        m_reportedPortError = error;
        m_message(error);
    }
}

void PlaybackController::keyOff()
{
    if (m_port.isOpen())
        m_port.close();
}

void PlaybackController::choosePort(const QString& text)
{
    keyOff();
    const QString trimmed = text.trimmed();
    m_port.setPort(trimmed.startsWith(u'/') ? trimmed : QString::number(readWhole(trimmed)));
    m_reportedPortError.clear();
}

void PlaybackController::keyingEnabledAgain()
{
    m_reportedPortError.clear();
}
