/*
 * Tests how interference is mixed into 8-bit sound, from the arithmetic on a few samples up to a
 * complete exported file. Samples are unsigned bytes with silence at 128, so gains act on the
 * distance from 128. mixSamples changes a buffer in place, and the first tests pin its results
 * with hand-computed bytes. The last test then relies on it as the reference for what an export
 * must contain.
 */
#include "engine/codetable.h"
#include "engine/exportmix.h"
#include "engine/mixlevels.h"
#include "engine/morsetiming.h"
#include "engine/soundexport.h"
#include "engine/wavfile.h"

#include "support/shippedtable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The interference mixed into an exported exercise, as the devices would play
// it beside the exercise.
class TestExportMix : public QObject
{
    Q_OBJECT

    static QByteArray filled(qsizetype n, int sample) { return QByteArray(n, char(sample)); }

private Q_SLOTS:
    // An expected byte is 128 plus the scaled swing of the exercise plus the scaled swings of the
    // tracks, held within the byte's range.
    void mixedSamples_data()
    {
        QTest::addColumn<QByteArray>("exercise");
        QTest::addColumn<double>("exerciseGain");
        QTest::addColumn<QList<InterferenceTrack>>("tracks");
        // Position of the buffer's first sample within the tracks, which lets a long sound be
        // mixed piece by piece.
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("one track at half volume")
            << QByteArray("\x80\xff\x01", 3) << 1.0 << QList<InterferenceTrack>{{filled(3, 128 + 40), 0.5}}
            << qint64(0) << QByteArray("\x94\xff\x15", 3); // 128+20, clamped at the byte, 1+20
        // The swings are 100 × 0.5 = 50, -48 × 0.25 = -12 and 48 × 0.75 = 36, which add up to 74
        // and give the byte 202.
        QTest::newRow("the exercise scaled, two tracks")
            << filled(2, 128 + 100) << 0.5
            << QList<InterferenceTrack>{{filled(2, 128 - 48), 0.25}, {filled(2, 128 + 48), 0.75}}
            << qint64(0) << filled(2, 128 + 50 - 12 + 36);
        // Starting at 3, the four samples meet track indexes 3 to 6 of a track with five. The
        // first two become 128 + 10 + 20 = 158 (0x9e), the others stay at 138 (0x8a).
        QTest::newRow("a track ends before the exercise")
            << filled(4, 128 + 10) << 1.0 << QList<InterferenceTrack>{{filled(5, 128 + 20), 1.0}}
            << qint64(3) << QByteArray("\x9e\x9e\x8a\x8a", 4); // samples 3, 4 mixed; 5, 6 not
    }
    void mixedSamples()
    {
        QFETCH(QByteArray, exercise);
        QFETCH(double, exerciseGain);
        QFETCH(QList<InterferenceTrack>, tracks);
        QFETCH(qint64, at);
        QFETCH(QByteArray, expected);
        // data() detaches the fetched array, so the mix is written into this test's own copy.
        mixSamples(exercise.data(), exercise.size(), at, ExportMix{exerciseGain, tracks});
        QCOMPARE(exercise.toHex(), expected.toHex());
    }

    // At the gains the playback uses, the loudest exercise and three
    // interference sounds at their peak never reach the byte's limits.
    void maximumLevelsNeverClip()
    {
        const mix::Gains g = mix::gains(mix::kFullScale, {1, 1, 1});
        // Both directions are tried because the byte is not symmetrical about 128: there are 127
        // steps up to 255 and 128 down to 0.
        for (const int sign : {1, -1}) {
            QByteArray samples = filled(8, 128 + sign * 127);
            QList<InterferenceTrack> tracks;
            for (const double gain : g.interference)
                tracks.append({filled(8, 128 + sign * int(mix::kInterferencePeak)), gain});
            mixSamples(samples.data(), samples.size(), 0, ExportMix{g.exercise, tracks});
            // The worst case is rebuilt by hand: the exercise and the three tracks all at their
            // peak, swinging the same way at the same moment.
            double step = g.exercise * 127;
            for (const double gain : g.interference)
                step += gain * mix::kInterferencePeak;
            const long unclipped = std::lround(128 + sign * step);
            // The sum is checked before any clamping, since a byte of 255 read back does not tell
            // whether it was cut.
            QVERIFY2(unclipped >= 1 && unclipped <= 255, qPrintable(QString::number(unclipped)));
            // char may be signed, in which case a byte of 200 would read as -56; the cast to
            // quint8 restores the sample value.
            for (const char s : samples)
                QCOMPARE(long(quint8(s)), unclipped);
        }
    }

    void interferenceFileIsRead()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath("qrm.wav");
        {
            // The inner block ends the life of the QFile, which closes it and flushes the data
            // before the file is read again.
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(wavHeader(3) + QByteArray("\x10\x80\xf0", 3));
        }
        QString error;
        QCOMPARE(readInterference(good, &error).value_or(QByteArray()), QByteArray("\x10\x80\xf0", 3));

        // A 16-bit file is not what the program ships: refused, named.
        const QString wide = dir.filePath("wide.wav");
        {
            // In a plain WAV header, bytes 34 and 35 hold the bits per sample and bytes 32 and 33
            // the bytes per frame, low byte first. Setting the low bytes to 16 and 2 describes
            // 16-bit mono, and the four data bytes make two such samples.
            QByteArray header = wavHeader(4);
            header[34] = 16;
            header[32] = 2;
            QFile f(wide);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(header + QByteArray(4, 0));
        }
        QVERIFY(!readInterference(wide, &error));
        // The message has to contain the path, so the user can tell which file was refused.
        QVERIFY2(error.contains(wide), qPrintable(error));
        QVERIFY(!readInterference(dir.filePath("missing.wav"), &error));
        QVERIFY(!error.isEmpty());
    }

    // The export carries the mix: same length, every sample the mixed one.
    void exportCarriesTheMix()
    {
        QTemporaryDir dir;
        SoundRequest r;
        r.exerciseText = QStringLiteral("e e");
        r.debfin = false;
        r.timing = *calcConfig(TimingInputs(), shippedCodeTable()).timing;
        r.soundFile = dir.filePath("plain.wav");
        SoundFormat wave;
        QVERIFY(exportSound(r, shippedCodeTable(), wave).sound.ok);
        const QByteArray plain = readWav(r.soundFile)->pcm;

        // The track covers the first half of the sound only, so the export must also get the
        // second half right, where the exercise is scaled but nothing is added.
        const ExportMix mix{0.5, {{filled(plain.size() / 2, 128 + 30), 1.0}}};
        r.soundFile = dir.filePath("mixed.wav");
        QVERIFY(exportSound(r, shippedCodeTable(), wave, {}, mix).sound.ok);
        const QByteArray mixed = readWav(r.soundFile)->pcm;
        // One pass over the whole sound from position 0 is the reference, however the export
        // divides its work.
        QByteArray expected = plain;
        mixSamples(expected.data(), expected.size(), 0, mix);
        QCOMPARE(mixed.size(), plain.size());
        QVERIFY(mixed == expected);
        // Equality alone would also hold if the mixing changed nothing, so the mix must differ
        // from the plain sound.
        QVERIFY(mixed != plain);
    }
};

QTEST_GUILESS_MAIN(TestExportMix)
#include "tst_exportmix.moc"
