// Slash quads: the corners after each frame against the closed form (the front runs r L^2 a frame, the back
// 0.8 r L^2, the narrowing by rate and life), the life, the ring of 40 that overwrites its oldest, the spawn
// family's shapes and effect slots, and what the draws put on the canvas.
#include "tests/player/strike_test_support.h"

#include <cmath>
#include <vector>

namespace {

using playertest::StrikeTest;

constexpr double kQuarter = 1.5707963;

class SlashQuadsTest : public StrikeTest {
protected:
    void SetUp() override
    {
        StrikeTest::SetUp();
        Begin(0);
        ResetSlashQuads();
    }

    static double AngleOf(const SlashQuad& q) { return std::atan2(q.dirSin, q.dirCos); }
};

TEST_F(SlashQuadsTest, CornersFollowTheClosedFormFrameByFrame)
{
    struct Case {
        double rate;
        const char* what;
    };
    // 0.015 is a thin quad (rate below 0.02): its back narrows by 2 while the life is 11 or more, then not at all.
    for (const Case c : {Case{0.05, "a broad quad"}, Case{0.015, "a thin quad"}}) {
        SCOPED_TRACE(c.what);
        ResetSlashQuads();
        const double a = 0.7, ox = 100.0, oy = 200.0;
        SpawnSlashQuad(a, c.rate, 1, 0, ox, oy);
        const double dx = std::cos(a), dy = std::sin(a);
        const double nx = std::cos(a + kQuarter), ny = std::sin(a + kQuarter);
        double back = 0.0, front = 0.0, p = 0.0, q = 0.0;
        for (int k = 1; k <= 15; ++k) {
            UpdateSlashQuads();
            const int life = 20 - k;
            back += 0.8 * c.rate * life * life;
            front += c.rate * life * life;
            p += c.rate < 0.02 ? (life >= 11 ? 2.0 : 0.0) : 1.0;
            q += life >= 10 ? 1.0 : 0.0;
            const SlashQuad& s = gSlashQuads[0];
            ASSERT_EQ(s.life, life);
            const double expected[4][2] = {
                {ox + 20 * nx + back * dx - p * nx, oy + 20 * ny + back * dy - p * ny},
                {ox - 20 * nx + back * dx + p * nx, oy - 20 * ny + back * dy + p * ny},
                {ox - 10 * nx + 40 * dx + front * dx + q * nx, oy - 10 * ny + 40 * dy + front * dy + q * ny},
                {ox + 10 * nx + 40 * dx + front * dx - q * nx, oy + 10 * ny + 40 * dy + front * dy - q * ny},
            };
            for (int corner = 0; corner < 4; ++corner) {
                EXPECT_NEAR(s.corners[corner][0], expected[corner][0], 1e-9) << "frame " << k << " c" << corner;
                EXPECT_NEAR(s.corners[corner][1], expected[corner][1], 1e-9) << "frame " << k << " c" << corner;
            }
        }
    }
}

TEST_F(SlashQuadsTest, LifeOffsetShortensTheLifeAndARunOutRecordIsCleared)
{
    SpawnSlashQuad(0.0, 0.08, 2, 0, 0.0, 0.0);
    SpawnSlashQuad(0.0, 0.08, 2, 1, 0.0, 0.0);
    for (int k = 1; k <= 18; ++k) UpdateSlashQuads();
    EXPECT_EQ(gSlashQuads[0].active, 1);
    EXPECT_EQ(gSlashQuads[1].active, 1);
    UpdateSlashQuads(); // 19 frames: the offset-1 quad is done
    EXPECT_EQ(gSlashQuads[0].active, 1);
    EXPECT_EQ(gSlashQuads[1].active, 0);
    EXPECT_EQ(gSlashQuads[1].corners[2][0], 0.0) << "the whole record is cleared";
    UpdateSlashQuads(); // 20 frames
    EXPECT_EQ(gSlashQuads[0].active, 0);
}

TEST_F(SlashQuadsTest, TheRingOverwritesItsOldestRecords)
{
    SpawnSlashFan(500.0, 600.0, 0.3);
    EXPECT_EQ(gSlashQuadNext, 26) << "a fan is 26 quads";
    for (int k = 0; k < 15; ++k) SpawnSlashQuad(2.0, 0.03, 5, 0, 1.0, 2.0);
    EXPECT_EQ(gSlashQuadNext, 1) << "40 wraps to 0";
    EXPECT_EQ(gSlashQuads[0].quadKind, 5) << "the 41st quad took the fan's first record";
    EXPECT_DOUBLE_EQ(gSlashQuads[0].spreadRate, 0.03);
    EXPECT_EQ(gSlashQuads[1].quadKind, 0) << "the fan's second quad is still there";
    EXPECT_EQ(gSlashQuads[1].life, 19);
}

TEST_F(SlashQuadsTest, TheFanSpreadsThirteenStreaksWithTheirExtras)
{
    const double a = 0.3;
    SpawnSlashFan(0.0, 0.0, a);
    struct Expect {
        int record;
        double angle, rate;
        int life;
    };
    const double r6 = 0.02 + 0.0007 * 36, r3 = 0.02 + 0.0007 * 9, r2 = 0.02 + 0.0007 * 4;
    const Expect table[] = {
        {0, a, 0.08, 20},           {1, a, 0.08, 19},
        {2, a - 1.2, r6, 20},       {3, a - 1.1, r6 * 0.9, 20}, // i = -6 and its +0.1 twin
        {4, a - 1.3, r6 * 0.9, 20}, {5, a - 1.42, r6 * 0.8, 20}, // the two outer ones at i = -6
        {10, a - 0.6, r3, 20},      {11, a - 0.5, r3 * 0.9, 20}, // i = -3
        {12, a - 0.4, r2, 20},      {13, a - 0.2, 0.0207, 20},   // i = -2 has no twin
        {14, a, 0.02, 20},
        {23, a + 1.2, r6, 20},      {24, a + 1.3, r6 * 0.9, 20}, {25, a + 1.42, r6 * 0.8, 20},
    };
    for (const Expect& e : table) {
        const SlashQuad& q = gSlashQuads[e.record];
        EXPECT_NEAR(AngleOf(q), e.angle, 1e-9) << "record " << e.record;
        EXPECT_NEAR(q.spreadRate, e.rate, 1e-12) << "record " << e.record;
        EXPECT_EQ(q.life, e.life) << "record " << e.record;
        EXPECT_EQ(q.quadKind, 0);
    }
}

TEST_F(SlashQuadsTest, HitsSpraysAndBurstsSpawnTheirQuadsAndSlots)
{
    // A hit: the pair and a slash-ring slot facing back along the cut.
    gEffectSlotNext = 5;
    SpawnSlashHitSilent(10.0, 20.0, 0.5);
    EXPECT_EQ(gSlashQuadNext, 2);
    const EffectSlot& ring = gEffectSlots[5];
    EXPECT_EQ(ring.effectType, EffectTypeSlashRing);
    EXPECT_EQ(ring.timer, 30);
    EXPECT_DOUBLE_EQ(ring.angle, 0.5 + 3.1415926);
    EXPECT_DOUBLE_EQ(ring.scale, 1.0);
    EXPECT_DOUBLE_EQ(ring.worldX, 10.0);
    EXPECT_DOUBLE_EQ(ring.worldY, 20.0);
    EXPECT_EQ(gEffectSlotNext, 6);

    // A spray: four quads on the side of b, each within its jitter of the table's angle.
    ResetSlashQuads();
    const double a = 1.0;
    for (const double b : {1.5, 0.5}) {
        ResetSlashQuads();
        const int s = SpawnSlashSpray(0.0, 0.0, a, b);
        EXPECT_EQ(s, b > a ? 1 : -1);
        const double centre[4] = {a + s, a + s, a + 1.4 * s, a + 2.4 * s};
        const double step[4] = {0.05, 0.1, 0.05, 0.05};
        const double rate[4] = {0.04, 0.015, 0.06, 0.02};
        EXPECT_EQ(gSlashQuadNext, 4);
        for (int k = 0; k < 4; ++k) {
            const double j = std::remainder(AngleOf(gSlashQuads[k]) - centre[k], 2 * 3.141592653589793) / step[k];
            EXPECT_NEAR(j, std::round(j), 1e-6) << "quad " << k << ": a whole jitter step";
            EXPECT_GE(std::round(j), -3);
            EXPECT_LE(std::round(j), 4);
            EXPECT_DOUBLE_EQ(gSlashQuads[k].spreadRate, rate[k]);
        }
    }

    // A burst: seven groups of three about the reversed angle, and a glow slot of the burst's kind.
    ResetSlashQuads();
    gEffectSlotNext = 78;
    SpawnSlashBurst(2, 0.0, 0.0, 0.0);
    EXPECT_EQ(gSlashQuadNext, 21);
    for (int g = 0; g < 7; ++g) {
        const SlashQuad& mid = gSlashQuads[3 * g];
        EXPECT_DOUBLE_EQ(mid.spreadRate, 0.04);
        EXPECT_DOUBLE_EQ(gSlashQuads[3 * g + 1].spreadRate, 0.015);
        EXPECT_NEAR(std::remainder(AngleOf(gSlashQuads[3 * g + 1]) - AngleOf(mid), 6.283185307179586), 0.09817476875,
                    1e-9);
        EXPECT_NEAR(std::remainder(AngleOf(gSlashQuads[3 * g + 2]) - AngleOf(mid), 6.283185307179586),
                    -0.09817476875, 1e-9);
        EXPECT_EQ(mid.quadKind, 2);
        const double centre = -3.1415926 + 2 * g * 3.1415926 / 7.0;
        const double j = std::remainder(AngleOf(mid) - centre, 6.283185307179586) / 0.08;
        EXPECT_NEAR(j, std::round(j), 1e-6) << "group " << g;
    }
    const EffectSlot& glow = gEffectSlots[78];
    EXPECT_EQ(glow.effectType, EffectTypeExpandingGlow);
    EXPECT_EQ(glow.timer, 10);
    EXPECT_EQ(glow.frame, 2);
    EXPECT_DOUBLE_EQ(glow.scale, 1.25);
    EXPECT_EQ(gEffectSlotNext, 0);
}

// Lit pixels of the canvas around a point.
bool LitAt(int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if ((KitTestGetCanvas()[(y + dy) * 800 + x + dx] & 0xFFFFFF) != 0) return true;
    return false;
}

TEST_F(SlashQuadsTest, QuadsAreDrawnWhereTheyFly)
{
    // A quad flying right from the screen centre, three frames on: its back has run 0.8 x 0.08 x (19^2 + 18^2 +
    // 17^2) = 62 px, its front 78 px beyond the first 40: it spans x 462..518.
    SpawnSlashQuad(0.0, 0.08, 0, 0, kCamX, kCamY);
    for (int k = 0; k < 3; ++k) UpdateSlashQuads();
    KitClearScreen();
    DrawSlashQuads(kCamX - 400.0, kCamY - 300.0);
    EXPECT_TRUE(LitAt(490, 300));
    EXPECT_FALSE(LitAt(450, 300)) << "its back has left the origin";
    EXPECT_FALSE(LitAt(530, 300));

    // A rival's blade lies behind its point along the angle: from -17.5 to -68 px at phase 11.
    PlaceUnit(3, kCamX, kCamY, 10, 100);
    KitClearScreen();
    DrawUnitBladeQuadB(3, 0, 0.0, 0, 1.0);
    EXPECT_TRUE(LitAt(360, 300));
    EXPECT_FALSE(LitAt(440, 300)) << "nothing ahead of the unit";
}

} // namespace
