#pragma once

#include "exercises/recognition.h"

#include <QObject>
#include <QTimer>

class RandomSource;

namespace exercises {

class DrillClock;
class DrillPlayer;

// One run of instant recognition: offers a character, times the key from the
// true end of its sound, advances at once on a right answer and replays the
// character on a wrong or late one. Keys typed while the character sounds
// answer it (their reaction counts as 0); repeats of a held key are not keys.
class RecognitionRun : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Sounding, Waiting, Replaying, Over };

    RecognitionRun(DrillPlayer& player, const DrillClock& clock, RandomSource& random,
                   const QString& characters, int wpm, qint64 limitMs,
                   const QList<CharacterSummary>& past = {}, QObject* parent = nullptr);

    // Empty when the run can start; otherwise why not, in French.
    QString refusal() const;
    void start();
    // A key typed by the learner, read on the clock when it came.
    void key(QChar typed, bool autoRepeat = false);
    // Escape: the run ends with the answers given so far.
    void abort();

    State state() const { return m_state; }
    QChar current() const { return m_current; }
    const QList<RecognitionAnswer>& answers() const { return m_answers; }
    qint64 limitMs() const { return m_limitMs; }
    int wpm() const { return m_wpm; }

Q_SIGNALS:
    void offered(QChar character);
    void answered(const exercises::RecognitionAnswer& answer);
    // A wrong or late answer: the character is replayed.
    void corrected(QChar character, const QString& message);
    // The run is over; complete when every character of it was answered.
    void finished(bool complete);
    // Nothing can be heard: the run ends, keeping its answers.
    void failed(const QString& reason);

private:
    void offerNext();
    void soundEnded(qint64 atMs);
    void count(QChar typed, qint64 reactionMs);
    void timedOut();
    void end(bool complete);

    DrillPlayer& m_player;
    const DrillClock& m_clock;
    RandomSource& m_random;
    RecognitionPicker m_picker;
    int m_wpm;
    qint64 m_limitMs;
    State m_state = State::Idle;
    QChar m_current;
    qint64 m_endAt = 0;
    QList<RecognitionAnswer> m_answers;
    QTimer m_limit; // no key within the limit: a late answer
};

} // namespace exercises
