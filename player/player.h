// The player: movement and the camera zoom, dash and targeting, vitals and defeat, the HUD, held and thrown
// items, the floating shield, guns, missiles and lock-on, radar, dark zones, control hints and captions.
// What other modules may use of it, by concern: the records and state they read, the per-frame steps, what
// they do to the player, drawing, queries, loading and reset. What only the player's own files share is in
// player/player_local.h.
#pragma once

#include "kit/kit.h"
#include "services/services.h"
#include "units/units.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Records, pools and state other modules read
// ---------------------------------------------------------------------------------------------------------

// ---- Pose, movement and camera zoom ------------------------------------------------------------------------

struct PlayerPose {
    int32_t screenX; // before zoom, 400 = centre
    int32_t screenY;
    double facing;   // radians
    double worldX;
    double worldY;
};

// A knock-back: a step added to the motion while frames count down (the shield recoil has the same layout).
struct KnockbackStep {
    double stepX;
    double stepY;
    uint8_t frames;
};

enum PlayerCharacter : uint8_t {
    PlayerCharacterLisette = 0,
    PlayerCharacterLion = 1,
    PlayerCharacterCorona = 2,
};

extern PlayerPose gPlayer;
extern double gEffectiveZoom;     // the zoom after the overboost effect
extern double gFlightStepX;       // this frame's world displacement of the player and the camera
extern double gFlightStepY;
extern double gFlightAngle;
extern double gFlightSpeed;
extern double gPlayerVelocity[2];
extern double gPlayerLeadPoint[2]; // one frame ahead: enemy aiming leads to it
extern uint8_t gSteadyFlight;
extern KnockbackStep gPlayerKnockback;
extern uint8_t gOutOfAreaFrames;
extern uint8_t gWingTrailTimer;
extern int32_t gSteerCursorX, gSteerCursorY;
extern int32_t gPhaseCounter;
extern double gZoomFloor;
extern uint8_t gRadarScale;
extern uint8_t gRadarRefreshFrames;
extern double gRadarPropScale;

// Movement state: the speed counter and its zoom, the steering circle's boost, the frame's start pose, the bank
// and the booster flame the avatar draws.
extern double gBaseZoom;           // the zoom of the speed counter alone
extern double gPlayerScreenPos[2]; // exact screen position; screenX/screenY are it minus 0.5, truncated
extern int16_t gSpeedCounter;      // 0 .. gSpeedCounterMax
extern uint8_t gBoostLevel;        // widens the steering circle and adds speed
extern uint8_t gBoostHold;         // frames before gBoostLevel starts to fall
extern uint8_t gBoostDecayToggle;
extern double gPlayerPosAtFrameStart[2];
extern double gFacingAtFrameStart;
extern double gBankAngle;          // -1.5 .. 1.5
extern int32_t gTurnMomentum;      // roll keys, -30 .. 30
extern uint8_t gSteadyFrames;      // frames at zoom 1.0, up to 120
extern double gBodyAngle;          // drawn body and booster angle
extern int32_t gBoosterFlame;
extern uint8_t gBoosterSet;        // which booster sheet the avatar uses

// Per-character movement constants, set at stage start.
extern double gCruiseSpeed;
extern double gBoostSpeedFactor;
extern int32_t gZoomThreshold;     // speed count below which the zoom stays 1.0
extern int32_t gSpeedCounterMax;
extern double gRollStep;           // turn of one roll
extern int32_t gRollBurst;         // speed term of a roll
extern int32_t gSteerSpeedMax;
extern uint8_t gDashHoldFrames;
extern double gCursorGain;         // steering-cursor chase gain
extern double gLockOnRateFactor;
extern int32_t gLockOnTime;
extern int32_t gLockOnSlots;
extern int32_t gMissileLaunchValue;
extern int32_t gLockOnRange;

// ---- Dash, overboost and target tracking -------------------------------------------------------------------

// Hits the player's attacks scored this frame; a slot is free while the top bit of kind is set.
struct MarkerSlot {
    int32_t unit; // -1 none
    uint8_t kind; // 255 free
    double x;
    double y;
    double angle; // kind-2 prop markers keep the prop index here
};
constexpr int kMarkerSlotCount = 8;
extern MarkerSlot gMarkerSlots[kMarkerSlotCount];

