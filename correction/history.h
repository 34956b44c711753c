#pragma once

#include "correction/marking.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QSqlError;

// The marked copies of every user, kept in their own SQLite file beside the
// word table: one row per attempt, one per part, one per error.

inline constexpr const char* kExamKind = "examen";
// An attempt at sending: the keyed text marked against its target.
inline constexpr const char* kSendingKind = "manipulation";

struct AttemptPart
{
    QString sent; // the part's sent text, so that each character's sendings can be counted
    int errors = 0;
    bool admitted = true;
};

// One error: the sent character and the copied one, either empty (an extra
// character has no sent one, a missing character no copied one).
struct AttemptError
{
    qint64 attempt = 0;
    int part = 0;
    QString sent;
    QString copied;
};

struct Attempt
{
    qint64 id = 0; // set once stored
    QString user;  // as the learner wrote it
    QDateTime takenAt;
    QString kind; // kExamKind for the exam, otherwise the exercise's name
    double speed = 0; // words per minute
    int tone = 0;     // Hz
    bool admitted = true;
    QList<AttemptPart> parts;
    QList<AttemptError> errors;
};

// The attempt a marking makes.
Attempt attemptFromMarking(const Marking& marking, const QString& user, const QDateTime& takenAt,
                           const QString& kind, double speed, int tone);

class HistoryStore
{
public:
    // `path` is the history file, usually historyPath(program folder).
    explicit HistoryStore(const QString& path);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    static QString historyPath(const QString& programFolder);

    // Opens the file, creating it when missing. A file that is not a
    // history, or is damaged, is renamed aside (historique.db.endommage-DATE)
    // and a new one is started. Returns what the learner should be told, in
    // French; empty when all went well. When no file can be used at all, the
    // store keeps the attempts in memory (see record()).
    QString open();

    // Stores an attempt in one transaction. When the file cannot be written
    // (read-only, locked by another program, gone), the attempt is kept in
    // memory, still returned by the reads, and written with the next attempt
    // that can be; the message says so. Empty when stored.
    QString record(Attempt attempt);

    // Attempts not yet on disk.
    int pendingCount() const { return int(m_pending.size()); }

    // The user's attempts, oldest first, with their parts (errors not read).
    QList<Attempt> attempts(const QString& user) const;

    // The errors of the user's last `count` attempts, oldest first.
    QList<AttemptError> errorsOfLast(const QString& user, int count) const;

private:
    enum class FileState { Ready, Damaged, Unavailable };
    FileState openFile(QString* why);
    static FileState failure(const QSqlError& error, QString* why);
    void closeFile();
    bool setAside(QString* asideName, QString* why);
    bool writePending(QString* why);
    bool write(Attempt& attempt, QString* why);
    QList<Attempt> storedAttempts(const QString& key) const;
    QList<AttemptError> storedErrors(const QList<qint64>& ids) const;

    QString m_path;
    QString m_connection;
    bool m_usable = false;
    QList<Attempt> m_pending; // ids below 0 until written
    qint64 m_nextPendingId = -1;
};
