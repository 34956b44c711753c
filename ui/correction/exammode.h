#pragma once

#include "correction/passrule.h"
#include "exercises/examprofile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>

class ExamWindow;
class Grading;
class MainPF;
class QAction;

// "Exercices" → "Passer l'examen…": the choice of an exam profile and a
// speed, then the profile's parts (the default profile sends the text of
// "Examen Blanc"), each after a countdown, the text hidden; then the copy
// sheet is marked by the profile's rule and recorded with the profile.
// While it runs the window is locked (MainPF::setExamLocked): the entries
// that would change the sound or the settings do nothing; when it ends, or
// is abandoned, the window is given back as it was.
// "Exercices" → "QSO simulé" writes one simulated contact as the exercise.
class ExamMode : public QObject
{
    Q_OBJECT
public:
    ExamMode(MainPF& window, Grading& grading);

    QAction* examEntry;
    QAction* qsoEntry;

    void examen_Click(); // the choice of profile, the explanation and the choices
    void qso_Click();
    void start();
    void countdownTick(); // one second of the countdown
    void soundPlayed();   // the player reached the end of a part
    void allowanceTick(); // one second of the time left to correct the copy
    // Abandons the exam; a copy with text is abandoned only after a "Oui".
    void abandon();
    // The program is about to end: false when the learner keeps a copy with
    // text; otherwise the exam, if any, is abandoned and the window given back.
    bool endBeforeQuit();
    void handIn();
    void newProfile_Click();
    void importProfile_Click();
    void exportProfile_Click();

    bool running() const;
    // True unless the copy sheet holds text and the learner answers "Non".
    bool copyMayBeLost();
    // The part being played or counted down to; -1 for the trial text.
    int currentStep() const { return m_step; }
    int secondsLeft() const { return m_secondsLeft; }
    static constexpr int kCountdownSeconds = 5;

    ExamWindow* examWindow() const;
    // The profiles offered: the shipped ones (or the built-in), then the user's.
    const QList<exercises::ExamProfile>& profiles() const { return m_profiles; }
    // Where the user's own profiles are kept; the user's data folder by default.
    QString profileFolder;

private:
    void abandonNow();
    // One sending: the text put in the exercise box and the selection sounded.
    struct Step
    {
        QString title;
        QString text;
        int start = 0;
        int length = 0;
    };
    // What the exam changes in the main window, to give it back.
    struct Saved
    {
        QString text;
        int selStart = 0;
        int selLength = 0;
        bool cache = false;
        bool wordLoop = false;
        bool prepareShown = true;
        bool playerShown = false;
        QList<std::pair<const char*, QString>> settings; // those the preset and the speed change
    };

    ExamWindow& ensureWindow();
    void loadProfiles(const QString& select = {});
    void showProfile(int index);
    const exercises::ExamProfile& chosenProfile() const;
    std::optional<exercises::ProfileSpeed> chosenSpeed() const; // nullopt: the settings' speed
    QString codable() const;
    void applySpeed(const exercises::ProfileSpeed& speed, Saved& saved);
    bool composeExam(QStringList* titles);
    bool composeProfileExam(const exercises::ExamProfile& profile, double wpm, QStringList* titles);
    void addParts(const QString& text, const QStringList& kinds, QStringList* titles);
    void beginCountdown();
    void playStep();
    void restoreWindow();

    MainPF& m_window;
    Grading& m_grading;
    QPointer<ExamWindow> m_examWindow;
    QTimer m_countdown;
    QTimer m_allowance;
    QList<Step> m_steps;
    QStringList m_sentParts;
    int m_stepIndex = -1;
    int m_step = -1;
    int m_secondsLeft = 0;
    int m_allowanceLeft = 0;
    bool m_playing = false;
    std::optional<Saved> m_saved;
    QList<exercises::ExamProfile> m_profiles;
    QString m_profileNotice;
    QString m_runningProfile; // the id of the profile being sent
    correction::PassRule m_runningRule;
    bool m_byProfileRule = false;
};
