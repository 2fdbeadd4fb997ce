// The arm-wielding Brond: a walking body with a chain of arm pieces, one with a gun, the others with missile
// racks. A free body lures the wisps near it, seizes one as a living shield and is armoured while it holds
// it; it turns about, advances and sweeps a laser at a player who stays far away. Carriers (34) dive in and
// drop a Brond; drop pods (51) fall and release one.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

// Values of variant: kFree marks a body holding nothing; 0 to 5 (1 included) are the states of a
// holding body run by RunHeldStates; kDrifting bodies skip the hold logic entirely; kGunArm marks
// the piece that aims and fires bullets instead of missiles.
constexpr int kFree = 100;
constexpr int kWalk = 0;
constexpr int kTurnAbout = 2;
constexpr int kAdvance = 3;
constexpr int kLaserSweep = 4;
constexpr int kApproach = 5;
constexpr int kDrifting = 99;
constexpr int kGunArm = 40;

// On a body missilesInFlight serves as a hold level: it rises 2 per frame while holding, up to
// this cap, and falls 1 per frame otherwise; pieces shield above 49, so about 25 held frames
// switch the shielding on.
constexpr int kHoldMax = 100;
constexpr double kSeizeRange = 60.0;
constexpr double kLureRange = 3000.0;

// True for the body's pieces and also for its held unit, whose parentUnit is set to the body when
// it is seized.
bool HangsFrom(const UnitRecord& r, int body) { return r.alive != 0 && r.parentUnit == body; }

bool IsBrondPart(const UnitRecord& r)
{
    // A piece may carry any of these three types, so all three are checked.
    return r.behaviourType == UnitTypeBrond || r.behaviourType == UnitTypeBrondArm ||
           r.behaviourType == UnitTypeBrondRemnant;
}

// The stage-7 carrier a held Brond rides with; the counter is stage data, so it is checked before indexing.
UnitRecord* StageCarrier() { return gStageCounters[4] != 0 ? UnitAt(gStageCounters[4]) : nullptr; }

void MoveToward(UnitRecord& u, double x, double y, double step)
{
    // AngleToPoint takes the goal first and the origin second, so this is the angle from the unit
    // toward (x, y).
    const double a = AngleToPoint(x, y, u.worldX, u.worldY);
    // The full step is taken with no stop at the goal, so a unit closer than step passes the point
    // and comes back on the next call.
    u.worldX += step * std::cos(a);
    u.worldY += step * std::sin(a);
}

// The frames the six-frame counter (5..0) is odd: every second frame.
bool TickIsOdd() { return gSixFrameTick % 2 == 1; }

// Step 3: a free body calls the wisps within reach to follow it.
void LureWisps(int body)
{
    UnitRecord& b = gUnits[body];
    int following = 0;
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& w = gUnits[i];
        // Dead units, units with no hit points and a unit already held as a shield are never
        // lured.
        if (w.alive == 0 || w.hitPoints <= 0 || w.behaviourType == UnitTypeBrondHeld) continue;
        if (w.drawKind != UnitDrawKindWisp && w.drawKind != UnitDrawKindTailedWisp &&
            w.drawKind != UnitDrawKindGlowingWisp)
            continue;
        if (PointDistance(w.worldX, w.worldY, b.worldX, b.worldY) >= kLureRange) continue;
        // One already following another unit keeps following it.
        if (IsUnitIndex(w.followUnit) && w.followUnit != body) continue;
        w.followUnit = int8_t(body);
        ++following;
    }
    // The ring needs three consecutive auxTimer values in each 36; with calls only every third
    // frame, about one call per cycle lands in them, and only while at least one wisp follows.
    if (b.auxTimer % 36 < 3 && following > 0) SpawnShockRingWithSound(body);
}

