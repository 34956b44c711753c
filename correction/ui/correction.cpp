#include "correction/ui/correction.h"
#include "correction/ui/replaysound.h"

#include "engine/codetable.h"
#include "engine/numeric.h"
#include "shell/ui/actions.h"
#include "engine/wavedevice.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/ui/views.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QTextBrowser>
#include <QTimer>

#include <cmath>
#include <limits>

Correction::Correction(MainPF& window) : QObject(&window), m_window(window)
{
    // The delay is what the learner chose: a coarse timer may cut it by 5 %.
    m_window.correctionTimer->setSingleShot(true);
    m_window.correctionTimer->setTimerType(Qt::PreciseTimer);
    connect(m_window.cjouer, &QAction::triggered, this, &Correction::cjouer_Click);
    connect(m_window.cpause, &QAction::triggered, this, &Correction::cpause_Click);
    connect(m_window.cstop, &QAction::triggered, this, &Correction::cstop_Click);
    connect(m_window.correctionTimer, &QTimer::timeout, this, &Correction::stepCorrection);
    connect(m_window.correctionPlayer, &WaveDevice::completed, this, &Correction::correctionSoundDone);
    m_window.EXO->keyFilter = [this](QChar c) { return EXO_KeyPress(c); };
}

// --- the replay cursor ---------------------------------------------------------

Correction::Selection Correction::selection() const
{
    const Selection shown{m_window.EXO->selStart(), m_window.EXO->selLength()};
    if (m_mark && m_mark->shown.start == shown.start && m_mark->shown.length == shown.length &&
        m_mark->text == m_window.EXO->text())
        return m_mark->set;
    return shown;
}

void Correction::select(int start, int length)
{
    m_window.EXO->setSelection(start, length);
    m_mark = Mark{m_window.EXO->text(), {start, length}, {m_window.EXO->selStart(), m_window.EXO->selLength()}};
}

// --- the step timer --------------------------------------------------------------
// correctionTimer runs only while a step is armed and the interval is not 0: a timer
// with interval 0 would fire at every turn of the event loop.

void Correction::syncTimer()
{
    if (m_armed && m_interval > 0) {
        if (!m_window.correctionTimer->isActive()) {
            m_window.correctionTimer->setInterval(m_interval);
            m_window.correctionTimer->start();
        }
    } else {
        m_window.correctionTimer->stop();
    }
}

void Correction::setInterval(int ms)
{
    m_interval = ms;
    syncTimer();
}

void Correction::arm()
{
    m_armed = true;
    // Arming again starts the delay again.
    m_window.correctionTimer->stop();
    syncTimer();
}

void Correction::disarm()
{
    m_armed = false;
    syncTimer();
}

// --- handlers --------------------------------------------------------------------

void Correction::cjouer_Click()
{
    if (MainPF::isShown(m_window.playedWords)) {
        m_window.EXO->setText(QString());
        for (int i = 0; i < m_window.playedWords->count(); ++i) {
            m_window.playedWords->setCurrentRow(i);
            m_window.EXO->append(m_window.playedWords->item(i)->text() + QStringLiteral("\r\n"));
        }
    }
    if (m_window.EXO->text().isEmpty())
        return;
    // With no delay no step follows, and nothing would release a transmitter
    // keyed now; a later resume keys it at its first step.
    const int delay = correctionDelay(m_window.cdelai->currentText());
    if (delay > 0 && m_window.Activecom->isChecked() && m_window.sound)
        m_window.sound->keyOn();

    if (m_window.views)
        m_window.views->showExerciseView();
    m_window.EXO->show();
    m_window.Web->hide();
    m_window.cacheCheck->setChecked(false);

    setInterval(delay);
    const Selection s = selection();
    m_span = s.length;
    select(s.start, 0);
    arm();
    m_window.EXO->setFocus();
}

void Correction::stepCorrection()
{
    disarm();
    if (m_window.Activecom->isChecked() && m_window.sound)
        m_window.sound->keyOn();

    const Selection before = selection();
    const CorrectionStep step = correctionStep(m_window.EXO->text(), before.start, before.length);
    select(before.start, step.length);

    // The highlight is painted now, and a pause or stop clicked meanwhile is
    // handled; the character chosen still sounds.
    m_inStep = true;
    m_doneDuringStep = false;
    QCoreApplication::processEvents();

    // A character the table lacks (a blank, a line break) or whose sound file
    // is missing sounds as a silence: the step still takes its delay.
    const QString file = replaySoundFile(m_window, step.c);
    const bool sounds = !file.isEmpty();
    if (sounds) {
        m_window.correctionPlayer->close();
        m_window.correctionPlayer->setFileName(file);
        m_window.correctionPlayer->open();
        m_window.correctionPlayer->play();
    }

    const Selection after = selection();
    if (correctionDone(after.start, after.length, m_span, int(m_window.EXO->text().size())))
        setInterval(0);
    m_inStep = false;

    // A sound that ended at once has its end handled after the end tests,
    // as it would have had it played.
    if (!sounds || m_doneDuringStep)
        correctionSoundDone();
}

void Correction::correctionSoundDone()
{
    if (m_inStep) {
        m_doneDuringStep = true;
        return;
    }
    if (m_interval == 0 && m_window.motenboucle->isChecked())
        m_window.nextWordTimer->start();
    m_window.EXO->show();
    m_window.EXO->setFocus();
    if (m_window.Activecom->isChecked() && m_window.sound)
        m_window.sound->keyOff();
    arm();
}

void Correction::cpause_Click()
{
    setInterval(m_interval == 0 ? correctionDelay(m_window.cdelai->currentText()) : 0);
}

void Correction::cstop_Click()
{
    setInterval(0);
    select(0, 0);
}

bool Correction::EXO_KeyPress(QChar c)
{
    if (c != u' ')
        return false;
    if (m_interval == 0 && selection().length == 0)
        return false;
    cpause_Click();
    return true;
}
