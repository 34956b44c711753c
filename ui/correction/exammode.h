#pragma once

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

// "Exercices" → "Passer l'examen…": the exam text of "Examen Blanc", sent
// once, part after part, each after a countdown, the text hidden; then the
// copy sheet is marked and recorded. While it runs the window's state says
// so (AppState::examRunning) and the entries that would change the sound or
// the settings do nothing; when it ends, or is abandoned, the window is
// given back as it was.
class ExamMode : public QObject
{
    Q_OBJECT
public:
    ExamMode(MainPF& window, Grading& grading);

    QAction* examEntry;

    void examen_Click(); // the explanation and the choices
    void start();
    void countdownTick(); // one second of the countdown
    void soundPlayed();   // the player reached the end of a part
    void abandon();
    void handIn();

    bool running() const;
    // The part being played or counted down to; -1 for the trial text.
    int currentStep() const { return m_step; }
    int secondsLeft() const { return m_secondsLeft; }
    static constexpr int kCountdownSeconds = 5;

    ExamWindow* examWindow() const;

private:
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
        QList<std::pair<const char*, QString>> settings; // those the preset changes
    };

    ExamWindow& ensureWindow();
    bool composeExam(QStringList* titles);
    void beginCountdown();
    void playStep();
    void restoreWindow();

    MainPF& m_window;
    Grading& m_grading;
    QPointer<ExamWindow> m_examWindow;
    QTimer m_countdown;
    QList<Step> m_steps;
    QStringList m_sentParts;
    int m_stepIndex = -1;
    int m_step = -1;
    int m_secondsLeft = 0;
    bool m_playing = false;
    std::optional<Saved> m_saved;
};
