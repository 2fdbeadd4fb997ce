// Services of modules that are not built yet, with minimal safe bodies so the program runs end to end.
#include "shell/shell.h"

double gCameraZoom = 1.0;   // stands in until the player's movement and camera zoom are built
int8_t gDemoNextEntry = -1; // stands in until replays and the demo are built
int32_t gRecordsPage;       // stands in until the records screen is built

namespace {
ImageHandle gStandInTitleImage; // stands in for the front end's title picture
} // namespace

void RunStageClearTally() {} // stands in until the stage-clear tally is built
void RunEndingScene() {}     // stands in until the ending scene is built
void RunEventScene() {}      // stands in until the stage event scene is built
void RunReplayFrame() {}     // stands in until replay playback is built
void ShutdownShieldRenderer() {} // stands in until the 3D shield renderer is built

// Stands in until the front end is built: loads what the title needs and shows the title picture.
void InitFrontEnd()
{
    gCameraZoom = 1.0;
    gSceneId = SceneTitle;
    LoadSettings();
    gStandInTitleImage = KitLoadImage("RES\\gra\\logo\\TITLE.bmp");
    LoadDigitImages();
    LoadMouseCursor();
    LoadSoundEffects();
    ApplySoundEffectVolume(gSeVolume);
}

// Stands in until the front end is built: the title picture, the cursor, and Esc to quit.
void RunFrontEndFrame()
{
    PollInput();
    KitDrawImage(0, 0, gStandInTitleImage, 0);
    if (gPressPause == 1) KitPostQuit();
    DrawMouseCursor(gMouseX, gMouseY, 100);
}
