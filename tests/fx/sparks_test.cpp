// Sparks, fragments, lightning bolts and paper scraps: life spans (a spark of any life ends), the fragment
// row counters, the bolt's jitter draws in their fixed order, and the paper burst's emitter and freeze.
#include "tests/fx/fx_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using fxtest::EffectTest;

TEST_F(EffectTest, ASparkEndsOnTheUpdateThatTakesItsAgePastItsLife)
{
    // A life is an unsigned byte: one past 127, where a signed age would wrap and never reach it, ends too.
    for (int life : {1, 2, 88, 126, 127, 128, 255}) {
        ResetEffectsForStage(0, 1);
        SpawnSpark(life, 10.0, 20.0);
        const Spark& s = gSparks[0];
        EXPECT_EQ(s.age, 1);
        EXPECT_EQ(s.active, 1);
        for (int k = 1; k < life; ++k) UpdateEffects();
        EXPECT_EQ(s.age, life) << "life " << life;
        UpdateEffects();
        EXPECT_EQ(s.age, 0) << "life " << life;
        EXPECT_EQ(s.active, 0) << "life " << life;
        EXPECT_EQ(s.worldX, 0.0) << "life " << life;
    }
}

TEST_F(EffectTest, SparkDirectionsComeFromTheKitGeneratorAndTheRingWraps)
{
    KitSeedRandom(5);
    KitRandomState start;
    KitGetRandomState(&start);
    for (int k = 0; k < 257; ++k) SpawnSpark(10, k, 0.0);
    EXPECT_EQ(gSparkNext, 1);
    EXPECT_EQ(gSparks[0].worldX, 256.0); // the 257th took slot 0 again
    EXPECT_EQ(gSparks[255].worldX, 255.0);

    KitSetRandomState(&start);
    for (int k = 0; k < 256; ++k) {
        const double expected = KitGetRandom(200) * 0.031415926535897934;
        if (k > 0) {
            EXPECT_EQ(gSparks[k].direction, expected) << k;
        }
    }
}

TEST_F(EffectTest, AFreeSparkDrawsNothingWhateverImageItHolds)
{
    LoadImages();
    fxtest::ClearCanvas();
    gSparks[3].image = gExpColorImages[1]; // left in a free record
    gSparks[3].worldX = 400.0;
    gSparks[3].worldY = 300.0;
    DrawEffectsBackLayer(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0);

    // A live one flies its age in pixels along its direction.
    SpawnSpark(20, 400.0, 300.0);
    gSparks[0].direction = 0.0;
    for (int k = 0; k < 9; ++k) UpdateEffects();
    DrawEffectsBackLayer(0.0, 0.0);
    EXPECT_EQ(gSparks[0].screenX, 400);
    EXPECT_GT(fxtest::LitPixels(405, 295, 415, 305), 0);
    EXPECT_EQ(fxtest::LitPixels(380, 280, 400, 320), 0);
}

TEST_F(EffectTest, FragmentsSitByTheirRowCounterAndRiseForThirteenUpdates)
{
    SpawnFragment(11, 5, 100.0, 200.0); // row 3, kind 2
    EXPECT_EQ(gFragmentRowCounters[3], 1);
    EXPECT_EQ(gFragments[0].worldX, 100.0);
    EXPECT_EQ(gFragments[0].worldY, 200.0);
    EXPECT_EQ(gFragments[0].kind, 2);
    EXPECT_EQ(gFragments[0].scale, 2.0);
    EXPECT_EQ(gFragmentCount, 1);
    for (int k = 2; k <= 64; ++k) SpawnFragment(3, 0, 100.0, 200.0);
    EXPECT_EQ(gFragmentRowCounters[3], 0);
    EXPECT_EQ(gFragmentNext, 0);
    EXPECT_EQ(gFragments[63].worldX, 100.0 - 6);
    EXPECT_EQ(gFragments[63].worldY, 200.0 - 2);
    EXPECT_EQ(gFragmentCount, 64);

    // The ring comes round onto an active record: the count stays.
    SpawnFragment(-5, 0, 0.0, 0.0); // row 3 again (-5 mod 8)
    EXPECT_EQ(gFragmentRowCounters[3], 1);
    EXPECT_EQ(gFragmentCount, 64);

    ResetEffectsForStage(0, 1);
    SpawnFragment(0, 0, 0.0, 100.0);
    for (int k = 0; k < 12; ++k) UpdateEffects();
    EXPECT_EQ(gFragments[0].active, 1);
    EXPECT_EQ(gFragments[0].worldY, 100.0 - 48);
    EXPECT_NEAR(gFragments[0].scale, 2.0 * std::pow(0.92, 12), 1e-12);
    UpdateEffects();
    EXPECT_EQ(gFragments[0].active, 0);
    EXPECT_EQ(gFragmentCount, 0);
}

