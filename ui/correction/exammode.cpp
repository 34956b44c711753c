#include "ui/correction/exammode.h"

#include "correction/history.h"
#include "correction/marking.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/examwindow.h"
#include "ui/correction/grading.h"
#include "engine/settings.h"
#include "engine/wavedevice.h"
#include "exercises/trialtexts.h"
#include "ui/common/actions.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "ui/common/transportbar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

ExamMode::ExamMode(MainPF& window, Grading& grading)
    : QObject(&window), m_window(window), m_grading(grading)
{
    examEntry = new QAction(QStringLiteral("Passer l'examen…"), &m_window);
    examEntry->setObjectName(QStringLiteral("passerexamen"));
    examEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    examEntry->setShortcutContext(Qt::WindowShortcut);
    // Beside "Examen Blanc", whose text it sends.
    const QList<QAction*> entries = m_window.Exercices->actions();
    m_window.Exercices->insertAction(entries.size() > 1 ? entries[1] : nullptr, examEntry);
    connect(examEntry, &QAction::triggered, this, &ExamMode::examen_Click);

    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &ExamMode::countdownTick);
    connect(m_window.playerDevice, &WaveDevice::completed, this, &ExamMode::soundPlayed);
}

ExamWindow* ExamMode::examWindow() const
{
    return m_examWindow;
}

bool ExamMode::running() const
{
    return m_window.state.examRunning;
}

ExamWindow& ExamMode::ensureWindow()
{
    if (!m_examWindow) {
        m_examWindow = new ExamWindow(&m_window);
        connect(m_examWindow, &ExamWindow::startRequested, this, &ExamMode::start);
        connect(m_examWindow, &ExamWindow::abandonRequested, this, &ExamMode::abandon);
        connect(m_examWindow, &ExamWindow::handedIn, this, &ExamMode::handIn);
    }
    return *m_examWindow;
}

void ExamMode::examen_Click()
{
    if (running()) {
        ensureWindow().show();
        m_examWindow->raise();
        return;
    }
    ExamWindow& w = ensureWindow();
    w.errorLimitBox->setValue(m_grading.errorLimit());
    w.showIntroduction();
}

// The text of "Examen Blanc", made by its own entry, cut into its parts.
bool ExamMode::composeExam(QStringList* titles)
{
    const QString before = m_window.EXO->text();
    m_window.EXAMENCOMPLET->trigger();
    const QString exam = m_window.EXO->text();
    if (exam == before)
        return false; // the entry said why
    m_sentParts.clear();
    const QList<TextPart> parts = splitParts(exam);
    for (int i = 0; i < parts.size(); ++i) {
        const TextPart& part = parts[i];
        m_sentParts << part.text;
        const QString what = i == 0 ? QStringLiteral("groupes") : QStringLiteral("texte en clair");
        const QString title = QStringLiteral("Partie %1 sur %2 : %3").arg(i + 1).arg(parts.size()).arg(what);
        m_steps << Step{title, exam, part.offset, int(part.text.size())};
        *titles << title;
    }
    return true;
}

void ExamMode::start()
{
    if (running() || !m_examWindow)
        return;
    ExamWindow& w = *m_examWindow;
    m_grading.setErrorLimit(w.errorLimitBox->value());

    Saved saved;
    saved.text = m_window.EXO->text();
    saved.selStart = m_window.EXO->selStart();
    saved.selLength = m_window.EXO->selLength();
    saved.cache = m_window.cacheCheck->isChecked();
    saved.wordLoop = m_window.motenboucle->isChecked();
    saved.prepareShown = MainPF::isShown(m_window.prepareButton);
    saved.playerShown = MainPF::isShown(m_window.PLAYER);
    if (w.examPresetCheck->isChecked()) {
        const Settings shown = m_window.shownSettings();
        for (const settings::PresetValue& p : settings::kExamPreset)
            saved.settings << std::pair{p.key, shown.text(p.key)};
        m_window.examPresetButton->click();
    }
    m_saved = saved;

    m_steps.clear();
    if (w.trialCheck->isChecked())
        m_steps << Step{QStringLiteral("Texte d'essai (non noté)"), exercises::trialText(m_window.random), 0, 0};
    QStringList titles;
    if (!composeExam(&titles)) {
        restoreWindow();
        return;
    }

    m_window.state.examRunning = true;
    m_window.prepareButton->hide();
    m_window.PLAYER->hide();
    // Nothing may follow the end of a part but the next part.
    m_window.motenboucle->setChecked(false);
    m_window.afcache->trigger();
    m_stepIndex = 0;
    w.showRun(titles);
    beginCountdown();
}

