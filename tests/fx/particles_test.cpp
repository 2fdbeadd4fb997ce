// Ring explosions, the particle pool and the smoke trails: the cone's geometry and its sparks, the particle
// records the spawners write and their fade, and the puff's walk down the trail columns.
#include "tests/fx/fx_test_support.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using fxtest::EffectTest;

TEST_F(EffectTest, ARingExplosionClosesItsBaseShootsItsTipAndThrowsTwoSparks)
{
    // k is the direction handed to the spawner; sign multiplies every expected coordinate, so k =
    // -1 must give the exact mirror of k = 1, corner y values included.
    struct Case {
        int k;
        double sign;
    } cases[] = {{1, 1.0}, {-1, -1.0}};
    for (const Case& c : cases) {
        // Each case starts from a fresh stage, so both expect ring slot 0, gRingExplosionNext 1
        // and the spark counter counting from 0.
        ResetEffectsForStage(0, 1);
        SpawnRingExplosion(c.k, 0.0, 0.0, 0.0);
        const RingExplosion& r = gRingExplosions[0];
        EXPECT_EQ(gRingExplosionNext, 1);
        EXPECT_EQ(r.timer, 14);
        EXPECT_EQ(r.imageCell, 3);
        // Spawned at the origin with angle 0: the base corners sit at (-150, +40) and (-150, -40),
        // the tip at (50, 0).
        EXPECT_NEAR(r.cornerAX, -150.0 * c.sign, 1e-5);
        EXPECT_NEAR(r.cornerAY, 40.0 * c.sign, 1e-5);
        EXPECT_NEAR(r.cornerBX, -150.0 * c.sign, 1e-5);
        EXPECT_NEAR(r.cornerBY, -40.0 * c.sign, 1e-5);
        EXPECT_NEAR(r.tipX, 50.0 * c.sign, 1e-9);
        EXPECT_NEAR(r.tipY, 0.0, 1e-9);

        // One update: the timer goes 14 to 13, each base corner moves 3 toward the axis (40 to
        // 37), the tip moves 27 outward (50 to 77), and two sparks appear at the new tip with life
        // 30.
        UpdateEffects();
        EXPECT_EQ(r.timer, 13);
        EXPECT_NEAR(r.cornerAY, 37.0 * c.sign, 1e-5);
        EXPECT_NEAR(r.cornerBY, -37.0 * c.sign, 1e-5);
        EXPECT_NEAR(r.tipX, 77.0 * c.sign, 1e-9);
        EXPECT_EQ(gSparkNext, 2);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(gSparks[s].life, 30);
            EXPECT_NEAR(gSparks[s].worldX, 77.0 * c.sign, 1e-9);
        }
    }
}

// Each update adds one spark pair at indices 2u and 2u + 1, and each newer pair starts 6 lower:
// 30, 24, 18, 12, 6 over the first five updates.
TEST_F(EffectTest, RingExplosionSparkLivesFallThenTheRecordEndsOnItsFourteenthUpdate)
{
    SpawnRingExplosion(1, 0.0, 0.0, 0.0);
    const int expected[] = {30, 24, 18, 12, 6};
    for (int u = 0; u < 5; ++u) {
        UpdateEffects();
        EXPECT_EQ(gSparks[2 * u].life, expected[u]) << "update " << u + 1;
        EXPECT_EQ(gSparks[2 * u + 1].life, expected[u]) << "update " << u + 1;
    }
    // Updates 6 to 13 add no sparks, so gSparkNext stays at 10 while the record is still active.
    for (int u = 5; u < 13; ++u) UpdateEffects();
    EXPECT_EQ(gSparkNext, 10); // no sparks after timer 9
    EXPECT_EQ(gRingExplosions[0].active, 1);
    // The fourteenth update ends the record and zeroes its tip.
    UpdateEffects();
    EXPECT_EQ(gRingExplosions[0].active, 0);
    EXPECT_EQ(gRingExplosions[0].tipX, 0.0);
}

