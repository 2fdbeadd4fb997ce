// The program shell: entry and frame loop, input and press counters, shared maths and zoomed drawing,
// sound effects and music, the settings file and the score file. What other modules may use of it.
#pragma once

#include "kit/kit.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Scenes, the launcher and the frame loop
// ---------------------------------------------------------------------------------------------------------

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

// Screen-mode codes held in gSceneId between the launcher and the kit's start.
enum LauncherCode : uint8_t {
    LauncherFullScreen = 'y',
    LauncherWindow800 = 'z',
    LauncherWindow1024 = '{',
};

extern uint8_t gSceneId;         // SceneId; before the kit starts, the launcher's LauncherCode
extern uint8_t gPaused;          // before the kit starts: 1 once the launcher closed with OK
extern int32_t gLauncherChoice;  // setting.ini byte 0 as the launcher found it (0, 1 or 4)
extern int8_t gVersion100;       // 104
extern const char gVersionSuffix[];

// Pacing: a sleep toward gSleepTargetMs after the previous sleep, a busy-wait to gFramePeriodMs after the pass began.
extern int32_t gFramePeriodMs;
extern int32_t gSleepTargetMs;
extern int32_t gLastSleepEndMs;
extern int32_t gSlowdownRequest; // N > 1 makes the next pass last N + 16 ms
extern uint8_t gFlipOneInSix;    // replay fast-forward: flip only when gStageFrame % 6 == 1
extern int32_t gFrameCounter;    // loop passes
extern int32_t gStageFrame;      // in-game updates of the stage (the replay index)

// FPS meter: pass times in ms by gFrameCounter % 60, the clock at the previous sample, the last average.
extern int32_t gFpsFrameTimes[60];
extern int32_t gFpsPreviousSampleMs;
extern int32_t gFpsAverageMs;

// Frame skip: level 0..3 and its phase pattern (entries -1 skip when slow, 1 skip when slow else move on, 0 move on).
extern uint8_t gFrameSkipLevel;
extern int8_t gFrameSkipPattern[3];
extern int8_t gFrameSkipLastIndex;
extern int8_t gFrameSkipPhase;

extern int16_t gMouseX; // screen pixels, held within 10..790 each pass
extern int16_t gMouseY; // held within 10..590

// The launcher: prepares the files, shows the window and records the choice. 1 when closed with OK.
int RunLauncher();
// Kit, archive and front-end set-up after OK. 0, or -1 when the kit cannot start (reported in a message box).
int SetUpGameKit();
// One pass of the frame loop. 0 to go on, 1 when the loop ends (the window closed or the screen cannot be cleared).
int RunFramePass();
// Releases everything at the end of the run and shuts the kit down.
void RunExitSequence();
// 1 = do not flip this pass.
uint8_t DecideFrameSkip(int32_t frameStartMs);
void DrawFpsMeter();
void SaveScreenshotOnKey();
// Copies the bonus text out of the archive once: 1 written, 0 already there, -1 when it could not be read or written.
int ExportBonusText();
// Milliseconds from `earlier` to `later` on the kit's 31-bit clock, across its wrap.
int32_t ElapsedMillis(int32_t earlier, int32_t later);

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

double AngleToPoint(double x1, double y1, double x2, double y2);
double AngleDifference(double a, double b);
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

void LoadDigitImages();
void DrawDigits2(int n, int x, int y);
void DrawDigits3(int n, int x, int y);
void DrawDigits3Large(int n, int x, int y);
void DrawDigits2Coloured(int x, int y, int n, int colourSet);
void DrawGlowText(int x, int y, const char* text, uint32_t colour, int alpha);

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
void PlayBlackShotSoundAtPoint(double x, double y);

// Music: the current piece and two queued ones, loaded by the stage loader; 0 = none.
extern SoundHandle gBgmCurrent, gBgmNext, gBgmThird;
extern uint8_t gBgmVolumePercent, gBgmNextVolumePercent, gBgmThirdVolumePercent;
extern uint8_t gBgmRestartFlag;  // play the current piece from the top
extern uint8_t gBgmFadeCounter;  // 100 at rest, lowered while a fade-out runs

void PlayCurrentBgm();
void SetBgmFadeVolume(int n);
void AdvanceBgmQueue();
void StartBgmFadeOut();
void SwitchBgmAfterFade();

// ---------------------------------------------------------------------------------------------------------
// Settings file (setting.ini, 36 bytes)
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

void LoadSettings();
void SaveSettings();
void SaveLoadoutSettings();
void ReloadLoadoutSettings();
void DecodeWeaponCode(int character, int weaponCode, int packedMelee);

