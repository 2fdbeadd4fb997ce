// Shell services of the in-game side that are not built yet (replays, the stage-clear tally, the front end,
// pause and the stage sequence), with minimal safe bodies (a neutral result, no crash) so that every caller
// builds against the real declarations. The work that builds a service moves its body out of here.
#include "shell/shell.h"
#include "services/stand_in_calls.h"

#include "stage/stage.h"

// Stands in until replays are built: the predicate every playback rule asks (the demo, a replay, or an
// event scene entered from a replay).
bool IsPlaybackRunning()
{
    return gPlaybackMode != 0 || gSceneId == SceneReplay ||
           (gSceneId == SceneEvent && uint8_t(gEventSavedScene) == SceneReplay);
}

// Replays and the demo: stand in until their owners are built.
ReplayFrame gReplayFrames[kReplayFrameCount];
int32_t gStageFrameCounts[10];
uint8_t gReplayLastStoredStage;
int32_t gStageLifeSnapshot[10];
int32_t gStageBonusTickSnapshot[10];
uint8_t gStageDropLevelSnapshot[10];
int32_t gStageGaugeSnapshot[10];
uint8_t gPlaybackMode;
uint8_t gReplayEndRequest;
int32_t gBonusTickCount;
void ClearReplayBuffer() { NoteStandInCall("ClearReplayBuffer"); }
void ResetReplayRecording() { NoteStandInCall("ResetReplayRecording"); }
// Stands in until the replays are built: the stage's frame count and its result.
void StoreStageFrameCount(int frames, int resultArgument, int stageOffset)
{
    gReplayLastStoredStage = gStageNumber;
    if (gStageNumber < 10) gStageFrameCounts[gStageNumber] = frames;
    StoreStageResult(gStageNumber + stageOffset, resultArgument);
}
void AppendStageToReplayTemp(int nextStage) {}
void WriteReplayFile(int slot) {}
void ScanReplaySlots() {}
int LoadReplay(int entry, int startStage, int storyFlag) { return 0; }
void RestoreStageSnapshot(int stage) { NoteStandInCall("RestoreStageSnapshot"); }
void StartDemoPlayback() {}

