// The in-game side of the shell: the frame driver, stage start and difficulty, the stage timer and score
// counters, and the shell services other modules reach during play (replays, the stage-clear tally, the
// front end, pause and the stage sequence).
#pragma once

#include "shell/shell.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// In-game frame driver
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gSixFrameTick;  // 5..0; the six-frame work runs when it is 0
extern uint8_t gBlinkStepA;    // 0..2, stepped on each six-frame tick
extern uint8_t gBlinkStepB;    // 0..2, stepped when A wraps
extern uint8_t gBlinkPhase;    // 0/1, toggled every 54 frames
extern uint8_t gCycle12;       // 11..0, once per frame
extern uint8_t gPlayerFlying;  // 0: the flight steps are zeroed each frame
extern uint8_t gWarpMouseEachFrame;
extern uint8_t gCursorAlpha;   // percent
extern int8_t gShieldBarLength;
extern uint8_t gRadarRefreshCountdown;
extern int32_t gPlayerStateResult; // UpdatePlayerState's result, read by DrawPlayer
extern uint8_t gPlayerVisible;
extern uint8_t gHudVisible;
extern ImageHandle gFrameImages[4]; // the screen frame around the playfield
extern ImageHandle gFrameFullImage; // "RES\gra\bg\wak.png", the whole frame in one picture

// True during the update of a frame whose stage timers ran the six-frame work (the tick was just reloaded).
inline bool SixFrameWorkRanThisFrame() { return gSixFrameTick == 5; }

void RunInGameFrame();
void UpdateStageTimers();
void UpdateInGameFrame(double viewX, double viewY);
void DrawInGameFrame(int viewX, int viewY, int fullMapFlag);

// ---------------------------------------------------------------------------------------------------------
// Stage start and difficulty
// ---------------------------------------------------------------------------------------------------------

enum DifficultyCode : uint8_t {
    DifficultyEasy = 117,
    DifficultyNormal = 33,
    DifficultyHard = 68,
    DifficultyVeryHard = 3,
};
// The index of an unknown low or negative code; every table lookup must skip it.
constexpr int kDifficultyIndexInvalid = -255;

extern uint8_t gDifficultyCode;
extern double gBulletSpeedBonus;   // added to every enemy bullet speed
extern double gLifeRegenRate;
extern uint8_t gFastBulletStyle;   // a fast bullet is a tracer when this is 2 modulo 4
extern int32_t gFireRestFrames;    // fire cycles restart at minus this
extern double gUnitSpeedFactor;    // rival movement
extern int32_t gScrollStripCounter;

// runStartFlag 1: the first stage of a run (shared images, replay recording restarted); 0 a following stage.
void BeginStage(int difficultyCode, int runStartFlag);
// 0 easy, 1 normal (and any other code 3..127), 2 hard, 3 very hard; kDifficultyIndexInvalid below 3 or above 127.
int GetDifficultyIndex();
double GetDifficultyScoreMultiplier();
// The argument is the difficulty code minus 3; other codes leave every value as the caller set it.
void ApplyDifficultyTuning(int tuningCode);
void SetStageGoalTypeByStage();
int IsOutsideStageBounds(double x, double y);
void InitScrollingStageBackground();
void DrawWrappingBackgroundStrip();
void IncrementScriptCounter(int index);
// 0..3 for a table lookup, or -1 when the code has no row (the caller skips the lookup).
int DifficultyTableIndex();
// What every run start does: the base values (8.6, 1.0, 2), then the tuning of the code when it has one.
void SetDifficultyTuningForCode(int difficultyCode);

// ---------------------------------------------------------------------------------------------------------
// Stage timer and score counters
// ---------------------------------------------------------------------------------------------------------

extern int16_t gStageTimeLeft;     // seconds
extern int8_t gStageTimerFrames;   // 59..0
extern uint8_t gStageTimerRunning;
extern uint32_t gStageTimerColour;
extern uint32_t gStageTimerSecondColour;
extern uint8_t gTimeBonusHundreds; // trunc(seconds * 0.01)
// [0] the running values of the run, [1..9] the values stored at each stage's end (-1 no data).
extern int32_t gScore[10];
extern int32_t gAvoidCount[10];
extern int32_t gDestroyCount[10];

void StartStageTimer(int seconds);
void TickStageTimer();
void DrawStageTimer();
void AddAvoidedMissileScore(int base);
void AddDestroyedMissileScore(int scaled, int base);
void ResetScores(int stage, int all);
void StoreStageResult(int stageIndex, int noRanking);
void DrawScore();
void DrawMissileCounters();
void DrawPulsingCounter(int x, int y);
// The gauge factor of missile and kill scores: 1 below 20000, then max(0.01, 1 - (g - 20000) / 80000).
double GaugeScoreFactor(int32_t gaugeValue);

