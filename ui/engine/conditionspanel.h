#pragma once

#include "engine/bandconditions.h"

#include <QGroupBox>
#include <QList>

class MainPF;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
enum class Setting : int;

namespace ui {

// The "Conditions" box of the settings panel: the band conditions and their
// presets. Each control shows one stored setting (the settings table reads
// and loads it by its name); a value is checked when its box is left, shown
// clamped with a French note on the panel's message line, and stored at
// once, as the other sound options are.
class ConditionsPanel : public QGroupBox
{
    Q_OBJECT
public:
    // Builds the box into the window's settings panel.
    explicit ConditionsPanel(MainPF& window);

    // The set the controls show.
    engine::BandConditions shownConditions() const;
    // Shows and stores a preset by name; false for a name that is none.
    bool applyPreset(const QString& name);

private:
    struct Row
    {
        Setting id;
        QWidget* control; // a QLineEdit, an editable QComboBox or the switch
    };
    QLineEdit* numberBox(Setting id, const QString& name, const QString& description = {});
    QComboBox* choiceBox(Setting id, const QStringList& choices, const QString& name);
    void edited(const Row& row);
    void store(Setting id, const QString& text);
    // The notes of the set against the signal's frequency, on the message line.
    void showNotes();

    MainPF& m_window;
    QList<Row> m_rows;
    QCheckBox* m_switch;
    QComboBox* m_preset;
    QPushButton* m_applyPreset;
};

} // namespace ui