// Step 4: the first follower that comes within 60 px becomes the held unit. 1 when one was seized.
bool SeizeFollower(int body)
{
    UnitRecord& b = gUnits[body];
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& w = gUnits[i];
        if (i == body || w.alive == 0 || w.hitPoints <= 0) continue;
        // Only units lured by this body or hanging from it are candidates.
        if (w.parentUnit != body && w.followUnit != body) continue;
        // The body's own pieces hang from it too; only a lured unit is seized.
        if (IsBrondPart(w)) continue;
        if (PointDistance(w.worldX, w.worldY, b.worldX, b.worldY) >= kSeizeRange) continue;
        w.drawKind = UnitDrawKindGlowingWisp;
        w.historyEnabled = 1;
        FillUnitHistory(i);
        w.behaviourType = UnitTypeBrondHeld;
        w.kindFlag = 2;
        // The seized unit grows by ten size classes and gets 240 hit points, its follow link
        // cleared because it is now parented instead.
        w.sizeClass = int8_t(w.sizeClass + 10);
        w.parentUnit = int8_t(body);
        w.followUnit = -1;
        w.stateTimer = 0;
        w.hitPoints = 240;
        // Each now points at the other: the body's parentUnit names the held unit, the link
        // StepBrondHold checks from the next frame on.
        b.parentUnit = int8_t(i);
        // The slam skips units whose parentUnit is the body, so it must come after that link is
        // set or the seized unit would be knocked away.
        BrondSlam(body);
        RemoveLockOnTarget(i);
        if (b.onScreen) PushDashMark(b.worldX, b.worldY);
        // Only the first candidate in index order is seized.
        return true;
    }
    return false;
}

// The distance the laser sweep waits on: refreshed every third frame.
double StoredPlayerDistance(const UnitRecord& b) { return b.historyHeading[31]; }

// Step 3 of the body while it holds a unit: the facing turn limit, or -1 when the frame ends.
double RunHeldStates(int body, double f)
{
    UnitRecord& b = gUnits[body];
    const double d = StoredPlayerDistance(b);
    // On stage 7 with a carrier, even-numbered bodies are pulled toward a point 600 px right of it
    // and odd ones 800 px below it, four times as fast while off screen.
    if (gStageNumber == 7) {
        if (UnitRecord* carrier = StageCarrier()) {
            const double step = b.onScreen ? 4.0 : 16.0;
            if (body % 2 == 0) MoveToward(b, carrier->worldX + 600.0, carrier->worldY, step);
            else MoveToward(b, carrier->worldX, carrier->worldY + 800.0, step);
        }
    }
    double e = 0.0;
    switch (b.variant) {
    case kWalk:
        if (d > 1200.0) {
            // A player farther than 1200 px starts the laser sweep; auxTimer restarts at 0 so the
            // laser fires at count 50.
            b.variant = kLaserSweep;
            b.auxTimer = 0;
            return -1.0;
        }
        // A walking body nearer than that runs the shared walking code of state 1.
        [[fallthrough]];
    case 1:
        b.speed *= 0.99;
        e = 0.01;
        // Decisions come only every fourth count after 40, on screen, and only in kWalk; state 1
        // gets the slowdown but never leaves this way.
        if (b.stateTimer > 40 && b.stateTimer % 4 == 0 && b.onScreen && b.variant == kWalk) {
            // A facing more than 2.5 rad from the player means the player is nearly behind, so the
            // body moves along the reverse of its facing, roughly toward the player, at 6.
            if (std::fabs(f) > 2.5) {
                b.speed = 6.0;
                b.variant = kTurnAbout;
                b.stateTimer = 0;
                b.heading = b.steerTargetX + kGamePi;
            } else if (d < 300.0 || FindBrondTarget(body) >= 0) {
                b.speed = 5.0;
                b.heading = b.steerTargetX;
                b.variant = kAdvance;
                if (f > 1.0) {
                    b.stateTimer = 0;
                    b.heading = b.steerTargetX + kGamePi / 2.0;
                }
            }
        }
        break;
    case kTurnAbout:
        // Until count 91 the facing does not turn; after that it turns by up to 0.01 on screen or
        // 0.06 off screen, and after count 120 the body walks again.
        if (b.stateTimer >= 91) {
            b.speed *= 0.99;
            e = b.onScreen ? 0.01 : 0.06;
        }
        if (b.stateTimer > 120) b.variant = kWalk;
        break;
    case kAdvance:
    case kApproach:
        if (b.variant == kApproach) {
            e = 0.01;
        } else if (b.stateTimer >= 60) {
            b.speed *= 0.9;
            e = 0.05;
            if (std::fabs(f) < 0.1) {
                b.variant = kWalk;
                b.stateTimer = 0;
            }
        }
        b.speed = 3.5;
        // Within 3000 px of the player either state ends in a walk at 1.5, and the frame ends
        // there.
        if (d < 3000.0) {
            b.variant = kWalk;
            b.speed = 1.5;
            return -1.0;
        }
        break;
    case kLaserSweep:
        b.speed = -0.5;
        // The sweep owns the facing and heading this frame, so the caller returns before the edge
        // check and the move.
        SweepBrondLaser(body, d);
        return -1.0;
    default: break;
    }
    return e;
}

