/*
 * Runs the Playback controller inside a real MainPF whose wave devices, serial port and dialogs
 * are fakes, in a temporary folder. The tests act through the window's controls or call the
 * controller directly, then look at the commands the fake devices logged, the port, the messages
 * and the sound file. Sounds are judged by length: the data takes 8 bytes per millisecond, so the
 * 97 ms dot of the default settings is 776 bytes, and the other lengths are built from it. init
 * and cleanup run around every test and every data row, so each starts with default settings and
 * no sound file.
 */
#include "engine/codetable.h"
#include "ui/engine/settingsform.h"
#include "ui/engine/playback.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "ui/common/transportbar.h"
#include "exercises/randomsource.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "support/fakedialogs.h"
#include "support/window.h"
#include "support/fakes.h"
#include "engine/tst_morsefixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void transportWiring();
    void textChangeMakesSoundStale();
    void clickStopsInterference();
    void prepareBuildsTheSound();
    void selectionIsTheSource();
    void nothingToSoundIsSaid();
    void mouseUp_data();
    void mouseUp();
    void parameterTest();
    void currentWordDoubleClick();
    void storedChecks();
    void timeDisplay();
    void timingInputs_data();
    void timingInputs();
    void referenceWordWrittenBack();
    void dashCoefficientWaits();
    void refusedTimingKeepsThePrevious();
    void portNumber_data();
    void portNumber();

private:
    // The cast is unchecked. It holds because the makeDevice function given to the window in init
    // creates nothing but FakeDevice objects.
    FakeDevice* dev(WaveDevice* d) const { return static_cast<FakeDevice*>(d); }
    FakeDevice* player() const { return dev(w->playerDevice); }
    qint64 soundDataLength() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> settingsStore;
    FakeDialogs dialogs;
    FakePort port;
    RandomSource random;
    // The correction replay the end of the exercise starts, counted.
    struct CountedCorrection : CorrectionActions
    {
        void startCorrection() override { ++started; }
        int started = 0;
    } correction;
    std::unique_ptr<MainPF> w;
    Playback* p = nullptr;
};

// Builds the window from the outside in: the folder and the store, the services that point to
// them, the window, its settings form, and last the controller. The fakes are members that are
// reset rather than replaced, so the addresses given to the window stay good.
void TestPlayback::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QDir(dir->path()).mkpath("tmp");
    settingsStore = std::make_unique<SettingsStore>(dir->filePath("settings.ini"));
    dialogs.messages.clear();
    port = FakePort();

    MainServices services;
    services.paths = ProgramPaths::forFolder(dir->path());
    services.store = settingsStore.get();
    services.dialogs = &dialogs;
    services.random = &random;
    services.portcom = &port;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new FakeDevice(parent); };
    w = std::make_unique<MainPF>(services);
    ui::SettingsForm::addTo(*w);
    w->state.currentUser = "élève";
    w->codeTable = std::make_unique<CodeTable>(internationalRows());
    w->playerDevice->setFileName(w->paths.SoundFile);
    correction = {};
    w->actions.correction = &correction;
    p = new Playback(*w);
    w->actions.sound = p;
    // The settings of a first start, loaded into the bound window.
    for (const char* key : {"vitesse", "mot", "frequence", "volume", "ct", "cs", "cl", "cm", "grmin",
                            "grmax", "deb", "fin", "sup", "ncom"})
        w->showSetting(key, settings::defaultFor(QString::fromLatin1(key)));
    p->calcConfig();
    w->show();
    w->activateWindow();
    // Several tests rely on a box losing the focus, and focus only moves between widgets of an
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TestPlayback::cleanup()
{
    // The window goes first, while the store, the port, the dialogs and the folder it points to
    // still exist. The next init replaces the store and the folder, which would leave a living
    // window with dead pointers.
    w.reset();
}

// A plain WAV header takes 44 bytes, and the rest is sound. The -1 for a missing file keeps "never
// built" apart from "built but empty".
qint64 TestPlayback::soundDataLength() const
{
    QFile f(w->paths.SoundFile);
    return f.exists() ? f.size() - 44 : -1;
}

