// The band conditions measured on the sound they give: each condition is
// read back from the samples (levels, bursts, spectrum, tone runs, zero
// crossings), and the main signal is copied by the end-to-end decoder.
#include "engine/bandconditions.h"
#include "engine/bandmixer.h"
#include "engine/codetable.h"
#include "engine/handsending.h"
#include "engine/settings.h"
#include "engine/synthesis.h"
#include "morsedecoder.h"
#include "tst_morsefixture.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using engine::BandConditions;
using engine::KeyStyle;
using engine::StationText;

Q_DECLARE_METATYPE(engine::BandConditions)

namespace {

constexpr double kRate = 8000;
constexpr double kPi = std::numbers::pi;

MorseTiming timing(double dash = 291, double wordGap = 873)
{
    return {97, dash, 97, 291, wordGap};
}

// Steps from silence.
std::vector<double> steps(const QByteArray& pcm)
{
    std::vector<double> v(size_t(pcm.size()));
    for (qsizetype i = 0; i < pcm.size(); ++i)
        v[size_t(i)] = int(uchar(pcm[i])) - 128;
    return v;
}

// RMS of v[from, from + n).
double rms(const std::vector<double>& v, size_t from, size_t n)
{
    double s = 0;
    for (size_t i = from; i < from + n; ++i)
        s += v[i] * v[i];
    return std::sqrt(s / double(n));
}

// Power of v at hz, averaged over Hann windows of 128 ms (Goertzel): each
// tone of a station starts afresh, so the whole sound is not one sine.
double powerAt(const std::vector<double>& v, double hz)
{
    constexpr size_t n = 1024;
    const double k = 2 * std::cos(2 * kPi * hz / kRate);
    double sum = 0;
    size_t windows = 0;
    for (size_t from = 0; from + n <= v.size(); from += n, ++windows) {
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double s = v[from + i] * 0.5 * (1 - std::cos(2 * kPi * double(i) / n)) +
                             k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        sum += s1 * s1 + s2 * s2 - k * s1 * s2;
    }
    return sum / double(std::max<size_t>(windows, 1));
}

// A listener's CW filter: a two-pole band-pass about 90 Hz wide.
std::vector<float> bandPass(const std::vector<double>& v, double hz)
{
    const double w = 2 * kPi * hz / kRate, q = hz / 90, alpha = std::sin(w) / (2 * q);
    const double b0 = alpha, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    std::vector<float> out(v.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double y = (b0 * v[i] + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1;
        x1 = v[i];
        y2 = y1;
        y1 = y;
        out[i] = float(y / 128);
    }
    return out;
}

morse::Result decodeAt(const std::vector<double>& v, double hz)
{
    morse::Pcm pcm;
    pcm.rate = int(kRate);
    pcm.samples = bandPass(v, hz);
    return morse::decode(pcm, morse::internationalCodes());
}

// Characters to change, add or drop to turn a into b, over the length of b.
double errorRate(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return double(row[b.size()]) / double(std::max<size_t>(b.size(), 1));
}

// Runs of tone (samples off silence, with the zero crossings inside a tone
// bridged) and of silence, in samples, in order: tone, gap, tone...
struct Runs
{
    std::vector<double> tones, gaps;
    std::vector<size_t> toneStarts;
};
Runs runs(const QByteArray& pcm)
{
    Runs r;
    qsizetype i = 0;
    const qsizetype n = pcm.size();
    while (i < n && uchar(pcm[i]) == 128)
        ++i;
    while (i < n) {
        const qsizetype start = i;
        qsizetype last = i;
        for (; i < n; ++i) {
            if (uchar(pcm[i]) != 128)
                last = i;
            else if (i - last > 3)
                break;
        }
        r.toneStarts.push_back(size_t(start));
        r.tones.push_back(double(last - start + 1));
        i = last + 1;
        const qsizetype gapStart = i;
        while (i < n && uchar(pcm[i]) == 128)
            ++i;
        if (i < n)
            r.gaps.push_back(double(i - gapStart));
    }
    return r;
}

double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / double(v.size());
}

double spread(const std::vector<double>& v)
{
    const double m = mean(v);
    double s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return v.size() < 2 ? 0 : std::sqrt(s / double(v.size() - 1)) / m;
}

// Groups of five letters and figures, drawn the same way every run.
QString groups(int count)
{
    const QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    quint32 x = 12345;
    QString text;
    for (int g = 0; g < count; ++g) {
        if (g)
            text += u' ';
        for (int c = 0; c < 5; ++c) {
            x = x * 1103515245u + 12345u;
            text += chars[int((x >> 16) % quint32(chars.size()))];
        }
    }
    return text;
}

BandConditions on()
{
    BandConditions c;
    c.enabled = true;
    return c;
}

} // namespace

