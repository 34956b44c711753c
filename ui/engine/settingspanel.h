#pragma once

#include "ui/common/actions.h"

#include <QObject>
#include <QString>

class MainPF;

// The settings panel, the stored parameters and the users.
class SettingsPanel : public QObject, public SettingsActions
{
    Q_OBJECT
public:
    explicit SettingsPanel(MainPF& window);

    void restorparamuser();
    void reglager_Click();   // shows the panel
    void showSettingsPanel() override { reglager_Click(); }
    void validateSettings();   // "Valider"
    void memoriseSettings();   // "Mémoriser ces paramètres"
    void applyExamPreset() override;   // "Paramètres Examen"
    void applyDisabledPreset();   // preset for disabled learners
    void blinkTick();
    void utilchanger_Click();
    void Fcorrection_Click();

    // The control that shows a stored field ("vitesse" → VITESSE, "qrm10" → qrm1Check, ...).
    static QString controlFor(const QString& key);

private:
    void setMenusVisible(bool visible);

    MainPF& m_window;
};
