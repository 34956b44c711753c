#pragma once

#include "correction/clubclient.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ClubServerWindow;
class ClubWindow;
class Grading;
class MainPF;
class ProgressWindow;
class QAction;

// The club's shared history in the window: "Paramètres → Serveur du club…",
// "Corrections → Club…", and each attempt the history records sent to the
// club's server (queued first, sent off the window's thread).
class ClubPanel : public QObject
{
    Q_OBJECT
public:
    ClubPanel(MainPF& window, Grading& grading);
    ~ClubPanel() override;

    QAction* serverEntry; // "Serveur du club…"
    QAction* clubEntry;   // "Club…"

    // Reads the queue and connects for the current user; done once the
    // event loop runs, so that the start-up never waits for the server.
    void start();

    void showServerWindow();
    void showClubWindow();
    // Writes the club's table, as last read, to `path` (CSV). French when it fails.
    QString exportTo(const QString& path);

    // The save-file dialog of the export; tests answer it.
    std::function<std::optional<QString>(const QString& proposed)> askExportFile;

    correction::ClubClient& client() { return *m_client; }
    ClubServerWindow* serverWindow() const;
    ClubWindow* clubWindow() const;
    ProgressWindow* learnerProgressWindow() const;

private:
    void userChanged();
    void saveAndConnect(const correction::ClubServer& server);
    void showStatus(const correction::ClubStatus& status);
    void refreshClub();
    void showLearnerProgress(const QString& learner);
    void exportClub();

    MainPF& m_window;
    correction::ClubClient* m_client;
    bool m_started = false;
    QString m_user;
    QPointer<ClubServerWindow> m_serverWindow;
    QPointer<ClubWindow> m_clubWindow;
    QPointer<ProgressWindow> m_learnerProgress;
};
