// The player: movement and the camera zoom, dash and targeting, vitals and defeat, the HUD, held and thrown
// items, the floating shield, guns, missiles and lock-on, radar, dark zones, control hints and captions.
// What other modules may use of it.
#pragma once

#include "kit/kit.h"
#include "services/services.h"
#include "units/units.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Pose, movement and camera zoom
// ---------------------------------------------------------------------------------------------------------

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

extern ImageHandle gSwordRangeImages[2];     // "RES\sys\SWDrange.png"
extern ImageHandle gSwordRangeGlowImages[2]; // "RES\sys\SWDrangeGlow.png"
extern ImageHandle gReticleTriangleImages[4];

void PlacePlayerAt(double x, double y);
void MovePlayerByMouse();
// offset: the player's whole-pixel distance from the screen centre; keepStep 1 reuses the previous step.
void IntegratePlayerMotion(int offset, int keepStep);
int SteeringSpeedForCursor(double dx, double dy);
int ApplyRollKeys(int speedTerm);
void UpdateBankAngle(double newFacing, double oldFacing);
void CheckOutOfArea(double x, double y);
void ResetPlayerForStage(int xOffset);
void InitPlayerForStage(int load);
void SetCharacterRadarScale();
uint8_t GetPlayerCharacter();

// ---------------------------------------------------------------------------------------------------------
// Dash, overboost and target tracking
// ---------------------------------------------------------------------------------------------------------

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
extern ImageHandle gTargetSquareImages[4]; // "RES\gra\TargetSqua.png"
extern ImageHandle gLockLineImage;         // "RES\gra\player\Lockline.bmp", the aim cone's edges

void UpdatePlayerBoost(double originX, double originY);
// 1 when the dash may start (its magic paid), else 0.
int PayDashCost();
// Starts the dash; the angle from the player's screen point toward the mouse.
double StartDash();
// 1 when it moved the steering cursor ahead of the player, else 0.
int BeginDash();
// Starts a roll; the speed term of the roll.
int StartRoll();
// 1 while overboost runs.
int UpdateOverboost();
void UpdateTargetTracking();
int IsUnitInAimCone(int unit);
// Drops the tracked unit: nothing tracked, the reticle back at the centre.
void ClearTrackedUnit();
void DrawAimCone();
void DrawReticle();
void AddUnitHealthBar(int unit);
void DrawUnitHealthBars();
void LoadTargetImages();
void ResetTargeting(int load);
void ResetMarkerSlots();
void AddMarkerSlot(int kind, double x, double y, double angle, int unit);

// ---------------------------------------------------------------------------------------------------------
// Vitals, damage and defeat
// ---------------------------------------------------------------------------------------------------------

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
// The HUD's player-hit indicator rows; row r shows cell r - 1 of the indicator strip.
enum HitIndicatorRow : int {
    HitIndicatorBodyHit = 3,
    HitIndicatorBreak = 4,
    HitIndicatorShieldHit = 5,
};

void DamagePlayerShield(int attackType, double angle);
void DamagePlayerLife(int attackType, double x, double y);
// Takes amount from the shield; a low shield bleeds into life first.
void ApplyShieldDamage(int amount);
void BreakPlayerShield();
void BreakRivalShield(int unit);
void StartPlayerDefeat();
void UpdateDefeatSequence(int tick);
void RegenerateLife(int enabled);
void RefillShield(int enabled);
void ResetPlayerVitals();
// The out-of-area drain: with drain set the shield (or, once broken, the life) loses amount.
void DrainVitals(int drain, int amount);
// Lights one of the HUD's player-hit indicators (3, 4, 5) for 396 frames unless the next one is skipped.
void LightHitIndicator(int row);
// The shield's recovery countdown and regeneration: once per drawn HUD frame.
void RegenerateShield();
// Magic regeneration, or the overboost drain: once per drawn HUD frame; slow from the weapon panel.
void UpdateMagic(int slow);
// life x 140 / max, held to the bar's 0..140.
void UpdateLifeBarWidth();

