/*
 * Checks the render command against a sound built directly from the engine, byte for byte. Most
 * option tests call renderCommand inside this process through render; those about signals, limits,
 * devices and standard input start the real program through runProgram. expectedSound gives the
 * reference for both. initTestCase prepares a private settings folder that both ways use, and init
 * removes the common output file before each row.
 */
#include "engine/codetable.h"
#include "engine/safefile.h"
#include "engine/morsetiming.h"
#include "app/rendercli.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "engine/synthesis.h"
#include "support/shippedtable.h"

#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Controls = QMap<QString, QString>;

namespace {

const QString kAppDir = QStringLiteral(TAVELIN_APPDIR);

// What the sound build writes for this text and these control texts.
QByteArray expectedSound(const QString& text, const QMap<QString, QString>& controls)
{
    // A control that is not given falls back to the program's own default, so a changed default
    // needs no change in the tests.
    auto get = [&](const char* key) {
        return controls.value(key, settings::defaultFor(QString::fromLatin1(key)));
    };
    const CodeTable& table = shippedCodeTable();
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
    // The timing is dereferenced directly, so the controls must be ones that calcConfig accepts.
    r.timing = *calcConfig(in, table).timing;
    r.volume = get("volume").toDouble();
    r.frequency = get("frequence").toDouble();
    r.sup = get("sup").toDouble();
    r.edgeMs = get("flancs").toDouble();
    // The noise ratio is set only when one is given; otherwise the request keeps its initial
    // state.
    if (!get("bruit").isEmpty())
        r.snrDb = get("bruit").toDouble();
    // The folder goes away with dir at the end of this function, so the bytes are read and
    // returned before that.
    r.soundFile = dir.filePath("expected.wav");
    if (!buildSound(r, table).ok)
        qFatal("expected sound not built");
    QFile f(r.soundFile);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A file that cannot be opened gives no bytes, which the comparisons of the callers then report.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kProgram = kAppDir + "/tavelin";
// Recognisable content that is no sound, so any write to the target shows in a comparison.
const QByteArray kPrevious = "previous sound";

struct Run
{
    int status = -1; // -1: ended by a signal
    QByteArray out;
    QString err;
};

// The built program, as a user would run it: optionally through a shell
// prefix (ulimit), with a file as its standard input, and a signal sent once
// a temporary file appears beside the target.
Run runProgram(QStringList args, const QString& shellPrefix = {}, const QString& input = {},
               int signal = 0, const QString& watchedFolder = {})
{
    // Added last, and the last --appdir wins, so this folder applies whatever the arguments
    // contain.
    args << "--appdir" << kAppDir;
    QProcess p;
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    if (shellPrefix.isEmpty())
        p.start(kProgram, args);
    else
        p.start("sh", QStringList{"-c", shellPrefix + "; exec \"$0\" \"$@\"", kProgram} + args);
    if (!p.waitForStarted())
        qFatal("cannot start %s", qPrintable(kProgram));
    if (signal != 0) {
        QElapsedTimer clock;
        clock.start();
        auto partial = [&] {
            // A .part file in the folder means that writing has begun and there is something to
            // clean up.
            return !QDir(watchedFolder).entryList({"*.part"}, QDir::Files).isEmpty();
        };
        // Polls every 5 ms and gives up after 20 seconds or as soon as the program has ended.
        while (!partial() && clock.elapsed() < 20000 && p.state() == QProcess::Running)
            QThread::msleep(5);
        ::kill(pid_t(p.processId()), signal);
    }
    p.waitForFinished(60000);
    Run r;
    // The exit code counts only after a normal end; a death by signal is reported as -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A tiny filesystem, when this process may mount one (root); removed after.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& options)
    {
        // Mounted over the temporary folder. Without the right to mount, m_ok stays false and the
        // test is skipped rather than failed.
        m_ok = QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tavelin-test",
                                           m_dir.path()}) == 0;
    }
    ~SmallDisk()
    {
        // The body of the destructor runs before m_dir is destroyed, so the disk is unmounted
        // before its folder is removed.
        if (m_ok)
            QProcess::execute("umount", {m_dir.path()});
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    // Separate from the constructor because the test must first put a file on the disk.
    bool remountReadOnly()
    {
        return QProcess::execute("mount", {"-o", "remount,ro", m_dir.path()}) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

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
    void failedRenderKeepsThePreviousFile_data();
    void failedRenderKeepsThePreviousFile();
    void targetThatIsNotARegularFile_data();
    void targetThatIsNotARegularFile();
    void standardOutputIntoAFile();
    void killedRenderLeavesNoTemporaryForLong();
    void standardInputLimits_data();
    void standardInputLimits();

private:
    int render(QStringList args);
    QTemporaryDir m_config;
    QTemporaryDir m_work;
    QString m_out;
};

// The argument list starts with the program's name, as on a real command line.
int TestRenderCli::render(QStringList args)
{
    args.prepend("tavelin");
    args << "--appdir" << kAppDir;
    return renderCommand(args);
}

void TestRenderCli::initTestCase()
{
    // Stops the whole run early with a clear reason when the program folder has no database.
    QVERIFY(QFile::exists(kAppDir + "/db/tvmot.db"));
    // Set before the store is created, so the tests read and write their own settings and not
    // those of whoever runs them. Child processes inherit it.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    SettingsStore store;
    // Two users with different settings: paul, made the last user, is the one taken when --user is
    // missing.
    store.save("anne", "vitesse", "20");
    store.save("anne", "debfin", "0");
    store.save("anne", "frequence", "abc"); // read as 0, then raised to 1
    store.save("paul", "sup", "2");
    store.setLastUser("paul");
    m_out = m_work.filePath("out.wav");
}

void TestRenderCli::init()
{
    // Runs before every data row, so a file found afterwards was written by that row.
    QFile::remove(m_out);
}

void TestRenderCli::rendersAsTheSoundBuild_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Controls>("controls");

    using M = Controls;
    // No --user here, so paul's sup of 2 is expected.
    QTest::newRow("last user's settings")
        << QStringList{"--text", "cq de f5abc"} << "cq de f5abc" << M{{"sup", "2"}};
    QTest::newRow("named user") << QStringList{"--user", "anne", "--text", "paris"} << "paris"
                                << M{{"vitesse", "20"}, {"debfin", "0"}, {"frequence", "1"}};
    // Nothing is stored for this user, so the defaults apply. The accented name also has to come
    // through unharmed.
    QTest::newRow("user without settings")
        << QStringList{"--user", "zoé", "--text", "73"} << "73" << M{};
    // Every override is visible in the expected controls; "--mot=" uses the joined spelling and
    // the others the separate one.
    QTest::newRow("overrides") << QStringList{"--user", "zoé",  "--text", "ok",    "--mot=CODEX",
                                              "--ct",   "3.5",  "--cs",   "2",     "--cl",
                                              "4",      "--cm", "10",     "--sup", "1.5",
                                              "--deb",  "CQ",   "--fin",  "SK"}
                               << "ok"
                               << M{{"mot", "CODEX"}, {"ct", "3.5"},  {"cs", "2"},   {"cl", "4"},
                                    {"cm", "10"},     {"sup", "1.5"}, {"deb", "CQ"}, {"fin", "SK"}};
    // Each value lies just outside its range or beyond it: 2 is raised to 3, 9000 lowered to 8000
    // and 0 raised to 1.
    QTest::newRow("clamped like the controls")
        << QStringList{"--user",      "zoé",  "--text",   "e", "--vitesse", "2",
                       "--frequence", "9000", "--volume", "0", "--debfin",  "0"}
        << "e" << M{{"vitesse", "3"}, {"frequence", "8000"}, {"volume", "1"}, {"debfin", "0"}};
    // The opposite ends: volume 500 is lowered to 127 and frequency 0 raised to 1.
    QTest::newRow("volume above 127")
        << QStringList{"--user", "zoé", "--text", "e", "--volume", "500", "--frequence", "0"} << "e"
        << M{{"volume", "127"}, {"frequence", "1"}};
    // A decimal comma is accepted: "4,5" must give the same sound as 4.5.
    QTest::newRow("shaped keying and noise")
        << QStringList{"--user", "zoé", "--text", "cq", "--flancs", "4,5", "--bruit=12"} << "cq"
        << M{{"flancs", "4.5"}, {"bruit", "12"}};
}

void TestRenderCli::rendersAsTheSoundBuild()
{
    QFETCH(QStringList, args);
    QFETCH(QString, text);
    QFETCH(Controls, controls);
    QCOMPARE(render(QStringList{"--render", m_out} + args), 0);
    const QByteArray got = readAll(m_out);
    // 44 bytes is the size of a plain WAV header, so a shorter file fails here before the full
    // comparison.
    QVERIFY(got.size() >= 44);
    QCOMPARE(got, expectedSound(text, controls));
}

void TestRenderCli::fileAndStandardInput()
{
    const QString file = m_work.filePath("texte.txt");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The four characters between the words form one run and give one blank; the last LF is
        // dropped. The result must sound like "abc def".
        f.write("abc\r\n\r\ndef\n"); // line breaks become one blank
    }
    // No user is named in either run, so paul's sup applies to both.
    const QByteArray expected = expectedSound("abc def", {{"sup", "2"}});
    QCOMPARE(render({"--render", m_out, "--file", file}), 0);
    QCOMPARE(readAll(m_out), expected);

