#pragma once

#include "correction/replay.h"

#include <QObject>
#include <QString>

#include <optional>

class MainPF;

// Correction playback of the main window: the exercise text is replayed one
// character at a time from each character's own sound, the character sounding
// being the last one selected in EXO.
class Correction : public QObject
{
    Q_OBJECT
public:
    explicit Correction(MainPF& window);

    void cjouer_Click(); // start
    void cpause_Click(); // pause toggle
    void cstop_Click();  // stop
    void stepCorrection(); // one step
    void correctionSoundDone(); // the character's sound has finished
    // A typed character; true when it is swallowed.
    bool EXO_KeyPress(QChar c);

    // The selection length when the replay started; 0 means to the end.
    int CorrectionSpan() const { return m_span; }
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

    MainPF& m_window;
    int m_span = 0;
    int m_interval = 0;
    bool m_armed = false;
    bool m_inStep = false;
    bool m_doneDuringStep = false;

    // The box cannot end a selection between the CR and the LF of a line
    // break, so it reads such a selection back one shorter. The selection last
    // set is remembered with what the box read back, and trusted as long as
    // the box still shows exactly that.
    struct Mark
    {
        QString text;
        Selection set;
        Selection shown;
    };
    std::optional<Mark> m_mark;
};
