// A tracer ribbon whose round is gone fades out throwing sparks of its own picture from its head: one a frame,
// two for Lisette.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"

namespace {

using playertest::PlayerTest;

// Each case starts a fresh game with the given character, so guns, weapon pictures and weapons are
// set up again before the shot and its ribbon are spawned in slot 10.
class RibbonSparksTest : public PlayerTest {};

TEST_F(RibbonSparksTest, AFadingRibbonThrowsSparksWithTheRibbonImage)
{
    struct Case {
        int character;
        int sparksPerFrame;
    } cases[] = {{PlayerCharacterLisette, 2}, {1, 1}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        BeginWith(c.character);
        ConfigureGuns();
        LoadWeaponImages(0);
        ResetWeapons();
        SpawnShot(10, 0, 0.0, 1);
        SpawnShotRibbon(10, 1000.0, 1000.0, 0.0);
        const ImageHandle ribbonImage = gShotRibbons[10].image;
        ASSERT_GT(ribbonImage, 0);
        ASSERT_NE(ribbonImage, gExpColorImages[1]) << "the ribbon's own picture, not the spark's";

        // While shot 10 still exists, an update must leave the spark cursor where it was.
        const int before = gSparkNext;
        UpdateShotRibbons();
        ASSERT_EQ(gSparkNext, before) << "no spark while the round flies";
        RemoveShot(10);
        const int first = gSparkNext;
        UpdateShotRibbons();
        // gSparkNext is a ring cursor, so the count is taken modulo kSparkCount to survive a wrap:
        // with first = kSparkCount - 1 and two sparks the cursor reads 1, and (1 - (kSparkCount -
        // 1) + kSparkCount) % kSparkCount = 2.
        EXPECT_EQ((gSparkNext - first + kSparkCount) % kSparkCount, c.sparksPerFrame);
        for (int k = 0; k < c.sparksPerFrame; ++k) {
            const Spark& s = gSparks[(first + k) % kSparkCount];
            EXPECT_EQ(s.image, ribbonImage) << "spark " << k;
            EXPECT_EQ(s.life, 33) << "11 fade steps left, x 3";
            EXPECT_EQ(s.worldX, gShotRibbons[10].points[2][0]) << "at the head";
        }
    }
}

} // namespace
