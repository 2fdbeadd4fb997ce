// Stage 7, the meteor stage: the meteor drifts across the sky and the stage clears when its core falls. Every 24
// ticks a tank and a hull come in line with the core; the rival and its blade wait until the meteor's pieces
// have broken twice, then enter after the route dialogue. The rival's death drops the sword, and once the player
// has reached the gauge's high mode event 71 follows; its end and the next break start the stage 7 clock.
//   gStageCounters[0] the meteor phase: 1 after the first break, 2 after the second, then +1 a tick to 10 (the
//                     rival shown), 20 once the rival has been seen.
//   gStageCounters[1] 1 once the rival has died, 2 once event 71 was asked for.
//   gStageCounters[2] stage targets destroyed.
//   gStageCounters[3] 1 after event 71, 2 once the clock runs.
//   gStageCounters[4] the core's record (255: no core).
//   record 0's animState: checks without any sword since the rival died.
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <cmath>

int32_t gStage7Clock;
int32_t& gSwordEventFrames = gStage7Clock;

namespace {

constexpr int kBladeRecord = 0;
constexpr int kRivalRecord = 1;
constexpr int kEvent71Marker = 77;
constexpr int kClockEnd = 9999;
constexpr int kPhaseRivalShown = 10;
constexpr int kPhaseRivalSeen = 20;
constexpr int kSwordChecksBeforeDrop = 64;
constexpr int kReserveX = -99999;

// The core, or null when the meteor could not be placed.
UnitRecord* MeteorCore() { return UnitAt(gStageCounters[4]); }

void SetHeatField(int timer, int frame)
{
    EffectSlot& slot = gEffectSlots[kEffectSlotBigSpecial];
    slot.effectType = EffectTypeHeatField;
    slot.timer = timer;
    slot.frame = frame;
}

// A record made at the map's edge comes in line with the core: even records share its x, odd ones its y.
void AlignWithCore(UnitRecord& u, int record, const UnitRecord* core)
{
    if (!core) return;
    if (record % 2 == 0) u.worldX = core->worldX;
    else u.worldY = core->worldY;
}

int SpawnMissileTank(double x, double y)
{
    const int r = SpawnUnitType6(x, y, 0.0, 0, -1, 0);
    if (r < 0) return r;
    UnitRecord& u = gUnits[r];
    u.drawKind = UnitDrawKindMissileTank;
    u.behaviourType = UnitTypeMissileTank;
    u.variant = 7;
    return r;
}

int SpawnEdgeHull(double x, double y)
{
    const int h = SpawnShipType70(2, x, y, 0.0, 0, -1);
    if (h >= 0) gUnits[h].variant = 7;
    return h;
}

bool SleepsUntilWoken(const UnitRecord& u)
{
    switch (u.behaviourType) {
    case UnitTypeFallingSword:
    case UnitTypeWand:
    case UnitTypeBrond:
    case UnitTypeChain:
    case UnitTypeBayonetGuard:
    case UnitTypeScroll:
    case UnitTypeBayonetBearer: return true;
    default: break;
    }
    return u.drawKind >= UnitDrawKindBrondBody && u.drawKind <= UnitDrawKindBrondArm;
}

// A shard's angle from one decimal digit of a coordinate sum: the remainder keeps the sum's sign, so the digit
// of a negative sum counts down from -5.
double ShardAngle(double sum, double digitScale, double base)
{
    return (TruncToInt(sum * digitScale) % 10 - 5) * 0.05 + base;
}

void SpawnShard(double x, double y, double angle)
{
    SpawnUnitType51(x, y, angle); // not targetable, at rest, moving 8 px a frame along the angle
}

void WatchForTheSword()
{
    UnitRecord& blade = gUnits[kBladeRecord];
    if (IsSwordPresent()) {
        blade.animState = 0;
        return;
    }
    blade.animState = uint8_t(blade.animState + 1);
    if (blade.animState > kSwordChecksBeforeDrop) {
        ResetUnit(kBladeRecord);
        SpawnUnitType42(TruncToInt(gPlayer.worldX), TruncToInt(gPlayer.worldY - 2000));
    }
}

} // namespace

void PlaceStage7Units()
{
    SpawnRivalType78(640, 40); // record 1 at (32000, 2000), its blade in record 0
    UnitRecord& rival = gUnits[kRivalRecord];
    rival.behaviourType = UnitTypeRivalB;
    rival.scoreValue = 1000000;
    rival.hitPoints = 200;
    for (int k = 0; k < 4; ++k) SpawnUnitType38(0, 0, 0.0);
    // The spawner answers -1 when a piece or the core found no record; kept as 255, no record.
    gStageCounters[4] = uint8_t(SpawnUnitType40Or41());
    SpawnUnitType42(0, 0);
    SpawnEdgeHull(18000, 0);
    SpawnEdgeHull(0, 18000);
    SpawnMissileTank(0, 0);
    SpawnMissileTank(0, 18000);
    const int d = StageDifficulty();
    SpawnUnitType31(kReserveX, kReserveX, 0.0, 0, -1);
    if (d > 1) SpawnUnitType31(kReserveX, kReserveX, 0.0, 0, -1);
    for (int k = 0; k < 16; ++k) SpawnShard(kReserveX, kReserveX, 0.0);
    for (int k = 0; k < 3; ++k) SpawnUnitType15Or16(0, kReserveX, kReserveX, 0.0, 0);
    for (int k = 0; k < 2; ++k) SpawnUnitChainType27(0, 0, 5);
    if (d > 0)
        for (int k = 0; k < 8; ++k) SpawnUnitType39(kReserveX, kReserveX, 0.0);

    for (UnitRecord& u : gUnits)
        if (SleepsUntilWoken(u)) u.alive = 0;
    gStage7Clock = 0;
    gUnits[kBladeRecord].alive = 0;
    gUnits[kRivalRecord].alive = 0;
}

