// Placeholder until the mixer lands: every sound call fails safely.
#include "kit/kit_internal.h"

namespace kit {
int SoundStart(bool) { return 0; }
void SoundShutdown() {}
void SoundAdvanceClock(int) {}
bool DeleteSoundHandle(int) { return false; }
} // namespace kit

SoundHandle KitLoadSound(const char*, int, int) { return -1; }
SoundHandle KitDuplicateSound(SoundHandle, int) { return -1; }
int KitPlaySound(SoundHandle, int, int) { return -1; }
int KitStopSound(SoundHandle) { return -1; }
int KitIsSoundPlaying(SoundHandle) { return -1; }
int KitSetSoundVolume(int, SoundHandle) { return -1; }
int KitSetNextPlayVolume(int, SoundHandle) { return -1; }
int KitSetMusicVolume(int) { return 0; }
int KitSetSoundFrequency(int, SoundHandle) { return -1; }
int KitSetLoopBackTime(int, SoundHandle) { return -1; }
int KitSetLoopEndTime(int, SoundHandle) { return -1; }
int KitVolumeToHundredthsDb(int) { return -10000; }
