// The wisp fighters and their formations: the fighter that circles a goal near the player (type 0), the
// formation member that chases its leader's predicted position (type 4), the ring formation with its
// side-step dodge (types 11 and 12) and the dashing wisp (type 13).
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps 1 and 2 of the fighter: the 112-frame cycle with the goal on the player circle at frame 10, and the
// turn-rate steering toward it. Returns the goal difference d.
double StepFighterCycleAndTurn(int unit)
{
    UnitRecord& u = gUnits[unit];
    if (++u.stateTimer == 112) u.stateTimer = 0;
    if (u.stateTimer == 10) SetHomeOnPlayerCircle(unit);
    const double d = DifferenceTowardHome(u);
    if (std::fabs(d) <= 0.1) u.turnRate *= 0.7;
    if (u.onScreen) StepTurnRate(unit, d, 0.001, 0.016);
    else StepTurnRate(unit, d, 0.002, 0.025);
    return d;
}

// Restarts a fire-rhythm counter at minus the rest frames of the difficulty once it passes its limit.
void TickFireRhythm(UnitRecord& u, int limit)
{
    if (++u.auxTimer > limit) u.auxTimer = -gFireRestFrames;
}

// The side of the next dodge; a unit that lost its pilot record always dodges to side 1.
int8_t FlipDodgeSide(PilotRecord* pilot)
{
    if (!pilot) return 1;
    pilot->dodgeSide = int8_t(-pilot->dodgeSide);
    return pilot->dodgeSide;
}

int8_t DodgeSide(const PilotRecord* pilot)
{
    return pilot ? pilot->dodgeSide : int8_t(1);
}

// The side-step dodge of types 11 and 12: false when no dodge runs.
bool RunSideStepDodge(int unit)
{
    UnitRecord& u = gUnits[unit];
    if (u.aiCounter == 0) return false;
    PilotRecord* pilot = PilotOf(u);
    if (++u.aiCounter == 67) {
        u.aiCounter = 0;
        u.drawKind = UnitDrawKindWisp;
    }
    const int c = u.aiCounter;
    const int s = gStageCounters[5];
    if (c == s + 9) {
        u.heading += FlipDodgeSide(pilot) * 0.31415927;
    } else if (c > s + 9 && c < s + 23) {
        u.drawKind = UnitDrawKindGlowingWisp;
        u.heading += DodgeSide(pilot) * 0.0942478;
    }
    if (c == 40) u.drawKind = UnitDrawKindWisp;
    MoveAlongHeading(u);
    return true;
}

// The dash dodge of type 13: false when no dodge runs.
bool RunDashPastDodge(int unit)
{
    UnitRecord& u = gUnits[unit];
    if (u.aiCounter == 0) return false;
    PilotRecord* pilot = PilotOf(u);
    if (++u.aiCounter == 77) {
        u.aiCounter = 0;
        u.drawKind = UnitDrawKindWisp;
    }
    const int c = u.aiCounter;
    const int s = gStageCounters[5];
    if (c == s + 9) {
        const int8_t side = FlipDodgeSide(pilot);
        if (u.speed < 4.5) {
            u.heading = AngleToPoint(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
            u.speed = 5.05;
        }
        u.heading += side * 1.3823008;
    } else if (c > s + 9 && c <= s + 19) {
        u.drawKind = UnitDrawKindGlowingWisp;
        u.speed += 0.2;
    } else if (c > s + 29 && c < s + 47) {
        u.drawKind = UnitDrawKindGlowingWisp;
        u.speed -= 0.1;
    }
    if (c == 60) u.drawKind = UnitDrawKindWisp;
    MoveAlongHeading(u);
    return true;
}

} // namespace

void UpdateUnitType0(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    const double d = StepFighterCycleAndTurn(unit);
    u.speed = std::fabs(d) > 2.0 ? 5.55 : 5.05;
    u.heading += u.turnRate;
    MoveAlongHeading(u);
    RunWispMissileAim(unit, d);
    if (!u.onScreen) return;
    TickFireRhythm(u, 143);
    if (u.auxTimer % 24 == 0) FireAimedBurstTick(unit);
}

