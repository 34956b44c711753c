/*
 * Plays a drill's text at a requested speed and reports when its last sign ended. play works out
 * the timing, gets a sound file, loads or rewinds the device and starts it; the device's completed
 * signal then leads to ended. m_playing ties the two together: it is set just before the start and
 * cleared by an end, a stop or a new play.
 */
#include "exercises/drillplayer.h"

#include "engine/codetable.h"
#include "engine/settings.h"
#include "engine/soundrequest.h"
#include "engine/synthesis.h"
#include "engine/wavedevice.h"

#include <QDir>

#include <chrono>

namespace exercises {

qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 SteadyDrillClock::nowMs() const
{
    return steadyNowMs();
}

MorseTiming timingAt(const Settings& settings, int wpm, const CodeTable& table)
{
    // The speed replaces the learner's own; the other inputs stay as set.
    TimingInputs in = timingInputs(settings);
    in.vitesse = QString::number(wpm);
    const TimingReport report = calcConfig(in, table);
    if (report.timing)
        return *report.timing;
    // The learner's coefficients are refused: the usual ones at that speed.
    in = TimingInputs();
    in.vitesse = QString::number(wpm);
    return calcConfig(in, table).timing.value_or(MorseTiming{});
}

DeviceDrillPlayer::DeviceDrillPlayer(WaveDevice& device, const Settings& settings,
                                     const CodeTable& table, QString folder, QObject* parent)
    : DrillPlayer(parent), m_device(device), m_table(table), m_folder(std::move(folder)),
      m_settings(std::make_unique<Settings>(settings))
{
    // The latency counts from the next open, so it is set before a file is loaded.
    m_device.setLatencyMs(kDrillLatencyMs);
    connect(&m_device, &WaveDevice::completed, this, [this] {
        if (!m_playing)
            return;
        m_playing = false;
        // The character's sound ends in silence (a letter gap): what the
        // learner answers is the end of its last sign.
        const qint64 at = m_device.endedAtMs();
        // With an end at 5000 ms and a gap of 150 ms, 4850 is reported. When the device gives -1,
        // the present time stands in for its end.
        Q_EMIT ended((at >= 0 ? at : steadyNowMs()) - m_trailingGapMs);
    });
}

DeviceDrillPlayer::~DeviceDrillPlayer() = default;

// Takes effect at the next play; a sound already loaded goes on unchanged.
void DeviceDrillPlayer::setSettings(const Settings& settings)
{
    *m_settings = settings;
}

void DeviceDrillPlayer::stop()
{
    // Cleared before the device stops, so a completion signalled during the stop is ignored.
    m_playing = false;
    m_device.stop();
}

void DeviceDrillPlayer::play(const QString& text, int wpm)
{
    m_playing = false;
    m_device.stop();
    QDir().mkpath(m_folder);
    const MorseTiming timing = timingAt(*m_settings, wpm, m_table);
    QString file;
    if (text.size() == 1) {
        // One character: built once for this voice, found again afterwards.
        CharacterVoice voice{timing, m_settings->volume(), m_settings->frequencyHz(),
                             m_settings->keyingEdgeMs()};
        const CharacterSound sound = characterSound(text[0], voice, m_table, m_folder);
        if (sound.file.isEmpty()) {
            Q_EMIT failed(sound.error.isEmpty()
                              ? QStringLiteral("le caractère « %1 » n'a pas de code Morse").arg(text)
                              : sound.error);
            return;
        }
        file = sound.file;
    } else {
        SoundRequest r = soundRequest(*m_settings, timing, text);
        r.debfin = false;
        r.conditions = {};
        r.snrDb.reset();
        // Longer texts share this one file name, so its content changes while the name does not.
        // That is why the test below reopens the device whenever the text is not a single
        // character.
        r.soundFile = QDir(m_folder).filePath(QStringLiteral("exercice.wav"));
        const SoundResult res = buildSound(r, m_table);
        if (!res.ok) {
            Q_EMIT failed(res.error);
            return;
        }
        file = r.soundFile;
    }
    if (text.size() != 1 || m_device.fileName() != file || !m_device.isOpen()) {
        // Read once per file: the same character replayed keeps its silence.
        m_trailingGapMs = text.size() == 1 ? trailingSilenceMs(file) : 0;
        m_device.setFileName(file);
        m_device.open();
    } else {
        // Stopping kept the position, so the replay needs a rewind.
        m_device.rewind();
    }
    // A device that could not open its file shows it by a length of 0.
    if (m_device.length() <= 0) {
        Q_EMIT failed(QStringLiteral("aucun son ne peut être joué (pas de serveur de son ?)"));
        return;
    }
    // Set before the start so that even an immediate completion is reported.
    m_playing = true;
    m_device.play();
}

} // namespace exercises
