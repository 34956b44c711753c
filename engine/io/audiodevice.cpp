#include "engine/io/audiodevice.h"

#include "engine/io/soundserver.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr int kStatusIntervalMs = 250;
constexpr int kFeedIntervalMs = 10;

qint64 steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 steadyMs()
{
    return steadyUs() / 1000;
}
} // namespace

AudioWaveDevice::AudioWaveDevice(QObject* parent) : WaveDevice(parent)
{
    m_statusTimer.setInterval(kStatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &WaveDevice::status);
    m_feedTimer.setInterval(kFeedIntervalMs);
    m_feedTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_feedTimer, &QTimer::timeout, this, &AudioWaveDevice::pump);
    // Opened while the server had not answered: opened again once it has.
    connect(&SoundServer::instance(), &SoundServer::contacted, this, [this] {
        if (m_open && m_awaitingServer)
            open();
    });
}

AudioWaveDevice::~AudioWaveDevice()
{
    close();
}

void AudioWaveDevice::setFileName(const QString& fileName)
{
    m_fileName = fileName;
}

void AudioWaveDevice::setVolume(double linear)
{
    m_volume = std::isnan(linear) ? 0 : std::clamp(linear, 0.0, 1.0);
    if (m_sink)
        m_sink->setVolume(m_volume);
}

void AudioWaveDevice::rewind()
{
    if (!m_open)
        return;
    const bool wasPlaying = m_playing;
    halt();
    m_position = 0;
    if (wasPlaying)
        startPlaying();
}

void AudioWaveDevice::play()
{
    if (m_open)
        startPlaying();
}

void AudioWaveDevice::open()
{
    // A sink of the same format is kept for the next file: making one costs
    // more than a drill's whole answer-to-sound budget.
    close();
    std::unique_ptr<QAudioSink> previous = std::move(m_kept);
    m_open = true;
    // The status comes whether or not the file can be played: a sound of
    // length 0 reaches its end through it like any other.
    m_statusTimer.start();
    m_position = 0;
    m_usable = false;
    m_awaitingServer = false;
    m_openError.clear();
    m_info = WavInfo();

    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_openError = m_file.errorString();
        return;
    }
    QString error;
    const std::optional<WavInfo> info = readWavInfo(m_file, &error);
    if (!info) {
        m_openError = error;
        m_file.close();
        return;
    }
    m_info = *info;

    if (!SoundServer::instance().reached()) {
        m_awaitingServer = true;
        m_openError = QStringLiteral("le serveur de son ne répond pas encore");
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        m_openError = QStringLiteral("aucun serveur de son");
        Q_EMIT serverMissing();
        return;
    }
    m_format.setSampleRate(m_info.sampleRate);
    m_format.setChannelCount(m_info.channels);
    m_format.setSampleFormat(m_info.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    m_widen = false;
    if (!device.isFormatSupported(m_format) && m_info.bitsPerSample == 8) {
        m_format.setSampleFormat(QAudioFormat::Int16);
        m_widen = true;
    }
    if (!device.isFormatSupported(m_format)) {
        m_openError = QStringLiteral("format de son refusé par le serveur de son");
        return;
    }
    // Made now, so that a play command starts without this cost.
    if (previous && previous->error() == QAudio::NoError && previous->format() == m_format &&
        m_keptDevice == device) {
        m_sink = std::move(previous);
    } else {
        m_sink = std::make_unique<QAudioSink>(device, m_format);
        m_keptDevice = device;
        connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            // The server went away while playing: the sound is over.
            if (m_playing && state == QAudio::StoppedState && m_sink &&
                m_sink->error() != QAudio::NoError)
                finish();
        });
    }
    m_sink->setVolume(m_volume);
    if (m_latencyMs > 0)
        m_sink->setBufferSize(qsizetype(m_format.bytesForDuration(m_latencyMs * 1000)));
    m_usable = true;
}

void AudioWaveDevice::close()
{
    if (m_playing) {
        m_feedTimer.stop();
        m_playing = false;
        m_sink->stop();
    }
    m_statusTimer.stop();
    m_kept = std::move(m_sink);
    m_out = nullptr;
    m_file.close();
    m_open = false;
    m_usable = false;
    m_position = 0;
    m_info = WavInfo();
}

qint64 AudioWaveDevice::length() const
{
    return m_usable ? m_info.durationMs() : 0;
}

qint64 AudioWaveDevice::position() const
{
    if (!m_usable)
        return 0;
    return toMs(m_playing ? playedBytes() : m_position);
}

qint64 AudioWaveDevice::toMs(qint64 fileBytes) const
{
    const qint64 bps = m_info.bytesPerSecond();
    if (fileBytes >= m_info.dataBytes)
        return m_info.durationMs();
    return bps > 0 ? fileBytes * 1000 / bps : 0;
}

