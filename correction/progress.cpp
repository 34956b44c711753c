/*
 * Turns stored attempts and errors into a learner's progress figures. characterStats counts
 * sendings from the attempts' texts and failures from the error list, under one common form of
 * each character, and sorts the worst first. weakestCharacter depends on that order, and
 * proposeNextCharacter uses such figures to decide whether the current string may grow. Attempts
 * must come oldest first, since the recent ones are taken from the end.
 */
#include "correction/progress.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Puts both cases of a letter under one count. The keys of the tables here go through it, so a
// lookup with a raw character could miss.
char32_t counted(char32_t c)
{
    return QChar::toUpper(c);
}

// The counted form of a stored one-character string; 0 for none.
char32_t counted(const QString& text)
{
    const QList<MarkChar> chars = markedCharacters(text);
    return chars.isEmpty() ? 0 : counted(chars.first().c);
}

} // namespace

QList<ChartPoint> errorChart(const QList<Attempt>& attempts)
{
    QList<ChartPoint> points;
    points.reserve(attempts.size());
    for (const Attempt& a : attempts) {
        ChartPoint p{a.takenAt, a.kind, {}, a.admitted};
        for (const AttemptPart& part : a.parts)
            p.errorsPerPart.append(part.errors);
        points.append(std::move(p));
    }
    return points;
}

PassRate examPassRate(const QList<Attempt>& attempts, int lastExams)
{
    PassRate rate;
    // Walks back from the newest attempt. Other kinds are skipped without using up the count, so
    // `lastExams` is a number of exams, not of attempts.
    for (auto it = attempts.rbegin(); it != attempts.rend() && rate.exams < lastExams; ++it) {
        if (it->kind != QLatin1String(kExamKind))
            continue;
        ++rate.exams;
        rate.admitted += it->admitted ? 1 : 0;
    }
    return rate;
}

QList<CharacterStat> characterStats(const QList<Attempt>& attempts, const QList<AttemptError>& errors)
{
    QHash<char32_t, CharacterStat> byChar;
    for (const Attempt& a : attempts) {
        for (const AttemptPart& part : a.parts) {
            for (const MarkChar& c : markedCharacters(part.sent))
                ++byChar[counted(c.c)].sent;
        }
    }
    QHash<char32_t, QHash<char32_t, int>> confusions;
    for (const AttemptError& e : errors) {
        // An extra character has no sent one, so it is charged to no character.
        const char32_t sent = counted(e.sent);
        if (sent == 0)
            continue;
        ++byChar[sent].errors;
        // Key 0 gathers the times the character was not copied at all; it becomes an empty
        // `copied` below.
        ++confusions[sent][counted(e.copied)];
    }
    QList<CharacterStat> stats;
    for (auto it = byChar.begin(); it != byChar.end(); ++it) {
        CharacterStat s = it.value();
        s.character = characterText(it.key());
        const QHash<char32_t, int> copied = confusions.value(it.key());
        for (auto c = copied.begin(); c != copied.end(); ++c)
            s.confusions.append({c.key() ? characterText(c.key()) : QString(), c.value()});
        // Equal counts are ordered by text, because the hash gives its entries in no fixed order.
        std::sort(s.confusions.begin(), s.confusions.end(), [](const Confusion& x, const Confusion& y) {
            return x.times != y.times ? x.times > y.times : x.copied < y.copied;
        });
        stats.append(std::move(s));
    }
    std::sort(stats.begin(), stats.end(), [](const CharacterStat& x, const CharacterStat& y) {
        // Compares errors / sent by cross products, without dividing, in 64 bits so that they
        // cannot overflow. For 2 errors in 10 against 1 in 4, 2 × 4 - 1 × 10 = -2, so the second
        // comes first.
        const qint64 worse = qint64(x.errors) * y.sent - qint64(y.errors) * x.sent;
        if (worse != 0)
            return worse > 0;
        // At equal rates the larger number of errors leads: 2 in 10 comes before 1 in 5.
        if (x.errors != y.errors)
            return x.errors > y.errors;
        return x.character < y.character;
    });
    return stats;
}

QString confusionText(const QString& character, const Confusion& confusion)
{
    if (confusion.copied.isEmpty())
        return QStringLiteral("%1 non copié : %2 fois").arg(character).arg(confusion.times);
    return QStringLiteral("%1 copié %2 : %3 fois").arg(character, confusion.copied).arg(confusion.times);
}

std::optional<QString> weakestCharacter(const QList<CharacterStat>& stats)
{
    // The list must be sorted as characterStats leaves it: a first entry with no errors then means
    // that none has any.
    if (stats.isEmpty() || stats.first().errors == 0)
        return std::nullopt;
    return stats.first().character;
}

std::optional<ProgressionProposal> proposeNextCharacter(const QString& current, const QStringList& series,
                                                        const QList<CharacterStat>& stats,
                                                        int percent, int minSent)
{
    QSet<char32_t> inUse;
    for (const MarkChar& c : markedCharacters(current))
        inUse.insert(counted(c.c));
    if (inUse.isEmpty())
        return std::nullopt;
    // The longest series that the string begins.
    QString longest;
    for (const QString& entry : series) {
        // An entry no longer than the string has nothing to add. When none fits, `longest` stays
        // empty and no next character is found below.
        if (entry.size() > current.size() && entry.startsWith(current, Qt::CaseInsensitive) &&
            entry.size() > longest.size())
            longest = entry;
    }
    std::optional<QString> next;
    // Characters already in use are passed over: for "KM" and the series "KMKR", the proposal is
    // R.
    for (const MarkChar& c : markedCharacters(longest.mid(current.size()))) {
        if (!inUse.contains(counted(c.c))) {
            next = characterText(c.c);
            break;
        }
    }
    if (!next)
        return std::nullopt;
    QHash<char32_t, const CharacterStat*> byChar;
    // The pointers lead into `stats`, which stays unchanged while they are used.
    for (const CharacterStat& s : stats)
        byChar.insert(counted(s.character), &s);
    for (char32_t c : inUse) {
        const CharacterStat* s = byChar.value(c);
        // Each character in use must pass, and one without figures fails. At 90 percent, 5 errors
        // in 50 give 45 × 100 = 4500 against 90 × 50 = 4500 and pass; a sixth gives 4400 and
        // blocks the proposal.
        if (!s || s->sent < minSent || qint64(s->sent - s->errors) * 100 < qint64(percent) * s->sent)
            return std::nullopt;
    }
    // A string typed in capitals gives capital groups: it keeps them.
    if (current == current.toUpper() && current != current.toLower())
        next = next->toUpper();
    return ProgressionProposal{*next, current + *next};
}

Progress progressOf(const QList<Attempt>& attempts, const QList<AttemptError>& lastErrors, int lastCount)
{
    Progress p;
    p.chart = errorChart(attempts);
    p.passRate = examPassRate(attempts);
    // `lastErrors` must cover these same last attempts, or the rates would mix two periods. With 3
    // attempts and a count of 10 the start is held at 0; a negative count is taken as 0 and leaves
    // no attempt.
    p.characters =
        characterStats(attempts.mid(std::max<qsizetype>(0, attempts.size() - std::max(lastCount, 0))),
                       lastErrors);
    p.weakest = weakestCharacter(p.characters);
    return p;
}
