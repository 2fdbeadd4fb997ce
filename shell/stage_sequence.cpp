// The life of one stage from its first frame to the moment it is left: the start sequence keyed to the
// stage frame, the goal test after every target's death, the clear sequence that ends in the tally, the
// failure end that fades back to the front end, and the pause with its question and its tutorial page.
#include "shell/shell.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>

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

namespace {

// The centre message cells; a failure end's kind is the cell it shows.
constexpr int kCentreStart = 0;
constexpr int kCentreClear = 1;
constexpr int kCentreEventEnding = 2;
constexpr int kCentreTimeOut = 4;
constexpr int kCentrePauseClose = 5;

// Stage frames of the start sequence.
constexpr int kBannerFrame = 1;
constexpr int kMusicFrame = 101;
constexpr int kCaptionFrame = 131;
constexpr int kCapturesFreedFrame = 138;
constexpr int kCombatFrame = 289;
constexpr int kOpeningDialogueFrame = 359;
constexpr int kEndSequencesFrame = 460;

constexpr int kPauseCloseFrames = 40;
constexpr int kTutorialLoopFrames = 1060;

const char kReturnToTitleQuestion[] = "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48";

void DrawCentreMessage(int cell)
{
    if (cell < 0 || cell >= 6) return;
    KitDrawRotatedImage(400, 350, 1.0, 0.0, gCentreMessageImages[cell], 1);
}

void StopCombat()
{
    gEnemyFireEnabled = 0;
    SelfDestructAllMissiles();
    ResetEnemyGunfire();
}

bool IsStageGoalMet()
{
    switch (gStageGoalType) {
    case 0:
    case 7:
        return gStageTargetsLeft == 0;
    case 1:
        return gUnits[2].hitPoints <= 0;
    default:
        // every unit still holding hit points is one that neither counts nor blocks the goal
        for (const UnitRecord& u : gUnits) {
            if (u.hitPoints > 0 && u.targetClass != 2) return false;
        }
        return true;
    }
}

void ClearLightningBolts()
{
    for (LightningBolt& bolt : gLightningBolts) bolt = LightningBolt{};
    gLightningBoltNext = 0;
}

void StartFailureEnd(int kind)
{
    StopCombat();
    gHudVisible = 0;
    gEndSequenceCounter = 1;
    gStageEndKind = uint8_t(kind);
}

void RunStartSequence(int b)
{
    if (b == kCaptionFrame) ShowStageGoalCaption();
    if (b == kOpeningDialogueFrame) PostStageStartDialogue(gStageNumber);
    if (b >= kCaptionFrame && b <= kCombatFrame) {
        DrawCentreMessage(kCentreStart);
        if (b == kCombatFrame) {
            gEnemyFireEnabled = 1;
            gStageTimerRunning = 1;
            gEndSequenceCounter = 0;
            return;
        }
    }
    if (b == kMusicFrame) PlayCurrentBgm();
    if (b == kBannerFrame) {
        TriggerBannerByCode(gStageNumber);
        // a run that goes on from a tally zooms in from the tally's own capture
        if (gScreenCaptureImage <= 0) {
            KitDrawImage(0, 0, gFrameFullImage, 1);
            RetileScreenCapture();
        }
    }
    if (b < 100) DrawScreenCaptureZoom(100 - b);
    if (b == kCapturesFreedFrame) {
        FreeScreenCapture();
        if (gPlayfieldCaptureImage > 0) KitDeleteHandle(gPlayfieldCaptureImage);
        gPlayfieldCaptureImage = 0;
    }
}

void RunFailureEnd()
{
    gInvulnerableTicks = 2;
    const int count = ++gEndSequenceCounter;
    if (count < 240) DrawCentreMessage(gStageEndKind);
    SetBgmFadeVolume(TruncToInt((250 - count) * 0.4));
    if (count == 360) StoreStageFrameCount(gStageFrame - 60, 0, 0);
    if (count >= 360) LeavePauseToTitle();
}

void LeaveStageForTally()
{
    CaptureScreen();
    CapturePlayfield();
    ComputeStageScore();
    const bool lastStage = gStageNumber == 7;
    // a replay of the last stage only shows a clear: the player's story record is not touched
    if (lastStage && gStoryMode && gSceneId != SceneReplay) {
        // two marks are kept; the records screen counts any choice above 0 as the second
        gStoryClearedWithMelee[GetSelectedMeleeChoice() == 0 ? 0 : 1] = 1;
        const int difficulty = GetDifficultyIndex();
        if (gPlayerCharacter < 3 && difficulty >= 0 && difficulty < 4) gStoryClears[gPlayerCharacter][difficulty] += 1;
        WriteStoryCounters();
    }
    StoreStageFrameCount(gStageFrame, 0, lastStage ? 1 : 0);
    if (gSceneId != SceneReplay) RaiseStoryProgress(gStageNumber);
    else RestoreNormalFramePace(); // the tally runs at the normal pace even after a fast-forward
    gStageEndScene = gSceneId;
    gSceneId = SceneStageClear;
    gStageFrame = 0;
}

void RunClearSequence(int b, int c)
{
    if (b == c) {
        gFadeLevel = 0;
        KitPlaySound(gSeClear, SoundPlayTypeBackground, 1);
        ResetAllMessageSlots();
    }
    if (b < c + 180) {
        DrawCentreMessage(kCentreClear);
        if (b == c + 34 || b == c + 124) CollectAllCoins();
    }
    if (b < c + 360) SetBgmFadeVolume(TruncToInt((c - b + 250) * 0.4));
    if (b == c + 300) LeaveStageForTally();
}

void EndPause()
{
    gHudVisible = 1;
    gPaused = 0;
    gMenuAnimFrames = 0;
    // the music was stopped where it stood; a player who turned the music off hears none
    if (!gTutorialPageOpen && gBgmVolume > 0 && gBgmCurrent > 0) KitPlaySound(gBgmCurrent, SoundPlayTypeLoop, 0);
    gTutorialPageOpen = 0;
}

void DrawPauseClosing(int n)
{
    for (int i = std::max(0, 4 * n - 29); i < 4 * n; ++i) {
        KitSetDrawBlendMode(BlendModeAdd, 2 * (i - 4 * n) + 60);
        KitDrawRotatedImageAt(400, 300, 32, 125, 1.0, i * 0.0125 * kGamePi, gChipBigImages[0], 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
    if (gCentreMessageImages[kCentrePauseClose] > 0)
        KitDrawRotatedImageAt(400, 300, 150, 15, 1.0, 0.0, gCentreMessageImages[kCentrePauseClose], 1, 0);
}

void RunPauseQuestion()
{
    const int choice = PickYesNo();
    if (gPressMouseLeft == 1 && choice == 1) {
        if (gSceneId == SceneInGame) StoreStageFrameCount(gStageFrame - 60, 1, 0);
        KitPlaySound(gSeOk, SoundPlayTypeBackground, 1);
        ReturnToTitle(gSceneId);
        return;
    }
    if (gPressPause == 1 || gPressMouseRight != 0 || (gPressMouseLeft == 1 && choice == 2)) {
        gMenuAnimFrames += 1;
        KitPlaySound(gSeCansel, SoundPlayTypeBackground, 1);
    }
    if (gMenuDelayFrames > 0) {
        --gMenuDelayFrames;
        KitSetDrawBlendMode(BlendModeAlpha, (30 - gMenuDelayFrames) * 8);
    } else {
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    DrawYesNoPanel(choice, 1);
    KitDrawText(285, 260, kReturnToTitleQuestion, KitPackColor(155, 105, 55), gMenuFont20);
    KitSetDrawBlendMode(BlendModeNone, 0);
    gTooltipOpen = int8_t(gTooltipOpen - 1);
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    DrawTooltipPanel(gMouseX, gMouseY, 1);
    KitSetClipRect(100, 20, 700, 580);
}

// ---- the tutorial page ----------------------------------------------------------------------------------

uint32_t TutorialTextColour() { return KitPackColor(255, 238, 238); }
const char kTutorialTitle[] = "-\x81\x40\x94\xad\x8e\xcb\x8a\xed\x82\xcc\x8d\xc4\x8b\x4e\x93\xae\x81\x40-";
const char kTutorialGrab1[] = "\x83\x56\x81\x5b\x83\x8b\x83\x68\x83\x6f\x83\x62\x83\x56\x83\x85\x82\xc5";
const char kTutorialGrab2[] = "\x81\x40\x83\x4e\x83\x8a\x83\x58\x83\x5e\x83\x8b\x82\xf0\x82\xc2\x82\xa9\x82\xf1\x82\xc5";
const char kTutorialLink1[] = "\x8c\xf5\x82\xe9\x8a\xe2\x82\xcc\x8b\xdf\x82\xad\x82\xc5\x83\x6f\x83\x62\x83\x56\x83\x85\x82\xb5";
const char kTutorialLink2[] = "\x81\x40\x90\xc2\x82\xa2\x8a\xe2\x82\xc9\x8d\xc4\x90\xda\x91\xb1\x82\xb7\x82\xe9(8\x8c\xc2)";
const char kTutorialLaunch[] = "\x82\xa4\x82\xbf\x82\xa0\x82\xb0\x82\xe9(\x91\x53\x8e\xa9\x93\xae)";
const char kTutorialEnd[] = "\x81\x40\x82\xa8\x82\xed\x82\xe8\x81\x42";
const char kTutorialBack[] = "\x82\xc5\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9";

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

void DrawBriefing(int cell, int x, int y, int px, int py, double scale, double angle, int mirror)
{
    if (gBriefingImages[cell] > 0) KitDrawRotatedImageAt(x, y, px, py, scale, angle, gBriefingImages[cell], 1, mirror);
}

void DrawGrabPhase(int b, int backdropAlpha)
{
    DrawBriefing(5, 400, 300, 280, 220, 1.0, 0.0, 0);
    int shieldX = 220, shieldY = 220, crystalX = 400, crystalY = 300;
    if (b > 160) {
        const int push = Clamp(2 * (b - 200), 0, 180);
        const int lift = Clamp(TruncToInt((b - 200) * 0.1), 0, 12);
        shieldX = 220 + std::min(b - 160, 24) + push;
        shieldY = 220 + std::min(b - 160, 24) - lift;
        crystalX = 400 + push;
        crystalY = 300 - lift;
    }
    KitSetDrawBlendMode(BlendModeAdd, backdropAlpha);
    DrawBriefing(2, shieldX, shieldY, 180, 180, 0.4, 0.0, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    if (b <= 280) {
        DrawBriefing(3, crystalX, crystalY, 280, 220, 1.0, 0.0, 0);
    } else {
        DrawBriefing(4, crystalX, crystalY, 280, 220, 1.0, 0.0, 0);
        SpawnLightningBolt(crystalX - 80, crystalY + 30, 550, 320); // a bolt lasts one drawn frame
    }
    if (b < 160 && b % 24 >= 12) DrawBriefing(1, 400, 300, 280, 220, 1.0, 0.0, 0);
}

// How far the launched object has risen (negative up) at loop frame b.
int LaunchHeight(int b)
{
    if (b <= 680) return 0;
    if (b <= 710) return (680 - b) * 2;
    if (b <= 800) return TruncToInt((b - 710) * 0.5 - 60);
    return 7140 - 24 * (b - 500);
}

void DrawLaunchPhase(int b, int t)
{
    DrawBriefing(4, 300, 300, 100, 220, 0.5, 0.0, 0);
    DrawBriefing(4, 500, 280, 100, 220, 0.5, 0.0, 0);
    DrawBriefing(4, 400, 370, 100, 220, 0.5, 0.0, 0);
    const double angle = b <= 560 ? 0.0 : b <= 620 ? 0.3 * t : 0.5 * t;
    const int h = LaunchHeight(b);
    const UnitRecord& carrier = gUnits[1];
    if (IsPilotIndex(carrier.pilotIndex) && gPilots[carrier.pilotIndex].spriteImage > 0)
        KitDrawRotatedImageAt(462, 300 + h, 45, 45, 0.35, angle, gPilots[carrier.pilotIndex].spriteImage, 1, 1);
    if (b < 811) {
        SpawnLightningBolt(450, 300 + h, 330, 314);
        SpawnLightningBolt(460, 310 + h, 434, 396);
        SpawnLightningBolt(470, 298 + h, 550, 290);
    }
}

// The sequence's pictures at stage frame b, as the pass that reached it drew them.
void DrawStageSequence(int b)
{
    if (b < kEndSequencesFrame) {
        if (b >= kCaptionFrame && b <= kCombatFrame) DrawCentreMessage(kCentreStart);
        if (b < 100) DrawScreenCaptureZoom(100 - b);
        return;
    }
    if (gStageClearFrame < 1) {
        if (gEndSequenceCounter != 0 && gEndSequenceCounter < 240) DrawCentreMessage(gStageEndKind);
    } else if (b < gStageClearFrame + 180) {
        DrawCentreMessage(kCentreClear);
    }
}

} // namespace

void CheckStageGoal(int causeFlag, int unit)
{
    RunStageTargetDestroyedHook(unit, causeFlag, gStageTargetsLeft);
    if (gStageClearFrame >= 0 || !IsStageGoalMet()) return; // a stage is cleared once
    // A stage an event has ended stays lost: a unit hit while the scene was asked for is left at -1, so the
    // goal sees it fallen, and its death runs after the scene. A time-out is no such ending: what is still in
    // flight when the time runs out may yet clear the stage.
    if (gEndSequenceCounter != 0 && gStageEndKind == kCentreEventEnding) return;
    gStageClearFrame = gStageFrame + 5;
    StopCombat();
    gStageTimerRunning = 0;
    gRumbleStopCountdown = 99;
}

void ResetAndCheckStageGoal()
{
    if (!gEnemyFireEnabled) return;
    gStageGoalType = 0;
    gStageTargetsLeft = 0;
    CheckStageGoal(0, -1);
}

void StartStageEndOnTimeout()
{
    if (gStageClearFrame > 0) return;
    StartFailureEnd(kCentreTimeOut);
}

int StartStageEndFromEvent()
{
    if (gStageClearFrame > 0) return 1;
    StartFailureEnd(kCentreEventEnding);
    gStageTimerRunning = 0;
    return 1;
}

void RunStageSequence(int gameStepped)
{
    const int b = gStageFrame;
    // The work of stage frame b ran on the pass that reached it; a pass that did not step the game only
    // draws, or a pause would post, count and collect again on every pass it stays open.
    if (!gameStepped) {
        DrawStageSequence(b);
        return;
    }
    if (gRumbleStopCountdown < 100) {
        const int was = gRumbleStopCountdown--;
        if (was == 1) KitStopSound(gSeGoro05F);
    }
    if (b < kEndSequencesFrame) {
        RunStartSequence(b);
        return;
    }
    if (gStageClearFrame < 1) {
        if (gEndSequenceCounter != 0) RunFailureEnd();
    } else {
        RunClearSequence(b, gStageClearFrame);
    }
}

void LeavePauseToTitle()
{
    gFadeMode = 3;
    StepScreenFade();
    if (gFadeLevel > 120) ReturnToTitle(gSceneId);
    if (gFadeLevel >= 110) gHudVisible = 0;
}

void CheckPauseKey()
{
    if (gPressPause == 0 || gPaused || !gEnemyFireEnabled) return;
    gPaused = 1;
    gPauseFrames = 0;
    gHudVisible = 0;
    gMenuDelayFrames = 24;
    gTooltipOpen = 1;
    gPressPause = 2; // the press that opened the pause does not also close it
    KitPlaySound(gSePause, SoundPlayTypeBackground, 1);
    KitStopSound(gBgmCurrent);
    gMenuAnimFrames = 0;
}

void OpenTutorialPause()
{
    ResetAllMessageSlots();
    // A playback pauses on the frame its run paused on, so that the frame's last steps (the HUD's, which a
    // hidden HUD skips) run as they ran; the page then closes by itself at the playback's next pass, as the
    // player closed it (DrawTutorialPage), cancel sound included: it waits for a player, never for a viewer.
    // Its opening is silent in a playback, without the pause's sound and tooltip.
    gPaused = 1;
    gHudVisible = 0;
    gMenuDelayFrames = 24;
    gPauseFrames = 0;
    gMenuAnimFrames = 0;
    gTutorialPageOpen = 1;
    if (gSceneId != SceneReplay) {
        gTooltipOpen = 1;
        KitPlaySound(gSePause, SoundPlayTypeBackground, 1);
    }
    ClearLightningBolts();
}

void RunPauseScreen()
{
    if (!gPaused) return;
    gPauseFrames += 1;
    if (gMenuAnimFrames != 0) {
        const int n = ++gMenuAnimFrames;
        DrawPauseClosing(n);
        if (n > kPauseCloseFrames) EndPause();
        return;
    }
    if (gTutorialPageOpen) {
        DrawTutorialPage();
        return;
    }
    RunPauseQuestion();
}

void DrawTutorialPage()
{
    const int t = gPauseFrames;
    const int b = t % kTutorialLoopFrames;
    const int backdropAlpha = std::min(8 * t, 255);
    KitSetDrawBlendMode(BlendModeAlpha, backdropAlpha);
    DrawBriefing(0, 400, 300, 280, 220, 1.0, 0.0, 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
    if (backdropAlpha > 240) {
        DrawGlowText(260, 90, kTutorialTitle, TutorialTextColour(), 255);
        const int grabAlpha = b < 240 ? std::min(20 * b + 64, 255) : b < 500 ? 64 : 0;
        const int linkAlpha = b < 240 ? 64 : b < 500 ? std::min(20 * b - 4736, 255) : 0;
        const int launchAlpha = b < 500 ? 0 : std::min(20 * (b - 500), 255);
        DrawGlowText(360, 150, kTutorialGrab1, TutorialTextColour(), grabAlpha);
        DrawGlowText(360, 174, kTutorialGrab2, TutorialTextColour(), grabAlpha);
        DrawGlowText(160, 400, kTutorialLink1, TutorialTextColour(), linkAlpha);
        DrawGlowText(160, 424, kTutorialLink2, TutorialTextColour(), linkAlpha);
        DrawGlowText(240, 400, kTutorialLaunch, TutorialTextColour(), launchAlpha);
        if (b < 500) {
            DrawGrabPhase(b, backdropAlpha);
        } else {
            DrawLaunchPhase(b, t);
            if (b >= 831) DrawGlowText(230, 434, kTutorialEnd, TutorialTextColour(), launchAlpha);
        }
    }
    // the bolts are drawn unzoomed over the page; their jitter is the page's own look
    const double zoom = gCameraZoom;
    gCameraZoom = 1.0;
    JitterLightningBolt();
    DrawLightningBolt(0.0, 0.0);
    gCameraZoom = zoom;
    if (gMouseIconImage > 0) KitDrawRotatedImage(412, 492, 1.0, 0.0, gMouseIconImage, 1, 1);
    DrawGlowText(424, 478, kTutorialBack, TutorialTextColour(), 255);

    // The page's own frame is t 1; a playback closes it on the pass after, with what the player's close did,
    // its sound too.
    const bool playbackCloses = gSceneId == SceneReplay && t >= 2;
    if (gPressMouseRight == 1 || playbackCloses) {
        gMenuAnimFrames += 1;
        ClearLightningBolts();
        KitPlaySound(gSeCansel, SoundPlayTypeBackground, 1);
        PostMessageGroup952();
        ShowStageGoalCaption();
    }
}

void LoadBriefingImages()
{
    static const char* const kShieldPictures[3] = {"RES\\sys\\seb.bmp", "RES\\sys\\prox2.bmp", "RES\\sys\\Hcrown.bmp"};
    ReleaseImages(gBriefingImages, 6);
    ReleaseImages(&gMouseIconImage, 1);
    gBriefingImages[0] = KitLoadImage("RES\\gra\\bg\\saksen01.png", 0);
    gBriefingImages[1] = KitLoadImage("RES\\gra\\bg\\saksen02.png", 0);
    gBriefingImages[2] = KitLoadImage(kShieldPictures[gPlayerCharacter < 3 ? gPlayerCharacter : 0], 0);
    gBriefingImages[3] = KitLoadImage("RES\\gra\\bg\\saksen03.png", 0);
    gBriefingImages[4] = KitLoadImage("RES\\gra\\bg\\saksen031.png", 0);
    gBriefingImages[5] = KitLoadImage("RES\\gra\\bg\\saksen04.png", 0);
    gMouseIconImage = KitLoadImage("RES\\sys\\Mouse.png", 0);
}
