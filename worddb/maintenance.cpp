/*
 * Picks row positions or replacement texts from one reading of the view's words, then passes them
 * to the view helpers that delete or rewrite the rows. The picking is finished before the first
 * change, so positions refer to the view as it stood at the start. A failure is reported through
 * the context's dialogs.
 */
#include "worddb/maintenance.h"

#include "shell/prompts.h"
#include "worddb/viewwalk.h"
#include "worddb/wordtoolscontext.h"

#include <QStringEncoder>

namespace {

void reportFailure(WordToolsContext& context, bool ok, const QString& error)
{
    if (!ok)
        context.dialogs.message(QStringLiteral("La vue n'a pas pu être entièrement corrigée : %1.")
                                    .arg(error));
}

void deleteRows(WordToolsContext& context, const QList<int>& positions, const QString& what)
{
    QString error;
    const bool ok = deleteViewRows(context.view, positions, context.progressOf(what), &error);
    reportFailure(context, ok, error);
}

} // namespace

void removeNeighbourRepeats(WordToolsContext& context)
{
    deleteRows(context, repeatedWordPositions(viewWords(context.view)),
               QStringLiteral("Suppression des doublons…"));
}

void removeEmptyWords(WordToolsContext& context)
{
    deleteRows(context,
               wordPositions(viewWords(context.view), [](const QString& w) { return w.isEmpty(); }),
               QStringLiteral("Suppression des mots vides…"));
}

void repairMacronAccents(WordToolsContext& context)
{
    const QChar macron(0x00AF);
    const QStringList words = viewWords(context.view);
    QList<std::pair<int, QString>> changes;
    // Words without the sign stay out of the list and are not rewritten; "p¯re" at position 4
    // gives the pair (4, "père").
    for (int i = 0; i < words.size(); ++i)
        if (words[i].contains(macron))
            changes.append({i, QString(words[i]).replace(macron, QChar(0x00E8))});
    QString error;
    const bool ok =
        rewriteViewWords(context.view, changes,
                         context.progressOf(QStringLiteral("Correction des accents…")), &error);
    reportFailure(context, ok, error);
}

std::optional<int> windows1252CodeAfter(const QString& text, qsizetype caret)
{
    if (caret < 0 || caret >= text.size())
        return std::nullopt;
    QStringEncoder encoder("windows-1252");
    const QByteArray code = encoder.encode(QStringView(text).mid(caret, 1));
    if (encoder.hasError() || code.size() != 1)
        return 63;
    // The cast to unsigned keeps codes above 127 positive: "é" is byte 0xE9 and gives 233, not
    // -23.
    return quint8(code[0]);
}
