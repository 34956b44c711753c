// Build tool: the shipped sounds of the program folder.
//   tavelin_mksounds DATABASE WAVDIR QRMDIR
// WAVDIR receives one file per row of table ref, the character's Morse at the
// default settings, made by the program's own sound build. QRMDIR receives
// qrm1.wav to qrm3.wav, three kinds of interference of several minutes each,
// each peaking at mix::kInterferencePeak, well below a tone of the exercise.
#include "engine/bandnoise.h"
#include "engine/codetable.h"
#include "engine/mixlevels.h"
#include "engine/charactersound.h"
#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settingtable.h"
#include "engine/synthesis.h"
#include "engine/wavfile.h"
#include "worddb/reftable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = wav::kRate;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kQrmSeconds = 330; // five and a half minutes

void fail(const QString& message)
{
    std::fprintf(stderr, "tavelin_mksounds: %s\n", message.toUtf8().constData());
    std::exit(1);
}

MorseTiming timingFor(const CodeTable& table, const QString& wpm)
{
    TimingInputs in;
    in.vitesse = wpm;
    const TimingReport r = calcConfig(in, table);
    if (!r.timing)
        fail(r.error);
    return *r.timing;
}

// A plain file name: nothing that could leave the folder.
bool safeName(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\\') && !name.contains(QChar(0));
}

void writeCharacterSounds(const CodeTable& table, const QString& folder)
{
    QDir().mkpath(folder);
    const MorseTiming timing = timingFor(table, settings::defaultFor("vitesse"));
    QSet<QString> done;
    for (const CodeRow& row : table.rows()) {
        if (!safeName(row.wav)) {
            std::fprintf(stderr, "tavelin_mksounds: nom de fichier refusé pour « %s » : « %s »\n",
                         row.car.toUtf8().constData(), row.wav.toUtf8().constData());
            continue;
        }
        if (done.contains(row.wav)) // the first row of a name wins, as in lookups
            continue;
        done.insert(row.wav);
        SoundRequest r;
        r.exerciseText = row.car;
        r.debfin = false;
        r.timing = timing;
        r.volume = readNumber(settings::defaultFor("volume"));
        r.frequency = readNumber(settings::defaultFor("frequence"));
        r.sup = readNumber(settings::defaultFor("sup"));
        r.soundFile = folder + '/' + row.wav;
        const SoundResult res = buildCharacterSound(r, table);
        if (!res.ok)
            fail(res.error);
    }
}

// --- interference --------------------------------------------------------

// Samples around 0, mixed in floating point and written as 8-bit at the end.
using Track = std::vector<double>;

// Each file peaks at the level the mix expects, which leaves room for the
// exercise and the other two (mix::gains).
void writeTrack(const Track& t, const QString& file)
{
    double peak = 0;
    for (const double s : t)
        peak = std::max(peak, std::abs(s));
    const double scale = peak > 0 ? mix::kInterferencePeak / peak : 0;
    const long limit = long(mix::kInterferencePeak);
    QByteArray pcm(qsizetype(t.size()), Qt::Uninitialized);
    for (size_t i = 0; i < t.size(); ++i)
        pcm[qsizetype(i)] =
            char(wav::kSilence + std::clamp(std::lround(t[i] * scale), -limit, limit));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(wavHeader(quint32(pcm.size()))) != 44 ||
        out.write(pcm) != pcm.size() || !out.commit())
        fail(QStringLiteral("écriture de %1 impossible : %2").arg(file, out.errorString()));
}

// Band noise that breathes slowly, with static crashes every few seconds.
Track bandNoiseWithCrashes(NoiseRandom& rnd)
{
    Track t(size_t(kQrmSeconds * kRate));
    BandNoise hiss(300, 2600);
    BandNoise crackle(150, 3500);
    // The noise stays near 5 of 127 (RMS); a crash peaks near 40..70 and dies
    // in a fraction of a second.
    double nextCrash = rnd.between(1, 4) * kRate;
    double crashLevel = 0, crashDecay = 1;
    for (size_t i = 0; i < t.size(); ++i) {
        const double s = double(i) / kRate;
        const double breathing =
            1 + 0.3 * std::sin(kTwoPi * s / 23) + 0.15 * std::sin(kTwoPi * s / 7.3);
        if (double(i) >= nextCrash) {
            crashLevel = rnd.between(13, 23); // RMS; the peaks are about three times that
            crashDecay = std::exp(-1 / (rnd.between(0.03, 0.25) * kRate));
            nextCrash = double(i) + rnd.between(0.8, 6) * kRate;
            // Crashes come in bursts now and then.
            if (rnd.uniform() < 0.3)
                nextCrash = double(i) + rnd.between(0.05, 0.3) * kRate;
        }
        t[i] = 5 * breathing * hiss.next(rnd) + crashLevel * crackle.next(rnd);
        crashLevel *= crashDecay;
    }
    return t;
}