class TestBandConditions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void offKeepsTodaysSound_data();
    void offKeepsTodaysSound();
    void fading_data();
    void fading();
    void crashes_data();
    void crashes();
    void otherStations_data();
    void otherStations();
    void handSending_data();
    void handSending();
    void chirp_data();
    void chirp();
    void decoderCopies_data();
    void decoderCopies();
    void badInput_data();
    void badInput();
    void piecesMixAsAWhole();
    void peakStaysTheVolume_data();
    void peakStaysTheVolume();
    void storedTexts_data();
    void storedTexts();
    void presetsSurviveTheStore();

private:
    QByteArray build(SoundRequest r);
    SoundRequest request(const QString& text, const BandConditions& c) const;
    QTemporaryDir m_dir;
    CodeTable m_table{internationalRows()};
};

SoundRequest TestBandConditions::request(const QString& text, const BandConditions& c) const
{
    SoundRequest r;
    r.exerciseText = text;
    r.debfin = false;
    r.timing = timing();
    r.conditions = c;
    r.soundFile = m_dir.filePath("test.wav");
    return r;
}

// The samples of a sound, after checking that the file is whole.
QByteArray TestBandConditions::build(SoundRequest r)
{
    r.soundFile = m_dir.filePath("test.wav");
    const SoundResult res = buildSound(r, m_table);
    if (!res.ok)
        qWarning("%s", qPrintable(res.error));
    QFile f(r.soundFile);
    if (!res.ok || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (all.size() != res.dataLength + 44)
        qWarning("file of %lld bytes for %lld samples", qint64(all.size()), res.dataLength);
    return all.mid(44);
}

void TestBandConditions::offKeepsTodaysSound_data()
{
    QTest::addColumn<BandConditions>("conditions");
    BandConditions hard = *engine::conditionPreset(QStringLiteral("Difficiles"));
    hard.enabled = false;
    QTest::newRow("a preset with the switch off") << hard;
    BandConditions zero = on();
    zero.stationCount = 0;
    QTest::newRow("switch on, every part at rest") << zero;
    BandConditions silentStation = on();
    silentStation.stationCount = 1;
    silentStation.stations[0].level = 0;
    QTest::newRow("a station at level 0")
        << silentStation; // still scales nothing: the mix fits at full volume
}

void TestBandConditions::offKeepsTodaysSound()
{
    QFETCH(BandConditions, conditions);
    for (const double edge : {0.0, 5.0}) {
        SoundRequest plain = request(QStringLiteral("cq de f6abc/p 73"), {});
        plain.edgeMs = edge;
        SoundRequest with = plain;
        with.conditions = conditions;
        const QByteArray today = build(plain);
        QVERIFY(!today.isEmpty());
        QCOMPARE(build(with), today);
    }
}

// A single tone of two minutes, so that the envelope is seen all the time.
void TestBandConditions::fading_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("depth");
    QTest::newRow("slow, shallow") << 0.1 << 6.0;
    QTest::newRow("middle") << 0.5 << 15.0;
    QTest::newRow("fast, deep") << 2.0 << 30.0;
}