void UpdateBrondBody(int body)
{
    UnitRecord& b = gUnits[body];
    // Drifting bodies leave before the timers and the hold step: outside stage 7 they try the
    // shield grab and creep upward off screen; on stage 7 they are destroyed after 240 counts.
    if (b.variant == kDrifting) {
        ++b.stateTimer;
        if (gStageNumber != 7) {
            GrabUnitWithShield(body);
            if (b.alive == 0) return;
            if (gStageCounters[4] != 0 && !b.onScreen) {
                // The branches are exclusive: even bodies rise 2 px a frame while below y 10500,
                // the others 1 px while below y 12000.
                if (body % 2 == 0 && b.worldY > 10500.0) b.worldY -= 2.0;
                else if (b.worldY > 12000.0) b.worldY -= 1.0;
            }
        } else if (b.stateTimer > 240 && b.hitPoints > 0) {
            b.hitPoints = 0;
            DestroyUnit(body, 0);
        }
        return;
    }
    // stateTimer counts only every second frame and wraps from 1024 to 128, so the volley window
    // at 30..53 comes back only after a state change sets it to 0.
    if (TickIsOdd() && ++b.stateTimer > 1023) b.stateTimer = 128;
    if (gSixFrameTick == 0 || gSixFrameTick == 3) b.historyHeading[31] = PlayerDistanceFrom(b);

    // f is the wrapped angle from the facing (steerTargetX) to the player, used by the state
    // choices and by the turn at the end.
    const double f = AngleDifference(b.steerTargetX, AngleToPlayerFrom(b));
    const int holding = StepBrondHold(body);
    // The hold step can end the body, through the stage-7 explosion or the shield grab.
    if (b.alive == 0) return;
    double e = 0.0;
    if (holding) {
        e = RunHeldStates(body, f);
        if (e < 0.0) return;
    } else {
        // A body holding nothing slows by 10% a frame and, with e left at 0, does not turn its
        // facing.
        b.speed *= 0.9;
    }

    if (!b.onScreen) {
        const StageInfo& map = CurrentStageInfo();
        // Off screen within 3000 px of any map edge, the body heads for the map centre at 4; with
        // a map 20000 px wide, x 2500 is caught and x 3000 is not.
        if (b.worldX < 3000.0 || b.worldY < 3000.0 || b.worldX > map.mapWidth - 3000.0 ||
            b.worldY > map.mapHeight - 3000.0) {
            b.heading = AngleToPoint(map.mapWidth * 0.5, map.mapHeight * 0.5, b.worldX, b.worldY);
            b.speed = 4.0;
        }
    }
    // The facing turns toward the player by at most e, for example 0.01 while walking.
    b.steerTargetX += std::clamp(f, -e, e);
    MoveAlongHeading(b);
}

