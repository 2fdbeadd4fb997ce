// Three small units that serve the rivals: the companion (type 93) that rides on a rival's floating shield
// and binds both shields when the player's shield touches it; the orbiting blades (types 23 and 24) that
// circle a rival along its swing angle, catch the player's missiles and leave a swing trail; and the falling
// sword (type 42) that spins, falls and can be grabbed by the player's shield.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBindRangeSquared = 3600; // 60 px between shield 1 and the player's grab point
constexpr int kDroppedBladeTrail = 2;
constexpr int kMissileCaughtFlash = 23;

bool ShieldOneBound() { return gShieldStates[1] == ShieldStateBound; }

bool ShieldOneStriking() { return gShieldStates[1] == ShieldStateStrike || gShieldStates[1] == ShieldStateStrike2; }

// The blade drops back to 0 by 0.01 a frame from either side.
double DecaySpin(double spin)
{
    if (spin > 0.01) return spin - 0.01;
    if (spin < -0.01) return spin + 0.01;
    return 0.0;
}

// A sword dropped loose (no rival to circle): it drifts to a stop and waits to be grabbed.
void DriftLooseBlade(int unit, UnitRecord& u)
{
    ++u.stateTimer;
    u.velocityX *= 0.9;
    u.velocityY *= 0.9;
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
    if (u.targetClass == 2 && u.onScreen) GrabUnitWithShield(unit);
}

// One coordinate's creep of 1 px toward a target coordinate.
double CreepToward(double from, double to)
{
    if (from < to) return from + 1.0;
    if (from > to) return from - 1.0;
    return from;
}

} // namespace

void PlaceShieldRival(int rival, int companion, double x, double y, int type, int drawKind, double speed,
                      int sizeClass, int scoreValue)
{
    UnitRecord* up = UnitAt(rival);
    if (!up) return;
    UnitRecord& u = *up;
    u.worldX = x;
    u.worldY = y;
    u.heading = kGamePi;
    u.alive = 1;
    u.kindFlag = 0;
    u.targetClass = 1;
    u.drawKind = uint8_t(drawKind);
    u.behaviourType = uint8_t(type);
    u.scoresWhenDamaged = 0;
    u.hitPoints = 1000;
    u.variant = 0;
    u.speed = speed;
    u.typeParam = 12;
    u.sizeClass = int8_t(sizeClass);
    u.parentUnit = int8_t(companion);
    u.scoreValue = scoreValue;
    u.slotClass = 41;
    ++gStageTargetsLeft;
}

void PlaceRivalCompanion(int companion, int rival, double x, double y, int drawKind, int hitPoints, int typeParam,
                         int targetClass)
{
    UnitRecord* cp = UnitAt(companion);
    if (!cp) return;
    UnitRecord& c = *cp;
    c.slotClass = 12;
    c.parentUnit = int8_t(rival);
    c.worldX = x;
    c.worldY = y;
    c.alive = 1;
    c.heading = kGamePi;
    c.kindFlag = 5;
    c.targetClass = uint8_t(targetClass);
    c.drawKind = uint8_t(drawKind);
    c.behaviourType = UnitTypeCompanion;
    c.targetable = 0;
    c.hitPoints = int16_t(hitPoints);
    c.variant = 0;
    c.speed = 0.0;
    c.typeParam = typeParam;
    c.sizeClass = 0;
    c.scoresWhenDamaged = 0;
}

void UpdateRivalCompanion(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    ++u.stateTimer;
    u.worldX = gShields[1].worldX;
    u.worldY = gShields[1].worldY;
    u.hitPoints = 10000;

    // A companion without its rival (an index outside the table) counts as one whose rival fell.
    const UnitRecord* rival = UnitAt(u.parentUnit);
    const bool barrierUp = rival && GetUnitPilotHitPoints(u.parentUnit) > 0;
    if (u.onScreen && gEnemyFireEnabled && gShieldRecovery == 0 && barrierUp && !ShieldOneBound() &&
        !ShieldOneStriking() &&
        PointDistanceSquaredClipped(gShields[1].worldX, gShields[1].worldY, gShields[0].worldX, gShields[0].worldY) <
            kBindRangeSquared) {
        BindShields();
        CancelUnitLasers(unit);
    }
    if (u.stateTimer % 2 != 0) return;
    if (barrierUp && !ShieldOneBound()) RetargetPlayerMissilesToPoint(unit, u.worldX, u.worldY);
    if (!rival || rival->hitPoints <= 0) ResetUnit(unit);
}

