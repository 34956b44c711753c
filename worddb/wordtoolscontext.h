#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class BoundView;
class Prompts;

// What the word tools need from the main window: the table chooser, the
// captions, the banner, the grid editor and a place to show long work.
class WordToolsHost
{
public:
    virtual ~WordToolsHost() = default;
    // Clears the table chooser and lists the word tables again (chargetables).
    virtual void reloadTables() = 0;
    // Puts `table` in the table chooser and chooses it (TABLES_Click).
    virtual void chooseTable(const QString& table) = 0;
    // Makes `table` current with its unfiltered view, its count as the view's
    // caption and the short menu captions, without storing it as last table.
    virtual void showUnfilteredTable(const QString& table) = 0;
    // Opens the grid editor on the current table (Command13_Click).
    virtual void openGrid() = 0;
    virtual void setViewCaption(const QString& caption) = 0;
    // Rebuilds the main window's title.
    virtual void showBanner() = 0;
    // Long work reports `done` of `total` rows now and then, and once with
    // done == total at its end; the window may show it and handle its events.
    virtual void progress(const QString& what, qint64 done, qint64 total) = 0;
};

// Everything a word tool works on: the current view, the boxes, the window,
// the files of the program folder and the clock that dates the backups.
struct WordToolsContext
{
    BoundView& view;
    Prompts& dialogs;
    WordToolsHost& host;
    QString databaseFile;
    QString exportFolder;
    QString importFile;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // Row counts of a long piece of work, passed on to the window as `what`.
    std::function<void(qint64, qint64)> progressOf(const QString& what)
    {
        return [this, what](qint64 done, qint64 total) { host.progress(what, done, total); };
    }
};