    QFile::remove(m_out);
    // render runs in this process, so descriptor 0 itself is pointed at the file. The old one is
    // kept to be put back.
    const int saved = dup(0);
    const int in = ::open(file.toLocal8Bit().constData(), O_RDONLY);
    QVERIFY(in >= 0);
    dup2(in, 0);
    ::close(in);
    const int status = render({"--render", m_out});
    // Restored before the checks: a failed one leaves the function and would leave the later tests
    // reading from the file.
    dup2(saved, 0);
    ::close(saved);
    QCOMPARE(status, 0);
    QCOMPARE(readAll(m_out), expected);
}

void TestRenderCli::refused_data()
{
    QTest::addColumn<QStringList>("args");
    // 2 stands for a command line refused as it is written, 1 for one that is well formed but
    // cannot be carried out, such as a missing file or folder.
    QTest::addColumn<int>("status");
    const QString out = "OUT"; // replaced by the output file
    QTest::newRow("unknown option") << QStringList{"--render", out, "--speed", "12"} << 2;
    QTest::newRow("not a number") << QStringList{"--render", out, "--vitesse", "abc"} << 2;
    QTest::newRow("debfin 2") << QStringList{"--render", out, "--debfin", "2"} << 2;
    // --render comes last, with no file name after it.
    QTest::newRow("no output file") << QStringList{"--text", "e", "--render"} << 2;
    QTest::newRow("no render at all") << QStringList{"--text", "e"} << 2;
    // The two sources of text exclude each other, and this is refused before it matters that "x"
    // does not exist.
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
    QTest::newRow("nothing to sound")
        << QStringList{"--render", out, "--text", "### ~~", "--debfin", "1"} << 1;
    QTest::newRow("text file is a fifo") << QStringList{"--render", out, "--file", "FIFO"} << 1;
    QTest::newRow("unknown extension")
        << QStringList{"--render", m_work.filePath("x.mp4"), "--text", "e"} << 2;
    QTest::newRow("bad quality")
        << QStringList{"--render", out, "--text", "e", "--qualite", "96k24"} << 2;
    QTest::newRow("program folder missing")
        << QStringList{"--render", out, "--text", "e", "--appdir", "/nonexistent"} << 1;
}

