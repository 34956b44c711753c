#pragma once

#include "ui/common/mainpf.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct TimingReport;
enum class Setting : int;

namespace ui {

// The settings panel ("Frame1"): the sound, timing, group, keying and
// extra sound options, the "Informations calculs" frame and its buttons.
// It owns its controls; each shows one stored setting under its documented
// name (MainPF::shownSettings/showSetting read and write them by name).
// Values kept in range as they are typed (speed, frequency, volume, group
// lengths) are clamped here; the rest is reported by signals.
class SettingsForm : public QFrame
{
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);
    // A panel made for the window and put in its place there.
    static SettingsForm* addTo(MainPF& window);

    // Every control with its documented name, for the window's name list.
    QList<MainPF::NamedControl> namedControls();
    // The input the exam locks ("Tester les paramètres").
    QWidget* examLockedInput() const;

    // The choices of a list (VITESSE, FRE, VOL, MOT, SUP, GRMIN, GRMAX, cdelai, NCOM).
    void setChoices(Setting id, const QStringList& choices);
    // Two switches the window handles itself, shown below the buttons.
    void addSwitches(QWidget* left, QWidget* right);
    // A box the settings panel shows below the rest, over its whole width.
    void addWideBox(QWidget* box);

    // The message line (MS): the timing sentence or why a value was refused.
    void setMessage(const QString& text);
    QString message() const;
    // The counts and weighted values of the last timing calculation.
    void showCalculation(const TimingReport& report);
    // The effective speed in words per minute; nothing when unknown.
    void showEffectiveSpeed(std::optional<double> wordsPerMinute);
    // A typed effective speed refused: why, on the message line and beside its box.
    void refuseEffectiveSpeed(const QString& reason);
    // "Tester les paramètres" is hidden while its test plays.
    void setTestRunning(bool running);
    // One step of the blinking "Valider".
    void blinkValidate();

Q_SIGNALS:
    // A value the timing depends on changed or was left (speed, word,
    // gaps, frequency).
    void timingEdited();
    void reflectionEdited(const QString& text); // SUP
    void effectiveSpeedTyped(const QString& text); // VEFFECTIVE, left after an edit, as typed
    // NCOM: a port out of range is about to be shown clamped; a port in range was chosen.
    void portClamping();
    void portEdited(const QString& text);
    void keyingToggled(bool on); // Activecom
    // An extra sound option (flancs, bruit, niveauqrm1..3) left after an
    // edit and accepted: store it. A refused one shows its reason and its
    // previous value again.
    void optionAccepted(const QString& key, const QString& text);
    void correctionAtSettingsToggled(bool on);
    void validateRequested();
    void memoriseRequested();
    void examPresetRequested();
    void disabledPresetRequested();
    void testRequested();
    void editReferenceRequested();

private:
    struct Option
    {
        const char* key;
        QLineEdit* box;
        QString accepted; // the value in force, shown again after a refusal
    };
    void connectControls();
    void optionEdited(Option& option);
    void sayBeside(QWidget* box, const QString& refusal);
    void clampGroupLength(QComboBox* box, bool leaving);
    QComboBox* list(Setting id) const;

    QComboBox* m_speed;
    QComboBox* m_frequency;
    QComboBox* m_volume;
    QComboBox* m_referenceWord;
    QLineEdit* m_dashDots;
    QLineEdit* m_elementGap;
    QLineEdit* m_letterGap;
    QLineEdit* m_wordGap;
    QComboBox* m_reflection;
    QLineEdit* m_startSignal;
    QLineEdit* m_endSignal;
    QComboBox* m_shortestGroup;
    QComboBox* m_longestGroup;
    QComboBox* m_correctionDelay;
    QCheckBox* m_keying;
    QComboBox* m_port;
    QPushButton* m_validate;
    QPushButton* m_memorise;
    QPushButton* m_examPreset;
    QPushButton* m_disabledPreset;
    QPushButton* m_test;
    QPushButton* m_editReference;
    QPlainTextEdit* m_notes;
    QGroupBox* m_info;
    QLineEdit* m_dashCount;
    QLineEdit* m_dotCount;
    QLineEdit* m_elementGapCount;
    QLineEdit* m_letterGapCount;
    QLineEdit* m_wordGapCount;
    QLineEdit* m_dashWeight;
    QLineEdit* m_dotWeight;
    QLineEdit* m_elementGapWeight;
    QLineEdit* m_letterGapWeight;
    QLineEdit* m_wordGapWeight;
    QLineEdit* m_totalWeight;
    QLineEdit* m_message;
    QLineEdit* m_effectiveSpeed;
    QLineEdit* m_keyingEdge;
    QLineEdit* m_noiseRatio;
    QLineEdit* m_qrm1Level;
    QLineEdit* m_qrm2Level;
    QLineEdit* m_qrm3Level;
    QCheckBox* m_correctionAtSettings;
    QList<Option> m_options;
    class QGridLayout* m_buttons;
};

} // namespace ui
