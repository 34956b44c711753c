/*
 * Stores the results of three kinds of drill (character recognition, callsign runs and head copy)
 * in an SQLite file, and reads them back for each user. Every public reader and recorder first
 * calls open(), which connects on first use and creates the missing tables, so callers need no
 * set-up step. Recorders return an empty string on success or a French sentence saying why nothing
 * was stored, and write through inTransaction, so a run is stored whole or not at all. Readers
 * return a list and leave the reason for a failure in m_readError.
 */
#include "correction/drillhistory.h"

#include "engine/settingsstore.h"
#include "shell/reasons.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The inserts below give their values by position, without column names, so a change of column
// order or number here must be made there too. A table that already exists is left as it is,
// whatever this text says.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS recognition_runs (user_key TEXT NOT NULL, taken_at TEXT NOT NULL, "
    "character TEXT NOT NULL, answers INTEGER NOT NULL, right_answers INTEGER NOT NULL, "
    "median_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS recognition_answers (user_key TEXT NOT NULL, taken_at TEXT NOT "
    "NULL, position INTEGER NOT NULL, expected TEXT NOT NULL, typed TEXT, reaction_ms INTEGER NOT "
    "NULL)",
    "CREATE TABLE IF NOT EXISTS callsign_runs (user_key TEXT NOT NULL, taken_at TEXT NOT NULL, "
    "start_wpm INTEGER NOT NULL, score INTEGER NOT NULL, copied INTEGER NOT NULL, "
    "calls INTEGER NOT NULL, top_wpm INTEGER NOT NULL, complete INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS headcopy_runs (user_key TEXT NOT NULL, taken_at TEXT NOT NULL, "
    "words INTEGER NOT NULL, texts INTEGER NOT NULL, copied INTEGER NOT NULL)",
};

// Numbers the connections, as Qt finds them by name: the first history is "exercices-1", the next
// "exercices-2".
int connections = 0;

// Times are stored as UTC text of fixed width, so ORDER BY taken_at on the text is also the order
// in time. 14:30 at UTC+2 is stored as 12:30:00.000Z.
QString atText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// Reads back what atText wrote; the date is in UTC, and invalid if the text cannot be parsed.
QDateTime atOf(const QVariant& v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

QString reasonOf(const QSqlError& e)
{
    return sqliteReason(e.nativeErrorCode().toInt(), e.text());
}

} // namespace

// Only picks the connection's name; the file is not touched until the first read or record.
DrillHistory::DrillHistory(QString path)
    : m_path(std::move(path)), m_connection(QStringLiteral("exercices-%1").arg(++connections))
{
}

