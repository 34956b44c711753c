/*
 * Keeps marked copies in an SQLite file, with a JSON journal beside it for those the database
 * cannot take yet. A new attempt joins the queue m_pending, and writePending moves the queue into
 * three tables, one transaction per attempt. What stays behind is saved in the journal and picked
 * up again by open. Reads merge the stored rows with the queue, and fall back on the last good
 * read when the file fails. An attempt's token keeps it from being stored twice, and the sign of
 * its id tells stored (positive) from waiting.
 */
#include "correction/history.h"

#include "engine/safefile.h"
#include "engine/settingsstore.h"
#include "shell/reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// The shape this program writes: 2 added the attempts' token. A file with no
// version (0) is of the first shape, or of the second when made by a version
// that did not stamp it.
constexpr int kShapeVersion = 2;

// Long enough for another program's short write, short enough not to freeze a window.
constexpr const char* kConnectOptions = "QSQLITE_BUSY_TIMEOUT=1000";

// Run on existing files too, where IF NOT EXISTS leaves a present table as it is. A column added
// here therefore needs its line in kColumns as well, or older files would not get it.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS attempts (id INTEGER PRIMARY KEY, user_key TEXT NOT NULL, "
    "taken_at TEXT NOT NULL, kind TEXT NOT NULL, speed REAL NOT NULL, tone INTEGER NOT NULL, "
    "admitted INTEGER NOT NULL, token TEXT, profile TEXT)",
    "CREATE TABLE IF NOT EXISTS attempt_parts (attempt INTEGER NOT NULL REFERENCES attempts(id), "
    "part INTEGER NOT NULL, sent TEXT NOT NULL, errors INTEGER NOT NULL, admitted INTEGER NOT NULL, "
    "PRIMARY KEY (attempt, part))",
    "CREATE TABLE IF NOT EXISTS errors (attempt INTEGER NOT NULL REFERENCES attempts(id), "
    "part INTEGER NOT NULL, sent TEXT, copied TEXT)",
};

// A column an older shape may lack, and how it is added to such a file.
struct Column
{
    const char* table;
    const char* name;
    const char* added; // nullptr: a file without it is no history
    bool read;         // the reads need it
};
// SQLite refuses to add a NOT NULL column without a non-null default, hence the defaults on those
// lines. The id is the primary key, which ALTER TABLE cannot add, so its absence rules the file
// out.
constexpr Column kColumns[] = {
    {"attempts", "id", nullptr, true},
    {"attempts", "user_key", "TEXT NOT NULL DEFAULT ''", true},
    {"attempts", "taken_at", "TEXT NOT NULL DEFAULT ''", true},
    {"attempts", "kind", "TEXT NOT NULL DEFAULT ''", true},
    {"attempts", "speed", "REAL NOT NULL DEFAULT 0", true},
    {"attempts", "tone", "INTEGER NOT NULL DEFAULT 0", true},
    {"attempts", "admitted", "INTEGER NOT NULL DEFAULT 0", true},
    {"attempts", "token", "TEXT", false},
    {"attempts", "profile", "TEXT", false}, // the exam profile's id, written only
    {"attempt_parts", "attempt", "INTEGER NOT NULL DEFAULT 0", true},
    {"attempt_parts", "part", "INTEGER NOT NULL DEFAULT 0", true},
    {"attempt_parts", "sent", "TEXT NOT NULL DEFAULT ''", true},
    {"attempt_parts", "errors", "INTEGER NOT NULL DEFAULT 0", true},
    {"attempt_parts", "admitted", "INTEGER NOT NULL DEFAULT 1", true},
    {"errors", "attempt", "INTEGER NOT NULL DEFAULT 0", true},
    {"errors", "part", "INTEGER NOT NULL DEFAULT 0", true},
    {"errors", "sent", "TEXT", true},
    {"errors", "copied", "TEXT", true},
};

// The unique index on token still accepts rows from before tokens existed, because SQLite counts
// NULLs as distinct from each other.
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS attempts_by_user ON attempts (user_key, taken_at)",
    "CREATE UNIQUE INDEX IF NOT EXISTS attempts_by_token ON attempts (token)",
    "CREATE INDEX IF NOT EXISTS errors_by_attempt ON errors (attempt)",
};

