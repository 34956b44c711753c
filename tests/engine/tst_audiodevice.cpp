// The wave-audio device when no sound server can be reached.
#include "engine/io/audiodevice.h"
#include "engine/wavfile.h"

#include <QtTest>

// Drives the wave device through its commands while the sound server address points to a socket
// that does not exist. An opened device must report an error and zero length, yet still signal
// completion for each play; a closed one must stay silent. The address is set in main before the
// application object and any device exist, and initTestCase writes the sound file that the tests
// look up in the shared temporary folder.
class TestAudioDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void commandsAreHarmless_data();
    void commandsAreHarmless();
    void closedDeviceIgnoresCommands();

private:
    QTemporaryDir m_dir;
    QString m_sound;
};

void TestAudioDevice::initTestCase()
{
    m_sound = m_dir.filePath("one.wav");
    QFile f(m_sound);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The value 128 is the middle of unsigned 8-bit samples, hence silence.
    f.write(wavHeader(8000) + QByteArray(8000, char(128)));
}

void TestAudioDevice::commandsAreHarmless_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a sound, no server") << QString("one.wav");
    QTest::newRow("missing file") << QString("missing.wav");
    QTest::newRow("not a wave file") << QString("."); // the folder itself
}

void TestAudioDevice::commandsAreHarmless()
{
    QFETCH(QString, file);
    AudioWaveDevice dev;
    QSignalSpy completed(&dev, &WaveDevice::completed);
    QSignalSpy status(&dev, &WaveDevice::status);
    dev.setFileName(m_dir.filePath(file));
    dev.open();
    QVERIFY(dev.isOpen());
    QCOMPARE(dev.length(), qint64(0));
    QVERIFY(!dev.openError().isEmpty());
    for (auto verb : {&WaveDevice::play, &WaveDevice::pause, &WaveDevice::play, &WaveDevice::stop,
                      &WaveDevice::rewind, &WaveDevice::rewind}) {
        (dev.*verb)();
        // With a length of 0 the position must stay at 0 after each command.
        QCOMPARE(dev.position(), dev.length());
        QVERIFY(!dev.isPlaying());
    }
    // Each play ends at once, so a caller waiting for the end goes on.
    QTRY_COMPARE(completed.size(), 2);
    dev.close();
    QVERIFY(!dev.isOpen());
}

void TestAudioDevice::closedDeviceIgnoresCommands()
{
    AudioWaveDevice dev;
    QSignalSpy completed(&dev, &WaveDevice::completed);
    dev.setFileName(m_sound);
    for (auto verb : {&WaveDevice::play, &WaveDevice::stop, &WaveDevice::rewind, &WaveDevice::close})
        (dev.*verb)();
    QVERIFY(!dev.isOpen());
    // Running the event loop briefly gives a queued signal time to arrive, so the zero count means
    // something.
    QTest::qWait(20);
    QCOMPARE(completed.size(), 0);
}

int main(int argc, char** argv)
{
    // Whatever server the machine has, this test runs without one.
    qputenv("PULSE_SERVER", "unix:/nonexistent/tavelin-test");
    QCoreApplication app(argc, argv);
    TestAudioDevice t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_audiodevice.moc"
