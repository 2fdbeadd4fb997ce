// Shards and debris: what each spawner throws, the ring, the drift, the fade and the one kit draw.
#include "tests/fx/fx_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using fxtest::EffectTest;

// A freed shard's kind is -1, as the drift test checks, so counting kinds of 0 or more over the
// whole pool gives the live shards wherever they sit.
int LiveShards()
{
    int n = 0;
    for (const Shard& s : gShards) n += s.kind >= 0;
    return n;
}

// One spawner's expected outcome, checked shard by shard from record 0, since each case starts
// from a cleared pool.
struct SpawnerCase {
    const char* name;
    std::function<void()> spawn;
    std::vector<int> lives; // of the shards in spawn order
    int alpha;
    std::vector<int> kinds; // one entry for all, or one per shard
    double halfWidth;
    double driftAngle;
};

TEST_F(EffectTest, EachSpawnerThrowsItsShardsWithTheirLivesAlphaKindAndWidth)
{
    // The wind angle is pi + 1, pointing left and up on a screen whose y grows downward.
    const double wind = 4.141592653589793;
    std::vector<int> burst;
    // Even indices get 24 and odd ones 32: sixteen alternating lives, then eight, then four of 24,
    // 28 in all, matching the 16, 8 and 4 groups of the angle test.
    for (int i = 0; i < 16; ++i) burst.push_back(i % 2 ? 32 : 24);
    for (int i = 0; i < 8; ++i) burst.push_back(i % 2 ? 32 : 24);
    for (int i = 0; i < 4; ++i) burst.push_back(24);
    // Debris takes the burst's first 24 lives and adds two of 24; those 24 are kind 1 and the last
    // two kind 0, 26 shards in all.
    std::vector<int> debris(burst.begin(), burst.begin() + 24);
    debris.push_back(24);
    debris.push_back(24);
    std::vector<int> debrisKinds(24, 1);
    debrisKinds.push_back(0);
    debrisKinds.push_back(0);

    const SpawnerCase cases[] = {
        {"burst", [] { SpawnShardBurst(10, 20); }, burst, 100, {0}, 1.0, kShardNoDrift},
        {"pair", [] { SpawnShardPair(1, 10, 20, 0.5); }, {24, 24}, 50, {1}, 1.0, kShardNoDrift},
        {"pair kind 2", [] { SpawnShardPairKind2(10, 20, 0.5); }, {24, 36}, 50, {2}, 1.0, kShardNoDrift},
        {"fan", [] { SpawnShardFan(10, 20, 0.5); }, std::vector<int>(10, 12), 50, {2}, 8.0, kShardNoDrift},
        {"debris burst", [] { SpawnDebrisBurst(10, 20, 0.5); }, debris, 60, debrisKinds, 1.0, 0.5},
        {"debris 4", [] { SpawnDebris4(10, 20); }, {16, 24, 16, 24}, 30, {1}, 1.0, wind},
        {"debris 4 random", [] { SpawnDebris4Random(10, 20); }, {24, 32, 24, 32}, 30, {1}, 1.0, wind},
    };
    // Clearing first makes each spawn fill records from 0, so gShardNext must equal the shard
    // count.
    for (const SpawnerCase& c : cases) {
        ClearShards();
        c.spawn();
        ASSERT_EQ(LiveShards(), int(c.lives.size())) << c.name;
        EXPECT_EQ(gShardNext, c.lives.size()) << c.name;
        for (size_t i = 0; i < c.lives.size(); ++i) {
            const Shard& s = gShards[i];
            EXPECT_EQ(s.life, c.lives[i]) << c.name << " shard " << i;
            EXPECT_EQ(s.alpha, c.alpha) << c.name;
            // A one-entry kinds list applies to every shard; a longer list gives each shard its
            // own kind, as debris needs.
            EXPECT_EQ(s.kind, c.kinds.size() == 1 ? c.kinds[0] : c.kinds[i]) << c.name << " shard " << i;
            EXPECT_EQ(s.halfWidth, c.halfWidth) << c.name;
            EXPECT_EQ(s.driftAngle, c.driftAngle) << c.name;
            // Every trail point starts one velocity step ahead of the spawn point.
            EXPECT_DOUBLE_EQ(s.trailX[7], s.trailX[0]) << c.name;
            // The velocity's length must equal the speed's magnitude.
            EXPECT_NEAR(std::hypot(s.velocityX, s.velocityY), std::fabs(s.speed), 1e-9) << c.name;
        }
    }
}