// Gives 0 when the driver supplies no native code, since toInt fails on an empty text; openFile
// tests for that case.
int codeOf(const QSqlError& error)
{
    return error.nativeErrorCode().toInt();
}

// The reason, in French, of an SQLite failure.
QString reason(const QSqlError& error)
{
    // An extended SQLite code carries its primary code in the low byte: 513 is 2 * 256 + 1, so the
    // mask gives 1 and it is handled like a plain 1.
    const int code = codeOf(error);
    // A query that does not fit the file: the engine's text is English.
    if ((code & 0xff) == 1) {
        sqliteReason(code, error.text());
        return QStringLiteral("le fichier n'a pas la forme d'un historique de Tavelin");
    }
    return sqliteReason(code, error.text());
}

// An empty text goes into the errors table as NULL, meaning nothing was sent or nothing was
// copied. Reading it back with toString gives an empty string again.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// One fixed form in UTC makes the text order of taken_at the order in time, which the ORDER BY in
// storedAttempts relies on. A copy taken at 14:05 in UTC+2 is stored with 12:05 and a final Z.
QString takenAtText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// "1 copie notée", "2 copies notées".
QString copiesText(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 copie notée") : QStringLiteral("%1 copies notées").arg(n);
}

// The temporary id is left out, since it means nothing in another run: loadJournal hands out a new
// one, and the token is what identifies the attempt.
QJsonObject toJson(const Attempt& a)
{
    QJsonArray parts;
    for (const AttemptPart& p : a.parts)
        parts.append(QJsonObject{{"sent", p.sent}, {"errors", p.errors}, {"admitted", p.admitted}});
    QJsonArray errors;
    for (const AttemptError& e : a.errors)
        errors.append(QJsonObject{{"part", e.part}, {"sent", e.sent}, {"copied", e.copied}});
    return {{"token", a.token}, {"user", a.user},     {"takenAt", takenAtText(a.takenAt)},
            {"kind", a.kind},   {"speed", a.speed},   {"tone", a.tone},
            {"admitted", a.admitted}, {"parts", parts}, {"errors", errors}};
}

// Refuses an entry without a token, a valid time or a kind; other missing values take their
// defaults. A value that is no object reads as an empty one and so fails the token test. Errors
// get attempt 0 until loadJournal knows the id.
std::optional<Attempt> fromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    Attempt a;
    a.token = o.value("token").toString();
    a.user = o.value("user").toString();
    a.takenAt = QDateTime::fromString(o.value("takenAt").toString(), Qt::ISODateWithMs);
    a.kind = o.value("kind").toString();
    a.speed = o.value("speed").toDouble();
    a.tone = o.value("tone").toInt();
    a.admitted = o.value("admitted").toBool();
    if (a.token.isEmpty() || !a.takenAt.isValid() || a.kind.isEmpty())
        return std::nullopt;
    for (const QJsonValue& p : o.value("parts").toArray()) {
        const QJsonObject part = p.toObject();
        a.parts.append({part.value("sent").toString(), part.value("errors").toInt(),
                        part.value("admitted").toBool()});
    }
    for (const QJsonValue& e : o.value("errors").toArray()) {
        const QJsonObject error = e.toObject();
        a.errors.append({0, error.value("part").toInt(), error.value("sent").toString(),
                         error.value("copied").toString()});
    }
    return a;
}

// Numbers the stores so that each has its own Qt connection name; adding a second connection under
// the same name would replace the first.
int connectionCount = 0;

} // namespace

// Keeps the full text of each part but, of its items, only those not marked Ok. The token is left
// to record.
Attempt attemptFromMarking(const Marking& marking, const QString& user, const QDateTime& takenAt,
                           const QString& kind, double speed, int tone)
{
    Attempt a;
    a.user = user;
    a.takenAt = takenAt;
    a.kind = kind;
    a.speed = speed;
    a.tone = tone;
    a.admitted = marking.admitted;
    for (qsizetype k = 0; k < marking.parts.size(); ++k) {
        const MarkedPart& part = marking.parts[k];
        a.parts.append({part.sent, part.errors, part.admitted});
        for (const MarkedItem& item : part.items) {
            if (item.state == MarkedItem::State::Ok)
                continue;
            // The part number is the zero-based index k, the same number write gives the row in
            // attempt_parts. A character code of 0 becomes an empty text: a K sent with nothing
            // copied gives "K" and "".
            a.errors.append({0, int(k), item.sent ? characterText(item.sent) : QString(),
                             item.copied ? characterText(item.copied) : QString()});
        }
    }
    return a;
}

