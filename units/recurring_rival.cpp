// The recurring rival (types 77, 78 and 79): the pilot who meets the player on several stages. It hunts in a
// banking flight with lead-aimed shots and missiles, circles and slashes close in, strafes with tracers,
// sweeps past throwing scrolls and wands, and on stage 2 hunts down the protectors. It always flies unit
// record 1 with pilot record 0, and its choices come from parities of its position and the stage frame.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

// Per-frame control enters at UpdateRecurringRival. It steps the pilot record, acts on the pilot
// step's result code, and may force the recoil state. On stage 5 it may switch to the pursuit of
// unit 3 or to the exit flight. Otherwise it dispatches on the unit's variant byte to one state
// routine. Each routine counts stateTimer and auxTimer and hands over to the next state by writing
// variant, and ClearStateTimers usually restarts both counts. The hunt keeps its steer point in
// velocityX/velocityY and the unit hunt keeps the hunted unit's index in historyX[0], so these
// fields mean different things in different states.
constexpr int kRivalUnit = 1;
constexpr int kRivalPilot = 0;
constexpr int kStage5RivalUnit = 3;
constexpr double kHalfPi = kGamePi / 2.0;

// The AI states of this rival (the unit's variant byte).
enum RivalState : uint8_t {
    RivalStateHunt = 0,
    // The recoil state is also the first state of the entering form (type 77);
    // RunRivalRecoilAndCounter runs it.
    RivalStateRecoil = 4,
    RivalStateCircleStrafe = 5,
    RivalStateTracerStrafe = 7,
    RivalStateOrbit = 8,
    RivalStateSweep = 9,
    RivalStateUnitHunt = 10,
    RivalStateMissileChase = 16,
};

// The distance is truncated toward zero, so the range thresholds compare whole units.
int DistanceToPlayer(const UnitRecord& u)
{
    return TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY));
}

int SpriteFrame(int set, bool moving)
{
    // A set outside the table falls back to set 0; each set holds three phases. For example, set 2
    // at sprite phase 7 reads entry 2*3+1 = 7.
    const int entry = (set >= 0 && set < kPilotSpriteSets ? set : 0) * 3 + gPilotSpritePhase % 3;
    return moving ? gPilotMovingSprites[entry] : gPilotFacingSprites[entry];
}

// The unit moves `speed` world units along its heading on each call.
void MoveAlongHeadingUnscaled(UnitRecord& u)
{
    u.worldX += std::cos(u.heading) * u.speed;
    u.worldY += std::sin(u.heading) * u.speed;
}

void ClearStateTimers(UnitRecord& u)
{
    // Every state entry clears both counters, so each state's timeline starts counting from 1 on
    // its first frame.
    u.stateTimer = 0;
    u.auxTimer = 0;
}

// The hunted unit's index is stored as a double in historyX[0] and read back truncated. The code
// writes -1 when no target is held.
int HuntedUnit(const UnitRecord& u) { return TruncToInt(u.historyX[0]); }

void SetHuntedUnit(UnitRecord& u, int hunted) { u.historyX[0] = hunted; }

bool IsStage7Or8() { return gStageNumber == 7 || gStageNumber == 8; }

// Turns toward the steer point (velocityX, velocityY) with the banking turn rate; the wrapped difference.
double BankTowardSteerPoint(UnitRecord& u, int unit)
{
    // AngleToPoint takes the target point first and the origin second, here as everywhere in this
    // code. Within 0.1 rad the turn rate decays by 10% per call instead of being stepped.
    const double a = AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY);
    const double diff = AngleDifference(u.heading, a);
    if (std::fabs(diff) < 0.1) u.turnRate *= 0.9;
    else StepTurnRate(unit, diff, 0.0005, 0.035);
    return diff;
}

// One blade strike of the unit hunt on the hunted unit.
void StrikeHuntedUnit(const UnitRecord& u, int hunted, int ringFactor, double ringAngle)
{
    const UnitRecord& target = gUnits[hunted];
    PlayHitSoundAt(DistanceToPlayer(u));
    SpawnRingExplosionWithCell(ringFactor, target.worldX, target.worldY, ringAngle, 6);
    SpawnRingBurst(target.worldX, target.worldY);
    // The strike deals its damage and then destroys the hunted unit outright, whatever hit points
    // remain.
    DamageUnit(hunted, 200, 3, 99, 99.0);
    DestroyUnit(hunted, 0);
}

// ---- the hunting flight (AI state 0) ------------------------------------------------------------------------

