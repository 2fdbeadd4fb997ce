// Menu light rays, title sparkles and the in-play particles of the same pool: the rays' start, record and
// strength over their life, the sparkles' spawn frame and exits, the freezing burst near and far, a cold
// spark's fade and end, and which unit a charge particle follows.
#include "tests/fx/gunfire_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using fxtest::LitPixels;
using fxtest::PixelAt;

constexpr double kPi = 3.141592653589793;

// Each test starts with the pool cleared, the ray counter at 1 and a ray strength factor of 0.35;
// the ray tests depend on these values, e.g. the first ray landing in record 1 and brightness
// following int(life x 0.35).
class MenuParticleTest : public gunfiretest::GunfireTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so the menu pool reset and control values set after it are not
        // overwritten.
        GunfireTest::SetUp();
        ResetMenuParticles();
        gMenuParticleControl.next = 1;
        gMenuParticleControl.rayAlpha = 0.35;
    }

    // Counts kind-3 records across the whole pool, so any stray spawn anywhere shows up in the
    // count.
    static int Kind3Records()
    {
        int n = 0;
        for (const MenuParticle& p : gMenuParticles) n += p.kind == 3;
        return n;
    }
};

TEST_F(MenuParticleTest, TheFirstRayStartsOnTheFourthCallInRecord1AndLives126Calls)
{
    // Three calls start no ray: every record except 0 must keep life 0.
    for (int call = 1; call <= 3; ++call) {
        SpawnMenuParticles(0.003);
        for (int i = 0; i < kMenuParticleCount; ++i)
            if (i != 0) {
                EXPECT_EQ(gMenuParticles[i].life, 0) << "call " << call;
            }
    }
    SpawnMenuParticles(0.003);
    EXPECT_EQ(gMenuParticles[1].life, 2) << "started and aged in the same call";
    EXPECT_EQ(gMenuParticleControl.next, 2);
    // The start angle is bounded by 157 times the step passed to the call, here 0.003.
    EXPECT_LE(std::fabs(gMenuParticles[1].angle), 157 * 0.003);
    // Calls 5 to 128 age the ray to 126; call 129 ends it.
    for (int call = 5; call <= 128; ++call) SpawnMenuParticles(0.003);
    EXPECT_EQ(gMenuParticles[1].life, 126);
    SpawnMenuParticles(0.003);
    EXPECT_EQ(gMenuParticles[1].life, 0) << "drawn once more at 127, then ended";
    // Every fourth call started one more: 129 / 4 = 32 rays, records 1..32.
    EXPECT_EQ(gMenuParticleControl.next, 33);
}

TEST_F(MenuParticleTest, ARayIsBrightestAtAge64AndDarkAtItsEnds)
{
    // A real ray picture replaces the image so drawn brightness can be measured in pixels.
    ReplaceImage(gMenuRayImage, "UDT\\obj\\recolaLight.png");
    auto brightnessAt = [](int life) {
        ResetMenuParticles();
        // Stored one short because the call ages the ray by one before drawing it.
        gMenuParticles[1].life = int8_t(life - 1); // aged to life by the call
        gMenuParticles[1].angle = 0.0;
        fxtest::ClearCanvas();
        SpawnMenuParticles(0.003); // the control counter reads 1: no new ray
        int sum = 0;
        // Sums red, green and blue over the 64 pixels x 368..431 on row 200.
        for (int x = 368; x < 432; ++x) {
            const uint32_t p = PixelAt(x, 200);
            sum += int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
        }
        // Record 0 reads life 1 after every call, whatever the ray's age.
        EXPECT_EQ(gMenuParticles[0].life, 1);
        return sum;
    };
    const int peak = brightnessAt(64);
    EXPECT_GT(peak, 0);
    EXPECT_EQ(brightnessAt(63), peak) << "int(63 x 0.35) = int(64 x 0.35) = 22";
    EXPECT_LT(brightnessAt(40), peak);
    EXPECT_EQ(brightnessAt(2), 0) << "int(2 x 0.35) = 0";
    EXPECT_EQ(brightnessAt(127), 0);
    EXPECT_EQ(gMenuParticles[1].life, 0);
}

