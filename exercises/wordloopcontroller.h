#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
class RandomSource;
class WaveDevice;

namespace exercises {
class WordSource;
}

// What the single-word drills read from the window and ask of it.
class WordLoopWindow
{
public:
    virtual ~WordLoopWindow() = default;
    // The word becomes the exercise text and is listed as the last word played.
    virtual void showWord(const QString& word) = 0;
    // Builds the sound of the exercise text; then, once it plays, the play-start handling.
    virtual void prepareSound() = 0;
    virtual void playStart() = 0;
    virtual QString delayText() const = 0;
    // The current-word label, the word awaited before the drill played one.
    virtual QString currentWord() const = 0;
    virtual void clearAnswer() = 0;
};

// The word loop (a word is played, then the next one after a delay, until it
// is switched off) and the keyboard words (the next word comes when the last
// one is typed back). Both are driven by the next-word timer.
class WordLoopController : public QObject
{
    Q_OBJECT
public:
    using Message = std::function<void(const QString&)>;

    WordLoopController(WordLoopWindow& window, exercises::WordSource& words, RandomSource& random,
                       WaveDevice& player, QTimer& nextWordTimer, Message message,
                       QObject* parent = nullptr);

    // The loop switched on (the first word follows almost at once) or off.
    void startLoop();
    void stopLoop();
    // One word is drawn, shown and played; the end of its sound arms the next.
    void nextWord();

    // The delay between words, typed or chosen: the timer's interval follows
    // it. A value out of bounds comes back clamped, for the box to show (and
    // enter again); clampLow false leaves a value below the floor alone while
    // it is being typed, the timer keeping to the floor meanwhile.
    struct DelayEntry
    {
        std::optional<int> clamped;
        bool store = false; // the text is a delay: it is stored
    };
    DelayEntry enterDelay(const QString& text, bool clampLow);

    // The keyboard words: a typed answer equal to the word awaited (case
    // sensitive) plays the next word and empties the answer.
    void answer(const QString& typed);
    // The next keyboard word without an answer; also how the drill starts.
    void skip();

private:
    QString awaitedWord() const;

    WordLoopWindow& m_window;
    exercises::WordSource& m_words;
    RandomSource& m_random;
    WaveDevice& m_player;
    QTimer& m_nextWordTimer;
    Message m_message;
    // The word last played; whatever moves the view meanwhile, it is the one awaited.
    QString m_played;
};
