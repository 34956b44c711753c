#pragma once

#include "engine/wavedevice.h"
#include "engine/wavfile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QFile>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

class QAudioSink;

// A wave-audio device on the sound server (QAudioSink, push mode). The samples
// are streamed from the file as the server asks for them, then silence, so
// that a short sound is not held back by the server's pre-buffering; the end
// is the moment the server has taken the last sample. Without a sound server,
// or on a file that cannot be read, the sound has length 0: playing it ends at
// once and nothing is heard. Until the server has answered a first time
// (SoundServer), an open gives length 0 and is made again when it answers.
class AudioWaveDevice : public WaveDevice
{
    Q_OBJECT
public:
    explicit AudioWaveDevice(QObject* parent = nullptr);
    ~AudioWaveDevice() override;

    void setFileName(const QString& fileName) override;
    QString fileName() const override { return m_fileName; }
    void open() override;
    void close() override;
    void play() override;
    void pause() override { halt(); }
    void stop() override { halt(); }
    void rewind() override;
    bool isOpen() const override { return m_open; }
    bool isPlaying() const override { return m_playing; }
    qint64 position() const override;
    qint64 length() const override;
    void setVolume(double linear) override;
    qint64 endedAtMs() const override { return m_endedAt; }
    void setLatencyMs(int ms) override { m_latencyMs = std::max(0, ms); }
    double volume() const { return m_volume; }

    // Why the last open gave a sound of length 0; empty when it did not.
    QString openError() const { return m_openError; }

Q_SIGNALS:
    // The first samples of a play command have been handed to the sound server.
    void samplesHandedOver();
    // No sound server can be reached: the device plays nothing (each time found).
    void serverMissing();

private:
    void startPlaying();
    void halt(); // stops playing, keeping the position
    void pump();
    void finish();
    void endAtOnce();
    qint64 playedBytes() const; // file bytes the server has taken
    qint64 takenBytes() const;  // the same, past the end of the file too
    qint64 toMs(qint64 fileBytes) const;

    QString m_fileName;
    bool m_open = false;
    bool m_playing = false;
    QString m_openError;
    bool m_awaitingServer = false;
    double m_volume = 1;

    QFile m_file;
    WavInfo m_info;
    bool m_usable = false; // a sound server takes this file's format
    bool m_widen = false;  // 8-bit samples sent as 16-bit
    QAudioFormat m_format; // what the sink is given
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QAudioSink> m_kept; // the last sink, stopped, for the next open
    QAudioDevice m_keptDevice;
    QIODevice* m_out = nullptr;

    qint64 m_position = 0; // file bytes from the start of the data, while not playing
    qint64 m_startAt = 0;  // file bytes, where the current play began
    QElapsedTimer m_playClock; // since the current play began
    qint64 m_handed = 0;   // sink bytes handed over since then
    bool m_announced = false;
    int m_latencyMs = 0;
    qint64 m_endedAt = -1; // steady clock ms of the last sample at the server
    static constexpr qint64 kNoZero = std::numeric_limits<qint64>::max();
    qint64 m_zeroAtUs = kNoZero; // steady clock µs of the stream's first sample played

    QTimer m_statusTimer;
    QTimer m_feedTimer;
};
