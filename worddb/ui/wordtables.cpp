/*
 * Keeps the main window in step with the current word table. Choosing a table or applying a filter
 * turns into a query for the bound view, which is refreshed before the count and the banner are
 * taken from it. The current table's name lives in the window's state, and the queries, the banner
 * and the filter label read it there, so it has to be set before they are built. The menu captions
 * take the name from the TABLES box instead.
 */
#include "worddb/ui/wordtables.h"

#include "engine/settings.h"
#include "shell/ui/mainpf.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

constexpr const char* kAllWords = "mot like '*'";

// Enter in the filter box applies it; the key does not reach the box, so
// the box does not also report a list choice.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter)
        : QObject(parent), m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt gives the main Enter key and the keypad one different codes; both apply the
            // filter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

WordTables::WordTables(MainPF& window) : QObject(&window), w(window)
{
    connect(w.TABLES, &QComboBox::activated, this, &WordTables::TABLES_Click);
    connect(w.REQ, &QComboBox::activated, this, &WordTables::REQ_Click);
    // The filter object is a child of this one and is deleted with it.
    w.REQ->lineEdit()->installEventFilter(new EnterFilter(this, [this] { REQ_KeyPress(13); }));
    connect(w.currentView, &BoundView::validate, this, &WordTables::validateCurrentRow);
    connect(w.currentView, &BoundView::currentChanged, this,
            [this] { w.currentWord->setText(w.currentView->value(QStringLiteral("mot"))); });
}

QString WordTables::banner(const QString& table, int count, const QString& user)
{
    return QStringLiteral("Tavelin Version 3.2.5, Table : %1 (%2),   Utilisateur=%3")
        .arg(table)
        .arg(count)
        .arg(user);
}

bool WordTables::loadTables(QString* error)
{
    Database db;
    if (!db.open(w.paths.DatabaseFile, error))
        return false;
    const QList<TableDef> defs = db.tableDefs(error);
    // An empty list alone is not a failure; it becomes one when the engine also left an error
    // text.
    if (defs.isEmpty() && error && !error->isEmpty())
        return false;
    const QSignalBlocker blocker(w.TABLES);
    // Leaves out "ref" and the tables whose attribute is not 0.
    for (const TableDef& def : defs)
        if (def.attribute == 0 && def.name != QLatin1String("ref"))
            w.TABLES->addItem(def.name);
    return true;
}

void WordTables::showCount(const QString& caption)
{
    w.currentView->setCaption(caption);
    w.countBox->setText(caption);
}

void WordTables::openLastTable()
{
    QString table = w.store.get(w.state.currentUser, QStringLiteral("lasttable"));
    if (table.isEmpty())
        table = QStringLiteral("mot");
    // State and box take the name before the refresh tells whether the table can be read. After a
    // failure they still show the failed name, until the second call puts "mot" in both.
    auto open = [this](const QString& name) {
        w.state.currentTable = name;
        const QSignalBlocker blocker(w.TABLES);
        w.TABLES->setEditText(name);
        w.currentView->setDatabase(w.paths.DatabaseFile);
        w.currentView->setRecordSource(wordTableQuery(name));
        return w.currentView->refresh(nullptr);
    };
    if (!open(table))
        open(QStringLiteral("mot"));
    // Needs the box text set by open(), so it cannot move above it.
    shortCaptions();
    rebuildBanner();
    setLabel31();
}

void WordTables::selectFirstFilter()
{
    if (w.REQ->count() > 0) {
        w.REQ->setCurrentIndex(0);
        // QComboBox::activated is emitted for a user's choice, not for setCurrentIndex(), so the
        // filter has to be applied by hand.
        REQ_Click();
    }
}

void WordTables::showUnfiltered()
{
    w.currentView->setRecordSource(wordTableQuery(w.state.currentTable));
    w.currentView->refresh(nullptr); // a table that cannot be opened keeps the view as it was
    showCount(QString::number(w.currentView->recordCount()));
    rebuildBanner();
}

void WordTables::TABLES_Click()
{
    // Must come first, as the filter query is built from the state. The first filter is applied
    // and then replaced by the unfiltered view, so the filter box shows that entry while the view
    // and the count cover the whole table.
    w.state.currentTable = w.TABLES->currentText();
    selectFirstFilter();
    showUnfiltered();
    longCaptions();
    w.store.save(w.state.currentUser, QStringLiteral("lasttable"), w.state.currentTable);
    setLabel31();
}

void WordTables::REQ_KeyPress(int key)
{
    // 13 is the carriage return code; the Enter filter and REQ_Click() both pass it to get here.
    if (key != 13)
        return;
    // An empty box would leave "where" with no condition. With table "mot" the query becomes:
    // select * from "mot" where mot like '*' order by mot.
    if (w.REQ->currentText().isEmpty())
        w.REQ->setEditText(QString::fromLatin1(kAllWords));
    // The typed text goes into the statement unchanged, so the source is marked as a user filter.
    w.currentView->setRecordSource(filteredWordTableQuery(w.state.currentTable, w.REQ->currentText()),
                             BoundView::UserFilter);
    w.currentView->refresh(nullptr); // a rejected filter leaves the view as it was
    showCount(QString::number(w.currentView->recordCount()));
    rebuildBanner();
}

void WordTables::REQ_Click()
{
    REQ_KeyPress(13);
}

void WordTables::rebuildBanner()
{
    w.setWindowTitle(banner(w.state.currentTable, w.currentView->recordCount(), w.state.currentUser));
}

void WordTables::validateCurrentRow(int positionLeft)
{
    // The position left takes the place of the record count in the caption and the box, until the
    // next showCount(); the banner keeps its count.
    showCount(QString::number(positionLeft));
}

void WordTables::refreshOnActivate()
{
    w.currentView->refresh(nullptr);
}

void WordTables::setLabel31()
{
    w.filterLabel->setText(QStringLiteral("Requête sur les mots de la Table ") +
                       w.state.currentTable);
}

void WordTables::shortCaptions()
{
    // Read from the box, not from the state, so the box must already show the current table.
    const QString t = w.TABLES->currentText();
    w.importmot1->setText(QStringLiteral("Importer des mots dans '%1'").arg(t));
    w.exportmot->setText(QStringLiteral("Exporter les mots de '%1'").arg(t));
    w.edittablcourante->setText(QStringLiteral("Editer '%1'").arg(t));
    w.videtable->setText(QStringLiteral("Vider '%1'").arg(t));
    w.supprimetable->setText(QStringLiteral("Supprimer '%1'").arg(t));
}

void WordTables::longCaptions()
{
    const QString t = w.TABLES->currentText();
    w.importmot1->setText(QStringLiteral("Importer des mots dans la table '%1'").arg(t));
    w.exportmot->setText(QStringLiteral("Exporter les mots de la table '%1'").arg(t));
    w.edittablcourante->setText(QStringLiteral("Editer la table '%1'").arg(t));
    w.videtable->setText(QStringLiteral("Vider '%1'").arg(t));
    w.supprimetable->setText(QStringLiteral("Supprimer '%1'").arg(t));
}
