// Missile-container covers and launcher markers: the pair's slots and their common launch frame, the
// missile that flies back at the player from no unit, the turn away from the player, the refused launch,
// and the marker drawn only for a moving launcher, on the side away from the screen centre.
#include "tests/fx/gunfire_test_support.h"

#include <cmath>

namespace {

using fxtest::LitPixels;

constexpr double kPi = 3.141592653589793;

class CoverTest : public gunfiretest::GunfireTest {
protected:
    void SetUp() override
    {
        GunfireTest::SetUp();
        ResetEnemyMissiles(0);
        gMissileLaunchLock = 0;
    }

    static int ActiveMissiles()
    {
        int n = 0;
        for (const EnemyMissile& m : gEnemyMissiles) n += m.active != 0;
        return n;
    }
};

TEST_F(CoverTest, TwoCoversTakeConsecutiveSlotsAndFireTogether52UpdatesLater)
{
    gEffectSlotNext = 78;
    SpawnContainerCovers(700.0, 1000.0, 0.0);
    EXPECT_EQ(gEffectSlotNext, 1) << "the ring wraps after slot 78";
    const EffectSlot& a = gEffectSlots[78];
    const EffectSlot& b = gEffectSlots[0];
    EXPECT_EQ(a.effectType, EffectTypeContainerCover);
    EXPECT_EQ(b.effectType, EffectTypeContainerCover);
    EXPECT_EQ(a.alphaParam, -1);
    EXPECT_EQ(b.alphaParam, 1);
    // Thrown to both sides of the heading at 3 px a frame: -pi/2 is up, +pi/2 down.
    EXPECT_EQ(a.paramA, 0);
    EXPECT_EQ(a.paramB, -3000);
    EXPECT_EQ(b.paramB, 3000);
    for (int k = 0; k < 51; ++k) UpdateEffects();
    EXPECT_EQ(ActiveMissiles(), 0);
    EXPECT_LT(a.worldY, 900.0) << "about 119 px up, slowing by 1 % a frame";
    EXPECT_GT(b.worldY, 1100.0);
    // Slot 0 steps first: missile 0 is the second cover's.
    const double bx = b.worldX, by = b.worldY, heading = b.angle;
    UpdateEffects();
    EXPECT_EQ(ActiveMissiles(), 2) << "both on the 52nd update";
    EXPECT_EQ(a.effectType, EffectTypeFree);
    EXPECT_EQ(b.effectType, EffectTypeFree);
    const EnemyMissile& m = gEnemyMissiles[0];
    EXPECT_EQ(m.worldX, bx);
    EXPECT_EQ(m.worldY, by);
    EXPECT_NEAR(m.heading, heading + kPi, 1e-12) << "fired backwards";
    EXPECT_EQ(m.guidance, MissileGuidanceLaunchFast) << "shape 1";
    // A cover is no unit: the missiles belong to none, and neither unit 1 nor any other counts them.
    EXPECT_EQ(m.launcherUnit, -1);
    EXPECT_EQ(gEnemyMissiles[1].launcherUnit, -1);
    for (const UnitRecord& u : gUnits) EXPECT_EQ(u.missilesInFlight, 0);
    int bursts = 0;
    for (const RingBurst& r : gRingBursts) bursts += r.active != 0;
    EXPECT_EQ(bursts, 2);
}

TEST_F(CoverTest, ACoverTurnsAwayFromThePlayerAFrameAtATime)
{
    // Facing the player at (1000, 1000) from far to the left: it turns one way, 0.05 a frame.
    SpawnContainerCovers(-100000.0, 1000.0, 0.0);
    const EffectSlot& c = gEffectSlots[0];
    for (int k = 1; k <= 20; ++k) {
        UpdateEffects();
        EXPECT_NEAR(c.angle, -0.05 * k, 1e-9) << k;
    }
    // Nearly turned away: it swings past and back about the heading that points its back at the player.
    ResetEffectsForStage(0, 1);
    SpawnContainerCovers(-100000.0, 1000.0, kPi - 0.12);
    for (int k = 0; k < 30; ++k) {
        UpdateEffects();
        EXPECT_LT(std::fabs(std::remainder(c.angle - kPi, 2 * kPi)), 0.1) << k;
    }
}

TEST_F(CoverTest, NoMissileWhileFireIsOffOrLaunchesAreLocked)
{
    for (int off = 0; off < 2; ++off) {
        ResetEffectsForStage(0, 1);
        ResetEnemyMissiles(0);
        gEnemyFireEnabled = off ? 1 : 0;
        gMissileLaunchLock = off ? 1 : 0;
        SpawnContainerCovers(700.0, 1000.0, 0.0);
        for (int k = 0; k < 52; ++k) UpdateEffects();
        EXPECT_EQ(ActiveMissiles(), 0) << off;
        EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeFree) << off;
    }
}

TEST_F(CoverTest, ALauncherMarkerShowsOnlyWhileTheUnitMovesOnTheSideAwayFromTheCentre)
{
    LoadImages();
    UnitRecord& u = gUnits[6];
    u.alive = 1;
    u.screenX = 200;
    u.screenY = 300;
    u.speed = 0.0;
    fxtest::ClearCanvas();
    DrawEnemyHitFlashRing(6);
    EXPECT_EQ(LitPixels(0, 0, 800, 600), 0);
    u.speed = 1.5;
    DrawEnemyHitFlashRing(6);
    EXPECT_GT(LitPixels(140, 280, 200, 320), 0) << "left of a unit left of the centre";
    EXPECT_EQ(LitPixels(205, 0, 800, 600), 0);
    DrawEnemyHitFlashRing(-1);
    DrawEnemyHitFlashRing(kUnitCount);
}

} // namespace
