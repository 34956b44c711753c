/*
 * Turns a user's stored drill results into French text ready for display. Three builders each
 * fetch their own rows from the DrillHistory they are given and write one line per entry under a
 * heading; with no rows they return a single sentence instead. drillsProgressText joins those
 * three results, so a change to one of them shows there too.
 */
#include "ui/common/drillsummary.h"

#include "correction/drillhistory.h"
#include "exercises/recognition.h"

#include <map>

using namespace exercises;

namespace ui {

namespace {

QString msText(qint64 ms)
{
    return QStringLiteral("%1 ms").arg(ms);
}

} // namespace

QString recognitionHistoryText(DrillHistory& history, const QString& user)
{
    // Per character: its last run's median, the one before, the trend.
    std::map<QChar, QList<RecognitionRow>> by;
    // A character's rows keep the order in which they come, and the last one counts as its latest
    // run: the trend below holds only if the history gives them oldest first.
    for (const RecognitionRow& r : history.recognition(user))
        by[r.character].append(r);
    if (by.empty())
        return QStringLiteral("Aucune série enregistrée.");
    QList<CharacterSummary> last;
    for (const auto& [c, rows] : by)
        last.append({c, rows.last().answers, rows.last().right, rows.last().medianMs});
    QString text = QStringLiteral("Historique, du plus lent au plus rapide :\n");
    for (const CharacterSummary& s : rankedBySpeed(last)) {
        const QList<RecognitionRow>& rows = by[s.character];
        QString trend = QStringLiteral("première série");
        if (rows.size() > 1) {
            // Negative means a shorter reaction: 420 ms after 500 ms gives d = -80 and "plus
            // rapide de 80 ms", the sign being turned so that the text shows no minus.
            const qint64 d = rows.last().medianMs - rows[rows.size() - 2].medianMs;
            trend = d < 0   ? QStringLiteral("plus rapide de %1").arg(msText(-d))
                    : d > 0 ? QStringLiteral("plus lent de %1").arg(msText(d))
                            : QStringLiteral("stable");
        }
        text += QStringLiteral("%1 : réaction médiane %2, %3 % justes (%4)\n")
                    .arg(s.character)
                    .arg(msText(s.medianReactionMs))
                    .arg(qRound(100 * s.shareRight()))
                    .arg(trend);
    }
    return text;
}

QString bestScoresText(DrillHistory& history, const QString& user)
{
    const QList<CallsignRunRow> best = history.bestCallsignRuns(user, 5);
    if (best.isEmpty())
        return QStringLiteral("Aucune course enregistrée.");
    QString text = QStringLiteral("Meilleurs scores :\n");
    for (const CallsignRunRow& r : best)
        text += QStringLiteral("%1 : %2 (%3 justes sur %4, départ %5, pointe %6 mots/min)\n")
                    .arg(r.takenAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                    .arg(r.score)
                    .arg(r.copied)
                    .arg(r.calls)
                    .arg(r.startWpm)
                    .arg(r.topWpm);
    return text;
}

QString headCopyHistoryText(DrillHistory& history, const QString& user)
{
    std::map<int, std::pair<int, int>> by; // words -> texts, copied
    for (const HeadCopyRow& r : history.headCopy(user)) {
        by[r.words].first += r.texts;
        by[r.words].second += r.copied;
    }
    if (by.empty())
        return QStringLiteral("Aucune série enregistrée.");
    QString text = QStringLiteral("Part copiée par longueur :\n");
    // The map yields the lengths in rising order. With 7 texts copied out of 9 the share is 77.8,
    // shown as 78; the 100.0 keeps the division out of whole numbers, and the divisor of at least
    // 1 covers a length whose rows hold no texts.
    for (const auto& [words, n] : by)
        text += QStringLiteral("%1 mot%2 : %3 % (%4 sur %5)\n")
                    .arg(words)
                    .arg(words > 1 ? QStringLiteral("s") : QString())
                    .arg(qRound(100.0 * n.second / std::max(1, n.first)))
                    .arg(n.second)
                    .arg(n.first);
    return text;
}

QString drillsProgressText(DrillHistory& history, const QString& user)
{
    return QStringLiteral("Reconnaissance instantanée — ") + recognitionHistoryText(history, user) +
           QStringLiteral("\nCourse aux indicatifs — ") + bestScoresText(history, user) +
           QStringLiteral("\nCopie de tête — ") + headCopyHistoryText(history, user);
}

} // namespace ui
