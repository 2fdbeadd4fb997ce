// What the ordinary enemy behaviours share: moving along the heading, the aimed burst, the wisp fighters'
// missile-aim counter and volley, neighbour avoidance, follow mode and the moves of record 0's group in
// event scenes and stage scripts.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"

#include <cmath>

// Gives the signed angle that separates the heading from the direction of the home point, as seen
// from the unit's world position.
double DifferenceTowardHome(const UnitRecord& u)
{
    return AngleDifference(u.heading, AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY));
}

// Moves one step of `speed` along `heading`, with no clamp on speed and no check against
// obstacles.
void MoveAlongHeading(UnitRecord& u)
{
    u.worldX += u.speed * std::cos(u.heading);
    u.worldY += u.speed * std::sin(u.heading);
}

// Returns null when `pilotIndex` is not a valid pilot index, so callers must check the result
// before use.
PilotRecord* PilotOf(const UnitRecord& u)
{
    return IsPilotIndex(u.pilotIndex) ? &gPilots[u.pilotIndex] : nullptr;
}

// Both pointers are null for an invalid unit index; only the pilot is null when the unit has no
// valid pilot.
RivalRecords RivalRecordsOf(int unit)
{
    UnitRecord* u = UnitAt(unit);
    return {u, u ? PilotOf(*u) : nullptr};
}

// Gives the direction from the unit toward the player, the opposite of the next function, so the
// two results differ by pi.
double AngleToPlayerFrom(const UnitRecord& u)
{
    return AngleToPoint(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
}

double AngleFromPlayerTo(const UnitRecord& u)
{
    return AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY);
}

// `typeValue` serves as both the shot count and the rest timer: values of 10 or more lose 10 per
// tick without firing.
void FireAimedBurstTick(int unit)
{
    UnitRecord& u = gUnits[unit];
    if (u.typeValue >= 10) {
        u.typeValue -= 10;
        return;
    }
    const double lead = LeadAngleForBullet(u.worldX, u.worldY);
    // Fires only while the heading is within 0.25 rad of the lead angle; a miss leaves the count
    // as it is.
    if (std::fabs(AngleDifference(u.heading, lead)) > 0.25) return;
    FireEnemyBullet(2, 0, u.worldX, u.worldY, lead, 1);
    // After the fifth shot the value 60 gives six silent ticks (60, 50, 40, 30, 20, 10) before the
    // count starts again from 0.
    if (++u.typeValue == 5) u.typeValue = 60;
}

void RunWispMissileAim(int unit, double d)
{
    UnitRecord& u = gUnits[unit];
    // `wreckCarryKind` counts consecutive ticks that are aimed within 0.5 rad, with fire enabled
    // and fewer than two missiles out; any other tick resets it.
    if (std::fabs(d) < 0.5 && gEnemyFireEnabled && u.missilesInFlight < 2) ++u.wreckCarryKind;
    else u.wreckCarryKind = 0;
    // The range check runs only at counts 1 and 21, and a player farther than 1500 units restarts
    // the wait.
    if (u.wreckCarryKind % 20 == 1 &&
        TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY)) > 1500)
        u.wreckCarryKind = 0;
    // The volley launches on the 40th qualifying tick.
    if (u.wreckCarryKind < 40) return;

    LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading, 0);
    // Extras only go with a first missile: one already in flight makes the count 2.
    if (u.missilesInFlight == 1) {
        // Extra missiles use shape 2 while the unit is on screen, and shape 1 otherwise.
        const int shape = u.onScreen == 1 ? 2 : 1;
        if (gDifficultyCode == DifficultyNormal) {
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading + 1.0, shape);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading - 1.0, shape);
        } else if (gDifficultyCode == DifficultyHard) {
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading + 1.7, shape);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading - 1.7, shape);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading + 1.0, shape);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading - 1.0, shape);
        }
    }
    u.wreckCarryKind = 0;
}

