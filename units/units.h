// Units: the table of 124 unit records and everything that spawns, runs, draws, damages and destroys
// enemies, capital ships and rival pilots. What other modules may use of it, by concern: the records and
// state they read, the per-frame steps, what they do to units, drawing, queries, stage setup and reset. What
// only the units' own files share is in units/units_local.h (and the behaviours' shared steps in
// units/behaviour_shared.h).
#pragma once

#include "kit/kit.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Records, pools and state other modules read
// ---------------------------------------------------------------------------------------------------------

// ---- The unit table ----------------------------------------------------------------------------------------

constexpr int kUnitCount = 124;

// One unit. The held item and the thrown objects of the player use the same layout.
struct UnitRecord {
    int32_t stateTimer;     // frame timer of the behaviour's current state
    int32_t typeParam;      // hit radius in pixels
    int32_t wreckCarryKind; // carry kind handed to the wreck, then to the held item
    int32_t auxTimer;
    int32_t typeValue;
    int32_t screenX; // trunc(worldX - camera x), written by the draw pass
    int32_t screenY;
    int32_t scoreValue;
    int16_t hitPoints;     // below 1: destroyed by DestroyUnit
    int16_t maxHitPoints;  // kept by ResetUnit
    uint8_t deathCause;    // 4 when the player's attack destroyed the unit
    uint8_t slotClass;     // kept by ResetUnit: the record stays reserved for its class
    uint8_t drawLayer;     // 0..11 the unit pass (signed compare), 99 and 97 the model passes
    uint8_t missilesInFlight;
    int8_t routeIndex;     // -1 none
    int8_t waypointIndex;
    int8_t sizeClass;      // coins dropped at death
    uint8_t coinDropCode;  // 105 the special burst
    int8_t pilotIndex;     // -1 none
    int8_t hitFlash;       // 24 on a hit
    int8_t armourPercent;
    uint8_t chainFlag;
    uint8_t scoresWhenDamaged;
    uint8_t missileLaunchTimer;
    uint8_t aiCounter;
    uint8_t animState;     // formation members keep their slot number here
    int8_t parentUnit;     // -1 none
    int8_t followUnit;     // 0 or more: moved by the follow routine, drawn as a kind-4 wisp
    uint8_t lockOnCount;   // kept by ResetUnit
    int8_t shipPartIndex;  // -1 none
    uint8_t targetable;
    uint8_t damageToShipPart;
    uint8_t spawnMark;
    uint8_t historyEnabled;
    uint8_t countdownA;    // -1 on each six-frame tick
    uint8_t flaresOut;
    double worldX, worldY;
    double heading;
    double turnRate;
    double speed;
    double homeX, homeY;
    double velocityX, velocityY;
    double steerTargetX, steerTargetY;
    double typeDouble;
    double historyX[32]; // index 0 newest
    double historyY[32];
    double historyHeading[32]; // kept by ResetUnit
    uint8_t onScreen;
    uint8_t alive;         // any non-zero value is a record in use
    uint8_t deathMarker;   // 99 once destroyed
    uint8_t drawKind;      // UnitDrawKind
    uint8_t behaviourType; // UnitType
    uint8_t variant;       // the old type after death
    uint8_t countdownB;
    uint8_t kindFlag;      // 2 tanks, 4 never the bonus drop, 6 obstacle on the full map
    uint8_t targetClass;   // 0 normal, 1 stage target, 2+ no score
    uint8_t groupFlag;
};