extern uint8_t gBoostFrames;
extern uint8_t gInvulnerableTicks; // six-frame ticks during which every hit test skips the player
extern double gCursorGainScale;
extern uint8_t gCursorGainScaleTimer;
extern double gDrawnCursorX, gDrawnCursorY;
extern double gWorldCursorX, gWorldCursorY;
extern int8_t gOverboostLevel;
extern uint8_t gOverboostOffCooldown;
extern int32_t gCameraFollowUnit; // -1 none
extern int32_t gTrackedFrames;
extern int32_t gReticleX, gReticleY;
extern int32_t gPlayerPoseCode;
extern uint8_t gAimLock;      // 1 while the movement step reuses its flight step
extern uint8_t gAimMode;      // 1 while target tracking runs
extern int8_t gOverboostZoom; // zoom effect strength 0..100
extern uint8_t gOverboostAnim;    // switch-on and switch-off animation (156 counts up from the switch-off)
extern int32_t gOverboostCharge;
extern double gAimConeHalfAngle;  // radians, set by the player gun
extern int32_t gAimConePercent;   // the half-angle x 100

extern uint8_t gOverboostCycle;   // 0..99 while overboost runs
extern uint8_t gAimOpen;          // opening of the aim cone and reticle, 0..30

// A small health bar under a unit; a timer of 64 shows it, counting down.
struct UnitHealthBar {
    int32_t timer;
    int32_t unit;
};
constexpr int kUnitHealthBarCount = 4;
extern UnitHealthBar gUnitHealthBars[kUnitHealthBarCount];

// ---- Vitals, damage and defeat -----------------------------------------------------------------------------

enum AttackType : uint8_t {
    AttackTypeBullet = 0,
    AttackTypeFlak = 1,
    AttackTypeMissile = 2,
    AttackTypeFastBullet = 3,
    AttackTypeTracer = 4,
    AttackTypeMelee = 5,
};

extern int32_t gShield, gShieldMax;
extern int32_t gShieldRecovery; // above 0 while broken
extern int32_t gLife, gLifeMax;
extern uint8_t gLifeBarWidth;
extern int32_t gMagic, gMagicMax;
extern uint8_t gHitStun;
extern int32_t gHitShake;
extern int32_t gDefeatTimer; // 0 alive
extern int32_t gShieldBreakCount;
extern int8_t gRefillBonus;
extern uint8_t gNoShieldBleed; // 1 on easy
extern uint8_t gSkipNextIndicator;
extern int32_t gOverboostDrain;    // magic per frame while overboost runs
extern int32_t gOverboostMagicCap; // percent of the magic maximum overboost may keep
extern int32_t gRefillCount;       // coins that refilled the shield this stage
// Frames left of the HUD's player-hit indicators: [0] body hit (row 3), [1] shield break (row 4), [2] shield
// hit (row 5).
extern int16_t gHitIndicatorFrames[3];

// ---- HUD ---------------------------------------------------------------------------------------------------

extern uint8_t gFullMapFrames; // the HUD's count of frames the full-map key has been held, 0..16
extern double gFullMapZoneScale; // set once by the stage loader

// ---- Held items, thrown objects, swing trails and impact marks ---------------------------------------------

enum HeldItemKind : uint8_t {
    HeldItemKindNone = 0,
    HeldItemKindWisp = 1,
    HeldItemKindBrond = 2,
    HeldItemKindChest = 4,
    HeldItemKindBayonet = 5,
    HeldItemKindGareki = 6,
    HeldItemKindHasira = 7,
    HeldItemKindBigGem = 8,
    HeldItemKindScroll = 9,
    HeldItemKindSword = 10,
};

// Records in the unit layout: alive 1 while held; behaviourType holds the HeldItemKind.
extern UnitRecord gHeldItem;
constexpr int kThrownObjectCount = 4;
extern UnitRecord gThrownObjects[kThrownObjectCount];
extern uint8_t gSwordBreakCount;      // sword breaks this stage (the sword card's lines follow it)
extern uint8_t gHeldItemPanelCounter; // the held-item panel's opening, 0..30

// Thrown objects: taken in turn, the oldest overwritten.
extern uint8_t gThrownNext;

struct ImpactMark {
    double x, y;
    double scale;
    double angle;
    int16_t damage;
    int16_t alpha;
    int16_t frame;
    uint8_t active;
    uint8_t blue;
};
constexpr int kImpactMarkCount = 16;
extern ImpactMark gImpactMarks[kImpactMarkCount];
extern uint8_t gImpactMarkNext;

constexpr int kSwingTrailCount = 4;
constexpr int kSwingTrailSegments = 12;
// Segment k runs from (x1[k], y1[k]) to (x2[k], y2[k]), newest first.
struct SwingTrail {
    double x1[kSwingTrailSegments];
    double y1[kSwingTrailSegments];
    double x2[kSwingTrailSegments];
    double y2[kSwingTrailSegments];
    uint8_t countdown;
};
extern SwingTrail gSwingTrails[kSwingTrailCount];

