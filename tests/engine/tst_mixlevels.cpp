/*
 * Checks the volumes given to the exercise and the three interference sounds when they play
 * together. The first test compares the computed gains with values worked out by hand. The second
 * adds up the shipped interference files and a freshly built exercise sample by sample, as a sound
 * server would, and looks at the highest peak against the 16-bit limit.
 */
#include "engine/codetable.h"
#include "engine/mixlevels.h"
#include "engine/synthesis.h"
#include "engine/wavfile.h"
#include "tst_morsefixture.h"

#include <QtTest>

class TestMixLevels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gains_data();
    void gains();
    void shippedSoundsNeverClip_data();
    void shippedSoundsNeverClip();
};

void TestMixLevels::gains_data()
{
    QTest::addColumn<double>("exercisePeak");
    QTest::addColumn<QList<double>>("levels");
    QTest::addColumn<QList<double>>("expected"); // exercise, then the three interferences

    QTest::newRow("no interference: the exercise as today")
        << 127.0 << QList<double>{0, 0, 0} << QList<double>{1, 0, 0, 0};
    // 60 + 48 = 108 fits within 127, so nothing is scaled down.
    QTest::newRow("quiet exercise, one interference: room for both")
        << 60.0 << QList<double>{0, 1, 0} << QList<double>{1, 0, 1, 0};
    // 127 + 48 + 24: all scaled by 127 / 199, the halved one stays half.
    const double s = 127.0 / 199;
    QTest::newRow("full exercise, one full and one halved")
        << 127.0 << QList<double>{1, 0.5, 0} << QList<double>{s, s, s / 2, 0};
    // 3 becomes 1, while -1 and NaN become 0. The peaks are then 127 + 48 = 175, and both sounding
    // parts get 127 / 175, about 0.726.
    QTest::newRow("levels out of range are clamped")
        << 127.0 << QList<double>{3, -1, qQNaN()} << QList<double>{127.0 / 175, 127.0 / 175, 0, 0};
}

void TestMixLevels::gains()
{
    QFETCH(double, exercisePeak);
    QFETCH(QList<double>, levels);
    QFETCH(QList<double>, expected);
    const mix::Gains g = mix::gains(exercisePeak, {levels[0], levels[1], levels[2]});
    const QList<double> got{g.exercise, g.interference[0], g.interference[1], g.interference[2]};
    // The number shown on failure is the position in the list: 0 for the exercise, 1 to 3 for the
    // interferences.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(qAbs(got[i] - expected[i]) < 1e-12, qPrintable(QString::number(i)));
}

void TestMixLevels::shippedSoundsNeverClip_data()
{
    // An empty optional means no noise; a value of 0 is a real ratio of 0 dB and does add noise.
    QTest::addColumn<std::optional<double>>("snrDb");
    QTest::addColumn<bool>("atGains"); // false: every device at volume 1, as before

    QTest::newRow("exercise at volume 127") << std::optional<double>() << true;
    QTest::newRow("exercise with noise") << std::optional<double>(0) << true;
    // The counter-check: the same sounds at volume 1 must go over the limit, otherwise the rows
    // above would pass with sounds too quiet to prove anything.
    QTest::newRow("without the gains it clips") << std::optional<double>() << false;
}

void TestMixLevels::shippedSoundsNeverClip()
{
    QFETCH(std::optional<double>, snrDb);
    QFETCH(bool, atGains);

    QList<QByteArray> qrm;
    for (int i = 1; i <= 3; ++i) {
        QString error;
        const auto w = readWav(QStringLiteral(TAVELIN_APPDIR "/qrm/qrm%1.wav").arg(i), &error);
        QVERIFY2(w, qPrintable(error));
        // The loop below adds samples with the same index, which is the same moment only if the
        // rates agree.
        QCOMPARE(w->sampleRate, wav::kRate);
        qrm << w->pcm;
    }

    QTemporaryDir dir;
    SoundRequest r;
    r.exerciseText = "cq cq de f6abc f6abc 73 qtrxv 83017 paris";
    // A dot of 97 ms, with dash and letter gap three times and the word gap nine times as long.
    r.timing = {97, 291, 97, 291, 873};
    r.snrDb = snrDb;
    r.soundFile = dir.filePath("test.wav");
    QVERIFY(buildSound(r, CodeTable(internationalRows())).ok);
    const QByteArray exercise = readWav(r.soundFile)->pcm;

    // With noise the peak is taken as full scale instead of the exercise's volume.
    const mix::Gains g = atGains ? mix::gains(snrDb ? mix::kFullScale : r.volume, {1, 1, 1})
                                 : mix::Gains{1, {1, 1, 1}};
    // What the sound server adds up, the exercise repeated over the interference,
    // in 16-bit steps as the devices send it.
    double peak = 0;
    // One pass over the first interference; the shorter sounds start again by the modulo.
    for (qsizetype t = 0; t < qrm[0].size(); ++t) {
        double sum = g.exercise * (uchar(exercise[t % exercise.size()]) - 128);
        for (int i = 0; i < 3; ++i)
            sum += g.interference[i] * (uchar(qrm[i][t % qrm[i].size()]) - 128);
        // One 8-bit step is 256 steps of 16 bits, so a sum held to 127 reaches 32512 at most,
        // below 32767.
        peak = std::max(peak, std::abs(sum) * 256);
    }
    if (atGains)
        QVERIFY2(peak < 32767, qPrintable(QString::number(peak)));
    else
        QVERIFY2(peak > 32767, qPrintable(QString::number(peak)));
}

QTEST_GUILESS_MAIN(TestMixLevels)
#include "tst_mixlevels.moc"
