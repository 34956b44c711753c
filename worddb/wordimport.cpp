#include "worddb/wordimport.h"

#include "engine/encoding.h"
#include "shell/prompts.h"
#include "shell/reasons.h"
#include "shell/textload.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"
#include "worddb/wordexport.h"
#include "worddb/wordtoolscontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

const char* const kNothingImported = "Rien n'a été importé.";

QString engineText(sqlite3* h)
{
    return databaseReason(h, sqlite3_extended_errcode(h));
}

bool isBlank(const QString& word)
{
    return trimBlanks(word).isEmpty();
}

// The rows enlevevide and then enlevedoublons delete: blank words, and words
// equal to the word before. Equal words are neighbours, so no blank row
// stands between two of them.
QList<int> blankOrRepeatedPositions(const QStringList& words)
{
    QList<int> positions;
    for (int i = 0; i < words.size(); ++i)
        if (isBlank(words[i]) || (i > 0 && words[i] == words[i - 1]))
            positions << i;
    return positions;
}

// The words of `added` that the clean-ups would keep, when every row of the
// table is in the view (`present`): no blank, nothing the table holds, each
// once. Adding only those gives the table the clean-ups would leave, without
// adding rows only to delete them.
QStringList wordsToKeep(const QStringList& present, const QStringList& added)
{
    QSet<QString> seen;
    seen.reserve(present.size() + added.size());
    for (const QString& w : present)
        seen.insert(w);
    QStringList kept;
    for (const QString& w : added) {
        if (isBlank(w) || seen.contains(w))
            continue;
        seen.insert(w);
        kept << w;
    }
    return kept;
}

} // namespace

QStringList splitImportLines(const QString& text)
{
    QStringList words;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        words << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        words << text.mid(start);
    return words;
}

ImportFile readImportFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        // As if the user had put an empty file there: nothing to import.
        QDir().mkpath(QFileInfo(path).absolutePath());
        file.open(QIODevice::WriteOnly);
        return {};
    }
    if (QFileInfo(path).isDir())
        return {
            {},
            QStringLiteral("Impossible de lire le fichier « %1 » : c'est un dossier.").arg(path)};
    if (!file.open(QIODevice::ReadOnly))
        return {{},
                QStringLiteral("Impossible de lire le fichier « %1 » : %2.")
                    .arg(path, fileReason(file))};
    if (file.size() > maxBytes)
        return {{},
                QStringLiteral("Le fichier « %1 » est trop gros (%2 Mo) : un import est "
                               "limité à %3 Mo.")
                    .arg(path)
                    .arg((file.size() + (1 << 20) - 1) >> 20)
                    .arg(maxBytes >> 20)};
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {{},
                QStringLiteral("Impossible de lire le fichier « %1 » : %2.")
                    .arg(path, fileReason(file))};
    if (bytes.contains('\0'))
        return {{}, QStringLiteral("Le fichier « %1 » n'est pas un fichier texte.").arg(path)};
    return {splitImportLines(decodeText(bytes)), {}};
}

