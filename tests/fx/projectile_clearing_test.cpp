// Clearing enemy projectiles: the three modes with their charge, wear and sound, the radius rule, the point
// clear that spares flak, the prop units' own clear, the nearness queries and the ray test.
#include "tests/fx/gunfire_test_support.h"

#include <vector>

namespace {

using gunfiretest::GunfireTest;

// Projectiles around (2000, 2000), fired with fire on; the positions are set afterwards.
void PlaceBullet(double x, double y)
{
    // The index is read before firing because the test assumes FireEnemyBullet fills that record;
    // the record is then moved onto the exact spot, whatever position the fire call gave it.
    const int i = gEnemyBulletNext;
    FireEnemyBullet(0, 0, x, y, 0.0, 0);
    gEnemyBullets[i].worldX = x;
    gEnemyBullets[i].worldY = y;
}

int PlaceFlak(double x, double y)
{
    // The shell index PlaceFlakShell returns is passed straight back to the caller.
    return PlaceFlakShell(40, 0, x, y, 0.0);
}

void PlaceFast(double x, double y)
{
    FireFastBullet(0, 0, x, y, 0.0);
}

TEST_F(GunfireTest, AbsorbingTurnsEachKindIntoItsChargeCappedAtOneThousand)
{
    LoadSoundEffects();
    // The expected gain is 32: three bullets at 6, the flak at 12 and two fast bullets at 1. Start
    // 990 shows the cap, since 990 + 32 = 1022 is held at 1000.
    for (int start : {0, 990}) {
        ResetEnemyGunfire();
        gGaugeCharge = start;
        gShieldSparkleTimer = 0;
        // The sound is stopped first so the later playing check can only be met by this clear.
        KitStopSound(gSeDispel);
        PlaceBullet(2000.0, 2000.0);
        PlaceBullet(2010.0, 2000.0);
        // This one lies 90 px below the centre, inside radius 100; the one at 2101 lies 101 px
        // off, outside it.
        PlaceBullet(2000.0, 2090.0);
        PlaceFlak(1950.0, 2000.0);
        PlaceFast(2000.0, 1990.0);
        PlaceFast(2001.0, 2001.0);
        PlaceBullet(2000.0, 2101.0); // outside
        ClearProjectilesInRadius(100, 1, 2000.0, 2000.0);
        EXPECT_EQ(gGaugeCharge, std::min(start + 6 * 3 + 12 + 2, 1000)) << start;
        EXPECT_EQ(gShieldSparkleTimer, 36);
        EXPECT_EQ(KitIsSoundPlaying(gSeDispel), 1);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(gEnemyBullets[k].active, 0) << k;
        EXPECT_EQ(gEnemyBullets[3].active, 1) << "101 px off";
        EXPECT_EQ(gFlakShells[0].state, FlakStateFree);
        EXPECT_EQ(gFlakShells[0].screenX, -65535);
        EXPECT_EQ(gFastBullets[0].active, 0);
        EXPECT_EQ(gFastBullets[1].active, 0);
    }
}

TEST_F(GunfireTest, TheHeldItemWearsByKindAndTheRemoveOnlyModeNeitherWearsNorCharges)
{
    LoadSoundEffects();
    struct Case {
        int mode;
        std::vector<double> wear;
    };
    // Mode 0 wears the held item by 100 for the bullet, 150 for the flak and 4 for the fast
    // bullet, 254 in all; mode 2 leaves its 1000 hit points alone.
    for (const Case& c : {Case{0, {100, 150, 4}}, Case{2, {}}}) {
        ResetEnemyGunfire();
        KitStopSound(gSeDispel);
        gGaugeCharge = 0;
        gShieldSparkleTimer = 0;
        const int effectsBefore = gEffectSlotNext;
        PlaceBullet(2000.0, 2000.0);
        PlaceFlak(2030.0, 2000.0);
        PlaceFast(2000.0, 2030.0);
        gHeldItem = UnitRecord{};
        gHeldItem.alive = 1;
        gHeldItem.behaviourType = HeldItemKindHasira;
        gHeldItem.hitPoints = 1000;
        ClearProjectilesInRadius(50, c.mode, 2000.0, 2000.0);
        double wear = 0.0;
        for (double w : c.wear) wear += w;
        EXPECT_EQ(gHeldItem.hitPoints, 1000 - wear) << "mode " << c.mode;
        gHeldItem = UnitRecord{};
        // Neither mode charges the gauge, sparkles the shield or plays the dispel sound, yet each
        // still removes all three projectiles.
        EXPECT_EQ(gGaugeCharge, 0);
        EXPECT_EQ(gShieldSparkleTimer, 0);
        EXPECT_EQ(KitIsSoundPlaying(gSeDispel), 0);
        EXPECT_EQ(gEnemyBullets[0].active, 0);
        EXPECT_EQ(gFlakShells[0].state, FlakStateFree);
        EXPECT_EQ(gFastBullets[0].active, 0);
        // Mode 0 shows a hit at the bullet and the shell, every mode the fast bullet's scatter.
        EXPECT_EQ(gEffectSlotNext - effectsBefore, c.mode == 0 ? 3 : 1) << "mode " << c.mode;
    }
}

TEST_F(GunfireTest, AClearReachesExactlyWhatLiesInsideItsRadius)
{
    PlaceBullet(2000.0, 2000.0);        // on the point
    PlaceBullet(2049.9, 2000.0);        // inside
    // This bullet is offset 30 by 40 from the centre, 50 px away, so it shows that the distance
    // must fall strictly below the radius.
    PlaceBullet(2030.0, 2040.0);        // exactly 50: outside
    // Radius 0 spares even the bullet lying on the point, because distance 0 is not below 0.
    ClearProjectilesInRadius(0, 2, 2000.0, 2000.0);
    EXPECT_EQ(gEnemyBullets[0].active, 1) << "radius 0 clears nothing";
    ClearProjectilesInRadius(1, 2, 2000.0, 2000.0);
    EXPECT_EQ(gEnemyBullets[0].active, 0) << "distance 0 is within any positive radius";
    EXPECT_EQ(gEnemyBullets[1].active, 1);
    ClearProjectilesInRadius(50, 2, 2000.0, 2000.0);
    EXPECT_EQ(gEnemyBullets[1].active, 0);
    EXPECT_EQ(gEnemyBullets[2].active, 1);

    // The point clear takes bullets and fast bullets without any effect and spares flak.
    ResetEnemyGunfire();
    PlaceBullet(2010.0, 2000.0);
    PlaceFast(2000.0, 2010.0);
    PlaceFlak(2000.0, 2000.0);
    const int effects = gEffectSlotNext;
    ClearProjectilesAtPoint(50, 2000.0, 2000.0);
    EXPECT_EQ(gEnemyBullets[0].active, 0);
    EXPECT_EQ(gFastBullets[0].active, 0);
    EXPECT_EQ(gFlakShells[0].state, FlakStateFlying);
    EXPECT_EQ(gEffectSlotNext, effects);
}

TEST_F(GunfireTest, APropUnitClearsTheBulletsThatReachItsOwnRow)
{
    gUnits[40].worldX = 3000.0;
    gUnits[40].worldY = 3000.0;
    PlaceBullet(3029.0, 3000.0);
    PlaceBullet(3000.0, 3031.0);
    // 126 far-off fast bullets fill records 0..125, so the next two land in records 126 and 127.
    for (int k = 0; k < 126; ++k) PlaceFast(9000.0, 9000.0);
    PlaceFast(3000.0, 2981.0); // record 126
    PlaceFast(3021.0, 3000.0); // record 127: no unit row has its index
    ClearBulletsNearUnits(40);
    EXPECT_EQ(gEnemyBullets[0].active, 0) << "29 px: within 30";
    EXPECT_EQ(gEnemyBullets[1].active, 1);
    EXPECT_EQ(gFastBullets[126].active, 0) << "19 px: within 20";
    EXPECT_EQ(gFastBullets[127].active, 1);
    // Row 124 and row -1 are both invalid indexes, and neither clear touches the bullet that is
    // still live.
    ClearBulletsNearUnits(124); // no such row: nothing happens
    ClearBulletsNearUnits(-1);
    EXPECT_EQ(gEnemyBullets[1].active, 1);
}

TEST_F(GunfireTest, NearnessAndViewQueriesKeepTheirEdges)
{
    EXPECT_EQ(IsProjectileNear(2000.0, 2000.0), 0);
    // The flak shell 64 px away is not near, so nearness needs a distance strictly below 64.
    PlaceFlak(2064.0, 2000.0);
    EXPECT_EQ(IsProjectileNear(2000.0, 2000.0), 0) << "64 px is not within 64";
    PlaceFast(2000.0, 2063.0);
    EXPECT_EQ(IsProjectileNear(2000.0, 2000.0), 1);
    // Missiles count as near too: this one is 40 px from the query point. It is reset afterwards
    // so it cannot affect later tests.
    gEnemyMissiles[5].active = 1;
    gEnemyMissiles[5].worldX = 5000.0;
    gEnemyMissiles[5].worldY = 5040.0;
    EXPECT_EQ(IsProjectileNear(5000.0, 5000.0), 1);
    gEnemyMissiles[5] = EnemyMissile{};

    struct Case {
        double x, y, margin;
        int inside;
    };
    // With margin 0 the view is 0..800 by 0..600, edges included. With margin 1 the x edges move
    // out to -260 and 1060, and y reaches at least -300 and 900.
    const Case cases[] = {{0, 0, 0, 1},      {800, 600, 0, 1},  {-0.5, 300, 0, 0}, {800.5, 300, 0, 0},
                          {400, 600.5, 0, 0}, {-260, -300, 1, 1}, {1060, 900, 1, 1}, {1060.1, 900, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideZoomedView(c.x, c.y, c.margin), c.inside) << c.x << "," << c.y << " m " << c.margin;
}

TEST_F(GunfireTest, ARayHurtsTheBodyOrTheShieldThatLiesAcrossIt)
{
    // A ray from (1000, 900) down through the player.
    EXPECT_EQ(TestRayAgainstPlayer(1000.0, 1100.0, 1000.0, 900.0), 1);
    const auto hit = Change();
    EXPECT_EQ(hit, BodyHit(AttackTypeTracer)) << "attack type 4, tracer and ray";

    // The free shield's circle across the ray counts as the shield taking it.
    gShieldHitCircles[0] = ShieldHitCircle{1005.0, 950.0, 30.0};
    EXPECT_EQ(TestRayAgainstPlayer(1000.0, 1100.0, 1000.0, 900.0), 1);
    const auto blocked = Change();
    EXPECT_EQ(blocked, ShieldHit(AttackTypeTracer));

    // 12 px off the ray is a miss.
    gShieldHitCircles[0] = ShieldHitCircle{-50000.0, -50000.0, 30.0};
    EXPECT_EQ(TestRayAgainstPlayer(1012.0, 1100.0, 1012.0, 900.0), 0);
    EXPECT_EQ(TestRayAgainstPlayer(1011.0, 1100.0, 1011.0, 900.0), 1);
}

} // namespace
