#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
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

// Reads a port's input lines every millisecond and reports each change with
// the moment the clock gives, in milliseconds. QtSerialPort has no signal for
// the modem lines: they are polled.
class SerialKeyReader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 1;

    SerialKeyReader(KeyLinePort& port, std::function<double()> clockMs, QObject* parent = nullptr);

    // Polling starts from the lines as they are now: a key closed at the start
    // is a change only once it opens and closes again.
    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }
    // One reading; the timer calls it, tests call it at the moments they choose.
    void poll();

Q_SIGNALS:
    void lineChanged(engine::InputLine line, bool up, double atMs);
    // The port went away; polling has stopped and the port is closed.
    void lost(const QString& message, double atMs);

private:
    KeyLinePort& m_port;
    std::function<double()> m_clock;
    QTimer m_timer;
    quint8 m_lines = 0;
};

} // namespace engine
