// The stage 3 rival (type 82): a pilot who flies the stage's waypoint routes in looping spirals, dashes away
// from a player who closes in, rushes when charged, and warps to another route when cornered in the dark
// or when its route runs out. It flies unit record 0 with pilot record 0.
#include "units/units_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "story/story.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRivalUnit = 0;
constexpr int kRivalPilot = 0;
constexpr int8_t kLoopResting = -120;

// flaresOut is the rival's signed loop counter: it never releases flares of its own.
int8_t LoopCounter(const UnitRecord& u) { return int8_t(u.flaresOut); }
void SetLoopCounter(UnitRecord& u, int value) { u.flaresOut = uint8_t(int8_t(value)); }

double AngleToGoal(const UnitRecord& u) { return AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY); }

// The warp's flash at the old position: a warp-out glow, a dark burst and a flash, in the next ring slots.
void SpawnWarpEffect(uint8_t type, double x, double y, int timer, int alpha, double scale)
{
    const int index = NextEffectRingSlot();
    ClearEffectSlot(index);
    EffectSlot& slot = gEffectSlots[index];
    slot.effectType = type;
    slot.worldX = x;
    slot.worldY = y;
    slot.timer = timer;
    slot.alphaParam = int16_t(alpha);
    slot.scale = scale;
    AdvanceEffectSlotRing();
}

} // namespace

void SetUpStage3Rival()
{
    ResetUnit(kRivalUnit);
    UnitRecord& u = gUnits[kRivalUnit];
    u.worldX = 6000.0;
    u.worldY = 4000.0;
    u.heading = kGamePi;
    u.alive = 1;
    u.kindFlag = 0;
    u.targetClass = 1;
    u.drawKind = UnitDrawKindStage3Rival;
    u.behaviourType = UnitTypeStage3Rival;
    u.hitPoints = 500;
    u.variant = 0;
    u.speed = 0.0;
    u.typeParam = 12;
    u.sizeClass = 65;
    u.slotClass = 40;
    ++gStageTargetsLeft;

    ResetPilotRecord(kRivalPilot);
    PilotRecord& p = gPilots[kRivalPilot];
    p.rivalId = 1;
    p.swingTimer = 0;
    p.ownerUnit = kRivalUnit;
    p.countdown = 0;
    p.bindHitPoints = 500;
    u.pilotIndex = kRivalPilot;
    p.hitPoints = 200;
    p.maxHitPoints = 200;
    SetLoopCounter(u, kLoopResting);
}

void WarpStage3Rival(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    u.stateTimer = 0;
    u.auxTimer = 0;

    // The farthest route start becomes the route, and the rival appears on the start of middle distance.
    double d[3];
    for (int r = 0; r < 3; ++r)
        d[r] = PointDistance(gUnitRoutes[r][0][0], gUnitRoutes[r][0][1], u.worldX, u.worldY);
    int farthest = 0, nearest = 0;
    for (int r = 1; r < 3; ++r) {
        if (d[r] > d[farthest]) farthest = r;
        if (d[r] < d[nearest]) nearest = r;
    }
    int middle = 0;
    for (int r = 0; r < 3; ++r)
        if (r != farthest && r != nearest) middle = r;

    const double oldX = u.worldX;
    const double oldY = u.worldY;
    u.routeIndex = int8_t(farthest);
    u.waypointIndex = 0;
    u.worldX = gUnitRoutes[middle][0][0];
    u.worldY = gUnitRoutes[middle][0][1];
    u.typeValue = 0;
    u.speed = 1.0;
    if (u.onScreen) {
        KitPlaySound(gSeWarp, SoundPlayTypeBackground, 1);
        SpawnWarpEffect(EffectTypeWarpOutGlow, oldX, oldY, 0, 15, 1.0);
        SpawnWarpEffect(EffectTypeDarkBurst, oldX, oldY, 30, -1, 2.0);
        SpawnWarpEffect(EffectTypeFlash, oldX, oldY, 0, 31, 1.0);
    }
    FollowUnitRoute(unit);

    const bool panelsIdle = gMessageSlots[0].framesLeft == 0 && gMessageSlots[1].framesLeft == 0;
    if (gStageCounters[2] == 0 && panelsIdle) {
        ResetAllMessageSlots();
        if (gEndSequenceCounter == 0 && gDefeatTimer == 0) PostMessageByVariant(609, 610);
        ++gStageCounters[2];
    }
}