// The window's controls reach the controller: the play and stop buttons, the
// options read at the end, the port box and the keying box.
void TestPlayback::transportWiring()
{
    w->Fcorrection->setChecked(true);
    w->motenboucle->setChecked(true);
    controlOf<QCheckBox>(*w, "Activecom")->setChecked(true);
    controlOf<QCheckBox>(*w, "Q1")->setChecked(true);
    // The fake has no sound of its own, so the test sets a length and later moves the position to
    // it to act out the end of the file.
    player()->setLength(1000);
    player()->open();
    w->PLAYER->playButton()->click();
    QVERIFY(!w->state.playerIdle);
    QVERIFY(port.isOpen());
    // Play also starts the ticked interference, from its beginning.
    QCOMPARE(dev(w->qrm1)->commands, (QStringList{"rewind", "play"}));
    // Position and length are both 1000 when the status is raised, which the controller takes as
    // the end: it becomes idle, closes the port and starts the correction once.
    player()->setPosition(1000);
    player()->raiseStatus();
    QVERIFY(w->state.playerIdle);
    QVERIFY(!port.isOpen());
    QCOMPARE(correction.started, 1);

    // From here the port refuses to open. Each of the three attempts adds exactly one message: the
    // first, one after the port number changes, and one after the keying box is unticked and
    // ticked again.
    port.fails = true;
    w->PLAYER->playButton()->click();
    QCOMPARE(dialogs.messages.size(), 1);
    controlOf<QComboBox>(*w, "NCOM")->setEditText("2");
    QCOMPARE(port.port(), QString("2"));
    w->PLAYER->playButton()->click();
    QCOMPARE(dialogs.messages.size(), 2);
    controlOf<QCheckBox>(*w, "Activecom")->setChecked(false);
    controlOf<QCheckBox>(*w, "Activecom")->setChecked(true);
    w->PLAYER->playButton()->click();
    QCOMPARE(dialogs.messages.size(), 3);

    w->PLAYER->stopButton()->click();
    // Stop also unticks the loop box, so the word does not start again.
    QVERIFY(!w->motenboucle->isChecked());
}

void TestPlayback::textChangeMakesSoundStale()
{
    controlOf<QCheckBox>(*w, "Activecom")->setChecked(true);
    w->EXO->setText("abc");
    p->prepareSound();
    QVERIFY(MainPF::isShown(w->PLAYER));
    QVERIFY(!MainPF::isShown(w->prepareButton));
    // A length is given before playing, so that the text changes in the middle of a sound and not
    // at its end.
    player()->setLength(3000);
    w->PLAYER->playButton()->click();
    QVERIFY(port.isOpen());

    // A new exercise while this one plays.
    w->EXO->setText("def");
    QVERIFY(!player()->isPlaying());
    QCOMPARE(player()->commands.last(), QString("stop"));
    QVERIFY(MainPF::isShown(w->prepareButton));
    QVERIFY(!MainPF::isShown(w->PLAYER));
    // Nothing sounds any more: the transmitter is released.
    QVERIFY(!port.isOpen());
}

void TestPlayback::clickStopsInterference()
{
    Q_EMIT w->EXO->clicked();
    // The whole log is compared: each device gets a single stop, even though none was playing.
    for (WaveDevice* q : {w->qrm1, w->qrm2, w->qrm3})
        QCOMPARE(dev(q)->commands, QStringList{"stop"});
}

