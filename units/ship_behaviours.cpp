// The capital ships at work: turrets riding their hulls and firing on fixed frame cycles, the frigate core's
// laser, the protector hull with its main laser, engine and body, the route-following escort, the
// stationary laser turret and the transport that tries to slip away to the right of the map.
#include "units/units_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/behaviour_shared.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRoundSpeed = 9.25; // the fast rounds of the tracer and burst guns
constexpr double kShipEdgeBand = 1200.0;
constexpr double kShipEdgeTurn = 0.04;

double Sign(double d) { return d > 0.0 ? 1.0 : -1.0; }

double DistanceToPlayer(const UnitRecord& u) { return PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY); }

bool PlayerWithin(const UnitRecord& u, double range)
{
    return PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY) < range * range;
}

bool IsEasy() { return GetDifficultyIndex() == 0; }

// Advances a cycle counter 0..last; true on the frame it wrapped.
bool StepCycle(int32_t& timer, int last)
{
    if (++timer <= last) return false;
    timer = 0;
    return true;
}

// The player's position some frames ahead (fewer while the screen is dark).
double AngleToPredictedPlayer(const UnitRecord& u, int frames, int darkFrames)
{
    const int n = gDarknessLevel != 0 ? darkFrames : frames;
    return AngleToPoint(gPlayer.worldX + n * gPlayerVelocity[0], gPlayer.worldY + n * gPlayerVelocity[1], u.worldX,
                        u.worldY);
}

// The heavy flak gun's aim: a snap within 0.05, else a turn rate that builds by 0.0005 up to 0.03.
void AimHeavyFlak(UnitRecord& t, double wanted)
{
    const double d = AngleDifference(t.steerTargetX, wanted);
    if (d > -0.05 && d < 0.05) {
        t.steerTargetX = wanted;
        t.turnRate = 0.0;
        return;
    }
    if (t.turnRate * d < 0.0) t.turnRate = 0.0;
    t.turnRate = std::clamp(t.turnRate + 0.0005 * Sign(d), -0.03, 0.03);
    t.steerTargetX += t.turnRate;
}

// Frame 8 of a heavy flak cycle: one shell when the aim is within 1 rad and the player within 2000 px.
void FireHeavyFlak(UnitRecord& t, double wanted)
{
    if (!gEnemyFireEnabled || std::fabs(AngleDifference(t.steerTargetX, wanted)) >= 1.0 || !PlayerWithin(t, 2000.0))
        return;
    FireFlakShellStandard(8, t.worldX, t.worldY, t.steerTargetX);
    SpawnSmallFlareKind2(t.worldX + 30.0 * std::cos(t.steerTargetX), t.worldY + 30.0 * std::sin(t.steerTargetX),
                         t.steerTargetX);
    t.turnRate = 0.0;
}

// Keeps a limited turret's aim between its lower (homeY) and upper (homeX) limits; true when it touched one.
bool ClampToLimits(UnitRecord& t)
{
    if (t.steerTargetX < t.homeY) {
        t.steerTargetX = t.homeY;
        return true;
    }
    if (t.steerTargetX > t.homeX) {
        t.steerTargetX = t.homeX;
        return true;
    }
    return false;
}

void LaunchAlong(int unit, const UnitRecord& t, double angle, double out, int launchKind, int shape)
{
    LaunchEnemyMissile(unit, launchKind, t.worldX + out * std::cos(angle), t.worldY + out * std::sin(angle), angle,
                       shape);
}

void RunMissileBattery(int unit, UnitRecord& t)
{
    StepCycle(t.stateTimer, 959);
    if (!gEnemyFireEnabled || (t.stateTimer != 8 && t.stateTimer != 98)) return;
    const UnitRecord& core = gUnits[0];
    if (gStageNumber == 5 && !PlayerWithin(t, 1000.0) &&
        PointDistanceSquaredClipped(t.worldX, t.worldY, core.worldX, core.worldY) < 2500.0 * 2500.0) {
        LaunchEnemyMissile(unit, 16, t.worldX, t.worldY, kGamePi, 0);
        return;
    }
    if (!PlayerWithin(t, 3000.0)) return;
    for (double spread : {-0.3, 0.0, 0.3}) LaunchAlong(unit, t, t.steerTargetX + spread, 20.0, 0, 0);
}

