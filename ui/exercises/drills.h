#pragma once

#include <QDialog>
#include <QObject>

#include <memory>

class MainPF;
class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class DrillHistory;

namespace exercises {
class CallsignSession;
class DeviceDrillPlayer;
class HeadCopySession;
class RecognitionRun;
class SteadyDrillClock;
} // namespace exercises

namespace ui {

// A drill's window: a line that says what to do, the results, and its
// keys. Escape ends the run, keeping what was answered.
class DrillWindow : public QDialog
{
    Q_OBJECT
public:
    DrillWindow(const QString& name, const QString& title, QWidget* parent);
    void say(const QString& text);
    void showResults(const QString& text);

Q_SIGNALS:
    void keyTyped(const QString& text, bool autoRepeat);
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

    QLabel* m_status;
    QPlainTextEdit* m_results;
};

// "Reconnaissance instantanée", "Course aux indicatifs" and "Copie de
// tête": their entries at the end of the "Exercices" menu, their windows,
// their history.
class Drills : public QObject
{
    Q_OBJECT
public:
    explicit Drills(MainPF& window);
    ~Drills() override;

    void startRecognition();
    void startCallsignRun();
    void startHeadCopy();

    DrillWindow* recognitionWindow() const { return m_recognitionWindow; }
    DrillWindow* callsignWindow() const { return m_callsignWindow; }
    DrillWindow* headCopyWindow() const { return m_headCopyWindow; }
    // The runs under way or last run; null before the first.
    const exercises::RecognitionRun* recognitionRun() const { return m_recognition; }
    const exercises::CallsignSession* callsignSession() const { return m_callsigns; }
    const exercises::HeadCopySession* headCopySession() const { return m_headCopy; }

private:
    exercises::DeviceDrillPlayer& player();
    DrillHistory& history();
    void noSound(const QString& why);
    QString takeFailure(); // the end of a run says why nothing could be heard
    void recognitionOver(bool complete);
    void callsignRunOver(bool complete);
    void headCopyOver(bool complete);

    MainPF& m_window;
    std::unique_ptr<exercises::SteadyDrillClock> m_clock;
    std::unique_ptr<exercises::DeviceDrillPlayer> m_player;
    std::unique_ptr<DrillHistory> m_history;
    exercises::RecognitionRun* m_recognition = nullptr;
    exercises::CallsignSession* m_callsigns = nullptr;
    exercises::HeadCopySession* m_headCopy = nullptr;
    DrillWindow* m_recognitionWindow = nullptr;
    DrillWindow* m_callsignWindow = nullptr;
    DrillWindow* m_headCopyWindow = nullptr;
    QLineEdit* m_callAnswer = nullptr;
    QSpinBox* m_startSpeed = nullptr;
    QString m_failure;
};

} // namespace ui
