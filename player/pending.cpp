// Services of the player subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "player/player.h"
#include "shell/stand_in_calls.h"

#include "shell/shell.h"
#include "stage/stage.h"

// Stands in until the player's movement is built.
uint8_t GetPlayerCharacter() { return gPlayerCharacter; }
// Stands in until the shield hit tests are built: a shield at rest never rams.
int IsShieldNotRamming() { return 1; }
// Stands in until the player's missiles are built: no missile in flight.
double MeanPlayerMissileX() { return -1.0; }
// Stands in until the player's missiles are built: no missile in flight.
double MeanPlayerMissileY() { return -1.0; }

// Stands in until target tracking is built: every marker slot free.
void ResetMarkerSlots()
{
    NoteStandInCall("ResetMarkerSlots");
    for (MarkerSlot& slot : gMarkerSlots) slot = MarkerSlot{-1, 255, 0.0, 0.0, 0.0};
}

// Stands in until the shield is built: every entry at the shield's grab point.
void ResetShieldHistory(int index)
{
    if (index < 0 || index > 1) return;
    for (auto& entry : gShieldHistory[index]) {
        entry[0] = gShields[index].worldX;
        entry[1] = gShields[index].worldY;
    }
}

// Stands in until the shield record is built: both shields at rest with zeroed records and histories.
void ResetShields()
{
    gPlayAreaFlash = 0;
    gShieldSparkleTimer = 0;
    for (int i = 0; i < 2; ++i) {
        gShields[i] = ShieldRecord{};
        gShieldStates[i] = ShieldStateIdle;
        gShieldStateTimers[i] = 0;
        gShieldTargets[i] = ShieldTarget{};
        gShieldGuarding[i] = 1;
        gShieldShotReady[i] = 1;
        gShieldBusy[i] = 0;
        gShieldGlow[i] = 0;
        gShieldRecoil[i] = KnockbackStep{};
        ResetShieldHistory(i);
    }
}

// Stands in until the shield update is built: the knock-back and the shields.
void ResetPlayerShieldSystem()
{
    NoteStandInCall("ResetPlayerShieldSystem");
    gPlayerKnockback = KnockbackStep{};
    ResetShields();
}

// Pose, movement and camera zoom: stand in until their owners are built.
PlayerPose gPlayer;
double gEffectiveZoom = 1.0;
double gFlightStepX;
double gFlightStepY;
double gFlightAngle;
double gFlightSpeed;
double gPlayerVelocity[2];
double gPlayerLeadPoint[2];
uint8_t gSteadyFlight;
KnockbackStep gPlayerKnockback;
uint8_t gOutOfAreaFrames;
uint8_t gWingTrailTimer;
int32_t gSteerCursorX;
int32_t gSteerCursorY;
int32_t gPhaseCounter;
double gZoomFloor = 1.0;
uint8_t gRadarScale;
uint8_t gRadarRefreshFrames;
double gRadarPropScale;
void PlacePlayerAt(double x, double y) {}
void MovePlayerByMouse() { NoteStandInCall("MovePlayerByMouse"); }
void ResetPlayerForStage(int xOffset) {}
void InitPlayerForStage(int load) { NoteStandInCall("InitPlayerForStage"); }
void SetCharacterRadarScale() {}

// Dash, overboost and target tracking: stand in until their owners are built.
MarkerSlot gMarkerSlots[kMarkerSlotCount] = {{-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}};
uint8_t gBoostFrames;
uint8_t gInvulnerableTicks;
double gCursorGainScale = 1.0;
uint8_t gCursorGainScaleTimer;
double gDrawnCursorX;
double gDrawnCursorY;
double gWorldCursorX;
double gWorldCursorY;
int8_t gOverboostLevel;
uint8_t gOverboostOffCooldown;
int32_t gCameraFollowUnit = -1;
int32_t gTrackedFrames;
int32_t gReticleX;
int32_t gReticleY;
int32_t gPlayerPoseCode;
void UpdatePlayerBoost(double originX, double originY) { NoteStandInCall("UpdatePlayerBoost"); }
void UpdateTargetTracking() { NoteStandInCall("UpdateTargetTracking"); }
void DrawReticle() { NoteStandInCall("DrawReticle"); }
void LoadTargetImages() { NoteStandInCall("LoadTargetImages"); }
void ResetTargeting(int load) {}
void AddMarkerSlot(int kind, double x, double y, double angle, int unit) {}

