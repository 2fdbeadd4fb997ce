// The replay list, the question after a run with its save screen, and the records screen, run as the front
// end runs them. Each test also writes its last frame as PNG into the test output for a person to look at.
#include "tests/shell/menu_screen_test_support.h"

#include "kit/kit_test.h"
#include "shell/shell_local.h"

#include <fstream>

#ifdef VQ_GAME_DATA_DIR

namespace {

using menutest::MenuScreenTest;

constexpr int kEnter = 28;

void SaveFrame(const std::string& name)
{
    KitTestSaveCanvasPng(vqtest::OutputPath("shell/" + name + ".png").c_str());
}

class ReplayScreensTest : public MenuScreenTest {
protected:
    // A story replay of stages 1..3 in slot 3, made through the recording's own stream.
    static void SaveStoryReplay()
    {
        ResetReplayRecording();
        gStoryMode = 1;
        gDifficultyCode = DifficultyNormal;
        gPlayerCharacter = 1;
        for (int stage = 1; stage <= 3; ++stage) {
            for (int i = 0; i < 20; ++i) gReplayFrames[i] = ReplayFrame{int16_t(300 + i), 300, 0};
            gStageFrameCounts[stage] = 20;
            gScore[stage] = 1000 * stage;
            if (stage < 3) AppendStageToReplayTemp(stage + 1);
        }
        gScore[0] = 6000;
        gReplayLastStoredStage = 3;
        std::strcpy(gReplayTitle, "THREE");
        ASSERT_EQ(WriteReplayFile(3), 0);
        gStoryMode = 0;
    }

    static void OpenReplayList()
    {
        gSceneId = SceneReplayList;
        ScanReplaySlots();
        gMenuEntryFrames = 0;
        Passes(30);
    }
};

TEST_F(ReplayScreensTest, TheListOpensAStageListAndItsRowStartsThatStage)
{
    SaveStoryReplay();
    OpenReplayList();
    ASSERT_TRUE(gReplayList[2].present);
    EXPECT_STREQ(gReplayList[2].title, "THREE");

    // Slot 3 is the third row of the left column.
    ClickAt(200, 96 + 24 * 2 + 10);
    EXPECT_GT(gReplayStageListFrames, 0);
    EXPECT_EQ(gReplayChosenEntry, 2);
    Passes(10);
    SaveFrame("replay_stage_list");

    // Right click closes the stage list, and the list is interactive again.
    ClickAt(400, 300, 2);
    EXPECT_EQ(gReplayStageListFrames, 0);
    ClickAt(200, 96 + 24 * 2 + 10);
    Passes(10);

    // Stage 3's row stands at y (3 + 0.5 - 5) * 33 + 250 = 200.5; its top is 16 above, stage 4's (no data)
    // at 217.5. A click between starts stage 3 of the replay.
    ClickAt(400, 205);
    EXPECT_EQ(gSceneId, SceneReplay);
    EXPECT_EQ(gStageNumber, 3);
    EXPECT_EQ(gStoryMode, 1);
    EXPECT_EQ(gScore[0], 2000) << "stage 3 starts from what stage 2 stored";
    for (int i = 0; i < 30; ++i) Pass();
    SaveFrame("replay_playing");
}

TEST_F(ReplayScreensTest, ARightClickOnTheListFadesBackToTheTitle)
{
    OpenReplayList();
    SaveFrame("replay_list");
    ClickAt(400, 300, 2);
    EXPECT_EQ(gReplayExitFrames, 1);
    Passes(19);
    EXPECT_EQ(gSceneId, SceneReplayList) << "the fade takes 20 frames";
    Pass();
    EXPECT_EQ(gSceneId, SceneTitle);
}

TEST_F(ReplayScreensTest, TheQuestionAfterARunLeadsToTheSaveScreenAndTheTitledSlot)
{
    ResetReplayRecording();
    for (int i = 0; i < 10; ++i) gReplayFrames[i] = ReplayFrame{int16_t(200 + i), 100, 5};
    gStageNumber = 1;
    gReplayLastStoredStage = 1;
    gSceneId = SceneAskSaveReplay;
    gReplayAskFrames = 0;
    Passes(5);
    SaveFrame("replay_ask");
    ClickAt(325, 330); // yes
    Passes(20);
    EXPECT_EQ(gReplayAskFrames, kReplaySaveScreenStep);
    ClickAt(500, 96 + 24 * 4 + 10); // slot 15
    ASSERT_GE(gReplayTitleInput, 0);
    KitTestTypeText("MY RUN");
    Pass();
    SaveFrame("replay_save_title");
    KitTestSetKey(kEnter, 1);
    Pass(); // the pass ends with the message pump, which confirms the field
    KitTestSetKey(kEnter, 0);
    Pass();
    EXPECT_EQ(gReplayTitleInput, -1);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeMode, 1);
    ScanReplaySlots();
    ASSERT_TRUE(gReplayList[14].present);
    EXPECT_STREQ(gReplayList[14].title, "MY RUN");
    EXPECT_FALSE(std::filesystem::exists("Replay/Rtemp")) << "the run's stream is done with";
}

