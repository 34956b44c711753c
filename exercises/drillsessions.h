#pragma once

#include "exercises/callsignrun.h"
#include "exercises/headcopy.h"

#include <QObject>

#include <functional>

class RandomSource;

namespace exercises {

class DrillPlayer;

// The callsign speed run as the learner meets it: each call is sent once at
// the run's speed; typing it and pressing Enter answers it (also while it
// still sounds), and the next call follows.
class CallsignSession : public QObject
{
    Q_OBJECT
public:
    CallsignSession(DrillPlayer& player, RandomSource& random, CallsignRunRules rules,
                    QObject* parent = nullptr);

    void start();
    void submit(const QString& typed);
    void abort(); // Escape: the run ends with the calls answered so far

    const CallsignRun& run() const { return m_run; }
    const QString& current() const { return m_current; }
    bool over() const { return m_over; }

Q_SIGNALS:
    void sent(const QString& call, int wpm);
    void answered(const exercises::CallsignAnswer& answer, bool right);
    void finished(bool complete);
    void failed(const QString& reason);

private:
    void sendNext();

    DrillPlayer& m_player;
    RandomSource& m_random;
    CallsignRun m_run;
    QString m_current;
    bool m_started = false;
    bool m_over = false;
};

// The text of a head-copy stage: one to three words, a short sentence, or
// a short simulated contact.
QString headCopyText(HeadCopyStage stage, RandomSource& random);

// Head copy: the texts are sent one by one with nothing shown; the learner
// reveals each (after its end, or at once), then says whether it was copied.
class HeadCopySession : public QObject
{
    Q_OBJECT
public:
    using TextSource = std::function<QString(HeadCopyStage, RandomSource&)>;
    enum class State { Idle, Sounding, Heard, Revealed, Over };

    HeadCopySession(DrillPlayer& player, RandomSource& random, int wpm,
                    TextSource source = headCopyText, QObject* parent = nullptr);

    void start();
    void replay();             // the text once more, still hidden
    void reveal();             // shows the text (stops its sound)
    void judge(bool copied);   // after reveal: counted, then the next text
    void abort();

    State state() const { return m_state; }
    const QString& current() const { return m_current; }
    const QList<HeadCopyAnswer>& answers() const { return m_answers; }
    HeadCopyStage stage() const { return headCopyStage(int(m_answers.size())); }

Q_SIGNALS:
    void sent(); // the next text sounds
    void revealed(const QString& text);
    void finished(bool complete);
    void failed(const QString& reason);

private:
    void sendNext();

    DrillPlayer& m_player;
    RandomSource& m_random;
    int m_wpm;
    TextSource m_source;
    State m_state = State::Idle;
    QString m_current;
    QList<HeadCopyAnswer> m_answers;
};

} // namespace exercises