void ExamMode::beginCountdown()
{
    const bool trial = m_steps.size() > m_sentParts.size() && m_stepIndex == 0;
    m_step = trial ? -1 : m_stepIndex - int(m_steps.size() - m_sentParts.size());
    m_secondsLeft = kCountdownSeconds;
    m_examWindow->stepLabel->setText(m_steps[m_stepIndex].title);
    m_examWindow->countdownLabel->setText(QStringLiteral("Début dans %1 s").arg(m_secondsLeft));
    m_countdown.start();
}

void ExamMode::countdownTick()
{
    if (!running() || m_playing)
        return;
    if (--m_secondsLeft > 0) {
        m_examWindow->countdownLabel->setText(QStringLiteral("Début dans %1 s").arg(m_secondsLeft));
        return;
    }
    m_countdown.stop();
    playStep();
}

void ExamMode::playStep()
{
    const Step& step = m_steps[m_stepIndex];
    if (m_window.EXO->text() != step.text)
        m_window.EXO->setText(step.text);
    m_window.EXO->setSelection(step.start, step.length);
    if (m_window.sound)
        m_window.sound->buildSound();
    // The exam's own window shows where it stands; the transport stays out of reach.
    m_window.prepareButton->hide();
    m_window.PLAYER->hide();
    m_playing = true;
    m_examWindow->countdownLabel->setText(QStringLiteral("Écoute en cours…"));
    m_window.playerDevice->play();
    if (m_window.sound)
        m_window.sound->playStart();
}

void ExamMode::soundPlayed()
{
    if (!running() || !m_playing)
        return;
    m_playing = false;
    if (++m_stepIndex < m_steps.size()) {
        beginCountdown();
        return;
    }
    m_step = int(m_sentParts.size());
    m_examWindow->stepLabel->setText(QStringLiteral("L'écoute est terminée."));
    m_examWindow->countdownLabel->setText(QStringLiteral("Complétez votre copie, puis remettez-la."));
    m_examWindow->sheet->handInButton->setEnabled(true);
    m_examWindow->setWindowTitle(QStringLiteral("Examen — écoute terminée"));
}

void ExamMode::handIn()
{
    if (!running() || m_playing || m_stepIndex < m_steps.size())
        return;
    const Marking marking = m_grading.grade(m_sentParts, m_examWindow->sheet->copies(),
                                            QString::fromLatin1(kExamKind));
    // A copy that cannot be marked stays on the sheet.
    if (!marking.error.isEmpty())
        return;
    restoreWindow();
    m_examWindow->hide();
}

void ExamMode::abandon()
{
    if (!running())
        return;
    m_countdown.stop();
    m_playing = false;
    m_window.playerDevice->stop();
    for (WaveDevice* q : {m_window.qrm1, m_window.qrm2, m_window.qrm3})
        q->stop();
    if (m_window.sound)
        m_window.sound->keyOff();
    restoreWindow();
    m_examWindow->hide();
}

void ExamMode::restoreWindow()
{
    m_window.state.examRunning = false;
    m_countdown.stop();
    m_steps.clear();
    m_stepIndex = -1;
    m_step = -1;
    if (!m_saved)
        return;
    const Saved saved = *m_saved;
    m_saved.reset();
    for (const auto& [key, text] : saved.settings)
        m_window.showSetting(key, text);
    if (m_window.EXO->text() != saved.text)
        m_window.EXO->setText(saved.text);
    m_window.EXO->setSelection(saved.selStart, saved.selLength);
    if (!saved.cache)
        m_window.AfExercices->trigger();
    m_window.motenboucle->setChecked(saved.wordLoop);
    // The sound on file is the exam's: the text's own is made again.
    if (saved.playerShown && m_window.sound)
        m_window.sound->buildSound();
    m_window.prepareButton->setVisible(saved.prepareShown);
    m_window.PLAYER->setVisible(saved.playerShown);
}