int PickAvoidSide(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return 0;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& r = gUnits[i];
        const double dx = r.worldX - u->worldX;
        const double dy = r.worldY - u->worldY;
        // The 10000 bound is tested before squaring; 22500 is 150 squared, so only records within
        // 150 units count.
        if (std::fabs(dx) > 10000.0 || std::fabs(dy) > 10000.0 || dx * dx + dy * dy >= 22500.0) continue;
        // The first record in index order within range decides the side, and this unit itself
        // counts, with angle 0.
        const double a = i == unit ? 0.0 : AngleToPoint(r.worldX, r.worldY, u->worldX, u->worldY);
        return std::sin(u->heading - a) > 0.0 ? -1 : 1;
    }
    return 0;
}

void FollowLeaderUnit(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    const UnitRecord* leader = UnitAt(u->followUnit);
    if (!leader) {
        u->followUnit = -1; // a stray index follows nobody
        return;
    }
    if (leader->alive != 0 && leader->hitPoints > 0 && leader->parentUnit == -1) {
        // Speed eases toward 4 on screen and 7 off screen, rising 0.05 or falling 0.1 per tick.
        const double cap = u->onScreen ? 4.0 : 7.0;
        if (u->speed < cap) u->speed += 0.05;
        else u->speed -= 0.1;
        double d = AngleDifference(u->heading, AngleToPoint(leader->worldX, leader->worldY, u->worldX, u->worldY));
        // The turn is capped at 0.1 rad per tick.
        if (d > 0.1) d = 0.1;
        if (d < -0.1) d = -0.1;
        u->heading += d;
        MoveAlongHeading(*u);
    } else if (leader->parentUnit != unit) {
        u->followUnit = -1;
    }
}

// ---- record 0's group ------------------------------------------------------------------------------------

namespace {

bool IsRecord0Member(int i)
{
    // Record 0 counts even when it is not alive; other records count only when alive and parented
    // to record 0.
    return i == 0 || (gUnits[i].alive != 0 && gUnits[i].parentUnit == 0);
}

} // namespace

void RevealRecord0Group()
{
    for (int i = 0; i < kUnitCount; ++i) {
        if (!IsRecord0Member(i)) continue;
        gUnits[i].onScreen = 1;
        gUnits[i].missilesInFlight = 100; // keeps their missile rules from launching
    }
}

void MoveRecord0GroupInEvent()
{
    UnitRecord& head = gUnits[0];
    ++head.auxTimer;
    const bool odd = (head.auxTimer & 1) != 0;
    // Timers of the head and its members advance only on every other event tick.
    if (odd) ++head.stateTimer;
    const double lineX = std::cos(head.steerTargetX);
    const double lineY = std::sin(head.steerTargetX);
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& m = gUnits[i];
        if (m.alive == 0 || m.parentUnit != 0) continue;
        if (odd) ++m.stateTimer;
        m.onScreen = 1;
        // Each tick closes 10% of the gap toward the slot angle; for example, a gap of 1.0 rad
        // closes by 0.1.
        m.steerTargetX += (m.homeY * m.turnRate + head.steerTargetX + kGamePi - m.steerTargetX) * 0.1;
        if (m.variant == 40) {
            m.worldX = 0.0;
            m.worldY = 0.0;
            continue;
        }
        // With a `typeDouble` of 12.7, `back` is 60 units behind the head along the head's line.
        const double back = TruncToInt(m.typeDouble) + 48;
        m.worldX = head.worldX - back * lineX + m.typeValue * std::cos(m.steerTargetX);
        m.worldY = head.worldY - back * lineY + m.typeValue * std::sin(m.steerTargetX);
    }
}

void FlagUnitGroup(int group)
{
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.alive == 0 || u.behaviourType == UnitTypeBrondHeld) continue;
        // This only sets the flag and never clears it; held Brond pieces are skipped.
        if (i == group || u.parentUnit == group) u.groupFlag = 1;
    }
}

void ParkRecord0Group()
{
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        // Record 0 is always reset, while other records are reset only when alive and parented to
        // record 0.
        if (i != 0 && (u.alive == 0 || u.parentUnit != 0)) continue;
        u.stateTimer = 0;
        u.auxTimer = 0;
        u.worldX = 0.0;
        u.worldY = 0.0;
        u.heading = 0.0;
        u.turnRate = 0.0;
        u.speed = 0.0;
        u.steerTargetX = 0.0;
        u.onScreen = 0;
    }
}
