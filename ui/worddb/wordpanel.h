#pragma once

#include "ui/common/mainpf.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui {

// The word panel at the top of the exercise panel: the table chooser with
// its "E" button, the filter box and the count of the current view. It owns
// its controls; the word-table handlers drive it through these functions
// and its signals.
class WordPanel : public QWidget
{
    Q_OBJECT
public:
    explicit WordPanel(QWidget* parent = nullptr);
    // A panel made for the window and put at the top of its exercise panel.
    static WordPanel* addTo(MainPF& window);

    // Every control with its documented name, for the window's name list.
    QList<MainPF::NamedControl> namedControls();

    // The table chooser.
    QString table() const;
    // Shows a table name as typed, the list left as it is.
    void setTable(const QString& table);
    // Selects a listed table (letter case ignored, as the database does) and
    // shows the name as given; the chooser's own handling does not run.
    void selectTable(const QString& table);
    // Adds tables to the list, quietly.
    void addTables(const QStringList& tables);
    void clearTables();

    // The filter box.
    QString filter() const;
    void setFilter(const QString& filter);
    void addFilters(const QStringList& filters);
    // Shows the first listed filter; false when there is none.
    bool showFirstFilter();
    // The caption above the filter box.
    void setFilterCaption(const QString& caption);

    // The count of the current view.
    void setCount(const QString& count);

    // The panel's captions in the exercise panel's colours.
    void paintCaptions(const QColor& background, const QColor& text);

Q_SIGNALS:
    void tableChosen();        // a table picked in the list
    void filterChosen();       // a filter picked in the list
    void filterEntered();      // Enter pressed in the filter box
    void editTableRequested(); // "E"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_tableCaption;
    QComboBox* m_tables;
    QPushButton* m_editTable;
    QLabel* m_filterCaption;
    QComboBox* m_filter;
    QLabel* m_countCaption;
    QLabel* m_count;
};

} // namespace ui
