/*
 * Drives the word loop and the keyboard-word drill through the main window, with a fake player in
 * place of the sound. init() builds a new window for each test over a "mot" table of three words,
 * and start() fixes the random values so that the words come out in a known order. Tests call
 * nextWord() or type answers themselves, then read the played list, the timer and the player's
 * commands. Since the order rests on the draws being used one by one, an extra draw in a test
 * shifts each word after it.
 */
#include "ui/engine/playback.h"
#include "engine/settingsstore.h"
#include "exercises/randomsource.h"
#include "ui/exercises/wordloop.h"
#include "ui/common/exercisetextbox.h"
#include "shell/appstate.h"
#include "support/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

class TestWordLoop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    // Found again by start() in each test's own window, so not to be used once cleanup() has reset
    // t.
    WordLoop* loop = nullptr;
    FakeDevice* player = nullptr;

    MainPF& w() { return *t->w; }

    void start(const QList<std::pair<QString, QStringList>>& tables)
    {
        t = std::make_unique<TestWindow>(tables);
        QVERIFY(t->load());
        // No churn behind the test's back: each draw takes the next value.
        w().blinkTimer->stop();
        w().churnTimer->stop();
        // Scaled to three words, the draws give 0, 1.5 and 2.7, hence rows 0, 1 and 2: bonjour,
        // salut, the.
        t->random = RandomSource({0.0f, 0.5f, 0.9f});
        loop = w().findChild<WordLoop*>();
        // A failed check returns only from start(), but as init() is its caller, Qt Test then
        // skips the test function and the null pointer is not used.
        QVERIFY(loop);
        player = t->device(QStringLiteral("PLAYER"));
        QVERIFY(player);
        w().Fcorrection->setChecked(false);
        controlOf<QCheckBox>(w(), "Activecom")->setChecked(false);
        t->dialogs.messages.clear();
    }

    // The word's sound plays to its end.
    void endOfSound()
    {
        // Length and position are made equal before the status is raised, so whoever reacts to the
        // status finds a finished sound.
        player->setLength(900);
        player->setPosition(900);
        player->raiseStatus();
    }

    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < t->w->playedWords->count(); ++i)
            out << t->w->playedWords->item(i)->text();
        return out;
    }

    QString stored(const char* key) const
    {
        return t->store->get(t->w->state.currentUser, QString::fromLatin1(key), QStringLiteral("?"));
    }