DrillHistory::~DrillHistory()
{
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is a temporary, gone at the end of the line: Qt warns that a connection is
        // still in use if a QSqlDatabase copy is alive when it is removed.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// May be called again at will: an open connection is reused, and the table statements then change
// nothing. On failure it returns false with the reason in `why`, which must not be null.
bool DrillHistory::open(QString* why)
{
    QSqlDatabase db;
    if (QSqlDatabase::contains(m_connection)) {
        db = QSqlDatabase::database(m_connection, false);
    } else {
        // SQLite creates the file if needed, but not the folder that holds it.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Waits up to a second for a lock held by another connection before reporting the database
        // as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    }
    // A connection that failed to open stays registered, so the next call comes back here and
    // tries again.
    if (!db.isOpen() && !db.open()) {
        *why = reasonOf(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    for (const char* s : kSchema)
        if (!q.exec(QString::fromLatin1(s))) {
            *why = reasonOf(q.lastError());
            return false;
        }
    return true;
}

namespace {

// Runs the inserts of one run in one transaction.
template <typename Bind>
QString inTransaction(const QString& connection, const QString& path, const QString& sql, int rows,
                      Bind bind)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // Undoes the rows already inserted, then makes the message: if the fifth of 40 inserts fails,
    // the first four go too.
    auto failed = [&](const QSqlError& e) {
        db.rollback();
        return QStringLiteral("Le résultat n'a pas pu être enregistré dans « %1 » : %2.")
            .arg(path, reasonOf(e));
    };
    if (!db.transaction())
        return failed(db.lastError());
    QSqlQuery q(db);
    // A given statement is prepared once for all the rows; with an empty one, `bind` has to
    // prepare its own on each call.
    if (!sql.isEmpty())
        q.prepare(sql);
    // With no rows, an empty transaction is committed and the result counts as success.
    for (int i = 0; i < rows; ++i) {
        bind(q, i);
        if (!q.exec())
            return failed(q.lastError());
    }
    if (!db.commit())
        return failed(db.lastError());
    return {};
}

} // namespace

QString DrillHistory::recordRecognition(const QString& user, const QList<RecognitionRow>& rows,
                                       const QList<RecognitionAnswerRow>& answers)
{
    QString why;
    if (!open(&why))
        return QStringLiteral("Le résultat n'a pas pu être enregistré dans « %1 » : %2.").arg(m_path, why);
    // The readers look rows up by this same key, so both sides must go through sectionFor.
    const QString key = SettingsStore::sectionFor(user);
    // One time serves the whole run, taken from the first row; it is what the summary rows and the
    // answers have in common. Without rows, the present time is used.
    const QString at = atText(rows.isEmpty() ? QDateTime::currentDateTimeUtc() : rows.first().takenAt);
    // The summary rows, then each answer, in one transaction.
    const int n = int(rows.size() + answers.size());
    // No shared statement is passed, since the rows go to two tables. With 3 summary rows and 5
    // answers, i runs from 0 to 7: 0 to 2 are summary rows, 3 to 7 are answers 0 to 4.
    return inTransaction(m_connection, m_path, {}, n, [&](QSqlQuery& q, int i) {
        QVariantList values;
        if (i < rows.size()) {
            const RecognitionRow& r = rows[i];
            q.prepare(QStringLiteral("INSERT INTO recognition_runs VALUES (?, ?, ?, ?, ?, ?)"));
            values = {key, at, QString(r.character), r.answers, r.right, r.medianMs};
        } else {
            const int k = i - int(rows.size());
            const RecognitionAnswerRow& a = answers[k];
            q.prepare(QStringLiteral("INSERT INTO recognition_answers VALUES (?, ?, ?, ?, ?, ?)"));
            // A missing answer is stored as NULL, and recognitionAnswers turns it back into a null
            // QChar.
            values = {key, at, k, QString(a.expected),
                      a.typed.isNull() ? QVariant() : QVariant(QString(a.typed)), a.reactionMs};
        }
        // Must follow the prepare above, as the values fill its question marks in order.
        for (const QVariant& v : values)
            q.addBindValue(v);
    });
}

QList<RecognitionAnswerRow> DrillHistory::recognitionAnswers(const QString& user)
{
    QList<RecognitionAnswerRow> out;
    // Cleared at each read, so an empty list with an empty error means that there is no data, not
    // that reading failed.
    m_readError.clear();
    if (!open(&m_readError))
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Sorted by run, then by place within the run, which gives back the order in which the answers
    // were recorded.
    q.prepare(QStringLiteral("SELECT expected, typed, reaction_ms FROM recognition_answers WHERE "
                             "user_key = ? ORDER BY taken_at, position"));
    q.addBindValue(SettingsStore::sectionFor(user));
    if (!q.exec()) {
        m_readError = reasonOf(q.lastError());
        return out;
    }
    while (q.next()) {
        const QString e = q.value(0).toString();
        const QString t = q.value(1).toString();
        // The first character is taken only from a text that has one; a NULL or empty column gives
        // a null QChar.
        out.append({e.isEmpty() ? QChar() : e[0], t.isEmpty() ? QChar() : t[0],
                    q.value(2).toLongLong()});
    }
    return out;
}

QString DrillHistory::recordCallsignRun(const QString& user, const CallsignRunRow& r)
{
    QString why;
    if (!open(&why))
        return QStringLiteral("Le résultat n'a pas pu être enregistré dans « %1 » : %2.").arg(m_path, why);
    const QString key = SettingsStore::sectionFor(user);
    return inTransaction(m_connection, m_path,
                         QStringLiteral("INSERT INTO callsign_runs VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), 1,
                         [&](QSqlQuery& q, int) {
                             // Eight values in the order of the table's columns; `complete` is
                             // stored as 0 or 1.
                             for (const QVariant& v :
                                  {QVariant(key), QVariant(atText(r.takenAt)), QVariant(r.startWpm),
                                   QVariant(r.score), QVariant(r.copied), QVariant(r.calls),
                                   QVariant(r.topWpm), QVariant(int(r.complete))})
                                 q.addBindValue(v);
                         });
}

QString DrillHistory::recordHeadCopy(const QString& user, const QList<HeadCopyRow>& rows)
{
    QString why;
    if (!open(&why))
        return QStringLiteral("Le résultat n'a pas pu être enregistré dans « %1 » : %2.").arg(m_path, why);
    const QString key = SettingsStore::sectionFor(user);
    return inTransaction(m_connection, m_path,
                         QStringLiteral("INSERT INTO headcopy_runs VALUES (?, ?, ?, ?, ?)"),
                         int(rows.size()), [&](QSqlQuery& q, int i) {
                             // Each row keeps its own time here, unlike in recordRecognition,
                             // where one time covers them all.
                             const HeadCopyRow& r = rows[i];
                             for (const QVariant& v : {QVariant(key), QVariant(atText(r.takenAt)),
                                                       QVariant(r.words), QVariant(r.texts),
                                                       QVariant(r.copied)})
                                 q.addBindValue(v);
                         });
}

QList<RecognitionRow> DrillHistory::recognition(const QString& user)
{
    QList<RecognitionRow> out;
    m_readError.clear();
    if (!open(&m_readError))
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The rows of one recognition run share the same taken_at, so rowid is what keeps them in the
    // order of insertion.
    q.prepare(QStringLiteral("SELECT taken_at, character, answers, right_answers, median_ms FROM "
                             "recognition_runs WHERE user_key = ? ORDER BY taken_at, rowid"));
    q.addBindValue(SettingsStore::sectionFor(user));
    if (!q.exec()) {
        m_readError = reasonOf(q.lastError());
        return out;
    }
    while (q.next()) {
        const QString c = q.value(1).toString();
        out.append({atOf(q.value(0)), c.isEmpty() ? QChar() : c[0], q.value(2).toInt(),
                    q.value(3).toInt(), q.value(4).toLongLong()});
    }
    return out;
}

QList<HeadCopyRow> DrillHistory::headCopy(const QString& user)
{
    QList<HeadCopyRow> out;
    m_readError.clear();
    if (!open(&m_readError))
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Here rowid settles the order only between rows recorded with the same time.
    q.prepare(QStringLiteral("SELECT taken_at, words, texts, copied FROM headcopy_runs WHERE "
                             "user_key = ? ORDER BY taken_at, rowid"));
    q.addBindValue(SettingsStore::sectionFor(user));
    if (!q.exec()) {
        m_readError = reasonOf(q.lastError());
        return out;
    }
    while (q.next())
        out.append({atOf(q.value(0)), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
    return out;
}

QList<CallsignRunRow> DrillHistory::bestCallsignRuns(const QString& user, int count)
{
    QList<CallsignRunRow> out;
    m_readError.clear();
    if (!open(&m_readError))
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Best score first; between equal scores, the earlier run comes first.
    q.prepare(QStringLiteral("SELECT taken_at, start_wpm, score, copied, calls, top_wpm, complete "
                             "FROM callsign_runs WHERE user_key = ? ORDER BY score DESC, taken_at "
                             "LIMIT ?"));
    q.addBindValue(SettingsStore::sectionFor(user));
    // SQLite takes a negative LIMIT as no limit, so without this a count of -1 would return every
    // run instead of none.
    q.addBindValue(std::max(0, count));
    if (!q.exec()) {
        m_readError = reasonOf(q.lastError());
        return out;
    }
    while (q.next())
        out.append({atOf(q.value(0)), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                    q.value(4).toInt(), q.value(5).toInt(), q.value(6).toBool()});
    return out;
}