void TestBandConditions::fading()
{
    QFETCH(double, rate);
    QFETCH(double, depth);
    BandConditions c = on();
    c.fading = {rate, depth};
    SoundRequest r = request(QStringLiteral("t"), c);
    const double seconds = 120;
    r.timing = timing(seconds * 1000);
    const std::vector<double> v = steps(build(r));
    QCOMPARE(v.size(), size_t(seconds * kRate));

    // The level in 5 ms windows, in dB below the loudest.
    const size_t w = 40;
    std::vector<double> level;
    for (size_t i = 0; i + w <= v.size(); i += w)
        level.push_back(20 * std::log10(std::max(rms(v, i, w), 1e-3)));
    const double top = *std::max_element(level.begin(), level.end());
    const double bottom = *std::min_element(level.begin(), level.end());
    QVERIFY2(std::abs((top - bottom) - depth) <= 0.1 * depth + 1.5,
             qPrintable(QStringLiteral("measured depth %1 dB").arg(top - bottom)));
    // The level never rises above the unfaded tone's.
    QVERIFY(top <= 20 * std::log10(127 / std::sqrt(2.0)) + 0.3);

    // Fades: each time the level dips past the middle of the depth, once it
    // has come back near the top.
    int fades = 0;
    bool high = true;
    for (const double l : level) {
        if (high && l < top - depth / 2) {
            ++fades;
            high = false;
        } else if (!high && l > top - depth / 4) {
            high = true;
        }
    }
    const double measured = fades / seconds;
    QVERIFY2(std::abs(measured - rate) <= 0.2 * rate,
             qPrintable(QStringLiteral("measured %1 fades per second").arg(measured)));
}

// Two dots five minutes apart, the crashes in the silence between.
void TestBandConditions::crashes_data()
{
    QTest::addColumn<double>("perMinute");
    QTest::addColumn<double>("level");
    QTest::newRow("a few, quiet") << 6.0 << 0.3;
    QTest::newRow("many, as loud as the signal") << 30.0 << 1.0;
    QTest::newRow("most, twice the signal") << 120.0 << 2.0;
}

void TestBandConditions::crashes()
{
    QFETCH(double, perMinute);
    QFETCH(double, level);
    BandConditions c = on();
    c.crashes = {perMinute, level};
    SoundRequest r = request(QStringLiteral("e e"), c);
    const double minutes = 5;
    r.timing = timing(291, minutes * 60000);
    const QByteArray pcm = build(r);
    const std::vector<double> v = steps(pcm);

    // The dot's peak, against which the crashes are measured.
    double signal = 0;
    for (size_t i = 0; i < 776; ++i)
        signal = std::max(signal, std::abs(v[i]));
    // Bursts in the silence: samples above a tenth of the crash level,
    // gathered when less than 40 ms apart.
    const double threshold = std::max(2.0, 0.1 * level * signal);
    int bursts = 0;
    double peak = 0;
    qint64 last = -1000000;
    for (size_t i = 776; i + 776 < v.size(); ++i) {
        if (std::abs(v[i]) < threshold)
            continue;
        if (qint64(i) - last > 320)
            ++bursts;
        last = qint64(i);
        peak = std::max(peak, std::abs(v[i]));
    }
    const double measured = bursts / minutes;
    QVERIFY2(std::abs(measured - perMinute) <= 0.25 * perMinute,
             qPrintable(QStringLiteral("measured %1 crashes per minute").arg(measured)));
    QVERIFY2(std::abs(peak / signal - level) <= 0.06 * level + 0.02,
             qPrintable(QStringLiteral("crash peak %1 of the signal's").arg(peak / signal)));
    // The mix fits: never a flat top at either end of the byte.
    for (qsizetype i = 1; i < pcm.size(); ++i)
        QVERIFY(!(pcm[i] == pcm[i - 1] && (uchar(pcm[i]) <= 1 || uchar(pcm[i]) == 255)));
}