// stage5Rules: the stage 5 rival's form of the flight.
void RunRivalHunt(int unit, UnitRecord& u, PilotRecord& p, int stage5Rules)
{
    // Each rival moves with its own sprite set (0 for this one).
    const int set = p.rivalId;
    // stateTimer cycles through 0..119. The edge checks below need stateTimer % 3 == 0 and % 58 ==
    // 0 at once, and within 0..119 only 0 meets both, so an edge turn can start at most once every
    // 120 frames.
    if (++u.stateTimer >= 120) u.stateTimer = 0;

    if (u.stateTimer % 3 == 0) {
        // The steer point leads the player by n frames of velocity. For example, with n = 10 and a
        // velocity of (2, -1), it lies 20 units right of the player and 10 units lower in y.
        const int n = FramesToIntercept(u.worldX, u.worldY, u.speed, gPlayer.worldX, gPlayer.worldY,
                                        gPlayerLeadPoint[0], gPlayerLeadPoint[1]);
        u.velocityX = gPlayer.worldX + n * gPlayerVelocity[0];
        u.velocityY = gPlayer.worldY + n * gPlayerVelocity[1];
        const int d = DistanceToPlayer(u);
        const StageInfo& map = CurrentStageInfo();
        if (stage5Rules) {
            // Wide margins on every side, the map's width standing for its height; a slash turns it back
            // toward the middle.
            const double edge = map.mapWidth - 4000;
            const bool nearEdge = u.worldX > edge || u.worldX < 4000.0 || u.worldY > edge || u.worldY < 4000.0;
            // The stage 5 form turns back with a slash only when farther than 600 from the player
            // and with poseCode at most 0.
            if (d > 600 && p.poseCode <= 0 && u.stateTimer % 58 == 0 && nearEdge) {
                StartRivalSlashAt(unit, AngleToPoint(u.worldX, u.worldY, map.mapWidth / 2, map.mapWidth / 2));
                return;
            }
        } else {
            const bool nearEdge = u.worldX > map.mapWidth - 3000 || u.worldY > map.mapHeight - 3000 ||
                                  u.worldX < 2000.0 || u.worldY < 2000.0;
            // Here the turn back needs a distance over 200 and poseCode at most -100, and it uses
            // a lunge.
            if (d > 200 && p.poseCode <= -100 && u.stateTimer % 58 == 0 && nearEdge) {
                // Back toward the middle of the map (both halves taken from its width).
                u.heading = AngleToPoint(map.mapWidth / 2, map.mapWidth / 2, u.worldX, u.worldY);
                StartRivalLunge(unit, u.pilotIndex);
                return;
            }
        }
        // This does not return, so the rest of this frame still runs the hunt after the variant
        // has changed.
        if (d < 300 && p.pilotKind == 0) EnterRivalCircleStrafe(unit);
        // The stage 5 form only slows down when far from the player.
        if (stage5Rules) {
            // no missile from afar, no unit hunt and no missile chase
            if (d > 1600) u.speed = 3.0;
        } else if (d > 600) {
            // Beyond 600 the order of checks is: stage 2 hunts units, stages 7 and 8 chase with
            // missiles, and other stages fire missiles from range.
            if (gStageNumber == 2) {
                EnterRivalUnitHunt(unit);
                return;
            }
            if (IsStage7Or8()) {
                EnterRivalMissileChase(unit);
                return;
            }
            if (d > 800) {
                // A missile is launched only while none is in flight and the distance lies between
                // 800 and 1600. The launch angle is the steerTargetX written on the previous
                // frame.
                if (u.missilesInFlight == 0 && d < 1600)
                    LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.steerTargetX, 0);
                if (d > 1600) u.speed = 3.0;
            }
        }
    }

    // The angle to the steer point is taken before the bank. It is passed to free flight and
    // tested in the dash check.
    const double a = AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY);
    const double diff = BankTowardSteerPoint(u, unit);
    u.heading += u.turnRate;
    u.steerTargetY = u.heading;
    // steerTargetX lies one radian to one side of the heading: +1 when spriteSide is 0 and -1 when
    // it is 1.
    u.steerTargetX = u.heading + 1.0 - 2.0 * p.spriteSide;

    // The pilotKind 0 hunt flies by the free-flight rules and skips the kind-specific actions
    // below.
    if (p.pilotKind == 0) {
        StepRivalFreeFlight(unit, a, diff, RivalStateSweep);
        MoveRival(unit, set, 0);
        return;
    }

    if (p.poseCode == 1 && u.onScreen && std::fabs(a) > 2.0) {
        // The frame parity picks between a dash with a wand cast and a dash followed by a fan.
        if (gStageFrame % 2 == 0) {
            StartRivalDash(unit, u.pilotIndex, u.heading + 1.0);
            CastRivalWandOrArc(unit, TruncToInt(u.worldX), TruncToInt(u.worldY), TruncToInt(AngleFromPlayerTo(u)));
        } else {
            StartRivalDashThenFan(unit, u.heading + 1.0);
        }
    }
    switch (p.pilotKind) {
    case 2: ++u.auxTimer; break;
    case 3:
        ++u.auxTimer;
        // Kind 3 fires on auxTimer 36, 45, 54 and so on: every ninth count after 28.
        if (u.auxTimer > 28 && u.auxTimer % 9 == 0) FireRivalShot(unit, 2);
        break;
    case 5:
        // Kind 5 acts only once, when auxTimer reaches exactly 24.
        if (++u.auxTimer == 24) {
            const double away = AngleFromPlayerTo(u);
            const int x = TruncToInt(u.worldX);
            const int y = TruncToInt(u.worldY);
            if (u.onScreen && gStageFrame % 3 == 0) {
                SpawnUnitType39Delayed(x, y, TruncToInt(away + 1.2), 0);
                SpawnUnitType39Delayed(x, y, TruncToInt(away - 1.2), 6);
            } else {
                CastRivalWandOrArc(unit, x, y, TruncToInt(away));
            }
        }
        break;
    default: break;
    }
    MoveRival(unit, set, 0);
}

