// The shared game services every subsystem stands on: scenes and frame counters, input and press counters,
// shared maths and zoomed drawing with the number painters, panels and cursor, sound effects and music, the
// camera, the settings values, the in-game frame state, difficulty, score counters, and what play reads of
// replays, the front end and the stage sequence (those the shell defines; play only calls and requests).
#pragma once

#include "kit/kit.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Camera: the world point shown at screen (400, 300) and the zoom about that point
// ---------------------------------------------------------------------------------------------------------

extern double gCameraCenterX;
extern double gCameraCenterY;
extern double gCameraZoom; // 1.0 = none

// Scenes (what gSceneId holds once the kit runs) and the frame counters

enum SceneId : uint8_t {
    SceneInGame = 0,
    SceneStageClear = 9,
    SceneEnding = 10,
    SceneEvent = 21,
    SceneReplay = 22,
    SceneTitle = 130, // every value from 130 up is a front-end scene
    SceneLoadout = 131,
    SceneConfig = 132,
    SceneAskSaveReplay = 133,
    SceneReplayList = 134,
    SceneRecords = 140,
    SceneStartFade = 150,
};

extern uint8_t gSceneId;         // SceneId; before the kit starts, the launcher's LauncherCode
extern uint8_t gPaused;          // 1 while the game is paused; before the kit starts: 1 once the launcher closed with OK
extern int32_t gSlowdownRequest; // N > 1 makes the next pass last N + 16 ms
extern int32_t gFrameCounter;    // loop passes
extern int32_t gStageFrame;      // in-game updates of the stage (the replay index)
extern int16_t gMouseX; // screen pixels, held within 10..790 each pass
extern int16_t gMouseY; // held within 10..590

// ---------------------------------------------------------------------------------------------------------
// Input and press counters
// ---------------------------------------------------------------------------------------------------------

enum KeyAction : uint8_t {
    KeyActionAttackPlayer = 0,
    KeyActionAttackShield = 1,
    KeyActionShieldBash = 2,
    KeyActionFlare = 3,
    KeyActionDash = 4,
    KeyActionAimAssist = 5,
    KeyActionRollRight = 6,
    KeyActionRollLeft = 7,
    KeyActionFullMap = 8,
    KeyActionReload = 9,
    KeyActionPause = 10,
};
constexpr int kKeyActionCount = 11;

// Key codes past the DirectInput range: the mouse buttons.
constexpr int kKeyMouseLeft = 240;
constexpr int kKeyMouseRight = 241;
constexpr int kKeyMouseMiddle = 242;
constexpr int kKeyScreenshot = 87; // F11

// The keys a new settings file and the config screen's reset give, by KeyAction: the three mouse buttons,
// then V, W, S, D, A, space, R and Escape.
constexpr uint8_t kDefaultActionKeys[kKeyActionCount] = {
    kKeyMouseLeft, kKeyMouseMiddle, kKeyMouseRight, 0x2F, 0x11, 0x1F, 0x20, 0x1E, 0x39, 0x13, 0x01,
};

extern uint8_t gKeyStates[256];                 // 1 = down, by key code
extern uint8_t gActionKeys[kKeyActionCount];    // configured key per KeyAction
extern uint8_t gActionCounters[14];             // 0 up, 1 went down this frame, 2 held

// The counters by name (block order, not action order).
extern uint8_t& gPressAttackPlayer;
extern uint8_t& gPressFlare;
extern uint8_t& gPressAttackShield;
extern uint8_t& gPressRollRight;
extern uint8_t& gPressRollLeft;
extern uint8_t& gPressAimAssist;
extern uint8_t& gPressDash;
extern uint8_t& gPressPause;
extern uint8_t& gPressFullMap;
extern uint8_t& gPressReload;
extern uint8_t& gPressShieldBash;
extern uint8_t& gPressMouseLeft;
extern uint8_t& gPressMouseRight;
extern uint8_t& gPressScreenshot;

void PollInput();
int GetFirstPressedKey();              // lowest down key code, or -1
const char* GetKeyName(int keyCode);   // Shift-JIS label; unnamed codes give the "invalid key" label

// ---------------------------------------------------------------------------------------------------------
// Shared maths (world pixels and radians; conversions to int truncate toward zero)
// ---------------------------------------------------------------------------------------------------------

constexpr double kGamePi = 3.1415926;
constexpr double kGameTwoPi = 6.2831852;

// Truncation toward zero, held to the int range (NaN gives 0).
int TruncToInt(double value);

