// The recording decoder is the judge of every sound test: it must read the
// sample formats the recorder and the program write and recover text and
// timings from Morse it did not make itself.

#include "morsedecoder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

namespace {

// Builds Morse recordings in memory from patterns of dots and dashes and checks that the decoder
// gets back text, tone lengths, pitch and start. A Fixture goes through synthesise, which renders
// mono samples, and wavBytes, which wraps them as a RIFF/WAVE image; morse::parseWav and
// morse::decode then read that image. The tests for damaged files patch or cut the image at fixed
// offsets, so they depend on the 44-byte header that wavBytes lays out. The code table test needs
// no sound, and the last test takes its recording from external programs.
struct Fixture
{
    QString codes; // "." "-", blank between letters, "/" for a word gap
    double dotMs = 97;
    int rate = 8000;
    int bits = 8;
    int channels = 1;
    double freq = 700;
    // With 3, a letter gap grows from 3 to 9 dots and a word gap from 9 to 27, while the gap
    // inside a character stays at one dot.
    double sup = 1;      // lengthens letter and word gaps only
    double wordDots = 9; // word gap in dots
    double leadMs = 300; // silence before and after
    double noise = 0;    // amplitude of white noise added everywhere
};

// Appends the low n bytes of v, least significant first, as RIFF requires: 8000 (0x1F40) in 4
// bytes becomes 40 1F 00 00.
void putLe(std::vector<std::uint8_t>& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// Callers pass 8 or 16 bits: anything but 8 is stored as 16-bit samples, while the header repeats
// the given number. Each mono sample is written once per channel, so averaging the channels gives
// it back.
std::vector<std::uint8_t> wavBytes(const std::vector<double>& mono, int rate, int bits,
                                   int channels)
{
    std::vector<std::uint8_t> data;
    for (double s : mono) {
        // A 0.9 tone with 0.15 of noise can reach 1.05, which scales to 34405 and would wrap to a
        // large negative 16-bit value.
        s = std::clamp(s, -1.0, 1.0);
        for (int c = 0; c < channels; ++c) {
            // 8-bit WAVE samples are unsigned with silence at 128, so -1..1 maps to 1..255; 16-bit
            // samples are signed around 0.
            if (bits == 8)
                data.push_back(std::uint8_t(std::lround(128 + s * 127)));
            else
                putLe(data, std::uint32_t(std::int16_t(std::lround(s * 32767))), 2);
        }
    }
    std::vector<std::uint8_t> b;
    b.reserve(44 + data.size());
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 36 is the rest of the 44 header bytes.
    putLe(b, std::uint32_t(36 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    putLe(b, 16, 4);
    // Format tag 1 means plain PCM. It lands at offset 20 and the channel count at 22, where
    // rejectsWhatIsNotPcm_data overwrites them.
    putLe(b, 1, 2);
    putLe(b, std::uint32_t(channels), 2);
    putLe(b, std::uint32_t(rate), 4);
    putLe(b, std::uint32_t(rate * channels * bits / 8), 4);
    putLe(b, std::uint32_t(channels * bits / 8), 2);
    putLe(b, std::uint32_t(bits), 2);
    tag("data");
    putLe(b, std::uint32_t(data.size()), 4);
    for (std::uint8_t d : data)
        b.push_back(d);
    return b;
}

std::vector<double> synthesise(const Fixture& f)
{
    std::vector<double> out;
    // The fixed seed repeats the same noise on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-f.noise, f.noise);
    auto silence = [&](double ms) {
        for (long i = 0, n = std::lround(ms * f.rate / 1000); i < n; ++i)
            out.push_back(0);
    };
    auto tone = [&](double ms) {
        long n = std::lround(ms * f.rate / 1000);
        long fade = std::max(1L, long(f.rate / 800)); // about 1.25 ms
        for (long i = 0; i < n; ++i) {
            double a = 0.9;
            // Only the end is ramped. At 8000 Hz the fade is 10 samples, falling from 10/11 to
            // 1/11 of the level, while the start is at full level so that the onset stays exact.
            if (i >= n - fade)
                a *= double(n - i) / double(fade + 1);
            out.push_back(a * std::sin(2 * M_PI * f.freq * double(i) / f.rate));
        }
    };
    silence(f.leadMs);
    // Collapsing blanks guarantees that a word gap is exactly " / ", which the skip of two
    // characters below relies on.
    const QString c = f.codes.simplified();
    for (int i = 0; i < c.size(); ++i) {
        QChar ch = c[i];
        if (ch == '/')
            continue;
        if (ch == ' ') {
            bool word = (i + 1 < c.size() && c[i + 1] == '/');
            silence((word ? f.wordDots : 3) * f.sup * f.dotMs);
            // Without this skip the second blank would add a letter gap, making the word gap 12
            // dots instead of 9.
            if (word)
                i += 2; // the "/" and the blank after it
            continue;
        }
        tone(ch == '-' ? 3 * f.dotMs : f.dotMs);
        // The last element of a letter gets no gap of its own; otherwise the letter gap would come
        // out as 4 dots instead of 3.
        if (i + 1 < c.size() && c[i + 1] != ' ')
            silence(f.dotMs);
    }
    silence(f.leadMs);
    // Noise goes over the silences as well as the tones, so the decoder has to find the gaps in
    // it.
    for (double& s : out)
        s += noise(rng);
    return out;
}

} // namespace

class TstMorseDecode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesRecordings_data();
    void decodesRecordings();
    void oneKindOfTone_data();
    void oneKindOfTone();
    void truncatedRecording();
    void rejectsWhatIsNotPcm_data();
    void rejectsWhatIsNotPcm();
    void readsProgramCodeTable();
    void agreesWithIndependentEncoder();
};

void TstMorseDecode::decodesRecordings_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<double>("dotMs");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("sup");
    QTest::addColumn<double>("noise");
    QTest::addColumn<QString>("expected");

    const QString cq = "-.-. --.- / -.. . / ..-. ..... --.- --.. -..- / --... ...--";
    QTest::newRow("program file, 12 wpm")
        << cq << 97.0 << 8000 << 8 << 1 << 1.0 << 0.0 << "cq de f5qzx 73";
    QTest::newRow("recorder default, stereo 44100")
        << cq << 97.0 << 44100 << 16 << 2 << 1.0 << 0.0 << "CQ DE F5QZX 73";
    QTest::newRow("fast digits, 30 wpm")
        << "----- .---- ..--- ...-- ....- / ..... -.... --... ---.. ----." << 40.0 << 8000 << 16
        << 1 << 1.0 << 0.0 << "01234 56789";
    // The letter gaps here last 9 dots, or 540 ms, as long as a word gap in the rows without
    // stretching. They must still count as letter gaps beside the 27-dot word gap, so a fixed
    // limit in dots would split the words.
    QTest::newRow("lengthened gaps keep letters together")
        << ".- -... / -.-. -.." << 60.0 << 8000 << 8 << 1 << 3.0 << 0.0 << "AB CD";
    QTest::newRow("signs") << ".-.-.- --..-- ..--.. -..-. .-.-. -...- -....- -.--. -.--.- ---... "
                              "-.-.-. .-..-. .--.-. -.-.-- .----."
                           << 50.0 << 8000 << 16 << 1 << 1.0 << 0.0 << ".,?/+=-():;\"@!'";
    QTest::newRow("accented letters")
        << "..-.. / .-..- / .--.- / -.-.." << 70.0 << 8000 << 8 << 1 << 1.0 << 0.0 << "é è à ç";
    // The noise stays within 0.15, below the default threshold of 0.3 times a peak near 1, so
    // silence does not count as tone.
    QTest::newRow("noise under the tones")
        << cq << 97.0 << 8000 << 16 << 1 << 1.0 << 0.15 << "CQ DE F5QZX 73";
    QTest::newRow("unknown code kept visible")
        << "...-.- / ." << 60.0 << 8000 << 8 << 1 << 1.0 << 0.0 << "[...-.-] E";
}

void TstMorseDecode::decodesRecordings()
{
    QFETCH(QString, codes);
    QFETCH(double, dotMs);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(double, sup);
    QFETCH(double, noise);
    QFETCH(QString, expected);

    Fixture f;
    f.codes = codes;
    f.dotMs = dotMs;
    f.rate = rate;
    f.bits = bits;
    f.channels = channels;
    f.sup = sup;
    f.noise = noise;
    std::string error;
    auto pcm = morse::parseWav(wavBytes(synthesise(f), rate, bits, channels), &error);
    QVERIFY2(pcm, error.c_str());
    QCOMPARE(pcm->rate, rate);

    // Both sides are normalised because the rows give the expected text in either case.
    morse::Result r = morse::decode(*pcm, morse::internationalCodes());
    QCOMPARE(QString::fromStdString(morse::normalise(r.text)),
             QString::fromStdString(morse::normalise(expected.toStdString())));
    // The 2 ms allowance leaves room for the faded tail, whose last samples fall below the tone
    // threshold.
    QVERIFY2(std::fabs(r.dotMs - dotMs) < 2.0, qPrintable(QString::number(r.dotMs)));
    QVERIFY2(std::fabs(r.dashMs - 3 * dotMs) < 2.0, qPrintable(QString::number(r.dashMs)));
    QVERIFY2(std::fabs(r.toneHz - f.freq) < 10, qPrintable(QString::number(r.toneHz)));
    QVERIFY(std::fabs(r.firstToneMs - f.leadMs) < 2.0);
}

void TstMorseDecode::oneKindOfTone_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<double>("dotHintMs");
    QTest::addColumn<QString>("expected");
    // The ratio of tone to gap can settle the first three rows: 97 to 291 ms is separate dots, 97
    // to 97 joined dots, 291 to 97 joined dashes. Separate dashes give 291 to 291, the same ratio
    // as joined dots.
    QTest::newRow("dots apart") << ". . ." << 0.0 << "EEE";
    QTest::newRow("dots together") << ".." << 0.0 << "I";
    QTest::newRow("dashes together") << "----- -----" << 0.0 << "00";
    // "ttt" has the rhythm of "iii": only the expected dot tells them apart.
    QTest::newRow("dashes apart, with hint") << "- - -" << 97.0 << "TTT";
}