TEST_F(ReplayScreensTest, ASaveThatCannotBeWrittenStaysOnTheSaveScreen)
{
    ResetReplayRecording();
    for (int i = 0; i < 10; ++i) gReplayFrames[i] = ReplayFrame{int16_t(200 + i), 100, 5};
    std::filesystem::create_directories("Replay/Rre02.rpl/taken"); // a folder where the slot file goes
    gSceneId = SceneAskSaveReplay;
    gReplayAskFrames = kReplaySaveScreenStep;
    ClickAt(200, 96 + 24 + 10); // slot 2
    ASSERT_GE(gReplayTitleInput, 0);
    KitTestTypeText("X");
    KitTestSetKey(kEnter, 1);
    Pass(); // the pass ends with the message pump, which confirms the field
    KitTestSetKey(kEnter, 0);
    Pass();
    EXPECT_EQ(gReplaySaveFailed, 1);
    EXPECT_EQ(gReplayAskFrames, kReplaySaveScreenStep) << "still on the save screen";
    EXPECT_NE(gFadeMode, 1);
    EXPECT_TRUE(std::filesystem::exists("Replay/Rtemp")) << "the run's stream is kept for another try";
}

TEST_F(ReplayScreensTest, TheTitlePlaysTheShippedDemoAfterItsIdleTime)
{
    gDemoIdleSeconds = 1;
    gDemoNextEntry = -1;
    gSceneId = SceneTitle;
    gTitleIdleFrames = 0;
    MoveTo(700, 150);
    for (int i = 0; i < 80 && gSceneId == SceneTitle; ++i) Pass();
    ASSERT_EQ(gSceneId, SceneReplay);
    EXPECT_EQ(gPlaybackMode, 1);
    EXPECT_EQ(gStageNumber, 2) << "the shipped demo is a run of stage 2";
    EXPECT_GT(gStageFrameCounts[2], 1000) << "its frame count comes from the demo's header";
    Passes(60);
    EXPECT_EQ(gSceneId, SceneReplay);
    EXPECT_EQ(gStageFrame, 60);
    SaveFrame("demo_playing");
    ClickAt(400, 300);
    for (int i = 0; i < 40 && gSceneId == SceneReplay; ++i) Pass();
    EXPECT_EQ(gSceneId, SceneTitle) << "a click ends the demo";
}

class RecordsScreenTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        LoadScoreFile(); // a missing file: the default tables
        gSceneId = SceneRecords;
        EnterRecordsScreen();
        gMenuEntryFrames = 0;
        Passes(30);
    }
};

TEST_F(RecordsScreenTest, PagesSlideAQuarterOfTheWayAndLandOnTheTwentiethFrame)
{
    SaveFrame("records");
    EXPECT_EQ(gRecordsPage, 1);
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, 0.0);
    KitTestSetKey(205, 1); // right arrow
    Pass();
    KitTestSetKey(205, 0);
    EXPECT_EQ(gRecordsSlideFrames, 20) << "the slide starts after this frame's step";
    Pass();
    EXPECT_EQ(gRecordsSlideFrames, 19);
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, -200.0) << "a quarter of the way to 800 - 800 x 2";
    Pass();
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, -350.0);
    // A click on the left arrow during the slide does nothing.
    ClickAt(30, 300);
    Passes(15);
    EXPECT_EQ(gRecordsSlideFrames, 1);
    EXPECT_EQ(gRecordsPage, 1);
    Pass();
    EXPECT_EQ(gRecordsPage, 2);
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, -800.0);

    // The keys lead only inward from the edges.
    for (int page : {3, 3}) {
        KitTestSetKey(205, 1);
        Passes(21);
        KitTestSetKey(205, 0);
        EXPECT_EQ(gRecordsPage, page);
    }
    ClickAt(30, 300); // the left arrow
    Passes(20);
    EXPECT_EQ(gRecordsPage, 2);
}

TEST_F(RecordsScreenTest, PlayTimeSplitsIntoHoursMinutesAndSeconds)
{
    gProgramStartSeconds = TruncToInt(KitGetMillis() * 0.001);
    gPlayTimeSeconds = 61 * 3600 + 2 * 60 + 3;
    Passes(3);
    EXPECT_EQ(gPlayTimeShown[2], 61);
    EXPECT_EQ(gPlayTimeShown[1], 2);
    EXPECT_EQ(gPlayTimeShown[0], 3);
}

TEST_F(RecordsScreenTest, ARightClickFadesOutToTheTitle)
{
    ClickAt(400, 300, 2);
    EXPECT_GE(gReplayExitFrames, 1);
    Passes(20);
    EXPECT_EQ(gSceneId, SceneTitle);
}

} // namespace

#endif
