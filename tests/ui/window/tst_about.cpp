/*
 * Checks the about box's captions and geometry, and the search for the system information program.
 * Each box is built on a FakeDialogs, whose recorded messages stand for what the user would have
 * been told. The lookup is tested twice: directly, with a path given as an argument, and through
 * StartSysInfo() with the process's own PATH changed for the call.
 */
#include "ui/window/about.h"
#include "shell/sysinfo.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationName("Tavelin"); }

    void captions()
    {
        FakeDialogs dialogs;
        AboutBox about(dialogs);
        QCOMPARE(about.windowTitle(), QString("À propos de Tavelin"));
        QCOMPARE(about.lblVersion->text(), QString("Version 3.2.5"));
        QCOMPARE(about.lblDescription->text(),
                 QString("Progiciel d'apprentissage à la lecture au son de la télégraphie"));
    }

    // Every text wraps inside the box, clear of the buttons, in a box that
    // fits a 1024 × 768 screen.
    void textsStayClearOfTheButtons()
    {
        FakeDialogs dialogs;
        AboutBox about(dialogs);
        about.show();
        // Sizes are read only once the window is on screen, since the layout is not settled before
        // the box is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY2(about.width() <= 1024 && about.height() <= 768,
                 qPrintable(QString("%1 × %2").arg(about.width()).arg(about.height())));
        for (const QLabel* text : {about.lblTitle, about.lblVersion, about.lblDescription,
                                   about.distributionLabel, about.lblDisclaimer}) {
            // A wrapped label can be cut short without leaving the box, so its position and its
            // height are checked separately.
            QVERIFY(about.rect().contains(text->geometry()));
            // The label's whole text fits its height.
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
            for (const QPushButton* b : {about.cmdOK, about.cmdSysInfo})
                QVERIFY2(!text->geometry().intersects(b->geometry()),
                         qPrintable(text->objectName() + " runs under " + b->objectName()));
        }
    }

    void sysInfoProgramIsLookedUpOnThePath()
    {
        // The program sits in the second folder only, so finding it proves that the search goes on
        // past a folder without it.
        QTemporaryDir first, second;
        QFile tool(second.filePath("hardinfo"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
        tool.close();
        // The execute bit makes the file a program and not just a file with the right name.
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(findSysInfoProgram(first.path() + ':' + second.path()), tool.fileName());
        QCOMPARE(findSysInfoProgram(first.path()), QString());
    }

    void noSysInfoProgramSaysSo()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        // An empty folder as the whole PATH gives the same result on a machine where such a
        // program is installed.
        qputenv("PATH", empty.path().toLocal8Bit());
        FakeDialogs dialogs;
        AboutBox about(dialogs);
        about.StartSysInfo();
        // PATH is put back before the comparison because a failing QCOMPARE returns at once and
        // would leave the changed value to later tests.
        qputenv("PATH", path);
        QCOMPARE(dialogs.messages,
                 QStringList{"Les informations système ne sont pas disponibles actuellement"});
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
