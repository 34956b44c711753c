/*
 * Exercises the settings store on a file in a temporary folder, then the settings loaded from it.
 * Values are kept per user, a missing one reads as its default, and the last user is stored apart
 * from them. Several tests open a second store on the same file, so that what they read has gone
 * through the file's settings and not just one object. Values coming from the store or applied
 * directly must end up in the same range.
 */
#include "engine/settings.h"
#include "engine/settingsstore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath("Tavelin.conf"); }

private Q_SLOTS:
    // The folder lives as long as the test object, so the file is removed before each row; a value
    // left by another row would hide a default.
    void init() { QFile::remove(file()); }

    void absentKeysReadTheirDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("vitesse") << "vitesse" << "12";
        QTest::newRow("mot") << "mot" << "PARIS";
        QTest::newRow("frequence") << "frequence" << "700";
        QTest::newRow("volume") << "volume" << "127";
        QTest::newRow("ct") << "ct" << "3";
        QTest::newRow("cm") << "cm" << "9";
        QTest::newRow("deb") << "deb" << "VVV";
        QTest::newRow("fin") << "fin" << "+";
        QTest::newRow("nbgroup") << "nbgroup" << "36";
        QTest::newRow("fcorrection") << "fcorrection" << "1";
        QTest::newRow("qrm10") << "qrm10" << "0";
        QTest::newRow("color1") << "color1" << "16711680";
        QTest::newRow("color2") << "color2" << "16777215";
        QTest::newRow("lasttable") << "lasttable" << "mot";
        QTest::newRow("progress") << "progress" << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*";
        QTest::newRow("fichier1") << "fichier1" << "";
    }
    void absentKeysReadTheirDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        SettingsStore store(file());
        QCOMPARE(store.get("nouveau", key), value);
        QVERIFY(!QFile::exists(file())); // a read writes nothing
    }

    void lastUserDefaultsToDefaut()
    {
        SettingsStore store(file());
        QCOMPARE(store.lastUser(), QString("défaut"));
        store.setLastUser("Anne");
        // The second store finds the name while the first one still exists, so saving does not
        // wait for its destruction.
        QCOMPARE(SettingsStore(file()).lastUser(), QString("Anne"));
    }

    void savedValuesOutliveTheStore()
    {
        {
            // The block destroys the first store, so the value read below comes through a new one.
            SettingsStore store(file());
            store.save("Anne", "vitesse", "20");
        }
        SettingsStore store(file());
        QCOMPARE(store.get("Anne", "vitesse"), QString("20"));
        // Saving for Anne leaves Bruno without a value of his own, so he reads the default.
        QCOMPARE(store.get("Bruno", "vitesse"), QString("12"));
    }

    // No user name, however odd, reads or writes another user's section.
    void userNamesAreEscaped_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("empty") << "";
        // A slash separates groups in QSettings keys, so this name, taken as it is, would point
        // inside the section of user a.
        QTest::newRow("slash") << "a/vitesse";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("percent") << "%";
        // Looks like the percent-encoded form of the slash row, and must still be a user of its
        // own.
        QTest::newRow("escaped slash") << "a%2Fvitesse";
        QTest::newRow("long") << QString(300, 'x');
        QTest::newRow("lastuser group") << "lastuser/user";
    }
    void userNamesAreEscaped()
    {
        QFETCH(QString, user);
        SettingsStore store(file());
        // These two values are the witnesses: whatever is read or saved for the odd name, they
        // must come out unchanged.
        store.save("a", "vitesse", "30");
        store.setLastUser("Anne");
        // The default, and not the 30 of user a, shows that the odd name reaches no section
        // already there.
        QCOMPARE(store.get(user, "vitesse"), QString("12"));
        store.save(user, "vitesse", "40");
        store.save(user, "user", "Pirate");
        QCOMPARE(store.get(user, "vitesse"), QString("40"));
        QCOMPARE(store.get("a", "vitesse"), QString("30"));
        QCOMPARE(store.lastUser(), QString("Anne"));
    }

    void escapingKeepsDistinctNamesApart()
    {
        // The names come in pairs that a careless escaping would merge, such as a/b with a%2Fb.
        // Seven names must give seven sections, since a set drops duplicates.
        const QStringList names = {"", "%", "a/b", "a%2Fb", "a\\b", "a%5Cb", "a%25"};
        QSet<QString> sections;
        for (const QString& n : names)
            sections.insert(SettingsStore::sectionFor(n));
        QCOMPARE(sections.size(), names.size());
        // A plain name is its own section name.
        QCOMPARE(SettingsStore::sectionFor("Anne"), QString("Anne"));
    }

    void deleteAllRemovesEveryUserAndTheLastUser()
    {
        SettingsStore store(file());
        store.save("Anne", "vitesse", "20");
        store.save("Bruno", "qrm10", "1");
        store.setLastUser("Bruno");
        store.deleteAll();
        // A new store is used, so values remembered by the old object cannot decide the result.
        SettingsStore again(file());
        QCOMPARE(again.lastUser(), QString("défaut"));
        QCOMPARE(again.get("Anne", "vitesse"), QString("12"));
        QCOMPARE(again.get("Bruno", "qrm10"), QString("0"));
    }

    // What the store or the command line gives goes through the control's
    // clamp: a stored group length of 2 000 000 000 never returned.
    void loadedAndAppliedValuesAreClamped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("grmax 500000") << "grmax" << "500000" << "12";
        QTest::newRow("grmax 2000000000") << "grmax" << "2000000000" << "12";
        QTest::newRow("grmin 2000000000") << "grmin" << "2000000000" << "12";
        // Below the range the value rises to the lower bound: 0 gives 2, and text without a number
        // ends at 2 as well. Above it, 2000000000 comes down to 12.
        QTest::newRow("grmin 0") << "grmin" << "0" << "2";
        QTest::newRow("grmin text") << "grmin" << "cinq" << "2";
        QTest::newRow("grmax in range") << "grmax" << "9" << "9";
        QTest::newRow("volume 500") << "volume" << "500" << "127";
    }

    void loadedAndAppliedValuesAreClamped()
    {
        QFETCH(QString, key);
        QFETCH(QString, given);
        QFETCH(QString, kept);
        // Holds the bytes that each constData call below points to; a temporary would be gone
        // after its own statement.
        const QByteArray k = key.toLatin1();
        SettingsStore store(file());
        store.save("Anne", key, given);
        // The same text goes in by two ways, through the store and through apply, and both must
        // keep the same value.
        QCOMPARE(Settings::load(store, "Anne").text(k.constData()), kept);
        Settings applied;
        applied.apply(k.constData(), given);
        QCOMPARE(applied.text(k.constData()), kept);
    }
};

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
