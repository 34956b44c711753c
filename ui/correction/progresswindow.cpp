#include "ui/correction/progresswindow.h"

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

QString passRateText(const PassRate& rate)
{
    if (rate.exams == 0)
        return QStringLiteral("Aucun examen passé pour l'instant.");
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
    reinforceButton = new QPushButton;
    proposeButton = new QPushButton(QStringLiteral("Proposer le caractère suivant de la progression"));
    connect(reinforceButton, &QPushButton::clicked, this, [this] {
        if (m_progress.weakest)
            Q_EMIT reinforceRequested(*m_progress.weakest);
    });
    connect(proposeButton, &QPushButton::clicked, this, &ProgressWindow::proposeRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reinforceButton);
    buttons->addWidget(proposeButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chartView, 1);
    layout->addWidget(passRateLabel);
    layout->addWidget(new QLabel(
        QStringLiteral("Caractères du plus mal copié au mieux copié (%1 dernières copies) :")
            .arg(kProgressAttempts)));
    layout->addWidget(characterTable, 1);
    drillsLabel = new QLabel(this);
    drillsLabel->setObjectName(QStringLiteral("progresExercices"));
    drillsLabel->setAccessibleName(QStringLiteral("Résultats des exercices rapides"));
    drillsLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    drillsLabel->setWordWrap(true);
    layout->addWidget(drillsLabel);
    layout->addLayout(buttons);
    resize(760, 640);
}

void ProgressWindow::showDrills(const QString& text)
{
    drillsLabel->setText(text);
}

void ProgressWindow::show(const Progress& progress, const QString& user)
{
    m_progress = progress;
    setWindowTitle(QStringLiteral("Progrès de %1").arg(user));
    showChart();
    passRateLabel->setText(passRateText(progress.passRate));
    showCharacters();
    reinforceButton->setEnabled(progress.weakest.has_value());
    reinforceButton->setText(progress.weakest
                                 ? QStringLiteral("Renforcer « %1 »").arg(*progress.weakest)
                                 : QStringLiteral("Renforcer le caractère le plus faible"));
    QWidget::show();
    raise();
}

void ProgressWindow::showChart()
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Erreurs par partie"));
    int parts = 0;
    int most = 0;
    for (const ChartPoint& p : m_progress.chart) {
        parts = std::max(parts, int(p.errorsPerPart.size()));
        for (int e : p.errorsPerPart)
            most = std::max(most, e);
    }
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("dd/MM/yy"));
    time->setTitleText(QStringLiteral("Date"));
    auto* errors = new QValueAxis;
    errors->setLabelFormat(QStringLiteral("%d"));
    errors->setRange(0, std::max(most, 5));
    errors->setTitleText(QStringLiteral("Erreurs"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(errors, Qt::AlignLeft);
    for (int part = 0; part < parts; ++part) {
        auto* series = new QLineSeries;
        series->setName(QStringLiteral("Partie %1").arg(part + 1));
        series->setPointsVisible(m_progress.chart.size() < 100);
        QList<QPointF> points;
        points.reserve(m_progress.chart.size());
        for (const ChartPoint& p : m_progress.chart)
            if (part < p.errorsPerPart.size())
                points << QPointF(qreal(p.takenAt.toMSecsSinceEpoch()), p.errorsPerPart[part]);
        series->replace(points);
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(errors);
    }
    if (!m_progress.chart.isEmpty()) {
        QDateTime first = m_progress.chart.first().takenAt;
        QDateTime last = m_progress.chart.last().takenAt;
        if (first == last)
            last = first.addSecs(60);
        time->setRange(first, last);
    }
    QChart* old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}

void ProgressWindow::showCharacters()
{
    const QList<CharacterStat>& stats = m_progress.characters;
    characterTable->setRowCount(int(stats.size()));
    for (int row = 0; row < stats.size(); ++row) {
        const CharacterStat& s = stats[row];
        QStringList confusions;
        for (const Confusion& c : s.confusions)
            confusions << confusionText(s.character, c);
        const QString cells[] = {s.character, QString::number(s.sent),
                                 QStringLiteral("%1 %").arg(std::lround(100 * s.errorRate())),
                                 confusions.join(QStringLiteral(" ; "))};
        for (int col = 0; col < 4; ++col)
            characterTable->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    characterTable->resizeColumnsToContents();
}
