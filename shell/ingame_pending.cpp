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

// Stands in until the loadout screen is built.
uint8_t GetSelectedMeleeChoice() { return gPlayerCharacter < 3 ? gMeleeChoice[gPlayerCharacter] : 0; }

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
void RecordReplayFrame() { NoteStandInCall("RecordReplayFrame"); }
void PlaybackReplayFrame() {}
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

// Stage clear tally: stand in until their owners are built.
uint8_t gStageEndScene;
void ComputeStageScore() {}

// Front end: scenes, fades, widgets and fonts: stand in until their owners are built.
uint8_t gStoryMode;
int32_t gSurvivalMode;
void SetDifficultyCaption() { NoteStandInCall("SetDifficultyCaption"); }
void DrawModeLabel() { NoteStandInCall("DrawModeLabel"); }

// Pause and the stage sequence: stand in until their owners are built.
uint8_t gStageGoalType;
uint8_t gStageTargetsLeft;
int32_t gStageClearFrame = -1;
int16_t gEndSequenceCounter;
uint8_t gStageEndKind;
uint8_t gEnemyFireEnabled;
int32_t gPauseFrames;
uint8_t gTutorialPageOpen;
uint8_t gRumbleStopCountdown = 100;
ImageHandle gCentreMessageImages[6] = {-1, -1, -1, -1, -1, -1};
ImageHandle gBriefingImages[6] = {-1, -1, -1, -1, -1, -1};
ImageHandle gMouseIconImage = -1;
void CheckStageGoal(int causeFlag, int unit) {}
void ResetAndCheckStageGoal() { NoteStandInCall("ResetAndCheckStageGoal"); }
void StartStageEndOnTimeout() { NoteStandInCall("StartStageEndOnTimeout"); }
int StartStageEndFromEvent() { return 0; }
void RunStageSequence() { NoteStandInCall("RunStageSequence"); }
void CheckPauseKey() { NoteStandInCall("CheckPauseKey"); }
void RunPauseScreen() { NoteStandInCall("RunPauseScreen"); }
void OpenTutorialPause() {}
void LeavePauseToTitle() {}
void LoadBriefingImages() {}
void DrawTutorialPage() {}
