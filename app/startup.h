#pragma once

#include <QObject>

#include <functional>
#include <QString>
#include <QStringList>

class MainPF;
class SettingsPanel;

// The main window's start-up, activation and end.
class Startup : public QObject
{
    Q_OBJECT
public:
    Startup(MainPF& window, SettingsPanel& settingsPanel);

    // Brings the program up. False when the word database cannot be used:
    // the reason has been shown and the program must end.
    bool Form_Load();
    void Form_Activate();
    void Form_QueryUnload(bool* cancel);
    void quitter_Click();
    void raz_Click();

    // Asked before the program ends; false keeps it running (a running exam
    // whose copy the learner keeps).
    std::function<bool()> mayQuit = [] { return true; };

    static QString welcomeText(const QString& user);
    static QStringList exampleFilters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillChoiceLists();
    bool openCodeTable();
    void setUpDevices();

    MainPF& m_window;
    SettingsPanel& m_settingsPanel;
};
