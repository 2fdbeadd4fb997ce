// The effect-slot ring and the simple sprite effects: wrapping, leftovers of earlier effects, each type's
// step and life span, the glint's axis-only flight, the warp-out glow's shot clearing, the C rand choices of
// a bullet hit, and images indexed out of their table.
#include "tests/fx/fx_test_support.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

using fxtest::EffectTest;

constexpr int kCleared = -65535;

// The C library's rand as the game fixes it.
struct ReferenceRand {
    // The generator state; the bullet-hit test compares it with KitGetCRandState after every draw,
    // so it must step exactly once per draw the game makes.
    uint32_t state;
    int Next()
    {
        // Unsigned arithmetic wraps modulo 2^32. From state 0 this gives 2531011, and Next returns
        // 2531011 >> 16 = 38.
        state = state * 214013u + 2531011u;
        // Only bits 16 to 30 are returned, so every result lies in 0..32767.
        return int((state >> 16) & 0x7FFF);
    }
};

TEST_F(EffectTest, TheRingWrapsAfterItsLastSlotAndHitSparksCrossTheWrap)
{
    // Seventy-nine flashes fill ring slots 0 to 78, each with world X equal to its index, and the
    // ring index comes back to 0.
    for (int k = 0; k < 79; ++k) SpawnEffectType8Flash(k, 0.0);
    EXPECT_EQ(gEffectSlotNext, 0);
    EXPECT_EQ(gEffectSlots[78].worldX, 78.0);
    SpawnEffectType8Flash(500.0, 0.0);
    EXPECT_EQ(gEffectSlots[0].worldX, 500.0);
    EXPECT_EQ(gEffectSlotNext, 1);
    // The flashes never spill past the ring: every slot from kEffectSlotBigSpecial up stays free.
    for (int slot = kEffectSlotBigSpecial; slot < kEffectSlotCount; ++slot)
        EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeFree) << slot;

    // Starting at 77, the three hit sparks take 77, 78 and then 0, leaving the index at 1.
    gEffectSlotNext = 77;
    // The tick feeds the spark angles. With 3, slot 78 gets a + (3 + 78) * 0.01 = a + 0.81 and
    // slot 0 gets a - (3 % 10) * 0.1 = a - 0.3.
    gSixFrameTick = 3;
    const double a = AngleToPoint(200.0, 100.0, 0.0, 0.0);
    SpawnHitSparksEffect(200.0, 100.0, 0.0, 0.0);
    EXPECT_EQ(gEffectSlotNext, 1);
    for (int slot : {77, 78, 0}) {
        EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeHitSpark) << slot;
        EXPECT_EQ(gEffectSlots[slot].timer, 12);
        EXPECT_EQ(gEffectSlots[slot].alphaParam, 15);
    }
    EXPECT_DOUBLE_EQ(gEffectSlots[77].angle, -a);
    EXPECT_DOUBLE_EQ(gEffectSlots[78].angle, a + (3 + 78) * 0.01);
    EXPECT_DOUBLE_EQ(gEffectSlots[0].angle, a - ((3 + 0) % 10) * 0.1);
}

TEST_F(EffectTest, ClearingSetsEveryFieldAndRefusesSlotsOutsideThePool)
{
    // Every field gets a distinct non-default value, so any field the clear skips would show.
    gEffectSlots[81] = EffectSlot{1, 2, 3, 4, 5, 6, 7.0, 8.0, 9.0, 10.0, 11, 12, EffectTypeScoreBonus};
    EXPECT_EQ(ClearEffectSlot(81), -1);
    const EffectSlot& e = gEffectSlots[81];
    EXPECT_EQ(e.screenX, kCleared);
    EXPECT_EQ(e.screenY, kCleared);
    // Six integer fields must all clear to zero, while the two screen coordinates take kCleared
    // instead.
    EXPECT_EQ(e.timer + e.paramA + e.paramB + e.frame + e.subKind + e.effectType, 0);
    EXPECT_EQ(e.angle, 0.0);
    // Scale clears to 1 and alphaParam to -1, not to zero.
    EXPECT_EQ(e.scale, 1.0);
    EXPECT_EQ(e.worldX + e.worldY, 0.0);
    EXPECT_EQ(e.alphaParam, -1);
    // Slot 82 lies past the pool and -1 before it; both give the same -1 as the valid slot 81.
    EXPECT_EQ(ClearEffectSlot(82), -1);
    EXPECT_EQ(ClearEffectSlot(-1), -1);

    // Pickup streams in a ring slot (3) and in a reserved slot (80) are both freed; the flash in
    // slot 4 is kept.
    gEffectSlots[3].effectType = EffectTypePickupStream;
    gEffectSlots[80].effectType = EffectTypePickupStream;
    gEffectSlots[4].effectType = EffectTypeFlash;
    ClearEffectSlotsOfType2();
    EXPECT_EQ(gEffectSlots[3].effectType, EffectTypeFree);
    EXPECT_EQ(gEffectSlots[80].effectType, EffectTypeFree);
    EXPECT_EQ(gEffectSlots[4].effectType, EffectTypeFlash);
}

