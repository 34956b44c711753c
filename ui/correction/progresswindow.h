#pragma once

#include "correction/progress.h"

#include <QWidget>

class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

// A learner's progress: the errors of each part over the attempts, the exam
// pass rate, the characters ranked by error rate with their confusions, and
// the two buttons that act on the progression.
class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // errorLimit: the errors allowed, drawn as a line across the chart.
    void show(const Progress& progress, const QString& user, int errorLimit = 4);
    const Progress& progress() const { return m_progress; }

    QChartView* chartView;
    QLabel* passRateLabel;
    QTableWidget* characterTable;
    QTableWidget* chartTable; // the chart's figures, one row per copy
    QPushButton* reinforceButton; // sets the weakest character as the reinforced one
    QPushButton* proposeButton;   // proposes the next character of the progression
    QLabel* drillsLabel;          // the drills' figures: reaction times, best scores, head copy

    void showDrills(const QString& text);

Q_SIGNALS:
    void reinforceRequested(const QString& character);
    void proposeRequested();

private:
    void showChart();
    void showCharacters();

    Progress m_progress;
    int m_errorLimit = 4;
};

// "7 examens admis sur les 10 derniers (70 %)."
QString passRateText(const PassRate& rate);