// ---- Avatar ------------------------------------------------------------------------------------------------

extern int32_t gBoosterFrame; // booster cell
extern int32_t gHandSwapAnim;
extern double gWingSpread;    // half-angle of the wing trails about the facing
extern int32_t gAvatarMode;   // the sheet of the chosen frame: 0 standing parts, 1 dash, 9 roll, 12/13 blades, 14 pose
extern uint8_t gEventRollCounter; // the event scene's avatar roll, started by the event code

// ---- The shield --------------------------------------------------------------------------------------------

struct ShieldRecord {
    uint8_t characterIndex;
    int32_t screenX, screenY;
    double angle;
    double worldX, worldY; // also the grab point
    double anchorX, anchorY;
    double anchorAngle;
};

enum ShieldState : int8_t {
    ShieldStateIdle = 0,
    ShieldStateStrike = 1,
    ShieldStateStrike2 = 2,
    ShieldStateHeld = 3,
    ShieldStateBroken = 32,
    ShieldStateBrokenEvent = 33,
    ShieldStateBound = 34,
    ShieldStateLaunched = -10,
};

struct ShieldTarget {
    double x, y;
    double aimAngle;
    uint8_t aimHold;
};

struct ShieldHitCircle {
    double x, y;
    double radius; // 30 at rest, 70 while out striking
};

// Index 0 the player's shield, 1 a rival's.
extern ShieldRecord gShields[2];
extern int8_t gShieldStates[2];
extern uint8_t gShieldStateTimers[2];
extern ShieldTarget gShieldTargets[2];
extern ShieldHitCircle gShieldHitCircles[2];
extern uint8_t gShieldGuarding[2];
extern uint8_t gShieldBusy[2]; // out of play
extern uint8_t gShieldShotReady[2];
extern KnockbackStep gShieldRecoil[2];
extern uint8_t gShieldGlow[3]; // 0, 1 the shields; 2 the wing trails
// The last ten grab points of each shield, newest first (the frame driver steps shield 0's).
extern double gShieldHistory[2][10][2];
extern uint8_t gShieldSparkleTimer; // 36 when the ramming shield absorbs fire; raises gShieldSparkleCount
extern uint8_t gRivalShieldVolley;
extern int8_t gPlayAreaFlash;
extern KnockbackStep gShieldPush[2];     // offset added to the follow point (decays x0.99) and its frames
extern double gShieldRelease[2][2];      // release offset added to the target
extern uint8_t gShieldReleaseHold[2];    // frames the release offset applies undiminished
extern uint8_t gShieldReleaseDecay[2];   // frames it decays after the hold
extern uint8_t gShieldBashReleased[2];   // the bash key was up at some frame of this flight
extern uint8_t gShieldForceRam[2];       // the next arrival rams even with the bash key held
extern uint8_t gShieldAnimModes[2];      // ShieldAnimMode
extern int32_t gShieldAnimTimes[2];      // 10..509
extern int32_t gShieldAnimSteps[2];      // advance of the last step
extern double gShieldModelRotation[2][3];
extern uint8_t gShieldLaunchEmpty;       // shield 0 was launched with nothing held
extern uint8_t gShieldReleaseFrames;     // release hold of shield 0 (the shield gun's hold-off)
extern uint8_t gShieldSparkleCount;        // the sparkle ring's size (radius 2n + 60); falls by 2 a shield step
extern int32_t gEquipmentAnimAttach;

// The melee combo of the body (F = gSwordAttackFrames): 0 none, 88 armed, 3/4 step 1 (4: step 2 queued),
// 5/6 step 2, 7 step 3, -20 and -30 the recoveries after steps 1 and 2.
extern int8_t gPlayerMoveState;
extern int32_t gSwordAttackFrames;
extern double gMeleeAngle;          // blade angle from the player
extern double gMeleeReach;          // blade length factor
extern double gMeleePrevAngle, gMeleePrevReach;
extern int32_t gMeleeSideMark;      // +1, -1 or 0
extern uint8_t gMeleeSpin;          // set by a hit; then counts the spin frames
extern int8_t gSwingSide;           // the side the weapon is held on
extern uint8_t gHandSwapFrames;
extern uint8_t gMeleeStartTick;     // the six-frame tick at the step's start
extern uint8_t gMeleeCue;           // 255 at each step start and at the combo's end

struct BladeTrailPoint {
    double x, y; // screen pixels
    uint8_t life;
};
constexpr int kBladeTrailLength = 32;
extern BladeTrailPoint gBladeTrail[kBladeTrailLength]; // newest first

