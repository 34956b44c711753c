/*
 * Turns the window's buttons, text edits and player signals into calls on the playback controller,
 * and answers the controller's questions from the state of the window's controls. A build goes
 * from the settings shown and the trimmed exercise text, through the timing, to a sound file that
 * the player then opens. The prepare button and the player bar replace one another: an edit brings
 * back the button, a preparation brings back the bar. A flag remembers that the learner started
 * the exercise itself, so that its end can be announced.
 */
#include "ui/engine/playback.h"
#include "ui/engine/mixvolumes.h"

#include "engine/codetable.h"
#include "engine/keyingport.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "engine/soundrequest.h"
#include "engine/synthesis.h"
#include "engine/timingowner.h"
#include "ui/common/transportbar.h"
#include "engine/wavedevice.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "ui/common/typing.h"
#include "ui/engine/interferencebox.h"
#include "ui/engine/settingsform.h"
#include "engine/settingtable.h"
#include "shell/announcer.h"
#include "shell/appstate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

// The window must already hold its devices, timer and controls, since they are dereferenced and
// connected here. Being a child of the window, this object is deleted with it.
Playback::Playback(MainPF& window)
    : QObject(&window), m_window(window),
      m_rules(*this, *window.playerDevice, {window.qrm1, window.qrm2, window.qrm3}, window.portcom,
              *window.nextWordTimer, [&dialogs = window.dialogs](const QString& text) { dialogs.message(text); },
              this)
{
    connect(m_window.prepareButton, &QPushButton::clicked, this, [this] { prepareSound(); });
    connect(m_window.Preparer, &QAction::triggered, this, [this] { prepareSound(); });
    connect(m_window.jouer, &QAction::triggered, this, [this] { jouer_Click(); });
    connect(m_window.pause, &QAction::triggered, this, [this] { pause_Click(); });
    connect(m_window.pstop, &QAction::triggered, this, [this] { pstop_Click(); });
    connect(m_window.EXO, &ExerciseTextBox::changed, this, [this] { EXO_Change(); });
    connect(m_window.EXO, &ExerciseTextBox::clicked, this, [this] { EXO_Click(); });
    connect(m_window.EXO, &ExerciseTextBox::mouseReleased, this,
            [this](Qt::MouseButton b) { EXO_MouseUp(b); });
    connect(m_window.settingsPanel, &ui::SettingsForm::testRequested, this, [this] { testSettings(); });
    connect(m_window.debfin, &QCheckBox::toggled, this, [this] { debfin_Click(); });
    connect(ui::InterferenceBox::addTo(m_window), &ui::InterferenceBox::toggled, this,
            [this](int which, bool on) { interferenceToggled(which, on); });
    m_window.currentWord->installEventFilter(this);

    // The flag is set after playStart, which clears it for the sounds that are not the learner's
    // exercise; in the other order the end would never be announced.
    connect(m_window.PLAYER, &TransportBar::playPressed, this, [this] {
        playStart();
        m_exerciseSounding = true;
    });
    connect(m_window.PLAYER, &TransportBar::stopPressed, this, [this] { PLAYER_StopClick(); });
    connect(m_window.PLAYER, &TransportBar::rewindPressed, this, [this] { PLAYER_PrevClick(); });
    // The time shows before the controller handles the status.
    connect(m_window.playerDevice, &WaveDevice::status, this, [this] { showTime(); });

    ui::SettingsForm* panel = m_window.settingsPanel;
    connect(panel, &ui::SettingsForm::timingEdited, this, [this] { calcConfig(); });
    connect(panel, &ui::SettingsForm::portClamping, this, [this] { m_rules.keyOff(); });
    connect(panel, &ui::SettingsForm::portEdited, this, [this](const QString& port) { m_rules.choosePort(port); });
    // Keying enabled again: a port that failed is worth a new report.
    connect(panel, &ui::SettingsForm::keyingToggled, this, [this](bool on) {
        if (on)
            m_rules.keyingEnabledAgain();
    });
}

bool Playback::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is being destroyed its controls are no longer whole.
    if (m_window.metaObject() != &MainPF::staticMetaObject)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_window.currentWord) {
        playCurrentWord();
    }
    // The double click is not consumed: the base class returns false, so the control still
    // receives the event.
    return QObject::eventFilter(watched, event);
}

// --- preparation and transport ---------------------------------------------

