// The life of a stage: the goal test by goal type, the start sequence's combat frame, the clear sequence into
// the tally, the failure end and its fade, the pause and its closing; and the tally's bonus arithmetic, click
// timeline, counter loop and score count-up.
#include "tests/shell/ingame_test_support.h"

#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

namespace {

// Drives the stage's own sequence, pause, goal and tally functions one call at a time by setting
// the globals they read, then checks the globals they change. The fixture begins each test on
// stage 1 in story mode, in the in-game scene, unpaused, with enemy fire on and no clear pending.
// Every unit record starts dead with no hit points or target class, so each test arms only the
// units it needs. SequenceAt stands for one frame: it sets the stage frame first and then runs the
// sequence once, so a loop over b plays consecutive frames.
class StageSequenceTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartStage(1);
        for (UnitRecord& u : gUnits) {
            u.hitPoints = 0;
            u.targetClass = 0;
            u.alive = 0;
        }
        // A negative clear frame means no clear is pending; the goal tests compare against zero to
        // tell met from not met.
        gStageClearFrame = -1;
        gEndSequenceCounter = 0;
        gEnemyFireEnabled = 1;
        gPaused = 0;
        gStoryMode = 1;
        gSceneId = SceneInGame;
    }

    // One frame of the sequence at stage frame b.
    static void SequenceAt(int b)
    {
        gStageFrame = b;
        RunStageSequence(1);
    }
};

TEST_F(StageSequenceTest, EachGoalTypeIsMetByItsOwnRuleAndOnlyOnce)
{
    struct Case {
        int goalType;
        int targetsLeft;
        int record2HitPoints;
        int otherUnitTargetClass; // a live unit with hit points, or -1 for none
        bool met;
    };
    // Row {1, 5, 0, 0, true} shows that type 1 ignores the five targets left and is met because
    // record 2 has no hit points; row {8, 0, 50, -1, false} fails only because record 2 still has
    // 50.
    const Case cases[] = {
        {0, 0, 100, 0, true},  {0, 1, 0, -1, false},  {7, 0, 100, 0, true},  {7, 2, 0, -1, false},
        {1, 5, 0, 0, true},    {1, 0, 1, -1, false},  // type 1 looks only at record 2
        {6, 3, 0, 2, true},    {6, 0, 0, 0, false},   {9, 0, 0, -1, true},   // no unit left at all
        {8, 0, 50, -1, false}, // record 2 itself still holds hit points in class 0
    };
    for (const Case& c : cases) {
        // Hit points are zeroed before every case, so unit 40 armed by an earlier row is dead
        // again unless this row arms it.
        for (UnitRecord& u : gUnits) u.hitPoints = 0;
        gStageClearFrame = -1;
        gEnemyFireEnabled = 1;
        gStageGoalType = uint8_t(c.goalType);
        gStageTargetsLeft = uint8_t(c.targetsLeft);
        gUnits[2].hitPoints = int16_t(c.record2HitPoints);
        gUnits[2].targetClass = 0;
        if (c.otherUnitTargetClass >= 0) {
            gUnits[40].hitPoints = 10;
            gUnits[40].targetClass = uint8_t(c.otherUnitTargetClass);
        }
        // The clear is scheduled five frames after the stage frame at which the goal is met: 700
        // gives 705.
        gStageFrame = 700;
        CheckStageGoal(0, -1);
        EXPECT_EQ(gStageClearFrame >= 0, c.met) << "goal type " << c.goalType;
        if (c.met) {
            EXPECT_EQ(gStageClearFrame, 705);
            EXPECT_EQ(gEnemyFireEnabled, 0);
            EXPECT_EQ(gStageTimerRunning, 0);
            EXPECT_EQ(gRumbleStopCountdown, 99);
            // A later check at frame 900, with the goal still met, must leave 705 in place.
            gStageFrame = 900;
            CheckStageGoal(0, -1);
            EXPECT_EQ(gStageClearFrame, 705) << "a stage is cleared once";
        }
    }
}

TEST_F(StageSequenceTest, CombatStartsAtFrame289AndOnlyThenDoesThePauseKeyWork)
{
    gEnemyFireEnabled = 0;
    gEndSequenceCounter = 7;
    gStageTimerRunning = 0;
    // Frames 0 to 288 keep enemy fire off, and a pause press during them is ignored.
    for (int b = 0; b < 289; ++b) SequenceAt(b);
    EXPECT_EQ(gEnemyFireEnabled, 0);
    gPressPause = 1;
    CheckPauseKey();
    EXPECT_EQ(gPaused, 0) << "no pause before combat";
    SequenceAt(289);
    EXPECT_EQ(gEnemyFireEnabled, 1);
    EXPECT_EQ(gStageTimerRunning, 1);
    EXPECT_EQ(gEndSequenceCounter, 0);

    gPressPause = 1;
    CheckPauseKey();
    EXPECT_EQ(gPaused, 1);
    // A press value of 1 is a fresh press and 2 is a held one; opening the pause turns 1 into 2,
    // so the same press cannot also close it.
    EXPECT_EQ(gPressPause, 2) << "the opening press is turned into held";
    EXPECT_EQ(gMenuDelayFrames, 24);
    EXPECT_EQ(gHudVisible, 0);
    RunPauseScreen();
    EXPECT_EQ(gMenuAnimFrames, 0) << "a held pause key does not close the pause";

    gPressPause = 1;
    RunPauseScreen();
    EXPECT_EQ(gMenuAnimFrames, 1) << "a new press starts the closing";
    int frames = 0;
    while (gPaused && frames < 100) {
        RunPauseScreen();
        ++frames;
    }
    EXPECT_EQ(frames, 40) << "the closing runs until its count passes 40";
    EXPECT_EQ(gHudVisible, 1);
    // After the closing, a key reported as held opens the pause again at once, so only an opening
    // press is filtered out.
    gPressPause = 2;
    CheckPauseKey();
    EXPECT_EQ(gPaused, 1) << "a pause key still held pauses again at once";
}

