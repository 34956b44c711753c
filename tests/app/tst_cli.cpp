#include <QProcess>
#include <QTest>

// The program's own options, as a learner types them in a terminal.
class TestCli : public QObject
{
    Q_OBJECT

    static QProcess* run(const QStringList& args)
    {
        auto* p = new QProcess;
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
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Tavelin 3.2.5\n" << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Utilisation" << "";
        QTest::newRow("unknown") << QStringList{"--vite"} << 2 << "" << "option inconnue";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        std::unique_ptr<QProcess> p(run(args));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), status);
        QVERIFY(QString::fromUtf8(p->readAllStandardOutput()).contains(out));
        QVERIFY(QString::fromUtf8(p->readAllStandardError()).contains(err));
    }

    // The reason is also printed, for a learner who started it from a terminal;
    // the box that shows it waits for its OK.
    void missingFolderIsNamed()
    {
        QProcess p;
        p.start(QStringLiteral(TAVELIN_APPDIR "/tavelin"), {"--appdir", "/nonexistent/tavelin"});
        QString err;
        for (int i = 0; i < 100 && !err.contains("/nonexistent/tavelin"); ++i) {
            p.waitForReadyRead(100);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        p.kill();
        p.waitForFinished();
        QVERIFY2(err.contains("Le dossier du programme « /nonexistent/tavelin » n'existe pas."),
                 qPrintable(err));
    }
};

QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"
