/*
 * Links the window to the club server: each graded attempt is queued in the client, and two
 * windows, made on first use, set the server and show the club. The queue is loaded once, before
 * anything is added to it, and the server settings follow the current user. Club reads are handed
 * to the client as a pair of functions, one that fetches and one that shows the result. Failures
 * come back as text, shown in a message or on the club window's status line.
 */
#include "ui/correction/club.h"

#include "correction/clubqueue.h"
#include "correction/clubview.h"
#include "correction/history.h"
#include "correction/progress.h"
#include "engine/safefile.h"
#include "ui/common/dialogs.h"
#include "ui/common/mainpf.h"
#include "ui/correction/clubserverwindow.h"
#include "ui/correction/clubwindow.h"
#include "ui/correction/grading.h"
#include "ui/correction/progresswindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace correction;

ClubPanel::ClubPanel(MainPF& window, Grading& grading)
    : QObject(&window), m_window(window),
      m_client(new ClubClient(ClubQueue::queuePath(window.paths.AppFolder), this))
{
    serverEntry = new QAction(QStringLiteral("Serveur du &club…"), this);
    serverEntry->setObjectName(QStringLiteral("serveurclub"));
    m_window.Parametres->addAction(serverEntry);
    clubEntry = new QAction(QStringLiteral("&Club…"), this);
    clubEntry->setObjectName(QStringLiteral("club"));
    clubEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    clubEntry->setShortcutContext(Qt::WindowShortcut);
    m_window.Corrections->addAction(clubEntry);
    connect(serverEntry, &QAction::triggered, this, &ClubPanel::showServerWindow);
    connect(clubEntry, &QAction::triggered, this, &ClubPanel::showClubWindow);

    // Written to the local history first, then queued for the club.
    connect(&grading, &Grading::recorded, this, [this](const Attempt& attempt) {
        // An attempt can be recorded before the delayed start below has run; the saved queue must
        // be loaded before this one joins it.
        if (!m_started)
            start();
        const QString why = m_client->enqueue(attempt);
        if (!why.isEmpty())
            m_window.dialogs.message(why);
    });
    connect(m_client, &ClubClient::statusChanged, this, &ClubPanel::showStatus);
    // Showing the window first also creates it if needed, so the pointer used on the next line is
    // set.
    connect(m_client, &ClubClient::passwordNeeded, this, [this](const QString& why) {
        showServerWindow();
        m_serverWindow->askPassword(why);
    });
    // After the settings panel has taken the new user.
    connect(m_window.utilchanger, &QAction::triggered, this, &ClubPanel::userChanged);
    // Runs at the first turn of the event loop, once this constructor has returned, so a message
    // about an unreadable queue does not appear in the middle of construction.
    QTimer::singleShot(0, this, &ClubPanel::start);

    // Kept as a replaceable function, so the export can run without a real file dialog. A
    // cancelled dialog returns an empty path, passed on as no value.
    askExportFile = [this](const QString& proposed) -> std::optional<QString> {
        const QString path =
            QFileDialog::getSaveFileName(&m_window, QStringLiteral("Exporter le club"), proposed,
                                         QStringLiteral("Fichiers CSV (*.csv)"));
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
}

ClubPanel::~ClubPanel() = default;

ClubServerWindow* ClubPanel::serverWindow() const
{
    return m_serverWindow;
}

ClubWindow* ClubPanel::clubWindow() const
{
    return m_clubWindow;
}

ProgressWindow* ClubPanel::learnerProgressWindow() const
{
    return m_learnerProgress;
}

// Can be called from every entry point: only the first call loads the queue. The flag is set
// before userChanged(), which does nothing while it is false. A queue that fails to load is
// reported, and the server is still set.
void ClubPanel::start()
{
    if (m_started)
        return;
    m_started = true;
    const QString why = m_client->loadQueue();
    if (!why.isEmpty())
        m_window.dialogs.message(why);
    userChanged();
}

void ClubPanel::userChanged()
{
    if (!m_started)
        return;
    const QString user = m_window.state.currentUser;
    // Choosing the same user again leaves the client's server as it is.
    if (user == m_user)
        return;
    m_user = user;
    m_client->setServer(user, ClubServer::load(m_window.store, user));
    if (m_serverWindow)
        m_serverWindow->setServer(m_client->server());
}

// Applies the server even when the user is unchanged, which userChanged() would skip. Recording
// the user here keeps a later userChanged() for the same user from reloading the settings.
void ClubPanel::saveAndConnect(const ClubServer& server)
{
    server.save(m_window.store, m_window.state.currentUser);
    m_user = m_window.state.currentUser;
    m_client->setServer(m_user, server);
}

void ClubPanel::showStatus(const ClubStatus& status)
{
    if (m_serverWindow)
        m_serverWindow->showStatus(status);
    serverEntry->setStatusTip(correction::waitingText(status.waiting));
}

void ClubPanel::showServerWindow()
{
    // Makes sure the client holds the current user's server before the new window is filled from
    // it.
    start();
    if (!m_serverWindow) {
        m_serverWindow = new ClubServerWindow(&m_window);
        connect(m_serverWindow, &ClubServerWindow::connectRequested, this,
                &ClubPanel::saveAndConnect);
        connect(m_serverWindow, &ClubServerWindow::sendRequested, m_client, &ClubClient::retry);
        // Filled only on creation; later user changes reach the window through userChanged(), so
        // reopening it does not overwrite what is being typed.
        m_serverWindow->setServer(m_client->server());
    }
    m_serverWindow->showStatus(m_client->status());
    m_serverWindow->show();
    m_serverWindow->raise();
    m_serverWindow->activateWindow();
}

void ClubPanel::showClubWindow()
{
    start();
    if (!m_clubWindow) {
        m_clubWindow = new ClubWindow(&m_window);
        connect(m_clubWindow, &ClubWindow::refreshRequested, this, &ClubPanel::refreshClub);
        connect(m_clubWindow, &ClubWindow::progressRequested, this,
                &ClubPanel::showLearnerProgress);
        connect(m_clubWindow, &ClubWindow::exportRequested, this, &ClubPanel::exportClub);
    }
    m_clubWindow->show();
    m_clubWindow->raise();
    m_clubWindow->activateWindow();
    // Each opening reads the club again, even when the window was already there.
    refreshClub();
}

void ClubPanel::refreshClub()
{
    if (!m_clubWindow)
        return;
    if (!m_client->server().isSet()) {
        m_clubWindow->setStatus(
            QStringLiteral("Aucun serveur de club n'est choisi : voyez « Paramètres → Serveur "
                           "du club… »."));
        return;
    }
    m_clubWindow->setStatus(QStringLiteral("Lecture du club sur le serveur…"));
    struct Read
    {
        QList<LearnerSummary> rows;
        bool instructor = false;
        ClubError error;
    };
    // Shared by both functions below, because this method returns before they have finished;
    // locals captured by reference would be gone.
    auto read = std::make_shared<Read>();
    // The window may be destroyed while the read is under way; this pointer then becomes null and
    // the result is dropped.
    QPointer<ClubWindow> window = m_clubWindow;
    m_client->runInWorker(
        [read](const QString& connection, const ClubError& error) {
            // An error handed in by the client is kept as it is and the read is skipped, since the
            // connection cannot be used.
            read->error =
                error ? error : readClubSummary(connection, &read->rows, &read->instructor);
        },
        [read, window] {
            if (!window)
                return;
            if (read->error) {
                window->setStatus(
                    QStringLiteral("Le club ne peut pas être lu : %1.").arg(read->error.message));
                return;
            }
            window->showSummary(read->rows);
            // One row gives "1 apprenant.", twelve give "12 apprenants."; the notice about the
            // learner's own copies is appended to either.
            QString text = read->rows.size() == 1
                               ? QStringLiteral("1 apprenant.")
                               : QStringLiteral("%1 apprenants.").arg(read->rows.size());
            // The server shows a learner their own row only.
            if (!read->instructor)
                text += QStringLiteral(" Vous n'êtes pas instructeur d'un club sur ce serveur : "
                                       "seules vos propres copies sont lisibles.");
            window->setStatus(text);
        });
}

// Reads one learner's attempts and errors, then shows them in a progress window that is made at
// the first successful read and reused for later learners. A failed read leaves that window
// untouched and reports on the club window, if there is one.
void ClubPanel::showLearnerProgress(const QString& learner)
{
    struct Read
    {
        QList<Attempt> attempts;
        QList<AttemptError> errors;
        ClubError error;
    };
    auto read = std::make_shared<Read>();
    m_client->runInWorker(
        [read, learner](const QString& connection, const ClubError& error) {
            read->error =
                error ? error
                      : readLearnerHistory(connection, learner, &read->attempts, &read->errors);
        },
        [this, read, learner] {
            if (read->error) {
                if (m_clubWindow)
                    m_clubWindow->setStatus(
                        QStringLiteral("Les progrès de « %1 » ne peuvent pas être lus : %2.")
                            .arg(learner, read->error.message));
                return;
            }
            if (!m_learnerProgress) {
                m_learnerProgress = new ProgressWindow(&m_window);
                m_learnerProgress->setObjectName(QStringLiteral("clubProgressWindow"));
                // Its buttons act on this computer's progression, not the learner's.
                m_learnerProgress->reinforceButton->hide();
                m_learnerProgress->proposeButton->hide();
            }
            m_learnerProgress->show(progressOf(read->attempts, read->errors), learner);
        });
}

// Writes the rows the club window currently holds, without reading the server again; with no
// window, the summary is built from an empty list. Returns an empty text on success, otherwise the
// reason to show.
QString ClubPanel::exportTo(const QString& path)
{
    const QByteArray bytes =
        summaryCsv(m_clubWindow ? m_clubWindow->summary() : QList<LearnerSummary>());
    SafeFile file(path);
    // The steps stop at the first failure, so commit is reached only when every byte has been
    // accepted, and the file's error then describes the step that failed.
    if (!file.open() || !file.write(bytes.constData(), bytes.size()) || !file.commit())
        return QStringLiteral("Le club ne peut pas être exporté : %1").arg(file.error());
    return {};
}

void ClubPanel::exportClub()
{
    if (!m_clubWindow)
        return;
    const std::optional<QString> path =
        askExportFile(QDir(m_window.paths.AppFolder).filePath(QStringLiteral("club.csv")));
    // No path means the user cancelled: nothing is written and the status line keeps its text.
    if (!path)
        return;
    const QString why = exportTo(*path);
    if (!why.isEmpty())
        m_window.dialogs.message(why);
    else
        m_clubWindow->setStatus(QStringLiteral("Club exporté dans « %1 ».").arg(*path));
}
