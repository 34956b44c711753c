/*
 * Follows serial line states from a port, through the reader that turns them into timed line
 * changes, into a sending session that decodes them. Most tests use a fake port whose lines follow
 * a script on the test's own clock, stepped one millisecond at a time. They check the changes
 * reported, the decoded text for a straight key and for paddles, and what remains when the port
 * vanishes. The last test opens the real port class on a missing device and on a pseudo terminal.
 */
#include "engine/codetable.h"
#include "engine/io/serialkeyinput.h"
#include "engine/keyinput.h"
#include "sending/session.h"
#include "support/shippedtable.h"
#include "synthetickeying.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <QTest>

using namespace sending;
using engine::InputLine;

namespace {
// A port whose lines change at known moments of the test's clock, and which
// can go away.
class FakeKeyLinePort : public engine::KeyLinePort
{
public:
    // The only clock in play: the test moves it on, and the reader gets it through the function
    // handed to its constructor.
    double now = 0;
    // Must be in ascending order of time, since lines() lets the last entry already due win. Each
    // mask is the whole state, not a difference, so a line that stays up must be repeated in the
    // next entry.
    QList<std::pair<double, quint8>> changes; // moment, lines up from then on
    double goneAt = 1e300;

    bool open(const QString&, QString*) override { return m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString device() const override { return u"/dev/ttyUSB9"_qs; }
    std::optional<quint8> lines(QString* error) override
    {
        // From goneAt on, each read fails and writes through error, so the caller must pass a real
        // pointer here, unlike for open().
        if (now >= goneAt) {
            *error = u"Le port série /dev/ttyUSB9 a disparu."_qs;
            return std::nullopt;
        }
        // No line is up before the first change. With changes at 10, 25 and 40, a read at 30 gives
        // the mask of 25.
        quint8 mask = 0;
        for (const auto& [at, m] : changes)
            if (at <= now)
                mask = m;
        return mask;
    }

private:
    bool m_open = false;
};

// Reads the fake every millisecond, as the reader's timer does, into a
// session keyed on CTS (straight key) or CTS and DSR (paddles).
struct Rig
{
    FakeKeyLinePort port;
    SendingSession session{shippedCodeTable()};
    // Declared after the port because it is built on a reference to it, and members are
    // initialised in order of declaration. Being last, it is also destroyed first, while the
    // session its signals reach still exists.
    engine::SerialKeyReader reader{port, [this] { return port.now; }};

    Rig()
    {
        QObject::connect(&reader, &engine::SerialKeyReader::lineChanged,
                         [this](InputLine line, bool up, double at) {
                             // The session's input is asked at each change, so a test may switch
                             // to paddles after the rig is built. With paddles DSR is the dot and
                             // any other line the dash.
                             const KeyLine key = session.input() == SendingSession::Input::StraightKey
                                                     ? KeyLine::Straight
                                                     : (line == InputLine::Dsr ? KeyLine::Dot : KeyLine::Dash);
                             session.setLine(key, up, at);
                         });
        QObject::connect(&reader, &engine::SerialKeyReader::lost,
                         [this](const QString& why, double at) { session.inputLost(why, at); });
        port.open(u"1"_qs, nullptr);
        reader.start();
    }

    void runUntil(double endMs)
    {
        // The poll comes first, so a line change reaches the session before the session is
        // advanced to that same moment. The end is included, and the clock is left just past it,
        // where a later call goes on.
        for (; port.now <= endMs; port.now += 1) {
            reader.poll();
            session.advance(port.now);
        }
    }
};
} // namespace

class SerialInputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheLinesAtTheirMoments();
    void aStraightKeyOnCtsIsDecoded();
    void paddlesOnDsrAndCts();
    void aPortThatGoesAwayKeepsTheAttempt();
    void theRealPortSaysWhatWentWrong();
};

void SerialInputTest::readsTheLinesAtTheirMoments()
{
    FakeKeyLinePort port;
    port.open(u"1"_qs, nullptr);
    port.changes = {{10, quint8(InputLine::Cts)}, {25, quint8(InputLine::Cts) | quint8(InputLine::Dcd)}, {40, 0}};
    engine::SerialKeyReader reader(port, [&port] { return port.now; });
    QSignalSpy changes(&reader, &engine::SerialKeyReader::lineChanged);
    reader.start();
    for (; port.now <= 50; port.now += 1)
        reader.poll();
    // Four from three entries: at 25 CTS was already up, so only DCD is reported, while at 40 both
    // lines fall and each gets its own signal.
    QCOMPARE(changes.size(), 4);
    const QList<std::tuple<InputLine, bool, double>> want{
        {InputLine::Cts, true, 10}, {InputLine::Dcd, true, 25}, {InputLine::Cts, false, 40}, {InputLine::Dcd, false, 40}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(changes[i][0].value<InputLine>(), std::get<0>(want[i]));
        QCOMPARE(changes[i][1].toBool(), std::get<1>(want[i]));
        QCOMPARE(changes[i][2].toDouble(), std::get<2>(want[i]));
    }
}