TEST_F(EffectTest, ACallerSetImageCellDrawsTheConeAndItsSparks)
{
    LoadImages();
    // The slot is read before spawning, so it is the record the spawn fills.
    const int slot = gRingExplosionNext;
    SpawnRingExplosion(1, 400.0, 300.0, 0.0);
    // Set after the spawn but before the first update, cell 6 replaces the spawn's cell 3, and the
    // sparks made on that update take its image.
    gRingExplosions[slot].imageCell = 6;
    UpdateEffects();
    EXPECT_EQ(gSparks[0].image, gSlashImages[6]);
    EXPECT_EQ(gSparks[1].image, gSlashImages[6]);

    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    // The box spans the cone from its base near x 250 to its tip near x 477 around y 300.
    EXPECT_GT(fxtest::LitPixels(260, 270, 470, 330), 500) << "the cone is drawn";
}

TEST_F(EffectTest, ParticleSpawnersWriteTheirRecordsAndKeepWhatTheyDoNotWrite)
{
    // One expected particle record; row is the particle's row field, and a value of 77 means the
    // field kept what was there before.
    struct Row {
        int row, blendClass, life, alpha, size, growth;
    };
    struct Case {
        const char* name;
        void (*spawn)(double, double);
        int records;
        Row first, second;
    } cases[] = {
        {"kind 0", SpawnParticleKind0, 1, {0, 1, 60, 15, 50, 1}, {}},
        {"kind 0 flag 2", SpawnParticleKind0Flag2, 1, {0, 2, 60, 15, 50, 2}, {}},
        {"pair 2", SpawnParticlePairKind2, 2, {2, 77, 9, 15, 50, 77}, {0, 2, 19, 0, 50, 77}},
        {"pair 1 long", SpawnParticlePairKind1Long, 2, {1, 77, 9, 15, 30, 77}, {0, 3, 19, 0, 30, 77}},
        {"pair 1", SpawnParticlePairKind1, 2, {1, 77, 9, 15, 30, 77}, {0, 2, 17, 0, 30, 1}},
        {"pair 3", SpawnParticlePairKind3, 2, {3, 77, 9, 15, 30, 1}, {0, 2, 17, 0, 30, 1}},
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        // Leftovers of earlier records: a spawner that does not write a field keeps them.
        for (Particle& p : gParticles) {
            p.blendClass = 77;
            p.growth = 77;
        }
        // Starting at the last slot makes a pair wrap: its first record lands in kParticleCount -
        // 1, its second in slot 0, and the counter ends at records - 1.
        gParticleNext = kParticleCount - 1;
        c.spawn(12.0, 34.0);
        EXPECT_EQ(gParticleNext, c.records - 1) << c.name;
        const Row* rows[2] = {&c.first, &c.second};
        // Checked in spawn order: the last slot first, then slot 0.
        const Particle* records[2] = {&gParticles[kParticleCount - 1], &gParticles[0]};
        for (int k = 0; k < c.records; ++k) {
            const Particle& p = *records[k];
            const Row& e = *rows[k];
            EXPECT_EQ(p.row, e.row) << c.name << " record " << k;
            EXPECT_EQ(p.blendClass, e.blendClass) << c.name << " record " << k;
            EXPECT_EQ(p.life, e.life) << c.name << " record " << k;
            EXPECT_EQ(p.alphaLevel, e.alpha) << c.name << " record " << k;
            EXPECT_EQ(p.size, e.size) << c.name << " record " << k;
            EXPECT_EQ(p.growth, e.growth) << c.name << " record " << k;
            EXPECT_EQ(p.worldX, 12.0);
            EXPECT_EQ(p.worldY, 34.0);
        }
    }
}

TEST_F(EffectTest, AKindZeroParticleFadesInFifteenStepsAndIsFreedAfterLifeZero)
{
    // Spawned into slot 0 of the pool left empty by the fixture.
    SpawnParticleKind0(100.0, 200.0);
    const Particle& p = gParticles[0];
    for (int u = 1; u <= 60; ++u) {
        UpdateEffects();
        // Over 60 updates life runs 60 to 0, the frame steps every 4 updates up to 4, alpha falls
        // 1 every 4 updates from 15 to 0, and size grows by 2 per update.
        EXPECT_EQ(p.life, 60 - u);
        EXPECT_EQ(p.frame, std::min(u / 4, 4)) << "update " << u;
        EXPECT_EQ(p.alphaLevel, 15 - u / 4) << "update " << u;
        EXPECT_EQ(p.size, uint8_t(50 + 2 * u)) << "update " << u;
        EXPECT_EQ(p.worldX, 100.0); // particles never move
    }
    EXPECT_EQ(p.row, 0);
    // The 61st update, after life 0, frees the record.
    UpdateEffects();
    EXPECT_EQ(p.row, -1);
    EXPECT_EQ(p.alphaLevel, 0);
}

