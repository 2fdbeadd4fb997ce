// Sound effects with their base volumes, distance-attenuated world sounds, and the three-piece music queue.
#include "services/services_local.h"

#include <cmath>
#include <iterator>

// One slot per load step, in table order, holding its handle and base volume;
// ApplySoundEffectVolume walks it to rescale every effect at once. It must have room for every
// step, since LoadSoundEffects writes one slot per step without checking the capacity.
SoundEffectEntry gSeTable[kSoundEffectCapacity];
// Number of filled slots; LoadSoundEffects sets it to zero first, so loading again rewrites the
// table instead of appending to it.
int gSeTableCount;

// Each handle is set by LoadSoundEffects from its step in kSoundLoadSteps; names ending in B, C or
// D are further voices duplicated from the plain name, so one sound can play over itself.
SoundHandle gSeFlak, gSeFlakB, gSeFlakC, gSeMg, gSeSentak, gSeSplashone, gSeChuin, gSeChuin2;
SoundHandle gSeForceGuard, gSeForceGuardHeavy, gSeForceGuardHeavyB, gSeSTANDon, gSeSTANDonB, gSeTuckle;
SoundHandle gSeDrain, gSeExpMid, gSeMissileExp, gSeMissileExpB, gSeShieldAlarm, gSeSwingHeavy;
SoundHandle gSeSwingHeavyB, gSeSwing2, gSeBrdHit, gSeGuarded, gSeBell01, gSeDispel;
SoundHandle gSeBrdHitB, gSeBrdHitC, gSeBrdHitD, gSeGoro05F, gSeBuzzer, gSeJet, gSeLaser, gSeLaserB;
SoundHandle gSeMaingun, gSeClear, gSeOk, gSeSelect, gSeCansel, gSePause, gSeEnemyTama, gSeDamagedHP;
SoundHandle gSeMAlart, gSeStonehengeExp, gSeGrongron, gSeGrongronB, gSeGrassParin, gSeGrassParinB;
SoundHandle gSeFreeze10, gSeGetItem, gSeEmptyAmmo, gSeAmmoOk, gSeHmg, gSeHmgB, gSeGaon, gSePistle;
SoundHandle gSeBtlRifle, gSeRifle, gSeRifleB, gSeShotgun, gSeShotgunB, gSeSmg, gSeSmgB, gSeStg, gSeFrame;
SoundHandle gSeBlackShot, gSeBlackShotB, gSeBlackout, gSeLock, gSeOb, gSeOBoff, gSeCompressGo;
SoundHandle gSeCompressSuc, gSeRadius, gSeFireBall, gSePing, gSeAbsorb, gSeBigBom, gSeBnStartup;
SoundHandle gSeCrash26, gSeWarp, gSeSha05, gSeCliffFailure1, gSeCrash17, gSeCrash17B, gSeCrash17C;
// Twenty voices of one sound: [0] is loaded from the file and [1] to [19] are duplicates of it.
SoundHandle gSeSwing30CVoices[20];

// The music queue: the current piece plays while the next and third wait. A handle of zero or
// below is an empty slot, which PlayCurrentBgm and SetBgmFadeVolume skip.
SoundHandle gBgmCurrent, gBgmNext, gBgmThird;
// Volume of each slot in percent, 100 being full in BgmPlayVolume; each percent moves with its
// handle when PromoteBgmQueue shifts the queue.
uint8_t gBgmVolumePercent, gBgmNextVolumePercent, gBgmThirdVolumePercent;
// Passed as the last argument of KitPlaySound when the current piece starts.
uint8_t gBgmRestartFlag = 1;
// Starts at 100; StartBgmFadeOut lowers it by one per call and SwitchBgmAfterFade puts it back.
// Being uint8_t, a decrement from 0 wraps to 255.
uint8_t gBgmFadeCounter = 100;