// The rival leaves the stage 5 field toward the top right corner when time runs out.
void RunRivalLeave(int unit, UnitRecord& u, PilotRecord& p)
{
    // The steer point is fixed far toward the top right. Each frame the heading closes a tenth of
    // its gap to that point.
    u.velocityX = 8000.0;
    u.velocityY = -8000.0;
    u.heading += 0.1 * AngleDifference(u.heading, AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY));
    // The charge timer is started only once; a running timer is left alone.
    if (p.chargeTimer == 0) p.chargeTimer = 1;
    u.steerTargetY = u.heading;
    u.steerTargetX = u.heading + 1.0 - 2.0 * p.spriteSide;
    MoveRival(unit, 0, u.speed < 4.0);
}

} // namespace

// ---- the free flight of the hunt (pilotKind 0), shared with the stage 8 rival --------------------------------

void StepRivalFreeFlight(int unit, double a, double diff, uint8_t sweepState)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    // Without a pilot record nothing moves.
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // Three cases follow. A lunge starts when the unit is on screen, poseCode is below -100 and
    // the turn is wider than 2 rad. A nearly straight run under 0.3 rad accelerates and counts
    // toward the sweep. Any other turn brakes and fires.
    if (u.onScreen && p.poseCode < -100 && std::fabs(diff) > 2.0) {
        // The heading is pushed half a radian, with the side chosen by the sign of the angle to
        // the player.
        u.heading += AngleDifference(u.heading, AngleToPlayerFrom(u)) < 0.0 ? 0.5 : -0.5;
        StartRivalLunge(unit, u.pilotIndex);
    } else if (std::fabs(diff) < 0.3) {
        u.speed = std::min(u.speed + 0.01, 6.2);
        p.dashTrailTimer = 30;
        SteerPilot(u.pilotIndex, 0.0);
        if (u.onScreen) {
            if (++u.auxTimer == 80) {
                const int d = DistanceToPlayer(u);
                if (u.missilesInFlight == 0 && d < 1400)
                    LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading, 0);
                else if (IsStage7Or8() && d > 140)
                    SpawnSlashArcEffect(1, u.worldX, u.worldY, u.heading);
            }
            // While the hit flash is at every third value the count advances twice, so the sweep
            // comes sooner.
            if (u.hitFlash % 3 == 1) ++u.auxTimer;
        }
        // After 103 counts of straight flight the rival switches to the state given by the caller.
        if (u.auxTimer > 103) {
            ClearStateTimers(u);
            u.variant = sweepState;
        }
    } else {
        // The braking is undone below 4.0 by the floor that follows, so speed never drops under 4
        // in this branch.
        u.speed -= 0.002;
        // On every 14th frame the rival fires a shot when the turn is within 1.8 rad. Otherwise it
        // launches a missile, while fewer than six are in flight, aimed to alternate sides by the
        // parity of the missile count.
        if (u.stateTimer % 14 == 0) {
            if (std::fabs(diff) < 1.8) {
                FireRivalShot(unit, 2);
            } else if (u.missilesInFlight < 6 && DistanceToPlayer(u) < 1400) {
                const double s = u.missilesInFlight % 2 == 1 ? 1.0 : -1.0;
                LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, a + 1.74 * kGamePi * s, 1);
            }
        }
        if (u.speed < 4.0) u.speed = 4.0;
        // This shot of kind 0 falls half a cycle after the other, on frames 7, 21, 35 and so on.
        if (u.stateTimer % 14 == 7) FireRivalShot(unit, 0);
        SteerPilot(u.pilotIndex, diff);
    }
    // The turn is clamped more tightly as speed rises: at speed 6.2 the limit is 0.01 rad per
    // frame, and at 4.0 it is 0.065. fabs keeps the clamp ordered even above 6.6.
    const double limit = (6.6 - u.speed) * 0.025;
    u.heading += std::clamp(diff, -std::fabs(limit), std::fabs(limit));
}

// ---- set-up ------------------------------------------------------------------------------------------------

void PlaceRivalBlade(int blade, int rival, int type, int slotClass, int typeParam, int drawKind)
{
    UnitRecord* bp = UnitAt(blade);
    // Nothing happens when the index names no unit.
    if (!bp) return;
    UnitRecord& b = *bp;
    b.alive = 1;
    b.onScreen = 0;
    b.speed = 0.0;
    b.steerTargetY = 1.0;
    b.stateTimer = 0;
    b.kindFlag = 4;
    b.targetClass = 0;
    // The blade has 9999 hit points, cannot be targeted and is parented to the rival's unit index.
    b.hitPoints = 9999;
    b.behaviourType = uint8_t(type);
    b.variant = 0;
    b.slotClass = uint8_t(slotClass);
    b.drawLayer = 1;
    b.typeParam = typeParam;
    b.parentUnit = int8_t(rival);
    b.wreckCarryKind = 1;
    b.targetable = 0;
    b.drawKind = uint8_t(drawKind);
    b.armourPercent = 100;
}

