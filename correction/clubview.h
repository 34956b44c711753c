#pragma once

#include "correction/clubserver.h"
#include "correction/history.h"
#include "correction/progress.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The instructor's view of a club: each learner the connected role may read
// (the server's policies decide), with their last attempt, their pass rate
// over the last ten exams, their weakest characters and their speed.

namespace correction {

struct LearnerSummary
{
    QString learner;
    QDateTime lastAttempt; // invalid when there is none yet
    QString lastKind;
    double speed = 0;    // of the last attempt, words per minute
    PassRate passRate;   // over the last kLastExams exams
    QStringList weakest; // worst first, at most kWeakest, over the last kProgressAttempts attempts
};

inline constexpr int kLastExams = 10;
inline constexpr int kWeakest = 3;

// Reads on an open club connection, in the thread that opened it.
// `instructor`, when given, says whether the role connected reads a club
// (otherwise the server gives it its own row only).
ClubError readClubSummary(const QString& connection, QList<LearnerSummary>* out,
                          bool* instructor = nullptr);

// One learner's attempts (oldest first, with their parts) and the errors of
// the last `lastCount` of them: what the progress window takes.
ClubError readLearnerHistory(const QString& connection, const QString& learner,
                             QList<Attempt>* attempts, QList<AttemptError>* lastErrors,
                             int lastCount = kProgressAttempts);

// The summary as CSV (UTF-8, ";" between fields, French headers), each field
// quoted where it must be.
QByteArray summaryCsv(const QList<LearnerSummary>& rows);

} // namespace correction