// The other stations found in the spectrum at their offsets, each at its own
// speed, each starting late and pausing between its transmissions.
void TestBandConditions::otherStations_data()
{
    QTest::addColumn<double>("signalHz");
    QTest::addColumn<QList<double>>("offsets");
    QTest::addColumn<QList<double>>("expectedHz");
    QTest::addColumn<QList<double>>("wpm");
    QTest::newRow("one above") << 700.0 << QList<double>{300} << QList<double>{1000}
                               << QList<double>{20};
    QTest::newRow("two, either side") << 700.0 << QList<double>{-450, 600}
                                      << QList<double>{250, 1300} << QList<double>{15, 30};
    QTest::newRow("three close in") << 700.0 << QList<double>{150, -200, 500}
                                    << QList<double>{850, 500, 1200} << QList<double>{12, 25, 35};
    // 3500 + 600 would leave the band: the station goes below the signal.
    QTest::newRow("out of the band above") << 3500.0 << QList<double>{600} << QList<double>{2900}
                                           << QList<double>{18};
}

void TestBandConditions::otherStations()
{
    QFETCH(double, signalHz);
    QFETCH(QList<double>, offsets);
    QFETCH(QList<double>, expectedHz);
    QFETCH(QList<double>, wpm);
    BandConditions c = on();
    c.stationCount = int(offsets.size());
    for (qsizetype i = 0; i < offsets.size(); ++i)
        c.stations[size_t(i)] = {offsets[i], wpm[i], 0.5, StationText(i % 3)};
    SoundRequest r = request(QStringLiteral("e e"), c);
    r.frequency = signalHz;
    r.timing = timing(291, 90000);
    std::vector<double> v = steps(build(r));
    // The signal's two dots, at either end, are not the stations', nor the
    // tone the end of the sound cuts short.
    std::fill(v.begin(), v.begin() + 776, 0.0);
    std::fill(v.end() - 2 * 8000, v.end(), 0.0);

    // Between the stations and away from them, 100 Hz off each.
    double quiet = 0;
    for (const double f : expectedHz)
        for (const double off : {-100.0, 100.0})
            quiet = std::max(quiet, powerAt(v, f + off));
    for (qsizetype i = 0; i < expectedHz.size(); ++i) {
        const double f = expectedHz[i];
        const double db = 10 * std::log10(powerAt(v, f) / std::max(quiet, 1e-9));
        QVERIFY2(db > 15, qPrintable(QStringLiteral("%1 Hz only %2 dB up").arg(f).arg(db)));

        // Through a narrow filter at its pitch, the station's dots give its speed.
        const morse::Result heard = decodeAt(v, f);
        QVERIFY(!heard.tones.empty());
        const double dotMs = 1200 / wpm[i];
        QVERIFY2(std::abs(heard.dotMs - dotMs) <= 0.1 * dotMs,
                 qPrintable(QStringLiteral("dot of %1 ms").arg(heard.dotMs)));
        QVERIFY(heard.firstToneMs >= 450);
        double longestSilence = 0;
        for (size_t t = 1; t < heard.tones.size(); ++t)
            longestSilence =
                std::max(longestSilence, heard.tones[t].startMs - heard.tones[t - 1].startMs -
                                             heard.tones[t - 1].lengthMs);
        QVERIFY2(longestSilence >= 1400,
                 qPrintable(QStringLiteral("longest pause %1 ms").arg(longestSilence)));
    }
}

// Runs of the tones and gaps of "55555 00000" sent twenty times: dots with
// the gaps inside the letters, and dashes.
void TestBandConditions::handSending_data()
{
    QTest::addColumn<double>("jitter");
    QTest::addColumn<double>("dashDot");
    QTest::addColumn<double>("markSpace");
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("dotLength");  // over a machine's dot
    QTest::addColumn<double>("dashLength"); // over a machine's dash
    QTest::addColumn<double>("gapLength");  // over a machine's gap inside a letter
    QTest::addColumn<double>("dotSpread");
    QTest::addColumn<double>("dashSpread");

    QTest::newRow("10 % spread") << 10.0 << 3.0 << 1.0 << int(KeyStyle::Keyer) << 1.0 << 1.0 << 1.0
                                 << 0.10 << 0.10;
    QTest::newRow("heavy weight, long dashes")
        << 0.0 << 4.0 << 1.5 << int(KeyStyle::Keyer) << 1.2 << 1.6 << 0.8 << 0.0 << 0.0;
    QTest::newRow("light weight") << 0.0 << 3.0 << 0.5 << int(KeyStyle::Keyer) << 2.0 / 3 << 2.0 / 3
                                  << 4.0 / 3 << 0.0 << 0.0;
    QTest::newRow("bug: short even dots, long dashes")
        << 10.0 << 3.0 << 1.0 << int(KeyStyle::Bug) << 0.8 << 1.25 << 1.0 << 0.02 << 0.10;
    QTest::newRow("straight key") << 8.0 << 3.0 << 1.0 << int(KeyStyle::StraightKey) << 1.1 << 1.0
                                  << 1.0 << 0.12 << 0.12;
}

