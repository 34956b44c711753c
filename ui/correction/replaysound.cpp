#include "ui/correction/replaysound.h"

#include "engine/charactersound.h"
#include "engine/codetable.h"
#include "engine/settings.h"
#include "engine/soundrequest.h"
#include "ui/common/mainpf.h"

#include <QCheckBox>
#include <QFileInfo>

namespace {

// The learner's voice, or nullopt when the controls give no timing.
std::optional<CharacterVoice> learnerVoice(const MainPF& w)
{
    const Settings s = w.shownSettings();
    const TimingReport timing = calcConfig(timingInputs(s), *w.codeTable);
    if (!timing.timing)
        return std::nullopt;
    const SoundRequest r = soundRequest(s, *timing.timing, QString());
    return CharacterVoice{r.timing, r.volume, r.frequency, r.edgeMs};
}

} // namespace

QString replaySoundFile(const MainPF& w, QChar c)
{
    if (!w.codeTable || c.isNull())
        return {};
    if (w.correctionAtSettings->isChecked()) {
        if (const std::optional<CharacterVoice> voice = learnerVoice(w))
            return characterSound(c, *voice, *w.codeTable, QFileInfo(w.paths.SoundFile).path())
                .file;
    }
    const CodeRow* row = w.codeTable->row(c);
    if (!row || row->wav.isEmpty())
        return {};
    const QString file = w.paths.CharSoundFolder + row->wav;
    return QFileInfo(file).isFile() ? file : QString();
}
