/*
 * Runs a record source against an SQLite database and holds the result as a list of rows with a
 * current position, which callers can move, edit, search and delete from. startFill() prepares the
 * query, fillSlice() steps it in one go or in short turns of the event loop, and endFill() swaps
 * the finished rows in or keeps the old ones on failure. Rows whose columns come straight from one
 * table are held as rowids and read on demand; others are held as text. Methods that read or
 * change rows call settle() first, so that a refresh under way is finished before its rows are
 * used.
 */
#include "worddb/boundview.h"

#include "worddb/database.h"
#include "worddb/jet.h"
#include "worddb/sqlquote.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

void setError(QString* error, const QString& text)
{
    // Callers that do not want the reason pass null.
    if (error)
        *error = text;
}

// A refresh runs at most this long before it is abandoned.
int readTimeLimitMs = 10000;

// The engine checks the clock this often (in virtual machine steps): often
// enough that one costly call per row cannot run long between two checks.
constexpr int kProgressSteps = 1000;

// Longest text or blob a user's filter may make: far above any word, far
// below what would take seconds to build.
constexpr int kFilterLengthLimit = 1000000;

// A slice of refreshLater() reads rows this long before the event loop runs.
constexpr qint64 kSliceMs = 5;
// The slice looks at the clock every so many rows: rarely enough to cost
// nothing, often enough that long words on a slow disk do not hold it.
constexpr int kRowsBetweenClockChecks = 16;

// What watches a refresh while it runs: a user's filter may only read, and no
// refresh may run past the time limit.
struct ReadGuard
{
    // Started once by watch(), so the time spent in the event loop between two slices counts
    // towards the limit.
    QElapsedTimer clock;
    qint64 limitMs = 0;
    // Tells startFill() that the authorizer refused the query, rather than SQLite finding a
    // mistake in it.
    bool denied = false;
    // Lets fillSlice() report the time limit instead of SQLite's plain "interrupted" error.
    bool timedOut = false;
};

// SQLite calls this while it compiles a statement, once for each thing the statement would do. An
// answer of SQLITE_DENY makes the compilation fail, so a refused query never reaches its first
// row.
int readOnlyAuthorizer(void* data, int action, const char* arg1, const char* arg2, const char*,
                       const char*)
{
    auto* guard = static_cast<ReadGuard*>(data);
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
        // The comparison ignores case, as SQLite does for function names: LOAD_EXTENSION is
        // refused like load_extension.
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

// A non-zero answer makes SQLite stop the running statement with an error, which fillSlice() then
// sees as the result of sqlite3_step().
int progressLimit(void* data)
{
    auto* guard = static_cast<ReadGuard*>(data);
    if (guard->clock.elapsed() > guard->limitMs) {
        guard->timedOut = true;
        return 1;
    }
    return 0;
}

// Three significant digits keep the figure short: 10000 ms reads as 10 s, 1500 ms as 1.5 s.
QString tooLong()
{
    return QStringLiteral("lecture abandonnée : la requête dure plus de %1 s")
        .arg(QString::number(readTimeLimitMs / 1000.0, 'g', 3));
}

// Rowids in a compact array: four bytes each while they fit, eight after.
class RowIds
{
public:
    // The narrow form holds 0 to 4294967295. The first id outside that range, negative ones
    // included, moves the ids so far to the wide array, and later ids follow them there, since
    // at() and size() look at only one of the two.
    void push(qint64 id)
    {
        if (!m_wide && id >= 0 && id <= std::numeric_limits<quint32>::max()) {
            m_narrow.push_back(quint32(id));
            return;
        }
        if (!m_wide) {
            m_wideIds.assign(m_narrow.begin(), m_narrow.end());
            m_narrow = {};
            m_wide = true;
        }
        m_wideIds.push_back(id);
    }
    qint64 at(int i) const { return m_wide ? m_wideIds[std::size_t(i)] : m_narrow[std::size_t(i)]; }
    int size() const { return int(m_wide ? m_wideIds.size() : m_narrow.size()); }
    // Reserves in the narrow array only, as a list starts out narrow.
    void reserve(std::size_t n) { m_narrow.reserve(n); }
    void shrink()
    {
        m_narrow.shrink_to_fit();
        m_wideIds.shrink_to_fit();
    }

private:
    bool m_wide = false;
    std::vector<quint32> m_narrow;
    std::vector<qint64> m_wideIds;
};

// For statements that stay in Statements and run many times; the persistent flag tells SQLite so.
// The caller owns the result and gets null on failure, which leaves its slot empty so that the
// next call tries again.
sqlite3_stmt* preparePersistent(sqlite3* h, const QString& sql, QString* error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(h, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, databaseReason(h, rc));
        return nullptr;
    }
    return stmt;
}

// A null text is bound as SQL NULL and an empty one as ''. The UTF-8 copy dies on return, hence
// SQLITE_TRANSIENT, which makes SQLite take its own copy.
void bindText(sqlite3_stmt* stmt, int index, const QString& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The text is asked for before its length: sqlite3_column_text() may convert the value, and
// sqlite3_column_bytes() then gives the length of the converted form.
QString columnText(sqlite3_stmt* stmt, int column)
{
    // Only SQL NULL gives a null text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!p)
        return {};
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, column));
}

} // namespace

// What a refresh read: the columns, and the rows in view order. Rows of a
// table are only their rowids (values are read by rowid when asked); other
// rows keep their text. Which rows are still alive is one bit per row, with a
// Fenwick tree over blocks of 64 rows, so that a position finds its row in log
// time after deletions.
struct BoundView::Rows
{
    // Length that marks an SQL NULL, so that an empty text, of length 0, stays distinct from it.
    static constexpr quint32 kNull = 0xFFFFFFFFu;
    struct Cell
    {
        quint32 start;
        quint32 len;
    };

