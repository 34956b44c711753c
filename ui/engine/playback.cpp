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
    connect(m_window.testSettingsButton, &QPushButton::clicked, this, [this] { testSettings(); });
    connect(m_window.debfin, &QCheckBox::toggled, this, [this] { debfin_Click(); });
    connect(m_window.qrm1Check, &QCheckBox::toggled, this, [this] { qrm1Toggled(); });
    connect(m_window.qrm2Check, &QCheckBox::toggled, this, [this] { qrm2Toggled(); });
    connect(m_window.qrm3Check, &QCheckBox::toggled, this, [this] { qrm3Toggled(); });
    m_window.currentWord->installEventFilter(this);

    connect(m_window.PLAYER, &TransportBar::playPressed, this, [this] { playStart(); });
    connect(m_window.PLAYER, &TransportBar::stopPressed, this, [this] { PLAYER_StopClick(); });
    connect(m_window.PLAYER, &TransportBar::rewindPressed, this, [this] { PLAYER_PrevClick(); });
    // The time shows before the controller handles the status.
    connect(m_window.playerDevice, &WaveDevice::status, this, [this] { showTime(); });

    connect(m_window.VITESSE, &QComboBox::editTextChanged, this, [this] { VITESSE_Change(); });
    connect(m_window.VITESSE, &QComboBox::activated, this, [this] { VITESSE_Click(); });
    connect(m_window.MOT, &QComboBox::activated, this, [this] { MOT_Click(); });
    connect(m_window.FRE, &QComboBox::editTextChanged, this, [this] { FRE_Change(); });
    connect(m_window.FRE, &QComboBox::activated, this, [this] { FRE_Click(); });
    connect(m_window.VOL, &QComboBox::editTextChanged, this, [this] { VOL_Change(); });
    connect(m_window.NCOM, &QComboBox::editTextChanged, this, [this] { NCOM_Change(); });
    connect(m_window.NCOM, &QComboBox::activated, this, [this] { NCOM_Click(); });
    // Keying enabled again: a port that failed is worth a new report.
    connect(m_window.Activecom, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_rules.keyingEnabledAgain();
    });
    // Each box's value is checked once the user leaves it (or presses Enter).
    connect(m_window.VITESSE->lineEdit(), &QLineEdit::editingFinished, this, [this] { VITESSE_LostFocus(); });
    connect(m_window.MOT->lineEdit(), &QLineEdit::editingFinished, this, [this] { MOT_LostFocus(); });
    connect(m_window.CS, &QLineEdit::editingFinished, this, [this] { CS_LostFocus(); });
    connect(m_window.CL, &QLineEdit::editingFinished, this, [this] { CL_LostFocus(); });
    connect(m_window.CM, &QLineEdit::editingFinished, this, [this] { CM_LostFocus(); });
}

bool Playback::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is being destroyed its controls are no longer whole.
    if (m_window.metaObject() != &MainPF::staticMetaObject)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_window.currentWord) {
        playCurrentWord();
    }
    return QObject::eventFilter(watched, event);
}

// --- preparation and transport ---------------------------------------------

void Playback::buildSound()
{
    m_rules.cutOff();
    m_window.playerDevice->close();
    const MorseTiming t = timing();

    // The trimmed text is written back; the selection stays on its characters.
    const QString text = m_window.EXO->text();
    const SourceText st = sourceText(text, m_window.EXO->selStart(), m_window.EXO->selLength(),
                                     m_window.debfin->isChecked(), m_window.DEB->text(), m_window.FIN->text());
    if (st.trimmed != text) {
        m_window.EXO->setText(st.trimmed);
        m_window.EXO->setSelection(int(st.selStart), int(st.selLength));
    }

    SoundRequest r = soundRequest(m_window.shownSettings(), t, st.trimmed, st.selStart, st.selLength);
    r.soundFile = m_window.paths.SoundFile;
    r.textCopyFile = m_window.paths.TextCopyFile;
    static const CodeTable noCodes;
    const SoundResult res = ::buildSound(r, m_window.codeTable ? *m_window.codeTable : noCodes);
    // A file that cannot be written (a read-only install) fails every build
    // alike: said once, until a build succeeds or the failure changes.
    if (res.ok) {
        m_lastFileError.clear();
    } else if (res.systemError == 0 || res.error != m_lastFileError) {
        m_window.dialogs.message(res.error);
        if (res.systemError != 0)
            m_lastFileError = res.error;
    }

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
    if (!m_window.cacheCheck->isChecked() && MainPF::isShown(m_window.EXO))
        m_window.EXO->setFocus();
}

void Playback::jouer_Click()
{
    if (m_window.examLocked())
        return;
    m_rules.play();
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
    m_window.testSettingsButton->hide();
    calcConfig();
    m_window.EXO->setText(m_window.MOT->currentText());
    m_window.EXO->setSelection(0, int(m_window.EXO->text().size()));
    buildSound();
    m_rules.play();
    m_window.testSettingsButton->show();
}

