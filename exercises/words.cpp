/*
 * Draws words at random and adds them to the exercise text, each followed by one blank.
 * randomWords() keeps every draw, while the progression search draws again until accepts() passes
 * a word or the search is abandoned. Events run inside that test, so the abandon flag and the row
 * count are checked again afterwards.
 */
#include "exercises/words.h"

#include "exercises/accents.h"
#include "exercises/options.h"
#include "exercises/randomsource.h"

namespace exercises {

QString drawWord(RandomSource& random, WordSource& words)
{
    return words.wordAt(random.choose(words.count()));
}

WordsResult randomWords(const QString& text, bool append, const QString& count, bool foldAccents,
                        RandomSource& random, WordSource& words)
{
    words.refresh();
    if (words.count() <= 0)
        return {text, QString::fromUtf8(kNoWordsMessage)};
    QString out = startText(text, append);
    const int n = itemCount(count);
    for (int i = 0; i < n; ++i) {
        out += drawWord(random, words);
        out += ' ';
    }
    if (foldAccents)
        out = acc(out);
    return {out, {}};
}

ProgressionWordSearch::ProgressionWordSearch(Hooks hooks) : m_hooks(std::move(hooks))
{
}

bool ProgressionWordSearch::accepts(const QString& w)
{
    for (const QChar c : w) {
        if (m_hooks.letEventsRun)
            m_hooks.letEventsRun();
        // Only the progression is lower-cased: "AB" is read as "ab", so "ba" passes and "Ba"
        // fails.
        const QString p = m_hooks.progression ? m_hooks.progression().toLower() : QString();
        const bool found = p.contains(c);
        if (m_abandoned || !found)
            return false;
    }
    return true;
}

WordsResult ProgressionWordSearch::run(const QString& text, bool append, const QString& count,
                                       RandomSource& random, WordSource& words)
{
    // Clears the mark of an earlier abandoned run, which would otherwise end this one before its
    // first word.
    m_abandoned = false;
    words.refresh();
    if (words.count() <= 0)
        return {text, QString::fromUtf8(kNoWordsMessage)};
    // Set after the empty-view return, which would otherwise leave the search marked as running
    // and block later starts.
    m_running = true;
    QString out = startText(text, append);
    QString error;
    const int n = itemCount(count);
    for (int i = 0; i < n && !m_abandoned && error.isEmpty(); ++i) {
        if (m_hooks.startWatchdog)
            m_hooks.startWatchdog();
        QString w;
        bool accepted = false;
        while (!accepted && !m_abandoned) {
            // The view may have been emptied while events ran.
            if (words.count() <= 0) {
                error = QString::fromUtf8(kNoWordsMessage);
                break;
            }
            w = drawWord(random, words);
            accepted = accepts(w);
        }
        // The rejected word is not written; the watchdog is stopped after the loop.
        if (!accepted)
            break;
        out += w;
        out += ' ';
        if (m_hooks.stopWatchdog)
            m_hooks.stopWatchdog();
    }
    // Already stopped by its own expiry or by the last word; stopping twice is harmless.
    if (m_hooks.stopWatchdog)
        m_hooks.stopWatchdog();
    m_running = false;
    return {out, error};
}

} // namespace exercises
