// Whole frames of a running stage with a burst of each effect family: explosions, flashes, glints, hit
// sparks, glows, the blast cone, scatter particles, sparks, fragments, a bolt and paper scraps, and the
// banners over them. Compared with stored frames; a mismatch writes the frame as PNG to look at.
#include "tests/fx/fx_test_support.h"

#include "units/units.h"

namespace {

using fxtest::EffectTest;

// A burst of every family around a world point, as hits, kills and breaks make them.
void SpawnBurst(double x, double y)
{
    SpawnEffectType7Explosion(x - 120, y - 60, 0.3);
    SpawnEffectType8Flash(x + 120, y - 60);
    SpawnBulletHitEffect(0, 1, x - 40, y + 80, x - 200, y + 80);
    SpawnHitSparksEffect(x + 60, y + 80, x + 200, y + 200);
    SpawnEffectType17(2, x - 140, y + 60);
    SpawnEffectType18(x + 150, y + 40);
    SpawnEffectType19(0, x, y - 150, -1.2);
    SpawnScatterParticleEffect(x, y);
    SpawnPlayerHitEffect(0, x + 300, y);
    for (int k = 0; k < 24; ++k) SpawnSpark(40, x - 60, y - 20);
    for (int k = 0; k < 8; ++k) SpawnFragment(k, k, x + 40, y - 20);
    SpawnPaperScrapBurst(x + 100, y + 140);
}

// The effects alone on a black screen, so that the stored frames change only with the effects and their art.
void DrawEffectsAlone(double originX, double originY)
{
    fxtest::ClearCanvas();
    KitSetClipRect(100, 20, 700, 580);
    DrawEffectsBackLayer(originX, originY);
    DrawEffects(originX, originY);
}

TEST_F(EffectTest, ABurstOfEachFamily)
{
    LoadImages();
    KitSetCRandState(1);
    gShields[0].worldX = 1100.0;
    gShields[0].worldY = 1000.0;
    SpawnBurst(1000.0, 1000.0);
    for (int frame = 0; frame < 6; ++frame) {
        SpawnLightningBolt(750.0, 800.0, 1250.0, 880.0); // a lasting bolt is spawned every frame
        UpdateEffects();
    }
    DrawEffectsAlone(600.0, 700.0);
    KitTestSaveCanvasPng(vqtest::OutputPath("effects-burst.png").c_str());
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("effects", "burst"));
}

TEST_F(EffectTest, CaptionsBannersAndTheHeatField)
{
    LoadImages();
    gStageGoalType = 3;
    gUnits[0].hitPoints = 600;
    gUnits[0].maxHitPoints = 1000;
    ShowStageGoalCaption();
    ShowSkillAnnouncement(1);
    for (int frame = 0; frame < 130; ++frame) UpdateEffects();
    DrawEffectsAlone(0.0, 0.0);
    KitTestSaveCanvasPng(vqtest::OutputPath("effects-captions.png").c_str());
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("effects", "captions"));

    AddScore(25000);
    StartFieldEffectType42();
    TriggerBannerByCode(8);
    for (int frame = 0; frame < 120; ++frame) UpdateEffects();
    DrawEffectsAlone(0.0, 0.0);
    KitTestSaveCanvasPng(vqtest::OutputPath("effects-bonus-heat-defence.png").c_str());
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("effects", "bonus-heat-defence"));
}

// The same in a running stage, written out to look at: the frame's update and draw reach every pool.
TEST_F(EffectTest, ABurstInARunningStage)
{
    StartStage(1);
    SpawnBurst(gPlayer.worldX, gPlayer.worldY);
    AddScore(25000);
    for (int frame = 0; frame < 6; ++frame) vqrunner::RunOneFrame();
    KitTestSaveCanvasPng(vqtest::OutputPath("effects-in-stage.png").c_str());
    EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeExplosion);
    EXPECT_EQ(gEffectSlots[0].frame, 15 - (30 - 6) / 2);
    EXPECT_EQ(gEffectSlots[kEffectSlotCaption].paramB, 25000);
    EXPECT_EQ(gScore[0], 2500);
}

} // namespace
