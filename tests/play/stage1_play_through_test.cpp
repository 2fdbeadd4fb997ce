// Story stage 1 played to its clear through the player's hand alone, on easy with Lisette: the opening targets
// fall, the hidden wisps wake, the boss comes in with event 1, its seized wisp is cut by the shield's swing and
// the boss itself grabbed and thrown; its burst counts it down, the reserve (the last Brond and the protector
// hull) wakes at two targets left and the stage clears. The run then leaves the tally, plays into stage 2, is
// left from the pause menu and kept, and both stages play back from the replay list as they ran.
#include "tests/play/stage1_driver.h"

#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using playdriver::Hand;

using stageone::Stage1Driver;

// What the road of stage 1 showed, read after every pass.
struct Stage1Road {
    int countAtStart = -1;
    int countWhenEvent1Began = -1;
    bool bossSeizedAWisp = false;
    int seizedWisp = -1;
    bool seizedWispCutBySwing = false;
    bool bossGrabbedAsTarget = false;
    bool thrownTargetFlying = false;
    std::vector<int> countsAtThrownBursts; // the count left as each thrown target Brond burst
    int countWhenReserveWoke = -1;
    double reserveBrondX = 0, reserveBrondY = 0, reserveHullY = 0;
    int reserveBrondType = -1, reserveHullType = -1;

    void Observe()
    {
        if (countAtStart < 0 && gSceneId == SceneInGame) countAtStart = gStageTargetsLeft;
        if (countWhenEvent1Began < 0 && gSceneId == SceneEvent && gEventId == EventStage1Boss)
            countWhenEvent1Began = gStageTargetsLeft;
        // the boss's seized wisp, and whether the shield's swing is what cut it down
        const UnitRecord& boss = gUnits[0];
        if (boss.alive && boss.behaviourType == UnitTypeBrond && boss.parentUnit >= 0 &&
            gUnits[boss.parentUnit].behaviourType == UnitTypeBrondHeld && gUnits[boss.parentUnit].hitPoints > 0) {
            bossSeizedAWisp = true;
            seizedWisp = boss.parentUnit;
        } else if (seizedWisp >= 0) {
            if (gUnits[seizedWisp].hitPoints <= 0 && gShieldStates[0] == ShieldStateStrike2) seizedWispCutBySwing = true;
            seizedWisp = -1;
        }
        if (gHeldItem.alive && gHeldItem.behaviourType == HeldItemKindBrond && gHeldItem.targetClass == 1 &&
            gHeldItem.pilotIndex == 0)
            bossGrabbedAsTarget = true;
        bool flying = false;
        for (const UnitRecord& o : gThrownObjects)
            if (o.alive && o.targetClass == 1 && (o.behaviourType == 10 || o.behaviourType == 12)) flying = true;
        if (thrownTargetFlying && !flying) countsAtThrownBursts.push_back(gStageTargetsLeft);
        thrownTargetFlying = flying;
        if (countWhenReserveWoke < 0 && gUnits[66].alive && gUnits[77].alive) {
            countWhenReserveWoke = gStageTargetsLeft;
            reserveBrondX = gUnits[66].worldX;
            reserveBrondY = gUnits[66].worldY;
            reserveHullY = gUnits[77].worldY;
            reserveBrondType = gUnits[66].behaviourType;
            reserveHullType = gUnits[77].behaviourType;
        }
    }
};

class Stage1PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    // Story stage 1's targets on easy (d = 0): the boss (record 0), a wisp of row 6, a tank of row 7, the
    // wisps of rows 9 and 10, the three tanks of row 13, the two Bronds of row 21 and the hull of row 22.
    static constexpr int kEasyTargets = 1 + 1 + 1 + 1 + 1 + 3 + 2 + 1;
    static constexpr int kMapSize = 18000;
    static constexpr int kStage2Frames = 400;
};

TEST_F(Stage1PlayThroughTest, TheBossThrownWakesTheReserveAndTheStageClearsThenItsReplayPlaysBackThroughStageTwo)
{
    StartTheRun(1, DifficultyEasy, 0, true);
    playthrough::PlayedRun run;
    Stage1Driver driver;
    Stage1Road road;
    const bool cleared = PlayToTheClear(
        [&] {
            road.Observe();
            return driver.Next();
        },
        run, 16000);
    EXPECT_EQ(road.countAtStart, kEasyTargets);
    EXPECT_EQ(road.countWhenEvent1Began, 4) << "event 1 comes when four targets are left";
    EXPECT_TRUE(road.bossSeizedAWisp);
    EXPECT_TRUE(road.seizedWispCutBySwing) << "the boss's seized wisp falls to the shield's swing";
    EXPECT_TRUE(road.bossGrabbedAsTarget) << "the freed boss is grabbed as a stage target";
    EXPECT_NE(std::find(road.countsAtThrownBursts.begin(), road.countsAtThrownBursts.end(), 2),
              road.countsAtThrownBursts.end())
        << "a thrown Brond's burst leaves two targets";
    // The hook wakes the last Brond (record 66, after the boss's and the first Brond's arms) and the hull
    // (record 77) on the death that leaves two.
    ASSERT_EQ(road.countWhenReserveWoke, 2) << "the reserve wakes at two targets left";
    EXPECT_EQ(road.reserveBrondType, UnitTypeBrond);
    EXPECT_NEAR(road.reserveBrondX, kMapSize - 2000, 20);
    EXPECT_NEAR(road.reserveBrondY, kMapSize / 2, 20);
    EXPECT_EQ(road.reserveHullType, UnitTypeProtectorHull);
    EXPECT_NEAR(road.reserveHullY, 1800, 20);
    ASSERT_TRUE(cleared) << "stage 1 clears by play; targets left " << int(gStageTargetsLeft);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_GT(run.clearedAtStageFrame[1], 0);
    std::printf("stage 1 cleared at stage frame %d\n", run.clearedAtStageFrame[1]);

    // On to stage 2 as a player goes, a few hundred frames of it, then out through the pause menu.
    LeaveTheTally();
    ASSERT_EQ(gStageNumber, 2);
    Stage1Driver stage2Hand;
    Play([&] { return stage2Hand.Next(); }, run, [] { return gStageFrame >= kStage2Frames && gSceneId == SceneInGame; },
         kStage2Frames * 3);
    ASSERT_EQ(gStageNumber, 2);
    ASSERT_GE(gStageFrame, kStage2Frames);
    LeaveFromThePauseMenu();
    ASSERT_FALSE(HasFatalFailure());
    KeepTheReplay();
    ASSERT_FALSE(HasFatalFailure());

    ExpectThePlaybackMatches(1, run);
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlaybackMatches(2, run);
}

} // namespace