// ---------------------------------------------------------------------------------------------------------
// HUD
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gFullMapOpen;   // the full map's own open count and blink
extern uint8_t gFullMapFrames; // the HUD's count of frames the full-map key has been held, 0..16
extern double gFullMapZoneScale; // set once by the stage loader

void LoadHud(int load);
void DrawHud(int tick);
void DrawPlayerGauges();
void LoadBoostGauge(int load);
void DrawShieldIndicatorRing(int x, int y, double fraction);
void DrawShieldGauge(int sx, int sy);
void DrawLifeGauge(int sx, int sy);
void DrawMagicGauge(int sx, int sy);
void DrawOutOfAreaWarning();
void DrawPlayerShieldRing(int x, int y);
void DrawOverboostGauge();
void DrawCursorGauge(int x, int y, int level);
// The HUD's shake offset for an amplitude (two C-library random numbers when it is at least 1).
struct HudShake {
    int x, y;
};
HudShake HudShakeFor(int amplitude);
// 1..3 the switch-on, fade and switch-off pictures of the overboost animation (a signed byte), 0 none.
int OverboostGaugePhase(int anim);
// The magic ring's frame cell for the percent left: 0 plenty, 1 low, 2 very low.
int MagicRingFrameCell(double percent);

// Radar, full map, weapon panel and captions that the HUD places.
void DrawReturnToField();
void DrawRadar(int x, int y, int jam, int keepFieldState);
void DrawFullMap(int x, int y, int jam);
void DrawRadarFrame(int x, int y, int jam, int zoom);
void LoadRadarImages();
// The weapon and ammunition panel; its result slows the magic regeneration.
void DrawUnitCaptions();
void ResetUnitCaptions();

// ---------------------------------------------------------------------------------------------------------
// Held items, thrown objects, swing trails and impact marks
// ---------------------------------------------------------------------------------------------------------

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
// Set while a held item strikes: every unit then counts as unarmoured.
extern uint8_t gHeldItemStrikeOverride;

void GrabUnitWithShield(int unit);
void GiveHeldItem(int sourceType, double x, double y);
int CarryKindForItemCode(int code);
int CarryKindDurability(int kind);
void UseHeldItem(int stateTimer);
// The shield gun fires the held item as a thrown object.
void ThrowHeldItemAsShot();
void DamageHeldItem(int amount);
void DropHeldItem();
void UpdateHeldItemAndThrown();
int IsHoldingGemOrSword();
int IsSwordPresent();
void ResetCarrySystem();
void LoadCarryImages();
void DrawHeldItemPanel();
void DrawHeldItemAndThrown(double camX, double camY);
void SpawnImpactMark(int damage, double x, double y, double angle);
void ResetSwingTrail(int trail, double x, double y);
void PushSwingTrailPoint(int trail, double x1, double y1, double x2, double y2);
void DrawSwingTrail(int trail, int imageSet, double camX, double camY);

extern uint8_t gSwordBreakCount;      // sword breaks this stage (the sword card's lines follow it)
extern uint8_t gHeldItemPanelCounter; // the held-item panel's opening, 0..30
// The shield may grab what lies at (x, y) now: nothing held, the shield up and ramming, not already holding.
int CanGrabWithShield(double x, double y);
// The swing of a heavy item at use timer T; 1 when a blade hit this frame.
int SwingHeldItem(int stateTimer, int reach, int offset, int knock, double radiusScale, double turn, double factor);
// The slam of a chest or rubble at use timer T; 1 when it struck something this frame.
int SlamHeldItem(int stateTimer);
// The sword's wear for a frame in which bladesHit blades hit.
void ApplySwordWear(int bladesHit);
void BreakSword(double x, double y);
void DrawHeldItemCard(int mode, int y, int x, int flag);
void DrawGrabHighlight();
// The durability bar's width toward which the panel's bar moves (0..80).
int HeldItemBarTarget(int durability, int durabilityAtGrab);
ImageHandle CarryWispImage();
ImageHandle CarryGradientImage(int set, int cell);
ImageHandle CarryForceImage(int cell);

