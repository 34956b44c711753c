/*
 * Checks the arithmetic that turns typed settings into Morse timing. calcConfig counts the signs
 * and gaps of a reference word sent at the typed speed for one minute, weighs them in dot lengths
 * and divides 60000 ms by the total. Its report then feeds effectiveSpeed, which tells the real
 * speed when gaps are stretched by SUP, and supForEffectiveSpeed, which goes the other way. The
 * clamp functions are separate and correct single typed fields. Inputs are texts throughout, so
 * wrong text is part of what is tested.
 */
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
    void effectiveSpeed_data();
    void effectiveSpeed();
    void supForEffectiveSpeed_data();
    void supForEffectiveSpeed();
};

void TestMorseTiming::workedExamples_data()
{
    QTest::addColumn<QString>("vitesse");
    QTest::addColumn<QString>("mot");
    QTest::addColumn<QString>("ct");
    // NP NT ES EL EM VP VT VS VL VM TT dot
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("word");

    // PARIS has 10 dots, 4 dashes, 9 sign gaps and 4 letter gaps. Times 12 words this gives 120,
    // 48, 108 and 48, with 11 word gaps between the words. Weighted by 1, 3, 1, 3 and 9 they make
    // 120 + 144 + 108 + 144 + 99 = 615 dots, and 60000 / 615 = 97.56 is cut to 97 ms.
    QTest::newRow("PARIS") << "12"
                           << "PARIS"
                           << "3"
                           << QList<double>{120, 48, 108, 48, 11, 120, 144, 108, 144, 99, 615, 97}
                           << "PARIS";
    // Another reference word changes the dot at the same speed: CODEX has 7 dots and 8 dashes,
    // which leads to 735 dot lengths and 60000 / 735 = 81.6, cut to 81 ms.
    QTest::newRow("CODEX") << "12"
                           << "CODEX"
                           << "3"
                           << QList<double>{84, 96, 120, 48, 11, 84, 288, 120, 144, 99, 735, 81}
                           << "CODEX";
    // Word gaps are one fewer than the words, so three words have 2, weighing 18. The total is 147
    // and the dot 408 ms.
    QTest::newRow("speed 3") << "3"
                             << "PARIS"
                             << "3"
                             << QList<double>{30, 12, 27, 12, 2, 30, 36, 27, 36, 18, 147, 408}
                             << "PARIS";
    QTest::newRow("outer blanks trimmed")
        << "12"
        << "  PARIS "
        << "3" << QList<double>{120, 48, 108, 48, 11, 120, 144, 108, 144, 99, 615, 97} << "PARIS";
    // A single "e" has neither sign gaps nor letter gaps: 12 dots and 99 for the word gaps make
    // 111, and 60000 / 111 = 540.5 is cut to 540.
    QTest::newRow("one letter") << "12"
                                << "e"
                                << "3" << QList<double>{12, 0, 0, 0, 11, 12, 0, 0, 0, 99, 111, 540}
                                << "e";
    // A character without a code adds no sign; its letter gaps still count.
    QTest::newRow("unknown character")
        << "12"
        << "e#"
        << "3" << QList<double>{12, 0, 0, 12, 11, 12, 0, 0, 36, 99, 147, 408} << "e#";
    // The dash coefficient may be a fraction: 48 × 2.5 = 120 makes the total 591 and the dot 101.
    // The dash itself is not rounded and lasts 252.5 ms.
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
    // The gap coefficients keep their defaults, and the expected values depend on these being 1, 3
    // and 9.
    in.vitesse = vitesse;
    in.mot = mot;
    in.ct = ct;
    const TimingReport r = calcConfig(in, table);
    // A refused configuration puts -1 in the last place, so the comparison fails cleanly instead
    // of reading an empty optional.
    const QList<double> got{r.NP, r.NT, r.ES, r.EL, r.EM, r.VP,
                            r.VT, r.VS, r.VL, r.VM, r.TT, r.timing ? r.timing->dot : -1};
    QCOMPARE(got, values);
    QCOMPARE(r.word, word);
    QVERIFY(r.error.isEmpty());
    const double dot = values.last();
    QCOMPARE(r.MS, QString("Soit %1 Millièmes de secondes pour un point (arrondie à l'unité "
                           "inférieure)")
                       .arg(dot));
    // Dash and gaps are multiples of the dot after rounding, so 97 gives 291 and not 3 × 97.56.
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

    // An empty word has no signs, and a single word has no word gap, so the total is 0 and there
    // is nothing to divide the minute by.
    QTest::newRow("empty word, no word gap") << "1"
                                             << ""
                                             << "1"
                                             << "9";
    // '#' has no code, a single character has no letter gap, and cm 0 removes the weight of the 11
    // word gaps: again a total of 0.
    QTest::newRow("no sign and no gap") << "12"
                                        << "#"
                                        << "abc"
                                        << "0";
    QTest::newRow("speed 0") << "0"
                             << "PARIS"
                             << "1"
                             << "9";
    // The total would still be positive, 615 - 216 = 399, so the refusal has to come from the
    // negative coefficient itself.
    QTest::newRow("negative coefficient") << "12"
                                          << "PARIS"
                                          << "-1"
                                          << "9";
    // The total here is 259991 dot lengths, which leaves about 0.23 ms for a dot and would be cut
    // to 0.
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
    // A refusal shows in three places at once: no timing, an error text, and no dot length
    // message.
    QVERIFY(!r.timing);
    QVERIFY(r.error.startsWith("Configuration refusée"));
    QVERIFY(r.MS.isEmpty());
}

