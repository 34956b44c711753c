#pragma once

#include <QString>

// A table or column name written as an SQL identifier: between double quotes,
// a double quote inside doubled, so that no name can leave the quoting.
// Names that cannot be written safely (empty, control characters, broken
// UTF-16) are refused: the result is empty and *ok is false.
QString quoteIdentifier(const QString& name, bool* ok = nullptr);

// A text written as an SQL string literal, single quotes doubled.
QString quoteString(const QString& text);

// The view queries of a word table: every row ordered by `mot`, or the rows
// that pass `filter` (inserted unchanged, run read-only by the view).
// Empty when the table name is refused.
QString wordTableQuery(const QString& table);
QString filteredWordTableQuery(const QString& table, const QString& filter);
