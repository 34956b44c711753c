/*
 * Compares what the learner typed with the exercise text that was sent, records the outcome and
 * turns past attempts into progress figures. A click on the marking entry splits the exercise text
 * into parts and opens a sheet with one box for each; handing the sheet in passes both lists to
 * grade(), which marks, records, shows and announces. The history store is shared by marking and
 * progress and is created by whichever needs it first, so history() is the way to reach it. When
 * the figures cannot be read, a timer repeats the reading for as long as the progress window stays
 * visible.
 */
#include "ui/correction/grading.h"

#include "ui/correction/windowkeys.h"

#include "correction/drillhistory.h"
#include "ui/common/drillsummary.h"

#include "correction/history.h"
#include "correction/markingtext.h"
#include "correction/progress.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/markingwindow.h"
#include "ui/correction/progresswindow.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "engine/timingowner.h"
#include "exercises/progression.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/announcer.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The index counts from 0 and the title from 1: index 0 of 3 gives "Partie 1 sur 3". A text in one
// piece gets no number.
QString partTitle(int index, int count)
{
    return count == 1 ? QStringLiteral("Votre copie")
                      : QStringLiteral("Partie %1 sur %2").arg(index + 1).arg(count);
}

} // namespace

Grading::Grading(MainPF& window)
    : QObject(&window), m_window(window)
{
    m_window.Corrections->addSeparator();
    markCopyEntry = m_window.Corrections->addAction(QStringLiteral("Noter ma copie…"));
    markCopyEntry->setObjectName(QStringLiteral("notercopie"));
    markCopyEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // The exam has its own sheet, marked once the sound is over.
    m_window.lockDuringExam(markCopyEntry);
    progressEntry = m_window.Corrections->addAction(QStringLiteral("Progrès…"));
    progressEntry->setObjectName(QStringLiteral("progres"));
    progressEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    for (QAction* a : {markCopyEntry, progressEntry})
        a->setShortcutContext(Qt::WindowShortcut);
    connect(markCopyEntry, &QAction::triggered, this, &Grading::markCopy_Click);
    connect(progressEntry, &QAction::triggered, this, &Grading::progress_Click);

    // Single shot, because showProgress() starts it again after each failed reading: at most one
    // retry is pending, 5000 ms after the last failure.
    m_progressRetry = new QTimer(this);
    m_progressRetry->setSingleShot(true);
    m_progressRetry->setInterval(5000);
    connect(m_progressRetry, &QTimer::timeout, this, [this] {
        // A hidden or deleted window lets the retries lapse, since nothing restarts the timer
        // here; the next click on the progress entry starts them again if the reading still fails.
        if (m_progressWindow && m_progressWindow->isVisible())
            showProgress(false);
    });

    // A text file is an exercise of its own kind; the generated kinds are
    // said by the exercise handlers (setExercise).
    const auto textFile = [this] { setExercise(QStringLiteral("fichier-texte"), QStringLiteral("Fichier texte")); };
    connect(m_window.ouvrir, &QAction::triggered, this, textFile);
    connect(m_window.fileList, &QListWidget::itemClicked, this, textFile);
}

void Grading::setExercise(const QString& id, const QString& caption)
{
    m_exerciseId = id;
    m_exerciseCaption = caption;
}

Grading::~Grading() = default;

// Null until grade() has marked a first copy. The pointer is a QPointer, so it also falls back to
// null if the window is deleted, and grade() then makes a new one.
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

// Read from the store for the current user at each call and not kept in a member, so a change of
// user or of limit counts from the next marking on.
int Grading::errorLimit() const
{
    Settings s;
    s.apply(Setting::ErrorLimit, m_window.store.get(m_window.state.currentUser,
                                                    QString::fromLatin1(settings::field(Setting::ErrorLimit).key)));
    return s.errorLimit();
}

// The number passes through a Settings object and is saved as the text that object gives back, so
// the store holds the same form that errorLimit() feeds to apply().
void Grading::setErrorLimit(int limit)
{
    const settings::Field& f = settings::field(Setting::ErrorLimit);
    Settings s;
    s.apply(Setting::ErrorLimit, QString::number(limit));
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(f.key), s.text(Setting::ErrorLimit));
}