// ---------------------------------------------------------------------------------------------------------
// Score file (VOrivur.dat, 860 bytes)
// ---------------------------------------------------------------------------------------------------------

struct HighScoreEntry {
    int32_t score;
    int32_t packed;
    int32_t counts;
    int32_t melee;
    int16_t avoided;
    int16_t destroyed;
    uint8_t mainShot;
    uint8_t shieldShot;
    uint8_t thirdSlot;
    uint8_t stage;
    uint8_t day;
    uint8_t month;
    uint8_t character;
};

extern HighScoreEntry gHighScores[4][10];  // by difficulty index, row 0 the best
extern int8_t gStoryProgress;              // stages cleared in story mode
extern int32_t gPlayTimeSeconds;
extern int32_t gProgramStartSeconds;       // kit clock at the settings load, in seconds
extern int32_t gStoryAttempts[3][4];       // [character][difficulty index]
extern int32_t gStoryClears[3][4];
extern int32_t gStoryClearedWithMelee[2];
extern int32_t gSurvivalTargetLife[3];
extern int32_t gSurvivalPlayerLife[3];
extern int32_t gSurvivalScore[3];
extern int32_t gSurvivalAttempts[3];

void LoadScoreFile();
void ReadProgressAndPlayTime();
void AddPlayTimeToScoreFile();
void RaiseStoryProgress(int stage);
void InsertHighScore(int32_t score, int stage, int avoided, int destroyed);
void CopyHighScoreEntry(int table, int from, int to);
void WriteHighScoreTable(int table, int row, int32_t score, int stage, int avoided, int destroyed);
void ReadStoryCounters();
void WriteStoryCounters();
void ReadCharacterStats();
void WriteCharacterStats();

// ---------------------------------------------------------------------------------------------------------
// Front end: the scene machine and the title (the fades, the requested scene, ReturnToTitle and the start of
// the next stage are declared with the in-game side in shell/ingame.h)
// ---------------------------------------------------------------------------------------------------------

extern int32_t gTitleIdleFrames;  // title frames without mouse movement or press; 9999: the demo starts next frame
extern int16_t gIdlePrevMouseX;   // the mouse of the previous front-end frame
extern int16_t gIdlePrevMouseY;
extern uint8_t gTitleHoverItem;   // 0 none, else 1..5
extern int32_t gTitleIntroFrames; // front-end frames since the title assets were loaded, up to 300
extern int32_t gTitleLogoOffset;  // slide-in of the logo and of the credit line
extern int32_t gTitleCreditOffset;
extern int32_t gTitleCreditFrames;
extern int32_t gMenuEntryFrames;  // entry count of the replay list, records and config screens (0..26)
extern int16_t gLoadoutPage;      // scene 131: 1 the loadout, 2 the mode screens
extern double gLoadoutSpinA;      // scene 131's two turning angles
extern double gLoadoutSpinB;

extern ImageHandle gTitleImage;        // also the backdrop of the replay list, records and config screens
extern ImageHandle gTitleLogoImage;
extern ImageHandle gTitleCreditImage;
extern ImageHandle gEnteringImage;     // the start fade's plate
extern ImageHandle gMenuRayImage;      // the light beams of the menus
extern ImageHandle gYesNoImages[2];    // 0 yes, 1 no
extern ImageHandle gMouseGreenImages[4]; // the green mouse picture, [k] with button k lit (0 none)
extern ImageHandle gBlurBoxImage;
extern ImageHandle gGradationBarBlueImage;
extern ImageHandle gTitlePerkImages[16];
extern ImageHandle gEndingPortraitImage;

void InitFrontEnd();
void RunFrontEndFrame();
// The four data-check images; each one missing shows its message box and posts the quit.
void CheckDataFiles();
void DrawTitleMenu();
void DrawTitleBackground();
void UpdateTitleHover(int item, int x, int y);
void HandleTitleClick();
void SetTitleTooltip(int item);
void DrawTitleItemsFading(int alpha);
void RunReplayListScene();
void RunRecordsScene();

// ---------------------------------------------------------------------------------------------------------
// UI widgets: tooltip panel, menu cursor, yes/no question, menu colours, shadowed text, difficulty names
// ---------------------------------------------------------------------------------------------------------

constexpr int kTooltipLineCount = 8;
constexpr int kTooltipTextBytes = 49; // a line's text, without its terminator

struct TooltipLine {
    int32_t colour; // packed kit colour
    int32_t font;   // FontHandle
    char text[kTooltipTextBytes + 1];
};

