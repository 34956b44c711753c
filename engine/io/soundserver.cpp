#include "engine/io/soundserver.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QTimer>

SoundServer& SoundServer::instance()
{
    // Never destroyed: the thread may still wait for a server when the
    // program ends.
    static SoundServer* server = new SoundServer;
    return *server;
}

SoundServer::SoundServer()
{
    // The thread keeps its event loop: the multimedia layer's retries run there.
    connect(&m_thread, &QThread::started, &m_thread, [this] {
        QMediaDevices::defaultAudioOutput();
        markReached();
    }, Qt::DirectConnection);
}

void SoundServer::start()
{
    m_started = true;
    m_deadline = QDeadlineTimer(kFirstWaitMs);
    m_thread.start();
    QTimer::singleShot(kFirstWaitMs, this, [this] {
        m_mutex.lock();
        const bool late = !m_reached;
        m_mutex.unlock();
        if (late)
            Q_EMIT slow();
    });
}

void SoundServer::markReached()
{
    {
        QMutexLocker lock(&m_mutex);
        m_reached = true;
        m_over.wakeAll();
    }
    QMetaObject::invokeMethod(this, &SoundServer::contacted, Qt::QueuedConnection);
}

bool SoundServer::reached()
{
    QMutexLocker lock(&m_mutex);
    if (!m_started)
        start();
    while (!m_reached && !m_deadline.hasExpired())
        m_over.wait(&m_mutex, m_deadline);
    return m_reached;
}
