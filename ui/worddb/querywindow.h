#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class MainPF;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The query builder `Fsql`: its buttons append ready-made conditions about
// `mot` to a query, each step previewed at once on the main window's view,
// and "OK- FIN" applies the query to the filter box and the view.
class QueryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit QueryWindow(MainPF& window);

    QPlainTextEdit* rq; // the query
    QLineEdit* ch;      // the letters or the string of the clauses
    QComboBox* moins;   // shortest length
    QComboBox* plus;    // longest length
    // "ET", "OU" and the eight clauses, in the order of querybuilder::kClauseButtons.
    QList<QPushButton*> clauseButtons;
    QPushButton* accentsButton;     // "Accents et spéciaux"
    QPushButton* progressionButton; // "req sur progress"
    QPushButton* resetButton;       // "R.A.Z"
    QPushButton* finishButton;      // "OK- FIN"

    // Shows the query on the main window's view at once; a query the
    // database rejects leaves the view as it was.
    void preview();
    void appendClause(int button);
    void putAccents();
    void queryOnProgression();
    void reset();
    // Applies the query; false (with the message) when the database rejects it.
    bool finish();

private:
    void showTitle();
    void applyToView(const QString& query);

    MainPF& m_window;
};

// Opens the query builder from "SQL" and "Affichage → Requêtte": made at the
// first opening, hidden by "OK- FIN", shown again as it was left.
class QueryBuilder : public QObject
{
    Q_OBJECT
public:
    explicit QueryBuilder(MainPF& window);

    void open();
    // The window, or null before its first opening.
    QueryWindow* window() const { return m_fsql; }

private:
    MainPF& m_window;
    QPointer<QueryWindow> m_fsql;
};
