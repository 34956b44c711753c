#include "correction/replaycontroller.h"

#include "correction/replay.h"
#include "engine/wavedevice.h"

#include <QCoreApplication>
#include <QTimer>

ReplayController::ReplayController(ReplayWindow& window, WaveDevice& player, QTimer& stepTimer,
                                   QTimer& nextWordTimer, QObject* parent)
    : QObject(parent), m_window(window), m_player(player), m_stepTimer(stepTimer),
      m_nextWordTimer(nextWordTimer)
{
    // The delay is what the learner chose: a coarse timer may cut it by 5 %.
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &ReplayController::step);
    connect(&m_player, &WaveDevice::completed, this, &ReplayController::soundDone);
}

// --- the replay cursor ---------------------------------------------------------

ReplayController::Selection ReplayController::selection() const
{
    const Selection shown{m_window.selStart(), m_window.selLength()};
    if (m_mark && m_mark->shown.start == shown.start && m_mark->shown.length == shown.length &&
        m_mark->text == m_window.text())
        return m_mark->set;
    return shown;
}

void ReplayController::select(int start, int length)
{
    m_window.setSelection(start, length);
    m_mark = Mark{m_window.text(), {start, length}, {m_window.selStart(), m_window.selLength()}};
}

// --- the step timer --------------------------------------------------------------
// The step timer runs only while a step is armed and the interval is not 0: a
// timer with interval 0 would fire at every turn of the event loop.

void ReplayController::syncTimer()
{
    if (m_armed && m_interval > 0) {
        if (!m_stepTimer.isActive()) {
            m_stepTimer.setInterval(m_interval);
            m_stepTimer.start();
        }
    } else {
        m_stepTimer.stop();
    }
}

void ReplayController::setInterval(int ms)
{
    m_interval = ms;
    syncTimer();
}

void ReplayController::arm()
{
    m_armed = true;
    // Arming again starts the delay again.
    m_stepTimer.stop();
    syncTimer();
}

void ReplayController::disarm()
{
    m_armed = false;
    syncTimer();
}

// --- the commands ----------------------------------------------------------------

void ReplayController::start()
{
    if (m_window.wordListShown()) {
        m_window.setText(QString());
        for (int i = 0; i < m_window.wordCount(); ++i) {
            m_window.setCurrentWordRow(i);
            m_window.setText(m_window.text() + m_window.wordAt(i) + QStringLiteral("\r\n"));
        }
    }
    if (m_window.text().isEmpty())
        return;
    // With no delay no step follows, and nothing would release a transmitter
    // keyed now; a later resume keys it at its first step.
    const int delay = correctionDelay(m_window.delayText());
    if (delay > 0 && m_window.keyingEnabled())
        m_window.keyOn();

    m_window.showExercise();
    setInterval(delay);
    const Selection s = selection();
    m_span = s.length;
    select(s.start, 0);
    arm();
    m_window.focusExercise();
}

void ReplayController::step()
{
    disarm();
    if (m_window.keyingEnabled())
        m_window.keyOn();

    const Selection before = selection();
    const CorrectionStep next = correctionStep(m_window.text(), before.start, before.length);
    select(before.start, next.length);

    // The highlight is painted now, and a pause or stop clicked meanwhile is
    // handled; the character chosen still sounds.
    m_inStep = true;
    m_doneDuringStep = false;
    QCoreApplication::processEvents();

    // A character the table lacks (a blank, a line break) or whose sound file
    // is missing sounds as a silence: the step still takes its delay.
    const QString file = m_window.soundFileOf(next.c);
    const bool sounds = !file.isEmpty();
    if (sounds) {
        m_player.close();
        m_player.setFileName(file);
        m_player.open();
        m_player.play();
    }

    const Selection after = selection();
    if (correctionDone(after.start, after.length, m_span, int(m_window.text().size())))
        setInterval(0);
    m_inStep = false;

    // A sound that ended at once has its end handled after the end tests,
    // as it would have had it played.
    if (!sounds || m_doneDuringStep)
        soundDone();
}

void ReplayController::soundDone()
{
    if (m_inStep) {
        m_doneDuringStep = true;
        return;
    }
    if (m_interval == 0 && m_window.wordLoopOn())
        m_nextWordTimer.start();
    m_window.focusExercise();
    if (m_window.keyingEnabled())
        m_window.keyOff();
    arm();
}

void ReplayController::togglePause()
{
    setInterval(m_interval == 0 ? correctionDelay(m_window.delayText()) : 0);
}

void ReplayController::stop()
{
    setInterval(0);
    select(0, 0);
}

bool ReplayController::keyPressed(QChar c)
{
    if (c != u' ')
        return false;
    if (m_interval == 0 && selection().length == 0)
        return false;
    togglePause();
    return true;
}