// Vitals, damage and defeat: stand in until their owners are built.
int32_t gShield;
int32_t gShieldMax;
int32_t gShieldRecovery;
int32_t gLife;
int32_t gLifeMax;
uint8_t gLifeBarWidth;
int32_t gMagic;
int32_t gMagicMax;
uint8_t gHitStun;
int32_t gHitShake;
int32_t gDefeatTimer;
int32_t gShieldBreakCount;
int8_t gRefillBonus;
uint8_t gNoShieldBleed;
uint8_t gSkipNextIndicator;
void DamagePlayerShield(int attackType, double angle) {}
void DamagePlayerLife(int attackType, double x, double y) {}
void BreakPlayerShield() {}
void BreakRivalShield(int unit) {}
void StartPlayerDefeat() {}
void UpdateDefeatSequence(int tick) { NoteStandInCall("UpdateDefeatSequence"); }
void RegenerateLife(int enabled) {}
void RefillShield(int enabled) {}
void ResetPlayerVitals() {}
void LightHitIndicator(int row) {}

// HUD: stand in until their owners are built.
uint8_t gFullMapOpen;
double gFullMapZoneScale;
void LoadHud(int load) { NoteStandInCall("LoadHud"); }
void DrawHud(int tick) { NoteStandInCall("DrawHud"); }
void DrawPlayerGauges() { NoteStandInCall("DrawPlayerGauges"); }
void LoadBoostGauge(int load) {}
void DrawShieldIndicatorRing(int x, int y, double fraction) {}

// Held items, thrown objects, swing trails and impact marks: stand in until their owners are built.
UnitRecord gHeldItem;
UnitRecord gThrownObjects[kThrownObjectCount];
uint8_t gHeldItemStrikeOverride;
void GrabUnitWithShield(int unit) {}
void GiveHeldItem(int sourceType, double x, double y) {}
int CarryKindForItemCode(int code) { return 0; }
int CarryKindDurability(int kind) { return 0; }
void UseHeldItem(int stateTimer) {}
void DamageHeldItem(int amount) {}
void DropHeldItem() {}
void UpdateHeldItemAndThrown() { NoteStandInCall("UpdateHeldItemAndThrown"); }
int IsHoldingGemOrSword() { return 0; }
int IsSwordPresent() { return 0; }
void ResetCarrySystem() { NoteStandInCall("ResetCarrySystem"); }
void LoadCarryImages() { NoteStandInCall("LoadCarryImages"); }
void DrawHeldItemPanel() { NoteStandInCall("DrawHeldItemPanel"); }
void DrawHeldItemAndThrown(double camX, double camY) { NoteStandInCall("DrawHeldItemAndThrown"); }
void SpawnImpactMark(int damage, double x, double y, double angle) {}
void ResetSwingTrail(int trail, double x, double y) {}
void PushSwingTrailPoint(int trail, double x1, double y1, double x2, double y2) {}
void DrawSwingTrail(int trail, int imageSet, double camX, double camY) {}

// Avatar: stand in until their owners are built.
int UpdatePlayerState(int tick) { NoteStandInCall("UpdatePlayerState"); return 0; }
void DrawPlayer(int noBooster) { NoteStandInCall("DrawPlayer"); }
void DrawPlayerAvatarEvent(int frame, int mode, double camX, double camY, double bank) {}

