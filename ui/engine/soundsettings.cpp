/*
 * Links the panel's extra sound options and its effective speed box to the store and the timing.
 * Accepted options are saved under the current user as their signals arrive. The effective speed
 * works both ways: a recalculation shows its value, and a typed value is turned into the SUP
 * setting that would give it.
 */
#include "ui/engine/soundsettings.h"

#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settingsstore.h"
#include "engine/soundoptions.h"
#include "engine/timingowner.h"
#include "ui/common/mainpf.h"
#include "ui/engine/settingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

SoundSettings::SoundSettings(MainPF& window) : QObject(&window), m_window(window)
{
    ui::SettingsForm* panel = m_window.settingsPanel;
    connect(panel, &ui::SettingsForm::optionAccepted, this, [this](const QString& key, const QString& text) {
        m_window.store.save(m_window.state.currentUser, key, text);
    });
    connect(panel, &ui::SettingsForm::correctionAtSettingsToggled, this, [this](bool on) {
        m_window.store.save(m_window.state.currentUser, QStringLiteral("correctionreglages"),
                            on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    // Every recalculation shows its speed, even one that leaves the dot as it was;
    // SUP changes only the gaps.
    connect(m_window.timing, &engine::TimingOwner::effectiveSpeedChanged, this,
            [this] { showEffectiveSpeed(); });
    connect(panel, &ui::SettingsForm::reflectionEdited, this,
            [this](const QString& text) { m_window.timing->setReflection(readNumber(text)); });
    connect(panel, &ui::SettingsForm::effectiveSpeedTyped, this,
            [this](const QString& text) { effectiveSpeedTyped(text); });
}

void SoundSettings::showEffectiveSpeed()
{
    m_window.settingsPanel->showEffectiveSpeed(m_window.timing->effectiveSpeed());
}

void SoundSettings::effectiveSpeedTyped(const QString& text)
{
    QString typed = text;
    // The French decimal comma is accepted: "12,5" is handled as "12.5".
    typed.replace(u',', u'.');
    const SupForSpeed sup = supForEffectiveSpeed(m_window.timing->report(), typed);
    // No value means the speed cannot be reached or read. The reason is shown first, then the
    // speed in force is displayed again.
    if (!sup.sup) {
        m_window.settingsPanel->refuseEffectiveSpeed(sup.error);
        showEffectiveSpeed();
        return;
    }
    m_window.showSetting("sup", *sup.sup);
    // Shows the speed the timing reports, which need not match the typed text exactly.
    showEffectiveSpeed();
}
