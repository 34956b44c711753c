/*
 * Moves settings between the controls on screen, the store kept per user and the sound code.
 * restorparamuser loads a user's stored values into the controls and memoriseSettings writes the
 * shown ones back, while the presets only fill in controls. Opening the panel swaps it with the
 * exercise panel and hides the menus, which validateSettings undoes once the timing is
 * recalculated. Parameters are read and saved under state.currentUser, so a change of user has to
 * set that name before anything is loaded.
 */
#include "ui/engine/settingspanel.h"

#include "engine/keyingport.h"
#include "engine/numeric.h"
#include "ui/common/actions.h"
#include "engine/morsetiming.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "exercises/randomsource.h"
#include "ui/common/colors.h"
#include "ui/common/dialogs.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "ui/common/typing.h"
#include "ui/engine/settingsform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

QString checkText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

SettingsPanel::SettingsPanel(MainPF& window) : QObject(&window), m_window(window)
{
    connect(m_window.reglager, &QAction::triggered, this, &SettingsPanel::reglager_Click);
    ui::SettingsForm* panel = m_window.settingsPanel;
    connect(panel, &ui::SettingsForm::validateRequested, this, &SettingsPanel::validateSettings);
    connect(panel, &ui::SettingsForm::memoriseRequested, this, &SettingsPanel::memoriseSettings);
    connect(panel, &ui::SettingsForm::examPresetRequested, this, &SettingsPanel::applyExamPreset);
    connect(panel, &ui::SettingsForm::disabledPresetRequested, this, &SettingsPanel::applyDisabledPreset);
    // tables() is called at each click, not once here, so this connection needs nothing from it
    // while the window is still being built.
    connect(panel, &ui::SettingsForm::editReferenceRequested, this, [this] { m_window.tables().editReferenceTable(); });
    connect(m_window.blinkTimer, &QTimer::timeout, this, &SettingsPanel::blinkTick);
    connect(m_window.utilchanger, &QAction::triggered, this, &SettingsPanel::utilchanger_Click);
    connect(m_window.Fcorrection, &QCheckBox::toggled, this, &SettingsPanel::Fcorrection_Click);
}

// Fills the controls first, then the colours and the table, and leaves the timing and the sound
// for last so that they work from the restored values.
void SettingsPanel::restorparamuser()
{
    const QString& user = m_window.state.currentUser;
    // The sound is prepared once, at the end, not also for the restored
    // start and end signals.
    const QSignalBlocker holdDebfin(m_window.debfin);
    for (const settings::Field& field : settings::fields()) {
        if (!field.control)
            continue; // the colours and the table come below
        const QString key = QString::fromLatin1(field.key);
        m_window.showSetting(field.key, m_window.store.get(user, key));

        // Three keys need more than a changed control. The port is read back from the control just
        // filled, not from the store, so setPort gets the value as shown, which can differ when
        // the panel has clamped it.
        if (key == QLatin1String("nbgroup"))
            m_window.views().setProposedFile(
                m_window.store.get(user, QString::fromLatin1(settings::kLastFile.key)));
        else if (key == QLatin1String("ncom"))
            m_window.portcom.setPort(m_window.shownSettings().text(Setting::Port));
        else if (key == QLatin1String("cache"))
            m_window.views().cacheToggled();
    }

    m_window.views().applyUserColors(
        colorFromStored(m_window.store.get(user, QStringLiteral("color1")), QColor(0, 0, 255)),
        colorFromStored(m_window.store.get(user, QStringLiteral("color2")), Qt::white),
        colorFromStored(m_window.store.get(user, QStringLiteral("color3")), QColor(0, 0, 255)));
    m_window.tables().openLastTable();
    m_window.show();
    m_window.sound().calcConfig();
    m_window.sound().prepareSound();
}

void SettingsPanel::setMenusVisible(bool visible)
{
    // Hiding a menu's own action takes its title off the menu bar; the menu and its entries stay
    // as they are.
    for (QMenu* m : m_window.topMenus())
        m->menuAction()->setVisible(visible);
}

void SettingsPanel::reglager_Click()
{
    // Also asked for by the word tools, not only by its locked entry.
    if (m_window.examLocked())
        return;
    // If the box was ticked, this emits toggled and Fcorrection_Click stores "0" for the current
    // user; if it was clear, nothing is emitted or saved.
    m_window.Fcorrection->setChecked(false);
    m_window.exercisePanel->hide();
    m_window.settingsFrame->show();
    setMenusVisible(false);
}

// Recalculates the timing before preparing the sound, the same order as in restorparamuser. It
// does not save the shown values itself: that is left to memoriseSettings.
void SettingsPanel::validateSettings()
{
    m_window.sound().calcConfig();
    m_window.settingsFrame->hide();
    m_window.exercisePanel->show();
    m_window.sound().prepareSound();
    setMenusVisible(true);
}

void SettingsPanel::memoriseSettings()
{
    // One snapshot serves the whole loop, so the saved values belong together. Keys outside
    // kMemorised are not written here.
    const Settings shown = m_window.shownSettings();
    for (const char* key : settings::kMemorised)
        m_window.store.save(m_window.state.currentUser, QString::fromLatin1(key), shown.text(key));
}

void SettingsPanel::applyExamPreset()
{
    for (const settings::PresetValue& p : settings::kExamPreset)
        m_window.showSetting(p.key, QString::fromUtf8(p.value));
}

void SettingsPanel::applyDisabledPreset()
{
    // The shared preset goes first and the extra value on top of it; the other way round, the exam
    // preset would win if it held the same key.
    applyExamPreset();
    m_window.showSetting(settings::kDisabledExtra.key,
                         QString::fromUtf8(settings::kDisabledExtra.value));
}

void SettingsPanel::blinkTick()
{
    // The timer serves two purposes: besides the blinking, each tick churns the random source the
    // exercises draw from.
    m_window.random.churn();
    m_window.settingsPanel->blinkValidate();
}

void SettingsPanel::utilchanger_Click()
{
    const auto answer = m_window.dialogs.input(
        QStringLiteral("Entrez un nom d'utilisateur different de ceux déjà existant ce-ci vous "
                       "permetre de retrouver vos propres paramètres "));
    // A cancelled dialog gives no value and an empty name is refused; both leave the current user
    // in force.
    if (!answer || answer->isEmpty())
        return;
    m_window.state.currentUser = *answer;
    m_window.Putilisateur->setTitle(QStringLiteral("&Utilisateurs (") + m_window.state.currentUser + ')');
    // Reads the store under the name set just above, so it cannot move before that assignment.
    restorparamuser();
    m_window.store.setLastUser(m_window.state.currentUser);
}

void SettingsPanel::Fcorrection_Click()
{
    m_window.store.save(m_window.state.currentUser, QStringLiteral("fcorrection"), checkText(m_window.Fcorrection));
}
