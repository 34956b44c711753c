/*
 * Handles the voice announcements option and the exam's countdown beep. A toggle of the box goes
 * to the announcer first, and the choice is stored only if the announcer accepts it. The beep is
 * independent of that option: its sound file is made at the first call and reused afterwards.
 */
#include "ui/common/announcements.h"

#include "engine/settingsstore.h"
#include "engine/synthesis.h"
#include "engine/wavedevice.h"
#include "engine/wavfile.h"
#include "ui/common/mainpf.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTimer>

namespace ui {

QString NoSpeech::unavailableReason() const
{
    return QStringLiteral("aucun moteur de synthèse vocale n'est disponible.");
}

Announcements::Announcements(MainPF& window) : QObject(&window), m_window(window)
{
    connect(m_window.announceCheck, &QCheckBox::toggled, this, &Announcements::optionToggled);
}

void Announcements::optionToggled(bool on)
{
    QString why;
    if (!m_window.announcer->setEnabled(on, &why)) {
        // Without the blocker, unticking the box would call this slot again with false and could
        // store "0" over the user's choice.
        const QSignalBlocker blocker(m_window.announceCheck);
        m_window.announceCheck->setChecked(false);
        m_window.showSettingsMessage(why);
        // At start the timing's sentence follows on the same line: the
        // reason comes back after it.
        QTimer::singleShot(0, this, [this, why] { m_window.showSettingsMessage(why); });
        return;
    }
    m_window.store.save(m_window.state.currentUser, QStringLiteral("annoncesvocales"),
                        on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool playCountdownBeep(MainPF& window)
{
    const QString file = window.paths.AppFolder + QStringLiteral("/tmp/decompte.wav");
    if (!QFileInfo::exists(file)) {
        // 80 ms at 1000 Hz: short and higher than the usual note, so that it
        // is not taken for Morse.
        const QByteArray pcm = toneBlock(wav::kRate * 80 / 1000, 100, 1000, 5);
        // QSaveFile puts the file in place only at commit(), so a failed write leaves no partial
        // file for the exists() test above to accept next time.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(wavHeader(quint32(pcm.size())));
        out.write(pcm);
        if (!out.commit())
            return false;
    }
    WaveDevice& beep = *window.countdownPlayer;
    beep.close();
    beep.setFileName(file);
    beep.open();
    beep.play();
    return true;
}

} // namespace ui
