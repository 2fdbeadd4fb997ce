// Lead aim and flak shells: lead times with their rounding and the darkness cut, shots that meet a moving
// player, fuse timing, proximity and pass-by fuses, the ring of 24, relay markers, shield hits and the burst.
#include "tests/fx/gunfire_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using gunfiretest::GunfireTest;

constexpr double kPi = 3.141592653589793;

TEST_F(GunfireTest, LeadTimesRoundHalvesUpAndNeverLeadAShotThatCannotCloseIn)
{
    struct Case {
        double targetX, nextX; // the target on the x axis, the shooter at the origin
        double speed;
        int frames;
    };
    const Case cases[] = {
        {45.0, 45.0, 10.0, 5},      // 4.5 rounds up
        {44.0, 44.0, 10.0, 4},      // 4.4 rounds down
        {300.0, 300.0, 6.6, 45},    // the plain flak shell
        {300.0, 290.0, 10.0, 15},   // coming closer by 10 a frame: 300 / 20
        {300.0, 305.0, 10.0, 60},   // going away by 5: 300 / 5
        {300.0, 312.0, 10.0, 0},    // fleeing faster than the shot
        {300.0, 310.0, 10.0, 0},    // exactly as fast
        {0.0, 0.0, 10.0, 0},        // on the shooter
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramesToIntercept(0.0, 0.0, c.speed, c.targetX, 0.0, c.nextX, 0.0), c.frames)
            << c.targetX << " -> " << c.nextX << " at " << c.speed;

    struct Radius90 {
        double playerX, nextX;
        int frames;
    };
    const Radius90 radius[] = {
        {100.0, 110.0, 9999}, {95.0, 85.0, 1}, {89.0, 200.0, 0}, {100.0, 100.0, 9999}, {190.0, 180.0, 10},
        // A closing step of a hair: the quotient is held at the int range, not wrapped.
        {1e9, 1e9 - 1e-6, std::numeric_limits<int>::max()},
    };
    for (const Radius90& c : radius)
        EXPECT_EQ(FramesToInterceptRadius90(0.0, 0.0, c.playerX, 0.0, c.nextX, 0.0), c.frames) << c.playerX;

    gUnits[7].worldX = 905.0;
    gUnits[7].worldY = 1000.0;
    PutPlayer(1000.0, 1000.0, -10.0, 0.0);
    EXPECT_EQ(FramesForUnitToReachPlayer(7), 1);
    EXPECT_EQ(FramesForUnitToReachPlayer(124), 9999) << "no such unit";
}

TEST_F(GunfireTest, ALeadShotMeetsAPlayerWhoKeepsHisVelocity)
{
    struct Case {
        double vx, vy;
        double speed;
    };
    const Case cases[] = {{0.0, 0.0, 10.0}, {3.0, 0.0, 10.0},  {0.0, 3.0, 10.0}, {-4.0, 2.0, 8.6},
                          {2.0, -2.0, 8.6}, {5.0, 5.0, 14.6},  {-6.0, 0.0, 9.25}};
    const double sx = 700.0, sy = 900.0;
    for (const Case& c : cases) {
        PutPlayer(1000.0, 1000.0, c.vx, c.vy);
        const double a = LeadAngleAtPlayer(0, sx, sy, c.speed);
        double closest = 1e9;
        for (int k = 0; k <= 1200; ++k) { // tenths of a frame: the closest approach along both paths
            const double t = k * 0.1;
            const double bx = sx + t * c.speed * std::cos(a);
            const double by = sy + t * c.speed * std::sin(a);
            const double px = 1000.0 + t * c.vx;
            const double py = 1000.0 + t * c.vy;
            closest = std::min(closest, std::hypot(bx - px, by - py));
        }
        EXPECT_LT(closest, 10.0) << c.vx << "," << c.vy << " at " << c.speed << ": within a bullet's reach";
    }
    // Standing still, every lead aims straight at the player.
    PutPlayer(1000.0, 1000.0, 0.0, 0.0);
    const double straight = std::atan2(100.0, 300.0);
    EXPECT_NEAR(LeadAngleAtPlayer(7, sx, sy, 3.0), straight, 1e-12);
    EXPECT_NEAR(LeadAngleForBullet(sx, sy), straight, 1e-12);
    EXPECT_EQ(LeadAngleAtPlayer(0, 1000.0, 1000.0, 3.0), 0.0) << "from the player's own point";
}