QString callsign(NoiseRandom& rnd)
{
    static const char* const prefixes[] = {"F", "F",  "F",   "DL", "G",  "EA",
                                           "I", "ON", "HB9", "PA", "OE", "EI"};
    QString c = QString::fromLatin1(prefixes[rnd.below(12)]);
    if (!c.endsWith('9'))
        c += QString::number(rnd.below(10));
    const int letters = 2 + rnd.below(2);
    for (int k = 0; k < letters; ++k)
        c += QChar('A' + rnd.below(26));
    return c;
}

QString transmission(NoiseRandom& rnd)
{
    static const char* const names[] = {"JEAN", "MARC", "HANS", "PAUL",
                                        "ANNE", "LUIS", "PIET", "JO"};
    static const char* const towns[] = {"LYON", "BREST", "KOELN", "YORK",
                                        "GENT", "BERN",  "GRAZ",  "CORK"};
    const QString me = callsign(rnd);
    const QString you = callsign(rnd);
    switch (rnd.below(5)) {
    case 0:
        return QStringLiteral("CQ CQ CQ DE %1 %1 %1 K").arg(me);
    case 1:
        return QStringLiteral("%1 DE %2 GM TNX FER CALL UR RST %3 %3 NAME %4 QTH %5 HW? %1 DE %2 K")
            .arg(you, me, QStringLiteral("5%1%2").arg(5 + rnd.below(5)).arg(9),
                 QString::fromLatin1(names[rnd.below(8)]),
                 QString::fromLatin1(towns[rnd.below(8)]));
    case 2:
        return QStringLiteral("%1 DE %2 R R TNX 73 ES GL SK").arg(you, me);
    case 3:
        return QStringLiteral("TEST %1 %1 TEST").arg(me);
    default:
        return QStringLiteral("QRL? QRL? DE %1").arg(me);
    }
}

// One station: its transmissions at its own pitch and speed, with pauses.
void addStation(Track& t, NoiseRandom& rnd, const CodeTable& table, double hz, const QString& wpm,
                double level, double pauseMin, double pauseMax)
{
    const MorseTiming timing = timingFor(table, wpm);
    const SampleBlocks blocks = calech(timing, 127, hz, 1);
    size_t at = size_t(rnd.between(0, pauseMax) * kRate);
    while (at < t.size()) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeSamples(buffer, transmission(rnd), table, blocks);
        const QByteArray& s = buffer.data();
        for (qsizetype k = 0; k < s.size() && at < t.size(); ++k, ++at)
            t[at] += level / 127 * (uchar(s[k]) - 128);
        at += size_t(rnd.between(pauseMin, pauseMax) * kRate);
    }
}

Track otherStations(NoiseRandom& rnd, const CodeTable& table)
{
    Track t(size_t(kQrmSeconds * kRate));
    BandNoise hiss(300, 2600);
    for (double& s : t)
        s = 2.5 * hiss.next(rnd);
    addStation(t, rnd, table, 520, "16", 22, 2, 6);
    addStation(t, rnd, table, 910, "25", 16, 3, 9);
    addStation(t, rnd, table, 1180, "9", 10, 5, 15);
    return t;
}

// A carrier that comes and goes, drifts and fades, under a fading station.
Track fadingCarrier(NoiseRandom& rnd, const CodeTable& table)
{
    Track t(size_t(kQrmSeconds * kRate));
    Track station(t.size(), 0.0);
    addStation(station, rnd, table, 610, "20", 1, 2, 5);
    BandNoise hiss(300, 2600);
    double phase = 0;
    bool on = true;
    double switchAt = rnd.between(20, 60) * kRate;
    double gate = 1;
    for (size_t i = 0; i < t.size(); ++i) {
        const double s = double(i) / kRate;
        if (double(i) >= switchAt) {
            on = !on;
            switchAt = double(i) + (on ? rnd.between(20, 60) : rnd.between(4, 12)) * kRate;
        }
        gate += ((on ? 1.0 : 0.0) - gate) / (0.05 * kRate); // no click at the switch
        const double hz = 1040 + 25 * std::sin(kTwoPi * s / 41);
        phase = std::fmod(phase + kTwoPi * hz / kRate, kTwoPi);
        const double fade =
            0.5 + 0.35 * std::sin(kTwoPi * s / 11) + 0.15 * std::sin(kTwoPi * s / 3.1);
        const double qsb = 0.55 + 0.45 * std::sin(kTwoPi * s / 7.7 + 1);
        t[i] = 20 * gate * fade * std::sin(phase) + 24 * qsb * station[i] + 2 * hiss.next(rnd);
    }
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        fail(QStringLiteral("utilisation : tavelin_mksounds BASE DOSSIER_WAV DOSSIER_QRM"));
    QString error;
    const std::optional<QList<CodeRow>> rows = readRefRows(args[1], &error);
    if (!rows)
        fail(error);
    const CodeTable table(*rows);

    writeCharacterSounds(table, args[2]);

    QDir().mkpath(args[3]);
    NoiseRandom rnd(20240611);
    writeTrack(bandNoiseWithCrashes(rnd), args[3] + "/qrm1.wav");
    writeTrack(otherStations(rnd, table), args[3] + "/qrm2.wav");
    writeTrack(fadingCarrier(rnd, table), args[3] + "/qrm3.wav");
    return 0;
}
