// Projectiles and effects: enemy missiles, flares, bullets, flak, fast bullets, unit lasers, the effect slots
// and the other visual and pickup pools. What other modules may use of it, by concern: the records and state
// they read, the per-frame steps, what they start, drawing, queries, loading and reset. What only the effect
// subsystem's own files share is in fx/fx_local.h (and the enemy missiles' inner steps in fx/missiles_local.h).
#pragma once

#include "kit/kit.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Records, pools and state other modules read
// ---------------------------------------------------------------------------------------------------------

// ---- Effect slots ------------------------------------------------------------------------------------------

struct EffectSlot {
    int32_t screenX; // -65535 cleared
    int32_t screenY;
    int32_t timer;
    int32_t paramA;
    int32_t paramB;
    int32_t frame;
    double angle;
    double scale; // 1.0 cleared
    double worldX;
    double worldY;
    int16_t alphaParam; // -1 cleared
    uint8_t subKind;
    uint8_t effectType; // 0 free
};
constexpr int kEffectSlotCount = 82;
constexpr int kEffectRingSlots = 79;      // 0..78
constexpr int kEffectSlotBigSpecial = 79;
constexpr int kEffectSlotBanner = 80;

enum EffectType : uint8_t {
    EffectTypeFree = 0,
    EffectTypeBulletHit = 1,
    EffectTypePickupStream = 2,
    EffectTypeWarpOutGlow = 3,
    EffectTypeHitSpark = 4,
    EffectTypePlayerHit = 5,
    EffectTypeDarkCloud = 6,
    EffectTypeExplosion = 7,
    EffectTypeFlash = 8,
    EffectTypeContactFlash = 10,
    EffectTypeDarkBurst = 11,
    EffectTypeMeteorBlast = 12,
    EffectTypeSlashRing = 16,
    EffectTypeExpandingGlow = 17,
    EffectTypeShieldGlow = 18,
    EffectTypeBlastCone = 19,
    EffectTypeScatterParticle = 22,
    EffectTypeBlastCloud = 23,
    EffectTypeBlastCloudSmall = 24,
    EffectTypeFlameDebris = 25,
    EffectTypeContainerCover = 26,
    EffectTypeAfterimage = 29,
    EffectTypeWarpIn = 30,
    EffectTypeSummonCircle = 31,
    EffectTypeShipGlow = 34,
    EffectTypeGoalCaption = 36,
    EffectTypeShockRing = 38,
    EffectTypeSkillCloud = 39,
    EffectTypeBigSpecial = 40,
    EffectTypeScoreBonus = 41,
    EffectTypeHeatField = 42,
    EffectTypeMeteorGlow = 64,
    EffectTypeDelayedDrop = 66,
    EffectTypeBlueGlow = 67,
    EffectTypeForcedDark = 100,
    EffectTypeTrampleProps = 101,
    EffectTypeVerticalScroll = 102,
    EffectTypeSkillAnnouncement = 103,
    EffectTypeDefenceBar = 104,
};

extern EffectSlot gEffectSlots[kEffectSlotCount];
extern int32_t gEffectSlotNext; // 0..78

// The sprite cells the slot types share: 0..14 explosion.bmp (80x80), 15..30 small_effect.png (32x32),
// 31..35 small_effect_2.png (40x40).
constexpr int kEffectImageCount = 36;
extern ImageHandle gEffectImages[kEffectImageCount];
extern ImageHandle gExpColorImages[8]; // EXP_color.png; cell 1 is the default spark image

// Frames left of the play-field blackout fade (drawn with the screen flash).
extern int32_t gBlackoutFrames;

// The newest pickup stream's slot: only it draws the glow at the gauge point.
extern int8_t gLastStreamSlot;

// Sparks: glints flying out from a point, one pixel per frame of age. A record is free while its age is 0.
struct Spark {
    int16_t screenX, screenY; // the last draw's point, world minus the camera origin
    ImageHandle image;
    double worldX, worldY; // start point
    double direction;
    uint8_t active;
    uint8_t age;  // frames since spawn from 1, also the distance flown; 0 free
    uint8_t life; // the age after which the spark ends
};
constexpr int kSparkCount = 256;
extern Spark gSparks[kSparkCount];
extern int32_t gSparkNext;

