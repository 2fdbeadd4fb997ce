// Inside the effect subsystem: the per-type steps and draws of the effect slots, the images they share,
// the flags the draw passes raise for their sounds, and the inner steps and images of the other pools.
#pragma once

#include "fx/effects.h"

extern ImageHandle gDashRingImage;       // DashRing.png
extern ImageHandle gPaperImage;          // obj/paper.png
extern ImageHandle gHeatFieldImage;      // taikikenRED.png, one column 512 px high
extern ImageHandle gShipExpImages[4];    // shipEXP.bmp
extern ImageHandle gBlackExpImages[20];  // blackEXP.bmp
extern ImageHandle gBurstRingImages[2];  // Laser_mainGUN4.png
extern ImageHandle gShardSheetImages[3]; // obj/Shard_HAHEN.png, Shard_grass.png, Shard_Braun.png
extern ImageHandle gWhitePixelImage;     // whiteP.bmp
extern ImageHandle gMeteorExpImages[3][20]; // METEOexp.bmp, _G, _B
extern ImageHandle gShockRingImage;      // MARUwind03.png
extern ImageHandle gSnowMarkImage;       // Flak/SNOWmark.png
extern ImageHandle gDarkSparkImages[2];  // Laser_mainGUNBlack4.png
extern ImageHandle gShipExpWhiteImages[2]; // shipEXPwhite.png
extern ImageHandle gCoverImages[8];      // the container cover's animation steps
extern ImageHandle gSparkLineImages[2];  // SPARK_line.png, SPARK_line_s.png
extern ImageHandle gPickupRibbonImages[2][16]; // strips of GetLaser.png and GetLaser02.png
extern ImageHandle gSmallFlareImages[3]; // small-effect cells 8, 9 and small-effect-2 cell 4
extern ImageHandle gDriftImage;          // ji_shot02.png

// A screen point kept in 16 bits: far-off points are held at the edge of the range rather than wrapped
// back onto the screen.
int16_t ScreenPoint16(double value);

// Draw-pass sound requests, played once after the slot pass when the game is not paused.
extern uint8_t gPlayerHitSoundPending;
extern uint8_t gScatterSoundPending;

// The ring slots' steps and draws of the simple sprite types. Each returns 1 when it knows the type.
int UpdateSpriteEffect(int slot);
int DrawSpriteEffect(int slot, double originX, double originY);

// The reserved slots: 79, 80 and 81 by type.
void UpdateReservedEffect(int slot);
void DrawReservedEffect(int slot, double originX, double originY);

// One image of gEffectImages, or -1 when the index left in a slot lies outside the table.
ImageHandle EffectImageAt(int index);

void ClearSparks();
void ResetFragmentsAndBolts();
void ResetPaperScraps();

// The per-frame steps UpdateEffects runs inline on these pools.
void StepSmallFlares();
void StepScreenFlash();
// The portals, summon circles and container covers (types 30, 31, 26); 1 when the type is one of them.
int UpdatePortalOrCoverEffect(int slot);
int DrawPortalOrCoverEffect(int slot, double originX, double originY);
// Frees one menu particle (laser -1).
void ClearMenuParticle(int index);
// The glows drawn behind the units (types 64 and 67); 1 when the type is one of them.
int DrawBackLayerEffect(int slot, double originX, double originY);

// Enemy gunfire inside the subsystem: the streak steps the fast tracer rounds share with the bullets, and the
// per-pool passes the gunfire drivers run in their fixed order.
void InitBulletStreak(int index, double x, double y, double angle, double speed);
void StepBulletStreak(int index);
void DrawBulletStreak(int index, double originX, double originY);
void DrawTracerStreaks(double originX, double originY);
void ResetBulletStreaks();
void UpdateEnemyBullet(int index, double originX, double originY);

void UpdateFlakShells(double originX, double originY);
void DrawFlakShells();
void BurstFlakShell(int index);
int FlakHitsShield(int index);
void StepFlakProximity(int index);
void SteerFlakAtPlayerMissile(int index);
void RelayFlakShell(int index);
void PlayFlakSoundByDistance(int squaredDistance);
void ClearFlakShell(int index);
void LoadFlakImages();