// The behaviour byte: types 0..99 are dispatched by the update pass, 100 and above have none.
enum UnitType : uint8_t {
    UnitTypeWisp = 0,
    UnitTypeTank = 2,
    UnitTypeTailedWisp = 3,
    UnitTypeFormationMember = 4,
    UnitTypeTailedWispGunner = 5,
    UnitTypeTrioTank = 6,
    UnitTypeJet = 7,
    UnitTypeMissileCarrier = 8,
    UnitTypeEscortAttacker = 9,
    UnitTypeRingLeader = 11,
    UnitTypeRingMember = 12,
    UnitTypeDashingWisp = 13,
    UnitTypeEscortJet = 14,
    UnitTypeBayonetGuard = 15,
    UnitTypeBayonetBearer = 16,
    UnitTypeRadius = 17,
    UnitTypeSniper = 20,
    UnitTypeMine = 21,
    UnitTypeTransport = 22,
    UnitTypeBlade = 23,
    UnitTypeBladeTwin = 24,
    UnitTypeChain = 27,
    UnitTypeBrondHeld = 29,
    UnitTypeBrond = 31,
    UnitTypeBrondArm = 32,
    UnitTypeBrondRemnant = 33,
    UnitTypeBrondCarrier = 34,
    UnitTypeChest = 35,
    UnitTypeRubble = 36,
    UnitTypePillar = 37,
    UnitTypeWand = 38,
    UnitTypeScroll = 39,
    UnitTypeMeteor = 40,
    UnitTypeMeteorPiece = 41,
    UnitTypeFallingSword = 42,
    UnitTypeLaserEmplacement = 45,
    UnitTypeBigGem = 46,
    UnitTypeTailedWispB = 47,
    UnitTypeGemLauncher = 48,
    UnitTypeMissileTank = 49,
    UnitTypeDropPod = 51,
    UnitTypeLaserTurret = 64,
    UnitTypeFrigateCore = 65,
    UnitTypeProtectorHull = 70,
    UnitTypeProtectorBody = 71,
    UnitTypeRivalEntering = 77,
    UnitTypeRival = 78,
    UnitTypeRivalB = 79,
    UnitTypeHullTurret = 80,
    UnitTypeUndeadBrond = 81,
    UnitTypeStage3Rival = 82,
    UnitTypeStage4Rival = 83,
    UnitTypeStage5Rival = 84,
    UnitTypeStage6Rival = 85,
    UnitTypeEscortShip = 86,
    UnitTypeStage8Rival = 92,
    UnitTypeCompanion = 93,
    UnitTypeSleepingDragon = 97,
    UnitTypeSinkingHull = 98,
    UnitTypeWreck = 99,
};

// The draw byte (values that no pass draws are left out).
enum UnitDrawKind : uint8_t {
    UnitDrawKindWisp = 0,
    UnitDrawKindTank = 2,
    UnitDrawKindTailedWisp = 3,
    UnitDrawKindGlowingWisp = 4,
    UnitDrawKindBayonet = 5,
    UnitDrawKindMine = 6,
    UnitDrawKindBrondBody = 7,
    UnitDrawKindBrondPiece8 = 8,
    UnitDrawKindBrondPiece9 = 9,
    UnitDrawKindBrondArm = 10,
    UnitDrawKindChest = 11,
    UnitDrawKindWall = 12,
    UnitDrawKindPillar = 13,
    UnitDrawKindSword = 14,
    UnitDrawKindWand = 15,
    UnitDrawKindScroll = 16,
    UnitDrawKindBigGem = 17,
    UnitDrawKindGemLauncher = 18,
    UnitDrawKindRivalModel = 19,
    UnitDrawKindRadius = 21,
    UnitDrawKindStage8Rival = 22,
    UnitDrawKindRecurringRival = 24,
    UnitDrawKindStage3Rival = 25,
    UnitDrawKindStage4Rival = 26,
    UnitDrawKindStage6Rival = 27,
    UnitDrawKindStage5Rival = 28,
    UnitDrawKindEquipmentAura = 29,
    UnitDrawKindDriftingBrond = 30,
    UnitDrawKindMissileTank = 31,
    UnitDrawKindUndeadBrond = 32,
    UnitDrawKindHitFlashRing = 35,
    UnitDrawKindMainGunHull = 76,
    UnitDrawKindMeteor = 82,
    UnitDrawKindEquipmentModel = 92,
};

// The records 0..123. Indexes stored elsewhere are signed bytes, -1 for none.
extern UnitRecord gUnits[kUnitCount];
// 0 while a stage's spawn list runs; 1 afterwards: spawners take only free records of their own class.
extern uint8_t gSpawnByClassOnly;

// ---- Update and draw passes, tails and trails --------------------------------------------------------------

extern uint8_t gUnitAnimPhase; // 0..11
// The point the player's aim and camera lean toward, its step this frame, and the point one frame ahead.
extern double gTrackedPoint[2];
extern double gTrackedStep[2];
extern double gCameraLookPoint[2];
extern uint8_t gChainAlert; // set by a chain member circling on screen; cleared each update

struct SegmentedTail {
    int32_t ownerUnit; // -1 free
    double x, y;
    double heading;
    double turnRate;
    double stepLength;
    double tailX[32], tailY[32], tailHeading[32];
    uint8_t active;
    uint8_t alpha; // 160 at birth
};
constexpr int kSegmentedTailCount = 32;
extern SegmentedTail gSegmentedTails[kSegmentedTailCount];
extern uint8_t gSegmentedTailNext;
extern ImageHandle gEnemy03Images[3]; // [2] the glint
extern ImageHandle gBayonetImages[2];
extern ImageHandle gBrondBodyImages[8];
extern ImageHandle gBrondPieceImages[8];

