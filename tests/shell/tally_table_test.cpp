// The stage-clear tally as drawn, entered from a cleared stage the way the game enters it: the heading's slide
// and fade, the four rows' frames, sounds, texts and places, the score line and the leaving prompt's pulse.
#include "tests/shell/ingame_test_support.h"

#include "player/player.h"
#include "stage/stage.h"
#include "tests/support/draw_records.h"
#include "units/units.h"
#include "story/story.h"

#include <cstring>
#include <string>

namespace {

using vqtest::FindText;
using vqtest::Rgb;

const uint32_t kHeading = Rgb(255, 182, 122);
const uint32_t kLabel = Rgb(255, 122, 122);

// The rows' labels as the game writes them (Shift-JIS).
const std::string kAvoidedLabel =
    "\x89\xf1\x94\xf0\x82\xb5\x82\xbd\x83\x7e\x83\x54\x83\x43\x83\x8b\x81\x45\x81\x45\x81\x45";
const std::string kDestroyedLabel =
    "\x8c\x82\x92\xc4\x82\xb5\x82\xbd\x83\x7e\x83\x54\x83\x43\x83\x8b\x81\x45\x81\x45\x81\x45";
const std::string kLifeLabel = "\x8e\x63\x82\xe8LIFE\x81\x45\x81\x45\x81\x45";
const std::string kTimeLabel = "\x83\x5e\x83\x43\x83\x80\x83\x7b\x81\x5b\x83\x69\x83\x58\x81\x45\x81\x45\x81\x45";
const std::string kClickToLeave =
    "\x83\x4e\x83\x8a\x83\x62\x83\x4e\x82\xb7\x82\xe9\x82\xc6\x20\x82\xca\x82\xaf\x82\xdc\x82\xb7";

class TallyTableTest : public ingametest::GameTest {
protected:
    // Stage 3 of a practice run on hard (factor 2) is cleared with 7 missiles avoided, 3 shot down, 600 of 800
    // life and 42 seconds left, and the clear sequence runs into the tally.
    void SetUp() override
    {
        GameTest::SetUp();
        StartStage(3, DifficultyHard);
        for (UnitRecord& u : gUnits) {
            u.hitPoints = 0;
            u.targetClass = 0;
            u.alive = 0;
        }
        gStoryMode = 0;
        gSceneId = SceneInGame;
        gScore[0] = 1234;
        gAvoidCount[0] = 7;
        gDestroyCount[0] = 3;
        gLifeMax = 800;
        gLife = 600;
        gStageTimeLeft = 42;
        gStageGoalType = 0;
        gStageTargetsLeft = 0;
        gStageFrame = 600;
        CheckStageGoal(0, -1);
        ASSERT_GT(gStageClearFrame, 0);
        for (int b = 600; gSceneId == SceneInGame && b < 1200; ++b) {
            gStageFrame = b;
            RunStageSequence(1);
        }
        ASSERT_EQ(gSceneId, SceneStageClear);
        ASSERT_EQ(gStageFrame, 0);
        PollInput(); // the buttons are up as the tally begins
    }

    // One tally frame with the mouse as given; true when the item sound started in it.
    static bool Frame(int buttons = 0)
    {
        KitStopSound(gSeGetItem);
        KitTestSetMouse(400, 300, buttons);
        RunStageClearTally();
        KitTestSetMouse(400, 300, 0);
        return KitIsSoundPlaying(gSeGetItem) == 1;
    }
};

TEST_F(TallyTableTest, RowsAppearOnTheirFramesWithTheirTextsAndPlaces)
{
    vqtest::DrawRecording recording;
    // Frame 130: the heading is on its way in: alpha 255 - 0.155 x 30^2 = 115, x = 200 + 140^2 / 1000 = 219.
    for (int f = 1; f < 130; ++f) Frame();
    recording.Restart();
    Frame();
    ASSERT_EQ(gStageFrame, 130);
    const KitDrawRecord* heading = FindText("STAGE CLEAR", kHeading);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->x, 219 + 118);
    EXPECT_EQ(heading->y, 100);
    EXPECT_EQ(heading->blendParam, 115);
    EXPECT_EQ(FindText(kAvoidedLabel, kLabel), nullptr);

