#pragma once

#include "engine/morsetiming.h"
#include "engine/playbackcontroller.h"
#include "ui/common/actions.h"

#include <QObject>
#include <QString>

#include <optional>

class MainPF;
enum class Setting : int;

// The playback handlers of the main window: they prepare the exercise sound,
// play, pause and stop it and show its time; the rules of its start and end
// (interference, keying, what follows) are the controller's. They also run
// the timing calculation of the settings panel and the port-number rules.
class Playback : public QObject, public SoundActions, private PlaybackWindow
{
    Q_OBJECT
public:
    explicit Playback(MainPF& window);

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
    void interferenceToggled(int which, bool on);

    // Notifications of PLAYER.
    void playStart() override; // the learner's play; the word loop runs it after its own "play"
    void PLAYER_StopClick();
    void PLAYER_PrevClick();

    // Timing.
    void calcConfig() override;
    // The timing in force (calculated first if it never was).
    MorseTiming timing();

    // Keying (the controller's rules).
    void keyOn() override;
    void keyOff() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PlaybackWindow
    bool keyingEnabled() const override;
    bool correctionAtEnd() const override;
    bool wordLoopOn() const override;
    void stopWordLoop() override;
    bool interferenceChosen(int which) const override;
    void setPlayerIdle(bool idle) override;
    void startCorrection() override;
    void soundStarted() override;
    void soundEnded() override;

    void storeCheck(const char* key, bool checked);
    void showTime();
    // A setting as the settings panel shows it.
    QString shownText(Setting id) const;

    MainPF& m_window;
    PlaybackController m_rules;
    bool m_exerciseSounding = false; // the learner played the exercise text
    QString m_lastFileError; // the sound's file failure last said, said once
};
