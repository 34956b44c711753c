#include "worddb/boundview.h"

#include "worddb/database.h"
#include "worddb/jet.h"
#include "worddb/sqlquote.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// A user's filter may read, nothing else.
struct ReadOnlyGuard
{
    QElapsedTimer clock;
    qint64 limitMs = 0;
    bool denied = false;
    bool timedOut = false;
};

int readOnlyAuthorizer(void* data, int action, const char* arg1, const char* arg2, const char*,
                       const char*)
{
    auto* guard = static_cast<ReadOnlyGuard*>(data);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION: {
        // Functions that reach outside the database stay out of filters.
        const char* name = arg2 ? arg2 : arg1;
        static const char* const refused[] = {"load_extension", "readfile", "writefile", "edit",
                                              "fts3_tokenizer"};
        for (const char* r : refused)
            if (name && sqlite3_stricmp(name, r) == 0) {
                guard->denied = true;
                return SQLITE_DENY;
            }
        return SQLITE_OK;
    }
    default:
        guard->denied = true;
        return SQLITE_DENY;
    }
}

int progressLimit(void* data)
{
    auto* guard = static_cast<ReadOnlyGuard*>(data);
    if (guard->clock.elapsed() > guard->limitMs) {
        guard->timedOut = true;
        return 1;
    }
    return 0;
}

// A filter runs at most this long before it is abandoned.
constexpr qint64 kFilterTimeLimitMs = 10000;

} // namespace

// The rows held: their text in one buffer, and which rows are still alive,
// counted by a Fenwick tree so that a position finds its row in log time.
struct BoundView::Rows
{
    static constexpr quint32 kNull = 0xFFFFFFFFu;
    struct Cell
    {
        quint32 start;
        quint32 len;
    };

    int ncols = 0;
    std::string text;
    std::vector<Cell> cells;
    std::vector<qint64> rowids;
    std::vector<quint8> alive;
    std::vector<int> tree; // 1-based
    int live = 0;

    int stored() const { return int(alive.size()); }

    void reserve(std::size_t rows)
    {
        cells.reserve(rows * ncols);
        rowids.reserve(rows);
        alive.reserve(rows);
    }

    Cell store(const char* p, int bytes)
    {
        if (!p)
            return {0, kNull};
        const Cell c{quint32(text.size()), quint32(bytes)};
        text.append(p, std::size_t(bytes));
        return c;
    }

    // Appends a row read from stmt, columns from `first` on.
    void appendFrom(sqlite3_stmt* stmt, int first, qint64 rowid)
    {
        for (int c = 0; c < ncols; ++c) {
            const int col = first + c;
            // Only SQL NULL gives no text at all.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            cells.push_back(p ? store(p, sqlite3_column_bytes(stmt, col)) : Cell{0, kNull});
        }
        rowids.push_back(rowid);
        alive.push_back(1);
        ++live;
    }

    void buildTree()
    {
        const int n = stored();
        tree.assign(std::size_t(n) + 1, 0);
        for (int i = 1; i <= n; ++i) {
            tree[i] += alive[i - 1];
            const int j = i + (i & -i);
            if (j <= n)
                tree[j] += tree[i];
        }
    }

    int prefix(int i) const // live rows among the first i stored
    {
        int s = 0;
        for (; i > 0; i -= i & -i)
            s += tree[i];
        return s;
    }

    // Keeps the tree right after appendFrom() on a built tree.
    void treeAppend()
    {
        const int i = stored();
        tree.push_back(alive[i - 1] + prefix(i - 1) - prefix(i - (i & -i)));
    }

    void kill(int index)
    {
        if (!alive[index])
            return;
        alive[index] = 0;
        --live;
        for (int i = index + 1; i < int(tree.size()); i += i & -i)
            tree[i] -= 1;
    }