// Fragments: chips that rise 4 px a frame and shrink for 13 updates.
struct Fragment {
    int32_t screenX, screenY;
    int32_t age;
    double scale;
    double worldX, worldY;
    uint8_t active;
    int8_t kind; // cell of gChipBigImages
};
constexpr int kFragmentCount = 64;
extern Fragment gFragments[kFragmentCount];
extern uint8_t gFragmentNext;
extern uint8_t gFragmentCount; // active records
extern uint8_t gFragmentRowCounters[8];
struct LightningBolt {
    double x1, y1;
    double x2, y2;
    double m1x, m1y;
    double m2x, m2y;
    double m3x, m3y;
    int32_t amplitude;
    uint8_t life; // drawn while not 0
};
constexpr int kLightningBoltCount = 8;
extern LightningBolt gLightningBolts[kLightningBoltCount];
extern uint8_t gLightningBoltNext;

// Paper scraps thrown from a broken prop: an emitter (kind 99) throws them out (kind 1), then they flutter
// down (kind 2 and up, one more per swing).
struct PaperScrap {
    uint8_t kind; // 0 free
    int8_t spin;  // -1 or +1
    double angle;
    double speed;
    double worldX, worldY;
    int32_t life;
};
constexpr int kPaperScrapCount = 64;
extern PaperScrap gPaperScraps[kPaperScrapCount];
extern uint8_t gPaperScrapNext;
extern int32_t gPaperActiveFrames; // the pool freezes when this runs out
extern int8_t gPaperBurstSlot;     // the emitter of the latest burst, -1 none
extern ImageHandle gBlackExpImages[20]; // the black explosion strip "RES\\gra\\blackEXP.bmp"

// ---- Enemy missiles and flares -----------------------------------------------------------------------------

struct EnemyMissile {
    double worldX, worldY;
    double heading;
    double speedParam;
    double velocityX, velocityY;
    double targetAngle;
    int32_t screenX, screenY;
    int32_t launcherUnit; // -1 free
    int32_t playerDistSq;
    int16_t lifeFrames;
    int8_t guidance;      // -1 free or unguided
    uint8_t hitPoints;
    uint8_t variant;
    uint8_t killed;
    uint8_t uncounted;
    uint8_t timed;
    int8_t decayCounter;
    uint8_t active;
    uint8_t onScreen;
    uint8_t launchKind;
    uint8_t pairIndex;
    uint8_t missCounter;
    uint8_t straightCounter;
    uint8_t scoreKind;
};
constexpr int kEnemyMissileCount = 128;
extern EnemyMissile gEnemyMissiles[kEnemyMissileCount];
extern uint8_t gMissileNext;
extern int32_t gMissileLaunchLock;

// The slot, or -1 when refused.
// The missiles not flying away from the player, rebuilt each frame: shots test missiles only while the
// count is not 0.
extern uint8_t gMissileWarnList[kEnemyMissileCount];
extern uint8_t gMissileWarnCount;

// The missiles' own state: speed, turn scales, the point they chase and the cruise-choice counters.
extern double gMissileSpeedFactor;     // the common speed, eased toward a target each frame
extern double gMissileTurnLimitScale;  // on every guidance kind's turn limit
extern double gMissileTurnStepScale;   // on every guidance kind's turn step
extern uint8_t gMissileSplitCooldown;  // frames before a splitter may split again
extern uint8_t gMissileCoastToggle;    // of two missiles entering the coast phase only the first coasts at once
extern uint8_t gPitchedVoiceNext;      // next of the 20 flight-sound voices
extern double gMissileTargetX, gMissileTargetY;         // the player, or the centre of the player's flares
extern double gMissileTargetNextX, gMissileTargetNextY; // that point one frame later
extern uint8_t gGuidanceBasicStep, gGuidanceSmartStep, gGuidanceSmartGate;

enum MissileGuidance : int8_t {
    MissileGuidanceNone = -1,
    MissileGuidanceDrift = -2,
    MissileGuidanceBasic = 0,
    MissileGuidanceLoop = 4,
    MissileGuidanceIntercept = 10,
    MissileGuidanceBurstIntercept = 13,
    MissileGuidanceUnitZero = 16,
    MissileGuidanceStraight = 18,
    MissileGuidanceSplitter = 20,
    MissileGuidanceCarrier = 21,
    MissileGuidanceCurvingPair = 22,
    MissileGuidanceFinalRun = 29,
    MissileGuidanceApproach = 30,
    MissileGuidanceLaunch = 64,
    MissileGuidanceAcquire = 65,
    MissileGuidanceLaunchFast = 66,
    MissileGuidanceLaunchSlow = 67,
};

