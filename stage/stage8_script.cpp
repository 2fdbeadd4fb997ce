// Stage 8, the survival stage: defend the sleeping dragon in the middle of the map while a step every 30
// ticks sends wisps, formations and routed gunners, moves the frigate across the field and, at step 80,
// brings in the rival whose fall clears the stage.
//   gStageCounters[3] the step counter: 2 at the start, steps are taken while it is 2..121.
#include "stage/stage_scripts.h"

#include "services/services.h"
#include "units/units.h"

#include <cmath>

namespace {

constexpr int kStepPeriodTicks = 30;
constexpr int kFirstStep = 2;
constexpr int kLastStep = 121;
constexpr double kFormationSpacing = 1.047; // radians between a leader and its member

// A gunner of this stage: a tailed-wisp gunner that, once made, carries six coins and variant 1.
void SpawnGunner(double x, double y, int targetFlag, int route)
{
    int unit = SpawnUnitType5(x, y, 0.0, targetFlag, route);
    if (!IsUnitIndex(unit)) return;
    gUnits[unit].sizeClass = 6;
    gUnits[unit].variant = 1;
}

void SetPilotKindZero(int pilot)
{
    if (IsPilotIndex(pilot)) gPilots[pilot].pilotKind = 0;
}

// A leader and `members` members around it, built by hand from type-0 bodies (the opening formations).
void PlaceHandBuiltFormation(double x, double y, int members)
{
    int leader = FindFreeUnit(0); // the record the leader's spawn takes
    if (leader < 0) return;
    SetPilotKindZero(SpawnUnitType11(x, y, kGamePi));
    for (int j = 1; j <= members; ++j) {
        int unit = SpawnUnitType0(x + 100 * std::cos(j * kFormationSpacing), y + 100 * std::sin(j * kFormationSpacing),
                                  kGamePi, -1);
        if (!IsUnitIndex(unit)) continue;
        UnitRecord& member = gUnits[unit];
        member.behaviourType = UnitTypeFormationMember;
        member.parentUnit = int8_t(leader);
        member.animState = uint8_t(CountGroupMembers(leader));
        SetPilotKindZero(AttachPilotRecord(unit, 1));
        member.behaviourType = UnitTypeRingMember;
    }
}

// A leader and one member, both with pilot kind 0 (the far formations of the later steps).
void SendFarFormation(double x, double y)
{
    int leader = FindFreeUnit(0);
    if (leader < 0) return;
    SetPilotKindZero(SpawnUnitType11(x, y, kGamePi));
    SetPilotKindZero(SpawnUnitType12(leader, x + 100 * std::cos(kFormationSpacing),
                                     y + 100 * std::sin(kFormationSpacing), kGamePi));
}

// Every live record of slot class 1: the frigate.
void SetFrigateCourse(double heading, double speed)
{
    for (UnitRecord& u : gUnits) {
        if (u.alive == 0 || u.slotClass != 1) continue;
        u.heading = heading;
        u.speed = speed;
        u.velocityX = speed * std::cos(heading);
        u.velocityY = speed * std::sin(heading);
    }
}

void JumpFrigate(double x, double y)
{
    for (UnitRecord& u : gUnits) {
        if (u.alive == 0 || u.slotClass != 1) continue;
        u.worldX = x;
        u.worldY = y;
    }
}

void RunStage8Step(int v)
{
    switch (v) {
    case 3: case 6: case 9: case 12: case 15: case 18: case 21: {
        int wisp = SpawnUnitType9(9000 + 12000 * std::cos(double(v)), 9000 + 12000 * std::sin(double(v)), 0.0);
        if (wisp > 0) {
            SpawnUnitType11Ring(TruncToInt(9000 + 9000 * std::cos(double(v))),
                                TruncToInt(9000 + 9000 * std::sin(double(v))), 2, 0, kGamePi);
            SetType12SizeClass();
        }
        break;
    }
    case 40:
        SpawnUnitType9(-1000, 6000, 0.0);
        SpawnUnitType9(-2000, 4000, 0.0);
        SpawnUnitType9(-2000, 8000, 0.0);
        JumpFrigate(16100, 10000);
        SetFrigateCourse(-3.0, 4.0);
        break;
    case 45:
        SetFrigateCourse(-3.0, 2.0);
        SpawnGunner(2000, 18000, 1, 1);
        SpawnUnitType3(2000, 18000, 0.0, 0, 3);
        break;
    case 46:
        SpawnGunner(2000, 5000, 1, 2);
        SpawnUnitType3(2000, 5000, 0.0, 0, 1);
        break;
    case 47:
        SpawnGunner(18000, 4000, 1, 4);
        SpawnUnitType3(18000, 4000, 0.0, 0, 2);
        break;
    case 48:
        SpawnGunner(14000, 18000, 1, 3);
        SpawnUnitType3(14000, 18000, 0.0, 0, 4);
        break;
    case 50:
        SetFrigateCourse(kGamePi, 0.0);
        SendFarFormation(100000, 100000);
        SendFarFormation(100000, 1900000);
        SendFarFormation(1900000, 100000);
        SendFarFormation(1900000, 1900000);
        SetType12SizeClass();
        break;
    case 60:
        SendFarFormation(100000, 100000);
        SendFarFormation(1900000, 100000);
        SetType12SizeClass();
        break;
    case 70:
        SendFarFormation(100000, 1900000);
        SendFarFormation(1900000, 1900000);
        SetType12SizeClass();
        break;
    case 80:
        if (gUnits[2].hitPoints > 0) { // the rival and its companion enter
            gUnits[2].alive = 1;
            gUnits[1].alive = 1;
        }
        break;
    default:
        break;
    }
}

} // namespace