void TstMorseDecode::oneKindOfTone()
{
    QFETCH(QString, codes);
    QFETCH(double, dotHintMs);
    QFETCH(QString, expected);
    Fixture f;
    f.codes = codes;
    auto pcm = morse::parseWav(wavBytes(synthesise(f), 8000, 8, 1), nullptr);
    QVERIFY(pcm);
    morse::Options options;
    options.dotHintMs = dotHintMs;
    morse::Result r = morse::decode(*pcm, morse::internationalCodes(), options);
    QCOMPARE(QString::fromStdString(r.text), expected);
    // Only one kind of tone is present, so only its mean is checked; a dash is 3 x 97 = 291 ms.
    const double tone = codes.contains('-') ? r.dashMs : r.dotMs;
    QVERIFY(std::fabs(tone - (codes.contains('-') ? 291 : 97)) < 2.0);
}

void TstMorseDecode::truncatedRecording()
{
    // A recorder killed before it fixes the header leaves a size past the end.
    Fixture f;
    f.codes = "... --- ...";
    auto bytes = wavBytes(synthesise(f), 8000, 16, 1);
    // Offsets 40 to 43 hold the data size, which becomes 4294967295.
    for (int i = 40; i < 44; ++i)
        bytes[std::size_t(i)] = 0xFF;
    // The lost byte belongs to the closing silence, so no tone is affected.
    bytes.resize(bytes.size() - 1); // half a sample frame at the end
    std::string error;
    auto pcm = morse::parseWav(bytes, &error);
    QVERIFY2(pcm, error.c_str());
    QCOMPARE(morse::decode(*pcm, morse::internationalCodes()).text, std::string("SOS"));
}

