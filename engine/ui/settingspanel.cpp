/*
 * Moves one user's parameters between the store and the window's controls. restorparamuser loads
 * them, memoriseSettings writes a chosen list back, and both find the control through controlFor.
 * The presets change controls without calling the store, while validateSettings applies what the
 * controls hold and returns to the exercise. Reads and writes go to the user in
 * w.state.currentUser, so utilchanger_Click sets it before restoring.
 */
#include "engine/ui/settingspanel.h"

#include "engine/keyingport.h"
#include "engine/numeric.h"
#include "shell/ui/actions.h"
#include "engine/settings.h"
#include "exercises/randomsource.h"
#include "shell/ui/colors.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/mainpf.h"
#include "shell/ui/textfiles.h"
#include "shell/appstate.h"
#include "shell/ui/views.h"
#include "shell/ui/actions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

const QHash<QString, QString>& controls()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. Keys are the stored names and values the control names, which can differ by
    // more than case: "cache" leads to Check1.
    static const QHash<QString, QString> map = {
        {"delaimot", "delaimot"}, {"vitesse", "VITESSE"},   {"mot", "MOT"},
        {"frequence", "FRE"},     {"volume", "VOL"},        {"cdelai", "cdelai"},
        {"ct", "CT"},             {"cs", "CS"},             {"cl", "CL"},
        {"cm", "CM"},             {"grmin", "GRMIN"},       {"grmax", "GRMAX"},
        {"deb", "DEB"},           {"fin", "FIN"},           {"sup", "SUP"},
        {"qrm10", "Q1"},          {"qrm20", "Q2"},          {"qrm30", "Q3"},
        {"nbgroup", "nbgroup"},   {"activecom", "Activecom"}, {"ncom", "NCOM"},
        {"fcorrection", "Fcorrection"}, {"debfin", "debfin"}, {"cache", "Check1"},
        {"progress", "PROGRESS"},
    };
    return map;
}

QString checkText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The window becomes the QObject parent and so deletes the panel. Its buttons, actions and timer
// must exist before this runs, because the connections use their pointers at once.
SettingsPanel::SettingsPanel(MainPF& window) : QObject(&window), w(window)
{
    connect(w.reglager, &QAction::triggered, this, &SettingsPanel::reglager_Click);
    connect(w.validateButton, &QPushButton::clicked, this, &SettingsPanel::validateSettings);
    connect(w.memoriseButton, &QPushButton::clicked, this, &SettingsPanel::memoriseSettings);
    connect(w.examPresetButton, &QPushButton::clicked, this, &SettingsPanel::applyExamPreset);
    connect(w.disabledPresetButton, &QPushButton::clicked, this, &SettingsPanel::applyDisabledPreset);
    connect(w.blinkTimer, &QTimer::timeout, this, &SettingsPanel::blinkTick);
    connect(w.utilchanger, &QAction::triggered, this, &SettingsPanel::utilchanger_Click);
    connect(w.Fcorrection, &QCheckBox::toggled, this, &SettingsPanel::Fcorrection_Click);
}

// A key without a control gives an empty string, which restorparamuser takes as its signal to
// stop.
QString SettingsPanel::controlFor(const QString& key)
{
    return controls().value(key);
}