void PlaceStage8Units()
{
    int d = StageDifficulty();
    PlaceSleepingDragon(22000 - 4000 * d);
    SetUpStage8Rivals();
    gStageCounters[3] = kFirstStep;
    PlaceStage8Escorts();
    gUnits[1].alive = 0;
    gUnits[2].alive = 0;
    for (int i = 3; i < kUnitCount; ++i) gUnits[i].scoreValue = 10;
    SetType12SizeClass();
    // One waypoint each, in hundreds of pixels.
    SetUnitRoute(0, 90, 86, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(1, 75, 75, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(2, 105, 75, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(3, 75, 105, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(4, 105, 105, 0, 0, 0, 0, 0, 0, 0, 0);
}

void PlaceStage8Escorts()
{
    const double third = 2.0734511513692637;  // 0.66 pi
    const double sixth = 1.0367255756846319;  // 0.33 pi
    for (int i = 0; i < 3; ++i) SpawnGunner(9500 + 240 * std::cos(i * third), 8000 + 240 * std::sin(i * third), 1, -1);
    for (int i = 0; i < 6; ++i) {
        // a ring of tanks around the dragon, on whole hundreds
        double x = 100.0 * TruncToInt((9000 + 1500 * std::cos(i * sixth)) / 100);
        double y = 100.0 * TruncToInt((9000 + 1500 * std::sin(i * sixth)) / 100) - 150;
        SpawnUnitType2(x, y, 0.0, 0);
    }
    SpawnUnitType9(7000, 1000, 0.0);
    SpawnUnitType9(12000, -5000, 0.0);
    SpawnUnitType9(19000, 16000, 0.0);
    SpawnUnitType9(-12300, -5000, 0.0);
    SpawnUnitType9(300, 15000, 0.0);
    PlaceHandBuiltFormation(-50000, -100000, 3);
    PlaceHandBuiltFormation(1500000, -50000, 1);
    SpawnGunner(0, 7000, 1, 1);
    SpawnGunner(3000, 1000, 1, 2);
    SpawnGunner(12000, 0, 1, 4);
    SpawnGunner(18000, 11000, 1, 3);
    SpawnUnitType3(2950, 900, 0.0, 0, 0);
    SpawnUnitType3(2900, 1000, 0.0, 0, 0);
    SpawnUnitType3(3000, 1000, 0.0, 0, 0);
    SpawnShipType65(30000, 30000, kGamePi);
}

void RunStage8Script(int tick)
{
    if (tick % kStepPeriodTicks != 0) return;
    int v = gStageCounters[3];
    if (v < kFirstStep || v > kLastStep) return;
    gStageCounters[3]++;
    RunStage8Step(v);
}
