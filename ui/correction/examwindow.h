#pragma once

#include <QWidget>

class CopySheet;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The exam's own window: first the choice of profile and speed, what the
// test is and its choices, then, while it runs, what is playing or coming
// (the countdown), the copy sheet and the button that abandons it.
class ExamWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ExamWindow(QWidget* parent = nullptr);

    void showIntroduction();
    void showRun(const QStringList& partTitles);

    // The introduction.
    QComboBox* profileBox;       // the exam profiles
    QComboBox* speedBox;         // the speeds the chosen profile offers
    QLabel* noticeLabel;         // why the shipped profiles could not be read, when so
    QLabel* explanationLabel;
    QLabel* ruleLabel;           // the chosen profile's pass rule in words
    QCheckBox* examPresetCheck; // the "Paramètres Examen" preset
    QCheckBox* trialCheck;      // the trial text first
    QLabel* errorLimitLabel;
    QSpinBox* errorLimitBox;    // errors allowed, per part or in all
    QPushButton* newProfileButton;
    QPushButton* importButton;
    QPushButton* exportButton;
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
    void profileChosen(int index);
    void newProfileRequested();
    void importRequested();
    void exportRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QStackedWidget* m_pages;
    QWidget* m_introduction;
    QWidget* m_run;
};