void SerialInputTest::aStraightKeyOnCtsIsDecoded()
{
    Rig rig;
    // The clock moves in whole milliseconds. Unrounded, a change at 60.4 would be seen at 61
    // rather than at the nearest step, 60.
    for (const KeyEdge& e : synthetic::keyText(u"cq de f5abc"_qs, shippedCodeTable(), {60, 3, 0.05, 3}, 100))
        rig.port.changes.append({std::round(e.atMs), e.down ? quint8(InputLine::Cts) : quint8(0)});
    rig.runUntil(rig.port.changes.last().first + 2000);
    rig.session.finish(rig.port.now);
    QCOMPARE(rig.session.text(), u"cq de f5abc"_qs);
}

void SerialInputTest::paddlesOnDsrAndCts()
{
    Rig rig;
    rig.session.setInput(SendingSession::Input::Paddles);
    rig.session.keyer().setDotMs(60);
    // "c" squeezed (dash first, iambic B) then "q" by dashes with a dot tapped.
    const quint8 dash = quint8(InputLine::Cts), dot = quint8(InputLine::Dsr);
    // At 60 ms a dot the squeeze sends a dash at 100, a dot at 340 and a dash at 460; the release
    // at 500 falls in that dash, so a dot follows at 700. For "q", dashes start at 1000 and 1240,
    // and the tap at 1400 gives a dot at 1480. The dash paddle is still down then, which brings
    // the last dash at 1600.
    rig.port.changes = {{100, dash}, {150, quint8(dash | dot)}, {500, 0},
                        {1000, dash}, {1400, quint8(dash | dot)}, {1420, dash}, {1500, 0}};
    rig.runUntil(3000);
    rig.session.finish(rig.port.now);
    QCOMPARE(rig.session.text(), u"cq"_qs);
}

void SerialInputTest::aPortThatGoesAwayKeepsTheAttempt()
{
    Rig rig;
    QSignalSpy notices(&rig.session, &SendingSession::notice);
    QSignalSpy keys(&rig.session, &SendingSession::keyChanged);
    const KeyEdges edges = synthetic::keyText(u"paris paris"_qs, shippedCodeTable(), {60}, 100);
    for (const KeyEdge& e : edges)
        rig.port.changes.append({e.atMs, e.down ? quint8(InputLine::Cts) : quint8(0)});
    // Unplugged with the key down, in the second word's "r".
    rig.port.goneAt = edges[edges.size() - 10].atMs + 20;
    rig.runUntil(edges.last().atMs + 2000);
    QVERIFY(!rig.port.isOpen());
    QVERIFY(!rig.reader.running());
    // The loop above runs on long after the loss, so a single notice shows that it is not repeated
    // at each poll.
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0][0].toString().contains(u"disparu"_qs));
    QCOMPARE(keys.last()[0].toBool(), false);
    // The release carries the moment of the failed read. That equals goneAt only when goneAt falls
    // on a whole millisecond of the clock.
    QCOMPARE(keys.last()[1].toDouble(), rig.port.goneAt);
    rig.session.finish(rig.port.now);
    // Only the start is compared, as the letter cut short may be decoded in more than one way.
    QVERIFY2(rig.session.text().startsWith(u"paris pa"_qs), qPrintable(rig.session.text()));
}

// The QtSerialPort side: a port that does not exist, and a pseudo terminal
// (no modem lines) that is then taken away.
void SerialInputTest::theRealPortSaysWhatWentWrong()
{
    engine::SerialKeyLinePort port;
    QString error;
    QVERIFY(!port.open(u"/dev/ttyS-tavelin-absent"_qs, &error));
    QVERIFY2(error.contains(u"/dev/ttyS-tavelin-absent"_qs) && error.contains(u"n'existe pas"_qs),
             qPrintable(error));

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // Both calls must succeed before the slave side can be opened.
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    QVERIFY2(port.open(slave, &error), qPrintable(error));
    // Having no modem lines must read as no line up, not as an error.
    QCOMPARE(port.lines(&error), std::optional<quint8>(0));
    ::close(master); // the pseudo terminal goes away
    QCOMPARE(port.lines(&error), std::nullopt);
    QVERIFY2(error.contains(slave) && error.contains(u"a disparu"_qs), qPrintable(error));
    port.close();
    QVERIFY(!port.isOpen());
}

QTEST_MAIN(SerialInputTest)
#include "tst_serialinput.moc"
