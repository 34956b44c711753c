#pragma once

#include "exercises/examprofile.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "Nouveau profil…": an instructor's exam profile, built from the fields of
// the shipped ones, the pass rule shown in words as it is set.
class ProfileForm : public QDialog
{
    Q_OBJECT
public:
    // Filled from `start` (the profile chosen in the exam window), under a new name.
    explicit ProfileForm(const exercises::ExamProfile& start, QWidget* parent = nullptr);

    // The profile the fields describe; nullopt with the French reason, naming
    // the field, when they describe none.
    std::optional<exercises::ExamProfile> profile(const QString& codable, QString* why) const;

    // The fields, for the tests and the keyboard.
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* speedsEdit() const { return m_speeds; }
    QComboBox* partKindBox(int part) const { return m_partKinds[part]; }
    QDoubleSpinBox* partLengthBox(int part) const { return m_partLengths[part]; }
    QComboBox* partUnitBox(int part) const { return m_partUnits[part]; }
    QComboBox* ruleBox() const { return m_rule; }
    QSpinBox* errorsBox() const { return m_errors; }
    QLineEdit* charactersEdit() const { return m_characters; }
    QLabel* ruleWords() const { return m_ruleWords; }

    static constexpr int kParts = 3;

private:
    void showRule();

    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    QLineEdit* m_speeds;
    QComboBox* m_partKinds[kParts];
    QDoubleSpinBox* m_partLengths[kParts];
    QComboBox* m_partUnits[kParts];
    QDoubleSpinBox* m_trial;
    QDoubleSpinBox* m_correction;
    QComboBox* m_rule;
    QSpinBox* m_errors;
    QLineEdit* m_characters;
    QLabel* m_ruleWords;
};
