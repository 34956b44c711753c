#pragma once

#include "worddb/viewwalk.h"

#include <QString>
#include <QStringList>

struct WordToolsContext;

// The words of an import file's text: lines ended by CR LF, LF alone or CR
// alone; a last word that no line end closes is kept. Words stay as written,
// blanks included.
QStringList splitImportLines(const QString& text);

// Import files above this size are refused: more than a million words, beyond
// what a word table is meant to hold.
inline constexpr qint64 kMaxImportFileBytes = 16 * 1024 * 1024;

struct ImportFile
{
    QStringList words;
    QString error; // French, naming the file; empty on success
};

// Reads the import file: UTF-8 when valid, otherwise Windows-1252. A missing
// file is created empty (with its folder) and gives no word.
ImportFile readImportFile(const QString& path, qint64 maxBytes = kMaxImportFileBytes);

// Adds the words to `table` in one transaction: all of them or, on failure,
// none (*error holds a French reason).
bool appendWords(const QString& databaseFile, const QString& table, const QStringList& words,
                 const RowProgress& progress, QString* error);

// enlevevide: deletes the rows of the current view whose word is blank (empty
// once the blanks at both ends are removed), then rebuilds the banner.
bool removeBlankWords(WordToolsContext& context, QString* error);

// enlevedoublons: refreshes the view and deletes each row whose word equals
// exactly the word of the row before, then rebuilds the banner.
bool removeRepeatedWords(WordToolsContext& context, QString* error);

// importmot1_Click: backup, the preparation message, the words of the import
// file added to `table`, both clean-ups, the counts before and after.
void importWords(WordToolsContext& context, const QString& table);
