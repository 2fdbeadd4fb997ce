// Cycle lengths and reaches of the smaller units, each checked alone so that no other rule hides it: the
// tailed wisp's 110-frame cycle and the gem launcher's 160 px link.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>
#include <vector>

namespace {

using ingametest::GameTest;

class UnitCyclesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(5000.0, 5000.0);
        gFireRestFrames = 60;
        gEnemyFireEnabled = 1;
        gStageNumber = 2;
        gDarknessLevel = 0;
    }

    static UnitRecord& Place(int i, uint8_t type, double x, double y, uint8_t drawKind)
    {
        return unitstest::PlaceOnScreenUnit(i, type, x, y, drawKind);
    }
};

TEST_F(UnitCyclesTest, ASeenTailedWispTurnsToThePlayerOnFrame10OfEvery110)
{
    UnitRecord& u = Place(20, UnitTypeTailedWisp, 5600.0, 5000.0, UnitDrawKindTailedWisp);
    u.speed = 2.0;
    u.heading = 1.0;
    u.stateTimer = 0;
    u.auxTimer = -10000; // no fire in this run
    std::vector<int> turns;
    for (int n = 1; n <= 240; ++n) {
        // The player moves each frame, so every turn shows as a new heading.
        gPlayer.worldY = 5000.0 + n;
        const double before = u.heading;
        UpdateUnitType3(20);
        if (u.heading != before) {
            turns.push_back(n);
            EXPECT_NEAR(u.heading, std::atan2(gPlayer.worldY - u.worldY + u.velocityY,
                                              gPlayer.worldX - u.worldX + u.velocityX), 1e-6)
                << "toward the player, frame " << n;
            EXPECT_NEAR(std::hypot(u.velocityX, u.velocityY), 2.0, 1e-9);
        }
    }
    EXPECT_EQ(turns, (std::vector<int>{10, 120, 230}));
}

TEST_F(UnitCyclesTest, AGemLauncherLinksOnlyWithin160Px)
{
    struct Case {
        double distance;
        bool links;
    };
    for (const Case c : {Case{159.5, true}, Case{160.0, false}, Case{165.0, false}}) {
        PrepareStageUnits(0, 0);
        UnitRecord& gem = Place(50, UnitTypeBigGem, 1000.0, 1000.0, UnitDrawKindBigGem);
        gem.targetClass = 2; // a free gem, as placed
        UnitRecord& launcher = Place(12, UnitTypeGemLauncher, 1000.0 + c.distance, 1000.0, UnitDrawKindGemLauncher);
        launcher.stateTimer = 1; // even after the step: it looks for a gem this frame
        UpdateUnitType48(12);
        EXPECT_EQ(launcher.parentUnit, c.links ? 50 : -1) << c.distance << " px";
        EXPECT_EQ(gem.parentUnit, c.links ? 12 : -1) << c.distance << " px";
    }
}

} // namespace
