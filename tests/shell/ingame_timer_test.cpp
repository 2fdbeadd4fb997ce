// The stage timer and the score counters.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <cmath>

namespace {

using ingametest::GameTest;

// Every timer test starts in a plain in-game run, neither survival nor story, with the gauge at
// 10000, where its score factor is 1. The scores are reset as ResetScores(1, 1) leaves them.
class StageTimerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gSurvivalMode = 0;
        gStoryMode = 0;
        gSceneId = SceneInGame;
        gGaugeValue = 10000;
        ResetScores(1, 1);
    }

    // Ticks the timer for whole seconds; the calls it made to the stage sequence.
    static std::vector<std::string> TickSeconds(int seconds)
    {
        // Sixty ticks make one second of the timer, as the frame counts in the tests show.
        return ingametest::TracedSteps([seconds] {
            for (int k = 0; k < seconds * 60; ++k) TickStageTimer();
        });
    }
};

TEST_F(StageTimerTest, AFiveSecondTimerTicksRedAndTimesOutOnTheSixthSecond)
{
    // A new timer shows green and holds its value until gStageTimerRunning is set.
    StartStageTimer(5);
    EXPECT_EQ(gStageTimerColour, KitPackColor(0, 255, 0));
    TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 5) << "stopped until the stage's own code starts it";

    gStageTimerRunning = 1;
    TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 4) << "the counter starts at 0: the first tick drops a second";
    EXPECT_EQ(gStageTimerColour, KitPackColor(255, 0, 0));
    // After the first running tick, 59 frames remain before the next second drops; the 60th tick
    // after it takes the display from 4 to 3.
    EXPECT_EQ(gStageTimerFrames, 59);
    for (int k = 0; k < 59; ++k) TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 4);
    TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 3);

    auto log = TickSeconds(3);
    EXPECT_EQ(gStageTimeLeft, 0);
    EXPECT_TRUE(log.empty()) << "reaching 0 is not yet the timeout";
    EXPECT_EQ(gStageTimerRunning, 1);

    // These bullets are made live so that the time-out can be seen clearing them.
    gEnemyBullets[7].active = 1;
    gFastBullets[9].active = 1;
    log = TickSeconds(1);
    EXPECT_EQ(log, (std::vector<std::string>{"StartStageEndOnTimeout"}));
    EXPECT_EQ(gEnemyBullets[7].active, 0) << "the time-out clears the enemy gunfire";
    EXPECT_EQ(gFastBullets[9].active, 0);
    EXPECT_EQ(gEndSequenceCounter, 1);
    EXPECT_EQ(gStageEndKind, 4) << "the time-out's centre message";
    EXPECT_EQ(gStageTimeLeft, 0);
    EXPECT_EQ(gStageTimerRunning, 0);
    EXPECT_TRUE(TickSeconds(2).empty()) << "a stopped timer stays stopped";
}

TEST_F(StageTimerTest, GoalTypeOneChecksTheGoalWhenTheTimerShowsZero)
{
    // With goal type 1, the second that brings the display from 1 to 0 already notes
    // ResetAndCheckStageGoal, where the plain timer noted nothing on reaching 0.
    gStageGoalType = 1;
    StartStageTimer(2);
    gStageTimerRunning = 1;
    TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 1);
    EXPECT_EQ(TickSeconds(1), std::vector<std::string>{"ResetAndCheckStageGoal"});
    EXPECT_EQ(gStageTimerRunning, 1) << "the timer keeps running after showing 0";
    gStageGoalType = 0;
}

TEST_F(StageTimerTest, TheRedTickStartsBelowSixtyOneSeconds)
{
    // The colour depends on the value before the drop: 62 to 61 and 61 to 60 stay green, while 60
    // to 59 turns red.
    StartStageTimer(62);
    gStageTimerRunning = 1;
    TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 61);
    EXPECT_EQ(gStageTimerColour, KitPackColor(0, 255, 0));
    TickSeconds(1);
    EXPECT_EQ(gStageTimeLeft, 60);
    EXPECT_EQ(gStageTimerColour, KitPackColor(0, 255, 0)) << "the previous value 61 still skips the red";
    TickSeconds(1);
    EXPECT_EQ(gStageTimerColour, KitPackColor(255, 0, 0));
}

TEST_F(StageTimerTest, WholeHundredsFollowTheSeconds)
{
    // A start of 250 gives 2 whole hundreds, a drop from 200 to 199 gives 1, and a negative start
    // gives 0.
    StartStageTimer(250);
    EXPECT_EQ(gTimeBonusHundreds, 2);
    gStageTimeLeft = 200;
    gStageTimerRunning = 1;
    TickStageTimer();
    EXPECT_EQ(gStageTimeLeft, 199);
    EXPECT_EQ(gTimeBonusHundreds, 1);
    StartStageTimer(-5);
    EXPECT_EQ(gTimeBonusHundreds, 0);
}

