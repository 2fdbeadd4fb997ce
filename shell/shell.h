// The program shell, what drives the game: entry, launcher and frame loop, the in-game frame driver and stage
// start, the settings file and the score file, replays, the front end and its widgets. The services the game's
// subsystems share stand a floor below, in services/services.h, which this header brings along.
#pragma once

#include "kit/kit.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Scenes, the launcher and the frame loop
// ---------------------------------------------------------------------------------------------------------

// Screen-mode codes held in gSceneId between the launcher and the kit's start.
enum LauncherCode : uint8_t {
    LauncherFullScreen = 'y',
    LauncherWindow800 = 'z',
    LauncherWindow1024 = '{',
};

extern int32_t gLauncherChoice;  // setting.ini byte 0 as the launcher found it (0, 1 or 4)
extern int8_t gVersion100;       // 104
extern const char gVersionSuffix[];

// Pacing: a sleep toward gSleepTargetMs and a busy-wait to gFramePeriodMs, both after the pass began.
extern int32_t gFramePeriodMs;
extern int32_t gSleepTargetMs;
extern uint8_t gFlipOneInSix;    // replay fast-forward: flip only when gStageFrame % 6 == 1

// FPS meter: pass times in ms by gFrameCounter % 60, the clock at the previous sample, the last average.
extern int32_t gFpsFrameTimes[60];
extern int32_t gFpsPreviousSampleMs;
extern int32_t gFpsAverageMs;

// Frame skip: level 0..3 and its phase pattern (entries -1 skip when slow, 1 skip when slow else move on, 0 move on).
extern uint8_t gFrameSkipLevel;
extern int8_t gFrameSkipPattern[3];
extern int8_t gFrameSkipLastIndex;
extern int8_t gFrameSkipPhase;

// The launcher: prepares the files, shows the window and records the choice. 1 when closed with OK.
int RunLauncher();
// Kit, archive and front-end set-up after OK. 0, or -1 when the kit cannot start (reported in a message box).
int SetUpGameKit();
// One pass of the frame loop. 0 to go on, 1 when the loop ends (the window closed or the screen cannot be cleared).
int RunFramePass();
// One pass with everything but its pacing, in the pass's order: clear, mouse clamp, the scene's frame
// function, FPS meter and pass count, then `pace` (given the pass's start time; the game flips, sleeps, saves
// a screenshot and waits there; the headless runner passes its own or null), the slow-down request and the
// message pump. The game's loop and the headless runner both run their frames through it. Returns as
// RunFramePass does.
int RunFrameWork(void (*pace)(int32_t frameStartMs));
// The archive key string: the first line of the key setting file, or the stand-in data set's key.
void ReadArchiveKeySetting(char* out, size_t outSize);
// The game's pacing of a pass (flip, sleep, screenshot key, wait to the end of the period).
void PaceFramePass(int32_t frameStartMs);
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
// Back to the normal 17 ms pace with every frame shown: a fast-forwarded playback leaves it changed.
void RestoreNormalFramePace();

// ---------------------------------------------------------------------------------------------------------
// Settings file (setting.ini, 36 bytes)
// ---------------------------------------------------------------------------------------------------------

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
// Front end: the scene machine and the title (the fades, the requested scene and ReturnToTitle are shared
// services; the start of the next stage is with the in-game side below)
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
extern ImageHandle gYesNoImages[2];    // 0 yes, 1 no
extern ImageHandle gMouseGreenImages[4]; // the green mouse picture, [k] with button k lit (0 none)
extern ImageHandle gBlurBoxImage;
extern ImageHandle gGradationBarBlueImage;
extern ImageHandle gTitlePerkImages[16];
extern ImageHandle gEndingPortraitImage;

// Starts reading the pictures InitFrontEnd loads on the kit's workers, while the window opens.
void PreloadTitleImages();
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
// The same, narrowed where the line would be wider than maxWidth (never widened): for a line that must stand
// within a panel.
void DrawShadowedTextCentredWithin(int x, int y, const char* text, uint32_t colour, int maxWidth);
// Difficulty index 0..3; any other index draws nothing.
void DrawDifficultyName(int x, int y, int active, int withPrefix, int difficultyIndex);
void DrawDifficultyLabel(int active, int x, int y, const char* name, uint32_t colour, const char* label,
                         int withPrefix);

// ---------------------------------------------------------------------------------------------------------
// Loadout screen: page 1 of scene 131, and the button painters that the mode screens, the replay list and the
// records screen share
// ---------------------------------------------------------------------------------------------------------

constexpr int kPerkListLength = 16;

