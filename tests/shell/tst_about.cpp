/*
 * Checks the about window's captions and the search for a system information program. The search
 * is tried on made-up directory lists, then through the window with a PATH that holds no such
 * program, where a fake set of dialogs records the message.
 */
#include "shell/ui/about.h"
#include "shell/sysinfo.h"
#include "support/fakes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TestAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other tests; otherwise the application would bear the test program's
    // name.
    void initTestCase() { QApplication::setApplicationName("Tavelin"); }

    void captions()
    {
        FakeDialogs dialogs;
        frmAbout about(dialogs);
        QCOMPARE(about.windowTitle(), QString("À propos de Tavelin"));
        QCOMPARE(about.lblVersion->text(), QString("Version 3.2.5"));
        QCOMPARE(about.lblDescription->text(),
                 QString("Progiciel d'apprentissage à la lecture au son de la télégraphie"));
    }

    void sysInfoProgramIsLookedUpOnThePath()
    {
        QTemporaryDir first, second;
        QFile tool(second.filePath("hardinfo"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
        tool.close();
        // Set after writing and closing, as these permissions leave out the right to write.
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(findSysInfoProgram(first.path() + ':' + second.path()), tool.fileName());
        QCOMPARE(findSysInfoProgram(first.path()), QString());
    }

    void noSysInfoProgramSaysSo()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toLocal8Bit());
        FakeDialogs dialogs;
        frmAbout about(dialogs);
        about.StartSysInfo();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and PATH belongs to the whole process.
        qputenv("PATH", path);
        QCOMPARE(dialogs.messages,
                 QStringList{"Les informations système ne sont pas disponibles actuellement"});
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
