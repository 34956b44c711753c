#include "support/fakes.h"

bool FakePort::open(QString* error)
{
    if (fails) {
        *error = QStringLiteral("Le port %1 ne peut pas être ouvert.").arg(m_port);
        return false;
    }
    m_open = true;
    events << QStringLiteral("open ") + m_port;
    return true;
}

void FakePort::close()
{
    if (m_open)
        events << QStringLiteral("close");
    m_open = false;
}

void FakeDialogs::message(const QString& text, const QString&)
{
    messages << text;
}

std::optional<QString> FakeDialogs::input(const QString& prompt, const QString&, const QString&)
{
    prompts << prompt;
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

bool FakeDialogs::question(const QString& text, const QString&)
{
    questions << text;
    return !answers.isEmpty() && answers.dequeue();
}

std::optional<QColor> FakeDialogs::chooseColor(const QColor&)
{
    return colors.isEmpty() ? std::nullopt : colors.dequeue();
}

std::optional<QString> FakeDialogs::openFile(const QString&, const QString& proposed)
{
    proposedFiles << proposed;
    return files.isEmpty() ? std::nullopt : files.dequeue();
}
