/*
 * Drives a run as a state machine fed by the player's signals, the learner's keys and one timer.
 * offerNext starts a sound, soundEnded opens the waiting time, and a key or the timeout leads to
 * count, which stores the answer and either offers the next character or replays this one. The end
 * of a replay leads back to offerNext. Each handler checks the state first, so an event that
 * doesn't fit it is ignored.
 */
#include "exercises/recognitionrun.h"

#include "exercises/drillplayer.h"

#include <algorithm>

namespace exercises {

// The player, clock and random source are held by reference and must outlive the run's use of
// them.
RecognitionRun::RecognitionRun(DrillPlayer& player, const DrillClock& clock, RandomSource& random,
                               const QString& characters, int wpm, qint64 limitMs,
                               const QList<CharacterSummary>& past, QObject* parent)
    : QObject(parent), m_player(player), m_clock(clock), m_random(random),
      m_picker(characters, std::max<qint64>(1, limitMs)),
      m_wpm(std::max(kLeastRecognitionWpm, wpm)), m_limitMs(std::max<qint64>(1, limitMs))
{
    m_picker.setPast(past);
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &RecognitionRun::timedOut);
    connect(&m_player, &DrillPlayer::ended, this, &RecognitionRun::soundEnded);
    connect(&m_player, &DrillPlayer::failed, this, [this](const QString& reason) {
        if (m_state == State::Idle || m_state == State::Over)
            return;
        // Written out instead of calling end, so that failed goes out after the state is Over but
        // before finished.
        m_limit.stop();
        m_state = State::Over;
        Q_EMIT failed(reason);
        Q_EMIT finished(false);
    });
}

QString RecognitionRun::refusal() const
{
    if (m_picker.characters().isEmpty())
        return QStringLiteral("La progression ne contient aucun caractère à reconnaître.");
    return {};
}

void RecognitionRun::start()
{
    if (m_state != State::Idle || !refusal().isEmpty())
        return;
    offerNext();
}

void RecognitionRun::offerNext()
{
    if (m_answers.size() >= kRecognitionRunLength) {
        end(true);
        return;
    }
    m_current = m_picker.next(m_random);
    // The state is set before play, so an end of sound reported during that call would already
    // find Sounding.
    m_state = State::Sounding;
    Q_EMIT offered(m_current);
    m_player.play(QString(m_current), m_wpm);
}

void RecognitionRun::soundEnded(qint64 atMs)
{
    if (m_state == State::Sounding) {
        m_endAt = atMs;
        // With a limit of 1500 ms and a signal handled 20 ms after the sound ended, the timer gets
        // 1481. The extra millisecond is there because an answer at exactly the limit still counts
        // as in time.
        m_state = State::Waiting;
        // The limit runs from the end of the sound, which may be a little past.
        m_limit.start(int(std::max<qint64>(0, m_limitMs + 1 - (m_clock.nowMs() - atMs))));
    } else if (m_state == State::Replaying) {
        offerNext();
    }
}

void RecognitionRun::key(QChar typed, bool autoRepeat)
{
    if (autoRepeat || typed.isNull() || typed.isSpace())
        return;
    if (m_state == State::Sounding) {
        // Answered before the end of the sound: counted, at no reaction time.
        m_player.stop();
        count(typed, 0);
    } else if (m_state == State::Waiting) {
        m_limit.stop();
        // A key handled past the limit but ahead of the timer still comes out late, since its
        // reaction time is measured on the clock.
        count(typed, std::max<qint64>(0, m_clock.nowMs() - m_endAt));
    }
    // While the character is replayed, keys wait for the next one.
}

void RecognitionRun::timedOut()
{
    if (m_state != State::Waiting)
        return;
    // A timer firing slightly early must still give a late answer, hence at least one millisecond
    // over the limit.
    count(QChar(), std::max(m_limitMs + 1, m_clock.nowMs() - m_endAt));
}

void RecognitionRun::count(QChar typed, qint64 reactionMs)
{
    RecognitionAnswer a{m_current, typed, reactionMs, m_limitMs};
    m_answers.append(a);
    // Recorded before offerNext, so the next draw already weighs this answer.
    m_picker.record(a);
    Q_EMIT answered(a);
    if (a.right()) {
        offerNext();
        return;
    }
    QString message;
    if (typed.isNull())
        message = QStringLiteral("Trop tard : c'était « %1 ».").arg(m_current);
    else if (a.late())
        message = QStringLiteral("Trop lent (%1 ms) : c'était « %2 ».").arg(reactionMs).arg(m_current);
    else
        message = QStringLiteral("« %1 » tapé : c'était « %2 ».").arg(typed.toUpper()).arg(m_current);
    Q_EMIT corrected(m_current, message);
    // A wrong answer that fills the run ends it without a replay.
    if (m_answers.size() >= kRecognitionRunLength) {
        end(true);
        return;
    }
    m_state = State::Replaying;
    m_player.play(QString(m_current), m_wpm);
}

void RecognitionRun::abort()
{
    // A run not yet started can be aborted too: it goes straight to Over and emits
    // finished(false).
    if (m_state == State::Over)
        return;
    m_player.stop();
    end(false);
}

void RecognitionRun::end(bool complete)
{
    m_limit.stop();
    // Over is set before the signal, so a slot reading the state sees the run as ended.
    m_state = State::Over;
    Q_EMIT finished(complete);
}

} // namespace exercises