void UpdateBrondPiece(int piece)
{
    UnitRecord& p = gUnits[piece];
    // Pieces regain one hit point each frame up to their maximum.
    if (p.hitPoints < p.maxHitPoints) ++p.hitPoints;
    if (p.variant == kGunArm) {
        AimBrondGunArm(piece);
        return;
    }
    const UnitRecord* parent = UnitAt(p.parentUnit);
    if (!parent) return;
    // The parent's missilesInFlight is its hold level, which decides the shielding.
    SetArmShielding(piece, parent->missilesInFlight);
    // The angle eases 10% a frame toward a point behind the parent's facing, bent by turnRate
    // times steerTargetY; with facing 0, a bend of 0.5 and the piece at pi, it gains 0.05 this
    // frame.
    p.steerTargetX += (p.turnRate * p.steerTargetY + parent->steerTargetX + kGamePi - p.steerTargetX) * 0.1;
    // The piece sits the truncated typeDouble plus 48 px behind the body, then typeValue px out
    // along its own angle; typeDouble 12.7 gives 60 px back.
    const double back = TruncToInt(p.typeDouble) + 48;
    p.worldX = parent->worldX - back * std::cos(parent->steerTargetX) + p.typeValue * std::cos(p.steerTargetX);
    p.worldY = parent->worldY - back * std::sin(parent->steerTargetX) + p.typeValue * std::sin(p.steerTargetX);
    StepBrondMissileArm(piece);
}

} // namespace

int StepBrondHold(int body)
{
    UnitRecord& b = gUnits[body];
    // Past 512 the timer drops to minus gFireRestFrames; above 400 it falls back by 180, so 401
    // becomes 221.
    if (++b.auxTimer > 512) b.auxTimer = -gFireRestFrames;
    if (b.auxTimer > 400) b.auxTimer -= 180;

    // A non-negative parentUnit on a body is the index of the unit it holds.
    if (b.parentUnit >= 0) {
        if (b.hitPoints < b.maxHitPoints) ++b.hitPoints;
        const UnitRecord* held = UnitAt(b.parentUnit);
        if (held && held->hitPoints > 0) {
            // The first frame after a seize switches the free body to walking, untargetable and
            // 90% armoured.
            if (b.variant == kFree) {
                b.kindFlag = 5;
                b.targetable = 0;
                b.variant = kWalk;
                b.armourPercent = 90;
            }
            b.missilesInFlight = uint8_t(std::min(b.missilesInFlight + 2, kHoldMax));
            return 1;
        }
        // The held unit is lost: the body becomes free, targetable and 40% armoured, auxTimer
        // restarts the 180-count wait before luring, and its missiles and its hangers' missiles
        // are let go.
        b.parentUnit = -1;
        b.variant = kFree;
        b.targetable = 1;
        b.kindFlag = 2;
        b.auxTimer = 0;
        b.armourPercent = 40;
        ReleaseBrondMissiles(body);
        return 0;
    }

    b.variant = kFree;
    if (b.missilesInFlight > 0) --b.missilesInFlight;
    // On stage 7 a free body explodes and frees its pieces once auxTimer reaches 61..69, about 61
    // frames after it lost its held unit.
    if (gStageNumber == 7 && b.auxTimer >= 61 && b.auxTimer <= 69) {
        SpawnEffectType7Explosion(b.worldX, b.worldY, 0.0);
        ResetUnit(body);
        ReleaseBrondPieces(body);
        return 0;
    }
    if (b.auxTimer > 180 && (gSixFrameTick == 0 || gSixFrameTick == 3)) LureWisps(body);
    // A seize ends this step with 0; holding begins on the next frame.
    if (SeizeFollower(body)) return 0;
    // After 24 counts the body tries the shield grab, and a body that grab ended frees its pieces.
    if (b.auxTimer > 24) {
        GrabUnitWithShield(body);
        if (b.alive == 0) ReleaseBrondPieces(body);
    }
    return 0;
}

