#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class BoundView;

// The current view walked row by row, as the clean-ups and the maintenance
// buttons do. The rows are read once and changed by position; the view's
// signals are held during the walk and one change is reported at its end, so
// that a long walk does not redraw the window once per row.

using RowProgress = std::function<void(qint64 done, qint64 total)>;

// Column `mot` of every row in view order, an absent word read as empty. The
// view ends past its last row.
QStringList viewWords(BoundView& view);

// Positions of the rows whose word equals, exactly, the word of the row
// before: one pass over a view ordered by `mot` keeps the first of each run.
QList<int> repeatedWordPositions(const QStringList& words);

// Positions of the words for which `test` holds.
QList<int> wordPositions(const QStringList& words, const std::function<bool(const QString&)>& test);

// Deletes the rows at `positions` (ascending) in one transaction. On failure
// the rows deleted so far stay deleted and *error holds the engine's text.
// The view ends past its last row.
bool deleteViewRows(BoundView& view, const QList<int>& positions, const RowProgress& progress,
                    QString* error);

// Writes the word of each (position, word) in one transaction; same rules.
bool rewriteViewWords(BoundView& view, const QList<std::pair<int, QString>>& changes,
                      const RowProgress& progress, QString* error);
