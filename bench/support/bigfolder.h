#pragma once

#include "shell/appstate.h"

#include <QTemporaryDir>

// A copy of the built program folder (database, help page, interference
// sounds) whose table `mot` holds `words` random words instead of the
// shipped list.
struct BigProgramFolder
{
    BigProgramFolder(int words, unsigned seed);

    QTemporaryDir dir;
    ProgramPaths paths;
};
