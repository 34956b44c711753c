/*
 * Computes one set of gains from the settings shown, then gives the exercise player and the
 * interference devices their share of it.
 */
#include "ui/engine/mixvolumes.h"

#include "engine/settings.h"
#include "engine/soundrequest.h"
#include "engine/wavedevice.h"
#include "ui/common/mainpf.h"

void applyMixVolumes(MainPF& window)
{
    const mix::Gains g = mixGains(window.shownSettings());
    window.playerDevice->setVolume(g.exercise);
    WaveDevice* const interference[] = {window.qrm1, window.qrm2, window.qrm3};
    for (size_t i = 0; i < g.interference.size(); ++i)
        interference[i]->setVolume(g.interference[i]);
}
