// Shared by the tests of the config and mode screens: the front end started on the stand-in data as the game
// does it, and one pass of the frame loop at a time with injected mouse and keys.
#pragma once

#include "archive/archive.h"
#include "player/player.h"
#include "shell/shell.h"
#include "tests/shell/shell_test_support.h"

#include <filesystem>
#include <initializer_list>

#ifdef VQ_GAME_DATA_DIR

namespace menutest {

class MenuScreenTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gRequestedScene = SceneTitle;
        gFadeLevel = gFadeMode = gMenuDelayFrames = gMenuAnimFrames = 0;
        gTitleIdleFrames = 0;
        gMenuEntryFrames = 0;
        gLoadoutPage = 1;
        gTooltipOpen = 0;
        gBoostFrames = 0;
        gStoryMode = 0;
        gSurvivalMode = 0;
        gPlaybackMode = 0;
        gDemoIdleSeconds = 60;
        gChestModel = -1;
        for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
            std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive);
        EnableArchiveLookup(1);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
        MoveTo(700, 150);
        InitFrontEnd();
        Passes(50); // the title fades in
    }

    // What these screens change of the records is not left to the next test.
    void TearDown() override
    {
        for (int c = 0; c < 3; ++c) {
            gSurvivalTargetLife[c] = gSurvivalPlayerLife[c] = gSurvivalScore[c] = gSurvivalAttempts[c] = 0;
            for (int d = 0; d < 4; ++d) gStoryAttempts[c][d] = 0;
        }
        gStoryProgress = 0;
        gStoryMode = 0;
        gSurvivalMode = 0;
        ShellTest::TearDown();
    }

    // One pass of the frame loop.
    static void Pass() { RunFramePass(); }
    static void Passes(int n)
    {
        for (int i = 0; i < n; ++i) Pass();
    }
    static void MoveTo(int x, int y, int buttons = 0) { KitTestSetMouse(x, y, buttons); }

    // The mouse rests on the point for one pass (what the screens find at the end of a frame is used in the
    // next), then a press in one pass and the release in the next.
    static void ClickAt(int x, int y, int button = 1)
    {
        MoveTo(x, y);
        Pass();
        MoveTo(x, y, button);
        Pass();
        MoveTo(x, y, 0);
    }

    // A key down for one pass, then up.
    static void TapKey(int code)
    {
        KitTestSetKey(code, 1);
        Pass();
        KitTestSetKey(code, 0);
        Pass();
    }

    // Whether the sound was started by what ran since it was last stopped.
    static void StopSound(SoundHandle sound) { KitStopSound(sound); }
    static bool Playing(SoundHandle sound) { return KitIsSoundPlaying(sound) == 1; }
};

} // namespace menutest

#endif
