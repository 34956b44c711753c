/*
 * Fills a window with a learner's results: an error chart, the same figures as a table, the exam
 * pass rate and a table of characters. The constructor builds the widgets once and leaves them
 * empty; show() then stores the progress and the error limit in members, and showChart() and
 * showCharacters() read them from there. A later show() replaces the chart and refills the tables.
 * The drill text is set separately by showDrills(), and the two buttons only emit signals for the
 * owner to act on.
 */
#include "ui/correction/progresswindow.h"

#include "ui/correction/windowkeys.h"

#include "correction/history.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

QString passRateText(const PassRate& rate)
{
    // Returns before the division below, which would otherwise divide by zero.
    if (rate.exams == 0)
        return QStringLiteral("Aucun examen passé pour l'instant.");
    // Starting from 100.0 keeps the division in floating point: 2 admitted out of 3 gives 66.67,
    // shown as 67.
    const int percent = int(std::lround(100.0 * rate.admitted / rate.exams));
    if (rate.exams == 1)
        return rate.admitted ? QStringLiteral("Dernier examen : admis.")
                             : QStringLiteral("Dernier examen : ajourné.");
    return QStringLiteral("%1 examen%2 admis sur les %3 derniers (%4 %).")
        .arg(rate.admitted)
        .arg(rate.admitted > 1 ? QStringLiteral("s") : QString())
        .arg(rate.exams)
        .arg(percent);
}

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("progressWindow"));
    chartView = new QChartView;
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(240);
    passRateLabel = new QLabel;
    characterTable = new QTableWidget(0, 4);
    characterTable->setHorizontalHeaderLabels({QStringLiteral("Caractère"), QStringLiteral("Envoyés"),
                                               QStringLiteral("Taux d'erreur"),
                                               QStringLiteral("Confusions")});
    characterTable->horizontalHeader()->setStretchLastSection(true);
    characterTable->verticalHeader()->hide();
    characterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chartView->setAccessibleName(QStringLiteral("Graphique des erreurs par partie"));
    characterTable->setAccessibleName(QStringLiteral("Caractères du plus mal copié au mieux copié"));
    // The chart's figures as a table: what a screen reader reads of the chart.
    chartTable = new QTableWidget(0, 1);
    chartTable->setObjectName(QStringLiteral("chartTable"));
    chartTable->setAccessibleName(QStringLiteral("Chiffres du graphique : erreurs par partie et par date"));
    chartTable->verticalHeader()->hide();
    chartTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chartTable->setMaximumWidth(320);
    reinforceButton = new QPushButton;
    proposeButton = new QPushButton(QStringLiteral("&Proposer le caractère suivant de la progression"));
    // Reads m_progress at the moment of the click, so the signal carries the weakest character of
    // the latest show(), and nothing is sent when there is none.
    connect(reinforceButton, &QPushButton::clicked, this, [this] {
        if (m_progress.weakest)
            Q_EMIT reinforceRequested(*m_progress.weakest);
    });
    connect(proposeButton, &QPushButton::clicked, this, &ProgressWindow::proposeRequested);

    // The widgets created above without a parent become children of this window through these
    // layouts, which also makes the window responsible for deleting them.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reinforceButton);
    buttons->addWidget(proposeButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(chartView, 1);
    chartRow->addWidget(chartTable);
    layout->addLayout(chartRow, 1);
    layout->addWidget(passRateLabel);
    auto* charactersLabel = new QLabel(
        QStringLiteral("Caractères du plus mal copié au mieux copié (%1 dernières copies) :")
            .arg(kProgressAttempts));
    // The caption has no mnemonic; the buddy ties it to the table for assistive tools.
    charactersLabel->setBuddy(characterTable);
    layout->addWidget(charactersLabel);
    layout->addWidget(characterTable, 1);
    drillsLabel = new QLabel(this);
    drillsLabel->setObjectName(QStringLiteral("progresExercices"));
    drillsLabel->setWordWrap(true);
    layout->addWidget(drillsLabel);
    layout->addLayout(buttons);
    resize(760, 640);
    closesOnEscape(this);
}

