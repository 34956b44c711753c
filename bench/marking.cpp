// Marking copies (a full exam, long texts), the progress figures over a
// long history, and the progress window opened on it.

#include "correction/history.h"
#include "correction/marking.h"
#include "correction/progress.h"

#include "ui/correction/progresswindow.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "support/benchmain.h"

#include <benchmark/benchmark.h>

namespace {

QString letters(QRandomGenerator& random, int count)
{
    QString out;
    for (int k = 0; k < count; ++k)
        out += QChar(u'A' + random.bounded(26));
    return out;
}

// Words of 2 to 9 letters between blanks, `length` characters in all.
QString plainText(QRandomGenerator& random, int length)
{
    QString out;
    while (out.size() < length)
        out += letters(random, 2 + random.bounded(8)) + u' ';
    out.truncate(length);
    return out;
}

// `text` with `errors` letters changed, dropped or doubled, spread evenly.
QString withErrors(QRandomGenerator& random, QString text, int errors)
{
    const qsizetype step = text.size() / (errors + 1);
    for (int e = errors; e >= 1; --e) {
        const qsizetype at = e * step;
        switch (e % 3) {
        case 0: text[at] = text[at] == u'Z' ? u'Y' : u'Z'; break;
        case 1: text.remove(at, 1); break;
        default: text.insert(at, letters(random, 1));
        }
    }
    return text;
}

// 36 groups of five, an empty line, a plain text of 180 characters.
void BM_MarkFullExam(benchmark::State& state)
{
    QRandomGenerator random(7);
    QString sent;
    for (int g = 0; g < 36; ++g)
        sent += letters(random, 5) + u' ';
    sent += QStringLiteral("\r\n\r\n") + plainText(random, 180);
    const QString copy = withErrors(random, sent, 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(markCopy(sent, copy));
    const Marking m = markCopy(sent, copy);
    state.counters["sent"] = double(m.parts[0].sentCount + m.parts[1].sentCount);
    state.counters["errors"] = double(m.parts[0].errors + m.parts[1].errors);
}
BENCHMARK(BM_MarkFullExam)->Unit(benchmark::kMicrosecond);

// A 10 000-character text; the argument is the number of errors of the copy.
void BM_MarkLongCopy(benchmark::State& state)
{
    QRandomGenerator random(11);
    const QString sent = plainText(random, 10000);
    const QString copy = withErrors(random, sent, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(markCopy(sent, copy));
}
BENCHMARK(BM_MarkLongCopy)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The worst case: a 10 000-character copy of another text.
void BM_MarkUnrelatedCopy(benchmark::State& state)
{
    QRandomGenerator random(13);
    const QString sent = plainText(random, 10000);
    const QString copy = plainText(random, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(markCopy(sent, copy));
}
BENCHMARK(BM_MarkUnrelatedCopy)->Unit(benchmark::kMillisecond);

// The worst input --noter can be given: two unrelated texts of the largest
// size marked, in one part or split in many (the bound is on the whole text),
// and 85 parts of 12 000 characters each, now refused at once.
void BM_MarkWorstInput(benchmark::State& state)
{
    QRandomGenerator random(19);
    const int parts = int(state.range(0));
    const int each = int(state.range(1));
    QString sent;
    QString copy;
    for (int k = 0; k < parts; ++k) {
        sent += letters(random, each) + QStringLiteral("\n\n");
        copy += letters(random, each) + QStringLiteral("\n\n");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(markCopy(sent, copy));
    state.counters["refused"] = markCopy(sent, copy).error.isEmpty() ? 0 : 1;
}
BENCHMARK(BM_MarkWorstInput)
    ->Args({1, kMaxMarkedCharacters})
    ->Args({100, kMaxMarkedCharacters / 100})
    ->Args({85, 12000})
    ->Unit(benchmark::kMillisecond);

constexpr int kStoredAttempts = 2000;

// A history of 2 000 marked exams of one learner, each with about 20 errors.
const QString& bigHistory()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = HistoryStore::historyPath(dir.path());
        HistoryStore store(file);
        if (!store.open().isEmpty())
            qFatal("history not opened");
        QRandomGenerator random(17);
        const QDateTime start(QDate(2024, 1, 1), QTime(18, 0), Qt::UTC);
        for (int k = 0; k < kStoredAttempts; ++k) {
            QString sent;
            for (int g = 0; g < 36; ++g)
                sent += letters(random, 5) + u' ';
            sent += QStringLiteral("\r\n\r\n") + plainText(random, 180);
            const Marking m = markCopy(sent, withErrors(random, sent, 20));
            if (!store.record(attemptFromMarking(m, "Anne", start.addSecs(3600 * k), kExamKind, 12, 700))
                     .isEmpty())
                qFatal("attempt not stored");
        }
        return file;
    }();
    return path;
}

// What the progress window reads and computes when it opens.
void BM_ProgressOf2000Attempts(benchmark::State& state)
{
    const QString& path = bigHistory();
    for (auto _ : state) {
        HistoryStore store(path);
        store.open();
        const QList<Attempt> attempts = store.attempts("Anne");
        const Progress p = progressOf(attempts, store.errorsOfLast("Anne", kProgressAttempts));
        if (p.chart.size() != kStoredAttempts)
            state.SkipWithError("attempts missing");
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ProgressOf2000Attempts)->Unit(benchmark::kMillisecond);

// "Progrès…": the reads, the figures, the window built, shown and drawn once.
void BM_OpenProgressWindow2000Attempts(benchmark::State& state)
{
    const QString& path = bigHistory();
    for (auto _ : state) {
        HistoryStore store(path);
        store.open();
        const Progress p = progressOf(store.attempts("Anne"), store.errorsOfLast("Anne", kProgressAttempts));
        ProgressWindow window;
        window.show(p, QStringLiteral("Anne"));
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_OpenProgressWindow2000Attempts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
