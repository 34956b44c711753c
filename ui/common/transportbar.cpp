/*
 * Shows a device's position and length beside four buttons that drive it. Each click passes
 * through one helper, which calls the device if there is one and redraws the time; play, stop and
 * rewind then emit their signal. The device's own status signal redraws the time as well, so
 * commands coming from elsewhere also show.
 */
#include "ui/common/transportbar.h"

#include "engine/wavedevice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

// 83456 ms gives 1, 23 and 456, shown as 1'23''456. Minutes are not wrapped into hours: 3600000 ms
// shows as 60'00''000. A negative time shows as zero.
QString timeText(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1'%2''%3")
        .arg(ms / 60000)
        .arg(ms / 1000 % 60, 2, 10, QChar('0'))
        .arg(ms % 1000, 3, 10, QChar('0'));
}

namespace {
QToolButton* makeButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& name,
                        const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}
} // namespace

TransportBar::TransportBar(QWidget* parent) : QWidget(parent)
{
    m_rewind = makeButton(this, QStyle::SP_MediaSkipBackward, "rewind",
                          QStringLiteral("Revenir au début"));
    m_play = makeButton(this, QStyle::SP_MediaPlay, "play", QStringLiteral("Jouer"));
    m_pause = makeButton(this, QStyle::SP_MediaPause, "pause", QStringLiteral("Pause"));
    m_stop = makeButton(this, QStyle::SP_MediaStop, "stop", QStringLiteral("Arrêter"));
    m_time = new QLabel(this);
    m_time->setToolTip(QStringLiteral("Position / durée du son"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget* w : {static_cast<QWidget*>(m_rewind), static_cast<QWidget*>(m_play),
                       static_cast<QWidget*>(m_pause), static_cast<QWidget*>(m_stop),
                       static_cast<QWidget*>(m_time)})
        row->addWidget(w);

    // The device gets its command before the signal goes out, so listeners find it already told to
    // play. With no device set, the signal is still emitted.
    connect(m_play, &QToolButton::clicked, this, [this] {
        act(&WaveDevice::play);
        Q_EMIT playPressed();
    });
    connect(m_pause, &QToolButton::clicked, this, [this] { act(&WaveDevice::pause); });
    connect(m_stop, &QToolButton::clicked, this, [this] {
        act(&WaveDevice::stop);
        Q_EMIT stopPressed();
    });
    connect(m_rewind, &QToolButton::clicked, this, [this] {
        act(&WaveDevice::rewind);
        Q_EMIT rewindPressed();
    });
    showTime();
}

void TransportBar::setDevice(WaveDevice* device)
{
    // Without this, the former device's status would go on redrawing the time, and setting the
    // same device twice would connect it twice.
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    if (m_device)
        connect(m_device, &WaveDevice::status, this, &TransportBar::showTime);
    showTime();
}

void TransportBar::act(void (WaveDevice::*verb)())
{
    if (m_device)
        (m_device->*verb)();
    showTime();
}

void TransportBar::showTime()
{
    const qint64 pos = m_device ? m_device->position() : 0;
    const qint64 len = m_device ? m_device->length() : 0;
    m_time->setText(timeText(pos) + QStringLiteral(" / ") + timeText(len));
}