int SpawnRivalType78(int cellX, int cellY)
{
    // When no slot of class 38 is free, the rival is built without a blade.
    const int blade = FindFreeUnit(38);
    if (blade >= 0) PlaceRivalBlade(blade, kRivalUnit, UnitTypeBlade, 38, 24, UnitDrawKindSword);

    UnitRecord& u = gUnits[kRivalUnit];
    // Cell coordinates are scaled by 50 into world units.
    u.worldX = cellX * 50.0;
    u.worldY = cellY * 50.0;
    u.speed = 4.0;
    u.alive = 1;
    u.kindFlag = 1;
    u.targetClass = 1;
    u.behaviourType = UnitTypeRival;
    u.variant = RivalStateHunt;
    u.drawKind = UnitDrawKindRecurringRival;
    u.typeParam = 12;
    u.slotClass = 9;
    u.drawLayer = 1;
    u.sizeClass = 48;
    u.coinDropCode = 105;
    // An unknown difficulty code counts as easy rather than leaving the rival born dead.
    u.hitPoints = int16_t((26 + std::clamp(GetDifficultyIndex(), 0, 2)) * 100);
    u.scoreValue = 2000000;
    // The rival counts as one of the stage's remaining targets.
    ++gStageTargetsLeft;

    ResetPilotRecord(kRivalPilot);
    PilotRecord& p = gPilots[kRivalPilot];
    // The pilot record keeps a copy of the unit's starting hit points.
    p.bindHitPoints = u.hitPoints;
    FillRecurringRivalSprites();
    p.rivalId = 0;
    p.swingTimer = 0;
    p.ownerUnit = kRivalUnit;
    p.countdown = 0;
    u.pilotIndex = kRivalPilot;
    p.hitPoints = 50;
    p.maxHitPoints = 50;
    return kRivalUnit;
}

int SpawnRivalType77(double x, double y)
{
    // Units 0 and 1 are reset before the type 78 build is reused.
    ResetUnit(0);
    ResetUnit(kRivalUnit);
    // World coordinates are converted to cells with 0.02 (the inverse of 50), so the position
    // snaps down to the 50-unit grid. For example, x = 1234 gives cell 24 and then x = 1200.
    SpawnRivalType78(TruncToInt(x * 0.02), TruncToInt(y * 0.02));
    UnitRecord& u = gUnits[kRivalUnit];
    PilotRecord& p = gPilots[kRivalPilot];
    ResetSwingTrail(1, u.worldX, u.worldY);
    // The build is then overridden into the entering form: recoil state, 200 hit points, no score,
    // speed 20 and facing the player.
    u.behaviourType = UnitTypeRivalEntering;
    u.variant = RivalStateRecoil;
    u.hitPoints = 200;
    u.scoreValue = 0;
    u.sizeClass = 4;
    u.heading = AngleToPlayerFrom(u);
    u.stateTimer = 0;
    p.pilotKind = 1;
    p.dashTrailTimer = 0;
    u.steerTargetY = u.heading + kGamePi;
    u.speed = 20.0;
    p.blinkMode = -1;
    return kRivalUnit;
}

void EmitRecurringRivalParticle(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    const int f = gStageFrame % 64;
    // Frames 32..56 of each 64-frame cycle are skipped, so a particle appears on 39 of every 64
    // frames.
    if (f >= 32 && f <= 56) return;
    SpawnParticleKind0(u->worldX, u->worldY);
}

// ---- the per-frame routine ---------------------------------------------------------------------------------