// The launch argument kept in launchKind: it picks the cruise kind when the acquire phase ends.
enum MissileLaunchArg : uint8_t {
    MissileLaunchArgChoose = 0,
    MissileLaunchArgApproach = 1,
    MissileLaunchArgRelaunch = 2,
    MissileLaunchArgUnitZero = 16,
    MissileLaunchArgCarrier = 119,
    MissileLaunchArgSplitter = 120,
    MissileLaunchArgIntercept = 122,
    MissileLaunchArgBySlot = 123,
};

// Flares: records 0-15 the player's, 16-31 units'. A flare moves and shows up to age 128, lies inert to 300.
struct Flare {
    double worldX, worldY;
    double velocityX, velocityY;
    int32_t ownerUnit; // -1 the player's or free
    int16_t age;
    uint8_t active;
};
constexpr int kFlareCount = 32;
extern Flare gFlares[kFlareCount];
extern uint8_t gPlayerFlareNext;  // 0..15
extern uint8_t gUnitFlareNext;    // 16..31
extern uint8_t gPlayerFlareCount; // the player's live flares at the last update
extern double gFlareCentroidX, gFlareCentroidY;
extern double gFlarePrevCentroidX, gFlarePrevCentroidY;
extern int16_t gFlareSkillTimer;  // 360 at use, counting down

// Pellets: the invisible shot of detonated flares.
struct Pellet {
    double worldX, worldY;
    double velocityX, velocityY;
    uint8_t active;
};
constexpr int kPelletCount = 512;
extern Pellet gPellets[kPelletCount];
extern int32_t gPelletNext;
extern uint8_t gPelletBurstTimer; // frames left in which pellets move

// ---- Enemy gunfire -----------------------------------------------------------------------------------------

struct EnemyBullet {
    uint8_t active;
    int32_t screenX, screenY;
    int32_t age;
    double worldX, worldY;
    double angle;
    double velocityX, velocityY;
};
constexpr int kEnemyBulletCount = 80;
extern EnemyBullet gEnemyBullets[kEnemyBulletCount];
extern int32_t gEnemyBulletNext;

// The glowing tapered streak behind a bullet: records 0..79 follow the bullet of the same index, 80..127 the
// fast tracer rounds (gTracerStreakOwner names the round of streak 80 + k).
struct BulletStreak {
    uint8_t growCounter; // frames the tail still lags; 60 at start
    uint8_t fade;        // brightness, 24 at start; 0 not shown
    double headX, headY;
    double speed;
    double tailAX, tailAY;
    double tailBX, tailBY;
    double dirCos, dirSin;
    double normalCos, normalSin;
};
constexpr int kBulletStreakCount = 128;
constexpr int kTracerStreakFirst = 80;
constexpr int kTracerStreakCount = kBulletStreakCount - kTracerStreakFirst;
extern BulletStreak gBulletStreaks[kBulletStreakCount];
extern int32_t gBulletStreakNext; // 80..127
extern int32_t gTracerStreakOwner[kTracerStreakCount];
extern ImageHandle gFlakImages[4][2];  // per kind: the shell, the burst

struct FlakShell {
    int8_t proximityFuse;
    uint8_t state; // 0 free, 1 flying, 2 bursting, 9 relay marker
    uint8_t onScreen;
    uint8_t kind;
    int32_t screenX, screenY;
    int32_t fuse;
    double worldX, worldY;
    double angle;
    double velocityX, velocityY;
};
enum FlakState : uint8_t {
    FlakStateFree = 0,
    FlakStateFlying = 1,
    FlakStateBursting = 2,
    FlakStateRelay = 9,
};
constexpr int kFlakShellCount = 64;
extern FlakShell gFlakShells[kFlakShellCount];
extern uint8_t gFlakNext;

struct FastBullet {
    uint8_t active; // 1 fast bullet, 2 tracer round
    int32_t screenX, screenY;
    int32_t life;
    double worldX, worldY;
    double angle;
    double velocityX, velocityY;
};
constexpr int kFastBulletCount = 128;
extern FastBullet gFastBullets[kFastBulletCount];
extern int32_t gFastBulletNext;