// show() does not touch this text, so a caller switching to another learner has to call both.
void ProgressWindow::showDrills(const QString& text)
{
    drillsLabel->setText(text);
}

// This overload hides QWidget::show() within the class. The members are assigned first because
// showChart() and showCharacters() take no arguments and work from them.
void ProgressWindow::show(const Progress& progress, const QString& user, int errorLimit)
{
    m_progress = progress;
    m_errorLimit = errorLimit;
    setWindowTitle(QStringLiteral("Progrès de %1").arg(user));
    showChart();
    passRateLabel->setText(passRateText(progress.passRate));
    showCharacters();
    reinforceButton->setEnabled(progress.weakest.has_value());
    reinforceButton->setText(progress.weakest
                                 ? QStringLiteral("&Renforcer « %1 »").arg(*progress.weakest)
                                 : QStringLiteral("&Renforcer le caractère le plus faible"));
    // The class name is required here: a bare show() would look for the three-argument version.
    // raise() then brings a window that was already open to the front.
    QWidget::show();
    raise();
}

void ProgressWindow::showChart()
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Erreurs par partie"));
    const auto isExam = [](const ChartPoint& p) { return p.kind == QLatin1String(kExamKind); };
    // Counts the parts of exams alone, since other copies get a single series; it sets the number
    // of exam lines and of table columns.
    int parts = 0;
    // Starts from the limit so that the limit line fits on the axis even when no part reaches it.
    int most = m_errorLimit;
    for (const ChartPoint& p : m_progress.chart) {
        if (isExam(p))
            parts = std::max(parts, int(p.errorsPerPart.size()));
        for (int e : p.errorsPerPart)
            most = std::max(most, e);
    }
    auto* time = new QDateTimeAxis;
    // Several copies a day: each is told apart by its time.
    time->setFormat(QStringLiteral("dd/MM/yy HH:mm"));
    time->setTitleText(QStringLiteral("Date et heure"));
    auto* errors = new QValueAxis;
    // Errors are whole numbers: ticks on whole numbers only, from 0.
    const int step = std::max(1, (std::max(most, 5) + 9) / 10);
    // Rounds the top up to a multiple of the step, so that it carries a tick and there are at most
    // ten steps. With most = 4, the floor of 5 gives step 1 and top 5; with most = 23, step is (23
    // + 9) / 10 = 3 and top is 24.
    const int top = ((std::max(most, 5) + step - 1) / step) * step;
    errors->setRange(0, top);
    errors->setTickType(QValueAxis::TicksDynamic);
    errors->setTickAnchor(0);
    errors->setTickInterval(step);
    errors->setLabelFormat(QStringLiteral("%d"));
    errors->setTitleText(QStringLiteral("Erreurs"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(errors, Qt::AlignLeft);
    // From 100 copies on, the exam lines are drawn without point markers.
    const bool pointsShown = m_progress.chart.size() < 100;
    // The order matters: a series must belong to the chart before it can be attached, and both
    // axes were added to the chart above. The chart owns the series; the returned pointer serves
    // for styling.
    auto addSeries = [&](const QString& name, const QList<QPointF>& points) {
        auto* series = new QLineSeries;
        series->setName(name);
        series->setPointsVisible(pointsShown);
        series->replace(points);
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(errors);
        return series;
    };
    // The exams, one line per part.
    for (int part = 0; part < parts; ++part) {
        // An exam with fewer parts adds no point to the lines of the parts it lacks. Errors {2, 5}
        // give a point at 2 on the first line and at 5 on the second, and nothing on a third.
        QList<QPointF> points;
        for (const ChartPoint& p : m_progress.chart)
            if (isExam(p) && part < p.errorsPerPart.size())
                points << QPointF(qreal(p.takenAt.toMSecsSinceEpoch()), p.errorsPerPart[part]);
        addSeries(QStringLiteral("Examen, partie %1").arg(part + 1), points);
    }
    // The other marked copies, in their own series: their errors in all.
    QList<QPointF> others;
    // One point per copy at the sum of its parts: errors {2, 1, 3} are plotted at 6.
    for (const ChartPoint& p : m_progress.chart)
        if (!isExam(p))
            others << QPointF(qreal(p.takenAt.toMSecsSinceEpoch()),
                              std::accumulate(p.errorsPerPart.begin(), p.errorsPerPart.end(), 0));
    // Markers stay on here whatever the number of copies, so a lone copy, which has no line to
    // draw, can still be seen.
    if (!others.isEmpty())
        addSeries(QStringLiteral("Autres copies"), others)->setPointsVisible(true);
    if (!m_progress.chart.isEmpty()) {
        // The ends of the list are taken as the ends of the time span, so the chart points must be
        // in date order.
        QDateTime first = m_progress.chart.first().takenAt;
        QDateTime last = m_progress.chart.last().takenAt;
        // A single copy would give an axis of zero width and a limit line of no length, so the
        // span is widened to one minute.
        if (first == last)
            last = first.addSecs(60);
        time->setRange(first, last);
        // The error limit, across the whole span.
        QLineSeries* limit = addSeries(QStringLiteral("Limite d'erreurs (%1)").arg(m_errorLimit),
                                       {QPointF(qreal(first.toMSecsSinceEpoch()), m_errorLimit),
                                        QPointF(qreal(last.toMSecsSinceEpoch()), m_errorLimit)});
        limit->setPointsVisible(false);
        QPen pen = limit->pen();
        pen.setStyle(Qt::DashLine);
        limit->setPen(pen);
    }
    QStringList header{QStringLiteral("Date")};
    for (int part = 0; part < parts; ++part)
        header << QStringLiteral("Partie %1").arg(part + 1);
    chartTable->setColumnCount(int(header.size()));
    chartTable->setHorizontalHeaderLabels(header);
    chartTable->setRowCount(int(m_progress.chart.size()));
    for (int row = 0; row < m_progress.chart.size(); ++row) {
        const ChartPoint& p = m_progress.chart[row];
        chartTable->setItem(row, 0, new QTableWidgetItem(p.takenAt.toString(QStringLiteral("dd/MM/yy hh:mm"))));
        // A part the copy does not have gets an empty cell, because 0 would read as a part copied
        // without errors.
        for (int part = 0; part < parts; ++part)
            chartTable->setItem(row, part + 1, new QTableWidgetItem(
                part < p.errorsPerPart.size() ? QString::number(p.errorsPerPart[part]) : QString()));
    }
    chartTable->resizeColumnsToContents();
    // setChart() hands the previous chart back to the caller instead of deleting it. It is
    // therefore fetched beforehand and deleted once replaced, along with its axes and series.
    QChart* old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}

void ProgressWindow::showCharacters()
{
    // Rows keep the order of the list; the ranking announced by the table's caption has to be done
    // before the data gets here.
    const QList<CharacterStat>& stats = m_progress.characters;
    characterTable->setRowCount(int(stats.size()));
    for (int row = 0; row < stats.size(); ++row) {
        const CharacterStat& s = stats[row];
        QStringList confusions;
        for (const Confusion& c : s.confusions)
            confusions << confusionText(s.character, c);
        // The cells follow the order of the header labels set in the constructor. The rate is a
        // fraction turned into a whole percentage: 0.237 shows as 24 %.
        const QString cells[] = {s.character, QString::number(s.sent),
                                 QStringLiteral("%1 %").arg(std::lround(100 * s.errorRate())),
                                 confusions.join(QStringLiteral(" ; "))};
        for (int col = 0; col < 4; ++col)
            characterTable->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    characterTable->resizeColumnsToContents();
}
