/*
 * Turns the exercise text and the window's settings into a sound file, plays it and acts on its
 * end. Edits to the speed, word, spacing and frequency controls go through calcConfig, whose
 * accepted timing buildSound reads when it writes the file and reopens the player. The play, stop
 * and end notifications drive the keying port and the interference players. m_endPending ties them
 * together: starting a playback sets it, and PLAYER_StatusUpdate handles the end position only
 * while it is set.
 */
#include "engine/ui/playback.h"

#include "engine/codetable.h"
#include "engine/keyingport.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/synthesis.h"
#include "shell/ui/transportbar.h"
#include "engine/wavedevice.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/ui/typing.h"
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

Playback::Playback(MainPF& window) : QObject(&window), w(window)
{
    // PLAYER_StatusUpdate calls this at the end of a sound when Fcorrection is checked.
    startCorrection = [this] { w.cjouer->trigger(); };

    connect(w.prepareButton, &QPushButton::clicked, this, [this] { prepareSound(); });
    connect(w.Preparer, &QAction::triggered, this, [this] { prepareSound(); });
    connect(w.jouer, &QAction::triggered, this, [this] { jouer_Click(); });
    connect(w.pause, &QAction::triggered, this, [this] { pause_Click(); });
    connect(w.pstop, &QAction::triggered, this, [this] { pstop_Click(); });
    connect(w.EXO, &ExerciseTextBox::changed, this, [this] { EXO_Change(); });
    connect(w.EXO, &ExerciseTextBox::clicked, this, [this] { EXO_Click(); });
    connect(w.EXO, &ExerciseTextBox::mouseReleased, this,
            [this](Qt::MouseButton b) { EXO_MouseUp(b); });
    connect(w.testSettingsButton, &QPushButton::clicked, this, [this] { testSettings(); });
    connect(w.debfin, &QCheckBox::toggled, this, [this] { debfin_Click(); });
    connect(w.qrm1Check, &QCheckBox::toggled, this, [this] { qrm1Toggled(); });
    connect(w.qrm2Check, &QCheckBox::toggled, this, [this] { qrm2Toggled(); });
    connect(w.qrm3Check, &QCheckBox::toggled, this, [this] { qrm3Toggled(); });
    w.currentWord->installEventFilter(this);

    connect(w.PLAYER, &TransportBar::playPressed, this, [this] { playStart(); });
    connect(w.PLAYER, &TransportBar::stopPressed, this, [this] { PLAYER_StopClick(); });
    connect(w.PLAYER, &TransportBar::rewindPressed, this, [this] { PLAYER_PrevClick(); });
    connect(w.playerDevice, &WaveDevice::status, this, [this] { PLAYER_StatusUpdate(); });
    // However it was started, a sound that played to its end has its end handled.
    connect(w.playerDevice, &WaveDevice::completed, this, [this] { m_endPending = true; });

    // editTextChanged fires for setEditText as well as for typing, so a handler that writes a
    // clamped value back is entered again from inside that write.
    connect(w.VITESSE, &QComboBox::editTextChanged, this, [this] { VITESSE_Change(); });
    connect(w.VITESSE, &QComboBox::activated, this, [this] { VITESSE_Click(); });
    connect(w.MOT, &QComboBox::activated, this, [this] { MOT_Click(); });
    connect(w.FRE, &QComboBox::editTextChanged, this, [this] { FRE_Change(); });
    connect(w.FRE, &QComboBox::activated, this, [this] { FRE_Click(); });
    connect(w.VOL, &QComboBox::editTextChanged, this, [this] { VOL_Change(); });
    connect(w.NCOM, &QComboBox::editTextChanged, this, [this] { NCOM_Change(); });
    connect(w.NCOM, &QComboBox::activated, this, [this] { NCOM_Click(); });
    // Keying enabled again: a port that failed is worth a new report.
    connect(w.Activecom, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_reportedPortError.clear();
    });
    // These filters lead to the LostFocus handlers. CS, CL and CM have no change connection here,
    // so a spacing typed there is calculated when the focus leaves its box.
    for (QWidget* box : std::initializer_list<QWidget*>{w.VITESSE, w.MOT, w.CS, w.CL, w.CM})
        box->installEventFilter(this);
    // An editable list's focus is its line edit's.
    w.VITESSE->lineEdit()->installEventFilter(this);
    w.MOT->lineEdit()->installEventFilter(this);
}