// Thrown objects: taken in turn, the oldest overwritten.
extern uint8_t gThrownNext;
// Takes the next thrown record with the held item's data (the held item is cleared); its index.
int ThrowHeldItemAsThrown();
int ThrownKindForShot(int heldKind);
double ThrownSpeedForShot(int heldKind);
void UpdateThrownObject(int index);
void CarryNearShield(int index, double d);
// 1 when the flight is done: a strike hit, or the frame passed lastFrame.
int FlyAndStrike(int index, int lastFrame, int radius, double spin);
void DrawThrownObject(int index, double camX, double camY);
void SpawnPillarPieces(double x, double y, double angle);
void SpawnFragments(double x, double y, double angle);
void SpawnWideFragments(double x, double y, double angle);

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
void UpdateImpactMarks();
void DrawImpactMarks(double camX, double camY);
void ResetImpactMarks();
// The volume of an impact's sound at a distance from the player; -1 beyond hearing (1100 px).
int ImpactSoundVolume(int distance);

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
void StepSwingTrailCountdowns();

// ---------------------------------------------------------------------------------------------------------
// Avatar
// ---------------------------------------------------------------------------------------------------------

extern int32_t gBoosterFrame; // booster cell
extern int32_t gHandSwapAnim;
extern double gWingSpread;    // half-angle of the wing trails about the facing
extern int32_t gAvatarMode;   // the sheet of the chosen frame: 0 standing parts, 1 dash, 9 roll, 12/13 blades, 14 pose
extern uint8_t gEventRollCounter; // the event scene's avatar roll, started by the event code

int UpdatePlayerState(int tick);
void LoadPlayerSprites(int character);
void LoadBoosterImages();
void DrawPlayer(int noBooster);
void DrawPlayerAvatarEvent(int frame, int mode, double camX, double camY, double bank);
int BoosterFrameFor(int step);
void StepHandSwap();
// The hand-swap frame of gHandSwapAnim (0..7); also sets gWingSpread and ends the swap at 29.
int HandSwapFrame();
// The roll sheet's cell at roll step t (1..29).
int RollFrameFor(int t);
void DrawAvatarBody(int mirrored);
// The melee cue's step on the frame whose six-frame tick is the step's start tick (up to 4).
void StepMeleeCue();

// ---------------------------------------------------------------------------------------------------------
// The shield
// ---------------------------------------------------------------------------------------------------------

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

// Clips of the shield's animation time line (start time; the stored time is start + 10).
enum ShieldAnimMode : uint8_t {
    ShieldAnimRest = 0,   // 10
    ShieldAnimMove = 1,   // 10
    ShieldAnimFly = 2,    // 100
    ShieldAnimRam = 3,    // 360
    ShieldAnimSwing = 4,  // 210
    ShieldAnimRecoil = 5, // 410
};

