#include "engine/codetable.h"
#include "engine/settings.h"
#include "engine/soundrequest.h"
#include "engine/synthesis.h"
#include "tst_morsefixture.h"

#include <QTemporaryDir>
#include <QtTest>

// The extra word space: only the gap between words grows; letters, their
// inner gaps and the gaps between letters keep the character speed.
class TestWordSpacing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gaps_data();
    void gaps();
    void lettersUnchanged();
    void fromSettings_data();
    void fromSettings();

private:
    CodeTable m_table{internationalRows()};
    QTemporaryDir m_dir;
};

namespace {

MorseTiming timing97()
{
    return {97, 291, 97, 291, 873}; // 12 wpm, PARIS
}

QByteArray sound(const QString& text, double sup, double extraWordMs, const QString& file)
{
    SoundRequest r;
    r.exerciseText = text;
    r.debfin = false;
    r.timing = timing97();
    r.sup = sup;
    r.extraWordMs = extraWordMs;
    r.soundFile = file;
    if (!buildSound(r, CodeTable(internationalRows())).ok)
        return {};
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll().mid(44);
}

} // namespace

void TestWordSpacing::gaps_data()
{
    QTest::addColumn<double>("sup");
    QTest::addColumn<double>("extraMs");
    QTest::addColumn<qint64>("letterGap");
    QTest::addColumn<qint64>("wordGap");
    // Samples at 8000 per second: 291 ms is 2328, 873 ms is 6984.
    QTest::newRow("none") << 1.0 << 0.0 << qint64(2328) << qint64(6984);
    QTest::newRow("seven dots") << 1.0 << 679.0 << qint64(2328) << qint64(12416);
    QTest::newRow("with SUP 2") << 2.0 << 679.0 << qint64(4656) << qint64(19400);
    QTest::newRow("negative is none") << 1.0 << -100.0 << qint64(2328) << qint64(6984);
    QTest::newRow("not a number is none") << 1.0 << qQNaN() << qint64(2328) << qint64(6984);
}

void TestWordSpacing::gaps()
{
    QFETCH(double, sup);
    QFETCH(double, extraMs);
    QFETCH(qint64, letterGap);
    QFETCH(qint64, wordGap);
    const BlockLengths n = blockLengths(timing97(), sup, extraMs);
    QCOMPARE(n.dot, qint64(776));
    QCOMPARE(n.dash, qint64(2328));
    QCOMPARE(n.signGap, qint64(776));
    QCOMPARE(n.letterGap, letterGap);
    QCOMPARE(n.wordGap, wordGap);

    // The whole sound of "ee e": two letters, one letter gap, one word gap.
    const QByteArray s = sound("ee e", sup, extraMs, m_dir.filePath("gaps.wav"));
    QCOMPARE(qint64(s.size()), 3 * 776 + letterGap + wordGap);
}

void TestWordSpacing::lettersUnchanged()
{
    const QByteArray plain = sound("pa ri", 1, 0, m_dir.filePath("plain.wav"));
    const QByteArray spaced = sound("pa ri", 1, 970, m_dir.filePath("spaced.wav"));
    QCOMPARE(spaced.size(), plain.size() + 7760);
    // "pa" and the word gap's start are the same bytes; "ri" is moved, not changed.
    const qsizetype pa = plain.indexOf(QByteArray(6984, char(128)));
    QVERIFY(pa > 0);
    QCOMPARE(spaced.left(pa + 6984), plain.left(pa + 6984));
    QCOMPARE(spaced.right(plain.size() - pa - 6984), plain.right(plain.size() - pa - 6984));
}

void TestWordSpacing::fromSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("extraMs");
    QTest::newRow("default") << QString() << 0.0;
    QTest::newRow("three dots") << "3" << 291.0;
    QTest::newRow("below the range") << "-2" << 0.0;
    QTest::newRow("above the range") << "500" << 9700.0;
}

void TestWordSpacing::fromSettings()
{
    QFETCH(QString, stored);
    QFETCH(double, extraMs);
    Settings s;
    if (!stored.isNull())
        s.apply(Setting::ExtraWordSpace, stored);
    const SoundRequest r = soundRequest(s, timing97(), "e e");
    QCOMPARE(r.extraWordMs, extraMs);
    QCOMPARE(r.sup, 1.0);
}

QTEST_GUILESS_MAIN(TestWordSpacing)
#include "tst_wordspacing.moc"