// Direction from (x2, y2) toward (x1, y1): the target comes first.
double AngleToPoint(double x1, double y1, double x2, double y2);
// Direction from (ax, ay) toward (bx, by), the reading order of the name.
double AngleFromTo(double ax, double ay, double bx, double by);
// The turn from angle a to angle b, wrapped as WrapAngle wraps.
double AngleDifference(double a, double b);
// An angle brought into [-kGamePi, kGamePi] by whole turns of kGameTwoPi; 0 for a non-finite one.
double WrapAngle(double a);
double PointDistance(double x1, double y1, double x2, double y2);
double PointDistanceSquaredClipped(double x1, double y1, double x2, double y2);
int SegmentDistance(double qx, double qy, double ax, double ay, double bx, double by);
int ZoomScreenX(int x);
int ZoomScreenY(int y);
int WorldToScreenX(int worldX);
int WorldToScreenY(int worldY);

// ---------------------------------------------------------------------------------------------------------
// Zoomed drawing, number painters, panels, screen captures and the mouse cursor
// ---------------------------------------------------------------------------------------------------------

int DrawZoomedCircle(int x, int y, int r, uint32_t colour, int fill);
int DrawZoomedCircleFixedRadius(int x, int y, int r, uint32_t colour, int fill);
int DrawZoomedRotatedImage(int x, int y, double scale, double angle, ImageHandle image, int mirror);
int DrawZoomedRotatedImagePivot(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image,
                                int transparent, int mirror);
int DrawZoomedRotatedImageUnscaled(int x, int y, double scale, double angle, ImageHandle image);
int DrawZoomedRotatedImagePivotUnscaled(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image);
int DrawZoomedCircularGauge(int x, int y, double percent, ImageHandle image);
int DrawZoomedLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness);
int DrawZoomedQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ImageHandle image);
// A model seen at a screen point under the kit's perspective camera (the caller maps the zoom).
int DrawModelAtScreenPoint(int x, int y, double scale, double rx, double ry, double rz, ModelHandle model);
// The same under the orthographic projection, mapping the zoom itself; the perspective is restored after.
int DrawModelAtScreenPointOrtho(int x, int y, double scale, double rx, double ry, double rz, ModelHandle model);

// Digit cells: 0..9, and 10 the point where a set has one.
extern ImageHandle gBlackDigitImages[11];    // "RES\sys\SUUJI_black.png", 7x8
extern ImageHandle gSmallDigitImages[11];    // "RES\sys\smallSUUJI.bmp", 3x5
extern ImageHandle gLargeDigitImages[11];    // "RES\sys\SUUJI.png", 18x18
extern ImageHandle gCounterDigitImages[40];  // "RES\sys\DigitalCount.bmp", row k = colour set k
extern ImageHandle gCounterBaseImages[10];   // "RES\sys\DigitalCount.png"
extern ImageHandle gFpsLabelImage;           // "RES\sys\fps.png"

// Image handles the game holds: a reload drops what a handle held first; a stale or unset handle deletes
// nothing. Released handles read 0; a strip's cells read -1 until its load fills them.
void ReleaseImages(ImageHandle* images, int count);
void ReplaceImage(ImageHandle& handle, const char* path);
// Loads the cut-th layout of a strip into `count` handles (all -1 unless the layout has that many cells).
void ReplaceStrip(ImageHandle* handles, int count, const char* path, int cut = 0);

void LoadDigitImages();
void DrawDigits2(int n, int x, int y);
void DrawDigits3(int n, int x, int y);
void DrawDigits3Large(int n, int x, int y);
void DrawDigits2Coloured(int x, int y, int n, int colourSet);
void DrawGlowText(int x, int y, const char* text, uint32_t colour, int alpha);
// The x scale that keeps a text within `width` pixels in the font: 1.0 when it fits already. A face wider than
// the one the screens were laid out for squeezes a caption instead of letting its box cut it.
double TextScaleToFit(const char* text, FontHandle font, double width);

void DrawDoubleFrame(int x, int y, int w, int h, uint32_t colour);
void DrawDarkBand();
void DrawWhitePanel(int x, int y, int w, int h);
void DrawShadedPanel(int x, int y, int w, int h);
int IsMouseInBox(int top, int right, int bottom); // the caller tests the left edge

// The whole-screen capture, its 192 tiles of 50x50 (column by column) and the playfield capture; 0 = none.
extern ImageHandle gScreenCaptureImage;
extern ImageHandle gScreenCaptureTiles[192];
extern ImageHandle gPlayfieldCaptureImage;

void CaptureScreen();
void DrawScreenCapture();
void TileScreenCapture();
void FreeScreenCapture();
void RetileScreenCapture();
void DrawScreenCaptureZoom(int frames);
void CapturePlayfield();

