#pragma once

#include <QChar>
#include <QString>

class MainPF;

// The sound file of one character of the correction replay: the shipped
// wav/ file, or, with "Correction jouée avec ces réglages" ticked, a sound at
// the learner's tone, speed, volume and keying edge, built once in tmp/.
// Empty for a character that sounds as a silence.
QString replaySoundFile(const MainPF& window, QChar c);
