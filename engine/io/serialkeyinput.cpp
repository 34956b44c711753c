/*
 * Polls the modem input lines of a serial port that a key or paddle closes. open() raises DTR and
 * RTS, and each call to lines() then reads the pins once and folds them into a bit mask. A lost
 * port gives no value rather than an empty mask, so a caller can tell it from an open key. Device
 * naming and failure reasons are shared with the keying port.
 */
#include "engine/io/serialkeyinput.h"

#include "engine/io/serialport.h"

#include <QFileInfo>

#include <cerrno>

namespace engine {

SerialKeyLinePort::~SerialKeyLinePort()
{
    close();
}

bool SerialKeyLinePort::open(const QString& numberOrDevice, QString* error)
{
    close();
    m_device = SerialKeyingPort::deviceFor(numberOrDevice);
    m_port.setPortName(m_device);
    // The reason is built from errno after the open, so a value left by an earlier call must not
    // survive until then.
    errno = 0;
    if (!m_port.open(QIODevice::ReadOnly)) {
        const QString reason = openFailureReason(m_port, m_device, errno);
        if (error)
            *error = QStringLiteral("Le port série %1 n'a pas pu être ouvert : %2. La clé n'y "
                                    "sera pas lue.")
                         .arg(m_device, reason);
        return false;
    }
    // The contacts are fed from DTR and RTS; a port without them (a pseudo
    // terminal) is open all the same.
    if (!m_port.setDataTerminalReady(true))
        m_port.clearError();
    if (!m_port.setRequestToSend(true))
        m_port.clearError();
    return true;
}

void SerialKeyLinePort::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

std::optional<quint8> SerialKeyLinePort::lines(QString* error)
{
    const QSerialPort::PinoutSignals pins = m_port.pinoutSignals();
    const QSerialPort::SerialPortError e = m_port.error();
    if (e == QSerialPort::ResourceError || !QFileInfo::exists(m_device)) {
        if (error)
            *error = QStringLiteral("Le port série %1 a disparu (adaptateur débranché ?) : la clé "
                                    "n'est plus lue. Ce qui a été manipulé jusqu'ici est gardé.")
                         .arg(m_device);
        return std::nullopt;
    }
    if (e != QSerialPort::NoError)
        m_port.clearError(); // a port without modem lines reads as all low
    quint8 mask = 0;
    if (pins & QSerialPort::ClearToSendSignal)
        mask |= quint8(InputLine::Cts);
    if (pins & QSerialPort::DataSetReadySignal)
        mask |= quint8(InputLine::Dsr);
    if (pins & QSerialPort::DataCarrierDetectSignal)
        mask |= quint8(InputLine::Dcd);
    // With CTS and DCD up the mask is 1 | 4 = 5; with no line up it is 0, still a valid reading.
    return mask;
}

} // namespace engine