void TestPlayback::prepareBuildsTheSound()
{
    w->EXO->setText("  e  ");
    // Earlier commands are dropped so that the first one logged belongs to this preparation.
    player()->commands.clear();
    w->prepareButton->click();
    QCOMPARE(w->EXO->text(), QString("e"));
    // One dot and nothing after it: 97 ms at 8 bytes each.
    QCOMPARE(soundDataLength(), qint64(776));
    QFile copy(w->paths.TextCopyFile);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("e"));
    // Closed while the file is rewritten, then open on it again.
    QCOMPARE(player()->commands.first(), QString("close"));
    QCOMPARE(player()->commands.last(), QString("open"));
    QVERIFY(!MainPF::isShown(w->prepareButton));
    QVERIFY(MainPF::isShown(w->PLAYER));

    // With the signals: VVV, word gap, e, word gap, +.
    w->debfin->setChecked(true); // prepares again, and stores
    // V is three dots, a dash of three dots (2328) and three gaps of one dot inside the letter: 9
    // dots, or 6984 bytes.
    const qint64 v = 3 * 776 + 2328 + 3 * 776;
    // The plus sign is dot, dash, dot, dash, dot with four gaps between them: 13 dots, or 10088
    // bytes.
    const qint64 plus = 776 + 2328 + 776 + 2328 + 776 + 4 * 776;
    // Letter gaps last 3 dots (2328) and word gaps 9 (6984). In dots this is 27 + 6 + 9 + 1 + 9 +
    // 13 = 65, and 65 x 776 = 50440 bytes.
    QCOMPARE(soundDataLength(), 3 * v + 2 * 2328 + 6984 + 776 + 6984 + plus);
}

// A text without one character that has a code made minutes of silence
// without a word: it is said, and the previous sound stays.
void TestPlayback::nothingToSoundIsSaid()
{
    // Without the signals, "e" alone gives the 776 bytes that are compared before and after the
    // refused text.
    w->debfin->setChecked(false);
    w->EXO->setText("e");
    w->prepareButton->click();
    QCOMPARE(soundDataLength(), qint64(776));
    dialogs.messages.clear();
    w->EXO->setText("### ¤¤ ###");
    w->prepareButton->click();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.first().contains("aucun caractère qui puisse être joué"),
             qPrintable(dialogs.messages.first()));
    QCOMPARE(soundDataLength(), qint64(776));
}

void TestPlayback::selectionIsTheSource()
{
    w->EXO->setText("  abcd");
    // Positions count the two leading blanks. Once they are trimmed, the selection has to move
    // from 3 to 1 to stay on "bc".
    w->EXO->setSelection(3, 2); // "bc"
    p->buildSound();
    QCOMPARE(w->EXO->text(), QString("abcd"));
    QCOMPARE(w->EXO->selStart(), 1);
    QCOMPARE(w->EXO->selLength(), 2);
    // b (-...), letter gap, c (-.-.)
    const qint64 b = 2328 + 776 + 776 + 776 + 776 + 776 + 776;
    const qint64 c = 2328 + 776 + 776 + 776 + 2328 + 776 + 776;
    // In dots: 9 for b, 3 for the letter gap and 11 for c, so 23 x 776 = 17848 bytes.
    QCOMPARE(soundDataLength(), b + 2328 + c);
}

void TestPlayback::mouseUp_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("built");
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
}

void TestPlayback::mouseUp()
{
    QFETCH(int, button);
    QFETCH(bool, built);
    w->EXO->setText("e");
    Q_EMIT w->EXO->mouseReleased(Qt::MouseButton(button));
    // The folder starts without a sound file, so a length of 0 or more means that this release of
    // the button built one.
    QCOMPARE(soundDataLength() >= 0, built);
    QCOMPARE(MainPF::isShown(w->PLAYER), built);
    QCOMPARE(MainPF::isShown(w->prepareButton), !built);
}

void TestPlayback::parameterTest()
{
    w->showSetting("mot", "e");
    w->showSetting("vitesse", "20");
    w->EXO->setText("long exercise text");
    controlOf<QPushButton>(*w, "Command6")->click();
    // The reference word takes the place of the exercise text and is selected whole, then built
    // and played.
    QCOMPARE(w->EXO->text(), QString("e"));
    QCOMPARE(w->EXO->selLength(), 1);
    QCOMPARE(player()->commands.last(), QString("play"));
    QVERIFY(MainPF::isShown(controlOf<QPushButton>(*w, "Command6")));
    // 20 words per minute of "e": dot floor(60000 / (20 + 19 * 9)) = 314 ms.
    QCOMPARE(p->timing().dot, 314.0);
    // The new dot is in force for the build: 314 ms at 8 bytes each make 2512 bytes.
    QCOMPARE(soundDataLength(), qint64(314 * 8));
}

