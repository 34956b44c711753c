/*
 * Turns key edges into characters, words and timed spans while estimating the speed of the keying.
 * The first stretches wait until learn() has a first estimate, then are replayed through the same
 * onMark() and onSpace() that take live ones. Marks stay unclassified until closeCharacter()
 * judges them together, and only then do they move the unit and the ratios. The thresholds are
 * computed from those two, so each update shifts the decisions that follow. Silence closes
 * characters and words through advance(), or through onSpace() during the replay.
 */
#include "sending/decoder.h"

#include "engine/codetable.h"

#include <algorithm>
#include <cmath>

namespace sending {

namespace {
// How fast the unit follows the keying: a quarter of the way at each element.
constexpr double kUnitRate = 0.25;
// How fast the learner's own proportions (dash, gaps) are learnt.
constexpr double kRatioRate = 0.08;
// Marks waited for before the first estimate; and the silence that ends the wait.
constexpr int kMarksToLearn = 6;
constexpr double kLearnSilenceMs = 1500;
// Two sorted marks this far apart in one character are a dot and a dash.
constexpr double kSplitRatio = 1.8;
constexpr double kMinUnitMs = 8;    // 150 wpm
constexpr double kMaxUnitMs = 1200; // 1 wpm

struct RatioRange
{
    double low, high;
};
// Indexed like m_ratio, from Dot to WordGap, in units. The limits keep a learnt ratio from
// drifting into another kind's place; a dot is the unit itself, so it stays at 1.
constexpr RatioRange kRatioRanges[5] = {{1, 1}, {2, 5}, {0.5, 2}, {2, 6}, {4.5, 15}};

// The boundary between two lengths whose spread grows with them.
double between(double a, double b)
{
    // The harmonic mean lies nearer the shorter length than the midpoint does: 1 and 3 units give
    // 1.5, 3 and 7 give 4.2.
    return 2 * a * b / (a + b);
}

double mean(const QList<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.isEmpty() ? 0 : sum / values.size();
}

// The index in sorted of the first long mark when the marks fall in two
// groups, or -1.
qsizetype splitAt(const QList<double>& sorted)
{
    qsizetype at = -1;
    // The widest jump wins, if it reaches kSplitRatio: 90, 100, 110, 300 has ratios of about 1.1,
    // 1.1 and 2.7, so the long marks start at index 3.
    double widest = kSplitRatio;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const double r = sorted[i] / std::max(sorted[i - 1], 1e-9);
        if (r >= widest) {
            widest = r;
            at = i;
        }
    }
    return at;
}
} // namespace

Decoder::Decoder(const CodeTable& table)
{
    // When several rows share a code, the first one keeps it.
    for (const CodeRow& row : table.rows())
        if (!row.cw.isEmpty() && !m_byCode.contains(row.cw))
            m_byCode.insert(row.cw, row.car);
}

double Decoder::expectedMs(Span kind) const
{
    // Pause and Held have no ratio of their own and use that of the word gap.
    const int k = std::min(int(kind), 4);
    return m_unit * m_ratio[k];
}

double Decoder::signLetterThreshold() const
{
    return between(expectedMs(Span::SignGap), expectedMs(Span::LetterGap));
}

double Decoder::letterWordThreshold() const
{
    return between(expectedMs(Span::LetterGap), expectedMs(Span::WordGap));
}

double Decoder::heldThreshold() const
{
    // With dashes of 300 ms the limit is 1800 ms; with dashes of 150 ms six make only 900, so
    // kHeldMinMs decides.
    return std::max(kHeldDashes * expectedMs(Span::Dash), kHeldMinMs);
}

void Decoder::key(bool down, double atMs)
{
    // The silence up to this edge must close what it ends before the edge changes m_down, since
    // advance() does nothing while the key is down.
    advance(atMs);
    if (down == m_down)
        return;
    const double length = atMs - m_lastEdge;
    if (down) {
        // The time before the first press is no gap and is not recorded.
        if (m_started)
            onSpace(m_lastEdge, length);
        m_started = true;
    } else {
        onMark(m_lastEdge, length);
    }
    m_down = down;
    m_lastEdge = atMs;
}

void Decoder::advance(double nowMs)
{
    if (m_down || !m_started)
        return;
    // Written as nextEventMs() computes its moments, so that advancing to one
    // always acts.
    if (!m_learned) {
        if (m_waiting.isEmpty() || nowMs < m_lastEdge + kLearnSilenceMs)
            return;
        learn();
    }
    // closeCharacter() sets m_wordOpen and moves the estimate, so one late call can close both the
    // character and its word, the latter by the new threshold.
    if (m_open && nowMs >= m_lastEdge + signLetterThreshold())
        closeCharacter();
    if (m_wordOpen && nowMs >= m_lastEdge + letterWordThreshold())
        closeWord();
}

