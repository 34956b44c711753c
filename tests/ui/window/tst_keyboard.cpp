/*
 * Tests the keyboard window from the inside out: first the queue of waiting keys on a fake player,
 * then the placing of keys on lines, then the real window in a TestWindow. The queue and the
 * player share AppState: playerIdle says whether a send may start, and keyQueue holds what waits.
 * A key typed at rest with nothing waiting leaves at once, while a click or a key typed during a
 * sound waits for a tick. The window tests follow the same path through the real 100 ms timer, the
 * exercise text and a fake sound device.
 */
#include "shell/appstate.h"
#include "shell/keylayout.h"
#include "shell/keyqueue.h"
#include "ui/common/exercisetextbox.h"
#include "ui/window/keyboardwindow.h"
#include "support/window.h"
#include "ui/common/transportbar.h"
#include "worddb/boundview.h"
#include "worddb/database.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The player as the keyboard sees it: a send makes it busy until the test
// says the sound ended. `duringSend` runs inside a send, as a message box's
// event loop would run the window's timer.
struct FakePlayer : KeySender
{
    explicit FakePlayer(AppState& s) : state(s) {}
    void send(const QString& text) override
    {
        // The text is recorded and the hook runs while playerIdle is still true. A tick nested in
        // the hook therefore sees a player at rest, and only the queue's own guard can stop a
        // second send.
        sent << text;
        if (duringSend)
            duringSend();
        state.playerIdle = false;
    }
    AppState& state;
    QStringList sent;
    std::function<void()> duringSend;
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Steps: "type:x", "click:x", "tick" (100 ms pass), "end" (the sound ends),
    // "close", "box" (the next send shows a message box that lets the timer run).
    void queue_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("waiting"); // Label1
        QTest::addColumn<QString>("lastSent"); // Label2
        QTest::addColumn<QString>("queue");

