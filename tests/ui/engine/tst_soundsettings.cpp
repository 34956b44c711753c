/*
 * Types into the sound options of a loaded window and checks what the boxes, the settings store,
 * the message line MS and the fake devices hold afterwards. Each test function builds its own
 * TestWindow, so no setting carries over from one row to the next. Stored values are saved before
 * load(), which fills the boxes from them. The speed tests follow the link between VITESSE, SUP,
 * CM and VEFFECTIVE in both directions, and the last test presses play and adds up the volumes
 * given to the devices.
 */
#include "engine/mixlevels.h"
#include "ui/engine/soundsettings.h"
#include "ui/common/transportbar.h"
#include "engine/settings.h"
#include "support/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// The sound options of the settings panel, the effective speed, and the
// volumes the play sets so that the exercise and the interference never clip.
class TestSoundSettings : public QObject
{
    Q_OBJECT

    // Types text into box as the learner does, then leaves it with Return.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        // keyClicks() with an empty text sends no key at all, so emptying the box takes an
        // explicit Delete on the selection.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Gives null when the control is not a QLineEdit. The Latin-1 copy of the name lives until the
    // end of the statement, long enough for control() to read it.
    static QLineEdit* box(MainPF& w, const QString& name)
    {
        return qobject_cast<QLineEdit*>(w.control(name.toLatin1().constData()));
    }

private Q_SLOTS:
    void typedOptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: accepted and stored
        QTest::newRow("edge -1") << "FLANCS" << "flancs" << "-1" << "Flancs : « -1 »";
        QTest::newRow("edge 11") << "FLANCS" << "flancs" << "11" << "Flancs : « 11 »";
        QTest::newRow("edge abc") << "FLANCS" << "flancs" << "abc" << "Flancs : « abc »";
        // The decimal comma is accepted, and the text is stored as typed, not rewritten with a
        // point.
        QTest::newRow("edge 4,5") << "FLANCS" << "flancs" << "4,5" << "";
        QTest::newRow("level 300 %") << "NIVEAU2" << "niveauqrm2" << "300"
                                     << "Niveau des parasites : « 300 »";
        QTest::newRow("level 40 %") << "NIVEAU3" << "niveauqrm3" << "40" << "";
        QTest::newRow("noise -100 dB") << "BRUIT" << "bruit" << "-100" << "Bruit : « -100 »";
        QTest::newRow("noise 10 dB") << "BRUIT" << "bruit" << "10" << "";
    }
    void typedOptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestWindow t;
        // These values differ from the ones typed in the rows, so a refusal that keeps the old
        // value and an acceptance that stores the new one can be told apart.
        t.store->save("défaut", "flancs", "2");
        t.store->save("défaut", "bruit", "20");
        t.store->save("défaut", "niveauqrm2", "80");
        t.store->save("défaut", "niveauqrm3", "90");
        QVERIFY(t.load());
        t.w->show();
        QLineEdit* edit = box(*t.w, control);
        // Read after load(), so it is the stored value as the box shows it, and serves as the
        // expected value wherever a refusal must change nothing.
        const QString before = edit->text();

        type(edit, typed);
        if (refusal.isEmpty()) {
            QCOMPARE(edit->text(), typed);
            QCOMPARE(t.store->get("défaut", key), typed);
        } else {
            // The message must open with the option's label and the refused text; what follows is
            // left free.
            QVERIFY2(controlOf<QLineEdit>(*t.w, "MS")->text().startsWith(refusal), qPrintable(controlOf<QLineEdit>(*t.w, "MS")->text()));
            QCOMPARE(edit->text(), before);
            QCOMPARE(t.store->get("défaut", key), before);
            // A refusal has to leave the box, the store and the settings in use on the same old
            // value.
            QCOMPARE(t.w->shownSettings().text(key.toLatin1().constData()), before);
            // The refusal is also attached to the box itself, so a screen reader can give it
            // there.
            QCOMPARE(edit->accessibleDescription(), controlOf<QLineEdit>(*t.w, "MS")->text());
        }
    }

    void replayOptionIsStoredAtOnce()
    {
        TestWindow t;
        QVERIFY(t.load());
        QVERIFY(!controlOf<QCheckBox>(*t.w, "CORREGLAGES")->isChecked());
        controlOf<QCheckBox>(*t.w, "CORREGLAGES")->setChecked(true);
        // No key, focus change or closing of the window comes between the tick and this check.
        QCOMPARE(t.store->get("défaut", "correctionreglages"), QString("1"));
        TestWindow again;
        // The first half checks writing; this one checks reading, so the value is put in the store
        // before load().
        again.store->save("défaut", "correctionreglages", "1");
        QVERIFY(again.load());
        QVERIFY(controlOf<QCheckBox>(*again.w, "CORREGLAGES")->isChecked());
    }

    void effectiveSpeedBothWays_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("sup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownSup"); // SUP after typing; the same: refused
        QTest::addColumn<bool>("refused");
        // Accepted rows leave shownSup empty because it is compared for refused rows alone; here
        // the test asks that SUP has changed.
        QTest::newRow("12 wpm, slower to 8") << "12" << "1" << "8" << "" << false;
        QTest::newRow("25 wpm at SUP 3, to 15") << "25" << "3" << "15" << "" << false;
        // At 12 wpm, SUP 1 already gives 12, the fastest that can be heard. 20 would need a
        // multiplier below 1, so it is refused and SUP stays at 1.5.
        QTest::newRow("faster than SUP 1 allows") << "12" << "1.5" << "20" << "1.5" << true;
        QTest::newRow("not a speed") << "12" << "1" << "abc" << "1" << true;
        QTest::newRow("typed with a comma") << "12" << "1" << "8,5" << "" << false;
    }
    void effectiveSpeedBothWays()
    {
        QFETCH(QString, speed);
        QFETCH(QString, sup);
        QFETCH(QString, typed);
        QFETCH(QString, shownSup);
        QFETCH(bool, refused);
        TestWindow t;
        QVERIFY(t.load());
        t.w->show();
        controlOf<QComboBox>(*t.w, "VITESSE")->setEditText(speed);
        controlOf<QComboBox>(*t.w, "SUP")->setEditText(sup);
        const QString beforeText = controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->text();
        const double before = QString(beforeText).replace(u',', u'.').toDouble();
        QVERIFY(before > 0);
        // Pins the format of the box: one decimal and a comma, such as 12,0 for 12.
        QCOMPARE(beforeText, QString::number(before, 'f', 1).replace(u'.', u','));

        type(controlOf<QLineEdit>(*t.w, "VEFFECTIVE"), typed);
        if (refused) {
            QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->currentText(), shownSup);
            QCOMPARE(controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->text(), beforeText);
            QVERIFY(controlOf<QLineEdit>(*t.w, "MS")->text().contains(QStringLiteral("vitesse effective"), Qt::CaseInsensitive));
            // Said beside the box too.
            QCOMPARE(controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->accessibleDescription(), controlOf<QLineEdit>(*t.w, "MS")->text());
            // What follows applies to an accepted speed.
            return;
        }
        // The SUP chosen gives the typed speed, within the 0.05 of its decimals.
        QVERIFY(controlOf<QComboBox>(*t.w, "SUP")->currentText() != sup);
        const double heard = controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->text().replace(u',', u'.').toDouble();
        // The extra 0.001 absorbs rounding of the doubles. With one decimal shown, 8,0 passes for
        // a typed 8, while 7,9 is 0.1 away and fails.
        QVERIFY2(qAbs(heard - QString(typed).replace(u',', u'.').toDouble()) <= 0.051, qPrintable(controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->text()));
    }

    // The speed heard is the speed typed at SUP 1, with a decimal comma;
    // above 1 it follows a word-gap coefficient typed and left.
    void effectiveSpeedFollowsTheWordGap_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("sup");
        QTest::addColumn<QString>("cm");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // At SUP 1 the word gap has no effect on the speed: 40,0 before and after CM is typed.
        QTest::newRow("40 wpm, SUP 1") << "40" << "1" << "8" << "40,0" << "40,0";
        QTest::newRow("12 wpm, SUP 1") << "12" << "1" << "7" << "12,0" << "12,0";
        // A shorter gap between words makes the whole a little faster, from 8,6 to 8,7.
        QTest::newRow("12 wpm, SUP 2, CM 9 -> 7") << "12" << "2" << "7" << "8,6" << "8,7";
    }
    void effectiveSpeedFollowsTheWordGap()
    {
        QFETCH(QString, speed);
        QFETCH(QString, sup);
        QFETCH(QString, cm);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TestWindow t;
        QVERIFY(t.load());
        t.w->show();
        t.w->activateWindow();
        // Focus events reach the boxes of an active window; without this wait, leaving CM could go
        // unnoticed and its value would not be taken.
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.w->reglager->trigger();
        controlOf<QComboBox>(*t.w, "VITESSE")->setEditText(speed);
        controlOf<QComboBox>(*t.w, "SUP")->setEditText(sup);
        QCOMPARE(controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->text(), before);
        controlOf<QLineEdit>(*t.w, "CM")->setFocus();
        // Selected first, so that the digits replace the old coefficient and are not added to it.
        controlOf<QLineEdit>(*t.w, "CM")->selectAll();
        QTest::keyClicks(controlOf<QLineEdit>(*t.w, "CM"), cm);
        controlOf<QLineEdit>(*t.w, "CL")->setFocus(); // leaves CM
        // VM is (speed - 1) × CM: 39 × 8 = 312 for the first row, 11 × 7 = 77 for the others.
        QCOMPARE(controlOf<QLineEdit>(*t.w, "VM")->text(), QString::number((speed.toInt() - 1) * cm.toInt()));
        QCOMPARE(controlOf<QLineEdit>(*t.w, "VEFFECTIVE")->text(), after);
    }

    // The multiplier box shows a value of two decimals whole.
    void multiplierBoxWideEnough()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->show();
        t.w->reglager->trigger();
        controlOf<QComboBox>(*t.w, "SUP")->setEditText("3.67");
        const QLineEdit* edit = controlOf<QComboBox>(*t.w, "SUP")->lineEdit();
        // The inner line edit is measured, so the arrow of the combo box does not count as room.
        // The text's width comes from the box's own font, which keeps the check valid on any
        // platform, with 4 pixels to spare.
        QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance("3.67") + 4,
                 qPrintable(QString::number(edit->width())));
    }

    // Every device's volume times its peak, summed, as the sound server adds them.
    void maximumLevelsNeverClip_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("noise");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::newRow("all at 100 %") << "127" << "" << QStringList{"100", "100", "100"}
                                      << QList<bool>{true, true, true};
        // The noise box holds "0", which is not empty, so noise is on. The second interference has
        // a level of 100 but is not ticked and must stay silent.
        QTest::newRow("noise, two ticked") << "127" << "0" << QStringList{"100", "100", "100"}
                                           << QList<bool>{true, false, true};
        // Nothing needs turning down here, so the volumes must be the plain ones: 1.0 for the
        // exercise and 0.5 for the level of 50. The third is ticked at level 0 and must be silent.
        QTest::newRow("quiet exercise fits untouched") << "30" << "" << QStringList{"100", "50", "0"}
                                                       << QList<bool>{true, true, true};
    }
    void maximumLevelsNeverClip()
    {
        QFETCH(QString, volume);
        QFETCH(QString, noise);
        QFETCH(QStringList, levels);
        QFETCH(QList<bool>, ticked);
        TestWindow t;
        QVERIFY(t.load());
        controlOf<QComboBox>(*t.w, "VOL")->setEditText(volume);
        controlOf<QLineEdit>(*t.w, "BRUIT")->setText(noise);
        // Both arrays follow the order of the devices: index 0 is NIVEAU1, Q1 and qrm1.
        QLineEdit* levelBoxes[] = {controlOf<QLineEdit>(*t.w, "NIVEAU1"), controlOf<QLineEdit>(*t.w, "NIVEAU2"), controlOf<QLineEdit>(*t.w, "NIVEAU3")};
        QCheckBox* checks[] = {controlOf<QCheckBox>(*t.w, "Q1"), controlOf<QCheckBox>(*t.w, "Q2"), controlOf<QCheckBox>(*t.w, "Q3")};
        for (int i = 0; i < 3; ++i) {
            levelBoxes[i]->setText(levels[i]);
            checks[i]->setChecked(ticked[i]);
        }
        // The volumes are set when play is pressed, so the options must all be in place by now,
        // and the devices are read straight after.
        Q_EMIT t.w->PLAYER->playPressed();

        // Without noise the exercise peaks at the value of VOL; with noise it is counted as
        // reaching full scale, whatever VOL says.
        const double exercisePeak = noise.isEmpty() ? volume.toDouble() : mix::kFullScale;
        double sum = t.device("PLAYER")->volume * exercisePeak;
        for (int i = 0; i < 3; ++i) {
            const double v = t.device(QStringLiteral("qrm%1").arg(i + 1))->volume;
            QVERIFY(v >= 0 && v <= 1);
            if (!ticked[i] || levels[i] == "0")
                QCOMPARE(v, 0.0);
            // Each interference is counted at its highest peak, as if the peaks of all the sounds
            // fell on the same sample.
            sum += v * mix::kInterferencePeak;
        }
        // The 1e-9 leaves room for rounding in the sum when it lands exactly on full scale.
        QVERIFY2(sum <= mix::kFullScale + 1e-9, qPrintable(QString::number(sum)));
        if (volume == "30") {
            QCOMPARE(t.device("PLAYER")->volume, 1.0);
            QCOMPARE(t.device("qrm2")->volume, 0.5);
        }
    }
};

QTEST_MAIN(TestSoundSettings)
#include "tst_soundsettings.moc"
