// The render to a file: the whole `tavelin --render` process beside
// ebook2cw's on the mock exam (WAV against -X, Ogg Vorbis against -O), and a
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

// Each iteration runs Tavelin then ebook2cw on the same text, so that both
// see the same machine; the time reported is Tavelin's.
void BM_RenderBesideEbook2cw(benchmark::State& state, const char* out, const char* mode)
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
    const QStringList ebookArgs = {mode, "-w", "12", "-f", "700", "-s", "8000",
                                   "-o", dir.filePath("eb"), dir.filePath("EXAM.txt")};
    double tavelin = 0, peer = 0;
    for (auto _ : state) {
        const double t = runOnce(kProgram, tavelinArgs, dir);
        const double e = runOnce(ebook2cw, ebookArgs, dir);
        if (t < 0 || e < 0) {
            state.SkipWithError("a render failed");
            return;
        }
        tavelin += t;
        peer += e;
        state.SetIterationTime(t);
    }
    state.counters["ebook2cw_ms"] = peer / double(state.iterations()) * 1000;
    state.counters["ratio"] = tavelin / peer;
}
BENCHMARK_CAPTURE(BM_RenderBesideEbook2cw, wav_vs_X, "exam.wav", "-X")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderBesideEbook2cw, ogg_vs_O, "exam.ogg", "-O")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

double writeFromMemory(const QString& path, const QByteArray& bytes)
{
    QElapsedTimer clock;
    clock.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    constexpr qsizetype kBlock = 1 << 20;
    for (qsizetype at = 0; at < bytes.size(); at += kBlock)
        if (::write(fd, bytes.constData() + at, size_t(std::min(kBlock, bytes.size() - at))) < 0)
            qFatal("write failed");
    ::close(fd);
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
