/*
 * Turns repeated readings of a port's modem lines into change signals by comparing each mask with
 * the one kept in m_lines. start() takes the first mask as the baseline and reports none of it.
 */
#include "engine/keyinput.h"

namespace engine {

SerialKeyReader::SerialKeyReader(KeyLinePort& port, std::function<double()> clockMs, QObject* parent)
    : QObject(parent), m_port(port), m_clock(std::move(clockMs))
{
    m_timer.setInterval(kPollMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SerialKeyReader::poll);
}

void SerialKeyReader::start()
{
    QString error;
    const std::optional<quint8> now = m_port.lines(&error);
    m_lines = now.value_or(0);
    if (!now) {
        Q_EMIT lost(error, m_clock());
        return;
    }
    m_timer.start();
}

void SerialKeyReader::stop()
{
    m_timer.stop();
}

void SerialKeyReader::poll()
{
    if (!m_port.isOpen())
        return;
    QString error;
    const std::optional<quint8> now = m_port.lines(&error);
    // One time for the whole reading, so lines that change together carry the same moment.
    const double at = m_clock();
    if (!now) {
        // All state is settled before lost goes out, so a directly connected slot finds running()
        // false.
        m_timer.stop();
        m_port.close();
        m_lines = 0;
        Q_EMIT lost(error, at);
        return;
    }
    // From Cts alone (1) to Cts and Dsr (3) the XOR gives 2: only Dsr is reported, as up.
    const quint8 changed = *now ^ m_lines;
    m_lines = *now;
    for (InputLine line : {InputLine::Cts, InputLine::Dsr, InputLine::Dcd})
        if (changed & quint8(line))
            Q_EMIT lineChanged(line, (*now & quint8(line)) != 0, at);
}

} // namespace engine
