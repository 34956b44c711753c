/*
 * Runs two listening drills over a DrillPlayer: one sends callsigns and takes a typed answer to
 * each, the other sends hidden texts that the learner reveals and then judges. In both, start()
 * sends the first item, and recording an answer leads to sendNext(), which plays the next item or
 * ends the run with finished(true). An abort or a player failure ends it with finished(false). The
 * sessions hold the player and the random source by reference, so both must outlive them.
 */
#include "exercises/drillsessions.h"

#include "exercises/drillplayer.h"
#include "exercises/qsotext.h"
#include "exercises/randomsource.h"

#include <QRegularExpression>

namespace exercises {

CallsignSession::CallsignSession(DrillPlayer& player, RandomSource& random, CallsignRunRules rules,
                                 QObject* parent)
    : QObject(parent), m_player(player), m_random(random), m_run(rules)
{
    // A failure before start() or after the end is ignored, so a run that is over does not report
    // its end again. m_over is set before the signals, so a slot that calls abort() returns at
    // once.
    connect(&m_player, &DrillPlayer::failed, this, [this](const QString& reason) {
        if (!m_started || m_over)
            return;
        m_over = true;
        Q_EMIT failed(reason);
        Q_EMIT finished(false);
    });
}

void CallsignSession::start()
{
    if (m_started)
        return;
    m_started = true;
    sendNext();
}

void CallsignSession::sendNext()
{
    if (m_run.finished()) {
        m_over = true;
        Q_EMIT finished(true);
        return;
    }
    m_current = amateurCall(m_random);
    Q_EMIT sent(m_current, m_run.currentWpm());
    m_player.play(m_current, m_run.currentWpm());
}

void CallsignSession::submit(const QString& typed)
{
    if (!m_started || m_over)
        return;
    m_player.stop();
    m_run.answer(m_current, typed);
    const CallsignAnswer& a = m_run.answers().last();
    Q_EMIT answered(a, callCopied(a));
    // A slot on answered() may have called abort(), and then no further call may sound.
    if (!m_over)
        sendNext();
}

void CallsignSession::abort()
{
    if (m_over)
        return;
    m_player.stop();
    m_over = true;
    Q_EMIT finished(false);
}

QString headCopyText(HeadCopyStage stage, RandomSource& random)
{
    switch (stage) {
    case HeadCopyStage::Words: {
        // One to three words of the shipped sentences, of three letters or more.
        static const QStringList words = [] {
            QStringList out;
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            for (const QString& s : shippedSentenceList())
                for (const QString& w : fitToCharacters(s, {}).split(blanks, Qt::SkipEmptyParts))
                    if (w.size() >= 3 && w.front().isLetter() && w.back().isLetter())
                        out << w.toUpper();
            return out;
        }();
        if (words.isEmpty())
            return QStringLiteral("PARIS");
        // choose(3) gives 0 to 2, hence one to three words. The draws are independent, so a word
        // can come twice.
        const int n = 1 + random.choose(3);
        QStringList picked;
        for (int i = 0; i < n; ++i)
            picked << words[random.choose(int(words.size()))];
        return picked.join(u' ');
    }
    case HeadCopyStage::Sentences:
        return plainText(random, 40, {}).toUpper();
    case HeadCopyStage::Exchanges:
        break;
    }
    return simulatedQso(random, 120, {}).text;
}

HeadCopySession::HeadCopySession(DrillPlayer& player, RandomSource& random, int wpm,
                                 TextSource source, QObject* parent)
    : QObject(parent), m_player(player), m_random(random), m_wpm(wpm), m_source(std::move(source))
{
    // Only a sounding text becomes Heard: an end that arrives after reveal() or abort() must not
    // move the session back.
    connect(&m_player, &DrillPlayer::ended, this, [this] {
        if (m_state == State::Sounding)
            m_state = State::Heard;
    });
    connect(&m_player, &DrillPlayer::failed, this, [this](const QString& reason) {
        if (m_state == State::Idle || m_state == State::Over)
            return;
        m_state = State::Over;
        Q_EMIT failed(reason);
        Q_EMIT finished(false);
    });
}

void HeadCopySession::start()
{
    if (m_state == State::Idle)
        sendNext();
}

void HeadCopySession::sendNext()
{
    if (m_answers.size() >= headCopyRunLength()) {
        m_state = State::Over;
        Q_EMIT finished(true);
        return;
    }
    m_current = m_source(stage(), m_random);
    // Set before play(), so a failure reported from inside play() finds the session Sounding and
    // its change to Over stands.
    m_state = State::Sounding;
    Q_EMIT sent();
    m_player.play(m_current, m_wpm);
}

void HeadCopySession::replay()
{
    if (m_state != State::Sounding && m_state != State::Heard)
        return;
    m_state = State::Sounding;
    m_player.play(m_current, m_wpm);
}

void HeadCopySession::reveal()
{
    if (m_state != State::Sounding && m_state != State::Heard)
        return;
    m_player.stop();
    m_state = State::Revealed;
    Q_EMIT revealed(m_current);
}

void HeadCopySession::judge(bool copied)
{
    if (m_state != State::Revealed)
        return;
    // The number of answers decides both the stage and the end of the run, so the answer is
    // recorded before sendNext() picks a text.
    m_answers.append({m_current, copied});
    sendNext();
}

void HeadCopySession::abort()
{
    if (m_state == State::Over)
        return;
    m_player.stop();
    m_state = State::Over;
    Q_EMIT finished(false);
}

} // namespace exercises