qint64 AudioWaveDevice::takenBytes() const
{
    // What the server still holds is its buffer less the room it offers.
    const qint64 held = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    qint64 taken = std::max<qint64>(0, m_handed - held);
    if (m_widen)
        taken /= 2;
    taken -= taken % std::max(1, m_info.bytesPerFrame());
    return m_startAt + taken;
}

qint64 AudioWaveDevice::playedBytes() const
{
    return std::min(m_info.dataBytes, takenBytes());
}

void AudioWaveDevice::endAtOnce()
{
    // Nothing to hear: the sound ends now, as one that has played to its end.
    m_position = m_info.dataBytes;
    m_endedAt = steadyMs();
    QTimer::singleShot(0, this, [this] {
        if (m_open && !m_playing)
            Q_EMIT completed();
    });
}

void AudioWaveDevice::startPlaying()
{
    if (m_playing)
        return;
    if (!m_usable || m_position >= m_info.dataBytes) {
        endAtOnce();
        return;
    }
    m_out = m_sink->start();
    if (!m_out || m_sink->error() != QAudio::NoError) {
        // The server refused the stream (OpenError): from now on, length 0.
        m_sink->stop();
        m_out = nullptr;
        m_usable = false;
        m_openError = QStringLiteral("le serveur de son refuse de jouer");
        // With no server at all the stream is refused at once (OpenError).
        if (m_sink->error() == QAudio::OpenError)
            Q_EMIT serverMissing();
        endAtOnce();
        return;
    }
    m_playing = true;
    m_endedAt = -1;
    m_zeroAtUs = kNoZero;
    m_startAt = m_position;
    m_playClock.start();
    m_handed = 0;
    m_announced = false;
    pump();
    m_feedTimer.start();
}

void AudioWaveDevice::halt()
{
    if (!m_playing)
        return;
    m_position = playedBytes();
    m_feedTimer.stop();
    m_playing = false;
    m_sink->stop();
    m_out = nullptr;
}

void AudioWaveDevice::pump()
{
    if (!m_playing)
        return;
    qint64 room = m_sink->bytesFree();
    const int ratio = m_widen ? 2 : 1;
    const qint64 frame = qint64(m_info.bytesPerFrame()) * ratio;
    room -= room % frame;
    bool sentSound = false;
    while (room > 0) {
        const qint64 fileAt = m_startAt + m_handed / ratio;
        QByteArray chunk;
        if (fileAt < m_info.dataBytes) {
            m_file.seek(m_info.dataOffset + fileAt);
            chunk = m_file.read(std::min(room / ratio, m_info.dataBytes - fileAt));
            if (chunk.isEmpty()) // the file shrank under us: what is left is silence
                m_info.dataBytes = fileAt;
            sentSound = sentSound || !chunk.isEmpty();
        }
        if (chunk.isEmpty())
            chunk = QByteArray(room / ratio, m_info.bitsPerSample == 8 ? char(wav::kSilence) : 0);
        if (m_widen) {
            QByteArray wide(chunk.size() * 2, Qt::Uninitialized);
            auto* out = reinterpret_cast<qint16*>(wide.data());
            for (qsizetype i = 0; i < chunk.size(); ++i)
                out[i] = qint16((int(uchar(chunk[i])) - 128) * 256);
            chunk = wide;
        }
        const qint64 written = m_out->write(chunk);
        if (written <= 0)
            break;
        m_handed += written;
        room -= written;
    }
    // When the stream's first sample played, on the steady clock: its played
    // position less the time since. The server's figures go stale between
    // its timing updates and only ever lag, so the earliest reading is the
    // truest.
    if (const qint64 playedUs = m_sink->processedUSecs(); playedUs > 0)
        m_zeroAtUs = std::min(m_zeroAtUs, steadyUs() - playedUs);
    if (sentSound && !m_announced) {
        m_announced = true;
        Q_EMIT samplesHandedOver();
    }
    const qint64 taken = takenBytes();
    // A loaded server takes the bytes well before it has played them: the
    // last sample cannot have sounded before the play's own length has passed.
    if (taken >= m_info.dataBytes &&
        m_playClock.elapsed() >= toMs(m_info.dataBytes) - toMs(m_startAt)) {
        // The date of the last sample at the server: the stream's played
        // position (what the server read, less its latency) says how far past
        // the sound's end it is now, or how far before; without it, what the
        // server has taken past the end.
        const qint64 bps = std::max<qint64>(1, m_info.bytesPerSecond());
        const qint64 soundUs = (m_info.dataBytes - m_startAt) * 1000000 / bps;
        m_endedAt = m_zeroAtUs != kNoZero ? (m_zeroAtUs + soundUs) / 1000
                                          : steadyMs() - (taken - m_info.dataBytes) * 1000 / bps;
        finish();
    }
}

void AudioWaveDevice::finish()
{
    if (!m_playing)
        return;
    m_feedTimer.stop();
    m_playing = false;
    m_position = m_info.dataBytes;
    if (m_endedAt < 0)
        m_endedAt = steadyMs();
    m_sink->stop();
    m_out = nullptr;
    Q_EMIT completed();
}
