#include "support/fakes.h"

void FakeDevice::command(const QString& name)
{
    commands << name;
    const QString c = name.toLower();
    if (c == QLatin1String("open"))
        m_open = true;
    else if (c == QLatin1String("close"))
        m_open = m_playing = false;
    else if (c == QLatin1String("play"))
        m_playing = m_open;
    else if (c == QLatin1String("stop") || c == QLatin1String("pause"))
        m_playing = false;
    else if (c == QLatin1String("prev"))
        m_position = 0;
}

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

std::optional<QColor> FakeDialogs::chooseColor(const QColor&)
{
    return colors.isEmpty() ? std::nullopt : colors.dequeue();
}

std::optional<QString> FakeDialogs::openFile(const QString&, const QString&)
{
    return files.isEmpty() ? std::nullopt : files.dequeue();
}
