// RADIUS's attack heading near the 200-px circle: the tangent only from 200 px on, the fixed offset below,
// and never a heading or a point that is not a number.
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;

constexpr int kUnit = 20;

class RadiusTangentTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gPlayer = PlayerPose{400, 300, 0.0, 1000.0, 1000.0};
        gPlayerLeadPoint[0] = 1000.0;
        gPlayerLeadPoint[1] = 1000.0;
        gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
        gDifficultyCode = DifficultyNormal;
        gEnemyFireEnabled = 1;
        gCameraFollowUnit = -1;
        gStageNumber = 4;
    }

    // A RADIUS d px straight above the player, about to start its attack.
    static UnitRecord& AttackingFrom(double d)
    {
        ResetUnit(kUnit);
        UnitRecord& u = gUnits[kUnit];
        u.alive = 1;
        u.onScreen = 1;
        u.behaviourType = UnitTypeRadius;
        u.drawKind = UnitDrawKindRadius;
        u.worldX = 1000.0;
        u.worldY = 1000.0 - d;
        u.variant = 1; // attack
        u.parentUnit = -1;
        u.hitPoints = 80;
        u.historyEnabled = 1;
        FillUnitHistory(kUnit);
        return u;
    }
};

TEST_F(RadiusTangentTest, BelowTwoHundredWholePixelsTheAttackTakesTheFixedOffsetNotTheTangent)
{
    const double toPlayer = std::atan2(1.0, 0.0);    // straight down
    const double fromPlayer = std::atan2(-1.0, 0.0); // straight up
    struct Case {
        double distance;
        double heading; // first attack: side +1
    } cases[] = {
        {400.0, toPlayer + (kGamePi / 2.0 - std::acos(200.0 / 400.0))}, // the game's own pi in the tangent
        {200.0, toPlayer + kGamePi / 2.0},
        {199.99, fromPlayer + 0.2}, // 199 whole pixels: not above 199
        {199.5, fromPlayer + 0.2},
        {199.0, fromPlayer + 0.2},
    };
    for (const Case& c : cases) {
        UnitRecord& u = AttackingFrom(c.distance);
        UpdateUnitType17(kUnit);
        ASSERT_TRUE(std::isfinite(u.heading)) << c.distance;
        EXPECT_NEAR(u.heading, c.heading, 1e-12) << c.distance;
    }
}

TEST_F(RadiusTangentTest, AnAttackStartedAt199AndAHalfPixelsStaysInTheWorld)
{
    UnitRecord& u = AttackingFrom(199.5);
    for (int frame = 1; frame <= 40 && u.alive; ++frame) {
        UpdateUnitType17(kUnit);
        ASSERT_TRUE(std::isfinite(u.worldX) && std::isfinite(u.worldY)) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(u.heading)) << "frame " << frame;
        EXPECT_LT(PointDistance(u.worldX, u.worldY, 1000.0, 1000.0), 600.0) << "frame " << frame;
    }
}

} // namespace
