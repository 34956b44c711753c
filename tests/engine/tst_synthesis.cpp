/*
 * Builds short Morse sounds in a temporary directory and checks the files: lengths, header, tone
 * shape, noise, and what is left behind when a build fails. Most tests take a SoundRequest from
 * request(), change the fields under test, pass it to buildSound() and read back the wave file,
 * whose samples start after 44 header bytes; others call toneBlock(), wavHeader() or parseWav()
 * directly. The expected figures rest on 8000 unsigned 8-bit samples a second, so a millisecond is
 * 8 bytes and silence is 128.
 */
#include "engine/codetable.h"
#include "engine/synthesis.h"
#include "engine/wavfile.h"
#include "tst_morsefixture.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Dot, dash, gap inside a sign, letter gap and word gap in ms; at 8 samples per ms they give 776,
// 2328, 776, 2328 and 6984 bytes, the figures that recur below.
MorseTiming defaultTiming()
{
    return {97, 291, 97, 291, 873};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes through uchar so that a byte from 0x80 up is not sign-extended over the higher ones: 08 03
// 00 00 gives 776. The caller must have four bytes from at.
quint32 le32(const QByteArray& b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 |
           quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}

// The level, in dB below a full-scale sine, of what lies from 1500 Hz up in
// the 16 ms (Hann-windowed) of pcm from start: well above the 700 Hz tone.
double highBandDb(const QByteArray& pcm, qsizetype start)
{
    constexpr int n = 128;
    constexpr double pi = 3.14159265358979323846;
    double power = 0;
    // Bins are 8000 / 128 = 62.5 Hz apart, so 1500 Hz is bin 24 and the sum runs up to bin 64,
    // which is 4000 Hz.
    for (int k = 1500 * n / 8000; k <= n / 2; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            // The window fades to nothing at its ends; without it, cutting the tone there would
            // itself spill into the band being measured.
            const double w = 0.5 * (1 - std::cos(2 * pi * i / n));
            const double x = w * (int(uchar(pcm[start + i])) - 128);
            re += x * std::cos(2 * pi * k * i / n);
            im -= x * std::sin(2 * pi * k * i / n);
        }
        power += re * re + im * im;
    }
    // A sine of amplitude 128 gives 128 * n / 4 = 4096 in its own bin and half that in each
    // neighbour; squared, these add up to 1 + 1/4 + 1/4 = 1.5 times 4096 squared.
    const double fullScale = 1.5 * std::pow(128.0 * n / 4, 2);
    // The floor keeps pure silence from taking the logarithm of zero; it comes out at about -194
    // dB.
    return 10 * std::log10(std::max(power, 1e-12) / fullScale);
}

// Power of pcm[from, from + n) around silence.
double power(const QByteArray& pcm, qsizetype from, qsizetype n)
{
    double sum = 0;
    for (qsizetype i = from; i < from + n; ++i)
        sum += std::pow(int(uchar(pcm[i])) - 128, 2);
    return sum / double(n);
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
    void defaultsGiveTodaysFile_data();
    void defaultsGiveTodaysFile();
    void shapedEdges_data();
    void shapedEdges();
    void edgeSplatter_data();
    void edgeSplatter();
    void noise_data();
    void noise();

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

// Qt Test calls this before each test and each data row. They all share m_dir, so a file left by
// an earlier build could otherwise pass for the new one.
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
    // 291 ms * 1.1 * 8 = 2560.8 samples, and the fraction is dropped.
    QTest::newRow("ee, SUP 1.1") << "ee" << false << 1.1 << 291.0 << qint64(776 + 2560 + 776);
    QTest::newRow("sign gaps not lengthened")
        << "i" << false << 3.0 << 291.0 << qint64(776 + 776 + 776);
    QTest::newRow("fractional dash") << "t" << false << 1.0 << 242.5 << qint64(1940);
    QTest::newRow("SUP 0 drops the gaps") << "e e" << false << 0.0 << 291.0 << qint64(1552);
    QTest::newRow("negative SUP drops the gaps") << "ee" << false << -1.0 << 291.0 << qint64(1552);
    // "#" adds no tone, yet the letter gap before it remains: 776 + 2 * 2328 = 5432.
    QTest::newRow("unknown characters keep their gaps")
        << "e##" << false << 1.0 << 291.0 << qint64(776 + 2 * 2328);
    // "e" framed by "VVV" and "+": V V V, word gap, e, word gap, +.
    const qint64 v = 3 * 776 + 2328 + 3 * 776;
    // Dot dash dot dash dot with four gaps inside makes 10088 bytes; a V makes 6984.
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
    // The RIFF size leaves out the first 8 bytes of the file, hence 44 - 8 = 36 plus the data.
    QCOMPARE(le32(file, 4), quint32(36 + length));
    QCOMPARE(le32(file, 40), quint32(length));
}

