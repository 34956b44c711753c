/*
 * Checks the figures drawn from a decoded keying: speed, proportions, spread and the characters
 * furthest off. Key edges are made from a text, run through the decoder, and its spans and
 * characters go to the analysis. As the keying has no jitter, the expected values follow directly
 * from the lengths put in. The decoded text is compared first, since the figures mean little if
 * the characters were cut wrongly.
 */
#include "engine/codetable.h"
#include "sending/analysis.h"
#include "support/shippedtable.h"
#include "synthetickeying.h"

#include <QTest>

using namespace sending;

namespace {
// Time is advanced to each edge before the edge is given, so that gaps ending there are settled
// first. The five seconds after the last edge let the final character end. There must be at least
// one edge.
Decoder decoded(const KeyEdges& edges)
{
    Decoder decoder(shippedCodeTable());
    for (const KeyEdge& e : edges) {
        decoder.advance(e.atMs);
        decoder.key(e.down, e.atMs);
    }
    decoder.finish(edges.last().atMs + 5000);
    return decoder;
}
} // namespace

class AnalysisTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void measuresTheKeying_data();
    void measuresTheKeying();
    void findsTheWorstCharacter();
};

void AnalysisTest::measuresTheKeying_data()
{
    QTest::addColumn<double>("dotMs");
    QTest::addColumn<double>("dashDots");
    QTest::addColumn<double>("wpm");
    QTest::addColumn<double>("dotToDash");
    // A dot of 60 ms is 1200 / 60 = 20 words per minute.
    QTest::newRow("20 wpm clean") << 60.0 << 3.0 << 20.0 << 3.0;
    // Heavy dashes lengthen the unit the elements give.
    QTest::newRow("12 wpm, dashes of 4 dots") << 100.0 << 4.0 << 0.0 << 4.0;
}

void AnalysisTest::measuresTheKeying()
{
    QFETCH(double, dotMs);
    QFETCH(double, dashDots);
    QFETCH(double, wpm);
    QFETCH(double, dotToDash);
    const QString text = u"paris paris cq de f5abc"_qs;
    const Decoder d = decoded(synthetic::keyText(text, shippedCodeTable(), {dotMs, dashDots}));
    QCOMPARE(d.text(), text);
    const TimingAnalysis a = analyseTiming(d.spans(), d.characters());
    QVERIFY(!a.empty);
    if (wpm > 0) {
        // Comparing rounded hundredths keeps tiny floating-point differences from failing the
        // test.
        QCOMPARE(qRound(a.wpm * 100), qRound(wpm * 100));
        QCOMPARE(qRound(a.effectiveWpm * 100), qRound(wpm * 100));
    }
    QCOMPARE(qRound(a.dotToDash * 100), qRound(dotToDash * 100));
    QCOMPARE(qRound(a.elementToGap * 100), 100);
    // The keying puts three dots between letters and seven between words.
    QCOMPARE(qRound(a.letterGapUnits * 100), 300);
    QCOMPARE(qRound(a.wordGapUnits * 100), 700);
    for (Span kind : {Span::Dot, Span::Dash, Span::SignGap, Span::LetterGap, Span::WordGap}) {
        // The text must contain every kind, or its spread would have nothing to measure.
        QVERIFY(a.spread[int(kind)].count > 0);
        QVERIFY(a.spread[int(kind)].deviationMs < 1e-6);
    }
    // Every element and gap has its point on the chart, in time order.
    QCOMPARE(a.points.size(), d.spans().size());
    for (qsizetype i = 1; i < a.points.size(); ++i)
        QVERIFY(a.points[i].startMs > a.points[i - 1].startMs);
}

void AnalysisTest::findsTheWorstCharacter()
{
    // "paris", then an "a" whose dash is twice too long, then "s".
    const CodeTable& table = shippedCodeTable();
    KeyEdges edges = synthetic::keyText(u"paris"_qs, table, {60});
    // Three dots of 60 ms: the gap between letters, counted from the last key up.
    double t = edges.last().atMs + 180;
    // Dot, gap, a dash of 360 ms where 180 is due, then the letter gap, which only moves t on to
    // the start of the "s".
    for (auto [down, length] : {std::pair{true, 60.0}, {false, 60.0}, {true, 360.0}, {false, 180.0}}) {
        edges.append({t, down});
        t += length;
    }
    edges += synthetic::keyText(u"s"_qs, table, {60}, t);
    const Decoder d = decoded(edges);
    QCOMPARE(d.text(), u"parisas"_qs);
    const TimingAnalysis a = analyseTiming(d.spans(), d.characters(), 3);
    QCOMPARE(a.furthestOff.size(), 3);
    // Counted from 0 in "parisas", the second "a" is character 5; the correct one at 1 must not be
    // reported first.
    QCOMPARE(a.furthestOff[0].character, 5);
    QCOMPARE(a.furthestOff[0].text, u"a"_qs);
    // The list runs from the worst down, and the long dash stands clearly apart.
    QVERIFY(a.furthestOff[0].offBy > a.furthestOff[1].offBy);
    QVERIFY(a.spread[int(Span::Dash)].deviationMs > 0);
}

QTEST_MAIN(AnalysisTest)
#include "tst_analysis.moc"
