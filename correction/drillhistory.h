#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The drills' results, in the history file beside the marked copies, each
// drill in a table of its own (the marked copies' tables are left alone).
struct RecognitionRow
{
    QDateTime takenAt;
    QChar character;
    int answers = 0;
    int right = 0;
    qint64 medianMs = 0;
};

// One answer of a recognition run, in the order given.
struct RecognitionAnswerRow
{
    QChar expected;
    QChar typed; // null: no key within the limit
    qint64 reactionMs = 0;
};

struct CallsignRunRow
{
    QDateTime takenAt;
    int startWpm = 0;
    int score = 0;
    int copied = 0;
    int calls = 0;
    int topWpm = 0;
    bool complete = false;
};

struct HeadCopyRow
{
    QDateTime takenAt;
    int words = 0; // the length of the texts, in words
    int texts = 0;
    int copied = 0;
};

class DrillHistory
{
public:
    // `path` is the history file (HistoryStore::historyPath).
    explicit DrillHistory(QString path);
    ~DrillHistory();
    DrillHistory(const DrillHistory&) = delete;
    DrillHistory& operator=(const DrillHistory&) = delete;

    // Each writes one run in one transaction; empty when stored, otherwise
    // why not, in French.
    QString recordRecognition(const QString& user, const QList<RecognitionRow>& rows,
                              const QList<RecognitionAnswerRow>& answers = {});
    QString recordCallsignRun(const QString& user, const CallsignRunRow& row);
    QString recordHeadCopy(const QString& user, const QList<HeadCopyRow>& rows);

    // Oldest first.
    QList<RecognitionRow> recognition(const QString& user);
    QList<RecognitionAnswerRow> recognitionAnswers(const QString& user);
    QList<HeadCopyRow> headCopy(const QString& user);
    // The best scores, highest first (then the oldest).
    QList<CallsignRunRow> bestCallsignRuns(const QString& user, int count);

    const QString& readError() const { return m_readError; }

private:
    bool open(QString* why);
    QString m_path;
    QString m_connection;
    QString m_readError;
};