extern uint8_t gLoadoutRevealFrames;  // reveal count of the panels, +2 a frame up to 240
extern uint8_t gLoadoutChangeFrames;  // 30 after a choice changed; the perk list is rebuilt above 24
extern uint8_t gLoadoutLock;          // while set the screen takes no clicks and hovers nothing
extern uint8_t gShowButtonTags;       // corner tags with the key names on the weapon buttons
extern double gPerkList[kPerkListLength]; // perk numbers in order, -1 empty
extern int32_t gShieldPortraitZoom;   // 0..40: the shield portrait's way from the panel to its corner
extern int32_t gLoadoutHighlightFrames[3]; // 0..300: the left side, the weapon side and "決定" under the mouse
extern double gLoadoutPortraitX;      // the character portrait's eased top-left corner
extern double gLoadoutPortraitY;
extern double gLoadoutTitleX;         // the section titles' eased place
extern double gLoadoutTitleY;

extern ImageHandle gLoadoutBackdropImage;       // "UDT\select02.png"
extern ImageHandle gLoadoutHoldImage;           // "RES\sys\hold.bmp"
extern ImageHandle gCharacterPortraitImages[3];
extern ImageHandle gCharacterNameImages[6];     // [c] upper row, [c + 3] lower row
extern ImageHandle gShieldPictureImages[3];
extern ImageHandle gShieldNameImages[6];        // [c] upper row, [c + 3] lower row
extern ImageHandle gButtonFrameImages[2];       // "RES\sys\messeBox.bmp"
extern ImageHandle gGuardianImages[2];          // 0 the dragon, 1 the emperor

void RunLoadoutScreen();
// The control under the mouse: 1 main shot, 2 shield bash, 3 shield shot, 5 melee, 7 guardian, 92 the stat
// chart, 99 "決定", 89 the shield portrait, 90 the character panel, 250 nothing; 0 while the screen is locked.
int PickLoadoutControl();
void CycleLoadoutChoice(int control);
void BuildPerkList(int character, int guardian);
void DrawStatChart();
void DrawPerkPanel();
void DrawLoadoutPanels(int control);
void DrawLoadoutShieldPicture();
// Button painters, each called with part 0 (the backdrop) and then part 1 (the face). alpha -1 draws the face
// unblended; hovered 1 writes the tooltip with its click footer, 2 (the mode screens' summary) without.
void DrawWeaponButton(int part, int x, int y, int weaponId, FontHandle font, int alpha, int hovered);
void DrawMeleeWeaponButton(int part, int x, int character, int alpha, int hovered);
void DrawGuardianButton(int part, int x, int y, int guardian, FontHandle font, int alpha, int hovered);
void DrawButtonTag(int x, int y, const char* text, uint32_t colour);
void ResetLoadoutButtons();
// Also loads the mode screens' pictures (LoadModeScreenImages) and sets the difficulty caption.
void LoadLoadoutImages();

// ---------------------------------------------------------------------------------------------------------
// Replay list, replay saving and the records screen
// ---------------------------------------------------------------------------------------------------------

extern int32_t gReplayChosenEntry; // replay list: the entry whose stage list was chosen (0..20)
extern int32_t gReplayHoverEntry;  // the list entry under the mouse, -1 none
extern int32_t gReplayStageListFrames; // the stage list's opening count, 0 closed, up to 10
extern int32_t gReplayExitFrames;  // the exit fade of the replay list and the records screen, 0 none
extern int32_t gReplayAskFrames;   // scene 133: 0 asking, 1..20 fading into the save screen, then the save screen
constexpr int kReplayAskFadeFrames = 20;
constexpr int kReplaySaveScreenStep = kReplayAskFadeFrames + 1;
extern int32_t gReplayFigureLevel; // the replay list's figure, 0..90
extern int32_t gReplayTitleInput;  // the title field of the save screen, -1 none
extern uint8_t gReplaySaveFailed;  // the last save could not be written (shown on the save screen)

void RunReplayMenu();
void AskSaveReplay();
void RunReplaySaveScreen();
// Interactive 1: hovering highlights and clicks choose. The clicked entry, or -1.
int DrawReplayList(int interactive);
void DrawReplayDetails(int entry);
void DrawReplayMenuFigure();

// The records screen starts on page 1 at rest with its blink counter at 0.
extern int32_t gRecordsTargetPage;
extern int32_t gRecordsSlideFrames; // 20 at the start of a slide, 0 at rest
extern double gRecordsSlideOffset;
extern int32_t gRecordsBlink;       // 0..62
extern int32_t gRecordsArrowTarget; // the page a click goes to, -1 none
extern int32_t gPlayTimeShown[3];   // seconds, minutes, hours
void EnterRecordsScreen();
void RunRecordsScreen();
void DrawRankingTable(int table, int x, uint32_t colour);
void DrawRankingRowDetails(int table, int row, int stage);
void DrawPlayTime();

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
extern int32_t gStoryClearNoteFrames;
extern ImageHandle gStagePictureImage;   // "RES\sys\STAGE.png"
extern ImageHandle gStageNumberImages[10]; // "RES\sys\STAGEnum.png"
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
// The stage-clear tally and the records screen's page
// ---------------------------------------------------------------------------------------------------------

void RunStageClearTally();

extern int32_t gRecordsPage;   // the records screen's page

