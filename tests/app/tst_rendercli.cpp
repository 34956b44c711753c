#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "app/rendercli.h"
#include "engine/settings.h"
#include "engine/synthesis.h"
#include "worddb/reftable.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using Controls = QMap<QString, QString>;

namespace {

const QString kAppDir = QStringLiteral(TAVELIN_APPDIR);

// What the sound build writes for this text and these control texts.
QByteArray expectedSound(const QString& text, const QMap<QString, QString>& controls)
{
    auto get = [&](const char* key) {
        return controls.value(key, settings::defaultFor(QString::fromLatin1(key)));
    };
    QString error;
    const auto rows = readRefRows(kAppDir + "/db/tvmot.db", &error);
    if (!rows)
        qFatal("%s", qPrintable(error));
    const CodeTable table(*rows);
    TimingInputs in;
    in.vitesse = get("vitesse");
    in.mot = get("mot");
    in.ct = get("ct");
    in.cs = get("cs");
    in.cl = get("cl");
    in.cm = get("cm");
    QTemporaryDir dir;
    SoundRequest r;
    r.exerciseText = text;
    r.debfin = get("debfin") == "1";
    r.deb = get("deb");
    r.fin = get("fin");
    r.timing = *calcConfig(in, table).timing;
    r.volume = get("volume").toDouble();
    r.frequency = get("frequence").toDouble();
    r.sup = get("sup").toDouble();
    r.soundFile = dir.filePath("expected.wav");
    if (!buildSound(r, table).ok)
        qFatal("expected sound not built");
    QFile f(r.soundFile);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRenderCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void rendersAsTheSoundBuild_data();
    void rendersAsTheSoundBuild();
    void fileAndStandardInput();
    void refused_data();
    void refused();
    void help();

private:
    int render(QStringList args);
    QTemporaryDir m_config;
    QTemporaryDir m_work;
    QString m_out;
};

int TestRenderCli::render(QStringList args)
{
    args.prepend("tavelin");
    args << "--appdir" << kAppDir;
    return renderCommand(args);
}

void TestRenderCli::initTestCase()
{
    QVERIFY(QFile::exists(kAppDir + "/db/tvmot.db"));
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    SettingsStore store;
    store.save("anne", "vitesse", "20");
    store.save("anne", "debfin", "0");
    store.save("anne", "frequence", "abc"); // read as 0, then raised to 1
    store.save("paul", "sup", "2");
    store.setLastUser("paul");
    m_out = m_work.filePath("out.wav");
}

void TestRenderCli::init()
{
    QFile::remove(m_out);
}

void TestRenderCli::rendersAsTheSoundBuild_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Controls>("controls");

    using M = Controls;
    QTest::newRow("last user's settings")
        << QStringList{"--text", "cq de f5abc"} << "cq de f5abc" << M{{"sup", "2"}};
    QTest::newRow("named user") << QStringList{"--user", "anne", "--text", "paris"} << "paris"
                                << M{{"vitesse", "20"}, {"debfin", "0"}, {"frequence", "1"}};
    QTest::newRow("user without settings")
        << QStringList{"--user", "zoé", "--text", "73"} << "73" << M{};
    QTest::newRow("overrides") << QStringList{"--user", "zoé",  "--text", "ok",    "--mot=CODEX",
                                              "--ct",   "3.5",  "--cs",   "2",     "--cl",
                                              "4",      "--cm", "10",     "--sup", "1.5",
                                              "--deb",  "CQ",   "--fin",  "SK"}
                               << "ok"
                               << M{{"mot", "CODEX"}, {"ct", "3.5"},  {"cs", "2"},   {"cl", "4"},
                                    {"cm", "10"},     {"sup", "1.5"}, {"deb", "CQ"}, {"fin", "SK"}};
    QTest::newRow("clamped like the controls")
        << QStringList{"--user",      "zoé",  "--text",   "e", "--vitesse", "2",
                       "--frequence", "9000", "--volume", "0", "--debfin",  "0"}
        << "e" << M{{"vitesse", "3"}, {"frequence", "8000"}, {"volume", "1"}, {"debfin", "0"}};
    QTest::newRow("volume above 127")
        << QStringList{"--user", "zoé", "--text", "e", "--volume", "500", "--frequence", "0"} << "e"
        << M{{"volume", "127"}, {"frequence", "1"}};
    QTest::newRow("empty text") << QStringList{"--user", "zoé", "--text", "", "--debfin", "0"} << ""
                                << M{{"debfin", "0"}};
}