struct WingTrailEntry {
    int32_t x, y;  // world pixels
    double value;  // drawn angle
    uint8_t life;
    uint8_t glow;
};
constexpr int kWingTrailLength = 100;
extern WingTrailEntry gWingTrails[2][kWingTrailLength];
extern uint8_t gWingTrailNext; // one index for both rings

// A short-lived streak: c0, c1 its back edge, c2, c3 its front edge, world pixels.
struct SlashQuad {
    uint8_t life;     // frames left
    uint8_t active;
    uint8_t quadKind; // gSlashImages entry
    double originX, originY;
    double spreadRate;
    double corners[4][2];
    double dirCos, dirSin;
    double normalCos, normalSin;
};
constexpr int kSlashQuadCount = 40;
extern SlashQuad gSlashQuads[kSlashQuadCount];
extern uint8_t gSlashQuadNext; // the next record written, 0..39
extern ImageHandle gSlashImages[8]; // force.png: the blades' and the effects' cells
extern ImageHandle gGearImages[3];  // gear_circle02.png, one per character

extern uint8_t gArmourPierce;  // 1 while the sword's swing runs: armour then turns no blade, shot or strike
extern uint8_t gRivalSwingHit; // 1 once the rival's current swing has hit or been parried

// ---- Guns, shots, lock-on and missiles ---------------------------------------------------------------------

extern ImageHandle gTrailImages[3];
extern ImageHandle gEnemyMissileImages[3];
extern ImageHandle gMissileGlowImage;

extern uint8_t gCursorFar;       // 1 while the mouse lies 70 x zoom pixels or more from the player
extern uint8_t gCursorFarFrames; // frames gCursorFar has kept its value, 0..10

// The two guns: index 0 the shield gun, 1 the player gun.
extern uint8_t gGunSpeed[2];        // pixels per frame
extern uint8_t gGunDamage[2];
extern uint8_t gGunInterval[2];     // frames between shots
extern uint8_t gGunMagazine[2];
extern uint8_t gGunRounds[2];
extern uint8_t gGunReloadPending[2];
extern int16_t gGunCooldown[2];     // also the reload countdown
extern int16_t gGunReloadTime[2];
extern uint8_t gGunPivotX[2], gGunPivotY[2];
extern uint8_t gGunFalloffStart[2]; // starting damage percent of a falling-off round, 0 none
extern uint8_t gGunReloadCue[2];
extern uint8_t gGunShotSize[2];     // extra hit radius and effect selector
extern int32_t gGunAmmoUnit[2];
extern double gAmmoGauges[2];       // spare rounds of the survival rule
extern int8_t gQuickReloads[2];
extern uint8_t gReloadCuePending[2];
extern uint8_t gReloadFlash[2];
extern uint8_t gTriggerLatch[2];    // 1 after a volley until the attack action is released
extern uint8_t gMainGunMode;        // 0 shots, 1 the spread shotgun, 2 the LAY launcher
extern uint8_t gEmptySoundCount;
extern uint8_t gBarrelFlash[2];
extern uint8_t gBarrelIndex;
extern uint8_t gShotRingNext;
extern uint8_t gLayNoTargetFlash;

// The two gun slots of `WeaponIdFor` and the per-slot gun state.
constexpr int kGunSlotShield = 0;
constexpr int kGunSlotMain = 1;

// One shot of the guns. A cleared record is all zero but its pivot (30, 2).
struct PlayerShot {
    double x, y;
    double angle;
    double velocityX, velocityY;
    double dirCos, dirSin;
    int32_t screenX, screenY;
    uint8_t slot;
    uint8_t active; // 0 free, 1 a shot, 2 the rear and 3 the front half of a fast pair
    uint8_t pivotX, pivotY;
    uint8_t travel;  // half the distance flown, up to 150 (falling-off rounds only)
    uint8_t falloff; // damage percent, 0 never falls off
};
constexpr int kPlayerShotCount = 80;
extern PlayerShot gPlayerShots[kPlayerShotCount];

// The tracer behind a round out of the muzzle; record i belongs to shot i.
struct ShotRibbon {
    uint8_t timer;
    uint8_t active;
    uint8_t fadeSteps;
    ImageHandle image;
    double originX, originY;
    double points[3][2]; // two tail corners and the head
    double dirCos, dirSin;
    double normalCos, normalSin;
};
extern ShotRibbon gShotRibbons[kPlayerShotCount];

// Lock-on state the unit pass reads before offering a unit.
extern int8_t gLockOnCount;
extern double gLockOnDelay;
extern int8_t gVolleyTimer;
extern double gMissilePower;

