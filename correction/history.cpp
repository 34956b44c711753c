#include "correction/history.h"

#include "engine/settingsstore.h"
#include "shell/reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// SQLite's primary result codes that matter here.
constexpr int kGenericError = 1; // a missing table or column, among others
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kCorrupt = 11;
constexpr int kCantOpen = 14;
constexpr int kNotADatabase = 26;

// Long enough for another program's short write, short enough not to freeze a window.
constexpr const char* kConnectOptions = "QSQLITE_BUSY_TIMEOUT=1000";

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS attempts (id INTEGER PRIMARY KEY, user_key TEXT NOT NULL, "
    "taken_at TEXT NOT NULL, kind TEXT NOT NULL, speed REAL NOT NULL, tone INTEGER NOT NULL, "
    "admitted INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS attempts_by_user ON attempts (user_key, taken_at)",
    "CREATE TABLE IF NOT EXISTS attempt_parts (attempt INTEGER NOT NULL REFERENCES attempts(id), "
    "part INTEGER NOT NULL, sent TEXT NOT NULL, errors INTEGER NOT NULL, admitted INTEGER NOT NULL, "
    "PRIMARY KEY (attempt, part))",
    "CREATE TABLE IF NOT EXISTS errors (attempt INTEGER NOT NULL REFERENCES attempts(id), "
    "part INTEGER NOT NULL, sent TEXT, copied TEXT)",
    "CREATE INDEX IF NOT EXISTS errors_by_attempt ON errors (attempt)",
};

// Reading every column used tells a history from another SQLite file.
constexpr const char* kShapeChecks[] = {
    "SELECT id, user_key, taken_at, kind, speed, tone, admitted FROM attempts LIMIT 0",
    "SELECT attempt, part, sent, errors, admitted FROM attempt_parts LIMIT 0",
    "SELECT attempt, part, sent, copied FROM errors LIMIT 0",
};

int primaryCode(const QSqlError& error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

bool isDamage(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == kCorrupt || code == kNotADatabase;
}

// The reason, in French, of an SQLite failure.
QString reason(const QSqlError& error)
{
    switch (primaryCode(error)) {
    case kBusy:
    case kLocked:
        return QStringLiteral("le fichier est verrouillé par un autre programme");
    case kReadOnly:
        return QStringLiteral("le fichier est en lecture seule");
    case kCorrupt:
        return QStringLiteral("le fichier est abîmé");
    case kNotADatabase:
        return QStringLiteral("ce n'est pas un fichier SQLite");
    case kCantOpen:
        return QStringLiteral("le fichier ne peut pas être ouvert");
    default:
        return QStringLiteral("erreur SQLite : %1").arg(error.text());
    }
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString takenAtText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

int connectionCount = 0;

} // namespace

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

void HistoryStore::closeFile()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_usable = false;
}

// A file that SQLite finds damaged, or whose tables are not a history's, is
// damaged; one that cannot be reached now (locked, read-only, disk full) is not.
HistoryStore::FileState HistoryStore::failure(const QSqlError& error, QString* why)
{
    if (primaryCode(error) == kGenericError) {
        *why = QStringLiteral("ce n'est pas un historique de Tavelin");
        return FileState::Damaged;
    }
    *why = reason(error);
    return isDamage(error) ? FileState::Damaged : FileState::Unavailable;
}

HistoryStore::FileState HistoryStore::openFile(QString* why)
{
    closeFile();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QString::fromLatin1(kConnectOptions));
        if (!db.open()) {
            *why = reason(db.lastError());
            return FileState::Unavailable;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA quick_check")))
            return failure(q.lastError(), why);
        if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
            *why = QStringLiteral("le fichier est abîmé");
            return FileState::Damaged;
        }
        for (const char* statement : kSchema) {
            if (!q.exec(QString::fromLatin1(statement)))
                return failure(q.lastError(), why);
        }
        for (const char* check : kShapeChecks) {
            if (!q.exec(QString::fromLatin1(check)))
                return failure(q.lastError(), why);
        }
    }
    m_usable = true;
    return FileState::Ready;
}

bool HistoryStore::setAside(QString* asideName, QString* why)
{
    closeFile();
    const QString stem =
        m_path + QStringLiteral(".endommage-") + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n);
    QFile file(m_path);
    if (!file.rename(name)) {
        *why = fileReason(file);
        return false;
    }
    // A journal left by a crash belongs to the file it was written for.
    const QString journal = m_path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, name + QStringLiteral("-journal"));
    *asideName = name;
    return true;
}