HistoryStore::HistoryStore(const QString& path)
    : m_path(path), m_connection(QStringLiteral("historique-%1").arg(++connectionCount))
{
}

HistoryStore::~HistoryStore()
{
    closeFile();
}

QString HistoryStore::historyPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("db/historique.db"));
}

QString HistoryStore::journalPath(const QString& historyPath)
{
    return historyPath + QStringLiteral(".attente");
}

void HistoryStore::closeFile()
{
    // The temporary handle from database() is gone at the end of its statement, before
    // removeDatabase, which needs the connection to be out of use. Passing false keeps Qt from
    // reopening the file just to close it.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_readable = m_writable = false;
}

// Starts over from a closed state, so it also serves as the retry for writePending and attempts.
// On any result but Ready, `why` holds the reason, and the connection may remain registered until
// the next closeFile.
HistoryStore::FileState HistoryStore::openFile(QString* why)
{
    closeFile();
    m_notWritable.clear();
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QString::fromLatin1(kConnectOptions));
    if (!db.open()) {
        // A failure with no native code counts as code 14, SQLite's code for a file that cannot be
        // opened.
        const int code = codeOf(db.lastError());
        *why = sqliteReason(code == 0 ? 14 : code, db.lastError().text());
        return FileState::Unavailable;
    }
    // Opening a database reads little or nothing of it, so a file that is no database or is broken
    // shows up at this query. A failed query means damage only for the codes sqliteDamage names;
    // others, such as a lock, leave the file in place.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        *why = reason(q.lastError());
        return sqliteDamage(codeOf(q.lastError())) ? FileState::Damaged : FileState::Unavailable;
    }
    // A sound file answers with the single row "ok"; otherwise the first row describes a problem
    // and is passed on as the detail.
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        *why = sqliteReason(11, q.value(0).toString());
        return FileState::Damaged;
    }
    return bringUpToDate(why);
}

// Adds what an older shape lacks, in one transaction; a newer shape is only read.
HistoryStore::FileState HistoryStore::bringUpToDate(QString* why)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        *why = reason(q.lastError());
        return FileState::Unavailable;
    }
    const int version = q.value(0).toInt();
    QHash<QString, QStringList> columns; // of the tables that exist
    for (const char* table : {"attempts", "attempt_parts", "errors"}) {
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)))) {
            *why = reason(q.lastError());
            return FileState::Unavailable;
        }
        while (q.next())
            columns[QLatin1String(table)].append(q.value(1).toString());
    }
    // Tracks whether the file can be read as it stands, even if the upgrade fails. Without
    // attempts.token it stays true, as no read uses that column; without attempts.speed it turns
    // false.
    bool readable = true;
    QStringList additions;
    for (const Column& c : kColumns) {
        const QString table = QLatin1String(c.table);
        // A missing table is no fault here: kSchema creates it whole, so only tables that exist
        // are checked for missing columns.
        if (!columns.contains(table) || columns[table].contains(QLatin1String(c.name)))
            continue;
        if (!c.added) {
            *why = QStringLiteral("ce n'est pas un historique de Tavelin");
            return FileState::Damaged;
        }
        readable = readable && !c.read;
        additions << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                         .arg(table, QLatin1String(c.name), QLatin1String(c.added));
    }
    // Tested before anything is written. Such a file can still be read if the three tables and the
    // columns the reads use are there. The text in m_notWritable also tells writePending not to
    // reopen the file at each attempt.
    if (version > kShapeVersion) {
        m_readable = readable && columns.size() == 3;
        m_notWritable = QStringLiteral("il a été écrit par une version plus récente de Tavelin, "
                                       "qui seule peut y ajouter des copies");
        *why = m_notWritable;
        return FileState::ReadOnly;
    }
    m_readable = readable && columns.size() == 3;
    // A current file is left without a single write. One with version 0 goes on even if no column
    // is missing, to get its indexes and its version number.
    if (version == kShapeVersion && additions.isEmpty() && columns.size() == 3) {
        m_writable = true;
        return FileState::Ready;
    }
    // The order matters: the indexes come after the added columns, because attempts_by_token needs
    // a token column that an older table may lack. The version comes last and is part of the
    // transaction, so a half-changed file cannot carry the new number.
    QStringList statements;
    for (const char* statement : kSchema)
        statements << QString::fromLatin1(statement);
    statements << additions;
    for (const char* statement : kIndexes)
        statements << QString::fromLatin1(statement);
    statements << QStringLiteral("PRAGMA user_version = %1").arg(kShapeVersion);
    if (!db.transaction()) {
        *why = reason(db.lastError());
        return m_readable ? FileState::ReadOnly : FileState::Unavailable;
    }
    for (const QString& statement : statements) {
        // The commit belongs to the last statement's step, so its failure takes the same way out.
        // After the rollback the file has its old shape, for which m_readable was worked out, and
        // the reads may go on with it.
        if (!q.exec(statement) || (statement == statements.last() && !db.commit())) {
            *why = reason(q.lastError().isValid() ? q.lastError() : db.lastError());
            db.rollback();
            return m_readable ? FileState::ReadOnly : FileState::Unavailable;
        }
    }
    m_readable = m_writable = true;
    return FileState::Ready;
}

