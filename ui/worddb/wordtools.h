#pragma once

#include "ui/worddb/gridwindow.h"
#include "worddb/wordtoolscontext.h"

#include <QObject>
#include <QPointer>

class MainPF;
class QProgressDialog;
class WordTables;

namespace ui {
class MaintenanceBar;
}

// The word tools on the main window: the entries of menu "Table", the grid
// editor, the reference table and the maintenance buttons.
class WordTools : public QObject, public WordToolsHost
{
    Q_OBJECT
public:
    WordTools(MainPF& window, WordTables& tables);
    ~WordTools() override;

    void createtable_Click();
    void showTableGrid(); // "E": the current table in the grid
    void importmot1_Click();
    void exportmot_Click();
    void videtable_Click();
    void supprimetable_Click();
    void editreftable_Click();
    void removeRepeatsClicked(); // "doublons"
    void removeEmptyWordsClicked();  // "blanc"
    void repairAccentsClicked();  // "correc acc"
    void showCharacterCode();  // "asc"

    // The grid editor while it is open.
    GridWindow* grid() const { return m_grid; }

    // Long work shows its progress above this many rows.
    static constexpr qint64 kProgressFromRows = 4000;

    void reloadTables() override;
    void chooseTable(const QString& table) override;
    void showUnfilteredTable(const QString& table) override;
    void openGrid() override { showTableGrid(); }
    void setViewCaption(const QString& caption) override;
    void showBanner() override;
    void progress(const QString& what, qint64 done, qint64 total) override;

private:
    // Opens the grid on `source`, titled with `table` and `count`.
    void showGrid(const QString& table, const QString& source, int count);
    void gridClosed();

    MainPF& m_window;
    WordTables& m_tables;
    WordToolsContext m_context;
    QPointer<GridWindow> m_grid;
    QProgressDialog* m_progress = nullptr;
    ui::MaintenanceBar* m_maintenance;
};
