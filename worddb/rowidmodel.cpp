/*
 * Shows the rows of one table as an editable grid and writes the edits back by rowid. select()
 * loads the rows; setData(), insertRows() and removeRows() then change them in memory and leave
 * marks: a changed flag per cell, a negative rowid for a row not yet stored, a list of deleted
 * rowids. submitAll() turns these marks into SQL inside one savepoint, while revertAll() goes back
 * to the copy taken at the last load or successful submit. setDatabase() has to succeed before
 * select() can work.
 */
#include "worddb/rowidmodel.h"

#include "worddb/database.h"
#include "worddb/jet.h"
#include "worddb/sqlquote.h"

#include <sqlite3.h>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString engineText(sqlite3* handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

// NULL becomes an invalid QVariant, distinct from empty text; other values, numbers included, are
// read as text.
QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// Everything but null is bound as text, even a rowid: SQLite turns "42" into a number when
// comparing it with the integer rowid.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = value.toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone before
    // the statement runs.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs one write; the statement is finalized.
bool runOnce(sqlite3* h, const QString& sql, const QList<QVariant>& binds, qint64* rowid,
             QString* error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        setError(error, engineText(h));
        return false;
    }
    // SQL parameters count from 1, the list from 0.
    for (int i = 0; i < binds.size(); ++i)
        bindValue(stmt, i + 1, binds[i]);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        setError(error, engineText(h));
        return false;
    }
    if (rowid)
        *rowid = sqlite3_last_insert_rowid(h);
    return true;
}

} // namespace

RowidModel::RowidModel(QObject* parent) : QAbstractTableModel(parent)
{
}

RowidModel::~RowidModel()
{
    Database::closeConnection(db_);
}

bool RowidModel::setDatabase(const QString& path, QString* error)
{
    // The new connection is opened before the old one is closed, so a failed open leaves the model
    // on its present database.
    QSqlDatabase db = Database::openConnection(path, error);
    if (!db.isOpen())
        return false;
    Database::closeConnection(db_);
    db_ = db;
    handle_ = jet::nativeHandle(db_);
    return true;
}

bool RowidModel::select(QString* error)
{
    if (!handle_) {
        setError(error, QStringLiteral("base de données fermée"));
        return false;
    }
    const QString sql = sourceWithRowid(jet::withExactTieBreak(source_));
    // An unchanged text means that no rowid was added, and without one an edit could not be led
    // back to its row.
    if (sql == jet::withExactTieBreak(source_)) {
        setError(error, QStringLiteral("la grille ne montre qu'une table entière"));
        return false;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &stmt, &tail) !=
        SQLITE_OK) {
        setError(error, engineText(handle_));
        return false;
    }
    // stmt is null when the text holds no statement. tail points just past the first statement, so
    // anything but blanks there is refused.
    if (!stmt || !sqlite3_stmt_readonly(stmt) || (tail && !QByteArray(tail).trimmed().isEmpty())) {
        sqlite3_finalize(stmt);
        setError(error, QStringLiteral("une seule requête de lecture est permise"));
        return false;
    }
    const char* table = sqlite3_column_table_name(stmt, 0);
    if (!table) {
        sqlite3_finalize(stmt);
        setError(error, QStringLiteral("ces lignes ne viennent pas d'une table"));
        return false;
    }
    const QString tableName = QString::fromUtf8(table);
    QStringList columns, origins;
    const int n = sqlite3_column_count(stmt);
    // Column 0 is the added rowid and stays out of the grid: result column c becomes model column
    // c - 1. A computed column, or one from another table than the rowid's, gets an empty origin,
    // which makes flags() refuse edits.
    for (int c = 1; c < n; ++c) {
        columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char* t = sqlite3_column_table_name(stmt, c);
        const char* o = sqlite3_column_origin_name(stmt, c);
        origins << ((t && o && QString::fromUtf8(t) == tableName) ? QString::fromUtf8(o)
                                                                  : QString());
    }
    QList<Row> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row r;
        r.rowid = sqlite3_column_int64(stmt, 0);
        for (int c = 1; c < n; ++c) {
            r.values << columnValue(stmt, c);
            r.changed << false;
        }
        rows << r;
    }
    if (rc != SQLITE_DONE) {
        setError(error, engineText(handle_));
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);

    // The members change only after the last row was read, so a failure above leaves the grid and
    // its pending edits as they were.
    beginResetModel();
    table_ = tableName;
    columns_ = columns;
    origins_ = origins;
    rows_ = rows;
    original_ = rows;
    deleted_.clear();
    endResetModel();
    return true;
}

int RowidModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RowidModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RowidModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return rows_[index.row()].values[index.column()];
}

