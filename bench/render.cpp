// The render to a file: the whole `tavelin --render` process beside
// ebook2cw's on the mock exam (WAV against -X, Ogg Vorbis against -O, MP3
// against its default MP3, with the sizes), Opus beside Ogg Vorbis, and a
// six-hour text written to WAV beside writing the same bytes from memory.
#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "engine/soundexport.h"
#include "engine/synthesis.h"

#include "support/mockexam.h"
#include "support/shippedtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(TAVELIN_APPDIR "/tavelin");

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toLatin1());
}

// Seconds of one run of program, or a negative value when it failed.
double runOnce(const QString& program, const QStringList& args, const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path()); // ebook2cw writes its configuration there
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    p.waitForFinished(120000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? seconds : -1;
}

struct Run
{
    QString program;
    QStringList args;
};

// Each iteration runs mine then other, so that both see the same machine; the
// time reported is mine's, other's mean goes to counter otherName, and
// "ratio" is mine's over other's. False when a run failed.
bool pairedRuns(benchmark::State& state, const Run& mine, const Run& other,
                const QTemporaryDir& dir, const char* otherName)
{
    double first = 0, second = 0;
    for (auto _ : state) {
        const double t = runOnce(mine.program, mine.args, dir);
        const double e = runOnce(other.program, other.args, dir);
        if (t < 0 || e < 0) {
            state.SkipWithError("a render failed");
            return false;
        }
        first += t;
        second += e;
        state.SetIterationTime(t);
    }
    state.counters[otherName] = second / double(state.iterations()) * 1000;
    state.counters["ratio"] = first / second;
    return true;
}

qint64 sizeOf(const QTemporaryDir& dir, const char* name)
{
    return QFileInfo(dir.filePath(name)).size();
}

// Tavelin then ebook2cw on the same text. mode is ebook2cw's format option
// (none for its MP3), peerFile the file it writes.
void BM_RenderBesideEbook2cw(benchmark::State& state, const char* out, const char* mode,
                             const char* peerFile)
{
    const QString ebook2cw = QStandardPaths::findExecutable("ebook2cw");
    if (ebook2cw.isEmpty()) {
        state.SkipWithError("ebook2cw is not installed");
        return;
    }
    QTemporaryDir dir;
    writeText(dir.filePath("exam.txt"), mockExam());
    writeText(dir.filePath("EXAM.txt"), mockExam().toUpper());
    const QStringList tavelinArgs = {"--render", dir.filePath(out), "--file",
                                     dir.filePath("exam.txt"), "--appdir", TAVELIN_APPDIR};
    QStringList ebookArgs = {"-w", "12", "-f", "700", "-s", "8000",
                             "-o", dir.filePath("eb"), dir.filePath("EXAM.txt")};
    if (*mode)
        ebookArgs.prepend(mode);
    if (!pairedRuns(state, {kProgram, tavelinArgs}, {ebook2cw, ebookArgs}, dir, "ebook2cw_ms"))
        return;
    if (*peerFile) {
        state.counters["kB"] = double(sizeOf(dir, out)) / 1000;
        state.counters["ebook2cw_kB"] = double(sizeOf(dir, peerFile)) / 1000;
        state.counters["size_ratio"] = double(sizeOf(dir, out)) / double(sizeOf(dir, peerFile));
    }
}
BENCHMARK_CAPTURE(BM_RenderBesideEbook2cw, wav_vs_X, "exam.wav", "-X", "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderBesideEbook2cw, ogg_vs_O, "exam.ogg", "-O", "eb0000.ogg")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderBesideEbook2cw, mp3_vs_default, "exam.mp3", "", "eb0000.mp3")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Tavelin's Opus beside its own Ogg Vorbis, whole process against whole process.
void BM_OpusBesideOgg(benchmark::State& state)
{
    QTemporaryDir dir;
    writeText(dir.filePath("exam.txt"), mockExam());
    const auto args = [&dir](const char* out) {
        return QStringList{"--render", dir.filePath(out), "--file", dir.filePath("exam.txt"),
                           "--appdir", TAVELIN_APPDIR};
    };
    if (!pairedRuns(state, {kProgram, args("exam.opus")}, {kProgram, args("exam.ogg")}, dir,
                    "ogg_ms"))
        return;
    state.counters["kB"] = double(sizeOf(dir, "exam.opus")) / 1000;
}
BENCHMARK(BM_OpusBesideOgg)->UseManualTime()->Unit(benchmark::kMillisecond);

// The mock exam 65 times over: six hours at 12 words per minute.
SoundRequest sixHours(const QString& soundFile)
{
    SoundRequest r;
    QString text;
    for (int i = 0; i < 65; ++i)
        text += mockExam() + ' ';
    r.exerciseText = text;
    r.timing = *calcConfig(TimingInputs(), shippedCodeTable()).timing;
    r.soundFile = soundFile;
    return r;
}

// The same bytes written as the render writes them: 128 KiB blocks into a
// new file, renamed over the target once complete.
double writeFromMemory(const QString& path, const QByteArray& bytes)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray temporary = QFile::encodeName(path + ".part");
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        qFatal("cannot create %s", temporary.constData());
    constexpr qsizetype kBlock = 128 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kBlock)
        if (::write(fd, bytes.constData() + at, size_t(std::min(kBlock, bytes.size() - at))) < 0)
            qFatal("write failed");
    ::close(fd);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("rename failed");
    return clock.nsecsElapsed() / 1e9;
}

// Each iteration renders the six hours, then writes as many bytes from a
// buffer to a file in the same folder; the time reported is the render's.
void BM_SixHoursBesideMemoryWrite(benchmark::State& state, const char* out)
{
    QTemporaryDir dir;
    const SoundRequest request = sixHours(dir.filePath(out));
    SoundFormat format;
    double render = 0, copy = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const engine::ExportResult r = exportSound(request, shippedCodeTable(), format);
        const double t = clock.nsecsElapsed() / 1e9;
        if (!r.sound.ok) {
            state.SkipWithError(qPrintable(r.sound.error));
            return;
        }
        state.PauseTiming();
        bytes = QFile(request.soundFile).size();
        QFile::remove(request.soundFile);
        copy += writeFromMemory(dir.filePath("copy.bin"), QByteArray(bytes, char(128)));
        QFile::remove(dir.filePath("copy.bin"));
        state.ResumeTiming();
        render += t;
        state.SetIterationTime(t);
    }
    state.counters["sound_h"] = double(bytes) / 8000 / 3600;
    state.counters["memory_write_ms"] = copy / double(state.iterations()) * 1000;
    state.counters["ratio"] = render / copy;
}
BENCHMARK_CAPTURE(BM_SixHoursBesideMemoryWrite, wav, "six.wav")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
