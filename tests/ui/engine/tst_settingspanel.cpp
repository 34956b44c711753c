/*
 * Runs the settings panel inside a full window and checks that its controls, the store, the menus
 * and the rendered sound agree on every setting tested. A test builds a TestWindow, may save
 * values in its store first, and calls load(), which brings stored or default values into the
 * controls. It then finds controls by name, edits or clicks them, and reads the result back from
 * the controls, the store or the window state. Order matters: a stored value has to be saved
 * before load() to be shown, and an edit reaches the store only through an action that writes it.
 */
#include "ui/engine/settingspanel.h"
#include "ui/common/exercisetextbox.h"
#include "shell/appstate.h"
#include "app/rendercli.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "support/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Holds no data members, so nothing passes from one test to the next through the class. Qt Test
// runs the private slots in order of declaration and calls changeOfUser once per row of
// changeOfUser_data.
class TestSettingsPanel : public QObject
{
    Q_OBJECT
    static QByteArray rendered(const QTemporaryDir& dir, const QStringList& option)
    {
        // Runs the render command in this process and returns the bytes of the WAV. A non-zero
        // result or an unreadable file gives an empty array, which the caller reads as a refusal.
        const QString out = dir.filePath("range.wav");
        // Every call writes to the same path. Without the removal, a run that wrote nothing could
        // hand back the sound of the previous one.
        QFile::remove(out);
        const QStringList args = QStringList{"tavelin", "--render", out, "--text", "e", "--appdir",
                                             QStringLiteral(TAVELIN_APPDIR)} +
                                 option;
        if (renderCommand(args) != 0)
            return {};
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Each bounded row of the settings table: a value at its limits is taken
    // as it is, one beyond them is clamped to the same text by the table, by
    // its control and by --render (or refused by the table, the control and
    // --render alike).
    void rangesAgreeEverywhere()
    {
        // One temporary folder serves as XDG configuration directory and as the place for
        // range.wav. The variable is set before the window is built, so a lookup there meets an
        // empty folder.
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        TestWindow t;
        QVERIFY(t.load());
        for (const settings::Field& f : settings::fields()) {
            // A free field has no limits, so there is nothing to compare.
            if (f.bound == settings::Bound::Free)
                continue;
            QStringList values;
            // Takes each limit and the number one step beyond it: a range of 2 to 12 gives 1, 2,
            // 12 and 13. Where a side has no limit, infinity plus or minus 1 is still infinity, so
            // both values of that side drop out.
            for (double v : {f.low - 1, f.low, f.high, f.high + 1})
                if (std::isfinite(v))
                    values << numberText(v);
            for (const QString& value : values) {
                const QByteArray row = QByteArray(f.key) + " = " + value.toUtf8();
                const double v = readNumber(value);
                // Judged from the text read back, since the text is what the table, the control
                // and the command line are given.
                const bool inside = v >= f.low && v <= f.high;
                const std::optional<QString> clamped = settings::clamped(f, value);
                const QString refused = settings::refusal(f, value);
                // The two kinds signal "in range" differently: clamped() returns no value,
                // refusal() returns an empty text.
                QVERIFY2(inside == (f.bound == settings::Bound::Clamp ? !clamped : refused.isEmpty()),
                         row.constData());
                // The text expected from every route for a clamped field: the corrected one, or
                // the value itself when it needed no correction. It stays empty for other fields,
                // which have no replacement value.
                const QString taken = f.bound == settings::Bound::Clamp
                                          ? clamped.value_or(value)
                                          : QString();
                if (f.bound == settings::Bound::Clamp && !inside)
                    QVERIFY2(readNumber(taken) >= f.low && readNumber(taken) <= f.high,
                             row.constData());

                if (f.control && f.bound == settings::Bound::Clamp) {
                    t.w->showSetting(f.key, value);
                    QVERIFY2(t.w->shownSettings().text(f.key) == taken, row.constData());
                } else if (f.control) {
                    // A refused option is checked when its box is left; a list
                    // that takes no typing holds no value beyond its range.
                    QObject* control = t.w->control(f.control);
                    QVERIFY2(control, f.control);
                    // The control may be a plain line edit or a combo box. lineEdit() is null for
                    // a combo box that takes no typing, so box stays null and the typing check is
                    // skipped.
                    auto* box = qobject_cast<QLineEdit*>(control);
                    if (auto* list = qobject_cast<QComboBox*>(control))
                        box = list->lineEdit();
                    QVERIFY2(box || qobject_cast<QComboBox*>(control), f.control);
                    if (box) {
                        const QString before = box->text();
                        auto type = [box](const QString& text) {
                            // Selecting everything makes the typed keys replace the old text.
                            // Return then ends the edit, and that is the moment a refused value
                            // gives way to the former one.
                            box->selectAll();
                            QTest::keyClicks(box, text);
                            QTest::keyClick(box, Qt::Key_Return);
                        };
                        type(value);
                        QVERIFY2(box->text() == (inside ? value : before), row.constData());
                        type(before);
                    }
                }

                if (f.option) {
                    const QStringList option{QStringLiteral("--") + f.key, value};
                    const QByteArray sound = rendered(config, option);
                    // A refused value must stop the render altogether; any other must produce
                    // sound.
                    if (f.bound == settings::Bound::Refuse && !inside) {
                        QVERIFY2(sound.isEmpty(), row.constData());
                    } else {
                        QVERIFY2(!sound.isEmpty(), row.constData());
                        // Compares whole files: with a top limit of 12, passing 13 must give the
                        // same bytes as passing 12. The first sound is already in memory, so the
                        // second render may replace the file.
                        if (!inside)
                            QVERIFY2(sound == rendered(config, {option[0], taken}), row.constData());
                    }
                }
            }
        }
    }

    void userWithoutSectionReadsEveryDefault()
    {
        // Nothing is saved before load(), so every value expected below has to come from the
        // defaults.
        TestWindow t;
        QVERIFY(t.load());
        MainPF& w = *t.w;
        const std::pair<const char*, QString> expected[] = {
            {"vitesse", "12"}, {"mot", "PARIS"},  {"frequence", "700"}, {"volume", "127"},
            {"ct", "3"},       {"cs", "1"},       {"cl", "3"},          {"cm", "9"},
            {"deb", "VVV"},    {"fin", "+"},      {"sup", "1"},         {"nbgroup", "36"},
            {"ncom", "1"},     {"delaimot", "1000"}, {"cdelai", "1"},   {"grmin", "5"},
            {"grmax", "5"},
        };
        const Settings shown = w.shownSettings();
        for (const auto& [key, value] : expected)
            QVERIFY2(shown.text(key) == value, key);
        QVERIFY(w.Fcorrection->isChecked());
        QVERIFY(w.debfin->isChecked());
        for (QCheckBox* off : {controlOf<QCheckBox>(w, "Q1"), controlOf<QCheckBox>(w, "Q2"), controlOf<QCheckBox>(w, "Q3"), controlOf<QCheckBox>(w, "Activecom"), w.cacheCheck})
            QVERIFY(!off->isChecked());
        QCOMPARE(t.w->state.currentTable, QString("mot"));
        // The default port must have reached the port object as well as the settings shown.
        QCOMPARE(t.port.port(), QString("1"));
    }

    void storeCommandWritesTheSeventeenFieldsOnly()
    {
        TestWindow t;
        QVERIFY(t.load());
        controlOf<QComboBox>(*t.w, "VITESSE")->setEditText("20");
        controlOf<QLineEdit>(*t.w, "CT")->setText("4");
        controlOf<QCheckBox>(*t.w, "Activecom")->setChecked(true);
        controlOf<QPushButton>(*t.w, "Command4")->click();
        // Only vitesse, ct and activecom were edited. The other four still hold their defaults, so
        // the command must write what is shown and not just what changed.
        const std::pair<QString, QString> stored[] = {
            {"vitesse", "20"}, {"ct", "4"}, {"activecom", "1"}, {"grmin", "5"},
            {"cdelai", "1"},   {"ncom", "1"}, {"deb", "VVV"}};
        for (const auto& [key, value] : stored)
            QCOMPARE(t.store->get("défaut", key, "absent"), value);
        // "absent" is the fallback get() returns for a missing key, so getting it back shows that
        // qrm10 was not written.
        QCOMPARE(t.store->get("défaut", "qrm10", "absent"), QString("absent"));
    }

    void storedValuesAreBackAtTheNextStart()
    {
        TestWindow t;
        t.store->save("défaut", "vitesse", "25");
        // The store command leaves this key out, yet a value already in the store is still read at
        // load and ticks Q1.
        t.store->save("défaut", "qrm10", "1");
        t.store->save("défaut", "debfin", "0");
        t.store->save("défaut", "volume", "200");
        QVERIFY(t.load());
        QCOMPARE(controlOf<QComboBox>(*t.w, "VITESSE")->currentText(), QString("25"));
        QVERIFY(controlOf<QCheckBox>(*t.w, "Q1")->isChecked());
        QVERIFY(!t.w->debfin->isChecked());
        QCOMPARE(controlOf<QComboBox>(*t.w, "VOL")->currentText(), QString("127")); // clamped as typed
    }

    void examPresetLeavesTheStoreAlone()
    {
        TestWindow t;
        QVERIFY(t.load());
        // Moves three controls away from their defaults, so that the preset has something visible
        // to put back.
        controlOf<QComboBox>(*t.w, "VITESSE")->setEditText("20");
        controlOf<QLineEdit>(*t.w, "CT")->setText("4");
        controlOf<QComboBox>(*t.w, "SUP")->setEditText("2");
        controlOf<QPushButton>(*t.w, "Command3")->click();
        QCOMPARE(controlOf<QComboBox>(*t.w, "VITESSE")->currentText(), QString("12"));
        QCOMPARE(controlOf<QLineEdit>(*t.w, "CT")->text(), QString("3"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->currentText(), QString("1"));
        // Still missing from the store: neither the edit to 20 nor the preset's return to 12 was
        // saved.
        QCOMPARE(t.store->get("défaut", "vitesse", "absent"), QString("absent"));
        // The second preset differs from the first in SUP, 3 instead of 1, and keeps the speed at
        // 12.
        controlOf<QPushButton>(*t.w, "Command5")->click();
        QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->currentText(), QString("3"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "VITESSE")->currentText(), QString("12"));
    }

    void panelHidesTheMenusAndValidateBringsThemBack()
    {
        TestWindow t;
        QVERIFY(t.load());
        QVERIFY(t.w->Fcorrection->isChecked());
        t.w->reglager->trigger();
        QVERIFY(MainPF::isShown(t.w->settingsFrame));
        QVERIFY(!MainPF::isShown(t.w->exercisePanel));
        for (QMenu* m : t.w->topMenus())
            QVERIFY(!m->menuAction()->isVisible());
        // Opening the panel also switches the correction off and stores that at once. It was
        // ticked before, and it is still off after the panel has been closed.
        QCOMPARE(t.store->get("défaut", "fcorrection"), QString("0"));
        controlOf<QPushButton>(*t.w, "Command2")->click();
        QVERIFY(!MainPF::isShown(t.w->settingsFrame));
        for (QMenu* m : t.w->topMenus())
            QVERIFY(m->menuAction()->isVisible());
        QVERIFY(!t.w->Fcorrection->isChecked());
    }

    // The menu bar is empty while the panel shows: no menu shortcut acts.
    void menuShortcutsAreOffWhileThePanelShows()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->activateWindow();
        // Shortcuts and keyboard focus need an active window, so the test waits for it before
        // sending keys.
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.w->reglager->trigger();
        controlOf<QLineEdit>(*t.w, "CT")->setFocus();
        const QString before = t.w->EXO->text();
        QTest::keyClick(controlOf<QLineEdit>(*t.w, "CT"), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(t.w->EXO->text(), before);
        // The boxes keep their own editing keys there.
        QTest::keyClick(controlOf<QLineEdit>(*t.w, "CT"), Qt::Key_A, Qt::ControlModifier);
        // "3" is the whole default text of CT, so Ctrl+A has selected everything in the box.
        QCOMPARE(controlOf<QLineEdit>(*t.w, "CT")->selectedText(), QString("3"));
        controlOf<QPushButton>(*t.w, "Command2")->click();
        // The same shortcut now changes the exercise text. This shows that it was the open panel
        // that held it back earlier, and not a key without effect.
        QTest::keyClick(t.w->EXO, Qt::Key_J, Qt::ControlModifier);
        QVERIFY(t.w->EXO->text() != before);
    }

    // A number typed key by key stays the number typed: the lists do not
    // complete it to a longer entry, and 1 on the way to 12 is not raised.
    void typedNumbersStayAsTyped()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.w->reglager->trigger();
        for (QComboBox* box : {controlOf<QComboBox>(*t.w, "VITESSE"), controlOf<QComboBox>(*t.w, "FRE")}) {
            box->lineEdit()->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), "20");
            QCOMPARE(box->currentText(), QString("20"));
        }
        // Typing 12 passes through 1, which is below the lowest speed of 3. Raised at once, the 1
        // would become 3 and the next key would make 32.
        controlOf<QComboBox>(*t.w, "VITESSE")->lineEdit()->setFocus();
        controlOf<QComboBox>(*t.w, "VITESSE")->lineEdit()->selectAll();
        QTest::keyClicks(controlOf<QComboBox>(*t.w, "VITESSE")->lineEdit(), "12");
        QCOMPARE(controlOf<QComboBox>(*t.w, "VITESSE")->currentText(), QString("12"));
    }

    // "Mini" and "Maxi" keep to their lists' 2..12 from the store, the keyboard
    // and the list: a length of 500 000 froze the window at the next groups.
    void groupLengthsKeepToTheirLists()
    {
        TestWindow t;
        // Both stored lengths lie outside the range, one on each side, and load() must bring them
        // to 2 and 12.
        t.store->save("défaut", "grmin", "0");
        t.store->save("défaut", "grmax", "2000000000");
        QVERIFY(t.load());
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMIN")->currentText(), QString("2"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMAX")->currentText(), QString("12"));
        t.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.w->reglager->trigger();

        QLineEdit* max = controlOf<QComboBox>(*t.w, "GRMAX")->lineEdit();
        max->setFocus();
        max->selectAll();
        // insert() replaces the selection in a single change, so the box meets 500000 whole,
        // without the shorter numbers that typing would pass through.
        max->insert("500000"); // pasted
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMAX")->currentText(), QString("12"));
        // 1 on the way to 10 waits; 13 is lowered at once; left at 1, it is raised.
        max->selectAll();
        QTest::keyClicks(max, "10");
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMAX")->currentText(), QString("10"));
        max->selectAll();
        QTest::keyClicks(max, "13");
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMAX")->currentText(), QString("12"));
        max->selectAll();
        QTest::keyClicks(max, "1");
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMAX")->currentText(), QString("1"));
        // Moving the focus to the other list is what leaves this one, and only then does the 1
        // become 2.
        controlOf<QComboBox>(*t.w, "GRMIN")->lineEdit()->setFocus();
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMAX")->currentText(), QString("2"));
        controlOf<QComboBox>(*t.w, "GRMIN")->lineEdit()->selectAll();
        // Unlike 1, a 0 cannot begin any number from 2 to 12, so it is raised while the box still
        // has the focus.
        QTest::keyClicks(controlOf<QComboBox>(*t.w, "GRMIN")->lineEdit(), "0");
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMIN")->currentText(), QString("2"));

        controlOf<QComboBox>(*t.w, "GRMIN")->setCurrentIndex(controlOf<QComboBox>(*t.w, "GRMIN")->findText("12"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "GRMIN")->currentText(), QString("12"));
        controlOf<QPushButton>(*t.w, "Command4")->click();
        // Mini now stands above Maxi, 12 against 2, and both are stored as they are. Each list is
        // held to its own range, not to the other's value.
        QCOMPARE(t.store->get("défaut", "grmin"), QString("12"));
        QCOMPARE(t.store->get("défaut", "grmax"), QString("2"));
    }

    void validateButtonBlinks()
    {
        TestWindow t;
        QVERIFY(t.load());
        // The ticks are called directly, so the test does not depend on a timer. Two ticks must
        // draw exactly two random numbers.
        const quint64 before = t.random.drawn();
        t.handlers.settingsPanel->blinkTick();
        const QString first = controlOf<QPushButton>(*t.w, "Command2")->text();
        t.handlers.settingsPanel->blinkTick();
        // Comparing sets leaves the starting state open: either text may come first, but the two
        // ticks must show different ones.
        QCOMPARE(QSet<QString>({first, controlOf<QPushButton>(*t.w, "Command2")->text()}), QSet<QString>({"", "Valider"}));
        QCOMPARE(t.random.drawn(), before + 2);
    }

    void changeOfUser_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("speed");
        // The speed tells whose settings are shown: 30 belongs to "défaut", 18 to "Marc", and 12
        // is the default for a name with nothing stored.
        QTest::newRow("new") << std::optional<QString>("Léa") << "Léa" << "12";
        QTest::newRow("existing") << std::optional<QString>("Marc") << "Marc" << "18";
        // No value means the question was cancelled, while the next row answers with an empty
        // text. Both must leave the current user in place.
        QTest::newRow("cancelled") << std::optional<QString>() << "défaut" << "30";
        QTest::newRow("empty") << std::optional<QString>("") << "défaut" << "30";
        // The slash has to stay part of the name and not lead to another user's key. Likewise, the
        // 300 characters of the next row must come through uncut.
        QTest::newRow("slash") << std::optional<QString>("a/vitesse") << "a/vitesse" << "12";
        QTest::newRow("long") << std::optional<QString>(QString(300, 'x')) << QString(300, 'x') << "12";
    }
    void changeOfUser()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, user);
        QFETCH(QString, speed);
        TestWindow t;
        t.store->save("défaut", "vitesse", "30");
        t.store->save("Marc", "vitesse", "18");
        QVERIFY(t.load());
        // The answer is queued before the menu action is triggered, because the action asks for
        // the name while it runs.
        t.dialogs.inputs.enqueue(answer);
        t.w->utilchanger->trigger();
        QCOMPARE(t.w->state.currentUser, user);
        QCOMPARE(controlOf<QComboBox>(*t.w, "VITESSE")->currentText(), speed);
        QCOMPARE(t.w->Putilisateur->title(), "&Utilisateurs (" + user + ")");
        QCOMPARE(t.store->lastUser(), user);
        QVERIFY(t.w->windowTitle().endsWith("Utilisateur=" + user));
        // Changing user must not write the newly shown speed over the one stored for "défaut".
        QCOMPARE(t.store->get("défaut", "vitesse"), QString("30"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output is included after it; without
// that the test slots could not be found and run.
QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
