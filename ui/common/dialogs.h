#pragma once

#include "shell/prompts.h"

#include <QColor>

// Modal boxes reach the windows through this interface so that tests can
// answer them.
class Dialogs : public Prompts
{
public:
    // The colour dialog; nullopt when cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& current) = 0;
    // A question answered "Oui" (true) or "Non".
    virtual bool question(const QString& text, const QString& title = {}) = 0;
    // The same for what cannot be undone: "Non" is the default button, so
    // that Enter or a stray key keeps everything.
    virtual bool confirm(const QString& text, const QString& title = {})
    {
        return question(text, title);
    }
};