void Playback::buildSound()
{
    // The player is closed before the sound file is rewritten and opened again at the end, so that
    // it loads the new content.
    m_rules.cutOff();
    m_window.playerDevice->close();
    const MorseTiming t = timing();

    // The trimmed text is written back; the selection stays on its characters.
    const QString text = m_window.EXO->text();
    const SourceText st = sourceText(text, m_window.EXO->selStart(), m_window.EXO->selLength(),
                                     m_window.debfin->isChecked(), shownText(Setting::StartSignal), shownText(Setting::EndSignal));
    // The box is touched only when trimming changed something; the selection offsets then come
    // from sourceText, as the old ones would point at shifted characters.
    if (st.trimmed != text) {
        m_window.EXO->setText(st.trimmed);
        m_window.EXO->setSelection(int(st.selStart), int(st.selLength));
    }

    SoundRequest r = soundRequest(m_window.shownSettings(), t, st.trimmed, st.selStart, st.selLength);
    r.soundFile = m_window.paths.SoundFile;
    r.textCopyFile = m_window.paths.TextCopyFile;
    static const CodeTable noCodes;
    // Without a code table in the window, an empty one stands in, because the builder takes a
    // reference.
    const SoundResult res = ::buildSound(r, m_window.codeTable ? *m_window.codeTable : noCodes);
    // A file that cannot be written (a read-only install) fails every build
    // alike: said once, until a build succeeds or the failure changes.
    if (res.ok) {
        // Errors without a system code are shown on each build. File errors are compared with the
        // last one shown: three builds failing on the same file error give one message, and a
        // success in between makes the next failure speak again.
        m_lastFileError.clear();
    } else if (res.systemError == 0 || res.error != m_lastFileError) {
        m_window.dialogs.message(res.error);
        if (res.systemError != 0)
            m_lastFileError = res.error;
    }

    // The name is set only when the player has none, so one given earlier stays.
    if (m_window.playerDevice->fileName().isEmpty())
        m_window.playerDevice->setFileName(m_window.paths.SoundFile);
    m_window.playerDevice->open();
}

void Playback::prepareSound()
{
    if (m_window.examLocked())
        return;
    buildSound();
    m_window.prepareButton->hide();
    m_window.PLAYER->show();
    // The text box takes the focus only if the cacheCheck box is clear and the text is on screen.
    if (!m_window.cacheCheck->isChecked() && MainPF::isShown(m_window.EXO))
        m_window.EXO->setFocus();
}

void Playback::jouer_Click()
{
    if (m_window.examLocked())
        return;
    m_rules.play();
    // Marks the sound as the learner's exercise, which soundEnded requires before it announces an
    // end.
    m_exerciseSounding = true;
}

void Playback::pause_Click()
{
    m_window.playerDevice->pause();
}

void Playback::pstop_Click()
{
    m_window.playerDevice->stop();
    // A stopped sound is over for the keyboard's queue too.
    setPlayerIdle(true);
}

// A prepared sound no longer matches an edited text, so the controller is told and the learner has
// to prepare again before the player bar returns.
void Playback::EXO_Change()
{
    m_rules.textChanged();
    m_window.prepareButton->show();
    m_window.PLAYER->hide();
}

void Playback::EXO_Click()
{
    if (m_window.examLocked())
        return;
    m_rules.stopInterference();
}

// Rebuilds when the left button is released because the selection is final by then, and buildSound
// reads it from the text box.
void Playback::EXO_MouseUp(Qt::MouseButton button)
{
    if (m_window.examLocked())
        return;
    if (button != Qt::LeftButton)
        return;
    buildSound();
    m_window.prepareButton->hide();
    m_window.PLAYER->show();
    m_window.EXO->setFocus();
}

// Replaces the exercise text with the current word, then plays it through the controller rather
// than jouer_Click, so the flag for the end announcement is not set here.
void Playback::playCurrentWord()
{
    if (m_window.examLocked())
        return;
    m_window.EXO->setText(m_window.currentWord->text());
    prepareSound();
    m_rules.play();
}

void Playback::testSettings()
{
    m_rules.textChanged();
    m_window.settingsPanel->setTestRunning(true);
    // The calculation comes before the reference word is read, because it may replace the word
    // shown with the one it returns. That word then overwrites the exercise text and is selected
    // whole.
    calcConfig();
    m_window.EXO->setText(shownText(Setting::ReferenceWord));
    m_window.EXO->setSelection(0, int(m_window.EXO->text().size()));
    buildSound();
    m_rules.play();
    m_window.settingsPanel->setTestRunning(false);
}