    // Stored index of the live row at position k (0-based).
    int select(int k) const
    {
        const int n = stored();
        int pos = 0;
        int rem = k + 1;
        int step = 1;
        while (step * 2 <= n)
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step <= n && tree[pos + step] < rem) {
                pos += step;
                rem -= tree[pos];
            }
        }
        return pos;
    }

    bool equalNoCase(int a, int b, int column) const
    {
        const Cell& ca = cells[std::size_t(a) * ncols + column];
        const Cell& cb = cells[std::size_t(b) * ncols + column];
        if (ca.len == kNull || cb.len == kNull)
            return ca.len == cb.len;
        return jet::equalNoCaseUtf8(text.data() + ca.start, int(ca.len), text.data() + cb.start,
                                    int(cb.len));
    }

    int compareExact(int a, int b, int column) const
    {
        const Cell& ca = cells[std::size_t(a) * ncols + column];
        const Cell& cb = cells[std::size_t(b) * ncols + column];
        if (ca.len == kNull || cb.len == kNull)
            return ca.len == cb.len ? 0 : (ca.len == kNull ? -1 : 1);
        const int r =
            std::memcmp(text.data() + ca.start, text.data() + cb.start, std::min(ca.len, cb.len));
        if (r != 0)
            return r;
        return ca.len < cb.len ? -1 : (ca.len > cb.len ? 1 : 0);
    }

    // Rows come ordered by `column` without regard to letter case; within each
    // run of equal words, order them by exact spelling so that identical
    // words are neighbours.
    void exactTieBreak(int column, bool descending)
    {
        const int n = stored();
        int start = 0;
        for (int i = 1; i <= n; ++i) {
            if (i < n && equalNoCase(i - 1, i, column))
                continue;
            if (i - start > 1)
                sortRun(start, i, column, descending);
            start = i;
        }
    }

    void sortRun(int begin, int end, int column, bool descending)
    {
        auto before = [&](int a, int b) {
            const int r = compareExact(a, b, column);
            return descending ? r > 0 : r < 0;
        };
        bool sorted = true;
        for (int i = begin + 1; i < end && sorted; ++i)
            sorted = !before(i, i - 1);
        if (sorted)
            return;
        std::vector<int> order;
        for (int i = begin; i < end; ++i)
            order.push_back(i);
        std::stable_sort(order.begin(), order.end(), before);
        std::vector<Cell> runCells;
        std::vector<qint64> runIds;
        for (int i : order) {
            for (int c = 0; c < ncols; ++c)
                runCells.push_back(cells[std::size_t(i) * ncols + c]);
            runIds.push_back(rowids[i]);
        }
        std::copy(runCells.begin(), runCells.end(), cells.begin() + std::size_t(begin) * ncols);
        std::copy(runIds.begin(), runIds.end(), rowids.begin() + begin);
    }

    QString cell(int index, int column) const
    {
        const Cell& c = cells[std::size_t(index) * ncols + column];
        if (c.len == kNull)
            return {};
        return QString::fromUtf8(text.data() + c.start, c.len);
    }

    void setCell(int index, int column, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        cells[std::size_t(index) * ncols + column] =
            value.isNull() ? Cell{0, kNull} : store(utf8.constData(), int(utf8.size()));
    }
};

// Statements kept prepared between calls, for the loops that add or delete
// many rows one by one.
struct BoundView::Statements
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* reread = nullptr;
    std::map<int, sqlite3_stmt*> update;

    ~Statements()
    {
        sqlite3_finalize(insert);
        sqlite3_finalize(remove);
        sqlite3_finalize(reread);
        for (auto& u : update)
            sqlite3_finalize(u.second);
    }
};

BoundView::BoundView(const QString& caption, QObject* parent)
    : QObject(parent), caption_(caption), rows_(std::make_unique<Rows>())
{
}

BoundView::~BoundView()
{
    stmts_.reset();
    closeConnection();
}

void BoundView::setDatabase(const QString& path)
{
    path_ = path;
}

void BoundView::setRecordSource(const QString& sql, SourceTrust trust)
{
    source_ = sql;
    trust_ = trust;
}

bool BoundView::ensureConnection(QString* error)
{
    if (handle_ && openPath_ == path_)
        return true;
    // The new connection is opened first, so a failure keeps the old one.
    QSqlDatabase db = Database::openConnection(path_, error);
    if (!db.isOpen())
        return false;
    stmts_.reset();
    closeConnection();
    stampValid_ = false;
    db_ = db;
    handle_ = jet::nativeHandle(db_);
    openPath_ = path_;
    return true;
}

void BoundView::closeConnection()
{
    Database::closeConnection(db_);
    handle_ = nullptr;
    openPath_.clear();
}

bool BoundView::readStamp(Stamp* stamp) const
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle_, "pragma data_version", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool ok = sqlite3_step(stmt) == SQLITE_ROW;
    if (ok)
        stamp->dataVersion = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    stamp->changes = sqlite3_total_changes64(handle_);
    return ok;
}

