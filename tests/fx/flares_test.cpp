// Flares and pellets: the flare skill's cost and its early detonation, the two volleys, the centre the
// missiles chase, the units' half of the ring and their counts, the flare's flight and its one random draw a
// step, and the pellets' reach.
#include "tests/fx/missile_test_support.h"

#include <vector>

namespace {

// The fixture clears the flare press and stage counter 6 (the high-mode switch used below), stops
// the flight, and faces the player at angle 0.
class FlareTest : public fxtest::MissileTest {
protected:
    void SetUp() override
    {
        MissileTest::SetUp();
        gPressFlare = 0;
        gStageCounters[6] = 0;
        gFlightSpeed = 0.0;
        gFlightAngle = 0.0;
        gPlayer.facing = 0.0;
    }

    // The flag is up for one update only, so later calls to UpdatePlayerFlareAbility are plain
    // countdown steps.
    static void Press()
    {
        gPressFlare = 1;
        UpdatePlayerFlareAbility();
        gPressFlare = 0;
    }

    // Counts the active records in [from, to). The tests treat 0 to 15 as the player's flares and
    // 16 to 31 as the units'.
    static int ActiveFlares(int from, int to)
    {
        int n = 0;
        for (int i = from; i < to; ++i) n += gFlares[i].active != 0;
        return n;
    }
};

TEST_F(FlareTest, TheSkillCostsItsGaugePointsAndTheDetonationPerksEndItEarly)
{
    // For example, perk 2 at 9999 points leaves 4999, so the cost is 5000. The detonation costs
    // 1000 (5000 goes to 4000) and zeroes the timer. At a timer of 150 the press only counts down
    // to 149. Invulnerability of 2 is given only when the skill starts at 359.
    struct Case {
        const char* what;
        int32_t gauge;
        uint8_t perk2, perk17;
        int16_t timer;
        int32_t gaugeAfter;
        int16_t timerAfter;
        int flares;
    } cases[] = {
        {"9999 points are not enough", 9999, 0, 0, 0, 9999, 0, 0},
        {"10000 points use it", 10000, 0, 0, 0, 0, 359, 4},
        {"perk 2 halves the cost", 9999, 1, 0, 0, 4999, 359, 4},
        {"a second press at 250 with perk 17 detonates", 5000, 0, 1, 250, 4000, 0, 0},
        {"at 150 it does nothing (the countdown goes on)", 5000, 0, 1, 150, 5000, 149, 0},
        {"without the perk nothing", 5000, 0, 0, 250, 5000, 249, 0},
        {"the detonation needs 1000 points", 999, 0, 1, 250, 999, 249, 0},
    };
    for (const Case& c : cases) {
        // The reset keeps flares from earlier cases out of the counts.
        ResetFlaresAndPellets();
        gGaugeValue = c.gauge;
        gGaugePerks[2] = c.perk2;
        gGaugePerks[17] = c.perk17;
        gFlareSkillTimer = c.timer;
        gInvulnerableTicks = 0;
        Press();
        EXPECT_EQ(gGaugeValue, c.gaugeAfter) << c.what;
        EXPECT_EQ(gFlareSkillTimer, c.timerAfter) << c.what;
        EXPECT_EQ(ActiveFlares(0, 16), c.flares) << c.what;
        EXPECT_EQ(gInvulnerableTicks, c.timerAfter == 359 ? 2 : 0) << c.what;
    }
}

TEST_F(FlareTest, TwoVolleysOfFourFanOutToBothSidesAndBehind)
{
    gGaugeValue = 10000;
    // The fraction is dropped when flares are placed, so they start at x = 1000.
    gPlayer.worldX = 1000.7;
    gFlightSpeed = 2.0;
    // A flight of speed 2 at pi/2 adds (2 cos, 2 sin) to each flare's launch of 18 a frame.
    gFlightAngle = kGamePi / 2;
    Press();
    ASSERT_EQ(ActiveFlares(0, 16), 4);
    // The first volley leans back by 0.14: sides -/+ at 0.64 pi, then -/+ at 0.74 pi.
    const double firstVolley[4] = {-0.64, 0.64, -0.74, 0.74};
    for (int k = 0; k < 4; ++k) {
        const Flare& f = gFlares[k];
        const double a = firstVolley[k] * kGamePi;
        EXPECT_NEAR(f.velocityX, 18.0 * std::cos(a) + 2.0 * std::cos(kGamePi / 2), 1e-12) << k;
        EXPECT_NEAR(f.velocityY, 18.0 * std::sin(a) + 2.0 * std::sin(kGamePi / 2), 1e-12) << k;
        EXPECT_EQ(f.worldX, 1000.0) << "whole pixels";
        EXPECT_EQ(f.ownerUnit, -1);
    }
    // Nine plain steps bring the timer from 359 to 350 and throw the second volley into slots 4 to
    // 7. Slot 7's angle is 0.6 pi.
    for (int k = 0; k < 9; ++k) UpdatePlayerFlareAbility();
    EXPECT_EQ(gFlareSkillTimer, 350);
    ASSERT_EQ(ActiveFlares(0, 16), 8);
    EXPECT_NEAR(gFlares[7].velocityX, 18.0 * std::cos(0.6 * kGamePi) + 2.0 * std::cos(kGamePi / 2), 1e-12);

    // In the gauge's high mode the rest of the countdown runs five times as fast: 80 frames in all.
    gStageCounters[6] = 1;
    // The count starts at 10, the press plus nine steps already taken. The remaining 350 at 5 a
    // frame is 70, so 80 in all.
    int frames = 10;
    while (gFlareSkillTimer > 0) {
        UpdatePlayerFlareAbility();
        ++frames;
    }
    EXPECT_EQ(frames, 80);
}

TEST_F(FlareTest, MissilesChaseTheMeanOfThePlayersFlaresTakenBeforeTheirStep)
{
    // With no player flares, the centre falls back to the player's position.
    UpdateFlares();
    EXPECT_EQ(gPlayerFlareCount, 0);
    EXPECT_EQ(gFlareCentroidX, gPlayer.worldX);
    EXPECT_EQ(gFlareCentroidY, gPlayer.worldY);

    for (int k : {3, 9}) {
        gFlares[k].active = 1;
        gFlares[k].ownerUnit = -1;
        gFlares[k].velocityX = 10.0;
    }
    gFlares[3].worldX = 100.0;
    gFlares[9].worldX = 300.0;
    gFlares[3].worldY = gFlares[9].worldY = 50.0;
    gFlares[20].active = 1; // a unit's flare does not count
    gFlares[20].worldX = 5000.0;
    UpdateFlares();
    EXPECT_EQ(gPlayerFlareCount, 2);
    EXPECT_EQ(gFlareCentroidX, 200.0);
    EXPECT_EQ(gFlareCentroidY, 50.0);
    // The previous centre keeps the prior step's value, which here is the player's position from
    // the first call.
    EXPECT_EQ(gFlarePrevCentroidX, gPlayer.worldX);
    EXPECT_EQ(gFlares[3].worldX, 110.0) << "the flare itself moved on";

    // Guidance aims at the centre (200) and extrapolates the next target as 2 * 200 minus the
    // previous centre.
    EnemyMissile& m = Place(0, MissileGuidanceStraight, 300.0, 0.0, 0.0);
    GuideEnemyMissile(0);
    EXPECT_EQ(gMissileTargetX, 200.0);
    EXPECT_EQ(gMissileTargetNextX, 2 * 200.0 - gPlayer.worldX);
    (void)m;
}

TEST_F(FlareTest, UnitFlaresTakeTheUpperHalfOfTheRingAndGiveTheirCountBack)
{
    gUnits[5].alive = 1;
    gUnits[6].alive = 1;
    // Each call takes two unit slots: unit 5 gets 16 and 17, unit 6 gets 18 and 19. The next index
    // goes to 20, and unit 5 counts 2 out.
    ReleaseUnitFlarePair(5, 123.4, 50.0, 0.0);
    ReleaseUnitFlarePair(6, -123.4, 50.0, 0.0);
    EXPECT_EQ(gFlares[16].ownerUnit, 5);
    EXPECT_EQ(gFlares[19].ownerUnit, 6);
    EXPECT_EQ(gUnitFlareNext, 20);
    EXPECT_EQ(gUnits[5].flaresOut, 2);
    // Jitter: trunc(1234) mod 15 = 4 -> -0.3; trunc(-1234) mod 15 = -4 -> -1.1 (the remainder keeps x's sign).
    EXPECT_NEAR(gFlares[16].velocityX, 6.0 * std::cos(1.0 - 0.3), 1e-12);
    EXPECT_NEAR(gFlares[17].velocityY, 6.0 * std::sin(-1.0 - 0.3), 1e-12);
    EXPECT_NEAR(gFlares[18].velocityX, 6.0 * std::cos(1.0 - 1.1), 1e-12);
    // Positions are cut to whole pixels toward zero: 123.4 becomes 123 and -123.4 becomes -123.
    EXPECT_EQ(gFlares[16].worldX, 123.0);
    EXPECT_EQ(gFlares[18].worldX, -123.0);

    // Twelve more flares fill slots 20 to 31, so the index wraps back to 16.
    for (int k = 0; k < 6; ++k) ReleaseUnitFlarePair(6, 0.0, 0.0, 0.0);
    EXPECT_EQ(gUnitFlareNext, 16) << "16 unit flares: the ring is round";
    // The wrapped pair overwrites slot 16 and leaves the player's slots 0 to 15 alone.
    ReleaseUnitFlarePair(6, 0.0, 0.0, 0.0);
    EXPECT_EQ(gFlares[16].ownerUnit, 6) << "the 17th unit flare reuses 16";
    EXPECT_EQ(ActiveFlares(0, 16), 0);

    // Freed past 300 frames; a count lowered meanwhile (the row reused) stops at 0.
    gUnits[6].flaresOut = 10;
    // All 16 unit flares survive 300 updates, and the 301st frees them.
    for (int k = 0; k < 300; ++k) UpdateFlares();
    EXPECT_EQ(ActiveFlares(16, 32), 16);
    UpdateFlares();
    EXPECT_EQ(ActiveFlares(16, 32), 0);
    EXPECT_EQ(gUnits[6].flaresOut, 0) << "16 given back of 10: no wrap to 250";
    EXPECT_EQ(gUnits[5].flaresOut, 2) << "its overwritten pair is not given back";
}

TEST_F(FlareTest, AFlareSlowsAtTwelveFallsFromTwentyThreeAndTakesOneRandomDrawAStep)
{
    LoadImages();
    // A player's flare (owner -1) at the origin, moving 10 a step.
    gFlares[0] = Flare{0.0, 0.0, 10.0, 0.0, -1, 0, 1};
    KitRandomState start;
    KitGetRandomState(&start);
    // Eleven steps at 10 reach 110. On the twelfth, velocityX becomes 3 before the move, giving
    // 113.
    for (int k = 0; k < 11; ++k) UpdateFlares();
    EXPECT_DOUBLE_EQ(gFlares[0].worldX, 110.0);
    UpdateFlares();
    EXPECT_DOUBLE_EQ(gFlares[0].velocityX, 3.0);
    EXPECT_DOUBLE_EQ(gFlares[0].worldX, 113.0);
    // velocityY stays 0 through age 22 and becomes 0.1 at age 23.
    for (int k = 12; k < 22; ++k) UpdateFlares();
    EXPECT_EQ(gFlares[0].velocityY, 0.0);
    UpdateFlares();
    EXPECT_DOUBLE_EQ(gFlares[0].velocityY, 0.1) << "age 23";

    // One spark per step, its image the flare's own, and nothing else drawn from the generator.
    KitRandomState actual;
    KitGetRandomState(&actual);
    KitSetRandomState(&start);
    // Replaying 23 draws from the saved start and matching the next one shows exactly one draw was
    // taken per step.
    for (int k = 0; k < 23; ++k) KitGetRandom(200);
    const int expectedNext = KitGetRandom(1000);
    KitSetRandomState(&actual);
    EXPECT_EQ(KitGetRandom(1000), expectedNext);
    const int last = (gSparkNext + kSparkCount - 1) % kSparkCount;
    EXPECT_EQ(gSparks[last].image, gExpColorImages[5]);
    EXPECT_NE(gExpColorImages[5], gExpColorImages[1]);
    EXPECT_EQ(gSparks[last].life, 30);

    // Inert from 129: it stops and takes no more draws.
    gFlares[0].age = 128;
    const double x = gFlares[0].worldX;
    KitGetRandomState(&start);
    const int untouched = KitGetRandom(1000);
    KitSetRandomState(&start);
    UpdateFlares();
    EXPECT_EQ(gFlares[0].worldX, x);
    EXPECT_EQ(KitGetRandom(1000), untouched);
}

TEST_F(FlareTest, APelletBurstCovers480PixelsInTwentyFramesAndThenWaits)
{
    SpawnPelletBurst(0.0, 0.0);
    EXPECT_EQ(gPelletNext, 48);
    EXPECT_DOUBLE_EQ(gPellets[12].velocityY, 6.0 * std::sin(12 * kGamePi / 24));
    // Twenty steps move pellet 0 by 24 each, to 480, and the burst timer reaches 0.
    for (int f = 0; f < 20; ++f) UpdateFlares();
    EXPECT_DOUBLE_EQ(gPellets[0].worldX, 480.0);
    EXPECT_EQ(gPelletBurstTimer, 0);
    UpdateFlares();
    EXPECT_DOUBLE_EQ(gPellets[0].worldX, 480.0) << "idle until the next burst";
    // A new burst restarts the timer: the old pellets move again, and the new ones from 48 start
    // at 24.
    SpawnPelletBurst(0.0, 0.0);
    UpdateFlares();
    EXPECT_DOUBLE_EQ(gPellets[0].worldX, 504.0) << "then it moves on";
    EXPECT_DOUBLE_EQ(gPellets[48].worldX, 24.0);

    // 500 + 48 = 548, and 548 - 512 = 36, so the pellet ring holds 512.
    gPelletNext = 500;
    SpawnPelletBurst(0.0, 0.0);
    EXPECT_EQ(gPelletNext, 36) << "the ring wraps after 511";
}

TEST_F(FlareTest, DetonatingEndsThePlayersFlaresInPelletBurstsWithPerk22)
{
    // The player's flares 0 and 5 sit at x = 0 and x = 500.
    for (int k : {0, 5}) {
        gFlares[k].active = 1;
        gFlares[k].ownerUnit = -1;
        gFlares[k].worldX = 100.0 * k;
    }
    gFlares[16].active = 1;
    gFlares[16].ownerUnit = 4;
    gGaugePerks[22] = 1;
    DetonatePlayerFlares();
    EXPECT_EQ(ActiveFlares(0, 16), 0);
    EXPECT_EQ(gFlares[16].active, 1) << "a unit's flare stays";
    // Each detonated player flare spends one burst of 48 pellets. The second burst, from flare 5,
    // starts at 48 at x = 500.
    EXPECT_EQ(gPelletNext, 96);
    EXPECT_EQ(gPellets[48].worldX, 500.0);
}

} // namespace