void Playback::storeCheck(const char* key, bool checked)
{
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(key),
                 checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void Playback::debfin_Click()
{
    // The box decides whether the start and end signals are added to the text, so the sound is
    // rebuilt. The choice is stored even when the exam lock stops the preparation.
    prepareSound();
    storeCheck("debfin", m_window.debfin->isChecked());
}

void Playback::interferenceToggled(int which, bool on)
{
    // The index must be 0 to 2, in the order of the switches: ticking the second box passes 1 and
    // stores "1" under "qrm20".
    static const char* const keys[] = {"qrm10", "qrm20", "qrm30"};
    storeCheck(keys[which], on);
}

// --- notifications -----------------------------------------------------------

void Playback::playStart()
{
    m_exerciseSounding = false; // a word of a drill or a part of the exam
    // The volumes are set before the controller handles the start, from the settings shown at that
    // moment, so a change made since the last play is taken up.
    applyMixVolumes(m_window);
    m_rules.playStart();
}

void Playback::showTime()
{
    const WaveDevice* player = m_window.playerDevice;
    m_window.TRB->setText(timeText(player->position()) + QStringLiteral(" - ") + timeText(player->length()));
}

void Playback::PLAYER_StopClick()
{
    m_rules.stopPressed();
}

void Playback::PLAYER_PrevClick()
{
    m_rules.rewindPressed();
}

// --- what the controller reads and asks ------------------------------------------

bool Playback::keyingEnabled() const
{
    return m_window.shownSettings().keyingOn();
}

bool Playback::correctionAtEnd() const
{
    return m_window.Fcorrection->isChecked();
}

bool Playback::wordLoopOn() const
{
    return m_window.motenboucle->isChecked();
}

void Playback::stopWordLoop()
{
    m_window.motenboucle->setChecked(false);
}

bool Playback::interferenceChosen(int which) const
{
    return m_window.interference->isChosen(which);
}

// Keeps the application state and the announcer in step: they hold opposite values, idle for one
// and sound active for the other.
void Playback::setPlayerIdle(bool idle)
{
    m_window.state.playerIdle = idle;
    m_window.announcer->setSoundActive(!idle);
}

void Playback::startCorrection()
{
    m_window.correction().startCorrection();
}

void Playback::soundStarted()
{
    if (MainPF::isShown(m_window.EXO))
        m_window.keyboardAnswer->setFocus();
}

void Playback::soundEnded()
{
    // The words of the drills, the parts of the exam and the keys of the
    // keyboard window are no exercise.
    const QWidget* keyboard = m_window.findChild<QWidget*>(QStringLiteral("clavier"));
    // The keyboard window is searched for by name at each end and may not exist, hence the null
    // test. With the word loop ticked nothing is announced, since the word is about to be
    // repeated.
    if (m_exerciseSounding && !m_window.motenboucle->isChecked() && !(keyboard && keyboard->isVisible()))
        m_window.announcer->announce(QStringLiteral("Fin de l'exercice"));
    // Cleared at each end, announced or not, so that a drill word played next is not taken for the
    // exercise.
    m_exerciseSounding = false;
    if (MainPF::isShown(m_window.keyboardAnswer))
        m_window.keyboardAnswer->setFocus();
}

// --- timing ------------------------------------------------------------------

MorseTiming Playback::timing()
{
    // Calculates only when no timing has been set yet, so a build can come before any edit in the
    // settings panel.
    if (!m_window.timing->hasTiming())
        calcConfig();
    return m_window.timing->timing();
}

void Playback::calcConfig()
{
    // One copy of the settings serves both the timing inputs and the multiplier, so the two belong
    // to the same state of the panel.
    const Settings settings = m_window.shownSettings();
    const TimingInputs in = timingInputs(settings);
    static const CodeTable noCodes;
    const TimingReport& r = m_window.timing->recalculate(in, settings.reflection(),
                                                         m_window.codeTable ? *m_window.codeTable : noCodes);
    // The reference word is written back only if the calculation returned a different one.
    if (r.word != in.mot)
        m_window.showSetting(settings::field(Setting::ReferenceWord).key, r.word);
    m_window.settingsPanel->showCalculation(r);
    // A refused configuration keeps the timing in force and says why.
    m_window.settingsPanel->setMessage(r.timing ? r.MS : r.error);
}

// --- keying ------------------------------------------------------------------

void Playback::keyOn()
{
    m_rules.keyOn();
}

void Playback::keyOff()
{
    m_rules.keyOff();
}

QString Playback::shownText(Setting id) const
{
    return m_window.shownSettings().text(id);
}