void SweepBrondLaser(int body, double playerDistance)
{
    UnitRecord& b = gUnits[body];
    const int t = b.auxTimer;
    // The player's position is led by (202 - t) * 0.7 frames: 141.4 at t 0 and 106.4 at t 50; in
    // darkness 141.4 becomes the truncated 113.
    double frames = (202 - t) * 0.7;
    if (gDarknessLevel != 0) frames = TruncToInt(frames * 0.8);
    const double aim = AngleToPoint(gPlayer.worldX + frames * gPlayerVelocity[0],
                                    gPlayer.worldY + frames * gPlayerVelocity[1], b.worldX, b.worldY);
    double limit = 0.03;
    if (t == 50) {
        // The laser comes from the held piece; a body that lost it fires from itself.
        FireUnitLaser(IsUnitIndex(b.parentUnit) ? b.parentUnit : body, 10);
        // The sweep starts from rest after the laser fires.
        b.turnRate = 0.0;
    }
    if (t < 50) {
        // Before the laser fires, a player within 1000 px stops the sweep.
        if (playerDistance < 1000.0) b.variant = kWalk;
    } else {
        // The limit shrinks from 0.008 at t 50 to 0 at t 210 and goes negative after, so the cap
        // below takes its size; between 231 and 319 the facing is held still.
        limit = (210 - t) * 0.00005;
        if (t > 230 && t < 320) limit = 0.0;
        if (t > 320) {
            if (playerDistance < 1000.0) b.variant = kWalk;
            else if (playerDistance > 3000.0) b.variant = kApproach;
        }
    }
    if (b.auxTimer > 466) b.auxTimer = 0;
    const double error = AngleDifference(b.steerTargetX, aim);
    // Near the aim the turn rate is damped, more within 0.001; otherwise it gains 0.001 per frame
    // toward the aim, within the cap.
    if (std::fabs(error) < 0.01) {
        b.turnRate *= 0.9;
        if (std::fabs(error) < 0.001) b.turnRate *= 0.5;
    } else {
        b.turnRate += error > 0.0 ? 0.001 : -0.001;
    }
    const double cap = std::fabs(limit);
    b.turnRate = std::clamp(b.turnRate, -cap, cap);
    b.steerTargetX += b.turnRate;
    b.heading = b.steerTargetX + kGamePi;
}

void ShapeBrondGunArm(int arm)
{
    UnitRecord& a = gUnits[arm];
    const UnitRecord* parent = UnitAt(a.parentUnit);
    if (!parent) return;
    const double baseX = parent->worldX + 110.0 * std::cos(parent->steerTargetX);
    const double baseY = parent->worldY + 110.0 * std::sin(parent->steerTargetX);
    // Point 0 lies 1.65 times animState out from a base 110 px ahead of the body, for example 198
    // px at animState 120; each later point lies closer and point 15 sits on the base.
    for (int f = 0; f < 16; ++f) {
        const double reach = (15 - f) * 0.11 * a.animState;
        const double angle = a.historyHeading[f];
        const double tx = baseX + reach * std::cos(angle);
        const double ty = baseY + reach * std::sin(angle);
        // Higher points follow their target faster and bend their angle toward the body's facing
        // faster.
        const double rate = f * 0.066 + 0.1;
        a.historyX[f] += (tx - a.historyX[f]) * rate;
        a.historyY[f] += (ty - a.historyY[f]) * rate;
        a.historyHeading[f] += AngleDifference(angle, parent->steerTargetX) * (f * f * 0.0044 + 0.02);
    }
}