TEST_F(GunfireTest, DarknessLeadsFewerFramesExceptForTheDarknessBlindLead)
{
    // From (700, 1000), speed 10, player 300 px off moving up 4 a frame: lead time 30.
    PutPlayer(1000.0, 1000.0, 0.0, -4.0);
    auto aimAtFrames = [](double f) { return std::atan2(-4.0 * f, 300.0); };
    struct Case {
        int level;
        int cut;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{40, 1}, Case{41, 2}, Case{60, 2}}) {
        gDarknessLevel = uint8_t(c.level);
        EXPECT_NEAR(LeadAngleForUnitShot(0, 700.0, 1000.0, 10.0), aimAtFrames(30 - c.cut), 1e-12) << c.level;
        EXPECT_NEAR(LeadAngleForUnitShot(3, 700.0, 1000.0, 10.0), aimAtFrames(27 - c.cut), 1e-12) << c.level;
        EXPECT_NEAR(LeadAngleAtPlayer(0, 700.0, 1000.0, 10.0), aimAtFrames(30), 1e-12) << c.level;
        // Bullets lead at the base speed alone, two frames short.
        EXPECT_NEAR(LeadAngleForBullet(700.0, 1000.0), aimAtFrames(35 - 2 - c.cut), 1e-12) << c.level;
        EXPECT_NEAR(AngleToPlayerLeadPoint(10, 700.0, 1000.0), aimAtFrames(c.level ? 8 : 10), 1e-12) << c.level;
    }
    // Fleeing faster than the shot: no lead, so the aim trails the player's motion.
    gDarknessLevel = 50;
    PutPlayer(1000.0, 1000.0, 12.0, -12.0);
    EXPECT_NEAR(LeadAngleForUnitShot(1, 700.0, 1000.0, 5.0), std::atan2(-12.0 * -3, 300.0 + 12.0 * -3), 1e-12);
}

TEST_F(GunfireTest, APlainShellBurstsOnItsFuseAtThePlayersPredictedDistance)
{
    struct Case {
        double distance;
        int lead;
        int fuse;
    };
    for (const Case& c : {Case{300.0, 0, 45}, Case{300.0, 5, 40}, Case{60.0, 0, 20}, Case{150.0, 3, 20}}) {
        FireFlakShell(c.lead, 0, 1000.0 - c.distance, 1000.0, 0.0);
        EXPECT_EQ(gFlakShells[gFlakNext - 1].fuse, c.fuse) << c.distance << " lead " << c.lead;
    }

    ResetEnemyGunfire();
    PrimeVitals();
    EXPECT_EQ(FireFlakShell(0, 0, 700.0, 1000.0, 0.0), 0.0);
    const FlakShell& f = gFlakShells[0];
    EXPECT_EQ(f.state, FlakStateFlying);
    for (int k = 1; k < 45; ++k) Update();
    EXPECT_EQ(f.state, FlakStateFlying);
    Update();
    EXPECT_EQ(f.state, FlakStateBursting);
    EXPECT_EQ(f.fuse, 30);
    EXPECT_NEAR(f.worldX - 700.0, 297.0, 1e-9);
    const auto hit = Change();
    EXPECT_EQ(hit, BodyHit(AttackTypeFlak)) << "3 px short of the player";
    EXPECT_EQ(gPlayerKnockback.frames, 20);
    EXPECT_NEAR(gPlayerKnockback.stepX, 6.0, 1e-9) << "away from the shell";
    // The burst lasts 30 updates and leaves a cleared record.
    for (int k = 0; k < 29; ++k) Update();
    EXPECT_EQ(f.state, FlakStateBursting);
    Update();
    EXPECT_EQ(f.state, FlakStateFree);
    EXPECT_EQ(f.screenX, -65535);
}