namespace {

// One table entry: a file loaded anew (path set) or a further voice of an earlier entry (voiceOf set).
struct SoundLoadStep {
    const char* path;     // Shift-JIS, "RES\se\" unless a folder is given
    // The global that receives the new handle.
    SoundHandle* handle;
    // For a duplicate step, the handle it is copied from; that step must come earlier in the
    // table, because LoadSoundEffects reads the handle when it reaches this one.
    SoundHandle* voiceOf;
    // Scales the player's setting in SoundEffectVolume, 100 being the reference: at the same
    // setting 150 plays half again as loud and 25 a quarter as loud.
    uint8_t baseVolume;
};

// Puts the folder in front by literal concatenation, so it only accepts a string literal.
#define SE(name) "RES\\se\\" name

// Order matters: each duplicate follows its source, and a step's index is also its slot in
// gSeTable.
const SoundLoadStep kSoundLoadSteps[] = {
    {SE("flak.wav"), &gSeFlak, nullptr, 100},
    {nullptr, &gSeFlakB, &gSeFlak, 75},
    {nullptr, &gSeFlakC, &gSeFlak, 125},
    {SE("MG.wav"), &gSeMg, nullptr, 100},
    {SE("sentak.wav"), &gSeSentak, nullptr, 80},
    {SE("splashone.wav"), &gSeSplashone, nullptr, 100},
    {SE("chuin.wav"), &gSeChuin, nullptr, 60},
    {SE("chuin2.wav"), &gSeChuin2, nullptr, 100},
    {SE("forceGuard.wav"), &gSeForceGuard, nullptr, 100},
    {SE("forceGuard_heavy.wav"), &gSeForceGuardHeavy, nullptr, 100},
    {nullptr, &gSeForceGuardHeavyB, &gSeForceGuardHeavy, 100},
    {SE("STANDon.wav"), &gSeSTANDon, nullptr, 100},
    {nullptr, &gSeSTANDonB, &gSeSTANDon, 100},
    {SE("tuckle.wav"), &gSeTuckle, nullptr, 100},
    {SE("drain.wav"), &gSeDrain, nullptr, 100},
    {SE("exp_mid.wav"), &gSeExpMid, nullptr, 100},
    {SE("missile_exp.wav"), &gSeMissileExp, nullptr, 100},
    {nullptr, &gSeMissileExpB, &gSeMissileExp, 100},
    {SE("shield_alarm.wav"), &gSeShieldAlarm, nullptr, 100},
    {SE("swing_heavy.wav"), &gSeSwingHeavy, nullptr, 100},
    {nullptr, &gSeSwingHeavyB, &gSeSwingHeavy, 100},
    {SE("swing2.wav"), &gSeSwing2, nullptr, 100},
    {SE("BRD_hit.wav"), &gSeBrdHit, nullptr, 100},
    {SE("guarded.wav"), &gSeGuarded, nullptr, 100},
    {SE("bell01.wav"), &gSeBell01, nullptr, 100},
    {SE("Dispel.wav"), &gSeDispel, nullptr, 100},
    {nullptr, &gSeBrdHitB, &gSeBrdHit, 40},
    {nullptr, &gSeBrdHitC, &gSeBrdHit, 60},
    {nullptr, &gSeBrdHitD, &gSeBrdHit, 100},
    {SE("goro05_f.wav"), &gSeGoro05F, nullptr, 100},
    {SE("\x83u\x83u\x81[.wav"), &gSeBuzzer, nullptr, 100}, // buzzer
    {SE("JET.wav"), &gSeJet, nullptr, 100},
    {SE("laser.wav"), &gSeLaser, nullptr, 150},
    {nullptr, &gSeLaserB, &gSeLaser, 150},
    {SE("maingun.wav"), &gSeMaingun, nullptr, 100},
    {SE("clear.wav"), &gSeClear, nullptr, 100},
    {SE("OK.wav"), &gSeOk, nullptr, 100},
    {SE("select.wav"), &gSeSelect, nullptr, 100},
    {SE("cansel.wav"), &gSeCansel, nullptr, 100},
    {SE("pause.wav"), &gSePause, nullptr, 100},
    {SE("enemy_tama.wav"), &gSeEnemyTama, nullptr, 150},
    {SE("damagedHP.wav"), &gSeDamagedHP, nullptr, 100},
    {SE("M_alart.wav"), &gSeMAlart, nullptr, 100},
    {SE("STONEhengeEXP.wav"), &gSeStonehengeExp, nullptr, 100},
    {SE("grongron.wav"), &gSeGrongron, nullptr, 90},
    {nullptr, &gSeGrongronB, &gSeGrongron, 90},
    {SE("grass_parin.wav"), &gSeGrassParin, nullptr, 64},
    {nullptr, &gSeGrassParinB, &gSeGrassParin, 60},
    {SE("freeze10.wav"), &gSeFreeze10, nullptr, 64},
    {SE("get_item.wav"), &gSeGetItem, nullptr, 100},
    {SE("emptyammo.wav"), &gSeEmptyAmmo, nullptr, 100},
    {SE("ammo_ok.wav"), &gSeAmmoOk, nullptr, 100},
    {SE("hmg.wav"), &gSeHmg, nullptr, 100},
    {nullptr, &gSeHmgB, &gSeHmg, 100},
    {SE("gaon.wav"), &gSeGaon, nullptr, 100},
    {SE("pistle.wav"), &gSePistle, nullptr, 100},
    {SE("BTLrifle.wav"), &gSeBtlRifle, nullptr, 100},
    {SE("rifle.wav"), &gSeRifle, nullptr, 100},
    {nullptr, &gSeRifleB, &gSeRifle, 100},
    {SE("shotgun.wav"), &gSeShotgun, nullptr, 100},
    {nullptr, &gSeShotgunB, &gSeShotgun, 100},
    {SE("smg.wav"), &gSeSmg, nullptr, 100},
    {nullptr, &gSeSmgB, &gSeSmg, 100},
    {SE("StG.wav"), &gSeStg, nullptr, 100},
    {SE("frame.wav"), &gSeFrame, nullptr, 100},
    {SE("BlackShot.wav"), &gSeBlackShot, nullptr, 100},
    {nullptr, &gSeBlackShotB, &gSeBlackShot, 100},
    {SE("\x88\xc3\x93].wav"), &gSeBlackout, nullptr, 100}, // blackout
    {SE("lock.wav"), &gSeLock, nullptr, 100},
    {SE("OB.wav"), &gSeOb, nullptr, 100},
    {SE("OBoff.wav"), &gSeOBoff, nullptr, 100},
    {SE("\x88\xb3\x8fkgo.wav"), &gSeCompressGo, nullptr, 100},   // compress go
    {SE("\x88\xb3\x8fksuc.wav"), &gSeCompressSuc, nullptr, 100}, // compress success
    {SE("radius.wav"), &gSeRadius, nullptr, 100},
    {SE("FireBall.wav"), &gSeFireBall, nullptr, 100},
    {SE("swing30_c.wav"), &gSeSwing30CVoices[0], nullptr, 64},
    {SE("ping.wav"), &gSePing, nullptr, 90},
    {nullptr, &gSeSwing30CVoices[1], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[2], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[3], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[4], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[5], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[6], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[7], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[8], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[9], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[10], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[11], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[12], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[13], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[14], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[15], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[16], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[17], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[18], &gSeSwing30CVoices[0], 64},
    {nullptr, &gSeSwing30CVoices[19], &gSeSwing30CVoices[0], 64},
    {SE("\x8bz\x8e\xfb.wav"), &gSeAbsorb, nullptr, 100},           // absorb
    {SE("BIG_bom.wav"), &gSeBigBom, nullptr, 100},
    {SE("BN\x8bN\x93\xae.wav"), &gSeBnStartup, nullptr, 100},       // BN start-up
    {SE("crash26.wav"), &gSeCrash26, nullptr, 100},
    {SE("\x83\x8f\x81[\x83v.wav"), &gSeWarp, nullptr, 100},        // warp
    {SE("sha05.wav"), &gSeSha05, nullptr, 250},
    {"UDT\\cliff-failure1.ogg", &gSeCliffFailure1, nullptr, 100},
    {"PA090\\crash17.wav", &gSeCrash17, nullptr, 100},
    {nullptr, &gSeCrash17B, &gSeCrash17, 50},
    {nullptr, &gSeCrash17C, &gSeCrash17, 25},
};

#undef SE

// Adding or removing a step means changing this count, and gSeTable must still have room for every
// step.
static_assert(sizeof kSoundLoadSteps / sizeof kSoundLoadSteps[0] == 106, "the sound table holds 106 entries");

// The distance volume is set on the handle itself, so it stays on that handle for later plays
// until something sets it again. Past the audible range the sound is dropped, not played silently.
void PlayAttenuated(SoundHandle sound, int excess)
{
    int volume = AttenuatedSoundVolume(excess);
    if (volume < 0) return;
    KitSetSoundVolume(volume, sound);
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

// The first 100 pixels cost nothing: at 350 pixels the excess is 250, and beyond 1100 nothing
// plays.
void PlayAtDistance(SoundHandle sound, int distance)
{
    PlayAttenuated(sound, distance - 100);
}

// Gunfire carries further: its distance counts three quarters.
void PlayAtFarDistance(SoundHandle sound, int distance)
{
    // At 400 pixels the excess is 0.75 × 400 − 100 = 200. The sound is still played out to 1467
    // pixels, where the excess reaches 1000 and the volume 0.
    PlayAttenuated(sound, TruncToInt(0.75 * distance) - 100);
}

bool IsVoiceBusy(SoundHandle sound)
{
    return KitIsSoundPlaying(sound) != 0; // -1, a bad handle, counts as busy
}

void PlayOneOfThreeVoices(SoundHandle first, SoundHandle second, SoundHandle third)
{
    const SoundHandle voices[3] = {first, second, third};
    // All three states are read before the choice, so the result depends only on which voices are
    // playing at this moment.
    int pick = ChooseFreeVoice(IsVoiceBusy(first), IsVoiceBusy(second), IsVoiceBusy(third));
    // When the third voice is busy the sound is simply skipped.
    if (pick >= 0) KitPlaySound(voices[pick], SoundPlayTypeBackground, 1);
}

// A deleted piece leaves every queue slot that still names it, so no stale number is played or deleted again.
void DropBgmHandle(SoundHandle deleted)
{
    // Handles of zero or below are no pieces, so nothing needs dropping.
    if (deleted <= 0) return;
    if (gBgmNext == deleted) gBgmNext = 0;
    if (gBgmThird == deleted) gBgmThird = 0;
}

} // namespace

// The setting is scaled by 2/72 and then by the base volume, truncated: setting 72 with base 100
// gives 200, and setting 74 with base 64 gives 148/72 × 64 = 131.6, so 131.
int SoundEffectVolume(int setting, int baseVolume)
{
    return TruncToInt(setting * 2.0 / 72 * baseVolume);
}

// A world sound is free within 100 pixels and fades out over the next 1000.
int AttenuatedSoundVolume(int excess)
{
    // Inside the free range a sound plays at full volume.
    if (excess < 0) excess = 0;
    // An excess of exactly 1000 still plays, at volume 0.
    if (excess > 1000) return -1;
    // Full volume is the effect volume at the current setting with base 100, scaled linearly down
    // to zero: with gSeVolume 72 and excess 500 the result is 0.5 × 200 = 100.
    return TruncToInt((1000 - excess) / 1000.0 * (gSeVolume * 2.0 / 72 * 100));
}

// The third voice busy means all are: the rule never skips back to a free first voice.
int ChooseFreeVoice(bool firstBusy, bool secondBusy, bool thirdBusy)
{
    if (thirdBusy) return -1;
    // With the second voice busy the third is taken even if the first has finished: (free, busy,
    // free) gives 2.
    if (secondBusy) return 2;
    if (firstBusy) return 1;
    return 0;
}

// The slot percent and the music setting multiply, then map onto 0..255: 100 percent at setting 74
// gives 74 × 2.55 = 188.7, so 188.
int BgmPlayVolume()
{
    return TruncToInt(gBgmVolumePercent * 0.01 * gBgmVolume * 255 / 100);
}

int BgmVolumeAtFade(int n)
{
    // Fade step 100 gives about the start volume of BgmPlayVolume, 50 about half of it, and 0
    // silences the piece.
    return TruncToInt(gBgmVolumePercent * 0.01 * gBgmVolume * 0.0001 * n * 255);
}

void PreloadSoundEffects()
{
    // Sized for every step, but only steps with a path are listed, so count ends at the number of
    // file steps.
    const char* paths[std::size(kSoundLoadSteps)];
    int count = 0;
    for (const SoundLoadStep& step : kSoundLoadSteps)
        if (step.path) paths[count++] = step.path;
    // Duplicates are left out; they are made from sounds already loaded.
    KitPreloadSounds(paths, count);
}

void LoadSoundEffects()
{
    gSeTableCount = 0;
    for (const SoundLoadStep& step : kSoundLoadSteps) {
        // A duplicate copies the handle its source step wrote earlier in this same loop.
        SoundHandle h = step.path ? KitLoadSound(step.path, 3) : KitDuplicateSound(*step.voiceOf, 3);
        *step.handle = h;
        // Slot i mirrors step i, whichever call made the handle.
        gSeTable[gSeTableCount].baseVolume = step.baseVolume;
        gSeTable[gSeTableCount].handle = h;
        ++gSeTableCount;
    }
}

void ApplySoundEffectVolume(int setting)
{
    // Bounded by both the filled count and the table capacity.
    for (int i = 0; i < gSeTableCount && i < kSoundEffectCapacity; ++i)
        KitSetSoundVolume(SoundEffectVolume(setting, gSeTable[i].baseVolume), gSeTable[i].handle);
}

void PlayRadiusSound()
{
    // Plays at whatever volume the handle was last given.
    KitPlaySound(gSeRadius, SoundPlayTypeBackground, 1);
}

void PlayCrashVoice()
{
    // After ApplySoundEffectVolume the three crash voices have base volumes 100, 50 and 25, so
    // each overlapping crash sounds quieter than the one before.
    PlayOneOfThreeVoices(gSeCrash17, gSeCrash17B, gSeCrash17C);
}

void PlayHitVoice()
{
    // Here the three voices have base volumes 100, 40 and 60.
    PlayOneOfThreeVoices(gSeBrdHit, gSeBrdHitB, gSeBrdHitC);
}

// Most of these play a duplicate voice, so the distance volume PlayAttenuated leaves on it does
// not touch the plain handle.
void PlayMissileExplosionSoundAt(int distance) { PlayAtDistance(gSeMissileExpB, distance); }
void PlayGrongronSoundAt(int distance) { PlayAtDistance(gSeGrongronB, distance); }
void PlayBnStartupSoundAt(int distance) { PlayAtDistance(gSeBnStartup, distance); }
void PlayGlassBreakSoundAt(int distance) { PlayAtDistance(gSeGrassParinB, distance); }
void PlayCrash26SoundAt(int distance) { PlayAtDistance(gSeCrash26, distance); }
void PlayHitSoundAt(int distance) { PlayAtDistance(gSeBrdHitD, distance); }
void PlaySha05SoundAt(int distance) { PlayAtDistance(gSeSha05, distance); }
// Gunfire and the STANDon sound go through the three-quarter distance of PlayAtFarDistance.
void PlayRifleSoundAt(int distance) { PlayAtFarDistance(gSeRifleB, distance); }
void PlaySmgSoundAt(int distance) { PlayAtFarDistance(gSeSmgB, distance); }
void PlayShotgunSoundAt(int distance) { PlayAtFarDistance(gSeShotgunB, distance); }
void PlayHmgSoundAt(int distance) { PlayAtFarDistance(gSeHmgB, distance); }
void PlayHeavySwingSoundAt(int distance) { PlayAtDistance(gSeSwingHeavyB, distance); }
void PlayStandOnSoundAt(int distance) { PlayAtFarDistance(gSeSTANDon, distance); }
void PlayAbsorbSoundAt(int distance) { PlayAtDistance(gSeAbsorb, distance); }

void PlayBlackShotSoundAtPoint(double x, double y)
{
    // Subtracting 400 and 300 again leaves the offset from the camera centre, each axis truncated
    // on its own: a point 300 right of and 400 below the centre gives 500, so an excess of 400.
    int dx = TruncToInt(x - (gCameraCenterX - 400.0)) - 400;
    int dy = TruncToInt(y - (gCameraCenterY - 300.0)) - 300;
    double d2 = double(dx) * dx + double(dy) * dy;
    // A point at the centre gives 0 without calling sqrt.
    int d = d2 == 0.0 ? 0 : TruncToInt(std::sqrt(d2));
    PlayAtDistance(gSeBlackShotB, d);
}

// ---- music -------------------------------------------------------------------------------------------------

void PlayCurrentBgm()
{
    // A muted music setting or an empty slot plays nothing.
    if (gBgmVolume == 0 || gBgmCurrent <= 0) return;
    KitPlaySound(gBgmCurrent, SoundPlayTypeLoop, gBgmRestartFlag);
    // The volume is set after play starts, from the current slot's percent.
    KitSetSoundVolume(BgmPlayVolume(), gBgmCurrent);
}

void SetBgmFadeVolume(int n)
{
    if (gBgmCurrent <= 0) return;
    KitSetSoundVolume(BgmVolumeAtFade(n), gBgmCurrent);
}

void PromoteBgmQueue()
{
    // Kept so the queue slots that still hold it can be cleared after deletion.
    SoundHandle old = gBgmCurrent;
    if (old > 0) KitDeleteHandle(old);
    gBgmCurrent = 0;
    // Dropping before the shift keeps a deleted handle out of the current slot: with current and
    // next both 5, next is cleared and current becomes 0, an empty slot.
    DropBgmHandle(old);
    gBgmCurrent = gBgmNext;
    gBgmVolumePercent = gBgmNextVolumePercent;
    // gBgmThird is not cleared here, so after one promotion the next and third slots name the same
    // piece until the third is set again.
    gBgmNext = gBgmThird;
    gBgmNextVolumePercent = gBgmThirdVolumePercent;
}

void AdvanceBgmQueue()
{
    // The queue shifts first, so the piece that starts is the one that was next; an empty next
    // slot leaves silence.
    PromoteBgmQueue();
    PlayCurrentBgm();
}

void StartBgmFadeOut()
{
    // Only lowers the counter by one per call; no volume is changed here.
    --gBgmFadeCounter;
}

void SwitchBgmAfterFade()
{
    // The counter goes back to 100 and the outgoing piece to full fade volume before the queue
    // advances and deletes it.
    gBgmFadeCounter = 100;
    SetBgmFadeVolume(100);
    AdvanceBgmQueue();
}