    // Names as the query gives them, without the leading rowid column.
    QStringList columns;
    QStringList origins; // table column of each view column, empty if none
    QString baseTable;   // table the rows come from, empty if read-only
    QString sql;         // the query that read them, rowid first
    bool keyed = false;  // values read by rowid from baseTable

    // A row keeps its index here for as long as these rows are held. A deletion only clears its
    // bit in alive, so ids and cells never shift.
    RowIds ids;
    std::vector<quint64> alive;
    // Node i counts the live rows of the i & -i blocks that end at block i: node 4 covers blocks 1
    // to 4, node 6 covers 5 and 6, node 7 only itself.
    std::vector<int> tree; // 1-based, one node per block
    int live = 0;

    // The bytes of the cells one after the other. Cells point into it by offset, not by address,
    // so it may grow and move.
    std::string text; // held rows only
    // Row by row, ncols() cells for each stored row, dead ones included: column 2 of row 5 in a
    // view of 4 columns is cell 22.
    std::vector<Cell> cells;

    // The last row read by rowid.
    mutable int cachedIndex = -1;
    // Mutable because reading a value through a const view fills it. It must be dropped when the
    // row at cachedIndex changes or dies.
    mutable QStringList cachedValues;

    int ncols() const { return int(columns.size()); }
    // Counts dead rows too; live counts the others.
    int stored() const { return ids.size(); }
    bool isAlive(int i) const { return (alive[std::size_t(i) / 64] >> (i % 64)) & 1u; }

    // Adds a live row at the end; the tree is built later.
    void push(qint64 rowid)
    {
        // Row 130 is bit 2 of the third word, as 130 = 2 * 64 + 2. A new word is started when the
        // index is a multiple of 64.
        const int i = stored();
        ids.push(rowid);
        if (i % 64 == 0)
            alive.push_back(0);
        alive.back() |= quint64(1) << (i % 64);
        ++live;
    }

    // Skips the rowid column through first, so that cell 0 is the first column of the view.
    void storeHeld(sqlite3_stmt* stmt, int first)
    {
        for (int c = 0; c < ncols(); ++c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first + c));
            cells.push_back(p ? store(p, sqlite3_column_bytes(stmt, first + c)) : Cell{0, kNull});
        }
    }

    // Adds one cell at the end. After append(), it must be called once per column, or later rows
    // would be read from the wrong cells.
    void storeValue(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        cells.push_back(value.isNull() ? Cell{0, kNull} : store(utf8.constData(), int(utf8.size())));
    }

    Cell store(const char* p, int bytes)
    {
        const Cell c{quint32(text.size()), quint32(bytes)};
        text.append(p, std::size_t(bytes));
        return c;
    }

    int blocks() const { return int(alive.size()); }

    // Takes one pass: each node is complete when the loop reaches it, and hands its sum on to the
    // next node that covers it. Node 2, for instance, has received node 1 and then passes both
    // blocks on to node 4.
    void buildTree()
    {
        const int n = blocks();
        tree.assign(std::size_t(n) + 1, 0);
        for (int i = 1; i <= n; ++i) {
            tree[i] += std::popcount(alive[std::size_t(i) - 1]);
            const int j = i + (i & -i);
            if (j <= n)
                tree[j] += tree[i];
        }
    }

    // Taking away the lowest set bit jumps over the blocks just counted: prefix(6) adds node 6
    // (blocks 5 and 6) and node 4 (blocks 1 to 4).
    int prefix(int block) const // live rows in the first `block` blocks
    {
        int s = 0;
        for (; block > 0; block -= block & -block)
            s += tree[block];
        return s;
    }

    // Adding the lowest set bit climbs to the next node that covers the block: a change in block 3
    // goes to nodes 3, 4, 8 and so on.
    void add(int block, int delta) // block is 1-based
    {
        for (; block < int(tree.size()); block += block & -block)
            tree[block] += delta;
    }

    // push() on a built tree.
    void append(qint64 rowid)
    {
        const bool newBlock = stored() % 64 == 0;
        push(rowid);
        if (newBlock) {
            const int b = blocks();
            // A new node must start with the live rows of the older blocks it covers. For b = 4
            // that is prefix(3) - prefix(0), blocks 1 to 3; for b = 3 it is 0. The new row itself
            // is counted by add() below.
            tree.push_back(prefix(b - 1) - prefix(b - (b & -b)));
        }
        add(blocks(), 1);
    }

    // A second call for the same row does nothing, so live and the tree are lowered only once. The
    // row keeps its index and its cells.
    void kill(int index)
    {
        if (!isAlive(index))
            return;
        alive[std::size_t(index) / 64] &= ~(quint64(1) << (index % 64));
        --live;
        add(index / 64 + 1, -1);
        if (cachedIndex == index)
            cachedIndex = -1;
    }

    // Stored index of the live row at position k (0-based).
    int select(int k) const
    {
        // Goes down the tree in halving steps and passes over blocks while they hold fewer than
        // rem rows. With 64, 10 and 64 live rows and k = 70, rem starts at 71; node 2 holds 74,
        // too many, and node 1 holds 64, which leaves rem = 7 in the second block. k must be below
        // live, otherwise no block holds the row.
        const int n = blocks();
        int block = 0;
        int rem = k + 1;
        int step = 1;
        while (step * 2 <= n)
            step *= 2;
        for (; step > 0; step /= 2) {
            if (block + step <= n && tree[block + step] < rem) {
                block += step;
                rem -= tree[block];
            }
        }
        // Each pass clears the lowest set bit, that is one live row. After rem - 1 of them the
        // lowest bit left is the row looked for.
        quint64 bits = alive[std::size_t(block)];
        for (; rem > 1; --rem)
            bits &= bits - 1;
        return block * 64 + std::countr_zero(bits);
    }

    QString cell(int index, int column) const
    {
        const Cell& c = cells[std::size_t(index) * ncols() + column];
        if (c.len == kNull)
            return {};
        return QString::fromUtf8(text.data() + c.start, c.len);
    }

    // The value is stored as a new cell at the end, and that cell then replaces the old one. The
    // new bytes go to the end of text, so no other cell's offset changes.
    void setCell(int index, int column, const QString& value)
    {
        storeValue(value);
        cells[std::size_t(index) * ncols() + column] = cells.back();
        cells.pop_back();
    }
};

