/*
 * Sounds a sine while a key is down, on an audio stream fed from a thread of its own. Sidetone
 * stays on its owner's thread, keeps the settings and the open state, and passes work to
 * SidetoneStream: queued for tone and key changes, blocking for open and close. The stream tops up
 * the sink with generated samples on a timer and at once on a key change. Its news goes back as
 * calls queued to the owner, which emits the signals there.
 */
#include "engine/io/sidetone.h"

#include "engine/io/soundserver.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr int kFeedIntervalMs = 1;
constexpr int kRates[] = {48000, 44100, 16000, 8000};

qint64 monotonicNs()
{
    // Both threads read this one clock, so a key time taken on one can be subtracted from a
    // reading on the other.
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.nsecsElapsed();
}
} // namespace

void SidetoneGenerator::setRate(int rate)
{
    m_rate = std::max(rate, 1000);
    // The envelope's change per sample: at 48000 Hz the 4 ms edge lasts 192 samples, so the step
    // is 1/192.
    m_edgeStep = 1.0 / std::max(1.0, kEdgeMs * m_rate / 1000.0);
}

void SidetoneGenerator::setTone(double frequency, double volume)
{
    // NaN would pass through clamp unchanged, so it becomes 0 first. The upper limit and the phase
    // step depend on the rate, so setRate() has to come before this call.
    frequency = std::isnan(frequency) ? 0 : std::clamp(frequency, 0.0, m_rate / 2.0);
    volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 127.0);
    m_step = 2 * std::numbers::pi * frequency / m_rate;
    // Volume 127 gives a peak of 32000, which stays inside the 16-bit range.
    m_amplitude = volume / 127.0 * 32000.0;
}

bool SidetoneGenerator::fill(qint16* out, qsizetype n)
{
    bool sound = false;
    for (qsizetype i = 0; i < n; ++i) {
        // The envelope moves on from where it stands, so a key released halfway up an edge fades
        // from that level without a jump.
        if (m_keyDown)
            m_envelope = std::min(1.0, m_envelope + m_edgeStep);
        else
            m_envelope = std::max(0.0, m_envelope - m_edgeStep);
        // Raised cosine of the linear ramp: no corner at either end.
        const double shape = 0.5 - 0.5 * std::cos(std::numbers::pi * m_envelope);
        out[i] = qint16(std::lround(m_amplitude * shape * std::sin(m_phase)));
        sound = sound || shape > 0;
        m_phase += m_step;
        // One subtraction is enough, because the frequency limit of half the rate keeps the step
        // at or below pi.
        if (m_phase > 2 * std::numbers::pi)
            m_phase -= 2 * std::numbers::pi;
    }
    return sound;
}

// The stream and its generator, on the sidetone's thread: everything here
// runs there, reached by queued or blocking calls.
class SidetoneStream : public QObject
{
public:
    // The timer is a child, so that it moves to the thread with the stream.
    explicit SidetoneStream(Sidetone& owner) : m_owner(owner), m_feed(this)
    {
        m_feed.setInterval(kFeedIntervalMs);
        m_feed.setTimerType(Qt::PreciseTimer);
        connect(&m_feed, &QTimer::timeout, this, &SidetoneStream::pump);
    }

    QString open(int bufferMs, double frequency, double volume)
    {
        close();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return QStringLiteral("aucun serveur de son");
        m_format = QAudioFormat();
        m_format.setChannelCount(1);
        m_format.setSampleFormat(QAudioFormat::Int16);
        bool supported = false;
        // The first rate the device accepts wins, so the order of kRates is the order of
        // preference.
        for (int rate : kRates) {
            m_format.setSampleRate(rate);
            if ((supported = device.isFormatSupported(m_format)))
                break;
        }
        if (!supported)
            return QStringLiteral("format de son refusé par le serveur de son");
        m_generator.setRate(m_format.sampleRate());
        m_generator.setTone(frequency, volume);
        m_sink = std::make_unique<QAudioSink>(device, m_format);
        if (bufferMs > 0)
            m_sink->setBufferSize(m_format.bytesForDuration(qint64(bufferMs) * 1000));
        m_out = m_sink->start();
        if (!m_out || m_sink->error() != QAudio::NoError) {
            m_sink.reset();
            m_out = nullptr;
            return QStringLiteral("le serveur de son refuse le flux");
        }
        // Connected only after a successful start, so a refused stream is reported by the return
        // value alone. Later failures are passed to the owner's thread, where its state may be
        // changed.
        connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError) {
                close();
                QMetaObject::invokeMethod(&m_owner, [owner = &m_owner] {
                    owner->close();
                    Q_EMIT owner->failed(QStringLiteral("La tonalité locale s'est arrêtée : le serveur de "
                                                        "son a coupé son flux."));
                });
            }
        });
        m_bufferMs = m_format.durationForBytes(m_sink->bufferSize()) / 1000.0;
        // Fills the buffer with silence now instead of waiting for the first timer tick.
        pump();
        m_feed.start();
        return {};
    }

    void close()
    {
        m_feed.stop();
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_out = nullptr;
        m_generator.setKey(false);
        m_waitingSince = -1;
        m_bufferMs = 0;
    }

    void setTone(double frequency, double volume) { m_generator.setTone(frequency, volume); }

    void setKey(bool down, qint64 atNs)
    {
        m_generator.setKey(down);
        // -1 means that no key press is waiting for its first samples; a release also drops a
        // measurement still pending.
        m_waitingSince = down ? atNs : -1;
        pump();
    }

    double bufferMs() const { return m_bufferMs; }