void RunMissileLauncher(int unit, UnitRecord& t)
{
    StepCycle(t.stateTimer, 743);
    if (!gEnemyFireEnabled || (t.stateTimer != 0 && t.stateTimer != 55 && t.stateTimer != 110)) return;
    if (PlayerWithin(t, 3000.0)) LaunchAlong(unit, t, t.steerTargetX, 20.0, 0, 0);
}

void RunProtectorEngine(UnitRecord& t, UnitRecord& hull)
{
    StepCycle(t.stateTimer, 23);
    if (t.stateTimer % 3 != 0 || hull.speed <= 0.0) return;
    t.heading += ClampedTurn(t.heading, hull.heading, 0.01);
    hull.velocityX += 0.1 * std::cos(t.heading);
    hull.velocityY += 0.1 * std::sin(t.heading);
    t.steerTargetX += std::clamp(hull.steerTargetX - t.steerTargetX, -0.1, 0.1);
}

void FireFastRoundPair(const UnitRecord& t)
{
    const double a = t.steerTargetX;
    FireFastBullet(2, 0, t.worldX, t.worldY, a);
    SpawnSmallFlareColoured(242, t.worldX, t.worldY, a);
}

// The tracer guns; the variant for negative angles takes its new aim below 0 before the limits.
void RunTracerGun(int unit, UnitRecord& t, bool negativeAngles)
{
    StepCycle(t.stateTimer, 53);
    if (t.stateTimer >= 31) {
        double aim = AimTurret(unit, -30, kRoundSpeed);
        if (negativeAngles && aim > 0.0) aim -= kGameTwoPi;
        t.steerTargetX = aim;
        if (ClampToLimits(t)) t.stateTimer = 50;
    } else {
        t.turnRate = 0.0;
        if (gEnemyFireEnabled && t.stateTimer % 4 == 0) FireFastRoundPair(t);
    }
}

void RunTimedMissileLauncher(int unit, UnitRecord& t)
{
    StepCycle(t.stateTimer, 63);
    const double a = t.steerTargetX;
    const double mx = t.worldX + 10.0 * std::cos(a);
    const double my = t.worldY + 10.0 * std::sin(a);
    if (t.auxTimer == 0) {
        if (gEnemyFireEnabled && PlayerWithin(t, 1200.0)) {
            t.auxTimer = 1;
            t.aiCounter = 0; // the extra launches of this volley
            LaunchTimedMissile(unit, mx, my, a);
        }
        return;
    }
    ++t.auxTimer;
    if (t.auxTimer % 16 == 0 && t.aiCounter < 2) {
        const double side = a + (t.aiCounter == 0 ? -kGamePi / 2.0 : kGamePi / 2.0);
        ++t.aiCounter;
        if (gEnemyFireEnabled) LaunchTimedMissile(unit, mx + 6.0 * std::cos(side), my + 6.0 * std::sin(side), a);
    }
    if (t.auxTimer > 800 - 200 * GetDifficultyIndex()) t.auxTimer = 0;
}

// The fast-round and burst guns share a 90-frame cycle with a reload pause between cycles. The frame that
// starts a cycle still runs (it is a firing frame); the pause follows it.
bool StepGunCycle(UnitRecord& t)
{
    if (t.auxTimer > 0) {
        --t.auxTimer;
        return false;
    }
    if (StepCycle(t.stateTimer, 89)) {
        const int pause = 60 - 30 * GetDifficultyIndex();
        if (pause > 0) t.auxTimer = pause;
    }
    return true;
}

int GunFiringFrames() { return IsEasy() ? 51 : 61; }

