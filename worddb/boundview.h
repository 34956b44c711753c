#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct sqlite3;

// A view bound to a query of the word database: it holds the order of the
// query's rows and a current row, as the main window's data views do. Rows of
// a table are kept as their rowids and their values read when asked; rows that
// no rowid names (joins, expressions) are kept whole. The order is read once
// per refresh; deletions, additions and edits go to the table at once and are
// mirrored in the rows held, without reading the query again.
class BoundView : public QObject
{
    Q_OBJECT

public:
    // How far the record source is trusted.
    enum SourceTrust
    {
        Program,   // written by the program
        UserFilter // holds text typed by the user: run read-only
    };

    explicit BoundView(const QString& caption = QStringLiteral("Data1"), QObject* parent = nullptr);
    ~BoundView() override;

    // The database file; the connection opens at the next refresh.
    void setDatabase(const QString& path);
    QString database() const { return m_path; }

    // The query run by the next refresh.
    void setRecordSource(const QString& sql, SourceTrust trust = Program);
    QString recordSource() const { return m_source; }
    SourceTrust recordSourceTrust() const { return m_trust; }

    // Runs the query; the current row becomes the first row. On failure the
    // view keeps its previous source, rows and position; *error holds the
    // French reason. An empty source empties the view. When the database has
    // not changed since the same query last ran, the rows held are kept.
    // A query that runs longer than the read time limit is abandoned.
    bool refresh(QString* error = nullptr);

    // Same, but the rows are read in short slices from the event loop, so
    // that a window can be shown meanwhile; filled() tells the end. Until
    // then isFilling() is true, and anything that reads or moves the rows
    // first reads the rest of them at once, so no count is ever partial.
    // False (and no filled()) when the query is refused at once.
    bool refreshLater(QString* error = nullptr);
    bool isFilling() const { return m_fill != nullptr; }
    // Reads the rest of the rows now; the result of the whole refresh.
    bool finishFilling(QString* error = nullptr);

    // Number of rows the view holds.
    int recordCount() const;
    // 0-based position of the current row; -1 when there is none.
    int absolutePosition() const;
    // Makes the row at `position` current; false when out of range.
    bool setAbsolutePosition(int position);
    bool moveFirst();
    // Goes to the next row, or past the last one (eof). After a deletion it
    // goes to the row that followed the deleted one.
    bool moveNext();
    // True past the last row (and in an empty view).
    bool eof() const;

    // Column names of the rows, in query order.
    QStringList columnNames() const;
    // A column of the current row, by name (letter case ignored) or index;
    // empty when there is no current row. Right after deleteCurrent() the
    // deleted row's values are still read, as a bound label keeps showing them.
    QString value(const QString& column) const;
    QString value(int column) const;

    // A column of every row in view order, read in one pass (letter case of
    // the name ignored; an unknown column gives null texts). The current row
    // does not change.
    QStringList columnValues(const QString& column) const;

    // Deletes the current row from its table; the view then stands on the
    // deleted row until the next move.
    bool deleteCurrent(QString* error = nullptr);
    // Deletes the rows at `positions` (ascending) in one transaction, or in
    // the one beginChanges() opened. On failure the rows deleted before it
    // stay deleted and *error holds the reason. The view then stands past its
    // last row; `progress` hears (done, total) now and then.
    bool deleteRows(const QList<int>& positions,
                    const std::function<void(qint64, qint64)>& progress = {},
                    QString* error = nullptr);
    // Adds a row whose column `mot` is `mot`; it is held at the end of the
    // view, and the current row does not change.
    bool addNew(const QString& mot, QString* error = nullptr);
    // Writes one column of the current row.
    bool setValue(const QString& column, const QString& value, QString* error = nullptr);
    // True when the database was opened read-only (a read-only folder or
    // medium): deletions, additions and edits are then refused.
    bool isReadOnly() const;

    // Moves to the first row matching `column = "text"` (a double quote
    // inside written twice; single quotes also accepted), letter case ignored.
    // False when no row matches or the criterion is not of that form; the
    // current row then stays.
    bool findFirst(const QString& criterion);

    // Groups the following changes into one transaction (quicker for long
    // loops); endChanges() commits them.
    bool beginChanges(QString* error = nullptr);
    bool endChanges(QString* error = nullptr);

    // Changes whenever the rows held change: a refresh that read them again,
    // an addition, a deletion, an edit, closing. Equal numbers mean the same
    // rows with the same values, as far as this view knows.
    quint64 rowsGeneration() const { return m_generation; }

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

    // Leaves the current row, drops the rows and closes the connection.
    void close();

    // The time a refresh may run before it is abandoned: 10 s; tests lower it.
    static void setReadTimeLimit(int milliseconds);

Q_SIGNALS:
    // The current row at `positionLeft` is about to be left (move, update,
    // deletion, refresh or close).
    void validate(int positionLeft);
    // The current row changed (another row, an edited value, or none).
    void currentChanged();
    // A refreshLater() ended; on failure the previous rows are kept.
    void filled(bool ok, const QString& error);

private:
    struct Rows;
    struct Fill;
    struct Statements;
    // What tells whether the database changed since a query ran.
    struct Stamp
    {
        qint64 dataVersion = 0;
        qint64 changes = 0;
        bool operator==(const Stamp&) const = default;
    };

    bool readStamp(Stamp* stamp) const;
    bool ensureConnection(QString* error);
    void closeConnection();
    bool startFill(QString* error);
    bool fillSlice(qint64 budgetMs, QString* error);
    void endFill(bool ok, const QString& error);
    void settle() const;
    void scheduleSlice();
    void resetCurrent();
    bool hasCurrent() const;
    void leaveCurrent();
    int columnIndex(const QString& column) const;
    bool needTable(QString* error) const;
    bool runWrite(void* stmt, QString* error);
    bool prepareRemove(QString* error);
    Statements& statements();
    QStringList rowValues(int index) const;
    QStringList readRow(qint64 rowid) const;
    bool readInViewOrder(int column, QStringList& values) const;

    QString m_caption;
    QString m_path;
    QString m_openPath;
    QString m_source;
    SourceTrust m_trust = Program;
    QString m_activeSource;
    SourceTrust m_activeTrust = Program;

    Stamp m_stamp;
    bool m_stampValid = false;

    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;

    std::unique_ptr<Rows> m_rows;
    std::unique_ptr<Fill> m_fill;
    std::unique_ptr<Statements> m_stmts;
    int m_rank = 0; // position of the current row among live rows
    quint64 m_generation = 0;
    bool m_onDeleted = false;
    QStringList m_deletedValues;
};
