// What only the shared services' own files (and their tests) share: the rules behind the sound calls.
#pragma once

#include "services/services.h"

// Kit volume of a sound effect at a setting (0..144) and base volume.
int SoundEffectVolume(int setting, int baseVolume);
// Kit volume of a world sound `excess` pixels past its free range, or -1 when it is too far to play.
int AttenuatedSoundVolume(int excess);
// Which of three voices plays next (0..2), or -1 when the third is still busy.
int ChooseFreeVoice(bool firstBusy, bool secondBusy, bool thirdBusy);
// Kit volume of the current music piece when it starts, and at fade step n (100 = full).
int BgmPlayVolume();
int BgmVolumeAtFade(int n);
