// The frame function of the in-game scene and the difficulty index.
#include "shell/shell.h"
#include "services/step_trace.h"

#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"

void RunInGameFrame()
{
    VQ_STEP(PollInput);
    VQ_STEP(CheckPauseKey);
    double viewX = gCameraCenterX - 400.0;
    double viewY = gCameraCenterY - 300.0;

    if (gPaused) {
        // A paused frame draws the whole frame but leaves the game as it was, the generators included.
        KitRandomState random;
        KitGetRandomState(&random);
        const uint32_t crand = KitGetCRandState();
        VQ_STEP(DrawTooltipPanel, gMouseX, gMouseY, 1);
        VQ_STEP(DrawInGameFrame, TruncToInt(viewX), TruncToInt(viewY), gPressFullMap);
        KitSetRandomState(&random);
        KitSetCRandState(crand);
        VQ_STEP(DrawMouseCursor, gMouseX, gMouseY, gCursorAlpha);
        return;
    }

    if (gWarpMouseEachFrame) KitSetMousePos(gMouseX, gMouseY);
    VQ_STEP(RecordReplayFrame);
    VQ_STEP(UpdateStageTimers);
    VQ_STEP(MoveCamera, gSixFrameTick & 1, gFlightStepX, gFlightStepY);
    viewX = gCameraCenterX - 400.0;
    viewY = gCameraCenterY - 300.0;
    VQ_STEP(UpdateInGameFrame, viewX, viewY);

    // An event asked for during the update starts after this frame's draw.
    if (gEventRequest) {
        gEventSavedScene = gSceneId;
        gSceneId = SceneEvent;
        gEventFade = -120;
        VQ_STEP(ResetAllMessageSlots);
    }

    VQ_STEP(DrawInGameFrame, TruncToInt(viewX), TruncToInt(viewY), gPressFullMap);
    VQ_STEP(DrawMouseCursor, gMouseX, gMouseY, gCursorAlpha);
}

int GetDifficultyIndex()
{
    switch (gDifficultyCode) {
    case DifficultyEasy: return 0;
    case DifficultyNormal: return 1;
    case DifficultyHard: return 2;
    case DifficultyVeryHard: return 3;
    default: break;
    }
    // Codes below 3, and those a signed byte reads as negative, have no index.
    if (gDifficultyCode < 3 || gDifficultyCode > 127) return kDifficultyIndexInvalid;
    return 1;
}