std::optional<double> Decoder::nextEventMs() const
{
    if (m_down || !m_started)
        return std::nullopt;
    if (!m_learned)
        return m_waiting.isEmpty() ? std::nullopt : std::optional(m_lastEdge + kLearnSilenceMs);
    if (m_open)
        return m_lastEdge + signLetterThreshold();
    if (m_wordOpen)
        return m_lastEdge + letterWordThreshold();
    return std::nullopt;
}

void Decoder::finish(double atMs)
{
    if (m_down)
        key(false, atMs);
    if (!m_learned && !m_waiting.isEmpty())
        learn();
    // In this order, because closing the character is what opens the word to be closed.
    closeCharacter();
    closeWord();
}

void Decoder::onMark(double startMs, double lengthMs)
{
    if (!m_learned) {
        m_waiting.append({true, startMs, lengthMs});
        if (std::count_if(m_waiting.begin(), m_waiting.end(), [](const Raw& r) { return r.mark; }) >=
            kMarksToLearn)
            learn();
        return;
    }
    if (lengthMs >= heldThreshold()) {
        // Comes first because it clears m_nextStartsWord, read below, and adds the open character
        // before the held tone takes its index.
        closeCharacter();
        DecodedCharacter held;
        held.text = QString(QChar(kUnknown));
        held.held = true;
        held.wordStart = m_nextStartsWord;
        held.startMs = startMs;
        held.endMs = startMs + lengthMs;
        m_nextStartsWord = false;
        m_wordOpen = true;
        m_spans.append({Span::Held, startMs, lengthMs, int(m_characters.size())});
        m_characters.append(held);
        return;
    }
    m_marks.append(lengthMs);
    m_markStarts.append(startMs);
    m_open = true;
    // The mark after the twelfth closes the character, which closeCharacter() then leaves unknown
    // for its length.
    if (m_marks.size() > kLongestCode)
        closeCharacter();
}

void Decoder::onSpace(double startMs, double lengthMs)
{
    if (!m_learned) {
        m_waiting.append({false, startMs, lengthMs});
        return;
    }
    if (m_open) {
        // A short gap stays with the open character, and m_gaps[i] is the one after m_marks[i].
        if (lengthMs < signLetterThreshold()) {
            m_gaps.append(lengthMs);
            return;
        }
        closeCharacter();
    }
    Span kind = Span::LetterGap;
    // At 100 ms a unit and a ratio of 7, a pause starts at 2100 ms. It ends the word like a word
    // gap but teaches no ratio.
    if (lengthMs >= 3 * expectedMs(Span::WordGap))
        kind = Span::Pause;
    else if (lengthMs >= letterWordThreshold())
        kind = Span::WordGap;
    if (kind == Span::LetterGap)
        updateRatio(int(Span::LetterGap), lengthMs);
    else if (kind == Span::WordGap)
        updateRatio(int(Span::WordGap), lengthMs);
    if (kind != Span::LetterGap)
        closeWord();
    // Added after closeCharacter() has added its own spans, so the list stays in order of time.
    m_spans.append({kind, startMs, lengthMs, -1});
}

void Decoder::learn()
{
    QList<double> marks, spaces;
    for (const Raw& r : m_waiting) {
        if (!r.mark)
            spaces.append(r.lengthMs);
        else if (r.lengthMs < 2 * kHeldMinMs) // a held key says nothing of the speed
            marks.append(r.lengthMs);
    }
    // If the waiting marks were all held tones, the default unit and ratios stand.
    if (!marks.isEmpty()) {
        QList<double> sorted = marks;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype at = splitAt(sorted);
        if (at > 0) {
            const QList<double> dots = sorted.first(at), dashes = sorted.sliced(at);
            m_unit = mean(dots);
            m_ratio[1] = mean(dashes) / m_unit;
        } else {
            const double m = mean(sorted);
            const double shortest = spaces.isEmpty() ? 0 : *std::min_element(spaces.begin(), spaces.end());
            // With marks of one kind only, the shortest space tells which: marks of 300 ms beside
            // a space of 100 are dashes, so the unit is 100; beside a space of 280 they are taken
            // as dots. Without spaces they count as dots too.
            m_unit = shortest > 0 && m / shortest >= kSplitRatio ? m / 3 : m;
        }
        m_unit = std::clamp(m_unit, kMinUnitMs, kMaxUnitMs);
        m_ratio[1] = std::clamp(m_ratio[1], kRatioRanges[1].low, kRatioRanges[1].high);
        QList<double> inner;
        // Spaces of two units or more are taken to separate characters and would inflate the inner
        // gap.
        for (double s : spaces)
            if (s < 2 * m_unit)
                inner.append(s);
        if (!inner.isEmpty())
            m_ratio[2] = std::clamp(mean(inner) / m_unit, kRatioRanges[2].low, kRatioRanges[2].high);
    }
    // Must be set before the replay, or onMark() and onSpace() would put the stretches back in the
    // queue.
    m_learned = true;
    const QList<Raw> waiting = std::exchange(m_waiting, {});
    for (const Raw& r : waiting) {
        if (r.mark)
            onMark(r.startMs, r.lengthMs);
        else
            onSpace(r.startMs, r.lengthMs);
    }
}

