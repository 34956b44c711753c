#pragma once

#include "correction/clubqueue.h"
#include "correction/clubserver.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QThread;

namespace correction {

// What the window says of the club's server.
struct ClubStatus
{
    bool configured = false; // a server is set for this user
    bool connected = false;
    bool encrypted = false;
    bool instructor = false;
    bool working = false; // a connection or a send is under way
    int waiting = 0;      // attempts of this user not yet on the server
    ClubFailure failure = ClubFailure::None;
    QString message; // French: the last failure, empty when all is well
};

} // namespace correction

Q_DECLARE_METATYPE(correction::ClubStatus)

namespace correction {

// "Connecté, connexion chiffrée (TLS)", "Non connecté : …".
QString statusText(const ClubStatus& status);

class ClubWorker;

// The club's side of the history, for the window. The queue is read and
// written in the caller's thread (a small file); the connection and every
// exchange with the server run in a thread of their own, so that a server
// that is away or never answers never holds the window.
class ClubClient : public QObject
{
    Q_OBJECT
public:
    explicit ClubClient(const QString& queuePath, QObject* parent = nullptr);
    ~ClubClient() override;

    // Reads the queue; French when it was damaged (then set aside) or unreadable.
    QString loadQueue();

    // The current Tavelin user and their server (with the password typed this
    // session, if any). Connects and sends what waits, in the background.
    void setServer(const QString& user, const ClubServer& server);
    const ClubServer& server() const { return m_server; }

    // Queues an attempt already given to the local history, then sends what
    // waits in the background. Does nothing without a server. French when
    // the queue file cannot be written (the attempt then stays in memory).
    QString enqueue(const Attempt& attempt, const QList<ReactionTime>& reactions = {});

    // Tries again now (also done every minute while attempts wait).
    void retry();

    ClubStatus status() const { return m_status; }
    int waiting() const;

    // Runs `job` in the worker's thread with the connection open (or the
    // failure that kept it closed), then `done` in this object's thread.
    using Job = std::function<void(const QString& connection, const ClubError& error)>;
    void runInWorker(Job job, std::function<void()> done);

Q_SIGNALS:
    void statusChanged(const correction::ClubStatus& status);
    // The server wants a password (none given, or a wrong one).
    void passwordNeeded(const QString& why);

private:
    friend class ClubWorker;
    struct Shared
    {
        QMutex mutex;
        ClubQueue queue;
        // What the next flush works for; `flushPending` folds requests made
        // while one waits into it.
        ClubServer server;
        QString user;
        int generation = 0;
        bool flushPending = false;
        explicit Shared(const QString& path) : queue(path) {}
    };
    void requestFlush();
    void onWorkDone(const correction::ClubStatus& status, int generation);
    void onJobDone(quint64 id);

    std::shared_ptr<Shared> m_shared;
    ClubServer m_server;
    QString m_user;
    int m_generation = 0; // bumped when the server changes: older results are ignored
    ClubStatus m_status;
    QThread* m_thread = nullptr;
    ClubWorker* m_worker = nullptr;
    QTimer m_retry;
    quint64 m_nextJob = 0;
    QHash<quint64, std::function<void()>> m_jobs;
};

} // namespace correction
