// Services of the projectile and effect subsystem that are not built yet, with minimal safe bodies (a
// neutral result, no crash) so that every caller builds against the real declarations. The work that
// builds a service moves its body out of here.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "services/stand_in_calls.h"

// Stands in until the enemy missiles are built: every record free.
void ResetEnemyMissiles(int loadImage)
{
    NoteStandInCall("ResetEnemyMissiles");
    for (EnemyMissile& m : gEnemyMissiles) {
        m = EnemyMissile{};
        m.launcherUnit = -1;
        m.playerDistSq = 100000000;
        m.guidance = -1;
    }
    gMissileNext = 0;
}

// Stands in until projectile clearing is built (the rule is only this test).
int IsInsideZoomedView(double x, double y, double margin)
{
    return x >= -260.0 * margin && x <= 800.0 + 260.0 * margin && y >= -300.0 * margin &&
                   y <= 600.0 + 300.0 * margin
               ? 1
               : 0;
}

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

// Enemy missiles and flares: stand in until their owners are built.
EnemyMissile gEnemyMissiles[kEnemyMissileCount];
uint8_t gMissileNext;
int32_t gMissileLaunchLock;
uint8_t gMissileWarnList[kEnemyMissileCount];
uint8_t gMissileWarnCount;
// Stands in until the enemy missiles are built: no missile, but the request is noted with its arguments.
int LaunchEnemyMissile(int launcherUnit, int launchArgument, double x, double y, double heading, int shape)
{
    NoteStandInCall("LaunchEnemyMissile", launcherUnit, launchArgument, x, y, heading, shape);
    return -1;
}
void LaunchCurvingMissilePair(int launcherUnit, int side, double heading) {}
void LaunchTimedMissile(int launcherUnit, double x, double y, double heading) {}
void UpdateEnemyMissiles(double originX, double originY) { NoteStandInCall("UpdateEnemyMissiles"); }
void CollideEnemyMissilesWithPlayer() { NoteStandInCall("CollideEnemyMissilesWithPlayer"); }
int DamageEnemyMissileByShot(int missile, int reach, int damage, double x, double y, double angle) { return 0; }
int DamageEnemyMissilesNearShot(int reach, int damage, double x, double y) { return 0; }
void ScoreMissileShotDown(int missile) {}
void SelfDestructMissilesOfUnit(int unit) {}
void SelfDestructAllMissiles() {}
void ExplodeEnemyMissile(int missile) {}
void MoveEventSceneMissiles(double originX, double originY) {}
void PlayDistancePitchedSound(int squaredDistance) {}
void DrawEnemyMissiles() {}
void DrawMissileWarningArrows() {}
void UpdatePlayerFlareAbility() {}
void ReleaseUnitFlarePair(int unit, double x, double y, double angle) {}
void UpdateFlares() { NoteStandInCall("UpdateFlares"); }
void DrawFlares(double originX, double originY) {}
void ResetFlaresAndPellets() { NoteStandInCall("ResetFlaresAndPellets"); }

// Enemy gunfire: stand in until their owners are built.
EnemyBullet gEnemyBullets[kEnemyBulletCount];
int32_t gEnemyBulletNext;
FlakShell gFlakShells[kFlakShellCount];
uint8_t gFlakNext;
FastBullet gFastBullets[kFastBulletCount];
int32_t gFastBulletNext;
UnitLaser gUnitLasers[kUnitLaserCount];
uint8_t gUnitLaserNext;
void FireEnemyBullet(int preAdvanceFrames, int extraSpeed, double x, double y, double angle, int withSound) {}
void FireLeadAimedBullet(int extraSpeed, double x, double y) {}
void FireLeadAimedBulletTrio(double x, double y) {}
void FireBulletTrio(int preAdvance, int extraSpeed, double x, double y, double angle) {}
void FireBulletFastWithSound(double x, double y, double angle) {}
void FireBulletSpreadVolleys(double x, double y, double angle) {}
void UpdateEnemyGunfire(double originX, double originY) { NoteStandInCall("UpdateEnemyGunfire"); }
void DrawEnemyGunfire(double originX, double originY) { NoteStandInCall("DrawEnemyGunfire"); }
void ResetEnemyGunfire() { NoteStandInCall("ResetEnemyGunfire"); }
void LoadEnemyGunfireImages() { NoteStandInCall("LoadEnemyGunfireImages"); }
int FramesToIntercept(double shooterX, double shooterY, double speed, double targetX, double targetY, double targetNextX, double targetNextY) { return 0; }
int FramesToInterceptRadius90(double unitX, double unitY, double playerX, double playerY, double playerNextX, double playerNextY) { return 0; }
int FramesForUnitToReachPlayer(int unit) { return 0; }
// The aim stand-ins until the lead aim is built: the angle toward the player as it stands (the lead of a
// player who does not move), so that guns that compare or turn toward it aim at the player.
namespace {
double AngleToPlayer(double x, double y)
{
    return AngleToPoint(gPlayer.worldX, gPlayer.worldY, x, y);
}
} // namespace
double LeadAngleForUnitShot(int leadFrames, double x, double y, double speed) { return AngleToPlayer(x, y); }
double LeadAngleForBullet(double x, double y) { return AngleToPlayer(x, y); }
double LeadAngleAtPlayer(int leadFrames, double x, double y, double speed) { return AngleToPlayer(x, y); }
double AngleToPlayerLeadPoint(int frames, double x, double y) { return AngleToPlayer(x, y); }
double FireFlakShell(int leadFrames, int proximityFuse, double x, double y, double speedBonus) { return AngleToPlayer(x, y); }
int PlaceFlakShell(int fuse, int preAdvance, double x, double y, double angle) { return -1; }
void FireFlakShellStandard(int leadFrames, double x, double y, double angle) {}
void FireFlakShellKind9(int unit, int proximityFuse, double x, double y, double angle) {}
void FireFlakShellFuse42(double x, double y, double angle, double speed) {}
double FireFlakShellKind2(double x, double y, double speedBonus) { return AngleToPlayer(x, y); }
void FireFlakWithSpark(double x, double y, double speedBonus) {}
double FireFlakShellPair(double x, double y) { return AngleToPlayer(x, y); }
void FireFlakShellKind3(double x, double y, double angle) {}
void FireFlakRing24(double x, double y) {}
void HitUnitWithFlakShells(int unit) {}
void FireFastBullet(int preAdvanceFrames, int mode, double x, double y, double angle) {}
void FireFastBulletBoosted(int preAdvanceFrames, double x, double y, double angle, double extraSpeed) {}
void FireFastTracerRound(double x, double y, double angle) {}
void ChargeUnitLaser(int unit, int muzzleOffset, double angle) {}
void FireUnitLaser(int unit, int muzzleOffset) {}
void AimLaserAtPlayer() {}
void CancelUnitLasers(int unit) {}
void ClearProjectilesInRadius(int radius, int mode, double x, double y) {}
void ClearProjectilesAtPoint(int radius, double x, double y) { NoteStandInCall("ClearProjectilesAtPoint"); }
void ClearBulletsNearUnits() {}
int IsProjectileNear(double x, double y) { return 0; }
int TestRayAgainstPlayer(double x0, double y0, double x1, double y1) { return 0; }

// Event imp, rays, shards, menu particles, soul fires, ribbons: stand in until their owners are built.
void PlaceEventObject(double x, double y) {}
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
void DrawEnemyHitFlashRing(int unit) {}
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

