/*
 * Checks that the decoder turns key edges back into the text that was keyed, from exact keying to
 * unsteady keying and a change of speed. Most tests key a text with synthetic::keyText and feed
 * the edges in time order, moving the decoder's clock between them, then finish it well after the
 * last edge so that the last character is complete. Exact keying must be copied without a fault;
 * with jitter, the copy is aligned with the text sent and its error rate is held under a bound.
 * The later tests look at when words appear and at what is shown for signs that cannot be read.
 */
#include "correction/alignment.h"
#include "engine/codetable.h"
#include "sending/decoder.h"
#include "support/shippedtable.h"
#include "synthetickeying.h"

#include <QTest>

using namespace sending;

namespace {
// Blanks are keyed only as longer gaps, so a double or trailing blank would be lost and the exact
// comparison would fail; the text has neither.
const QString kText = QStringLiteral(
    "le vent du nord souffle sur le rivage et les bateaux rentrent au port avant la nuit "
    "la station de radio envoie son indicatif toutes les dix minutes "
    "rendez vous à 18 heures sur 7030 khz avec un report de 599 "
    "merci pour le contact et à plus tard sur les ondes "
    "le garçon a écrit une lettre à sa tante qui habite près de la rivière, "
    "elle répond-elle? oui, dès demain matin / fin du message +");

// Keys text in style and decodes it live: advance() at every moment the
// decoder asks for and at every edge, as the window's timer would.
QString keyAndDecode(Decoder& decoder, const QString& text, const synthetic::Style& style)
{
    const KeyEdges edges = synthetic::keyText(text, shippedCodeTable(), style);
    for (const KeyEdge& e : edges) {
        // The next moment is asked for again after each advance, since advancing can bring up
        // another. One that falls exactly on the edge is handled before the edge.
        while (const std::optional<double> next = decoder.nextEventMs()) {
            if (*next > e.atMs)
                break;
            decoder.advance(*next);
        }
        decoder.key(e.down, e.atMs);
    }
    // Ten seconds of silence end the last character at any speed used here.
    decoder.finish(edges.last().atMs + 10000);
    return decoder.text();
}

// The characters not copied right, blanks between words included, over the
// characters sent.
double errorRate(const QString& sent, const QString& copy)
{
    std::vector<char32_t> a, b;
    // Working on code points and not UTF-16 units makes each character count once.
    for (char32_t c : sent.toUcs4())
        a.push_back(c);
    for (char32_t c : copy.toUcs4())
        b.push_back(c);
    // The texts are aligned first, so one lost character counts as one error and does not throw
    // out all that follow. The text sent must not be empty, as its length divides the count.
    int errors = 0;
    for (Edit e : alignEdits(a, b))
        errors += e != Edit::Same;
    return double(errors) / double(a.size());
}

// A speed as a row name.
QByteArray wpmName(double wpm)
{
    return QByteArray::number(wpm) + " wpm";
}
} // namespace

class DecoderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exactKeying_data();
    void exactKeying();
    void unsteadyKeying_data();
    void unsteadyKeying();
    void followsAChangeOfSpeed_data();
    void followsAChangeOfSpeed();
    void showsEachWordOnceItsGapHasPassed();
    void marksWhatItCannotDecode();
    void aHeldKeyIsNotACharacter();
};

void DecoderTest::exactKeying_data()
{
    QTest::addColumn<double>("wpm");
    QTest::addColumn<double>("dashDots");
    for (double wpm : {5, 12, 20, 30, 40})
        QTest::newRow(wpmName(wpm)) << wpm << 3.0;
    // Heavy dashes, as many learners key them.
    for (double wpm : {12, 25})
        QTest::newRow(wpmName(wpm) + ", dashes of 4 dots") << wpm << 4.0;
}

void DecoderTest::exactKeying()
{
    QFETCH(double, wpm);
    QFETCH(double, dashDots);
    Decoder decoder(shippedCodeTable());
    // 1200 / wpm is the dot in milliseconds: 240 at 5 words per minute, 30 at 40.
    QCOMPARE(keyAndDecode(decoder, kText, {1200 / wpm, dashDots}), kText);
    // Within 5 %, for instance between 19 and 21 at 20. The same holds for the rows with heavy
    // dashes, so these must not pull the estimate down.
    QVERIFY2(qAbs(decoder.wpm() - wpm) < 0.05 * wpm, qPrintable(QString::number(decoder.wpm())));
}

void DecoderTest::unsteadyKeying_data()
{
    QTest::addColumn<double>("jitter");
    QTest::addColumn<double>("allowed");
    // At most 2 characters in 100 wrong when each length strays by 10 % as standard deviation.
    QTest::newRow("10 %") << 0.10 << 0.02;
    // Reported; the bound only catches a decoder that gives up.
    QTest::newRow("20 %") << 0.20 << 0.15;
}

void DecoderTest::unsteadyKeying()
{
    QFETCH(double, jitter);
    QFETCH(double, allowed);
    QString sent, copy;
    for (double wpm : {8, 12, 20, 30}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            Decoder decoder(shippedCodeTable());
            // A seed of its own for each speed and run, such as 81 to 83 at 8 words per minute, so
            // the unsteadiness differs between copies yet repeats from one test run to the next.
            synthetic::Style style{1200 / wpm, 3, jitter, unsigned(wpm) * 10 + seed};
            const QString one = keyAndDecode(decoder, kText, style);
            if (qEnvironmentVariableIsSet("SHOW_COPY"))
                qInfo("%s", qPrintable(one));
            // The blank goes on both sides, so joining the copies adds no error. The bound then
            // applies to all twelve together, and one poor copy can be made up for by the others.
            copy += one + u' ';
            sent += kText + u' ';
        }
    }
    const double rate = errorRate(sent, copy);
    // The cast matches %lld, whatever type the platform uses for sizes.
    qInfo("character errors at %.0f %% jitter: %.2f %% of %lld characters", jitter * 100, rate * 100,
          qlonglong(sent.size()));
    QVERIFY2(rate <= allowed, qPrintable(QString::number(rate * 100) + " %"));
}