// The rendered shield images: shield 0's ring of ten older images, newest first, and each shield's newest.
struct ShieldImageSet {
    ImageHandle ring[10];
    ImageHandle newest[2];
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
extern uint8_t gAbsorbGlowTimer; // 36 when the shield absorbs a projectile, counted down by the shield code
// The last ten grab points of each shield, newest first (the frame driver steps shield 0's).
extern double gShieldHistory[2][10][2];
extern uint8_t gShieldSparkleTimer;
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
extern ShieldImageSet gShieldImages;
extern uint8_t gShieldLaunchEmpty;       // shield 0 was launched with nothing held
extern uint8_t gShieldReleaseFrames;     // release hold of shield 0 (the shield gun's hold-off)
extern uint8_t gShieldSparkleCount;
extern int32_t gEquipmentAnimAttach;
extern float gEquipmentModelRotation[3]; // shield 1's equipment model

void StepShield(int index, int bashHeld, int moving, int modelIndex, double offsetX, double offsetY);
// Starts a clip when the mode changes (advance 0), else advances the time; the advance.
uint8_t SetShieldAnimation(int index, int mode);
void JumpShieldAnimation(int index, int start);
void LaunchPlayerShield();
void EndShieldStrike(int index);
void BindShields();
void EndShieldBind();
void ReleaseShield(int index);
void KnockShieldBack(int index, double angle);
// aimAngle -10 turns the shield toward the point.
void PushShieldFromPoint(int impulse, double x, double y, double aimAngle);
void RestoreShield(int index);
void ResetShields();
void ResetShieldHistory(int index);
void PushShieldHistory();
void AimShieldTargetForEvent();
void SetShieldModelAnimTime();
void PlaceShieldForStory();
void AdvanceSpecialState();
void AdvanceShieldGlow();

int TestShieldCircleHit(double x, double y);
int IsPointInShieldCircle(double x, double y);
int IsShieldNotRamming();
int TestPlayerHit(int radiusSquared, double x, double y, double angle);
int TestMissileAgainstShield(int closeness, double x, double y, double heading);
int TestPointAgainstShield(int a, int b, double x, double y);
int TestSegmentAgainstShield(int a, int b, double x1, double y1, double x2, double y2);
void BounceShield(int index, int withSound, double angle);
int ResolveLaserAgainstShield(double x, double y, double angle);
int ResolveMeleeAgainstShield(int a, int b, double x, double y);
int ResolveMeleeAgainstShieldAlt(int a, int attackType, int withEffects, double x, double y);
int ResolveLanceAgainstShield(double x1, double y1, double x2, double y2, double angle);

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

void UpdatePlayerShields();
void AdvanceMeleeCombo();
void SetMeleeState(int state);
// 0 allowed, 1 refused (the first character's combo shares its flag with the shield's swing).
int ClaimMelee();
void UpdateMeleeStep1();
void UpdateMeleeStep2();
void UpdateMeleeStep3();
void LisetteSwingStep(int side);
void UpdateLionStep1();
void UpdateLionStep2();
void UpdateLionStep3();
void UpdateCoronaStep1();
void UpdateCoronaStep2();
void UpdateCoronaStep3();
double CoronaSpinStep();
void PushBladeTrail();
int GetMeleePoseFrame();
void PushWingTrailPair(double x, double y, double angle, double value);
void DecayWingTrails();
void ResetPlayerShieldSystem();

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
extern ImageHandle gSlashImages[8]; // force.png
extern ImageHandle gGearImages[3];  // gear_circle02.png, one per character
void SpawnSlashQuad(double angle, double spreadRate, int kind, int lifeOffset, double x, double y);
void UpdateSlashQuads();
void DrawSlashQuads(double camX, double camY);
void SpawnSlashFan(double x, double y, double angle);
void SpawnSlashHit(double x, double y, double angle);
void SpawnSlashHitSilent(double x, double y, double angle);
// +1 or -1, the side of b - a.
int SpawnSlashSpray(double x, double y, double a, double b);
void SpawnSlashBurst(int kind, double x, double y, double angle);
// Every slash quad cleared and the ring index back to 0.
void ResetSlashQuads();
// The tapering blade quad of phase 0..21 centred at (x, y) (screen pixels before the zoom), pointing along angle;
// mode 0, 1 or -1 (1 mirrors it), w1 the width of its far end.
void DrawBladeQuad(double x, double y, int phase, int mode, int w1, double angle, double scale, ImageHandle image);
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
void LoadRedTrailImages();
// The shield drawing's pieces: shield 0's glowing picture with its after-images (the ring image k at history
// entry k, added at trunc(n x alpha x 0.3) for n = 12..3), the combo blades and the red trail of Corona's blade.
void DrawPlayerShield(double camX, double camY);
void DrawShieldAfterimages(double scale, int alpha, double camX, double camY);
void DrawMeleeBladeQuad(int phase, int mode, int kind, double angle, double scale, double x, double y);
void DrawThrustQuad(int length, int frame, int kind, int variant);
void DrawLionMelee();
void DrawCoronaMelee();
void DrawBladeTrail();
extern ImageHandle gRedTrailStrips[32]; // "RES\gra\player\RedTrail.png": 16 x 8 at x 24, y = 2k
extern ImageHandle gCoronaHeadImage;    // "RES\gra\player\Colo_crystal.png"
extern ImageHandle gCoronaShineImage;   // "RES\gra\ji_shot07.png"

extern uint8_t gArmourPierce;  // 1 while the held item's swing cuts through armour
extern uint8_t gRivalSwingHit; // 1 once the rival's current swing has hit or been parried
// 1 when shield 1 was sent at the player's lead point (within 400 px of (x, y)), else 0 and nothing changes.
int LaunchRivalShield(double x, double y);
// Shield 1 sent straight at the player, its flak volley to follow.
void LaunchRivalShieldAlt();
void ReturnRivalShield(int restore);
int IsRivalShieldStriking();
void ClearShieldStrikeMarks();
void StrikeUnitsWithShield(int index);
void SwingPlayerShield(int stateTimer);
void LanceStrikeUnits(int stateTimer);
void LungePlayerShield(int index);
void SwingRivalShield(int stateTimer);
void RunRivalShieldVolley(int stateTimer);

void UpdateMeleeBladeHits();
// 1 when something it cut survives or an enemy missile was hit, else 0.
int HitWithItemBlade(int x, int y, int length, int damage, int withEffects, double angle);
// 1 when the armour turned the blade (the caller does no more to the unit), else 0.
int DeflectOffArmour(int unit, int screenX, int screenY, int damage, int fromItem);

// ---------------------------------------------------------------------------------------------------------
// Guns, shots, lock-on and missiles
// ---------------------------------------------------------------------------------------------------------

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
extern SoundHandle gGunFireSound[2];
extern ImageHandle gGunShotImage[2];
extern ImageHandle gGunRibbonImage[2]; // 0 none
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
extern ImageHandle gShot05Images[2];     // "RES\gra\ji_shot05.png"
extern ImageHandle gMissileImages[4];    // cells 0, 6, 2, 3 of "RES\gra\missile.png"
extern ImageHandle gMissileContainerImage;
extern ImageHandle gMissileFireImages[2];
extern ImageHandle gMissileFire02Images[2];

// The two gun slots of `WeaponIdFor` and the per-slot gun state.
constexpr int kGunSlotShield = 0;
constexpr int kGunSlotMain = 1;
int WeaponIdFor(int character, int slot, int choice);
int MeleeWeaponIdFor(int choice);
void ConfigureGuns();
void LoadWeaponImages(int load);
void UpdateGunFire();
void TryFireGun(int slot, int forced);
void ConsumeRounds(int slot, int n);
void FinishReload(int slot);
// Adds to a spare gauge under the survival rule only; the gauge as an int.
int AddToAmmoGauge(int slot, int amount);
void RefillShieldGunNow();
void UpdateWeapons();
void ResetWeapons();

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

void SpawnShot(int record, int slot, double angle, int active);
void SpawnShotAtMuzzle(int record, int slot, double angle, double dx, double dy);
double LeadAngleAtTracked(int slot, double x, double y);
double LeadAngleAtTrackedForSpeed(double speed, double x, double y);
double AimShieldThrow(double speed);
void FireTwinBarrelShieldGun();
void FireFourBarrelShieldGun();
void FireSingleShieldShot();
void FireShieldShotgun();
void FireSingleMainShot();
void FireFastMainPair();
void FireSpreadShotgun();
void FireLayRound();
void SpawnShieldPellet(int k, double aim, double speed);
void SpawnMainPellet(int k, double aim, double speed);
// Moves every shot one step, with the falling-off damage and the flight effects.
void MovePlayerShots();
void UpdatePlayerShots();
void RemoveShot(int record);
int ShotDamage(int record);
void ShotImpactEffect(int record);
int ShotArmourResponse(int unit, double x, double y, double angle);
int DamageTargetsAtPoint(int radius, int damage, int hitEffect, double x, double y);
void SpawnShotRibbon(int record, double x, double y, double angle);
void UpdateShotRibbons();
void DrawShotRibbons(double camX, double camY);
void ResetShotRibbons();
void DrawWeaponOverlays(double camX, double camY);

// -1 refused, 0 declined (the gun may fire), 1 handled.
int FirePlayerMissile(int slot);
void RefuseMissiles();
// The missile record or -1.
int LaunchSideMissile(int unit);
void RefillMissilePower();
void DrawInterceptBeam(double camX, double camY);
void BeginLockOnChoice();
void ScoreLockOnCandidate(int unit, int distance, double rangeFactor);
int TimesLocked(int unit);
void CountLockOnsPerUnit();
int RemoveLockOnTarget(int unit);
void ClearLockOnList();
void PushDashMark(double x, double y);
void DrawLockReticles();
void DrawLockOnSight(int x, int y, int phase);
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
extern ImageHandle gLockBarImages[5]; // the targetBAR bitmaps, drawn by the HUD
extern ImageHandle gLockReticleImage;
extern ImageHandle gLockTextImage;
extern ImageHandle gLockSpokeImages[2];
extern ImageHandle gSquareReticleImages[6];

void SweepLockOnAndFire();
void OfferArrowLockCandidates();
void ReleaseLocksOnDoubleTap();
void SpendMissilePower(int playerSide);
void StepLockMarks();
void DrawLockMarks();
void DrawMissilePowerPanel(int x, int y);
void LoadLockOnImages();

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
extern ImageHandle gSparkTrailImages[4];  // "RES\sys\SprkTrail02.png" .. 05
extern ImageHandle gMissileHitImage;      // "RES\sys\DigitalMOJI.png"
extern ImageHandle gMissileHitFrames[4];  // "RES\sys\DigitalMOJI.bmp"

void InitPlayerMissile(int record, int unit, int fromShield);
void EjectMissile(int record);
void EndMissile(int record);
void StepHomingMissile(int record);
void StepGuidedMissile(int record);
void RetargetGuidedMissile(int record);
void StepCounterMissile(int record);
void MissileHit(int record, int glance);
// The damage a hit of the record deals its target.
int MissileHitDamage(int record);
void LaunchPerkMissiles();
void LaunchShieldPerkMissiles();
int LaunchItemMissiles(double x, double y, int range, int count, int fanned, double angle, int source);
void PlaceFannedMissile(int record, int k, double x, double y, double angle);
void PlaceMissileAtThrown(int record, int k, int source);
int RetargetPlayerMissilesAtUnit(int unit, int radius, double x, double y);
void StealPlayerMissile(int unit, int record);
void DeflectPlayerMissile(int unit, int record);
int RetargetPlayerMissilesToPoint(int unit, double x, double y);
int CatchPlayerMissilesAtPoint(double x, double y);
void DrawMissileHitCounter(int x, int y);
void LoadMissileHitCounterImages();

void UpdatePlayerMissiles();
void ExpireFarPlayerMissiles();
void DrawPlayerMissileSprites(double camX, double camY);
int FindPlayerMissileNear(int radius, double x, double y);
void TestPlayerMissilesAtPoint(int radius, double x, double y);
void DamagePlayerMissilesInRadius(int radius, double x, double y);
void RetargetPlayerMissilesToUnit(int unit);
void LaunchEventMissile(int slot);
void LaunchEventMissileVolley();
double MeanPlayerMissileX();
double MeanPlayerMissileY();
void ResetPlayerMissiles();

// The survival rule's ammunition popups (one per slot) and the gauge frame's running tick.
extern int8_t gAmmoPopupTimer[2]; // frames left, 120 at a pickup
extern double gAmmoPopupValue[2]; // the amount shown, summed over close pickups, at most 99
extern double gAmmoPopupRise[2];  // vertical offset
extern int32_t gAmmoGaugeTick;    // 0..215 round the gauge frame

// Per collected coin: both guns' spare gauges gain under the survival rule, and the popups start.
void RefillAmmoFromPickup();
void DrawAmmoGauges();
// The weapon panel at the HUD's shake offset; 1 while a gun reloads (the magic then regenerates slowly).
int DrawWeaponAmmoPanel(int x, int y);
void DrawReloadFlashRings(int slot, int x, int y);
void DrawHeldItemCover(int x, int y);
void DrawMeleeFrame(int x, int y);
// Painters of the guns that draw directly.
void DrawAmmoIconsHmg(int x, int y);
void DrawAmmoIconsFlak(int x, int y);
void DrawAmmoIconsRifle(int x, int y);
void DrawAmmoIconsGre(int x, int y);
void DrawAmmoIconsMg(int x, int y);
// The HUD wrappers of the icon routines: the gun's rounds left, its reload and quick-reload marks.
void DrawAmmoPanelBtl(int x, int y);
void DrawAmmoPanelShot(int x, int y);
void DrawAmmoPanelSmg(int x, int y);
void DrawAmmoPanelStg(int x, int y);
void DrawAmmoPanelRevolver(int x, int y);
void DrawAmmoPanelDgd(int x, int y);
void DrawAmmoPanelPop(int x, int y);
void DrawAmmoPanelVulcan(int x, int y);
void DrawAmmoPanelSawedOff(int x, int y);
void DrawAmmoPanelLay(int x, int y);
void DrawLockIcon(int blink, int x, int level, int y);
// The weapon-select frame's alpha: a blink while hovered at level 1, else level x 55.
int LockIconAlpha(int blink, int level);
void LoadAmmoIcons();
void LoadWeaponSelectImages();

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
void UpdateInterceptBeam();
// Shoots the marked missile down at its point (x, y) and starts the beam.
void InterceptMissile(double x, double y);

// ---------------------------------------------------------------------------------------------------------
// 3D shield renderer and equipment models
// ---------------------------------------------------------------------------------------------------------

void InitShieldRenderer(int character);
void ShutdownShieldRenderer();
// Renders one image of shield 0 advanced by time (1/600 s) and posed by the three angles; 0 or a negative code.
int RenderShieldModel(int time, double yaw, double pitch, double roll);
// The shield renderer's record: live between InitShieldRenderer and ShutdownShieldRenderer; the model (-1 when
// it failed to load: no pictures then) and the animation clock in 1/600 s, which only runs on.
struct ShieldRenderer {
    uint8_t live = 0;
    ModelHandle model = -1;
    int64_t clock = 0;
};
extern ShieldRenderer gShieldRenderer;
// The pose of the rendered shield as a row-vector matrix: roll about z, then pitch about x, then yaw about y.
void ShieldYawPitchRoll(double yaw, double pitch, double roll, double out[4][4]);
extern ModelHandle gEquipmentModels[4]; // the crimson note, then the shields "seb", "procs", "venti"
void LoadEquipmentModels();
// Model 0..3 glowing at alpha (0..20) at a screen point; a model that failed to load draws nothing.
void DrawEquipmentModel(int model, int alpha, int x, int y);
// The melee cue's count on the step's six-frame tick: 255 -> 0, then up to 4.
void StepMeleeCue();

// ---------------------------------------------------------------------------------------------------------
// Radar, dark zones, control hints and captions
// ---------------------------------------------------------------------------------------------------------

extern ImageHandle gChipBigImages[3]; // the big radar chips, also the fragment images
extern ImageHandle gRadarChipImages[9]; // rader_chip.png: the radar's unit dots, also the ring-burst chips
void RenderRadarBackground();
void BuildUnitArrowList();
void DrawUnitSenseMarks(int frame);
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
// The radar's own picture, rendered by RenderRadarBackground and drawn by DrawRadar.
extern ImageHandle gRadarImage;
extern uint8_t gRadarNoise;         // a jamming level added to the darkness noise
extern uint8_t gOutsideFieldFrames; // 0 inside the field, else the warning's blink count 1..15
extern uint8_t gFullMapBlink;       // 0..40, one step per full-map frame
extern ImageHandle gRadarImages[4]; // "RES\sys\rader.png", loaded with the HUD: cell 0 the radar's backdrop
extern ImageHandle gRadar2Image;    // "RES\sys\rader2.png": the jammed radar's backdrop
extern ImageHandle gRadarNoiseImage; // "RES\sys\ItsDark.bmp"
// A world point on the radar picture (camera centre at 50, 50) and on the full map drawn at (x, y).
int RadarPointX(double worldX);
int RadarPointY(double worldY);
int FullMapPointX(int x, double worldX);
int FullMapPointY(int y, double worldY);
// World pixels per full-map pixel: the field (the map less its 2000-pixel margins) over 300.
int GetFullMapScale();
// 1 while the point lies in the stage's field: at least 2000 from each map edge.
int IsInsideField(double worldX, double worldY);
void ResetRadarNoise();
// Empties the radar picture: a stage starts without the last one's.
void ClearRadarPicture();
void DrawRadarEdgeMarker();
void DrawRadarDots();
void DrawRadarBoundary(int dx, int dy);
void AddUnitArrow(int unit);
void PlaceEdgeArrow(UnitArrow& entry);
void DrawUnitMarker(int unit, const UnitArrow& entry, int offScreen);
void DrawEdgeArrow(int y, int unit, double angle, int x);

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

void AddDarkZone(int cellX, int cellY, int radius, int coreHitPoints);
void AddDarkZoneRing(int cellX, int cellY, double baseAngle, int distance);
void ResetDarkZones();
void UpdateDarkZoneLevels();
int IsPointInDarkZone(double x, double y);
int GetDarknessLevel();
void WeakenDarkZoneCores();
void DrawDarkZoneShade(double cameraX, double cameraY);
void DrawFogZoneClouds(double cameraX, double cameraY);
// The HUD's parts of the zones: the rims around the cores and, in deep darkness, the cores' markers.
void DrawDarkZoneRims(double cameraX, double cameraY);
void DrawDarknessCoreMarkers();
void DrawDarkZonesOnRadar();
void DrawDarkZonesOnFullMap(int x, int y);
void LoadDarkZoneImages();

// The control-hint block (the dialogue's third message record): frames in the hint (counted once the fade
// reaches 17), the fade 1..64, whether the full-map key was held in this hint, and the hint counters.
struct ControlHintBlock {
    int32_t hintFrames;
    int32_t fade;
    int32_t mapKeyHeld;
    uint8_t bashHints;
    uint8_t swordHints;
    uint8_t mapCycles;
    uint8_t lockOnHints;
    uint8_t itemHints;
    uint8_t swordHits;
    uint8_t bashHits;
    uint8_t shotHits;
    uint8_t rollHints;
    uint8_t aimSwitchDelay; // frames before the far-cursor text replaces the near one
    uint8_t successCalls;
};
extern ControlHintBlock gControlHints;
// The hint state of the control-hint block: 0 off, 1..9 the hints, 101 the grab prompts.
extern int32_t gControlHintState;
extern ImageHandle gHintIconImage; // "UDT\tutoliMOJI.bmp", loaded with the radar
extern uint8_t gFullMapBlink;      // the full map's blink count, 0..40

void StartControlHints();
void UpdateControlHints();
void CountHintSuccess();
void DrawControlHints();
// The block back to empty with the dialogue panels' reset (the hints stop).
void ResetControlHints();
void NextHintState();
void PickAfterLockOn();
void PickAfterMapHint();
void PickAfterAction(int state);
// 1 on stage frames divisible by 4 when any unit record lies within 2000 px of the player.
int IsUnitNearPlayer();
int IsUnitOnScreen();
void DrawKeyCap(int key, int x, double alpha, int y);
void DrawAttackKeysRing(int x, int y, double alpha);
void DrawGrabKeysRing(int y, double alpha);
void DrawHintText(const char* text, int boxShift, uint32_t colour, double alpha, int x, int y);
void DrawHintIcon(int x, int y, double alpha);
void DrawTargetDot(int y, double alpha);
void DrawGrabPrompt();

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
extern ImageHandle gIndicatorImages[5]; // "RES\sys\indicater.png"

// Kind 0 (hit) or 1 (destroyed) posts the unit's caption; kinds 3..5 light that player-hit indicator.
void PostUnitCaption(int kind, int unitRow);
// The lit player-hit indicators, aged by one per drawn frame that advances the game.
void DrawHitIndicators();
// Writes the unit's caption into the newest entry's text.
void FormatUnitHitCaption(int unitRow, int destroyed);