void TestBandConditions::handSending()
{
    QFETCH(double, jitter);
    QFETCH(double, dashDot);
    QFETCH(double, markSpace);
    QFETCH(int, style);
    QFETCH(double, dotLength);
    QFETCH(double, dashLength);
    QFETCH(double, gapLength);
    QFETCH(double, dotSpread);
    QFETCH(double, dashSpread);
    BandConditions c = on();
    c.sending = {jitter, dashDot, markSpace, KeyStyle(style), 0};
    QStringList words;
    for (int i = 0; i < 20; ++i)
        words << QStringLiteral("55555 00000");
    const QByteArray pcm = build(request(words.join(u' '), c));
    const Runs r = runs(pcm);
    QCOMPARE(r.tones.size(), size_t(20 * 50));

    // The first 25 tones of each 50 are dots; the gaps between two of them
    // (not the last of a letter) lie inside a letter.
    std::vector<double> dots, dashes, gaps;
    for (size_t i = 0; i < r.tones.size(); ++i) {
        const bool dot = i % 50 < 25;
        (dot ? dots : dashes).push_back(r.tones[i]);
        if (dot && i % 5 != 4 && i < r.gaps.size())
            gaps.push_back(r.gaps[i]);
    }
    // A machine's dot is 776 samples, its dash 2328, its gap 776; a tone run
    // reads a sample or two short (it starts at silence), a gap as long.
    QVERIFY2(std::abs(mean(dots) / 776 - dotLength) < 0.02,
             qPrintable(QStringLiteral("dots %1").arg(mean(dots) / 776)));
    QVERIFY2(std::abs(mean(dashes) / 2328 - dashLength) < 0.02,
             qPrintable(QStringLiteral("dashes %1").arg(mean(dashes) / 2328)));
    QVERIFY2(std::abs(mean(gaps) / 776 - gapLength) < 0.02,
             qPrintable(QStringLiteral("gaps %1").arg(mean(gaps) / 776)));
    QVERIFY2(std::abs(spread(dots) - dotSpread) < 0.2 * dotSpread + 0.005,
             qPrintable(QStringLiteral("dot spread %1").arg(spread(dots))));
    QVERIFY2(std::abs(spread(dashes) - dashSpread) < 0.2 * dashSpread + 0.005,
             qPrintable(QStringLiteral("dash spread %1").arg(spread(dashes))));
    // The sound is as long as its runs: the measured length is the written one.
    double total = 0;
    for (double t : r.tones)
        total += t;
    for (double g : r.gaps)
        total += g;
    QVERIFY(std::abs(total - double(pcm.size())) < 0.001 * double(pcm.size()));
}

// The tone's frequency from its zero crossings, just after each key-down and
// once settled.
void TestBandConditions::chirp_data()
{
    QTest::addColumn<double>("chirpHz");
    QTest::addColumn<double>("edgeMs");
    QTest::newRow("none") << 0.0 << 0.0;
    QTest::newRow("50 Hz") << 50.0 << 0.0;
    QTest::newRow("150 Hz, shaped keying") << 150.0 << 3.0;
}

