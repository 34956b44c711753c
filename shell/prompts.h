#pragma once

#include <QString>

#include <optional>

// The message and input boxes that logic may need, with no window in sight:
// the windows give the real ones, tests answer them.
class Prompts
{
public:
    virtual ~Prompts() = default;
    // A message box with an OK button.
    virtual void message(const QString& text, const QString& title = {}) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& proposed = {}) = 0;
    // The open-file dialog; nullopt when cancelled.
    virtual std::optional<QString> openFile(const QString& filter, const QString& proposed) = 0;
};
