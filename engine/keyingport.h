#pragma once

#include <QString>

// The serial port that keys a transmitter: open raises DTR (PTT on), close
// drops it. No data is ever sent.
class KeyingPort
{
public:
    virtual ~KeyingPort() = default;
    // A port number (1 is the first serial port) or a device path.
    virtual void setPort(const QString& numberOrDevice) = 0;
    virtual QString port() const = 0;
    // On failure, error receives a French message naming the port and the reason.
    virtual bool open(QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};