bool BoundView::refresh(QString* error)
{
    const QString source = source_;
    const SourceTrust trust = trust_;
    auto fail = [&](const QString& text) {
        source_ = activeSource_;
        trust_ = activeTrust_;
        setError(error, text);
        return false;
    };

    auto rows = std::make_unique<Rows>();
    QStringList columns, origins;
    QString baseTable;
    Stamp newStamp;
    bool newStampValid = false;

    if (!source.trimmed().isEmpty()) {
        QString openError;
        if (!ensureConnection(&openError))
            return fail(openError);

        // The rows' rowids are read with them, so that they can be changed.
        // Nothing changed since the same query last ran: its rows are those held.
        Stamp stamp;
        const bool stamped = readStamp(&stamp);
        if (stamped && stampValid_ && stamp == stamp_ && source == activeSource_ &&
            trust == activeTrust_) {
            leaveCurrent();
            rank_ = 0;
            onDeleted_ = false;
            deletedValues_.clear();
            Q_EMIT currentChanged();
            return true;
        }
        stampValid_ = false;
        newStamp = stamp;
        newStampValid = stamped;

        const QString ordered = source;
        const QString withRowid = sourceWithRowid(ordered);

        ReadOnlyGuard guard;
        const bool readOnly = trust == UserFilter;
        if (readOnly) {
            guard.limitMs = kFilterTimeLimitMs;
            guard.clock.start();
            sqlite3_set_authorizer(handle_, readOnlyAuthorizer, &guard);
            sqlite3_progress_handler(handle_, 10000, progressLimit, &guard);
        }
        struct Unguard
        {
            sqlite3* h;
            bool on;
            ~Unguard()
            {
                if (on) {
                    sqlite3_set_authorizer(h, nullptr, nullptr);
                    sqlite3_progress_handler(h, 0, nullptr, nullptr);
                }
            }
        } unguard{handle_, readOnly};

        auto prepare = [&](const QString& sql, QString* why) -> sqlite3_stmt* {
            const QByteArray utf8 = sql.toUtf8();
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &stmt, &tail) !=
                SQLITE_OK) {
                *why = engineText(handle_);
                return nullptr;
            }
            if (!stmt) {
                *why = QStringLiteral("requête vide");
                return nullptr;
            }
            if (tail && !QByteArray(tail).trimmed().isEmpty()) {
                sqlite3_finalize(stmt);
                *why = QStringLiteral("une seule instruction est permise");
                return nullptr;
            }
            if ((readOnly && !sqlite3_stmt_readonly(stmt)) || sqlite3_column_count(stmt) == 0) {
                sqlite3_finalize(stmt);
                *why = QStringLiteral("la requête doit lire des lignes sans rien modifier");
                return nullptr;
            }
            return stmt;
        };

        QString why;
        bool hasRowid = withRowid != ordered;
        sqlite3_stmt* stmt = prepare(withRowid, &why);
        if (!stmt && hasRowid && !guard.denied) {
            // A view or a join has no single rowid: its rows are read only.
            hasRowid = false;
            QString second;
            stmt = prepare(ordered, &second);
            if (!stmt)
                why = second;
        }
        if (!stmt) {
            if (guard.denied)
                why = QStringLiteral("une condition ne peut que lire les mots (%1)").arg(why);
            return fail(why);
        }

        const int first = hasRowid ? 1 : 0;
        rows->ncols = sqlite3_column_count(stmt) - first;
        // The last refresh is a fair guess of the size of the next one.
        if (rows->ncols == rows_->ncols) {
            rows->reserve(std::size_t(rows_->stored()));
            rows->text.reserve(rows_->text.size());
        }
        for (int c = 0; c < rows->ncols; ++c)
            columns << QString::fromUtf8(sqlite3_column_name(stmt, first + c));
        if (hasRowid) {
            const char* table = sqlite3_column_table_name(stmt, 0);
            baseTable = table ? QString::fromUtf8(table) : QString();
        }
        for (int c = 0; c < rows->ncols; ++c) {
            const char* table = sqlite3_column_table_name(stmt, first + c);
            const char* origin = sqlite3_column_origin_name(stmt, first + c);
            const bool own =
                table && origin && !baseTable.isEmpty() && QString::fromUtf8(table) == baseTable;
            origins << (own ? QString::fromUtf8(origin) : QString());
        }

        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows->appendFrom(stmt, first, hasRowid ? sqlite3_column_int64(stmt, 0) : 0);
        if (rc != SQLITE_DONE) {
            why = guard.timedOut ? QStringLiteral("requête abandonnée : trop longue")
                                 : engineText(handle_);
            sqlite3_finalize(stmt);
            return fail(why);
        }
        sqlite3_finalize(stmt);

        if (const auto key = jet::finalOrderKey(source)) {
            int keyColumn = columns.indexOf(key->column, 0);
            for (int c = 0; keyColumn < 0 && c < columns.size(); ++c)
                if (columns[c].compare(key->column, Qt::CaseInsensitive) == 0 ||
                    origins[c].compare(key->column, Qt::CaseInsensitive) == 0)
                    keyColumn = c;
            if (keyColumn >= 0)
                rows->exactTieBreak(keyColumn, key->descending);
        }
    }

    rows->buildTree();
    leaveCurrent();
    stmts_.reset();
    rows_ = std::move(rows);
    columns_ = columns;
    originColumns_ = origins;
    baseTable_ = baseTable;
    activeSource_ = source;
    activeTrust_ = trust;
    stamp_ = newStamp;
    stampValid_ = newStampValid;
    rank_ = 0;
    onDeleted_ = false;
    deletedValues_.clear();
    Q_EMIT currentChanged();
    return true;
}

