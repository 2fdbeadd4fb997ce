// Stage 5, played in the library against the clock. The recurring rival waits in record 1 (as a type-79
// craft without score), the stage's own rival in record 3 with its blade in record 2. Reserves and gunners
// wake as targets fall; at two targets left the rival enters, at the last one the music moves on and enemy
// fire stops. The wave script asks for event 52 when the player's life falls too low against the stage
// state or time runs out; the hook asks for event 59 when record 1 falls. After events 51 and 52 the stage
// clears itself once fewer than 10 seconds are left.
//   gStageCounters[0] above 0 lets a chain come every 100 ticks, [2] 1 once the rival was seen (dialogue
//   1230; the chains stop), [3] ticks without the rival while the state is 1..100 (dialogue 1300 at 20),
//   [4] the stage state: 0 before event 5, the life percentage after it (at least 2), 101 after 51 and 52.
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRecurringRival = 1;
constexpr int kBlade = 2;
constexpr int kStageRival = 3;
constexpr int kWaitingState = 99;
constexpr int kStateAfterEvents = 101;
constexpr int kRivalZone = 7;
constexpr int kGuardDialogueParked = 1000;

int LifePercent() { return gLifeMax > 0 ? TruncToInt(gLife * 100.0 / gLifeMax) : 0; }

// A type-6 tank turned into the missile tank (type 49, draw kind 31).
void PlaceMissileTank(double x, double y, int pilotKind, int route)
{
    const int i = SpawnUnitType6(x, y, 0.0, 0, route, pilotKind);
    if (i < 0) return;
    gUnits[i].drawKind = UnitDrawKindMissileTank;
    gUnits[i].behaviourType = UnitTypeMissileTank;
}

void RestorePilotBarrier(int unit)
{
    const int pilot = gUnits[unit].pilotIndex;
    if (IsPilotIndex(pilot)) gPilots[pilot].hitPoints = gPilots[pilot].maxHitPoints;
}

// Record 1 flies in beside the player, turned back toward it.
void SendRecurringRivalBeside()
{
    UnitRecord& r1 = gUnits[kRecurringRival];
    r1.worldX = gPlayer.worldX + 300.0;
    r1.worldY = gPlayer.worldY + 10.0;
    r1.heading = 0.0;
    r1.steerTargetY = kGamePi;
    r1.speed = 6.0;
    SetPilotSide(kRecurringRival, 1);
}

void SetEventParallax()
{
    gFarBgParallaxScale = 11.0;
    gBgSpriteParallaxScale = 3.05;
}

void WakeDormant(bool (*wanted)(const UnitRecord&))
{
    for (UnitRecord& u : gUnits)
        if (u.alive == 0 && u.hitPoints > 0 && wanted(u)) u.alive = 1;
}

// The music goes on to the next piece without playing it; what follows decides when music plays again.
void MoveMusicQueueOn() { PromoteBgmQueue(); }

} // namespace

// ---- placement ---------------------------------------------------------------------------------------------