void RunFastRoundGun(int unit, UnitRecord& t)
{
    if (!StepGunCycle(t)) return;
    if (t.stateTimer < GunFiringFrames()) {
        t.steerTargetX = AimTurret(unit, 3, kRoundSpeed);
        if (gEnemyFireEnabled && t.stateTimer % 5 == 0) {
            FireFastBullet(0, 0, t.worldX, t.worldY, t.steerTargetX);
            SpawnSmallFlareWithSound(t.worldX, t.worldY, t.steerTargetX);
        }
        return;
    }
    t.steerTargetX += ClampedTurn(t.steerTargetX, AngleToPlayerFrom(t), 0.09);
}

void RunBurstGun(int unit, UnitRecord& t)
{
    if (!StepGunCycle(t)) return;
    t.steerTargetX = AimTurret(unit, 3, kRoundSpeed);
    if (!gEnemyFireEnabled || t.stateTimer >= GunFiringFrames() || t.stateTimer % 5 != 0) return;
    // Two barrels: the left one on even frames, the right one on odd frames.
    const double a = t.steerTargetX;
    const double barrel = a + (t.stateTimer % 2 == 0 ? 0.2 : -0.2);
    const double x = t.worldX + 3.0 * kRoundSpeed * std::cos(barrel) + 2.0 * kRoundSpeed * std::cos(a);
    const double y = t.worldY + 3.0 * kRoundSpeed * std::sin(barrel) + 2.0 * kRoundSpeed * std::sin(a);
    FireFastBullet(0, 0, x, y, a);
    SpawnSmallFlareWithSound(x - 21.0 * std::cos(a), y - 21.0 * std::sin(a), a);
}

void RunMissilePod(int unit, UnitRecord& t)
{
    StepCycle(t.stateTimer, 854 - 100 * GetDifficultyIndex());
    if (t.onScreen) {
        // The pod's door: a phase that swings between 2 and 5 while the pod is in view.
        t.turnRate += t.turnRate < 3.0 ? 0.1 : 0.05;
        if (t.turnRate > 5.0) t.turnRate = 2.0;
        t.steerTargetY = (2.0 - std::fabs(3.0 - t.turnRate)) * 80.0;
        if (t.stateTimer < 30) t.steerTargetX -= 0.20943930079980932;
        else if (t.stateTimer >= 201 && t.stateTimer <= 229) t.steerTargetX += 0.20943930079980932;
        else t.steerTargetX += 0.01;
        return;
    }
    t.turnRate = 2.0;
    if (!gEnemyFireEnabled || t.stateTimer != 16 || t.missilesInFlight >= 2) return;
    const double a = AngleToPlayerFrom(t);
    if (GetDifficultyIndex() >= 2 && PlayerWithin(t, 1400.0)) {
        LaunchEnemyMissile(unit, 0, t.worldX, t.worldY, a + 2.0, 1);
        LaunchEnemyMissile(unit, 0, t.worldX, t.worldY, a - 2.0, 1);
    } else if (PlayerWithin(t, 4000.0)) {
        LaunchEnemyMissile(unit, 0, t.worldX, t.worldY, a, 1);
    }
}

void RunDefaultGun(int unit, UnitRecord& t)
{
    StepCycle(t.stateTimer, 139);
    if (!t.onScreen) return;
    t.steerTargetX = AimTurret(unit, 3, gBulletSpeedBonus);
    const int period = IsEasy() ? 21 : 17;
    if (!gEnemyFireEnabled || t.stateTimer >= 76 || t.stateTimer % period != 0) return;
    const double a = t.steerTargetX;
    FireEnemyBullet(8, 0, t.worldX, t.worldY, a, 1);
    SpawnSmallFlareWithSound(t.worldX + 10.0 * std::cos(a), t.worldY + 10.0 * std::sin(a), a);
}

// The shared steering of the route ships (its exact turning is the ship's own: a steady 0.01 rad a step).
void SteerShip(UnitRecord& u)
{
    const double toHome = AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
    double target = toHome;
    if (u.onScreen && !(PointDistanceSquaredClipped(u.homeX, u.homeY, u.worldX, u.worldY) > 1200.0 * 1200.0)) {
        target = AngleToPlayerFrom(u);
        // A player straight ahead is passed broadside rather than rammed.
        if (std::cos(AngleDifference(u.heading, target)) > 0.6)
            target += AngleDifference(u.heading, target) < 0.0 ? 0.6 : -0.6;
    }
    u.heading += ClampedTurn(u.heading, target, 0.01);
}