TEST_F(StageSequenceTest, TheRightButtonClosesTheQuestion)
{
    // The pause is opened with a fresh press so that the right button alone can be shown to start
    // the closing.
    gPressPause = 1;
    CheckPauseKey();
    gPressPause = 0;
    gPressMouseRight = 2; // held is enough
    RunPauseScreen();
    EXPECT_EQ(gMenuAnimFrames, 1);
    gPressMouseRight = 0;
}

TEST_F(StageSequenceTest, TheClearSequenceLeavesForTheTallyThreeHundredFramesOn)
{
    gStageNumber = 3;
    gStageGoalType = 0;
    gStageTargetsLeft = 0;
    gStageFrame = 600;
    CheckStageGoal(0, -1);
    const int c = gStageClearFrame;
    ASSERT_EQ(c, 605);
    gStoryProgress = 0;
    // Frames 600 to 904 stay in game; the switch to the tally comes exactly at 605 + 300 = 905.
    for (int b = 600; b < c + 300; ++b) SequenceAt(b);
    EXPECT_EQ(gSceneId, SceneInGame);
    SequenceAt(c + 300);
    EXPECT_EQ(gSceneId, SceneStageClear);
    EXPECT_EQ(gStageFrame, 0);
    EXPECT_EQ(gStageEndScene, SceneInGame);
    EXPECT_GT(gScreenCaptureImage, 0) << "the tally shows the captured screen";
}

TEST_F(StageSequenceTest, TheFailureEndWaitsForFrame460AndFadesToTheTitleAfter360Frames)
{
    gStageFrame = 300;
    StartStageEndOnTimeout();
    EXPECT_EQ(gEndSequenceCounter, 1);
    EXPECT_EQ(gEnemyFireEnabled, 0);
    for (int b = 300; b < 460; ++b) SequenceAt(b);
    EXPECT_EQ(gEndSequenceCounter, 1) << "nothing runs before frame 460";
    gFadeLevel = 0;
    // The failure end does nothing from frame 300 to 459. From frame 460 the counter climbs to 359
    // with no fade, and the scene then changes after 25 further fade steps.
    int b = 460;
    while (gEndSequenceCounter < 359) SequenceAt(b++);
    EXPECT_EQ(gFadeLevel, 0);
    int calls = 0;
    while (gSceneId == SceneInGame && calls < 100) {
        SequenceAt(b++);
        ++calls;
    }
    EXPECT_EQ(calls, 25) << "the front end is reached on the 25th fade step";

    // With a clear pending at frame 700, a timeout must not start the failure end.
    gSceneId = SceneInGame;
    gStageClearFrame = 700;
    gEndSequenceCounter = 0;
    StartStageEndOnTimeout();
    EXPECT_EQ(gEndSequenceCounter, 0) << "no failure once the clear is pending";
}

TEST_F(StageSequenceTest, TallyBonusesAreEachCutToWholePoints)
{
    struct Case {
        int difficulty;
        int avoided, destroyed, life, lifeMax, seconds;
        int32_t added;
    };
    // The multiplier is 0.1 on Easy, 1 on Normal and 2 on Hard. On Normal: 3 avoided × 10 = 30, 2
    // destroyed × 30 = 60, life at 50 % × 10 = 500, and 100 seconds × 10 = 1000. On Hard the life
    // bonus is 33.3… × 10 × 2 = 666.6…, cut to 666.
    const Case cases[] = {
        {DifficultyEasy, 7, 0, 0, 800, 0, 7},  // trunc(7 x 10 x 0.1)
        {DifficultyNormal, 3, 2, 400, 800, 100, 30 + 60 + 500 + 1000},
        {DifficultyHard, 1, 1, 1, 3, 0, 20 + 60 + TruncToInt(100.0 / 3 * 10 * 2)},
        {DifficultyNormal, 0, 0, 50, 0, 0, 0}, // no life gauge: no life bonus, no division by zero
    };
    for (const Case& c : cases) {
        gDifficultyCode = uint8_t(c.difficulty);
        gStageNumber = 1;
        gScore[0] = 1000;
        gAvoidCount[0] = c.avoided;
        gDestroyCount[0] = c.destroyed;
        gLife = c.life;
        gLifeMax = c.lifeMax;
        gStageTimeLeft = int16_t(c.seconds);
        ComputeStageScore();
        EXPECT_EQ(gScore[0], 1000 + c.added) << "difficulty " << c.difficulty;
    }
}

