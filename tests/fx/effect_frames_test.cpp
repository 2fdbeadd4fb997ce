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

// A busy explosion as a kill makes it: a cone with its sparks, smoke and light puffs, a trail of missile
// smoke, ring bursts, muzzle flares and the coins bursting out with a bonus coin's sparkles.
void SpawnBusyExplosion(double x, double y)
{
    SpawnRingExplosion(1, x, y, -0.6);
    SpawnRingExplosion(-1, x + 30, y + 20, 0.9);
    gRingExplosions[1].imageCell = 6;
    SpawnParticleKind0(x - 40, y + 10);
    SpawnParticleKind0Flag2(x + 50, y - 30);
    SpawnParticlePairKind2(x, y);
    SpawnParticlePairKind1(x - 80, y - 60);
    SpawnParticlePairKind3(x + 90, y + 40);
    SpawnRingBurst(x, y);
    SpawnRingBurst(x + 60, y - 40);
    SpawnSmallFlareKind2(x - 150, y + 100, 0.4);
    DropCoins(8, 1, -1, 6, x, y);
}

TEST_F(EffectTest, ABusyExplosion)
{
    LoadImages();
    KitSetCRandState(1);
    gCoinBonusCounter = 32; // the bonus coin is a level-3 one
    gPlayer.worldX = 1200.0;
    gPlayer.worldY = 1100.0;
    SpawnBusyExplosion(1000.0, 1000.0);
    for (int frame = 0; frame < 8; ++frame) {
        SpawnSmokePuff(700.0 + 30 * frame, 1150.0 - 12 * frame); // a missile flying past
        UpdateEffects();
        DrawEffectsAlone(600.0, 700.0); // the coins' touch test reads the draw's screen points
    }
    KitTestSaveCanvasPng(vqtest::OutputPath("effects-busy-explosion.png").c_str());
    EXPECT_EQ(gCoins[0].kind, 3);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("effects", "busy-explosion"));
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

// A kill's coins in a running stage: they burst out, fall, and once called in fly to the player and are taken.
TEST_F(EffectTest, CoinsOfAKillInARunningStageFlyToThePlayer)
{
    StartStage(1);
    gMagic = 0;
    SpawnBusyExplosion(gPlayer.worldX + 60, gPlayer.worldY - 80);
    for (int frame = 0; frame < 12; ++frame) vqrunner::RunOneFrame();
    KitTestSaveCanvasPng(vqtest::OutputPath("effects-busy-in-stage.png").c_str());
    int active = 0;
    for (const Coin& c : gCoins) active += c.active != 0;
    EXPECT_EQ(active, 8 + 6);
    CollectAllCoins();
    for (int frame = 0; frame < 40; ++frame) vqrunner::RunOneFrame();
    active = 0;
    for (const Coin& c : gCoins) active += c.active != 0;
    EXPECT_EQ(active, 0);
    EXPECT_GT(gMagic, 0);
}

} // namespace
