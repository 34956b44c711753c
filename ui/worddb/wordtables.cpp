/*
 * Keeps the current table's name, the chooser, the view, the count and the window title in step.
 * Opening a table goes through openTable(), which starts the reading and notes in `m_opening` what
 * remains to be done; viewFilled() then completes it, once. Applying a filter and
 * showEveryWordOf() read the view before they return instead. The current table is held in the
 * window's state, which WordTools also uses, so it has to be set before anything that builds a
 * query or a title from it.
 */
#include "ui/worddb/wordtables.h"
#include "ui/worddb/wordpanel.h"

#include "engine/settingsstore.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"
#include "ui/worddb/wordtools.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <utility>

namespace {

// Used when the filter box is empty or its list has no entry; the panel starts with the same text.
constexpr const char* kAllWords = "mot like '*'";

} // namespace

WordTables::WordTables(MainPF& window) : QObject(&window), m_window(window)
{
    m_panel = ui::WordPanel::addTo(m_window);
    connect(m_panel, &ui::WordPanel::tableChosen, this, &WordTables::TABLES_Click);
    connect(m_panel, &ui::WordPanel::filterChosen, this, &WordTables::REQ_Click);
    connect(m_panel, &ui::WordPanel::filterEntered, this, [this] { REQ_KeyPress(13); });
    connect(m_window.currentView, &BoundView::validate, this, &WordTables::validateCurrentRow);
    // The word shown follows the current row. While rows are still arriving a change of row must
    // not end the opening, or the count would be taken too early.
    connect(m_window.currentView, &BoundView::currentChanged, this, [this] {
        m_window.currentWord->setText(m_window.currentView->value(QStringLiteral("mot")));
        // A refresh run meanwhile (an exercise reading the view) ends the opening too.
        if (m_opening != Opening::None && !m_window.currentView->isFilling())
            viewFilled(true);
    });
    connect(m_window.currentView, &BoundView::filled, this, &WordTables::viewFilled);
    // Made last: its constructor connects to the window's word panel, which addTo() has to put in
    // place first.
    m_tools = new WordTools(m_window, *this);
}

// For example, table "mot", count 250 and user "x" give "Tavelin Version 3.2.5, Table : mot (250),
// Utilisateur=x".
QString WordTables::banner(const QString& table, int count, const QString& user)
{
    return QStringLiteral("Tavelin Version 3.2.5, Table : %1 (%2),   Utilisateur=%3")
        .arg(table)
        .arg(count)
        .arg(user);
}

QString WordTables::bannerWithoutCount(const QString& table, const QString& user)
{
    return QStringLiteral("Tavelin Version 3.2.5, Table : %1,   Utilisateur=%2").arg(table, user);
}

bool WordTables::loadTables(QString* error)
{
    Database db;
    if (!db.open(m_window.paths.DatabaseFile, error))
        return false;
    const QList<TableDef> defs = db.tableDefs(error);
    // An empty list is a failure only when a reason comes with it; a database without tables
    // succeeds. With a null `error`, an empty list counts as success.
    if (defs.isEmpty() && error && !error->isEmpty())
        return false;
    QStringList tables;
    // "ref" is kept out of the chooser because it is not a word table; editReferenceTable() opens
    // it in the grid.
    for (const TableDef& def : defs)
        if (def.attribute == 0 && def.name != QLatin1String("ref"))
            tables << def.name;
    m_panel->addTables(tables);
    return true;
}

// One text for both places, so the view's caption and the panel's count agree. An empty caption
// blanks them while the count is unknown.
void WordTables::showCount(const QString& caption)
{
    m_window.currentView->setCaption(caption);
    m_panel->setCount(caption);
}

void WordTables::openLastTable()
{
    QString table = m_window.store.get(m_window.state.currentUser, QStringLiteral("lasttable"));
    if (table.isEmpty())
        table = QStringLiteral("mot");
    // Allows one fallback to "mot" for each call.
    m_fellBack = false;
    m_window.currentView->setDatabase(m_window.paths.DatabaseFile);
    openTable(table, Opening::LastTable);
}

// The chooser is set before the captions because shortCaptions() reads the table's name from it. A
// chosen table gets no captions here: its callers set them, in the long or the short form.
void WordTables::openTable(const QString& table, Opening opening)
{
    m_window.state.currentTable = table;
    selectInChooser(table);
    m_window.currentView->setRecordSource(wordTableQuery(table));
    if (opening == Opening::LastTable) {
        shortCaptions();
        showFilterCaption();
    } else {
        showCount(QString());
    }
    m_window.setWindowTitle(bannerWithoutCount(table, m_window.state.currentUser));
    // Set before the reading starts, so that whichever signal ends it finds what to complete. A
    // later opening replaces the one noted here.
    m_opening = opening;
    // When the reading cannot even start, the failure takes the same path as one reported by the
    // view.
    if (!m_window.currentView->refreshLater(nullptr))
        viewFilled(false);
}