// =========================================================================================================
// The in-game side: the frame driver, stage start and difficulty, the stage timer and score counters, and
// the shell services other modules reach during play (replays, the stage-clear tally, the front end, pause
// and the stage sequence).
// =========================================================================================================

// ---------------------------------------------------------------------------------------------------------
// In-game frame driver
// ---------------------------------------------------------------------------------------------------------

void RunInGameFrame();
void UpdateStageTimers();
void UpdateInGameFrame(double viewX, double viewY);
void DrawInGameFrame(int viewX, int viewY, int fullMapFlag);

// ---------------------------------------------------------------------------------------------------------
// Stage start and difficulty
// ---------------------------------------------------------------------------------------------------------

// runStartFlag 1: the first stage of a run (shared images, replay recording restarted); 0 a following stage.
void BeginStage(int difficultyCode, int runStartFlag);
// The argument is the difficulty code minus 3; other codes leave every value as the caller set it.
void ApplyDifficultyTuning(int tuningCode);
// What every run start does: the base values (8.6, 1.0, 2), then the tuning of the code when it has one.
void SetDifficultyTuningForCode(int difficultyCode);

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
extern uint8_t gReplayEndRequest; // a click during the demo ends it
extern int32_t gBonusTickCount;
extern char gReplayTitle[16];     // the title typed when saving
extern int8_t gDemoNextEntry;     // -1 the shipped demo, else the list entry the next demo searches from

// One replay as the list shows it: the header of a slot file unpacked. Entries 0..19 are slots 1..20,
// entry 20 the shipped demo.
constexpr int kReplayListCount = 21;
constexpr int kDemoEntry = 20;
struct ReplayListEntry {
    uint8_t present;
    char title[16];       // always terminated
    uint8_t difficulty;
    uint8_t lastStage;    // 8: a survival run
    uint8_t storyFlag;
    int32_t score[10];    // [0] the run, [1..9] the stages; -1 no data
    int32_t avoided[10];
    int32_t destroyed[10];
    uint8_t month;
    uint8_t day;
    uint8_t character;
    uint8_t melee;
    uint8_t weaponCode;
    uint8_t weaponDigits[3]; // main, shield, third; 255 when cleared
    int32_t frameCounts[10];
    int32_t lifeSnapshot[10];
    int32_t bonusTickSnapshot[10];
    uint8_t dropLevelSnapshot[10];
    int32_t gaugeSnapshot[10];
};
extern ReplayListEntry gReplayList[kReplayListCount];

void RecordReplayFrame();
void PlaybackReplayFrame();
// The words of a scene's clicks that no recorded frame has taken yet (the stage ended, or the run was left,
// within a few frames of the scene's end) go into the frames after the last recorded one, each holding that
// frame's mouse and counters: without them the scene would play back on the playback clock.
void PlacePendingEventClickWords();
void ClearReplayBuffer();
void ResetReplayRecording();
// 0, or -1 when the stream file could not be written (the run's replay is then incomplete).
int AppendStageToReplayTemp(int nextStage);
// 0 when the slot file was written whole; -1 leaves the slot's old file as it was.
int WriteReplayFile(int slot);
void ScanReplaySlots();
int LoadReplay(int entry, int startStage, int storyFlag);
void RestoreStageSnapshot(int stage);
void RunReplayFrame();
void StartDemoPlayback();
void ClearReplayListEntry(int entry);
void DecodeListWeaponCode(int code, int entry);

// ---------------------------------------------------------------------------------------------------------
// Stage clear tally
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gStageEndScene; // the scene the finished stage ran in (0 played, 22 replay)
extern int32_t gTallyScoreBefore;   // gScore[0] before the clear bonuses
extern int32_t gTallyShownScore;    // the tally's score as it counts up
extern int32_t gTallyBonusTextFlag; // 0 not tried, else what the bonus-text export answered
extern double gTallyLifePercent;    // the life left in percent that the clear credited
extern int32_t gTallyRowPoints[4];  // each row's points as credited: avoided, destroyed, life, time
extern int32_t gTallyDemoWaitFrames; // frames a demo's tally has shown its counted-up total with the prompt
void ComputeStageScore();

// ---------------------------------------------------------------------------------------------------------
// Front end: scenes, fades, widgets and fonts
// ---------------------------------------------------------------------------------------------------------

extern uint8_t gMenuDelayFrames;
extern uint8_t gMenuAnimFrames;

void StartStageOrReplay(int playback, int stage);
void RequestTitleScene();
void ReleaseStageAssets();

void CreateMenuFonts();
void SetTooltipLine(int line, const char* text, uint32_t colour, FontHandle font);
void ClearTooltipLines();
void DrawTooltipPanel(int x, int y, int wide);

// Loadout and mode screens.
void SetDifficultyCaption();

// ---------------------------------------------------------------------------------------------------------
// Pause and the stage sequence
// ---------------------------------------------------------------------------------------------------------

