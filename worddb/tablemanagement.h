#pragma once

#include <QString>

struct WordToolsContext;

// createtable_Click: asks for the name and creates the word table; it is then
// listed, made current and opened in the grid editor. A cancelled or empty
// answer does nothing; a name the engine refuses (an existing table such as
// "mot" or "ref", a name that cannot be quoted) gives "erreur de creation de
// table". True when the table was created.
bool createTable(WordToolsContext& context);

// videtable_Click: backup of the current view, then every row of the view is
// deleted (rows outside a filter stay). False when nothing was deleted
// because the backup could not be written, or when a deletion failed.
bool emptyCurrentView(WordToolsContext& context, const QString& table);

// What supprimetable_Click did.
enum class TableDeletion
{
    NotAllowed, // the table is "mot": nothing happened, not even a message
    Abandoned,  // the backup or the deletion failed: the table is still there
    Deleted     // the table is gone and "mot" is current
};

// supprimetable_Click: backup of the whole table (a filter on the view does
// not narrow it), then the table is deleted
// and "mot" becomes current (which stores it as the last table).
TableDeletion deleteCurrentTable(WordToolsContext& context, const QString& table);