// Follows the order of settings::kFields and ends at the first key that has no control. A field
// with a control placed after that point would not be restored here, so the order of the table
// matters.
void SettingsPanel::restorparamuser()
{
    const QString& user = w.state.currentUser;
    for (const SettingDef& field : settings::kFields) {
        const QString key = QString::fromLatin1(field.key);
        const QString control = controlFor(key);
        if (control.isEmpty())
            break; // the colours and the table come below
        const QString value = w.store.get(user, key);
        // A check box is ticked when the stored number is 1 and cleared otherwise; other controls
        // receive the stored text.
        if (auto* box = w.findChild<QCheckBox*>(control))
            box->setChecked(readWhole(value) == 1);
        else
            w.setControlText(control, value);

        // These follow-ups need their own control filled first: the port number, for instance, is
        // read back from NCOM, not from the stored value.
        if (key == QLatin1String("nbgroup") && w.textFiles)
            w.textFiles->setProposedFile(
                w.store.get(user, QString::fromLatin1(settings::kLastFile.key)));
        else if (key == QLatin1String("ncom"))
            w.portcom.setPort(w.NCOM->currentText());
        else if (key == QLatin1String("cache") && w.views)
            w.views->cacheToggled();
    }

    if (w.views) {
        w.views->setDialogColor(colorFromStored(w.store.get(user, QStringLiteral("color1")),
                                                QColor(0, 0, 255)));
        w.views->F2ch();
        w.views->applyTextBackground(
            colorFromStored(w.store.get(user, QStringLiteral("color2")), Qt::white), true);
        w.views->applyTextColor(
            colorFromStored(w.store.get(user, QStringLiteral("color3")), QColor(0, 0, 255)),
            true);
    }
    if (w.tables)
        w.tables->openLastTable();
    w.show();
    if (w.sound) {
        // The timing is calculated from the restored controls before the sound is built.
        w.sound->calcConfig();
        w.sound->buildSound();
    }
}

void SettingsPanel::setMenusVisible(bool visible)
{
    for (QMenu* m : w.topMenus())
        m->menuAction()->setVisible(visible);
}

// Unticking Fcorrection emits toggled if it was ticked, so Fcorrection_Click then stores "0" for
// the current user. The menus stay hidden until validateSettings shows them again.
void SettingsPanel::reglager_Click()
{
    w.Fcorrection->setChecked(false);
    w.exercisePanel->hide();
    w.settingsFrame->show();
    setMenusVisible(false);
}

// The calculation comes before prepareSound so that the sound is prepared after the new values
// were taken in. Nothing is saved here; keeping the values for a later session takes
// memoriseSettings.
void SettingsPanel::validateSettings()
{
    if (w.sound)
        w.sound->calcConfig();
    w.settingsFrame->hide();
    w.exercisePanel->show();
    if (w.sound)
        w.sound->prepareSound();
    setMenusVisible(true);
}

void SettingsPanel::memoriseSettings()
{
    for (const char* key : settings::kMemorised) {
        const QString k = QString::fromLatin1(key);
        const QString control = controlFor(k);
        // Activecom is a check box, so its state is turned into "1" or "0", the form
        // restorparamuser reads back.
        const QString text = k == QLatin1String("activecom") ? checkText(w.Activecom)
                                                             : w.controlText(control);
        w.store.save(w.state.currentUser, k, text);
    }
}

void SettingsPanel::applyExamPreset()
{
    for (const settings::PresetValue& p : settings::kExamPreset)
        w.setControlText(QString::fromLatin1(p.control), QString::fromUtf8(p.value));
}

// The extra value is set after the exam preset, so it wins if both name the same control.
void SettingsPanel::applyDisabledPreset()
{
    applyExamPreset();
    w.setControlText(QString::fromLatin1(settings::kDisabledExtra.control),
                     QString::fromUtf8(settings::kDisabledExtra.value));
}

// An empty caption becomes "Valider" and any other becomes empty, so a full blink takes two ticks.
// Each tick also churns the random source.
void SettingsPanel::blinkTick()
{
    w.random.churn();
    w.validateButton->setText(w.validateButton->text().isEmpty() ? QStringLiteral("Valider") : QString());
}

void SettingsPanel::utilchanger_Click()
{
    const auto answer = w.dialogs.input(
        QStringLiteral("Entrez un nom d'utilisateur different de ceux déjà existant ce-ci vous "
                       "permetre de retrouver vos propres paramètres "));
    // A cancelled dialog and an empty name both leave the current user and its parameters as they
    // were.
    if (!answer || answer->isEmpty())
        return;
    w.state.currentUser = *answer;
    w.Putilisateur->setTitle(QStringLiteral("Utilisateurs (") + w.state.currentUser + ')');
    restorparamuser();
    w.store.setLastUser(w.state.currentUser);
}

// Runs on every change of the box, including those made by code, so the stored value follows it
// without memoriseSettings.
void SettingsPanel::Fcorrection_Click()
{
    w.store.save(w.state.currentUser, QStringLiteral("fcorrection"), checkText(w.Fcorrection));
}
