/*
 * Runs the drills from their menu action to the end and compares three accounts of the same run:
 * the session object, the text in the window and the history read back afterwards. The tests set
 * the pace themselves, calling raiseCompleted() for the end of a sound and sending keys for the
 * answers, so they do not wait on real time. The totals expected from the history count on it
 * being empty when a test starts.
 */
#include "correction/drillhistory.h"
#include "correction/history.h"
#include "exercises/drillsessions.h"
#include "exercises/recognitionrun.h"
#include "support/window.h"
#include "ui/exercises/drills.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace exercises;

// The drills' windows on the real main window, a fake device in place of
// the sound server: the device says when each sound has ended.
class TestDrillWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recognitionKeepsItsRun();
    void recognitionWithoutSound();
    void callsignRunWithOneWrongCall();
    void headCopyRevealAndJudge();
};

namespace {

// Must be called before the drill is opened: a length of 0 is how a missing sound server shows,
// and the drill would then end at once.
FakeDevice* drillDevice(TestWindow& t)
{
    auto* d = qobject_cast<FakeDevice*>(t.w->drillPlayer);
    d->setLength(200);
    return d;
}

// The label is found by the window's object name followed by "Consigne"; renaming either breaks
// the lookup, and the null result would crash here.
QString statusOf(QWidget* w)
{
    return w->findChild<QLabel*>(w->objectName() + "Consigne")->text();
}

QString resultsOf(QWidget* w)
{
    return w->findChild<QPlainTextEdit*>(w->objectName() + "Resultats")->toPlainText();
}

// A new reader is opened at each call, so the checks see what the drill has stored and not what
// its window still holds in memory.
DrillHistory history(TestWindow& t)
{
    return DrillHistory(HistoryStore::historyPath(t.paths.AppFolder));
}

} // namespace

void TestDrillWindows::recognitionKeepsItsRun()
{
    TestWindow t;
    QVERIFY(t.load());
    FakeDevice* d = drillDevice(t);
    qobject_cast<QAction*>(t.w->control("reconnaissance"))->trigger();
    ui::Drills& drills = *t.handlers.drills;
    ui::DrillWindow* win = drills.recognitionWindow();
    QVERIFY(win->isVisible());
    QVERIFY(d->commands.contains("play"));
    QVERIFY(statusOf(win).contains("Écoutez"));

    // Three right answers, one wrong: the wrong character is named and replayed.
    for (int i = 0; i < 3; ++i) {
        d->raiseCompleted();
        // The character is asked for again at each turn, since the run moves on after a right
        // answer. It is typed in lower case, which must count as right.
        QTest::keyClick(win, drills.recognitionRun()->current().toLower().toLatin1());
    }
    d->raiseCompleted();
    const QChar c = drills.recognitionRun()->current();
    // Picks a key that is sure to be wrong: x when Q was sent, q for any other character.
    QTest::keyClick(win, c == 'Q' ? 'x' : 'q');
    QVERIFY(statusOf(win).contains(QString("c'était « %1 »").arg(c)));
    QCOMPARE(drills.recognitionRun()->state(), RecognitionRun::State::Replaying);

    QTest::keyClick(win, Qt::Key_Escape);
    QCOMPARE(drills.recognitionRun()->state(), RecognitionRun::State::Over);
    // Three right answers and one wrong make four; the replay under way adds none.
    QVERIFY(statusOf(win).contains("4 réponses"));
    // The history may spread the answers over several rows, so they are summed.
    int answers = 0;
    for (const RecognitionRow& r : history(t).recognition(t.w->state.currentUser))
        answers += r.answers;
    QCOMPARE(answers, 4);
    const QList<RecognitionAnswerRow> each = history(t).recognitionAnswers(t.w->state.currentUser);
    QCOMPARE(each.size(), 4);
    QCOMPARE(each.last().expected, c);
    QVERIFY(each.last().typed != c);
    QVERIFY(resultsOf(win).contains("du plus lent au plus rapide"));
}