struct UnitLaser {
    uint8_t colour; // 0 white, 1 red, 2 violet
    uint8_t state;  // 0 free, 2 live, 3 glow only
    uint8_t ownerUnit;
    uint8_t beamView;
    uint8_t flashStage;
    uint8_t intensity;
    int32_t screenX, screenY;
    int32_t timer; // the shot at 19
    int32_t muzzleOffset;
    double muzzleX, muzzleY;
    double angle;
    double nearX, nearY;
};
enum LaserColour : uint8_t {
    LaserColourWhite = 0,
    LaserColourRed = 1,
    LaserColourViolet = 2,
};
enum LaserState : uint8_t {
    LaserStateFree = 0,
    LaserStateLive = 2,
    LaserStateGlow = 3,
};
constexpr int kUnitLaserCount = 10;
extern UnitLaser gUnitLasers[kUnitLaserCount];
extern uint8_t gUnitLaserNext;

// ---- Event imp, coins, rays, bursts, shards, menu particles, soul fires, ribbons, particles, smoke ---------

struct Coin {
    int32_t screenX; // written by the draw: world minus the view origin, before zoom; -65535 free
    int32_t screenY;
    uint8_t healing; // 1: heals and selects image row 1; 0: refills ammunition and counts toward the bonus
    uint8_t animFrame; // 0..7
    uint8_t animTick;  // 0..2
    int8_t kind;       // CoinKind
    uint8_t phase;     // 0..20 free flight, 21..100 flying to the player
    uint8_t active;    // non-zero in use; during the burst also the burst frames left
    uint8_t motion;    // 1 falling, 2 burst
    double worldX, worldY;
    double velocityX, velocityY; // the burst's unit direction
    double scale;                // drawn scale of a bonus coin
};
constexpr int kCoinCount = 128;
extern Coin gCoins[kCoinCount];
extern uint8_t gCoinNext;
extern uint8_t gCoinBonusCounter; // kept across the stages of a run
extern uint8_t gCoinCollected;    // a coin was collected this frame
constexpr int kCoinDropBonusSpray = 105;

struct Sparkle {
    int8_t life;    // frames left, alive while above 0
    uint8_t moving; // 1: drifts outward
    double worldX, worldY;
    double angle;
};
constexpr int kSparkleCount = 256;
extern Sparkle gSparkles[kSparkleCount];
extern int32_t gSparkleNext;
extern uint8_t gSparklesAlive;

// Ray explosions: 16 pieces flying out along 16 rays, drawn as small models. A spawn reseeds the kit generator
// with the spawn's world x (the falling kind again with its y), so every later draw depends on it.
enum RayExplosionKind : uint8_t {
    RayExplosionFree = 0,
    RayExplosionBurst = 1,  // 40 frames, wall pieces
    RayExplosionMeteor = 2, // 124 frames, meteor fragments that hurt the player
};
struct RayExplosion {
    uint8_t timer; // frames left; 0 free
    uint8_t kind;  // RayExplosionKind
    double pieceX[16], pieceY[16];
    double pieceDirX[16], pieceDirY[16];
};
constexpr int kRayExplosionCount = 32;
extern RayExplosion gRayExplosions[kRayExplosionCount];
extern uint8_t gRayExplosionNext;

// Ring bursts: eight chips flying apart from an impact.
struct RingBurst {
    uint8_t active;
    uint8_t timer; // 60 at spawn
    double angleBase;
    int32_t chipX[8], chipY[8]; // world positions, truncated after every step
    double chipDirX[8], chipDirY[8];
};
constexpr int kRingBurstCount = 32;
extern RingBurst gRingBursts[kRingBurstCount];
extern uint8_t gRingBurstNext;

// Small flares: a muzzle flash or spark of a frame or two. Some shooters write records themselves.
struct SmallFlare {
    double angle;
    double worldX, worldY;
    uint8_t life;
    uint8_t kind;   // 0 free; 1, 2, 3 select the image
    int8_t pivotX; // -14 unless the spawner says otherwise
};
constexpr int kSmallFlareCount = 16;
extern SmallFlare gSmallFlares[kSmallFlareCount];
extern uint8_t gSmallFlareNext;

