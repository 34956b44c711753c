#pragma once

#include "correction/history.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// Figures over a learner's history: no file, no window, only the rows read.
// Characters are counted in capitals (case is not marked), accented letters
// apart from plain ones.

// One point of the chart per attempt: its errors in each part.
struct ChartPoint
{
    QDateTime takenAt;
    QString kind;
    QList<int> errorsPerPart;
    bool admitted = true;
};
QList<ChartPoint> errorChart(const QList<Attempt>& attempts);

struct PassRate
{
    int exams = 0;
    int admitted = 0;
};
// Over the last `lastExams` exams; other exercises do not count.
PassRate examPassRate(const QList<Attempt>& attempts, int lastExams = 10);

// What a character was copied as; `copied` empty when it was not copied at all.
struct Confusion
{
    QString copied;
    int times = 0;
};

struct CharacterStat
{
    QString character;
    int sent = 0;
    int errors = 0; // copied wrong or not copied
    QList<Confusion> confusions; // most frequent first
    double errorRate() const { return sent > 0 ? std::min(1.0, double(errors) / sent) : 0.0; }
};

// Every character sent in `attempts`, worst error rate first (then more
// errors, then the character). `errors` are those of the same attempts;
// extra copied characters belong to no sent one and are left out.
QList<CharacterStat> characterStats(const QList<Attempt>& attempts, const QList<AttemptError>& errors);

// "B copié D : 7 fois", "B non copié : 2 fois".
QString confusionText(const QString& character, const Confusion& confusion);

// The character with the worst error rate, if any was missed.
std::optional<QString> weakestCharacter(const QList<CharacterStat>& stats);

// The progression string in use (the text of the progression box) is taken
// as the beginning of one of the learning series: its characters are the
// current ones. Once each was sent at least `minSent` times and copied right
// at least `percent` % of the time, the series' next character not yet in
// use is proposed, with the string that adds it (in capitals when the string
// is written in capitals). A string that begins no
// longer series (the full set, a text of one's own) gets no proposal.
struct ProgressionProposal
{
    QString character;
    QString progression;
};
inline constexpr int kProgressionPercent = 90;
inline constexpr int kProgressionMinSent = 10;
std::optional<ProgressionProposal> proposeNextCharacter(const QString& current, const QStringList& series,
                                                        const QList<CharacterStat>& stats,
                                                        int percent = kProgressionPercent,
                                                        int minSent = kProgressionMinSent);

// What the progress window shows, from the user's attempts (oldest first)
// and the errors of the last `lastCount` of them.
inline constexpr int kProgressAttempts = 20;
struct Progress
{
    QList<ChartPoint> chart;
    PassRate passRate;
    QList<CharacterStat> characters; // over the last `lastCount` attempts
    std::optional<QString> weakest;
};
Progress progressOf(const QList<Attempt>& attempts, const QList<AttemptError>& lastErrors,
                    int lastCount = kProgressAttempts);
