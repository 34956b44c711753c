/*
 * Checks the way from a raw contact to decoded text: the debouncer alone, then a whole session fed
 * with bounces, a stuck key, endless chatter, key repeat and a lost input. Helpers turn clean
 * synthetic edges into raw contact changes, and feed() plays them into the session while running
 * the events that fall due in between. The tests look at the text, the notices given and the key's
 * state. Changes must be fed in order of time, since the session has no other clock here.
 */
#include "engine/codetable.h"
#include "sending/session.h"
#include "support/shippedtable.h"
#include "synthetickeying.h"

#include <QSignalSpy>
#include <QTest>

using namespace sending;

namespace {
// One reported state of the contact, which may repeat the state before it.
struct Raw
{
    double atMs;
    bool down;
};
using Raws = QList<Raw>;

// A contact that bounces every millisecond for bounceMs at each change.
Raws bouncing(const KeyEdges& edges, double bounceMs)
{
    Raws raws;
    for (const KeyEdge& e : edges) {
        raws.append({e.atMs, e.down});
        // Changes are added in pairs, away and back, so the contact always settles in the edge's
        // own state. With bounceMs 3 only t = 1 fits: an edge down at 100 gives down at 100, up at
        // 101 and down at 102.
        for (double t = 1; t + 1 <= bounceMs; t += 2) {
            raws.append({e.atMs + t, !e.down});
            raws.append({e.atMs + t + 1, e.down});
        }
    }
    return raws;
}

// Feeds a session one line's raw changes, advancing it as its timer would.
void feed(SendingSession& session, KeyLine line, const Raws& raws)
{
    for (const Raw& r : raws) {
        // Runs what is due up to and including the moment of the change, then applies the change.
        // Events after the last change are left to the caller, which is why the tests go on with
        // advance() or finish().
        while (const std::optional<double> next = session.nextEventMs()) {
            if (*next > r.atMs)
                break;
            session.advance(*next);
        }
        session.setLine(line, r.down, r.atMs);
    }
}

Raws asRaws(const KeyEdges& edges)
{
    Raws raws;
    for (const KeyEdge& e : edges)
        raws.append({e.atMs, e.down});
    return raws;
}
} // namespace

Q_DECLARE_METATYPE(Raws)

class SessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void debouncesTheContact_data();
    void debouncesTheContact();
    void aBouncingKeyStillDecodes();
    void badInputIsSaidAndTheAttemptKept_data();
    void badInputIsSaidAndTheAttemptKept();
    void aLostInputReleasesTheKey();
};

void SessionTest::debouncesTheContact_data()
{
    QTest::addColumn<Raws>("raws");
    QTest::addColumn<KeyEdges>("edges");
    QTest::addColumn<bool>("chatters");
    QTest::newRow("clean") << Raws{{0, true}, {60, false}} << KeyEdges{{0, true}, {60, false}} << false;
    // Each edge keeps the time of the first change in its burst, 0 and 60, so bounce neither
    // delays nor shortens a mark.
    QTest::newRow("bounce at closing and opening")
        << Raws{{0, true}, {1, false}, {2, true}, {3, false}, {4, true}, {60, false}, {61, true}, {62, false}}
        << KeyEdges{{0, true}, {60, false}} << false;
    // Opens for good within the bounce: taken once quiet, at its last change.
    QTest::newRow("a tap shorter than the bounce")
        << Raws{{0, true}, {1, false}, {2, true}, {3, false}} << KeyEdges{{0, true}, {3, false}} << false;
    // The 6 ms gap must survive: it is longer than the pauses that count as bounce in the rows
    // above.
    QTest::newRow("a quick genuine gap")
        << Raws{{0, true}, {20, false}, {26, true}, {50, false}}
        << KeyEdges{{0, true}, {20, false}, {26, true}, {50, false}} << false;
    QTest::newRow("a repeat of the same state")
        << Raws{{0, true}, {10, true}, {20, true}, {40, false}} << KeyEdges{{0, true}, {40, false}} << false;
    // Odd milliseconds are up and even ones down, so the contact is never quiet for more than 1 ms
    // and ends down at 200.
    Raws chatter{{0, true}};
    for (int t = 1; t <= 200; ++t)
        chatter.append({double(t), t % 2 == 0});
    // Ends down, as it began: nothing but the first closing.
    QTest::newRow("chatter for 200 ms") << chatter << KeyEdges{{0, true}} << true;
}

void SessionTest::debouncesTheContact()
{
    QFETCH(Raws, raws);
    QFETCH(KeyEdges, edges);
    QFETCH(bool, chatters);
    Debouncer debouncer;
    bool chattered = false;
    for (const Raw& r : raws) {
        debouncer.setRaw(r.down, r.atMs);
        // Asked after every change and remembered, so chattering that is over by the last change
        // still counts.
        chattered = chattered || debouncer.chattering();
    }
    QCOMPARE(chattered, chatters);
    // Gives the debouncer quiet time before the edges are taken. Without it the short tap's
    // release at 3 would still be waiting.
    debouncer.advance(raws.last().atMs + 100);
    QCOMPARE(debouncer.takeEdges(), edges);
    // Once quiet, the line's last state is taken.
    QCOMPARE(debouncer.state(), raws.last().down);
}