void TestPlayback::currentWordDoubleClick()
{
    w->currentWord->setText("ee");
    QTest::mouseDClick(w->currentWord, Qt::LeftButton);
    QCOMPARE(w->EXO->text(), QString("ee"));
    // Two dots with a letter gap of three dots between them: 5 x 776 = 3880 bytes.
    QCOMPARE(soundDataLength(), qint64(776 + 2328 + 776));
    QCOMPARE(player()->commands.last(), QString("play"));
    QVERIFY(MainPF::isShown(w->PLAYER));
}

void TestPlayback::storedChecks()
{
    controlOf<QCheckBox>(*w, "Q2")->setChecked(true);
    w->debfin->setChecked(true);
    QCOMPARE(w->store.get(w->state.currentUser, "qrm20"), QString("1"));
    QCOMPARE(w->store.get(w->state.currentUser, "debfin"), QString("1"));
    controlOf<QCheckBox>(*w, "Q2")->setChecked(false);
    QCOMPARE(w->store.get(w->state.currentUser, "qrm20"), QString("0"));
    // Q1 was never touched, so its key still reads 0: ticking Q2 wrote under its own key only.
    QCOMPARE(w->store.get(w->state.currentUser, "qrm10"), QString("0"));
}

void TestPlayback::timeDisplay()
{
    player()->setLength(42000);
    player()->open();
    // The display is read after a status is raised. It shows the position, then the length, each
    // as minutes, seconds and milliseconds, so 23456 becomes 0'23''456.
    player()->raiseStatus();
    QCOMPARE(w->TRB->text(), QString("0'00''000 - 0'42''000"));
    player()->setPosition(23456);
    player()->raiseStatus();
    QCOMPARE(w->TRB->text(), QString("0'23''456 - 0'42''000"));
}

void TestPlayback::timingInputs_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("keyed"); // typed key by key, or set by the program
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("whileTyping"); // empty: not typed
    QTest::addColumn<QString>("kept");        // once the box is left
    QTest::addColumn<QString>("em");          // EM afterwards
    QTest::addColumn<QString>("el");
    // In these rows the EM value is the speed less one and the EL value four times the speed: 3
    // gives 2 and 12, 20 gives 19 and 80. The rows that leave the speed alone keep 11 and 48.
    QTest::newRow("speed 2 set") << "VITESSE" << false << "2"
                                 << ""
                                 << "3"
                                 << "2"
                                 << "12";
    // A typed 2 is below the minimum of 3 but may be the start of 20, so it stays until the box is
    // left. Set by the program, as in the row above, it is raised at once.
    QTest::newRow("speed 2 typed") << "VITESSE" << true << "2"
                                   << "2"
                                   << "3"
                                   << "2"
                                   << "12";
    QTest::newRow("speed 20 typed") << "VITESSE" << true << "20"
                                    << "20"
                                    << "20"
                                    << "19"
                                    << "80";
    // A 0 cannot begin a valid speed, so it is replaced while typing.
    QTest::newRow("speed 0 typed") << "VITESSE" << true << "0"
                                   << "3"
                                   << "3"
                                   << "2"
                                   << "12";
    // A value above the maximum is cut back at the key that passes it, without waiting for the box
    // to be left.
    QTest::newRow("frequency 9000") << "FRE" << true << "9000"
                                    << "8000"
                                    << "8000"
                                    << "11"
                                    << "48";
    QTest::newRow("frequency 0") << "FRE" << true << "0"
                                 << "1"
                                 << "1"
                                 << "11"
                                 << "48";
    QTest::newRow("volume 200") << "VOL" << true << "200"
                                << "127"
                                << "127"
                                << "11"
                                << "48";
    QTest::newRow("volume 0") << "VOL" << true << "0"
                              << "1"
                              << "1"
                              << "11"
                              << "48";
    QTest::newRow("volume 0 set") << "VOL" << false << "0"
                                  << ""
                                  << "1"
                                  << "11"
                                  << "48";
}

