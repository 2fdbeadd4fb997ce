// The effect drivers: the fixed order of the pools in the update and the draws, what a paused frame leaves
// alone, the reset that keeps the reserved slots, the draw-pass sounds, and the heat field's generator draws.
#include "tests/fx/fx_test_support.h"

namespace {

using fxtest::EffectTest;

TEST_F(EffectTest, TheUpdateAndTheDrawsReachThePoolsInTheirFixedOrder)
{
    SpawnRayExplosion(400, 300);
    SpawnShard(100, 20, 0, 400, 300, 1.0, 0.0);
    SpawnSoulFire(400, 300, -1);
    UpdateEffects();
    EXPECT_EQ(gRayExplosions[0].timer, 39);
    EXPECT_EQ(gShards[0].life, 19);
    EXPECT_EQ(gSoulFires[0].age, 0) << "the camera move steps the soul fires, not the effect update";
    DrawEffectsBackLayer(0.0, 0.0);
    DrawEffects(0.0, 0.0);
    ResetEffectsForStage(1, 1);
    EXPECT_EQ(gRayExplosions[0].kind, RayExplosionFree);
    EXPECT_EQ(gShards[0].kind, -1);
    EXPECT_EQ(gSoulFires[0].kind, SoulFireKindFree);
    EXPECT_EQ(gSoulFiresEnabled, 0);
    EXPECT_GT(gShardTrailImages[2][3], 0) << "the shard images load with the effect images";
    EXPECT_GT(gSoulFireImages[15], 0);
    EXPECT_GT(gSoulFireGlowImages[1], 0);
}

TEST_F(EffectTest, WhatOnePoolSpawnsIsSteppedByThePoolsAfterItInTheSamePass)
{
    // Ring explosions are stepped before the sparks: their sparks age in the frame they were thrown.
    SpawnRingExplosion(1, 0.0, 0.0, 0.0);
    UpdateEffects();
    EXPECT_EQ(gSparks[0].age, 2);
    // Coins are stepped after the particles and smoke: a particle a coin's pickup might spawn waits a frame,
    // while the sparkle a bonus coin throws is stepped by its own pass at once.
    gCoins[0].active = 1;
    gCoins[0].kind = 2;
    gCoins[0].motion = 1;
    gCoins[0].phase = 5;
    gCoins[0].screenX = 900;
    UpdateEffects();
    EXPECT_EQ(gSparkles[0].life, 29);
    // The small flares are stepped after the screen flash: a flare spawned before the update loses its life
    // that frame and is freed on the next.
    SpawnSmallFlareWithSound(0.0, 0.0, 0.0);
    UpdateEffects();
    EXPECT_EQ(gSmallFlares[0].life, 0);
    EXPECT_EQ(gSmallFlares[0].kind, 1);
}

TEST_F(EffectTest, APausedFrameAgesNothingAndPlaysNoDrawPassSound)
{
    LoadImages();
    LoadSoundEffects();
    SpawnPlayerHitEffect(0, 500.0, 300.0);
    SpawnPlayerHitEffect(0, 300.0, 300.0); // two flashes on their first frame together
    SpawnRingBurst(10.0, 10.0);
    SpawnSmokePuff(10.0, 10.0);
    UpdateEffects(); // both flashes at timer 11
    ASSERT_EQ(gEffectSlots[0].timer, 11);
    ASSERT_EQ(gEffectSlots[1].timer, 11);

    KitStopSound(gSeDrain);
    gPaused = 1;
    const RingBurst burst = gRingBursts[0];
    const uint8_t puffLife = gSmokeTrails[0][14].life;
    DrawEffectsBackLayer(0.0, 0.0);
    DrawEffects(0.0, 0.0); // a paused frame draws, it does not update
    EXPECT_EQ(KitIsSoundPlaying(gSeDrain), 0);
    EXPECT_EQ(gRingBursts[0].timer, burst.timer);
    EXPECT_EQ(gSmokeTrails[0][14].life, puffLife);

    gPaused = 0;
    DrawEffects(0.0, 0.0);
    EXPECT_EQ(KitIsSoundPlaying(gSeDrain), 1);
}

TEST_F(EffectTest, AResetThatKeepsTheReservedSlotsEmptiesEverythingElse)
{
    StartFieldEffectType42();
    ShowSkillAnnouncement(1);
    ShowStageGoalCaption();
    const EffectSlot kept[3] = {gEffectSlots[79], gEffectSlots[80], gEffectSlots[81]};
    SpawnEffectType8Flash(0.0, 0.0);
    SpawnRingExplosion(1, 0.0, 0.0, 0.0);
    SpawnRingBurst(0.0, 0.0);
    SpawnParticleKind0(0.0, 0.0);
    SpawnSmokePuff(0.0, 0.0);
    DropCoins(3, 0, -1, 0, 0.0, 0.0);
    SpawnSparkle(0.0, 0.0);
    SpawnSmallFlareKind2(0.0, 0.0, 0.0);
    StartScreenFlash(80, 1);
    gBlackoutFrames = 90;
    RunDriftSchedule(3);
    SpawnSpark(20, 0.0, 0.0);
    UpdateEffects();

    ResetEffectsForStage(0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gEffectSlots[79 + i].effectType, kept[i].effectType) << 79 + i;
    EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeFree);
    EXPECT_EQ(gEffectSlotNext, 0);
    EXPECT_EQ(gRingExplosions[0].active, 0);
    EXPECT_EQ(gRingExplosionNext, 0);
    EXPECT_EQ(gRingBursts[0].active, 0);
    EXPECT_EQ(gParticles[0].row, -1);
    EXPECT_EQ(gSmokeTrails[0][14].row, -1);
    EXPECT_EQ(gSmokeNext, 0);
    EXPECT_EQ(gCoins[0].active, 0);
    EXPECT_EQ(gCoinNext, 0);
    EXPECT_EQ(gSparkles[0].life, 0);
    EXPECT_EQ(gSmallFlares[0].kind, 0);
    EXPECT_EQ(gSmallFlareNext, 0);
    EXPECT_EQ(gScreenFlashLevel, 0);
    EXPECT_EQ(gScreenFlashStep, 0);
    EXPECT_EQ(gScreenFlashColour, 0u);
    EXPECT_EQ(gBlackoutFrames, 0);
    EXPECT_EQ(gDriftActive, 0);
    EXPECT_EQ(gDriftParticles[0].strength, 0);
    EXPECT_EQ(gSparks[0].age, 0);
}

TEST_F(EffectTest, TheHeatFieldTakesItsDrawsFromTheKitGeneratorEveryFrame)
{
    KitSeedRandom(3);
    KitRandomState start;
    KitGetRandomState(&start);
    StartFieldEffectType42();
    for (int frame = 0; frame < 3; ++frame) {
        UpdateEffects();
        DrawEffects(0.0, 0.0);
    }
    const int next = KitGetRandom(1000000);

    // Frame 1: the field's timer 2, no particles yet, 600 column strengths. Frame 2: timer 3 lets three
    // particles go (two draws each), then 600 more. Frame 3: 600.
    KitSetRandomState(&start);
    for (int k = 0; k < 600; ++k) KitGetRandom(16);
    for (int p = 0; p < 3; ++p) {
        KitGetRandom(32);
        KitGetRandom(800);
    }
    for (int k = 0; k < 1200; ++k) KitGetRandom(16);
    EXPECT_EQ(next, KitGetRandom(1000000));
}

} // namespace
