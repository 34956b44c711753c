#pragma once

#include "engine/exportmix.h"
#include "engine/soundformat.h"
#include "engine/synthesis.h"

#include <functional>

// Called as the export goes, with the part done (0 to 1); returning false
// cancels it.
using ExportProgress = std::function<bool(double done)>;

namespace engine {

struct ExportResult
{
    SoundResult sound;
    bool cancelled = false; // then sound.error says so, and no file was replaced
};

} // namespace engine

// The sound of the request written to request.soundFile in format, tagged
// with the start of the exercise text, with the interference of mix mixed
// in. A failed or cancelled export leaves the previous file as it was and
// nothing under a temporary name.
engine::ExportResult exportSound(const SoundRequest& request, const CodeTable& table,
                                 const SoundFormat& format, const ExportProgress& progress = {},
                                 const ExportMix& mix = {});