void AimBrondGunArm(int arm)
{
    UnitRecord& a = gUnits[arm];
    const UnitRecord* parent = UnitAt(a.parentUnit);
    if (!parent) return;
    // Wrapping to minus gFireRestFrames gives a rest before the auxTimer > 23 check can start a
    // new burst.
    if (++a.auxTimer > 512) a.auxTimer = -gFireRestFrames;
    const bool firing = a.chainFlag > 0;
    // The arm reaches 2 * animState px beyond a point 110 px ahead of the body: 40 px at rest up
    // to 240 px while firing, eased 5% a frame.
    if (firing) a.animState = uint8_t(std::min(a.animState + 2, 120));
    else a.animState = uint8_t(std::max(a.animState - 2, 20));

    const double tx = parent->worldX + 110.0 * std::cos(parent->steerTargetX) + 2.0 * a.animState * std::cos(a.steerTargetX);
    const double ty = parent->worldY + 110.0 * std::sin(parent->steerTargetX) + 2.0 * a.animState * std::sin(a.steerTargetX);
    a.worldX += (tx - a.worldX) * 0.05;
    a.worldY += (ty - a.worldY) * 0.05;

    const double lead = LeadAngleAtPlayer(2, a.worldX, a.worldY, 9.25);
    const double error = AngleDifference(a.steerTargetX, lead);
    // While firing the aim turns at most 0.01 a frame; otherwise at most 0.1.
    a.steerTargetX += std::clamp(error, firing ? -0.01 : -0.1, firing ? 0.01 : 0.1);

    if (firing) {
        // The burst counts chainFlag down from 120 in four 30-count cycles; shots come at k 0, 6,
        // 12 and 18, so 16 in a full burst.
        const int k = (120 - a.chainFlag) % 30;
        if (k < 6 && std::fabs(error) > 0.1) {
            a.chainFlag = 0; // the aim slipped at the start of a cycle: the burst breaks off
        } else {
            if (k < 20 && k % 6 == 0 && gEnemyFireEnabled) FireFastBullet(0, 0, a.worldX, a.worldY, a.steerTargetX);
            --a.chainFlag;
        }
    } else if (std::fabs(error) < 0.05 && a.auxTimer > 23) {
        a.chainFlag = 120;
    }
    ShapeBrondGunArm(arm);
}

void StepBrondMissileArm(int arm)
{
    UnitRecord& a = gUnits[arm];
    // Only variants 1 to 3 carry missile racks.
    if (a.variant < 1 || a.variant > 3) return;
    const UnitRecord* parent = UnitAt(a.parentUnit);
    if (!parent) return;
    const int t = parent->stateTimer;
    // homeX ramps between 0 and 1, faster for higher variants: down after count 446 of the body's
    // timer, up before it.
    if (t > 446) a.homeX = std::max(0.0, a.homeX - a.variant * 0.005);
    else a.homeX = std::min(1.0, a.homeX + a.variant * 0.01);
    // Each arm fires at two timer values: variant 1 at 30 and 43, 2 at 34 and 47, 3 at 38 and 51;
    // even values launch shape 1, odd ones shape 2.
    if (t >= 30 && t <= 53 && t % 13 == 4 * a.variant) {
        const double reach = a.variant == 2 ? 30.0 : 60.0;
        LaunchEnemyMissile(arm, 0, a.worldX + reach * std::cos(a.steerTargetX),
                           a.worldY + reach * std::sin(a.steerTargetX), a.steerTargetX, t % 2 + 1);
    }
}

void SetArmShielding(int arm, int holdLevel)
{
    UnitRecord& a = gUnits[arm];
    // The sign of typeParam carries the shielding while its size is kept.
    if (holdLevel > 49) {
        a.damageToShipPart = 0;
        a.typeParam = std::abs(a.typeParam);
    } else {
        a.countdownB = 4;
        a.groupFlag = 4;
        a.damageToShipPart = 1;
        a.typeParam = -std::abs(a.typeParam);
    }
}