void UpdateRecurringRival(int unit)
{
    UnitRecord* up = UnitAt(unit);
    // The routine bails out on a missing unit or an invalid pilot index.
    if (!up || !IsPilotIndex(up->pilotIndex)) return;
    UnitRecord& u = *up;
    const int pilot = u.pilotIndex;
    PilotRecord& p = gPilots[pilot];

    StepPilotSwing(pilot);
    // A result of 100 or more carries a flag on top of a code. The flag is removed first, and then
    // the codes 5 and 6 are acted on.
    int r = StepRivalPilot(unit, pilot, 6, 60, 0);

    if (r >= 100) {
        r -= 100;
        if (p.hitPoints == -544) {
            const double s = p.dodgeSide == 1 ? 1.0 : -1.0;
            const int x = TruncToInt(u.worldX);
            const int y = TruncToInt(u.worldY);
            CastRivalScrollOrArc(unit, x, y, TruncToInt(u.heading + 1.9 * s));
            CastRivalWandOrArc(unit, x, y, TruncToInt(u.heading - 1.9 * s));
        }
    }
    // Code 5 reverses the heading.
    if (r == 5) u.heading += kGamePi;
    else if (r == 6) RivalMissileFanOrSideStep(unit); // the pilot step launched the fan already: it flies twice

    // Unless it is already recoiling or is of pilot kind 5, the rival is thrown into recoil when
    // countdownB passes 12 or groupFlag is set. It faces away from the player at speed 20 as pilot
    // kind 4.
    if (u.variant != RivalStateRecoil && p.pilotKind != 5 && (u.countdownB > 12 || u.groupFlag > 0)) {
        u.heading = AngleFromPlayerTo(u);
        u.variant = RivalStateRecoil;
        u.stateTimer = 0;
        p.dashTrailTimer = 0;
        p.blinkMode = -1;
        u.steerTargetY = u.heading + kGamePi;
        p.pilotKind = 4;
        u.speed = 20.0;
    }

    if (u.variant == RivalStateRecoil) {
        // The recoil state returns before the stage 5 checks, so it overrides both the pursuit and
        // the exit.
        RunRivalRecoilAndCounter(unit, pilot, 0);
        return;
    }

    if (gStageNumber == 5) {
        // The stage 5 pursuit takes precedence while unit 3 has target class 2 and aiCounter is
        // zero. Otherwise the rival leaves once 20 or less time is left.
        if (gUnits[kStage5RivalUnit].targetClass == 2 && u.aiCounter == 0) {
            RunRecurringRivalStage5Pursuit(unit);
            return;
        }
        if (gStageTimeLeft <= 20) {
            RunRivalLeave(unit, u, p);
            return;
        }
    }

    switch (u.variant) {
    case RivalStateCircleStrafe: RunRivalCircleStrafe(unit); break;
    case RivalStateTracerStrafe: RunRivalTracerStrafe(unit); break;
    case RivalStateOrbit: RunRivalOrbit(unit, 0, 0.1); break;
    case RivalStateSweep: RunRivalSweep(unit); break;
    case RivalStateUnitHunt: RunRivalUnitHunt(unit); break;
    case RivalStateMissileChase: RunRivalMissileChase(unit); break;
    // Any variant value not listed, including 0, runs the hunting flight.
    default: RunRivalHunt(unit, u, p, 0); break;
    }
}

void RunRivalHuntingFlight(int unit, int stage5Rules)
{
    UnitRecord* u = UnitAt(unit);
    // Nothing runs when the unit has no pilot record.
    if (u && PilotOf(*u)) RunRivalHunt(unit, *u, *PilotOf(*u), stage5Rules);
}

// ---- state entries -----------------------------------------------------------------------------------------

void EnterRivalCircleStrafe(int unit)
{
    if (UnitRecord* u = UnitAt(unit)) {
        u->variant = RivalStateCircleStrafe;
        ClearStateTimers(*u);
    }
}

namespace {

void EnterHuntingState(int unit, uint8_t state)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    u->variant = state;
    ClearStateTimers(*u);
    // Clearing the hunted unit makes the unit hunt search again on its first frame.
    SetHuntedUnit(*u, -1);
    if (PilotRecord* p = PilotOf(*u)) {
        p->blinkMode = -1;
        p->countdown = 11;
    }
}

} // namespace

void EnterRivalUnitHunt(int unit) { EnterHuntingState(unit, RivalStateUnitHunt); }

void EnterRivalMissileChase(int unit) { EnterHuntingState(unit, RivalStateMissileChase); }

void StartRivalDashThenFan(int unit, double angle)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !IsPilotIndex(u->pilotIndex)) return;
    StartRivalDash(unit, u->pilotIndex, angle);
    // Pilot kind 6 is set after the dash starts, which marks the dash as one that ends in a fan.
    gPilots[u->pilotIndex].pilotKind = 6;
}

// ---- state routines ----------------------------------------------------------------------------------------

void RunRivalCircleStrafe(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    // From tick 21 the heading curves 0.02 per tick. From tick 41 the rival brakes by 0.05, plus
    // 0.1 more while above speed 2, and stops at 0.
    const int t = ++u.stateTimer;

    if (t >= 21) u.heading += AngleDifference(u.heading, AngleToPlayerFrom(u)) < 0.0 ? -0.02 : 0.02;
    if (t >= 41) {
        u.speed -= 0.05;
        if (u.speed > 2.0) u.speed -= 0.1;
        if (u.speed < 0.0) u.speed = 0.0;
    }
    // The aim weight ramps from 0 at tick 40 to 1 at tick 50; for example, tick 45 gives 0.5.
    const double w = t >= 50 ? 1.0 : std::max((t - 40) * 0.1, 0.0);

    if (u.speed < 2.0) {
        // The braking clamp makes an exact stop reachable. The stop triggers a slash, launches the
        // rival sideways at speed 6 and restarts both counters.
        if (u.speed == 0.0) {
            const double g = AngleToPlayerFrom(u);
            u.steerTargetY = g;
            u.steerTargetX = g;
            u.speed = 6.0;
            p.poseCode = 36;
            p.pilotKind = 1;
            // The parity of the angle times 7 picks which perpendicular side the rival leaves on.
            u.heading = TruncToInt(g * 7.0) % 2 == 0 ? g - kHalfPi : g + kHalfPi;
            SpawnSlashHit(u.worldX, u.worldY, u.heading + kGamePi);
            // This counter cycles from 0 up to 6 minus the difficulty index and then wraps to 0.
            if (++u.wreckCarryKind > 6 - GetDifficultyIndex()) u.wreckCarryKind = 0;
            p.blinkMode = 1;
            p.countdown = 11;
            ClearStateTimers(u);
        }
        ++u.auxTimer;
        // While slow the rival fires on auxTimer 3, 7 and 11. After 24 counts it passes to the
        // tracer strafe as pilot kind 0.
        if (u.auxTimer <= 11 && u.auxTimer % 4 == 3) FireRivalShot(unit, 0);
        if (u.auxTimer > 24) {
            ClearStateTimers(u);
            u.variant = RivalStateTracerStrafe;
            p.pilotKind = 0;
        }
    }

    u.steerTargetY += w * AngleDifference(u.steerTargetY, AngleToPlayerFrom(u));
    MoveRival(unit, p.rivalId, u.speed < 4.0);

    // The stateTimer check restarts with each slash, since the slash clears the counters.
    if (u.stateTimer >= 71 && DistanceToPlayer(u) > 320) u.variant = RivalStateHunt;
    // The hunt enters this state only with pilot kind 0, so this close slash and orbit can happen
    // during the approach, before the stop slash sets kind 1. It fires on one frame in three
    // within 140 units.
    if (p.pilotKind == 0 && gStageFrame % 3 == 0 && DistanceToPlayer(u) < 140) {
        StartRivalSlashAt(unit, 99.0);
        StartRivalOrbit(unit);
    }
}