// The heat field's drifting particles, addressed by index.
struct DriftParticle {
    uint8_t strength; // 0 empty; 200, 100 or 40
    double worldX, worldY;
    double angle;
};
constexpr int kDriftParticleCount = 16;
extern DriftParticle gDriftParticles[kDriftParticleCount];
extern uint8_t gDriftActive;

// The screen flash: a coloured veil over the play field that holds, then fades.
extern int8_t gScreenFlashLevel;     // 0..120, the veil's alpha
extern uint8_t gScreenFlashStep;     // frames the level is held before it falls
extern uint32_t gScreenFlashColour;

// Shards: streaks that remember their last eight points (newest first) and draw as seven quads along them.
struct Shard {
    double speed; // the launch speed, kept
    double velocityX, velocityY;
    double drift;      // grows every frame
    double driftAngle; // the wind's direction; kShardNoDrift: the drift pulls straight down
    double halfWidth;
    double trailAngle[8];
    double trailX[8];
    double trailY[8];
    uint8_t alpha; // percent
    int8_t kind;   // trail image set 0..2; -1 free
    int8_t life;   // freed when it falls below 0
};
constexpr int kShardCount = 64;
extern Shard gShards[kShardCount];
extern uint8_t gShardNext;

// The menu particles: light rays on the menus, charge particles (kinds 1, 2) and cold sparks (kind 3) in play.
struct MenuParticle {
    int16_t screenX, screenY; // charge particles: written by the draw
    int32_t targetX;          // charge: the point pulled to; kind 3: velocity x 100
    int32_t targetY;
    double worldX, worldY;
    double scale;  // kind 3
    double angle;  // kind 3 draw angle; a ray's angle
    uint8_t kind;  // 1, 2 charge, 3 cold spark; rays leave it alone
    int8_t life;   // frames left; a ray's age 1..126; record 0 on the menus: the rays' frame counter
    int8_t laser;  // the owning unit laser, -1 none
    uint8_t colour; // LaserColour of the owner
    uint8_t alpha;  // charge: image cell 0 or 1; kind 3: blend strength
};
constexpr int kMenuParticleCount = 256;
extern MenuParticle gMenuParticles[kMenuParticleCount];
extern int32_t gMenuParticleNext;

// Record 0 of the menu particles is the control record of the light rays.
struct MenuParticleControl {
    int32_t next;
    double rayAlpha;
};
extern MenuParticleControl gMenuParticleControl;
struct SoulFire {
    int32_t age;
    double baseScale;
    double flickerScale;
    double worldX, worldY; // screen pixels for the backdrop
    uint8_t layer;         // backdrop depth 0..2
    uint8_t frame;         // animation frame 0..7; a launcher's bursts thrown
    int8_t kind;           // SoulFireKind; 0 or below free
    int8_t link;           // the unit whose death ends the light, -1 none; an attached light's shield
    uint8_t colour;        // 0 red, 1 blue
    uint8_t alphaPercent;
};
constexpr int kSoulFireCount = 512;
extern SoulFire gSoulFires[kSoulFireCount];
extern int32_t gSoulFireNext;
extern uint8_t gSoulFiresEnabled;
extern int8_t gSoulFireFade; // the backdrop's fade, 0 off .. 120 full

// Speed ribbons: screen-space streaks of 21 points (0 the head; 0, 5, 10, 15, 20 key points).
constexpr int kRibbonPoints = 21;
struct Ribbon {
    double pointX[kRibbonPoints];
    double pointY[kRibbonPoints];
    uint8_t active;
    uint8_t kind; // 20 or 40: the speed factor
};
constexpr int kRibbonCount = 40;
extern Ribbon gRibbons[kRibbonCount];
extern uint8_t gRibbonNext;
extern int8_t gRibbonSide; // +1 or -1: the side the next pair appears on

// Ring explosions: a bright cone whose tip shoots forward while its base closes in, throwing sparks.
struct RingExplosion {
    uint8_t active;
    uint8_t timer;     // updates left, 14 at spawn
    int8_t imageCell;  // cell of gSlashImages (force.png); callers may set it right after the spawn
    double worldX, worldY, angle;
    double cornerAX, cornerAY;
    double cornerBX, cornerBY;
    double tipX, tipY;
    double dirX, dirY;   // k (cos angle, sin angle)
    double sideX, sideY; // k (cos, sin) of angle + a quarter turn
};
constexpr int kRingExplosionCount = 8;
extern RingExplosion gRingExplosions[kRingExplosionCount];
extern int32_t gRingExplosionNext;