void TestMorseTiming::clamps_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // empty: unchanged

    // The order must match the function array in clamps(), which is indexed with these values. The
    // names are local to this function, so they travel through the table as int.
    enum
    {
        Speed,
        Frequency,
        Volume,
        Port,
        GroupLength
    };
    QTest::newRow("speed 2") << int(Speed) << "2"
                             << "3";
    // Text that is not a number is treated like a speed that is too low and becomes the minimum,
    // 3.
    QTest::newRow("speed text") << int(Speed) << "abc"
                                << "3";
    // A value exactly on a limit is left alone, which the functions report with an empty optional.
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
    // Fractions under the minimum are raised too, not cut to 0.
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
    // Unlike the other fields, text that is not a number is valid here, since a port may be named
    // by its device path.
    QTest::newRow("port device path") << int(Port) << "/dev/ttyUSB0"
                                      << "";
    // A group length of 500 000 froze the window; the lists offer 2..12.
    QTest::newRow("group 500000") << int(GroupLength) << "500000"
                                  << "12";
    QTest::newRow("group 2000000000") << int(GroupLength) << "2000000000"
                                      << "12";
    QTest::newRow("group 13") << int(GroupLength) << "13"
                              << "12";
    QTest::newRow("group 12") << int(GroupLength) << "12"
                              << "";
    QTest::newRow("group 2") << int(GroupLength) << "2"
                             << "";
    QTest::newRow("group 1") << int(GroupLength) << "1"
                             << "2";
    QTest::newRow("group -5") << int(GroupLength) << "-5"
                              << "2";
    // Text falls back to the lowest length, 2, as numbers below the range do.
    QTest::newRow("group text") << int(GroupLength) << "abc"
                                << "2";
}

void TestMorseTiming::clamps()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(QString, result);
    std::optional<QString> (*const fns[])(const QString&) = {clampSpeedText, clampFrequencyText,
                                                             clampVolumeText, clampPortText,
                                                             clampGroupLengthText};
    const std::optional<QString> got = fns[which](text);
    // An unchanged field and an empty expected text both compare as an empty string.
    QCOMPARE(got.value_or(QString()), result);
}

void TestMorseTiming::effectiveSpeed_data()
{
    QTest::addColumn<QString>("vitesse");
    QTest::addColumn<QString>("mot");
    QTest::addColumn<double>("sup");
    QTest::addColumn<double>("effective");

    // SUP 1 is the speed typed, whatever the dot's rounding (97 ms, not 97.56).
    QTest::newRow("defaults, SUP 1") << "12"
                                     << "PARIS" << 1.0 << 12.0;
    QTest::newRow("40, SUP 1") << "40"
                               << "PARIS" << 1.0 << 40.0;
    // 12 × (372 + 243) / (372 + 2 × 243): the fixed and gap dots of 12 PARIS.
    QTest::newRow("defaults, SUP 2") << "12"
                                     << "PARIS" << 2.0 << 8.60140;
    QTest::newRow("CODEX") << "12"
                           << "CODEX" << 1.0 << 12.0;
    // At 20 PARIS the signs and their gaps weigh 200 + 240 + 180 = 620 dots, the letter and word
    // gaps 240 + 171 = 411. Only the latter are stretched: 20 × 1031 / (620 + 1.5 × 411) =
    // 16.6761.
    QTest::newRow("20, SUP 1.5") << "20"
                                 << "PARIS" << 1.5 << 16.67610;
}

