#pragma once

#include "correction/replaycontroller.h"
#include "support/fakes.h"

#include <QFileInfo>

// One replay step as the step timer would run it; the sound, if one started,
// is let finish. Returns the file heard, "-" for a silent step.
inline QString replayStep(ReplayController& replay, FakeDevice& player)
{
    const qsizetype before = player.commands.size();
    replay.step();
    if (player.commands.size() == before)
        return QStringLiteral("-");
    const QString heard = QFileInfo(player.fileName()).fileName();
    player.raiseCompleted();
    return heard;
}
