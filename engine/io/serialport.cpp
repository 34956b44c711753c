/*
 * Holds a serial port open for commanding a transmitter, with DTR raised on opening and lowered
 * again before closing. The device name is worked out from a number or path beforehand, and
 * setting a new one closes the port first. A failed open becomes a French reason, through a
 * function that the key input uses too.
 */
#include "engine/io/serialport.h"

#include "engine/numeric.h"
#include "shell/reasons.h"

#include <cerrno>

QString openFailureReason(QSerialPort& port, const QString& device, int errorNumber)
{
    QString reason;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        reason = QStringLiteral("ce port n'existe pas");
        break;
    case QSerialPort::PermissionError:
        reason = QStringLiteral("il est occupé par un autre programme ou son accès est refusé");
        break;
    default:
        reason = frenchReasonOf(device, port.errorString(), errorNumber,
                                QStringLiteral("le système refuse de l'ouvrir"));
        break;
    }
    // Comes last because the switch above still needs the error and its text.
    port.clearError();
    return reason;
}

SerialKeyingPort::SerialKeyingPort()
{
    setPort(QStringLiteral("1"));
}

SerialKeyingPort::~SerialKeyingPort()
{
    close();
}

QString SerialKeyingPort::deviceFor(const QString& numberOrDevice)
{
    const QString text = numberOrDevice.trimmed();
    if (text.startsWith(u'/'))
        return text;
    // Numbers count from 1 but devices from 0: 3 gives /dev/ttyS2, and anything below 1 is raised
    // to 1 and gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(std::max(readWhole(text), 1) - 1);
}

void SerialKeyingPort::setPort(const QString& numberOrDevice)
{
    // The number cannot change under an open port.
    close();
    m_device = deviceFor(numberOrDevice);
    m_port.setPortName(m_device);
}

QString SerialKeyingPort::port() const
{
    return m_device;
}

bool SerialKeyingPort::open(QString* error)
{
    if (m_port.isOpen())
        return true;
    errno = 0;
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString reason = openFailureReason(m_port, m_device, errno);
        if (error)
            *error = QStringLiteral("Le port série %1 n'a pas pu être ouvert : %2. L'émetteur "
                                    "ne sera pas commandé.")
                         .arg(m_device, reason);
        return false;
    }
    // Opening raises DTR on most drivers; set it so that none is left out. A
    // pseudo terminal has no DTR: the port is open all the same.
    if (!m_port.setDataTerminalReady(true))
        m_port.clearError();
    return true;
}

void SerialKeyingPort::close()
{
    if (!m_port.isOpen())
        return;
    // DTR can only be set while the port is open, so it drops before the close.
    if (!m_port.setDataTerminalReady(false))
        m_port.clearError();
    m_port.close();
}

bool SerialKeyingPort::isOpen() const
{
    return m_port.isOpen();
}
