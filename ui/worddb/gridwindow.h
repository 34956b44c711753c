#pragma once

#include <QWidget>

class NewRowLine;
class Prompts;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class RowidModel;

// GRILLE: the rows of one table in an editable grid, on a connection of its
// own. The grid ends with an empty line where a new row is typed. Changes are
// written by "&Mettre à jour", when the cursor leaves their row, and when the
// window closes. The window deletes itself when closed.
class GridWindow : public QWidget
{
    Q_OBJECT
public:
    GridWindow(Prompts& dialogs, QWidget* parent = nullptr);
    ~GridWindow() override;

    // Reads the rows of `source` ("select * from <table> ...") from the
    // database file; false with the French reason otherwise.
    bool open(const QString& databaseFile, const QString& source, QString* error);
    // The table named in the title that "&Ajouter" writes.
    void setTableName(const QString& table) { m_table = table; }
    RowidModel& rows() { return *m_rows; }

    // "Tavelin Version 3.2.5 Table : mot (120)"
    static QString title(const QString& table, int count);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    // Writes what is typed and not yet written, the word in an open editor too.
    void writePendingRows();

    QTableView* grdDataGrid;
    QLabel* datPrimaryRS; // "Record: N"
    QWidget* picButtons;
    QLabel* readOnlyNote;
    QPushButton* cmdAdd;
    QPushButton* cmdUpdate;
    QPushButton* cmdDelete;
    QPushButton* cmdRefresh;
    QPushButton* cmdClose;

Q_SIGNALS:
    // The window is closing, its changes written (or reported).
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rowChanged(const QModelIndex& current, const QModelIndex& previous);
    // Writes the pending changes; a failure is shown with `prefix` before the reason.
    bool writeChanges(const QString& prefix);
    bool refuseWhenReadOnly();
    void goToRow(int row);

    Prompts& m_dialogs;
    RowidModel* m_rows;
    NewRowLine* m_lines;
    QString m_table;
    bool m_readOnly = false;
    bool m_holdWrites = false; // while a deletion writes the changes itself
};
