// The tailed wisps: slow, heavy wisps that travel their route, a leader or home off screen and drift toward
// the player once seen. Type 3 (and 47) fires rotating fans of aimed bullets; type 5 fires missile salvos
// shaped by the player's distance and the difficulty. Both move by a stored vector recomputed on a few
// frames of their 110-frame cycle.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

// Both types wrap stateTimer at 110. Frame 10 of each cycle is their steering frame.
constexpr int kCycleFrames = 110;

void SetVelocity(UnitRecord& u, double speed, double angle)
{
    // The stored vector is added to the position on every frame. Only the steering frames
    // recompute it.
    u.velocityX = speed * std::cos(angle);
    u.velocityY = speed * std::sin(angle);
}

// The difficulty index as a loop count; an unknown code counts as easy.
int SalvoExtraPairs()
{
    return std::clamp(GetDifficultyIndex(), 0, 3);
}

// Step 3 of type 3 off screen: the route, then the leader or the home point.
void SteerTailedWispOffScreen(int unit)
{
    UnitRecord& u = gUnits[unit];
    FollowUnitRoute(unit);
    // With a leader, the wisp aims at the leader's position plus its own home offset, at 1.5 times
    // the leader's speed. A leader at 0 hit points or below releases it: the wisp stops and makes
    // its current position home.
    if (u.parentUnit >= 0) {
        const UnitRecord* leader = UnitAt(u.parentUnit);
        if (!leader) {
            u.parentUnit = -1; // a leader outside the table is no leader
        } else {
            u.heading = AngleToPoint(leader->worldX + u.homeX, leader->worldY + u.homeY, u.worldX, u.worldY);
            u.speed = leader->speed * 1.5;
            if (leader->hitPoints <= 0) {
                u.parentUnit = -1;
                u.speed = 0.0;
                u.homeX = u.worldX;
                u.homeY = u.worldY;
            }
            SetVelocity(u, u.speed, u.heading);
            return;
        }
    }
    u.heading = AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
    // Beyond 2000 px from the player, the speed is set by the distance to home: 10 past 1200 px
    // and 6 past 400 px. Otherwise the speed is left as it was.
    if (PlayerDistanceFrom(u) > 2000.0) {
        const double home = PointDistance(u.homeX, u.homeY, u.worldX, u.worldY);
        if (home > 1200.0) u.speed = 10.0;
        else if (home > 400.0) u.speed = 6.0;
    }
    SetVelocity(u, u.speed, u.heading);
}

} // namespace

void UpdateUnitType3(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    if (++u.stateTimer == kCycleFrames) u.stateTimer = 0;

    // On frames 1, 11, 21 and so on, a wisp faster than 2 drops to 2 within 1200 px of the player.
    // It then sidesteps 0.5 rad by PickAvoidSide's sign.
    if (u.stateTimer % 10 == 1 && u.speed > 2.0) {
        if (PlayerDistanceFrom(u) < 1200.0) u.speed = 2.0;
        const int side = PickAvoidSide(unit);
        SetVelocity(u, u.speed, u.heading + side * 0.5);
    }
    if (u.stateTimer == 10) {
        if (u.onScreen) {
            u.heading = AngleToPlayerFrom(u);
            u.speed = 2.0;
            SetVelocity(u, 2.0, u.heading);
        } else {
            SteerTailedWispOffScreen(unit);
        }
    }
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;

    if (!u.onScreen) return;
    // After 214 the fire counter restarts at -gFireRestFrames, which gives a rest before the next
    // fan.
    if (++u.auxTimer > 214) u.auxTimer = -gFireRestFrames;
    const int t = u.auxTimer;
    const bool easy = gDifficultyCode == DifficultyEasy;
    // The fan fires from 85 to 144, every 12th frame (96, 108, 120, 132, 144) or every 16th on
    // easy (96, 112, 128, 144). At 96 the aim snaps to the lead angle; later shots turn toward it
    // by at most 0.1 rad.
    if (t > 84 && t <= 144 && t % (easy ? 16 : 12) == 0) {
        const double lead = LeadAngleForBullet(u.worldX, u.worldY);
        if (t == 96) u.steerTargetX = lead;
        else u.steerTargetX += ClampedTurn(u.steerTargetX, lead, 0.1);
        FireEnemyBullet(6, 0, u.worldX, u.worldY, u.steerTargetX, 1);
    }
    // Above easy, an extra aimed burst fires every 4th frame from 204 to 212.
    if (t > 200 && !easy && t % 4 == 0)
        FireEnemyBullet(6, 0, u.worldX, u.worldY, LeadAngleForBullet(u.worldX, u.worldY), 1);
}

