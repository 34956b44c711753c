#pragma once

#include "correction/clubview.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// "Corrections → Club…", the instructor's view: the club's learners with
// their last attempt, pass rate over the last ten exams, weakest characters
// and speed. A learner's progress opens in the learner's own progress window.
class ClubWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ClubWindow(QWidget* parent = nullptr);

    void showSummary(const QList<correction::LearnerSummary>& rows);
    const QList<correction::LearnerSummary>& summary() const { return m_rows; }
    void setStatus(const QString& text);
    QString statusText() const;
    // The learner of the selected row; empty when none.
    QString selectedLearner() const;
    void selectLearner(const QString& learner);

    QTableWidget* table() const { return m_table; }

Q_SIGNALS:
    void refreshRequested();
    void progressRequested(const QString& learner);
    void exportRequested();

private:
    QTableWidget* m_table;
    QLabel* m_status;
    QPushButton* m_refresh;
    QPushButton* m_progress;
    QPushButton* m_export;
    QPushButton* m_close;
    QList<correction::LearnerSummary> m_rows;
    bool m_sized = false;
};
