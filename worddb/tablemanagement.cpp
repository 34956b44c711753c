/*
 * Creates, empties and deletes word tables on behalf of the window, talking to the user through
 * the context's dialogs. Emptying and deleting both start with an export of the view and go no
 * further if it fails; later error messages name that export's path. Changes to whole tables go
 * through a short-lived Database of their own, so the view has to be refreshed or given a new
 * source around them.
 */
#include "worddb/tablemanagement.h"

#include "shell/prompts.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"
#include "worddb/viewwalk.h"
#include "worddb/wordexport.h"
#include "worddb/wordtoolscontext.h"

namespace {

const char* const kBackupFirst = "Avant la bétise je vous fait une exportation !";

} // namespace

bool createTable(WordToolsContext& context)
{
    const std::optional<QString> name =
        context.dialogs.input(QStringLiteral("donnez moi le nom de cette nouvelle table ?"));
    if (!name || name->isEmpty())
        return false;
    Database db;
    if (!db.open(context.databaseFile, nullptr) || !db.createWordTable(*name, nullptr)) {
        context.dialogs.message(QStringLiteral("erreur de creation de table"));
        return false;
    }
    // The new table is listed before it is chosen, and chosen before the grid opens.
    db.close();
    context.host.reloadTables();
    context.host.chooseTable(*name);
    context.host.openGrid();
    return true;
}

bool emptyCurrentView(WordToolsContext& context, const QString& table)
{
    context.dialogs.message(QString::fromUtf8(kBackupFirst));
    const worddb::ExportResult backup =
        exportCurrentView(context, table, QStringLiteral("La table n'a pas été vidée."));
    if (!backup.ok())
        return false;
    BoundView& view = context.view;
    QString error;
    bool ok;
    // Comparing the query text tells whether a filter is on. For a table "verbes", the plain query
    // ends in: from "verbes" order by mot. A filtered one has a where clause in between, so it
    // differs and only the rows in the view are deleted.
    if (view.recordSource() == wordTableQuery(table)) {
        // The view, just read again by the backup, holds the whole table.
        Database db;
        ok = db.open(context.databaseFile, &error) &&
             db.execute(QStringLiteral("delete from ") + quoteIdentifier(table), &error);
        // Done whether or not the delete worked, so the view shows what is really left.
        view.refresh(nullptr);
    } else {
        // Positions 0 to recordCount() - 1, in the ascending order deleteViewRows() requires.
        QList<int> everyRow;
        everyRow.reserve(view.recordCount());
        for (int i = 0; i < view.recordCount(); ++i)
            everyRow << i;
        ok = deleteViewRows(view, everyRow,
                            context.progressOf(QStringLiteral("Suppression des mots…")), &error);
    }
    context.host.showBanner();
    if (!ok) {
        context.dialogs.message(QStringLiteral("La table « %1 » n'a pas pu être entièrement "
                                               "vidée : %2. Ses mots sont dans « %3 ».")
                                    .arg(table, error, backup.path));
        return false;
    }
    context.dialogs.message(QStringLiteral("La Table est maintenant vide"));
    return true;
}

TableDeletion deleteCurrentTable(WordToolsContext& context, const QString& table)
{
    if (table == QLatin1String("mot"))
        return TableDeletion::NotAllowed;
    context.dialogs.message(QString::fromUtf8(kBackupFirst));
    // The whole table goes, so the whole table is backed up, whatever filter
    // the view holds; a failed backup gives the filter back.
    BoundView& view = context.view;
    // Source and trust are kept as a pair: a filter typed by the user must go back in with the
    // trust level it had, not with the default one.
    const QString shownSource = view.recordSource();
    const BoundView::SourceTrust shownTrust = view.recordSourceTrust();
    view.setRecordSource(wordTableQuery(table));
    const worddb::ExportResult backup =
        exportCurrentView(context, table, QStringLiteral("La table n'a pas été supprimée."));
    if (!backup.ok()) {
        view.setRecordSource(shownSource, shownTrust);
        view.refresh(nullptr);
        return TableDeletion::Abandoned;
    }

    // The view lets go of the table's query before the drop, which runs on another connection;
    // SQLite can refuse to drop a table while another connection is still reading it.
    view.setRecordSource(QString());
    view.refresh(nullptr);
    Database db;
    QString error;
    if (!db.open(context.databaseFile, &error) || !db.dropTable(table, &error)) {
        // The table is still there: the view shows it again, unfiltered.
        view.setRecordSource(wordTableQuery(table));
        view.refresh(nullptr);
        context.host.showBanner();
        context.dialogs.message(QStringLiteral("La table « %1 » n'a pas pu être supprimée : %2. "
                                               "Ses mots sont dans « %3 ».")
                                    .arg(table, error, backup.path));
        return TableDeletion::Abandoned;
    }
    db.close();
    context.host.reloadTables();
    // "mot" is already in the view when the message appears; choosing it comes after the message.
    context.host.showUnfilteredTable(QStringLiteral("mot"));
    context.dialogs.message(QStringLiteral("La Table est Supprimée"));
    context.host.chooseTable(QStringLiteral("mot"));
    return TableDeletion::Deleted;
}