TEST_F(GunfireTest, AProximityShellOnScreenKeepsItsFuseUntilThePlayerIsNear)
{
    // Flying straight down 600 px left of the player: never near, never past him.
    const int i = PlaceFlakShell(25, 0, 500.0, 800.0, kPi / 2);
    gFlakShells[i].proximityFuse = 1;
    Update(); // the first update finds it on screen
    const int fuse = gFlakShells[i].fuse;
    for (int k = 0; k < 10; ++k) Update();
    EXPECT_EQ(gFlakShells[i].fuse, fuse);
    gCameraCenterX = 4000.0; // off screen it counts again
    for (int k = 0; k < 3; ++k) Update();
    EXPECT_EQ(gFlakShells[i].fuse, fuse - 2) << "the first of these updates still saw it on screen";

    struct Case {
        int darkness;
        double distance;
        bool bursts;
    };
    for (const Case& c : {Case{0, 49.0, true}, Case{0, 51.0, false}, Case{41, 19.0, true}, Case{41, 21.0, false},
                          Case{40, 30.0, true}}) {
        ResetEnemyGunfire();
        gCameraCenterX = 1000.0;
        gDarknessLevel = uint8_t(c.darkness);
        // Held still beside the player; a fuse of 40 is no multiple of 3, so the pass-by test does not run.
        const int k = PlaceFlakShell(40, 0, 1000.0 - c.distance, 1000.0, -kPi / 2);
        gFlakShells[k].velocityX = gFlakShells[k].velocityY = 0.0;
        gFlakShells[k].onScreen = 1;
        gFlakShells[k].proximityFuse = 1;
        Update();
        EXPECT_EQ(gFlakShells[k].state, c.bursts ? FlakStateBursting : FlakStateFlying)
            << c.darkness << " at " << c.distance;
    }
}

TEST_F(GunfireTest, TheRingOfTwentyFourShellsAllTakeTheMinimumFuseAndSkipThePassByTest)
{
    FireFlakRing24(1000.0, 1000.0);
    EXPECT_EQ(gFlakNext, 24);
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 12; ++k) {
            const FlakShell& f = gFlakShells[12 * r + k];
            const double angle = k * 2.0 * kPi / 12.0 + r * kPi / 12.0;
            const double start = (6 * r + 4 * (k % 2)) * 6.6;
            EXPECT_EQ(f.fuse, 20);
            EXPECT_EQ(f.proximityFuse, -1);
            EXPECT_EQ(f.onScreen, 1);
            EXPECT_NEAR(f.worldX, 1000.0 + start * std::cos(angle), 1e-9) << r << "," << k;
            EXPECT_NEAR(std::hypot(f.velocityX, f.velocityY), 3.5, 1e-12);
        }
    }
    // Around the player every shell's path starts within 180 px of him, yet none bursts early.
    for (int k = 0; k < 19; ++k) Update();
    for (int k = 0; k < 24; ++k) EXPECT_EQ(gFlakShells[k].state, FlakStateFlying) << k;
    Update();
    for (int k = 0; k < 24; ++k) EXPECT_EQ(gFlakShells[k].state, FlakStateBursting) << k;
}