bool appendWords(const QString& databaseFile, const QString& table, const QStringList& words,
                 const RowProgress& progress, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    bool quoted = false;
    const QString id = quoteIdentifier(table, &quoted);
    if (!quoted)
        return fail(QStringLiteral("nom de table incorrect"));
    Database db;
    QString openError;
    if (!db.open(databaseFile, &openError))
        return fail(openError);
    sqlite3* h = db.handle();
    // The whole transaction stays in memory.
    sqlite3_exec(h, "pragma cache_size = -131072", nullptr, nullptr, nullptr);
    // The write lock is taken at once: a database another program is writing
    // fails here, after the engine's wait, before any word is added.
    if (sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(engineText(h));
    const QByteArray sql = QStringLiteral("insert into %1 (mot) values (?)").arg(id).toUtf8();
    sqlite3_stmt* insert = nullptr;
    bool ok =
        sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &insert, nullptr) == SQLITE_OK;
    // Added in order, each word lands beside the one before in the index.
    std::vector<QByteArray> sorted;
    sorted.reserve(words.size());
    for (const QString& w : words)
        sorted.push_back(w.toUtf8());
    std::sort(sorted.begin(), sorted.end());
    const qint64 total = qint64(sorted.size());
    for (qint64 i = 0; ok && i < total; ++i) {
        const QByteArray& utf8 = sorted[std::size_t(i)];
        sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (progress && (i % 4096 == 0))
            progress(i, total);
    }
    QString why = ok ? QString() : engineText(h);
    sqlite3_finalize(insert);
    if (ok && sqlite3_exec(h, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ok = false;
        why = engineText(h);
    }
    if (!ok)
        sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    if (progress)
        progress(total, total);
    return ok || fail(why);
}

bool removeBlankWords(WordToolsContext& context, QString* error)
{
    BoundView& view = context.view;
    if (view.recordCount() == 0)
        return true;
    const bool ok =
        deleteViewRows(view, wordPositions(viewWords(view), isBlank),
                       context.progressOf(QStringLiteral("Suppression des mots vides…")), error);
    context.host.showBanner();
    return ok;
}

bool removeRepeatedWords(WordToolsContext& context, QString* error)
{
    BoundView& view = context.view;
    if (view.recordCount() == 0)
        return true;
    view.refresh(nullptr);
    const bool ok =
        deleteViewRows(view, repeatedWordPositions(viewWords(view)),
                       context.progressOf(QStringLiteral("Suppression des doublons…")), error);
    context.host.showBanner();
    return ok;
}

void importWords(WordToolsContext& context, const QString& table)
{
    Prompts& dialogs = context.dialogs;
    BoundView& view = context.view;
    dialogs.message(QStringLiteral("Avant l'import je fait une sauvegarde au cas ou !"));
    const worddb::ExportResult backup =
        exportCurrentView(context, table, QString::fromUtf8(kNothingImported));
    if (!backup.ok())
        return;
    const quint64 backedUp = view.rowsGeneration();
    view.refresh(nullptr);
    dialogs.message(QStringLiteral("placez ou éditez dans le repertoire de Tavelin/import un "
                                   "fichier nomé mot.txt (un mot par ligne)"));
    const int before = view.recordCount();

    const ImportFile file = readImportFile(context.importFile);
    if (!file.error.isEmpty()) {
        dialogs.message(file.error + QLatin1Char(' ') + QString::fromUtf8(kNothingImported));
        return;
    }
    auto cleanUpFailed = [&](const QString& error) {
        dialogs.message(QStringLiteral("Les mots vides ou en double n'ont pas tous pu être "
                                       "retirés de la table « %1 » : %2.")
                            .arg(table, error));
    };
    QString error;
    QStringList added = file.words;
    const bool wholeTable = view.recordSource() == wordTableQuery(table);
    if (wholeTable) {
        // Every row of the table is in view: the clean-ups only have the
        // table's own blank and repeated words to delete, which go first,
        // and only the new words they would keep are added.
        view.refresh(nullptr); // another program may have changed the table meanwhile
        const QStringList present =
            view.rowsGeneration() == backedUp ? backup.words : viewWords(view);
        if (!deleteViewRows(view, blankOrRepeatedPositions(present),
                            context.progressOf(QStringLiteral("Suppression des mots vides et des "
                                                              "doublons…")),
                            &error))
            cleanUpFailed(error);
        added = wordsToKeep(present, file.words);
    }
    if (!appendWords(context.databaseFile, table, added,
                     context.progressOf(QStringLiteral("Import des mots…")), &error)) {
        dialogs.message(
            QStringLiteral("Les mots de « %1 » n'ont pas pu être ajoutés à la table "
                           "« %2 » : %3. %4")
                .arg(context.importFile, table, error, QString::fromUtf8(kNothingImported)));
        return;
    }
    view.refresh(nullptr);
    if (wholeTable)
        context.host.showBanner();
    else if (!removeBlankWords(context, &error) || !removeRepeatedWords(context, &error))
        cleanUpFailed(error);
    const int after = view.recordCount();
    dialogs.message(QStringLiteral("avant import %1 Après import %2").arg(before).arg(after));
    context.host.setViewCaption(QString::number(after));
    context.host.showBanner();
}
