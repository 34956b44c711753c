// The sending window: the keyboard, the mouse and a serial port as the key,
// the sidetone following it, what goes wrong said in French, and attempts
// marked and recorded through the main window.

#include "correction/history.h"
#include "engine/codetable.h"
#include "engine/keyinput.h"
#include "engine/keysound.h"
#include "support/window.h"
#include "ui/sending/keyarea.h"
#include "ui/sending/sendingpractice.h"
#include "ui/sending/sendingwindow.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

namespace {

// Stands in for the sidetone and keeps each key change in order, so a test can compare the whole
// sequence of downs and ups. With fails set, open() refuses and needs a valid error pointer to
// write its message to.
class FakeKeySound : public engine::KeySound
{
public:
    void setTone(double f, double v) override { frequency = f, volume = v; }
    bool open(QString* error) override
    {
        if (fails) {
            *error = u"La tonalité locale ne peut pas sonner : aucun serveur de son."_qs;
            return false;
        }
        return m_open = true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void setKey(bool down) override { keys.append(down); }

    bool fails = false;
    double frequency = 0, volume = 0;
    QList<bool> keys;

private:
    bool m_open = false;
};

// A serial port in memory. The test sets mask and nothing is signalled, so the window sees a
// change only at its next call to lines().
class FakeKeyLinePort : public engine::KeyLinePort
{
public:
    bool open(const QString& name, QString*) override
    {
        // Kept after close(), so a test can still tell which name was asked for.
        opened = name;
        return m_open = true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString device() const override { return u"/dev/ttyUSB0"_qs; }
    std::optional<quint8> lines(QString* error) override
    {
        // No value means that the port cannot be read, which differs from a mask of 0: a working
        // port with no line raised, hence a key that is up.
        if (gone) {
            *error = u"Le port série /dev/ttyUSB0 a disparu."_qs;
            return std::nullopt;
        }
        return mask;
    }
    QString opened;
    quint8 mask = 0;
    bool gone = false;

private:
    bool m_open = false;
};

// Keys a code on a straight key through `press` and `release`, 80 ms a dot.
template <typename Press, typename Release> void keyCodes(const QStringList& codes, Press press, Release release)
{
    for (const QString& code : codes) {
        for (QChar c : code) {
            press();
            // A dash lasts three dots, 240 ms. qWait() keeps the event loop running, so the
            // window's timers work during the keying.
            QTest::qWait(c == u'.' ? 80 : 240);
            release();
            QTest::qWait(80);
        }
        // Adds to the 80 ms after the last element: 320 ms of silence, or four dots. That is over
        // the three that separate letters and well under the seven that separate words.
        QTest::qWait(240);
    }
}

// Builds the event by hand to be able to set the auto-repeat flag, and sends it straight to the
// widget, whether or not it has the focus.
void space(QWidget* w, bool down, bool repeat = false)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, u" "_qs,
                repeat);
    QApplication::sendEvent(w, &e);
}

void control(QWidget* w, bool right, bool down)
{
    // Both Control keys share Qt::Key_Control. Only the native virtual key tells them apart, here
    // the X11 keysyms: 0xffe4 for the right one, 0xffe3 for the left.
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                down ? Qt::ControlModifier : Qt::NoModifier, 0, right ? 0xffe4 : 0xffe3, 0);
    QApplication::sendEvent(w, &e);
}

// The letters have 4, 2, 3, 2 and 3 elements, 14 in all, which is the count the sidetone check
// relies on.
const QStringList kParis{u".--."_qs, u".-"_qs, u".-."_qs, u".."_qs, u"..."_qs};

} // namespace