TEST_F(MenuParticleTest, TitleSparklesRiseFromTheBottomEverySixthFrameAndLeaveByTheEdges)
{
    // gCoinNext serves as the frame counter for sparkle spawns; gSparkleNext picks the record.
    gCoinNext = 0;
    gSparkleNext = 7;
    SpawnTitleSparkles();
    EXPECT_EQ(gCoinNext, 1);
    EXPECT_EQ(gSparkleNext, 8);
    const Sparkle& s = gSparkles[7];
    EXPECT_EQ(s.life, 30);
    // Starts at y 604 and rises by less than 0.4 within the spawning call.
    EXPECT_LT(s.worldY, 604.0) << "moved up in the same call";
    EXPECT_GT(s.worldY, 603.6);
    // The next five calls spawn nothing; the sixth takes record 8.
    for (int k = 0; k < 5; ++k) SpawnTitleSparkles();
    EXPECT_EQ(gSparkleNext, 8);
    SpawnTitleSparkles();
    EXPECT_EQ(gSparkleNext, 9) << "the next on frame 7";

    // An even sparkle leaves by the upper-left corner, an odd one only by the sides.
    for (Sparkle& p : gSparkles) p.life = 0;
    // Both start with life 30 at (100, 99), heading straight up, differing only in record parity.
    gSparkles[2] = Sparkle{30, 0, 100.0, 99.0, -kPi / 2};
    gSparkles[3] = Sparkle{30, 0, 100.0, 99.0, -kPi / 2};
    gCoinNext = 3;
    SpawnTitleSparkles();
    EXPECT_EQ(gSparkles[2].life, 0);
    EXPECT_EQ(gSparkles[3].life, 30);
    // Past the right side, the odd sparkle leaves too.
    gSparkles[3].worldX = 820.5;
    SpawnTitleSparkles();
    EXPECT_EQ(gSparkles[3].life, 0);
}

TEST_F(MenuParticleTest, AFreezingBurstFarAwayIsDarkButStillThrowsItsEightSparks)
{
    struct Case {
        double distance;
        int flash;
    } cases[] = {{0.0, 60}, {60.0, 30}, {1101.0, 0}};
    for (const Case& c : cases) {
        ResetMenuParticles();
        gScreenFlashLevel = 0;
        gScreenFlashStep = 0;
        // The expected state is the generator after eight draws below 32 from seed 3; matching it
        // shows the burst draws exactly eight values, flash or not.
        KitSeedRandom(3);
        KitRandomState expected;
        for (int k = 0; k < 8; ++k) KitGetRandom(32);
        KitGetRandomState(&expected);
        KitSeedRandom(3);
        SpawnFreezeBurst(gPlayer.worldX + c.distance, gPlayer.worldY);
        KitRandomState now;
        KitGetRandomState(&now);
        EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0) << c.distance;
        EXPECT_EQ(gScreenFlashLevel, c.flash) << c.distance;
        EXPECT_EQ(Kind3Records(), 8);
        // The pool counter reaching 8 shows the sparks took records 0 to 7 in order.
        EXPECT_EQ(gMenuParticleNext, 8);
    }
    // Inner ring: radius 32, 40, 48, 56, standing; outer ring: 32, 48, 64, 80, sinking, a quarter size.
    const double bx = gPlayer.worldX + 1101.0, by = gPlayer.worldY;
    // Records 0 to 3 form the inner ring, 4 to 7 the outer one.
    const double radii[8] = {32, 40, 48, 56, 32, 48, 64, 80};
    for (int i = 0; i < 8; ++i) {
        const MenuParticle& p = gMenuParticles[i];
        EXPECT_NEAR(std::hypot(p.worldX - bx, p.worldY - by), radii[i], 1e-9) << i;
        EXPECT_EQ(p.life, 60);
        EXPECT_EQ(p.alpha, 250);
        EXPECT_EQ(p.targetY, i < 4 ? 0 : 50);
        EXPECT_EQ(p.scale, i < 4 ? 1.0 : 0.25);
    }
}

TEST_F(MenuParticleTest, AColdSparkFadesFromLife19AndEndsOnItsTwentyFourthStep)
{
    // Spawning into record 255 wraps the pool counter to 0.
    gMenuParticleNext = 255;
    SpawnPoolParticleKind3(100.0, 200.0, 0.5, 2.0, 0.0);
    EXPECT_EQ(gMenuParticleNext, 0);
    const MenuParticle& p = gMenuParticles[255];
    // targetX takes the 200 given as the second argument.
    EXPECT_EQ(p.targetX, 200);
    // Four steps at 2 px a step move x from 100 to 108 with alpha still at 250.
    for (int step = 1; step <= 4; ++step) UpdatePoolParticles();
    EXPECT_EQ(p.alpha, 250);
    EXPECT_NEAR(p.worldX, 108.0, 1e-9);
    // On the fifth step life reaches 19 and alpha drops by 12 to 238.
    UpdatePoolParticles();
    EXPECT_EQ(p.life, 19);
    EXPECT_EQ(p.alpha, 238);
    // Steps 5 to 23 are 19 fades of 12: 250 - 228 = 22.
    for (int step = 6; step <= 23; ++step) UpdatePoolParticles();
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.alpha, 250 - 12 * 19);
    // The 24th step clears the record: kind 0, laser -1, position zeroed.
    UpdatePoolParticles();
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.laser, -1);
    EXPECT_EQ(p.worldX, 0.0);
}