bool RowidModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Row& r = rows_[index.row()];
    r.values[index.column()] = value.isNull() ? QVariant() : QVariant(value.toString());
    // The mark is set even when the new value equals the old one, so submitAll() still writes the
    // cell.
    r.changed[index.column()] = true;
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags RowidModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!origins_[index.column()].isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RowidModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? QVariant(columns_[section]) : QVariant();
    return section + 1;
}

bool RowidModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal the row count, which appends. Without columns, as before the first select(),
    // nothing can be inserted.
    if (parent.isValid() || row < 0 || row > rows_.size() || count < 1 || columns_.isEmpty())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Row r;
        for (int c = 0; c < columns_.size(); ++c) {
            r.values << QVariant();
            r.changed << false;
        }
        rows_.insert(row + i, r);
    }
    endInsertRows();
    return true;
}

bool RowidModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows_.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // The rows below move up after each take, so the same index serves count times. A row with
        // a negative rowid simply vanishes; the others wait in deleted_ for submitAll().
        const Row r = rows_.takeAt(row);
        if (r.rowid >= 0)
            deleted_ << r.rowid;
    }
    endRemoveRows();
    return true;
}

int RowidModel::columnOf(const QString& name) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

qint64 RowidModel::rowid(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].rowid : -1;
}

bool RowidModel::isDirty() const
{
    if (!deleted_.isEmpty())
        return true;
    // An inserted row counts as unsaved even when all its cells are still null.
    for (const Row& r : rows_)
        if (r.rowid < 0 || r.changed.contains(true))
            return true;
    return false;
}

bool RowidModel::submitAll(QString* error)
{
    if (!handle_) {
        setError(error, QStringLiteral("base de données fermée"));
        return false;
    }
    if (!isDirty())
        return true;
    const QString table = quoteIdentifier(table_);
    // A savepoint also works inside a transaction that is already open; with none open, releasing
    // it commits.
    if (!runOnce(handle_, QStringLiteral("savepoint grille"), {}, nullptr, error))
        return false;
    // Rolling back to a savepoint leaves it open, so it must be released too. Both calls pass no
    // error pointer, which keeps the message of the statement that failed.
    auto undo = [&]() {
        runOnce(handle_, QStringLiteral("rollback to grille"), {}, nullptr, nullptr);
        runOnce(handle_, QStringLiteral("release grille"), {}, nullptr, nullptr);
        return false;
    };
    // Deletes go first, so that a value freed by a removed row can be used again under a unique
    // index.
    for (qint64 id : deleted_)
        if (!runOnce(handle_, QStringLiteral("delete from %1 where rowid = ?").arg(table),
                     {QVariant(id)}, nullptr, error))
            return undo();
    // New rowids are kept aside until the release succeeds; after a failure the rows still have
    // their negative ids, and the next submit inserts them again.
    QList<qint64> newIds(rows_.size(), -1);
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        QStringList cols;
        QList<QVariant> binds;
        // A new row lists its non-null cells and those set on purpose; an untouched cell is left
        // out, so the table's default applies. Such values and marks come from setData(), which
        // refuses columns without an origin, so origins_[c] is not empty here.
        for (int c = 0; c < columns_.size(); ++c)
            if ((r.rowid < 0 && !r.values[c].isNull()) || r.changed[c]) {
                cols << quoteIdentifier(origins_[c]);
                binds << r.values[c];
            }
        if (r.rowid >= 0) {
            if (cols.isEmpty())
                continue;
            QStringList sets;
            for (const QString& c : cols)
                sets << c + QStringLiteral(" = ?");
            // The rowid is bound last to match its place: two changed cells give "set a = ?, b = ?
            // where rowid = ?", with the rowid as third parameter.
            binds << QVariant(r.rowid);
            if (!runOnce(handle_,
                         QStringLiteral("update %1 set %2 where rowid = ?")
                             .arg(table, sets.join(QStringLiteral(", "))),
                         binds, nullptr, error))
                return undo();
        } else {
            // SQL accepts no empty column list, hence the `default values` form for a row without
            // any cell to write.
            const QString sql = cols.isEmpty()
                                    ? QStringLiteral("insert into %1 default values").arg(table)
                                    : QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(table, cols.join(QStringLiteral(", ")),
                                               QStringList(cols.size(), QStringLiteral("?"))
                                                   .join(QStringLiteral(", ")));
            if (!runOnce(handle_, sql, binds, &newIds[i], error))
                return undo();
        }
    }
    // The release can fail as well when it is what commits, so the marks are cleared only after
    // it.
    if (!runOnce(handle_, QStringLiteral("release grille"), {}, nullptr, error))
        return undo();
    for (int i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        if (r.rowid < 0)
            r.rowid = newIds[i];
        r.changed.fill(false);
    }
    deleted_.clear();
    original_ = rows_;
    return true;
}

void RowidModel::revertAll()
{
    beginResetModel();
    // This brings removed rows back and drops inserted ones along with the cell edits; the
    // database is not read again.
    rows_ = original_;
    deleted_.clear();
    endResetModel();
}
