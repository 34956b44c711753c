/*
 * Sends queued attempts to the club's database server from a second thread, so that the thread
 * owning the ClubClient never waits on the network. requestFlush() puts the wanted server, user
 * and generation into the mutex-guarded Shared and posts work() to the ClubWorker, which opens or
 * reuses the connection, sends what waits, takes it off the queue and emits a status. That status
 * returns as a queued signal and is dropped if the server was changed meanwhile. runInWorker()
 * passes other jobs through the same thread and connection, so jobs and flushes run one after
 * another.
 */
#include "correction/clubclient.h"

#include "correction/clubsender.h"

#include <QSqlDatabase>
#include <QThread>
#include <QUuid>

namespace correction {

namespace {

// Makes each connection name unique (club-1, club-2…), because Qt files SQL connections by name
// for the whole program.
int clientCount = 0;

// The password counts as well: a newly typed one must lead to a new login, not to reuse of the
// open connection.
bool sameServer(const ClubServer& a, const ClubServer& b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database &&
           a.learner == b.learner && a.password == b.password;
}

} // namespace

QString statusText(const ClubStatus& s)
{
    if (!s.configured)
        return QStringLiteral("Aucun serveur de club : l'historique reste sur cet ordinateur.");
    if (s.working && !s.connected)
        return QStringLiteral("Connexion au serveur du club…");
    // The message is set inside a sentence that brings its own full stop, so a final one is
    // dropped.
    QString why = s.message;
    if (why.endsWith(u'.'))
        why.chop(1);
    if (s.connected && why.isEmpty())
        return QStringLiteral("Connecté au serveur du club, connexion %1.")
            .arg(encryptionText(s.encrypted));
    // Connected, but the server would not take what waits.
    if (s.connected)
        return QStringLiteral(
                   "Connecté au serveur du club, connexion %1, mais les copies en attente "
                   "n'ont pas pu être envoyées : %2.")
            .arg(encryptionText(s.encrypted), why);
    return QStringLiteral("Non connecté au serveur du club : %1.").arg(why);
}

// Lives in the client's thread; owns the connection.
class ClubWorker : public QObject
{
    Q_OBJECT
public:
    ClubWorker(std::shared_ptr<ClubClient::Shared> shared, const QString& connection)
        : m_shared(std::move(shared)), m_connection(connection)
    {
    }
    // Reached through deleteLater when the thread finishes, so the connection is closed in the
    // thread that opened it, as Qt SQL requires.
    ~ClubWorker() override { close(); }

    void work()
    {
        ClubServer server;
        QString user;
        int generation;
        {
            QMutexLocker lock(&m_shared->mutex);
            server = m_shared->server;
            user = m_shared->user;
            generation = m_shared->generation;
            // Cleared under the same lock that copies the request: a later request posts another
            // work(), an earlier one is already in this copy.
            m_shared->flushPending = false;
        }
        ClubStatus status;
        status.configured = server.isSet();
        ClubError error;
        if (!status.configured)
            close();
        else if (open(server, &error)) {
            status.connected = true;
            QList<ClubAttempt> waiting;
            {
                // Only the copy is made under the lock; sending without it lets enqueue() go on
                // during a slow exchange.
                QMutexLocker lock(&m_shared->mutex);
                waiting = m_shared->queue.waitingFor(user);
            }
            ServerLink link(m_connection);
            QStringList sent;
            for (const ClubAttempt& c : waiting) {
                const ClubError e = link.send(c);
                // A duplicate counts as sent, or it would stay queued and come back at every
                // flush. Any other failure ends the loop: if A goes through, B is a duplicate and
                // C fails, A and B leave the queue while C and what follows stay.
                if (e && e.kind != ClubFailure::Duplicate) {
                    error = e;
                    break;
                }
                sent.append(c.uid);
            }
            QString written;
            {
                QMutexLocker lock(&m_shared->mutex);
                written = m_shared->queue.removeSent(sent);
            }
            if (!error && !written.isEmpty())
                error = {ClubFailure::Refused, written};
            // Closing here makes the next open() connect afresh; after other send failures the
            // connection is kept for reuse.
            if (error.kind == ClubFailure::Unreachable) {
                close();
                status.connected = false;
            }
        }
        // m_session may still hold the values of an earlier connection, so it counts only while
        // connected.
        status.encrypted = status.connected && m_session.encrypted;
        status.instructor = status.connected && m_session.instructor;
        status.failure = error.kind;
        status.message = error.message;
        {
            QMutexLocker lock(&m_shared->mutex);
            status.waiting = m_shared->queue.waiting(user);
        }
        Q_EMIT done(status, generation);
    }

    // The job is called even when the connection could not be opened, so it must look at the error
    // before using the connection.
    void job(const ClubServer& server, const ClubClient::Job& job, quint64 id)
    {
        ClubError error;
        if (!server.isSet())
            error = {ClubFailure::Refused, QStringLiteral("aucun serveur de club n'est choisi")};
        else
            open(server, &error);
        job(m_connection, error);
        Q_EMIT jobDone(id);
    }

Q_SIGNALS:
    void done(const correction::ClubStatus& status, int generation);
    void jobDone(quint64 id);

private:
    bool open(const ClubServer& server, ClubError* error)
    {
        if (m_open && sameServer(server, m_openFor) &&
            QSqlDatabase::database(m_connection, false).isOpen())
            return true;
        // The new connection takes the same name, so the old one has to be removed first.
        close();
        *error = openClub(server, m_connection, &m_session);
        m_open = !*error;
        m_openFor = server;
        return m_open;
    }