TEST_F(MenuParticleTest, AChargeParticleRidesWithItsLasersUnitAndAShotSparkWithNone)
{
    // Unit 9 moves 3 px a frame along heading 0, so any particle it carries gains exactly 3 in x
    // per update.
    UnitRecord& u = gUnits[9];
    u.alive = 1;
    u.worldX = 500.0;
    u.worldY = 500.0;
    u.heading = 0.0;
    u.speed = 3.0;
    UnitLaser& l = gUnitLasers[4];
    l.state = LaserStateLive;
    l.ownerUnit = 9;
    l.muzzleX = 520.0;
    l.muzzleY = 500.0;
    l.angle = 0.0;

    // A spark of the shot lands in a record an earlier charge particle of laser 4 used.
    gMenuParticleNext = 10;
    SpawnChargeParticle(4, LaserColourRed, 520.0, 500.0, 0.0);
    gMenuParticleNext = 10;
    SpawnLaserSpark(40, 560.0, 500.0);
    const MenuParticle& spark = gMenuParticles[10];
    EXPECT_EQ(spark.kind, 2);
    EXPECT_EQ(spark.laser, -1);
    const double tx = spark.targetX, sx = spark.worldX;
    UpdatePoolParticles();
    EXPECT_NEAR(spark.worldX, sx + (tx - sx) * 0.05, 1e-9) << "pulled to its point, carried by no unit";

    // A charge particle: pulled toward 40 px ahead of the muzzle and carried along by the unit's motion.
    gMenuParticleNext = 20;
    SpawnChargeParticle(4, LaserColourWhite, 520.0, 500.0, 0.0);
    const MenuParticle& c = gMenuParticles[20];
    EXPECT_EQ(c.life, 50);
    EXPECT_EQ(c.alpha, 1);
    // A charge particle is born 110 px from the point given.
    EXPECT_NEAR(std::hypot(c.worldX - 520.0, c.worldY - 500.0), 110.0, 1e-9);
    const double cx = c.worldX;
    UpdatePoolParticles();
    EXPECT_EQ(c.targetX, 560);
    // 560 is the muzzle at 520 plus 40 along angle 0; the update adds the unit's 3 px and 5% of
    // the gap to 560.
    EXPECT_NEAR(c.worldX, cx + 3.0 + (560 - cx) * 0.05, 1e-9);
    // Its laser cleared, it follows nothing and keeps its last point.
    l.state = LaserStateFree;
    const double cx2 = c.worldX;
    UpdatePoolParticles();
    EXPECT_EQ(c.targetX, 560);
    EXPECT_NEAR(c.worldX, cx2 + (560 - cx2) * 0.05, 1e-9);
    // The pair: one at radius 160, then one at 110.
    gMenuParticleNext = 30;
    SpawnChargeParticlePair(4, LaserColourWhite, 0.0, 0.0, 0.0);
    EXPECT_NEAR(std::hypot(gMenuParticles[30].worldX, gMenuParticles[30].worldY), 160.0, 1e-9);
    EXPECT_NEAR(std::hypot(gMenuParticles[31].worldX, gMenuParticles[31].worldY), 110.0, 1e-9);
}

TEST_F(MenuParticleTest, AChargeParticleSwitchesItsCellOnItsFrame)
{
    // Laser 0 is live so the charge particle in record 0 keeps living; the spark takes record 1.
    gUnitLasers[0].state = LaserStateLive;
    SpawnChargeParticle(0, LaserColourWhite, 0.0, 0.0, 0.0);
    SpawnLaserSpark(60, 0.0, 0.0);
    for (int k = 0; k < 8; ++k) UpdatePoolParticles();
    EXPECT_EQ(gMenuParticles[1].life, 8);
    EXPECT_EQ(gMenuParticles[1].alpha, 1) << "a shot spark takes cell 1 at life 8";
    for (int k = 0; k < 12; ++k) UpdatePoolParticles();
    EXPECT_EQ(gMenuParticles[0].life, 30);
    EXPECT_EQ(gMenuParticles[0].alpha, 0) << "a charge particle takes cell 0 at life 30";
    EXPECT_EQ(gMenuParticles[1].kind, 0) << "the spark ended after 16 steps";
}

} // namespace