// Renames the file rather than deleting it, so that openFile can then create a new one under the
// old name. The connection is closed first, as some systems refuse to rename an open file.
bool HistoryStore::setAside(QString* asideName, QString* why)
{
    closeFile();
    const QString stem =
        m_path + QStringLiteral(".endommage-") + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString name = stem;
    // Two files set aside within the same second get different names: the second ends in -2, the
    // next in -3.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n);
    QFile file(m_path);
    if (!file.rename(name)) {
        *why = fileReason(file);
        return false;
    }
    // A journal left by a crash belongs to the file it was written for.
    const QString journal = m_path + QStringLiteral("-journal");
    // Left under the old name, this journal could be taken by SQLite for that of the new database
    // and rolled back into it.
    if (QFileInfo::exists(journal))
        QFile::rename(journal, name + QStringLiteral("-journal"));
    *asideName = name;
    return true;
}

// To be called before record: the journal is loaded here alone, and a later saveJournal rewrites
// that file from the queue. Returns an empty text when there is nothing to tell, otherwise one or
// more lines for the user.
QString HistoryStore::open()
{
    QString message;
    QString why;
    // A file that is ReadOnly only because its upgrade failed gets no message of its own here;
    // writePending below tries again, and speaks up if copies are waiting.
    const FileState state = openFile(&why);
    if (state == FileState::Unavailable) {
        message = QStringLiteral("Impossible d'ouvrir l'historique « %1 » : %2. Les copies notées "
                                 "attendent dans « %3 » et seront enregistrées dès que possible.")
                      .arg(m_path, why, journalPath(m_path));
    } else if (state == FileState::ReadOnly && !m_notWritable.isEmpty()) {
        message = QStringLiteral("L'historique « %1 » est lu sans être modifié : %2. Les copies "
                                 "notées attendent dans « %3 ».")
                      .arg(m_path, why, journalPath(m_path));
    } else if (state == FileState::Damaged) {
        // The outer text is chosen by how far the recovery got: the rename failed, the rename
        // worked but no new file could be made, or both worked. The conditions themselves do the
        // work, in that order.
        QString aside;
        QString renameError;
        QString again;
        if (!setAside(&aside, &renameError))
            message = QStringLiteral("L'historique « %1 » est endommagé (%2) et ne peut pas être mis "
                                     "de côté (%3). Les copies notées attendent dans « %4 ».")
                          .arg(m_path, why, renameError, journalPath(m_path));
        else if (openFile(&again) != FileState::Ready)
            message = QStringLiteral("L'historique « %1 » était endommagé (%2) : il est mis de côté "
                                     "sous le nom « %3 », mais un nouvel historique ne peut pas être "
                                     "créé (%4). Les copies notées attendent dans « %5 ».")
                          .arg(m_path, why, aside, again, journalPath(m_path));
        else
            message = QStringLiteral("L'historique « %1 » était endommagé (%2) : il est mis de côté "
                                     "sous le nom « %3 » et un nouvel historique est commencé.")
                          .arg(m_path, why, aside);
    }
    const QString journal = loadJournal();
    const auto join = [&message](const QString& more) {
        if (!more.isEmpty())
            message = message.isEmpty() ? more : message + QLatin1Char('\n') + more;
    };
    join(journal);
    if (const qsizetype waiting = m_pending.size(); waiting > 0) {
        QString whyNot;
        // If this stops halfway, the journal still lists attempts already stored. That does no
        // harm: at the next start, write finds their tokens and skips them.
        if (writePending(&whyNot)) {
            saveJournal(&whyNot);
            join(waiting == 1
                     ? QStringLiteral("1 copie notée qui attendait dans « %1 » est maintenant "
                                      "enregistrée dans l'historique.")
                           .arg(journalPath(m_path))
                     : QStringLiteral("%1 copies notées qui attendaient dans « %2 » sont maintenant "
                                      "enregistrées dans l'historique.")
                           .arg(waiting)
                           .arg(journalPath(m_path)));
        } else if (message.isEmpty()) {
            join(waitingText(whyNot));
        }
    }
    return message;
}

