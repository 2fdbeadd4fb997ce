// Inside the effect subsystem: the per-type steps and draws of the effect slots, the images they share,
// and the flags the draw passes raise for their sounds.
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

// The ring slot the next effect takes: gEffectSlotNext, set back to 0 first when it has strayed off the ring.
int NextEffectRingSlot();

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