extern ImageHandle gCursorReticleImage;     // "RES\sys\target_re.png"
extern ImageHandle gCursorLineImagesH[2];   // left and right halves of the horizontal line
extern ImageHandle gCursorLineImagesV[2];   // lower and upper halves of the vertical line

void LoadMouseCursor();
void DrawMouseCursor(int x, int y, int alphaPercent);

// ---------------------------------------------------------------------------------------------------------
// Sound effects and music
// ---------------------------------------------------------------------------------------------------------

struct SoundEffectEntry {
    uint8_t baseVolume; // 100 = normal
    SoundHandle handle;
};
constexpr int kSoundEffectCapacity = 200;
extern SoundEffectEntry gSeTable[kSoundEffectCapacity];
extern int gSeTableCount;

// One handle per loaded sound; B, C, D are further voices of the same file.
extern SoundHandle gSeFlak, gSeFlakB, gSeFlakC, gSeMg, gSeSentak, gSeSplashone, gSeChuin, gSeChuin2;
extern SoundHandle gSeForceGuard, gSeForceGuardHeavy, gSeForceGuardHeavyB, gSeSTANDon, gSeSTANDonB, gSeTuckle;
extern SoundHandle gSeDrain, gSeExpMid, gSeMissileExp, gSeMissileExpB, gSeShieldAlarm, gSeSwingHeavy;
extern SoundHandle gSeSwingHeavyB, gSeSwing2, gSeBrdHit, gSeGuarded, gSeBell01, gSeDispel;
extern SoundHandle gSeBrdHitB, gSeBrdHitC, gSeBrdHitD, gSeGoro05F, gSeBuzzer, gSeJet, gSeLaser, gSeLaserB;
extern SoundHandle gSeMaingun, gSeClear, gSeOk, gSeSelect, gSeCansel, gSePause, gSeEnemyTama, gSeDamagedHP;
extern SoundHandle gSeMAlart, gSeStonehengeExp, gSeGrongron, gSeGrongronB, gSeGrassParin, gSeGrassParinB;
extern SoundHandle gSeFreeze10, gSeGetItem, gSeEmptyAmmo, gSeAmmoOk, gSeHmg, gSeHmgB, gSeGaon, gSePistle;
extern SoundHandle gSeBtlRifle, gSeRifle, gSeRifleB, gSeShotgun, gSeShotgunB, gSeSmg, gSeSmgB, gSeStg, gSeFrame;
extern SoundHandle gSeBlackShot, gSeBlackShotB, gSeBlackout, gSeLock, gSeOb, gSeOBoff, gSeCompressGo;
extern SoundHandle gSeCompressSuc, gSeRadius, gSeFireBall, gSePing, gSeAbsorb, gSeBigBom, gSeBnStartup;
extern SoundHandle gSeCrash26, gSeWarp, gSeSha05, gSeCliffFailure1, gSeCrash17, gSeCrash17B, gSeCrash17C;
extern SoundHandle gSeSwing30CVoices[20];

// Starts reading the effect files LoadSoundEffects loads on a kit thread, in its order.
void PreloadSoundEffects();
void LoadSoundEffects();
void ApplySoundEffectVolume(int setting);
void PlayRadiusSound();
void PlayCrashVoice();
void PlayHitVoice();
void PlayMissileExplosionSoundAt(int distance);
void PlayGrongronSoundAt(int distance);
void PlayBnStartupSoundAt(int distance);
void PlayGlassBreakSoundAt(int distance);
void PlayCrash26SoundAt(int distance);
void PlayHitSoundAt(int distance);
void PlaySha05SoundAt(int distance);
void PlayRifleSoundAt(int distance);
void PlaySmgSoundAt(int distance);
void PlayShotgunSoundAt(int distance);
void PlayHmgSoundAt(int distance);
void PlayHeavySwingSoundAt(int distance);
void PlayStandOnSoundAt(int distance);
void PlayAbsorbSoundAt(int distance);
void PlayBlackShotSoundAtPoint(double x, double y);

// Music: the current piece and two queued ones, loaded by the stage loader; 0 = none.
extern SoundHandle gBgmCurrent, gBgmNext, gBgmThird;
extern uint8_t gBgmVolumePercent, gBgmNextVolumePercent, gBgmThirdVolumePercent;
extern uint8_t gBgmRestartFlag;  // play the current piece from the top
extern uint8_t gBgmFadeCounter;  // 100 at rest, lowered while a fade-out runs

void PlayCurrentBgm();
void SetBgmFadeVolume(int n);
// The next piece becomes current (the old one is released) and the third next, without playing.
void PromoteBgmQueue();
void AdvanceBgmQueue();
void StartBgmFadeOut();
void SwitchBgmAfterFade();

