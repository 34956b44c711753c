#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// One table definition as the database lists it.
struct TableDef
{
    QString name;
    // 0 for an ordinary table; the engine's own tables, views and virtual
    // tables carry one of the other values below.
    quint32 attribute = 0;

    static constexpr quint32 kSystem = 0x80000002u;
    static constexpr quint32 kView = 0x00000001u;
    static constexpr quint32 kVirtual = 0x40000000u;
};

// A handle on the word database file. Each handle has its own connection,
// with the Jet comparison and pattern rules installed.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file; a missing file is never created.
    bool open(const QString& path, QString* error);
    bool isOpen() const;
    QString path() const { return path_; }
    // Ends the connection; safe to call twice.
    void close();

    // Every table definition, in the order the database lists them (creation
    // order). Empty with *error set on failure.
    QList<TableDef> tableDefs(QString* error = nullptr) const;
    // Deletes a table by name.
    bool dropTable(const QString& name, QString* error);
    // Runs one statement; a text holding a second statement is refused.
    bool execute(const QString& sql, QString* error);
    // Creates a word table: the single column `mot`, compared without case,
    // with an index that gives the view's whole order (`mot`, then its exact
    // spelling) with no sort.
    bool createWordTable(const QString& name, QString* error);

    QSqlDatabase connection() const { return db_; }
    sqlite3* handle() const;
    // True when the file could only be opened for reading (a read-only
    // folder or medium): the word tools then change nothing.
    bool isReadOnly() const { return isReadOnly(handle()); }
    static bool isReadOnly(sqlite3* handle);

    // Opens `path` as above on a fresh, uniquely named connection (shared with
    // the bound view and the grid model). On failure the connection is
    // already removed and the French reason is in *error.
    // ReadWrite tunes the connection for writing (WAL journal); AsItIs leaves
    // the file exactly as it is, for reading it. A file that cannot be
    // written, or whose folder cannot be (a WAL journal needs its side
    // files), is opened read-only either way.
    enum class Access
    {
        ReadWrite,
        AsItIs
    };
    static QSqlDatabase openConnection(const QString& path, QString* error,
                                       Access access = Access::ReadWrite);
    static void closeConnection(QSqlDatabase& db);

private:
    QSqlDatabase db_;
    QString path_;
};

// The French reason of an engine error, for the common causes (busy or locked,
// read-only, not a database, damaged, cannot open, disk full...); the engine's
// own English text goes to standard error only. Other errors (a mistake in a
// query) keep the engine's text, which names what is wrong.
QString databaseReason(sqlite3* handle, int code);
QString databaseReason(int code, const QString& engineText);

// What the word tools say when the table cannot be changed.
QString unchangeableTableText();

// Checks a database file before start-up uses it: it exists, is an SQLite
// database and holds table `ref`. The French reason names the file.
bool validateDatabaseFile(const QString& path, QString* error);

// A record source "select * from ..." with the rowid of each row read first,
// so that rows can be changed by rowid; any other text is returned as it is.
QString sourceWithRowid(const QString& sql);

// Name of the index that orders a word table by `mot`.
QString wordIndexName(const QString& table);
