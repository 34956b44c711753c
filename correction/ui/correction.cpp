#include "correction/ui/correction.h"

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

Correction::Correction(MainPF& window) : QObject(&window), w(window)
{
    // The delay is what the learner chose: a coarse timer may cut it by 5 %.
    w.correctionTimer->setSingleShot(true);
    w.correctionTimer->setTimerType(Qt::PreciseTimer);
    connect(w.cjouer, &QAction::triggered, this, &Correction::cjouer_Click);
    connect(w.cpause, &QAction::triggered, this, &Correction::cpause_Click);
    connect(w.cstop, &QAction::triggered, this, &Correction::cstop_Click);
    connect(w.correctionTimer, &QTimer::timeout, this, &Correction::stepCorrection);
    connect(w.correctionPlayer, &WaveDevice::completed, this, &Correction::correctionSoundDone);
    w.EXO->keyFilter = [this](QChar c) { return EXO_KeyPress(c); };
}

// --- the replay cursor ---------------------------------------------------------

Correction::Selection Correction::selection() const
{
    const Selection shown{w.EXO->selStart(), w.EXO->selLength()};
    if (m_mark && m_mark->shown.start == shown.start && m_mark->shown.length == shown.length &&
        m_mark->text == w.EXO->text())
        return m_mark->set;
    return shown;
}

void Correction::select(int start, int length)
{
    w.EXO->setSelection(start, length);
    m_mark = Mark{w.EXO->text(), {start, length}, {w.EXO->selStart(), w.EXO->selLength()}};
}

// --- the step timer --------------------------------------------------------------
// correctionTimer runs only while a step is armed and the interval is not 0: a timer
// with interval 0 would fire at every turn of the event loop.

void Correction::syncTimer()
{
    if (m_armed && m_interval > 0) {
        if (!w.correctionTimer->isActive()) {
            w.correctionTimer->setInterval(m_interval);
            w.correctionTimer->start();
        }
    } else {
        w.correctionTimer->stop();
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
    w.correctionTimer->stop();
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
    if (MainPF::isShown(w.playedWords)) {
        w.EXO->setText(QString());
        for (int i = 0; i < w.playedWords->count(); ++i) {
            w.playedWords->setCurrentRow(i);
            w.EXO->append(w.playedWords->item(i)->text() + QStringLiteral("\r\n"));
        }
    }
    if (w.EXO->text().isEmpty())
        return;
    // With no delay no step follows, and nothing would release a transmitter
    // keyed now; a later resume keys it at its first step.
    const int delay = correctionDelay(w.cdelai->currentText());
    if (delay > 0 && w.Activecom->isChecked() && w.sound)
        w.sound->keyOn();

    if (w.views)
        w.views->showExerciseView();
    w.EXO->show();
    w.Web->hide();
    w.cacheCheck->setChecked(false);

    setInterval(delay);
    const Selection s = selection();
    m_span = s.length;
    select(s.start, 0);
    arm();
    w.EXO->setFocus();
}

void Correction::stepCorrection()
{
    disarm();
    if (w.Activecom->isChecked() && w.sound)
        w.sound->keyOn();

    const Selection before = selection();
    const CorrectionStep step = correctionStep(w.EXO->text(), before.start, before.length);
    select(before.start, step.length);

    // The highlight is painted now, and a pause or stop clicked meanwhile is
    // handled; the character chosen still sounds.
    m_inStep = true;
    m_doneDuringStep = false;
    QCoreApplication::processEvents();

    // A character the table lacks (a blank, a line break) or whose sound file
    // is missing sounds as a silence: the step still takes its delay.
    const CodeRow* row = (w.codeTable && !step.c.isNull()) ? w.codeTable->row(step.c) : nullptr;
    const QString file = row ? w.paths.CharSoundFolder + row->wav : QString();
    const bool sounds = row && !row->wav.isEmpty() && QFileInfo(file).isFile();
    if (sounds) {
        w.correctionPlayer->close();
        w.correctionPlayer->setFileName(file);
        w.correctionPlayer->open();
        w.correctionPlayer->play();
    }

    const Selection after = selection();
    if (correctionDone(after.start, after.length, m_span, int(w.EXO->text().size())))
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
    if (m_interval == 0 && w.motenboucle->isChecked())
        w.nextWordTimer->start();
    w.EXO->show();
    w.EXO->setFocus();
    if (w.Activecom->isChecked() && w.sound)
        w.sound->keyOff();
    arm();
}

void Correction::cpause_Click()
{
    setInterval(m_interval == 0 ? correctionDelay(w.cdelai->currentText()) : 0);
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
