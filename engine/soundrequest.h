#pragma once

#include "engine/mixlevels.h"
#include "engine/morsetiming.h"
#include "engine/synthesis.h"

class Settings;

// The timing controls' texts of a user's settings.
TimingInputs timingInputs(const Settings& settings);

// The sound build of a text (its selection is the part to sound) with a
// user's settings and the timing in force. The window and the command line
// both build their sound through this, so they cannot drift apart.
SoundRequest soundRequest(const Settings& settings, const MorseTiming& timing, const QString& text,
                          qsizetype selStart = 0, qsizetype selLength = 0);

// The device volumes of the exercise and of the ticked interference sounds
// at their levels, so that together they never clip.
mix::Gains mixGains(const Settings& settings);