void TestRenderCli::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // The anchors make sure that only an argument that is exactly OUT is replaced, not one
    // containing these letters.
    args.replaceInStrings(QRegularExpression("^OUT$"), m_out);
    // A FIFO that nobody writes to: opening it would wait for ever.
    const QString fifo = m_work.filePath("texte.fifo");
    // mkfifo fails on an existing name, and every row makes its own.
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    args.replaceInStrings(QRegularExpression("^FIFO$"), fifo);
    // The last --appdir wins, so a test can name a missing one.
    QStringList full{"tavelin"};
    full << "--appdir" << kAppDir << args;
    QCOMPARE(renderCommand(full), status);
    // Holds for all rows: a refusal must not leave even an empty output file.
    QVERIFY(!QFile::exists(m_out));
}

void TestRenderCli::help()
{
    // --help stands where the file name would be, and must still be taken as the request for help
    // and not as a file to write.
    QCOMPARE(render({"--render", "--help"}), 0);
    QVERIFY(renderUsage().contains("--vitesse"));
    QVERIFY(!QFile::exists(m_out));
}

// Each failure, on a target that holds a previous sound: the previous file is
// as it was and nothing else is left in its folder.
void TestRenderCli::failedRenderKeepsThePreviousFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("shellPrefix");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("disk"); // mount options of a small disk, empty: the test folder
    QTest::addColumn<QString>("said");
    // Slow speed and 18000 characters make a render long enough to be interrupted and large enough
    // to exceed the small limits below.
    const QStringList longRender{"--vitesse", "3", "--text", QString("paris ").repeated(3000)};
    // The pause asked for would push the sound past 4 GB, more than the 32-bit sizes of a WAV file
    // can state.
    QTest::newRow("refused") << QStringList{"--sup", "1000000000", "--text", "e e"} << ""
                             << 0 << "" << "plus de 4 Go";
    // The limit is set in the shell and inherited by the program, which has to report it instead
    // of dying from the signal it can raise.
    QTest::newRow("file-size limit")
        << longRender << "ulimit -f 100" << 0 << "" << "taille maximale permise";
    // For the signal rows only the way the program ended and the state of the folder are checked,
    // not a message.
    QTest::newRow("SIGTERM") << longRender << "" << SIGTERM << "" << "";
    QTest::newRow("SIGHUP") << longRender << "" << SIGHUP << "" << "";
    QTest::newRow("SIGINT") << longRender << "" << SIGINT << "" << "";
    QTest::newRow("SIGQUIT") << longRender << "" << SIGQUIT << "" << "";
    QTest::newRow("SIGUSR1") << longRender << "" << SIGUSR1 << "" << "";
    QTest::newRow("SIGALRM") << longRender << "" << SIGALRM << "" << "";
    QTest::newRow("SIGPIPE") << longRender << "" << SIGPIPE << "" << "";
    QTest::newRow("empty text")
        << QStringList{"--debfin", "0", "--text", ""} << "" << 0 << "" << "aucun caractère";
    // The shell replaces its own standard input before it becomes the program, so the program
    // reads an end of file at once.
    QTest::newRow("empty standard input")
        << QStringList{"--debfin", "0"} << "exec </dev/null" << 0 << "" << "aucun caractère";
    QTest::newRow("nothing to sound")
        << QStringList{"--text", "###"} << "" << 0 << "" << "aucun caractère";
    QTest::newRow("full disk") << longRender << "" << 0 << "size=64k" << "le disque est plein";
    QTest::newRow("read-only disk") << QStringList{"--text", "e"} << "" << 0 << "size=64k,ro"
                                    << "le support est en lecture seule";
}

