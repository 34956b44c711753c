/*
 * Loads the whole code table into memory over a connection opened for this one call. The query is
 * prepared, its columns are located by name and the rows are stepped through; statement and
 * connection are released before the caller gets the list. A failure at any of these stages gives
 * nothing rather than a partial list.
 */
#include "worddb/reftable.h"

#include "worddb/database.h"
#include "worddb/jet.h"

#include <sqlite3.h>

namespace {

QString columnText(sqlite3_stmt* stmt, int column)
{
    // A column the table lacks has index -1 and reads as empty text, as an SQL NULL does.
    if (column < 0)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

} // namespace

std::optional<QList<CodeRow>> readRefRows(const QString& databaseFile, QString* error)
{
    QSqlDatabase db = Database::openConnection(databaseFile, error, Database::Access::AsItIs);
    if (!db.isOpen())
        return std::nullopt;
    // Placed after the open check, this closes the connection on each later return, once the
    // statement is finalized.
    struct Closer
    {
        QSqlDatabase& db;
        ~Closer() { Database::closeConnection(db); }
    } closer{db};
    sqlite3* h = jet::nativeHandle(db);
    // jet::withExactTieBreak of "select * from ref order by car", written out:
    // the pattern it matches with costs a render more than the whole query.
    const QByteArray sql = "select * from ref order by car, car COLLATE BINARY";
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves stmt null, so this path has nothing to finalize.
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("Lecture de la table « ref » impossible dans « %1 » : %2")
                         .arg(databaseFile, QString::fromUtf8(sqlite3_errmsg(h)));
        return std::nullopt;
    }
    int car = -1, cw = -1, wav = -1;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const QByteArray name = QByteArray(sqlite3_column_name(stmt, i)).toLower();
        if (name == "car")
            car = i;
        else if (name == "cw")
            cw = i;
        else if (name == "wav")
            wav = i;
    }
    QList<CodeRow> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows.append({columnText(stmt, car), columnText(stmt, cw), columnText(stmt, wav)});
    // Any code but SQLITE_DONE means the reading stopped early, so the rows gathered so far are
    // dropped.
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QStringLiteral("Lecture de la table « ref » impossible dans « %1 » : %2")
                         .arg(databaseFile, QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    sqlite3_finalize(stmt);
    return rows;
}
