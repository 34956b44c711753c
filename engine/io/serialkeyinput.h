#pragma once

#include "engine/keyinput.h"

#include <QSerialPort>

namespace engine {

// The key lines of a real serial port, through QtSerialPort. Opening raises
// DTR and RTS, which feed the contacts.
class SerialKeyLinePort : public KeyLinePort
{
public:
    ~SerialKeyLinePort() override;
    bool open(const QString& numberOrDevice, QString* error) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    QString device() const override { return m_device; }
    std::optional<quint8> lines(QString* error) override;

private:
    QSerialPort m_port;
    QString m_device;
};

} // namespace engine