TEST_F(StageTimerTest, MissileScoresWithTheTimeAndGaugeFactors)
{
    struct Case {
        bool avoided;
        int scaled;
        int base;
        uint8_t hundreds;
        int32_t survival;
        int32_t gauge;
        int32_t points;
    } cases[] = {
        {true, 0, 10, 2, 0, 10000, 7},      // trunc(trunc(10 * 1.414) * 0.5) = 7
        {true, 0, 1, 0, 0, 10000, 1},       // at least 1 before the gauge factor
        {true, 0, 10, 4, 1, 10000, 5},      // survival ignores the time
        {true, 0, 1, 1, 0, 99200, 0},       // factor 0.01: trunc(0.01) is 0
        {true, 0, 10, 4, 0, 60000, 5},      // 10 * 0.5 = 10 * 2 * 0.5 * 0.5
        {false, 1, 10, 2, 0, 10000, 14},    // trunc(10 * 1.414)
        {false, 0, 10, 2, 0, 10000, 10},    // unscaled
        {false, 0, 0, 2, 0, 10000, 1},      // at least 1
        {false, 0, 500, 0, 0, 100000, 5},   // 500 * 0.01
    };
    // Traced through the cases: the time factor is 1.414 for 2 hundreds and 2 for 4, and an
    // avoided missile counts half. The result is at least 1 before the gauge factor, which is 1 up
    // to 19999, 0.5 at 60000 and 0.01 at 99200 and above. Each product is truncated.
    for (const Case& c : cases) {
        ResetScores(1, 1);
        gTimeBonusHundreds = c.hundreds;
        gSurvivalMode = c.survival;
        gGaugeValue = c.gauge;
        if (c.avoided) AddAvoidedMissileScore(c.base);
        else AddDestroyedMissileScore(c.scaled, c.base);
        // Score and counts land in slot 0, and one missile adds exactly one to the matching count.
        EXPECT_EQ(gScore[0], c.points) << (c.avoided ? "avoided " : "destroyed ") << c.base;
        EXPECT_EQ(gAvoidCount[0], c.avoided ? 1 : 0);
        EXPECT_EQ(gDestroyCount[0], c.avoided ? 0 : 1);
    }
    gSurvivalMode = 0;
    EXPECT_EQ(GaugeScoreFactor(19999), 1.0);
    EXPECT_EQ(GaugeScoreFactor(60000), 0.5);
    EXPECT_NEAR(GaugeScoreFactor(99200), 0.01, 1e-12);
    EXPECT_EQ(GaugeScoreFactor(120000), 0.01);
}

TEST_F(StageTimerTest, ResettingTheScores)
{
    for (int i = 0; i < 10; ++i) gScore[i] = gAvoidCount[i] = gDestroyCount[i] = 50 + i;
    gBonusTickCount = 9;
    gShieldBreakCount = 3;
    ResetScores(4, 1);
    // With a second argument of 1, slots 1 to 9 of all three arrays become -1 except the named
    // slot, which becomes 0. Slot 0 and both counters are zeroed.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(gScore[i], i == 4 ? 0 : -1) << "slot " << i;
    EXPECT_EQ(gScore[0], 0);
    EXPECT_EQ(gDestroyCount[7], -1);
    EXPECT_EQ(gBonusTickCount, 0);
    EXPECT_EQ(gShieldBreakCount, 0);

    gScore[0] = gScore[6] = gScore[2] = 77;
    gShieldBreakCount = 2;
    // With 0, only the named slot and the shield break count are reset; slot 0 and the other slots
    // keep their values.
    ResetScores(6, 0);
    EXPECT_EQ(gScore[6], 0);
    EXPECT_EQ(gScore[2], 77);
    EXPECT_EQ(gScore[0], 77);
    EXPECT_EQ(gShieldBreakCount, 0);
    // Neither 10 nor 0 resets a slot by name: slot 0 still holds 77 afterwards.
    ResetScores(10, 0); // no such slot
    ResetScores(0, 0);
    EXPECT_EQ(gScore[0], 77);
}

TEST_F(StageTimerTest, StoringAStageResult)
{
    gScore[0] = 1234;
    gAvoidCount[0] = 5;
    gDestroyCount[0] = 6;
    // Copies slot 0's score and counts into the named slot.
    StoreStageResult(3, 0);
    EXPECT_EQ(gScore[3], 1234);
    EXPECT_EQ(gDestroyCount[3], 6);
    StoreStageResult(12, 0); // outside the arrays: nothing
    StoreStageResult(-1, 0);
}

TEST_F(StageTimerTest, SurvivalResultsGuardTheirMaximums)
{
    gSurvivalMode = 1;
    gPlayerCharacter = 2;
    gScore[0] = 900;
    gLife = 400;
    gLifeMax = 800;
    gUnits[0].hitPoints = 250;
    gUnits[0].maxHitPoints = 1000;
    // In survival, stage slot 8 also ranks character 2. The score is stored as it is, player life
    // 400 of 800 is stored as 500000, and target life 250 of 1000 is stored as 2500.
    StoreStageResult(8, 0);
    EXPECT_EQ(gSurvivalScore[2], 900);
    EXPECT_EQ(gSurvivalPlayerLife[2], 500000);
    EXPECT_EQ(gSurvivalTargetLife[2], 2500);

    // A zero maximum stores 0 for that share rather than a quotient.
    gLifeMax = 0;
    gUnits[0].maxHitPoints = 0;
    StoreStageResult(8, 0);
    EXPECT_EQ(gSurvivalPlayerLife[2], 0);
    EXPECT_EQ(gSurvivalTargetLife[2], 0);

    gSceneId = SceneReplay; // a replay stores but never ranks
    gScore[0] = 5;
    StoreStageResult(8, 0);
    EXPECT_EQ(gScore[8], 5);
    EXPECT_EQ(gSurvivalScore[2], 900);
    gSurvivalMode = 0;
}

} // namespace