void RunStage7Script(int tick)
{
    if (gStage7Clock >= 1 && gStage7Clock < kClockEnd) ++gStage7Clock;

    if (tick == 1) {
        for (UnitRecord& u : gUnits)
            if (u.behaviourType == UnitTypeMeteorPiece) u.hitPoints = 10500;
        SetHeatField(1, 0);
    }

    if (tick % 24 == 0) {
        const UnitRecord* core = MeteorCore();
        const int r = SpawnMissileTank(0, 0);
        if (r >= 0) AlignWithCore(gUnits[r], r, core);
        const int h = SpawnEdgeHull(70000, 70000);
        if (h >= 0) AlignWithCore(gUnits[h], h, core);
    }

    uint8_t* c = gStageCounters;
    if (c[1] == 1 && c[6] != 0) {
        c[1] = 2;
        TriggerEventScene(EventStage7);
    }

    if (c[0] >= 2 && c[0] < kPhaseRivalShown) {
        if (++c[0] == kPhaseRivalShown) {
            PostStage7RouteDialogue();
            gUnits[kBladeRecord].alive = 1;
            gUnits[kRivalRecord].alive = 1;
        }
    }

    if (c[0] < kPhaseRivalSeen) {
        if (gUnits[kRivalRecord].onScreen != 0) {
            if (!EndOrDefeatRuns()) PostMessageByCharacter(3100, 3100, 3100, 290);
            c[0] = kPhaseRivalSeen;
        }
        return;
    }

    if (tick % 4 == 0 && gUnits[kRivalRecord].alive == 0) WatchForTheSword();
}

void OnStage7TargetDestroyed(int unit, int isTarget)
{
    uint8_t* c = gStageCounters;
    if (unit == kRivalRecord) {
        ResetUnit(kBladeRecord);
        const UnitRecord& rival = gUnits[kRivalRecord];
        SpawnUnitType42(TruncToInt(rival.worldX), TruncToInt(rival.worldY)); // the sword falls where it died
        if (c[1] == 0) {
            ResetAllMessageSlots();
            if (!EndOrDefeatRuns()) PostMessageByVariant(3150, 3160);
            c[1] += 1;
        }
    }
    if (MeteorCore() && unit == c[4] && gEnemyFireEnabled == 1) {
        gStageGoalType = 0;
        gStageTargetsLeft = 0;
        CheckStageGoal(0, -1);
    }
    if (isTarget) c[2] += 1;
}

void SpawnScrollFan(double x, double y)
{
    if (StageDifficulty() == 0) return;
    const double a = AngleToPoint(x, y, gPlayer.worldX, gPlayer.worldY);
    for (int i = 0; i < 7; ++i) SpawnUnitType39(x, y, a + (i - 3) * 0.2);
}

void SpawnMeteorBurst(int withCore, double x, double y)
{
    if (withCore) {
        const int pod = SpawnUnitType51(x, y, AngleToPoint(x, y, gPlayer.worldX, gPlayer.worldY));
        if (pod >= 0) gUnits[pod].variant = 1;
    }
    const double sy = gPlayer.worldY + y;
    const double sx = gPlayer.worldX + x;
    SpawnShard(x, y, ShardAngle(sy, 10, 0.0));
    SpawnShard(x, y, ShardAngle(sy, 100, kGamePi));
    SpawnShard(x, y, ShardAngle(sx, 10, 2.0));
    SpawnShard(x, y, ShardAngle(sx, 100, kGamePi + 2));
}

void AdvanceStage7MeteorPhase(int unit)
{
    uint8_t* c = gStageCounters;
    if (c[0] == 0) {
        c[0] = 1;
        SetStageGoalTypeByStage();
        if (GetSelectedMeleeChoice() == 1) {
            ResetAllMessageSlots();
            if (!EndOrDefeatRuns()) PostMessageByCharacter(3720, 3750, 3780, 290);
        }
        return;
    }
    if (c[0] == 1) {
        c[0] = 2;
        SetStageGoalTypeByStage();
        for (UnitRecord& u : gUnits)
            if (u.behaviourType == UnitTypeMeteorPiece && u.hitPoints > 10000) u.hitPoints = u.maxHitPoints;
    } else if (const UnitRecord* u = UnitAt(unit)) {
        SpawnMeteorBurst(1, u->worldX, u->worldY);
    }
    if (c[3] == 1) {
        c[3] = 2;
        ResetAllMessageSlots();
        if (!EndOrDefeatRuns()) PostMessageByCharacter(3700, 3701, 3702, 290);
        gStage7Clock = 1;
    }
}

void FinishStage7Event()
{
    UnitRecord& marker = gUnits[kEvent71Marker];
    marker.alive = 0;
    marker.hitPoints = 0;
    SetHeatField(1, 1);
    if (!EndOrDefeatRuns()) PostMessageByCharacter(3600, 3600, 3600, 290);
    gStageCounters[3] = 1;
}