// The six RADIUS frames (mirrored) as the cycle 0, 1, 2, 3, 4, 3, 2, 5.
extern ImageHandle gRadiusImages[8];
extern ModelHandle gChestModel;
// The equipment model a rival's shield carries, drawn before rivals of draw kinds 26, 27 and 92.
extern int32_t gRivalEquipmentModel;

// ---- Damage, destruction and wrecks ------------------------------------------------------------------------

struct UnitKnockback {
    double pushX, pushY;
    uint8_t unit;
    uint8_t framesLeft; // 0 free
};
constexpr int kKnockbackCount = 16;
extern UnitKnockback gKnockbacks[kKnockbackCount];
extern uint8_t gKnockbackNext;
// Coins per sizeClass at a death; 1.0 after stage set-up.
extern double& gStageCoinFactor;

// ---- Spawners and routes (world pixels unless "hundreds"); each returns the record or -1 -------------------

constexpr int kRouteCount = 8;
constexpr int kRoutePoints = 8;
extern int32_t gUnitRoutes[kRouteCount][kRoutePoints][2]; // x = -1: no waypoint

// ---- Capital ships, turrets and ship parts -----------------------------------------------------------------

struct ShipPartRecord {
    int32_t screenX, screenY;
    int32_t hitPoints; // <= 0 destroyed
    double worldX, worldY;
    uint8_t ownerUnit;
    uint8_t hittable;
    uint8_t partKind; // 0 free
    uint8_t onScreen;
    uint8_t removeCountdown;
    uint8_t coinCount;
    uint8_t coinCode; // 255 cleared
};
constexpr int kShipPartCount = 48;
extern ShipPartRecord gShipParts[kShipPartCount];

struct RadarMarker {
    uint8_t markerKind;
    int32_t unit; // -1 none
    int32_t value;
};
constexpr int kRadarMarkerCount = 50;
extern RadarMarker gRadarMarkers[kRadarMarkerCount];
extern uint8_t gRadarMarkerCount;

// ---- Behaviours (one per unit type) and the framework they share -------------------------------------------

// RADIUS: the facing of the last one that ran its volley (its blade's scale follows it), and whether a
// volley ends in an aimed line of three (set) or a plain trio.
extern double gRadiusBladeAngle;
extern uint8_t gRadiusVolleyShots;

// ---- Pilot records and rivals ------------------------------------------------------------------------------

struct PilotRecord {
    double steer;
    double swingBaseAngle; // not reset
    double auxValue;
    int8_t poseCode; // rests at -120
    uint8_t pilotKind;
    int8_t recoilTimer;
    uint8_t countdown;
    uint8_t spriteSide;
    int8_t blinkMode;
    uint8_t missileTheftMark;
    uint8_t bladeActive;
    int8_t dodgeSide; // 1 at reset
    uint8_t barrierRegenDelay;
    uint8_t barrierBreaks;
    uint8_t meleeArmed;
    uint8_t dashTrailTimer;
    uint8_t bladeSweep;
    uint8_t bladeReach;
    int8_t flashTimer;
    int8_t rivalId;     // -1 not a rival
    uint8_t swingTimer; // 1 at reset
    int32_t pilotParam;
    int32_t ownerUnit;  // -1 free
    int32_t bindHitPoints;
    int32_t hitPoints;
    int32_t maxHitPoints;
    int32_t chargeTimer;
    int32_t spriteImage; // -1 at reset
};
constexpr int kPilotCount = 32;
extern PilotRecord gPilots[kPilotCount];

struct DashMark {
    uint8_t life;
    uint8_t markKind;
    double worldX, worldY;
};
constexpr int kDashMarkCount = 30;
extern DashMark gDashMarks[kDashMarkCount];
extern uint8_t gDashMarkNext;
extern int32_t gRivalGuardCount; // guarded hits of the stage 4/5 rival
extern uint8_t gPilotSpritePhase; // 0..2, stepped on the six-frame tick

// The stage 5 rival: the readiness of its four guard directions (0 ready), the frames before its next guard,
// the frames it is drawn facing its strike target, and the clash counter of the rivals' duel.
extern uint8_t gRivalGuardMarks[4];
extern uint8_t gRivalGuardCooldown;
extern uint8_t gRivalStrikeFacing;
extern int8_t gRivalDuelCounter;