extern TooltipLine gTooltipLines[kTooltipLineCount]; // line 6's colour and font also serve the footer
extern int8_t gTooltipHeightFactor; // percent of 160 pixels
extern int8_t gTooltipOpen;         // 0..10 opening steps; negative counts as closed
extern int8_t gTooltipSide;         // positive opens downward from the cursor, negative upward
extern uint8_t gTooltipFooter;      // 0 none, 1 mouse picture and "click to switch", 2 "fixed weapon"
extern int32_t gYesHoverFrames;     // consecutive frames each button has been under the mouse
extern int32_t gNoHoverFrames;

enum MenuColour : uint8_t {
    MenuColourPurple,    // (155, 0, 155)
    MenuColourRose,      // (175, 90, 90)
    MenuColourBrown,     // (155, 105, 55)
    MenuColourTan,       // (175, 125, 75)
    MenuColourGrey,      // (205, 205, 205), tooltip text
    MenuColourWhite,     // (255, 255, 255)
    MenuColourGreen,     // (0, 255, 0), panel outlines
    MenuColourDarkGreen, // (0, 75, 0)
    MenuColourBlue,      // (55, 55, 255)
    MenuColourLightBlue, // (155, 155, 255)
    MenuColourSlate,     // (125, 125, 175)
    MenuColourSteel,     // (95, 105, 125)
    MenuColourMidGrey,   // (125, 125, 125)
    MenuColourPaleYellow, // (255, 255, 125)
    kMenuColourCount,
};
extern uint32_t gMenuColours[kMenuColourCount]; // packed by CreateMenuFonts

// Where the tooltip panel stands at opening step n (1..10) for the cursor at (x, y): its outline spans
// (x - 10, y)-(x + w, y + h), h negative for an upward panel.
struct TooltipPanelRect {
    int x, y, w, h;
};
TooltipPanelRect TooltipPanelGeometry(int cursorX, int cursorY, int wide, int n, int heightFactor, int side);

void DrawMenuCursor();
// 0 none, 1 yes, 2 no. Keyboard steering moves the mouse onto a button.
int PickYesNo();
void DrawYesNoPanel(int choice, int withPanel);
void DrawShadowedText(int x, int y, const char* text);
void DrawShadowedTextCentred(int x, int y, const char* text, uint32_t colour);
// Difficulty index 0..3; any other index draws nothing.
void DrawDifficultyName(int x, int y, int active, int withPrefix, int difficultyIndex);
void DrawDifficultyLabel(int active, int x, int y, const char* name, uint32_t colour, const char* label,
                         int withPrefix);

// ---------------------------------------------------------------------------------------------------------
// Front-end screens not built yet (stand-ins in shell/pending.cpp): loadout, mode screens, config, replay
// list and replay saving, records
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gShowButtonTags;    // loadout: corner tags on the weapon buttons
extern int32_t gReplayChosenEntry; // replay list: the entry whose stage list was chosen (0..20)

void RunLoadoutScreen();
void ResetLoadoutButtons();
// Also loads the mode screens' pictures (LoadModeScreenImages) and sets the difficulty caption.
void LoadLoadoutImages();
// The loadout's button painters: part 0 the backdrop, part 1 the face; hovered 2 writes the tooltip without
// the footer (the mode screens' summary boxes). Alpha -1 draws unblended.
void DrawWeaponButton(int part, int x, int y, int weaponId, FontHandle font, int alpha, int hovered);
void DrawGuardianButton(int part, int x, int y, int guardian, FontHandle font, int alpha, int hovered);
void RunReplayMenu();
void AskSaveReplay();
// The records screen starts on page 1 at rest with its blink counter at 0.
void EnterRecordsScreen();
void RunRecordsScreen();

// ---------------------------------------------------------------------------------------------------------
// Config screen (scene 132): key configuration with the manual, volumes, options, the demo idle time
// ---------------------------------------------------------------------------------------------------------

constexpr int kManualImageCount = 10; // the melee page, then the pages of key rows 1..10 (row 8 shares row 7's)