// The events are only observed and still reach their widgets. The destruction guard works because
// metaObject() is virtual and names a base class once MainPF's own part is gone.
bool Playback::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is being destroyed its controls are no longer whole.
    if (w.metaObject() != &MainPF::staticMetaObject)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick && watched == w.currentWord) {
        playCurrentWord();
    } else if (event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Only the focus going to another control counts, not another window
        // or the box's own list.
        // The focus leaving the box itself: moving between a list and its
        // line edit is no loss.
        const auto* target = qobject_cast<QWidget*>(watched);
        // Qt records the new focus widget before it delivers FocusOut, so this is where the focus
        // is going. It is null when no widget takes it, and that counts as leaving.
        const QWidget* now = QApplication::focusWidget();
        auto leaves = [&](const QComboBox* box) {
            return (target == box || target == box->lineEdit()) && now != box &&
                   now != box->lineEdit();
        };
        if (leaves(w.VITESSE))
            VITESSE_LostFocus();
        else if (leaves(w.MOT))
            MOT_LostFocus();
        else if (watched == w.CS)
            CS_LostFocus();
        else if (watched == w.CL)
            CL_LostFocus();
        else if (watched == w.CM)
            CM_LostFocus();
    }
    return QObject::eventFilter(watched, event);
}

// --- preparation and transport ---------------------------------------------

void Playback::cutOff()
{
    // A sound cut short by the program has no end to wait for: the
    // transmitter it keyed is released now rather than left on the air.
    if (w.playerDevice->isPlaying()) {
        // The callers stop or close the player next; with the flag still set, a later status
        // update could take that for a natural end and start the correction or the next word.
        m_endPending = false;
        keyOff();
    }
}

void Playback::buildSound()
{
    cutOff();
    // The player lets go of its file before the new one is written. It is opened again below even
    // after a failure, and after a failed write it then finds the previous sound.
    w.playerDevice->close();
    const MorseTiming& t = timing();

    // The trimmed text is written back; the selection stays on its characters.
    const QString text = w.EXO->text();
    const SourceText st = sourceText(text, w.EXO->selStart(), w.EXO->selLength(),
                                     w.debfin->isChecked(), w.DEB->text(), w.FIN->text());
    // The offsets belong to the trimmed text, so the text goes in before the selection. If
    // trimming drops two leading spaces, a selection that started at 2 starts at 0. A text that
    // needs no trimming is left alone.
    if (st.trimmed != text) {
        w.EXO->setText(st.trimmed);
        w.EXO->setSelection(int(st.selStart), int(st.selLength));
    }

    // Fields not set here keep their defaults: no extra word gap, no keying edge, no noise.
    SoundRequest r;
    r.exerciseText = st.trimmed;
    r.selStart = st.selStart;
    r.selLength = st.selLength;
    r.debfin = w.debfin->isChecked();
    r.deb = w.DEB->text();
    r.fin = w.FIN->text();
    r.timing = t;
    r.volume = readNumber(w.VOL->currentText());
    r.frequency = readNumber(w.FRE->currentText());
    r.sup = readNumber(w.SUP->currentText());
    r.soundFile = w.paths.SoundFile;
    r.textCopyFile = w.paths.TextCopyFile;
    // A default-constructed table stands in while codeTable is null, so the call below always has
    // an object to refer to.
    static const CodeTable noCodes;
    const SoundResult res = ::buildSound(r, w.codeTable ? *w.codeTable : noCodes);
    if (!res.ok)
        w.dialogs.message(res.error);

    if (w.playerDevice->fileName().isEmpty())
        w.playerDevice->setFileName(w.paths.SoundFile);
    w.playerDevice->open();
}

void Playback::prepareSound()
{
    buildSound();
    // The swap follows the build because the build may rewrite the text; if that reached
    // EXO_Change afterwards, the transport bar would be hidden again.
    w.prepareButton->hide();
    w.PLAYER->show();
    if (!w.cacheCheck->isChecked() && MainPF::isShown(w.EXO))
        w.EXO->setFocus();
}

void Playback::jouer_Click()
{
    w.playerDevice->play();
    // Set here and not left to the status updates, so that a sound short enough to finish between
    // two of them still has its end handled.
    m_endPending = true;
}

void Playback::pause_Click()
{
    w.playerDevice->pause();
}

void Playback::pstop_Click()
{
    w.playerDevice->stop();
}

void Playback::EXO_Change()
{
    // The sound no longer matches the text. cutOff must come before stop, since it releases the
    // keying only if it finds the player still playing.
    cutOff();
    w.playerDevice->stop();
    w.prepareButton->show();
    w.PLAYER->hide();
}

void Playback::stopInterference()
{
    for (WaveDevice* q : {w.qrm1, w.qrm2, w.qrm3})
        q->stop();
}

void Playback::EXO_Click()
{
    stopInterference();
}

