#include "shell/appfolder.h"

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
        QCOMPARE(resolveAppFolder({{}, {}, exe, user, installed}, &error), user);
        QVERIFY(QFileInfo(user + "/tmp").isDir());
        QVERIFY(QFileInfo(user + "/db/tvmot.db").isWritable());
        QFile f(user + "/db/tvmot.db");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("edited by the user");
        f.close();
        QCOMPARE(resolveAppFolder({{}, {}, exe, user, installed}, &error), user);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("edited by the user"));
    }

    void noDataAnywhereIsAnError()
    {
        QString error;
        QVERIFY(resolveAppFolder({{}, {}, makeFolder("e", false), m_root.filePath("u"),
                                  m_root.filePath("none")},
                                 &error)
                    .isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
