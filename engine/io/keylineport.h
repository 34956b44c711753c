#pragma once

#include <QString>

#include <optional>

namespace engine {

// The modem input lines of a serial port that a key or a paddle closes
// (wired to DTR or RTS, which the port holds high).
enum class InputLine : quint8 { Cts = 1, Dsr = 2, Dcd = 4 };

// A serial port read for its input lines only; no data moves.
class KeyLinePort
{
public:
    virtual ~KeyLinePort() = default;
    // A port number (1 is the first serial port) or a device path. On failure,
    // error receives a French message naming the port and the reason.
    virtual bool open(const QString& numberOrDevice, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString device() const = 0;
    // The lines that are up, as a mask of InputLine; nullopt once the port
    // cannot be read any more (unplugged), with a French reason.
    virtual std::optional<quint8> lines(QString* error) = 0;
};

} // namespace engine
