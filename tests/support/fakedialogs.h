#pragma once

#include "support/fakes.h"
#include "ui/common/dialogs.h"

#include <QColor>

// The windows' boxes: the prompts, plus colours and questions from queues.
class FakeDialogs : public FakePromptsOf<Dialogs>
{
public:
    std::optional<QColor> chooseColor(const QColor&) override
    {
        return colors.isEmpty() ? std::nullopt : colors.dequeue();
    }
    bool question(const QString& text, const QString&) override
    {
        questions << text;
        return !answers.isEmpty() && answers.dequeue();
    }

    QStringList questions;
    QQueue<bool> answers; // "Non" once empty
    QQueue<std::optional<QColor>> colors;
};