// The lock-on list, packed from index 0.
struct LockOnEntry {
    int8_t unit;  // -1 free
    uint8_t aux;  // copied when the list shifts
    uint8_t flag; // cleared when the list shifts
};
constexpr int kLockOnListSize = 10;
extern LockOnEntry gLockOnList[kLockOnListSize];
// A fading mark where a lock was lost or refused.
struct LockMark {
    int32_t timer;
    double x, y;
};
constexpr int kLockMarkCount = 8;
extern LockMark gLockMarks[kLockMarkCount];
extern int32_t gLockMarkNext;
extern int8_t gLockCandidate;      // -1 none; kept from frame to frame
extern int32_t gLockBestCost;      // this frame's best candidate, 9999 none
extern int8_t gLockCandidateTimes; // how often this frame's best candidate is already locked
extern int8_t gLockProgress;
extern int8_t gLockFlash;          // frames of the "locked" flash
extern uint8_t gLockReady;         // 1 on frames when the hold-off was over
extern uint8_t gLockPingCounter;   // paces the ping; modular
extern double gLockRadiusScale;
extern int8_t gLockOnMeter;        // 1..10, the lock reticles' fade
extern int8_t gLockReleaseWindow;  // frames left for the second tap of aim assist
extern uint8_t gMissilePowerEmpty; // 1 while overdrawn
extern int32_t gMissilePowerDelay; // frames before the power refills
extern int8_t gPowerFlash;         // blinks the power panel after a refusal
extern int8_t gVolleyItemCode;     // held item's code for the next shield volley, -1 none
extern double gVolleyRatio[2];     // rounds / magazine of each gun at the pull
extern uint8_t gMissileLaunchedFlag;

struct PlayerMissile {
    int8_t target; // -1 none
    int8_t age;
    int8_t hitAge;
    uint8_t state; // 0 free, 1 launched, 2 homing, 3 ejected
    uint8_t phase;
    int8_t launchStyle;
    int8_t fizzle;
    int16_t stuckX, stuckY; // the offset can exceed a byte on big targets
    int8_t power;
    uint8_t delay;
    uint8_t launchTimer;
    uint8_t fromShield;
    int8_t itemCode;
    uint8_t itemFlag;
    int32_t farFrames;
    double angle;
    double turnRate;
    double x, y;
    double targetPrevX, targetPrevY;
    double speed;
    double trailX[16], trailY[16], trailAngle[16];
};
constexpr int kPlayerMissileCount = 80;
constexpr int kHomingMissileCount = 56; // records 56..79 are the rivals' counter-missiles
extern PlayerMissile gPlayerMissiles[kPlayerMissileCount];
extern int8_t gMissileHitCount;
extern int32_t gMissileHitDisplay;

// The survival rule's ammunition popups (one per slot) and the gauge frame's running tick.
extern int8_t gAmmoPopupTimer[2]; // frames left, 120 at a pickup
extern double gAmmoPopupValue[2]; // the amount shown, summed over close pickups, at most 99
extern double gAmmoPopupRise[2];  // vertical offset
extern int32_t gAmmoGaugeTick;    // 0..215 round the gauge frame

// Ammunition pictures the loadout screen's buttons draw directly ([k] = cell k).
extern ImageHandle gAmmoRifleImages[2];      // "RES\sys\Bullet_rifle.png"
extern ImageHandle gAmmoGrenadeFrameImage;   // "RES\sys\Bullet_GREwak.png"
extern ImageHandle gAmmoGrenadeImage;        // "RES\sys\Bullet_GRE.png"
extern ImageHandle gAmmoHmgFrameImages[2];   // "RES\sys\Bullet_HMG2.png"
extern ImageHandle gAmmoHmgRoundImage;       // "RES\sys\Bullet_HMG1.png"
extern ImageHandle gAmmoHmgLinkImage;        // "RES\sys\Bullet_HMG3.bmp"
extern ImageHandle gAmmoFlakFrameImages[2];  // "RES\sys\Bullet_FlaKwak.png"
extern ImageHandle gAmmoFlakImage;           // "RES\sys\Bullet_FlaK.png"
extern ImageHandle gAmmoMgFrameImages[2];    // "RES\sys\Bullet_wakX.bmp"
extern ImageHandle gAmmoShotFrameImages[2];  // "RES\sys\Bullet_shot2.png"
extern ImageHandle gMeleeIconImages[3];      // "RES\sys\Blade_icon.png"
extern ImageHandle gMeleeIcon03Images[2];    // "RES\sys\Blade_icon03.png"
// The weapon-select images.
extern ImageHandle gShotBarImages[7];        // "RES\sys\shotBar.bmp"
extern ImageHandle gShotLabelImages[14];     // "RES\sys\shotTXT.bmp"
extern ImageHandle gShotLabel02Images[9];    // "RES\sys\shotTXT02.bmp"
extern ImageHandle gMeleeLabelImages[3];     // "RES\sys\meleeTXT.bmp"
extern ImageHandle gPartnerLabelImages[2];   // "RES\sys\partnerTXT.bmp"
extern ImageHandle gSelectFrameImages[3];    // "RES\sys\Bullet_selectWak.png", ...Wak2, ...Wak3