// Tests the sending window with a fake sound and a fake port, rebuilt around a new main window
// each time. The two ports are plain members that outlive a single test, so init() puts the key
// line's mask and gone back by hand.
class TestSendingWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKeySound> soundHolder;
    // Borrowed from soundHolder, and valid only until cleanup().
    FakeKeySound* sound = nullptr;
    FakeKeyLinePort port;
    FakePort transmitter;
    std::unique_ptr<TestWindow> t;
    std::unique_ptr<ui::SendingWindow> w;

    ui::KeyArea* area() { return w->findChild<ui::KeyArea*>(u"manipZone"_qs); }
    QString decoded() { return w->findChild<QPlainTextEdit*>(u"manipTexte"_qs)->toPlainText(); }
    void choose(const char* box, const char* key)
    {
        auto* combo = w->findChild<QComboBox*>(QString::fromLatin1(box));
        // Picks the entry by its data rather than its French caption. The signal is emitted by
        // hand because setCurrentIndex() does not send activated().
        combo->setCurrentIndex(combo->findData(QString::fromLatin1(key)));
        Q_EMIT combo->activated(combo->currentIndex());
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        QVERIFY(t->load());
        soundHolder = std::make_unique<FakeKeySound>();
        sound = soundHolder.get();
        port.mask = 0;
        port.gone = false;
        w = std::make_unique<ui::SendingWindow>(*t->w->codeTable, *soundHolder, port, transmitter);
        // The last figure is the speed in words per minute: 1200 / 15 gives the 80 ms dot that
        // keyCodes() uses.
        w->setSound(650, 90, 15);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup()
    {
        // The window goes first, since it was built on the sound and on the main window's code
        // table.
        w.reset();
        soundHolder.reset();
        t.reset();
    }

    void spaceIsAStraightKey()
    {
        QCOMPARE(sound->frequency, 650.0);
        // init() did no more than set the tone and show the window, and that was enough to open
        // the sound.
        QVERIFY(sound->isOpen());
        w->setTarget(u"PARIS"_qs);
        QSignalSpy finished(w.get(), &ui::SendingWindow::attemptFinished);
        keyCodes(kParis, [&] { space(area(), true); }, [&] { space(area(), false); });
        // Retried because the last letter is decoded only once enough silence has followed it.
        QTRY_COMPARE(decoded(), u"paris"_qs);
        // The sidetone followed every element, down then up.
        QCOMPARE(sound->keys.size(), 2 * 14);
        for (qsizetype i = 0; i < sound->keys.size(); ++i)
            QCOMPARE(sound->keys[i], i % 2 == 0);
        w->findChild<QPushButton*>(u"manipTerminer"_qs)->click();
        QCOMPARE(finished.size(), 1);
        const auto analysis = w->findChild<QTextBrowser*>(u"manipAnalyse"_qs)->toPlainText();
        QVERIFY2(analysis.contains(u"Vitesse mesurée"_qs), qPrintable(analysis));
        // The target was given in capitals and the text decoded in small letters, so case does not
        // count as an error.
        QVERIFY(w->findChild<QTextBrowser*>(u"manipCorrection"_qs)->toPlainText().contains(u"0 erreur sur 5"_qs));
    }

    void keyRepeatAndFocusLossAreHandled()
    {
        space(area(), true);
        for (int i = 0; i < 5; ++i)
            space(area(), true, true);
        QVERIFY(w->lastMessage().contains(u"répétition automatique"_qs));
        // Five repeats came after the first press, yet the key went down once; a repeat only
        // brings the message.
        QCOMPARE(sound->keys, QList<bool>{true});
        // The focus leaves with the key held: the key is let go.
        w->findChild<QPushButton*>(u"manipNouveauTexte"_qs)->setFocus();
        // No release was sent, so the closing false can come only from the loss of focus.
        QTRY_COMPARE(sound->keys, (QList<bool>{true, false}));
    }

    void controlsArePaddles()
    {
        choose("manipEntree", "ctrl");
        w->setSound(650, 90, 12); // 100 ms a dot
        control(area(), false, true);
        QTest::qWait(300); // dots at 0 and 200, let go before the third
        control(area(), false, false);
        // The second dot ends at about 300 ms, so this silence lasts about three dots and
        // separates the "i" from the "t".
        QTest::qWait(300);
        control(area(), true, true);
        // Far shorter than a 300 ms dash. The paddle only asks for the element and the keyer
        // finishes it, so a "t" is still expected.
        QTest::qWait(50);
        control(area(), true, false);
        QTRY_COMPARE_WITH_TIMEOUT(decoded(), u"it"_qs, 5000);
    }

    void mouseButtonIsAStraightKey()
    {
        choose("manipEntree", "souris");
        keyCodes({u"-.-"_qs, u"--.-"_qs}, [&] { QTest::mousePress(area(), Qt::LeftButton); },
                 [&] { QTest::mouseRelease(area(), Qt::LeftButton); });
        QTRY_COMPARE_WITH_TIMEOUT(decoded(), u"kq"_qs, 5000);
    }

    void serialPortThatGoesAway()
    {
        choose("manipEntree", "seriecle");
        QCOMPARE(port.opened, u"1"_qs);
        QVERIFY(port.isOpen());
        // Press and release only change the mask; the window has to notice by reading the lines
        // often enough for an 80 ms dot.
        keyCodes({u"-.-."_qs, u"--.-"_qs}, [&] { port.mask = quint8(engine::InputLine::Cts); },
                 [&] { port.mask = 0; });
        QTRY_COMPARE_WITH_TIMEOUT(decoded(), u"cq"_qs, 5000);
        // The key must be down when the port goes. This last press may decode as a letter of its
        // own, which is why only the start of the text is checked afterwards.
        port.mask = quint8(engine::InputLine::Cts);
        QTRY_COMPARE(sound->keys.last(), true);
        port.gone = true;
        QTRY_VERIFY(w->lastMessage().contains(u"disparu"_qs));
        // The mask still has its line raised, so the key was let go because of the lost port.
        // Otherwise the tone would sound on with no release to end it.
        QCOMPARE(sound->keys.last(), false);
        QVERIFY(!port.isOpen());
        // The attempt so far is kept, and can be finished.
        QTRY_VERIFY(decoded().startsWith(u"cq"_qs));
        w->findChild<QPushButton*>(u"manipTerminer"_qs)->click();
        QVERIFY(w->findChild<QTextBrowser*>(u"manipAnalyse"_qs)->toPlainText().contains(u"Vitesse"_qs));
    }

    void heldKeysAreSaid()
    {
        space(area(), true);
        // The message needs more than 5 seconds of a held key, so the wait is allowed 8.
        QTRY_VERIFY_WITH_TIMEOUT(w->lastMessage().contains(u"fermée depuis plus de 5 secondes"_qs), 8000);
        space(area(), false);
        choose("manipEntree", "ctrl");
        // Both paddles are held together with no release, the state that the second message
        // reports.
        control(area(), false, true);
        control(area(), true, true);
        QTRY_VERIFY_WITH_TIMEOUT(w->lastMessage().contains(u"deux palettes"_qs), 6000);
        control(area(), false, false);
        control(area(), true, false);
        // The window goes on: the attempt can be finished.
        w->findChild<QPushButton*>(u"manipTerminer"_qs)->click();
        QVERIFY(!w->findChild<QTextBrowser*>(u"manipAnalyse"_qs)->toPlainText().isEmpty());
    }

    void noSoundServerIsSaid()
    {
        // init() has already shown the window with a working sound; hiding and showing it makes it
        // open the sound again, this time refused.
        w->hide();
        sound->fails = true;
        w->show();
        QVERIFY(w->lastMessage().contains(u"ne peut pas sonner"_qs));
        // Keying goes on, silent.
        keyCodes(kParis, [&] { space(area(), true); }, [&] { space(area(), false); });
        QTRY_COMPARE_WITH_TIMEOUT(decoded(), u"paris"_qs, 5000);
    }

    void everyControlIsNamedInFrench()
    {
        // findChildren() goes down through all levels, so a control added inside a nested panel is
        // checked too.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractButton*>(c) ||
                                 qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QTextBrowser*>(c) ||
                                 qobject_cast<QChartView*>(c) || qobject_cast<ui::KeyArea*>(c);
            // Leaves out Qt's own inner widgets, named "qt_...", and the direct children of a
            // combo box, which are parts of a control already checked.
            if (control && !c->objectName().startsWith(u"qt_"_qs) && c->parent() && !qobject_cast<QComboBox*>(c->parent()))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName() + u" "_qs + c->metaObject()->className()));
        }
    }

    // Through the main window: its entry, the stored choices, the history.
    void recordedThroughTheMainWindow()
    {
        ui::SendingPractice* practice = t->handlers.sending;
        QVERIFY(t->w->Exercices->actions().contains(practice->entry));
        QCOMPARE(practice->entry->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
        practice->entry->trigger();
        // This is the main window's own sending window, not the w of the other tests, so choose(),
        // area() and the fakes do not apply to it.
        ui::SendingWindow* sw = practice->window();
        QVERIFY(sw && sw->isVisible());
        auto* input = sw->findChild<QComboBox*>(u"manipEntree"_qs);
        input->setCurrentIndex(input->findData(u"souris"_qs));
        Q_EMIT input->activated(input->currentIndex());
        // The choice is stored for the current user as soon as it is made, before any attempt.
        QCOMPARE(t->store->get(t->w->state.currentUser, u"cleentree"_qs), u"souris"_qs);
        sw->setTarget(u"k"_qs);
        auto* keys = sw->findChild<ui::KeyArea*>(u"manipZone"_qs);
        keyCodes({u"-.-"_qs}, [&] { QTest::mousePress(keys, Qt::LeftButton); },
                 [&] { QTest::mouseRelease(keys, Qt::LeftButton); });
        QTest::qWait(1700); // the decoder learns the speed from a pause
        sw->finishAttempt();
        QVERIFY2(sw->lastMessage().contains(u"gardé dans l'historique : 0 erreur"_qs), qPrintable(sw->lastMessage()));
        // A second store opened on the same path, so the attempt is read back from the file and
        // not from the window's memory.
        HistoryStore history(HistoryStore::historyPath(t->paths.AppFolder));
        QVERIFY(history.open().isEmpty());
        const QList<Attempt> attempts = history.attempts(t->w->state.currentUser);
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(attempts[0].kind, QString::fromLatin1(kSendingKind));
        // A loose bound: 80 ms a dot is 15 words per minute, but real waits can stretch and lower
        // the measured speed.
        QVERIFY(attempts[0].speed > 5);
        sw->close();
    }
};

QTEST_MAIN(TestSendingWindow)
#include "tst_sendingwindow.moc"
