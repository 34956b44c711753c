#include "ui/correction/examwindow.h"

#include "ui/correction/copysheet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

ExamWindow::ExamWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("examWindow"));
    setWindowTitle(QStringLiteral("Examen"));

    m_introduction = new QWidget;
    explanationLabel = new QLabel(QStringLiteral(
        "<p>L'épreuve de lecture au son de l'examen comporte deux parties :</p>"
        "<ul><li>36 groupes de cinq lettres, chiffres ou signes, environ 3 minutes à 12 mots par "
        "minute ;</li>"
        "<li>un texte en clair d'environ 180 caractères, environ 3 minutes.</li></ul>"
        "<p>Chaque partie est admise avec au plus le nombre d'erreurs choisi ci-dessous (4 à "
        "l'examen). Un caractère faux, manquant ou en trop compte pour une erreur ; un groupe "
        "manquant compte ses cinq caractères.</p>"
        "<p>Le texte est envoyé une seule fois, à votre vitesse et à votre tonalité, après un "
        "compte à rebours de 5 secondes avant chaque partie ; il reste caché pendant l'écoute. "
        "Écrivez sur papier ou tapez directement dans les cases de la copie, puis remettez "
        "votre copie pour la faire noter.</p>"));
    explanationLabel->setWordWrap(true);
    examPresetCheck = new QCheckBox(QStringLiteral("Appliquer les « &Paramètres Examen » (12 mots par "
                                                   "minute, 700 Hz) pour cet examen"));
    trialCheck = new QCheckBox(QStringLiteral("&Texte d'essai d'environ 2 minutes avant l'examen, "
                                              "pour s'habituer à la tonalité (non noté)"));
    trialCheck->setChecked(true);
    errorLimitBox = new QSpinBox;
    errorLimitBox->setRange(0, 99);
    startButton = new QPushButton(QStringLiteral("&Commencer l'examen"));
    connect(startButton, &QPushButton::clicked, this, &ExamWindow::startRequested);
    auto* limitRow = new QFormLayout;
    limitRow->addRow(QStringLiteral("Erreurs admises par partie"), errorLimitBox);
    auto* intro = new QVBoxLayout(m_introduction);
    intro->addWidget(explanationLabel);
    intro->addWidget(examPresetCheck);
    intro->addWidget(trialCheck);
    intro->addLayout(limitRow);
    intro->addStretch(1);
    intro->addWidget(startButton, 0, Qt::AlignRight);

    m_run = new QWidget;
    stepLabel = new QLabel;
    stepLabel->setWordWrap(true);
    countdownLabel = new QLabel;
    QFont big = countdownLabel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    countdownLabel->setFont(big);
    sheet = new CopySheet;
    sheet->handInButton->setText(QStringLiteral("&Remettre ma copie"));
    connect(sheet, &CopySheet::handedIn, this, &ExamWindow::handedIn);
    abandonButton = new QPushButton(QStringLiteral("&Abandonner l'examen"));
    connect(abandonButton, &QPushButton::clicked, this, &ExamWindow::abandonRequested);
    auto* run = new QVBoxLayout(m_run);
    run->addWidget(stepLabel);
    run->addWidget(countdownLabel);
    run->addWidget(sheet, 1);
    run->addWidget(abandonButton, 0, Qt::AlignLeft);

    m_pages = new QStackedWidget;
    m_pages->addWidget(m_introduction);
    m_pages->addWidget(m_run);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(620, 520);
}

void ExamWindow::showIntroduction()
{
    setWindowTitle(QStringLiteral("Examen"));
    m_pages->setCurrentWidget(m_introduction);
    show();
    raise();
    activateWindow();
}

void ExamWindow::showRun(const QStringList& partTitles)
{
    sheet->setParts(partTitles);
    sheet->hintLabel->setText(QStringLiteral(
        "Tapez ici ce que vous avez écrit, pendant l'écoute ou après : une case par partie."));
    sheet->handInButton->setEnabled(false);
    setWindowTitle(QStringLiteral("Examen"));
    m_pages->setCurrentWidget(m_run);
    show();
    raise();
    activateWindow();
    if (!sheet->boxes().isEmpty())
        sheet->boxes().first()->setFocus();
}

void ExamWindow::closeEvent(QCloseEvent* event)
{
    // Closed while it runs, the exam is abandoned: the main window gets its entries back.
    if (m_pages->currentWidget() == m_run)
        Q_EMIT abandonRequested();
    event->accept();
}
