#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QTimer;
class WaveDevice;

// What the correction replay reads from the window and asks of it.
class ReplayWindow
{
public:
    virtual ~ReplayWindow() = default;
    // The exercise text; positions and selections count a CR LF as two.
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual int selStart() const = 0;
    virtual int selLength() const = 0;
    virtual void setSelection(int start, int length) = 0;
    // The list of the words played, taken as the text when it shows.
    virtual bool wordListShown() const = 0;
    virtual int wordCount() const = 0;
    virtual QString wordAt(int row) const = 0;
    virtual void setCurrentWordRow(int row) = 0;
    virtual QString delayText() const = 0;
    virtual bool keyingEnabled() const = 0;
    virtual void keyOn() = 0;
    virtual void keyOff() = 0;
    virtual bool wordLoopOn() const = 0;
    // The exercise view with its text uncovered, at the start of a replay.
    virtual void showExercise() = 0;
    // The exercise text shown, with the focus.
    virtual void focusExercise() = 0;
    // The sound file of a character; empty for one that sounds as a silence
    // (no code, no file).
    virtual QString soundFileOf(QChar c) const = 0;
};

// The correction replay: the exercise text is heard again one character at a
// time from each character's own sound, the character sounding being the
// last one selected. A step is armed by the start and by the end of each
// character's sound, and fires after the delay unless the replay is paused.
class ReplayController : public QObject
{
    Q_OBJECT
public:
    ReplayController(ReplayWindow& window, WaveDevice& player, QTimer& stepTimer,
                     QTimer& nextWordTimer, QObject* parent = nullptr);

    void start();
    void togglePause();
    void stop();
    void step();
    // The character's sound has finished.
    void soundDone();
    // A typed character; true when it is swallowed (the space bar pauses and resumes).
    bool keyPressed(QChar c);

    // The selection length when the replay started; 0 means to the end.
    int span() const { return m_span; }
    // The step interval; 0 while paused, finished or stopped.
    int stepInterval() const { return m_interval; }
    bool stepArmed() const { return m_armed; }

private:
    struct Selection
    {
        int start = 0;
        int length = 0;
    };
    Selection selection() const;
    void select(int start, int length);
    void setInterval(int ms);
    void arm();
    void disarm();
    void syncTimer();

    ReplayWindow& m_window;
    WaveDevice& m_player;
    QTimer& m_stepTimer;
    QTimer& m_nextWordTimer;
    int m_span = 0;
    int m_interval = 0;
    bool m_armed = false;
    bool m_inStep = false;
    bool m_doneDuringStep = false;

    // The text box cannot end a selection between the CR and the LF of a
    // line break, so it reads such a selection back one shorter. The
    // selection last set is remembered with what the box read back, and
    // trusted as long as the box still shows exactly that.
    struct Mark
    {
        QString text;
        Selection set;
        Selection shown;
    };
    std::optional<Mark> m_mark;
};