// The missile interception beam: charges, the mark's countdown and the beam in flight.
extern int8_t gInterceptCharges;
extern uint8_t gInterceptMaxCharges;  // the store, 6
extern int32_t gInterceptChargeTimer; // frames toward the next charge
extern int32_t gInterceptCooldown;    // frames left after the store ran dry, 0 none
extern int32_t gInterceptTarget;      // the marked enemy missile, -1 none
extern int8_t gInterceptHover;        // frames the mark still needs
extern uint8_t gInterceptLockout;     // frames before another mark may be set
extern uint8_t gInterceptBeamTimer;
extern double gInterceptBeamHead[2];
extern double gInterceptBeamTail[2];
extern double gInterceptBeamStep[2];
extern double gInterceptMuzzle[2];

// ---- Radar, dark zones, control hints and captions ---------------------------------------------------------

extern ImageHandle gChipBigImages[3]; // the big radar chips, also the fragment images
extern ImageHandle gRadarChipImages[9]; // rader_chip.png: the radar's unit dots, also the ring-burst chips

// The unit markers of the radar's arrow list, rebuilt in the update pass.
struct UnitArrow {
    int32_t x, y;     // screen
    int32_t unit;     // -1 free
    uint8_t offScreen;
    double angle;     // from the camera centre to the unit
};
constexpr int kUnitArrowCount = 32;
extern UnitArrow gUnitArrows[kUnitArrowCount];
extern uint8_t gUnitArrowCount;
extern uint8_t gRadarNoise;         // a jamming level added to the darkness noise

struct DarkZone {
    int16_t radius; // hundreds of pixels
    int16_t coreProp;
    double worldX, worldY;
    double zoneScale;
    double mapScale;
    uint8_t zoneKind; // 0 none, 1 dark, 2 fog
    uint8_t visible;
};
constexpr int kDarkZoneCount = 120;
extern DarkZone gDarkZones[kDarkZoneCount];
extern uint8_t gDarkZoneCount;
extern uint8_t gDarknessLevel;
extern uint8_t gFogLevel;
extern uint8_t gForceDarkness;
extern uint8_t gInDarkness; // 1 in a frame when darkness grew

// The hint state of the control-hint block: 0 off, 1..9 the hints, 101 the grab prompts.
extern int32_t gControlHintState;

// The hit captions, newest first: 140 drawn frames each.
struct UnitCaption {
    int32_t captionUnit; // the unit row, -1 free
    int32_t captionY;    // 80, 68, 56, 44
    uint8_t captionTimer;
    uint8_t captionActive;
};
constexpr int kUnitCaptionCount = 4;
constexpr int kHitCaptionBytes = 40;
extern UnitCaption gUnitCaptions[kUnitCaptionCount];
extern char gHitCaption[kUnitCaptionCount][kHitCaptionBytes];

// ---------------------------------------------------------------------------------------------------------
// The per-frame steps the frame driver runs
// ---------------------------------------------------------------------------------------------------------

void MovePlayerByMouse();

void UpdatePlayerBoost(double originX, double originY);
void UpdateTargetTracking();

void UpdateDefeatSequence(int tick);
void RegenerateLife(int enabled);
void RefillShield(int enabled);

void UpdateHeldItemAndThrown();

int UpdatePlayerState(int tick);

void StepShield(int index, int bashHeld, int moving, int modelIndex, double offsetX, double offsetY);
void PushShieldHistory();
void AdvanceSpecialState();
void AdvanceShieldGlow();

void UpdatePlayerShields();
void DecayWingTrails();
void UpdateSlashQuads();

void UpdateMeleeBladeHits();

void UpdateGunFire();
void UpdateWeapons();
void UpdatePlayerShots();
void BeginLockOnChoice();
void ScoreLockOnCandidate(int unit, int distance, double rangeFactor);
void CountLockOnsPerUnit();
void SpendMissilePower(int playerSide);

void UpdatePlayerMissiles();
void ExpireFarPlayerMissiles();
void UpdateInterceptBeam();

void BuildUnitArrowList();
void UpdateDarkZoneLevels();
void UpdateControlHints();