// A refresh under way: the statement stepped and the rows read so far.
struct BoundView::Fill
{
    std::unique_ptr<Rows> rows = std::make_unique<Rows>();
    // Null for an empty source, which sets no handlers; the destructor then leaves the connection
    // alone.
    sqlite3* handle = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int first = 0; // 1 when column 0 is the rowid
    // SQLite keeps a pointer to this while the query runs. Fill stays at one heap address when its
    // unique_ptr is moved, so the pointer holds.
    ReadGuard guard;
    bool userFilter = false;
    // The limit belongs to the connection, so the former value is kept here and put back at the
    // end.
    int savedLengthLimit = -1;
    bool announce = false; // filled() is emitted at the end
    QString source;
    SourceTrust trust = Program;
    // Taken before the query runs, so that a change made by another program during the reading
    // shows as a different stamp next time.
    Stamp stamp;
    bool stampValid = false;

    // The handlers are set on the connection, not on the one statement, so other statements run on
    // it are held to them too until the Fill is destroyed. The limit is copied, so
    // setReadTimeLimit() does not move it for a refresh under way.
    void watch()
    {
        guard.limitMs = readTimeLimitMs;
        guard.clock.start();
        sqlite3_progress_handler(handle, kProgressSteps, progressLimit, &guard);
        if (userFilter) {
            sqlite3_set_authorizer(handle, readOnlyAuthorizer, &guard);
            savedLengthLimit = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kFilterLengthLimit);
        }
    }

    // Ends the statement, then gives the connection back as watch() found it. Until then the
    // authorizer of a user's filter would refuse the view's own inserts, updates and deletes.
    ~Fill()
    {
        sqlite3_finalize(stmt);
        if (!handle)
            return;
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        if (userFilter) {
            sqlite3_set_authorizer(handle, nullptr, nullptr);
            sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, savedLengthLimit);
        }
    }
};

// Statements kept prepared between calls, for the loops that read, add or
// delete many rows one by one.
struct BoundView::Statements
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* reread = nullptr;
    // Keyed by view column, as the column name is part of the SQL.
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
    : QObject(parent), m_caption(caption), m_rows(std::make_unique<Rows>())
{
}

// Statements must be finalized before their connection is closed, hence the order.
BoundView::~BoundView()
{
    m_fill.reset();
    m_stmts.reset();
    closeConnection();
}

// The limit is shared by the views of the whole program and takes effect at the next refresh
// started.
void BoundView::setReadTimeLimit(int milliseconds)
{
    readTimeLimitMs = milliseconds;
}

// Only notes the path. The connection follows in ensureConnection(), at the next refresh or
// beginChanges().
void BoundView::setDatabase(const QString& path)
{
    m_path = path;
}

// Takes effect at the next refresh. If that refresh fails, the source goes back to the one whose
// rows are still held.
void BoundView::setRecordSource(const QString& sql, SourceTrust trust)
{
    m_source = sql;
    m_trust = trust;
}

bool BoundView::ensureConnection(QString* error)
{
    if (m_handle && m_openPath == m_path)
        return true;
    // The new connection is opened first, so a failure keeps the old one.
    QSqlDatabase db = Database::openConnection(m_path, error);
    if (!db.isOpen())
        return false;
    // The fill and the prepared statements belong to the old connection and must go before it is
    // closed.
    m_fill.reset();
    m_stmts.reset();
    closeConnection();
    // A data version means something only on the connection that read it, so the old stamp cannot
    // be compared with a new one.
    m_stampValid = false;
    m_db = db;
    m_handle = jet::nativeHandle(m_db);
    m_openPath = m_path;
    return true;
}

void BoundView::closeConnection()
{
    Database::closeConnection(m_db);
    m_handle = nullptr;
    m_openPath.clear();
}

// The two numbers complete each other: data_version moves when another connection commits a
// change, the total of changes when this connection writes. On failure the caller takes the stamp
// as unknown and reads the rows again.
bool BoundView::readStamp(Stamp* stamp) const
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_handle, "pragma data_version", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool ok = sqlite3_step(stmt) == SQLITE_ROW;
    if (ok)
        stamp->dataVersion = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    stamp->changes = sqlite3_total_changes64(m_handle);
    return ok;
}

bool BoundView::refresh(QString* error)
{
    if (!startFill(error))
        return false;
    return finishFilling(error);
}

// When it returns true, the outcome comes through filled(); when it returns false, error holds the
// reason and no signal follows.
bool BoundView::refreshLater(QString* error)
{
    if (!startFill(error))
        return false;
    if (m_fill) {
        m_fill->announce = true;
        scheduleSlice();
    } else {
        // No rows were left to read, but the signal still waits for the event loop, so that it
        // does not reach the caller inside this call.
        QTimer::singleShot(0, this, [this] { Q_EMIT filled(true, QString()); });
    }
    return true;
}

void BoundView::scheduleSlice()
{
    QTimer::singleShot(0, this, [this] {
        // The fill may be gone when the timer fires, if settle() finished it or another refresh
        // replaced it. It is tested again afterwards because fillSlice() also returns true when it
        // has just read the last row.
        if (m_fill && fillSlice(kSliceMs, nullptr) && m_fill)
            scheduleSlice();
    });
}

