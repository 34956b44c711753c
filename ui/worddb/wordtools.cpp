/*
 * Connects the menu entries, the "E" button and the maintenance buttons to the functions that work
 * on the word database. Those functions receive `m_context`, which carries the view, the dialogs,
 * the paths and this object as their host. The host functions at the end are the way back: they
 * pass list, table, count and title changes on to WordTables and the panel. The grid editor is
 * handled here directly, one window at a time, and its closing refreshes the view.
 */
#include "ui/worddb/wordtools.h"
#include "ui/worddb/wordpanel.h"

#include "ui/worddb/maintenancebar.h"

#include "ui/common/actions.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "worddb/boundview.h"
#include "worddb/maintenance.h"
#include "worddb/rowidmodel.h"
#include "worddb/sqlquote.h"
#include "worddb/tablemanagement.h"
#include "ui/worddb/gridwindow.h"
#include "ui/worddb/wordtables.h"
#include "worddb/wordexport.h"
#include "worddb/wordimport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QLayout>
#include <QPushButton>

// The context is built once, so the window must already have its view, dialogs and paths;
// exportFolder() is called here and not again for each export.
WordTools::WordTools(MainPF& window, WordTables& tables)
    : QObject(&window), m_window(window), m_tables(tables), m_context{*window.currentView,
                                                                      window.dialogs,
                                                                      *this,
                                                                      window.paths.DatabaseFile,
                                                                      window.paths.exportFolder(),
                                                                      window.paths.ImportFile}
{
    // The handlers take no argument, so the checked state sent by `triggered` is dropped.
    auto onTrigger = [this](QAction* entry, void (WordTools::*handler)()) {
        connect(entry, &QAction::triggered, this, handler);
    };
    onTrigger(m_window.createtable, &WordTools::createtable_Click);
    onTrigger(m_window.edittablcourante, &WordTools::showTableGrid);
    onTrigger(m_window.fentable, &WordTools::showTableGrid);
    onTrigger(m_window.importmot1, &WordTools::importmot1_Click);
    onTrigger(m_window.exportmot, &WordTools::exportmot_Click);
    onTrigger(m_window.videtable, &WordTools::videtable_Click);
    onTrigger(m_window.supprimetable, &WordTools::supprimetable_Click);
    connect(m_window.wordPanel, &ui::WordPanel::editTableRequested, this, &WordTools::showTableGrid);
    m_maintenance = new ui::MaintenanceBar(m_window.wordMaintenanceArea);
    m_window.wordMaintenanceArea->layout()->addWidget(m_maintenance);
    // The text given by qPrintable() lives only until the end of the call.
    for (QPushButton* b : m_maintenance->buttons())
        m_window.addNamedControl(qPrintable(b->objectName()), b);
    connect(m_maintenance, &ui::MaintenanceBar::repeatsRequested, this, &WordTools::removeRepeatsClicked);
    connect(m_maintenance, &ui::MaintenanceBar::emptyWordsRequested, this,
            &WordTools::removeEmptyWordsClicked);
    connect(m_maintenance, &ui::MaintenanceBar::accentRepairRequested, this,
            &WordTools::repairAccentsClicked);
    connect(m_maintenance, &ui::MaintenanceBar::characterCodeRequested, this,
            &WordTools::showCharacterCode);
}

WordTools::~WordTools() = default;

void WordTools::createtable_Click()
{
    createTable(m_context);
}

// The title takes its name from the state and its number from the view, while the query is built
// from the chooser's text and carries no filter.
void WordTools::showTableGrid()
{
    showGrid(m_window.state.currentTable, wordTableQuery(m_window.wordPanel->table()),
             m_window.currentView->recordCount());
}

void WordTools::importmot1_Click()
{
    importWords(m_context, m_window.state.currentTable);
}

void WordTools::exportmot_Click()
{
    exportCurrentView(m_context, m_window.wordPanel->table());
}

void WordTools::videtable_Click()
{
    emptyCurrentView(m_context, m_window.state.currentTable);
}

void WordTools::supprimetable_Click()
{
    deleteCurrentTable(m_context, m_window.state.currentTable);
}

void WordTools::editreftable_Click()
{
    m_window.settings().showSettingsPanel();
    // -1 asks showGrid() to count the grid's own rows, since the main view does not hold "ref".
    showGrid(QStringLiteral("ref"), QStringLiteral("select * from ref order by car"), -1);
}

void WordTools::removeRepeatsClicked()
{
    removeNeighbourRepeats(m_context);
}

