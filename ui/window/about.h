#pragma once

#include <QDialog>

class Dialogs;
class QLabel;
class QPushButton;

// The About box.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    AboutBox(Dialogs& dialogs, QWidget* parent = nullptr);

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription;
    QLabel* distributionLabel;
    QLabel* lblDisclaimer;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

    // Launches the system-information program, or says it is unavailable.
    void StartSysInfo();

private:
    Dialogs& m_dialogs;
};
