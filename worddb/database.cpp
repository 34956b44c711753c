/*
 * Opens SQLite files through Qt's driver and runs single statements on them through the engine's
 * own handle. openConnection walks a list of opening modes, and each attempt in openWith installs
 * the jet functions and collation before it reads the schema, so a connection that comes back can
 * already compare words. Failures travel as a text in an optional error pointer, mostly built from
 * the engine's code by databaseReason. Database holds one such connection and closes it before
 * opening another; its table tools go through execute, which asks for the handle on each call.
 */
#include "worddb/database.h"

#include "worddb/jet.h"
#include "worddb/sqlquote.h"
#include "shell/reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>

#include <unistd.h>

namespace {

// Qt keys its connections by name, and adding a name again replaces the earlier connection. The
// atomic counter keeps two threads from drawing the same number.
std::atomic<int> connectionCounter{0};

QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("Impossible d'ouvrir la base de données « %1 » : %2").arg(path, reason);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString engineText(sqlite3* handle)
{
    // The engine keeps one message per connection, about its latest failed call, so it is copied
    // here before another call on the handle can replace it.
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

// Prepares exactly one statement; a second one after it is refused.
sqlite3_stmt* prepareOne(sqlite3* handle, const QString& sql, QString* error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        setError(error, databaseReason(handle, rc));
        return nullptr;
    }
    // The tail is what follows the first statement. "drop table a;" leaves nothing and passes;
    // "select 1; select 2" leaves " select 2" and is refused. A comment after the semicolon counts
    // as a second statement too.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        setError(error, QStringLiteral("une seule instruction est permise"));
        return nullptr;
    }
    // Blank text or a lone comment prepares without error but gives no statement. Reporting it
    // here lets callers test for null alone.
    if (!stmt)
        setError(error, QStringLiteral("instruction vide"));
    return stmt;
}

// WAL with normal syncing: a change is one append to the log, not a sync of
// the whole file, which the loops that add or delete word by word need.
// No memory map: the pages of a large table would all stay resident.
void tuneForWriting(sqlite3* h)
{
    sqlite3_exec(h, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "pragma synchronous=normal", nullptr, nullptr, nullptr);
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

namespace {

bool isWritable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool cannotWrite(int code)
{
    // Extended codes keep the primary code in their low byte: 1544 (0x608) gives 8,
    // SQLITE_READONLY. Without the mask such variants would end the attempts too early.
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// One attempt at opening the file with the given URI parameters; on failure
// the connection is removed and *code, *text say why (the engine's text).
QSqlDatabase openWith(const QFileInfo& info, const QString& parameters, int* code, QString* text)
{
    const QString name = QStringLiteral("tavelin-db-%1").arg(connectionCounter.fetch_add(1) + 1);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Going through QUrl escapes characters such as "?" and "#" in the path, which would otherwise
    // be read as the start of the parameters.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(parameters);
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // Without the URI option the whole text would be taken as a plain file name. The busy timeout
    // makes a statement wait up to two seconds for another program's lock before it fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    *code = SQLITE_OK;
    if (!db.open()) {
        *code = db.lastError().nativeErrorCode().toInt();
        // The driver may fail without a numeric code. The caller judges by the code alone, so a
        // failure must not leave it at SQLITE_OK.
        if (*code == SQLITE_OK)
            *code = SQLITE_CANTOPEN;
        *text = db.lastError().databaseText().isEmpty() ? db.lastError().driverText()
                                                        : db.lastError().databaseText();
    } else if (sqlite3* h = jet::nativeHandle(db); !h) {
        *code = SQLITE_ERROR;
        *text = QStringLiteral("pilote SQLite indisponible");
    } else if (!jet::install(h, text)) {
        *code = SQLITE_ERROR;
    } else {
        // A file that is not SQLite, or a journal that cannot be read, only
        // shows it on the first read.
        *code = sqlite3_exec(h, "select count(*) from sqlite_schema", nullptr, nullptr, nullptr);
        if (*code != SQLITE_OK)
            *text = engineText(h);
    }
    // Handles each of the failures above, including those met after the file was opened; db is
    // reset by the call, so an empty connection is returned.
    if (*code != SQLITE_OK)
        Database::closeConnection(db);
    return db;
}

} // namespace

QSqlDatabase Database::openConnection(const QString& path, QString* error, Access access)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        setError(error, cannotOpen(path, QStringLiteral("fichier introuvable")));
        return {};
    }
    if (!info.isFile()) {
        setError(error, cannotOpen(path, QStringLiteral("ce n'est pas un fichier")));
        return {};
    }
    // mode=rw and mode=ro: the file is opened as it is, never created. A WAL
    // database needs its side files next to it; in a folder that cannot take
    // them (a read-only medium) it is read as immutable.
    const bool writable = isWritable(info.absoluteFilePath()) && isWritable(info.absolutePath());
    // Ordered from the most capable mode to the least. With a read-only folder the list starts at
    // mode=ro, and the immutable mode, which ignores locks and changes by others, comes last.
    QStringList attempts;
    if (writable)
        attempts << QStringLiteral("mode=rw");
    attempts << QStringLiteral("mode=ro") << QStringLiteral("mode=ro&immutable=1");
    QSqlDatabase db;
    int code = SQLITE_OK;
    QString text;
    for (const QString& parameters : attempts) {
        db = openWith(info, parameters, &code, &text);
        // Another mode can only help when writing or opening was refused. A damaged or locked file
        // stops the loop at once, and code and text then describe that attempt.
        if (code == SQLITE_OK || !cannotWrite(code))
            break;
    }
    if (code != SQLITE_OK) {
        setError(error, cannotOpen(path, databaseReason(code, text)));
        return {};
    }
    sqlite3* h = jet::nativeHandle(db);
    // The handle is asked again because the rw attempt may have failed and a read-only one taken
    // its place.
    if (access == Access::ReadWrite && !isReadOnly(h))
        tuneForWriting(h);
    return db;
}

