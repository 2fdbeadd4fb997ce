// Services of the projectile and effect subsystem that are not built yet, with minimal safe bodies (a
// neutral result, no crash) so that every caller builds against the real declarations. The work that
// builds a service moves its body out of here.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "services/stand_in_calls.h"

// Stands in until the effect images load it: the laser charge dots draw nothing until then.
ImageHandle gWhitePointImage;

// Effect slots of the area, blast and cloud effects and the warp-in portals: stand in until their owners are built.
void SpawnEffectType2(int screenX, int screenY) {}
void SpawnEffectType6Or39(int timer, int variant, double x, double y) {}
void SpawnAimedFlashEffect(double x, double y) {}
void SpawnEffectType11WithFlash(double x, double y) {}
void SpawnEffectType12(int damage, double x, double y, double direction) {}
void SpawnEffectType23(int damage, double x, double y, double direction) {}
void SpawnEffectType24ByLife(int damage, double x, double y, double direction) {}
void SpawnEffectType25(double x, double y, double heading) {}
void SpawnEffectType34(double x, double y) {}
void SpawnShockRingWithFlash(int unit, double x, double y) {}
void SpawnShockRingWithSound(int unit) {}
void SpawnEffectType64(double x, double y) {}
void SpawnEffectType64Variant(double x, double y) {}
void SpawnSlashArcEffect(int kind, double x, double y, double angle) {}
void SpawnWarpInEffect(int kind, double x, double y) {}
void SpawnWarpInEffectLong(double x, double y) {}
void SpawnEffectType31(int variant, int kindAndMode, double x, double y, double fromX, double fromY) {}

// Event imp, rays, shards, menu particles, soul fires, ribbons: stand in until their owners are built.
void PlaceEventObject(double x, double y) {}
// The event imp's images: the gunfire image load fills them; their owner draws them.
ImageHandle gEventImpImages[5];
ImageHandle gEventSpearImage;
void DrawBulletsAndEventObject(double originX, double originY) {}
void SpawnRayExplosion(int x, int y) {}
void SpawnFallingRayExplosion(int x, int y) {}
void UpdateRayExplosions() { NoteStandInCall("UpdateRayExplosions"); }
void DrawRayExplosions(double originX, double originY) { NoteStandInCall("DrawRayExplosions"); }
void ResetRayExplosions() { NoteStandInCall("ResetRayExplosions"); }
void SpawnShard(int alpha, int life, int kind, double x, double y, double speed, double angle) {}
void SpawnShardBurst(double x, double y) {}
void SpawnShardPair(int kind, double x, double y, double angle) { NoteStandInCall("SpawnShardPair"); }
void SpawnShardPairKind2(double x, double y, double angle) {}
void SpawnShardFan(double x, double y, double angle) {}
void SpawnDebris4(double x, double y) {}
void SpawnDebris4Random(double x, double y) {}
void SpawnDebrisBurst(double x, double y, double angle) {}
void UpdateShards() { NoteStandInCall("UpdateShards"); }
void DrawShards(double originX, double originY) { NoteStandInCall("DrawShards"); }
void LoadShardImages() { NoteStandInCall("LoadShardImages"); }
void ClearShards() { NoteStandInCall("ClearShards"); }
MenuParticleControl gMenuParticleControl = {1, 0.35};
void SpawnMenuParticles(double scale) {}
void SpawnTitleSparkles() {}
void DrawMenuParticles() {}
void ResetMenuParticles() {}
void SpawnPoolParticleKind3(double x, double y, double scale, double speed, double angle) {}
void UpdatePoolParticles() { NoteStandInCall("UpdatePoolParticles"); }
void DrawPoolParticles(double originX, double originY) { NoteStandInCall("DrawPoolParticles"); }
void SpawnFreezeBurst(double x, double y) {}
void SpawnChargeParticlePair(int laser, int colour, double x, double y, double angle) {}
void SpawnLaserSpark(int radius, double x, double y) {}
void DrawEnemyHitFlashRing(int unit) {}
SoulFire gSoulFires[kSoulFireCount];
int32_t gSoulFireNext;
void SpawnSoulFire(int x, int y, int link) {}
void SpawnDriftingSoulFire(int x, int y) {}
void SpawnAttachedSoulFire(int shieldIndex) {}
void SpawnSoulFireLauncher(int link, int x, int y) {}
void SpawnSoulFireRingBurst(int link, int x, int y) {}
int8_t gSoulFireFade;
void DrawSoulFiresBackground() {}
void UpdateSoulFires(double dx, double dy) {}
void DrawSoulFires(double originX, double originY) { NoteStandInCall("DrawSoulFires"); }
void ClearSoulFires() {}
void LoadSoulFireImages() { NoteStandInCall("LoadSoulFireImages"); }
// The glows drawn behind the units: stand in until the area effects are built (nothing drawn).
int DrawBackLayerEffect(int slot, double originX, double originY) { return 0; }
void PlaceSoulFireFormation() {}
void UpdateRibbons(int tick) { NoteStandInCall("UpdateRibbons"); }
void DrawRibbons() { NoteStandInCall("DrawRibbons"); }
void ResetRibbons() {}
// The container covers: stand in until their owner is built (nothing drawn, no random draws).
void SpawnContainerCovers(double x, double y, double angle) {}