void PrepareBrondArms(int body)
{
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& r = gUnits[i];
        // Only remnant pieces of this body are reset; they are moved to the origin, cleared and
        // given variant 255.
        if (r.behaviourType != UnitTypeBrondRemnant || r.parentUnit != body) continue;
        r.stateTimer = 0;
        r.auxTimer = 0;
        r.worldX = r.worldY = 0.0;
        r.velocityX = r.velocityY = 0.0;
        r.speed = 0.0;
        r.onScreen = 0;
        r.chainFlag = 0;
        r.groupFlag = 0;
        r.kindFlag = 0;
        FillUnitHistory(i);
        // A pilot record is reset only for a valid index, and the link is always cleared.
        if (IsPilotIndex(r.pilotIndex)) ResetPilotRecord(r.pilotIndex);
        r.pilotIndex = -1;
        r.variant = 255;
    }
}

void ReleaseBrondMissiles(int body)
{
    // The table holds the body and every unit hanging from it, its held unit included, and is
    // filled before any missile is let go.
    bool launcher[kUnitCount] = {};
    for (int i = 0; i < kUnitCount; ++i) {
        if (i != body && !HangsFrom(gUnits[i], body)) continue;
        launcher[i] = true;
        SelfDestructMissilesOfUnit(i);
    }
    for (EnemyMissile& m : gEnemyMissiles) {
        // The launcher index is checked before it indexes the table; matching missiles lose
        // guidance and live at most 30 more frames.
        if (!m.active || !IsUnitIndex(m.launcherUnit) || !launcher[m.launcherUnit]) continue;
        m.guidance = -1;
        if (m.lifeFrames > 30) m.lifeFrames = 30;
    }
}

void BrondSlam(int body)
{
    const UnitRecord& b = gUnits[body];
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        // The body's own pieces and its held unit are never knocked back.
        if (i == body || u.alive == 0 || u.parentUnit == body) continue;
        if (PointDistance(u.worldX, u.worldY, b.worldX, b.worldY) >= 300.0) continue;
        AddKnockback(i, 10, AngleToPoint(u.worldX, u.worldY, b.worldX, b.worldY));
    }
    SpawnShockRingWithFlash(body, b.worldX, b.worldY);
    ClearProjectilesAtPoint(300, b.worldX, b.worldY);
    // The player is pushed 6 px a frame for 20 frames straight away from the body, at any
    // distance.
    const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, b.worldX, b.worldY);
    gPlayerKnockback.stepX = 6.0 * std::cos(a);
    gPlayerKnockback.stepY = 6.0 * std::sin(a);
    gPlayerKnockback.frames = 20;
}

void ReleaseBrondPieces(int body)
{
    for (UnitRecord& r : gUnits) {
        // Living pieces and the held unit, which also hangs from the body, become remnants with
        // stateTimer -1.
        if (!HangsFrom(r, body) || r.hitPoints <= 0) continue;
        r.behaviourType = UnitTypeBrondRemnant;
        r.stateTimer = -1;
    }
}

int FindNearbyHeldUnit(int unit)
{
    const UnitRecord& u = gUnits[unit];
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& o = gUnits[i];
        if (i == unit || o.alive == 0 || o.behaviourType != UnitTypeBrondHeld) continue;
        // Returns the lowest-index held unit within 300 px, or -1.
        if (PointDistance(o.worldX, o.worldY, u.worldX, u.worldY) < 300.0) return i;
    }
    return -1;
}

