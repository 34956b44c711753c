#include "ui/engine/settingsform.h"

#include "engine/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// The settings panel alone, without a main window: what a learner types is
// kept in range or refused here, and only what passed reaches the signals.
class TestSettingsForm : public QObject
{
    Q_OBJECT

    template <typename T> static T* find(ui::SettingsForm& form, const char* name)
    {
        auto* c = form.findChild<T*>(QString::fromUtf8(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Types into a box as the learner does, then leaves it with Enter.
    static void typeAndLeave(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

private Q_SLOTS:
    // Lists clamped as they are typed or when they are left.
    void listsKeptInRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("timingEdited");
        QTest::newRow("speed below 3 raised when left") << "VITESSE" << "2" << "3" << true;
        QTest::newRow("speed in range") << "VITESSE" << "25" << "25" << true;
        QTest::newRow("frequency above 8000") << "FRE" << "9000" << "8000" << true;
        QTest::newRow("volume above 127") << "VOL" << "200" << "127" << false;
        QTest::newRow("shortest group 1 raised when left") << "GRMIN" << "1" << "2" << false;
        QTest::newRow("longest group 13") << "GRMAX" << "13" << "12" << false;
        QTest::newRow("longest group 12 typed") << "GRMAX" << "12" << "12" << false;
    }
    void listsKeptInRange()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, timingEdited);
        ui::SettingsForm form;
        auto* box = find<QComboBox>(form, name.toUtf8().constData());
        // Typed digits wait for the box to be left only while it has the focus.
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        box->setFocus();
        QSignalSpy edited(&form, &ui::SettingsForm::timingEdited);
        typeAndLeave(box->lineEdit(), typed);
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(!edited.isEmpty(), timingEdited);
    }

    // A port out of range: the keying stops first, then the kept port is chosen.
    void portOutOfRange()
    {
        ui::SettingsForm form;
        auto* port = find<QComboBox>(form, "NCOM");
        QStringList order;
        connect(&form, &ui::SettingsForm::portClamping, &form, [&] { order << "clamping"; });
        connect(&form, &ui::SettingsForm::portEdited, &form, [&](const QString& p) { order << p; });
        port->setEditText(QStringLiteral("99"));
        QCOMPARE(order, (QStringList{"clamping", "9"}));
        order.clear();
        port->setEditText(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(order, QStringList{"/dev/ttyUSB0"});
    }

    // The extra sound options: a refused value shows why and gives the box
    // its value in force back; only an accepted one is to be stored.
    void optionsCheckedWhenLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the key stored; empty: refused
        QTest::addColumn<QString>("reason");
        QTest::newRow("edge in range") << "FLANCS" << "4" << "flancs" << "";
        QTest::newRow("edge too long") << "FLANCS" << "12" << "" << "Flancs";
        QTest::newRow("level in range") << "NIVEAU2" << "40" << "niveauqrm2" << "";
        QTest::newRow("level above 100") << "NIVEAU2" << "150" << "" << "Niveau des parasites";
        QTest::newRow("level not a number") << "NIVEAU3" << "fort" << "" << "Niveau des parasites";
    }
    void optionsCheckedWhenLeft()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, reason);
        ui::SettingsForm form;
        auto* box = find<QLineEdit>(form, name.toUtf8().constData());
        box->setText(QStringLiteral("5")); // loaded: the value in force
        QSignalSpy accepted(&form, &ui::SettingsForm::optionAccepted);
        typeAndLeave(box, typed);
        if (stored.isEmpty()) {
            QVERIFY(accepted.isEmpty());
            QCOMPARE(box->text(), QStringLiteral("5"));
            QVERIFY2(form.message().contains(reason), qPrintable(form.message()));
            QCOMPARE(box->accessibleDescription(), form.message()); // said beside the box
        } else {
            QCOMPARE(accepted.size(), 1);
            QCOMPARE(accepted[0][0].toString(), stored);
            QCOMPARE(accepted[0][1].toString(), typed);
            QCOMPARE(box->text(), typed);
        }
        // Left again without an edit: nothing new.
        Q_EMIT box->editingFinished();
        QCOMPARE(accepted.size(), stored.isEmpty() ? 0 : 1);
    }

    // Filling a list keeps what it shows and wakes nobody.
    void choicesKeepTheShownValue()
    {
        ui::SettingsForm form;
        auto* speed = find<QComboBox>(form, "VITESSE");
        speed->setEditText(QStringLiteral("18"));
        QSignalSpy edited(&form, &ui::SettingsForm::timingEdited);
        form.setChoices(Setting::Speed, {"5", "6", "7"});
        QCOMPARE(speed->count(), 3);
        QCOMPARE(speed->currentText(), QStringLiteral("18"));
        QVERIFY(edited.isEmpty());
    }

    // The effective speed: a typed one is reported once, a shown one never.
    void effectiveSpeedTypedOnce()
    {
        ui::SettingsForm form;
        auto* box = find<QLineEdit>(form, "VEFFECTIVE");
        QSignalSpy typed(&form, &ui::SettingsForm::effectiveSpeedTyped);
        form.showEffectiveSpeed(12.34);
        QCOMPARE(box->text(), QStringLiteral("12,3"));
        Q_EMIT box->editingFinished();
        QVERIFY(typed.isEmpty());
        typeAndLeave(box, QStringLiteral("10"));
        QCOMPARE(typed.size(), 1);
        QCOMPARE(typed[0][0].toString(), QStringLiteral("10"));
        Q_EMIT box->editingFinished();
        QCOMPARE(typed.size(), 1);
        form.showEffectiveSpeed(std::nullopt);
        QVERIFY(box->text().isEmpty());
    }
};

QTEST_MAIN(TestSettingsForm)
#include "tst_settingsform.moc"
