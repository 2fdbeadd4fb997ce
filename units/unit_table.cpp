// The unit table: the 124 records, their reset, the reservation of records by slot class, the stage
// preparation and the small routines every behaviour shares.
#include "units/units_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <cmath>

UnitRecord gUnits[kUnitCount];
uint8_t gSpawnByClassOnly;

void ResetUnit(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    if (u->pilotIndex >= 0) ResetPilotRecord(u->pilotIndex);

    // slotClass keeps the record reserved for its class; the others are read back by later code.
    const uint8_t slotClass = u->slotClass;
    const int16_t maxHitPoints = u->maxHitPoints;
    const uint8_t lockOnCount = u->lockOnCount;
    double historyHeading[32];
    for (int k = 0; k < 32; ++k) historyHeading[k] = u->historyHeading[k];

    *u = UnitRecord{};
    FillUnitHistory(unit);
    u->slotClass = slotClass;
    u->maxHitPoints = maxHitPoints;
    u->lockOnCount = lockOnCount;
    for (int k = 0; k < 32; ++k) u->historyHeading[k] = historyHeading[k];
    u->routeIndex = -1;
    u->sizeClass = 3;
    u->pilotIndex = -1;
    u->scoresWhenDamaged = 1;
    u->parentUnit = -1;
    u->followUnit = -1;
    u->shipPartIndex = -1;
    u->targetable = 1;
    u->variant = 255;
}

int FindFreeUnit(int slotClass)
{
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (u.alive != 0) continue;
        if (gSpawnByClassOnly == 1 && u.slotClass != slotClass) continue;
        return i;
    }
    return -1;
}

void PrepareStageUnits(int stage, int loadImages)
{
    gChainAlert = 0;
    // The rival bytes that live outside the records: a stage replayed after another starts from the same.
    gRivalGuardCount = 0;
    for (uint8_t& mark : gRivalGuardMarks) mark = 0;
    gRivalGuardCooldown = 0;
    gRivalStrikeFacing = 0;
    gRivalDuelCounter = 0;
    gRivalShieldVolley = 0;
    gRivalShotTimerA = gRivalShotTimerB = 0;
    gRivalBarrageCounter = gRivalFlareCooldown = gRivalShieldAction = 0;
    // RADIUS's blade takes its look from the last volley's facing: none yet in a new stage.
    gRadiusBladeAngle = 0.0;
    gRivalEquipmentModel = 1; // the stage 4 rival's set-up picks another for the first character
    gPilotSpritePhase = 0;
    gUnitAnimPhase = 0;
    gSpawnByClassOnly = 0;
    if (loadImages) LoadUnitImages();
    ResetCarrySystem();
    // The rivals' swing trails (the player's goes with the carry state) keep their points until pushed again:
    // a stage's first pushes would draw the last stage's, and its replay would not start as its run did.
    for (int trail = 1; trail < kSwingTrailCount; ++trail) ResetSwingTrail(trail, 0.0, 0.0);
    // A pilot's reset keeps its swing's base angle; a new stage starts it at 0, or a replay of the stage would
    // start from whatever rival flew before it in this session.
    for (PilotRecord& p : gPilots) p.swingBaseAngle = 0.0;
    ResetAllPilotRecords();

    gKnockbackNext = 0;
    for (UnitKnockback& k : gKnockbacks) k = UnitKnockback{};

    gDashMarkNext = 0;
    for (DashMark& mark : gDashMarks) mark = DashMark{};

    gSegmentedTailNext = 0;
    // Whole records: a free tail's leftover points would carry the previous stage into this one.
    for (SegmentedTail& tail : gSegmentedTails) {
        tail = SegmentedTail{};
        tail.ownerUnit = -1;
    }

    // The fields ResetUnit keeps would otherwise carry the previous stage into this one; a replay of the
    // stage must start from the same table whatever ran before it.
    for (int i = 0; i < kUnitCount; ++i) {
        ResetUnit(i);
        UnitRecord& u = gUnits[i];
        u.slotClass = 0;
        u.maxHitPoints = 0;
        u.lockOnCount = 0;
        for (double& heading : u.historyHeading) heading = 0.0;
    }

    for (auto& route : gUnitRoutes)
        for (auto& point : route) point[0] = point[1] = -1;

    ClearRadarMarkers();
    ClearShipParts();
    ResetFlaresAndPellets();

    if (stage != 0) {
        SetupStage(stage);
        if (loadImages) LoadStage4RivalImages();
    }
}

void FinishStageUnitSetup()
{
    for (UnitRecord& u : gUnits) {
        if (u.targetClass > 2) u.targetClass = 2;
        u.maxHitPoints = u.hitPoints;
        // Wands and scrolls placed now only reserve their records for later drops.
        if (u.slotClass == 33) u.alive = 0;
    }
}

void MarkLastUnitForBonusDrop()
{
    for (int i = kUnitCount - 1; i >= 0; --i) {
        UnitRecord& u = gUnits[i];
        if (u.alive != 0 && u.coinDropCode == 0 && u.kindFlag != 4) {
            u.coinDropCode = 105;
            return;
        }
    }
}

int CountGroupMembers(int group)
{
    int n = 0;
    for (const UnitRecord& u : gUnits)
        if (u.alive != 0 && u.parentUnit == group) ++n;
    return (n + 1) / 2;
}

void FillUnitHistory(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    for (int k = 0; k < 32; ++k) {
        u->historyX[k] = u->worldX;
        u->historyY[k] = u->worldY;
    }
}

void ShiftUnitHistory(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u || !u->historyEnabled) return;
    for (int k = 31; k > 0; --k) {
        u->historyX[k] = u->historyX[k - 1];
        u->historyY[k] = u->historyY[k - 1];
        u->historyHeading[k] = u->historyHeading[k - 1];
    }
    u->historyX[0] = u->worldX;
    u->historyY[0] = u->worldY;
    u->historyHeading[0] = u->heading;
}

int ClassifyUnitArmour(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || gArmourPierce) return 0;
    if (u->behaviourType == UnitTypeBigGem) return 2;
    return u->armourPercent > 79 ? 1 : 0;
}

void SetHomeOnPlayerCircle(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    u->homeX = gPlayer.worldX + 200.0 * std::cos(double(unit));
    u->homeY = gPlayer.worldY + 200.0 * std::sin(double(unit));
}

void StepTurnRate(int unit, double signal, double step, double limit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    if (signal > 0.1) u->turnRate += step;
    else if (signal < -0.1) u->turnRate -= step;
    if (u->turnRate > limit) u->turnRate = limit;
    if (u->turnRate < -limit) u->turnRate = -limit;
}

int TurnSignTowardPlayer(int unit, double angle)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return 1;
    double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, u->worldX, u->worldY);
    return std::sin(angle - a) > 0.0 ? -1 : 1;
}

void SetType12SizeClass()
{
    for (UnitRecord& u : gUnits)
        if (u.behaviourType == UnitTypeRingMember) u.sizeClass = 1;
}
