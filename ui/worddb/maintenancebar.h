#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

namespace ui {

// The word maintenance buttons of the exercise panel, two by two: repeated
// words, blank words, accents, character code. Each press is a signal; the
// accent repair hides its button while it runs.
class MaintenanceBar : public QWidget
{
    Q_OBJECT
public:
    explicit MaintenanceBar(QWidget* parent = nullptr);

    // The accent button is hidden while the repair runs, so that it is not
    // pressed twice.
    void setAccentRepairRunning(bool running);

    // The buttons with their documented names, for the window's name list.
    QList<QPushButton*> buttons() const;

Q_SIGNALS:
    void repeatsRequested();       // "doublons"
    void emptyWordsRequested();    // "blanc"
    void accentRepairRequested();  // "correc acc"
    void characterCodeRequested(); // "asc"

private:
    QPushButton* m_repeats;
    QPushButton* m_emptyWords;
    QPushButton* m_accents;
    QPushButton* m_characterCode;
};

} // namespace ui
