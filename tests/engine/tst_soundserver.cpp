// A sound server that accepts the connection and never answers: the
// multimedia layer waits 30 s for it, on the soundserver's thread only.
#include "engine/io/audiodevice.h"
#include "engine/io/soundserver.h"
#include "engine/wavfile.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSoundServer : public QObject
{
    Q_OBJECT
public:
    explicit TestSoundServer(int listener) : m_listener(listener) {}

private Q_SLOTS:
    void silentServerHoldsNoOneElse();

private:
    int m_listener;
    QTemporaryDir m_dir;
};

void TestSoundServer::silentServerHoldsNoOneElse()
{
    const QString sound = m_dir.filePath("one.wav");
    QFile f(sound);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(wavHeader(8000) + QByteArray(8000, char(128)));
    f.close();

    QSignalSpy slow(&SoundServer::instance(), &SoundServer::slow);
    AudioWaveDevice player;
    AudioWaveDevice noise;
    QSignalSpy completed(&player, &WaveDevice::completed);
    player.setFileName(sound);
    noise.setFileName(sound);
    QElapsedTimer clock;
    clock.start();
    player.open();
    noise.open();
    // The first open waits a little for the server, the next not at all.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(player.length(), qint64(0));
    QCOMPARE(player.openError(), QString("le serveur de son ne répond pas encore"));
    player.play();
    QTRY_COMPARE(completed.size(), 1); // a caller waiting for the end goes on

    // This thread's events go on; the delay is said once.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    QTest::qWait(2500);
    QVERIFY2(ticks >= 15, qPrintable(QString::number(ticks)));
    QCOMPARE(slow.size(), 1);

    // The server goes away: the first contact ends and the devices open again.
    ::close(m_listener);
    QTRY_COMPARE_WITH_TIMEOUT(player.openError(), QString("aucun serveur de son"), 10000);
    QCOMPARE(noise.openError(), QString("aucun serveur de son"));
    QVERIFY(player.isOpen());
    QCOMPARE(slow.size(), 1);
}

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("silent"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0) {
        std::perror("silent server");
        return 1;
    }
    qputenv("PULSE_SERVER", "unix:" + path);
    QCoreApplication app(argc, argv);
    TestSoundServer t(listener);
    return QTest::qExec(&t, argc, argv);
}
#include "tst_soundserver.moc"
