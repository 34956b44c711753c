/*
 * Builds the exam window as two stacked pages, an introduction where the profile, speed and
 * options are chosen and a run page with the countdown and the copy sheet, and switches between
 * them. It decides nothing about the exam: button clicks, profile changes and the handing in of
 * the copy leave as signals, and the owner answers by filling the public widgets and calling
 * showIntroduction or showRun. The page on display also serves as state, since closeEvent reads it
 * to tell whether closing means abandoning. In that case the handler's answer comes back through
 * the window's visibility, not through a return value.
 */
#include "ui/correction/examwindow.h"

#include "ui/correction/windowkeys.h"

#include "correction/marking.h"
#include "ui/correction/copysheet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Hands back the pointer it was given, with its concrete type, so a widget can be created, named
// and stored in its member in one expression. An empty description is skipped, leaving the
// widget's own untouched.
template <typename W>
W* named(W* w, const char* objectName, const QString& accessible, const QString& description = {})
{
    w->setObjectName(QLatin1String(objectName));
    w->setAccessibleName(accessible);
    if (!description.isEmpty())
        w->setAccessibleDescription(description);
    return w;
}
} // namespace

// Qt::Window makes this a separate top-level window even when it has a parent, which still owns
// it. The widgets are created without a parent: they get one when their layout is attached to a
// page or when the page joins the stack, so one left out of both would never be freed.
ExamWindow::ExamWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("examWindow"));
    setWindowTitle(QStringLiteral("Examen"));

    m_introduction = new QWidget;
    profileBox = named(new QComboBox, "examProfile", QStringLiteral("Profil d'examen"),
                       QStringLiteral("L'épreuve préparée : ses parties, sa vitesse et sa règle"));
    speedBox = named(new QComboBox, "examSpeed", QStringLiteral("Vitesse de l'examen"),
                     QStringLiteral("Les vitesses que propose le profil choisi"));
    // This also fires when code changes the index, not only the learner: filling an empty box
    // moves it from -1 to 0, and clearing it reports -1. A receiver has to cope with both.
    connect(profileBox, &QComboBox::currentIndexChanged, this, &ExamWindow::profileChosen);
    noticeLabel = named(new QLabel, "examProfileNotice", QStringLiteral("Avertissement sur les profils"));
    noticeLabel->setWordWrap(true);
    // Hidden explicitly, so showing the window does not reveal it; it takes no room until someone
    // calls show() on it.
    noticeLabel->hide();
    explanationLabel = named(new QLabel, "examExplanation", QStringLiteral("Présentation de l'épreuve"));
    explanationLabel->setWordWrap(true);
    ruleLabel = named(new QLabel, "examRule", QStringLiteral("Règle de réussite"));
    ruleLabel->setWordWrap(true);
    examPresetCheck = new QCheckBox(QStringLiteral("Appliquer les « &Paramètres Examen » (12 mots par "
                                                   "minute, 700 Hz) pour cet examen"));
    trialCheck = new QCheckBox(QStringLiteral("&Texte d'essai d'environ 2 minutes avant l'examen, "
                                              "pour s'habituer à la tonalité (non noté)"));
    trialCheck->setChecked(true);
    examPresetCheck->setObjectName(QStringLiteral("examPreset"));
    examPresetCheck->setAccessibleName(QStringLiteral("Appliquer les Paramètres Examen"));
    trialCheck->setObjectName(QStringLiteral("examTrial"));
    trialCheck->setAccessibleName(QStringLiteral("Texte d'essai avant l'examen"));
    errorLimitBox = named(new QSpinBox, "examErrorLimit", QStringLiteral("Erreurs admises"));
    errorLimitBox->setRange(0, highestErrorLimit());
    errorLimitLabel = new QLabel(QStringLiteral("&Erreurs admises par partie"));
    errorLimitLabel->setBuddy(errorLimitBox);
    newProfileButton = named(new QPushButton(QStringLiteral("&Nouveau profil…")), "newProfile",
                             QStringLiteral("Nouveau profil"),
                             QStringLiteral("Décrire l'épreuve d'un club ou d'un instructeur"));
    importButton = named(new QPushButton(QStringLiteral("&Importer un profil…")), "importProfile",
                         QStringLiteral("Importer un profil"),
                         QStringLiteral("Ajouter un profil reçu dans un fichier"));
    exportButton = named(new QPushButton(QStringLiteral("E&xporter ce profil…")), "exportProfile",
                         QStringLiteral("Exporter ce profil"),
                         QStringLiteral("Écrire le profil choisi dans un fichier à partager"));
    connect(newProfileButton, &QPushButton::clicked, this, &ExamWindow::newProfileRequested);
    connect(importButton, &QPushButton::clicked, this, &ExamWindow::importRequested);
    connect(exportButton, &QPushButton::clicked, this, &ExamWindow::exportRequested);
    startButton = named(new QPushButton(QStringLiteral("&Commencer l'examen")), "examStart",
                        QStringLiteral("Commencer l'examen"));
    connect(startButton, &QPushButton::clicked, this, &ExamWindow::startRequested);

    auto* choice = new QFormLayout;
    auto* profileLabel = new QLabel(QStringLiteral("Pro&fil :"));
    profileLabel->setBuddy(profileBox);
    auto* speedLabel = new QLabel(QStringLiteral("&Vitesse :"));
    speedLabel->setBuddy(speedBox);
    choice->addRow(profileLabel, profileBox);
    choice->addRow(speedLabel, speedBox);
    auto* profileButtons = new QHBoxLayout;
    profileButtons->addWidget(newProfileButton);
    profileButtons->addWidget(importButton);
    profileButtons->addWidget(exportButton);
    profileButtons->addStretch(1);
    auto* limitRow = new QFormLayout;
    limitRow->addRow(errorLimitLabel, errorLimitBox);
    auto* intro = new QVBoxLayout(m_introduction);
    intro->addLayout(choice);
    intro->addLayout(profileButtons);
    intro->addWidget(noticeLabel);
    intro->addWidget(explanationLabel);
    intro->addWidget(ruleLabel);
    intro->addWidget(examPresetCheck);
    intro->addWidget(trialCheck);
    intro->addLayout(limitRow);
    intro->addStretch(1);
    intro->addWidget(startButton, 0, Qt::AlignRight);

    m_run = new QWidget;
    stepLabel = new QLabel;
    stepLabel->setWordWrap(true);
    countdownLabel = new QLabel;
    // font() gives a copy, so the change counts only once it is set back; a label at 9 points ends
    // up at 18, bold.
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
    // The first page added becomes the current one, so a new window starts on the introduction and
    // can be closed without any abandon request.
    m_pages->addWidget(m_introduction);
    m_pages->addWidget(m_run);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(660, 620);
    // Escape closes (during the run: abandons, asking first for a copy with
    // text); Enter on the introduction starts the exam.
    closesOnEscape(this);
    // Return is the main key and Enter the one on the numeric keypad; Qt treats them as two
    // different keys.
    for (const QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* start = new QShortcut(key, m_introduction);
        // Limits the shortcut to focus inside the introduction, so Enter typed in a copy box still
        // makes a new line and cannot start an exam.
        start->setContext(Qt::WidgetWithChildrenShortcut);
        // Going through click() gives the key the same path as the mouse, and it does nothing
        // while the button is disabled.
        connect(start, &QShortcut::activated, startButton, &QPushButton::click);
    }
}

