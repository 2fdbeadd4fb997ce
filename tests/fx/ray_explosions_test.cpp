// Ray explosions: the reseeding of the kit generator (the replay's thread), the pieces' flight and the ring.
#include "tests/fx/fx_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using fxtest::EffectTest;

// Takes a snapshot of the kit generator for comparison.
KitRandomState GeneratorState()
{
    KitRandomState s;
    KitGetRandomState(&s);
    return s;
}

bool SameState(const KitRandomState& a, const KitRandomState& b)
{
    // Two states are the same when the index, the seeded flag and every byte of the word array
    // match.
    return a.index == b.index && a.seeded == b.seeded && std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

// The generator as a fresh seed leaves it after n draws of 0..64, and those draws.
KitRandomState SeededThenDrawn(uint32_t seed, int n, int* draws = nullptr)
{
    KitSeedRandom(seed);
    for (int i = 0; i < n; ++i) {
        const int r = KitGetRandom(64);
        if (draws) draws[i] = r;
    }
    return GeneratorState();
}

TEST_F(EffectTest, ASpawnReseedsWithItsXAndTakesExactlySixteenDraws)
{
    // The x values include 0, a negative number and the lowest int. Converting each to uint32_t
    // wraps modulo 2^32, so all of them seed.
    for (int x : {1234, 0, -5, -2147483647 - 1}) {
        int draws[16];
        const KitRandomState expected = SeededThenDrawn(uint32_t(x), 16, draws);
        // Seeding with 99 first shows that the spawn reseeds from x rather than continuing the
        // earlier sequence.
        KitSeedRandom(99); // whatever the game drew before
        gRayExplosionNext = 3;
        SpawnRayExplosion(x, 777);
        EXPECT_TRUE(SameState(GeneratorState(), expected)) << "x " << x;
        const RayExplosion& r = gRayExplosions[3];
        EXPECT_EQ(r.timer, 40);
        EXPECT_EQ(r.kind, RayExplosionBurst);
        for (int i = 0; i < 16; ++i) {
            // A piece's angle is its draw times 0.1, plus its own index and the slot number 3. For
            // example, draw 10 on piece 0 gives 1.0 + 3 = 4.0 rad.
            const double a = draws[i] * 0.1 + (i + 3);
            EXPECT_EQ(r.pieceX[i], x);
            EXPECT_EQ(r.pieceY[i], 777);
            EXPECT_DOUBLE_EQ(r.pieceDirX[i], std::cos(a)) << i;
            EXPECT_DOUBLE_EQ(r.pieceDirY[i], std::sin(a)) << i;
        }
    }
    // A negative x seeds as its 32-bit two's complement.
    SpawnRayExplosion(-5, 0);
    EXPECT_TRUE(SameState(GeneratorState(), SeededThenDrawn(0xFFFFFFFBu, 16)));
}

TEST_F(EffectTest, TwoSpawnsAtOneXShareTheirDrawsAndDifferOnlyByTheSlot)
{
    SpawnRayExplosion(500, 10);
    const KitRandomState afterFirst = GeneratorState();
    SpawnRayExplosion(500, 20);
    // The second spawn reseeds with the same x and takes the same 16 draws, so the generator ends
    // in the same state.
    EXPECT_TRUE(SameState(GeneratorState(), afterFirst));
    for (int i = 0; i < 16; ++i) {
        const double a0 = std::atan2(gRayExplosions[0].pieceDirY[i], gRayExplosions[0].pieceDirX[i]);
        const double a1 = std::atan2(gRayExplosions[1].pieceDirY[i], gRayExplosions[1].pieceDirX[i]);
        // The slot moves from 0 to 1, which adds exactly 1 rad. std::remainder folds the
        // difference into a half-turn around 0, so wraps past pi still compare.
        EXPECT_NEAR(std::remainder(a1 - a0 - 1.0, 2 * M_PI), 0.0, 1e-9) << i;
    }
}

TEST_F(EffectTest, AFallingExplosionRethrowsFromItsYAndLeavesTheGeneratorThere)
{
    int draws[17];
    KitSeedRandom(4321);
    for (int& d : draws) d = KitGetRandom(64);
    KitSeedRandom(4321);
    for (int i = 0; i < 16; ++i) KitGetRandom(64);
    KitSeedRandom(4321);
    // This reseeds with 4321, skips 16 draws of 64 and takes one draw of 1000. It is the value the
    // generator should give next if the falling spawn seeds from y and draws 16.
    const int seventeenth = [&] {
        for (int i = 0; i < 16; ++i) KitGetRandom(64);
        return KitGetRandom(1000);
    }();

    gRayExplosionNext = 7;
    SpawnFallingRayExplosion(100, 4321);
    EXPECT_EQ(KitGetRandom(1000), seventeenth) << "the next draw is the 17th after seeding with y";
    const RayExplosion& r = gRayExplosions[7];
    EXPECT_EQ(r.timer, 40);
    EXPECT_EQ(r.kind, RayExplosionBurst);
    EXPECT_EQ(gRayExplosionNext, 8);
    // Slot 7 adds 7 rad to each piece's angle.
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(r.pieceDirX[i], std::cos(draws[i] * 0.1 + (i + 7))) << i;
}

TEST_F(EffectTest, TheThirtyThirdSpawnOverwritesTheFirstRecord)
{
    for (int k = 0; k < 33; ++k) SpawnRayExplosion(1000 + k, 0);
    // The ring holds 32 records, so the 33rd spawn lands in slot 0 and the next index wraps to 1.
    EXPECT_EQ(gRayExplosionNext, 1);
    EXPECT_EQ(gRayExplosions[0].pieceX[0], 1032);
    EXPECT_EQ(gRayExplosions[31].pieceX[0], 1031);
}

TEST_F(EffectTest, BurstPiecesFlyFastThenSlowAndTheOuterEightGoFarther)
{
    SpawnRayExplosion(0, 0);
    RayExplosion& r = gRayExplosions[0];
    for (int i = 0; i < 16; ++i) {
        r.pieceDirX[i] = 1.0; // every piece along +x, so the distance flown reads directly
        r.pieceDirY[i] = 0.0;
    }
    UpdateEffects();
    EXPECT_DOUBLE_EQ(r.pieceX[0], 0.8 * 8.0);
    EXPECT_DOUBLE_EQ(r.pieceX[7], (0.8 + 0.025 * 7) * 8.0);
    // Piece 8 moves 1.0 × 8 × 1.2 = 9.6. Each outer piece gains one more factor of 1.2 than the
    // one before, so piece 15 moves 1.175 × 8 × 1.2^8.
    EXPECT_NEAR(r.pieceX[8], (0.8 + 0.025 * 8) * 8.0 * 1.2, 1e-12);
    EXPECT_NEAR(r.pieceX[15], (0.8 + 0.025 * 15) * 8.0 * std::pow(1.2, 8), 1e-9);
    EXPECT_EQ(r.timer, 39);
    // Timer 26 and below: base 2.
    r.timer = 26;
    const double before = r.pieceX[0];
    UpdateEffects();
    EXPECT_DOUBLE_EQ(r.pieceX[0] - before, 0.8 * 2.0);
    // The update at timer 26 left 25. Twenty-four more bring it to 1, and the next one frees the
    // record and zeroes its pieces.
    for (int step = 0; step < 24; ++step) UpdateEffects();
    EXPECT_EQ(r.kind, RayExplosionBurst);
    UpdateEffects();
    EXPECT_EQ(r.kind, RayExplosionFree) << "cleared when the timer runs out";
    EXPECT_EQ(r.pieceX[15], 0.0);
}

TEST_F(EffectTest, AMeteorFragmentThatStrikesThePlayerIsParkedForGood)
{
    // The player sits half a pixel from where every piece spawns, so any tested piece strikes at
    // once.
    gPlayer.worldX = 1000.5;
    gPlayer.worldY = 1000.0;
    SpawnRayExplosion(1000, 1000);
    RayExplosion& r = gRayExplosions[0];
    r.kind = RayExplosionMeteor; // as the meteor sets it
    r.timer = 124;
    for (int i = 0; i < 16; ++i) {
        r.pieceDirX[i] = 1.0;
        r.pieceDirY[i] = 0.0;
    }
    UpdateEffects();
    // Timer 124: pieces whose index mod 3 is 1 (1, 4, 7) are tested; 10 and 13 lie beyond piece 8.
    for (int i = 0; i < 16; ++i) {
        const bool parked = i == 1 || i == 4 || i == 7;
        EXPECT_EQ(r.pieceX[i] == -2000.0 && r.pieceY[i] == -2000.0, parked) << i;
    }
    EXPECT_NEAR(r.pieceDirY[0], -0.02, 1e-12) << "the fragments curve upward";
    // Thirty more updates take the timer from 123 to 93. The parked fragment stays at (-2000,
    // -2000) throughout.
    for (int step = 0; step < 30; ++step) UpdateEffects();
    EXPECT_EQ(r.pieceX[4], -2000.0);
    EXPECT_EQ(r.pieceY[4], -2000.0);
    EXPECT_EQ(r.timer, 93);
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0); // a parked fragment is still drawn, off the screen
}

} // namespace