HistoryStore& Grading::history()
{
    if (!m_history) {
        m_history = std::make_unique<HistoryStore>(HistoryStore::historyPath(m_window.paths.AppFolder));
        // Set before open(), so that no attempt can be recorded through this store without the
        // signal. Capturing this is sound because the store belongs to this object and dies with
        // it.
        m_history->setAfterRecord([this](const Attempt& a) { Q_EMIT recorded(a); });
        // The store is kept even when opening fails: the message is shown once, and later calls
        // return the same store without opening it again.
        const QString why = m_history->open();
        if (!why.isEmpty())
            m_window.dialogs.message(why);
    }
    return *m_history;
}

// Without a profile the errors are judged part by part against the user's own limit, and the empty
// profile id makes the other overload skip applyRule().
Marking Grading::grade(const QStringList& sent, const QStringList& copies, const QString& kind,
                       const QString& caption)
{
    return grade(sent, copies, kind, caption, {correction::PassRule::Kind::EachPart, errorLimit()}, {});
}

Marking Grading::grade(const QStringList& sent, const QStringList& copies, const QString& kind,
                       const QString& caption, const correction::PassRule& rule, const QString& profile)
{
    // The rule's number serves as a limit for each part at first; for an exam profile, applyRule()
    // then reworks the verdict by the kind of rule, such as a total over the parts.
    Marking marking = markParts(sent, copies, rule.maxErrors);
    if (!profile.isEmpty())
        correction::applyRule(marking, rule);
    // Leaving here comes before history() and before the marking window, so a refused copy leaves
    // no attempt behind and the window keeps the previous marking.
    if (!marking.error.isEmpty()) {
        m_window.dialogs.message(marking.error);
        return marking;
    }
    // The speed of the timing the exercise was sounded with.
    const Settings shown = m_window.shownSettings();
    Attempt attempt = attemptFromMarking(marking, m_window.state.currentUser, QDateTime::currentDateTime(),
                                         kind, m_window.timing->speedWpm(), int(shown.frequencyHz()));
    attempt.profile = profile;
    // A failure to record is held back until the marking has been shown and announced, so the
    // learner gets the verdict even when the history cannot take the attempt.
    const QString why = history().record(attempt);
    if (!m_markingWindow)
        m_markingWindow = new MarkingWindow(&m_window);
    m_markingWindow->show(marking, QStringLiteral("Copie notée (%1) — %2").arg(caption.isEmpty() ? kind : caption, verdictText(marking.admitted)));
    m_window.announcer->announce(spokenVerdict(marking));
    if (!why.isEmpty())
        m_window.dialogs.message(why);
    return marking;
}

void Grading::markCopy_Click()
{
    m_sheetParts.clear();
    // The parts are kept as they stand now. handInCopy() marks against this list and not against
    // the text box, so an exercise text changed while the learner types does not alter what the
    // copy is compared with.
    for (const TextPart& part : splitParts(m_window.EXO->text()))
        m_sheetParts << part.text;
    // The test is on the characters that count for marking, over all parts together: a text that
    // is not empty but holds none of them is refused as well.
    if (markedCharacters(m_sheetParts.join(QString())).isEmpty()) {
        m_window.dialogs.message(QStringLiteral(
            "Le texte de l'exercice est vide : il n'y a pas de copie à noter."));
        return;
    }
    if (!m_copySheet) {
        m_copySheet = new CopySheet(&m_window);
        // The sheet has the main window as parent, and without this flag it would be drawn inside
        // it instead of as a window of its own.
        m_copySheet->setWindowFlag(Qt::Window);
        m_copySheet->setWindowTitle(QStringLiteral("Noter ma copie"));
        m_copySheet->resize(560, 420);
        // Connected only when the sheet is made. Connecting at each opening would add up, and one
        // hand-in would then be marked and recorded several times.
        connect(m_copySheet, &CopySheet::handedIn, this, &Grading::handInCopy);
        closesOnEscape(m_copySheet);
    }
    // One title for each sent part, in the same order, so that the copies the sheet returns line
    // up with m_sheetParts in grade().
    QStringList titles;
    for (int i = 0; i < m_sheetParts.size(); ++i)
        titles << partTitle(i, int(m_sheetParts.size()));
    m_copySheet->setParts(titles);
    m_copySheet->hintLabel->setText(
        QStringLiteral("Tapez ce que vous avez copié de l'exercice « %1 », puis cliquez sur « Noter "
                       "ma copie ». Les espaces et les retours à la ligne ne comptent pas ; au plus "
                       "%2 par partie.")
            .arg(m_exerciseCaption, errorCountText(errorLimit())));
    m_copySheet->show();
    m_copySheet->raise();
    m_copySheet->activateWindow();
    // The learner types the copy at once.
    if (!m_copySheet->boxes().isEmpty())
        m_copySheet->boxes().first()->setFocus();
}

