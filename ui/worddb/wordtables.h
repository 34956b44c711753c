#pragma once

#include "ui/common/actions.h"

#include <QObject>
#include <QString>

class MainPF;
class WordTools;
namespace ui {
class WordPanel;
}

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

    // The current table's unfiltered view; its count and the banner once the
    // view is filled.
    void showUnfiltered();
    void showCount(const QString& caption) override;
    bool showEveryWordOf(const QString& table, QString* error) override;
    void editReferenceTable() override;

    static QString banner(const QString& table, int count, const QString& user);
    void shortCaptions();

    // The word tools (menu "Table", grid editor, maintenance buttons).
    WordTools* tools() const { return m_tools; }

    // The banner while the view is being filled: no count until it is known.
    static QString bannerWithoutCount(const QString& table, const QString& user);

private:
    // What a view being filled will complete.
    enum class Opening
    {
        None,
        LastTable,  // the user's last table, falling back to "mot"
        ChosenTable // a table chosen in TABLES
    };

    // Opens a table in the view; the view is filled from the event loop and
    // the count shown once it is known.
    void openTable(const QString& table, Opening opening);
    void viewFilled(bool ok);
    // Reads the rest of an opening under way, so that the next change of the
    // view starts from the opened table.
    void finishOpening();
    void selectInChooser(const QString& table);
    void longCaptions();
    void showFilterCaption();

    MainPF& m_window;
    WordTools* m_tools = nullptr;
    ui::WordPanel* m_panel = nullptr;
    Opening m_opening = Opening::None;
    bool m_fellBack = false;
};