void RunRivalTracerStrafe(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    const PilotRecord& p = *PilotOf(u);
    const int k = ++u.auxTimer;

    // Any hit flash, or more than 128 ticks, ends the strafe.
    if (k > 128 || u.hitFlash != 0) {
        u.variant = RivalStateHunt;
        ClearStateTimers(u);
        return;
    }
    // A fast bullet is fired on ticks 3, 7, 11 and so on along the aim angle steerTargetY.
    if (k % 4 == 3 && gEnemyFireEnabled) FireFastBullet(2, 0, u.worldX, u.worldY, u.steerTargetY);
    // On ticks 1, 9, 17 and so on, when farther than 300, the rival dashes sideways of the player
    // and returns to the hunt.
    if (k % 8 == 1 && DistanceToPlayer(u) > 300) {
        StartRivalDashThenFan(unit, AngleToPlayerFrom(u) + kHalfPi + p.dodgeSide);
        u.variant = RivalStateHunt;
    }
    u.speed = std::max(u.speed - 0.1, 0.0);
    // The aim turns at most 0.04 rad per tick toward a lead angle at the player, while the rival
    // coasts to a stop.
    u.steerTargetY += ClampAngleStep(u.steerTargetY, LeadAngleAtPlayer(2, u.worldX, u.worldY, 9.25), 0.04);
    MoveAlongHeadingUnscaled(u);
}

void RunRivalOrbit(int unit, int set, double slowDown)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    const int t = ++u.stateTimer;

    u.steerTargetY = AngleToPlayerFrom(u);
    // The rival turns sharply, 0.4 per tick, during ticks 101..139, and only 0.01 otherwise.
    u.heading += ClampAngleStep(u.heading, u.steerTargetY, t >= 101 && t <= 139 ? 0.4 : 0.01);
    p.swingBaseAngle += ClampAngleStep(p.swingBaseAngle, u.heading, 0.1);
    // The rival accelerates to 6 until tick 300. It then slows by slowDown to a floor of 2 and
    // leaves for the hunt at tick 361.
    if (t >= 300) {
        u.speed = std::max(u.speed - slowDown, 2.0);
        if (t >= 361) {
            u.variant = RivalStateHunt;
            ClearStateTimers(u);
        }
    } else {
        u.speed = std::min(u.speed + 0.1, 6.0);
    }
    p.spriteImage = SpriteFrame(set, false);
    if (u.speed > 4.0) {
        p.spriteImage = SpriteFrame(set, true);
        p.dashTrailTimer = 30;
    }
    MoveAlongHeadingUnscaled(u);
}

void RunRivalSweep(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    const int t = ++u.stateTimer;
    const int k = ++u.auxTimer;

    if (t == 1) {
        p.blinkMode = 1;
        p.countdown = 11;
        // The first tick turns the rival a quarter turn to a side chosen by the parity of its y
        // position.
        u.heading += TruncToInt(u.worldY * 64.0) % 2 == 0 ? kHalfPi : -kHalfPi;
        u.speed = 6.0;
    } else if (t > 16 && k % 22 == 0 && gEnemyFireEnabled) {
        const double f = AngleToPlayerFrom(u);
        // Casts fall on auxTimer 22, 44, 66, 88, 110 and 132, which map to cases 1..6. Later
        // multiples cast nothing.
        switch (k / 22) {
        case 1: CastRivalWandOrArc(unit, u.worldX, u.worldY, f + kHalfPi); break;
        case 2: CastRivalWandOrArc(unit, u.worldX, u.worldY, f - kHalfPi); break;
        case 3: case 5: CastRivalScrollOrArc(unit, u.worldX, u.worldY, f + kHalfPi); break;
        case 4: case 6: CastRivalScrollOrArc(unit, u.worldX, u.worldY, f - kHalfPi); break;
        default: break;
        }
    }
    u.heading += ClampAngleStep(u.heading, AngleToPlayerFrom(u), 0.01);
    MoveRival(unit, p.rivalId, 0);
    // The sweep ends after 180 ticks.
    if (t >= 181) {
        ClearStateTimers(u);
        p.blinkMode = -1;
        u.variant = RivalStateHunt;
    }
}

