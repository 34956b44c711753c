/*
 * Connects the replay controller to the main window. Menu entries and EXO's key filter drive the
 * controller, which reaches the text, word list, settings and keying through the small forwarding
 * methods here. For a character's sound, soundFileOf records the character and marks the sound
 * active; the player's completion then announces its name.
 */
#include "ui/correction/correction.h"
#include "engine/settings.h"
#include "ui/correction/replaysound.h"

#include "ui/common/actions.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "engine/wavedevice.h"
#include "shell/announcer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTextBrowser>

Correction::Correction(MainPF& window)
    : QObject(&window), m_window(window),
      m_replay(*this, *window.correctionPlayer, *window.correctionTimer, *window.nextWordTimer,
               this)
{
    connect(m_window.cjouer, &QAction::triggered, this, &Correction::startCorrection);
    connect(m_window.cpause, &QAction::triggered, &m_replay, &ReplayController::togglePause);
    connect(m_window.cstop, &QAction::triggered, &m_replay, &ReplayController::stop);
    m_window.EXO->keyFilter = [this](QChar c) { return m_replay.keyPressed(c); };
    // The character is named after its sound, never over it.
    connect(m_window.correctionPlayer, &WaveDevice::completed, this, [this] {
        // The sound is marked as over before the name is announced. m_sounding is then emptied, so
        // a completion with no character pending announces nothing.
        m_window.announcer->setSoundActive(false);
        if (!m_sounding.isNull())
            m_window.announcer->announce(shell::spokenName(m_sounding));
        m_sounding = QChar();
    });
}

// Refused during an exam, since a replay can uncover the hidden text through showExercise.
void Correction::startCorrection()
{
    if (!m_window.examLocked())
        m_replay.start();
}

QString Correction::text() const
{
    return m_window.EXO->text();
}

void Correction::setText(const QString& text)
{
    m_window.EXO->setText(text);
}

int Correction::selStart() const
{
    return m_window.EXO->selStart();
}

int Correction::selLength() const
{
    return m_window.EXO->selLength();
}

void Correction::setSelection(int start, int length)
{
    m_window.EXO->setSelection(start, length);
}

bool Correction::wordListShown() const
{
    return MainPF::isShown(m_window.playedWords);
}

int Correction::wordCount() const
{
    return m_window.playedWords->count();
}

// The row must lie between 0 and wordCount() - 1: item() gives null outside that range and the
// result is used directly.
QString Correction::wordAt(int row) const
{
    return m_window.playedWords->item(row)->text();
}

void Correction::setCurrentWordRow(int row)
{
    m_window.playedWords->setCurrentRow(row);
}

QString Correction::delayText() const
{
    return m_window.shownSettings().text(Setting::CorrectionDelay);
}

bool Correction::keyingEnabled() const
{
    return m_window.shownSettings().keyingOn();
}

void Correction::keyOn()
{
    m_window.sound().keyOn();
}

void Correction::keyOff()
{
    m_window.sound().keyOff();
}

bool Correction::wordLoopOn() const
{
    return m_window.motenboucle->isChecked();
}

// Also unchecks cacheCheck, so the box agrees with the text now being visible.
void Correction::showExercise()
{
    m_window.views().showExerciseView();
    m_window.EXO->show();
    m_window.Web->hide();
    m_window.cacheCheck->setChecked(false);
}

void Correction::focusExercise()
{
    m_window.EXO->show();
    m_window.EXO->setFocus();
}

// More than a lookup, despite being const: it changes m_sounding and the announcer's state, so
// call it just when the sound is about to play. An empty result changes neither. A second call
// before the first sound ends replaces the character, and the later one is named.
QString Correction::soundFileOf(QChar c) const
{
    const QString file = replaySoundFile(m_window, c);
    // The replay plays the file at once.
    if (!file.isEmpty()) {
        m_sounding = c;
        m_window.announcer->setSoundActive(true);
    }
    return file;
}
