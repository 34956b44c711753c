#pragma once

#include <QObject>
#include <QString>

class QWidget;
class MainPF;

namespace ui {

// The caption a screen reader says for a control: its text without the
// mnemonic's '&' and without a trailing colon.
QString spokenCaption(const QString& caption);

// Gives every control of a window that has no accessible name one a screen
// reader can say: the text of its label (the label's buddy), its caption, or
// its tool tip; the tool tip becomes its description where it has none.
// Multi-line boxes let Tab leave them. Names set by hand are kept.
void nameControls(QWidget* window);

// The main window's own names, descriptions and labels (their buddies),
// keyed by documented name; then nameControls() for the rest.
void nameMainWindow(MainPF& window);

// Runs nameControls() on every window when it is first shown, so dialogs
// made anywhere in the program are named alike.
class AccessibleNaming : public QObject
{
public:
    using QObject::QObject;
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