void WordTools::removeEmptyWordsClicked()
{
    removeEmptyWords(m_context);
}

void WordTools::repairAccentsClicked()
{
    // The repair runs inside this function, so the bar is marked before it and released after it;
    // without the second call it would stay in its running state.
    m_maintenance->setAccentRepairRunning(true);
    repairMacronAccents(m_context);
    m_maintenance->setAccentRepairRunning(false);
}

void WordTools::showCharacterCode()
{
    // The test is whether there is a code, not whether it is non-zero: a code of 0 would be shown,
    // and no code gives no message.
    if (const std::optional<int> code =
            windows1252CodeAfter(m_window.EXO->text(), m_window.EXO->selStart()))
        m_window.dialogs.message(QString::number(*code));
}

// The old grid is closed before the new one reads, so the new one sees its changes. If the new one
// then fails to open, no grid is left.
void WordTools::showGrid(const QString& table, const QString& source, int count)
{
    if (m_grid)
        m_grid->close(); // its changes are written and the view refreshed first
    auto* grid = new GridWindow(m_window.dialogs, &m_window);
    QString error;
    if (!grid->open(m_window.paths.DatabaseFile, source, &error)) {
        // Deleted directly: it was never shown, `m_grid` does not point to it and its `closed`
        // signal is not connected yet.
        delete grid;
        m_window.dialogs.message(
            QStringLiteral("La table « %1 » ne peut pas être ouverte dans la grille : %2.")
                .arg(table, error));
        return;
    }
    grid->setTableName(table);
    // A count of 0 is kept as given; only a negative one is replaced. With -1 and 40 rows in the
    // grid, the title gets 40.
    grid->setWindowTitle(GridWindow::title(table, count < 0 ? grid->rows().rowCount() : count));
    connect(grid, &GridWindow::closed, this, &WordTools::gridClosed);
    m_grid = grid;
    grid->show();
}

// The count is read after the refresh, so the title takes in rows added or removed in the grid.
void WordTools::gridClosed()
{
    BoundView& view = *m_window.currentView;
    view.refresh(nullptr); // a table that cannot be read keeps the rows shown
    m_window.setWindowTitle(GridWindow::title(m_window.state.currentTable, view.recordCount()));
}

void WordTools::reloadTables()
{
    // loadTables() appends, so without clearing first each table would be listed twice. The
    // chooser's text is not restored here; chooseTable() or showUnfilteredTable() sets it.
    m_window.wordPanel->clearTables();
    m_tables.loadTables(nullptr);
}

// TABLES_Click() reads the chooser's text, so the name goes there first. The rest is as for a
// user's choice, including saving it as the last table.
void WordTools::chooseTable(const QString& table)
{
    m_window.wordPanel->setTable(table);
    m_tables.TABLES_Click();
}

// Unlike chooseTable(), leaves the filter box and the saved last table alone. The state is set
// first because showUnfiltered() opens the table named there.
void WordTools::showUnfilteredTable(const QString& table)
{
    m_window.state.currentTable = table;
    m_window.wordPanel->setTable(table);
    m_window.currentView->setDatabase(m_window.paths.DatabaseFile);
    m_tables.showUnfiltered();
    m_tables.shortCaptions();
}

void WordTools::setViewCaption(const QString& caption)
{
    m_tables.showCount(caption);
}

void WordTools::showBanner()
{
    m_tables.rebuildBanner();
}

void WordTools::progress(const QString& what, qint64 done, qint64 total)
{
    // Short work shows nothing: a total of 3999 returns here, 4000 goes on.
    if (total < kProgressFromRows)
        return;
    // Made at the first long task and reused by later ones; the main window owns it.
    if (!m_progress) {
        m_progress = new QProgressDialog(&m_window);
        m_progress->setWindowTitle(QStringLiteral("Tavelin"));
        // Keeps the user out of the main window while processEvents() below runs in the middle of
        // a task.
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setCancelButton(nullptr);
        // Shows the dialog at once instead of after the default delay.
        m_progress->setMinimumDuration(0);
    }
    m_progress->setLabelText(what);
    m_progress->setMaximum(int(total));
    // The maximum is set first and the value held within it: 4200 done of 4000 gives 4000.
    m_progress->setValue(int(qMin(done, total)));
    // At the end the dialog is reset, which hides it until the next task. Before that, pending
    // events are handled so that it is redrawn while the work holds the event loop.
    if (done >= total)
        m_progress->reset();
    else
        QCoreApplication::processEvents();
}
