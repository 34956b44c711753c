#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
#include "engine/wavedevice.h"

// A time as the transport bar and TRB show it: minutes, "'", seconds on two
// digits, "''", milliseconds on three digits (1'23''456).
QString timeText(qint64 ms);

// The transport bar of PLAYER: play, pause, stop and rewind act on the device,
// and play, stop and rewind are announced to the window, as the learner's own
// actions. Commands given to the device by the program announce nothing.
class TransportBar : public QWidget
{
    Q_OBJECT
public:
    explicit TransportBar(QWidget* parent = nullptr);

    void setDevice(WaveDevice* device);
    WaveDevice* device() const { return m_device; }

    QToolButton* playButton() const { return m_play; }
    QToolButton* pauseButton() const { return m_pause; }
    QToolButton* stopButton() const { return m_stop; }
    QToolButton* rewindButton() const { return m_rewind; }

Q_SIGNALS:
    void playPressed();
    void stopPressed();
    void rewindPressed();

private:
    void act(void (WaveDevice::*verb)());
    void showTime();

    QPointer<WaveDevice> m_device;
    QToolButton* m_rewind;
    QToolButton* m_play;
    QToolButton* m_pause;
    QToolButton* m_stop;
    QLabel* m_time;
};
