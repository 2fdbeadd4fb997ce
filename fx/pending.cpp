// Services of the projectile and effect subsystem that are not built yet, with minimal safe bodies (a
// neutral result, no crash) so that every caller builds against the real declarations. The work that
// builds a service moves its body out of here.
#include "fx/effects.h"
#include "services/stand_in_calls.h"

// Stands in until the effect slots are built: the cleared values of one slot.
int ClearEffectSlot(int slot)
{
    if (slot < 0 || slot >= kEffectSlotCount) return -1;
    gEffectSlots[slot] = EffectSlot{-65535, -65535, 0, 0, 0, 0, 0.0, 1.0, 0.0, 0.0, -1, 0, 0};
    return -1;
}

// Stands in until the effect slots are built.
void AdvanceEffectSlotRing()
{
    gEffectSlotNext = gEffectSlotNext >= kEffectRingSlots - 1 ? 0 : gEffectSlotNext + 1;
}

// Stands in until the effect drivers are built: empties the slots the flag names.
void ResetEffectsForStage(int loadImages, int clearReservedSlots)
{
    NoteStandInCall("ResetEffectsForStage");
    int end = clearReservedSlots ? kEffectSlotCount : kEffectRingSlots;
    for (int i = 0; i < end; ++i) ClearEffectSlot(i);
    gEffectSlotNext = 0;
}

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

// Effect slots: stand in until their owners are built.
EffectSlot gEffectSlots[kEffectSlotCount];
int32_t gEffectSlotNext;
void ClearEffectSlotsOfType2() {}
void SpawnBulletHitEffect(int noSparks, int soundKind, double x, double y, double sourceX, double sourceY) {}
void SpawnHitSparksEffect(double x, double y, double sourceX, double sourceY) {}
void SpawnPlayerHitEffect(int damageKind, double sourceX, double sourceY) {}
void SpawnEffectType7Explosion(double x, double y, double angle) {}
void SpawnEffectType8Flash(double x, double y) {}
void SpawnEffectType17(int frame, double x, double y) {}
void SpawnEffectType18(double x, double y) {}
void SpawnEffectType19(int flip, double x, double y, double angle) {}
void SpawnScatterParticleEffect(double x, double y) {}
void TriggerBannerByCode(uint32_t code) {}
void ShowSkillAnnouncement(uint32_t textSet) {}
void ShowStageGoalCaption() {}
int32_t AddScore(int32_t points) { return 0; }
void StartBigEffectType40(double x, double y, double restAngle) {}
void FinishBigEffect() {}
void EndBigEffect() {}
void StartFieldEffectType42() {}
void UpdateEffects() { NoteStandInCall("UpdateEffects"); }
void DrawEffectsBackLayer(double originX, double originY) { NoteStandInCall("DrawEffectsBackLayer"); }
void DrawEffects(double originX, double originY) { NoteStandInCall("DrawEffects"); }
void LoadEffectImages() {}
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
void SpawnSpark(int life, double x, double y) {}
void SpawnFragment(int row, int kind, double x, double y) {}
LightningBolt gLightningBolts[kLightningBoltCount];
uint8_t gLightningBoltNext;
void SpawnLightningBolt(double x1, double y1, double x2, double y2) {}
void JitterLightningBolt() {}
void DrawLightningBolt(double originX, double originY) {}
void SpawnPaperScrapBurst(double x, double y) {}
void DrawPulsingOffsetImage(int frame, int x, int y, double angle, double scale) {}
void DrawBurstRings(int frame, double x, double y) {}

