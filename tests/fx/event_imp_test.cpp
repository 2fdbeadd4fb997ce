// The stage-3 event's imp and spears: nothing without the imp, the volleys' records and their order from a
// reset ring, the spears' swing held to its range, far spears drawn as a column, and the counters' caps.
#include "tests/fx/gunfire_test_support.h"

#include <cmath>

namespace {

using fxtest::LitPixels;

// The fixture turns the gunfire switch off and puts the next index at 0, so every record written
// here comes from the event's volleys.
class EventImpTest : public gunfiretest::GunfireTest {
protected:
    void SetUp() override
    {
        GunfireTest::SetUp();
        gEnemyFireEnabled = 0;
        gEnemyBulletNext = 0;
    }

    // Each frame draws with the origin at (0, 0). The tests count frames through this helper:
    // placing the imp gives record 0 age 1, and 119 more frames bring it to 120.
    static void Frames(int n)
    {
        for (int k = 0; k < n; ++k) DrawBulletsAndEventObject(0.0, 0.0);
    }
};

TEST_F(EventImpTest, WithoutTheImpNothingIsDrawnOrThrown)
{
    LoadEnemyGunfireImages();
    fxtest::ClearCanvas();
    Frames(300);
    EXPECT_EQ(LitPixels(0, 0, 800, 600), 0);
    for (const EnemyBullet& b : gEnemyBullets) EXPECT_EQ(b.age, 0);
    EXPECT_EQ(gEnemyBulletNext, 0);
}

TEST_F(EventImpTest, TheVolleysFillRecords1To60FanFanRowRowRowRow)
{
    PlaceEventObject(1000.0, 500.0);
    EXPECT_EQ(gEnemyBullets[0].age, 1);
    // After 118 frames, record 1 is still unwritten. The 119th frame, at age 120, throws the first
    // fan into records 1 to 6.
    Frames(118);
    EXPECT_EQ(gEnemyBullets[1].age, 0);
    Frames(1);
    EXPECT_EQ(gEnemyBullets[0].age, 120);
    EXPECT_EQ(gEnemyBulletNext, 6) << "the index is left on the last spear written";
    // 80 more frames bring the other five volleys, and the index ends at 60, the last record
    // written.
    Frames(80);
    EXPECT_EQ(gEnemyBulletNext, 60);
    // Each row gives the first record, the spear count, the start point relative to the imp at
    // (1000, 500), the scale stored in velocityX, and how much each spear shifts scale, x and y.
    // For example, record 27 is spear k = 2 of the row at 25: x = 836 + 28 = 864, y = 690 - 3 =
    // 687, scale = 0.74 - 0.05 = 0.69.
    struct Volley {
        int first, count;
        double x, y, scale, scaleStep, xStep, yStep;
    } volleys[] = {
        {1, 6, 1000 - 124, 500 - 16, 1.0, 0.05, 9, 0},      {7, 6, 1000 - 184, 500 - 66, 1.0, 0.05, 9, 0},
        {13, 12, 1000 - 164, 500 - 110, 0.74, 0.025, 14, 0}, {25, 12, 1000 - 164, 500 + 190, 0.74, 0.025, 14, -1.5},
        {37, 12, 1000 - 194, 500 - 160, 0.6, 0.025, 14, 0},  {49, 12, 1000 - 194, 500 + 240, 0.6, 0.025, 14, -1.5},
    };
    for (const Volley& v : volleys) {
        for (int k = 0; k < v.count; ++k) {
            const EnemyBullet& b = gEnemyBullets[v.first + k];
            EXPECT_EQ(b.active, 0);
            EXPECT_EQ(b.worldX, v.x + v.xStep * k) << v.first + k;
            EXPECT_EQ(b.worldY, v.y + v.yStep * k) << v.first + k;
            EXPECT_NEAR(b.velocityX, v.scale - v.scaleStep * k, 1e-12) << v.first + k;
            EXPECT_GT(b.age, 0);
        }
    }
    // Records past 60 are never touched by the six volleys.
    for (int i = 61; i < kEnemyBulletCount; ++i) EXPECT_EQ(gEnemyBullets[i].age, 0) << i;
    // The gunfire passes leave the show alone.
    UpdateEnemyGunfire(0.0, 0.0);
    EXPECT_EQ(gEnemyBullets[1].worldX, 1000 - 124);
}

TEST_F(EventImpTest, ASpearRingPastRecord79ContinuesAt1AndNeverTakesTheImp)
{
    // The fan writes from the slot after the index: 76 to 79 take spears 0 to 3, then it skips
    // record 0 and goes on to 1 and 2. So record 79 has x = 9 * 3, record 1 has x = 9 * 4, and the
    // index is left at 2.
    PlaceEventObject(100.0, 100.0);
    gEnemyBulletNext = 75;
    ThrowEventSpearFan(0.0, 0.0, 1.0);
    EXPECT_EQ(gEnemyBulletNext, 2);
    EXPECT_EQ(gEnemyBullets[79].worldX, 9 * 3);
    EXPECT_EQ(gEnemyBullets[1].worldX, 9 * 4);
    EXPECT_EQ(gEnemyBullets[0].worldX, 100.0);
}

TEST_F(EventImpTest, ASpearsSwingStaysInRangeAndTheCountersStopAtTheirCaps)
{
    PlaceEventObject(400.0, 300.0);
    // For 1400 frames, every live spear's angle is checked on each frame against the range [-1.55,
    // -0.1].
    for (int k = 0; k < 1400; ++k) {
        DrawBulletsAndEventObject(0.0, 0.0);
        for (int i = 1; i < kEnemyBulletCount; ++i) {
            const EnemyBullet& b = gEnemyBullets[i];
            if (b.age == 0) continue;
            ASSERT_GE(b.angle, -1.55) << i << " at frame " << k;
            ASSERT_LE(b.angle, -0.1) << i << " at frame " << k;
        }
    }
    // Without caps, the imp's age would be 1 + 1400. It stops at 255, and spear 1's age stops at
    // 1255.
    EXPECT_EQ(gEnemyBullets[0].age, 255);
    EXPECT_EQ(gEnemyBullets[1].age, 1255);
    // Swung down: +0.1 for 20 frames from -0.5 is held at -0.1, then -0.15 for 80 frames reaches -1.55.
    EXPECT_EQ(gEnemyBullets[1].angle, -1.55);
}

TEST_F(EventImpTest, AFarSpearIsDrawnAsAColumnANearOneOnce)
{
    LoadEnemyGunfireImages();
    // Scale is what the fan is thrown with. The column appears from 0.74 down and not at 0.75.
    struct Case {
        double scale;
        bool column;
    } cases[] = {{1.0, false}, {0.75, false}, {0.74, true}, {0.6, true}};
    for (const Case& c : cases) {
        // Clearing every record and the index makes each case's fan fill records 1 to 6 again.
        for (EnemyBullet& b : gEnemyBullets) b = EnemyBullet{};
        gEnemyBulletNext = 0;
        ThrowEventSpearFan(400.0, 400.0, c.scale);
        // Zeroing the age of records 2 to 6 leaves record 1 as the only spear drawn.
        for (int i = 2; i <= 6; ++i) gEnemyBullets[i].age = 0; // keep one spear
        Frames(40);
        fxtest::ClearCanvas();
        DrawEventSpear(1, 0.0, 0.0);
        // The spear hangs about 32 px above its point; the column's copies reach 132 px higher still.
        EXPECT_GT(LitPixels(360, 340, 440, 420), 0) << c.scale;
        EXPECT_EQ(LitPixels(340, 200, 460, 320) > 0, c.column) << c.scale;
    }
}

} // namespace