// The shield: stand in until their owners are built.
ShieldRecord gShields[2];
int8_t gShieldStates[2];
uint8_t gShieldStateTimers[2];
ShieldTarget gShieldTargets[2];
ShieldHitCircle gShieldHitCircles[2];
uint8_t gShieldGuarding[2];
uint8_t gShieldBusy[2];
uint8_t gShieldShotReady[2];
KnockbackStep gShieldRecoil[2];
uint8_t gShieldGlow[3];
double gShieldHistory[2][10][2];
uint8_t gShieldSparkleTimer;
uint8_t gRivalShieldVolley;
int8_t gPlayAreaFlash;
void StepShield(int index, int bashHeld, int moving, int modelIndex, double offsetX, double offsetY) {}
void ReleaseShield(int index) {}
void KnockShieldBack(int index, double angle) {}
void PushShieldFromPoint(int impulse, double x, double y, double aimAngle) {}
void RestoreShield(int index) {}
void PushShieldHistory() {}
void AimShieldTargetForEvent() {}
void SetShieldModelAnimTime() {}
void PlaceShieldForStory() {}
void AdvanceSpecialState() {}
void AdvanceShieldGlow() {}
int TestShieldCircleHit(double x, double y) { return 0; }
int IsPointInShieldCircle(double x, double y) { return 0; }
int TestPlayerHit(int radiusSquared, double x, double y, double angle) { return 0; }
int TestMissileAgainstShield(int closeness, double x, double y, double heading) { return 0; }
int TestPointAgainstShield(int a, int b, double x, double y) { return 0; }
int TestSegmentAgainstShield(int a, int b, double x1, double y1, double x2, double y2) { return 0; }
int ResolveLaserAgainstShield(double x, double y, double angle) { return 0; }
int ResolveMeleeAgainstShield(int a, int b, double x, double y) { return 0; }
int ResolveLanceAgainstShield(double x1, double y1, double x2, double y2, double angle) { return 0; }
void UpdatePlayerShields() { NoteStandInCall("UpdatePlayerShields"); }
void PushWingTrailPair(double x, double y, double angle, int value) {}
void DecayWingTrails() {}
ImageHandle gSlashImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gGearImages[3] = {-1, -1, -1};
void SpawnSlashQuad(double angle, double spreadRate, int kind, int lifeOffset, double x, double y) {}
void UpdateSlashQuads() {}
void DrawSlashQuads(double camX, double camY) {}
void SpawnSlashFan(double x, double y, double angle) {}
void SpawnSlashHit(double x, double y, double angle) {}
void SpawnSlashHitSilent(double x, double y, double angle) {}
int SpawnSlashSpray(double x, double y, double a, double b) { return 0; }
void DrawShieldCursorGlow() { NoteStandInCall("DrawShieldCursorGlow"); }
void DrawPlayerShields(double camX, double camY) { NoteStandInCall("DrawPlayerShields"); }
void DrawPlayerSpecialMove(double camX, double camY) { NoteStandInCall("DrawPlayerSpecialMove"); }
void DrawShieldSparkles(double x, double y) {}
int DrawEquipmentModelAura(int model, int shield) { return 0; }
void DarkenPlayAreaFlash() {}
void LoadRedTrailImages() { NoteStandInCall("LoadRedTrailImages"); }
int LaunchRivalShield(double x, double y) { return 0; }
void ReturnRivalShield(int restore) {}
int IsRivalShieldStriking() { return 0; }
void ClearShieldStrikeMarks() {}
void UpdateMeleeBladeHits() { NoteStandInCall("UpdateMeleeBladeHits"); }
int HitWithItemBlade(int x, int y, int length, int damage, int withEffects, double angle) { return 0; }

// Guns, shots, lock-on and missiles: stand in until their owners are built.
ImageHandle gTrailImages[3] = {-1, -1, -1};
ImageHandle gEnemyMissileImages[3] = {-1, -1, -1};
ImageHandle gMissileGlowImage = -1;
int WeaponIdFor(int character, int slot, int choice) { return -1; }
int MeleeWeaponIdFor(int choice) { return -1; }
void LoadWeaponImages(int load) { NoteStandInCall("LoadWeaponImages"); }
void UpdateGunFire() { NoteStandInCall("UpdateGunFire"); }
void UpdateWeapons() { NoteStandInCall("UpdateWeapons"); }
void ResetWeapons() { NoteStandInCall("ResetWeapons"); }
void UpdatePlayerShots() { NoteStandInCall("UpdatePlayerShots"); }
int DamageTargetsAtPoint(int radius, int damage, int hitEffect, double x, double y) { return 0; }
void DrawWeaponOverlays(double camX, double camY) { NoteStandInCall("DrawWeaponOverlays"); }
void BeginLockOnChoice() { NoteStandInCall("BeginLockOnChoice"); }
void ScoreLockOnCandidate(int unit, int distance, double rangeFactor) { NoteStandInCall("ScoreLockOnCandidate"); }
int TimesLocked(int unit) { return 0; }
void CountLockOnsPerUnit() { NoteStandInCall("CountLockOnsPerUnit"); }
int RemoveLockOnTarget(int unit) { return 0; }
void ClearLockOnList() {}
void PushDashMark(double x, double y) {}
void DrawLockReticles() { NoteStandInCall("DrawLockReticles"); }
void DrawLockOnSight(int x, int y, int phase) { NoteStandInCall("DrawLockOnSight"); }
int8_t gLockOnCount;
double gLockOnDelay;
int8_t gVolleyTimer;
double gMissilePower;
PlayerMissile gPlayerMissiles[kPlayerMissileCount];
void UpdatePlayerMissiles() { NoteStandInCall("UpdatePlayerMissiles"); }
void ExpireFarPlayerMissiles() { NoteStandInCall("ExpireFarPlayerMissiles"); }
void DrawPlayerMissileSprites(double camX, double camY) { NoteStandInCall("DrawPlayerMissileSprites"); }
int FindPlayerMissileNear(int radius, double x, double y) { return -1; }
void TestPlayerMissilesAtPoint(int radius, double x, double y) {}
void DamagePlayerMissilesInRadius(int radius, double x, double y) {}
void RetargetPlayerMissilesToUnit(int unit) {}
void LaunchEventMissile(int slot) {}
void LaunchEventMissileVolley() {}
void ResetPlayerMissiles() {}
void RefillAmmoFromPickup() {}
void DrawAmmoGauges() { NoteStandInCall("DrawAmmoGauges"); }
void DrawLockIcon(int blink, int x, int level, int y) {}
int32_t gInterceptTarget = -1;
int8_t gInterceptHover;
uint8_t gInterceptLockout;
void UpdateInterceptBeam() { NoteStandInCall("UpdateInterceptBeam"); }

