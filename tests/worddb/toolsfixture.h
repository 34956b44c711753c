/*
 * Builds the temporary program folder that word tool tests run against, and reads back what the
 * tools did to it. A ToolsFixture creates the database first, then points its view at it, and
 * offers view, prompts, host, paths and a stopped clock through one context. Results can be
 * checked in the database through a separate connection, in the backup files on disk, and in the
 * host's call log, which keeps the order of the requests. The temporary folder holds those files,
 * so they go when the fixture does.
 */
#pragma once

#include "support/fakes.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"
#include "worddb/wordtoolscontext.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

// Records what the word tools ask of the main window.
class RecordingHost : public WordToolsHost
{
public:
    void reloadTables() override { calls << "reloadTables"; }
    void chooseTable(const QString& t) override { calls << "chooseTable " + t; }
    void showUnfilteredTable(const QString& t) override { calls << "showUnfilteredTable " + t; }
    void openGrid() override { calls << "openGrid"; }
    void setViewCaption(const QString& c) override { calls << "setViewCaption " + c; }
    void showBanner() override { calls << "showBanner"; }
    void progress(const QString&, qint64 done, qint64 total) override
    {
        lastProgress = {done, total};
    }

    QStringList calls;
    // Stays at -1, -1 until progress() is first called, which tells "no report" from a report of 0
    // out of 0. Later calls overwrite the pair.
    std::pair<qint64, qint64> lastProgress{-1, -1};
};

using TableWords = QList<std::pair<QString, QStringList>>;

// Every word of a table, sorted exactly; "<absent>" when there is no such table.
inline QStringList tableWords(const QString& databaseFile, const QString& table)
{
    Database db;
    if (!db.open(databaseFile, nullptr))
        return {"<no database>"};
    QSqlQuery q(db.connection());
    // A failed select is taken as a missing table; a table that exists but has no words gives an
    // empty list instead.
    if (!q.exec("select mot from " + quoteIdentifier(table)))
        return {"<absent>"};
    QStringList words;
    while (q.next())
        words << q.value(0).toString();
    // Sorts by character code, unlike the view: "Chat" comes before "abri" here because capitals
    // have lower codes.
    std::sort(words.begin(), words.end());
    return words;
}

// A program folder with a word database (table `ref` and the given word
// tables), the current view, answered boxes and a clock stopped at
// 17 February, 14:30:52.
struct ToolsFixture
{
    explicit ToolsFixture(const TableWords& tables)
        : databaseFile(dir.filePath("db/tvmot.db")), exportFolder(dir.filePath("import/")),
          importFile(dir.filePath("import/mot.txt"))
    {
        QDir(dir.path()).mkpath("db");
        QFile f(databaseFile);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(databaseFile));
        f.close();
        Database db;
        QString error;
        if (!db.open(databaseFile, &error) ||
            !db.execute("create table ref (car TEXT, cw TEXT, wav TEXT)", &error))
            qFatal("%s", qPrintable(error));
        for (const auto& [table, words] : tables) {
            if (!db.createWordTable(table, &error))
                qFatal("%s", qPrintable(error));
            QSqlQuery q(db.connection());
            q.prepare("insert into " + quoteIdentifier(table) + " (mot) values (?)");
            for (const QString& w : words) {
                // A null QString is stored as SQL NULL and an empty one as '', so a test can set
                // up both.
                q.addBindValue(w.isNull() ? QVariant() : QVariant(w));
                q.exec();
            }
        }
        view.setDatabase(databaseFile);
    }

    static QDateTime fixedTime() { return QDateTime(QDate(2024, 2, 17), QTime(14, 30, 52)); }

    // The view as the main window shows a table, filtered or not.
    bool show(const QString& table, const QString& filter = {})
    {
        if (filter.isEmpty())
            view.setRecordSource(wordTableQuery(table));
        else
            view.setRecordSource(filteredWordTableQuery(table, filter), BoundView::UserFilter);
        return view.refresh();
    }

    QStringList tableWords(const QString& table) const
    {
        return ::tableWords(databaseFile, table);
    }

    // The name joins the table and the stopped clock: `mot` gives mot17-02_143052.txt. Change it
    // together with fixedTime().
    QString backupPath(const QString& table) const
    {
        return QDir(exportFolder).absoluteFilePath(table + "17-02_143052.txt");
    }

    QByteArray backupBytes(const QString& table) const
    {
        QFile f(backupPath(table));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Puts a folder where the backup of `table` would be written.
    void blockBackup(const QString& table) const { QDir().mkpath(backupPath(table)); }

    QTemporaryDir dir;
    QString databaseFile, exportFolder, importFile;
    BoundView view;
    FakePrompts dialogs;
    RecordingHost host;
    // Must stay below the members it is built from, since members are initialised in declaration
    // order.
    WordToolsContext context{
        view, dialogs, host, databaseFile, exportFolder, importFile, &ToolsFixture::fixedTime};
};
