#pragma once

#include <QObject>
#include <QString>

class MainPF;

// The settings panel's extra sound options (keying edge, noise,
// interference levels, the replay at the learner's settings) and the
// effective speed of the information frame.
//
// A typed option the panel accepted is stored at once, as the check boxes
// are (they do not wait for "Mémoriser ces paramètres", which writes the
// documented fields only).
class SoundSettings : public QObject
{
    Q_OBJECT
public:
    explicit SoundSettings(MainPF& window);

    // Shows the effective speed of the last timing calculation.
    void showEffectiveSpeed();
    // The learner typed an effective speed: SUP follows, or MS says why not.
    void effectiveSpeedTyped(const QString& text);

private:
    MainPF& m_window;
};