void WordTables::viewFilled(bool ok)
{
    // Taken and cleared in one step: `filled` and `currentChanged` can both report the same end,
    // and the second then finds None and does nothing. It must precede the fallback, which notes a
    // new opening.
    const Opening opening = std::exchange(m_opening, Opening::None);
    if (opening == Opening::None)
        return;
    // If the last table "verbes" fails, the flag is set and "mot" is opened. If "mot" fails as
    // well, the flag stops a second round and the title is rebuilt from what the view holds.
    if (!ok && opening == Opening::LastTable && !m_fellBack) {
        m_fellBack = true;
        openTable(QStringLiteral("mot"), Opening::LastTable);
        return;
    }
    // A table that cannot be opened keeps the view as it was.
    if (opening == Opening::ChosenTable)
        showCount(QString::number(m_window.currentView->recordCount()));
    rebuildBanner();
}

void WordTables::finishOpening()
{
    // A failed opening may fall back to "mot", which is filled in turn.
    while (m_window.currentView->isFilling())
        m_window.currentView->finishFilling(nullptr);
}

void WordTables::selectInChooser(const QString& table)
{
    m_panel->selectTable(table);
}

// Opens whatever the state names, so set currentTable first. As a chosen table it has no fallback
// to "mot".
void WordTables::showUnfiltered()
{
    openTable(m_window.state.currentTable, Opening::ChosenTable);
}

void WordTables::TABLES_Click()
{
    finishOpening();
    m_window.state.currentTable = m_panel->table();
    // The first filter selects every row, as the unfiltered query that
    // replaces it at once: it is shown, not read.
    m_panel->showFirstFilter();
    showUnfiltered();
    longCaptions();
    // Saved before the view is filled, so a table that proves unreadable can be remembered too;
    // openLastTable() meets that case with its fallback.
    m_window.store.save(m_window.state.currentUser, QStringLiteral("lasttable"), m_window.state.currentTable);
    showFilterCaption();
}

// 13 is the carriage return; Enter in the box and a filter picked in the list both arrive with it.
void WordTables::REQ_KeyPress(int key)
{
    if (key != 13)
        return;
    // A rejected filter keeps the table being opened, not the one before.
    finishOpening();
    if (m_panel->filter().isEmpty())
        m_panel->setFilter(QString::fromLatin1(kAllWords));
    m_window.currentView->setRecordSource(filteredWordTableQuery(m_window.state.currentTable, m_panel->filter()),
                             BoundView::UserFilter);
    m_window.currentView->refresh(nullptr); // a rejected filter leaves the view as it was
    // Read after the refresh whatever its result: after a rejection it is the count of the rows
    // still shown.
    showCount(QString::number(m_window.currentView->recordCount()));
    rebuildBanner();
}

void WordTables::REQ_Click()
{
    REQ_KeyPress(13);
}

void WordTables::rebuildBanner()
{
    m_window.setWindowTitle(banner(m_window.state.currentTable, m_window.currentView->recordCount(), m_window.state.currentUser));
}

// Puts a row position where the count normally stands, until the next showCount(). The title is
// not touched.
void WordTables::validateCurrentRow(int positionLeft)
{
    showCount(QString::number(positionLeft));
}

void WordTables::refreshOnActivate()
{
    // A view being filled is already being refreshed.
    if (!m_window.currentView->isFilling())
        m_window.currentView->refresh(nullptr);
}

void WordTables::showFilterCaption()
{
    m_panel->setFilterCaption(QStringLiteral("Requête sur les mots de la Table ") + m_window.state.currentTable);
}

// The name comes from the chooser, not from currentTable, so call this after the chooser has been
// set.
void WordTables::shortCaptions()
{
    const QString t = m_panel->table();
    m_window.importmot1->setText(QStringLiteral("Importer des mots dans '%1'").arg(t));
    m_window.exportmot->setText(QStringLiteral("Exporter les mots de '%1'").arg(t));
    m_window.edittablcourante->setText(QStringLiteral("Editer '%1'").arg(t));
    m_window.videtable->setText(QStringLiteral("Vider '%1'").arg(t));
    m_window.supprimetable->setText(QStringLiteral("Supprimer '%1'").arg(t));
}

// Used after a choice in the chooser. Only the import, export and edit entries differ from
// shortCaptions().
void WordTables::longCaptions()
{
    const QString t = m_panel->table();
    m_window.importmot1->setText(QStringLiteral("Importer des mots dans la table '%1'").arg(t));
    m_window.exportmot->setText(QStringLiteral("Exporter les mots de la table '%1'").arg(t));
    m_window.edittablcourante->setText(QStringLiteral("Editer la table '%1'").arg(t));
    m_window.videtable->setText(QStringLiteral("Vider '%1'").arg(t));
    m_window.supprimetable->setText(QStringLiteral("Supprimer '%1'").arg(t));
}

bool WordTables::showEveryWordOf(const QString& table, QString* error)
{
    // What choosing the table does to the view, the filter box, the count and
    // the title, and nothing more.
    m_panel->setTable(table);
    m_window.state.currentTable = m_panel->table();
    if (!m_panel->showFirstFilter())
        m_panel->setFilter(QString::fromLatin1(kAllWords));
    // The first filter selects every row: the unfiltered query below gives the
    // same rows, so the view is read once, not twice.
    m_window.currentView->setRecordSource(wordTableQuery(m_panel->table()));
    // The rows are read before this returns, so the caller gets the result and the reason
    // directly; openTable() can give neither.
    const bool opened = m_window.currentView->refresh(error);
    showCount(QString::number(m_window.currentView->recordCount()));
    rebuildBanner();
    return opened;
}

void WordTables::editReferenceTable()
{
    m_tools->editreftable_Click();
}