void TestPlayback::timingInputs()
{
    QFETCH(QString, control);
    QFETCH(bool, keyed);
    QFETCH(QString, text);
    QFETCH(QString, whileTyping);
    QFETCH(QString, kept);
    QFETCH(QString, em);
    QFETCH(QString, el);
    auto* box = w->findChild<QComboBox*>(control);
    QVERIFY(box);
    if (keyed) {
        box->setFocus();
        // Selecting all first makes the keys replace the default value instead of adding to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QCOMPARE(box->currentText(), whileTyping);
        // Moving the focus away is what applies the final rule to a typed value. The program's own
        // setEditText below needs no such step.
        controlOf<QLineEdit>(*w, "CT")->setFocus();
    } else {
        box->setEditText(text);
    }
    QCOMPARE(box->currentText(), kept);
    QCOMPARE(controlOf<QLineEdit>(*w, "EM")->text(), em);
    QCOMPARE(controlOf<QLineEdit>(*w, "EL")->text(), el);
}

void TestPlayback::referenceWordWrittenBack()
{
    QCOMPARE(controlOf<QLineEdit>(*w, "MS")->text(), QString("Soit 97 Millièmes de secondes pour un point (arrondie à "
                                    "l'unité inférieure)"));
    // The box takes the focus first, because the word is trimmed and used when the box loses it.
    controlOf<QComboBox>(*w, "MOT")->setFocus();
    controlOf<QComboBox>(*w, "MOT")->setEditText("  CODEX ");
    controlOf<QLineEdit>(*w, "CS")->setFocus(); // MOT loses the focus
    QCOMPARE(controlOf<QComboBox>(*w, "MOT")->currentText(), QString("CODEX"));
    QCOMPARE(controlOf<QLineEdit>(*w, "TT")->text(), QString("735"));
    // 60000 / 735 is 81.6, rounded down to 81. The 735 dots fit 12 words of CODEX at 53 dots each
    // and 11 word gaps of 9.
    QCOMPARE(p->timing().dot, 81.0);
}

void TestPlayback::dashCoefficientWaits()
{
    controlOf<QLineEdit>(*w, "CT")->setText("4");
    // Changing the text of CT alone recomputes nothing: 144 is still 3 x 48, and the dash is still
    // 3 x 97 = 291 ms.
    QCOMPARE(controlOf<QLineEdit>(*w, "VT")->text(), QString("144"));
    QCOMPARE(p->timing().dash, 291.0);
    controlOf<QLineEdit>(*w, "CL")->setFocus();
    controlOf<QLineEdit>(*w, "CM")->setFocus(); // CL loses the focus
    QCOMPARE(controlOf<QLineEdit>(*w, "VT")->text(), QString("192"));
    // Now 4 x 48 = 192 is shown. The dash is compared with the current dot, not with 4 x 97, since
    // the same calculation can change the dot too.
    QCOMPARE(p->timing().dash, 4 * p->timing().dot);
}

void TestPlayback::refusedTimingKeepsThePrevious()
{
    // A copy is taken, so the comparison below does not follow a later change of the timing.
    const MorseTiming before = p->timing();
    w->showSetting("mot", "");
    w->showSetting("cm", "0");
    p->calcConfig();
    QVERIFY(controlOf<QLineEdit>(*w, "MS")->text().startsWith("Configuration refusée"));
    QCOMPARE(p->timing().dot, before.dot);
    // The sound is still built with the timing in force.
    w->EXO->setText("e");
    p->buildSound();
    // 776 bytes again means that the 97 ms dot from before the refusal was used.
    QCOMPARE(soundDataLength(), qint64(776));
}

void TestPlayback::portNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("port");
    // 0 is raised to 1 and 12 becomes 9, yet 10 is kept, so the rule is not a plain cut at 9. Text
    // that is a device path passes unchanged.
    QTest::newRow("0") << "0"
                       << "1"
                       << "1";
    QTest::newRow("12") << "12"
                        << "9"
                        << "9";
    QTest::newRow("10") << "10"
                        << "10"
                        << "10";
    QTest::newRow("device path") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0";
}

void TestPlayback::portNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, port);
    controlOf<QComboBox>(*w, "NCOM")->setEditText(typed);
    QCOMPARE(controlOf<QComboBox>(*w, "NCOM")->currentText(), kept);
    // The fetched column hides the member of the same name, so the fake port is reached through
    // this.
    QCOMPARE(this->port.port(), port);
}

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