// Spawners write only their own fields; the rest is what the slot held, cleared or left by a live effect.
TEST_F(EffectTest, SpawnersKeepTheFieldsTheyDoNotWrite)
{
    struct Case {
        const char* name;
        std::function<void()> before; // fills slot 0 (or leaves it cleared)
        std::function<void()> spawn;  // into slot 0
        double angle, scale;
        int frame, alphaParam;
    };
    // Set once for every case below.
    gPlayerCharacter = 1;
    const Case cases[] = {
        {"glow over a cleared slot", [] {}, [] { SpawnEffectType17(2, 0, 0); }, 0.0, 1.25, 2, -1},
        {"flash over a cleared slot", [] {}, [] { SpawnEffectType8Flash(0, 0); }, 0.0, 1.0, 0, 31},
        {"glow over a live shield glow", [] { SpawnEffectType18(0, 0); }, [] { SpawnEffectType17(3, 0, 0); }, 1.0,
         1.25, 3, 0},
        {"flash over a live shield glow", [] { SpawnEffectType18(0, 0); }, [] { SpawnEffectType8Flash(0, 0); }, 1.0,
         1.0, 2, 31},
        {"cone over a pickup stream's leftover scale", [] { gEffectSlots[0].scale = 1.2; },
         [] { SpawnEffectType19(0, 0, 0, 0.5); }, 0.5, 1.2, 0, -1},
        {"explosion clears a live shield glow first", [] { SpawnEffectType18(0, 0); },
         [] { SpawnEffectType7Explosion(0, 0, 0.25); }, 0.25, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a reset pool, so any leftover field comes only from its before
        // step.
        ResetEffectsForStage(0, 1);
        c.before();
        // The before step's own spawn moved the ring to slot 1; rewinding puts the tested spawn
        // over that same slot 0.
        gEffectSlotNext = 0;
        c.spawn();
        const EffectSlot& e = gEffectSlots[0];
        EXPECT_DOUBLE_EQ(e.angle, c.angle) << c.name;
        EXPECT_DOUBLE_EQ(e.scale, c.scale) << c.name;
        EXPECT_EQ(e.frame, c.frame) << c.name;
        EXPECT_EQ(e.alphaParam, c.alphaParam) << c.name;
    }
}

// One step's result after n updates, and the update on which the effect ends.
TEST_F(EffectTest, EachSpriteTypeStepsAndEndsOnItsOwnTimer)
{
    struct Case {
        const char* name;
        std::function<void()> spawn; // into slot 0
        int updates;
        int frame;
        double scale;
        int updatesToEnd;
    };
    gShields[0].worldX = 640.0;
    gShields[0].worldY = 480.0;
    gPlayerCharacter = 0;
    // Built by hand: the slot gets its type and a timer of 30, then the ring is advanced as a
    // spawner would do.
    auto slashRing = [] {
        EffectSlot& e = gEffectSlots[0];
        e.effectType = EffectTypeSlashRing;
        e.timer = 30;
        AdvanceEffectSlotRing();
    };
    // Worked values: the explosion's frame after one update is 15 - 29 / 2 = 1. The flash at t =
    // 19 has scale 9 - 0.0225 * 361 = 0.8775. The hit spark at t = 11 has frame 121 / 2 - 72 =
    // -12. The slash ring has scale 5.5 - 0.005 * 784 = 1.58.
    const Case cases[] = {
        {"explosion, first step", [] { SpawnEffectType7Explosion(0, 0, 0); }, 1, 15 - 29 / 2, 1.0, 31},
        {"explosion, last step", [] { SpawnEffectType7Explosion(0, 0, 0); }, 30, 14, 1.0, 31},
        {"flash, first step", [] { SpawnEffectType8Flash(0, 0); }, 1, 110, 9 - 0.0225 * 19 * 19, 21},
        {"flash, t = 8", [] { SpawnEffectType8Flash(0, 0); }, 12, 110, 9 - 0.0225 * 8 * 8, 21},
        {"flash, t = 7", [] { SpawnEffectType8Flash(0, 0); }, 13, 20, 9 - 0.0225 * 7 * 7, 21},
        {"player hit, t = 9", [] { SpawnPlayerHitEffect(0, 0, 0); }, 3, 1, 1.5, 13},
        {"player hit, t = 8", [] { SpawnPlayerHitEffect(0, 0, 0); }, 4, 2, 1.5, 13},
        {"player hit, t = 4", [] { SpawnPlayerHitEffect(0, 0, 0); }, 8, 3, 1.5, 13},
        {"hit spark, t = 11", [] { SpawnHitSparksEffect(0, 0, 10, 0); }, 1, 11 * 11 / 2 - 72, 1.0, 13},
        {"hit spark, t = 0", [] { SpawnHitSparksEffect(0, 0, 10, 0); }, 12, -72, 1.0, 13},
        {"slash ring", slashRing, 1, 0, 5.5 - 0.005 * 28 * 28, 15},
        {"expanding glow", [] { SpawnEffectType17(0, 0, 0); }, 2, 0, 1.25 * 1.25 * 1.25, 10},
        {"shield glow", [] { SpawnEffectType18(0, 0); }, 1, 0, 11.0 * 0.8, 10},
        {"blast cone", [] { SpawnEffectType19(1, 0, 0, 0); }, 10, 0, 1.0, 11},
        {"scatter particle", [] { SpawnScatterParticleEffect(0, 0); }, 2, 0, 0.4 * 0.95 * 0.95, 31},
        {"bullet hit", [] { SpawnBulletHitEffect(1, 0, 0, 0, 10, 0); }, 8, 5, 1.0, 19},
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        c.spawn();
        // The type is kept so the test can check that the slot still holds the same effect until
        // its final update.
        const uint8_t type = gEffectSlots[0].effectType;
        for (int k = 0; k < c.updates; ++k) UpdateEffects();
        EXPECT_EQ(gEffectSlots[0].frame, c.frame) << c.name;
        EXPECT_NEAR(gEffectSlots[0].scale, c.scale, 1e-12) << c.name;
        // The test runs up to one update before the end and checks the effect is still alive, then
        // runs one more and checks it is gone, which pins the exact ending update.
        for (int k = c.updates; k < c.updatesToEnd - 1; ++k) UpdateEffects();
        EXPECT_EQ(gEffectSlots[0].effectType, type) << c.name << ": ended early";
        UpdateEffects();
        EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeFree) << c.name << ": still running";
    }
}