// Attempts found in the journal wait with the others; a journal that cannot
// be read is renamed aside whole.
QString HistoryStore::loadJournal()
{
    const QString path = journalPath(m_path);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Les copies notées qui attendent dans « %1 » ne peuvent pas être "
                              "lues : %2.")
            .arg(path, fileReason(file));
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parsed);
    file.close();
    QList<Attempt> found;
    // Turns false for a text that is not a JSON object or for any entry fromJson refuses. Good
    // entries are kept all the same, so one bad entry among five still leaves four waiting.
    bool whole = parsed.error == QJsonParseError::NoError && doc.isObject();
    for (const QJsonValue& v : doc.object().value("attempts").toArray()) {
        std::optional<Attempt> a = fromJson(v);
        whole = whole && a.has_value();
        if (a)
            found.append(std::move(*a));
    }
    for (Attempt& a : found) {
        // Skips a token already in the queue, whether from an earlier load or from a repeated
        // entry in this file.
        if (std::any_of(m_pending.begin(), m_pending.end(),
                        [&](const Attempt& p) { return p.token == a.token; }))
            continue;
        // The counter runs downward, away from the database's positive ids; errorsOfLast depends
        // on that sign to know where to look for the errors.
        a.id = m_nextPendingId--;
        for (AttemptError& e : a.errors)
            e.attempt = a.id;
        m_pending.append(std::move(a));
    }
    m_journalSaved = true;
    if (whole)
        return {};
    const QString aside =
        path + QStringLiteral(".endommage-") + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    // The queue is no longer held by a good journal, so record must not take it as saved.
    m_journalSaved = false;
    if (!QFile::rename(path, aside))
        return QStringLiteral("Le fichier « %1 » des copies notées en attente est abîmé : ce qui "
                              "a pu en être lu est gardé.")
            .arg(path);
    return QStringLiteral("Le fichier « %1 » des copies notées en attente est abîmé : ce qui a pu "
                          "en être lu est gardé, et le fichier est mis de côté sous le nom « %2 ».")
        .arg(path, aside);
}

// The journal holds every waiting attempt, or is removed when none waits.
bool HistoryStore::saveJournal(QString* why)
{
    const QString path = journalPath(m_path);
    if (m_pending.isEmpty()) {
        // Set even if the removal below fails: with nothing waiting there is nothing to lose, and
        // record tries the removal again while the file exists.
        m_journalSaved = true;
        if (!QFileInfo::exists(path))
            return true;
        QFile file(path);
        if (file.remove())
            return true;
        *why = fileReason(file);
        return false;
    }
    QJsonArray list;
    for (const Attempt& a : m_pending)
        list.append(toJson(a));
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"version", 1}, {"attempts", list}}).toJson(QJsonDocument::Compact);
    SafeFile file(path);
    file.setDurable(true); // the only copy of the waiting attempts
    // Stops at the first step that fails, so the flag is true only after a successful commit.
    m_journalSaved = file.open() && file.write(bytes.constData(), bytes.size()) && file.commit();
    if (!m_journalSaved)
        *why = file.error();
    return m_journalSaved;
}