void UpdateUnitType4(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    if (++u.stateTimer == 120) u.stateTimer = 0;
    const int leaderIndex = u.parentUnit;
    // A member without a leader (parent -1 or outside the table) takes over as if its leader had died.
    const UnitRecord* leader = UnitAt(leaderIndex);
    const int phase = u.stateTimer % 6;
    if ((phase == 0 || phase == 1) && (!leader || leader->hitPoints <= 0)) {
        TakeOverFormation(unit, leaderIndex);
        return;
    }
    if (phase == 0) {
        u.homeX = leader->worldX;
        u.homeY = leader->worldY;
    } else if (phase == 1) {
        const int d1 = TruncToInt(PointDistance(u.homeX, u.homeY, u.worldX, u.worldY));
        const int d2 = TruncToInt(PointDistance(leader->worldX, leader->worldY, u.worldX, u.worldY));
        // Frames until the member meets the leader. A leader pulling away as fast as the member closes gives
        // a divisor of 0 or below: no extrapolation then, and a huge quotient is held before conversion.
        const double divisor = u.speed + 0.1 - (d2 - d1);
        int k = 0;
        if (divisor > 0.0) k = TruncToInt(std::min(10000.0, std::max(0.0, d2 / divisor)));
        u.homeX = leader->worldX + (leader->worldX - u.homeX) * k;
        u.homeY = leader->worldY + (leader->worldY - u.homeY) * k;
        u.turnRate = AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
        if (d2 > u.animState * 100 + 170) {
            u.speed = d2 * 0.002 + 5.05;
        } else {
            u.speed = 4.75 - (u.animState - 1);
            u.turnRate += unit % 2 == 0 ? 0.3 : -0.3;
        }
    }
    u.heading += AngleDifference(u.heading, u.turnRate) * 0.1;
    MoveAlongHeading(u);

    if (!u.onScreen) return;
    if (++u.auxTimer > 239) u.auxTimer = 120;
    if (u.auxTimer >= 120 && u.auxTimer % 5 == 0) {
        const double lead = LeadAngleForBullet(u.worldX, u.worldY);
        if (std::fabs(AngleDifference(u.heading, lead)) <= 0.25) {
            FireEnemyBullet(2, 0, u.worldX, u.worldY, lead, 1);
            u.auxTimer = 0;
        }
    } else if (u.auxTimer < 80 && u.auxTimer % 16 == 0) {
        const double lead = LeadAngleForBullet(u.worldX, u.worldY);
        const double angle = std::fabs(AngleDifference(u.heading, lead)) <= 0.25 ? lead : u.heading;
        FireEnemyBullet(2, 0, u.worldX, u.worldY, angle, 1);
    }
}

void TakeOverFormation(int member, int oldLeader)
{
    UnitRecord* m = UnitAt(member);
    if (!m) return;
    const uint8_t type = m->behaviourType;
    int n = 1;
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& r = gUnits[i];
        if (r.alive == 0 || r.behaviourType != type || r.parentUnit != oldLeader) continue;
        r.parentUnit = int8_t(member);
        r.stateTimer = 3;
        if (i != member) r.animState = uint8_t(++n / 2);
    }
    m->animState = 0;
    m->behaviourType = type == UnitTypeRingMember ? UnitTypeRingLeader : UnitTypeWisp;
}

void UpdateUnitType11(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // Without a pilot record the leader is awake.
    if (PilotRecord* pilot = PilotOf(u); pilot && pilot->pilotKind != 0) {
        if (PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY) < 3000000.0)
            pilot->pilotKind = 0;
        return;
    }
    if (RunSideStepDodge(unit)) return;
    UpdateUnitType0(unit);
}

void UpdateUnitType12(int unit)
{
    if (!IsUnitIndex(unit)) return;
    if (RunSideStepDodge(unit)) return;
    UpdateUnitType4(unit);
}

void UpdateUnitType13(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    if (PilotRecord* pilot = PilotOf(u); pilot && pilot->pilotKind != 0) {
        if (++u.stateTimer > 2) {
            u.stateTimer = 0;
            if (PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY) < 1400.0) pilot->pilotKind = 0;
        }
        return;
    }
    if (RunDashPastDodge(unit)) return;

    const double d = StepFighterCycleAndTurn(unit);
    if (u.onScreen) {
        const double d2 = PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
        if (d2 < 14400.0) {
            ++u.aiCounter; // dashes past a player this close, missile or not
            return;
        }
        if (d2 < 90000.0) u.speed = std::max(2.0, u.speed - 0.05);
        else u.speed = std::min(5.05, u.speed + 0.25);
    }
    if (u.speed < 4.5) {
        u.drawKind = UnitDrawKindGlowingWisp;
        u.wreckCarryKind = 0;
    } else {
        u.drawKind = UnitDrawKindWisp;
    }
    u.heading += u.turnRate;
    MoveAlongHeading(u);
    RunWispMissileAim(unit, d);

    if (!u.onScreen) return;
    TickFireRhythm(u, 143);
    if (u.drawKind == UnitDrawKindGlowingWisp) {
        if (u.auxTimer % 16 == 0) FireLeadAimedBullet(0, u.worldX, u.worldY);
    } else if (u.auxTimer % 24 == 0) {
        FireAimedBurstTick(unit);
    }
}