    void close()
    {
        if (QSqlDatabase::contains(m_connection)) {
            // The handle is a temporary, gone before removeDatabase() runs; Qt warns when a
            // connection is removed while a handle to it remains.
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
        m_open = false;
    }

    // Shared ownership, because the thread can outlive the client when its destructor stops
    // waiting, and work() still needs the mutex and queue.
    std::shared_ptr<ClubClient::Shared> m_shared;
    QString m_connection;
    ClubServer m_openFor;
    ClubSession m_session;
    bool m_open = false;
};

ClubClient::ClubClient(const QString& queuePath, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>(queuePath))
{
    qRegisterMetaType<correction::ClubStatus>();
    // Without a parent, so that the destructor can leave a thread that is still running; deleting
    // a running QThread aborts the program.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("club"));
    m_worker = new ClubWorker(m_shared, QStringLiteral("club-%1").arg(++clientCount));
    m_worker->moveToThread(m_thread);
    connect(m_worker, &ClubWorker::done, this, &ClubClient::onWorkDone, Qt::QueuedConnection);
    connect(m_worker, &ClubWorker::jobDone, this, &ClubClient::onJobDone, Qt::QueuedConnection);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    m_retry.setInterval(60 * 1000);
    connect(&m_retry, &QTimer::timeout, this, &ClubClient::retry);
}

ClubClient::~ClubClient()
{
    disconnect(m_worker, nullptr, this, nullptr);
    m_thread->quit();
    // A server that never answers keeps the thread in libpq until its
    // timeouts: the program does not wait for it at the end.
    if (m_thread->wait(3000))
        delete m_thread;
}

QString ClubClient::loadQueue()
{
    QString why;
    {
        QMutexLocker lock(&m_shared->mutex);
        why = m_shared->queue.load();
    }
    m_status.waiting = waiting();
    return why;
}

// Takes the mutex, which is not recursive: callers must have released it, hence their small locked
// blocks.
int ClubClient::waiting() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->queue.waiting(m_user);
}

void ClubClient::setServer(const QString& user, const ClubServer& server)
{
    m_user = user;
    m_server = server;
    // A result for the former server still carries the old number: after going from 3 to 4,
    // onWorkDone() ignores a 3.
    ++m_generation;
    m_status = {};
    m_status.configured = server.isSet();
    m_status.waiting = waiting();
    Q_EMIT statusChanged(m_status);
    requestFlush();
}

QString ClubClient::enqueue(const Attempt& attempt, const QList<ReactionTime>& reactions)
{
    if (!m_server.isSet())
        return {};
    QString why;
    {
        QMutexLocker lock(&m_shared->mutex);
        // The history's token is the attempt's one id, on the server too.
        const bool hasToken = !QUuid::fromString(attempt.token).isNull();
        why = m_shared->queue.add({hasToken ? attempt.token : newAttemptUid(), attempt, reactions});
    }
    m_status.waiting = waiting();
    Q_EMIT statusChanged(m_status);
    requestFlush();
    return why;
}

void ClubClient::retry()
{
    requestFlush();
}

void ClubClient::requestFlush()
{
    if (!m_server.isSet()) {
        m_retry.stop();
        return;
    }
    m_status.working = true;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->server = m_server;
        m_shared->user = m_user;
        m_shared->generation = m_generation;
        // Tested after the fields are refreshed, so the work() already posted picks up the latest
        // server and user, and no second one is needed.
        if (m_shared->flushPending)
            return;
        m_shared->flushPending = true;
    }
    ClubWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker] { worker->work(); }, Qt::QueuedConnection);
}

void ClubClient::runInWorker(Job job, std::function<void()> done)
{
    const quint64 id = ++m_nextJob;
    // The callback stays here and only its id travels, so it runs and is destroyed in this
    // object's thread.
    m_jobs.insert(id, std::move(done));
    const ClubServer server = m_server;
    ClubWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, server, job = std::move(job), id] { worker->job(server, job, id); },
        Qt::QueuedConnection);
}

void ClubClient::onJobDone(quint64 id)
{
    // Taken out before the call, so the callback may itself start another job.
    const std::function<void()> done = m_jobs.take(id);
    if (done)
        done();
}

void ClubClient::onWorkDone(const ClubStatus& status, int generation)
{
    if (generation != m_generation)
        return;
    m_status = status;
    // Counted again, since attempts may have been queued after the worker counted.
    m_status.waiting = waiting();
    // Only an unreachable server is worth retrying by timer; a refusal or a wrong password would
    // most likely meet the same answer a minute later.
    if (m_status.waiting > 0 && m_status.failure == ClubFailure::Unreachable)
        m_retry.start();
    else
        m_retry.stop();
    Q_EMIT statusChanged(m_status);
    if (status.failure == ClubFailure::Password)
        Q_EMIT passwordNeeded(status.message);
}

} // namespace correction

#include "clubclient.moc"
