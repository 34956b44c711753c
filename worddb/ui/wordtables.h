#pragma once

#include "shell/ui/actions.h"

#include <QObject>
#include <QString>

class MainPF;
class WordTools;

// The word tables, the current table and its view `currentView`, the filter box,
// the banner and the captions that name the current table.
class WordTables : public QObject, public TableActions
{
    Q_OBJECT
public:
    explicit WordTables(MainPF& window);

    // Lists the word tables in TABLES; false with the reason on failure.
    bool loadTables(QString* error) override;
    // The user's last table, with its fallback to "mot".
    void openLastTable() override;
    void TABLES_Click();
    void REQ_KeyPress(int key);
    void REQ_Click();
    void rebuildBanner() override;
    void validateCurrentRow(int positionLeft);
    void refreshOnActivate() override;

    // The first entry of the filter list applied, as choosing it does.
    void selectFirstFilter();
    // The current table's unfiltered view, its count and the banner.
    void showUnfiltered();
    void showCount(const QString& caption) override;

    static QString banner(const QString& table, int count, const QString& user);
    void shortCaptions();

    // The word tools (menu "Table", grid editor, maintenance buttons).
    WordTools* tools() const { return m_tools; }

private:
    void longCaptions();
    void setLabel31();

    MainPF& m_window;
    WordTools* m_tools = nullptr;
};
