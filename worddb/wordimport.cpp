#include "worddb/wordimport.h"

#include "engine/encoding.h"
#include "shell/prompts.h"
#include "shell/reasons.h"
#include "shell/textload.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/jet.h"
#include "worddb/sqlquote.h"
#include "worddb/wordexport.h"
#include "worddb/wordtoolscontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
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

// The transaction of an import on its own connection, with a cache that
// holds the whole of it, so that each page is written once at the commit.
// The write lock is taken at once: a database another program is writing
// fails here, after the engine's wait, before any word is added.
class ImportTransaction
{
public:
    bool begin(const QString& databaseFile, QString* error)
    {
        if (!m_db.open(databaseFile, error))
            return false;
        m_handle = m_db.handle();
        sqlite3_exec(m_handle, "pragma cache_size = -131072", nullptr, nullptr, nullptr);
        return run("begin immediate", error);
    }
    bool commit(QString* error)
    {
        if (run("commit", error))
            return true;
        sqlite3_exec(m_handle, "rollback", nullptr, nullptr, nullptr);
        return false;
    }
    // Any change made is undone.
    void rollback() { sqlite3_exec(m_handle, "rollback", nullptr, nullptr, nullptr); }
    sqlite3* handle() const { return m_handle; }

private:
    bool run(const char* sql, QString* error)
    {
        if (sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        if (error)
            *error = engineText(m_handle);
        return false;
    }

    Database m_db;
    sqlite3* m_handle = nullptr;
};

// A statement run once per value, bound as its one parameter.
class Repeated
{
public:
    Repeated(sqlite3* h, const QString& sql) : m_handle(h)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Repeated() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_stmt != nullptr; }
    bool run(const QByteArray& text)
    {
        sqlite3_bind_text(m_stmt, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        return step();
    }
    bool run(qint64 rowid)
    {
        sqlite3_bind_int64(m_stmt, 1, rowid);
        return step();
    }

private:
    bool step()
    {
        const bool done = sqlite3_step(m_stmt) == SQLITE_DONE;
        sqlite3_reset(m_stmt);
        return done;
    }

    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

// Adds the words in order, so that each lands beside the one before in the
// index; progress hears (done, total) now and then.
bool insertWords(sqlite3* h, const QString& id, std::vector<QByteArray> words,
                 const RowProgress& progress)
{
    Repeated insert(h, QStringLiteral("insert into %1 (mot) values (?)").arg(id));
    if (!insert.ok())
        return false;
    std::sort(words.begin(), words.end());
    const qint64 total = qint64(words.size());
    for (qint64 i = 0; i < total; ++i) {
        if (!insert.run(words[std::size_t(i)]))
            return false;
        if (progress && i % 4096 == 0)
            progress(i, total);
    }
    if (progress)
        progress(total, total);
    return true;
}

// A word of the table as the engine holds it: blank when only blanks (32).
bool isBlankUtf8(const char* text, int size)
{
    return std::all_of(text, text + size, [](char c) { return c == ' '; });
}

// The import into a view of the whole table, in one transaction: enlevevide
// and enlevedoublons on the table's own rows (blank words, and words equal to
// the word before in the view's order), then only those new words the
// clean-ups would keep: no blank, nothing the table holds, each once. All of
// it or, on failure, none.
bool importIntoWholeTable(WordToolsContext& context, const QString& table, const QStringList& added,
                          QString* error)
{
    bool quoted = false;
    const QString id = quoteIdentifier(table, &quoted);
    if (!quoted) {
        *error = QStringLiteral("nom de table incorrect");
        return false;
    }
    ImportTransaction transaction;
    if (!transaction.begin(context.databaseFile, error))
        return false;
    sqlite3* h = transaction.handle();
    auto engineFailed = [&] {
        *error = engineText(h);
        transaction.rollback();
        return false;
    };

    // The new words, each once, as the engine will hold them; those the table
    // holds are struck off while its rows are read.
    std::vector<QByteArray> candidates;
    candidates.reserve(std::size_t(added.size()));
    for (const QString& w : added)
        if (!isBlank(w))
            candidates.push_back(w.toUtf8());
    QHash<QByteArrayView, bool> isNew;
    isNew.reserve(qsizetype(candidates.size()));
    for (const QByteArray& w : candidates)
        isNew.insert(QByteArrayView(w), true);

    // The table's words in the view's order, read once as the engine holds them.
    const QByteArray select =
        jet::withExactTieBreak(QStringLiteral("select rowid, mot from %1 order by mot").arg(id))
            .toUtf8();
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(h, select.constData(), int(select.size()), &rows, nullptr) != SQLITE_OK)
        return engineFailed();
    std::vector<qint64> removed;
    std::string previous;
    bool first = true;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        const QByteArrayView word(text ? text : "", sqlite3_column_bytes(rows, 1));
        if (isBlankUtf8(word.data(), int(word.size())) ||
            (!first && std::string_view(word.data(), std::size_t(word.size())) == previous)) {
            removed.push_back(sqlite3_column_int64(rows, 0));
        } else if (const auto known = isNew.find(word); known != isNew.end()) {
            *known = false;
        }
        previous.assign(word.data(), std::size_t(word.size()));
        first = false;
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE)
        return engineFailed();

    const RowProgress cleaning =
        context.progressOf(QStringLiteral("Suppression des mots vides et des doublons…"));
    {
        // In the index's order, whose pages (and comparisons) cost the most.
        Repeated remove(h, QStringLiteral("delete from %1 where rowid = ?").arg(id));
        if (!remove.ok())
            return engineFailed();
        const qint64 total = qint64(removed.size());
        for (qint64 i = 0; i < total; ++i) {
            if (!remove.run(removed[std::size_t(i)]))
                return engineFailed();
            if (cleaning && i % 4096 == 0)
                cleaning(i, total);
        }
        if (cleaning)
            cleaning(total, total);
    }

    std::vector<QByteArray> kept;
    for (const QByteArray& w : candidates) {
        const auto entry = isNew.find(QByteArrayView(w));
        if (*entry) {
            *entry = false; // the next of the same is not new
            kept.push_back(w); // shared, not copied
        }
    }
    if (!insertWords(h, id, std::move(kept), context.progressOf(QStringLiteral("Import des mots…"))))
        return engineFailed();
    return transaction.commit(error);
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
    bool quoted = false;
    const QString id = quoteIdentifier(table, &quoted);
    if (!quoted) {
        if (error)
            *error = QStringLiteral("nom de table incorrect");
        return false;
    }
    ImportTransaction transaction;
    if (!transaction.begin(databaseFile, error))
        return false;
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(words.size()));
    for (const QString& w : words)
        utf8.push_back(w.toUtf8());
    if (!insertWords(transaction.handle(), id, std::move(utf8), progress)) {
        if (error)
            *error = engineText(transaction.handle());
        transaction.rollback();
        return false;
    }
    return transaction.commit(error);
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
    // Every row of the table is in view: the clean-ups and the new words go
    // in one transaction, which adds only the words the clean-ups would keep.
    const bool wholeTable = view.recordSource() == wordTableQuery(table);
    const bool added =
        wholeTable ? importIntoWholeTable(context, table, file.words, &error)
                   : appendWords(context.databaseFile, table, file.words,
                                 context.progressOf(QStringLiteral("Import des mots…")), &error);
    if (!added) {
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