void TestSynthesis::header()
{
    // The length is passed because the header holds zero bytes, which would end a C string. "data"
    // opens a new literal because its "da" would otherwise be read as part of the hex escape
    // before it. Sizes are low byte first: 776 is 08 03, and 776 + 36 = 812 is 2c 03.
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
    // Each bound is five sixths of the one before, rounded down, starting from 127: 105, 87, 72.
    const int fade[] = {105, 87, 72, 60, 50, 41, 34, 28, 23, 19};
    for (int k = 0; k < 10; ++k) {
        const int s = uchar(b[10 + k]) - 128;
        QVERIFY2(s <= fade[k] && s >= -fade[k] - 1, qPrintable(QString::number(k)));
        // Samples 13 and 17 sit on a positive peak, so there the level must also not fall more
        // than one below its bound.
        if ((10 + k) % 4 == 1) // sin is 1 here
            QVERIFY2(s >= fade[k] - 1, qPrintable(QString::number(k)));
    }
    // Every dot of a file is the same run of samples, starting at 128.
    QVERIFY(buildSound(request("ee"), m_table).ok);
    const QByteArray file = readAll(m_dir.filePath("test.wav"));
    // The second dot begins 776 + 2328 samples after the first; equal bytes mean that the phase
    // restarts with the tone.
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
    // 700 * 0.291 = 203.7 turns, each crossing 128 upwards once; the check allows one more or less
    // than 204 for the ends.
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
    // An empty file would satisfy the next comparison without showing any silence.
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
    // The opening and closing signals are on, and a selection is set, to show that neither changes
    // the copy.
    r.debfin = true;
    r.selStart = 1;
    r.selLength = selLength;
    QVERIFY(buildSound(r, m_table).ok);
    QFile copy(r.textCopyFile);
    // Needed for the "empty" row: readAll() gives no bytes for a missing file either.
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
    // Both paths lie in a directory that does not exist; the error has to name the text copy.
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
    // The copy is written even though the sound is refused. The text is plain ASCII, so bytes and
    // characters count the same.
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
    // Lowers the soft limit alone, so that it can be raised again. The short text copy fits, but
    // one "paris" already lasts 43 dots, 43 * 776 = 33368 bytes.
    small.rlim_cur = 20000;
    // By default SIGXFSZ ends the process; once ignored, the write fails with an error that
    // buildSound() can report.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const SoundResult res = buildSound(r, m_table);
    // Comes before the checks, since a failing QVERIFY leaves the function at once and the limit
    // holds for the whole process.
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
    // The LIST chunk has an odd size, 3, so a pad byte must be skipped to find the next chunk;
    // data announces 10 bytes and holds 5; the RIFF size is 0. None of this may stop the reading.
    const auto cut = parseWav(odd);
    QVERIFY(cut);
    QCOMPARE(cut->pcm, QByteArray("12345"));
    QVERIFY(!parseWav("RIFF1234WAVX"));
    QVERIFY(!parseWav(QByteArray()));
}

