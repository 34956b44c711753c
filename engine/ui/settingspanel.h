#pragma once

#include <QObject>
#include <QString>

class MainPF;

// The settings panel, the stored parameters and the users.
class SettingsPanel : public QObject
{
    Q_OBJECT
public:
    explicit SettingsPanel(MainPF& window);

    void restorparamuser();
    void reglager_Click();   // shows the panel
    void Command2_Click();   // "Valider"
    void Command4_Click();   // "Mémoriser ces paramètres"
    void Command3_Click();   // "Paramètres Examen"
    void Command5_Click();   // preset for disabled learners
    void Timer1_Timer();
    void utilchanger_Click();
    void Fcorrection_Click();

    // The control that shows a stored field ("vitesse" → VITESSE, "qrm10" → Q1, ...).
    static QString controlFor(const QString& key);

private:
    void setMenusVisible(bool visible);

    MainPF& w;
};