QString HistoryStore::waitingText(const QString& why) const
{
    return QStringLiteral("%1 en attente : l'historique « %2 » ne peut pas les recevoir (%3).")
        .arg(copiesText(m_pending.size()), m_path, why);
}

// Stores the attempt with its parts and errors, or nothing of it. True also means that it was
// already there; in both cases the caller may drop it from the queue.
bool HistoryStore::write(Attempt& attempt, QString* why)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    auto fail = [&](const QSqlQuery& q) {
        *why = reason(q.lastError());
        db.rollback();
        return false;
    };
    if (!db.transaction()) {
        *why = reason(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    // Written before a crash that left the journal behind: not twice.
    q.prepare(QStringLiteral("SELECT id FROM attempts WHERE token = ?"));
    q.addBindValue(attempt.token);
    if (!q.exec())
        return fail(q);
    if (q.next()) {
        attempt.id = q.value(0).toLongLong();
        db.rollback();
        return true;
    }
    q.prepare(QStringLiteral("INSERT INTO attempts (user_key, taken_at, kind, speed, tone, admitted, "
                             "token, profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // The key comes from the same sectionFor call that attempts uses for its search; the two must
    // agree or a user's copies would not be found.
    q.addBindValue(SettingsStore::sectionFor(attempt.user));
    q.addBindValue(takenAtText(attempt.takenAt));
    q.addBindValue(attempt.kind);
    q.addBindValue(attempt.speed);
    q.addBindValue(attempt.tone);
    q.addBindValue(int(attempt.admitted));
    q.addBindValue(attempt.token);
    q.addBindValue(attempt.profile.isEmpty() ? QVariant() : QVariant(attempt.profile));
    if (!q.exec())
        return fail(q);
    const qint64 id = q.lastInsertId().toLongLong();
    q.prepare(QStringLiteral(
        "INSERT INTO attempt_parts (attempt, part, sent, errors, admitted) VALUES (?, ?, ?, ?, ?)"));
    for (qsizetype k = 0; k < attempt.parts.size(); ++k) {
        const AttemptPart& p = attempt.parts[k];
        for (const QVariant& v : {QVariant(id), QVariant(int(k)), QVariant(p.sent), QVariant(p.errors),
                                  QVariant(int(p.admitted))})
            q.addBindValue(v);
        if (!q.exec())
            return fail(q);
    }
    q.prepare(QStringLiteral("INSERT INTO errors (attempt, part, sent, copied) VALUES (?, ?, ?, ?)"));
    for (const AttemptError& e : attempt.errors) {
        for (const QVariant& v : {QVariant(id), QVariant(e.part), textOrNull(e.sent), textOrNull(e.copied)})
            q.addBindValue(v);
        if (!q.exec())
            return fail(q);
    }
    if (!db.commit()) {
        *why = reason(db.lastError());
        db.rollback();
        return false;
    }
    // The ids change only after the commit, so an attempt that failed keeps its waiting id and can
    // still be found in the queue.
    attempt.id = id;
    for (AttemptError& e : attempt.errors)
        e.attempt = id;
    return true;
}

bool HistoryStore::writePending(QString* why)
{
    if (!m_writable) {
        // A file from a newer version stays refused without being opened again. For other causes
        // m_notWritable is empty, and each call tries afresh.
        if (!m_notWritable.isEmpty()) {
            *why = m_notWritable;
            return false;
        }
        if (openFile(why) != FileState::Ready)
            return false;
    }
    // Oldest first, and an attempt leaves the queue only once stored. The first failure stops the
    // loop: if the second of three fails, the second and third keep waiting in their order.
    while (!m_pending.isEmpty()) {
        if (!write(m_pending.first(), why))
            return false;
        m_pending.removeFirst();
    }
    return true;
}

// Queues the attempt before writing, so earlier waiting ones go first and a failure loses nothing.
// Empty when stored; otherwise the text says whether the journal holds it or only memory does.
QString HistoryStore::record(Attempt attempt)
{
    if (attempt.token.isEmpty())
        attempt.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The club's queue gets the attempt with its token, its one id everywhere.
    const Attempt sent = m_afterRecord ? attempt : Attempt();
    attempt.id = m_nextPendingId--;
    for (AttemptError& e : attempt.errors)
        e.attempt = attempt.id;
    m_pending.append(std::move(attempt));
    QString why;
    const bool written = writePending(&why);
    // Called whether or not the history took the attempt, with the copy made before the temporary
    // id was given.
    if (m_afterRecord)
        m_afterRecord(sent);
    if (written) {
        QString ignored; // a journal left behind holds only what is written: harmless
        if (!m_journalSaved || QFileInfo::exists(journalPath(m_path)))
            saveJournal(&ignored);
        return {};
    }
    QString journalWhy;
    if (saveJournal(&journalWhy))
        return QStringLiteral("La copie notée n'a pas pu être enregistrée dans l'historique « %1 » : "
                              "%2. Elle attend dans « %3 » (%4 en attente) et sera enregistrée avec "
                              "la prochaine, ou au prochain lancement.")
            .arg(m_path, why, journalPath(m_path))
            .arg(m_pending.size());
    return QStringLiteral("La copie notée n'a pas pu être enregistrée dans l'historique « %1 » : %2. "
                          "Elle est gardée en mémoire seulement (%3 en attente), car %4 : elle sera "
                          "perdue si le programme est quitté avant que l'historique puisse la "
                          "recevoir.")
        .arg(m_path, why)
        .arg(m_pending.size())
        .arg(journalWhy);
}

// A last try at storing the queue. If the database refuses, the journal is the fallback, and only
// when both fail does the text call the copies lost.
QString HistoryStore::settle()
{
    if (m_pending.isEmpty())
        return {};
    QString why;
    if (writePending(&why)) {
        QString ignored;
        saveJournal(&ignored);
        return {};
    }
    const qsizetype n = m_pending.size();
    const QString head = QStringLiteral("%1 %2 pas pu être enregistrée%3 dans l'historique « %4 » (%5)")
                             .arg(copiesText(n), n == 1 ? "n'a" : "n'ont", n == 1 ? "" : "s", m_path, why);
    QString journalWhy;
    if (saveJournal(&journalWhy))
        return head + QStringLiteral(" : %1 dans « %2 » et %3 enregistrée%4 au prochain lancement.")
                          .arg(n == 1 ? "elle attend" : "elles attendent", journalPath(m_path),
                               n == 1 ? "sera" : "seront", n == 1 ? "" : "s");
    return head + QStringLiteral(", ni dans « %1 » (%2) : %3 perdue%4.")
                      .arg(journalPath(m_path), journalWhy, n == 1 ? "elle est" : "elles sont",
                           n == 1 ? "" : "s");
}

bool HistoryStore::storedAttempts(const QString& key, QList<Attempt>* out)
{
    if (!m_readable)
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // The LEFT JOIN gives one row per part and keeps an attempt without parts. Ordering by id
    // after the time keeps one attempt's rows together even when two have the same time, which the
    // grouping below needs.
    q.prepare(QStringLiteral(
        "SELECT a.id, a.taken_at, a.kind, a.speed, a.tone, a.admitted, p.sent, p.errors, p.admitted "
        "FROM attempts a LEFT JOIN attempt_parts p ON p.attempt = a.id WHERE a.user_key = ? "
        "ORDER BY a.taken_at, a.id, p.part"));
    q.addBindValue(key);
    if (!q.exec()) {
        m_readError = reason(q.lastError());
        return false;
    }
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (out->isEmpty() || out->last().id != id) {
            Attempt a;
            a.id = id;
            a.takenAt = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
            a.kind = q.value(2).toString();
            a.speed = q.value(3).toDouble();
            a.tone = q.value(4).toInt();
            a.admitted = q.value(5).toBool();
            out->append(std::move(a));
        }
        // The sent column is NOT NULL, so a NULL here means the join found no part.
        if (!q.value(6).isNull())
            out->last().parts.append({q.value(6).toString(), q.value(7).toInt(), q.value(8).toBool()});
    }
    // next() also returns false on an error, so a read cut short is told from a finished one here;
    // attempts then discards the partial list.
    if (q.lastError().isValid()) {
        m_readError = reason(q.lastError());
        return false;
    }
    return true;
}

QList<Attempt> HistoryStore::attempts(const QString& user)
{
    const QString key = SettingsStore::sectionFor(user);
    m_readError.clear();
    if (!m_readable) {
        QString why;
        openFile(&why);
        if (!m_readable)
            m_readError = why;
    }
    QList<Attempt> all;
    // A good read replaces the remembered list for this user; a failed one shows that list
    // instead, with m_readError saying why.
    if (storedAttempts(key, &all))
        m_lastRead[key] = all;
    else
        all = m_lastRead.value(key);
    if (!m_readError.isEmpty())
        m_readError = QStringLiteral("L'historique « %1 » ne peut pas être lu pour l'instant (%2)")
                          .arg(m_path, m_readError);
    for (Attempt& a : all)
        a.user = user;
    for (const Attempt& a : m_pending) {
        if (SettingsStore::sectionFor(a.user) == key) {
            Attempt copy = a;
            // Stored attempts come without their errors too; errorsOfLast fetches them for both
            // kinds.
            copy.errors.clear();
            all.append(std::move(copy));
        }
    }
    // Being stable, the sort keeps stored attempts before waiting ones when their times are equal.
    std::stable_sort(all.begin(), all.end(),
                     [](const Attempt& x, const Attempt& y) { return x.takenAt < y.takenAt; });
    return all;
}

bool HistoryStore::storedErrors(const QList<qint64>& ids, QList<AttemptError>* out)
{
    // Nothing to look up counts as a success, even with an unreadable file.
    if (ids.isEmpty())
        return true;
    if (!m_readable)
        return false;
    QStringList list;
    for (qint64 id : ids)
        list.append(QString::number(id));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // The ids are integers turned into text, so they can be placed straight in the query. The
    // order by rowid gives the errors back in the order write inserted them.
    if (!q.exec(QStringLiteral("SELECT attempt, part, sent, copied FROM errors WHERE attempt IN (%1) "
                               "ORDER BY rowid")
                    .arg(list.join(u',')))) {
        m_readError = reason(q.lastError());
        return false;
    }
    while (q.next())
        out->append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
                     q.value(3).toString()});
    return !q.lastError().isValid();
}

