#pragma once

#include "engine/io/keylineport.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <functional>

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