// One slice without a budget reads to the end. The loop is there because endFill() emits signals,
// and a slot may start another refresh.
bool BoundView::finishFilling(QString* error)
{
    while (m_fill)
        if (!fillSlice(std::numeric_limits<qint64>::max(), error))
            return false;
    return true;
}

void BoundView::settle() const
{
    // A view is never const by nature: reading it first reads the rest of a
    // refresh under way.
    if (m_fill)
        const_cast<BoundView*>(this)->finishFilling(nullptr);
}

// Opens the query; the rows are then read by fillSlice(). A refresh that needs
// no reading (an empty source, nothing changed) ends here with no fill.
bool BoundView::startFill(QString* error)
{
    // An abandoned refresh goes first: its destructor clears the handlers of the connection and
    // would otherwise take away those of the new one.
    m_fill.reset();
    const QString source = m_source;
    const SourceTrust trust = m_trust;
    // On failure the old rows stay, so the source and its trust go back to those that describe
    // them.
    auto fail = [&](const QString& text) {
        m_source = m_activeSource;
        m_trust = m_activeTrust;
        setError(error, text);
        return false;
    };

    auto fill = std::make_unique<Fill>();
    fill->source = source;
    fill->trust = trust;
    // A blank source needs no connection: a fill without columns or rows goes through endFill()
    // like the others and empties the view.
    if (source.trimmed().isEmpty()) {
        m_fill = std::move(fill);
        endFill(true, QString());
        return true;
    }

    QString openError;
    if (!ensureConnection(&openError))
        return fail(openError);

    // Nothing changed since the same query last ran: its rows are those held.
    const bool stamped = readStamp(&fill->stamp);
    // The view's own writes also change the stamp, so after an edit or a deletion the query does
    // run again.
    if (stamped && m_stampValid && fill->stamp == m_stamp && source == m_activeSource &&
        trust == m_activeTrust) {
        // Callers see the same as after a real reading: validate() for the row left, then the
        // first row as current.
        leaveCurrent();
        resetCurrent();
        Q_EMIT currentChanged();
        return true;
    }
    // Stays false until endFill() succeeds, so a failed or abandoned refresh is not taken for an
    // unchanged one next time.
    m_stampValid = false;
    fill->stampValid = stamped;
    fill->handle = m_handle;
    fill->userFilter = trust == UserFilter;
    fill->watch();

    // Accepts exactly one statement that returns columns; for a user's filter it must also be read
    // only. SQLite reports success with a null statement when the text holds nothing but blanks or
    // comments, hence the separate test.
    auto prepare = [&](const QString& sql, QString* why) -> sqlite3_stmt* {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &stmt, &tail);
        if (rc != SQLITE_OK) {
            *why = databaseReason(m_handle, rc);
            return nullptr;
        }
        if (!stmt) {
            *why = QStringLiteral("requête vide");
            return nullptr;
        }
        // tail points just after the first statement: "select 1; " leaves only a blank and passes,
        // "select 1; select 2" is refused.
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            *why = QStringLiteral("une seule instruction est permise");
            return nullptr;
        }
        if ((fill->userFilter && !sqlite3_stmt_readonly(stmt)) ||
            sqlite3_column_count(stmt) == 0) {
            sqlite3_finalize(stmt);
            *why = QStringLiteral("la requête doit lire des lignes sans rien modifier");
            return nullptr;
        }
        return stmt;
    };

    // The order on a word column is completed by SQL with the exact spelling,
    // so that equal words are neighbours; the rowid of each row is read first
    // so that rows can be changed by rowid. A view or a join has no single
    // rowid: its rows are read only. The source as written comes last, so its
    // error is the one reported.
    struct Attempt
    {
        QString sql;
        bool hasRowid;
    };
    std::vector<Attempt> attempts;
    // Up to four forms, best first: exact order with rowid, exact order alone, source with rowid,
    // source as written. Forms that come out the same are tried once.
    for (const QString& ordered : {jet::withExactTieBreak(source), source}) {
        const QString withRowid = sourceWithRowid(ordered);
        for (const Attempt& a : {Attempt{withRowid, withRowid != ordered}, Attempt{ordered, false}})
            if (std::none_of(attempts.begin(), attempts.end(),
                             [&](const Attempt& b) { return b.sql == a.sql; }))
                attempts.push_back(a);
    }
    QString why;
    bool hasRowid = false;
    // The first form that compiles is used. A refusal by the authorizer ends the search, so that
    // its reason is not replaced by the error of a later form.
    for (const Attempt& a : attempts) {
        fill->stmt = prepare(a.sql, &why);
        hasRowid = a.hasRowid;
        if (fill->stmt || fill->guard.denied)
            break;
    }
    if (!fill->stmt) {
        if (fill->guard.denied)
            why = QStringLiteral("une condition ne peut que lire les mots (%1)").arg(why);
        return fail(why);
    }

    Rows& rows = *fill->rows;
    sqlite3_stmt* stmt = fill->stmt;
    fill->first = hasRowid ? 1 : 0;
    const int ncols = sqlite3_column_count(stmt) - fill->first;
    for (int c = 0; c < ncols; ++c)
        rows.columns << QString::fromUtf8(sqlite3_column_name(stmt, fill->first + c));
    if (hasRowid) {
        // SQLite names no table for a column that is an expression. baseTable then stays empty and
        // needTable() refuses changes.
        const char* table = sqlite3_column_table_name(stmt, 0);
        rows.baseTable = table ? QString::fromUtf8(table) : QString();
        // Kept only when column 0 is the rowid, which readInViewOrder() relies on.
        rows.sql = QString::fromUtf8(sqlite3_sql(stmt));
    }
    bool allOwn = !rows.baseTable.isEmpty();
    for (int c = 0; c < ncols; ++c) {
        const char* table = sqlite3_column_table_name(stmt, fill->first + c);
        const char* origin = sqlite3_column_origin_name(stmt, fill->first + c);
        // A column can be written back only if it is a plain column of the base table. Columns of
        // another table and computed ones get an empty origin.
        const bool own =
            table && origin && !rows.baseTable.isEmpty() && QString::fromUtf8(table) == rows.baseTable;
        rows.origins << (own ? QString::fromUtf8(origin) : QString());
        allOwn = allOwn && own;
    }
    // One column from elsewhere is enough to hold the whole view as text: with "mot, length(mot)"
    // the second column cannot be read back from the table by name.
    rows.keyed = allOwn;
    // The last refresh is a fair guess of the size of the next one.
    rows.ids.reserve(std::size_t(m_rows->stored()));
    // Only now does the refresh count as under way. On the failures above, the local fill is
    // destroyed and takes its handlers off the connection.
    m_fill = std::move(fill);
    return true;
}