// Every fourth frame of the cycle: speed, steering, the route and the turn toward its goal.
void StepRouteShip(int unit, UnitRecord& u, double speed)
{
    if (u.stateTimer % 4 == 0) {
        u.speed = speed;
        if (u.variant == 0) SteerShip(u);
        FollowUnitRoute(unit);
        if (u.routeIndex >= 0) u.heading += ClampedTurn(u.heading, AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY), 0.01);
        // Nothing else steers a stage target whose route is done; 1200 px from the map's edge it turns back,
        // 0.04 rad a steering frame: at some 1.6 px a frame that is a circle of 170 px, and the ship reaches
        // 350 px about the hull.
        else if (u.variant != 0 && u.targetClass == 1)
            TurnBackFromMapEdge(u.heading, u.worldX, u.worldY, kShipEdgeBand, kShipEdgeTurn);
        u.velocityX = u.speed * std::cos(u.heading);
        u.velocityY = u.speed * std::sin(u.heading);
    }
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
}

// The protector's run at the unit the stage names in counter 4. Both indexes are checked against the table.
void RunProtectorToTarget(int unit, UnitRecord& h)
{
    const UnitRecord* engine = UnitAt(unit + 2);
    if (!engine || engine->hitPoints <= 0) {
        h.hitPoints = int16_t(h.hitPoints - 1);
        if (h.hitPoints <= 0) {
            DestroyUnit(unit, 0);
            return;
        }
    }
    const UnitRecord* target = UnitAt(gStageCounters[4]);
    if (!target) return;
    const double spotX = target->worldX + 1000.0 * std::cos(1.0);
    const double spotY = target->worldY + 1000.0 * std::sin(1.0);
    const bool near = PointDistanceSquaredClipped(target->worldX, target->worldY, h.worldX, h.worldY) < 400.0 * 400.0;
    h.heading = near ? 1.0 : AngleToPoint(spotX, spotY, h.worldX, h.worldY);
    h.speed = 4.1;
    h.velocityX = h.speed * std::cos(h.heading);
    h.velocityY = h.speed * std::sin(h.heading);
    if (h.worldY < target->worldY && !PlayerWithin(h, 1000.0)) {
        h.worldX += 24.0 * std::cos(h.heading);
        h.worldY += 24.0 * std::sin(h.heading);
    }
}

void RunProtectorLaser(int unit, UnitRecord& h)
{
    ++h.auxTimer;
    if (h.auxTimer == 59 || h.auxTimer == 60) h.auxTimer = 0; // no charge started this round
    if (h.auxTimer > 380 + 42 * GetDifficultyIndex()) h.auxTimer = 0;
    double wanted = h.steerTargetX;
    if (h.auxTimer <= 59) {
        wanted = AngleToPredictedPlayer(h, 90, 72);
    } else if (h.auxTimer <= 139) {
        wanted = AngleToPlayerLeadPoint(150 - h.auxTimer, h.worldX, h.worldY);
    }
    const double limit = h.onScreen && h.auxTimer > 120 ? 0.001 : 0.003;
    h.steerTargetX = std::clamp(h.steerTargetX + ClampedTurn(h.steerTargetX, wanted, limit), 2.0, 3.2);
    if (h.auxTimer <= 59 && h.auxTimer % 4 == 0 && gEnemyFireEnabled &&
        std::fabs(AngleDifference(h.steerTargetX, wanted)) < 0.1 && PlayerWithin(h, 4000.0)) {
        ChargeUnitLaser(unit, 190, h.steerTargetX);
        h.auxTimer = 61;
    }
}