void PlaceStage5Units()
{
    SpawnRivalType78(100, 120);
    UnitRecord& r1 = gUnits[kRecurringRival];
    r1.behaviourType = UnitTypeRivalB;
    r1.scoreValue = 0;
    r1.sizeClass = 0;
    SetUpStage5Rivals();
    for (int k = 0; k < 4; ++k) SpawnUnitType38(0, 0, 0.0);
    SpawnUnitType6Trio(11500, 5800, 1, 1, -1, 1);
    SpawnUnitType3Row(135, 78, 1, 1, -1);
    SpawnUnitType6Trio(10500, 11800, 1, 1, -1, 1);
    SpawnUnitType6Trio(7500, 12800, 1, 1, -1, 1);
    PlaceMissileTank(9000, 9000, 1, -1);
    PlaceMissileTank(9400, 7200, 1, -1);
    PlaceMissileTank(9100, 11200, 1, -1);
    SpawnUnitType5Row(100, 100, 1, 0, -1);
    SpawnUnitType13(8000, 11000, 0.0, -1, 1);
    SpawnUnitType13(14000, 10000, 0.0, -1, 1);
    SpawnUnitType6Trio(4500, 10300, 3, 0, -1, 1);
    SpawnUnitType6Trio(12500, 13800, 3, 0, -1, 1);
    SpawnUnitType35(12600, 14000, 0.0);
    SpawnUnitType35(8000, 7900, 0.0);
    SpawnUnitType35(9000, 8900, 0.0);
    SpawnUnitType35(6000, 12900, 0.0);
    PlaceMissileTank(5000, 14000, 1, -1);
    SpawnUnitType35(4500, 9900, 0.0);
    for (int route : {1, 2}) {
        SpawnUnitType3Row(-100, 18, 1, 1, route);
        PlaceMissileTank(-100, 200, 0, route);
    }
    SpawnUnitType31(14000, 16000, 0.0, 1, 3);
    SpawnUnitType13(14000, 16100, 0.0, 3, 1);
    SpawnUnitChainType27(200, 0, 4);
    SetUnitRoute(1, 90, 90, 60, 80, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(2, 100, 80, 110, 50, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(3, 110, 110, 0, 0, 0, 0, 0, 0, 0, 0);

    // The rivals, the routed reserves and the chain sleep until called.
    for (int i = 0; i <= kStageRival; ++i) gUnits[i].alive = 0;
    for (UnitRecord& u : gUnits) {
        if (u.alive != 0 && u.routeIndex > 0) u.alive = 0;
        if (u.behaviourType == UnitTypeChain) u.alive = 0;
    }
}

// ---- the hook ----------------------------------------------------------------------------------------------

void OnStage5TargetDestroyed(int unit, int isTarget, int targetsLeft)
{
    if (!isTarget) return;
    switch (targetsLeft) {
    case 7: WakeDormant([](const UnitRecord& u) { return u.worldX < 0.0; }); break;
    case 5: gStageCounters[0]++; break;
    case 3: WakeDormant([](const UnitRecord& u) { return u.routeIndex == 3; }); break;
    case 2: {
        UnitRecord& rival = gUnits[kStageRival];
        rival.alive = 1;
        rival.worldX = 16000;
        rival.worldY = 7000;
        // A dark corner the player cannot see hides the entry better.
        const DarkZone& zone = gDarkZones[kRivalZone];
        if (zone.zoneKind != 0 && zone.visible == 0) {
            rival.worldX = zone.worldX;
            rival.worldY = zone.worldY;
        }
        break;
    }
    case 1:
        gStageTimerRunning = 0;
        MoveMusicQueueOn();
        SelfDestructAllMissiles();
        gEnemyFireEnabled = 0;
        break;
    default: break;
    }
    // A boss that falls before it was ever on screen was never seen, and the sighting's lines are what ask
    // for its event: its fall counts as the sighting, so the stage goes on as after a boss seen and felled.
    if (unit == kStageRival && gStageCounters[2] == 0 && targetsLeft > 0 && !EndOrDefeatRuns()) {
        gStageCounters[2] = 1;
        PostMessage1230();
    }
    if (unit == kRecurringRival) TriggerEventScene(EventStage5TargetDown);
}

// ---- the wave script ---------------------------------------------------------------------------------------

void RunStage5Script(int tick)
{
    const UnitRecord& rival = gUnits[kStageRival];
    if (gStageCounters[2] == 0 && rival.variant == kWaitingState && rival.onScreen != 0) {
        gStageCounters[2] = 1;
        PostMessage1230();
    }
    if (tick % 100 == 0 && gStageCounters[0] > 0 && gStageCounters[2] == 0) {
        // from the side away from the player
        if (gPlayer.worldX > 9000) SpawnUnitChainType27(20, 90, 4);
        else SpawnUnitChainType27(180, 90, 4);
    }

    const int c = gStageCounters[4];
    if (c >= 1 && c <= 100 && rival.hitPoints > 0) {
        if (c * 0.5 > LifePercent() || gStageTimeLeft <= 10) TriggerEventScene(EventStage5LowLife);
    } else if (c > 100 && gStageTimeLeft < 10) {
        if (gEnemyFireEnabled == 1) {
            gStageGoalType = 0;
            gStageTargetsLeft = 0;
            CheckStageGoal(0, -1);
        }
        gStageCounters[4] = 0;
    }
    if (c >= 1 && c <= 100 && rival.alive == 0) {
        if (++gStageCounters[3] == 20) PostMessage1300();
    }

    if (gRivalGuardCount >= 7 && gRivalGuardCount <= 499 && gMessageSlots[0].openCounter <= 0 &&
        gMessageSlots[1].openCounter <= 0) {
        gRivalGuardCount = kGuardDialogueParked;
        PostMessageGroup1480();
    }
}

// ---- the event steps ---------------------------------------------------------------------------------------

void FreeRecordsFrom4()
{
    gUnits[0].alive = 1;
    gUnits[kRecurringRival].alive = 1;
    gUnits[kBlade].targetClass = 2;
    gUnits[kStageRival].targetClass = 2;
    gUnits[kStageRival].sizeClass = 0;
    gUnits[kStageRival].targetable = 0;
    for (int i = 4; i < kUnitCount; ++i) ResetUnit(i);
}

void ResetPlayerForEvent()
{
    ResetWeapons();
    ResetPlayerShieldSystem();
    ResetPlayerForStage(2);
    ResetTargeting(0);
    if (!IsPlaybackRunning()) KitSetMousePos(403, 300);
    gBoostFrames = 0;
}

void SetUpStage5Event()
{
    for (int i = 4; i < kUnitCount; ++i)
        if (gUnits[i].behaviourType != UnitTypeChest) ResetUnit(i);
    gPlayer.facing = 0.0;
    gUnits[kStageRival].worldX = gPlayer.worldX + 400.0;
    gUnits[kStageRival].worldY = gPlayer.worldY - 60.0;
    ResetCarrySystem();
}

void FinishStage5Event()
{
    gStageCounters[4] = uint8_t(std::max(LifePercent(), 2));
    PlacePlayerAt(8000, 9000);
    UnitRecord& rival = gUnits[kStageRival];
    rival.variant = 0;
    rival.worldX = 8400;
    rival.worldY = 9000;
    RestorePilotBarrier(kStageRival);
    ResetSwingTrail(2, 8400, 9000);
    if (!EndOrDefeatRuns()) PostMessageByCharacter(1470, 1473, 1476, 290);
}

void SetUpStage5ScriptedEvent()
{
    FreeRecordsFrom4();
    UnitRecord& rival = gUnits[kStageRival];
    UnitRecord& r1 = gUnits[kRecurringRival];
    r1.worldX = rival.worldX + 400.0;
    r1.worldY = rival.worldY - 800.0;
    SetPilotSide(kRecurringRival, 1);
    PilotRecord& p1 = gPilots[1];
    p1.poseCode = 3;
    p1.spriteSide = 0;
    rival.alive = 1;
    rival.pilotIndex = 1;
    rival.drawKind = UnitDrawKindStage5Rival;
    rival.speed = 0.5;
    rival.heading = 2.7;
    ResetCarrySystem();
}

void FinishStage5ScriptedEvent()
{
    gStageCounters[4] = kStateAfterEvents;
    for (int i : {kRecurringRival, 0}) {
        gUnits[i].worldX = gPlayer.worldX + 300.0;
        gUnits[i].worldY = gPlayer.worldY + 10.0;
    }
    ResetUnit(kStageRival);
    ResetUnit(kBlade);
    SendRecurringRivalBeside();
    ResetSwingTrail(1, gUnits[kRecurringRival].worldX, gUnits[kRecurringRival].worldY);
    SetEventParallax();
    gEnemyFireEnabled = 1;
}

void SetUpStage5LowLifeEvent()
{
    FreeRecordsFrom4();
    UnitRecord& r1 = gUnits[kRecurringRival];
    r1.worldX = 18000;
    r1.worldY = 2000;
    r1.heading = 1.8;
    SetPilotSide(kRecurringRival, 1);
    gUnits[kStageRival].alive = 0;
    ResetCarrySystem();
}

void FinishStage5LowLifeEvent()
{
    FreeRecordsFrom4();
    UnitRecord& rival = gUnits[kStageRival];
    UnitRecord& r1 = gUnits[kRecurringRival];
    SendRecurringRivalBeside();
    r1.velocityX = rival.worldX;
    r1.velocityY = rival.worldY;
    rival.alive = 1;
    rival.hitPoints = rival.maxHitPoints;
    gStageCounters[4] = kStateAfterEvents;
    ResetSwingTrail(2, rival.worldX, rival.worldY);
    ResetSwingTrail(1, r1.worldX, r1.worldY);
    gEnemyFireEnabled = 1;
    if (!EndOrDefeatRuns()) PostMessageByCharacter(1530, 1530, 1530, 290);
    SetEventParallax();
}

void SetUpStage5TargetDownEvent()
{
    for (int i = 0; i < kUnitCount; ++i)
        if (i != kRecurringRival) ResetUnit(i);
    UnitRecord& r1 = gUnits[kRecurringRival];
    r1.hitPoints = 1;
    ResetPlayerVitals();
    ResetCarrySystem();
    const double a = AngleFromTo(gPlayer.worldX, gPlayer.worldY, r1.worldX, r1.worldY);
    r1.worldX += 3000.0 * std::cos(a);
    r1.worldY += 3000.0 * std::sin(a);
}