void UpdateFastBullets(double originX, double originY);
void DrawFastBullets();
void ClearFastBulletsNear(int radius, double x, double y);
void ClearFastBullet(int index);
void HitTestFastBullet(int index, double angle);

void UpdateUnitLasers(double originX, double originY);
void DrawUnitLasers();
void ResetUnitLasers();
void LoadUnitLaserImages();
int LocateLaserInView(int index);
void HitTestUnitLaser(int index);
void DrawLaserChargeDots(int index, int dx, int dy, int spread);
void ClearUnitLaser(int index);

// The backdrop's drift: the kind-2 step of the soul-fire update, given the frame's parallax step.
void DriftBackdropSoulFire(SoulFire& light, double dx, double dy);
// A light's sprite cell and glow image, or -1 when its frame or colour lies outside the tables.
ImageHandle SoulFireSprite(const SoulFire& light);
ImageHandle SoulFireGlow(const SoulFire& light);
// The flame and the dark smoke puff a flame-debris slot leaves each frame, both of the given size.
void SpawnFlameDebrisParticles(double x, double y, int size);

// The ring slots' steps and draws of the area, blast and cloud types. Each returns 1 when it knows the type.
int UpdateAreaEffect(int slot);
int DrawAreaEffect(int slot, double originX, double originY);

// ---- Effect slots ------------------------------------------------------------------------------------------

constexpr int kEffectSlotCaption = 81;

// A blast cloud (type 23 or 24) drifting along direction; speed sets its growth.
void SpawnEffectOfType(int damage, int type, double x, double y, int frame, double direction, double speed);
void UpdateSparks();
void DrawSparks(double originX, double originY);
void UpdateFragments();
void DrawFragments(double originX, double originY);
constexpr uint8_t kPaperScrapEmitter = 99;

// The index of the new scrap.
int SpawnPaperScrap(int emitter, double x, double y);
void UpdatePaperScraps();
void DrawPaperScraps(double originX, double originY);

// Drifting particles blown across the screen by the heat field.
void RunDriftSchedule(int timer);
void UpdateDriftParticles();
void DrawDriftParticles(double originX, double originY, double alphaFactor);

// ---- Enemy missiles and flares -----------------------------------------------------------------------------

void ExplodeEnemyMissile(int missile);
// Every active, on-screen missile within radius + 20 of the point counts as shot down and explodes.
void ExplodeMissilesNearPoint(int radius, double x, double y);
extern ImageHandle gMissileAlertImage; // the warning arrow

// A launch for the missile's launcher from its position, heading + offset; the slot or -1.
int LaunchFromMissile(int missile, int shape, double angleOffset);
void CatchMissilesNear(int missile);
void MarkEnemyMissilesInRadius(int radius, double x, double y);
void ClearEnemyMissile(int missile);
void GuideEnemyMissile(int missile);
constexpr int kPlayerFlareCount = 16;

void UpdateFlare(int flare, int unitFlare);
void DetonatePlayerFlares();
void SpawnPelletBurst(double x, double y);
void UpdatePellets();

// ---- Enemy gunfire -----------------------------------------------------------------------------------------

extern ImageHandle gEnemyBulletImage;  // shot02.png
extern ImageHandle gMuzzleFlashImage;  // mzlYellow.png
extern ImageHandle gFastBulletImage;   // MGgrh.png
extern ImageHandle gLaserBeamImages[3];      // by flash stage
extern ImageHandle gLaserMuzzleImages[2][4]; // white and red: flash stage 2, 1, then the two cells of stage 0
extern ImageHandle gWhitePointImage;         // whiteP.bmp, loaded with the effect images
extern ImageHandle gEventImpImages[5];       // PA090 standard_imp.png
extern ImageHandle gEventSpearImage;         // PA090 Blue_spear.png
enum LaserBeamView : uint8_t {
    LaserBeamViewAway = 0,
    LaserBeamViewCrossing = 1,
    LaserBeamViewNear = 2,
};
int PlaceFlakShell(int fuse, int preAdvance, double x, double y, double angle);
int TestRayAgainstPlayer(double x0, double y0, double x1, double y1);