// Reads rows for about budgetMs; false when the refresh failed.
bool BoundView::fillSlice(qint64 budgetMs, QString* error)
{
    Fill& fill = *m_fill;
    Rows& rows = *fill.rows;
    sqlite3_stmt* stmt = fill.stmt;
    QElapsedTimer slice;
    slice.start();
    int rc;
    int count = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Rows without a rowid get 0 as a filler; baseTable is empty for them, so it is not used
        // to reach a table.
        rows.push(fill.first ? sqlite3_column_int64(stmt, 0) : 0);
        if (!rows.keyed)
            rows.storeHeld(stmt, fill.first);
        // True with m_fill still set means there is more to read; after endFill() m_fill is empty
        // and the reading is over.
        if (++count % kRowsBetweenClockChecks == 0 && slice.elapsed() >= budgetMs)
            return true;
    }
    if (rc != SQLITE_DONE) {
        // The reason is worked out before endFill(), which destroys the fill and its statement.
        const QString why = fill.guard.timedOut ? tooLong() : databaseReason(m_handle, rc);
        setError(error, why);
        endFill(false, why);
        return false;
    }
    endFill(true, QString());
    return true;
}

void BoundView::endFill(bool ok, const QString& error)
{
    // Taken out of m_fill first, so that a slot that reads the view during the signals below finds
    // no refresh to settle and does not come back here.
    std::unique_ptr<Fill> fill = std::move(m_fill);
    const bool announce = fill->announce;
    if (!ok) {
        // A source set while this refresh was running is newer and stays.
        if (m_source == fill->source) {
            m_source = m_activeSource;
            m_trust = m_activeTrust;
        }
        fill.reset();
    } else {
        // Positions are found through the tree, so it must be built before these rows become those
        // of the view.
        fill->rows->buildTree();
        fill->rows->ids.shrink();
        // validate() goes out while the old rows are still in place, so the position it carries
        // still means the row being left.
        leaveCurrent();
        // The prepared statements name the table and columns of the old rows.
        m_stmts.reset();
        m_rows = std::move(fill->rows);
        // Raised whenever the rows or a value held may have changed, here as in the edits below.
        ++m_generation;
        m_activeSource = fill->source;
        m_activeTrust = fill->trust;
        m_stamp = fill->stamp;
        m_stampValid = fill->stampValid;
        // Frees the query and lifts the guard before the signals, whose slots may use the
        // connection.
        fill.reset();
        resetCurrent();
        Q_EMIT currentChanged();
    }
    if (announce)
        Q_EMIT filled(ok, error);
}

// Position 0 in an empty view is also its end, so hasCurrent() is false and eof() true without a
// special case.
void BoundView::resetCurrent()
{
    m_rank = 0;
    m_onDeleted = false;
    m_deletedValues.clear();
}

int BoundView::recordCount() const
{
    settle();
    return m_rows->live;
}

bool BoundView::hasCurrent() const
{
    // m_rank runs from 0 to live, and live itself means past the last row. On a deleted row there
    // is no current row, though its values can still be read.
    return !m_onDeleted && m_rank < m_rows->live;
}

// Must come before the position or the rows change, so that listeners can still reach the row they
// are told about.
void BoundView::leaveCurrent()
{
    if (hasCurrent())
        Q_EMIT validate(m_rank);
}

int BoundView::absolutePosition() const
{
    settle();
    return hasCurrent() ? m_rank : -1;
}

bool BoundView::setAbsolutePosition(int position)
{
    settle();
    // A position out of range leaves the current row as it was and emits nothing.
    if (position < 0 || position >= m_rows->live)
        return false;
    leaveCurrent();
    m_rank = position;
    m_onDeleted = false;
    Q_EMIT currentChanged();
    return true;
}

bool BoundView::moveFirst()
{
    settle();
    leaveCurrent();
    m_rank = 0;
    m_onDeleted = false;
    Q_EMIT currentChanged();
    return m_rows->live > 0;
}

bool BoundView::moveNext()
{
    settle();
    // Of 5 rows, deleting position 2 leaves 4, and the former row 3 is now at 2, so m_rank stays.
    // If the last row was deleted, m_rank equals live and the view is at its end.
    if (m_onDeleted) {
        // The row after the deleted one now has its position.
        m_onDeleted = false;
    } else {
        if (m_rank >= m_rows->live)
            return false;
        leaveCurrent();
        // Stepping off the last row also counts as a move: the signal goes out, and the result is
        // false.
        ++m_rank;
    }
    Q_EMIT currentChanged();
    return m_rank < m_rows->live;
}

bool BoundView::eof() const
{
    settle();
    // False on a deleted row, even if it was the last; only the next moveNext() reaches the end.
    return !m_onDeleted && m_rank >= m_rows->live;
}

QStringList BoundView::columnNames() const
{
    settle();
    return m_rows->columns;
}

