/*
 * Turns timed answers into per-character counts and medians, and uses the same figures to draw
 * what to offer next. The picker keeps its tallies under capitals: setPast seeds them, record adds
 * each new answer, and weight reads both when next draws. Medians, rankings and weights are
 * recomputed on every call, so nothing has to be refreshed after a record.
 */
#include "exercises/recognition.h"

#include "exercises/randomsource.h"

#include <algorithm>
#include <map>

namespace exercises {

bool RecognitionAnswer::right() const
{
    return !typed.isNull() && typed.toLower() == expected.toLower() && !late();
}

qint64 medianMs(QList<qint64> times)
{
    if (times.isEmpty())
        return 0;
    std::sort(times.begin(), times.end());
    const qsizetype n = times.size();
    // 400 and 700 give 550; integer division drops any half millisecond.
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

QList<CharacterSummary> summarise(const QList<RecognitionAnswer>& answers)
{
    // Ordered maps make the summaries come out by character code, whatever the order of the
    // answers.
    std::map<QChar, QList<qint64>> times;
    std::map<QChar, CharacterSummary> by;
    for (const RecognitionAnswer& a : answers) {
        const QChar c = a.expected.toUpper();
        CharacterSummary& s = by[c];
        s.character = c;
        ++s.answers;
        s.right += a.right() ? 1 : 0;
        times[c].append(a.reactionMs);
    }
    QList<CharacterSummary> out;
    for (auto& [c, s] : by) {
        s.medianReactionMs = medianMs(times[c]);
        out.append(s);
    }
    return out;
}

QList<CharacterSummary> rankedBySpeed(QList<CharacterSummary> summaries)
{
    // The sort is stable, so characters equal in both median and share keep their incoming order.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const CharacterSummary& a, const CharacterSummary& b) {
                         if (a.medianReactionMs != b.medianReactionMs)
                             return a.medianReactionMs > b.medianReactionMs;
                         return a.shareRight() < b.shareRight();
                     });
    return summaries;
}

RecognitionPicker::RecognitionPicker(QString characters, qint64 limitMs)
    : m_limitMs(std::max<qint64>(1, limitMs))
{
    // Each character once, in capitals; a blank is not a character to copy.
    for (const QChar c : characters) {
        const QChar u = c.toUpper();
        if (!u.isSpace() && !m_characters.contains(u))
            m_characters.append(u);
    }
}

void RecognitionPicker::setPast(const QList<CharacterSummary>& past)
{
    for (const CharacterSummary& s : past) {
        const QChar c = s.character.toUpper();
        // Counts add up while the median is replaced, so passing the same past twice doubles its
        // weight against this run.
        m_answers[c] += s.answers;
        m_wrong[c] += s.answers - s.right;
        m_pastMedian[c] = s.medianReactionMs;
    }
}

void RecognitionPicker::record(const RecognitionAnswer& answer)
{
    const QChar c = answer.expected.toUpper();
    ++m_answers[c];
    m_wrong[c] += answer.right() ? 0 : 1;
    m_times[c].append(answer.reactionMs);
}

double RecognitionPicker::weight(QChar c) const
{
    c = c.toUpper();
    const int answers = m_answers.value(c);
    const double wrongShare = answers > 0 ? double(m_wrong.value(c)) / answers : 1.0;
    const auto run = m_times.constFind(c);
    const qint64 median = run != m_times.cend() ? medianMs(*run) : m_pastMedian.value(c);
    // With a limit of 1500 ms, a median of 1200 gives (1200 - 750) / 1500 = 0.3; with one answer
    // in four wrong the weight is 1 + 0.75 + 0.3 = 2.05.
    const double slowness = std::max(0.0, double(median - m_limitMs / 2) / double(m_limitMs));
    return 1.0 + 3.0 * wrongShare + slowness;
}

QChar RecognitionPicker::next(RandomSource& random)
{
    if (m_characters.isEmpty())
        return {};
    QList<double> weights;
    double total = 0;
    for (const QChar c : m_characters) {
        const double w = (c == m_last && m_characters.size() > 1) ? 0.0 : weight(c);
        weights.append(w);
        total += w;
    }
    // Weights 4, 0 and 1 with a draw of 0.9 give r = 4.5; the running sums 4, 4, 5 pick the third.
    const double r = double(random.next()) * total;
    double sum = 0;
    qsizetype chosen = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (weights[i] > 0) {
            // Set before the test, so if rounding leaves r at or above the final sum, the last
            // character with a positive weight is taken.
            chosen = i;
            if (r < sum)
                break;
        }
    }
    m_last = m_characters[chosen];
    return m_last;
}

} // namespace exercises