    // The stage's clear dialogue opened at frame 10 holds the clicks; the first row's sound comes at 160.
    while (gStageFrame < 159) Frame();
    recording.Restart();
    EXPECT_TRUE(Frame());
    ASSERT_EQ(gStageFrame, 160);
    heading = FindText("STAGE CLEAR", kHeading);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->x, 318);
    EXPECT_EQ(heading->blendParam, 255);
    EXPECT_EQ(FindText(kAvoidedLabel, kLabel), nullptr) << "the first row starts on the next frame";

    // Hard doubles every bonus: 7 x 10 x 2, 3 x 30 x 2, 75% x 10 x 2, 42 x 10 x 2, each shown times ten.
    struct Row {
        int from, y;
        std::string label, count, points;
    } rows[] = {
        {161, 160, kAvoidedLabel, "    7", "= 1400"},
        {197, 220, kDestroyedLabel, "    3", "= 1800"},
        {233, 280, kLifeLabel, "75.0\x81\x93", "=15000"},
        {269, 340, kTimeLabel, "   42", "= 8400"},
    };
    for (const Row& row : rows) {
        if (gStageFrame < row.from - 1) { // the first row's sound was heard at 160 above
            while (gStageFrame < row.from - 3) Frame();
            EXPECT_FALSE(Frame()) << "no sound two frames before row " << row.y;
            recording.Restart();
            EXPECT_TRUE(Frame()) << "the sound one frame before row " << row.y;
            EXPECT_EQ(FindText(row.label, kLabel), nullptr) << "row " << row.y << " hidden before " << row.from;
        }
        recording.Restart();
        EXPECT_FALSE(Frame());
        ASSERT_EQ(gStageFrame, row.from);
        const KitDrawRecord* label = FindText(row.label, kLabel);
        ASSERT_NE(label, nullptr) << "row " << row.y;
        EXPECT_EQ(label->x, 200);
        EXPECT_EQ(label->y, row.y);
        const KitDrawRecord* count = FindText(row.count, kLabel);
        ASSERT_NE(count, nullptr) << "row " << row.y;
        EXPECT_EQ(count->x, 470);
        EXPECT_EQ(count->y, row.y);
        const KitDrawRecord* points = FindText(row.points, kLabel);
        ASSERT_NE(points, nullptr) << "row " << row.y;
        EXPECT_EQ(points->x, 540);
        EXPECT_EQ(points->y, row.y + 28);
        EXPECT_DOUBLE_EQ(points->scaleX, 1.0);
        EXPECT_DOUBLE_EQ(points->scaleY, 0.6);
    }
    const KitDrawRecord* score = FindText("SCORE", kHeading);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->x, 278);
    EXPECT_EQ(score->y, 400);
}

TEST_F(TallyTableTest, ThePromptPulsesFrom400AndItsClickLeaves)
{
    // A click before the dialogue jumps to 160: the heading whole, the first row's sound, no row yet.
    {
        vqtest::DrawRecording recording;
        EXPECT_TRUE(Frame(1));
        ASSERT_EQ(gStageFrame, 160);
        const KitDrawRecord* heading = FindText("STAGE CLEAR", kHeading);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->x, 318);
        EXPECT_EQ(heading->blendParam, 255);
        EXPECT_EQ(FindText(kAvoidedLabel, kLabel), nullptr);
    }
    Frame();
    Frame(1);
    ASSERT_EQ(gStageFrame, 400);
    vqtest::DrawRecording recording;
    // Full until 428, 2395 - 5f from 429, nothing from 479 until the loop restarts at 400.
    const struct {
        int frame, alpha;
    } pulse[] = {{401, 255}, {428, 255}, {429, 250}, {450, 145}, {478, 5}, {479, 0}, {496, 0}, {400, 255}};
    for (const auto& p : pulse) {
        do {
            recording.Restart();
            Frame();
        } while (gStageFrame != p.frame);
        const KitDrawRecord* white = FindText(kClickToLeave, Rgb(255, 255, 255));
        const KitDrawRecord* shadow = FindText(kClickToLeave, 0);
        ASSERT_NE(white, nullptr) << "frame " << p.frame;
        ASSERT_NE(shadow, nullptr) << "frame " << p.frame;
        EXPECT_EQ(white->blendParam, p.alpha) << "frame " << p.frame;
        EXPECT_EQ(shadow->blendParam, p.alpha) << "frame " << p.frame;
        EXPECT_EQ(white->x, 320);
        EXPECT_EQ(white->y, 540);
        EXPECT_EQ(shadow->x, 322);
        EXPECT_EQ(shadow->y, 542);
    }
    // Outside the story the click leaves for the title.
    Frame(1);
    EXPECT_NE(gSceneId, SceneStageClear);
}