// The frigate core's patrol, every 40 frames: variant 1 holds 1600 to 1800 px above the player.
void RunFrigatePatrol(UnitRecord& u)
{
    if (u.variant == 1) {
        const double above = gPlayer.worldY - u.worldY;
        if (above >= 1600.0 && above <= 1800.0) {
            u.speed = 0.0;
        } else {
            u.heading = above < 1600.0 ? -kGamePi / 2.0 : kGamePi / 2.0;
            u.speed = 3.0;
        }
        if (u.worldY < 2500.0) {
            u.variant = 2;
            u.speed = 1.0;
            u.heading = kGamePi / 2.0;
        }
    } else if (u.variant == 2 && u.worldY > 4200.0) {
        u.variant = 1;
    }
    u.velocityX = u.speed * std::cos(u.heading);
    u.velocityY = u.speed * std::sin(u.heading);
}

} // namespace

double AimTurret(int turret, int leadFrames, double shotSpeed)
{
    UnitRecord* tp = UnitAt(turret);
    if (!tp) return 0.0;
    UnitRecord& t = *tp;
    const double wanted = LeadAngleAtPlayer(leadFrames, t.worldX, t.worldY, shotSpeed);
    const double d = AngleDifference(t.steerTargetX, wanted);
    if (d > -0.05 && d < 0.05) {
        t.turnRate = 0.0;
        return wanted;
    }
    if (t.turnRate * d < 0.0) t.turnRate = 0.0;
    t.turnRate = std::clamp(t.turnRate + 0.0045 * Sign(d), -0.09, 0.09);
    return t.steerTargetX + t.turnRate;
}

void UpdateUnitType80(int unit)
{
    UnitRecord* tp = UnitAt(unit);
    if (!tp) return;
    UnitRecord& t = *tp;
    UnitRecord* hull = UnitAt(t.parentUnit);
    if (!hull) return;
    t.worldX = hull->worldX + t.velocityX;
    t.worldY = hull->worldY + t.velocityY;
    if (t.targetClass == 2) return;

    switch (t.drawKind) {
    case 66: case 101: case 69: {
        StepCycle(t.stateTimer, 139);
        const double wanted = LeadAngleAtPlayer(8, t.worldX, t.worldY, 6.6);
        AimHeavyFlak(t, wanted);
        if (t.drawKind == 69) ClampToLimits(t);
        if (t.stateTimer == 8) FireHeavyFlak(t, wanted);
        return;
    }
    case 70: RunMissileBattery(unit, t); return;
    case 71: RunMissileLauncher(unit, t); return;
    case 73: return; // a plate only shields the hull
    case 77: RunProtectorEngine(t, *hull); return;
    default: break;
    }
    switch (t.typeValue) {
    case 1: RunTracerGun(unit, t, false); break;
    case 11: RunTracerGun(unit, t, true); break;
    case 2: RunTimedMissileLauncher(unit, t); break;
    case 3: RunFastRoundGun(unit, t); break;
    case -1: RunBurstGun(unit, t); break;
    case -4: RunMissilePod(unit, t); break;
    default: RunDefaultGun(unit, t); break;
    }
}

void UpdateUnitType65(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
    StepCycle(u.stateTimer, 251);
    const int frame = u.stateTimer;

    int ahead = TruncToInt((202 - frame) * 0.7);
    if (gDarknessLevel != 0) ahead = TruncToInt(ahead * 0.8);
    const double wanted = AngleToPredictedPlayer(u, ahead, ahead);
    const double d = AngleDifference(u.steerTargetX, wanted);
    double limit = 0.03;
    if (frame >= 50) {
        limit = (210 - frame) * 0.00005;
        const double distance = DistanceToPlayer(u);
        if (distance > 1000.0) limit *= 900.0 / distance;
    }
    u.turnRate = std::clamp(u.turnRate + 0.001 * Sign(d), -std::fabs(limit), std::fabs(limit));
    if (std::fabs(d) < 0.01) {
        u.turnRate *= 0.9;
        if (std::fabs(d) < 0.001) u.turnRate *= 0.5;
    }
    if (frame > 230) u.turnRate = 0.0;
    u.steerTargetX += u.turnRate;

    if (frame == 40 && std::fabs(d) > 0.2) u.stateTimer = 0;
    if (frame == 50 && gEnemyFireEnabled && PlayerWithin(u, 2800.0)) FireUnitLaser(unit, 0);
    // Sparks trail the beam while it burns.
    if (frame > 50 && frame < 220 && frame % 6 == 0) SpawnSpark(30, u.worldX, u.worldY);
    if (frame % 40 == 0) RunFrigatePatrol(u);
}