void Playback::EXO_MouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // A left release may have changed the selection, which is part of the request, so the sound is
    // built again. Unlike prepareSound, the focus then goes to the text box whatever cacheCheck
    // says.
    buildSound();
    w.prepareButton->hide();
    w.PLAYER->show();
    w.EXO->setFocus();
}

void Playback::playCurrentWord()
{
    // The word replaces the exercise text, and nothing here puts the earlier text back.
    w.EXO->setText(w.currentWord->text());
    prepareSound();
    w.playerDevice->play();
    m_endPending = true;
}

void Playback::testSettings()
{
    cutOff();
    w.playerDevice->stop();
    w.testSettingsButton->hide();
    // Comes before the copy into EXO because it may write a corrected word into MOT, and that word
    // is the one to be played.
    calcConfig();
    w.EXO->setText(w.MOT->currentText());
    w.EXO->setSelection(0, int(w.EXO->text().size()));
    buildSound();
    w.playerDevice->play();
    m_endPending = true;
    w.testSettingsButton->show();
}

void Playback::storeCheck(const char* key, bool checked)
{
    w.store.save(w.state.currentUser, QString::fromLatin1(key),
                 checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void Playback::debfin_Click()
{
    prepareSound();
    storeCheck("debfin", w.debfin->isChecked());
}

void Playback::qrm1Toggled()
{
    // The choice is only stored: playStart reads the boxes, so ticking one during a playback takes
    // effect at the next start.
    storeCheck("qrm10", w.qrm1Check->isChecked());
}

void Playback::qrm2Toggled()
{
    storeCheck("qrm20", w.qrm2Check->isChecked());
}

void Playback::qrm3Toggled()
{
    storeCheck("qrm30", w.qrm3Check->isChecked());
}

// --- notifications -----------------------------------------------------------

void Playback::playStart()
{
    w.state.playerIdle = false;
    m_endPending = true;
    keyOn();
    const std::pair<QCheckBox*, WaveDevice*> qrms[] = {
        {w.qrm1Check, w.qrm1}, {w.qrm2Check, w.qrm2}, {w.qrm3Check, w.qrm3}};
    for (const auto& [box, device] : qrms) {
        if (box->isChecked()) {
            // A device stopped midway keeps no claim to its old position: the interference starts
            // from its beginning with each playback.
            device->rewind();
            device->play();
        }
    }
    if (MainPF::isShown(w.EXO))
        w.keyboardAnswer->setFocus();
}

void Playback::PLAYER_StatusUpdate()
{
    WaveDevice* player = w.playerDevice;
    const qint64 length = player->length();
    const qint64 position = player->position();
    w.TRB->setText(timeText(position) + QStringLiteral(" - ") + timeText(length));
    if (player->isPlaying())
        m_endPending = true;
    // The end is handled once per playback; a sound of length 0 at rest is
    // always at its end and is not ended again every 250 ms.
    if (position != length || !m_endPending)
        return;
    // Cleared before the steps below, which may raise further status updates while the position
    // still equals the length; the end would then be handled twice.
    m_endPending = false;

    w.state.playerIdle = true;
    if (MainPF::isShown(w.keyboardAnswer))
        w.keyboardAnswer->setFocus();
    keyOff();
    // Correction takes precedence over the loop: with Fcorrection checked the next-word timer is
    // stopped and the correction starts, looped or not. Without it, motenboucle arms the timer for
    // the next word, and with both off the interference is silenced.
    if (w.Fcorrection->isChecked() && w.motenboucle->isChecked()) {
        w.nextWordTimer->stop();
        startCorrection();
    }
    if (!w.Fcorrection->isChecked() && w.motenboucle->isChecked())
        w.nextWordTimer->start();
    if (w.Fcorrection->isChecked() && !w.motenboucle->isChecked()) {
        w.nextWordTimer->stop();
        startCorrection();
    }
    if (!w.Fcorrection->isChecked() && !w.motenboucle->isChecked()) {
        w.nextWordTimer->stop();
        stopInterference();
    }
    // Leaves the player at the start, so the next play begins there and not at the end position.
    player->stop();
    player->rewind();
}

void Playback::PLAYER_StopClick()
{
    // A stop by hand is not an end: dropping the flag keeps the correction and the next word from
    // following, and unticking motenboucle below ends the loop.
    m_endPending = false;
    keyOff();
    stopInterference();
    w.playerDevice->rewind();
    w.motenboucle->setChecked(false);
}

void Playback::PLAYER_PrevClick()
{
    // Keeps the interference in step with the main sound when that is rewound.
    for (WaveDevice* q : {w.qrm1, w.qrm2, w.qrm3})
        q->rewind();
}

// --- timing ------------------------------------------------------------------

const MorseTiming& Playback::timing()
{
    // The first use calculates. If that is refused, an all-zero timing is stored so that there is
    // a value to refer to; from then on only calcConfig replaces it. The returned reference is
    // into m_timing and follows later calculations.
    if (!m_timing)
        calcConfig();
    if (!m_timing)
        m_timing = MorseTiming{};
    return *m_timing;
}

void Playback::calcConfig()
{
    TimingInputs in;
    in.vitesse = w.VITESSE->currentText();
    in.mot = w.MOT->currentText();
    in.ct = w.CT->text();
    in.cs = w.CS->text();
    in.cl = w.CL->text();
    in.cm = w.CM->text();
    static const CodeTable noCodes;
    const TimingReport r = ::calcConfig(in, w.codeTable ? *w.codeTable : noCodes);
    // MOT's text changes are not connected to a handler here, so this write does not start another
    // calculation.
    if (r.word != in.mot)
        w.MOT->setEditText(r.word);
    const std::pair<QLineEdit*, double> shown[] = {
        {w.NT, r.NT}, {w.NP, r.NP}, {w.ES, r.ES}, {w.EL, r.EL}, {w.EM, r.EM}, {w.VT, r.VT},
        {w.VP, r.VP}, {w.VS, r.VS}, {w.VL, r.VL}, {w.VM, r.VM}, {w.TT, r.TT}};
    // The figures are shown for a refused calculation too; only the timing in force is withheld
    // from it.
    for (const auto& [box, value] : shown)
        box->setText(numberText(value));
    // A refused configuration keeps the timing in force and says why.
    w.MS->setText(r.timing ? r.MS : r.error);
    if (r.timing)
        m_timing = r.timing;
}

void Playback::clampCombo(QComboBox* box, const std::optional<QString>& kept)
{
    // No value means the text is acceptable as typed. Otherwise setEditText re-enters the calling
    // handler, which settles as long as a clamped text needs no further clamping.
    if (!kept)
        return;
    box->setEditText(*kept);
    // Selected, so that the next keystroke replaces the clamped value.
    if (box->lineEdit())
        box->lineEdit()->selectAll();
}

void Playback::VITESSE_Change()
{
    const std::optional<QString> kept = clampSpeedText(w.VITESSE->currentText());
    // Typing 12 passes through 1, which is below the minimum of 3. Such a beginning is left to
    // grow, and VITESSE_LostFocus raises it if it never does.
    if (kept && !mayGrow(w.VITESSE)) {
        clampCombo(w.VITESSE, kept); // runs this handling again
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
    const std::optional<QString> kept = clampSpeedText(w.VITESSE->currentText());
    if (kept)
        w.VITESSE->setEditText(*kept);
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
    const std::optional<QString> kept = clampFrequencyText(w.FRE->currentText());
    if (kept) {
        clampCombo(w.FRE, kept);
        // The write above has already run this handler with the clamped frequency, calculation
        // included.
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
    // Volume is not among the timing inputs, so nothing is recalculated; buildSound reads the box
    // at the next build.
    clampCombo(w.VOL, clampVolumeText(w.VOL->currentText()));
}

// --- keying ------------------------------------------------------------------

void Playback::NCOM_Change()
{
    // The port that is open is still the old one, so it is released before the setting changes.
    keyOff();
    const std::optional<QString> kept = clampPortText(w.NCOM->currentText());
    if (kept) {
        clampCombo(w.NCOM, kept);
        return;
    }
    const QString text = w.NCOM->currentText().trimmed();
    // A text starting with a slash is passed on as a device path; anything else is reduced to a
    // whole number, so 03 becomes 3.
    w.portcom.setPort(text.startsWith(u'/') ? text : QString::number(readWhole(text)));
    m_reportedPortError.clear();
}

void Playback::NCOM_Click()
{
    NCOM_Change();
}

void Playback::keyOn()
{
    if (!w.Activecom->isChecked() || w.portcom.isOpen())
        return;
    QString error;
    if (w.portcom.open(&error)) {
        m_reportedPortError.clear();
        return;
    }
    // Each distinct failure is reported once, or a looped exercise would bring up the same message
    // at every playback. A successful opening, a new port or ticking Activecom again clears the
    // memory.
    if (error != m_reportedPortError) {
        m_reportedPortError = error;
        w.dialogs.message(error);
    }
}

void Playback::keyOff()
{
    // The check lets the stop, end, cut-off and port-change paths call this without knowing
    // whether anything was keyed.
    if (w.portcom.isOpen())
        w.portcom.close();
}