void TestRenderCli::failedRenderKeepsThePreviousFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, shellPrefix);
    QFETCH(int, signal);
    QFETCH(QString, disk);
    QFETCH(QString, said);
    // Declared before the QFile objects, so those are closed before the disk is unmounted; an open
    // file would keep it busy.
    std::unique_ptr<SmallDisk> small;
    QTemporaryDir work;
    QString folder = work.path();
    if (!disk.isEmpty()) {
        const bool readOnly = disk.endsWith(",ro");
        // ",ro" is a mark for this test: "size=64k,ro" is first mounted writable as "size=64k",
        // since the previous sound has to be written to it.
        small = std::make_unique<SmallDisk>(readOnly ? disk.chopped(3) : disk);
        if (!small->ok())
            QSKIP("no small filesystem can be mounted here (needs root)");
        folder = small->path();
    }
    const QString target = folder + "/out.wav";
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kPrevious);
    }
    if (small && disk.endsWith(",ro"))
        QVERIFY(small->remountReadOnly());

    const Run r =
        runProgram(QStringList{"--render", target, "--user", "zoé"} + args, shellPrefix, {},
                   signal, folder);
    if (signal != 0) {
        // The program must still end by the signal, not with an ordinary status, even though it
        // has removed its temporary file.
        QCOMPARE(r.status, -1);
    } else {
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kPrevious);
    // Hidden files are listed too, so a temporary with a leading dot would also be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"out.wav"});
}

// These targets exist already and cannot be replaced by a finished file: the sound has to go into
// them as they are, or be refused with the reason.
void TestRenderCli::targetThatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("null device") << "/dev/null" << 0 << "";
    QTest::newRow("standard output") << "/dev/stdout" << 0 << "";
    QTest::newRow("fifo with a reader") << "FIFO" << 0 << "";
    QTest::newRow("fifo without a reader") << "LONELY" << 1 << "aucun programme ne lit ce tube";
    QTest::newRow("directory") << "DIR" << 1 << "c'est un dossier";
    // On Linux every write to /dev/full fails as on a disk without space, so no mount is needed
    // for this case.
    QTest::newRow("full device") << "/dev/full" << 1 << "le disque est plein";
}

