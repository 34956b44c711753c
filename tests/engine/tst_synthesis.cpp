#include "engine/codetable.h"
#include "engine/synthesis.h"
#include "engine/wavfile.h"
#include "tst_morsefixture.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

MorseTiming defaultTiming()
{
    return {97, 291, 97, 291, 873};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 le32(const QByteArray& b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 |
           quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}

} // namespace

class TestSynthesis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void dataLength_data();
    void dataLength();
    void header();
    void toneShape();
    void toneFrequency();
    void silentVolume();
    void textCopy_data();
    void textCopy();
    void failedWriteLeavesNoFile();
    void tooLongIsRefused();
    void writeFailureLeavesNothing();
    void wavRoundTrip();

private:
    SoundRequest request(const QString& text) const;
    QTemporaryDir m_dir;
    CodeTable m_table{internationalRows()};
};

SoundRequest TestSynthesis::request(const QString& text) const
{
    SoundRequest r;
    r.exerciseText = text;
    r.debfin = false;
    r.timing = defaultTiming();
    r.soundFile = m_dir.filePath("test.wav");
    r.textCopyFile = m_dir.filePath("test.txt");
    return r;
}

void TestSynthesis::init()
{
    QFile::remove(m_dir.filePath("test.wav"));
    QFile::remove(m_dir.filePath("test.txt"));
}

void TestSynthesis::dataLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("debfin");
    QTest::addColumn<double>("sup");
    QTest::addColumn<double>("dash");
    QTest::addColumn<qint64>("length");

    QTest::newRow("empty") << "" << false << 1.0 << 291.0 << qint64(0);
    QTest::newRow("only blanks") << "    " << false << 1.0 << 291.0 << qint64(0);
    QTest::newRow("e") << "e" << false << 1.0 << 291.0 << qint64(776);
    QTest::newRow("e e, SUP 2") << "e e" << false << 2.0 << 291.0 << qint64(776 + 13968 + 776);
    QTest::newRow("ee, SUP 1.1") << "ee" << false << 1.1 << 291.0 << qint64(776 + 2560 + 776);
    QTest::newRow("sign gaps not lengthened")
        << "i" << false << 3.0 << 291.0 << qint64(776 + 776 + 776);
    QTest::newRow("fractional dash") << "t" << false << 1.0 << 242.5 << qint64(1940);
    QTest::newRow("SUP 0 drops the gaps") << "e e" << false << 0.0 << 291.0 << qint64(1552);
    QTest::newRow("negative SUP drops the gaps") << "ee" << false << -1.0 << 291.0 << qint64(1552);
    QTest::newRow("unknown characters keep their gaps")
        << "e##" << false << 1.0 << 291.0 << qint64(776 + 2 * 2328);
    // "e" framed by "VVV" and "+": V V V, word gap, e, word gap, +.
    const qint64 v = 3 * 776 + 2328 + 3 * 776;
    const qint64 plus = 776 + 2328 + 776 + 2328 + 776 + 4 * 776;
    QTest::newRow("with signals") << "e" << true << 1.0 << 291.0
                                  << qint64(3 * v + 2 * 2328 + 6984 + 776 + 6984 + plus);
    QTest::newRow("signals around nothing")
        << "" << true << 1.0 << 291.0 << qint64(3 * v + 2 * 2328 + 2 * 6984 + plus);
}

void TestSynthesis::dataLength()
{
    QFETCH(QString, text);
    QFETCH(bool, debfin);
    QFETCH(double, sup);
    QFETCH(double, dash);
    QFETCH(qint64, length);

    SoundRequest r = request(text);
    r.debfin = debfin;
    r.sup = sup;
    r.timing.dash = dash;
    const SoundResult res = buildSound(r, m_table);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(res.dataLength, length);
    const QByteArray file = readAll(r.soundFile);
    QCOMPARE(file.size(), 44 + length);
    QCOMPARE(le32(file, 4), quint32(36 + length));
    QCOMPARE(le32(file, 40), quint32(length));
}

void TestSynthesis::header()
{
    const QByteArray expected("RIFF\x2c\x03\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                              "\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00"
                              "data\x08\x03\x00\x00",
                              44);
    QCOMPARE(wavHeader(776), expected);
    QVERIFY(buildSound(request("e"), m_table).ok);
    QCOMPARE(readAll(m_dir.filePath("test.wav")).left(44), expected);
}

void TestSynthesis::toneShape()
{
    // At 2000 Hz the phase moves a quarter turn per sample: the peaks show the fade.
    const QByteArray b = toneBlock(20, 127, 2000);
    QCOMPARE(b.size(), 20);
    QCOMPARE(uchar(b[0]), uchar(128));
    QCOMPARE(uchar(b[1]), uchar(255));
    const int fade[] = {105, 87, 72, 60, 50, 41, 34, 28, 23, 19};
    for (int k = 0; k < 10; ++k) {
        const int s = uchar(b[10 + k]) - 128;
        QVERIFY2(s <= fade[k] && s >= -fade[k] - 1, qPrintable(QString::number(k)));
        if ((10 + k) % 4 == 1) // sin is 1 here
            QVERIFY2(s >= fade[k] - 1, qPrintable(QString::number(k)));
    }
    // Every dot of a file is the same run of samples, starting at 128.
    QVERIFY(buildSound(request("ee"), m_table).ok);
    const QByteArray file = readAll(m_dir.filePath("test.wav"));
    QCOMPARE(file.mid(44, 776), file.mid(44 + 776 + 2328, 776));
    QCOMPARE(uchar(file[44]), uchar(128));
    QCOMPARE(file.mid(44 + 776, 2328), QByteArray(2328, char(128)));
    for (const char s : file.mid(44, 776))
        QVERIFY(uchar(s) >= 1);
}

