#pragma once

#include "engine/morsetiming.h"
#include "engine/synthesis.h"

#include <QString>

class CodeTable;

// What a replayed character sounds like: the learner's timing, tone, volume
// and keying edge.
struct CharacterVoice
{
    MorseTiming timing;
    double volume = 127;
    double frequency = 700;
    double edgeMs = 0;
};

struct CharacterSound
{
    QString file;  // the wave file; empty when the character has no code or on failure
    QString error; // French, naming the file and the reason
};

// The sound of one character in folder, built by the program's own sound
// build the first time and found again afterwards. Its name comes from the
// character's code and every value of the voice that changes a sample, so a
// new setting gives new files and the old ones are never played for it.
CharacterSound characterSound(QChar character, const CharacterVoice& voice, const CodeTable& table,
                              const QString& folder);

// The sound of one character as the replay and the shipped sounds hold it:
// its signs, then the silence of a letter gap, so that characters played one
// after the other are heard as separate letters. Written as buildSound writes.
SoundResult buildCharacterSound(const SoundRequest& request, const CodeTable& table);

// How long a wave file is silent after its last sound, read from its
// samples: the end of a character's last sign, whatever gaps its build added.
qint64 trailingSilenceMs(const QString& wavFile);
