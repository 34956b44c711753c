/*
 * Picks the file that plays one character: a sound made with the learner's settings when that
 * option is on and a timing exists, otherwise the wav file named by the code table.
 */
#include "ui/correction/replaysound.h"

#include "engine/charactersound.h"
#include "engine/codetable.h"
#include "engine/settings.h"
#include "engine/soundrequest.h"
#include "engine/timingowner.h"
#include "ui/common/mainpf.h"

#include <QCheckBox>
#include <QFileInfo>

namespace {

// The learner's voice in the timing in force, or nullopt before any timing was accepted.
std::optional<CharacterVoice> learnerVoice(const MainPF& w)
{
    if (!w.timing->hasTiming())
        return std::nullopt;
    const SoundRequest r = soundRequest(w.shownSettings(), w.timing->timing(), QString());
    return CharacterVoice{r.timing, r.volume, r.frequency, r.edgeMs};
}

} // namespace

QString replaySoundFile(const MainPF& w, QChar c)
{
    if (!w.codeTable || c.isNull())
        return {};
    if (w.shownSettings().isOn(Setting::CorrectionAtSettings)) {
        // Without an accepted timing there is no voice, and the choice falls through to the wav
        // file below.
        if (const std::optional<CharacterVoice> voice = learnerVoice(w))
            return characterSound(c, *voice, *w.codeTable, QFileInfo(w.paths.SoundFile).path())
                .file;
    }
    const CodeRow* row = w.codeTable->row(c);
    if (!row || row->wav.isEmpty())
        return {};
    const QString file = w.paths.CharSoundFolder + row->wav;
    // A file absent from disk gives an empty string, the same answer as a character without a
    // sound.
    return QFileInfo(file).isFile() ? file : QString();
}