QList<AttemptError> HistoryStore::errorsOfLast(const QString& user, int count)
{
    const QList<Attempt> all = attempts(user);
    // With 12 attempts and a count of 5 this starts at index 7. A count above the total takes them
    // all, and a negative one counts as 0 and gives none.
    const QList<Attempt> last = all.mid(std::max<qsizetype>(0, all.size() - std::max(count, 0)));
    QList<qint64> stored;
    for (const Attempt& a : last) {
        if (a.id > 0)
            stored.append(a.id);
    }
    QHash<qint64, QList<AttemptError>> byAttempt;
    QList<AttemptError> read;
    if (storedErrors(stored, &read)) {
        for (const AttemptError& e : read)
            byAttempt[e.attempt].append(e);
        // Attempts without errors are remembered too, as empty lists. When the read fails, the
        // lists remembered here take their place.
        for (qint64 id : stored)
            m_lastErrors[id] = byAttempt.value(id);
    } else {
        for (qint64 id : stored)
            byAttempt[id] = m_lastErrors.value(id);
    }
    QList<AttemptError> out;
    for (const Attempt& a : last) {
        if (a.id > 0) {
            out.append(byAttempt.value(a.id));
        } else {
            // This id came from m_pending in the attempts call above, and nothing since has taken
            // from the queue, so the search finds it. Emptying the queue in between would break
            // that.
            const auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                              [&](const Attempt& p) { return p.id == a.id; });
            out.append(pending->errors);
        }
    }
    return out;
}