TEST_F(EffectTest, ABoltJittersItsInnerPointsWithSixDrawsInAFixedOrder)
{
    SpawnLightningBolt(0.0, 0.0, 60.0, 80.0); // length 100
    EXPECT_EQ(gLightningBolts[0].amplitude, 0);
    EXPECT_EQ(gLightningBolts[0].life, 2);
    SpawnLightningBolt(0.0, 0.0, 300.0, 400.0); // length 500
    EXPECT_EQ(gLightningBolts[1].amplitude, 40);
    gLightningBolts[1].life = 0;

    KitSeedRandom(99);
    KitRandomState before;
    KitGetRandomState(&before);
    UpdateEffects();
    const LightningBolt& b = gLightningBolts[0];
    EXPECT_EQ(b.life, 1);

    KitRandomState after;
    KitGetRandomState(&after);
    KitSetRandomState(&before);
    const double m1x = KitGetRandom(32) + 12.0 - 16, m1y = KitGetRandom(32) + 16.0 - 16;
    const double m3x = KitGetRandom(32) + 48.0 - 16, m3y = KitGetRandom(32) + 64.0 - 16;
    const double m2x = KitGetRandom(32) + 30.0 - 16, m2y = KitGetRandom(32) + 40.0 - 16;
    EXPECT_DOUBLE_EQ(b.m1x, m1x);
    EXPECT_DOUBLE_EQ(b.m1y, m1y);
    EXPECT_DOUBLE_EQ(b.m3x, m3x);
    EXPECT_DOUBLE_EQ(b.m3y, m3y);
    EXPECT_DOUBLE_EQ(b.m2x, m2x);
    EXPECT_DOUBLE_EQ(b.m2y, m2y);
    KitRandomState reference;
    KitGetRandomState(&reference);
    EXPECT_EQ(after.index, reference.index); // six draws, no more
    EXPECT_EQ(0, std::memcmp(after.words, reference.words, sizeof after.words));

    for (double d : {b.m1x - 12.0, b.m1y - 16.0, b.m3x - 48.0, b.m3y - 64.0, b.m2x - 30.0, b.m2y - 40.0}) {
        EXPECT_GE(d, -16.0);
        EXPECT_LE(d, 16.0);
    }
    UpdateEffects();
    EXPECT_EQ(b.life, 0); // one drawn frame per spawn
}

// An emitter throws three scraps at life 12 and one at 9, 6 and 3, rising 2 px a frame.
TEST_F(EffectTest, APaperBurstThrowsSixScrapsThenThePoolFreezes)
{
    gPaperScrapNext = 10;
    SpawnPaperScrapBurst(500.0, 600.0);
    EXPECT_EQ(gPaperBurstSlot, 10);
    EXPECT_EQ(gPaperActiveFrames, 200);
    const int thrownAt[] = {3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    for (int k = 0; k < 12; ++k) {
        UpdateEffects();
        int scraps = 0;
        for (const PaperScrap& p : gPaperScraps) scraps += p.kind != 0 && p.kind != kPaperScrapEmitter;
        EXPECT_EQ(scraps, thrownAt[k]) << "update " << k + 1;
        if (k < 11) {
            EXPECT_EQ(gPaperScraps[10].worldY, 600.0 - 2 * (k + 1));
        }
    }
    EXPECT_EQ(gPaperScraps[10].kind, 0); // the emitter's life is over
    EXPECT_EQ(gPaperBurstSlot, -1);
    EXPECT_EQ(gPaperScraps[11].life, 180 - 12); // thrown on the first update, as the latest burst's
    EXPECT_EQ(gPaperScraps[11].spin, 1);
    EXPECT_EQ(gPaperScraps[12].spin, -1);
    EXPECT_NEAR(gPaperScraps[12].angle, 0.7 + (10 % 3) * 0.05 - 12 * 0.01, 1e-12); // still thrown out: one turn a frame
    // Thrown on the last spawn (life 3, update 10), the pool runs 200 frames past it, then stands still.
    for (int k = 12; k < 209; ++k) UpdateEffects();
    EXPECT_EQ(gPaperActiveFrames, 1);
    UpdateEffects();
    EXPECT_EQ(gPaperActiveFrames, 0);
    gPaperScraps[0] = PaperScrap{1, 1, 0.0, 8.0, 10.0, 10.0, 50}; // a scrap still alive stands still too
    PaperScrap frozen[kPaperScrapCount];
    std::memcpy(frozen, gPaperScraps, sizeof frozen);
    for (int k = 0; k < 5; ++k) UpdateEffects();
    EXPECT_EQ(0, std::memcmp(frozen, gPaperScraps, sizeof frozen));

    // A scrap of an emitter that is not the latest burst lives 80 frames.
    EXPECT_EQ(gPaperScraps[SpawnPaperScrap(3, 0.0, 0.0)].life, 80);
}

} // namespace