bool Database::isReadOnly(sqlite3* handle)
{
    // The engine answers 1 for read-only, 0 for writable and -1 for an unknown database name. A
    // null handle gives false, so a closed database does not count as read-only.
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

QString databaseReason(sqlite3* handle, int code)
{
    // The message is read from the handle at this moment, so call this right after the failing
    // call.
    return databaseReason(code, engineText(handle));
}

QString databaseReason(int code, const QString& engineText)
{
    return sqliteReason(code, engineText);
}

QString unchangeableTableText()
{
    return QStringLiteral("la table ne peut pas être modifiée : la base de données est en "
                          "lecture seule (dossier ou support protégé en écriture)");
}

void Database::closeConnection(QSqlDatabase& db)
{
    // The order matters: the name is copied while db still has it, then db lets go of the
    // connection, and only then is the name removed. Qt warns that the connection is still in use
    // when a QSqlDatabase copy of it is alive at removal. An empty name means there is nothing to
    // close, which makes a second call do nothing.
    const QString name = db.connectionName();
    if (name.isEmpty())
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool Database::open(const QString& path, QString* error)
{
    // The former database is given up first, so a failed open leaves this object closed with an
    // empty path, not on its previous file.
    close();
    db_ = openConnection(path, error);
    if (!db_.isOpen())
        return false;
    path_ = path;
    return true;
}

bool Database::isOpen() const
{
    return db_.isOpen();
}

void Database::close()
{
    closeConnection(db_);
    path_.clear();
}

sqlite3* Database::handle() const
{
    // Null when the connection is closed; tableDefs and execute rely on this to report a closed
    // database.
    return jet::nativeHandle(db_);
}

QList<TableDef> Database::tableDefs(QString* error) const
{
    QList<TableDef> defs;
    sqlite3* h = handle();
    if (!h) {
        setError(error, QStringLiteral("base de données fermée"));
        return defs;
    }
    sqlite3_stmt* stmt =
        prepareOne(h,
                   QStringLiteral("select type, name, sql from sqlite_schema "
                                  "where type in ('table', 'view') order by rowid"),
                   error);
    if (!stmt)
        return defs;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        TableDef def;
        const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        def.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                     sqlite3_column_bytes(stmt, 1));
        const QByteArray sql =
            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))).trimmed();
        // The schema lists virtual tables with type "table" as well, so they are told apart by
        // their creation text; 21 is the length of the compared prefix with its last space. A name
        // starting with "sqlite_" is tested first and wins over that.
        if (type == "view")
            def.attribute = TableDef::kView;
        else if (def.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            def.attribute = TableDef::kSystem;
        else if (sql.left(21).compare("create virtual table ", Qt::CaseInsensitive) == 0)
            def.attribute = TableDef::kVirtual;
        defs.append(def);
    }
    // An error halfway would leave a partial list, so it is dropped: a caller gets the whole list
    // or none.
    if (rc != SQLITE_DONE) {
        setError(error, databaseReason(h, rc));
        defs.clear();
    }
    sqlite3_finalize(stmt);
    return defs;
}

