#pragma once

class MainPF;

// Sets the volume of the exercise's device and of the interference devices
// from the settings shown (volume, noise, ticked interference and their
// levels), so that what plays together never clips.
void applyMixVolumes(MainPF& window);