int BoundView::recordCount() const
{
    return rows_->live;
}

bool BoundView::hasCurrent() const
{
    return !onDeleted_ && rank_ < rows_->live;
}

void BoundView::leaveCurrent()
{
    if (hasCurrent())
        Q_EMIT validate(rank_);
}

int BoundView::absolutePosition() const
{
    return hasCurrent() ? rank_ : -1;
}

bool BoundView::setAbsolutePosition(int position)
{
    if (position < 0 || position >= rows_->live)
        return false;
    leaveCurrent();
    rank_ = position;
    onDeleted_ = false;
    Q_EMIT currentChanged();
    return true;
}

bool BoundView::moveFirst()
{
    leaveCurrent();
    rank_ = 0;
    onDeleted_ = false;
    Q_EMIT currentChanged();
    return rows_->live > 0;
}

bool BoundView::moveNext()
{
    if (onDeleted_) {
        // The row after the deleted one now has its position.
        onDeleted_ = false;
    } else {
        if (rank_ >= rows_->live)
            return false;
        leaveCurrent();
        ++rank_;
    }
    Q_EMIT currentChanged();
    return rank_ < rows_->live;
}

bool BoundView::eof() const
{
    return !onDeleted_ && rank_ >= rows_->live;
}

int BoundView::columnIndex(const QString& column) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString BoundView::value(int column) const
{
    if (onDeleted_)
        return column >= 0 && column < deletedValues_.size() ? deletedValues_[column] : QString();
    if (!hasCurrent() || column < 0 || column >= rows_->ncols)
        return {};
    return rows_->cell(rows_->select(rank_), column);
}

QString BoundView::value(const QString& column) const
{
    return value(columnIndex(column));
}

bool BoundView::needTable(QString* error) const
{
    if (!handle_ || baseTable_.isEmpty()) {
        setError(error, QStringLiteral("ces lignes ne peuvent pas être modifiées"));
        return false;
    }
    return true;
}

bool BoundView::runWrite(void* statement, QString* error)
{
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) {
        setError(error, engineText(handle_));
        return false;
    }
    return true;
}

