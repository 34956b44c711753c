#include "engine/bandconditions.h"
#include "engine/codetable.h"
#include "engine/settings.h"
#include "engine/soundrequest.h"
#include "engine/synthesis.h"
#include "engine/timingowner.h"
#include "support/window.h"
#include "ui/common/exercisetextbox.h"
#include "ui/correction/replaysound.h"
#include "ui/engine/conditionspanel.h"
#include "engine/charactersound.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <set>

// The "Conditions" box of the settings panel, through its keys and boxes: the
// presets, typed values with their rules, the band check, the store, and the
// sound that "Valider" prepares.
class TestConditionsPanel : public QObject
{
    Q_OBJECT

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    template <typename T> static T* named(TestWindow& t, const char* name)
    {
        auto* c = qobject_cast<T*>(t.w->control(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

    // Types text into box, then leaves it with Return.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static void openPanel(TestWindow& t)
    {
        QVERIFY(t.load());
        t.w->show();
        t.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.w->reglager->trigger();
    }

private Q_SLOTS:
    // Alt+P, Down, Alt+Q: "Moyennes" is shown, stored and switched on, and
    // "Valider" prepares its sound; Alt+C then switches the conditions off and
    // the sound is today's again, byte for byte.
    void presetByTheKeyboard()
    {
        TestWindow t;
        openPanel(t);
        named<QPushButton>(t, "Command2")->click();
        const QByteArray today = readAll(t.w->paths.SoundFile);
        QVERIFY(!today.isEmpty());
        t.w->reglager->trigger();

        QTest::keyClick(t.w.get(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), named<QWidget>(t, "CONDPRESET"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(named<QComboBox>(t, "CONDPRESET")->currentText(), QString("Moyennes"));
        QTest::keyClick(t.w.get(), Qt::Key_Q, Qt::AltModifier);
        // A button's mnemonic clicks it a moment later, as it shows the press.
        QTRY_VERIFY(named<QLineEdit>(t, "MS")->text().contains("Moyennes"));

        const engine::BandConditions preset = *engine::conditionPreset("Moyennes");
        QVERIFY(named<QCheckBox>(t, "CONDITIONS")->isChecked());
        for (const auto& [id, text] : engine::conditionTexts(preset))
            QVERIFY2(t.store->get("défaut", settings::field(id).key) == text,
                     settings::field(id).key);

        named<QPushButton>(t, "Command2")->click();
        const QByteArray moyennes = readAll(t.w->paths.SoundFile);
        QVERIFY(moyennes != today);
        // The window's sound is the engine's for that set.
        SoundRequest r = soundRequest(t.w->shownSettings(), t.w->timing->timing(), t.w->EXO->text());
        QCOMPARE(engine::conditionsFromSettings(t.w->shownSettings()).fading.depthDb, 6.0);
        r.soundFile = t.dir.filePath("check.wav");
        QVERIFY(buildSound(r, *t.w->codeTable).ok);
        QCOMPARE(readAll(r.soundFile), moyennes);

        t.w->reglager->trigger();
        QTest::keyClick(t.w.get(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!named<QCheckBox>(t, "CONDITIONS")->isChecked());
        QCOMPARE(t.store->get("défaut", "conditions"), QString("0"));
        named<QPushButton>(t, "Command2")->click();
        QCOMPARE(readAll(t.w->paths.SoundFile), today);
    }

    // A value is checked when its box is left: shown and stored clamped, with
    // a French note on the message line.
    void typedValues_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("note"); // a piece of it; empty: no note
        QTest::newRow("depth 100 dB") << "QSBPROFONDEUR" << "qsbprofondeur" << "100" << "30"
                                      << "hors des limites ; ramené à 30";
        QTest::newRow("depth -5 dB") << "QSBPROFONDEUR" << "qsbprofondeur" << "-5" << "0"
                                     << "ramené à 0";
        QTest::newRow("rate 0 Hz") << "QSBRYTHME" << "qsbrythme" << "0" << "0.1" << "0.1";
        QTest::newRow("rate 1000 Hz") << "QSBRYTHME" << "qsbrythme" << "1000" << "2" << "2";
        QTest::newRow("jitter 200 %") << "MANIPALEA" << "manipalea" << "200" << "50" << "50";
        QTest::newRow("offset on the signal") << "ST1DECALAGE" << "st1decalage" << "0" << "100"
                                              << "100";
        QTest::newRow("a comma") << "QSBPROFONDEUR" << "qsbprofondeur" << "12,5" << "12"
                                 << "écrit avec un point";
        QTest::newRow("a word") << "QRNMINUTE" << "qrnparminute" << "beaucoup" << "0"
                                << "n'est pas un nombre";
        QTest::newRow("a style that is none") << "MANIPSTYLE" << "manipstyle" << "clavier"
                                              << "électronique" << "pas un choix possible";
        QTest::newRow("in range") << "ST2VITESSE" << "st2vitesse" << "35" << "35" << "";
    }
    void typedValues()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, note);
        TestWindow t;
        openPanel(t);
        const QString before = named<QLineEdit>(t, "MS")->text();
        QWidget* box = named<QWidget>(t, control.toLatin1().constData());
        type(box, typed);
        QCOMPARE(t.w->shownSettings().text(key.toLatin1().constData()), kept);
        QCOMPARE(t.store->get("défaut", key), kept);
        if (note.isEmpty())
            QCOMPARE(named<QLineEdit>(t, "MS")->text(), before);
        else
            QVERIFY2(named<QLineEdit>(t, "MS")->text().contains(note), qPrintable(named<QLineEdit>(t, "MS")->text()));
    }

    // A station whose tone would leave the band is said so on the message line.
    void stationOutOfTheBand()
    {
        TestWindow t;
        t.store->save("défaut", "frequence", "3500");
        t.store->save("défaut", "conditions", "1");
        t.store->save("défaut", "stations", "1");
        openPanel(t);
        type(named<QLineEdit>(t, "ST1DECALAGE"), "600");
        QVERIFY2(named<QLineEdit>(t, "MS")->text().contains("sortirait de la bande"), qPrintable(named<QLineEdit>(t, "MS")->text()));
        QVERIFY2(named<QLineEdit>(t, "MS")->text().contains("2900 Hz"), qPrintable(named<QLineEdit>(t, "MS")->text()));
    }

    // What is stored comes back into the boxes, through the same rules.
    void storedValuesComeBack()
    {
        TestWindow t;
        t.store->save("défaut", "conditions", "1");
        t.store->save("défaut", "qsbprofondeur", "100");
        t.store->save("défaut", "st3texte", "QSO");
        t.store->save("défaut", "manipchirp", "40");
        openPanel(t);
        QVERIFY(named<QCheckBox>(t, "CONDITIONS")->isChecked());
        QCOMPARE(named<QLineEdit>(t, "QSBPROFONDEUR")->text(), QString("30"));
        QCOMPARE(named<QComboBox>(t, "ST3TEXTE")->currentText(), QString("qso"));
        QCOMPARE(named<QLineEdit>(t, "MANIPCHIRP")->text(), QString("40"));
        const engine::BandConditions c = engine::conditionsFromSettings(t.w->shownSettings());
        QVERIFY(c.enabled);
        QCOMPARE(c.sending.chirpHz, 40.0);
    }

    // The correction replays each character clean, whatever the conditions.
    void replayStaysClean()
    {
        TestWindow t;
        t.store->save("défaut", "correctionreglages", "1");
        openPanel(t);
        QVERIFY(named<ui::ConditionsPanel>(t, "CONDBOX")->applyPreset("Difficiles"));
        named<QPushButton>(t, "Command2")->click();
        const QString replayed = replaySoundFile(*t.w, u'k');
        QVERIFY(!replayed.isEmpty());
        QTemporaryDir clean;
        CharacterVoice voice;
        voice.timing = t.w->timing->timing();
        const CharacterSound expected = characterSound(u'k', voice, *t.w->codeTable, clean.path());
        QVERIFY(!expected.file.isEmpty());
        QCOMPARE(readAll(replayed), readAll(expected.file));
    }

    // Every control of the box says what it is, and no two mnemonics of the
    // settings panel share a letter.
    void namesAndKeys()
    {
        TestWindow t;
        openPanel(t);
        auto* box = named<QWidget>(t, "CONDBOX");
        for (QWidget* w : box->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parent()))
                continue; // the line edit inside an editable list
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QAbstractButton*>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        static const QRegularExpression mnemonic(QStringLiteral("&(\\w)"));
        std::set<QString> letters;
        for (QWidget* w : t.w->settingsFrame->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                text = button->text();
            const QRegularExpressionMatch m = mnemonic.match(text);
            if (m.hasMatch())
                QVERIFY2(letters.insert(m.captured(1).toLower()).second, qPrintable(text));
        }
    }
};

QTEST_MAIN(TestConditionsPanel)
#include "tst_conditionspanel.moc"