void TestRenderCli::targetThatIsNotARegularFile()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir work;
    QProcess reader;
    const QString received = work.filePath("received");
    if (target == "FIFO" || target == "LONELY") {
        const QString fifo = work.filePath("tube");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (target == "FIFO") {
            reader.setStandardOutputFile(received);
            reader.start("cat", {fifo});
            QVERIFY(reader.waitForStarted());
            // Opening happens after cat has started. If the program came first, it would find no
            // reader and refuse, as in the LONELY row.
            QThread::msleep(100); // cat opens the FIFO
        }
        target = fifo;
    } else if (target == "DIR") {
        target = work.filePath("dossier");
        QVERIFY(QDir().mkdir(target));
    }
    // Taken before and after the run. The same type and the same inode show that the target was
    // written in place, not replaced by a new file of that name.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

    const Run r = runProgram({"--render", target, "--user", "zoé", "--text", "e"});
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(after.st_ino, before.st_ino);

    const QByteArray sound = expectedSound("e", {});
    // The sound must be the only thing on standard output; one line of text there would break the
    // comparison.
    if (target == "/dev/stdout")
        QCOMPARE(r.out, sound);
    // Only the FIFO row has a reader. cat ends when the program closes its side, and what it has
    // copied is then complete.
    if (reader.state() != QProcess::NotRunning) {
        QVERIFY(reader.waitForFinished(10000));
        QCOMPARE(readAll(received), sound);
    }
    // Whatever remains after the test's own entries are taken out was left by the program.
    QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.removeAll("tube");
    left.removeAll("dossier");
    left.removeAll("received");
    QCOMPARE(left, QStringList());
}

void TestRenderCli::standardInputLimits_data()
{
    QTest::addColumn<QByteArray>("input"); // "ZERO": the endless /dev/zero
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("text") << QByteArray("cq\ncq") << 0 << "";
    QTest::newRow("endless zeros") << QByteArray("ZERO") << 1 << "taille permise";
    // Exactly one byte over the limit of 1024 * 1024.
    QTest::newRow("over 1 MB") << QByteArray(1024 * 1024 + 1, 'e') << 1 << "taille permise";
    // The length is given because a plain literal would end at the NUL and leave just "cq".
    QTest::newRow("NUL bytes") << QByteArray("cq\0cq", 5) << 1 << "octets nuls";
}

void TestRenderCli::standardInputLimits()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, said);
    QString file = "/dev/zero";
    // The endless case reads the device directly; the others go through a file, closed at the end
    // of this block before the program opens it.
    if (input != "ZERO") {
        file = m_work.filePath("stdin.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    const Run r = runProgram({"--render", m_out, "--user", "zoé"}, {}, file);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // The line break of "cq\ncq" counts as a blank, as it does for a text file. A refused input
    // must leave no output.
    if (status == 0)
        QCOMPARE(readAll(m_out), expectedSound("cq cq", {}));
    else
        QVERIFY(!QFile::exists(m_out));
}

// The help says /dev/stdout receives the sound: also when it is a file.
void TestRenderCli::standardOutputIntoAFile()
{
    QTemporaryDir work;
    const QString file = work.filePath("sortie.wav");
    // The shell opens the file before it becomes the program, so /dev/stdout leads to a regular
    // file here.
    const Run r = runProgram({"--render", "/dev/stdout", "--user", "zoé", "--text", "e"},
                             "exec >'" + file + "'");
    QCOMPARE(r.status, 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("RIFF"));
    // More than the header alone, so there are samples behind it.
    QVERIFY(bytes.size() > 44);
}

// SIGKILL cannot be caught: the temporary it leaves is removed by the next
// start's clean-up, which leaves alone one that a living writer holds.
void TestRenderCli::killedRenderLeavesNoTemporaryForLong()
{
    QTemporaryDir work;
    const QStringList longRender{"--vitesse", "3", "--text", QString("paris ").repeated(3000)};
    // The signal is sent only once the .part file has appeared, so there is a temporary to be left
    // behind.
    const Run r = runProgram(QStringList{"--render", work.filePath("out.wav"), "--user", "zoé"} +
                                 longRender,
                             {}, {}, SIGKILL, work.path());
    QCOMPARE(r.status, -1);
    // Confirms the starting point: one orphan, without which the count below would prove nothing.
    QCOMPARE(QDir(work.path()).entryList({"out.wav.*.part"}, QDir::Files).size(), 1);
    // Opened in this process and kept open, it plays the living writer whose temporary stands in
    // the same folder.
    SafeFile living(work.filePath("other.wav"));
    QVERIFY(living.open());
    QFile mine(work.filePath("notes.part")); // not a temporary of the program
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    // Of three candidates only the orphan may go: the living one is in use, and notes.part does
    // not have a temporary's name.
    QCOMPARE(removeStaleTemporaries(work.path()), 1);
    QStringList left = QDir(work.path()).entryList(QDir::Files);
    // These are notes.part and the temporary of other.wav, which is not finished yet.
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains("notes.part"));
    // Succeeds only if the clean-up left the temporary intact.
    QVERIFY(living.commit());
}

// Gives the tests an application object without a GUI, so they run without a display.
QTEST_GUILESS_MAIN(TestRenderCli)
#include "tst_rendercli.moc"
