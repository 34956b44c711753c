#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class MainPF;
class QLineEdit;

// The settings panel's extra sound options (keying edge, noise,
// interference levels, the replay at the learner's settings) and the
// effective speed of the information frame.
//
// A typed option is checked when its box is left: a bad one is refused with
// its French reason in MS and the box shows its previous value again; a good
// one is stored at once, as the check boxes are (they do not wait for
// "Mémoriser ces paramètres", which writes the documented fields only).
class SoundSettings : public QObject
{
    Q_OBJECT
public:
    explicit SoundSettings(MainPF& window);

    // Shows the effective speed of the last timing calculation.
    void showEffectiveSpeed();
    // The learner typed an effective speed: SUP follows, or MS says why not.
    void effectiveSpeedTyped();

private:
    struct Option
    {
        const char* key;
        QLineEdit* box;
        QString accepted; // the value in force, shown again after a refusal
    };
    void optionEdited(Option& option);
    void sayBeside(QWidget* box, const QString& refusal);

    MainPF& m_window;
    QList<Option> m_options;
};
