/*
 * Checks that paddle presses become the right dots and dashes at the right moments. Each data row
 * gives a keyer mode, timed presses, the elements expected and their starts; one test plays the
 * rows and compares both the keyer's list of sent elements and its key edges. Two further tests
 * cover a speed change and a reset in the middle of an element. Time is only the numbers passed
 * in, so nothing waits on a real clock.
 */
#include "sending/keyer.h"

#include <QTest>

#include <algorithm>

using namespace sending;

namespace {
struct Press
{
    Paddle paddle;
    bool down;
    double atMs;
};
using Presses = QList<Press>;
using Starts = QList<double>;

Press dotDown(double at) { return {Paddle::Dot, true, at}; }
Press dotUp(double at) { return {Paddle::Dot, false, at}; }
Press dashDown(double at) { return {Paddle::Dash, true, at}; }
Press dashUp(double at) { return {Paddle::Dash, false, at}; }
} // namespace

// Needed for the type to travel through the data table's columns and QFETCH. It has to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(Presses)
Q_DECLARE_METATYPE(Keyer::Mode)

class KeyerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendsThePaddles_data();
    void sendsThePaddles();
    void speedChangesAtTheNextElement();
    void resetReleasesTheKeyAtOnce();
};

// A dot is 100 ms of key down then 100 of key up, a dash 300 then 100.
void KeyerTest::sendsThePaddles_data()
{
    QTest::addColumn<Keyer::Mode>("mode");
    QTest::addColumn<Presses>("presses");
    QTest::addColumn<QString>("elements");
    QTest::addColumn<Starts>("starts");

    const auto A = Keyer::Mode::IambicA, B = Keyer::Mode::IambicB, S = Keyer::Mode::SingleLever;
    // The first pair is spelled out so that the list's type is deduced from it; the braced pairs
    // after it convert to that type.
    for (auto [mode, name] : {std::pair{A, "A"}, {B, "B"}, {S, "single"}}) {
        const QByteArray m(name);
        QTest::newRow(m + ": a tap is one dot") << mode << Presses{dotDown(0), dotUp(50)} << "." << Starts{0};
        // Let go at 550, in the gap after the third dot (400 to 500), so no dot starts at 600.
        QTest::newRow(m + ": dots while held") << mode << Presses{dotDown(0), dotUp(550)} << "..."
                                               << Starts{0, 200, 400};
        QTest::newRow(m + ": dashes while held") << mode << Presses{dashDown(0), dashUp(850)} << "---"
                                                 << Starts{0, 400, 800};
        // The dot is pressed and let go while the dash (0 to 300) still sounds, yet it is sent at
        // 400, once the dash's gap is over.
        QTest::newRow(m + ": dot memory") << mode << Presses{dashDown(0), dashUp(120), dotDown(150), dotUp(200)}
                                          << "-." << Starts{0, 400};
        QTest::newRow(m + ": dash memory") << mode << Presses{dotDown(0), dotUp(50), dashDown(60), dashUp(90)}
                                           << ".-" << Starts{0, 200};
        QTest::newRow(m + ": a repeated press is one press")
            << mode << Presses{dotDown(0), dotDown(30), dotDown(60), dotUp(90)} << "." << Starts{0};
    }
    // Squeeze from a dot, let go during the second dash (800 to 1100).
    const Presses squeeze{dotDown(0), dashDown(50), dotUp(950), dashUp(950)};
    QTest::newRow("A: squeeze let go ends with the element") << A << squeeze << ".-.-" << Starts{0, 200, 600, 800};
    QTest::newRow("B: squeeze let go adds the opposite") << B << squeeze << ".-.-." << Starts{0, 200, 600, 800, 1200};
    QTest::newRow("single: squeeze keeps the first paddle") << S << squeeze << "....." << Starts{0, 200, 400, 600, 800};
    // Squeeze from a dash, let go during the dot (400 to 500).
    const Presses fromDash{dashDown(0), dotDown(100), dashUp(450), dotUp(450)};
    QTest::newRow("A: let go during the dot") << A << fromDash << "-." << Starts{0, 400};
    // The dash paddle goes up at 450, but mode B still owes the opposite of the dot under way: 400
    // + 100 + 100 puts that dash at 600.
    QTest::newRow("B: let go during the dot") << B << fromDash << "-.-" << Starts{0, 400, 600};
    QTest::newRow("single: dot pressed under a held dash") << S << fromDash << "--" << Starts{0, 400};
    // Both held from a dash, let go in the gap after a dash.
    const Presses longSqueeze{dashDown(0), dotDown(100), dashUp(950), dotUp(950)};
    QTest::newRow("A: long squeeze") << A << longSqueeze << "-.-" << Starts{0, 400, 600};
    // The release at 950 falls after the second dash (600 to 900) but before the next start, so B
    // still sends a dot at 1000 where A stops.
    QTest::newRow("B: long squeeze") << B << longSqueeze << "-.-." << Starts{0, 400, 600, 1000};
    QTest::newRow("single: long squeeze") << S << longSqueeze << "---" << Starts{0, 400, 800};
    // Both pressed at once: the first reported starts, the other follows.
    const Presses together{dotDown(0), dashDown(0), dotUp(150), dashUp(150)};
    QTest::newRow("A: pressed together") << A << together << ".-" << Starts{0, 200};
    // No extra element even in B: both paddles are up at 150, before the dash starts at 200.
    QTest::newRow("B: pressed together") << B << together << ".-" << Starts{0, 200};
    QTest::newRow("single: pressed together") << S << together << "." << Starts{0};
}

