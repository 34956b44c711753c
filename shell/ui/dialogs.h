#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Modal boxes reach the windows through this interface so that tests can
// answer them.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button.
    virtual void message(const QString& text, const QString& title = {}) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& proposed = {}) = 0;
    // The colour dialog; nullopt when cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& current) = 0;
    // The open-file dialog; nullopt when cancelled.
    virtual std::optional<QString> openFile(const QString& filter, const QString& proposed) = 0;
};