void FindHuntTarget(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    SetHuntedUnit(u, -1);
    // The radius grows in 16 rings, from 500 up to 18500. Each ring scans units in index order, so
    // the first live protector body inside the smallest ring wins, not the nearest one.
    for (int ring = 0; ring < 16; ++ring) {
        const double radius = 500.0 + 1200.0 * ring;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& t = gUnits[i];
            if (!t.alive || t.hitPoints <= 0 || t.behaviourType != UnitTypeProtectorBody) continue;
            if (PointDistance(t.worldX, t.worldY, u.worldX, u.worldY) >= radius) continue;
            SetHuntedUnit(u, i);
            // The approach point lies 100 units left of the target.
            u.homeX = t.worldX - 100.0;
            u.homeY = t.worldY;
            u.heading = AngleToPoint(t.worldX, t.worldY, u.worldX, u.worldY);
            u.steerTargetY = u.heading;
            return;
        }
    }
}

void RunRivalUnitHunt(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    const int t = ++u.stateTimer;
    p.swingBaseAngle = u.steerTargetY + kGamePi;

    // A hit flash, or the player within 200 on every fourth tick, breaks off into the sweep.
    if (u.hitFlash != 0 || (t % 4 == 0 && DistanceToPlayer(u) < 200)) {
        u.variant = RivalStateSweep;
        ClearStateTimers(u);
        return;
    }
    // When the target is gone the rival searches again. With nothing found it returns to the hunt.
    if (!UnitAt(HuntedUnit(u))) {
        p.bladeReach = 0;
        FindHuntTarget(unit);
        if (!UnitAt(HuntedUnit(u))) {
            u.variant = RivalStateHunt;
            return;
        }
    }
    int hunted = HuntedUnit(u);

    // In phase 0 the rival flies toward the approach point every fourth tick. Within 180 it stops,
    // and the strike count starts at 1.
    if (u.auxTimer == 0) {
        if (t % 4 == 0) {
            if (PointDistance(u.homeX, u.homeY, u.worldX, u.worldY) > 180.0) {
                u.speed = 5.0;
                u.heading = AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
            } else {
                u.speed = 0.0;
                u.auxTimer = 1;
                p.blinkMode = -1;
                p.flashTimer = 48;
            }
        }
    } else {
        const int k = ++u.auxTimer;
        // At count 300 the cycle resets and a new target is sought. The rival leaves for the sweep
        // when on screen.
        if (k >= 300) {
            u.auxTimer = 0;
            p.auxValue = 0.0;
            FindHuntTarget(unit);
            if (u.onScreen) u.variant = RivalStateSweep;
        }
        // When the search found nothing, the index held before is kept for this frame.
        if (UnitAt(HuntedUnit(u))) hunted = HuntedUnit(u);
        const UnitRecord& target = gUnits[hunted];
        if (k == 2) {
            p.spriteSide = 0;
            p.blinkMode = -1;
            p.countdown = 11;
            u.speed = 8.0;
            // The orbit point is 250 from the target, at an angle from 3.0 down to 1.9 rad chosen
            // by the stage frame modulo 12.
            const double o = 3.0 - (gStageFrame % 12) * 0.1;
            u.velocityX = target.worldX + 250.0 * std::cos(o);
            u.velocityY = target.worldY + 250.0 * std::sin(o);
            u.heading = AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY);
            p.auxValue = 0.0;
        }
        if (k < 200) {
            if (PointDistance(u.velocityX, u.velocityY, u.worldX, u.worldY) < 40.0) u.speed *= 0.5;
            u.steerTargetY = AngleToPoint(target.worldX, target.worldY, u.worldX, u.worldY);
            // auxValue grows 0.02 per count from count 2, so it first passes 1.2 near count 62.
            // The strike then adds 200, so the next count is about 263 and the second strike at
            // 286 comes about 23 counts later.
            if (p.auxValue > 1.2) {
                u.heading = u.steerTargetY;
                u.speed = 12.0;
                u.auxTimer += 200;
                p.bladeReach = 100;
                p.auxValue = 2.741592653589793;
                StrikeHuntedUnit(u, hunted, -1, u.heading + kGamePi);
            }
        }
        if (k >= 201) {
            u.speed *= 0.9;
            if (k < 213) {
                p.auxValue += 0.01;
                p.bladeReach = 0;
            } else {
                p.auxValue += 0.08;
            }
            // The rival surges at count 280, and the second blade strike lands at 286.
            if (k == 280) u.speed = 12.0;
            if (k >= 281 && k <= 289) {
                p.auxValue -= 0.01;
                if (k == 286) StrikeHuntedUnit(u, hunted, 1, u.heading + kHalfPi + kGamePi);
            }
            if (k == 290) p.auxValue = 1.0;
        }
        if (k < 240) p.auxValue += 0.02;
    }

    MoveAlongHeadingUnscaled(u);
    p.spriteImage = SpriteFrame(0, u.speed > 4.0);
}

