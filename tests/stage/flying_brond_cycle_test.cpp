// The flying Brond's whole cycle with its numbers: circling 36 px from its owner and leaning a tenth of the
// way toward the player each frame, the run on the first frame past 600 that is 1 mod 32, the run's speed
// falling 8 to 4 and its turn of at most 0.1, the charge to 63, the spread opening 0.02 a frame for
// 96 < t < 228, the four missiles at 230, the run-down, and the return by 5 % a frame for 128 frames.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using stagetest::StageWorldTest;

class FlyingBrondCycleTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        ClearUnitsAndGunfire();
        gStageNumber = 6;
        UnitRecord& owner = gUnits[1];
        owner.behaviourType = UnitTypeStage6Rival;
        owner.alive = 1;
        owner.hitPoints = 3000;
        owner.worldX = 4000;
        owner.worldY = 4000;
        gPlayer.worldX = 4000; // straight below the owner, far off
        gPlayer.worldY = 5000;
        SpawnFlyingBrond();
        gUnits[2].onScreen = 1; // the Brond is in view throughout
    }
};

TEST_F(FlyingBrondCycleTest, CirclesRunsFiresAndReturnsByItsNumbers)
{
    UnitRecord& b = gUnits[2];
    const UnitRecord& owner = gUnits[1];
    const double down = std::atan2(1000.0, 0.0); // the direction from the owner to the player

    // circling
    double s = b.steerTargetX;
    for (int t = 1; t <= 609; ++t) {
        UpdateUnitType81(2);
        if (t == 609) break;
        ASSERT_EQ(b.variant, 0) << "t " << t;
        EXPECT_NEAR(b.worldX, 4000 + 36 * std::cos(s), 1e-9) << "t " << t;
        EXPECT_NEAR(b.worldY, 4000 + 36 * std::sin(s), 1e-9) << "t " << t;
        s += (down - s) * 0.1;
        ASSERT_NEAR(b.steerTargetX, s, 1e-12) << "t " << t;
        EXPECT_EQ(b.hitPoints, 9999);
    }
    EXPECT_EQ(b.variant, 1) << "the run starts at t 609: past 600 and 1 mod 32";
    EXPECT_EQ(b.auxTimer, 0);
    EXPECT_EQ(b.speed, 8.0);
    EXPECT_EQ(b.kindFlag, 2);

    // the run: the speed drops by one a frame to 4; the facing turns at most 0.1 toward the aim point
    const double speeds[6] = {7, 6, 5, 4, 4, 4};
    for (double speed : speeds) {
        const double x = b.worldX, y = b.worldY;
        const double before = b.steerTargetX;
        UpdateUnitType81(2);
        ASSERT_EQ(b.variant, 1);
        EXPECT_EQ(b.speed, speed);
        const double aimX = gPlayer.worldX - 200 * std::cos(down);
        const double aimY = gPlayer.worldY - 200 * std::sin(down);
        const double want = AngleDifference(before, std::atan2(aimY - y, aimX - x));
        EXPECT_NEAR(b.steerTargetX - before, std::clamp(want, -0.1, 0.1), 1e-12);
        EXPECT_NEAR(b.worldX, x + speed * std::cos(b.steerTargetX), 1e-9);
        EXPECT_NEAR(b.worldY, y + speed * std::sin(b.steerTargetX), 1e-9);
    }
    // the player comes within 200 px: firing
    gPlayer.worldX = b.worldX;
    gPlayer.worldY = b.worldY + 199;
    UpdateUnitType81(2);
    ASSERT_EQ(b.variant, 2);
    s = b.steerTargetX;

    // firing: charge to 63, the spread h opens 0.02 a frame for 96 < t < 228, four missiles at 230
    double h = 0.0;
    int charge = 0;
    for (int t = 1; t <= 400 && b.variant == 2; ++t) {
        UpdateUnitType81(2);
        const std::string at = "t " + std::to_string(t);
        if (t < 64) charge = t;
        else if (t > 228) charge = std::max(charge - 1, 0);
        if (t > 96 && t < 228) h += 0.02;
        if (charge == 0 && t > 228) {
            EXPECT_EQ(t, 291) << "the charge runs down from 63 after t 228";
            EXPECT_EQ(b.variant, 3);
            EXPECT_EQ(b.kindFlag, 5);
            break;
        }
        ASSERT_EQ(b.animState, charge) << at;
        ASSERT_NEAR(b.heading, h, 1e-9) << at;
        ASSERT_EQ(b.steerTargetX, s) << "the facing holds while it fires";
        int missiles = 0;
        for (const EnemyMissile& m : gEnemyMissiles) missiles += m.active != 0;
        ASSERT_EQ(missiles, t < 230 ? 0 : 4) << at;
        if (t == 230) {
            for (double want : {s + h, s - h, s + 2 * h, s - 2 * h}) {
                bool found = false;
                for (const EnemyMissile& m : gEnemyMissiles)
                    found = found || (m.active && std::fabs(std::remainder(m.heading - want, 2 * kGamePi)) < 1e-9);
                EXPECT_TRUE(found) << "a missile along " << want;
            }
        }
    }
    ASSERT_EQ(b.variant, 3);

    // returning: 5 % of the way to the owner each frame, back to circling after 128 frames
    for (int t = 1; t <= 129; ++t) {
        const double x = b.worldX, y = b.worldY;
        UpdateUnitType81(2);
        if (t <= 128) {
            ASSERT_EQ(b.variant, 3) << "t " << t;
            ASSERT_NEAR(b.worldX, x + (owner.worldX - x) * 0.05, 1e-9) << "t " << t;
            ASSERT_NEAR(b.worldY, y + (owner.worldY - y) * 0.05, 1e-9) << "t " << t;
        }
    }
    EXPECT_EQ(b.variant, 0);
    EXPECT_EQ(b.typeParam, 2);
    EXPECT_EQ(b.auxTimer, 0);
}

} // namespace