TEST_F(GunfireTest, ARelayMarkerFiresOnlyForALiveGunnerOffScreenAndAlwaysVanishes)
{
    struct Case {
        int unit;
        uint8_t alive, onScreen;
        bool fires;
    };
    const Case cases[] = {{9, 1, 0, true}, {9, 0, 0, false}, {9, 1, 1, false}, {200, 1, 0, false}, {-3, 1, 0, false}};
    for (const Case& c : cases) {
        ResetEnemyGunfire();
        gUnits[9] = UnitRecord{};
        gUnits[9].alive = c.alive;
        gUnits[9].onScreen = c.onScreen;
        gUnits[9].worldX = 1000.0;
        gUnits[9].worldY = 3000.0; // straight below the player
        // The marker starts 413 px right of the player and steps 13 px toward him before it relays.
        FireFlakShellKind9(c.unit, 1, 1413.0, 1000.0, 0.0);
        EXPECT_EQ(gFlakShells[0].state, FlakStateRelay);
        Update();
        EXPECT_EQ(gFlakShells[0].state, FlakStateFree) << c.unit;
        EXPECT_EQ(gFlakShells[1].state, c.fires ? FlakStateFlying : FlakStateFree) << c.unit << " " << int(c.alive);
        if (c.fires) {
            // 400 px from the player on his line toward the gunner; the same pass flies its first step.
            EXPECT_NEAR(gFlakShells[1].worldX, 1000.0, 1e-9);
            EXPECT_NEAR(gFlakShells[1].worldY, 1400.0 - 6.6, 1e-9);
            EXPECT_EQ(gFlakShells[1].proximityFuse, 1);
        }
    }

    // A marker in the last ring record: the shell it relays takes record 0, and no clear falls on it.
    ResetEnemyGunfire();
    gUnits[9].alive = 1;
    gUnits[9].onScreen = 0;
    gFlakNext = 63;
    FireFlakShellKind9(9, 0, 1413.0, 1000.0, 0.0);
    gFlakNext = 63;
    Update();
    EXPECT_EQ(gFlakShells[63].state, FlakStateFlying) << "the relayed shell took the marker's own record";
}

TEST_F(GunfireTest, AShellTouchingTheFreeShieldBurstsAndPushesItUnlessItRams)
{
    for (double radius : {30.0, 70.0}) {
        ResetEnemyGunfire();
        PrimeVitals();
        gShieldPush[0] = KnockbackStep{};
        gShieldHitCircles[0] = ShieldHitCircle{800.0, 1000.0, radius};
        const int i = PlaceFlakShell(40, 0, 800.0 + radius - 1.0, 1000.0, kPi);
        gFlakShells[i].velocityX = gFlakShells[i].velocityY = 0.0;
        EXPECT_EQ(FlakHitsShield(i), 1);
        EXPECT_EQ(gFlakShells[i].state, FlakStateBursting);
        const auto hit = Change();
        EXPECT_EQ(hit, ShieldHit(AttackTypeFlak)) << radius;
        EXPECT_EQ(gShieldPush[0].frames, radius == 70.0 ? 0 : 70) << radius;
        EXPECT_EQ(FlakHitsShield(i), 0) << "a bursting shell hits nothing more";
    }
    // Neither a guarding nor a busy shield is hit this way.
    ResetEnemyGunfire();
    const int i = PlaceFlakShell(40, 0, 800.0, 1000.0, 0.0);
    gShieldHitCircles[0] = ShieldHitCircle{800.0, 1000.0, 30.0};
    gShieldGuarding[0] = 1;
    EXPECT_EQ(FlakHitsShield(i), 0);
    gShieldGuarding[0] = 0;
    gShieldBusy[0] = 1;
    EXPECT_EQ(FlakHitsShield(i), 0);
}

TEST_F(GunfireTest, ThePairFliesSixtyFourPixelsApartAndAnOverwrittenShellKeepsItsKind)
{
    const uint8_t difficulty = gDifficultyCode;
    gDifficultyCode = DifficultyHard;
    const double a = FireFlakShellPair(700.0, 1000.0);
    gDifficultyCode = difficulty;
    EXPECT_EQ(a, 0.0);
    const FlakShell& first = gFlakShells[0];
    const FlakShell& second = gFlakShells[1];
    EXPECT_EQ(first.kind, 2);
    EXPECT_EQ(second.kind, 2);
    EXPECT_EQ(first.proximityFuse, 1);
    EXPECT_EQ(second.proximityFuse, 1);
    EXPECT_NEAR(first.worldY - second.worldY, 64.0, 1e-9);
    EXPECT_NEAR(first.worldY, 1032.0, 1e-9);
    EXPECT_NEAR(second.worldX, first.worldX, 1e-9);

    // The ring writes only the fields a fire call names: a kind-3 shell overwritten in flight stays kind 3.
    FireFlakShellKind3(500.0, 500.0, 0.0);
    gFlakNext = 2;
    FireFlakShell(0, 0, 500.0, 500.0, 0.0);
    EXPECT_EQ(gFlakShells[2].kind, 3);
    EXPECT_EQ(gFlakShells[2].onScreen, 1);
}

} // namespace
