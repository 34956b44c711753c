// The wave-audio device on a real sound server, with silent sounds so that
// nothing is heard. Skipped when no server is reachable.
#include "engine/io/audiodevice.h"
#include "engine/wavfile.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>

// Plays generated silence through the wave device and checks position, playing state and signals
// against real time. Each test makes its own device and takes a file from silentFile, whose length
// in milliseconds sets the expected duration. Most waits run the event loop with generous
// timeouts, because the server decides when playback really starts.
class TestAudioPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsToItsEnd_data();
    void playsToItsEnd();
    void pauseKeepsPosition();
    void prevRestartsPlaying();
    void statusWhileOpen();

private:
    QString silentFile(int ms);
    QTemporaryDir m_dir;
};

// Writes 8 bytes per millisecond, so 50 ms takes 400 bytes. An existing file is reused, which lets
// two tests share the 1500 ms sound.
QString TestAudioPlayback::silentFile(int ms)
{
    const QString name = m_dir.filePath(QString("silence%1.wav").arg(ms));
    QFile f(name);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write(wavHeader(ms * 8) + QByteArray(ms * 8, char(128)));
    return name;
}

void TestAudioPlayback::initTestCase()
{
    // Skipping in initTestCase skips the whole class, so the tests can assume an output device.
    if (QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("no sound server");
}

void TestAudioPlayback::playsToItsEnd_data()
{
    QTest::addColumn<int>("ms");
    // Shorter than what the server buffers before it starts playing.
    QTest::newRow("50 ms") << 50;
    QTest::newRow("1 s") << 1000;
}

void TestAudioPlayback::playsToItsEnd()
{
    QFETCH(int, ms);
    AudioWaveDevice dev;
    QSignalSpy completed(&dev, &WaveDevice::completed);
    QSignalSpy handed(&dev, &AudioWaveDevice::samplesHandedOver);
    dev.setFileName(silentFile(ms));
    dev.open();
    QVERIFY2(dev.openError().isEmpty(), qPrintable(dev.openError()));
    QCOMPARE(dev.length(), qint64(ms));
    QCOMPARE(dev.position(), qint64(0));
    QElapsedTimer clock;
    clock.start();
    dev.play();
    QVERIFY(dev.isPlaying());
    // No event loop runs between play and this check, so the signal must come from within play
    // itself.
    QCOMPARE(handed.size(), 1);
    QVERIFY(completed.wait(ms + 10000));
    // Not before the server has taken the whole sound.
    QVERIFY(clock.elapsed() >= ms - 20);
    QVERIFY(!dev.isPlaying());
    QCOMPARE(dev.position(), dev.length());
    // At its end, playing again ends at once.
    dev.play();
    QVERIFY(completed.wait(1000));
}

void TestAudioPlayback::pauseKeepsPosition()
{
    AudioWaveDevice dev;
    QSignalSpy completed(&dev, &WaveDevice::completed);
    dev.setFileName(silentFile(1500));
    dev.open();
    dev.play();
    QTRY_VERIFY_WITH_TIMEOUT(dev.position() >= 300, 10000);
    dev.pause();
    QVERIFY(!dev.isPlaying());
    const qint64 held = dev.position();
    // Pausing soon after 300 ms of a 1500 ms sound leaves enough unplayed to show that the pause
    // came before the end.
    QVERIFY(held > 0 && held < dev.length());
    QTest::qWait(300);
    QCOMPARE(dev.position(), held);
    dev.play();
    QVERIFY(completed.wait(15000));
    QCOMPARE(dev.position(), dev.length());
    dev.rewind();
    QCOMPARE(dev.position(), qint64(0));
    // Rewinding a finished sound leaves it stopped, whereas prevRestartsPlaying expects a rewind
    // during playback to go on playing.
    QVERIFY(!dev.isPlaying());
}

void TestAudioPlayback::prevRestartsPlaying()
{
    AudioWaveDevice dev;
    dev.setFileName(silentFile(1500));
    dev.open();
    dev.play();
    QTRY_VERIFY_WITH_TIMEOUT(dev.position() >= 500, 10000);
    dev.rewind();
    QVERIFY(dev.isPlaying());
    // The position had reached at least 500, so a smaller value proves the jump back.
    QVERIFY(dev.position() < 500);
    dev.stop();
    QVERIFY(!dev.isPlaying());
    dev.close();
    QVERIFY(!dev.isOpen());
    QCOMPARE(dev.length(), qint64(0));
}

void TestAudioPlayback::statusWhileOpen()
{
    AudioWaveDevice dev;
    QSignalSpy status(&dev, &WaveDevice::status);
    dev.setFileName(silentFile(50));
    dev.open();
    // The device is only opened, not played, so these signals must come from being open.
    QTRY_VERIFY(status.size() >= 2);
    dev.close();
    // Clearing after close discards the signals sent until then; the wait that follows would catch
    // a timer still running.
    status.clear();
    QTest::qWait(600);
    QCOMPARE(status.size(), 0);
}

QTEST_GUILESS_MAIN(TestAudioPlayback)
#include "tst_audioplayback.moc"