void TestSynthesis::defaultsGiveTodaysFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("debfin");
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("sup");
    QTest::addColumn<QByteArray>("sha1"); // of the whole file as built before shaping and noise

    QTest::newRow("e") << "e" << false << 127.0 << 700.0 << 1.0
                       << QByteArray("ce3a0d3c5d927f39680e9b25ac47d770aa022457");
    QTest::newRow("signals around a callsign")
        << "cq de f6abc/p" << true << 127.0 << 700.0 << 1.0
        << QByteArray("954cd862e9b6e0624c5eae2b02ad2ff5339fb64b");
    QTest::newRow("groups, SUP 1.5") << "qtrxv 83017\r\nlmbek" << false << 127.0 << 700.0 << 1.5
                                     << QByteArray("399cad2993c6d7f89dba8aff3f1d71268fa1025b");
    QTest::newRow("quiet, high, fractional volume")
        << "paris 73" << false << 60.5 << 1234.0 << 1.0
        << QByteArray("16dbf1e6299d0ead261f6a3c15ca4b14ffb1a85e");
}

void TestSynthesis::defaultsGiveTodaysFile()
{
    QFETCH(QString, text);
    QFETCH(bool, debfin);
    QFETCH(double, volume);
    QFETCH(double, frequency);
    QFETCH(double, sup);
    QFETCH(QByteArray, sha1);
    SoundRequest r = request(text);
    r.debfin = debfin;
    r.volume = volume;
    r.frequency = frequency;
    r.sup = sup;
    // edgeMs and snrDb are left as SoundRequest sets them: the hashes hold only while those
    // defaults add neither shaping nor noise.
    QVERIFY(buildSound(r, m_table).ok);
    QCOMPARE(QCryptographicHash::hash(readAll(r.soundFile), QCryptographicHash::Sha1).toHex(),
             sha1);
}

void TestSynthesis::shapedEdges_data()
{
    QTest::addColumn<double>("edgeMs");
    QTest::addColumn<int>("n");
    // 705 Hz over 800 steps is 70.5 turns, or 141 half turns; 680 Hz over 100 steps is 8.5 turns,
    // or 17. An odd count makes the sine read the same from both ends.
    QTest::addColumn<double>("frequency"); // (n - 1) steps make an odd number of half turns
    QTest::addColumn<int>("rise");         // samples to the full amplitude

    QTest::newRow("1 ms") << 1.0 << 801 << 705.0 << 8;
    QTest::newRow("5 ms") << 5.0 << 801 << 705.0 << 40;
    QTest::newRow("10 ms") << 10.0 << 801 << 705.0 << 80;
    QTest::newRow("above 10 ms is 10 ms") << 25.0 << 801 << 705.0 << 80;
    // The rise stops at half of 101 samples, 50, short of the 80 that 10 ms would take.
    QTest::newRow("longer than half the tone") << 10.0 << 101 << 680.0 << 50;
}

void TestSynthesis::shapedEdges()
{
    QFETCH(double, edgeMs);
    QFETCH(int, n);
    QFETCH(double, frequency);
    QFETCH(int, rise);

    const QByteArray b = toneBlock(n, 127, frequency, edgeMs);
    QCOMPARE(b.size(), n);
    QCOMPARE(uchar(b[0]), uchar(128));
    QCOMPARE(uchar(b[n - 1]), uchar(128));
    int peak = 0;
    for (int i = 0; i < n; ++i) {
        const int s = uchar(b[i]) - 128;
        // The sine is symmetric about the middle here, and so is the envelope.
        QVERIFY2(qAbs(s - (uchar(b[n - 1 - i]) - 128)) <= 1, qPrintable(QString::number(i)));
        // No sample may reach 127 before the rise is over; the peak check after the loop then
        // makes sure that the tone does get to its full level, give or take one.
        if (i < rise)
            QVERIFY2(qAbs(s) < 127, qPrintable(QString::number(i)));
        peak = std::max(peak, qAbs(s));
    }
    QVERIFY(peak >= 126);

    // Timing unchanged: the same sound length as unshaped tones.
    SoundRequest r = request("paris 73");
    const qint64 plain = buildSound(r, m_table).dataLength;
    r.edgeMs = edgeMs;
    QCOMPARE(buildSound(r, m_table).dataLength, plain);
}

