// Services of modules that are not built yet, with minimal safe bodies so the program runs end to end.
#include "shell/shell.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"

#include <cstdio>

int8_t gDemoNextEntry = -1; // stands in until replays and the demo are built
int32_t gRecordsPage;       // stands in until the records screen is built

void RunReplayFrame() {}     // stands in until replay playback is built

// ---- front-end screens not built yet ----

int32_t gReplayChosenEntry; // stands in until the replay list is built

void EnterRecordsScreen() { gRecordsPage = 1; } // stands in until the records screen is built

// Stand in until their screens are built: a right click goes back to the title.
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
