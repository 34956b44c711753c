// The progress chart: whole errors, the time of each copy, the exams apart
// from the other copies, and the error limit.

#include "correction/history.h"
#include "correction/progress.h"
#include "ui/correction/progresswindow.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>

// Fills a Progress by hand, shows it in a ProgressWindow and reads the result back from the
// window's own chart objects and button texts. The chart test runs once per row of its data table,
// checks the two axes first and then the series, which it finds by their French names. The
// mnemonic test shows the window without and with a weakest entry. A fresh window is built for
// each case, so no state passes from one to the next.
class TestProgressWindow : public QObject
{
    Q_OBJECT

    static ChartPoint point(const char* at, const char* kind, QList<int> errors)
    {
        return {QDateTime::fromString(QString::fromLatin1(at), Qt::ISODate), QString::fromLatin1(kind),
                errors, true};
    }

    // Null comes back when no series bears the name, and also when the first one that does is not
    // a line series, so the caller checks the pointer before using it.
    static QLineSeries* series(QChart* chart, const QString& name)
    {
        for (QAbstractSeries* s : chart->series())
            if (s->name() == name)
                return qobject_cast<QLineSeries*>(s);
        return nullptr;
    }

private Q_SLOTS:
    void chart_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("most");
        // The limit lies just above the highest count (4 against 3), then below it (4 against 7),
        // then far below it (2 against 23), where the axis has to cover many more errors.
        QTest::newRow("few errors, limit 4") << 4 << 3;
        QTest::newRow("errors above the limit") << 4 << 7;
        QTest::newRow("many errors") << 2 << 23;
    }
    void chart()
    {
        QFETCH(int, limit);
        QFETCH(int, most);
        Progress progress;
        // Two exams on one day, and a copy of another exercise between them.
        progress.chart = {point("2026-12-01T10:00:00", kExamKind, {most, 1}),
                          point("2026-12-01T12:00:00", "Mots aléatoires", {5}),
                          point("2026-12-01T15:30:00", kExamKind, {2, 0})};
        ProgressWindow w;
        w.show(progress, QStringLiteral("Anne"), limit);
        QChart* chart = w.chartView->chart();

        const auto* errors = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(errors);
        QCOMPARE(errors->min(), 0.0);
        // Dynamic ticks start from the anchor and repeat at the interval, so an anchor of 0 with a
        // whole interval of at least 1 puts every tick on a whole number of errors.
        QCOMPARE(errors->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(errors->tickAnchor(), 0.0);
        QVERIFY(errors->tickInterval() >= 1);
        QCOMPARE(errors->tickInterval(), std::floor(errors->tickInterval()));
        QVERIFY(errors->max() >= most);
        // The axis ends on a tick: with 23 errors and an interval of 5, for instance, its top
        // would have to be 25.
        QCOMPARE(std::fmod(errors->max(), errors->tickInterval()), 0.0);

        const auto* time = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(time);
        // The exams of 10:00 and 15:30 share a date, so labels without the hour could not tell
        // them apart.
        QVERIFY2(time->format().contains("HH:mm"), qPrintable(time->format()));

        QLineSeries* part1 = series(chart, "Examen, partie 1");
        QLineSeries* part2 = series(chart, "Examen, partie 2");
        QLineSeries* others = series(chart, "Autres copies");
        QLineSeries* line = series(chart, QStringLiteral("Limite d'erreurs (%1)").arg(limit));
        QVERIFY(part1 && part2 && others && line);
        QCOMPARE(part1->count(), 2);
        QCOMPARE(part1->at(0).y(), qreal(most));
        // An exam part with 0 errors is still a point: this series holds 1, then 0.
        QCOMPARE(part2->count(), 2);
        QCOMPARE(others->count(), 1);
        QCOMPARE(others->at(0).y(), 5.0);
        // Two points at the same height make the limit a horizontal line.
        QCOMPARE(line->count(), 2);
        QCOMPARE(line->at(0).y(), qreal(limit));
        QCOMPARE(line->at(1).y(), qreal(limit));
        QCOMPARE(chart->series().size(), 4);
    }

    // "Renforcer" and "Proposer" each have their own mnemonic.
    void buttonsHaveMnemonics()
    {
        for (const bool weakest : {false, true}) {
            Progress progress;
            if (weakest)
                progress.weakest = QStringLiteral("q");
            ProgressWindow w;
            w.show(progress, QStringLiteral("Anne"));
            QCOMPARE(QKeySequence::mnemonic(w.reinforceButton->text()), QKeySequence(Qt::ALT | Qt::Key_R));
            QCOMPARE(QKeySequence::mnemonic(w.proposeButton->text()), QKeySequence(Qt::ALT | Qt::Key_P));
        }
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
