#pragma once

#include "correction/clubserver.h"
#include "correction/history.h"

#include <QList>
#include <QString>

// What waits to be sent to the club's server. Every attempt is written to the
// local history first (HistoryStore), then put here with a unique id, and
// leaves only once the server has it: sent, or refused as already there.
//
// This queue is not the history's own journal: that one holds attempts the
// local file could not take yet; this one holds attempts for the server,
// whatever became of the local write. Each is a file of its own.

namespace correction {

// A character shown in a recognition drill and the time to its answer.
struct ReactionTime
{
    QString character;
    int millis = 0;
};

struct ClubAttempt
{
    QString uid;     // a UUID, made once when the attempt is queued
    Attempt attempt; // attempt.user is the Tavelin user whose settings name the server
    QList<ReactionTime> reactions;
};

// A new unique id.
QString newAttemptUid();

// The way to the server, so that the queue can be tried on a fake.
class ClubLink
{
public:
    virtual ~ClubLink() = default;
    // Stores the attempt on the server in one transaction.
    virtual ClubError send(const ClubAttempt& attempt) = 0;
};

class ClubQueue
{
public:
    // `path` is usually queuePath(program folder).
    explicit ClubQueue(const QString& path);

    static QString queuePath(const QString& programFolder);

    // Reads the file (a missing file is an empty queue). A file that cannot be
    // read as a queue is renamed aside (…endommage-DATE) and the queue starts
    // empty. Returns what the learner should be told, in French; empty when
    // all went well.
    QString load();

    // Adds an attempt (one whose id is already queued is not added again)
    // and writes the file at once (replaced whole, never half written). Empty when written; otherwise French, and the attempt stays
    // in memory until a later write succeeds.
    QString add(ClubAttempt attempt);

    // Sends `user`'s waiting attempts in order, stopping at the first that
    // cannot be sent. An attempt the server already has counts as sent.
    // Returns the first failure (kind None when everything of the user went).
    ClubError flush(ClubLink& link, const QString& user);

    // The same in two steps, so that a caller can send without holding the
    // queue: what waits for `user`, then the removal of what went (written
    // at once; French when the file cannot be written).
    QList<ClubAttempt> waitingFor(const QString& user) const;
    QString removeSent(const QStringList& uids);

    int waiting(const QString& user) const;
    const QList<ClubAttempt>& items() const { return m_items; }
    const QString& path() const { return m_path; }

private:
    // Every change reads the file again under a lock file, so that two
    // programs on one folder add to one queue and neither loses the other's;
    // a file that cannot be read is never overwritten.
    QString sync(const QStringList& removed);

    QString m_path;
    QList<ClubAttempt> m_items;   // the file as last read, with m_unsaved
    QList<ClubAttempt> m_unsaved; // added, not yet written
};

// The queue file's text, and back (false when it is not one).
QByteArray queueToJson(const QList<ClubAttempt>& items);
bool queueFromJson(const QByteArray& bytes, QList<ClubAttempt>* items);

// "Aucune copie en attente d'envoi au serveur du club." / "1 copie…" / "3 copies…".
QString waitingText(int count);

} // namespace correction
