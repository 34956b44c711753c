#pragma once

#include "correction/marking.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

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
    QString token; // unique, so that an attempt waiting in the journal is written once
    QString user;  // as the learner wrote it
    QDateTime takenAt;
    QString kind; // kExamKind for the exam, otherwise the exercise's name
    double speed = 0; // words per minute
    int tone = 0;     // Hz
    bool admitted = true;
    QString profile; // the exam profile's id, recorded; empty outside an exam (not read back)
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
    // Where attempts wait while the history cannot take them: beside it.
    static QString journalPath(const QString& historyPath);

    // Opens the file, creating it when missing, and writes the attempts that
    // a journal left waiting. A file that SQLite finds damaged, or that is no
    // history at all, is renamed aside (historique.db.endommage-DATE) and a
    // new one is started; one of an older shape is brought up to date in one
    // transaction; one written by a newer version is read, never written.
    // Returns what the learner should be told, in French; empty when all
    // went well.
    QString open();

    // Stores an attempt in one transaction. When the file cannot be written
    // (read-only, locked by another program, gone, newer), the attempt waits
    // in the journal (and in memory), is still returned by the reads, and is
    // written with the next attempt that can be, or at the next open; the
    // message says so. Empty when stored.
    QString record(Attempt attempt);

    // Called with each attempt once its local write was tried (the club's queue).
    void setAfterRecord(std::function<void(const Attempt&)> hook) { m_afterRecord = std::move(hook); }

    // Tries once more to write the waiting attempts. Empty when none is left;
    // otherwise what the learner should be told, in French.
    QString settle();

    // Attempts not yet in the history.
    int pendingCount() const { return int(m_pending.size()); }

    // The user's attempts, oldest first, with their parts (errors not read).
    // When the file cannot be read now (another program holds it), the
    // figures last read are given and readError() says why.
    QList<Attempt> attempts(const QString& user);

    // The errors of the user's last `count` attempts, oldest first.
    QList<AttemptError> errorsOfLast(const QString& user, int count);

    // Why the last read failed, in French; empty when it succeeded.
    const QString& readError() const { return m_readError; }

private:
    enum class FileState { Ready, ReadOnly, Damaged, Unavailable };
    FileState openFile(QString* why);
    FileState bringUpToDate(QString* why);
    void closeFile();
    bool setAside(QString* asideName, QString* why);
    bool writePending(QString* why);
    bool write(Attempt& attempt, QString* why);
    bool saveJournal(QString* why);
    QString loadJournal();
    QString waitingText(const QString& why) const;
    bool storedAttempts(const QString& key, QList<Attempt>* out);
    bool storedErrors(const QList<qint64>& ids, QList<AttemptError>* out);

    QString m_path;
    QString m_connection;
    bool m_readable = false;
    bool m_writable = false;
    QString m_notWritable; // why the file is read but never written
    QList<Attempt> m_pending; // ids below 0 until written
    qint64 m_nextPendingId = -1;
    std::function<void(const Attempt&)> m_afterRecord;
    bool m_journalSaved = false; // every waiting attempt is in the journal
    QString m_readError;
    QHash<QString, QList<Attempt>> m_lastRead;     // by user key
    QHash<qint64, QList<AttemptError>> m_lastErrors; // by attempt
};