void TestMorseTiming::effectiveSpeed()
{
    QFETCH(QString, vitesse);
    QFETCH(QString, mot);
    QFETCH(double, sup);
    QFETCH(double, effective);
    TimingInputs in;
    in.vitesse = vitesse;
    in.mot = mot;
    // The leading :: is needed because the test method has the same name and would hide the
    // engine's function.
    const std::optional<double> got =
        ::effectiveSpeed(calcConfig(in, CodeTable(internationalRows())), sup);
    QVERIFY(got);
    // The expected speeds are written with five decimals, so the comparison cannot be stricter
    // than that.
    QVERIFY2(qAbs(*got - effective) < 1e-4, qPrintable(QString::number(*got, 'f', 6)));
}

void TestMorseTiming::supForEffectiveSpeed_data()
{
    QTest::addColumn<QString>("vitesse");
    QTest::addColumn<QString>("cs");
    QTest::addColumn<QString>("gaps"); // cl and cm
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sup");   // empty: refused
    QTest::addColumn<QString>("error"); // part of the message

    // Solving 12 × 615 / (372 + 243 × SUP) = 6 gives 3.53. The shorter 3.5 is returned because it
    // leads to 6.04, close enough to the typed 6.
    QTest::newRow("half speed") << "12"
                                << "1"
                                << ""
                                << "6"
                                << "3.5"
                                << "";
    QTest::newRow("the speed itself") << "12"
                                      << "1"
                                      << ""
                                      << "12"
                                      << "1"
                                      << "";
    // 12.04 is slightly more than SUP 1 can reach, yet it is accepted as 12, while 13 further down
    // is refused.
    QTest::newRow("just above the speed") << "12"
                                                << "1"
                                                << ""
                                                << "12.04"
                                                << "1"
                                                << "";
    QTest::newRow("one decimal enough") << "20"
                                         << "1"
                                         << ""
                                         << "10"
                                         << "3.5"
                                         << "";
    // Here one decimal is too coarse: 1.1 would give 48.07 words. The exact value is 1.0508, and
    // 1.05 gives 49.02, so a second decimal is used.
    QTest::newRow("fast") << "50"
                          << "1"
                          << ""
                          << "49"
                          << "1.05"
                          << "";
    // SUP lengthens gaps and does not shorten them, so the configured speed is the upper limit,
    // and the message names it.
    QTest::newRow("faster than SUP 1") << "12"
                                       << "1"
                                       << ""
                                       << "13"
                                       << ""
                                       << "ne peut pas dépasser 12 mots";
    QTest::newRow("below 1") << "12"
                             << "1"
                             << ""
                             << "0.5"
                             << ""
                             << "au moins 1 mot";
    QTest::newRow("not a number") << "12"
                                  << "1"
                                  << ""
                                  << "abc"
                                  << ""
                                  << "au moins 1 mot";
    // With cl and cm at 0 the letter and word gaps weigh nothing, and no SUP could slow the text
    // down.
    QTest::newRow("no gap to lengthen") << "12"
                                        << "1"
                                        << "0"
                                        << "6"
                                        << ""
                                        << "aucun espace";
    // The error of the refused report is handed on, so the user sees the real cause and not a
    // message about SUP.
    QTest::newRow("refused configuration") << "12"
                                           << "-1"
                                           << ""
                                           << "6"
                                           << ""
                                           << "Configuration refusée";
}

void TestMorseTiming::supForEffectiveSpeed()
{
    QFETCH(QString, vitesse);
    QFETCH(QString, cs);
    QFETCH(QString, gaps);
    QFETCH(QString, typed);
    QFETCH(QString, sup);
    QFETCH(QString, error);
    TimingInputs in;
    in.vitesse = vitesse;
    in.cs = cs;
    // An empty column keeps the default coefficients; otherwise cl and cm get the same value.
    if (!gaps.isEmpty())
        in.cl = in.cm = gaps;
    const TimingReport report = calcConfig(in, CodeTable(internationalRows()));
    const SupForSpeed got = ::supForEffectiveSpeed(report, typed);
    QCOMPARE(got.sup.value_or(QString()), sup);
    QVERIFY2(got.error.contains(error), qPrintable(got.error));
    // Exactly one of the two is set: a SUP or an error. This also covers the rows that expect
    // success, where contains() with an empty text is true for whatever message came back.
    QCOMPARE(got.error.isEmpty(), bool(got.sup));
    if (got.sup && *got.sup != "1") {
        // And back: the SUP found gives the typed speed.
        const double back = *::effectiveSpeed(report, got.sup->toDouble());
        // The tolerance makes room for the rounding of SUP: 3.5 leads back to 6.037 for a typed 6.
        QVERIFY2(qAbs(back - typed.toDouble()) <= 0.05, qPrintable(QString::number(back)));
    }
}

QTEST_GUILESS_MAIN(TestMorseTiming)
#include "tst_morsetiming.moc"