void TestRenderCli::rendersAsTheSoundBuild()
{
    QFETCH(QStringList, args);
    QFETCH(QString, text);
    QFETCH(Controls, controls);
    QCOMPARE(render(QStringList{"--render", m_out} + args), 0);
    const QByteArray got = readAll(m_out);
    QVERIFY(got.size() >= 44);
    QCOMPARE(got, expectedSound(text, controls));
}

void TestRenderCli::fileAndStandardInput()
{
    const QString file = m_work.filePath("texte.txt");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc\r\n\r\ndef\n"); // line breaks become one blank
    }
    const QByteArray expected = expectedSound("abc def", {{"sup", "2"}});
    QCOMPARE(render({"--render", m_out, "--file", file}), 0);
    QCOMPARE(readAll(m_out), expected);

    QFile::remove(m_out);
    const int saved = dup(0);
    const int in = ::open(file.toLocal8Bit().constData(), O_RDONLY);
    QVERIFY(in >= 0);
    dup2(in, 0);
    ::close(in);
    const int status = render({"--render", m_out});
    dup2(saved, 0);
    ::close(saved);
    QCOMPARE(status, 0);
    QCOMPARE(readAll(m_out), expected);
}

void TestRenderCli::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    const QString out = "OUT"; // replaced by the output file
    QTest::newRow("unknown option") << QStringList{"--render", out, "--speed", "12"} << 2;
    QTest::newRow("not a number") << QStringList{"--render", out, "--vitesse", "abc"} << 2;
    QTest::newRow("debfin 2") << QStringList{"--render", out, "--debfin", "2"} << 2;
    QTest::newRow("no output file") << QStringList{"--text", "e", "--render"} << 2;
    QTest::newRow("no render at all") << QStringList{"--text", "e"} << 2;
    QTest::newRow("text and file")
        << QStringList{"--render", out, "--text", "e", "--file", "x"} << 2;
    QTest::newRow("stray argument") << QStringList{"--render", out, "e"} << 2;
    QTest::newRow("negative sup") << QStringList{"--render", out, "--sup", "-1"} << 2;
    QTest::newRow("negative coefficient") << QStringList{"--render", out, "--cs", "-1"} << 2;
    QTest::newRow("nothing to count")
        << QStringList{"--render", out, "--mot", "", "--cm", "0"} << 2;
    QTest::newRow("missing text file")
        << QStringList{"--render", out, "--file", "/nonexistent"} << 1;
    QTest::newRow("output folder missing")
        << QStringList{"--render", "/nonexistent/out.wav", "--text", "e"} << 1;
    QTest::newRow("program folder missing")
        << QStringList{"--render", out, "--text", "e", "--appdir", "/nonexistent"} << 1;
}

void TestRenderCli::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    args.replaceInStrings(QRegularExpression("^OUT$"), m_out);
    // The last --appdir wins, so a test can name a missing one.
    QStringList full{"tavelin"};
    full << "--appdir" << kAppDir << args;
    QCOMPARE(renderCommand(full), status);
    QVERIFY(!QFile::exists(m_out));
}

void TestRenderCli::help()
{
    QCOMPARE(render({"--render", "--help"}), 0);
    QVERIFY(renderUsage().contains("--vitesse"));
    QVERIFY(!QFile::exists(m_out));
}

QTEST_GUILESS_MAIN(TestRenderCli)
#include "tst_rendercli.moc"
