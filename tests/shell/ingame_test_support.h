// Shared by the tests of the in-game core: a headless kit in a fresh working folder that sees the stand-in
// data set (when the build made it), and the step trace as a list.
#pragma once

#include "kit/kit_test.h"
#include "shell/shell.h"
#include "shell/state_digest.h"
#include "stage/stage.h"
#include "services/step_trace.h"
#include "tests/support/harness.h"
#include "tools/runner/headless_runner.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ingametest {

// The game state as the process began, taken before the first test runs; every in-game test starts from it,
// as a fresh process of the game would.
class PristineState : public ::testing::Environment {
public:
    void SetUp() override { CaptureStateSnapshot(snapshot); }
    static inline StateSnapshot snapshot;
};
inline ::testing::Environment* const gPristineStateEnvironment =
    ::testing::AddGlobalTestEnvironment(new PristineState);

class GameTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ASSERT_TRUE(RestoreStateSnapshot(PristineState::snapshot));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = vqtest::OutputPath("ingame/" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
#ifdef VQ_GAME_DATA_DIR
        for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"}) {
            std::error_code ec;
            std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive, ec);
        }
#endif
        vqrunner::UseDataFolder();
        for (int key = 0; key < 256; ++key) KitTestSetKey(key, 0);
        KitTestSetMouse(400, 300, 0);
        // The press counters are the input poll's, outside the game state: a test that steps a screen without
        // a poll must not read the buttons an earlier test of the process left held.
        std::memset(gActionCounters, 0, sizeof gActionCounters);
        StopStepTrace();
    }

    void TearDown() override
    {
        StopStepTrace();
        std::filesystem::current_path(previous_);
        HeadlessTest::TearDown();
    }

    // A normal-difficulty stage of the first character, begun as a run's first stage.
    static void StartStage(int stage = 1, int difficulty = DifficultyNormal)
    {
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.difficultyCode = difficulty;
        vqrunner::StartStage(setup);
    }

    std::string dir_;
    std::filesystem::path previous_;
};

// The player's path through the screens around a run: passes of the frame loop with the mouse where the player
// holds it, leaving a run from the pause menu and keeping its replay.
class FrontEndPathTest : public GameTest {
protected:
    static constexpr int kPauseKey = 1;
    static constexpr int kEnter = 28;
    static constexpr int kYesX = 350, kNoX = 450, kYesNoY = 328; // the question panel's buttons

    static void Pass(int x, int y, int buttons = 0)
    {
        KitTestSetMouse(x, y, buttons);
        vqrunner::RunOneFrame();
    }
    // The mouse rests on the point for a pass, then a press and a release.
    static void ClickAt(int x, int y, int buttons = 1)
    {
        Pass(x, y);
        Pass(x, y, buttons);
        Pass(x, y);
    }

    // The game's front end comes up on its title.
    static void OpenTheTitle()
    {
        gFadeMode = 0;
        InitFrontEnd();
        for (int i = 0; i < 50; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
    }

    // REPLAY on the title (unless the list is up already), slot 1 in the list, then the stage's row.
    static void PlayFromTheList(int stage)
    {
        if (gSceneId == SceneTitle) ClickAt(90, 384);
        ASSERT_EQ(gSceneId, SceneReplayList);
        for (int i = 0; i < 30; ++i) Pass(200, 106);
        ClickAt(200, 106);
        for (int i = 0; i < 10; ++i) Pass(400, 300);
        // The press starts the stage; its first frame is the next pass. A survival entry has one row, where
        // stage 3's would be.
        const int rowY = stage == 8 ? 238 : int((stage + 0.5 - 5) * 33 + 250);
        Pass(400, rowY - 4);
        Pass(400, rowY - 4, 1);
        KitTestSetMouse(400, rowY - 4, 0);
        ASSERT_EQ(gSceneId, SceneReplay);
        ASSERT_EQ(gStageNumber, stage);
    }

    // The pause key, then yes to the question: the run ends and the game asks whether to keep its replay.
    static void LeaveFromThePauseMenu()
    {
        KitTestSetKey(kPauseKey, 1);
        Pass(kYesX, kYesNoY);
        KitTestSetKey(kPauseKey, 0);
        ASSERT_EQ(gPaused, 1) << "the pause opens once combat has started";
        for (int i = 0; i < 30; ++i) Pass(kYesX, kYesNoY); // the question fades in
        ClickAt(kYesX, kYesNoY);
        ASSERT_EQ(gSceneId, SceneAskSaveReplay);
    }

    // A right click on the question: the replay is not kept, and the title comes back.
    static void DiscardTheReplay()
    {
        for (int i = 0; i < 5; ++i) Pass(kNoX, kYesNoY);
        ClickAt(kNoX, kYesNoY, 2);
        for (int i = 0; i < 60; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
    }

    // Yes to keeping the replay, then slot 1 (the first row of the list) with a title.
    static void KeepInSlotOne()
    {
        for (int i = 0; i < 5; ++i) Pass(kYesX, kYesNoY);
        ClickAt(kYesX, kYesNoY);
        for (int i = 0; i < 20; ++i) Pass(200, 106);
        ClickAt(200, 106);
        ASSERT_GE(gReplayTitleInput, 0);
        KitTestTypeText("KEPT");
        Pass(200, 106);
        KitTestSetKey(kEnter, 1);
        Pass(200, 106);
        KitTestSetKey(kEnter, 0);
        for (int i = 0; i < 60; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
    }
};

// The steps the frame driver and the stage start noted while `run` ran.
template <typename Run>
std::vector<std::string> TracedSteps(Run&& run)
{
    StartStepTrace();
    run();
    StopStepTrace();
    std::vector<std::string> steps;
    for (int i = 0; i < StepTraceCount(); ++i) steps.push_back(StepTraceAt(i));
    return steps;
}

// The calls of `log` that name one of `expected`, in the order they were made.
inline std::vector<std::string> OnlyNamed(const std::vector<std::string>& log, const std::vector<std::string>& expected)
{
    std::vector<std::string> kept;
    for (const std::string& call : log)
        if (std::find(expected.begin(), expected.end(), call) != expected.end()) kept.push_back(call);
    return kept;
}

// The expected names that a built service no longer notes are left out of the comparison.
inline std::vector<std::string> NotedOf(const std::vector<std::string>& expected, const std::vector<std::string>& log)
{
    std::vector<std::string> kept;
    for (const std::string& name : expected)
        if (std::find(log.begin(), log.end(), name) != log.end()) kept.push_back(name);
    return kept;
}

} // namespace ingametest
