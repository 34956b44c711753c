#pragma once

#include <QString>

// One row of the code table `ref`.
struct CodeRow
{
    QString car; // one character
    QString cw;  // "." and "-" in sending order
    QString wav; // the character's sound file, relative to the character-sound folder
};