bool Database::execute(const QString& sql, QString* error)
{
    sqlite3* h = handle();
    if (!h) {
        setError(error, QStringLiteral("base de données fermée"));
        return false;
    }
    sqlite3_stmt* stmt = prepareOne(h, sql, error);
    if (!stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        setError(error, databaseReason(h, rc));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool Database::dropTable(const QString& name, QString* error)
{
    bool ok = false;
    // A table name cannot be a bound parameter, so it enters the statement as a quoted identifier;
    // a name that quoteIdentifier refuses stops here.
    const QString id = quoteIdentifier(name, &ok);
    if (!ok) {
        setError(error, QStringLiteral("nom de table incorrect"));
        return false;
    }
    return execute(QStringLiteral("drop table ") + id, error);
}

bool Database::createWordTable(const QString& name, QString* error)
{
    bool ok = false, indexOk = false;
    const QString id = quoteIdentifier(name, &ok);
    const QString index = quoteIdentifier(wordIndexName(name), &indexOk);
    if (!ok || !indexOk) {
        setError(error, QStringLiteral("nom de table incorrect"));
        return false;
    }
    // The savepoint makes table and index appear together or not at all. Unlike "begin", it also
    // works when a transaction is already open.
    if (!execute(QStringLiteral("savepoint createtable"), error))
        return false;
    // The index is attempted only once the table exists. Its first key follows the table's
    // collation; the second orders words equal under that collation by their exact bytes, as
    // withExactTieBreak() asks.
    const bool done =
        execute(QStringLiteral("create table %1 (mot TEXT COLLATE %2)").arg(id, jet::kNoCase),
                error) &&
        execute(QStringLiteral("create index %1 on %2 (mot, mot COLLATE BINARY)").arg(index, id),
                error);
    if (!done) {
        // Rolling back to a savepoint leaves it open, so it must also be released. Both calls pass
        // no error pointer, which keeps the reason of the first failure.
        execute(QStringLiteral("rollback to createtable"), nullptr);
        execute(QStringLiteral("release createtable"), nullptr);
        return false;
    }
    // With no outer transaction this release is the commit and can itself fail, hence its result
    // is the method's result.
    return execute(QStringLiteral("release createtable"), error);
}

QString wordIndexName(const QString& table)
{
    // "ref" gives "ref (ordre des mots)". The spaces and parentheses mean that the name must be
    // quoted in SQL.
    return table + QStringLiteral(" (ordre des mots)");
}

bool validateDatabaseFile(const QString& path, QString* error)
{
    // AsItIs keeps a file that is merely being checked from being switched to WAL. On failure
    // openConnection has already filled the error.
    QSqlDatabase db = Database::openConnection(path, error, Database::Access::AsItIs);
    if (!db.isOpen())
        return false;
    sqlite3* h = jet::nativeHandle(db);
    sqlite3_stmt* stmt = nullptr;
    bool hasRef = false;
    QString reason;
    int rc = sqlite3_prepare_v2(
        h, "select 1 from sqlite_schema where type = 'table' and name = 'ref' collate nocase", -1,
        &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        hasRef = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            reason = databaseReason(h, rc);
    } else {
        reason = databaseReason(h, rc);
    }
    // Finalized before the connection closes, since a pending statement would hold it open; after
    // a failed prepare stmt is null and this does nothing.
    sqlite3_finalize(stmt);
    // An engine error takes precedence: the table is reported as absent only when the query itself
    // ran properly.
    if (reason.isEmpty() && !hasRef)
        reason = QStringLiteral("la table « ref » est absente");
    Database::closeConnection(db);
    if (!reason.isEmpty()) {
        setError(error, cannotOpen(path, reason));
        return false;
    }
    return true;
}

QString sourceWithRowid(const QString& sql)
{
    static const QRegularExpression selectAll(QStringLiteral(R"(^\s*select\s+\*\s+from\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = selectAll.match(sql);
    if (!m.hasMatch())
        return sql;
    // "select * from ref order by mot" becomes "select rowid, * from ref order by mot": the
    // matched head is replaced and the rest kept as written. "select mot from ref" does not match
    // and is returned unchanged.
    return QStringLiteral("select rowid, * from") + sql.mid(m.capturedEnd());
}
