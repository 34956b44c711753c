#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

// The first contact with the sound server, made on a thread of its own. The
// multimedia layer waits 30 s for a server that accepts the connection but
// never answers, and tries again every 3 s on the thread that first asked:
// on the window's thread that would freeze it for good. Until the first
// contact is over, no one else may ask the multimedia layer anything.
class SoundServer : public QObject
{
    Q_OBJECT
public:
    // How long the first asker waits before going on without the server.
    static constexpr int kFirstWaitMs = 1000;

    // The program's one instance, on the main thread.
    static SoundServer& instance();

    // Starts the first contact if it has not started, and waits for it until
    // kFirstWaitMs after its start. True once it is over, whatever it found.
    bool reached();

Q_SIGNALS:
    // The first contact is over (delivered on the main thread).
    void contacted();
    // The first contact outlasted kFirstWaitMs; emitted once.
    void slow();

private:
    SoundServer();
    void start();
    void markReached();

    QThread m_thread;
    QMutex m_mutex;
    QWaitCondition m_over;
    bool m_started = false;
    bool m_reached = false;
    QDeadlineTimer m_deadline;
};