private Q_SLOTS:
    void init() { start({{"mot", {"bonjour", "salut", "the"}}}); }
    void cleanup() { t.reset(); }

    void delayChosenFromList()
    {
        const int row = w().delaimot->findText(QStringLiteral("5000"));
        QVERIFY(row >= 0);
        w().delaimot->setCurrentIndex(row);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it.
        Q_EMIT w().delaimot->activated(row);
        QCOMPARE(w().nextWordTimer->interval(), 5000);
        QCOMPARE(stored("delaimot"), QStringLiteral("5000"));
    }

    void delayTypedKeyByKey()
    {
        w().show();
        w().activateWindow();
        // A widget gets the keyboard focus only in an active window, and the end of this test
        // depends on the focus leaving the box.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        QLineEdit* edit = w().delaimot->lineEdit();
        edit->setFocus();
        QVERIFY(edit->hasFocus());

        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1000"));
        QCOMPARE(w().delaimot->currentText(), QStringLiteral("1000"));
        QCOMPARE(stored("delaimot"), QStringLiteral("1000"));

        // Too short a delay is left while typing, raised when the box is left.
        edit->selectAll();
        // (no entry of the list starts with it, so the box completes nothing)
        QTest::keyClicks(edit, QStringLiteral("15"));
        QCOMPARE(w().delaimot->currentText(), QStringLiteral("15"));
        // The timer already has the minimum of 50 while the box still shows 15. Raising the text
        // at this point would get in the way of someone on the way to 1500.
        QCOMPARE(w().nextWordTimer->interval(), 50);
        QVERIFY(stored("delaimot") != QStringLiteral("15"));
        // Leaving the box is what rewrites the text and stores it: 15 becomes 50 in both places.
        w().keyboardAnswer->setFocus();
        QCOMPARE(w().delaimot->currentText(), QStringLiteral("50"));
        QCOMPARE(stored("delaimot"), QStringLiteral("50"));

        // Too long a delay is cut at once.
        edit->setFocus();
        edit->selectAll();
        // Only the fifth key passes the maximum: 2000 is allowed, 20000 becomes 10000 with the
        // focus still in the box.
        QTest::keyClicks(edit, QStringLiteral("20000"));
        QCOMPARE(w().delaimot->currentText(), QStringLiteral("10000"));
        QCOMPARE(stored("delaimot"), QStringLiteral("10000"));
    }

    void loopPlaysOneWordPerTick()
    {
        w().delaimot->setEditText(QStringLiteral("3000"));
        // A leftover entry, so that the empty list checked below proves that starting the loop
        // clears it.
        w().playedWords->addItem(QStringLiteral("ancien"));
        w().motenboucle->trigger();
        QVERIFY(w().motenboucle->isChecked());
        QVERIFY(w().nextWordTimer->isActive());
        // The first word is due after 1 ms; the chosen 3000 applies from the first word on.
        QCOMPARE(w().nextWordTimer->interval(), 1);
        QVERIFY(listed().isEmpty());

        const QStringList words{"bonjour", "salut", "the"};
        for (int i = 0; i < words.size(); ++i) {
            player->commands.clear();
            // Called directly instead of waiting for the timer, so each turn makes one draw and
            // takes no real time.
            loop->drills().nextWord();
            // The delay counts from the end of the sound, not from its start: the timer gets its
            // interval here but is armed only after endOfSound().
            QVERIFY(!w().nextWordTimer->isActive());
            QCOMPARE(w().nextWordTimer->interval(), 3000);
            QCOMPARE(w().EXO->text(), words[i]);
            QCOMPARE(w().currentWord->text(), words[i]);
            QCOMPARE(listed(), words.mid(0, i + 1));
            QCOMPARE(w().playedWords->currentRow(), i);
            // Prepared (the device reopened on the new sound), then played.
            QVERIFY(player->commands.contains(QStringLiteral("open")));
            QCOMPARE(player->commands.last(), QStringLiteral("play"));
            QVERIFY(!t->w->state.playerIdle);

            endOfSound();
            QVERIFY(t->w->state.playerIdle);
            QVERIFY(w().nextWordTimer->isActive());
        }
    }

    void untickingShowsTheList_data()
    {
        QTest::addColumn<bool>("cache");
        QTest::newRow("text shown") << false;
        QTest::newRow("text hidden by the cache") << true;
    }

    void untickingShowsTheList()
    {
        QFETCH(bool, cache);
        w().cacheCheck->setChecked(cache);
        w().playedWords->show();
        w().motenboucle->trigger();
        if (cache) {
            // The widgets are of different classes, so the list's type is written out; a bare
            // braced list would not deduce one.
            for (QWidget* hidden :
                 std::initializer_list<QWidget*>{w().playedWords, w().EXO, w().groupNumbers, w().currentWord})
                QVERIFY2(!MainPF::isShown(hidden), qPrintable(hidden->objectName()));
            QVERIFY(MainPF::isShown(w().Web));
        } else {
            QVERIFY(MainPF::isShown(w().playedWords));
            QVERIFY(MainPF::isShown(w().EXO));
        }

        w().motenboucle->trigger();
        QVERIFY(!w().motenboucle->isChecked());
        QVERIFY(!w().nextWordTimer->isActive());
        // Holds for both rows. Under the cache the list was hidden above, so unticking must have
        // brought it back.
        QVERIFY(MainPF::isShown(w().playedWords));
    }

    void stopDuringTheDelayEndsTheLoop()
    {
        w().delaimot->setEditText(QStringLiteral("3000"));
        w().motenboucle->trigger();
        loop->drills().nextWord();
        endOfSound();
        QVERIFY(w().nextWordTimer->isActive());
        // The sound is over and only the armed timer keeps the loop alive. Stopping must therefore
        // disarm it as well, or the next tick would play another word.
        t->handlers.playback->PLAYER_StopClick();
        QVERIFY(!w().motenboucle->isChecked());
        QVERIFY(!w().nextWordTimer->isActive());
    }

    void keyboardWords()
    {
        // Both options are switched on first, so that the checks below show the drill turning them
        // off and storing "0".
        w().Fcorrection->setChecked(true);
        w().debfin->setChecked(true);
        // An old entry in a hidden list: the drill has to empty the list, show it and then add its
        // first word.
        w().playedWords->addItem(QStringLiteral("ancien"));
        w().playedWords->hide();
        const QString shown = w().currentWord->text();
        QVERIFY(!shown.isEmpty());

        w().motclavier->trigger();
        QVERIFY(!w().Fcorrection->isChecked());
        QVERIFY(!w().debfin->isChecked());
        QCOMPARE(stored("fcorrection"), QStringLiteral("0"));
        QCOMPARE(stored("debfin"), QStringLiteral("0"));
        QVERIFY(MainPF::isShown(w().playedWords));
        QCOMPARE(listed(), QStringList{"bonjour"});
        QCOMPARE(w().EXO->text(), QStringLiteral("bonjour"));
        QCOMPARE(w().keyboardAnswer->text(), QString());
        QCOMPARE(player->commands.last(), QStringLiteral("play"));

        // Other case: no answer.
        QTest::keyClicks(w().keyboardAnswer, QStringLiteral("BONJOUR"));
        QCOMPARE(listed(), QStringList{"bonjour"});
        QCOMPARE(w().keyboardAnswer->text(), QStringLiteral("BONJOUR"));

        // A wrong answer stays in the box, so it has to be removed before another try.
        w().keyboardAnswer->clear();
        // No Enter is needed: "bonjou" does nothing, and the final "r" completes the word, empties
        // the box and draws salut.
        QTest::keyClicks(w().keyboardAnswer, QStringLiteral("bonjour"));
        QCOMPARE(listed(), (QStringList{"bonjour", "salut"}));
        QCOMPARE(w().EXO->text(), QStringLiteral("salut"));
        QCOMPARE(w().currentWord->text(), QStringLiteral("salut"));
        QCOMPARE(w().keyboardAnswer->text(), QString());
        // The loop was never switched on: the end of the word arms nothing.
        endOfSound();
        QVERIFY(!w().nextWordTimer->isActive());
    }

    void skipButton()
    {
        w().motclavier->trigger();
        // An unfinished answer, to show that skipping empties the box too.
        QTest::keyClicks(w().keyboardAnswer, QStringLiteral("bon"));
        // Forgets the first word's commands, so the count below covers only the word that the
        // button brings.
        player->commands.clear();
        w().nextWordButton->click();
        QCOMPARE(listed(), (QStringList{"bonjour", "salut"}));
        QCOMPARE(w().playedWords->currentRow(), 1);
        QCOMPARE(w().keyboardAnswer->text(), QString());
        QCOMPARE(player->commands.count(QStringLiteral("play")), 1);
    }

    void keyboardWordsUnderTheCache()
    {
        w().cacheCheck->setChecked(true);
        w().motclavier->trigger();
        // The cache wins over the drill, which otherwise shows the list; the words are still added
        // to it while hidden.
        QVERIFY(!MainPF::isShown(w().playedWords));
        QVERIFY(!MainPF::isShown(w().EXO));
        QVERIFY(MainPF::isShown(w().Web));
        QCOMPARE(listed(), QStringList{"bonjour"});
    }
};

QTEST_MAIN(TestWordLoop)
#include "tst_wordloop.moc"