extern uint8_t gConfigHoverRow;      // key row under the mouse, 1..11, 0 none
extern uint8_t gConfigCaptureRow;    // key row waiting for a key, 0 none
extern uint8_t gConfigHoverButton;   // as found at the end of the last frame: 1 back, 2 volume reset, 3 key reset
extern uint8_t gConfigSliderGrab[3]; // BGM, SE and density knobs under the mouse at the end of the last frame
extern uint8_t gFrameSkipRowHover;
extern uint8_t gConfineRowHover;
extern uint8_t gSmokeRowHover;
extern int32_t gManualPanelFrames;      // opening counts of the two help panels, 0..10
extern int32_t gHelpPanelFrames;
extern int32_t gConfigIdleNumberFrames; // display time of the demo idle value
extern ImageHandle gSoundBarImage;      // "RES\sys\sound_bar.png"
extern ImageHandle gSoundKnobImage;     // "RES\sys\sound_bar.bmp"
extern ImageHandle gManualImages[kManualImageCount];

// Loads the screen's pictures and resets its counters.
void EnterConfigScreen();
void RunConfigScreen();
void DrawConfigScreen();
void AdjustDemoIdleSeconds();
void DrawKeyRow(int row, int x, int y, const char* label, const char* keyName, int offset, int hoveredRow);
void DrawVolumeSlider(int x, int y, int unused, int value, int which, int hovered);
void DrawDensitySlider(int x, int unusedA, int unusedB, int hovered);
void DrawFrameSkipRow(int x);
// Also toggles the option on a left press over the row.
void DrawBossShieldRow(int x);

// ---------------------------------------------------------------------------------------------------------
// Mode screens (page 2 of scene 131): story, practice and survival, the confirmation page and the run start
// ---------------------------------------------------------------------------------------------------------

extern int32_t gModeEntryFrames;    // 0..20
extern uint8_t gModeHoverItem;      // this frame: 100 story, 1..7 a practice row, 1 a survival row, 0 none
extern uint8_t gPracticeListOpen;
extern int32_t gPracticeListFrames; // 0..10
extern uint8_t gSurvivalListOpen;
extern int32_t gSurvivalListFrames; // 0..10
extern uint8_t gLastListToggled;    // 1 practice, 2 survival
extern int32_t gConfirmFrames;      // 0 no choice open, else 1..20
extern uint8_t gChosenStage;
extern uint8_t gChosenPanel;        // the clicked panel: 1 story, 2 practice, 3 survival
extern int32_t gChosenPanelX, gChosenPanelY, gChosenPanelHeight, gChosenClickY;
extern int32_t gModePortraitZoom;   // the shield portrait's zoom count, 0..40
extern int32_t gStoryClearNoteFrames;
extern ImageHandle gModeBackdropImage;   // "UDT\select02.png"
extern ImageHandle gStagePictureImage;   // "RES\sys\STAGE.png"
extern ImageHandle gStageNumberImages[10]; // "RES\sys\STAGEnum.png"
extern ImageHandle gModeShieldImages[3];   // the characters' shield pictures
extern ImageHandle gModePortraitImages[3]; // the characters' portraits
extern ImageHandle gModeNameImages[6];     // "RES\sys\CHARACTERS.png": upper row, then lower row
extern ImageHandle gClearNoteImages[2];    // "PA090\PLAS_tatie.png", "UDT\stand02.png"
extern ImageHandle gModeCoinImages[10];    // "RES\gra\obj\ITEMcoin.png", the turning coin

// The in-game difficulty caption: its text, colour and half-width.
extern char gDifficultyCaption[16];
extern uint32_t gDifficultyCaptionColour;
extern int32_t gDifficultyCaptionHalfWidth;

void LoadModeScreenImages();
void RunModeScreens();
void ResetModeScreens();
// 0..3 the hovered difficulty, 255 none, -1 while the list is not shown yet.
int PickDifficulty(int x, int y, int confirmFrames);
void StartRun(int difficultyIndex);
void SetDifficultyTooltip(int index);
void DrawStoryClearNote(int a, int b);
void DrawModePortrait(int dx, int dy);
// The character's last survival result as shown: the score, the player's and the target's life.
constexpr int kSurvivalResultTextBytes = 32;
void FormatSurvivalResults(int character, char text[3][kSurvivalResultTextBytes]);

// ---------------------------------------------------------------------------------------------------------
// Stand-ins: services of modules not built yet that the shell calls (shell/pending.cpp)
// ---------------------------------------------------------------------------------------------------------

void RunStageClearTally();
void RunReplayFrame();

extern int8_t gDemoNextEntry;  // -1 the shipped demo, else the saved replay to start from
extern int32_t gRecordsPage;   // the records screen's page

// =========================================================================================================
// The in-game side: the frame driver, stage start and difficulty, the stage timer and score counters, and
// the shell services other modules reach during play (replays, the stage-clear tally, the front end, pause
// and the stage sequence).
// =========================================================================================================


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