// Case is ignored and the first of two equal names wins. The methods here settle before they call
// it, since settling may replace the columns.
int BoundView::columnIndex(const QString& column) const
{
    for (int i = 0; i < m_rows->columns.size(); ++i)
        if (m_rows->columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

BoundView::Statements& BoundView::statements()
{
    if (!m_stmts)
        m_stmts = std::make_unique<Statements>();
    return *m_stmts;
}

// The values of a stored row; rows kept by rowid are read from the table.
QStringList BoundView::rowValues(int index) const
{
    const Rows& rows = *m_rows;
    QStringList values;
    if (!rows.keyed) {
        for (int c = 0; c < rows.ncols(); ++c)
            values << rows.cell(index, c);
        return values;
    }
    // Reading the columns of one row one after the other costs a single query.
    if (rows.cachedIndex != index) {
        rows.cachedValues = readRow(rows.ids.at(index));
        rows.cachedIndex = index;
    }
    return rows.cachedValues;
}

// A row of the base table by rowid; a row another program deleted since reads
// as empty.
QStringList BoundView::readRow(qint64 rowid) const
{
    const Rows& rows = *m_rows;
    auto& stmts = const_cast<BoundView*>(this)->statements();
    if (!stmts.reread) {
        QStringList cols;
        // A column without an origin is read as null to hold its place, so that value c still
        // belongs to view column c.
        for (const QString& o : rows.origins)
            cols << (o.isEmpty() ? QStringLiteral("null") : quoteIdentifier(o));
        stmts.reread = preparePersistent(
            m_handle,
            QStringLiteral("select %1 from %2 where rowid = ?")
                .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(rows.baseTable)),
            nullptr);
    }
    QStringList values;
    if (sqlite3_stmt* stmt = stmts.reread) {
        sqlite3_bind_int64(stmt, 1, rowid);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < rows.ncols(); ++c)
                values << columnText(stmt, c);
        // Without the reset, the statement would stay open on its row and keep its read lock.
        sqlite3_reset(stmt);
    }
    // The list has one entry per column even when the row is gone or the query failed, so callers
    // may index it by column.
    while (values.size() < rows.ncols())
        values << QString();
    return values;
}

QString BoundView::value(int column) const
{
    settle();
    // The row is no longer in the table or among the live rows, so the copy made by
    // deleteCurrent() answers.
    if (m_onDeleted)
        return column >= 0 && column < m_deletedValues.size() ? m_deletedValues[column] : QString();
    if (!hasCurrent() || column < 0 || column >= m_rows->ncols())
        return {};
    const int index = m_rows->select(m_rank);
    if (!m_rows->keyed)
        return m_rows->cell(index, column);
    return rowValues(index).at(column);
}

QString BoundView::value(const QString& column) const
{
    // Settled before the name is looked up, as the new rows may have other columns.
    settle();
    return value(columnIndex(column));
}

bool BoundView::isReadOnly() const
{
    return m_handle && Database::isReadOnly(m_handle);
}

// Changes go by table and rowid, so a view on a join or a computed rowid is refused, as is a
// database opened read only.
bool BoundView::needTable(QString* error) const
{
    if (!m_handle || m_rows->baseTable.isEmpty()) {
        setError(error, QStringLiteral("ces lignes ne peuvent pas être modifiées"));
        return false;
    }
    if (isReadOnly()) {
        setError(error, unchangeableTableText());
        return false;
    }
    return true;
}

bool BoundView::runWrite(void* statement, QString* error)
{
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    const int rc = sqlite3_step(stmt);
    // Made ready for the next run whatever the result, so that loops can bind and step again. rc
    // is kept from the step itself.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) {
        setError(error, databaseReason(m_handle, rc));
        return false;
    }
    return true;
}

bool BoundView::deleteCurrent(QString* error)
{
    settle();
    if (!hasCurrent()) {
        setError(error, QStringLiteral("aucune ligne courante"));
        return false;
    }
    if (!needTable(error))
        return false;
    if (!prepareRemove(error))
        return false;
    sqlite3_stmt* remove = statements().remove;
    leaveCurrent();
    // Chosen after validate(), whose listeners may have written to the row. The values are copied
    // before the delete, as a row held by rowid cannot be read afterwards.
    const int index = m_rows->select(m_rank);
    const QStringList values = rowValues(index);
    sqlite3_bind_int64(remove, 1, m_rows->ids.at(index));
    if (!runWrite(remove, error))
        return false;
    m_deletedValues = values;
    // The view drops the row only once the database has. m_rank does not move, and moveNext()
    // relies on that.
    m_rows->kill(index);
    ++m_generation;
    m_onDeleted = true;
    return true;
}

bool BoundView::prepareRemove(QString* error)
{
    sqlite3_stmt*& remove = statements().remove;
    if (!remove)
        remove = preparePersistent(
            m_handle,
            QStringLiteral("delete from %1 where rowid = ?").arg(quoteIdentifier(m_rows->baseTable)),
            error);
    return remove != nullptr;
}

