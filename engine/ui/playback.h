#pragma once

#include "engine/morsetiming.h"
#include "shell/ui/actions.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class MainPF;

// The playback controller of the main window: it prepares the exercise sound,
// plays, pauses and stops it, shows its time, starts and stops the
// interference sounds and the transmitter keying with it, and decides what
// follows its end. It also runs the timing calculation of the settings panel
// and the port-number rules.
class Playback : public QObject, public SoundActions
{
    Q_OBJECT
public:
    explicit Playback(MainPF& window);

    // Starts correction playback; by default the "Corrections" → "Jouer" entry.
    std::function<void()> startCorrection;

    // Preparation and transport.
    void prepareSound() override;
    void buildSound() override;
    void jouer_Click();
    void play() override { jouer_Click(); }
    void pause_Click();
    void pstop_Click();
    void EXO_Change();
    void EXO_Click();
    void EXO_MouseUp(Qt::MouseButton button);
    void playCurrentWord();
    void testSettings(); // parameter test
    void debfin_Click();
    void qrm1Toggled();
    void qrm2Toggled();
    void qrm3Toggled();

    // Notifications of PLAYER.
    void playStart() override; // the learner's play; the word loop runs it after its own "play"
    void PLAYER_StatusUpdate();
    void PLAYER_StopClick();
    void PLAYER_PrevClick();

    // Timing.
    void calcConfig() override;
    void VITESSE_Change();
    void VITESSE_Click();
    void VITESSE_LostFocus();
    void MOT_Click();
    void MOT_LostFocus();
    void CS_LostFocus();
    void CL_LostFocus();
    void CM_LostFocus();
    void FRE_Change();
    void FRE_Click();
    void VOL_Change();
    // The timing of the last accepted calculation.
    const MorseTiming& timing();

    // Keying.
    void NCOM_Change();
    void NCOM_Click();
    // PTT on when keying is enabled and the port is closed. A port that
    // cannot be opened is reported once (until it opens or its number
    // changes); keying then stays off and the sound goes on.
    void keyOn() override;
    // PTT off if the port is open.
    void keyOff() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeCheck(const char* key, bool checked);
    void stopInterference();
    void cutOff(); // the sound is stopped or closed by the program
    void clampCombo(class QComboBox* box, const std::optional<QString>& kept);

    MainPF& m_window;
    std::optional<MorseTiming> m_timing;
    // A playback is under way whose end has not been handled yet.
    bool m_endPending = false;
    QString m_reportedPortError;
};
