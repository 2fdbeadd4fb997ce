// Shared by the shell's tests: every test runs on a headless kit in a fresh working folder of its own (the
// game's files live in the working folder), with the shell's globals back at their start values.
#pragma once

#include "archive/archive.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "tests/support/harness.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shelltest {

using vqtest::ReadBytes;

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A byte fixture from tests/data/shell.
inline std::vector<uint8_t> Fixture(const std::string& name)
{
    auto bytes = ReadBytes(vqtest::DataPath("shell/" + name));
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

inline int32_t Le32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    return offset + 4 <= bytes.size() ? ReadLe32(bytes.data() + offset) : INT32_MIN;
}

inline void ResetShellGlobals()
{
    gSceneId = 0;
    gPaused = 0;
    gLauncherChoice = 0;
    gFramePeriodMs = 17;
    gSleepTargetMs = 16;
    gSlowdownRequest = 0;
    gFlipOneInSix = 0;
    gFrameCounter = 0;
    gStageFrame = 0;
    std::memset(gFpsFrameTimes, 0, sizeof gFpsFrameTimes);
    gFpsPreviousSampleMs = 0;
    gFpsAverageMs = 0;
    gFrameSkipLevel = 1;
    gFrameSkipPattern[0] = -1, gFrameSkipPattern[1] = 0, gFrameSkipPattern[2] = 0;
    gFrameSkipLastIndex = 2;
    gFrameSkipPhase = 0;
    std::memset(gKeyStates, 0, sizeof gKeyStates);
    std::memset(gActionCounters, 0, sizeof gActionCounters);
    std::memcpy(gActionKeys, kDefaultActionKeys, sizeof gActionKeys);
    gCameraZoom = 1.0;
    gCameraCenterX = 0.0;
    gCameraCenterY = 0.0;
    gBgmCurrent = gBgmNext = gBgmThird = 0;
    gBgmVolumePercent = gBgmNextVolumePercent = gBgmThirdVolumePercent = 0;
    gBgmFadeCounter = 100;
    gBgmVolume = 74;
    gSeVolume = 74;
    gPlayerCharacter = 1;
    gStoryProgress = 0;
    gPlayTimeSeconds = 0;
    gProgramStartSeconds = 0;
    ResetGameFileReports();
    ResetArchiveProblems();
    KitResetAssetProblems();
    // The records and settings that the file tests read back: an earlier test must never leave them filled.
    std::memset(gHighScores, 0, sizeof gHighScores);
    std::memset(gStoryAttempts, 0, sizeof gStoryAttempts);
    std::memset(gStoryClears, 0, sizeof gStoryClears);
    std::memset(gStoryClearedWithMelee, 0, sizeof gStoryClearedWithMelee);
    std::memset(gSurvivalTargetLife, 0, sizeof gSurvivalTargetLife);
    std::memset(gSurvivalPlayerLife, 0, sizeof gSurvivalPlayerLife);
    std::memset(gSurvivalScore, 0, sizeof gSurvivalScore);
    std::memset(gSurvivalAttempts, 0, sizeof gSurvivalAttempts);
    gRecordsPage = 0;
    // The replay screens as the program starts them: an empty list, nothing chosen or hovered, no stage list,
    // fade, question, figure or title field.
    for (int e = 0; e < kReplayListCount; ++e) ClearReplayListEntry(e);
    gReplayChosenEntry = 0;
    gReplayHoverEntry = -1;
    gReplayStageListFrames = 0;
    gReplayExitFrames = 0;
    gReplayAskFrames = 0;
    gReplayFigureLevel = 0;
    gReplayTitleInput = -1;
    gReplaySaveFailed = 0;
    std::memset(gWeaponCode, 0, sizeof gWeaponCode);
    gMeleePacked = 0;
    std::memset(gMainShotChoice, 0, sizeof gMainShotChoice);
    std::memset(gShieldShotChoice, 0, sizeof gShieldShotChoice);
    std::memset(gThirdSlotChoice, 0, sizeof gThirdSlotChoice);
    std::memset(gMeleeChoice, 0, sizeof gMeleeChoice);
    gCursorLineDensity = 100;
    gMouseConfine = 0;
    gDemoIdleSeconds = 60;
    gDemoNextEntry = -1;
    gBlueMissileSmoke = 1;
    gShowBossShield = 0;
    gDifficultyCode = DifficultyNormal;
    for (int i = 0; i < 256; ++i) KitTestSetKey(i, 0);
    KitTestSetMouse(400, 300, 0);
}

// A headless kit and a fresh working folder named after the test.
class ShellTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = vqtest::OutputPath("shell/" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        ResetShellGlobals();
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        HeadlessTest::TearDown();
    }

    static void PlaceFixture(const std::string& fixture, const std::string& as)
    {
        WriteBytes(as, Fixture(fixture));
    }

    std::string dir_;
    std::filesystem::path previous_;
};

} // namespace shelltest