void DecoderTest::followsAChangeOfSpeed_data()
{
    QTest::addColumn<double>("fromWpm");
    QTest::addColumn<double>("toWpm");
    QTest::newRow("15 to 25 wpm") << 15.0 << 25.0;
    QTest::newRow("25 to 15 wpm") << 25.0 << 15.0;
}

void DecoderTest::followsAChangeOfSpeed()
{
    QFETCH(double, fromWpm);
    QFETCH(double, toWpm);
    // The first blank from the middle on. The new dot is taken up at that blank, so the gap before
    // the next word is already timed at the second speed.
    const qsizetype half = kText.indexOf(u' ', kText.size() / 2);
    // At 15 words per minute the dot is 80 ms, at 25 it is 48 ms; the jitter is 5 %.
    synthetic::Style style{1200 / fromWpm, 3, 0.05, 7, half, 1200 / toWpm};
    Decoder decoder(shippedCodeTable());
    const QString copy = keyAndDecode(decoder, kText, style);
    const double rate = errorRate(kText, copy);
    // Two per cent of the whole text, so the decoder has only a few characters in which to adapt.
    QVERIFY2(rate <= 0.02, qPrintable(copy));
    // Its estimate is now the second speed's.
    QVERIFY2(qAbs(decoder.wpm() - toWpm) < 0.1 * toWpm, qPrintable(QString::number(decoder.wpm())));
}

void DecoderTest::showsEachWordOnceItsGapHasPassed()
{
    // 20 wpm: a dot of 60 ms; a word gap of 420 ms.
    const QStringList words{u"cq"_qs, u"de"_qs, u"f5abc"_qs, u"k"_qs};
    const KeyEdges edges = synthetic::keyText(words.join(u' '), shippedCodeTable(), {60});
    Decoder decoder(shippedCodeTable());
    QStringList shown;
    double lastUp = 0;
    for (const KeyEdge& e : edges) {
        // Just before a word's first key down: the words before it are shown.
        if (e.down && e.atMs - lastUp > 300) {
            // 419 ms into the gap: the word must be shown before the next key down, not because of
            // it.
            decoder.advance(e.atMs - 1);
            shown.append(decoder.text());
        }
        decoder.key(e.down, e.atMs);
        if (!e.down)
            lastUp = e.atMs;
    }
    // No entry for "k": nothing is keyed after it, and the decoder is not finished here.
    QCOMPARE(shown, (QStringList{u"cq"_qs, u"cq de"_qs, u"cq de f5abc"_qs}));
}

void DecoderTest::marksWhatItCannotDecode()
{
    // Eight dots (the error sign) is in no row of the table.
    Decoder decoder(shippedCodeTable());
    double t = 0;
    // Keys one sign by hand, since keyText can only key what the table holds. A dot is 80 ms and a
    // dash 240; the 80 after the last element and the 160 added at the end make the letter gap of
    // 240. Time runs on from one call to the next.
    auto keyCode = [&](const QString& code) {
        for (QChar c : code) {
            decoder.key(true, t);
            t += c == u'.' ? 80 : 240;
            decoder.key(false, t);
            t += 80;
        }
        t += 160;
    };
    // The same two letters on each side show that the unknown sign spoils neither what came before
    // nor what follows. Time is not advanced between edges here, so the edges alone must carry the
    // decoder along.
    for (const QString& code : {u"-.-."_qs, u"--.-"_qs, u"........"_qs, u"-.-."_qs, u"--.-"_qs})
        keyCode(code);
    decoder.finish(t + 2000);
    QCOMPARE(decoder.text(), u"cq"_qs + QChar(Decoder::kUnknown) + u"cq"_qs);
    // The sign stands third, after c and q, and keeps its elements although it has no letter.
    QCOMPARE(decoder.characters()[2].code, u"........"_qs);
    QVERIFY(!decoder.characters()[2].known);
}

void DecoderTest::aHeldKeyIsNotACharacter()
{
    const CodeTable& table = shippedCodeTable();
    Decoder decoder(table);
    KeyEdges edges = synthetic::keyText(u"paris paris"_qs, table, {60});
    // 420 ms is a word gap at this speed, so the held key stands as a word of its own, with the
    // same gap after it.
    const double t = edges.last().atMs + 420;
    edges.append({t, true});
    edges.append({t + 60000, false}); // a minute
    edges += synthetic::keyText(u"paris"_qs, table, {60}, t + 60000 + 420);
    for (const KeyEdge& e : edges) {
        decoder.advance(e.atMs);
        decoder.key(e.down, e.atMs);
    }
    decoder.finish(edges.last().atMs + 5000);
    QCOMPARE(decoder.text(), u"paris paris "_qs + QChar(Decoder::kUnknown) + u" paris"_qs);
    // Blanks are not characters: the two words before take 0 to 9.
    QVERIFY(decoder.characters()[10].held);
    // The minute did not teach it a slower speed.
    QVERIFY2(qAbs(decoder.wpm() - 20) < 1, qPrintable(QString::number(decoder.wpm())));
}

QTEST_MAIN(DecoderTest)
#include "tst_decoder.moc"