void ExamWindow::showIntroduction()
{
    setWindowTitle(QStringLiteral("Examen"));
    m_pages->setCurrentWidget(m_introduction);
    show();
    raise();
    activateWindow();
    profileBox->setFocus();
}

void ExamWindow::showRun(const QStringList& partTitles)
{
    // Must come before boxes() is read below, so that the focus goes to a box of this run.
    sheet->setParts(partTitles);
    sheet->hintLabel->setText(QStringLiteral(
        "Tapez ici ce que vous avez écrit, pendant l'écoute ou après : une case par partie."));
    // Each run begins with handing in blocked, even if the previous one left the button enabled;
    // this class does not enable it again.
    sheet->handInButton->setEnabled(false);
    setWindowTitle(QStringLiteral("Examen"));
    m_pages->setCurrentWidget(m_run);
    show();
    raise();
    activateWindow();
    // An exam without parts gives no box, and first() must not be called on an empty list.
    if (!sheet->boxes().isEmpty())
        sheet->boxes().first()->setFocus();
}

// The visibility test lets a window that is already hidden close without asking to abandon a
// second time.
void ExamWindow::closeEvent(QCloseEvent* event)
{
    // Closed while it runs, the exam is abandoned: the main window gets its entries back.
    if (m_pages->currentWidget() == m_run && isVisible()) {
        // Relies on a direct connection: the handler has to finish, and hide the window if the
        // exam is abandoned, before the next test. With a queued one the window would still be
        // visible and the close would be refused.
        Q_EMIT abandonRequested();
        // The learner chose to keep the copy: the window stays.
        if (isVisible()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