void SessionTest::aBouncingKeyStillDecodes()
{
    SendingSession session(shippedCodeTable());
    const KeyEdges edges = synthetic::keyText(u"cq de f5abc"_qs, shippedCodeTable(), {60});
    // Three raw changes for each edge, all within 2 ms, must still give the text of clean keying.
    feed(session, KeyLine::Straight, bouncing(edges, 3));
    session.finish(edges.last().atMs + 3000);
    QCOMPARE(session.text(), u"cq de f5abc"_qs);
}

void SessionTest::badInputIsSaidAndTheAttemptKept_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<KeyLine>("line");
    QTest::addColumn<Raws>("trouble");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("text");

    const QString k = QString(QChar(Decoder::kUnknown));
    // The minute of key down becomes one unknown character between the two words, with a single
    // notice.
    QTest::newRow("key held a minute") << int(SendingSession::Input::StraightKey) << KeyLine::Straight
                                       << Raws{{0, true}, {60000, false}} << u"fermée depuis plus de 5 secondes"_qs
                                       << u"paris "_qs + k + u" paris"_qs;
    // Up and down each millisecond for two seconds. The last real change is the opening at 1999;
    // the entry at 2000 only repeats it.
    Raws chatter;
    for (int t = 0; t < 2000; ++t)
        chatter.append({double(t), t % 2 == 0});
    chatter.append({2000, false});
    QTest::newRow("contact chattering") << int(SendingSession::Input::StraightKey) << KeyLine::Straight << chatter
                                        << u"rebondit sans cesse"_qs << u"paris "_qs + k + u" paris"_qs;
    // The repeats at 30 and 60 must not split the mark: 180 ms is three dots of 60, a single dash,
    // hence "t". The empty text means that no notice is expected.
    QTest::newRow("key repeat") << int(SendingSession::Input::StraightKey) << KeyLine::Straight
                                << Raws{{0, true}, {30, true}, {60, true}, {180, false}} << QString()
                                << u"paris t paris"_qs;
}

// Clean keying, the trouble on the line, clean keying again.
void SessionTest::badInputIsSaidAndTheAttemptKept()
{
    QFETCH(int, input);
    QFETCH(KeyLine, line);
    QFETCH(Raws, trouble);
    QFETCH(QString, said);
    QFETCH(QString, text);

    const CodeTable& table = shippedCodeTable();
    SendingSession session(table);
    session.setInput(SendingSession::Input(input));
    QSignalSpy notices(&session, &SendingSession::notice);
    const KeyEdges before = synthetic::keyText(u"paris"_qs, table, {60});
    feed(session, KeyLine::Straight, asRaws(before));
    // 420 ms is seven dots of 60, the gap between words, which puts the spaces around the trouble
    // in the expected text. The same gap follows the trouble below.
    const double troubleAt = before.last().atMs + 420;
    Raws shifted;
    for (const Raw& r : trouble)
        shifted.append({r.atMs + troubleAt, r.down});
    // The trouble's times start from 0 in the table, so they are moved to follow the first word;
    // the session's time must not go back.
    feed(session, line, shifted);
    const double afterAt = shifted.last().atMs + 420;
    feed(session, KeyLine::Straight, asRaws(synthetic::keyText(u"paris"_qs, table, {60}, afterAt)));
    session.finish(afterAt + 10000);

    QCOMPARE(session.text(), text);
    if (said.isEmpty()) {
        QCOMPARE(notices.size(), 0);
    } else {
        // Exactly one, however long the trouble lasts.
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0][0].toString().contains(said), qPrintable(notices[0][0].toString()));
    }
}

void SessionTest::aLostInputReleasesTheKey()
{
    const CodeTable& table = shippedCodeTable();
    SendingSession session(table);
    session.setInput(SendingSession::Input::Paddles);
    QSignalSpy keys(&session, &SendingSession::keyChanged);
    QSignalSpy notices(&session, &SendingSession::notice);
    // "k" by paddles at 60 ms a dot, then both paddles held for 4 s.
    session.keyer().setDotMs(60);
    // The dash runs to 180 although let go at 150. The dot pressed at 200, in its gap, starts at
    // 240, and the dash pressed at 330 starts at 360: dash, dot, dash is "k".
    feed(session, KeyLine::Dash, Raws{{0, true}, {150, false}});
    feed(session, KeyLine::Dot, Raws{{200, true}, {250, false}});
    feed(session, KeyLine::Dash, Raws{{330, true}, {400, false}});
    session.advance(2500);
    QCOMPARE(session.text(), u"k"_qs);
    // Neither paddle is released after this, so the keyer goes on alternating until the input is
    // lost.
    feed(session, KeyLine::Dot, Raws{{2600, true}});
    feed(session, KeyLine::Dash, Raws{{2610, true}});
    session.advance(5700);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0][0].toString().contains(u"deux palettes"_qs));
    // The port goes away with the key down.
    while (!session.keyDown())
        session.advance(*session.nextEventMs());
    // One millisecond before the next event, so the loss comes while the key is still down and the
    // release must come from inputLost itself.
    session.inputLost(u"Le port série a disparu."_qs, *session.nextEventMs() - 1);
    QVERIFY(!session.keyDown());
    QCOMPARE(keys.last()[0].toBool(), false);
    QCOMPARE(notices.last()[0].toString(), u"Le port série a disparu."_qs);
    const TimingAnalysis a = session.finish(12000);
    // Only the beginning is compared: what the long squeeze decodes to does not matter, but the
    // "k" sent before it must be kept.
    QVERIFY(session.text().startsWith(u"k "_qs));
    QVERIFY(!a.empty);
}

QTEST_MAIN(SessionTest)
#include "tst_session.moc"
