// Missile guidance: the launch phases and the frame each missile hits or loses the player, the cruise choice
// per difficulty, the lead time (with its zero divisor), leading the flare centre, the coast phase, and the
// missiles that multiply: splitter, carrier and curving pair.
#include "tests/fx/missile_test_support.h"

#include <climits>
#include <vector>

namespace {

using fxtest::MissileTest;

TEST_F(MissileTest, EachKindOnAStillPlayerReachesItsNextStateOnItsFrame)
{
    // The player stands still at rest; each missile starts aimed at him (or flying past), its state is
    // followed frame by frame, and the frame of the change the case names is compared.
    gShieldBusy[0] = 1; // no shield in the way: a strike is a body strike
    struct Case {
        const char* what;
        int shape;          // -1: placed by hand with `guidance`
        int guidance;
        double distance, bearing, heading;
        int frame;          // the update on which ...
        int guidanceAfter;  // ... the missile holds this kind (-100: it exploded by striking the player)
    } cases[] = {
        // Launch kind 64 speeds up 0.15 a frame and acquires at 40 with a count of 120: the very next frame it
        // cruises (normal difficulty: the first choice is kind 0).
        {"launch 64 acquires", 0, 0, 1200.0, kGamePi, 0.0, 40, 65},
        {"launch 64 cruises", 0, 0, 1200.0, kGamePi, 0.0, 41, 0},
        // 66 acquires with 80: the count passes 100 on the 21st acquire frame.
        {"launch 66 acquires", 1, 0, 1200.0, kGamePi, 0.0, 40, 65},
        {"launch 66 cruises", 1, 0, 1200.0, kGamePi, 0.0, 61, 0},
        // 67 acquires with 60.
        {"launch 67 cruises", 2, 0, 1200.0, kGamePi, 0.0, 81, 0},
        // Straight at 6 px a frame from 120 px: inside 16 px (256 squared) after 18 frames.
        {"straight kind strikes", -1, MissileGuidanceStraight, 120.0, kGamePi, 0.0, 18, -100},
        // A basic missile 50 px past the player, flying away (error pi): inside the 70 px pass distance it is
        // dodged at once; slot 0 goes straight (-1).
        {"basic missile passed the player", -1, 0, 50.0, 0.0, 0.0, 1, MissileGuidanceNone},
        // A final run 250 px off is given up on the frame its slot matches the tick (slot 0, tick 0).
        {"final run too far", -1, MissileGuidanceFinalRun, 250.0, 0.0, 0.0, 1, -100 - 1},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        ResetUnit(1);
        gAvoidCount[0] = 0;
        gSixFrameTick = c.guidance == MissileGuidanceFinalRun ? 0 : 3;
        if (c.shape >= 0) {
            const double x = gPlayer.worldX + c.distance * std::cos(c.bearing);
            const double y = gPlayer.worldY + c.distance * std::sin(c.bearing);
            ASSERT_EQ(LaunchEnemyMissile(1, 0, x, y, c.heading, c.shape), 0);
        } else {
            Place(0, c.guidance, c.distance, c.bearing, c.heading);
        }
        const EnemyMissile& m = gEnemyMissiles[0];
        for (int f = 1; f < c.frame; ++f) {
            Update();
            CollideEnemyMissilesWithPlayer();
            ASSERT_EQ(m.active, 1) << c.what << ": gone early, on frame " << f;
            if (c.guidanceAfter > -100) {
                ASSERT_NE(m.guidance, c.guidanceAfter) << c.what << ": early, frame " << f;
            }
        }
        Update();
        CollideEnemyMissilesWithPlayer();
        if (c.guidanceAfter == -100) {
            EXPECT_EQ(m.active, 0) << c.what;
        } else if (c.guidanceAfter == -101) {
            EXPECT_EQ(m.active, 0) << c.what;
            EXPECT_EQ(gAvoidCount[0], 1) << c.what;
        } else {
            EXPECT_EQ(m.guidance, c.guidanceAfter) << c.what;
        }
    }
}

TEST_F(MissileTest, TheFirstLaunchPhaseSpeedsUpWithoutTurning)
{
    ASSERT_EQ(LaunchEnemyMissile(1, 0, 0.0, 0.0, 0.0, 0), 0);
    for (int f = 0; f < 40; ++f) Update();
    // 0.15 + 0.30 + ... + 6.00 = 0.15 * 820
    EXPECT_NEAR(gEnemyMissiles[0].worldX, 123.0, 1e-9);
    EXPECT_EQ(gEnemyMissiles[0].worldY, 0.0);
    EXPECT_EQ(gEnemyMissiles[0].pairIndex, 120);
    EXPECT_EQ(gEnemyMissiles[0].speedParam, 0.0);
}

TEST_F(MissileTest, TheCruiseChoiceGivesSmartKindsByDifficulty)
{
    struct Case {
        uint8_t difficulty;
        std::vector<int> kinds;
    } cases[] = {
        {DifficultyEasy, {0, 1, 2, 4, 0, 1, 2, 4, 0, 1}},
        {DifficultyNormal, {0, 1, 10, 2, 4, 11, 0, 1, 13, 2, 4, 12, 0, 1, 14, 2, 4, 10}},
        {DifficultyHard, {0, 10, 1, 11, 2, 13, 4, 12, 0, 14, 1, 10}},
        {DifficultyVeryHard, {0, 10, 1, 11, 2, 13}},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gDifficultyCode = c.difficulty;
        std::vector<int> got;
        for (size_t k = 0; k < c.kinds.size(); ++k) got.push_back(ChooseCruiseGuidance());
        EXPECT_EQ(got, c.kinds) << "difficulty " << int(c.difficulty);
    }

    const int approach[][2] = {{0, 30}, {1, 31}, {2, 32}, {4, 33}, {10, 34}, {11, 35}, {12, 36},
                               {13, 30}, {14, 30}, {37, 37}, {38, 38}, {99, 30}};
    for (const auto& a : approach) EXPECT_EQ(MapToApproachGuidance(a[0]), a[1]) << a[0];
}

TEST_F(MissileTest, TheLeadTimeRoundsDistanceOverSpeedAndIsZeroWhenTheTargetIsNeverClosed)
{
    struct Case {
        const char* what;
        double d, closing;
        int t;
    } cases[] = {
        {"a still target 600 px off at 6", 600.0, 6.0, 100},
        {"rounded to the nearest frame", 605.0, 6.0, 101},
        {"rounded down", 602.0, 6.0, 100},
        {"a target fleeing faster", 600.0, -2.0, 0},
        {"a target fleeing exactly as fast (no division by zero)", 600.0, 0.0, 0},
        {"a crawl of a closing speed is held to the int range", 600.0, 1e-300, INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(MissileLeadFrames(c.d, c.closing), c.t) << c.what;

    // The player's homing missiles: lead 11 frames on a target moving 10 px a frame, turn held to 0.5.
    EXPECT_DOUBLE_EQ(LeadAngleBetweenPoints(10.0, 0.0, 0.0, 0.0, 100.0, 0.0, 100.0, -10.0), 0.5);
    EXPECT_DOUBLE_EQ(LeadAngleBetweenPoints(10.0, 0.0, 0.0, 0.6, 100.0, 0.0, 100.0, -10.0), std::atan2(110.0, 100.0));
    EXPECT_DOUBLE_EQ(LeadAngleBetweenPoints(10.0, 0.0, 0.0, -0.2, 100.0, 0.0, 100.0, -10.0), 0.3);
    // Speed 0 on a still target: c = 0 gives no lead; across the -pi/pi seam the difference wraps once.
    EXPECT_DOUBLE_EQ(LeadAngleBetweenPoints(0.0, 0.0, 0.0, 3.0, -100.0, -14.0, -100.0, -14.0), std::atan2(-14.0, -100.0));
}

TEST_F(MissileTest, InterceptKindsLeadTheFlareCentreWithThePlayersVelocity)
{
    // The player is far off; the flares' centre stands still 600 px east of the missile.
    gPlayerFlareCount = 2;
    gFlareCentroidX = gFlarePrevCentroidX = gPlayer.worldX + 300.0;
    gFlareCentroidY = gFlarePrevCentroidY = gPlayer.worldY;
    struct Case {
        double playerVelocityY;
        double rate;
    } cases[] = {
        {0.0, 0.0},   // aimed at the centre: the rate only decays
        {3.0, 0.01},  // led 100 frames at 3 px: 300 px aside, turn by one step
        {-3.0, -0.01},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gPlayerVelocity[0] = 0.0;
        gPlayerVelocity[1] = c.playerVelocityY;
        EnemyMissile& m = Place(0, MissileGuidanceIntercept, 300.0, kGamePi, 0.0);
        m.lifeFrames = 600;
        GuideEnemyMissile(0);
        EXPECT_EQ(gMissileTargetX, gFlareCentroidX);
        EXPECT_EQ(gMissileTargetNextX, gFlareCentroidX);
        EXPECT_DOUBLE_EQ(m.speedParam, c.rate) << c.playerVelocityY;
        EXPECT_DOUBLE_EQ(m.heading, c.rate);
        EXPECT_DOUBLE_EQ(m.velocityX, 6.0 * std::cos(c.rate));
    }
    gPlayerFlareCount = 0;
    GuideEnemyMissile(0);
    EXPECT_EQ(gMissileTargetX, gPlayer.worldX) << "no flares: the player again";
}

TEST_F(MissileTest, OfTwoBasicMissilesThatKeepMissingOnlyTheFirstCoastsAtOnce)
{
    // Both fly straight away from the player 300 px off: every frame misses by pi, less their slow turn.
    EnemyMissile& a = Place(0, 0, 300.0, 0.0, 0.0);
    EnemyMissile& b = Place(1, 0, 300.0, 0.1, 0.1);
    for (int f = 1; f < 50; ++f) {
        GuideEnemyMissile(0);
        GuideEnemyMissile(1);
    }
    EXPECT_EQ(a.launchKind, 49);
    EXPECT_EQ(a.straightCounter, 0);
    a.speedParam = b.speedParam = 0.02;
    const double headingA = a.heading;
    GuideEnemyMissile(0);
    GuideEnemyMissile(1);
    EXPECT_EQ(a.launchKind, 50);
    // The first one coasts with the flag, which rises by 2 at once: it is 300 px off and off course.
    EXPECT_EQ(a.straightCounter, 3);
    EXPECT_DOUBLE_EQ(a.heading, headingA + 0.02) << "coasting keeps its turn rate";
    EXPECT_EQ(b.launchKind, 50);
    EXPECT_EQ(b.straightCounter, 0) << "the second steers once more, without the flag";
    EXPECT_EQ(gMissileCoastToggle, 0);
    EXPECT_NEAR(std::hypot(a.velocityX, a.velocityY), 6.0 + 27 * 0.015, 1e-12);
}

TEST_F(MissileTest, ACoastingMissileHoldsItsFlagBeyond240PxOffCourseAndEndsTheCoastBackOnCourse)
{
    // With the flag: it rises by 2 while the player is more than 240 px off and the error above 1.1, and
    // drops to 0 above 51. Without it: back within 0.1 of the player on screen, the coast ends. The speed is
    // s + (30 - flag) x 0.015 and the heading keeps turning by the rate it had.
    struct Case {
        const char* what;
        double distance; // east of the player
        double error;    // heading error toward the player
        uint8_t flag;
        uint8_t flagAfter;
        bool coastEnds;
    } cases[] = {
        {"241 px, 1.2 off", 241.0, 1.2, 1, 3, false},
        {"240 px, 1.2 off", 240.0, 1.2, 1, 1, false},
        {"241 px, 1.0 off", 241.0, 1.0, 1, 1, false},
        {"241 px, 1.12 off", 241.0, 1.12, 1, 3, false},
        {"241 px, 1.08 off", 241.0, 1.08, 1, 1, false},
        {"the flag rises to 51 and holds", 300.0, 2.0, 49, 51, false},
        {"the flag rises past 51 and drops", 300.0, 2.0, 50, 0, false},
        {"no flag, 0.09 off on screen", 300.0, 0.09, 0, 0, true},
        {"no flag, 0.11 off on screen", 300.0, 0.11, 0, 0, false},
        {"no flag, 0.09 off out of sight", 1500.0, 0.09, 0, 0, false},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        EnemyMissile& m = Place(0, 0, c.distance, 0.0, kGamePi - c.error);
        m.launchKind = 60;
        m.straightCounter = c.flag;
        m.speedParam = 0.02;
        GuideEnemyMissile(0);
        EXPECT_EQ(m.straightCounter, c.flagAfter) << c.what;
        EXPECT_EQ(m.launchKind, c.coastEnds ? 0 : 60) << c.what;
        EXPECT_NEAR(m.heading, kGamePi - c.error + 0.02, 1e-12) << c.what;
        EXPECT_NEAR(std::hypot(m.velocityX, m.velocityY), 6.0 + (30 - c.flagAfter) * 0.015, 1e-12) << c.what;
    }
}

TEST_F(MissileTest, ASplitterSplitsOncePerCooldownAcrossAllSplitters)
{
    gUnits[2].alive = 1;
    EnemyMissile& first = Place(0, MissileGuidanceSplitter, 200.0, 0.0, 1.0);
    first.launcherUnit = 2;
    Place(7, MissileGuidanceSplitter, 250.0, 0.0, 1.0).launcherUnit = 2;
    gMissileNext = 20;
    gUnits[2].missilesInFlight = 2;
    gEnemyMissiles[7].lifeFrames = 600;

    GuideEnemyMissile(0);
    EXPECT_EQ(gEnemyMissiles[0].active, 0) << "cleared, not exploded";
    EXPECT_EQ(ExplosionsAt(gPlayer.worldX + 200.0, gPlayer.worldY), 0);
    EXPECT_EQ(gMissileSplitCooldown, 25);
    const int guidance[3] = {MissileGuidanceLaunchSlow, MissileGuidanceLaunch, MissileGuidanceLaunchSlow};
    const double heading[3] = {1.0 + 2.2, 1.0, 1.0 - 2.2};
    for (int k = 0; k < 3; ++k) {
        const EnemyMissile& child = gEnemyMissiles[20 + k];
        EXPECT_EQ(child.guidance, guidance[k]) << k;
        EXPECT_DOUBLE_EQ(child.heading, heading[k]) << k;
        EXPECT_EQ(child.launchKind, 0);
        EXPECT_EQ(child.launcherUnit, 2);
    }
    EXPECT_EQ(gUnits[2].missilesInFlight, 4);

    GuideEnemyMissile(7);
    EXPECT_EQ(gEnemyMissiles[7].active, 1) << "the second splitter waits out the cooldown";
    EXPECT_EQ(gEnemyMissiles[7].guidance, MissileGuidanceSplitter);
    gMissileSplitCooldown = 0;
    GuideEnemyMissile(7);
    EXPECT_EQ(gEnemyMissiles[7].active, 0);
    EXPECT_EQ(gMissileSplitCooldown, (7 % 5) * (7 % 4) + 25);
}

TEST_F(MissileTest, ACarrierReleasesPairsAndOffEasyTwoFastMissilesAtTheLastTwoCounts)
{
    struct Case {
        uint8_t difficulty;
        int released, fast;
    } cases[] = {{DifficultyEasy, 14, 0}, {DifficultyNormal, 18, 4}, {DifficultyVeryHard, 18, 4}};
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gDifficultyCode = c.difficulty;
        gUnits[2].alive = 1;
        gUnits[2].missilesInFlight = 0;
        const int carrier = LaunchEnemyMissile(2, 119, gPlayer.worldX + 300.0, gPlayer.worldY, kGamePi, 1);
        ASSERT_EQ(gEnemyMissiles[carrier].guidance, MissileGuidanceCarrier);
        EnemyMissile& m = gEnemyMissiles[carrier];
        m.playerDistSq = 90000;
        GuideEnemyMissile(carrier);
        EXPECT_EQ(m.pairIndex, 1) << "within 400 px it opens";
        std::vector<int> releaseCounts;
        const auto children = [&] { return ActiveMissiles() - (m.active != 0 ? 1 : 0); };
        while (m.active != 0) {
            const int before = children();
            const int count = m.pairIndex + 1; // the count this step reaches
            GuideEnemyMissile(carrier);
            if (children() > before) releaseCounts.push_back(count);
            ASSERT_LT(releaseCounts.size(), 20u);
        }
        EXPECT_EQ(m.active, 0);
        int fast = 0;
        for (const EnemyMissile& child : gEnemyMissiles) fast += child.active && child.guidance == MissileGuidanceLaunchFast;
        EXPECT_EQ(ActiveMissiles(), c.released) << int(c.difficulty);
        EXPECT_EQ(fast, c.fast) << int(c.difficulty);
        EXPECT_EQ(releaseCounts, (std::vector<int>{13, 26, 39, 52, 65, 78, 91})) << int(c.difficulty);
        EXPECT_EQ(gUnits[2].missilesInFlight, c.released) << "the carrier gave its own count back";
    }
}

TEST_F(MissileTest, ACurvingPairMemberLivesThirteenFramesThenRelaunchesAsAFastMissile)
{
    gUnits[2].alive = 1;
    gUnits[2].worldX = gPlayer.worldX - 300.0;
    gUnits[2].worldY = gPlayer.worldY;
    LaunchCurvingMissilePair(2, 0, 0.0);
    const EnemyMissile& a = gEnemyMissiles[0];
    const EnemyMissile& b = gEnemyMissiles[1];
    EXPECT_EQ(a.active, 2);
    EXPECT_EQ(a.variant, 2);
    EXPECT_EQ(a.guidance, MissileGuidanceCurvingPair);
    EXPECT_EQ(a.lifeFrames, 22);
    EXPECT_EQ(b.pairIndex, 1);
    EXPECT_EQ(a.hitPoints, 26);
    EXPECT_EQ(a.speedParam, 0.01);
    EXPECT_EQ(gUnits[2].missilesInFlight, 2);

    Update();
    // Member 0 (even) turns by +0.01 and slides 12 px at right angles to its heading; member 1 the other way.
    EXPECT_DOUBLE_EQ(a.heading, 0.01);
    EXPECT_DOUBLE_EQ(a.worldX, gUnits[2].worldX + 12.0 * std::cos(0.01 - kGamePi / 2));
    EXPECT_DOUBLE_EQ(a.worldY, gUnits[2].worldY + 12.0 * std::sin(0.01 - kGamePi / 2));
    EXPECT_DOUBLE_EQ(b.heading, -0.01);
    for (int f = 2; f < 13; ++f) Update();
    EXPECT_EQ(a.guidance, MissileGuidanceCurvingPair);
    Update();
    EXPECT_EQ(a.active, 0);
    EXPECT_EQ(b.active, 0);
    ASSERT_EQ(ActiveMissiles(), 2);
    for (int k = 2; k < 4; ++k) {
        const EnemyMissile& m = gEnemyMissiles[k];
        EXPECT_EQ(m.active, 1);
        EXPECT_EQ(m.guidance, MissileGuidanceLaunchFast);
        EXPECT_EQ(m.launchKind, 2);
        EXPECT_EQ(m.lifeFrames, 1399) << "1400, less this update's step";
    }
    EXPECT_EQ(gUnits[2].missilesInFlight, 2);
}

TEST_F(MissileTest, AMissileThatTurnsIntoNewOnesLeavesBeforeTheRingCanHandItsSlotToAChild)
{
    // The ring comes round to the pair's own slots as they relaunch: each relaunch must land in the member's
    // slot and stay, and the launcher's count must come out even.
    gUnits[2].alive = 1;
    LaunchCurvingMissilePair(2, 1, 0.0);
    gMissileNext = 0;
    for (EnemyMissile& m : gEnemyMissiles) m.lifeFrames = m.active ? 10 : 0; // the next update relaunches both
    Update();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(gEnemyMissiles[k].active, 1) << k;
        EXPECT_EQ(gEnemyMissiles[k].guidance, MissileGuidanceLaunchFast) << k;
        EXPECT_EQ(gEnemyMissiles[k].lifeFrames, 1400) << k << ": the update had passed its slot";
    }
    EXPECT_EQ(ActiveMissiles(), 2);
    EXPECT_EQ(ExplosionsAt(gEnemyMissiles[0].worldX, gEnemyMissiles[0].worldY), 0);
    EXPECT_EQ(gUnits[2].missilesInFlight, 2);

    // A splitter whose children wrap round onto its slot.
    ResetEnemyMissiles(0);
    gUnits[2].missilesInFlight = 0;
    const int splitter = LaunchEnemyMissile(2, 0, gPlayer.worldX + 200.0, gPlayer.worldY, 0.0, 0);
    gEnemyMissiles[splitter].guidance = MissileGuidanceSplitter;
    gEnemyMissiles[splitter].playerDistSq = 40000;
    gMissileNext = uint8_t(splitter);
    GuideEnemyMissile(splitter);
    EXPECT_EQ(ActiveMissiles(), 3);
    EXPECT_EQ(gUnits[2].missilesInFlight, 3);
}

} // namespace