// Particles: soft puffs cut from the smoke sheet that grow and fade where they were spawned. Classes 1 and 3
// shade (alpha-multiply), the others light (additive); 2 and above flash.
struct Particle {
    int16_t screenX, screenY; // written by the draw
    double worldX, worldY;
    int8_t row; // image row 0..3; -1 free
    uint8_t blendClass;
    uint8_t life;
    uint8_t frame;      // 0..4
    uint8_t alphaLevel; // 0..15, blend strength 15 x level
    uint8_t size;       // drawn at size x 0.022
    uint8_t growth;     // size grows by growth + 1 per update
};
constexpr int kParticleCount = 512;
extern Particle gParticles[kParticleCount];
extern int32_t gParticleNext;

// Smoke trails: a puff enters column 14 of trail gSmokeNext and moves one column down every fourth tick of
// its life; the column sets its brightness. Enemy missiles write their puffs (row 0) themselves.
using SmokePuff = Particle;
constexpr int kSmokeTrailCount = 256;
constexpr int kSmokeTrailColumns = 15;
extern SmokePuff gSmokeTrails[kSmokeTrailCount][kSmokeTrailColumns];
extern int32_t gSmokeNext;

// ---------------------------------------------------------------------------------------------------------
// The per-frame steps the frame driver runs
// ---------------------------------------------------------------------------------------------------------

void UpdateEffects();

void UpdateEnemyMissiles(double originX, double originY);
void MoveEventSceneMissiles(double originX, double originY);

void UpdatePlayerFlareAbility();
void UpdateFlares();

void UpdateEnemyGunfire(double originX, double originY);

void UpdateSoulFires(double dx, double dy);
void UpdateRibbons(int tick);

// ---------------------------------------------------------------------------------------------------------
// What other modules start: effects, enemy missiles and gunfire, coins, particles, clearing
// ---------------------------------------------------------------------------------------------------------

// ---- Effect slots ------------------------------------------------------------------------------------------

// Clears one slot (0..81) and returns -1; an index outside the pool is left alone.
int ClearEffectSlot(int slot);
void ClearEffectSlotsOfType2();
// The ring slot the next effect takes: gEffectSlotNext, set back to 0 first when it has strayed off the ring.
int NextEffectRingSlot();
// The ring advance every ring spawner applies after filling gEffectSlotNext.
void AdvanceEffectSlotRing();

void SpawnBulletHitEffect(int noSparks, int soundKind, double x, double y, double sourceX, double sourceY);
void SpawnHitSparksEffect(double x, double y, double sourceX, double sourceY);
void SpawnPlayerHitEffect(int damageKind, double sourceX, double sourceY);
void SpawnEffectType7Explosion(double x, double y, double angle);
void SpawnEffectType8Flash(double x, double y);
void SpawnEffectType17(int frame, double x, double y);
void SpawnEffectType18(double x, double y);
void SpawnEffectType19(int flip, double x, double y, double angle);
void SpawnScatterParticleEffect(double x, double y);

void TriggerBannerByCode(uint32_t code);
void ShowSkillAnnouncement(uint32_t textSet);
void ShowStageGoalCaption();
// Adds to gScore[0]; the amount added.
int32_t AddScore(int32_t points);
void StartBigEffectType40(double x, double y, double restAngle);
void FinishBigEffect();
void EndBigEffect();
void StartFieldEffectType42();
void SpawnEffectType2(int screenX, int screenY);
void SpawnEffectType6Or39(int timer, int variant, double x, double y);
void SpawnAimedFlashEffect(double x, double y);
void SpawnEffectType11WithFlash(double x, double y);
void SpawnEffectType12(int damage, double x, double y, double direction);
void SpawnEffectType23(int damage, double x, double y, double direction);
void SpawnEffectType24ByLife(int damage, double x, double y, double direction);
void SpawnEffectType25(double x, double y, double heading);
void SpawnEffectType34(double x, double y);
void SpawnShockRingWithFlash(int unit, double x, double y);
void SpawnShockRingWithSound(int unit);
void SpawnEffectType64(double x, double y);
void SpawnEffectType64Variant(double x, double y);
void SpawnSlashArcEffect(int kind, double x, double y, double angle);