void TstMorseDecode::rejectsWhatIsNotPcm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A valid file of 44 header and 32 data bytes; the later rows each spoil one thing in it.
    auto base = wavBytes(std::vector<double>(16, 0.0), 8000, 16, 1);
    QByteArray wav(reinterpret_cast<const char*>(base.data()), qsizetype(base.size()));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("hello, this is not a wave file");
    QByteArray adpcm = wav;
    adpcm[20] = 2;
    QTest::newRow("compressed") << adpcm;
    // The first 36 bytes end just before the "data" tag, so the format chunk is still whole.
    QTest::newRow("no data chunk") << wav.left(36);
    QByteArray noChannels = wav;
    // The high byte of the count is already 0, so clearing the low one gives zero channels, which
    // cannot be averaged.
    noChannels[22] = 0;
    QTest::newRow("no channels") << noChannels;
}

void TstMorseDecode::rejectsWhatIsNotPcm()
{
    QFETCH(QByteArray, bytes);
    std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
    std::string error;
    QVERIFY(!morse::parseWav(v, &error));
    QVERIFY(!error.empty());
}

void TstMorseDecode::readsProgramCodeTable()
{
    // Lines as `sqlite3 db "select car, cw from ref"` prints them; the sign
    // "|" itself and a malformed line must not shift the others.
    morse::CodeMap map = morse::internationalCodes();
    // In "||.-.-.." the first bar is the character and the second the separator. "é" takes two
    // bytes in UTF-8, so the separator is not at a fixed byte position either.
    morse::addCodes(map, "<|...-.-\n*|...-.\r\n||.-.-..\nbroken line\né|..-..\n");
    QCOMPARE(map.at("...-.-"), std::string("<"));
    QCOMPARE(map.at("...-."), std::string("*"));
    QCOMPARE(map.at(".-.-.."), std::string("|"));
    // An entry that the added lines do not mention must survive.
    QCOMPARE(map.at(".-"), std::string("A"));
    QCOMPARE(morse::normalise(" ÉCOLE\r\n  Àb\t"), std::string("école àb"));
}

