// A turret blown off with its weak point while the player tracks it: the tracking is dropped at once, so the
// view's look point goes back ahead of the player instead of toward the emptied record's point.
#include "tests/units/capital_ship_support.h"

#include <cmath>

namespace {

using unitstest::kShipX;
using unitstest::kShipY;

class TurretTrackingTest : public unitstest::CapitalShipWorldTest {
protected:
    void SetUp() override
    {
        CapitalShipWorldTest::SetUp();
        gPlayer = PlayerPose{400, 300, -kGamePi / 2.0, kShipX, kShipY + 300.0}; // below the ship, facing up
    }
};

TEST_F(TurretTrackingTest, BlowingOffTheTrackedTurretDropsTheTrackingAndTheLookPointStaysAheadOfThePlayer)
{
    const int hull = Frigate();
    ASSERT_GE(hull, 0);
    UpdateUnitScreenPositions(kShipX - 400.0, kShipY - 300.0);
    const int turret = hull + 2; // under the frigate's kind-6 weak point
    const UnitRecord& t = gUnits[turret];
    ASSERT_EQ(t.alive, 1);

    // The player aims with the cursor on the turret.
    gAimMode = 1;
    gAimConeHalfAngle = 1.0;
    gSteerCursorX = t.screenX;
    gSteerCursorY = t.screenY;
    UpdateTargetTracking();
    ASSERT_EQ(gCameraFollowUnit, turret);

    const int part = gUnits[hull].typeValue + 1;
    gShipParts[part].hitPoints = 0;
    DestroyShipPart(part);
    ASSERT_EQ(t.alive, 0) << "the turret is blown off";
    EXPECT_EQ(gCameraFollowUnit, -1);
    EXPECT_EQ(gTrackedFrames, 0);
    EXPECT_EQ(gReticleX, 400);
    EXPECT_EQ(gReticleY, 300);

    UpdateUnits();
    EXPECT_NEAR(gCameraLookPoint[0], gPlayer.worldX + 200.0 * std::cos(gPlayer.facing), 1e-9);
    EXPECT_NEAR(gCameraLookPoint[1], gPlayer.worldY + 200.0 * std::sin(gPlayer.facing), 1e-9);
}

} // namespace