int FireMissilesAtUnitZero(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    // Only variant 1 fires, and only within 2500 px of unit record 0: two missiles at ±1 rad. It
    // returns 1 when it fires, so callers can set a longer rest.
    if (!u || u->variant != 1) return 0;
    const UnitRecord& target = gUnits[0];
    if (PointDistance(target.worldX, target.worldY, u->worldX, u->worldY) >= 2500.0) return 0;
    const double a = AngleToPoint(target.worldX, target.worldY, u->worldX, u->worldY);
    LaunchEnemyMissile(unit, 16, u->worldX, u->worldY, a + 1.0, 0);
    LaunchEnemyMissile(unit, 16, u->worldX, u->worldY, a - 1.0, 0);
    return 1;
}

void UpdateUnitType5(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    if (++u.stateTimer == kCycleFrames) u.stateTimer = 0;
    if (u.stateTimer == 10) {
        FollowUnitRoute(unit);
        u.heading = u.onScreen ? AngleToPlayerFrom(u) : AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
        u.heading += PickAvoidSide(unit) * 0.5;
        SetVelocity(u, 2.0, u.heading);
    }
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
    if (++u.auxTimer > 500) u.auxTimer = -gFireRestFrames;
    // The salvo logic runs only on the frame the counter reaches 10.
    if (u.auxTimer != 10) return;

    const int d = TruncToInt(PlayerDistanceFrom(u));
    // Beyond 2000 px the wisp fires only at unit 0. auxTimer is set to 300 after a launch, or to 0
    // when nothing fired, which starts the wait again.
    if (d > 2000) {
        u.auxTimer = FireMissilesAtUnitZero(unit) ? 300 : 0;
        return;
    }
    if (d > 800 && FireMissilesAtUnitZero(unit)) {
        u.auxTimer = 240;
        return;
    }
    const double a = AngleToPlayerFrom(u);
    const int n = SalvoExtraPairs();
    const double x = u.worldX, y = u.worldY;
    // From 301 to 800 px, one missile goes ahead, an uncounted one goes back, and n pairs fan 0.3
    // rad apart. The k = 0 pair both fly at a, so index 3 gives angles 0, 0, ±0.3 and ±0.6.
    if (d > 300) {
        LaunchEnemyMissile(unit, 122, x, y, a, 0);
        LaunchUncountedMissile(unit, 1, x, y, a + kGamePi, 2);
        u.auxTimer = 300;
        for (int k = 0; k < n; ++k) {
            LaunchUncountedMissile(unit, 1, x, y, a + 0.3 * k, k % 2 + 1);
            LaunchUncountedMissile(unit, 1, x, y, a - 0.3 * k, k % 2 + 1);
        }
        return;
    }
    // Within 300 px, the side missiles depend on difficulty: hard adds ±3.0 and ±2.3, normal adds
    // ±2.8, and all levels fire ±1.5. n uncounted pairs then go behind at 0.1 rad spacing.
    if (gDifficultyCode == DifficultyHard) {
        LaunchEnemyMissile(unit, 0, x, y, a - 3.0, 1);
        LaunchEnemyMissile(unit, 0, x, y, a + 3.0, 1);
        LaunchEnemyMissile(unit, 0, x, y, a - 2.3, 0);
        LaunchEnemyMissile(unit, 0, x, y, a + 2.3, 0);
    } else if (gDifficultyCode == DifficultyNormal) {
        LaunchEnemyMissile(unit, 0, x, y, a - 2.8, 0);
        LaunchEnemyMissile(unit, 0, x, y, a + 2.8, 0);
    }
    LaunchEnemyMissile(unit, 0, x, y, a - 1.5, 2);
    LaunchEnemyMissile(unit, 0, x, y, a + 1.5, 2);
    const double back = a + kGamePi;
    for (int k = 0; k < n; ++k) {
        LaunchUncountedMissile(unit, 1, x, y, back + 0.1 * k, k % 2);
        LaunchUncountedMissile(unit, 1, x, y, back - 0.1 * k, k % 2);
    }
}