TEST_F(EffectTest, AFlashingParticleIsDarkUntilLifeSixteenPeaksAtTwelveAndEndsAtZero)
{
    SpawnParticlePairKind2(0.0, 0.0);
    // The flash is the second record of pair 2.
    const Particle& flash = gParticles[1]; // class 2, life 19, alpha 0
    struct Step {
        int life, alpha;
    } steps[] = {{16, 5}, {12, 14}, {8, 9}, {4, 4}};
    // Checkpoints run in falling life order; each loop updates until life reaches the checkpoint,
    // so alpha rises to 14 at life 12 and then falls by 1 per life step.
    for (const Step& s : steps) {
        while (flash.life > s.life) UpdateEffects();
        EXPECT_EQ(flash.alphaLevel, s.alpha) << "life " << s.life;
    }
    while (flash.life > 1) UpdateEffects();
    UpdateEffects();
    EXPECT_EQ(flash.row, -1) << "the flash frees it at life 0";
    EXPECT_EQ(flash.alphaLevel, 0);
    // The first record (row 2, no flash class) fades by 5 a step: 15, 10, 5, 0.
    EXPECT_EQ(gParticles[0].row, -1);
}

TEST_F(EffectTest, ParticlesOfOneCellDifferInRotationByTheirIndex)
{
    LoadImages();
    // Two additive particles at the same point, drawn alone: the picture of record 1 differs from record 0's.
    gParticleNext = 0;
    SpawnParticleKind0Flag2(400.0, 300.0);
    fxtest::ClearCanvas();
    DrawParticles(0.0, 0.0);
    const uint32_t* canvas = KitTestGetCanvas(); // the canvas as of the call: asked for again after more draws
    std::vector<uint32_t> first(canvas, canvas + kKitScreenWidth * kKitScreenHeight);
    // Clearing the pool leaves record 1 as the only one drawn in the second picture.
    ResetParticles();
    // Same spawn, same point; only the slot index differs, so any difference in the pictures comes
    // from the index.
    gParticleNext = 1;
    SpawnParticleKind0Flag2(400.0, 300.0);
    fxtest::ClearCanvas();
    DrawParticles(0.0, 0.0);
    canvas = KitTestGetCanvas();
    std::vector<uint32_t> second(canvas, canvas + kKitScreenWidth * kKitScreenHeight);
    EXPECT_GT(fxtest::LitPixels(370, 270, 430, 330), 50);
    EXPECT_NE(first, second);
    // With a zero origin the screen x equals the world x.
    EXPECT_EQ(gParticles[1].screenX, 400);
}

// ---- smoke trails ---------------------------------------------------------------------------------------------

TEST_F(EffectTest, APuffWalksDownTheColumnsAndLeavesAfterFortySixUpdates)
{
    SpawnSmokePuff(50.0, 60.0);
    // The lowest column of trail 0 that holds a live puff, or -1 when the trail is empty.
    auto column = [] {
        for (int c = 0; c < kSmokeTrailColumns; ++c)
            if (gSmokeTrails[0][c].row >= 0) return c;
        return -1;
    };
    // A new puff sits in column 14 for three updates; on the fourth it moves to column 13, where
    // life 60 has fallen to 55 and the frame is 1.
    for (int u = 1; u <= 3; ++u) {
        UpdateEffects();
        EXPECT_EQ(column(), 14) << "update " << u;
    }
    UpdateEffects();
    EXPECT_EQ(column(), 13);
    EXPECT_EQ(gSmokeTrails[0][13].life, 55);
    EXPECT_EQ(gSmokeTrails[0][13].frame, 1);
    EXPECT_EQ(gSmokeTrails[0][14].row, -1);
    for (int u = 5; u <= 45; ++u) {
        UpdateEffects();
        // From then on it drops one column every 3 updates: update 7 gives 12, update 45 gives 0.
        // The frame is 14 minus the column, capped at 4.
        const int expected = 13 - (u - 4) / 3;
        ASSERT_EQ(column(), expected) << "update " << u;
        const SmokePuff& p = gSmokeTrails[0][expected];
        EXPECT_EQ(p.frame, std::min(14 - expected, 4)) << "update " << u;
        EXPECT_EQ(p.worldX, 50.0);
        EXPECT_EQ(p.row, 1);
    }
    EXPECT_EQ(column(), 0);
    // The 46th update takes it out of column 0.
    UpdateEffects();
    EXPECT_EQ(column(), -1);
}

