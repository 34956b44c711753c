/*
 * Reads, deletes and rewrites the rows of a bound view in bulk. Callers read the words once, work
 * out positions from that list, then hand the positions back for deletion or rewriting. Each walk
 * blocks the view's signals, leaves the view past its last row, and emits a single currentChanged
 * once the block is lifted.
 */
#include "worddb/viewwalk.h"

#include "worddb/boundview.h"

#include <QSignalBlocker>

namespace {

constexpr qint64 kProgressStep = 2048;

void report(const RowProgress& progress, qint64 done, qint64 total)
{
    // Progress may be an empty function. For 5000 rows it is called at 0, 2048, 4096 and 5000.
    if (progress && (done % kProgressStep == 0 || done == total))
        progress(done, total);
}

void moveToEnd(BoundView& view)
{
    if (view.recordCount() > 0 && view.setAbsolutePosition(view.recordCount() - 1))
        view.moveNext();
}

// Runs `change(i)` for each of `count` rows inside one transaction, with the
// view's signals held; the view ends past its last row.
bool changeRows(BoundView& view, qint64 count, const RowProgress& progress, QString* error,
                const std::function<bool(qint64, QString*)>& change)
{
    bool ok = true;
    {
        // The inner scope ends the block before the emit below, which would otherwise be
        // swallowed.
        const QSignalBlocker hold(view);
        report(progress, 0, count);
        if (count > 0) {
            ok = view.beginChanges(error);
            for (qint64 i = 0; ok && i < count; ++i) {
                ok = change(i, error);
                report(progress, i + 1, count);
            }
            QString endError;
            // The end of the transaction has its own error text, used only if all went well so
            // far, so the first failure's reason is not overwritten.
            if (!view.endChanges(&endError) && ok) {
                ok = false;
                if (error)
                    *error = endError;
            }
        }
        // A walk that stopped early still reports the total, so a progress display reaches its
        // end.
        if (!ok)
            report(progress, count, count);
        moveToEnd(view);
    }
    Q_EMIT view.currentChanged();
    return ok;
}

} // namespace

QStringList viewWords(BoundView& view)
{
    QStringList words = view.columnValues(QStringLiteral("mot"));
    {
        const QSignalBlocker hold(view);
        moveToEnd(view);
    }
    Q_EMIT view.currentChanged();
    return words;
}

QList<int> repeatedWordPositions(const QStringList& words)
{
    QList<int> positions;
    // Only neighbours are compared: a, a, b, a gives position 1 alone, and a, a, a gives 1 and 2.
    for (int i = 1; i < words.size(); ++i)
        if (words[i] == words[i - 1])
            positions << i;
    return positions;
}

QList<int> wordPositions(const QStringList& words, const std::function<bool(const QString&)>& test)
{
    QList<int> positions;
    for (int i = 0; i < words.size(); ++i)
        if (test(words[i]))
            positions << i;
    return positions;
}

bool deleteViewRows(BoundView& view, const QList<int>& positions, const RowProgress& progress,
                    QString* error)
{
    bool ok;
    {
        const QSignalBlocker hold(view);
        report(progress, 0, positions.size());
        ok = view.deleteRows(positions, progress, error);
        if (!ok)
            report(progress, positions.size(), positions.size());
        moveToEnd(view);
    }
    Q_EMIT view.currentChanged();
    return ok;
}

bool rewriteViewWords(BoundView& view, const QList<std::pair<int, QString>>& changes,
                      const RowProgress& progress, QString* error)
{
    return changeRows(view, changes.size(), progress, error, [&](qint64 i, QString* why) {
        // Positions count from 0 but the message counts from 1. Returning false here stops the
        // walk at this row.
        if (!view.setAbsolutePosition(changes[i].first)) {
            if (why)
                *why =
                    QStringLiteral("la ligne %1 n'est plus dans la vue").arg(changes[i].first + 1);
            return false;
        }
        return view.setValue(QStringLiteral("mot"), changes[i].second, why);
    });
}