TEST_F(EffectTest, RidingEffectsFollowThePlayerAndTheShield)
{
    gPlayer = PlayerPose{410, 290, 0.0, 0.0, 0.0};
    SpawnPlayerHitEffect(0, 100.0, 0.0);
    // The hit effect's angle is the angle from the hit point to the origin.
    EXPECT_DOUBLE_EQ(gEffectSlots[0].angle, AngleToPoint(100.0, 0.0, 0.0, 0.0));
    gShields[0].worldX = 640.0;
    gShields[0].worldY = 480.0;
    SpawnEffectType18(0.0, 0.0);
    // The player's screen point moves after the spawn, so the update must copy it into the hit
    // effect in slot 0. The shield glow in slot 1 instead takes the shield's world point.
    gPlayer.screenX = 333;
    gPlayer.screenY = 222;
    UpdateEffects();
    EXPECT_EQ(gEffectSlots[0].screenX, 333);
    EXPECT_EQ(gEffectSlots[0].screenY, 222);
    EXPECT_EQ(gEffectSlots[1].worldX, 640.0);
    EXPECT_EQ(gEffectSlots[1].worldY, 480.0);

    // Damage kind 3 scatters a particle at the player instead.
    gPlayer.worldX = 50.0;
    // Slots 0 and 1 are busy, so the scatter particle lands in slot 2.
    SpawnPlayerHitEffect(3, 0.0, 0.0);
    EXPECT_EQ(gEffectSlots[2].effectType, EffectTypeScatterParticle);
    EXPECT_EQ(gEffectSlots[2].worldX, 50.0);
    // The direction works out to (-1) * 0.4 + 2 = 1.6 rad. At speed 170 the truncated steps are
    // int(-4.96) = -4 and int(169.93) = 169.
    const double d = (2 % 7 - 3) * 0.4 + 2;
    EXPECT_EQ(gEffectSlots[2].paramA, int(std::cos(d) * 170));
    EXPECT_EQ(gEffectSlots[2].paramB, int(std::sin(d) * 170));
}

