#pragma once

#include "engine/keyingport.h"

#include <QSerialPort>

// Why a port failed to open, in French; clears the port's error.
QString openFailureReason(QSerialPort& port, const QString& device, int errorNumber);

// The keying port on a real serial port. A port number N names the N-th
// serial port of the system (/dev/ttyS{N-1}); a text starting with "/" names
// a device, such as a USB adapter or a pseudo terminal.
class SerialKeyingPort : public KeyingPort
{
public:
    SerialKeyingPort();
    ~SerialKeyingPort() override;

    void setPort(const QString& numberOrDevice) override;
    QString port() const override; // the device opened
    bool open(QString* error) override;
    void close() override;
    bool isOpen() const override;

    // The device a port number or device text names.
    static QString deviceFor(const QString& numberOrDevice);

private:
    QSerialPort m_port;
    QString m_device;
};