void KeyerTest::sendsThePaddles()
{
    QFETCH(Keyer::Mode, mode);
    QFETCH(Presses, presses);
    QFETCH(QString, elements);
    QFETCH(Starts, starts);

    Keyer keyer(mode, 100);
    KeyEdges edges;
    for (const Press& p : presses) {
        // No advance comes between presses, so setPaddle itself must bring the keyer up to atMs
        // before it applies the change. A dot held from 0 to 550 has to give its three starts this
        // way.
        keyer.setPaddle(p.paddle, p.down, p.atMs);
        // Edges are collected after every call, so one handed out twice or lost between calls
        // would spoil the count below.
        edges += keyer.takeEdges();
    }
    // Driven the way a timer drives it: at each moment it asks for.
    while (const std::optional<double> next = keyer.nextEventMs()) {
        // Ends the test if the keyer goes on sending after the last release.
        QVERIFY(*next < 10000);
        keyer.advance(*next);
        edges += keyer.takeEdges();
    }
    QString sent;
    Starts at;
    for (const Keyer::Sent& s : keyer.sent()) {
        sent += s.element == Element::Dot ? u'.' : u'-';
        at.append(s.startMs);
    }
    QCOMPARE(sent, elements);
    QCOMPARE(at, starts);
    // The key edges say the same: down at each start, for 100 or 300 ms.
    QCOMPARE(edges.size(), 2 * elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // The inner parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(edges[2 * i], (KeyEdge{starts[i], true}));
        QCOMPARE(edges[2 * i + 1], (KeyEdge{starts[i] + (elements[i] == u'.' ? 100 : 300), false}));
    }
    QVERIFY(keyer.idle());
}

void KeyerTest::speedChangesAtTheNextElement()
{
    Keyer keyer(Keyer::Mode::IambicB, 100);
    keyer.setPaddle(Paddle::Dash, true, 0);
    keyer.setDotMs(50);
    // The release falls at 350, the very moment the next dash is due (300 + 50), and that dash is
    // still expected, lasting 150 ms.
    keyer.setPaddle(Paddle::Dash, false, 350);
    keyer.advance(2000);
    // The dash under way keeps its 300 ms; the gap after it and the next
    // dash are at 50 ms a dot.
    QCOMPARE(keyer.takeEdges(),
             (KeyEdges{{0, true}, {300, false}, {350, true}, {500, false}}));
}

void KeyerTest::resetReleasesTheKeyAtOnce()
{
    Keyer keyer(Keyer::Mode::IambicA, 100);
    keyer.setPaddle(Paddle::Dot, true, 0);
    keyer.setPaddle(Paddle::Dash, true, 10);
    // At 250 the second element, a dash begun at 200, would run until 500. The reset must cut it
    // there and forget both held paddles, or the advance to 5000 would add more edges.
    keyer.reset(250);
    keyer.advance(5000);
    QCOMPARE(keyer.takeEdges(), (KeyEdges{{0, true}, {100, false}, {200, true}, {250, false}}));
    QVERIFY(keyer.idle());
    QVERIFY(!keyer.paddleDown(Paddle::Dot) && !keyer.paddleDown(Paddle::Dash));
}

QTEST_APPLESS_MAIN(KeyerTest)
#include "tst_keyer.moc"