void TestBandConditions::chirp()
{
    QFETCH(double, chirpHz);
    QFETCH(double, edgeMs);
    BandConditions c = on();
    c.sending.chirpHz = chirpHz;
    SoundRequest r = request(QStringLiteral("t t t t"), c);
    r.edgeMs = edgeMs;
    const QByteArray pcm = build(r);
    const std::vector<double> v = steps(pcm);
    const Runs keyed = runs(pcm);
    QCOMPARE(keyed.tones.size(), size_t(4));

    // Frequency over [from, to): half cycles between the first and the last
    // crossing, each placed by straight-line interpolation.
    auto frequency = [&](size_t from, size_t to) {
        double first = -1, lastAt = -1;
        int halves = -1;
        for (size_t i = from + 1; i < to; ++i) {
            if ((v[i - 1] < 0) == (v[i] < 0) || v[i] == v[i - 1])
                continue;
            const double at = double(i - 1) + v[i - 1] / (v[i - 1] - v[i]);
            if (first < 0)
                first = at;
            lastAt = at;
            ++halves;
        }
        return halves > 0 ? halves / 2.0 * kRate / (lastAt - first) : 0;
    };
    // Mean shift over the first 6 ms of a chirp decaying in 15 ms.
    const double settle = engine::kChirpSettleMs;
    const double expected = chirpHz * settle / 6 * (1 - std::exp(-6 / settle));
    for (const size_t start : keyed.toneStarts) {
        const double early = frequency(start + 1, start + 48) - 700;
        const double settled = frequency(start + 1200, start + 2200) - 700;
        QVERIFY2(std::abs(early - expected) <= 0.1 * chirpHz + 6,
                 qPrintable(QStringLiteral("shift of %1 Hz at key-down").arg(early)));
        QVERIFY2(std::abs(settled) <= 2,
                 qPrintable(QStringLiteral("settled %1 Hz off").arg(settled)));
    }
}

// The end-to-end decoder, behind a listener's filter at the signal's pitch.
void TestBandConditions::decoderCopies_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<double>("lowestRate"); // of errors
    QTest::addColumn<double>("highestRate");
    QTest::newRow("Moyennes: still copied") << "Moyennes" << 0.0 << 0.02;
    QTest::newRow("Difficiles: the copy falls") << "Difficiles" << 0.15 << 1e9;
}

void TestBandConditions::decoderCopies()
{
    QFETCH(QString, preset);
    QFETCH(double, lowestRate);
    QFETCH(double, highestRate);
    const QString text = groups(40);
    const std::optional<BandConditions> c = engine::conditionPreset(preset);
    QVERIFY(c);
    const SoundRequest r = request(text, *c);
    const morse::Result heard = decodeAt(steps(build(r)), 700);
    // A code the decoder does not know ("[.-..-.-]") is one wrong character.
    static const QRegularExpression unknown(QStringLiteral("\\[[.-]*\\]"));
    const QString copy = QString::fromStdString(morse::normalise(heard.text)).replace(unknown, "#");
    const double rate = errorRate(copy.toStdString(), text.toStdString());
    qInfo("%s: %.1f %% of the characters miscopied", qPrintable(preset), 100 * rate);
    QVERIFY2(rate >= lowestRate && rate <= highestRate, heard.text.c_str());
}