void TestSynthesis::toneFrequency()
{
    // The tone heard is the frequency asked for: 700 Hz over a 291 ms dash.
    const QByteArray b = toneBlock(2328, 127, 700);
    int rising = 0;
    for (int i = 1; i < b.size(); ++i)
        if (uchar(b[i - 1]) < 128 && uchar(b[i]) >= 128)
            ++rising;
    QVERIFY2(qAbs(rising - 204) <= 1, qPrintable(QString::number(rising)));
}

void TestSynthesis::silentVolume()
{
    SoundRequest r = request("ab");
    r.volume = 0;
    QVERIFY(buildSound(r, m_table).ok);
    const QByteArray pcm = readAll(r.soundFile).mid(44);
    QVERIFY(!pcm.isEmpty());
    QCOMPARE(pcm, QByteArray(pcm.size(), char(128)));
    // Above 127 the amplitude stays within the byte.
    QCOMPARE(toneBlock(800, 1000, 700), toneBlock(800, 127, 700));
}

void TestSynthesis::textCopy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("trimmed, no signals") << "  ab cd  " << 0 << QByteArray("ab cd");
    QTest::newRow("whole text, not the selection") << "abcd" << 2 << QByteArray("abcd");
    QTest::newRow("line breaks kept") << "ab\r\ncd" << 0 << QByteArray("ab\r\ncd");
    QTest::newRow("accents in windows-1252")
        << QString::fromUtf8("é à e") << 0 << QByteArray("\xe9 \xe0 e");
    // A character Windows-1252 lacks: the whole copy is UTF-8, nothing lost.
    QTest::newRow("beyond windows-1252")
        << QString::fromUtf8("é ł e") << 0 << QByteArray("\xc3\xa9 \xc5\x82 e");
    QTest::newRow("empty") << "" << 0 << QByteArray();
}

void TestSynthesis::textCopy()
{
    QFETCH(QString, text);
    QFETCH(int, selLength);
    QFETCH(QByteArray, bytes);
    SoundRequest r = request(text);
    r.debfin = true;
    r.selStart = 1;
    r.selLength = selLength;
    QVERIFY(buildSound(r, m_table).ok);
    QFile copy(r.textCopyFile);
    QVERIFY(copy.exists());
    QCOMPARE(readAll(r.textCopyFile), bytes);
}

void TestSynthesis::failedWriteLeavesNoFile()
{
    SoundRequest r = request("e");
    r.soundFile = m_dir.filePath("missing/test.wav");
    r.textCopyFile = m_dir.filePath("missing/test.txt");
    const SoundResult res = buildSound(r, m_table);
    QVERIFY(!res.ok);
    QVERIFY2(res.error.contains(r.textCopyFile), qPrintable(res.error));
    QVERIFY(!QFile::exists(r.soundFile));
    QCOMPARE(res.text.trimmed, QString("e"));
}

void TestSynthesis::tooLongIsRefused()
{
    SoundRequest r = request("e");
    QVERIFY(buildSound(r, m_table).ok);
    const QByteArray previous = readAll(r.soundFile);
    // A megabyte of pasted text would need more than a wave file can hold.
    QString big;
    while (big.size() < 1024 * 1024)
        big += "bonjour a tous ";
    r.exerciseText = big;
    const SoundResult res = buildSound(r, m_table);
    QVERIFY(!res.ok);
    QVERIFY2(res.error.contains("trop long"), qPrintable(res.error));
    // The previous sound stays as it was; the build says it failed.
    QCOMPARE(readAll(r.soundFile), previous);
    QCOMPARE(readAll(r.textCopyFile).size(), big.trimmed().size());
}

void TestSynthesis::writeFailureLeavesNothing()
{
    SoundRequest r = request("e");
    QVERIFY(buildSound(r, m_table).ok);
    const QByteArray previous = readAll(r.soundFile);
    // The disk refuses more than 20 000 bytes per file, in the middle of the sound.
    r.exerciseText = "paris paris paris";
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 20000;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const SoundResult res = buildSound(r, m_table);
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!res.ok);
    QVERIFY2(res.error.contains(r.soundFile), qPrintable(res.error));
    QCOMPARE(readAll(r.soundFile), previous);
    QCOMPARE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files), QStringList());
}

void TestSynthesis::wavRoundTrip()
{
    QVERIFY(buildSound(request("e e"), m_table).ok);
    QString error;
    const auto w = readWav(m_dir.filePath("test.wav"), &error);
    QVERIFY2(w, qPrintable(error));
    QCOMPARE(w->sampleRate, 8000);
    QCOMPARE(w->channels, 1);
    QCOMPARE(w->bitsPerSample, 8);
    QCOMPARE(w->pcm.size(), 776 + 6984 + 776);
    QCOMPARE(w->durationMs(), qint64(1067));

    // Cut short, extra chunks, odd sizes: the data that is there is read.
    QByteArray odd = QByteArray("RIFF\0\0\0\0WAVE", 12) + QByteArray("LIST\x03\0\0\0abc\0", 12) +
                     wavHeader(10).mid(12, 24) + QByteArray("data\x0a\0\0\0", 8) + "12345";
    const auto cut = parseWav(odd);
    QVERIFY(cut);
    QCOMPARE(cut->pcm, QByteArray("12345"));
    QVERIFY(!parseWav("RIFF1234WAVX"));
    QVERIFY(!parseWav(QByteArray()));
}

QTEST_GUILESS_MAIN(TestSynthesis)
#include "tst_synthesis.moc"
