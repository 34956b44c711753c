#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class RandomSource;

namespace exercises {

// The rows the word exercises draw from: the current view in the program, a
// plain list in tests.
class WordSource
{
public:
    virtual ~WordSource() = default;
    // Runs the view's query again, so that edits of the table are seen.
    virtual void refresh() {}
    virtual int count() = 0;
    // The word of the row at this 0-based position, 0 <= position < count().
    virtual QString wordAt(int position) = 0;
};

class ListWordSource : public WordSource
{
public:
    explicit ListWordSource(QStringList words) : m_words(std::move(words)) {}
    int count() override { return static_cast<int>(m_words.size()); }
    QString wordAt(int position) override { return m_words.at(position); }

private:
    QStringList m_words;
};

inline constexpr const char* kNoWordsMessage =
    "La table courante ne contient aucun mot : choisissez une autre table ou un autre filtre.";
inline constexpr const char* kWatchdogMessage =
    "Pas assez de lettes dans la barre de progréssion, Fonction abandonnée ajoutez des "
    "lettres et recommencez";

// The exercise text after a word generator, and the message to show when the
// view could not supply words (the text then keeps what was written so far).
struct WordsResult
{
    QString text;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// One word: position floor(r × count) of the source. The source must hold a row.
QString drawWord(RandomSource& random, WordSource& words);

// "Tous" and "Sans accents" (foldAccents: the whole text, earlier text
// included, goes through acc). An empty view leaves the text unchanged.
WordsResult randomWords(const QString& text, bool append, const QString& count, bool foldAccents,
                        RandomSource& random, WordSource& words);

// Words made only of characters of the progression string. The search lets
// pending events run once per character tested, and a watchdog started for
// every word abandons it: the word in hand is then not written and the search
// ends with the words found so far.
class ProgressionWordSearch
{
public:
    struct Hooks
    {
        std::function<void()> letEventsRun;
        std::function<void()> startWatchdog;
        std::function<void()> stopWatchdog;
        // The progression string, read afresh at every test: the user may
        // edit it while the search runs.
        std::function<QString()> progression;
    };

    explicit ProgressionWordSearch(Hooks hooks);

    WordsResult run(const QString& text, bool append, const QString& count, RandomSource& random,
                    WordSource& words);

    // The watchdog's expiry, called from inside letEventsRun.
    void abandon() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned; }
    bool running() const { return m_running; }

private:
    // Whether every character of w occurs in the lower-cased progression
    // string; false also when the search was abandoned during the test.
    bool accepts(const QString& w);

    Hooks m_hooks;
    bool m_abandoned = false;
    bool m_running = false;
};

} // namespace exercises