// ---------------------------------------------------------------------------------------------------------
// Replays and the demo
// ---------------------------------------------------------------------------------------------------------

// One frame of input: the mouse and nine press counters as base-3 digits. (-1, -1, -1) is empty.
struct ReplayFrame {
    int16_t mouseX;
    int16_t mouseY;
    int32_t pressDigits;
};
constexpr int kReplayFrameCount = 39000;

extern ReplayFrame gReplayFrames[kReplayFrameCount];
extern int32_t gStageFrameCounts[10];
extern uint8_t gReplayLastStoredStage;
extern int32_t gStageLifeSnapshot[10];
extern int32_t gStageBonusTickSnapshot[10];
extern uint8_t gStageDropLevelSnapshot[10];
extern int32_t gStageGaugeSnapshot[10];
extern uint8_t gPlaybackMode;     // 1 while the demo plays
extern uint8_t gReplayEndRequest; // a click during the demo ends it
extern int32_t gBonusTickCount;

void RecordReplayFrame();
void PlaybackReplayFrame();
void ClearReplayBuffer();
void ResetReplayRecording();
void StoreStageFrameCount(int frames, int resultArgument, int stageOffset);
void AppendStageToReplayTemp(int nextStage);
void WriteReplayFile(int slot);
void ScanReplaySlots();
int LoadReplay(int entry, int startStage, int storyFlag);
void RestoreStageSnapshot(int stage);
void StartDemoPlayback();
// True while recorded input drives the game: the demo, a replay, or an event scene entered from a replay.
bool IsPlaybackRunning();

// ---------------------------------------------------------------------------------------------------------
// Stage clear tally
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gStageEndScene; // the scene the finished stage ran in (0 played, 22 replay)
void ComputeStageScore();

// ---------------------------------------------------------------------------------------------------------
// Front end: scenes, fades, widgets and fonts
// ---------------------------------------------------------------------------------------------------------

extern int32_t gRequestedScene;
extern uint8_t gFadeLevel;  // 0 clear, 50+ black
extern uint8_t gFadeMode;   // 0 -1, 1 +2 to 60, 2 -4, 3 +5
extern uint8_t gMenuDelayFrames;
extern uint8_t gMenuAnimFrames;

void StepScreenFade();
void LoadTitleAssets(int first);
void ReturnToTitle(int fromScene);
void StartStageOrReplay(int playback, int stage);
void RequestTitleScene();
void ReleaseStageAssets();

extern FontHandle gMenuFont12, gMenuFont14, gMenuFont16, gMenuFont20, gMenuFont36;
extern FontHandle gVerticalFont20;
extern FontHandle gCaptionFont36, gCaptionFont16, gCaptionFont14;

void CreateMenuFonts();
void SetTooltipLine(int line, const char* text, uint32_t colour, FontHandle font);
void ClearTooltipLines();
void DrawTooltipPanel(int x, int y, int wide);
void DrawMouseButtonIcon(int x, int y, int button);

// Loadout and mode screens.
uint8_t GetSelectedMeleeChoice();
extern uint8_t gStoryMode;
extern int32_t gSurvivalMode;
void SetDifficultyCaption();
void DrawModeLabel();

// ---------------------------------------------------------------------------------------------------------
// Pause and the stage sequence
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gStageGoalType;
extern uint8_t gStageTargetsLeft;
extern int32_t gStageClearFrame;     // -1 none pending
extern int16_t gEndSequenceCounter;  // frames of the failure end sequence, 0 none
extern uint8_t gStageEndKind;
extern uint8_t gEnemyFireEnabled;    // the combat flag
extern int32_t gPauseFrames;
extern uint8_t gTutorialPageOpen;
extern uint8_t gRumbleStopCountdown;
extern ImageHandle gCentreMessageImages[6];
extern ImageHandle gBriefingImages[6];
extern ImageHandle gMouseIconImage;

// causeFlag 1 when the dead unit was a stage target; unit -1 for none.
void CheckStageGoal(int causeFlag, int unit);
void ResetAndCheckStageGoal();
void StartStageEndOnTimeout();
int StartStageEndFromEvent();
void RunStageSequence();
void CheckPauseKey();
void RunPauseScreen();
void OpenTutorialPause();
void LeavePauseToTitle();
void LoadBriefingImages();
void DrawTutorialPage();