void Decoder::updateUnit(double observedUnit, double weight)
{
    // One element, perhaps taken for the wrong kind, moves the estimate a
    // little only: a misread dash must not halve the next thresholds.
    observedUnit = std::clamp(observedUnit, 0.7 * m_unit, 1.4 * m_unit);
    // With a unit of 100, an observed 300 is cut to 140 and moves the unit to 110.
    m_unit += kUnitRate * weight * (observedUnit - m_unit);
    m_unit = std::clamp(m_unit, kMinUnitMs, kMaxUnitMs);
}

void Decoder::updateRatio(int kind, double lengthMs)
{
    if (kind == 0)
        return;
    double& r = m_ratio[kind];
    // With a ratio of 3, a dash of 4 units moves it to 3.08.
    r += kRatioRate * (std::clamp(lengthMs / m_unit, 0.7 * r, 1.4 * r) - r);
    r = std::clamp(r, kRatioRanges[kind].low, kRatioRanges[kind].high);
}

void Decoder::closeCharacter()
{
    if (!m_open)
        return;
    // One threshold serves the whole character, and the updates wait until each mark is
    // classified, so an early mark cannot change how a later one is read.
    const double threshold = between(expectedMs(Span::Dot), expectedMs(Span::Dash));
    QList<bool> dash(m_marks.size());
    for (qsizetype i = 0; i < m_marks.size(); ++i)
        dash[i] = m_marks[i] >= threshold;

    DecodedCharacter c;
    c.wordStart = m_nextStartsWord;
    c.startMs = m_markStarts.first();
    c.endMs = m_markStarts.last() + m_marks.last();
    const int index = int(m_characters.size());
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        c.code += dash[i] ? u'-' : u'.';
        const Span kind = dash[i] ? Span::Dash : Span::Dot;
        m_spans.append({kind, m_markStarts[i], m_marks[i], index});
        // The last mark usually has no gap after it, but a held tone can close the character just
        // after an inner gap, and then it has one.
        if (i < m_gaps.size())
            m_spans.append({Span::SignGap, m_markStarts[i] + m_marks[i], m_gaps[i], index});
    }
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        if (dash[i]) {
            updateUnit(m_marks[i] / m_ratio[1], 1);
            updateRatio(1, m_marks[i]);
        } else {
            updateUnit(m_marks[i], 1);
        }
    }
    for (double g : m_gaps) {
        // A gap counts half as much as a mark: it moves the unit an eighth of the way.
        updateUnit(g / m_ratio[2], 0.5);
        updateRatio(2, g);
    }
    const auto found = m_byCode.constFind(c.code);
    c.known = found != m_byCode.cend() && m_marks.size() <= kLongestCode;
    c.text = c.known ? *found : QString(QChar(kUnknown));
    m_characters.append(c);

    m_marks.clear();
    m_markStarts.clear();
    m_gaps.clear();
    m_open = false;
    m_wordOpen = true;
    m_nextStartsWord = false;
}

void Decoder::closeWord()
{
    if (!m_wordOpen)
        return;
    m_wordOpen = false;
    m_nextStartsWord = true;
}

QString Decoder::text() const
{
    QString out;
    for (qsizetype i = 0; i < m_characters.size(); ++i) {
        // The first character starts a word too, but needs no blank before it.
        if (i > 0 && m_characters[i].wordStart)
            out += u' ';
        out += m_characters[i].text;
    }
    return out;
}

} // namespace sending