TEST_F(EffectTest, PuffsTakeConsecutiveTrailsAndANewPuffOverwritesItsColumn)
{
    // Trail indices wrap from 255 to 0, so the two puffs take trails 255 and 0 and the counter
    // ends at 1.
    gSmokeNext = 255;
    SpawnSmokePuff(1.0, 0.0);
    SpawnSmokePuff(2.0, 0.0);
    EXPECT_EQ(gSmokeTrails[255][14].worldX, 1.0);
    EXPECT_EQ(gSmokeTrails[0][14].worldX, 2.0);
    EXPECT_EQ(gSmokeNext, 1);

    // 256 more puffs within the same update: trail 0's column 14 now holds the newest, with a fresh life.
    UpdateEffects();
    // k = 0 takes trail 1 and k = 255 wraps to trail 0. Its puff, still in column 14 after one
    // update, is replaced.
    for (int k = 0; k < 256; ++k) SpawnSmokePuff(1000.0 + k, 0.0);
    EXPECT_EQ(gSmokeTrails[1][14].worldX, 1000.0);
    EXPECT_EQ(gSmokeTrails[0][14].worldX, 1255.0);
    EXPECT_EQ(gSmokeTrails[0][14].life, 60);
}

TEST_F(EffectTest, APuffMovingIntoAnOccupiedSlotLosesTheOlderOccupant)
{
    // An older puff sits in column 13 with a life that does not move it this update; the puff above moves in.
    SmokePuff& older = gSmokeTrails[7][13];
    older.row = 0;
    older.life = 30;
    older.worldX = -5.0;
    SmokePuff& newer = gSmokeTrails[7][14];
    newer.row = 1;
    newer.life = 57; // 56 after the update: moves
    newer.worldX = 9.0;
    // Only the trail updater runs, so no other effect touches trail 7.
    UpdateSmokeTrails();
    EXPECT_EQ(gSmokeTrails[7][14].row, -1);
    // The older puff's x of -5 is gone: the newer one overwrote it.
    EXPECT_EQ(gSmokeTrails[7][13].worldX, 9.0);
    EXPECT_EQ(gSmokeTrails[7][13].row, 1);
    EXPECT_EQ(gSmokeTrails[7][13].life, 55); // counted down once more in its new column
}

TEST_F(EffectTest, NewerSmokeColumnsDrawBrighterAndShareTheirTrailsAngle)
{
    LoadImages();
    // One puff in column 14 and one in column 0, at separate points: the newer one is brighter.
    for (int c : {0, 14}) {
        SmokePuff& p = gSmokeTrails[3][c];
        p.row = 1;
        p.frame = 0;
        p.life = 30;
        p.worldX = c == 0 ? 200.0 : 600.0;
        p.worldY = 300.0;
    }
    fxtest::ClearCanvas();
    DrawSmokeTrails(0.0, 0.0);
    // Sums the three low colour bytes over a 40 by 40 box around y 300, leaving the top byte out.
    auto brightness = [](int x1) {
        int64_t sum = 0;
        for (int y = 280; y < 320; ++y)
            for (int x = x1; x < x1 + 40; ++x) {
                const uint32_t c = fxtest::PixelAt(x, y);
                sum += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            }
        return sum;
    };
    const int64_t old = brightness(180);
    const int64_t fresh = brightness(580);
    EXPECT_GT(old, 0);
    // The column 14 puff must be more than ten times as bright as the column 0 puff.
    EXPECT_GT(fresh, 10 * old);
    EXPECT_EQ(gSmokeTrails[3][14].screenX, 600);
}

} // namespace