// The clear of a stage as the clear sequence leaves it for the tally, in a played run or in a replay.
class StoryClearTest : public ingametest::GameTest {
protected:
    static void ClearStage(int stage, int scene)
    {
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.character = 1;
        setup.storyMode = 1;
        vqrunner::StartStage(setup);
        gSceneId = uint8_t(scene);
        for (UnitRecord& u : gUnits) {
            u.hitPoints = 0;
            u.targetClass = 0;
            u.alive = 0;
        }
        gStageGoalType = 0;
        gStageTargetsLeft = 0;
        gStageFrame = 600;
        CheckStageGoal(0, -1);
        ASSERT_EQ(gStageClearFrame, 605);
        for (int b = 600; b <= 905; ++b) {
            gStageFrame = b;
            RunStageSequence(1);
        }
        ASSERT_EQ(gSceneId, SceneStageClear);
        EXPECT_EQ(gStageEndScene, scene);
    }
};

TEST_F(StoryClearTest, PlayedClearsRaiseTheProgressAndCountTheStoryAndReplaysNeither)
{
    gStoryProgress = 1;
    ClearStage(3, SceneReplay);
    EXPECT_EQ(gStoryProgress, 1) << "a replay never raises the story progress";
    ClearStage(3, SceneInGame);
    EXPECT_EQ(gStoryProgress, 3);
    ClearStage(2, SceneInGame);
    EXPECT_EQ(gStoryProgress, 3) << "only upward";

    // Stage 7 counts a story clear for Lion on normal each time it is played to the end, never in a replay,
    // and the progress stays below 7.
    const int before = gStoryClears[1][1];
    ClearStage(7, SceneInGame);
    EXPECT_EQ(gStoryClears[1][1], before + 1);
    EXPECT_EQ(gStoryClearedWithMelee[0], 1);
    ClearStage(7, SceneReplay);
    EXPECT_EQ(gStoryClears[1][1], before + 1);
    ClearStage(7, SceneInGame);
    EXPECT_EQ(gStoryClears[1][1], before + 2);
    EXPECT_EQ(gStoryProgress, 3);
}

// Quitting from the pause keeps the stage's frames less the last 60 and its score, unranked; twice in a row.
TEST_F(StoryClearTest, ThePauseYesPathStoresTheStageUnranked)
{
    constexpr int kEscape = 1;
    for (int run = 0; run < 2; ++run) {
        vqrunner::StageSetup setup;
        setup.stage = 2;
        setup.storyMode = 1;
        vqrunner::StartStage(setup);
        ASSERT_EQ(gSceneId, SceneInGame);
        KitTestSetMouse(400, 300, 0);
        while (!gEnemyFireEnabled && gStageFrame < 400) vqrunner::RunOneFrame();
        ASSERT_EQ(gStageFrame, 289) << "combat from frame 289";
        gScore[0] = 77777; // what the run has earned so far
        HighScoreEntry tables[4][10];
        std::memcpy(tables, gHighScores, sizeof tables);
        KitTestSetKey(kEscape, 1);
        vqrunner::RunOneFrame();
        KitTestSetKey(kEscape, 0);
        ASSERT_EQ(gPaused, 1) << "run " << run;
        const int frozen = gStageFrame;
        KitTestSetMouse(350, 328, 0); // the yes button
        vqrunner::RunOneFrame();
        KitTestSetMouse(350, 328, 1);
        vqrunner::RunOneFrame();
        KitTestSetMouse(350, 328, 0);
        EXPECT_EQ(gStageFrame, frozen) << "no frame passes while paused";
        EXPECT_EQ(gStageFrameCounts[2], frozen - 60) << "run " << run;
        EXPECT_EQ(gReplayLastStoredStage, 2);
        EXPECT_EQ(gScore[2], 77777);
        EXPECT_EQ(std::memcmp(tables, gHighScores, sizeof tables), 0) << "a quit stage is not ranked";
        EXPECT_NE(gSceneId, SceneInGame) << "run " << run;
    }
}

} // namespace