// ---- Event imp, coins, rays, bursts, shards, menu particles, soul fires, ribbons, particles, smoke ---------

void ThrowEventSpearFan(double x, double y, double scale);
void ThrowEventSpearRow(int rise, double x, double y, double scale);
void DrawEventSpear(int index, double originX, double originY);

// Coins burst out of what was destroyed, fall, and fly to the player (or the shield's grab point) once near.
enum CoinKind : int8_t {
    CoinKindPlain = -1, // 0..10: bonus levels; 11, 12, 13: special bonus coins
    CoinKindSmall = 99,
};

extern ImageHandle gCoinImages[2][8]; // animation rows: ammunition, healing
extern ImageHandle gBigCoinImages[8];
extern ImageHandle gSparkleImage;
extern ImageHandle gItemIconImages[4];  // desplItem.png
extern ImageHandle gItemFrameImages[3]; // ITEMwak.png
void SpawnBonusCoin(double x, double y, double angle);
void SpawnCoinWithKind(int kind, int healing, double x, double y, double angle);
int GetCoinValue(int kind);
void UpdateCoinsAndSparkles();
void UpdateCoin(int i);
void DrawCoinsAndSparkles(double originX, double originY);
void LoadCoinImages();
void UpdateRayExplosions();
void DrawRayExplosions(double originX, double originY);
void ResetRayExplosions();

void UpdateShards();
void DrawShards(double originX, double originY);
void LoadShardImages();
void UpdateRingBursts();
void DrawRingBursts(double originX, double originY);
void DrawSmallFlares(double originX, double originY);
void RespawnDrift(int index, int strength);
void StartScreenFlash(int level, int colourCode);
void ResetRingBurstsAndDrift();
constexpr double kShardNoDrift = 99.0;
extern ImageHandle gShardTrailImages[3][4]; // SprkTrail01..03.png

// Frees every shard and the ring index.
void ClearShards();
void SpawnShardWithDrift(int alpha, int life, int kind, double x, double y, double speed, double angle,
                         double driftAngle);
void SpawnDebris4Random(double x, double y);
void UpdatePoolParticles();
void DrawPoolParticles(double originX, double originY);
void SpawnChargeParticle(int laser, int colour, double x, double y, double angle);

// Soul fires: flickering flame lights with rising glow rings, one ring of 512 records. Kind 2 lights live in
// screen space as the drifting backdrop; the others in the world. Stepped by the camera move, not the drivers.
enum SoulFireKind : int8_t {
    SoulFireKindFree = 0,
    SoulFireKindStatic = 1,
    SoulFireKindDrifting = 2, // the backdrop
    SoulFireKindAttached = 3, // rides on a shield
    SoulFireKindLauncher = 99, // invisible; throws twelve lights
};
extern ImageHandle gSoulFireImages[16];    // 0..7 red, 8..15 blue
extern ImageHandle gSoulFireGlowImages[2]; // red, blue

void SpawnSoulFire(int x, int y, int link);
void SpawnFireworkLight(int link, int x, int y, int k, int flash);
void DrawSoulFireGlow(int index, int sx, int sy, double s);
void DrawBackdropSoulFireGlow(int index, int sx, int sy, double s);
void ClearSoulFire(int index);
void LoadSoulFireImages();
void FillRibbonSegment(int ribbon, int key, double dx, double dy);
void UpdateRingExplosions();
void DrawRingExplosions(double originX, double originY);
void ResetRingExplosions();
extern ImageHandle gParticleImages[20]; // SMOKE.png, cell 5 x row + frame
void SpawnParticleKind0Flag2(double x, double y);
void SpawnParticlePairKind1Long(double x, double y);
void UpdateParticles();
void DrawParticles(double originX, double originY);
void ResetParticles();
void LoadParticleImages();
void UpdateSmokeTrails();
void DrawSmokeTrails(double originX, double originY);
void ResetSmokeTrails(int load);
// The puff an enemy missile leaves: a smoke puff with its row byte 0.
void SpawnMissileSmokePuff(double x, double y);
void UpdateContainerCover(int slot);
void DrawContainerCover(int slot, double originX, double originY);
