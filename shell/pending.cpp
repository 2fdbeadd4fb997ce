// Services of modules that are not built yet, with minimal safe bodies so the program runs end to end.
#include "shell/shell.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"

int8_t gDemoNextEntry = -1; // stands in until replays and the demo are built
int32_t gRecordsPage;       // stands in until the records screen is built

void RunStageClearTally() {} // stands in until the stage-clear tally is built
void RunEndingScene() {}     // stands in until the ending scene is built
void RunEventScene() {}      // stands in until the stage event scene is built
void RunReplayFrame() {}     // stands in until replay playback is built
void ShutdownShieldRenderer() {} // stands in until the 3D shield renderer is built

// ---- front-end screens not built yet ----

uint8_t gShowButtonTags;    // stands in until the loadout screen is built
int32_t gReplayChosenEntry; // stands in until the replay list is built

// Stands in until the loadout and mode screens are built: once the fade-in is over, a story run starts at
// stage 1 on normal with the loadout of the settings file.
void RunLoadoutScreen()
{
    KitDrawImage(0, 0, gTitleImage, 0);
    if (gFadeLevel != 0) return;
    gStoryMode = 1;
    gSurvivalMode = 0;
    gDifficultyCode = DifficultyNormal;
    SetDifficultyTuningForCode(gDifficultyCode);
    gStageNumber = 1;
    ResetScores(1, 1);
    FreeScreenCapture();
    CaptureScreen();
    gMenuAnimFrames = 0;
    KitPlaySound(gSeOk, SoundPlayTypeBackground, 1);
    gSceneId = SceneStartFade;
}

void ResetLoadoutButtons() {}                 // stands in until the mode screens are built
void LoadLoadoutImages() {}                   // stands in until the loadout screen is built
void RunModeScreens() { RunLoadoutScreen(); } // stands in until the mode screens are built
void ResetModeScreens() {}                    // stands in until the mode screens are built
void EnterConfigScreen() {}                   // stands in until the config screen is built
void DrawConfigScreen() {}                    // stands in until the config screen is built
void AdjustDemoIdleSeconds() {}               // stands in until the config screen is built
void EnterRecordsScreen() { gRecordsPage = 1; } // stands in until the records screen is built

// Stand in until their screens are built: a right click goes back to the title.
void RunConfigScreen()
{
    if (gPressMouseRight == 1) RequestTitleScene();
}
void RunReplayMenu()
{
    if (gPressMouseRight == 1) RequestTitleScene();
}
void RunRecordsScreen()
{
    if (gPressMouseRight == 1) RequestTitleScene();
}

// Stands in until replay saving is built: the replay is not offered, the title fades in.
void AskSaveReplay()
{
    gFadeMode = 1;
    gRequestedScene = SceneTitle;
}