void Grading::handInCopy()
{
    if (!m_copySheet)
        return;
    const Marking marking = grade(m_sheetParts, m_copySheet->copies(), m_exerciseId, m_exerciseCaption);
    // A refused copy stays on the sheet, so that nothing typed is lost.
    if (marking.error.isEmpty())
        m_copySheet->close();
}

void Grading::progress_Click()
{
    showProgress(true);
}

// With tell true the user asked for the figures: they are shown whatever happens and a failure is
// explained. With tell false the timer asks, and a failure only leads to another silent try.
void Grading::showProgress(bool tell)
{
    const QString& user = m_window.state.currentUser;
    HistoryStore& store = history();
    const QList<Attempt> attempts = store.attempts(user);
    // The store is asked for its error after each of the two readings, and the first one found is
    // kept; a fault in either makes the figures count as unread.
    QString why = store.readError();
    const QList<AttemptError> errors = store.errorsOfLast(user, kProgressAttempts);
    if (why.isEmpty())
        why = store.readError();
    const Progress progress = progressOf(attempts, errors);
    if (!m_progressWindow) {
        m_progressWindow = new ProgressWindow(&m_window);
        connect(m_progressWindow, &ProgressWindow::reinforceRequested, this, &Grading::reinforce);
        connect(m_progressWindow, &ProgressWindow::proposeRequested, this, &Grading::proposeNextCharacter);
    }
    // A retry that still cannot read leaves the figures shown as they are.
    if (tell || why.isEmpty()) {
        m_progressWindow->show(progress, user, errorLimit());
        DrillHistory drills(HistoryStore::historyPath(m_window.paths.AppFolder));
        m_progressWindow->showDrills(ui::drillsProgressText(drills, user));
    }
    // One good reading ends the retries, including one still pending from an earlier failure.
    if (why.isEmpty()) {
        m_progressRetry->stop();
        return;
    }
    // Starting a timer that already runs only sets it back to its full interval, so repeated
    // clicks do not pile up retries.
    m_progressRetry->start();
    if (tell)
        m_window.dialogs.message(why + QStringLiteral(" : les derniers chiffres lus sont affichés ; "
                                                      "ils seront mis à jour dès qu'il pourra être lu."));
}

// Opening the store is all that is done here. With no journal file on disk the store stays closed,
// and the start of the program does not pay for it.
void Grading::resumeWaiting()
{
    if (QFileInfo::exists(HistoryStore::journalPath(HistoryStore::historyPath(m_window.paths.AppFolder))))
        history();
}

void Grading::settleAtQuit()
{
    // A history that was not opened in this session is not opened just to quit.
    if (!m_history)
        return;
    const QString why = m_history->settle();
    if (!why.isEmpty())
        m_window.dialogs.message(why);
}

// Replaces whatever the field held; characters asked for one after another do not add up.
void Grading::reinforce(const QString& character)
{
    m_window.renfor->setText(character);
}

// Works from the figures the progress window last received, not from a new reading, so the
// proposal agrees with what the user sees. Without that window there are no figures and nothing is
// proposed.
void Grading::proposeNextCharacter()
{
    if (!m_progressWindow)
        return;
    const QString current = m_window.PROGRESS->currentText();
    // The leading :: is needed: the member of the same name hides the free function, which does
    // the actual choosing.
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
    // The proposal carries the whole new progression, not just the added character, so it replaces
    // the edit text. Nothing changes unless the user agrees.
    if (m_window.dialogs.question(
            QStringLiteral("Vous copiez les caractères de la progression à %1 % au moins. Ajouter « %2 » "
                           "à la progression ?")
                .arg(kProgressionPercent)
                .arg(proposal->character)))
        m_window.PROGRESS->setEditText(proposal->progression);
}