void SpawnWarpInEffect(int kind, double x, double y);
void SpawnWarpInEffectLong(double x, double y);
void SpawnEffectType31(int variant, int kindAndMode, double x, double y, double fromX, double fromY);
void SpawnSpark(int life, double x, double y);
void SpawnFragment(int row, int kind, double x, double y);
void SpawnLightningBolt(double x1, double y1, double x2, double y2);
void JitterLightningBolt();
void SpawnPaperScrapBurst(double x, double y);

// ---- Enemy missiles and flares -----------------------------------------------------------------------------

int LaunchEnemyMissile(int launcherUnit, int launchArgument, double x, double y, double heading, int shape);
void LaunchCurvingMissilePair(int launcherUnit, int side, double heading);
void LaunchTimedMissile(int launcherUnit, double x, double y, double heading);
void CollideEnemyMissilesWithPlayer();
int DamageEnemyMissileByShot(int missile, int reach, int damage, double x, double y, double angle);
int DamageEnemyMissilesNearShot(int reach, int damage, double x, double y);
void ScoreMissileShotDown(int missile);
void SelfDestructMissilesOfUnit(int unit);
void SelfDestructAllMissiles();
void PlayDistancePitchedSound(int squaredDistance);
void ReleaseUnitFlarePair(int unit, double x, double y, double angle);

// ---- Enemy gunfire -----------------------------------------------------------------------------------------

void FireEnemyBullet(int preAdvanceFrames, int extraSpeed, double x, double y, double angle, int withSound);
void FireLeadAimedBullet(int extraSpeed, double x, double y);
void FireLeadAimedBulletTrio(double x, double y);
void FireBulletTrio(int preAdvance, int extraSpeed, double x, double y, double angle);
void FireBulletFastWithSound(double x, double y, double angle);
void FireBulletSpreadVolleys(double x, double y, double angle);

double FireFlakShell(int leadFrames, int proximityFuse, double x, double y, double speedBonus);
void FireFlakShellStandard(int leadFrames, double x, double y, double angle);
void FireFlakShellKind9(int unit, int proximityFuse, double x, double y, double angle);
void FireFlakShellFuse42(double x, double y, double angle, double speed);
double FireFlakShellKind2(double x, double y, double speedBonus);
void FireFlakWithSpark(double x, double y, double speedBonus);
double FireFlakShellPair(double x, double y);
void FireFlakShellKind3(double x, double y, double angle);
void FireFlakRing24(double x, double y);
void HitUnitWithFlakShells(int unit);

void FireFastBullet(int preAdvanceFrames, int mode, double x, double y, double angle);
void FireFastBulletBoosted(int preAdvanceFrames, double x, double y, double angle, double extraSpeed);
void FireFastTracerRound(double x, double y, double angle);

void ChargeUnitLaser(int unit, int muzzleOffset, double angle);
void FireUnitLaser(int unit, int muzzleOffset);
void AimLaserAtPlayer();
void CancelUnitLasers(int unit);

void ClearProjectilesInRadius(int radius, int mode, double x, double y);
void ClearProjectilesAtPoint(int radius, double x, double y);
// Bullets and fast bullets that reached the calling prop unit's row vanish.
void ClearBulletsNearUnits(int unit);

// ---- Event imp, coins, rays, bursts, shards, menu particles, soul fires, ribbons, particles, smoke ---------

// The stage-3 event's imp (enemy bullet record 0) and its spears (records 1..79), all with active 0.
void PlaceEventObject(double x, double y);

void DropCoins(int count, int bonus, int kind, int smallCount, double x, double y);
void SpawnCoin(int x, int y);
void CollectAllCoins();
void CollectFarCoins();
void SpawnSparkle(double x, double y);
void SpawnSparkleInRadius(int radius, double x, double y);

void SpawnRayExplosion(int x, int y);
void SpawnFallingRayExplosion(int x, int y);

void SpawnRingBurst(double x, double y);
void SpawnSmallFlareWithSound(double x, double y, double angle);
void SpawnSmallFlareColoured(double pivotX, double x, double y, double angle);
void SpawnSmallFlareKind2(double x, double y, double angle);
void StartWeakScreenFlash();