// Stage 2 without a rescue asked for by its wave script gives back, after the life bonus, the life it began
// with, which only a story run keeps: with the stream of the stage before it. Stage 3 does not.
TEST_F(StageSequenceTest, StageTwoGivesBackOnlyTheLifeItKept)
{
    struct Case {
        const char* what;
        int stage, story, rescues, kept;
        int32_t lifeAfter;
    };
    const Case cases[] = {
        {"story", 2, 1, 0, 640, 640},
        {"story, a rescue asked for", 2, 1, 1, 640, 200},
        {"free play: nothing kept", 2, 0, 0, 0, 200},
        {"story whose stream could not be written", 2, 1, 0, 0, 200},
        {"stage 3", 3, 1, 0, 640, 200},
    };
    // Every input is set again for each case because ComputeStageScore writes both the score and
    // the life.
    for (const Case& c : cases) {
        gDifficultyCode = DifficultyNormal;
        gStageNumber = uint8_t(c.stage);
        gStoryMode = uint8_t(c.story);
        gStageCounters[4] = uint8_t(c.rescues);
        gStageLifeSnapshot[2] = c.kept;
        gScore[0] = 1000;
        gAvoidCount[0] = gDestroyCount[0] = 0;
        gStageTimeLeft = 0;
        gLifeMax = 800;
        gLife = 200;
        gLifeBarWidth = 35;
        ComputeStageScore();
        // A life of 200 out of 800 is 25 %, worth 25 × 10 = 250 on Normal.
        EXPECT_EQ(gScore[0], 1000 + 250) << c.what << ": 25 % of the life credited";
        EXPECT_EQ(gLife, c.lifeAfter) << c.what;
        // The bar width is life × 140 / 800: a life of 640 gives 112 and a life of 200 gives 35.
        EXPECT_EQ(gLifeBarWidth, c.lifeAfter * 140 / 800) << c.what;
    }
}

TEST_F(StageSequenceTest, TallyClicksSkipAheadAndTheCounterLoopsFrom497To400)
{
    gStageNumber = 2;
    gStageEndScene = SceneInGame;
    gSceneId = SceneStageClear;
    // both panels closed: the click is not spent on the dialogue
    gStageFrame = 99;
    // A press at frame 99 jumps the tally to frame 160.
    KitTestSetMouse(400, 300, 1);
    RunStageClearTally();
    EXPECT_EQ(gStageFrame, 160) << "a click before 160 shows the heading at once";
    // The button is released between presses so that the next press counts as a new click; a
    // second click at 160 jumps to 400.
    KitTestSetMouse(400, 300, 0);
    RunStageClearTally();
    KitTestSetMouse(400, 300, 1);
    RunStageClearTally();
    EXPECT_EQ(gStageFrame, 400);
    KitTestSetMouse(400, 300, 0);
    RunStageClearTally();
    // One call advances 496 to 497, and that frame loops back to 400.
    gStageFrame = 496;
    RunStageClearTally();
    EXPECT_EQ(gStageFrame, 400) << "497 becomes 400";
}

TEST_F(StageSequenceTest, TheTallyScoreCountsUpInStepsByItsDistanceToTheTarget)
{
    // No bonuses: the target is ten times the score, 200000, reached from 0 in steps of 11110 while more than
    // 100000 below, then 1110, 110 and 10.
    gStageNumber = 1;
    // With no bonuses the target is 20000 × 10 = 200000.
    gScore[0] = 20000;
    gAvoidCount[0] = gDestroyCount[0] = 0;
    gLife = 0;
    gLifeMax = 800;
    gStageTimeLeft = 0;
    ComputeStageScore();
    gStageEndScene = SceneInGame;
    gSceneId = SceneStageClear;
    gStageFrame = 0;
    // Frame 10 shows 10 × 11110 = 111100, which is 88900 short of the target, so the step drops to
    // 1110. Frame 82 shows 112210 + 71 × 1110 = 191020, 8980 short, so the step becomes 110. Frame
    // 155 shows 191130 + 72 × 110 = 199050, and from there 95 steps of 10 reach 200000 at frame
    // 250. The score then holds at that value.
    const struct {
        int frame;
        int32_t shown;
    } expected[] = {{1, 11110},   {10, 111100}, {11, 112210},  {82, 191020},
                    {83, 191130}, {155, 199050}, {156, 199060}, {250, 200000}, {260, 200000}};
    int frame = 0;
    for (const auto& e : expected) {
        while (frame < e.frame) {
            RunStageClearTally();
            ++frame;
        }
        EXPECT_EQ(gTallyShownScore, e.shown) << "after frame " << e.frame;
    }
}

} // namespace