namespace {

sqlite3_stmt* preparePersistent(sqlite3* h, const QString& sql, QString* error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(h, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        setError(error, engineText(h));
        return nullptr;
    }
    return stmt;
}

void bindText(sqlite3_stmt* stmt, int index, const QString& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

bool BoundView::deleteCurrent(QString* error)
{
    if (!hasCurrent()) {
        setError(error, QStringLiteral("aucune ligne courante"));
        return false;
    }
    if (!needTable(error))
        return false;
    if (!stmts_)
        stmts_ = std::make_unique<Statements>();
    if (!stmts_->remove) {
        stmts_->remove = preparePersistent(
            handle_,
            QStringLiteral("delete from %1 where rowid = ?").arg(quoteIdentifier(baseTable_)),
            error);
        if (!stmts_->remove)
            return false;
    }
    leaveCurrent();
    const int index = rows_->select(rank_);
    sqlite3_bind_int64(stmts_->remove, 1, rows_->rowids[index]);
    if (!runWrite(stmts_->remove, error))
        return false;
    deletedValues_.clear();
    for (int c = 0; c < rows_->ncols; ++c)
        deletedValues_ << rows_->cell(index, c);
    rows_->kill(index);
    onDeleted_ = true;
    return true;
}

bool BoundView::addNew(const QString& mot, QString* error)
{
    if (!needTable(error))
        return false;
    const int motColumn = columnIndex(QStringLiteral("mot"));
    if (motColumn < 0 || originColumns_[motColumn].isEmpty()) {
        setError(error, QStringLiteral("ces lignes n'ont pas de colonne « mot »"));
        return false;
    }
    if (!stmts_)
        stmts_ = std::make_unique<Statements>();
    if (!stmts_->insert) {
        stmts_->insert = preparePersistent(
            handle_,
            QStringLiteral("insert into %1 (%2) values (?)")
                .arg(quoteIdentifier(baseTable_), quoteIdentifier(originColumns_[motColumn])),
            error);
        if (!stmts_->insert)
            return false;
    }
    if (!stmts_->reread) {
        QStringList cols;
        for (const QString& o : originColumns_)
            cols << (o.isEmpty() ? QStringLiteral("null") : quoteIdentifier(o));
        stmts_->reread = preparePersistent(
            handle_,
            QStringLiteral("select %1 from %2 where rowid = ?")
                .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(baseTable_)),
            error);
        if (!stmts_->reread)
            return false;
    }
    leaveCurrent();
    bindText(stmts_->insert, 1, mot.isNull() ? QStringLiteral("") : mot);
    if (!runWrite(stmts_->insert, error))
        return false;
    const qint64 rowid = sqlite3_last_insert_rowid(handle_);
    // The row as the table now holds it, defaults included.
    sqlite3_bind_int64(stmts_->reread, 1, rowid);
    if (sqlite3_step(stmts_->reread) == SQLITE_ROW) {
        rows_->appendFrom(stmts_->reread, 0, rowid);
    } else {
        for (int c = 0; c < rows_->ncols; ++c)
            rows_->cells.push_back({0, Rows::kNull});
        rows_->rowids.push_back(rowid);
        rows_->alive.push_back(1);
        ++rows_->live;
        rows_->setCell(rows_->stored() - 1, motColumn, mot);
    }
    sqlite3_reset(stmts_->reread);
    rows_->treeAppend();
    return true;
}

bool BoundView::setValue(const QString& column, const QString& value, QString* error)
{
    if (!hasCurrent()) {
        setError(error, QStringLiteral("aucune ligne courante"));
        return false;
    }
    if (!needTable(error))
        return false;
    const int c = columnIndex(column);
    if (c < 0 || originColumns_[c].isEmpty()) {
        setError(error, QStringLiteral("colonne « %1 » introuvable").arg(column));
        return false;
    }
    if (!stmts_)
        stmts_ = std::make_unique<Statements>();
    sqlite3_stmt*& stmt = stmts_->update[c];
    if (!stmt) {
        stmt = preparePersistent(
            handle_,
            QStringLiteral("update %1 set %2 = ? where rowid = ?")
                .arg(quoteIdentifier(baseTable_), quoteIdentifier(originColumns_[c])),
            error);
        if (!stmt)
            return false;
    }
    leaveCurrent();
    const int index = rows_->select(rank_);
    bindText(stmt, 1, value);
    sqlite3_bind_int64(stmt, 2, rows_->rowids[index]);
    if (!runWrite(stmt, error))
        return false;
    rows_->setCell(index, c, value);
    Q_EMIT currentChanged();
    return true;
}

bool BoundView::findFirst(const QString& criterion)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)\s*=\s*)"
                       R"(("(?:[^"]|"")*"|'(?:[^']|'')*')\s*$)"));
    const auto m = form.match(criterion);
    if (!m.hasMatch())
        return false;
    QString column = m.captured(1);
    if (column.startsWith(QLatin1Char('[')))
        column = column.mid(1, column.size() - 2);
    QString quoted = m.captured(2);
    const QChar q = quoted[0];
    QString text = quoted.mid(1, quoted.size() - 2);
    text.replace(QString(2, q), QString(q));

    const int c = columnIndex(column);
    if (c < 0)
        return false;
    int rank = 0;
    for (int i = 0; i < rows_->stored(); ++i) {
        if (!rows_->alive[i])
            continue;
        if (jet::compareNoCase(rows_->cell(i, c), text) == 0) {
            leaveCurrent();
            rank_ = rank;
            onDeleted_ = false;
            Q_EMIT currentChanged();
            return true;
        }
        ++rank;
    }
    return false;
}

bool BoundView::beginChanges(QString* error)
{
    if (!ensureConnection(error))
        return false;
    if (sqlite3_exec(handle_, "begin", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(error, engineText(handle_));
        return false;
    }
    return true;
}

bool BoundView::endChanges(QString* error)
{
    if (!handle_ || sqlite3_get_autocommit(handle_))
        return true;
    if (sqlite3_exec(handle_, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(error, engineText(handle_));
        return false;
    }
    return true;
}

void BoundView::close()
{
    leaveCurrent();
    stampValid_ = false;
    stmts_.reset();
    rows_ = std::make_unique<Rows>();
    rows_->buildTree();
    columns_.clear();
    originColumns_.clear();
    baseTable_.clear();
    rank_ = 0;
    onDeleted_ = false;
    deletedValues_.clear();
    closeConnection();
    Q_EMIT currentChanged();
}
