// Each character's constants as a stage start leaves them: flight, zoom, roll, steering, lock-on, radar and
// the vitals' maxima.
#include "tests/player/player_test_support.h"

#include <string>

namespace {

using playertest::PlayerTest;

using CharacterTableTest = PlayerTest;

// One row of the values a stage start must leave for a character, in the same order as the checks
// below: doubles for speeds, factors, steps and gains, ints for frame counts, thresholds, slots,
// ranges, scales and vitals maxima.
struct CharacterRow {
    double cruiseSpeed, boostSpeedFactor, zoomFloor;
    int zoomThreshold, speedCounterMax;
    double rollStep;
    int rollBurst, steerSpeedMax, dashHoldFrames;
    double cursorGain, lockOnRateFactor;
    int lockOnTime, lockOnSlots, missileLaunchValue, lockOnRange, radarScale, radarRefreshFrames;
    int shieldMax, lifeMax, magicMax;
};

TEST_F(CharacterTableTest, AStageStartTakesTheCharactersRow)
{
    // The row index is the character number, so rows[c] is what BeginWith(c) must leave.
    const CharacterRow rows[3] = {
        {4.0, 0.1, 0.75, 60, 300, 0.54, 6, 4, 10, 0.16, 1.0, 120, 3, 36, 3200, 50, 18, 600, 800, 14000},
        {4.1, 0.2, 0.86375, 30, 161, 0.6, 5, 6, 20, 0.2, 1.4, 100, 5, 50, 800, 40, 28, 900, 1600, 7500},
        {3.8, 0.1, 0.88, 60, 175, 0.4, 7, 5, 16, 0.14, 2.0, 70, 6, 50, 800, 50, 10, 1000, 1000, 7000},
    };
    // Each stage follows another character's, so no value is left from the stage before.
    for (int c : {1, 2, 0}) {
        // Starting the stage with character c is the only setup per pass; every later check reads
        // globals that this call must have written.
        BeginWith(c);
        const CharacterRow& r = rows[c];
        // Each failure message carries this label, so a mismatch names the character whose row
        // broke.
        const std::string who = "character " + std::to_string(c);
        // Doubles are compared with EXPECT_DOUBLE_EQ, which allows a few units of rounding, so
        // fractions such as 0.86375 still match; ints must match exactly.
        EXPECT_DOUBLE_EQ(gCruiseSpeed, r.cruiseSpeed) << who;
        EXPECT_DOUBLE_EQ(gBoostSpeedFactor, r.boostSpeedFactor) << who;
        EXPECT_DOUBLE_EQ(gZoomFloor, r.zoomFloor) << who;
        EXPECT_EQ(gZoomThreshold, r.zoomThreshold) << who;
        EXPECT_EQ(gSpeedCounterMax, r.speedCounterMax) << who;
        EXPECT_DOUBLE_EQ(gRollStep, r.rollStep) << who;
        EXPECT_EQ(gRollBurst, r.rollBurst) << who;
        EXPECT_EQ(gSteerSpeedMax, r.steerSpeedMax) << who;
        EXPECT_EQ(gDashHoldFrames, r.dashHoldFrames) << who;
        EXPECT_DOUBLE_EQ(gCursorGain, r.cursorGain) << who;
        EXPECT_DOUBLE_EQ(gLockOnRateFactor, r.lockOnRateFactor) << who;
        EXPECT_EQ(gLockOnTime, r.lockOnTime) << who;
        EXPECT_EQ(gLockOnSlots, r.lockOnSlots) << who;
        EXPECT_EQ(gMissileLaunchValue, r.missileLaunchValue) << who;
        EXPECT_EQ(gLockOnRange, r.lockOnRange) << who;
        EXPECT_EQ(gRadarScale, r.radarScale) << who;
        EXPECT_EQ(gRadarRefreshFrames, r.radarRefreshFrames) << who;
        // The radar prop scale has no column because it is derived as 50 / radarScale: 50 / 50 =
        // 1.0 for characters 0 and 2, and 50 / 40 = 1.25 for character 1.
        EXPECT_DOUBLE_EQ(gRadarPropScale, 50.0 / r.radarScale) << who;
        EXPECT_EQ(gShieldMax, r.shieldMax) << who;
        EXPECT_EQ(gLifeMax, r.lifeMax) << who;
        EXPECT_EQ(gMagicMax, r.magicMax) << who;
    }
}

} // namespace