// Values beyond reason are brought back with a French note, and the sound is
// still whole, audible and within full scale.
void TestBandConditions::badInput_data()
{
    QTest::addColumn<BandConditions>("conditions");
    QTest::addColumn<double>("signalHz");
    QTest::addColumn<QString>("note"); // a piece of the note
    QTest::addColumn<BandConditions>("checked");

    auto fading = [](double rate, double depth) {
        BandConditions c = on();
        c.fading = {rate, depth};
        return c;
    };
    QTest::newRow("depth -5 dB") << fading(0.5, -5) << 700.0 << "profondeur : -5 dB"
                                 << fading(0.5, 0);
    QTest::newRow("depth 100 dB") << fading(0.5, 100) << 700.0 << "ramené à 30 dB"
                                  << fading(0.5, 30);
    QTest::newRow("rate 0 Hz") << fading(0, 10) << 700.0 << "ramené à 0,1 Hz" << fading(0.1, 10);
    QTest::newRow("rate 1000 Hz") << fading(1000, 10) << 700.0 << "1000 Hz" << fading(2, 10);
    QTest::newRow("depth not a number") << fading(0.5, std::nan("")) << 700.0 << "non numérique"
                                        << fading(0.5, 0);

    BandConditions far = on();
    far.stationCount = 1;
    far.stations[0] = {3600, 20, 0.5, StationText::Calls};
    BandConditions farChecked = far;
    farChecked.stations[0].offsetHz = 2000; // then 700 + 2000 lies inside the band
    QTest::newRow("offset beyond 2000 Hz") << far << 700.0 << "ramené à 2000 Hz" << farChecked;
    BandConditions out = on();
    out.stationCount = 1;
    out.stations[0] = {1500, 20, 0.5, StationText::Calls};
    BandConditions outChecked = out;
    outChecked.stations[0].offsetHz = -1500; // 3000 + 1500 leaves the band, 3000 - 1500 does not
    QTest::newRow("offset out of the band") << out << 3000.0 << "sortirait de la bande"
                                            << outChecked;

    BandConditions jitter = on();
    jitter.sending.jitterPercent = 200;
    BandConditions jitterChecked = jitter;
    jitterChecked.sending.jitterPercent = 50;
    QTest::newRow("jitter 200 %") << jitter << 700.0 << "ramené à 50 %" << jitterChecked;

    BandConditions zeroBeat = on();
    zeroBeat.stationCount = 3;
    for (auto& s : zeroBeat.stations)
        s = {0, 20, 1.0, StationText::CqCalls};
    BandConditions zeroChecked = zeroBeat;
    for (auto& s : zeroChecked.stations)
        s.offsetHz = 100;
    QTest::newRow("three stations on the signal") << zeroBeat << 700.0
                                                  << "la mettrait sur le signal" << zeroChecked;

    BandConditions loud = *engine::conditionPreset(QStringLiteral("Difficiles"));
    for (auto& s : loud.stations)
        s.level = 5;
    loud.crashes.level = 5;
    BandConditions loudChecked = loud;
    for (auto& s : loudChecked.stations)
        s.level = 2;
    loudChecked.crashes.level = 2;
    QTest::newRow("everything far too loud") << loud << 700.0 << "ramené à 200 %" << loudChecked;
}

void TestBandConditions::badInput()
{
    QFETCH(BandConditions, conditions);
    QFETCH(double, signalHz);
    QFETCH(QString, note);
    QFETCH(BandConditions, checked);
    const engine::CheckedConditions got = engine::checkConditions(conditions, signalHz);
    QVERIFY2(got.notes.join(u'\n').contains(note), qPrintable(got.notes.join(u'\n')));
    QCOMPARE(got.conditions.fading.rateHz, checked.fading.rateHz);
    QCOMPARE(got.conditions.fading.depthDb, checked.fading.depthDb);
    QCOMPARE(got.conditions.crashes.level, checked.crashes.level);
    QCOMPARE(got.conditions.sending.jitterPercent, checked.sending.jitterPercent);
    for (int i = 0; i < checked.stationCount; ++i) {
        QCOMPARE(got.conditions.stations[size_t(i)].offsetHz, checked.stations[size_t(i)].offsetHz);
        QCOMPARE(got.conditions.stations[size_t(i)].level, checked.stations[size_t(i)].level);
    }

    // The raw values reach the sound build: it copes the same way.
    SoundRequest r = request(QStringLiteral("paris paris"), conditions);
    r.frequency = signalHz;
    const QByteArray pcm = build(r);
    QVERIFY(!pcm.isEmpty());
    QVERIFY(std::any_of(pcm.begin(), pcm.end(), [](char s) { return uchar(s) != 128; }));
    for (qsizetype i = 1; i < pcm.size(); ++i)
        QVERIFY(!(pcm[i] == pcm[i - 1] && (uchar(pcm[i]) <= 1 || uchar(pcm[i]) == 255)));
}