// The glint's step is the truncated cosine and sine of its direction: whole only along an axis.
TEST_F(EffectTest, ABulletHitGlintMovesOnlyAlongAnAxis)
{
    struct Case {
        const char* name;
        double sourceX, sourceY;
        int dirX, dirY;
    };
    const Case cases[] = {
        {"from the left, flies right", 0.0, 100.0, 1, 0},
        {"from above, flies down", 100.0, 0.0, 0, 1},
        {"from below, flies up", 100.0, 200.0, 0, -1},
        {"diagonal, stays", 0.0, 0.0, 0, 0},
        // Wrapped by 6.2831852, the angle pi lands just short of -pi: its cosine truncates to 0.
        {"from the right, stays", 200.0, 100.0, 0, 0},
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        SpawnBulletHitEffect(1, 0, 100.0, 100.0, c.sourceX, c.sourceY);
        const EffectSlot& e = gEffectSlots[0];
        // Seven updates carry the glint 84 px along its axis, but the eighth adds only 2.
        for (int k = 0; k < 7; ++k) UpdateEffects();
        EXPECT_EQ(e.worldX, 100.0 + 84 * c.dirX) << c.name;
        EXPECT_EQ(e.worldY, 100.0 + 84 * c.dirY) << c.name;
        EXPECT_EQ(e.frame, 4) << c.name;
        UpdateEffects();
        EXPECT_EQ(e.worldX, 100.0 + 86 * c.dirX) << c.name;
        EXPECT_EQ(e.worldY, 100.0 + 86 * c.dirY) << c.name;
        EXPECT_EQ(e.frame, 5) << c.name;
    }
}

TEST_F(EffectTest, AWarpOutGlowClearsShotsOnceOnTheUpdateThatBringsItsTimerToZero)
{
    // A warp-out glow is built by hand in slot 5 with a timer of 20.
    EffectSlot& e = gEffectSlots[5];
    e.effectType = EffectTypeWarpOutGlow;
    e.timer = 20;
    e.alphaParam = 15;
    e.worldX = 700.0;
    UpdateEffects();
    // After one update the timer is 19, so the scale is 1.5 - 0.0375 * 361 = -12.0375.
    EXPECT_DOUBLE_EQ(e.scale, 1.5 - 0.0375 * 19 * 19); // negative: drawn mirrored through the point
    EXPECT_EQ(e.frame, 120);
    // A bullet 40 px from the glow shows each clear of shots within 50 px.
    auto placeBullet = [&] {
        gEnemyBullets[3].active = 1;
        gEnemyBullets[3].worldX = e.worldX + 40.0;
        gEnemyBullets[3].worldY = e.worldY;
    };
    placeBullet();
    // Eighteen more updates bring the timer to 1, and the bullet 40 px away is still live.
    for (int k = 1; k < 19; ++k) UpdateEffects();
    EXPECT_EQ(e.frame, 10);
    EXPECT_EQ(gEnemyBullets[3].active, 1);
    // This twentieth update brings the timer to 0 and is the one that clears the bullet.
    UpdateEffects();
    EXPECT_EQ(e.timer, 0);
    EXPECT_EQ(e.frame, 0);
    EXPECT_DOUBLE_EQ(e.scale, 1.5);
    EXPECT_EQ(gEnemyBullets[3].active, 0);
    // A fresh bullet survives the next update, which frees the glow, so shots are cleared only
    // once.
    placeBullet();
    UpdateEffects();
    EXPECT_EQ(e.effectType, EffectTypeFree);
    EXPECT_EQ(gEnemyBullets[3].active, 1);
}

// rand % 4 picks slash quads (two more draws) or a shard pair; the hit sound of kind 1 draws first.
TEST_F(EffectTest, BulletHitsChooseSlashQuadsOrAShardPairByTheCRandSequence)
{
    struct Case {
        int noSparks, soundKind;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}}) {
        // Both generators start from the same seed, so the reference can replay each draw the hit
        // makes.
        KitSetCRandState(12345u);
        ReferenceRand reference{12345u};
        int shardPairs = 0;
        int shardsThrown = 0;
        for (int hit = 0; hit < 40; ++hit) {
            // A sound of kind 1 costs one draw before the choice is made.
            if (c.soundKind == 1) reference.Next();
            // A non-zero remainder with sparks allowed picks slash quads, which take two more
            // draws. A remainder of 0, or noSparks, throws a shard pair, which takes four.
            if (reference.Next() % 4 > 0 && c.noSparks == 0) {
                reference.Next();
                reference.Next();
            } else {
                ++shardPairs;
                for (int k = 0; k < 4; ++k) reference.Next(); // the pair's angles and speeds
            }
            const int before = gShardNext;
            SpawnBulletHitEffect(c.noSparks, c.soundKind, 10.0, 10.0, 0.0, 0.0);
            // Shards are counted by how far gShardNext advanced; adding kShardCount before the
            // modulo keeps the count right across the ring's wrap.
            shardsThrown += (gShardNext - before + kShardCount) % kShardCount;
        }
        EXPECT_EQ(shardsThrown, 2 * shardPairs) << c.noSparks << "/" << c.soundKind;
        EXPECT_EQ(KitGetCRandState(), reference.state) << c.noSparks << "/" << c.soundKind;
        if (c.noSparks == 0) {
            // With sparks allowed, at least one of the 40 hits must have chosen quads.
            EXPECT_LT(shardPairs, 40);
        }
    }
}