void UpdateUnitType64(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
    StepCycle(u.stateTimer, 191);
    if (u.stateTimer < 50) {
        const double wanted = AngleToPredictedPlayer(u, 92, 73);
        if (std::fabs(AngleDifference(u.steerTargetX, wanted)) < 0.02) {
            u.stateTimer = 50;
        } else {
            u.steerTargetX += ClampedTurn(u.steerTargetX, wanted, 0.02);
            if (u.stateTimer == 41) u.stateTimer = 30; // passed frame 40 without aiming
        }
    }
    if (u.stateTimer == 50 && gEnemyFireEnabled && PlayerWithin(u, 4200.0)) ChargeUnitLaser(unit, 0, u.steerTargetX);
}

void UpdateUnitType86(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    StepCycle(u.stateTimer, 320);
    StepRouteShip(unit, u, 2.0);
    const double wanted = LeadAngleAtPlayer(8, u.worldX, u.worldY, 6.6);
    AimHeavyFlak(u, wanted);
    if (u.stateTimer >= u.auxTimer || u.stateTimer % 32 != 8) return;
    if (!gEnemyFireEnabled || std::fabs(AngleDifference(u.steerTargetX, wanted)) >= 1.0 || !PlayerWithin(u, 2000.0))
        return;
    FireFlakShellStandard(8, u.worldX, u.worldY, u.steerTargetX);
    SpawnSmallFlareKind2(u.worldX, u.worldY, u.steerTargetX);
    // The next cycle fires once, twice or three times by the difficulty; very hard keeps what it had.
    switch (GetDifficultyIndex()) {
    case 0: u.auxTimer = 9; break;
    case 1: u.auxTimer = 41; break;
    case 2: u.auxTimer = 77; break;
    default: break;
    }
}

void UpdateUnitType70(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& h = *up;
    if (h.targetClass == 2) {
        if (h.variant == 0) h.speed = 0.0;
        return;
    }
    StepCycle(h.stateTimer, 387);
    if (h.variant == 7) {
        RunProtectorToTarget(unit, h);
        if (h.alive == 0 || h.behaviourType != UnitTypeProtectorHull) return;
        h.worldX += h.velocityX;
        h.worldY += h.velocityY;
    } else {
        StepRouteShip(unit, h, 1.5);
    }
    RunProtectorLaser(unit, h);
}

void UpdateUnitType71(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& b = *up;
    const UnitRecord* hull = UnitAt(b.parentUnit);
    if (!hull) return;
    b.heading = hull->heading;
    b.worldX = hull->worldX + 40.0 * std::cos(b.heading);
    b.worldY = hull->worldY + 40.0 * std::sin(b.heading);
}

void UpdateUnitType22(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    if (u.auxTimer > 0) --u.auxTimer;
    StepCycle(u.stateTimer, 63);
    if (u.stateTimer % 4 == 0) {
        HitUnitWithFlakShells(unit);
    } else if (!u.onScreen && u.worldX > CurrentStageInfo().mapWidth - 2000) {
        // It escaped: the stage counts the escape once the last transport is gone.
        u.onScreen = 0;
        u.alive = 0;
        bool othersLeft = false;
        for (int i = 0; i < kUnitCount; ++i)
            othersLeft |= i != unit && gUnits[i].alive != 0 && gUnits[i].behaviourType == UnitTypeTransport;
        if (!othersLeft) ++gStageCounters[0];
        return;
    }
    u.worldX += u.speed;
    if (u.onScreen && u.speed > 0.0) SpawnSpark(30, u.worldX - 200.0, u.worldY);
}