QString HistoryStore::open()
{
    QString why;
    const FileState state = openFile(&why);
    if (state == FileState::Ready)
        return {};
    if (state == FileState::Unavailable)
        return QStringLiteral("Impossible d'ouvrir l'historique « %1 » : %2. Les copies notées sont "
                              "gardées en mémoire et seront enregistrées dès que possible.")
            .arg(m_path, why);
    QString aside;
    QString renameError;
    if (!setAside(&aside, &renameError))
        return QStringLiteral("L'historique « %1 » est endommagé (%2) et ne peut pas être mis de côté "
                              "(%3). Les copies notées sont gardées en mémoire.")
            .arg(m_path, why, renameError);
    QString again;
    if (openFile(&again) != FileState::Ready)
        return QStringLiteral("L'historique « %1 » était endommagé (%2) : il est mis de côté sous le nom "
                              "« %3 », mais un nouvel historique ne peut pas être créé (%4). Les "
                              "copies notées sont gardées en mémoire.")
            .arg(m_path, why, aside, again);
    return QStringLiteral("L'historique « %1 » était endommagé (%2) : il est mis de côté sous le nom "
                          "« %3 » et un nouvel historique est commencé.")
        .arg(m_path, why, aside);
}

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
    q.prepare(QStringLiteral("INSERT INTO attempts (user_key, taken_at, kind, speed, tone, admitted) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(SettingsStore::sectionFor(attempt.user));
    q.addBindValue(takenAtText(attempt.takenAt));
    q.addBindValue(attempt.kind);
    q.addBindValue(attempt.speed);
    q.addBindValue(attempt.tone);
    q.addBindValue(int(attempt.admitted));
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
    attempt.id = id;
    for (AttemptError& e : attempt.errors)
        e.attempt = id;
    return true;
}

bool HistoryStore::writePending(QString* why)
{
    if (!m_usable) {
        const FileState state = openFile(why);
        if (state != FileState::Ready)
            return false;
    }
    while (!m_pending.isEmpty()) {
        if (!write(m_pending.first(), why))
            return false;
        m_pending.removeFirst();
    }
    return true;
}

QString HistoryStore::record(Attempt attempt)
{
    const Attempt sent = m_afterRecord ? attempt : Attempt();
    attempt.id = m_nextPendingId--;
    for (AttemptError& e : attempt.errors)
        e.attempt = attempt.id;
    m_pending.append(std::move(attempt));
    QString why;
    const bool written = writePending(&why);
    if (m_afterRecord)
        m_afterRecord(sent);
    if (written)
        return {};
    return QStringLiteral("La copie notée n'a pas pu être enregistrée dans l'historique « %1 » : %2. "
                          "Elle est gardée en mémoire (%3 en attente) et sera enregistrée avec la "
                          "prochaine.")
        .arg(m_path, why)
        .arg(m_pending.size());
}

QList<Attempt> HistoryStore::storedAttempts(const QString& key) const
{
    QList<Attempt> out;
    if (!m_usable)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT a.id, a.taken_at, a.kind, a.speed, a.tone, a.admitted, p.sent, p.errors, p.admitted "
        "FROM attempts a LEFT JOIN attempt_parts p ON p.attempt = a.id WHERE a.user_key = ? "
        "ORDER BY a.taken_at, a.id, p.part"));
    q.addBindValue(key);
    if (!q.exec())
        return out;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (out.isEmpty() || out.last().id != id) {
            Attempt a;
            a.id = id;
            a.takenAt = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
            a.kind = q.value(2).toString();
            a.speed = q.value(3).toDouble();
            a.tone = q.value(4).toInt();
            a.admitted = q.value(5).toBool();
            out.append(std::move(a));
        }
        if (!q.value(6).isNull())
            out.last().parts.append({q.value(6).toString(), q.value(7).toInt(), q.value(8).toBool()});
    }
    return out;
}

QList<Attempt> HistoryStore::attempts(const QString& user) const
{
    const QString key = SettingsStore::sectionFor(user);
    QList<Attempt> all = storedAttempts(key);
    for (Attempt& a : all)
        a.user = user;
    for (const Attempt& a : m_pending) {
        if (SettingsStore::sectionFor(a.user) == key) {
            Attempt copy = a;
            copy.errors.clear();
            all.append(std::move(copy));
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Attempt& x, const Attempt& y) { return x.takenAt < y.takenAt; });
    return all;
}

QList<AttemptError> HistoryStore::storedErrors(const QList<qint64>& ids) const
{
    QList<AttemptError> out;
    if (!m_usable || ids.isEmpty())
        return out;
    QStringList list;
    for (qint64 id : ids)
        list.append(QString::number(id));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT attempt, part, sent, copied FROM errors WHERE attempt IN (%1) "
                               "ORDER BY rowid")
                    .arg(list.join(u','))))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
                    q.value(3).toString()});
    return out;
}

QList<AttemptError> HistoryStore::errorsOfLast(const QString& user, int count) const
{
    const QList<Attempt> all = attempts(user);
    const QList<Attempt> last = all.mid(std::max<qsizetype>(0, all.size() - std::max(count, 0)));
    QList<qint64> stored;
    for (const Attempt& a : last) {
        if (a.id > 0)
            stored.append(a.id);
    }
    QHash<qint64, QList<AttemptError>> byAttempt;
    for (const AttemptError& e : storedErrors(stored))
        byAttempt[e.attempt].append(e);
    QList<AttemptError> out;
    for (const Attempt& a : last) {
        if (a.id > 0) {
            out.append(byAttempt.value(a.id));
        } else {
            const auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                              [&](const Attempt& p) { return p.id == a.id; });
            out.append(pending->errors);
        }
    }
    return out;
}
