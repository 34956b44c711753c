/*
 * Checks how the text of the port setting becomes a device path, which devices are refused and in
 * what words, and how a port opens and closes. Refusals are tried on real files of several kinds,
 * and the successful opening on a pseudo terminal, so no serial hardware is needed.
 */
#include "engine/io/serialport.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

class TestSerialPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void device_data();
    void device();
    void refusedPorts_data();
    void refusedPorts();
    void pseudoTerminal();
};

void TestSerialPort::device_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("device");
    QTest::newRow("first port") << "1"
                                << "/dev/ttyS0";
    // Ports are numbered from 1 and devices from 0, so 10 gives ttyS9; a path is kept as it is,
    // and other text falls back to the first port.
    QTest::newRow("port 10") << "10"
                             << "/dev/ttyS9";
    QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0";
    QTest::newRow("not a number") << "abc"
                                  << "/dev/ttyS0";
}

void TestSerialPort::device()
{
    QFETCH(QString, text);
    QFETCH(QString, device);
    SerialKeyingPort port;
    port.setPort(text);
    QCOMPARE(port.port(), device);
}

void TestSerialPort::refusedPorts_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "/dev/tavelin-no-such-port" << "ce port n'existe pas";
    // Qt's text for these is the system's English ("Inappropriate ioctl for device").
    QTest::newRow("not a terminal") << "/dev/null" << "ce n'est pas un port série";
    // FILE, FIFO and DIR are not paths: refusedPorts replaces each with an entry of that kind in a
    // temporary folder.
    QTest::newRow("regular file") << "FILE" << "ce n'est pas un port série";
    QTest::newRow("tube") << "FIFO" << "ce n'est pas un port série";
    QTest::newRow("folder") << "DIR" << "c'est un dossier";
}

void TestSerialPort::refusedPorts()
{
    QFETCH(QString, device);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (device == "FILE") {
        device = dir.filePath("fichier");
        QFile f(device);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (device == "FIFO") {
        device = dir.filePath("tube");
        // Nothing holds the other end of this pipe, so an opening that blocks could wait here
        // forever instead of being refused.
        QCOMPARE(::mkfifo(QFile::encodeName(device).constData(), 0600), 0);
    } else if (device == "DIR") {
        device = dir.path();
    }
    SerialKeyingPort port;
    port.setPort(device);
    QString error;
    QVERIFY(!port.open(&error));
    QVERIFY(!port.isOpen());
    QVERIFY2(error.contains(device), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The reason must be in French, without fragments of the system's own messages.
    for (const char* english : {"ioctl", "directory", "No such"})
        QVERIFY2(!error.contains(english), qPrintable(error));
    // Closing a port that never opened does nothing.
    port.close();
    QVERIFY(!port.isOpen());
}

void TestSerialPort::pseudoTerminal()
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        QSKIP("no pseudo terminal");
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    {
        // The inner block destroys the port before the master side is closed.
        SerialKeyingPort port;
        port.setPort(slave);
        QString error;
        // A pseudo terminal has no DTR line, yet keying opens it.
        QVERIFY2(port.open(&error), qPrintable(error));
        QVERIFY(port.isOpen());
        QVERIFY(port.open(&error)); // a second open changes nothing
        port.close();
        QVERIFY(!port.isOpen());
        // Opened again so that the change of port has something to release.
        QVERIFY(port.open(&error));
        // A new port number releases the old port.
        port.setPort("/dev/tavelin-no-such-port");
        QVERIFY(!port.isOpen());
    }
    ::close(master);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