void SpawnShard(int alpha, int life, int kind, double x, double y, double speed, double angle);
void SpawnShardBurst(double x, double y);
void SpawnShardPair(int kind, double x, double y, double angle);
void SpawnShardPairKind2(double x, double y, double angle);
void SpawnShardFan(double x, double y, double angle);
void SpawnDebris4(double x, double y);
void SpawnDebrisBurst(double x, double y, double angle);
void SpawnMenuParticles(double scale);
void SpawnTitleSparkles();
void SpawnPoolParticleKind3(double x, double y, double scale, double speed, double angle);
void SpawnFreezeBurst(double x, double y);
void SpawnChargeParticlePair(int laser, int colour, double x, double y, double angle);
void SpawnLaserSpark(int radius, double x, double y);
void SpawnDriftingSoulFire(int x, int y);
void SpawnAttachedSoulFire(int shieldIndex);
void SpawnSoulFireLauncher(int link, int x, int y);
void SpawnSoulFireRingBurst(int link, int x, int y);
void PlaceSoulFireFormation();
void SpawnRibbon(int kind);
void SpawnRingExplosion(int k, double x, double y, double angle);

// A ring explosion drawn from another image cell (6 the blade hits, 2 the stage-8 blade).
void SpawnRingExplosionWithCell(int k, double x, double y, double angle, int cell);
void SpawnParticleKind0(double x, double y);
void SpawnParticlePairKind1(double x, double y);
void SpawnParticlePairKind2(double x, double y);
void SpawnParticlePairKind3(double x, double y);
void SpawnParticleAtPlayer();
void SpawnSmokePuff(double x, double y);

// Two covers thrown off to both sides of angle when a missile container opens.
void SpawnContainerCovers(double x, double y, double angle);

// ---------------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------------

void DrawEffectsBackLayer(double originX, double originY);
void DrawEffects(double originX, double originY);
void DrawLightningBolt(double originX, double originY);
void DrawPulsingOffsetImage(int frame, int x, int y, double angle, double scale);
void DrawBurstRings(int frame, double x, double y);

void DrawEnemyMissiles();
void DrawMissileWarningArrows();
void DrawFlares(double originX, double originY);

void DrawEnemyGunfire(double originX, double originY);

void DrawBulletsAndEventObject(double originX, double originY);
void DrawScreenFlash();
void DrawMenuParticles();

void DrawEnemyHitFlashRing(int unit);
void DrawSoulFiresBackground();
void DrawSoulFires(double originX, double originY);
void DrawRibbons();

// ---------------------------------------------------------------------------------------------------------
// Queries other modules ask: lead angles, interception times, nearby projectiles
// ---------------------------------------------------------------------------------------------------------

// 1 when the missile struck the shield or the body.
int TestMissileHitsPlayer(int missile);

// The lead-pursuit heading of a homing missile at (x, y) toward a target now at (tx, ty), before at (px, py),
// limited to 0.5 rad from the heading.
double LeadAngleBetweenPoints(double speed, double x, double y, double heading, double tx, double ty, double px,
                              double py);

// Lead aim. Every division guards its zero denominator (a shot that can never meet counts as no lead).
int FramesToIntercept(double shooterX, double shooterY, double speed, double targetX, double targetY,
                      double targetNextX, double targetNextY);
int FramesToInterceptRadius90(double unitX, double unitY, double playerX, double playerY, double playerNextX,
                              double playerNextY);
int FramesForUnitToReachPlayer(int unit);
double LeadAngleForUnitShot(int leadFrames, double x, double y, double speed);
double LeadAngleForBullet(double x, double y);
double LeadAngleAtPlayer(int leadFrames, double x, double y, double speed);
double AngleToPlayerLeadPoint(int frames, double x, double y);
int IsProjectileNear(double x, double y);
// 1 when the screen point lies within the view widened by margin m.
int IsInsideZoomedView(double x, double y, double margin);

// ---------------------------------------------------------------------------------------------------------
// Loading and reset
// ---------------------------------------------------------------------------------------------------------

void LoadEffectImages();
void ResetEffectsForStage(int loadImages, int clearReservedSlots);

void ResetEnemyMissiles(int loadImage);
void ResetFlaresAndPellets();

void ResetEnemyGunfire();
void LoadEnemyGunfireImages();

void ResetCoinsAndSparkles();
void ResetMenuParticles();
void ClearSoulFires();
void ResetRibbons();