void TestDrillWindows::recognitionWithoutSound()
{
    TestWindow t;
    QVERIFY(t.load());
    // Set directly, because drillDevice() would give the device a length.
    qobject_cast<FakeDevice*>(t.w->drillPlayer)->setLength(0); // no sound server: length 0
    qobject_cast<QAction*>(t.w->control("reconnaissance"))->trigger();
    ui::DrillWindow* win = t.handlers.drills->recognitionWindow();
    QVERIFY(statusOf(win).startsWith("Aucun son ne peut être joué"));
    QCOMPARE(t.handlers.drills->recognitionRun()->state(), RecognitionRun::State::Over);
    // A run that could not start must leave no trace in the history.
    QVERIFY(history(t).recognition(t.w->state.currentUser).isEmpty());
}

void TestDrillWindows::callsignRunWithOneWrongCall()
{
    TestWindow t;
    QVERIFY(t.load());
    drillDevice(t);
    qobject_cast<QAction*>(t.w->control("courseindicatifs"))->trigger();
    ui::Drills& drills = *t.handlers.drills;
    ui::DrillWindow* win = drills.callsignWindow();
    win->findChild<QSpinBox*>("courseVitesse")->setValue(24);
    win->findChild<QPushButton*>("courseCommencer")->click();
    auto* answer = win->findChild<QLineEdit*>("courseReponse");

    int expected = 0;
    const QList<bool> rights{true, false, true};
    // The speed at which each call is sent: the right answer at 24 raises it to 26, and the wrong
    // one at 26 brings it back to 24.
    const QList<int> speeds{24, 26, 24};
    for (int i = 0; i < rights.size(); ++i) {
        const QString call = drills.callsignSession()->current();
        QCOMPARE(drills.callsignSession()->run().currentWpm(), speeds[i]);
        // A right call is accepted in lower case; one letter too many is enough to make it wrong.
        answer->setText(rights[i] ? call.toLower() : call + "X");
        QTest::keyClick(answer, Qt::Key_Return);
        // A right call earns its speed times its length, a wrong one nothing. With calls of five
        // characters the run would score 24 × 5 + 24 × 5 = 240.
        if (rights[i])
            expected += speeds[i] * int(call.size());
    }
    QCOMPARE(drills.callsignSession()->run().score(), expected);
    QTest::keyClick(win, Qt::Key_Escape);
    QVERIFY(statusOf(win).contains(QString("2 indicatifs justes sur 3, score %1").arg(expected)));
    const QList<CallsignRunRow> best = history(t).bestCallsignRuns(t.w->state.currentUser, 5);
    QCOMPARE(best.size(), 1);
    QCOMPARE(best.first().score, expected);
    // The call sent at 26 was missed, so the top speed kept is 24, the fastest one copied right.
    QCOMPARE(best.first().topWpm, 24);
    // Escape cut the run short after three calls.
    QVERIFY(!best.first().complete);
}

void TestDrillWindows::headCopyRevealAndJudge()
{
    TestWindow t;
    QVERIFY(t.load());
    FakeDevice* d = drillDevice(t);
    qobject_cast<QAction*>(t.w->control("copiedetete"))->trigger();
    ui::Drills& drills = *t.handlers.drills;
    ui::DrillWindow* win = drills.headCopyWindow();
    const QString text = drills.headCopySession()->current();
    QVERIFY(!text.isEmpty());
    QVERIFY(!statusOf(win).contains(text)); // nothing shown while it sounds
    QTest::keyClick(win, 'o');             // no judgement before the text is shown
    QVERIFY(drills.headCopySession()->answers().isEmpty());
    d->raiseCompleted();
    QTest::keyClick(win, Qt::Key_Space);
    QVERIFY(statusOf(win).contains(text));
    QTest::keyClick(win, 'o');
    // Shows the second text, although no end of sound was raised for it. The n that follows judges
    // it as not copied.
    QTest::keyClick(win, Qt::Key_Space);
    QTest::keyClick(win, 'n');
    QTest::keyClick(win, Qt::Key_Escape);
    // Two texts were judged; the one that may be under way at Escape does not count.
    QCOMPARE(drills.headCopySession()->answers().size(), 2);
    int texts = 0, copied = 0;
    for (const HeadCopyRow& r : history(t).headCopy(t.w->state.currentUser)) {
        texts += r.texts;
        copied += r.copied;
    }
    QCOMPARE(texts, 2);
    QCOMPARE(copied, 1);
    QVERIFY(resultsOf(win).contains("Part copiée par longueur"));
}

QTEST_MAIN(TestDrillWindows)
#include "tst_drillwindows.moc"
