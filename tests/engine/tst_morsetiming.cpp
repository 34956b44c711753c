#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "tst_morsefixture.h"

#include <QtTest>

class TestMorseTiming : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workedExamples_data();
    void workedExamples();
    void refused_data();
    void refused();
    void clamps_data();
    void clamps();
};

void TestMorseTiming::workedExamples_data()
{
    QTest::addColumn<QString>("vitesse");
    QTest::addColumn<QString>("mot");
    QTest::addColumn<QString>("ct");
    // NP NT ES EL EM VP VT VS VL VM TT dot
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("word");

    QTest::newRow("PARIS") << "12"
                           << "PARIS"
                           << "3"
                           << QList<double>{120, 48, 108, 48, 11, 120, 144, 108, 144, 99, 615, 97}
                           << "PARIS";
    QTest::newRow("CODEX") << "12"
                           << "CODEX"
                           << "3"
                           << QList<double>{84, 96, 120, 48, 11, 84, 288, 120, 144, 99, 735, 81}
                           << "CODEX";
    QTest::newRow("speed 3") << "3"
                             << "PARIS"
                             << "3"
                             << QList<double>{30, 12, 27, 12, 2, 30, 36, 27, 36, 18, 147, 408}
                             << "PARIS";
    QTest::newRow("outer blanks trimmed")
        << "12"
        << "  PARIS "
        << "3" << QList<double>{120, 48, 108, 48, 11, 120, 144, 108, 144, 99, 615, 97} << "PARIS";
    QTest::newRow("one letter") << "12"
                                << "e"
                                << "3" << QList<double>{12, 0, 0, 0, 11, 12, 0, 0, 0, 99, 111, 540}
                                << "e";
    // A character without a code adds no sign; its letter gaps still count.
    QTest::newRow("unknown character")
        << "12"
        << "e#"
        << "3" << QList<double>{12, 0, 0, 12, 11, 12, 0, 0, 36, 99, 147, 408} << "e#";
    QTest::newRow("fractional dash")
        << "12"
        << "PARIS"
        << "2.5" << QList<double>{120, 48, 108, 48, 11, 120, 120, 108, 144, 99, 591, 101}
        << "PARIS";
}

void TestMorseTiming::workedExamples()
{
    QFETCH(QString, vitesse);
    QFETCH(QString, mot);
    QFETCH(QString, ct);
    QFETCH(QList<double>, values);
    QFETCH(QString, word);

    const CodeTable table(internationalRows());
    TimingInputs in;
    in.vitesse = vitesse;
    in.mot = mot;
    in.ct = ct;
    const TimingReport r = calcConfig(in, table);
    const QList<double> got{r.NP, r.NT, r.ES, r.EL, r.EM, r.VP,
                            r.VT, r.VS, r.VL, r.VM, r.TT, r.timing ? r.timing->dot : -1};
    QCOMPARE(got, values);
    QCOMPARE(r.word, word);
    QVERIFY(r.error.isEmpty());
    const double dot = values.last();
    QCOMPARE(r.MS, QString("Soit %1 Millièmes de secondes pour un point (arrondie à l'unité "
                           "inférieure)")
                       .arg(dot));
    QCOMPARE(r.timing->dash, dot * ct.toDouble());
    QCOMPARE(r.timing->signGap, dot);
    QCOMPARE(r.timing->letterGap, 3 * dot);
    QCOMPARE(r.timing->wordGap, 9 * dot);
}

void TestMorseTiming::refused_data()
{
    QTest::addColumn<QString>("vitesse");
    QTest::addColumn<QString>("mot");
    QTest::addColumn<QString>("cs");
    QTest::addColumn<QString>("cm");

    QTest::newRow("empty word, no word gap") << "1"
                                             << ""
                                             << "1"
                                             << "9";
    QTest::newRow("no sign and no gap") << "12"
                                        << "#"
                                        << "abc"
                                        << "0";
    QTest::newRow("speed 0") << "0"
                             << "PARIS"
                             << "1"
                             << "9";
    QTest::newRow("negative coefficient") << "12"
                                          << "PARIS"
                                          << "-1"
                                          << "9";
    QTest::newRow("dot under one millisecond") << "5000"
                                               << "PARIS"
                                               << "1"
                                               << "9";
}

void TestMorseTiming::refused()
{
    QFETCH(QString, vitesse);
    QFETCH(QString, mot);
    QFETCH(QString, cs);
    QFETCH(QString, cm);
    const CodeTable table(internationalRows());
    TimingInputs in;
    in.vitesse = vitesse;
    in.mot = mot;
    in.cs = cs;
    in.cm = cm;
    const TimingReport r = calcConfig(in, table);
    QVERIFY(!r.timing);
    QVERIFY(r.error.startsWith("Configuration refusée"));
    QVERIFY(r.MS.isEmpty());
}

void TestMorseTiming::clamps_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // empty: unchanged

    enum
    {
        Speed,
        Frequency,
        Volume,
        Port
    };
    QTest::newRow("speed 2") << int(Speed) << "2"
                             << "3";
    QTest::newRow("speed text") << int(Speed) << "abc"
                                << "3";
    QTest::newRow("speed 3") << int(Speed) << "3"
                             << "";
    QTest::newRow("speed 1000") << int(Speed) << "1000"
                                << "";
    QTest::newRow("frequency 9000") << int(Frequency) << "9000"
                                    << "8000";
    QTest::newRow("frequency 0") << int(Frequency) << "0"
                                 << "1";
    QTest::newRow("frequency 8000") << int(Frequency) << "8000"
                                    << "";
    QTest::newRow("frequency 0.5") << int(Frequency) << "0.5"
                                   << "1";
    QTest::newRow("volume 200") << int(Volume) << "200"
                                << "127";
    QTest::newRow("volume 0") << int(Volume) << "0"
                              << "1";
    QTest::newRow("volume 127") << int(Volume) << "127"
                                << "";
    QTest::newRow("port 0") << int(Port) << "0"
                            << "1";
    QTest::newRow("port 12") << int(Port) << "12"
                             << "9";
    QTest::newRow("port 10") << int(Port) << "10"
                             << "";
    QTest::newRow("port device path") << int(Port) << "/dev/ttyUSB0"
                                      << "";
}

void TestMorseTiming::clamps()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(QString, result);
    std::optional<QString> (*const fns[])(const QString&) = {clampSpeedText, clampFrequencyText,
                                                             clampVolumeText, clampPortText};
    const std::optional<QString> got = fns[which](text);
    QCOMPARE(got.value_or(QString()), result);
}

QTEST_GUILESS_MAIN(TestMorseTiming)
#include "tst_morsetiming.moc"