bool BoundView::deleteRows(const QList<int>& positions,
                           const std::function<void(qint64, qint64)>& progress, QString* error)
{
    settle();
    Rows& rows = *m_rows;
    // Leaves the view past its last row, with no current row.
    auto standAtEnd = [this] {
        leaveCurrent();
        m_rank = m_rows->live;
        m_onDeleted = false;
        Q_EMIT currentChanged();
    };
    const qint64 total = positions.size();
    if (total == 0) {
        standAtEnd();
        return true;
    }
    if (!needTable(error) || !prepareRemove(error))
        return false;
    // Stored index of each position, in one walk over the live rows.
    std::vector<int> indices;
    indices.reserve(std::size_t(total));
    int position = 0;
    // positions must rise strictly. For {2, 5} the walk notes the third and sixth live rows. A
    // repeated, unsorted or too large position is never met, so the list comes out short and the
    // call is refused before anything is deleted.
    for (int i = 0; i < rows.stored() && indices.size() < std::size_t(total); ++i) {
        if (!rows.isAlive(i))
            continue;
        if (position == positions[qsizetype(indices.size())])
            indices.push_back(i);
        ++position;
    }
    if (indices.size() < std::size_t(total)) {
        setError(error, QStringLiteral("la ligne %1 n'est plus dans la vue")
                            .arg(positions[qsizetype(indices.size())] + 1));
        return false;
    }
    // Autocommit is off when a transaction is open, for instance from beginChanges(). The
    // deletions then join it and its owner commits; otherwise one transaction of their own spares
    // a commit per row.
    const bool ownTransaction = sqlite3_get_autocommit(m_handle) != 0;
    if (ownTransaction) {
        const int rc = sqlite3_exec(m_handle, "begin", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            setError(error, databaseReason(m_handle, rc));
            return false;
        }
    }
    sqlite3_stmt* remove = statements().remove;
    std::size_t done = 0;
    QString why;
    // Stops at the first failure. done then counts the rows that were deleted before it; they stay
    // deleted, and the reason is still returned.
    for (; done < indices.size(); ++done) {
        sqlite3_bind_int64(remove, 1, rows.ids.at(indices[done]));
        if (!runWrite(remove, &why))
            break;
        // Reports after rows 4096, 8192 and so on; the final call below gives the total.
        if (progress && done % 4096 == 4095)
            progress(qint64(done) + 1, total);
    }
    if (ownTransaction) {
        const int rc = sqlite3_exec(m_handle, "commit", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // Nothing was deleted after all.
            why = databaseReason(m_handle, rc);
            sqlite3_exec(m_handle, "rollback", nullptr, nullptr, nullptr);
            done = 0;
        }
    }
    // Waits for the commit, so that the view loses just the rows the table has lost: after a
    // rollback done is 0 and the rows stay.
    for (std::size_t k = 0; k < done; ++k)
        rows.kill(indices[k]);
    if (done > 0)
        ++m_generation;
    standAtEnd();
    if (progress)
        progress(total, total);
    if (!why.isEmpty()) {
        setError(error, why);
        return false;
    }
    return true;
}

// The query run again gives the column in view order, as long as its rows
// are still exactly the rows held (none added, none changed elsewhere).
bool BoundView::readInViewOrder(int column, QStringList& values) const
{
    const Rows& rows = *m_rows;
    if (rows.sql.isEmpty())
        return false;
    const QByteArray sql = rows.sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    int position = 0;
    int index = 0;
    int rc = SQLITE_DONE;
    bool same = true;
    while (same && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Rows deleted through the view are missing from the query too, so they are passed over on
        // this side.
        while (index < rows.stored() && !rows.isAlive(index))
            ++index;
        // Stops at the first difference: rows held as 5, 2, 9 against a result of 5, 9 part at the
        // second row. A row from addNew() stands last here, and if the query sorts it elsewhere
        // the comparison fails as well.
        same = index < rows.stored() && sqlite3_column_int64(stmt, 0) == rows.ids.at(index);
        if (same)
            values[position++] = columnText(stmt, 1 + column);
        ++index;
    }
    sqlite3_finalize(stmt);
    // The count matters too: if the result ends early, the rows compared agree but some held rows
    // have no value.
    return same && rc == SQLITE_DONE && position == rows.live;
}

QStringList BoundView::columnValues(const QString& column) const
{
    settle();
    const Rows& rows = *m_rows;
    const int c = columnIndex(column);
    QStringList values;
    // One entry per live row, null until filled; an unknown column returns the list like that.
    values.resize(rows.live);
    if (c < 0)
        return values;
    if (!rows.keyed) {
        int position = 0;
        for (int i = 0; i < rows.stored(); ++i)
            if (rows.isAlive(i))
                values[position++] = rows.cell(i, c);
        return values;
    }
    if (readInViewOrder(c, values))
        return values;
    // readInViewOrder() may have filled some entries before it gave up.
    values.fill(QString());
    // One scan of the table in rowid order, merged with the rows sorted by
    // rowid: far cheaper than one lookup per row.
    std::vector<std::pair<qint64, int>> order; // rowid, position
    order.reserve(std::size_t(rows.live));
    for (int i = 0; i < rows.stored(); ++i)
        if (rows.isAlive(i))
            order.emplace_back(rows.ids.at(i), int(order.size()));
    if (order.empty())
        return values;
    // Each pair remembers where its value goes. Rowids 7, 3, 5 in view order become (3,1), (5,2),
    // (7,0), and the scan in rowid order fills positions 1, 2, 0.
    std::sort(order.begin(), order.end());
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QStringLiteral("select rowid, %1 from %2 where rowid between ?1 and ?2 "
                                          "order by rowid")
                               .arg(quoteIdentifier(rows.origins[c]),
                                    quoteIdentifier(rows.baseTable))
                               .toUtf8();
    if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        // Without the scan, each row is read by its own lookup: slower, but with the same result.
        for (const auto& [rowid, position] : order)
            values[position] = readRow(rowid).at(c);
        return values;
    }
    // Keeps the scan between the smallest and the largest rowid of the view.
    sqlite3_bind_int64(stmt, 1, order.front().first);
    sqlite3_bind_int64(stmt, 2, order.back().first);
    std::size_t k = 0;
    while (k < order.size() && sqlite3_step(stmt) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(stmt, 0);
        while (k < order.size() && order[k].first < rowid)
            ++k; // deleted by another program: reads as empty
        // A table row that is not in the view matches no entry and is skipped.
        if (k < order.size() && order[k].first == rowid)
            values[order[k++].second] = columnText(stmt, 1);
    }
    sqlite3_finalize(stmt);
    return values;
}

