// The meteor's thirteen records are stage targets, counted by their spawner: stage 7 starts with fourteen
// (with the rival), and only the core's fall clears it.
#include "tests/stage/stage_world_support.h"

#include "stage/stage_scripts.h"
#include "units/units.h"

#include <vector>

namespace {

using stagetest::Stage7Test;

// Fixture on the stage 7 setup that finds records by type and kills them through the normal
// destroy path.
class MeteorTargetsTest : public Stage7Test {
protected:
    static std::vector<int> Records(int type)
    {
        std::vector<int> out;
        for (int i = 0; i < kUnitCount; ++i)
            if (gUnits[i].behaviourType == type) out.push_back(i);
        return out;
    }

    // Forces the record alive with -1 points before DestroyUnit, so each kill is counted even for
    // a record that was not alive.
    static void Kill(int i)
    {
        gUnits[i].alive = 1;
        gUnits[i].hitPoints = -1;
        DestroyUnit(i, 1);
    }
};

TEST_F(MeteorTargetsTest, TheSpawnerCountsItsThirteenTargets)
{
    const int core = SpawnUnitType40Or41();
    ASSERT_GE(core, 0);
    // Thirteen targets: the core and its twelve pieces, each of target class 1.
    EXPECT_EQ(gStageTargetsLeft, 13);
    EXPECT_EQ(gUnits[core].targetClass, 1);
    const std::vector<int> pieces = Records(UnitTypeMeteorPiece);
    ASSERT_EQ(pieces.size(), 12u);
    for (int i : pieces) EXPECT_EQ(gUnits[i].targetClass, 1) << i;
}

TEST_F(MeteorTargetsTest, StageSevenStartsWithFourteenAndClearsOnlyWhenTheCoreFalls)
{
    PlaceStage7Units();
    EXPECT_EQ(gStageTargetsLeft, 14) << "twelve pieces, the core and the rival";
    // Counter 4 holds the core's record index after the placement.
    const int core = gStageCounters[4];
    const std::vector<int> pieces = Records(UnitTypeMeteorPiece);
    ASSERT_EQ(pieces.size(), 12u);

    Kill(1);
    EXPECT_EQ(gStageClearFrame, -1) << "the rival's fall does not clear the stage";
    for (int i : pieces) Kill(i);
    // The core is the last target left, yet the stage stays uncleared until it falls.
    EXPECT_EQ(gStageTargetsLeft, 1) << "the core alone is left";
    EXPECT_EQ(gStageClearFrame, -1) << "nor do the pieces";
    Kill(core);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_GE(gStageClearFrame, 0) << "the core's fall clears it";
}

} // namespace
