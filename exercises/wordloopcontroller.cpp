/*
 * Runs the word loop and the keyboard words on one shared timer. A tick, a right answer or a skip
 * leads to nextWord(), which plays a word and sets the next interval but leaves the timer stopped.
 * enterDelay() changes that interval and tells the caller whether to show a clamped value or store
 * the text.
 */
#include "exercises/wordloopcontroller.h"

#include "engine/numeric.h"
#include "engine/wavedevice.h"
#include "exercises/words.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int kMinDelay = 50;
constexpr int kMaxDelay = 10000;

} // namespace

WordLoopController::WordLoopController(WordLoopWindow& window, exercises::WordSource& words,
                                       RandomSource& random, WaveDevice& player,
                                       QTimer& nextWordTimer, Message message, QObject* parent)
    : QObject(parent), m_window(window), m_words(words), m_random(random), m_player(player),
      m_nextWordTimer(nextWordTimer), m_message(std::move(message))
{
    connect(&m_nextWordTimer, &QTimer::timeout, this, &WordLoopController::nextWord);
}

void WordLoopController::startLoop()
{
    m_nextWordTimer.setInterval(1);
    m_nextWordTimer.start();
}

void WordLoopController::stopLoop()
{
    m_nextWordTimer.stop();
}

void WordLoopController::nextWord()
{
    // One word per tick: the end of its sound arms the next.
    m_nextWordTimer.stop();
    if (m_words.count() <= 0) {
        m_message(QString::fromUtf8(exercises::kNoWordsMessage));
        return;
    }
    // Kept before the window is called, so that an answer arriving from its change handling is
    // compared with the new word.
    m_played = exercises::drawWord(m_random, m_words);
    m_window.showWord(m_played);
    m_window.prepareSound();
    m_player.play();
    m_window.playStart();
    m_nextWordTimer.setInterval(std::clamp(readWhole(m_window.delayText()), kMinDelay, kMaxDelay));
}

WordLoopController::DelayEntry WordLoopController::enterDelay(const QString& text, bool clampLow)
{
    const double value = readNumber(text);
    // With clampLow, 30 comes back as 50; 12000 comes back as 10000 either way. The timer is
    // untouched until the clamped value is entered in turn.
    if (value > kMaxDelay || (value < kMinDelay && clampLow))
        return {value > kMaxDelay ? kMaxDelay : kMinDelay, false};
    if (value < kMinDelay) {
        m_nextWordTimer.setInterval(kMinDelay);
        return {};
    }
    m_nextWordTimer.setInterval(int(value));
    return {std::nullopt, true};
}

QString WordLoopController::awaitedWord() const
{
    return m_played.isEmpty() ? m_window.currentWord() : m_played;
}

void WordLoopController::answer(const QString& typed)
{
    // An empty box is nothing typed yet.
    if (typed.isEmpty() || typed != awaitedWord())
        return;
    skip();
}

void WordLoopController::skip()
{
    // The answer is cleared even when no word could be drawn. If clearing reports an empty answer,
    // answer() ignores it.
    nextWord();
    m_window.clearAnswer();
}