TEST_F(EffectTest, ABurstsSplintersKeepTheirAnglesAndSpeedsInDrawOrder)
{
    // The C generator's state is restored after the spawn so its draws can be replayed, two per
    // shard in shard order: the angle's jitter, then the speed.
    const uint32_t start = KitGetCRandState();
    SpawnShardBurst(0, 0);
    KitSetCRandState(start);
    for (int i = 0; i < 28; ++i) {
        // Records 0 to 15 step by pi/8, 16 to 23 by pi/4 and 24 to 27 by pi/2; for i = 18 the
        // group is 1, j is 2 and the base angle is pi/2.
        const int group = i < 16 ? 0 : i < 24 ? 1 : 2;
        const int j = group == 0 ? i : group == 1 ? i - 16 : i - 24;
        const double step = group == 0 ? M_PI / 8 : group == 1 ? M_PI / 4 : M_PI / 2;
        // A draw of 19 gives 19 % 16 - 8 = -5, a jitter of -0.5 radians.
        const double a = j * step + (KitCRand() % 16 - 8) * 0.1;
        const double speed = group == 0 ? KitCRand() % 8 + 2 : group == 1 ? KitCRand() % 8 + 12 : KitCRand() % 4 + 24;
        EXPECT_DOUBLE_EQ(gShards[i].trailAngle[0], a) << i;
        EXPECT_EQ(gShards[i].speed, speed) << i;
    }
}

TEST_F(EffectTest, TheSixtyFifthShardOverwritesTheFirst)
{
    // Two bursts of 28 fill records 0 to 55; eight single shards take 56 to 63 and wrap the index
    // to 0, so the pool holds 64.
    SpawnShardBurst(0, 0);
    SpawnShardBurst(0, 0);
    EXPECT_EQ(gShardNext, 56);
    for (int k = 0; k < 8; ++k) SpawnShard(100, 5, 0, 0, 0, 1, 0);
    EXPECT_EQ(gShardNext, 0);
    // The 65th spawn replaces record 0's life, kind and position, and moves the index on to 1.
    SpawnShard(30, 7, 2, 300, 400, 0, 0);
    EXPECT_EQ(gShardNext, 1);
    EXPECT_EQ(gShards[0].life, 7);
    EXPECT_EQ(gShards[0].kind, 2);
    EXPECT_EQ(gShards[0].trailX[0], 300.0);
}

TEST_F(EffectTest, DebrisKeepsDriftingUpAndLeftWhileItsOwnVelocityDies)
{
    SpawnDebris4Random(500, 500);
    // Record 1 has life 32, the longest of the four, so it lasts through all 32 steps.
    const Shard& s = gShards[1]; // life 32
    const double v0 = s.velocityX;
    double lastError = 10.0;
    for (int step = 1; step <= 32; ++step) {
        const double x = s.trailX[0];
        const double y = s.trailY[0];
        UpdateShards();
        // For the first 23 steps the shard's own velocity still steers it, so only the late steps
        // are checked.
        if (step < 24) continue;
        // Late in its life the velocity is nearly gone and the wind (pi + 1: left and up) carries it.
        EXPECT_LT(s.trailX[0], x) << step;
        EXPECT_LT(s.trailY[0], y) << step;
        // remainder folds the gap between the step's heading and the wind to within pi of zero, so
        // a heading just across the seam still reads as close.
        const double error = std::fabs(std::remainder(std::atan2(s.trailY[0] - y, s.trailX[0] - x) - 4.141592653589793,
                                                      2 * M_PI));
        EXPECT_LT(error, lastError) << step;
        lastError = error;
    }
    EXPECT_LT(lastError, 0.15);
    // The velocity keeps nine tenths each update: after 32, about 0.034 of its start.
    EXPECT_NEAR(s.velocityX, v0 * std::pow(0.9, 32), 1e-9);
    EXPECT_NEAR(s.drift, 32 * 0.3, 1e-9) << "a wind-driven shard gains 0.3 of drift a frame";
    EXPECT_EQ(s.kind, 1);
    // Life 32 lasts 32 updates; the 33rd takes it below 0 and frees the record.
    UpdateShards();
    EXPECT_EQ(s.kind, -1) << "freed once its life falls below 0";
}