// ---------------------------------------------------------------------------------------------------------
// Settings values (setting.ini holds them; the shell loads and saves the file)
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gBgmVolume; // 0..144
extern uint8_t gSeVolume;  // 0..144
extern uint8_t gPlayerCharacter; // 0 Lisette, 1 Lion, 2 Corona
extern uint8_t gWeaponCode[3];   // main + 3 * shield + 9 * third slot, per character
extern uint8_t gMeleePacked;     // melee choices, base 4, character 0 lowest
extern uint8_t gCursorLineDensity;
extern uint8_t gMouseConfine;
extern int8_t gDemoIdleSeconds;  // negative: the demo walks the saved replays
extern uint8_t gBlueMissileSmoke;
extern uint8_t gShowBossShield;
extern uint8_t gMainShotChoice[3];
extern uint8_t gShieldShotChoice[3];
extern uint8_t gThirdSlotChoice[3];
extern uint8_t gMeleeChoice[3];
extern const char* gActionKeyLabels[kKeyActionCount];

// ---------------------------------------------------------------------------------------------------------
// In-game frame state (the shell's frame driver steps it)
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

// ---------------------------------------------------------------------------------------------------------
// Difficulty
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

// 0 easy, 1 normal (and any other code 3..127), 2 hard, 3 very hard; kDifficultyIndexInvalid below 3 or above 127.
int GetDifficultyIndex();
double GetDifficultyScoreMultiplier();
int IsOutsideStageBounds(double x, double y);
void IncrementScriptCounter(int index);
void SetStageGoalTypeByStage();
// 0..3 for a table lookup, or -1 when the code has no row (the caller skips the lookup).
int DifficultyTableIndex();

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
// The stage's frame count and result, at the stage clear and at the defeat (the replay side of the shell).
void StoreStageFrameCount(int frames, int resultArgument, int stageOffset);
void DrawScore();
void DrawMissileCounters();
void DrawPulsingCounter(int x, int y);
extern double gPulsingCounterPhase; // the HUD's pulse, -pi..pi, stepped by DrawPulsingCounter
// The gauge factor of missile and kill scores: 1 below 20000, then max(0.01, 1 - (g - 20000) / 80000).
double GaugeScoreFactor(int32_t gaugeValue);

// ---------------------------------------------------------------------------------------------------------
// Replays, the front end and the stage sequence: what play reads of them and the requests it makes
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gPlaybackMode;     // 1 while the demo plays
// True while recorded input drives the game: the demo, a replay, or an event scene entered from a replay.
bool IsPlaybackRunning();
// The word a recorded frame carries above its nine press digits (an event scene's clicks), or -1 for none,
// for an empty frame and for a frame outside the replay buffer.
int32_t ReplayExtraWordAt(int frame);
extern int32_t gRequestedScene;
extern uint8_t gFadeLevel;  // 0 clear, 50+ black
extern uint8_t gFadeMode;   // 0 -1, 1 +2 to 60, 2 -4, 3 +5
void StepScreenFade();
// Releases the stage's assets and loads the title's (the credits' way back to the front end).
void LoadTitleAssets(int first);
void ReturnToTitle(int fromScene);
extern ImageHandle gMenuRayImage; // the menus' light beam, loaded by the front end, drawn by the menu particles
extern FontHandle gMenuFont12, gMenuFont14, gMenuFont16, gMenuFont20, gMenuFont36;
// The green mouse picture with button 1, 2 or 3 lit (0 none), as the menus and the control hints show it.
void DrawMouseButtonIcon(int x, int y, int button);
extern FontHandle gVerticalFont20;
extern FontHandle gCaptionFont36, gCaptionFont16, gCaptionFont14;
uint8_t GetSelectedMeleeChoice();
extern uint8_t gStoryMode;
extern int32_t gSurvivalMode;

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
// Stage 6's scrolling sky: props reset, the far layer scrolled downward by effect slot 80.
void InitScrollingStageBackground();
void ResetAndCheckStageGoal();
void StartStageEndOnTimeout();
int StartStageEndFromEvent();
// gameStepped 0 for a pass that did not step the game (a paused one): it only draws.
void RunStageSequence(int gameStepped);
void CheckPauseKey();
void RunPauseScreen();
void OpenTutorialPause();
void LeavePauseToTitle();
void LoadBriefingImages();
void DrawTutorialPage();
// Pieces of the in-game draw the event scene draws too.
void DrawModeLabel();
void DrawWrappingBackgroundStrip();
