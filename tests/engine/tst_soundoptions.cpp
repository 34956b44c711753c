/*
 * Feeds typed text to three option readers and checks what comes back: a number, no number, or a
 * refusal. Each row names a reader through Option, and the single test body picks that reader from
 * a table, then compares both halves of the OptionNumber, its error and its optional value.
 */
#include "engine/soundoptions.h"

#include <QtTest>

class TestSoundOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
};

// Indexes readers in read(), so the order here and the order there must change together.
enum Option
{
    Edge,
    Level,
    Noise
};

void TestSoundOptions::read_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value"); // NaN: no value (refused, or no noise)

    const double none = qQNaN();
    QTest::newRow("edge 0") << int(Edge) << "0" << true << 0.0;
    QTest::newRow("edge 10") << int(Edge) << "10" << true << 10.0;
    QTest::newRow("edge 2,5 with blanks") << int(Edge) << " 2,5 " << true << 2.5;
    QTest::newRow("edge -1") << int(Edge) << "-1" << false << none;
    QTest::newRow("edge 11") << int(Edge) << "11" << false << none;
    QTest::newRow("edge abc") << int(Edge) << "abc" << false << none;
    QTest::newRow("edge 5abc") << int(Edge) << "5abc" << false << none;
    QTest::newRow("edge empty") << int(Edge) << "" << false << none;
    QTest::newRow("edge nan") << int(Edge) << "nan" << false << none;
    QTest::newRow("level 100 %") << int(Level) << "100" << true << 1.0;
    QTest::newRow("level 35 %") << int(Level) << "35" << true << 0.35;
    QTest::newRow("level 300 %") << int(Level) << "300" << false << none;
    QTest::newRow("level -5 %") << int(Level) << "-5" << false << none;
    // Blank text is an accepted answer for noise and gives no value, whereas the edge reader
    // refuses empty text.
    QTest::newRow("noise off") << int(Noise) << "" << true << none;
    QTest::newRow("noise off, blanks") << int(Noise) << "  " << true << none;
    QTest::newRow("noise 10 dB") << int(Noise) << "10" << true << 10.0;
    QTest::newRow("noise -20 dB") << int(Noise) << "-20" << true << -20.0;
    QTest::newRow("noise -100 dB") << int(Noise) << "-100" << false << none;
    QTest::newRow("noise inf") << int(Noise) << "inf" << false << none;
    QTest::newRow("noise text") << int(Noise) << "fort" << false << none;
}

void TestSoundOptions::read()
{
    QFETCH(int, option);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    OptionNumber (*const readers[])(const QString&) = {readEdgeMs, readInterferenceLevel,
                                                       readSignalToNoise};
    const OptionNumber got = readers[option](text);
    QCOMPARE(got.error.isEmpty(), accepted);
    // A refusal must quote the text as typed, so "5abc" has to appear as « 5abc » in the error.
    if (!accepted)
        QVERIFY2(got.error.contains(QStringLiteral("« %1 »").arg(text)), qPrintable(got.error));
    // Keeps "accepted without a value" apart from zero: noise "" must give none, edge "0" must
    // give 0.0.
    QCOMPARE(bool(got.value), !qIsNaN(value));
    if (got.value)
        QCOMPARE(*got.value, value);
}

QTEST_GUILESS_MAIN(TestSoundOptions)
#include "tst_soundoptions.moc"
