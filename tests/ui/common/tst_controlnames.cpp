#include "engine/settingtable.h"
#include "support/window.h"

#include <QtTest>

#include <set>

// Every documented control name resolves, once, to its control of the right class.
class TestControlNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyNameResolves()
    {
        TestWindow t;
        // PLAYER names both the exercise's device and its transport bar.
        std::set<std::pair<QString, const QMetaObject*>> seen;
        for (const MainPF::NamedControl& c : t.w->namedControls()) {
            const QString name = QString::fromUtf8(c.name);
            QVERIFY2(c.object, c.name);
            QVERIFY2(seen.insert({name, c.type}).second, c.name);
            QVERIFY2(c.object->metaObject()->inherits(c.type), c.name);
            QCOMPARE(c.object->objectName(), name);
            if (c.object != t.w.get())
                QVERIFY2(t.w->findChildren<QObject*>(name).contains(c.object), c.name);
        }
    }

    // Each stored setting's control exists and is one the settings are read from.
    void everySettingHasItsControl()
    {
        TestWindow t;
        for (const settings::Field& f : settings::fields()) {
            if (!f.control)
                continue;
            QObject* o = t.w->control(f.control);
            QVERIFY2(o, f.control);
            QVERIFY2(qobject_cast<QComboBox*>(o) || qobject_cast<QLineEdit*>(o) ||
                         qobject_cast<QCheckBox*>(o),
                     f.control);
        }
    }

    // A few documented names and the class the program's texts expect of them.
    void documentedClasses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::newRow("Command1") << "Command1" << "QPushButton";
        QTest::newRow("EXO") << "EXO" << "ExerciseTextBox";
        QTest::newRow("Text14") << "Text14" << "QLabel";
        QTest::newRow("Check1") << "Check1" << "QCheckBox";
        QTest::newRow("REQ") << "REQ" << "QComboBox";
        QTest::newRow("Timer4") << "Timer4" << "QTimer";
        QTest::newRow("PLAYER") << "PLAYER" << "TransportBar";
        QTest::newRow("G36Mélangés") << "G36Mélangés" << "QAction";
        QTest::newRow("Paramètres") << "Paramètres" << "QMenu";
    }
    void documentedClasses()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        TestWindow t;
        const QList<QObject*> found = t.w->findChildren<QObject*>(name);
        QVERIFY(std::any_of(found.begin(), found.end(), [&](const QObject* o) {
            return o->inherits(className.toLatin1().constData());
        }));
    }
};

QTEST_MAIN(TestControlNames)
#include "tst_controlnames.moc"
