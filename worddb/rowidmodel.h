#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

// The rows of one table for the grid editor, each addressed by its rowid, so
// that editing or deleting a row never touches another row holding the same
// values. Edits, new rows and deletions stay pending until submitAll(), which
// writes them in one transaction.
class RowidModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RowidModel(QObject* parent = nullptr);
    ~RowidModel() override;

    // Opens the database file on the model's own connection.
    bool setDatabase(const QString& path, QString* error = nullptr);
    // "select * from <table> ..." of one table; read by the next select().
    void setRecordSource(const QString& sql) { source_ = sql; }
    QString recordSource() const { return source_; }
    // Reads the rows; pending changes are dropped. On failure the rows stay.
    bool select(QString* error = nullptr);
    // The table the rows belong to.
    QString tableName() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // New rows, empty until edited.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Rows marked for deletion; they leave the model at once.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Column of the given name (letter case ignored), or -1.
    int columnOf(const QString& name) const;
    // Rowid of a row; -1 for a row not yet written.
    qint64 rowid(int row) const;
    // True while changes are pending.
    bool isDirty() const;
    // Writes every pending change in one transaction. On failure nothing is
    // written, the changes stay pending and *error holds the engine's text.
    bool submitAll(QString* error = nullptr);
    // Drops every pending change.
    void revertAll();

private:
    struct Row
    {
        qint64 rowid = -1;
        QList<QVariant> values;
        QList<bool> changed;
    };

    QSqlDatabase db_;
    sqlite3* handle_ = nullptr;
    QString source_;
    QString table_;
    QStringList columns_;
    QStringList origins_;
    QList<Row> rows_;
    QList<Row> original_;
    QList<qint64> deleted_;
};
