#include "ui/correction/grading.h"

#include "correction/history.h"
#include "correction/markingtext.h"
#include "correction/progress.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/markingwindow.h"
#include "ui/correction/progresswindow.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "exercises/progression.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr const char* kErrorLimitKey = "limiteerreurs";
constexpr int kMaxErrorLimit = 99;

QString partTitle(int index, int count)
{
    return count == 1 ? QStringLiteral("Votre copie")
                      : QStringLiteral("Partie %1 sur %2").arg(index + 1).arg(count);
}

} // namespace

Grading::Grading(MainPF& window)
    : QObject(&window), m_window(window), m_lastKind(QStringLiteral("Exercice"))
{
    m_window.Corrections->addSeparator();
    markCopyEntry = m_window.Corrections->addAction(QStringLiteral("Noter ma copie…"));
    markCopyEntry->setObjectName(QStringLiteral("notercopie"));
    markCopyEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    progressEntry = m_window.Corrections->addAction(QStringLiteral("Progrès…"));
    progressEntry->setObjectName(QStringLiteral("progres"));
    progressEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    for (QAction* a : {markCopyEntry, progressEntry})
        a->setShortcutContext(Qt::WindowShortcut);
    connect(markCopyEntry, &QAction::triggered, this, &Grading::markCopy_Click);
    connect(progressEntry, &QAction::triggered, this, &Grading::progress_Click);

    // The kind of exercise recorded with a copy: the entry that made the text.
    for (QAction* a : {m_window.EXAMENCOMPLET, m_window.G36EXAMEN, m_window.G36lettres,
                       m_window.G36chiffres, m_window.G12ponctuations, m_window.G36Melanges,
                       m_window.motprogression, m_window.Maleatoires, m_window.MaleatoiresAcc,
                       m_window.indicatifs})
        connect(a, &QAction::triggered, this, [this, a] { m_lastKind = a->text(); });
    connect(m_window.ouvrir, &QAction::triggered, this,
            [this] { m_lastKind = QStringLiteral("Fichier texte"); });
    connect(m_window.fileList, &QListWidget::itemClicked, this,
            [this] { m_lastKind = QStringLiteral("Fichier texte"); });
}

Grading::~Grading() = default;

MarkingWindow* Grading::markingWindow() const
{
    return m_markingWindow;
}

CopySheet* Grading::copySheet() const
{
    return m_copySheet;
}

ProgressWindow* Grading::progressWindow() const
{
    return m_progressWindow;
}

int Grading::errorLimit() const
{
    const QString stored = m_window.store.get(m_window.state.currentUser, QString::fromLatin1(kErrorLimitKey));
    return std::clamp(readWhole(stored), 0, kMaxErrorLimit);
}

void Grading::setErrorLimit(int limit)
{
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(kErrorLimitKey),
                        QString::number(std::clamp(limit, 0, kMaxErrorLimit)));
}

HistoryStore& Grading::history()
{
    if (!m_history) {
        m_history = std::make_unique<HistoryStore>(HistoryStore::historyPath(m_window.paths.AppFolder));
        const QString why = m_history->open();
        if (!why.isEmpty())
            m_window.dialogs.message(why);
    }
    return *m_history;
}

Marking Grading::grade(const QStringList& sent, const QStringList& copies, const QString& kind)
{
    const Marking marking = markParts(sent, copies, errorLimit());
    if (!marking.error.isEmpty()) {
        m_window.dialogs.message(marking.error);
        return marking;
    }
    const Settings shown = m_window.shownSettings();
    const QString why = history().record(attemptFromMarking(marking, m_window.state.currentUser,
                                                            QDateTime::currentDateTime(), kind,
                                                            shown.number("vitesse"),
                                                            int(shown.number("frequence"))));
    if (!m_markingWindow)
        m_markingWindow = new MarkingWindow(&m_window);
    m_markingWindow->show(marking, QStringLiteral("Copie notée (%1) — %2").arg(kind, verdictText(marking.admitted)));
    if (!why.isEmpty())
        m_window.dialogs.message(why);
    return marking;
}

void Grading::markCopy_Click()
{
    // The exam has its own sheet, marked once the sound is over.
    if (m_window.state.examRunning)
        return;
    m_sheetParts.clear();
    for (const TextPart& part : splitParts(m_window.EXO->text()))
        m_sheetParts << part.text;
    if (markedCharacters(m_sheetParts.join(QString())).isEmpty()) {
        m_window.dialogs.message(QStringLiteral(
            "Le texte de l'exercice est vide : il n'y a pas de copie à noter."));
        return;
    }
    if (!m_copySheet) {
        m_copySheet = new CopySheet(&m_window);
        m_copySheet->setWindowFlag(Qt::Window);
        m_copySheet->setWindowTitle(QStringLiteral("Noter ma copie"));
        m_copySheet->resize(560, 420);
        connect(m_copySheet, &CopySheet::handedIn, this, &Grading::handInCopy);
    }
    QStringList titles;
    for (int i = 0; i < m_sheetParts.size(); ++i)
        titles << partTitle(i, int(m_sheetParts.size()));
    m_copySheet->setParts(titles);
    m_copySheet->hintLabel->setText(
        QStringLiteral("Tapez ce que vous avez copié de l'exercice « %1 », puis cliquez sur « Noter "
                       "ma copie ». Les espaces et les retours à la ligne ne comptent pas ; au plus "
                       "%2 par partie.")
            .arg(m_lastKind, errorCountText(errorLimit())));
    m_copySheet->show();
    m_copySheet->raise();
}

void Grading::handInCopy()
{
    if (!m_copySheet)
        return;
    const Marking marking = grade(m_sheetParts, m_copySheet->copies(), m_lastKind);
    // A refused copy stays on the sheet, so that nothing typed is lost.
    if (marking.error.isEmpty())
        m_copySheet->close();
}

void Grading::progress_Click()
{
    const QString& user = m_window.state.currentUser;
    HistoryStore& store = history();
    const Progress progress = progressOf(store.attempts(user), store.errorsOfLast(user, kProgressAttempts));
    if (!m_progressWindow) {
        m_progressWindow = new ProgressWindow(&m_window);
        connect(m_progressWindow, &ProgressWindow::reinforceRequested, this, &Grading::reinforce);
        connect(m_progressWindow, &ProgressWindow::proposeRequested, this, &Grading::proposeNextCharacter);
    }
    m_progressWindow->show(progress, user);
}

void Grading::reinforce(const QString& character)
{
    m_window.renfor->setText(character);
}

void Grading::proposeNextCharacter()
{
    if (!m_progressWindow)
        return;
    const QString current = m_window.PROGRESS->currentText();
    const auto proposal = ::proposeNextCharacter(current, exercises::progressionEntries(),
                                                 m_progressWindow->progress().characters);
    if (!proposal) {
        m_window.dialogs.message(
            QStringLiteral("Pas encore de nouveau caractère : chacun de ceux de la progression "
                           "« %1 » doit d'abord être copié juste à %2 % au moins, sur %3 envois au "
                           "moins (ou la progression n'est pas le début d'une des séries "
                           "d'apprentissage).")
                .arg(current)
                .arg(kProgressionPercent)
                .arg(kProgressionMinSent));
        return;
    }
    if (m_window.dialogs.question(
            QStringLiteral("Vous copiez les caractères de la progression à %1 % au moins. Ajouter « %2 » "
                           "à la progression ?")
                .arg(kProgressionPercent)
                .arg(proposal->character)))
        m_window.PROGRESS->setEditText(proposal->progression);
}
