#pragma once

#include "engine/keysound.h"

#include <QAudioFormat>
#include <QThread>

#include <atomic>
#include <memory>

namespace engine {

// The sidetone's samples: a sine at the learner's tone that the key switches
// on and off with raised-cosine edges, so that no edge clicks. The phase runs
// on under the silence, so a new tone starts where the sine is.
class SidetoneGenerator
{
public:
    static constexpr double kEdgeMs = 4;

    void setRate(int rate);
    // Tone in hertz; volume on the settings' scale 0 to 127 (127 full scale).
    void setTone(double frequency, double volume);
    void setKey(bool down) { m_keyDown = down; }
    bool keyDown() const { return m_keyDown; }
    // Fills n signed 16-bit samples; true when the key sounds in any of them
    // (at volume 0 too: the key, not the level, is what counts).
    bool fill(qint16* out, qsizetype n);

private:
    int m_rate = 48000;
    double m_step = 0;
    double m_phase = 0;
    double m_amplitude = 0;
    double m_envelope = 0; // 0 silent .. 1 full, moved along the edge
    double m_edgeStep = 1;
    bool m_keyDown = false;
};

class SidetoneStream;

// The sidetone on the sound server: a stream of its own, kept running with
// silence between elements, whose buffer is as small as the server accepts,
// so that a key closing is heard within a few milliseconds. The stream is fed
// on a thread of its own, so that a busy window never lets it run dry (a gap
// in a tone would be heard, and read, as two elements). The key is flipped at
// the key event and its samples handed over at once.
class Sidetone : public KeySound
{
    Q_OBJECT
public:
    // The buffer asked of the server, in milliseconds; the server may give more.
    static constexpr int kDefaultBufferMs = 20;

    explicit Sidetone(QObject* parent = nullptr);
    ~Sidetone() override;

    // Before open(); 0 leaves the server's own choice.
    void setBufferMs(int ms) { m_bufferMs = ms; }
    void setTone(double frequency, double volume) override;
    bool open(QString* error) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void setKey(bool down) override;

    // What the server gave: the stream's buffer in milliseconds (0 when closed).
    double bufferMs() const;

private:
    int m_bufferMs = kDefaultBufferMs;
    double m_frequency = 700;
    double m_volume = 127;
    bool m_open = false;
    bool m_keyDown = false;
    QThread m_thread;
    SidetoneStream* m_stream = nullptr; // lives on m_thread
};

} // namespace engine