void RunRivalMissileChase(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    const PilotRecord& p = *PilotOf(u);
    // The rival returns to the hunt once on screen within 300.
    if (u.onScreen && DistanceToPlayer(u) < 300) u.variant = RivalStateHunt;
    // Every 25th count a missile is launched, but only within 1400.
    if (++u.auxTimer > 24) {
        if (DistanceToPlayer(u) < 1400) LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading, 0);
        u.auxTimer = 0;
    }
    // The rival flies straight at the player, very fast while the first stage counter is below 20.
    u.speed = gStageCounters[0] < 20 ? 28.0 : 12.0;
    u.heading = AngleToPlayerFrom(u);
    MoveRival(unit, p.rivalId, 0);
}

void RunRecurringRivalStage5Pursuit(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    const UnitRecord& other = gUnits[kStage5RivalUnit];

    // stateTimer cycles 0..119. The steer point is refreshed to unit 3's position only on every
    // third tick, so earlier ticks bank toward the old point.
    if (++u.stateTimer > 119) u.stateTimer = 0;
    // The rival speeds up toward 6 when aligned within 0.1 rad, and otherwise brakes down to about
    // 3.9.
    if (std::fabs(BankTowardSteerPoint(u, unit)) < 0.1) {
        if (u.speed < 6.0) u.speed += 0.05;
    } else if (u.speed > 3.9) {
        u.speed -= 0.05;
    }

    // At charge count 59 the heading is set to plus or minus the angle to unit 3, and the side
    // alternates on each charge.
    if (p.chargeTimer == 59) {
        const double a = AngleToPoint(other.worldX, other.worldY, u.worldX, u.worldY);
        u.heading = p.spriteSide % 2 == 0 ? -a : a;
        p.spriteSide ^= 1;
    }

    if (u.stateTimer % 3 == 0) {
        u.velocityX = other.worldX;
        u.velocityY = other.worldY;
        const StageInfo& map = CurrentStageInfo();
        // The edge test and the way back both take the map's width for y: every map it meets is square.
        const double edge = map.mapWidth - 4000;
        if (p.poseCode < 1 && (u.worldX > edge || u.worldY > edge || u.worldX < 4000.0 || u.worldY < 4000.0)) {
            StartRivalSlashAt(unit, AngleToPoint(u.worldX, u.worldY, map.mapWidth / 2, map.mapWidth / 2));
            return;
        }
        const double toOther = PointDistance(other.worldX, other.worldY, u.worldX, u.worldY);
        // Within 140 of unit 3 and as pilot kind 0, the rival strikes it. Beyond 200, with the
        // player beyond 100, it starts a charge if none is running.
        if (toOther < 140.0 && p.pilotKind == 0) StrikeAtUnit(unit, kStage5RivalUnit);
        else if (toOther > 200.0 && DistanceToPlayer(u) > 100 && p.chargeTimer == 0) p.chargeTimer = 1;
    }

    // auxTimer cycles 0..256 and fire is checked on counts 1, 7, 13 and so on. Window 1 (below 20)
    // holds counts 1, 7, 13 and 19. Window 2 (65..127) holds the eleven counts from 67 to 127.
    if (++u.auxTimer > 256) u.auxTimer = 0;
    if (u.auxTimer % 6 == 1 && p.poseCode < 1) {
        const int w = u.auxTimer >= 65 && u.auxTimer <= 127 ? 2 : (u.auxTimer < 20 ? 1 : 0);
        const double toOther = AngleToPoint(other.worldX, other.worldY, u.worldX, u.worldY);
        // Near the player, or while aiCounter is set, only the window 1 shot is fired. Otherwise
        // both windows fire at unit 3.
        if (DistanceToPlayer(u) < 200 || u.aiCounter > 0) {
            if (w == 1) FireRivalShot(unit, 2);
        } else if (w == 1) {
            FireEnemyBullet(3, 0, u.worldX, u.worldY, toOther, 2);
        } else if (w == 2) {
            FireFastBullet(2, 0, u.worldX, u.worldY, toOther);
        }
    }
    MoveRival(unit, 0, u.speed < 4.0);
}

// ---- casting -----------------------------------------------------------------------------------------------

void CastRivalScrollOrArc(int unit, double x, double y, double angle)
{
    const UnitRecord* u = UnitAt(unit);
    // The stage 5 rival gets a slash-arc effect of kind 1. Any other unit spawns a type 39 unit at
    // truncated coordinates.
    if (u && u->behaviourType == UnitTypeStage5Rival) SpawnSlashArcEffect(1, x, y, angle);
    else SpawnUnitType39(TruncToInt(x), TruncToInt(y), TruncToInt(angle));
}

void CastRivalWandOrArc(int unit, double x, double y, double angle)
{
    const UnitRecord* u = UnitAt(unit);
    // The wand works the same way, with arc kind 0 and unit type 38.
    if (u && u->behaviourType == UnitTypeStage5Rival) SpawnSlashArcEffect(0, x, y, angle);
    else SpawnUnitType38(TruncToInt(x), TruncToInt(y), TruncToInt(angle));
}
