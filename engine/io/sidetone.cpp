#include "engine/io/sidetone.h"

#include "engine/io/soundserver.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr int kFeedIntervalMs = 1;
constexpr int kRates[] = {48000, 44100, 16000, 8000};
} // namespace

void SidetoneGenerator::setRate(int rate)
{
    m_rate = std::max(rate, 1000);
    m_edgeStep = 1.0 / std::max(1.0, kEdgeMs * m_rate / 1000.0);
}

void SidetoneGenerator::setTone(double frequency, double volume)
{
    frequency = std::isnan(frequency) ? 0 : std::clamp(frequency, 0.0, m_rate / 2.0);
    volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 127.0);
    m_step = 2 * std::numbers::pi * frequency / m_rate;
    m_amplitude = volume / 127.0 * 32000.0;
}

bool SidetoneGenerator::fill(qint16* out, qsizetype n)
{
    bool sound = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (m_keyDown)
            m_envelope = std::min(1.0, m_envelope + m_edgeStep);
        else
            m_envelope = std::max(0.0, m_envelope - m_edgeStep);
        // Raised cosine of the linear ramp: no corner at either end.
        const double shape = 0.5 - 0.5 * std::cos(std::numbers::pi * m_envelope);
        const auto sample = qint16(std::lround(m_amplitude * shape * std::sin(m_phase)));
        out[i] = sample;
        sound = sound || shape > 0;
        m_phase += m_step;
        if (m_phase > 2 * std::numbers::pi)
            m_phase -= 2 * std::numbers::pi;
    }
    return sound;
}

Sidetone::Sidetone(QObject* parent) : KeySound(parent)
{
    m_feed.setInterval(kFeedIntervalMs);
    m_feed.setTimerType(Qt::PreciseTimer);
    connect(&m_feed, &QTimer::timeout, this, &Sidetone::pump);
}

Sidetone::~Sidetone()
{
    close();
}

void Sidetone::setTone(double frequency, double volume)
{
    m_frequency = frequency;
    m_volume = volume;
    m_generator.setTone(frequency, volume);
}

bool Sidetone::open(QString* error)
{
    close();
    auto refuse = [error](const QString& why) {
        if (error)
            *error = QStringLiteral("La tonalité locale ne peut pas sonner : %1.").arg(why);
        return false;
    };
    if (!SoundServer::instance().reached())
        return refuse(QStringLiteral("le serveur de son ne répond pas encore"));
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return refuse(QStringLiteral("aucun serveur de son"));
    m_format = QAudioFormat();
    m_format.setChannelCount(1);
    m_format.setSampleFormat(QAudioFormat::Int16);
    bool supported = false;
    for (int rate : kRates) {
        m_format.setSampleRate(rate);
        if ((supported = device.isFormatSupported(m_format)))
            break;
    }
    if (!supported)
        return refuse(QStringLiteral("format de son refusé par le serveur de son"));
    m_generator.setRate(m_format.sampleRate());
    m_generator.setTone(m_frequency, m_volume);
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    if (m_bufferMs > 0)
        m_sink->setBufferSize(m_format.bytesForDuration(qint64(m_bufferMs) * 1000));
    m_out = m_sink->start();
    if (!m_out || m_sink->error() != QAudio::NoError) {
        m_sink.reset();
        m_out = nullptr;
        return refuse(QStringLiteral("le serveur de son refuse le flux"));
    }
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError) {
            close();
            Q_EMIT failed(QStringLiteral("le serveur de son a coupé la tonalité locale"));
        }
    });
    pump();
    m_feed.start();
    return true;
}

void Sidetone::close()
{
    m_feed.stop();
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_out = nullptr;
    m_generator.setKey(false);
    m_waitingForTone = false;
}

void Sidetone::setKey(bool down)
{
    if (down == m_generator.keyDown())
        return;
    m_generator.setKey(down);
    m_waitingForTone = down;
    pump();
}

void Sidetone::pump()
{
    if (!m_out)
        return;
    const qint64 frame = m_format.bytesPerFrame();
    qint64 room = m_sink->bytesFree();
    room -= room % frame;
    if (room <= 0)
        return;
    const double ahead = queuedMs();
    m_chunk.resize(room);
    const bool sound = m_generator.fill(reinterpret_cast<qint16*>(m_chunk.data()), room / frame);
    const qint64 written = m_out->write(m_chunk);
    if (written > 0 && sound && m_waitingForTone) {
        m_waitingForTone = false;
        Q_EMIT toneHandedOver(ahead);
    }
}

qint64 Sidetone::bufferBytes() const
{
    return m_sink ? m_sink->bufferSize() : 0;
}

double Sidetone::bufferMs() const
{
    return m_sink ? m_format.durationForBytes(m_sink->bufferSize()) / 1000.0 : 0;
}

double Sidetone::queuedMs() const
{
    if (!m_sink)
        return 0;
    const qint64 held = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    return m_format.durationForBytes(held) / 1000.0;
}

} // namespace engine
