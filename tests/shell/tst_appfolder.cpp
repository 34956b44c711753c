/*
 * Resolves the program folder from five sources, passed in the order option, environment,
 * program's own folder, per-user folder, installed folder, and checks which one wins. The folders
 * are built under one temporary root that lives as long as the test object, so folders made by one
 * test or data row are still there for the next. Later tests go on to what the per-user folder
 * receives from the installed one, and to which paths then point at each of the two.
 */
#include "shell/appfolder.h"
#include "shell/appstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAppFolder : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;

    QString makeFolder(const QString& name, bool withDb)
    {
        const QString dir = m_root.filePath(name);
        QDir().mkpath(dir);
        if (withDb) {
            QDir().mkpath(dir + "/db");
            QFile f(dir + "/db/tvmot.db");
            f.open(QIODevice::WriteOnly);
            f.write("installed");
            // Owner read only, so the isWritable() check on the user's copy shows that the copy
            // did not simply keep these permissions.
            f.setPermissions(QFileDevice::ReadOwner);
        }
        return dir;
    }

private Q_SLOTS:
    void orderOfTheSources()
    {
        const QString option = makeFolder("option", false);
        const QString env = makeFolder("env", false);
        const QString exe = makeFolder("exe", true);
        QString error;
        // Option and env hold no database and still win, so a folder given is taken as it is. The
        // program's own folder counts only with a database: "exe" has one, while "bin" in the next
        // tests has none and is passed over.
        QCOMPARE(resolveAppFolder({option, env, exe, {}, {}}, &error), option);
        QCOMPARE(resolveAppFolder({{}, env, exe, {}, {}}, &error), env);
        QCOMPARE(resolveAppFolder({{}, {}, exe, {}, {}}, &error), exe);
    }

    void missingGivenFolderIsAnError()
    {
        QString error;
        QVERIFY(resolveAppFolder({m_root.filePath("nope"), {}, {}, {}, {}}, &error).isEmpty());
        QVERIFY(error.contains("nope"));
    }

    void userFolderIsFilledOnceAndKeepsItsFiles()
    {
        const QString installed = makeFolder("installed", true);
        const QString exe = makeFolder("bin", false);
        const QString user = m_root.filePath("user/tavelin");
        QString error;
        // Neither "user" nor "user/tavelin" exists yet, and the installed folder has no tmp, so
        // the call has to create all three.
        QCOMPARE(resolveAppFolder({{}, {}, exe, user, installed}, &error), user);
        QVERIFY(QFileInfo(user + "/tmp").isDir());
        QVERIFY(QFileInfo(user + "/db/tvmot.db").isWritable());
        QFile f(user + "/db/tvmot.db");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("edited by the user");
        // Closing flushes the edit to disk before the second call, which must find the folder
        // already filled and leave the file alone.
        f.close();
        QCOMPARE(resolveAppFolder({{}, {}, exe, user, installed}, &error), user);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("edited by the user"));
    }

    // The per-user folder holds what the user changes; the help, the sounds
    // and the interference are read where they are installed, so that an
    // upgrade reaches every user. A folder given or beside the program holds all.
    void readOnlyDataStaysInstalled_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("copied");
        QTest::newRow("word database") << "db/tvmot.db" << true;
        QTest::newRow("sample text") << "textes/qso.txt" << true;
        QTest::newRow("help page") << "doc/tvmenu.htm" << false;
        QTest::newRow("character sound") << "wav/e.wav" << false;
        QTest::newRow("interference") << "qrm/qrm1.wav" << false;
    }
    void readOnlyDataStaysInstalled()
    {
        QFETCH(QString, file);
        QFETCH(bool, copied);
        // The row's tag gives it folders of its own; a file copied for an earlier row would
        // otherwise spoil the exists() check.
        const QString installed = makeFolder("installed-" + QString(QTest::currentDataTag()), true);
        // makeFolder already wrote the database, read-only, so opening it again for writing would
        // fail for an ordinary user.
        if (file != "db/tvmot.db") {
            QDir().mkpath(QFileInfo(installed + '/' + file).absolutePath());
            QFile f(installed + '/' + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("version 1");
        }
        const QString exe = makeFolder("bin", false);
        const QString user = m_root.filePath("user-" + QString(QTest::currentDataTag()));
        const AppFolderSources sources{{}, {}, exe, user, installed};
        QString error;
        QCOMPARE(resolveAppFolder(sources, &error), user);
        QCOMPARE(QFileInfo::exists(user + '/' + file), copied);
        // Only the paths are compared from here on, so the sounds and the help page need not exist
        // in every row.
        const ProgramPaths paths = ProgramPaths::forFolders(user, readOnlyDataFolder(sources, user));
        QCOMPARE(paths.DatabaseFile, user + "/db/tvmot.db");
        QCOMPARE(paths.HelpPage, installed + "/doc/tvmenu.htm");
        QCOMPARE(paths.CharSoundFolder, installed + "/wav/");
        QCOMPARE(paths.QrmFile1, installed + "/qrm/qrm1.wav");
        // A folder given holds everything itself.
        QCOMPARE(readOnlyDataFolder({user, {}, exe, user + "x", installed}, installed), installed);
        QCOMPARE(readOnlyDataFolder({{}, {}, installed, user, installed}, installed), installed);
    }

    void noDataAnywhereIsAnError()
    {
        QString error;
        // "e" has no database, and "u" and "none" do not exist: with nothing to copy from, the
        // result is an error and not an empty user folder.
        QVERIFY(resolveAppFolder({{}, {}, makeFolder("e", false), m_root.filePath("u"),
                                  m_root.filePath("none")},
                                 &error)
                    .isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
