#include "engine/io/sidetone.h"

#include <QTest>

#include <cmath>

using engine::SidetoneGenerator;

class SidetoneTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shapedEdgesAtTheTone_data();
    void shapedEdgesAtTheTone();
};

void SidetoneTest::shapedEdgesAtTheTone_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("volume");
    QTest::newRow("700 Hz, full") << 700.0 << 127.0;
    QTest::newRow("1200 Hz, quiet") << 1200.0 << 20.0;
    QTest::newRow("silent volume") << 600.0 << 0.0;
}

void SidetoneTest::shapedEdgesAtTheTone()
{
    QFETCH(double, frequency);
    QFETCH(double, volume);
    const int rate = 48000;
    SidetoneGenerator g;
    g.setRate(rate);
    g.setTone(frequency, volume);
    QList<qint16> samples(rate / 10); // 100 ms: up at 0, down at 50 ms
    g.setKey(true);
    g.fill(samples.data(), rate / 20);
    g.setKey(false);
    const bool soundAfter = g.fill(samples.data() + rate / 20, rate / 20);
    const double peak = volume / 127.0 * 32000.0;
    const qsizetype edge = qsizetype(SidetoneGenerator::kEdgeMs * rate / 1000);
    // No step at the edges: the first samples and those after the ramp down
    // are near silence, and no sample jumps more than the sine's own slope.
    const double slope = peak * 2 * M_PI * frequency / rate;
    for (qsizetype i = 1; i < samples.size(); ++i)
        QVERIFY2(std::abs(samples[i] - samples[i - 1]) <= slope + 2, qPrintable(QString::number(i)));
    QVERIFY(std::abs(samples[0]) <= slope * 0.01 + 1);
    for (qsizetype i = rate / 20 + edge + 1; i < samples.size(); ++i)
        QCOMPARE(samples[i], qint16(0));
    QVERIFY(soundAfter); // the falling edge is part of the tone
    // At full level between the edges, at the tone's frequency.
    qint16 top = 0;
    int crossings = 0;
    for (qsizetype i = edge; i < rate / 20; ++i) {
        top = std::max<qint16>(top, std::abs(samples[i]));
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    }
    QVERIFY(std::abs(top - peak) <= peak * 0.01 + 1);
    if (volume > 0) {
        const double heard = crossings / 2.0 / ((rate / 20 - edge) / double(rate));
        QVERIFY2(std::abs(heard - frequency) < 30, qPrintable(QString::number(heard)));
    }
}

QTEST_APPLESS_MAIN(SidetoneTest)
#include "tst_sidetone.moc"