// ---------------------------------------------------------------------------------------------------------
// What other modules do to the player: damage, grabs, hits on the shield, missile and shield orders
// ---------------------------------------------------------------------------------------------------------

// ---- Pose, movement and camera zoom ------------------------------------------------------------------------

void PlacePlayerAt(double x, double y);

// ---- Dash, overboost and target tracking -------------------------------------------------------------------

// Drops the tracked unit: nothing tracked, the reticle back at the centre.
void ClearTrackedUnit();

// ---- Vitals, damage and defeat -----------------------------------------------------------------------------

void DamagePlayerShield(int attackType, double angle);
void DamagePlayerLife(int attackType, double x, double y);
void BreakRivalShield(int unit);

// ---- Held items, thrown objects, swing trails and impact marks ---------------------------------------------

void GrabUnitWithShield(int unit);
void GiveHeldItem(int sourceType, double x, double y);
void DamageHeldItem(int amount);
void SpawnImpactMark(int damage, double x, double y, double angle);
void ResetSwingTrail(int trail, double x, double y);
void PushSwingTrailPoint(int trail, double x1, double y1, double x2, double y2);

// ---- The shield --------------------------------------------------------------------------------------------

void BindShields();
void ReleaseShield(int index);
void KnockShieldBack(int index, double angle);
// aimAngle -10 turns the shield toward the point.
void PushShieldFromPoint(int impulse, double x, double y, double aimAngle);
void RestoreShield(int index);
void ResetShieldHistory(int index);
void AimShieldTargetForEvent();
void SetShieldModelAnimTime();
void PlaceShieldForStory();
int TestPlayerHit(int radiusSquared, double x, double y, double angle);
int TestMissileAgainstShield(int closeness, double x, double y, double heading);
int TestSegmentAgainstShield(int a, int b, double x1, double y1, double x2, double y2);
int ResolveLaserAgainstShield(double x, double y, double angle);
int ResolveMeleeAgainstShield(int a, int b, double x, double y);
int ResolveMeleeAgainstShieldAlt(int a, int attackType, int withEffects, double x, double y);
int ResolveLanceAgainstShield(double x1, double y1, double x2, double y2, double angle);
void PushWingTrailPair(double x, double y, double angle, double value);
void SpawnSlashQuad(double angle, double spreadRate, int kind, int lifeOffset, double x, double y);
void SpawnSlashFan(double x, double y, double angle);
void SpawnSlashHit(double x, double y, double angle);
void SpawnSlashHitSilent(double x, double y, double angle);
// +1 or -1, the side of b - a.
int SpawnSlashSpray(double x, double y, double a, double b);
void SpawnSlashBurst(int kind, double x, double y, double angle);

// 1 when shield 1 was sent at the player's lead point (within 400 px of (x, y)), else 0 and nothing changes.
int LaunchRivalShield(double x, double y);
// Shield 1 sent straight at the player, its flak volley to follow.
void LaunchRivalShieldAlt();

// ---- Guns, shots, lock-on and missiles ---------------------------------------------------------------------

int DamageTargetsAtPoint(int radius, int damage, int hitEffect, double x, double y);
void RefuseMissiles();
int RemoveLockOnTarget(int unit);
void PushDashMark(double x, double y);
int RetargetPlayerMissilesAtUnit(int unit, int radius, double x, double y);
void StealPlayerMissile(int unit, int record);
void DeflectPlayerMissile(int unit, int record);
int RetargetPlayerMissilesToPoint(int unit, double x, double y);
int CatchPlayerMissilesAtPoint(double x, double y);
void TestPlayerMissilesAtPoint(int radius, double x, double y);
void DamagePlayerMissilesInRadius(int radius, double x, double y);
void RetargetPlayerMissilesToUnit(int unit);
void LaunchEventMissile(int slot);
void LaunchEventMissileVolley();

// Per collected coin: both guns' spare gauges gain under the survival rule, and the popups start.
void RefillAmmoFromPickup();
void ResetAmmoPopups();

// ---- Radar, dark zones, control hints and captions ---------------------------------------------------------

void AddDarkZone(int cellX, int cellY, int radius, int coreHitPoints);
void AddDarkZoneRing(int cellX, int cellY, double baseAngle, int distance);
void WeakenDarkZoneCores();

void StartControlHints();
void CountHintSuccess();

// Kind 0 (hit) or 1 (destroyed) posts the unit's caption; kinds 3..5 light that player-hit indicator.
void PostUnitCaption(int kind, int unitRow);

// ---------------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------------

// ---- Dash, overboost and target tracking -------------------------------------------------------------------

void DrawReticle();

// ---- HUD ---------------------------------------------------------------------------------------------------