void UpdateOrbitingBlade(int unit, int trail)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    UnitRecord* parentRecord = UnitAt(u.parentUnit);
    PilotRecord* pp = parentRecord ? PilotOf(*parentRecord) : nullptr;
    if (!pp) {
        // A sword dropped by a unit has no rival: reading the rival's swing would index record -1.
        DriftLooseBlade(unit, u);
        return;
    }
    UnitRecord& parent = *parentRecord;
    PilotRecord& p = *pp;

    // 1.
    if (gStageNumber == 7) {
        if (u.hitFlash == kMissileCaughtFlash && u.typeParam > 0) --u.typeParam;
        if (gStageFrame % 64 == 0 && u.typeParam < 24) ++u.typeParam;
        if (parent.hitPoints <= 0) {
            u.alive = 0;
            p.meleeArmed = 0;
            return;
        }
    }
    // 2.-3.
    ++u.stateTimer;
    if (parent.variant != 8 && parent.variant != 10) {
        const double toPlayer = AngleToPlayerFrom(parent);
        p.swingBaseAngle += ClampAngleStep(p.swingBaseAngle, toPlayer, 0.015);
        if (gStageFrame % 2 == 1 && CatchPlayerMissilesAtPoint(u.worldX, u.worldY)) u.hitFlash = kMissileCaughtFlash;
    }
    if (u.hitFlash != 0) {
        if (u.behaviourType == UnitTypeBlade) u.animState = 100;
        if (u.hitFlash == kMissileCaughtFlash) {
            const int old = u.wreckCarryKind;
            u.wreckCarryKind = -old;
            u.turnRate = old * 0.3;
        }
        if (u.hitFlash > 10) u.turnRate -= u.wreckCarryKind * 0.1;
    }
    // 4.-6.
    u.heading = p.swingBaseAngle + p.auxValue;
    u.turnRate = DecaySpin(u.turnRate);
    if (p.bladeReach > 80) u.animState = 100;
    else if (gStageFrame % 2 == 1 && u.animState > 0) --u.animState;
    const double direction = u.heading + u.turnRate;
    if (!u.chainFlag) {
        const double reach = u.animState * 0.3 + 14.0;
        u.worldX = parent.worldX + std::cos(direction) * reach;
        u.worldY = parent.worldY + std::sin(direction) * reach;
    }
    // 7.
    double length = 1400.0;
    if (u.behaviourType == UnitTypeBladeTwin) {
        StepDroppedBlade(unit);
        if (u.variant != 0) return;
        length = 900.0;
    } else if (gStageNumber == 7 && p.hitPoints < -599) {
        u.typeParam = 0;
    }
    // 8.
    const double w = (u.animState * 0.05 + 1.0) * 0.01;
    const double dx = std::cos(direction);
    const double dy = std::sin(direction);
    PushSwingTrailPoint(trail, u.worldX + dx * w * 2200.0, u.worldY + dy * w * 2200.0, u.worldX + dx * length * w,
                        u.worldY + dy * length * w);
}

void StepDroppedBlade(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    u.animState = 50;
    const UnitRecord* parent = UnitAt(u.parentUnit);
    const int barrier = parent ? GetUnitPilotHitPoints(u.parentUnit) : -1;
    switch (u.variant) {
    case 0:
        if (parent && parent->alive && barrier > 0) return;
        SpawnEffectType8Flash(u.worldX, u.worldY);
        u.variant = 1;
        u.stateTimer = 0;
        return;
    case 1:
        u.chainFlag = 1;
        if (u.stateTimer >= 12) {
            u.variant = 2;
            u.chainFlag = 0;
            u.stateTimer = 0;
        }
        return;
    case 2:
        if (!parent || barrier <= 0 || parent->hitPoints <= 0) return;
        u.variant = 0;
        ResetSwingTrail(kDroppedBladeTrail, parent->worldX, parent->worldY);
        return;
    default: return;
    }
}

void UpdateFallingSword(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    // 1. Up to 360, then round 356..360 for ever.
    if (u.stateTimer >= 360) u.stateTimer -= 4;
    else ++u.stateTimer;
    // 2.
    if (u.stateTimer == 1) u.steerTargetX = gUnits[1].heading;
    // 3.
    if (u.stateTimer > 60) {
        if (u.stateTimer == 64) u.kindFlag = 2;
        SpawnSparkle(u.worldX, u.worldY);
        if (u.stateTimer >= 65) {
            GrabUnitWithShield(unit);
            if (!u.alive) return;
        }
        if (u.stateTimer <= 179) u.velocityY += 0.05;
        else u.velocityY *= 0.99;
    }
    // 4.
    u.animState = 0;
    u.speed *= 0.94;
    u.heading += 0.2;
    u.worldX += std::cos(u.steerTargetX) * u.speed;
    u.worldY += std::sin(u.steerTargetX) * u.speed + u.velocityY;
    // 5.
    if (u.onScreen) return;
    // The stage counter names the record to creep toward; a value past the table leaves the creep out.
    if (const UnitRecord* target = UnitAt(gStageCounters[4])) {
        u.worldX = CreepToward(u.worldX, target->worldX);
        u.worldY = CreepToward(u.worldY, target->worldY);
    }
    if (gStageFrame % 4 == 0) {
        if (u.worldY < 0.0) u.worldY = 0.0;
        if (u.worldX < 0.0) u.worldX = gPlayer.worldX;
    }
}
