// Story stage 1 played to its clear through the player's hand alone, on easy with Lisette: the opening targets
// fall, the hidden wisps wake, the boss comes in with event 1, its seized wisp is cut by the shield's swing and
// the boss itself grabbed and thrown; its burst counts it down, the reserve (the last Brond and the protector
// hull) wakes at two targets left and the stage clears. The run then leaves the tally, plays into stage 2, is
// left from the pause menu and kept, and both stages play back from the replay list as they ran. The same
// road on normal, with Lion, goes on into stage 2 as well.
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
    int countWhenLateWispsWoke = -1;
    int countWhenEvent1Began = -1;
    bool bossSeizedAWisp = false;
    int seizedWisp = -1;
    bool seizedWispCutBySwing = false;
    bool bossGrabbedAsTarget = false;
    bool thrownTargetFlying = false;
    std::vector<int> countsAtThrownBursts; // the count left as each thrown target Brond burst
    int countWhenReserveWoke = -1;
    int bronds = 0; // Brond bodies standing when the reserve woke
    double reserveBrondX = 0, reserveBrondY = 0, reserveHullY = 0;

    void Observe()
    {
        if (countAtStart < 0 && gSceneId == SceneInGame) countAtStart = gStageTargetsLeft;
        // the opening's late wisps (those of routes 5 and up) sleep until the hook wakes them
        for (int i = 0; i < kUnitCount && countWhenLateWispsWoke < 0; ++i)
            if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeTailedWisp && gUnits[i].routeIndex >= 5)
                countWhenLateWispsWoke = gStageTargetsLeft;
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
        // The reserve, found by kind: the stage's only hull sleeps until it wakes, and with it the last Brond,
        // by then the one Brond body standing.
        int hull = -1;
        for (int i = 0; i < kUnitCount; ++i)
            if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeProtectorHull) hull = i;
        if (countWhenReserveWoke < 0 && hull >= 0) {
            countWhenReserveWoke = gStageTargetsLeft;
            reserveHullY = gUnits[hull].worldY;
            for (const UnitRecord& u : gUnits)
                if (playdriver::Live(u) && u.behaviourType == UnitTypeBrond && u.steerTargetY == 0) {
                    ++bronds;
                    reserveBrondX = u.worldX;
                    reserveBrondY = u.worldY;
                }
        }
    }
};

class Stage1PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMapSize = 18000;
    static constexpr int kStage2Frames = 400;

    // Story stage 1's targets at difficulty index d (easy 0, normal 1): the boss (record 0), the wisps of row
    // 6 (d + 1), the tanks of row 7 (one, two from d 1), the wisps of rows 9 (d + 1) and 10 (one), the three
    // tanks of row 13, the two Bronds of row 21 and the hull of row 22.
    static constexpr int TargetsAt(int d) { return 1 + (d + 1) + (d >= 1 ? 2 : 1) + (d + 1) + 1 + 3 + 2 + 1; }

    // Stage 1 played to its clear from the run's start, the road checked as it went: the late wisps wake
    // when d + 5 targets have fallen, event 1 comes at four left, the reserve wakes at two left.
    void PlayStageOneToItsClear(int d, Stage1Road& road, playthrough::PlayedRun& run)
    {
        Stage1Driver driver(d == 0 ? 1600 : 2600);
        const bool cleared = PlayToTheClear(
            [&] {
                road.Observe();
                return driver.Next();
            },
            run, 16000);
        EXPECT_EQ(road.countAtStart, TargetsAt(d));
        EXPECT_EQ(road.countWhenLateWispsWoke, TargetsAt(d) - (d + 5)) << "the late wisps wake at d + 5 fallen";
        EXPECT_EQ(road.countWhenEvent1Began, 4) << "event 1 comes when four targets are left";
        // The hook wakes the last Brond at (map width - 2000, map height / 2) and the hull at y 1800 on the
        // death that leaves two.
        ASSERT_EQ(road.countWhenReserveWoke, 2) << "the reserve wakes at two targets left";
        EXPECT_EQ(road.bronds, 1) << "the boss and the first Brond are down; the reserve's stands";
        EXPECT_NEAR(road.reserveBrondX, kMapSize - 2000, 20);
        EXPECT_NEAR(road.reserveBrondY, kMapSize / 2, 20);
        EXPECT_NEAR(road.reserveHullY, 1800, 20);
        ASSERT_TRUE(cleared) << "stage 1 clears by play; targets left " << int(gStageTargetsLeft) << ", scene "
                             << int(gSceneId) << ", stage frame " << gStageFrame << ", life " << gLife;
        EXPECT_EQ(gStageTargetsLeft, 0);
        EXPECT_GT(run.clearedAtStageFrame[1], 0);
        std::printf("stage 1 (difficulty index %d) cleared at stage frame %d\n", d, run.clearedAtStageFrame[1]);
    }

    // On to stage 2 as a player goes, a few hundred frames of it, then out through the pause menu with the
    // replay kept; both stages play back from the replay list as they ran.
    void PlayIntoStageTwoAndBack(playthrough::PlayedRun& run)
    {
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
};

TEST_F(Stage1PlayThroughTest, TheBossThrownWakesTheReserveAndTheStageClearsThenItsReplayPlaysBackThroughStageTwo)
{
    StartTheRun(1, DifficultyEasy, playdriver::kLisette, true);
    playthrough::PlayedRun run;
    Stage1Road road;
    PlayStageOneToItsClear(0, road, run);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(road.bossSeizedAWisp);
    EXPECT_TRUE(road.seizedWispCutBySwing) << "the boss's seized wisp falls to the shield's swing";
    EXPECT_TRUE(road.bossGrabbedAsTarget) << "the freed boss is grabbed as a stage target";
    EXPECT_NE(std::find(road.countsAtThrownBursts.begin(), road.countsAtThrownBursts.end(), 2),
              road.countsAtThrownBursts.end())
        << "a thrown Brond's burst leaves two targets";
    PlayIntoStageTwoAndBack(run);
}

// Normal brings more of the opening's wisps and tanks, and its late wisps wake a fallen target later; Lion
// plays it, and the story goes on into stage 2.
TEST_F(Stage1PlayThroughTest, OnNormalLionClearsTheStageIntoStageTwoAndItsReplayPlaysBack)
{
    StartTheRun(1, DifficultyNormal, playdriver::kLion, true);
    playthrough::PlayedRun run;
    Stage1Road road;
    PlayStageOneToItsClear(1, road, run);
    ASSERT_FALSE(HasFatalFailure());
    PlayIntoStageTwoAndBack(run);
}

} // namespace