void TestSynthesis::edgeSplatter_data()
{
    QTest::addColumn<double>("edgeMs");
    QTest::addColumn<bool>("step");

    QTest::newRow("no edge: a step at every key-down and key-up") << 0.0 << true;
    QTest::newRow("2 ms") << 2.0 << false;
    QTest::newRow("3 ms") << 3.0 << false;
    QTest::newRow("5 ms") << 5.0 << false;
}

void TestSynthesis::edgeSplatter()
{
    QFETCH(double, edgeMs);
    QFETCH(bool, step);

    // Two dashes: the letter gap between them puts an end and a start of a
    // tone inside the windows.
    SoundRequest r = request("tt");
    r.edgeMs = edgeMs;
    QVERIFY(buildSound(r, m_table).ok);
    const QByteArray pcm = readAll(r.soundFile).mid(44);
    // The tone's own level away from its ends, then the worst 16 ms anywhere.
    const double steady = highBandDb(pcm, 1000);
    // Lower than the floor of highBandDb(), so the first window replaces it even if it is silent.
    double worst = -200;
    // Windows start 1 ms apart and overlap, so that one of them has the edge near its middle,
    // where the Hann weight is greatest.
    for (qsizetype at = 0; at + 128 <= pcm.size(); at += 8)
        worst = std::max(worst, highBandDb(pcm, at));
    if (step)
        QVERIFY2(worst > steady + 20, qPrintable(QString::number(worst - steady)));
    else
        QVERIFY2(worst < steady + 3, qPrintable(QString::number(worst - steady)));
}

void TestSynthesis::noise_data()
{
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("toneHeard"); // the measured ratio is the one asked for

    QTest::newRow("20 dB") << 20.0 << 127.0 << true;
    QTest::newRow("0 dB, scaled down to fit") << 0.0 << 127.0 << true;
    QTest::newRow("-10 dB") << -10.0 << 127.0 << true;
    QTest::newRow("quiet tone") << 6.0 << 30.0 << true;
    QTest::newRow("-100 dB: hiss only, no clipping") << -100.0 << 127.0 << false;
}

void TestSynthesis::noise()
{
    QFETCH(double, snrDb);
    QFETCH(double, volume);
    QFETCH(bool, toneHeard);

    // A dash (291 ms) and a word gap (873 ms) of hiss alone.
    SoundRequest r = request("t t");
    r.volume = volume;
    r.snrDb = snrDb;
    const SoundResult res = buildSound(r, m_table);
    QVERIFY(res.ok);
    const QByteArray pcm = readAll(r.soundFile).mid(44);
    QCOMPARE(pcm.size(), res.dataLength);
    for (const char s : pcm)
        QVERIFY(uchar(s) >= 1);
    const double hiss = power(pcm, 2328, 6984);
    QVERIFY(hiss > 1);
    // At -100 dB the tone is lost in the hiss: the difference of powers could come out at zero or
    // below, which has no logarithm.
    if (toneHeard) {
        // Tone and hiss are unrelated, so their powers add up in the dash, and taking away the
        // power of the gap leaves the tone. At 0 dB the dash has about twice the power of the gap.
        const double tone = power(pcm, 0, 2328) - hiss;
        QVERIFY2(qAbs(10 * std::log10(tone / hiss) - snrDb) < 1,
                 qPrintable(QString::number(10 * std::log10(tone / hiss))));
    }
}

QTEST_GUILESS_MAIN(TestSynthesis)
#include "tst_synthesis.moc"