// The stage 4 rival: its shot timers (values 1 modulo the shot's period fire), the barrage countdown, the
// flare cooldown, and the short countdown of a shield attack during which it is drawn facing the player.
extern uint8_t gRivalShotTimerA;
extern uint8_t gRivalShotTimerB;
extern uint8_t gRivalBarrageCounter;
extern uint8_t gRivalFlareCooldown;
extern uint8_t gRivalShieldAction;

// The stage 6 rival: it shares the stage 4 rival's timers, barrage counter, flare cooldown and shield-action
// countdown, and its charge-circling and shield-catch states. Its half-health message is posted once a stage.
extern uint8_t gStage6RivalMessagePosted;

// ---------------------------------------------------------------------------------------------------------
// The per-frame steps the frame driver runs
// ---------------------------------------------------------------------------------------------------------

void UpdateUnits();
// Screen positions and on-screen flags as DrawUnits sets them, without drawing; the last alive record's flag.
int UpdateUnitScreenPositions(double cameraX, double cameraY);

void UpdateShipPartScreenPositions(double cameraX, double cameraY);

int TickPilotCountdown(int pilot);
void UpdatePilotApproach();
void AnimatePilotSprite(int set, int pose);
void AnimatePilotFlash();

// ---------------------------------------------------------------------------------------------------------
// What other modules do to units: spawns, damage and destruction, groups, ship parts, rivals
// ---------------------------------------------------------------------------------------------------------

// ---- The unit table ----------------------------------------------------------------------------------------

void MarkLastUnitForBonusDrop();
void FillUnitHistory(int unit);

// Size class 1 on every type-12 record, alive or not.
void SetType12SizeClass();

// ---- Damage, destruction and wrecks ------------------------------------------------------------------------

// hitAngle 99.0 stands for the unit's own heading. Never destroys: the caller calls DestroyUnit after.
void DamageUnit(int unit, int amount, int source, int mode, double hitAngle);
void DamageUnitSource3(int unit, int amount);
void ApplyUnitDamage(int unit, int amount);
// 1 when the unit still has hit points (only the hit caption was posted), else 0.
int DestroyUnit(int unit, int byPlayer);
// deathMarker of a unit killed in a frame that asked for an event scene: its death runs when the scene ends.
constexpr uint8_t kDeathMarkerAfterEvent = 97;
// Runs the deaths put off for an event scene (a unit brought back to life by the scene only loses its mark);
// nothing while another scene is asked for.
void FinishDeathsPutOffForEvent();
void ExplodeAtPoint(double x, double y, double angle);
void AddKnockback(int unit, int strength, double angle);

// ---- Spawners and routes (world pixels unless "hundreds"); each returns the record or -1 -------------------

// Route waypoints in hundreds of pixels; a (0, 0) pair after the first ends the route.
void SetUnitRoute(int route, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int x5, int y5);

int SpawnUnitType0(double x, double y, double heading, int route);
int SpawnUnitType2(double x, double y, double heading, int targetFlag);
int SpawnUnitType3(double x, double y, double heading, int targetFlag, int route);
int SpawnUnitType5(double x, double y, double heading, int targetFlag, int route);
int SpawnUnitType3WithRubble(double x, double y, double heading, int targetFlag, int route);
int SpawnUnitType5WithRubble(double x, double y, double heading, int targetFlag, int route);
int SpawnUnitType6(double x, double y, double heading, int targetFlag, int route, int pilotKind);
void SpawnUnitType6Trio(double x, double y, int count, int targetFlag, int route, int pilotKind);
int SpawnUnitType7(double x, double y, double heading, int targetFlag);
int SpawnUnitType8(double x, double y, double heading);
int SpawnUnitType9(double x, double y, double heading);
// Spawners 11, 12 and 13 return the pilot record index.
int SpawnUnitType11(double x, double y, double heading);
int SpawnUnitType12(int leader, double x, double y, double heading);
int SpawnUnitType13(double x, double y, double heading, int route, int pilotKind);
int SpawnUnitType14(double x, double y, double heading);