// 3D shield renderer and equipment models: stand in until their owners are built.
void InitShieldRenderer(int character) { NoteStandInCall("InitShieldRenderer"); }

// Radar, dark zones, control hints and captions: stand in until their owners are built.
ImageHandle gChipBigImages[3] = {-1, -1, -1};
void RenderRadarBackground() { NoteStandInCall("RenderRadarBackground"); }
void BuildUnitArrowList() { NoteStandInCall("BuildUnitArrowList"); }
void DrawUnitSenseMarks(int frame) {}
DarkZone gDarkZones[kDarkZoneCount];
uint8_t gDarkZoneCount;
uint8_t gDarknessLevel;
uint8_t gFogLevel;
uint8_t gForceDarkness;
uint8_t gInDarkness;
// Stands in until the dark zones are built: the zone and its core prop, as the stage layouts place them.
void AddDarkZone(int cellX, int cellY, int radius, int coreHitPoints)
{
    if (gDarkZoneCount >= kDarkZoneCount) return;
    const int core = PlaceProp(gDarkZoneCount, 50 * cellX, 50 * cellY, coreHitPoints != 0 ? coreHitPoints : 200 * radius);
    // A zone whose core cannot be placed could never be cleared, so it is not made.
    if (core < 0) return;
    gDarkZones[gDarkZoneCount++] = DarkZone{int16_t(radius), int16_t(core), 50.0 * cellX, 50.0 * cellY, 0.0,
                                            gFullMapZoneScale * 0.04 * radius, 1, 0};
}
void AddDarkZoneRing(int cellX, int cellY, double baseAngle, int distance) {}
// Stands in until the dark zones are built.
void ResetDarkZones()
{
    for (DarkZone& zone : gDarkZones) zone = DarkZone{};
    gDarkZoneCount = 0;
}
void UpdateDarkZoneLevels() { NoteStandInCall("UpdateDarkZoneLevels"); }
// Stands in until the dark zones are built: inside a dark zone's radius (hundreds of pixels).
int IsPointInDarkZone(double x, double y)
{
    for (const DarkZone& zone : gDarkZones) {
        if (zone.zoneKind != 1) continue;
        const double dx = (x - zone.worldX) / 100.0;
        const double dy = (y - zone.worldY) / 100.0;
        if (TruncToInt(dx * dx + dy * dy) < zone.radius * zone.radius) return 1;
    }
    return 0;
}
int GetDarknessLevel() { return 0; }
void WeakenDarkZoneCores() {}
void DrawDarkZoneShade(double cameraX, double cameraY) { NoteStandInCall("DrawDarkZoneShade"); }
void DrawFogZoneClouds(double cameraX, double cameraY) {}
void StartControlHints() {}
void UpdateControlHints() {}
void CountHintSuccess() {}
void DrawControlHints() {}
void PostUnitCaption(int destroyed, int unitRow) {}