private:
    void pump()
    {
        if (!m_out)
            return;
        const qint64 frame = m_format.bytesPerFrame();
        qint64 room = m_sink->bytesFree();
        room -= room % frame;
        if (room <= 0)
            return;
        // Taken before the write, so it counts only what is queued ahead of the new samples. At
        // 48000 Hz, 960 bytes held are 480 frames, or 10 ms.
        const qint64 held = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
        m_chunk.resize(room);
        const bool sound = m_generator.fill(reinterpret_cast<qint16*>(m_chunk.data()), room / frame);
        const qint64 written = m_out->write(m_chunk);
        // Only the first write with sound after a key press is timed; clearing m_waitingSince
        // keeps later writes of the same tone from reporting again.
        if (written > 0 && sound && m_waitingSince >= 0) {
            const double delayMs = (monotonicNs() - m_waitingSince) / 1e6;
            const double aheadMs = m_format.durationForBytes(held) / 1000.0;
            m_waitingSince = -1;
            QMetaObject::invokeMethod(&m_owner, [owner = &m_owner, delayMs, aheadMs] {
                Q_EMIT owner->toneHandedOver(delayMs, aheadMs);
            });
        }
    }

    Sidetone& m_owner;
    SidetoneGenerator m_generator;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_out = nullptr;
    QTimer m_feed;
    QByteArray m_chunk;
    qint64 m_waitingSince = -1;
    // Atomic because the stream's thread writes it while Sidetone::bufferMs() reads it directly
    // from another.
    std::atomic<double> m_bufferMs = 0;
};

Sidetone::Sidetone(QObject* parent) : KeySound(parent)
{
    m_thread.setObjectName(QStringLiteral("tonalité locale"));
    // Created without a parent, since an object with one cannot be moved to another thread.
    m_stream = new SidetoneStream(*this);
    m_stream->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_stream, &QObject::deleteLater);
    m_thread.start(QThread::TimeCriticalPriority);
}

Sidetone::~Sidetone()
{
    // Must come before quit(): the blocking call inside needs the thread's event loop still
    // running.
    close();
    m_thread.quit();
    m_thread.wait();
}

void Sidetone::setTone(double frequency, double volume)
{
    // Kept as well as sent, because open() passes the stored values to the new stream once its
    // rate is known.
    m_frequency = frequency;
    m_volume = volume;
    QMetaObject::invokeMethod(m_stream, [s = m_stream, frequency, volume] { s->setTone(frequency, volume); });
}

bool Sidetone::open(QString* error)
{
    // The first contact with the server is made from this thread, as every
    // other device makes it.
    QString why = QStringLiteral("le serveur de son ne répond pas encore");
    if (SoundServer::instance().reached())
        QMetaObject::invokeMethod(
            m_stream, [&] { why = m_stream->open(m_bufferMs, m_frequency, m_volume); },
            Qt::BlockingQueuedConnection);
    // An empty reason means success; if the server was never reached, the text set above remains
    // and becomes the error.
    m_open = why.isEmpty();
    m_keyDown = false;
    if (!m_open && error)
        *error = QStringLiteral("La tonalité locale ne peut pas sonner : %1.").arg(why);
    return m_open;
}

void Sidetone::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_keyDown = false;
    QMetaObject::invokeMethod(m_stream, [s = m_stream] { s->close(); }, Qt::BlockingQueuedConnection);
}

void Sidetone::setKey(bool down)
{
    // Repeats of the same key state are dropped, so they cannot restart the delay measurement.
    if (!m_open || down == m_keyDown)
        return;
    m_keyDown = down;
    // Read before the call is queued, so the reported delay includes the wait for the stream's
    // thread.
    const qint64 at = monotonicNs();
    QMetaObject::invokeMethod(m_stream, [s = m_stream, down, at] { s->setKey(down, at); });
}

double Sidetone::bufferMs() const
{
    return m_stream->bufferMs();
}

} // namespace engine