void TstMorseDecode::agreesWithIndependentEncoder()
{
    // ebook2cw is an encoder of its own; 20 wpm PARIS is a 60 ms dot.
    const QString ebook = QStandardPaths::findExecutable("ebook2cw");
    const QString sox = QStandardPaths::findExecutable("sox");
    if (ebook.isEmpty() || sox.isEmpty())
        QSKIP("ebook2cw or sox not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path()); // it keeps a configuration file there
    p.setProcessEnvironment(env);
    p.start(ebook, {"-O", "-w", "20", "-f", "650", "-s", "11025", "-o", "cw"});
    QVERIFY(p.waitForStarted());
    p.write("CQ DE F5QZX 73 = ?/\n");
    // End of input tells the encoder that the text is complete; without it the wait below could
    // run into its timeout.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString wav = dir.filePath("cw.wav");
    // The encoder writes Ogg, which parseWav does not read, so sox converts it to 16-bit PCM
    // first.
    QCOMPARE(QProcess::execute(sox, {dir.filePath("cw0000.ogg"), "-b", "16", wav}), 0);

    std::string error;
    auto pcm = morse::readWav(wav.toStdString(), &error);
    QVERIFY2(pcm, error.c_str());
    morse::Result r = morse::decode(*pcm, morse::internationalCodes());
    QCOMPARE(morse::normalise(r.text), std::string("cq de f5qzx 73 = ?/"));
    QVERIFY2(std::fabs(r.dotMs - 60) < 6, qPrintable(QString::number(r.dotMs)));
    QVERIFY2(std::fabs(r.toneHz - 650) < 15, qPrintable(QString::number(r.toneHz)));
}

QTEST_GUILESS_MAIN(TstMorseDecode)
#include "tst_morse_decode.moc"