// Slot fields left by an overwritten effect can index past an image table; such a draw is skipped.
TEST_F(EffectTest, AnImageIndexOutsideItsTableDrawsNothing)
{
    // Images are loaded so that the in-range draw at the end has art to draw.
    LoadImages();
    fxtest::ClearCanvas();
    struct Case {
        uint8_t type;
        int16_t alphaParam;
        int frame;
    };
    // Each type is paired with an alphaParam or frame that lies outside its image table.
    const Case cases[] = {
        {EffectTypeExplosion, 30, 14}, {EffectTypeBulletHit, -1, 0},       {EffectTypeFlash, 36, 0},
        {EffectTypeHitSpark, 31, 0},   {EffectTypeScatterParticle, -5, 0}, {EffectTypeExpandingGlow, 0, 1},
        {EffectTypeShieldGlow, 0, 9},  {EffectTypePlayerHit, 33, 3},
    };
    int slot = 0;
    for (const Case& c : cases) {
        // The cases fill slots 0 to 7, one each, all placed at the same screen point.
        EffectSlot& e = gEffectSlots[slot++];
        e.effectType = c.type;
        e.alphaParam = c.alphaParam;
        e.frame = c.frame;
        e.timer = 5;
        e.worldX = 400.0;
        e.worldY = 300.0;
        e.screenX = 400;
        e.screenY = 300;
    }
    // All eight slots are drawn in one pass, and the whole canvas must stay dark.
    DrawEffects(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0);

    // The same slot with an index inside the table does draw.
    gEffectSlots[0].alphaParam = 0;
    DrawEffects(0.0, 0.0);
    EXPECT_GT(fxtest::LitPixels(360, 260, 440, 340), 0);
}

// The ring index is only ever written by the ring advance and the reset; should it stray all the same, every
// ring spawner starts the ring again at slot 0 and the reserved slots stay untouched.
TEST_F(EffectTest, EveryRingSpawnerStartsAStrayRingIndexAgainAtSlotZero)
{
    struct Case {
        const char* what;
        std::function<void()> spawn;
        uint8_t type;
        int taken; // ring slots the spawn fills
    };
    const Case cases[] = {
        {"flash", [] { SpawnEffectType8Flash(10.0, 10.0); }, EffectTypeFlash, 1},
        {"ship glow", [] { SpawnEffectType34(10.0, 10.0); }, EffectTypeShipGlow, 1},
        {"slash arc", [] { SpawnSlashArcEffect(0, 10.0, 10.0, 0.0); }, EffectTypeDelayedDrop, 1},
        {"warp-in", [] { SpawnWarpInEffect(0, 10.0, 10.0); }, EffectTypeWarpIn, 1},
        {"long warp-in", [] { SpawnWarpInEffectLong(10.0, 10.0); }, EffectTypeWarpIn, 1},
        {"summon circle", [] { SpawnEffectType31(0, 0, 10.0, 10.0, 0.0, 0.0); }, EffectTypeSummonCircle, 1},
        {"container covers", [] { SpawnContainerCovers(10.0, 10.0, 0.0); }, EffectTypeContainerCover, 2},
    };
    for (const Case& c : cases) {
        // The stray values are below zero, exactly the ring size, and far past it.
        for (int stray : {-3, kEffectRingSlots, 200}) {
            // Every slot is cleared, reserved slots included, so any write into a reserved slot
            // would show.
            for (int slot = 0; slot < kEffectSlotCount; ++slot) ClearEffectSlot(slot);
            gEffectSlotNext = stray;
            c.spawn();
            // The index ends at the number of slots taken, which proves the spawn began at slot 0.
            EXPECT_EQ(gEffectSlotNext, c.taken) << c.what << " from " << stray;
            for (int slot = 0; slot < c.taken; ++slot) EXPECT_EQ(gEffectSlots[slot].effectType, c.type) << c.what;
            for (int slot = kEffectRingSlots; slot < kEffectSlotCount; ++slot)
                EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeFree) << c.what << " reserved slot " << slot;
        }
    }
}

} // namespace