void UpdateStage3Rival(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !IsPilotIndex(up->pilotIndex)) return;
    UnitRecord& u = *up;
    const int pilot = u.pilotIndex;
    PilotRecord& p = gPilots[pilot];
    const double toPlayer = PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);

    // 1. Cornered in growing darkness.
    if (gDarknessLevel > 24 && gInDarkness != 0 && toPlayer < 800.0) {
        WarpStage3Rival(unit);
        return;
    }

    // 2. The one barrier refill of the stage, and the route.
    ++u.stateTimer;
    if (u.stateTimer % 4 == 0) {
        if (p.hitPoints < 100 && gStageCounters[4] == 0) {
            gStageCounters[4] = 1;
            if (p.hitPoints > 0) p.hitPoints = p.maxHitPoints;
        }
        FollowUnitRoute(unit);
        if (u.routeIndex < 0) WarpStage3Rival(unit);
    }

    // 3. Frames on screen time the rush turn.
    u.auxTimer = u.onScreen ? u.auxTimer + 1 : std::max(0, u.auxTimer - 2);

    // 4. One frame before the rush it turns toward its goal, or away when that points at the player.
    if (p.chargeTimer == 59 && (u.stateTimer % 3 == 1 || u.auxTimer > 240)) {
        u.heading = AngleToGoal(u);
        u.auxTimer = std::max(0, u.auxTimer - 120);
        const double toPlayerAngle = AngleToPoint(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
        if (std::fabs(AngleDifference(u.heading, toPlayerAngle)) < 0.3) u.heading += kGamePi;
    }

    // 5. The pilot step; a recoil takes the frame.
    StepRivalPilot(unit, pilot, 18, 120, 0);
    if (u.variant == 4) {
        RunRivalRecoil(unit, pilot, 1);
        return;
    }

    // 6. A player closing in starts a loop, and closer still a charge or a dash away.
    if (u.stateTimer % 4 == 0 && toPlayer < 400.0) {
        if (LoopCounter(u) == kLoopResting) {
            u.turnRate = 0.0;
            SetLoopCounter(u, -119);
        }
        if (toPlayer < 100.0) {
            StartPilotCharge(pilot);
            if (p.chargeTimer < -20 && p.recoilTimer == 0) {
                SetLoopCounter(u, kLoopResting);
                StartRivalDash(unit, pilot, AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY));
            }
        }
    }

    // 7. Turning: at rest toward the goal, looping in a spiral that changes hand halfway.
    if (LoopCounter(u) == kLoopResting) {
        u.turnRate = std::clamp(AngleDifference(u.heading, AngleToGoal(u)), -0.1, 0.1);
    } else {
        const int counter = LoopCounter(u) + 1;
        SetLoopCounter(u, counter);
        if (counter >= -100 && counter <= 40) {
            u.turnRate *= 0.5;
        } else {
            PushWingTrailPair(u.worldX, u.worldY, u.heading, u.heading);
            u.turnRate += p.dodgeSide * 0.0015;
        }
        if (counter == 0) p.dodgeSide = int8_t(-p.dodgeSide);
        if (counter > 120) SetLoopCounter(u, kLoopResting);
    }

    // 8. The rush barely turns.
    if (p.chargeTimer > 60) u.turnRate *= 0.1;

    // 9. Cruising speed: 2 until the rival has once been seen, 4 after.
    if (p.poseCode == -120 && p.chargeTimer < 1) {
        u.speed = std::min(u.speed + 0.1, u.typeValue == 1 ? 4.0 : 2.0);
        if (u.onScreen) u.typeValue = 1;
    }

    // 10.
    MoveRival(unit, 1, u.speed < 4.0 ? 1 : 0);
}