        QTest::newRow("first key with the player at rest")
            << QStringList{"type:e", "tick"} << QStringList{"e"} << "" << "" << "";
        // The "e" leaves at once and makes the player busy, so "a" and "b" wait. The tick sends
        // nothing but still copies the queue to the waiting text, which is why "ab" is expected
        // there and lastSent stays empty.
        QTest::newRow("keys typed while playing wait")
            << QStringList{"type:e", "type:a", "type:b", "tick"} << QStringList{"e"} << "ab" << ""
            << "ab";
        // The tick sends "ab" as one text, not as two sends. The waiting text still shows "ab"
        // afterwards although the queue is empty, as it keeps what the tick found.
        QTest::newRow("and leave together at the first tick at rest")
            << QStringList{"type:e", "type:a", "type:b", "tick", "end", "tick"}
            << QStringList{"e", "ab"} << "ab" << "ab" << "";
        // The "t" goes straight out and empties lastSent, but the waiting text keeps the "a" of
        // the earlier tick because only a tick or a discard refreshes it.
        QTest::newRow("a key at rest clears what left last")
            << QStringList{"type:e", "type:a", "end", "tick", "end", "type:t"}
            << QStringList{"e", "a", "t"} << "a" << "" << "";
        QTest::newRow("a click waits for the tick")
            << QStringList{"click:k"} << QStringList{} << "" << "" << "k";
        QTest::newRow("and goes at the tick")
            << QStringList{"click:k", "tick"} << QStringList{"k"} << "k" << "k" << "";
        // The player is at rest when "m" is typed, yet "m" must not leave at once: it would
        // overtake the "k" that waits. Both go at the tick as "km".
        QTest::newRow("a key typed behind a click keeps its place")
            << QStringList{"click:k", "type:m", "tick"} << QStringList{"km"} << "km" << "km" << "";
        // The first "\r" finds the player at rest and leaves alone; the four that follow pile up
        // and go in typing order. The queue does not filter such characters, unlike the window
        // tested further down.
        QTest::newRow("keys with no code, typed fast, keep their order")
            << QStringList{"type:\r", "type:\t", "type:§", "type:a", "type:\r", "end", "tick"}
            << QStringList{"\r", "\t§a\r"} << "\t§a\r" << "\t§a\r" << "";
        QTest::newRow("a player that never ends only queues")
            << QStringList{"type:e", "type:a", "tick", "type:b", "tick", "tick"}
            << QStringList{"e"} << "ab" << "" << "ab";
        // Both a typed and a clicked key are waiting at the close. The end of the sound and the
        // tick that follow would send them if anything were left.
        QTest::newRow("closing drops the queue")
            << QStringList{"type:e", "type:a", "click:b", "close", "end", "tick"}
            << QStringList{"e"} << "" << "" << "";
        // The tick sends "a", and during that send "b" is typed and a second tick comes. Neither
        // may send, so "b" stays queued until the sound has ended and the last tick takes it.
        // Sending "b" inside the first send would record it too early and leave the waiting and
        // last sent texts empty or stale.
        QTest::newRow("no send inside a send")
            << QStringList{"click:a", "box", "tick", "end", "tick"} << QStringList{"a", "b"}
            << "b" << "b" << "";
    }
    void queue()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, sent);
        QFETCH(QString, waiting);
        QFETCH(QString, lastSent);
        QFETCH(QString, queue);
        AppState state;
        FakePlayer player(state);
        KeyQueue keys(state, player);
        for (const QString& step : steps) {
            if (step.startsWith("type:"))
                keys.typed(step.mid(5));
            else if (step.startsWith("click:"))
                keys.clicked(step.mid(6));
            else if (step == "tick")
                keys.tick();
            else if (step == "end")
                state.playerIdle = true;
            else if (step == "close")
                keys.discard();
            else if (step == "box")
                // A key typed and 100 ms passing while the box is open.
                player.duringSend = [&] {
                    player.duringSend = nullptr;
                    keys.typed("b");
                    keys.tick();
                };
        }
        QCOMPARE(player.sent, sent);
        QCOMPARE(keys.waitingShown(), waiting);
        QCOMPARE(keys.lastSent(), lastSent);
        QCOMPARE(state.keyQueue, queue);
    }

    void layout_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("emptyRow"); // -1: none
        QTest::addColumn<QList<int>>("perLine");
        QTest::addColumn<int>("sentLine");

        QTest::newRow("30 rows") << 30 << -1 << QList<int>{14, 14, 2} << 4;
        QTest::newRow("14 rows fill one line") << 14 << -1 << QList<int>{14} << 2;
        QTest::newRow("15 rows") << 15 << -1 << QList<int>{14, 1} << 3;
        QTest::newRow("a row with no character keeps its place") << 16 << 3 << QList<int>{13, 2} << 3;
        QTest::newRow("rows past the 108th get no key but a place")
            << 120 << -1 << QList<int>{14, 14, 14, 14, 14, 14, 14, 10} << 10;
    }
    void layout()
    {
        QFETCH(int, rows);
        QFETCH(int, emptyRow);
        QFETCH(QList<int>, perLine);
        QFETCH(int, sentLine);
        QStringList cars;
        // Consecutive code points give every filled row its own character, so a caption taken from
        // the wrong row fails the comparison below.
        for (int i = 0; i < rows; ++i)
            cars << (i == emptyRow ? QString() : QString(QChar(0x100 + i)));
        const keylayout::Layout l = keylayout::layoutKeys(cars);
        QList<int> counted;
        for (const keylayout::Key& k : l.keys) {
            // Lines are numbered from 1 and the list grows up to the line met, with new counts at
            // zero. A line skipped by the layout would show up as a 0 in the comparison.
            if (counted.size() < k.line)
                counted.resize(k.line);
            ++counted[k.line - 1];
            QCOMPARE(k.caption, cars[k.index]);
            // The column follows from the row's index alone: index 15 gives 15 % 14 + 1 = 2,
            // whether or not an earlier row was empty.
            QCOMPARE(k.column, k.index % 14 + 1);
        }
        QCOMPARE(counted, perLine);
        QCOMPARE(l.sentLine, sentLine);
        QCOMPARE(l.waitingLine, sentLine + 1);
    }

    // The real window on a code table cut to 30 rows.
    void windowOnThirtyRows()
    {
        TestWindow t;
        {
            // The table is cut before load() so that the window reads the short version, and the
            // block ends the Database's life before the window starts.
            Database db;
            QString error;
            QVERIFY(db.open(t.paths.DatabaseFile, &error));
            QVERIFY(db.execute("delete from ref where car not in (select car from ref order by car "
                               "limit 30)",
                               &error));
        }
        QVERIFY(t.load());
        t.w->show();
        t.w->fencla->trigger();
        KeyboardWindow* k = t.handlers.keyboard->window();
        QVERIFY(k);
        QCOMPARE(k->windowTitle(), QString("Tavelin Version 3 - Clavier"));
        QVERIFY(!t.w->isVisible());
        // All 108 buttons exist whatever the table holds; those without a row are hidden, so the
        // count below skips them.
        QCOMPARE(k->touche.size(), 108);
        QMap<int, int> perTop;
        for (QPushButton* key : k->touche)
            if (!key->isHidden())
                ++perTop[key->y()];
        QCOMPARE(perTop.values(), (QList<int>{14, 14, 2}));
        QCOMPARE(perTop.keys(), (QList<int>{1, 24, 47}));
        QCOMPARE(k->touche[0]->geometry(), QRect(1, 1, 25, 20));
        QCOMPARE(k->Label2->y(), 4 * 23 - 22);
        QCOMPARE(k->Label1->y(), 5 * 23 - 22);
        QCOMPARE(k->Timer1->interval(), 100);
        QVERIFY(k->Timer1->isActive());
        k->close();
        QVERIFY(t.w->isVisible());
    }

    // A typed key goes through the exercise text and the player, without
    // the start and end signs, and that choice is stored.
    void sendingAKey()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->show();
        // The box is ticked first so that the "0" expected after the key is a real change and not
        // the value that was there from the start.
        t.w->debfin->setChecked(true);
        QCOMPARE(t.store->get("défaut", "debfin"), QString("1"));
        t.w->keyboardButton->click();
        KeyboardWindow* k = t.handlers.keyboard->window();
        FakeDevice* player = static_cast<FakeDevice*>(t.w->playerDevice);
        // Emptied so that the last command found below comes from the key and not from the loading
        // of the window.
        player->commands.clear();
        QTest::keyClicks(k, "e");
        QCOMPARE(t.w->EXO->text(), QString("e"));
        QVERIFY(!t.w->debfin->isChecked());
        QCOMPARE(t.store->get("défaut", "debfin"), QString("0"));
        QCOMPARE(player->commands.last(), QString("play"));
        QVERIFY(!t.w->state.playerIdle);
        // Keys typed while it plays, then a click; keys with no code stay out.
        QTest::keyClick(k, Qt::Key_Return);
        QTest::keyClick(k, Qt::Key_Tab);
        QTest::keyClicks(k, "s");
        k->touche[5]->click();
        QCOMPARE(t.w->state.keyQueue, "s" + k->touche[5]->text());
        // The label is refreshed by the window's timer, not by the key, so the test waits for
        // several ticks' worth of time instead of comparing at once.
        QTRY_COMPARE_WITH_TIMEOUT(k->Label1->text(), t.w->state.keyQueue, 500);
        // The sound ends: they leave together at the next tick.
        player->setLength(100);
        // A position equal to the length, followed by a status signal, is how the fake device
        // tells the window that the sound has ended.
        player->setPosition(100);
        player->raiseStatus();
        QVERIFY(t.w->state.playerIdle);
        // A copy is needed because the tick that sends the keys empties the queue.
        const QString queued = t.w->state.keyQueue;
        QTRY_COMPARE_WITH_TIMEOUT(t.w->EXO->text(), queued, 500);
        QCOMPARE(k->Label2->text(), queued);
        QVERIFY(t.w->state.keyQueue.isEmpty());
        // Closing drops what waits and brings the main window back.
        QTest::keyClicks(k, "xyz");
        // The keys sent just before are still playing, so these wait. Without this check the empty
        // queue after the close would prove nothing.
        QVERIFY(!t.w->state.keyQueue.isEmpty());
        k->close();
        QVERIFY(t.w->state.keyQueue.isEmpty());
        QVERIFY(t.w->isVisible());
        QCOMPARE(t.store->get("défaut", "debfin"), QString("0"));
    }

    // A key with no code, at rest or while a sound plays, sends nothing,
    // shows nothing and does not replay the last character.
    void uncodedKeysAreIgnored_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("playing");
        const std::pair<const char*, int> keys[] = {{"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},
                                                    {"Backspace", Qt::Key_Backspace},
                                                    {"Escape", Qt::Key_Escape}, {"blank", Qt::Key_Space}};
        for (const auto& [name, key] : keys) {
            QTest::addRow("%s at rest", name) << key << false;
            QTest::addRow("%s while playing", name) << key << true;
        }
    }
    void uncodedKeysAreIgnored()
    {
        QFETCH(int, key);
        QFETCH(bool, playing);
        TestWindow t;
        QVERIFY(t.load());
        t.w->keyboardButton->click();
        KeyboardWindow* k = t.handlers.keyboard->window();
        FakeDevice* player = static_cast<FakeDevice*>(t.w->playerDevice);
        QTest::keyClicks(k, "e");
        // The "e" typed above leaves the player busy, which is the state the "while playing" rows
        // need. The other rows end the sound first.
        if (!playing) {
            player->setLength(100);
            player->setPosition(100);
            player->raiseStatus();
            QVERIFY(t.w->state.playerIdle);
        }
        player->commands.clear();
        QTest::keyClick(k, Qt::Key(key));
        QTest::qWait(250); // two ticks
        QCOMPARE(t.w->state.keyQueue, QString());
        QCOMPARE(player->commands, QStringList());
        // The text still holds the earlier "e", so the key neither replaced nor emptied it, and
        // the empty command list shows that the "e" was not played again.
        QCOMPARE(t.w->EXO->text(), QString("e"));
        QCOMPARE(t.dialogs.messages, QStringList());
        QVERIFY(k->isVisible());
    }

    // Stopped mid-play, by any stop, the sound is over for the keys that wait.
    void stopLetsTheQueueGo_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("Stop entry") << "pstop";
        QTest::newRow("transport Stop") << "transport";
    }
    void stopLetsTheQueueGo()
    {
        QFETCH(QString, stop);
        TestWindow t;
        QVERIFY(t.load());
        t.w->keyboardButton->click();
        KeyboardWindow* k = t.handlers.keyboard->window();
        QTest::keyClicks(k, "e");
        // The "e" is playing, so these two wait. The device is never told to reach the end of the
        // sound, which leaves the stop as the event that frees them.
        QTest::keyClicks(k, "ab");
        QCOMPARE(t.w->state.keyQueue, QString("ab"));
        if (stop == "pstop")
            t.w->pstop->trigger();
        else
            Q_EMIT t.w->PLAYER->stopPressed();
        QTRY_COMPARE_WITH_TIMEOUT(t.w->EXO->text(), QString("ab"), 500);
        QVERIFY(t.w->state.keyQueue.isEmpty());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