bool BoundView::addNew(const QString& mot, QString* error)
{
    settle();
    if (!needTable(error))
        return false;
    Rows& rows = *m_rows;
    const int motColumn = columnIndex(QStringLiteral("mot"));
    // The column must come straight from the base table, since the insert names it there.
    if (motColumn < 0 || rows.origins[motColumn].isEmpty()) {
        setError(error, QStringLiteral("ces lignes n'ont pas de colonne « mot »"));
        return false;
    }
    sqlite3_stmt*& insert = statements().insert;
    if (!insert) {
        insert = preparePersistent(
            m_handle,
            QStringLiteral("insert into %1 (%2) values (?)")
                .arg(quoteIdentifier(rows.baseTable), quoteIdentifier(rows.origins[motColumn])),
            error);
        if (!insert)
            return false;
    }
    leaveCurrent();
    // A null word is stored as an empty text, not as NULL.
    bindText(insert, 1, mot.isNull() ? QStringLiteral("") : mot);
    if (!runWrite(insert, error))
        return false;
    const qint64 rowid = sqlite3_last_insert_rowid(m_handle);
    // The row goes last whatever the order of the view, until the next refresh. The position does
    // not move, but if the view was at its end, with 3 rows and m_rank 3, the new row is now the
    // current one.
    rows.append(rowid);
    ++m_generation;
    // Rows held by rowid need nothing more. Held rows must get one cell per column to keep the
    // cells in step with the rows.
    if (!rows.keyed) {
        // The row as the table now holds it, defaults included.
        for (const QString& v : readRow(rowid))
            rows.storeValue(v);
    }
    return true;
}

bool BoundView::setValue(const QString& column, const QString& value, QString* error)
{
    settle();
    if (!hasCurrent()) {
        setError(error, QStringLiteral("aucune ligne courante"));
        return false;
    }
    if (!needTable(error))
        return false;
    const int c = columnIndex(column);
    if (c < 0 || m_rows->origins[c].isEmpty()) {
        setError(error, QStringLiteral("colonne « %1 » introuvable").arg(column));
        return false;
    }
    // The slot starts null and stays so if the preparation fails, so the next call tries again.
    sqlite3_stmt*& stmt = statements().update[c];
    if (!stmt) {
        stmt = preparePersistent(m_handle,
                                 QStringLiteral("update %1 set %2 = ? where rowid = ?")
                                     .arg(quoteIdentifier(m_rows->baseTable),
                                          quoteIdentifier(m_rows->origins[c])),
                                 error);
        if (!stmt)
            return false;
    }
    leaveCurrent();
    const int index = m_rows->select(m_rank);
    bindText(stmt, 1, value);
    sqlite3_bind_int64(stmt, 2, m_rows->ids.at(index));
    if (!runWrite(stmt, error))
        return false;
    // Drops the cached row so that the next read fetches what the table now holds; a held row has
    // its own copy changed instead.
    if (m_rows->keyed)
        m_rows->cachedIndex = -1;
    else
        m_rows->setCell(index, c, value);
    ++m_generation;
    Q_EMIT currentChanged();
    return true;
}

bool BoundView::findFirst(const QString& criterion)
{
    settle();
    // The whole criterion must be one comparison: a name, bare or in brackets, then = and a quoted
    // text. A quote inside the text is doubled.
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
    // mot = "a""b" looks for a"b.
    text.replace(QString(2, q), QString(q));

    const int c = columnIndex(column);
    if (c < 0)
        return false;
    const Rows& rows = *m_rows;
    auto matches = [&](int i) { return jet::compareNoCase(rows.cell(i, c), text) == 0; };
    // Rows kept by rowid: the table says which rows match, the order which
    // comes first.
    std::unordered_set<qint64> found;
    if (rows.keyed) {
        sqlite3_stmt* stmt = nullptr;
        // A NULL cell compares as an empty text, and a number by its written form.
        const QByteArray sql = QStringLiteral("select rowid from %1 where coalesce(cast(%2 as "
                                              "text), '') = ?1 collate %3")
                                   .arg(quoteIdentifier(rows.baseTable),
                                        quoteIdentifier(rows.origins[c]),
                                        QLatin1String(jet::kNoCase))
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &stmt, nullptr) !=
            SQLITE_OK)
            return false;
        bindText(stmt, 1, text);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            found.insert(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        if (found.empty())
            return false;
    }
    // Counts live rows only, so it is the position of row i in the view and can go straight into
    // m_rank. If nothing matches, the current row stays and no signal goes out.
    int rank = 0;
    for (int i = 0; i < rows.stored(); ++i) {
        if (!rows.isAlive(i))
            continue;
        if (rows.keyed ? found.count(rows.ids.at(i)) != 0 : matches(i)) {
            leaveCurrent();
            m_rank = rank;
            m_onDeleted = false;
            Q_EMIT currentChanged();
            return true;
        }
        ++rank;
    }
    return false;
}

// Groups the edits that follow until endChanges(). SQLite has no nested "begin", so a second call
// before that fails with its error.
bool BoundView::beginChanges(QString* error)
{
    settle();
    if (!ensureConnection(error))
        return false;
    const int rc = sqlite3_exec(m_handle, "begin", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, databaseReason(m_handle, rc));
        return false;
    }
    return true;
}

// With no transaction open there is nothing to commit and the call succeeds, so it may follow a
// beginChanges() that failed.
bool BoundView::endChanges(QString* error)
{
    settle();
    if (!m_handle || sqlite3_get_autocommit(m_handle))
        return true;
    const int rc = sqlite3_exec(m_handle, "commit", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, databaseReason(m_handle, rc));
        return false;
    }
    return true;
}

// Listeners get validate() while the rows and the connection are still there, and the statements
// go before the connection. The path and the source are kept, so a later refresh() opens the
// database again and reads the rows anew.
void BoundView::close()
{
    settle();
    leaveCurrent();
    m_stampValid = false;
    m_stmts.reset();
    m_rows = std::make_unique<Rows>();
    ++m_generation;
    resetCurrent();
    closeConnection();
    Q_EMIT currentChanged();
}