int FindBrondTarget(int body)
{
    const UnitRecord& b = gUnits[body];
    int best = -1;
    double bestDistance = 300.0;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& o = gUnits[i];
        // The body and its own pieces are no target.
        if (i == body || o.alive == 0 || !o.onScreen || IsUnitIndex(o.followUnit) || o.parentUnit == body) continue;
        const double d = PointDistance(o.worldX, o.worldY, b.worldX, b.worldY);
        if (d >= 300.0) continue;
        // Another Brond within 300 px is returned at once, in index order; otherwise the nearest
        // other unit that follows no one.
        if (o.behaviourType == UnitTypeBrond) return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int IsArmEnemyAlive()
{
    for (const UnitRecord& u : gUnits)
        if (u.alive != 0 && u.onScreen && u.behaviourType == UnitTypeBrond && u.variant == kFree) return 1;
    return 0;
}

void UpdateUnitType31(int unit)
{
    if (!IsUnitIndex(unit)) return;
    // A zero steerTargetY marks the body; pieces carry the bend factor there.
    if (gUnits[unit].steerTargetY == 0.0) UpdateBrondBody(unit);
    else UpdateBrondPiece(unit);
}

void UpdateUnitType29(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // The counter wraps from 513 to 64.
    if (++u.stateTimer > 512) u.stateTimer = 64;
    u.speed = 0.0;
    UnitRecord* body = UnitAt(u.parentUnit);
    if (!body) return;
    const double oldX = u.worldX, oldY = u.worldY;
    u.worldX = body->worldX - 30.0 * std::cos(body->steerTargetX);
    u.worldY = body->worldY - 30.0 * std::sin(body->steerTargetX);
    // It sits 30 px behind the body's facing, and its heading follows its own motion only when it
    // moved.
    if (u.worldX != oldX || u.worldY != oldY) u.heading = AngleToPoint(u.worldX, u.worldY, oldX, oldY);
    // Off screen every 12 counts, a held unit within 300 px of this unit drags the body 10 px
    // toward it.
    if (!u.onScreen && u.stateTimer % 12 == 0) {
        const int other = FindNearbyHeldUnit(unit);
        if (other >= 0) MoveToward(*body, gUnits[other].worldX, gUnits[other].worldY, 10.0);
    }
}

void UpdateUnitType34(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    u.speed = 26.0;
    if (u.auxTimer < 1) {
        if (u.onScreen) {
            ++u.stateTimer;
            // The sound's pitch follows the clipped squared distance to the player.
            PlayDistancePitchedSound(TruncToInt(PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY)));
            SpawnParticlePairKind1(u.worldX, u.worldY);
            SpawnParticlePairKind1(u.worldX + u.speed * 0.5 * std::cos(u.heading),
                                   u.worldY + u.speed * 0.5 * std::sin(u.heading));
        }
        // Once the player lies below it, the carrier slows to 6 and starts the drop countdown.
        if (gPlayer.worldY > u.worldY) u.auxTimer = 1;
        if (!u.onScreen) {
            u.heading = AngleToPlayerFrom(u);
            u.speed = 24.0;
        }
    } else {
        ++u.auxTimer;
        u.speed = 6.0;
        // The drop comes at auxTimer 23; the Brond starts at auxTimer 180, so its first hold step
        // makes it 181 and luring can begin. The carrier is reset whether or not fire is enabled.
        if (u.auxTimer > 22) {
            if (gEnemyFireEnabled) {
                const int b = SpawnUnitType31(u.worldX, u.worldY, u.heading, 0, -1);
                if (b >= 0) {
                    gUnits[b].auxTimer = 180;
                    SpawnChainRing(u.worldX, u.worldY, 5);
                }
            }
            ResetUnit(unit);
            return;
        }
    }
    u.steerTargetX = u.heading + kGamePi;
    MoveAlongHeading(u);
}

void UpdateUnitType51(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    ++u.stateTimer;
    u.velocityY *= 0.96;
    // Speed adds 0.05 a frame to the fall, 6 more by frame 120, while the drift decays.
    u.speed += 0.05;
    u.velocityX *= 0.99;
    u.worldX += u.velocityX;
    u.worldY += u.velocityY + u.speed;
    if (u.stateTimer <= 120) return;
    // After 120 frames a nonzero variant releases a Brond; variant 0 only explodes.
    if (u.variant != 0) {
        const int b = SpawnUnitType31(u.worldX, u.worldY, u.heading, 0, -1);
        if (b >= 0) {
            gUnits[b].auxTimer = 180;
            SpawnChainRing(u.worldX, u.worldY, 5);
        }
    } else {
        SpawnEffectType7Explosion(u.worldX, u.worldY, 0.0);
    }
    ResetUnit(unit);
}