// Enemy missiles and flares: stand in until their owners are built.
EnemyMissile gEnemyMissiles[kEnemyMissileCount];
uint8_t gMissileNext;
int32_t gMissileLaunchLock;
uint8_t gMissileWarnList[kEnemyMissileCount];
uint8_t gMissileWarnCount;
int LaunchEnemyMissile(int launcherUnit, int launchArgument, double x, double y, double heading, int shape) { NoteStandInCall("LaunchEnemyMissile"); return -1; }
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
double LeadAngleForUnitShot(int leadFrames, double x, double y, double speed) { return 0.0; }
double LeadAngleForBullet(double x, double y) { return 0.0; }
double LeadAngleAtPlayer(int leadFrames, double x, double y, double speed) { return 0.0; }
double AngleToPlayerLeadPoint(int frames, double x, double y) { return 0.0; }
double FireFlakShell(int leadFrames, int proximityFuse, double x, double y, double speedBonus) { return 0.0; }
int PlaceFlakShell(int fuse, int preAdvance, double x, double y, double angle) { return -1; }
void FireFlakShellStandard(int leadFrames, double x, double y, double angle) {}
void FireFlakShellKind9(int unit, int proximityFuse, double x, double y, double angle) {}
void FireFlakShellFuse42(double x, double y, double angle, double speed) {}
double FireFlakShellKind2(double x, double y, double speedBonus) { return 0.0; }
void FireFlakWithSpark(double x, double y, double speedBonus) {}
double FireFlakShellPair(double x, double y) { return 0.0; }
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
void ClearProjectilesAtPoint(int radius, double x, double y) {}
void ClearBulletsNearUnits() {}
int IsProjectileNear(double x, double y) { return 0; }
int TestRayAgainstPlayer(double x0, double y0, double x1, double y1) { return 0; }

// Event imp, coins, rays, bursts, shards, menu particles, soul fires, ribbons, particles, smoke: stand in until their owners are built.
void PlaceEventObject(double x, double y) {}
void DrawBulletsAndEventObject(double originX, double originY) {}
uint8_t gCoinBonusCounter;
void DropCoins(int count, int bonus, int kind, int smallCount, double x, double y) {}
void SpawnCoin(int x, int y) {}
void SpawnBonusCoin(double x, double y, double angle) {}
void CollectAllCoins() {}
void CollectFarCoins() {}
void ResetCoinsAndSparkles() {}
void SpawnSparkle(double x, double y) {}
void SpawnSparkleInRadius(int radius, double x, double y) {}
void SpawnRayExplosion(int x, int y) {}
void SpawnFallingRayExplosion(int x, int y) {}
void SpawnRingBurst(double x, double y) {}
void SpawnSmallFlareWithSound(double x, double y, double angle) {}
void SpawnSmallFlareColoured(double pivotX, double x, double y, double angle) {}
void SpawnSmallFlareKind2(double x, double y, double angle) {}
void StartScreenFlash(int level, int colourCode) {}
void StartWeakScreenFlash() {}
void DrawScreenFlash() { NoteStandInCall("DrawScreenFlash"); }
void SpawnShard(int alpha, int life, int kind, double x, double y, double speed, double angle) {}
void SpawnShardBurst(double x, double y) {}
void SpawnShardPair(int kind, double x, double y, double angle) {}
void SpawnShardPairKind2(double x, double y, double angle) {}
void SpawnShardFan(double x, double y, double angle) {}
void SpawnDebris4(double x, double y) {}
void SpawnDebris4Random(double x, double y) {}
void SpawnDebrisBurst(double x, double y, double angle) {}
MenuParticleControl gMenuParticleControl = {1, 0.35};
void SpawnMenuParticles(double scale) {}
void SpawnTitleSparkles() {}
void DrawMenuParticles() {}
void ResetMenuParticles() {}
void SpawnPoolParticleKind3(double x, double y, double scale, double speed, double angle) {}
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
void PlaceSoulFireFormation() {}
void UpdateRibbons(int tick) { NoteStandInCall("UpdateRibbons"); }
void DrawRibbons() { NoteStandInCall("DrawRibbons"); }
void ResetRibbons() {}
int32_t gRingExplosionNext;
void SpawnRingExplosion(int k, double x, double y, double angle) {}
void SpawnParticleKind0(double x, double y) {}
void SpawnParticleKind0Flag2(double x, double y) {}
void SpawnParticlePairKind1(double x, double y) {}
void SpawnParticlePairKind2(double x, double y) {}
void SpawnParticlePairKind3(double x, double y) {}
void SpawnParticleAtPlayer() {}
void SpawnSmokePuff(double x, double y) {}