void DrawHud(int tick);
void DrawPlayerGauges();
void DrawShieldIndicatorRing(int x, int y, double fraction);
void DrawCursorGauge(int x, int y, int level);

// ---- Held items, thrown objects, swing trails and impact marks ---------------------------------------------

void DrawHeldItemPanel();
void DrawHeldItemAndThrown(double camX, double camY);
void DrawSwingTrail(int trail, int imageSet, double camX, double camY);

// ---- Avatar ------------------------------------------------------------------------------------------------

void DrawPlayer(int noBooster);
void DrawPlayerAvatarEvent(int frame, int mode, double camX, double camY, double bank);

// ---- The shield --------------------------------------------------------------------------------------------

// The rival units' blade quads; A leaves the blend mode to the caller.
void DrawUnitBladeQuadA(int x, int y, int phase, int mode, int flag, double angle, double scale);
void DrawUnitBladeQuadB(int unit, int mode, double angle, int kind, double scale);

void DrawShieldCursorGlow();
void DrawPlayerShields(double camX, double camY);
void DrawPlayerSpecialMove(double camX, double camY);
void DrawShieldSparkles(double x, double y);
// Draws a rival's equipment model; 1 when it is in view.
int DrawEquipmentModelAura(int model, int shield);
void DarkenPlayAreaFlash();

// ---- Guns, shots, lock-on and missiles ---------------------------------------------------------------------

void DrawWeaponOverlays(double camX, double camY);
void DrawLockReticles();
void DrawLockOnSight(int x, int y, int phase);
void DrawPlayerMissileSprites(double camX, double camY);
void DrawAmmoGauges();
void DrawLockIcon(int blink, int x, int level, int y);

// Ammunition icons of the guns at a given count, shared by the weapon HUD and the loadout screen's buttons.
void DrawAmmoIconsBtl(int x, int y, int count, int stepX, int stepY);
void DrawAmmoIconsSmg(int x, int y, int count);
void DrawAmmoIconsStg(int x, int y, int count);
void DrawAmmoIconsRevolver(int x, int y, int turn, int count);
void DrawAmmoIconsShot(int x, int y);
void DrawAmmoIconsVulcan(int x, int y, int count, int offset);
void DrawAmmoIconsSawedOff(int x, int y, int count);
void DrawAmmoIconsLay(int x, int y, int units);
void DrawAmmoIconsDgd(int x, int y, int count);
void DrawAmmoIconsPop(int x, int y, int count);

// ---- 3D shield renderer and equipment models ---------------------------------------------------------------

// Model 0..3 glowing at alpha (0..20) at a screen point; a model that failed to load draws nothing.
void DrawEquipmentModel(int model, int alpha, int x, int y);

// ---- Radar, dark zones, control hints and captions ---------------------------------------------------------

void RenderRadarBackground();
void DrawUnitSenseMarks(int frame);
void DrawDarkZoneShade(double cameraX, double cameraY);
void DrawFogZoneClouds(double cameraX, double cameraY);
void DrawControlHints();

// ---------------------------------------------------------------------------------------------------------
// Queries other modules ask
// ---------------------------------------------------------------------------------------------------------

int CarryKindForItemCode(int code);
int CarryKindDurability(int kind);
int IsSwordPresent();
ImageHandle CarryWispImage();

int IsShieldNotRamming();

int WeaponIdFor(int character, int slot, int choice);
int MeleeWeaponIdFor(int choice);
int TimesLocked(int unit);
int FindPlayerMissileNear(int radius, double x, double y);
double MeanPlayerMissileX();
double MeanPlayerMissileY();

// The weapon-select frame's alpha: a blink while hovered at level 1, else level x 55.
int LockIconAlpha(int blink, int level);

int IsPointInDarkZone(double x, double y);
int GetDarknessLevel();

// ---------------------------------------------------------------------------------------------------------
// Loading and reset
// ---------------------------------------------------------------------------------------------------------

void ResetPlayerForStage(int xOffset);
void InitPlayerForStage(int load);

void LoadTargetImages();
void ResetTargeting(int load);
void ResetMarkerSlots();

void ResetPlayerVitals();

void LoadHud(int load);
void LoadBoostGauge(int load);

void ResetCarrySystem();
void LoadCarryImages();

void ResetShields();
void ResetPlayerShieldSystem();
void LoadRedTrailImages();

void LoadWeaponImages(int load);
void ResetWeapons();
void LoadAmmoIcons();
void LoadWeaponSelectImages();

void InitShieldRenderer(int character);
void ShutdownShieldRenderer();

void ResetDarkZones();

// The block back to empty with the dialogue panels' reset (the hints stop).
void ResetControlHints();