TEST_F(EffectTest, AFallingSplinterIsPulledDownByItsDrift)
{
    // Speed 10 at angle 0 from the origin: the trail starts one step ahead at x 10, so one update
    // puts the head at 20 and shifts 10 back to point 1.
    SpawnShard(100, 30, 0, 0, 0, 10, 0.0);
    const Shard& s = gShards[0];
    UpdateShards();
    EXPECT_DOUBLE_EQ(s.trailX[0], 20.0);
    EXPECT_DOUBLE_EQ(s.trailY[0], 0.0);
    EXPECT_DOUBLE_EQ(s.trailX[1], 10.0) << "the trail shifts back one place";
    UpdateShards();
    EXPECT_DOUBLE_EQ(s.trailY[0], 0.15) << "the drift acts straight down";
    // The second step runs 9 across and 0.15 down, and the head's angle is that step's heading.
    EXPECT_NEAR(s.trailAngle[0], std::atan2(0.15, 9.0), 1e-12);
}

TEST_F(EffectTest, DebrisFourRandomTakesFourKitDrawsForItsHeights)
{
    // Four kit draws of 240 from seed 77 give the heights and the state a spawn from the same seed
    // must end in.
    KitSeedRandom(77);
    int heights[4];
    for (int& h : heights) h = KitGetRandom(240);
    KitRandomState expected;
    KitGetRandomState(&expected);

    KitSeedRandom(77);
    const uint32_t crand = KitGetCRandState();
    SpawnDebris4Random(100, 1000);
    KitRandomState after;
    KitGetRandomState(&after);
    // Equal words and index show the spawner made exactly these four kit draws.
    EXPECT_EQ(std::memcmp(after.words, expected.words, sizeof after.words), 0);
    EXPECT_EQ(after.index, expected.index);

    // The angle's rand, then the kit's height, then the speed's rand: the C generator sees two per shard.
    KitSetCRandState(crand);
    for (int i = 0; i < 4; ++i) {
        const double a = 4.141592653589793 + (KitCRand() % 16 - 8) * 0.2;
        // The speed draw is scaled by how far the angle strays from the wind: a shard aimed along
        // the wind gets exactly 16 whatever the draw.
        const double speed = (KitCRand() % 8 - 4) * (1 - std::cos(a - 4.141592653589793)) + 16;
        const Shard& s = gShards[i];
        // The x of 100 passed in does not enter: each shard sits one step past x 320, and its y is
        // the spawn y plus its kit height less 200, plus one step.
        EXPECT_DOUBLE_EQ(s.trailX[0], 320 + std::cos(a) * speed) << i;
        EXPECT_DOUBLE_EQ(s.trailY[0], 1000 + heights[i] - 200 + std::sin(a) * speed) << i;
    }
}

// The brightest channel in a box: the streak's strength on a black canvas.
int Brightest(int x1, int y1, int x2, int y2)
{
    int best = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const uint32_t p = fxtest::PixelAt(x, y);
            // Only the low three bytes count as channels; x2 and y2 are exclusive.
            best = std::max({best, int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)});
        }
    return best;
}

TEST_F(EffectTest, AShardIsOpaqueUntilLifeTwelveThenFadesByAFifthOfItsAlphaAFrame)
{
    LoadImages();
    auto strength = [](int life) {
        ClearShards();
        SpawnShard(100, life, 0, 400, 300, 0, 0.0);
        // Points 0 to 7 run from x 400 back to 330 at y 300, ten pixels apart.
        for (int k = 0; k < 8; ++k) gShards[0].trailX[k] = 400 - 10 * k; // a streak 70 px long
        fxtest::ClearCanvas();
        DrawShards(0.0, 0.0);
        // The tail segment (points 6 to 7) shows the last cell whatever the fade, so its strength reads the blend.
        return Brightest(332, 295, 339, 306);
    };
    const int opaque = strength(24);
    ASSERT_GT(opaque, 100) << "the streak shows";
    EXPECT_EQ(strength(12), opaque);
    // Below 12 the blend weight is 20 per life out of 255: life 6 gives 120/255, about 0.47 of the
    // opaque strength, with 3 levels allowed for rounding.
    for (int life : {11, 6, 2}) EXPECT_NEAR(strength(life), opaque * 20 * life / 255.0, 3.0) << life;
    // At life 0 the weight is 0 and the canvas stays black.
    EXPECT_EQ(strength(0), 0);
}

} // namespace
