#pragma once

#include <QWidget>

class CopySheet;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The exam's own window: first what the test is and its choices, then,
// while it runs, what is playing or coming (the countdown), the copy sheet
// and the button that abandons it.
class ExamWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ExamWindow(QWidget* parent = nullptr);

    void showIntroduction();
    void showRun(const QStringList& partTitles);

    // The introduction.
    QLabel* explanationLabel;
    QCheckBox* examPresetCheck; // the "Paramètres Examen" preset
    QCheckBox* trialCheck;      // the trial text first
    QSpinBox* errorLimitBox;    // errors allowed per part
    QPushButton* startButton;
    // The run.
    QLabel* stepLabel;      // what plays or comes next
    QLabel* countdownLabel; // seconds before it starts
    CopySheet* sheet;
    QPushButton* abandonButton;

Q_SIGNALS:
    void startRequested();
    void abandonRequested();
    void handedIn();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QStackedWidget* m_pages;
    QWidget* m_introduction;
    QWidget* m_run;
};