// Formations: centres in hundreds of pixels.
void SpawnUnitType11Ring(int x, int y, int count, int keepPilotKind, double heading);
void SpawnUnitType14Ring(int x, int y, double heading, int count);
int SpawnUnitChainType27(int x, int y, int count);
void SpawnUnitType3Row(int x, int y, int count, int targetFlag, int route);
void SpawnUnitType5Row(int x, int y, int count, int targetFlag, int route);
// The bearer's record, or -1.
int SpawnUnitType15Or16(int targetFlag, double x, double y, double heading, int pilotKind);
int SpawnUnitType17(double x, double y, double heading);
int SpawnUnitType31(double x, double y, double heading, int targetFlag, int route);
int SpawnUnitType31Variant99(int targetFlag, double x, double y);
int SpawnUnitType51(double x, double y, double heading);
int SpawnUnitType35(double x, double y, double heading);
int SpawnUnitType37(double x, double y, double heading);
int SpawnUnitType38(double x, double y, double heading);
int SpawnUnitType39(double x, double y, double heading);
int SpawnUnitType42(int x, int y);
int SpawnUnitType46(double x, double y);
int SpawnUnitType48(int x, int y);
int SpawnDroppedGemOrSword(int kind, double speed, double x, double y, double heading);
// The meteor core's record, or -1.
int SpawnUnitType40Or41();
void PlaceSleepingDragon(int n);

// ---- Capital ships, turrets and ship parts -----------------------------------------------------------------

int SpawnShipType65(double x, double y, double heading);
int SpawnShipType70(int sizeClass, double x, double y, double heading, int targetFlag, int route);
void ClearShipParts();
void SnapShipPartsToOwners();
int HitTestShipParts(double x, double y);
void DestroyShipPart(int part);
void ClearRadarMarkers();

// ---- Behaviours (one per unit type) and the framework they share -------------------------------------------

// Group moves of record 0's group for event scenes and stage scripts.
void RevealRecord0Group();
void MoveRecord0GroupInEvent();
void FlagUnitGroup(int group);
void ParkRecord0Group();

// RADIUS summoned out of record 1; the record or -1.
int SummonUnitType17(double x, double y);

// ---- Pilot records and rivals ------------------------------------------------------------------------------

// The pilot record linked to the unit, or -1 when none is free.
int AttachPilotRecord(int unit, int kind);
void ClearRecord1PilotState();
void StartPilotManoeuvre(int pilot, int slowDown, double angle);
void KnockBackRival(int unit, double angle);
void ClearDashMarks();

int SpawnRivalType78(int cellX, int cellY);
void SetUpStage3Rival();
void SetUpStage4Rivals();
void SetUpStage5Rivals();
void SetUpStage6Rivals();
void SetUpStage8Rivals();

// ---------------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------------

void DrawUnits(int cycle, double cameraX, double cameraY);
void DrawUnitsLayer99(double cameraX, double cameraY);
void DrawUnitsLayer97(double cameraX, double cameraY);

// The crystal core model as the big gem at a screen point.
void DrawBigGemImage(int x, int y, double rx, double ry, double rz);
void DrawEnemy03Frame(int frame, int x, int y);

void DrawDashMarks();

// Event pilot sprites (icon: the P2 event list; portrait: kind, point, angle, frame index, time).
void DrawPilotIcon(int icon, int frame, int x, int y, int flag);
void DrawPilotPortrait(int kind, int x, int y, double angle, int index, int time);

// ---------------------------------------------------------------------------------------------------------
// Queries other modules ask
// ---------------------------------------------------------------------------------------------------------

// True for a valid record index: every index read from data or relative to a record goes through this.
inline bool IsUnitIndex(int index) { return index >= 0 && index < kUnitCount; }
// The record for an index, or null when the index is out of the table.
inline UnitRecord* UnitAt(int index) { return IsUnitIndex(index) ? &gUnits[index] : nullptr; }
// Hit points are 16-bit: a large hit saturates instead of wrapping back to a positive value.
inline int16_t SaturateHitPoints(int32_t value)
{
    return int16_t(value < -32768 ? -32768 : (value > 32767 ? 32767 : value));
}

// The first free record (of that class while gSpawnByClassOnly is 1), or -1.
int FindFreeUnit(int slotClass);

// (n + 1) / 2 for the n alive records whose parentUnit is the group: formation slot numbers 1, 1, 2, 2, ...
int CountGroupMembers(int group);

// 0 a hit, 1 a guarded hit, 2 a bounce (shield hit resolution).
int ClassifyUnitArmour(int unit);

// 1 while an alive, on-screen free Brond body exists (the grab hint).
int IsArmEnemyAlive();

// True for a valid pilot record index.
inline bool IsPilotIndex(int index) { return index >= 0 && index < kPilotCount; }
int GetPilotSpriteFrame(int unit, int phase, int set, int moving);

// ---------------------------------------------------------------------------------------------------------
// Stage setup and reset
// ---------------------------------------------------------------------------------------------------------

void ResetUnit(int unit);
void PrepareStageUnits(int stage, int loadImages);
void FinishStageUnitSetup();

void ResetAllPilotRecords();