void Playback::storeCheck(const char* key, bool checked)
{
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(key),
                 checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void Playback::debfin_Click()
{
    prepareSound();
    storeCheck("debfin", m_window.debfin->isChecked());
}

void Playback::qrm1Toggled()
{
    storeCheck("qrm10", m_window.qrm1Check->isChecked());
}

void Playback::qrm2Toggled()
{
    storeCheck("qrm20", m_window.qrm2Check->isChecked());
}

void Playback::qrm3Toggled()
{
    storeCheck("qrm30", m_window.qrm3Check->isChecked());
}

// --- notifications -----------------------------------------------------------

void Playback::playStart()
{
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
    return m_window.Activecom->isChecked();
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
    const QCheckBox* boxes[] = {m_window.qrm1Check, m_window.qrm2Check, m_window.qrm3Check};
    return boxes[which]->isChecked();
}

void Playback::setPlayerIdle(bool idle)
{
    m_window.state.playerIdle = idle;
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
    if (MainPF::isShown(m_window.keyboardAnswer))
        m_window.keyboardAnswer->setFocus();
}

// --- timing ------------------------------------------------------------------

MorseTiming Playback::timing()
{
    if (!m_window.timing->hasTiming())
        calcConfig();
    return m_window.timing->timing();
}

void Playback::calcConfig()
{
    const Settings settings = m_window.shownSettings();
    const TimingInputs in = timingInputs(settings);
    static const CodeTable noCodes;
    const TimingReport& r = m_window.timing->recalculate(in, settings.reflection(),
                                                         m_window.codeTable ? *m_window.codeTable : noCodes);
    if (r.word != in.mot)
        m_window.MOT->setEditText(r.word);
    const std::pair<QLineEdit*, double> shown[] = {
        {m_window.dashCountBox, r.NT},        {m_window.dotCountBox, r.NP},
        {m_window.elementGapCountBox, r.ES},  {m_window.letterGapCountBox, r.EL},
        {m_window.wordGapCountBox, r.EM},     {m_window.dashWeightBox, r.VT},
        {m_window.dotWeightBox, r.VP},        {m_window.elementGapWeightBox, r.VS},
        {m_window.letterGapWeightBox, r.VL},  {m_window.wordGapWeightBox, r.VM},
        {m_window.totalWeightBox, r.TT}};
    for (const auto& [box, value] : shown)
        box->setText(numberText(value));
    // A refused configuration keeps the timing in force and says why.
    m_window.timingMessage->setText(r.timing ? r.MS : r.error);
}

void Playback::clampCombo(QComboBox* box, const std::optional<QString>& kept)
{
    if (!kept)
        return;
    box->setEditText(*kept);
    // Selected, so that the next keystroke replaces the clamped value.
    if (box->lineEdit())
        box->lineEdit()->selectAll();
}

void Playback::VITESSE_Change()
{
    const std::optional<QString> kept = clampSpeedText(m_window.VITESSE->currentText());
    if (kept && !mayGrow(m_window.VITESSE)) {
        clampCombo(m_window.VITESSE, kept); // runs this handling again
        return;
    }
    calcConfig();
}

void Playback::VITESSE_Click()
{
    calcConfig();
}

void Playback::VITESSE_LostFocus()
{
    // A speed left below 3 while typing is raised now.
    const std::optional<QString> kept = clampSpeedText(m_window.VITESSE->currentText());
    if (kept)
        m_window.VITESSE->setEditText(*kept);
    calcConfig();
}

void Playback::MOT_Click()
{
    calcConfig();
}

void Playback::MOT_LostFocus()
{
    calcConfig();
}

void Playback::CS_LostFocus()
{
    calcConfig();
}

void Playback::CL_LostFocus()
{
    calcConfig();
}

void Playback::CM_LostFocus()
{
    calcConfig();
}

void Playback::FRE_Change()
{
    const std::optional<QString> kept = clampFrequencyText(m_window.FRE->currentText());
    if (kept) {
        clampCombo(m_window.FRE, kept);
        return;
    }
    calcConfig();
}

void Playback::FRE_Click()
{
    FRE_Change();
}

void Playback::VOL_Change()
{
    clampCombo(m_window.VOL, clampVolumeText(m_window.VOL->currentText()));
}

// --- keying ------------------------------------------------------------------

void Playback::NCOM_Change()
{
    const std::optional<QString> kept = clampPortText(m_window.NCOM->currentText());
    if (kept) {
        m_rules.keyOff();
        clampCombo(m_window.NCOM, kept);
        return;
    }
    m_rules.choosePort(m_window.NCOM->currentText());
}

void Playback::NCOM_Click()
{
    NCOM_Change();
}

void Playback::keyOn()
{
    m_rules.keyOn();
}

void Playback::keyOff()
{
    m_rules.keyOff();
}
