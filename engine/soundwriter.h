#pragma once

#include "engine/soundformat.h"
#include "engine/soundsink.h"

#include <memory>

// A sink that writes the sound to target in this format, through a SafeFile:
// the target is replaced only once the whole sound is written, and a failed
// or abandoned writer (destroyed before finish) leaves the previous file.
// The original wave format is written as the program always wrote it, byte
// for byte and with no tags; the others are encoded by libsndfile.
std::unique_ptr<SoundSink> makeSoundWriter(const QString& target, const SoundFormat& format,
                                           const SoundTags& tags = {});

// The refusal of a sound too long for a wave file's 32-bit sizes.
QString soundTooLongMessage(const QString& target);