// The band goes on across the writes: a sound mixed in pieces of any size
// is the sound mixed at once (stations, crashes and fades cross the joins).
void TestBandConditions::piecesMixAsAWhole()
{
    const BandConditions c = *engine::conditionPreset(QStringLiteral("Difficiles"));
    const QByteArray keyed = build(request(groups(8), {}));
    QByteArray whole = keyed;
    engine::BandMixer(c, 127, 700, m_table, 5).mix(whole.data(), whole.size());
    QByteArray pieces = keyed;
    engine::BandMixer mixer(c, 127, 700, m_table, 5);
    const qsizetype sizes[] = {1, 7, 127, 129, 4095, 4097, 65536, 333};
    qsizetype at = 0;
    for (int i = 0; at < pieces.size(); ++i) {
        const qsizetype n = std::min(sizes[i % 8], pieces.size() - at);
        mixer.mix(pieces.data() + at, n);
        at += n;
    }
    QVERIFY(whole != keyed);
    QVERIFY(pieces == whole);
}

// Whatever the band adds, the sound peaks no higher than the signal alone:
// the volume stays the loudness, and the interference files' mix counts on it.
void TestBandConditions::peakStaysTheVolume_data()
{
    QTest::addColumn<double>("volume");
    QTest::newRow("quiet") << 40.0;
    QTest::newRow("middle") << 90.0;
    QTest::newRow("full") << 127.0;
}

void TestBandConditions::peakStaysTheVolume()
{
    QFETCH(double, volume);
    BandConditions c = *engine::conditionPreset(QStringLiteral("Difficiles"));
    for (auto& st : c.stations)
        st.level = 2;
    c.crashes = {120, 2};
    SoundRequest r = request(groups(6), c);
    r.volume = volume;
    const std::vector<double> v = steps(build(r));
    double peak = 0;
    for (const double x : v)
        peak = std::max(peak, std::abs(x));
    QVERIFY2(peak <= std::min(volume + 1, 127.0), qPrintable(QString::number(peak)));
    QVERIFY(peak >= 0.5 * volume);
}

// A stored text (or a --render value) through its setting's rule.
void TestBandConditions::storedTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("depth -5") << "qsbprofondeur" << "-5" << "0";
    QTest::newRow("depth 100") << "qsbprofondeur" << "100" << "30";
    QTest::newRow("rate 0") << "qsbrythme" << "0" << "0.1";
    QTest::newRow("rate 1000") << "qsbrythme" << "1000" << "2";
    QTest::newRow("jitter 200") << "manipalea" << "200" << "50";
    QTest::newRow("offset 0") << "st2decalage" << "0" << "100";
    QTest::newRow("offset -50") << "st2decalage" << "-50" << "-100";
    QTest::newRow("offset 5000") << "st3decalage" << "5000" << "2000";
    QTest::newRow("four stations") << "stations" << "4" << "3";
    QTest::newRow("a preset, in any case") << "prereglage" << "moyennes" << "Moyennes";
    QTest::newRow("a name that is no preset") << "prereglage" << "parfois" << "";
    QTest::newRow("a style in capitals") << "manipstyle" << "BUG" << "bug";
    QTest::newRow("a style that does not exist") << "manipstyle" << "clavier" << "électronique";
    QTest::newRow("a station text") << "st1texte" << "CQ" << "cq";
}

void TestBandConditions::storedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    Settings s;
    const QByteArray k = key.toLatin1();
    s.apply(k.constData(), text);
    QCOMPARE(s.text(k.constData()), stored);
}

// The texts a set is stored as give the same set, and so the same sound; a
// preset named by the switch gives the preset.
void TestBandConditions::presetsSurviveTheStore()
{
    for (const QString& name : engine::conditionPresetNames()) {
        const BandConditions c = *engine::conditionPreset(name);
        Settings stored;
        for (const auto& [id, text] : engine::conditionTexts(c))
            stored.apply(id, text);
        Settings named;
        named.apply(Setting::ConditionsPreset, name);
        const QByteArray direct = build(request(QStringLiteral("test de"), c));
        QCOMPARE(build(request(QStringLiteral("test de"), engine::conditionsFromSettings(stored))),
                 direct);
        QCOMPARE(build(request(QStringLiteral("test de"), engine::conditionsFromSettings(named))),
                 direct);
    }
    // The defaults are off.
    QVERIFY(!engine::conditionsFromSettings(Settings()).anyOn());
}

QTEST_GUILESS_MAIN(TestBandConditions)
#include "tst_bandconditions.moc"
