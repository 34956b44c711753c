/*
 * Starts the built program as a child process and checks its exit status and what it prints. One
 * table covers options that are answered or refused at once; another run asks the system's loader
 * which libraries were opened; the last one reads an error while the program is still waiting for
 * an answer. TAVELIN_APPDIR, fixed at build time, says where the program stands.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// The program's own options, as a learner types them in a terminal.
class TestCli : public QObject
{
    Q_OBJECT

    static QProcess* run(const QStringList& args)
    {
        auto* p = new QProcess;
        // Kept apart so that a test can tell an answer on standard output from a complaint on
        // standard error.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(TAVELIN_APPDIR "/tavelin"), args);
        p->waitForFinished(20000);
        return p;
    }

private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // The two texts are looked up with contains, so a row needs to give only a fragment, which
        // is how the two version rows check different parts of one output.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "tavelin (Tavelin) 3.2.5\n"
                                 << "";
        QTest::newRow("version licence") << QStringList{"--version"} << 0 << "Licence GPLv3+" << "";
        QTest::newRow("appdir without folder")
            << QStringList{"--appdir"} << 2 << "" << "l'option --appdir demande un dossier";
        // The same refusal is expected for both spellings, the separate value and the one after
        // "=".
        QTest::newRow("appdir= without folder")
            << QStringList{"--appdir="} << 2 << "" << "l'option --appdir demande un dossier";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Utilisation" << "";
        QTest::newRow("unknown") << QStringList{"--vite"} << 2 << "" << "option inconnue";
        // The sound options are refused with their reason, never clamped.
        const QString out = QDir::temp().filePath("tavelin-tst-cli.wav");
        // The message must quote "-1", which shows that it was taken as the value of --flancs and
        // not as another option.
        QTest::newRow("edge -1") << QStringList{"--render", out, "--text", "e", "--flancs", "-1"}
                                 << 2 << "" << "Flancs : « -1 » n'est pas une durée";
        // 11 tests the other side of the range, this time with the "=" spelling.
        QTest::newRow("edge 11") << QStringList{"--render", out, "--text", "e", "--flancs=11"} << 2
                                 << "" << "Flancs : « 11 »";
        QTest::newRow("edge abc") << QStringList{"--render", out, "--text", "e", "--flancs", "abc"}
                                  << 2 << "" << "Flancs : « abc »";
        QTest::newRow("noise -100 dB")
            << QStringList{"--render", out, "--text", "e", "--bruit", "-100"} << 2 << ""
            << "Bruit : « -100 » n'est pas un rapport signal sur bruit";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // A failed check returns from the test at once, so the process is held by a pointer that
        // frees it on every way out.
        std::unique_ptr<QProcess> p(run(args));
        // Checked first because an exit code means nothing after a crash.
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), status);
        QVERIFY(QString::fromUtf8(p->readAllStandardOutput()).contains(out));
        QVERIFY(QString::fromUtf8(p->readAllStandardError()).contains(err));
    }

    // The terminal commands start without the window's libraries: the loader
    // names every library it opens.
    void terminalCommandsLoadNoWindowLibrary_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("version") << QStringList{"--version"};
        QTest::newRow("help") << QStringList{"--help"};
        // This row does real work, so it needs the program folder and writes a file, under a name
        // of its own that the test removes at the end.
        QTest::newRow("render") << QStringList{"--render",
                                               QDir::temp().filePath("tavelin-tst-cli-lean.wav"),
                                               "--text", "e", "--appdir", TAVELIN_APPDIR};
    }
    void terminalCommandsLoadNoWindowLibrary()
    {
        QFETCH(QStringList, args);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Makes the glibc loader report its library searches on standard error, which is why that
        // stream is examined below.
        env.insert("LD_DEBUG", "libs");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVELIN_APPDIR "/tavelin"), args);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QString loaded = QString::fromUtf8(p.readAllStandardError());
        // Shows that the trace was really produced. Without this check an empty trace would pass
        // all the checks that follow.
        QVERIFY(loaded.contains("libQt6Core"));
        // A match anywhere in the trace fails the test, and the message is the name of the library
        // found.
        for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia", "libGL",
                                    "libEGL", "libOpenGL", "libxcb", "libpulse"})
            QVERIFY2(!loaded.contains(QLatin1String(library)), library);
        QFile::remove(QDir::temp().filePath("tavelin-tst-cli-lean.wav"));
    }

    // The reason is also printed, for a learner who started it from a terminal;
    // the box that shows it waits for its OK.
    void missingFolderIsNamed()
    {
        QProcess p;
        p.start(QStringLiteral(TAVELIN_APPDIR "/tavelin"), {"--appdir", "/nonexistent/tavelin"});
        QString err;
        // The program does not end by itself here, so its output is polled: at most 100 waits of
        // 100 ms, about 10 seconds. The pieces are added up because the message may arrive in
        // several reads.
        for (int i = 0; i < 100 && !err.contains("/nonexistent/tavelin"); ++i) {
            p.waitForReadyRead(100);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        // Ends the program that is still waiting for its OK; the wait after it lets the process
        // finish before its QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        QVERIFY2(err.contains("Le dossier du programme « /nonexistent/tavelin » n'existe pas."),
                 qPrintable(err));
    }
};

// No application object is created. The blocking waits of QProcess used here need no event loop.
QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"
