// The front end's scene machine: one frame function for every scene from 130 up, with the screen fade and
// the deferred switch to the requested scene; the title with its five items; the front end's start-up and
// the title assets with the data check; the way back from a run; the start fade into the first stage.
#include "shell/shell.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/asset_layouts.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>

int32_t gRequestedScene = SceneTitle;
uint8_t gFadeLevel;
uint8_t gFadeMode;
uint8_t gMenuDelayFrames;
uint8_t gMenuAnimFrames;

int32_t gTitleIdleFrames;
int16_t gIdlePrevMouseX;
int16_t gIdlePrevMouseY;
uint8_t gTitleHoverItem;
int32_t gTitleIntroFrames;
int32_t gTitleLogoOffset;
int32_t gTitleCreditOffset;
int32_t gTitleCreditFrames;
int32_t gMenuEntryFrames;
int16_t gLoadoutPage = 1;
double gLoadoutSpinA;
double gLoadoutSpinB;

ImageHandle gTitleImage = -1;
ImageHandle gTitleLogoImage = -1;
ImageHandle gTitleCreditImage = -1;
ImageHandle gEnteringImage = -1;
ImageHandle gMenuRayImage = -1;
ImageHandle gYesNoImages[2] = {-1, -1};
ImageHandle gMouseGreenImages[4] = {-1, -1, -1, -1};
ImageHandle gBlurBoxImage = -1;
ImageHandle gGradationBarBlueImage = -1;
ImageHandle gTitlePerkImages[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gEndingPortraitImage = -1;

namespace {

constexpr int kTitleItemCount = 5;
constexpr int kDemoPending = 9999;    // the title's idle count on the frame before the demo starts
constexpr int kDemoNoticeFrom = 9000; // above this the notice shows and no press can stop the demo
constexpr int kIntroFramesCap = 300;
constexpr int kSwitchFadeLevel = 60;
constexpr int kStartFadeFrames = 30;

// Fixed 15-byte label fields, as the game keeps them.
constexpr char kTitleItemLabels[kTitleItemCount][15] = {"GAME START", "REPLAY", "CONFIG", "SCORE", "QUIT"};
constexpr int kTitleHoverWidths[kTitleItemCount] = {184, 94, 94, 72, 56};

// Tooltip lines per item (a null second line for one-line tips) and the panel's height factor.
struct TitleTooltip {
    const char* first;
    const char* second;
    int8_t heightFactor;
};
const TitleTooltip kTitleTooltips[kTitleItemCount] = {
    // "Starts the game."
    {"\x83Q\x81[\x83\x80\x82\xf0\x8aJ\x8en\x82\xb5\x82\xdc\x82\xb7\x81" "B", nullptr, 24},
    // "Plays back replay data."
    {"\x83\x8a\x83v\x83\x8c\x83" "C\x83" "f\x81[\x83^\x82\xf0\x8d\xc4\x90\xb6\x82\xb5\x82\xdc\x82\xb7\x81" "B", nullptr,
     24},
    // "Volumes, key config," / "and the other settings."
    {"\x89\xb9\x97\xca\x82\xe2\x83L\x81[\x83R\x83\x93\x83t\x83" "B\x83O\x81" "A",
     "\x8a" "e\x8e\xed\x90\xdd\x92\xe8\x82\xf0\x8ds\x82\xa2\x82\xdc\x82\xb7\x81" "B", 36},
    // "Where the high scores and" / "the collected items are kept."
    {"\x83n\x83" "C\x83X\x83R\x83" "A\x82\xc6\x8e\xfb\x8fW\x83" "A\x83" "C\x83" "e\x83\x80\x82\xcc",
     "\x8bL\x98^\x82\xf0\x92\xad\x82\xdf\x82\xe9\x8f\xea\x8f\x8a\x81" "B", 36},
    // "Quit."
    {"\x8fI\x97\xb9\x81" "B", nullptr, 24},
};

// "Demo starting..."
constexpr const char kDemoNotice[] = "\x83" "f\x83\x82\x8bN\x93\xae\x92\x86...";
// "Data load failed"
constexpr const char kDataCheckCaption[] = "\x83" "f\x81[\x83^\x83\x8d\x81[\x83h\x8e\xb8\x94s";

struct DataCheck {
    const char* path;
    const char* message;
};
const DataCheck kDataChecks[4] = {
    // "RES.vud is damaged or cannot be found."
    {"RES\\gra\\logo\\TITLE.bmp",
     "RES.vud\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x94j\x91\xb9\x82\xb5\x82\xc4\x82\xa2\x82\xe9\x82\xa9\x81"
     "A\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B"},
    // "The vud file holds invalid data."
    {"RES\\Marker_Velquorine.bmp",
     "vud\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x95s\x90\xb3\x82\xc8\x83" "f\x81[\x83^\x82\xc5\x82\xb7\x81" "B"},
    // "The patch for the retail edition does not seem to be applied correctly."
    {"PA090\\090test.bmp",
     "\x90\xbb\x95i\x94\xc5\x97p\x82\xcc\x83p\x83" "b\x83`\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xbd\x82\xc1"
     "\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x82\xe6\x82\xa4\x82\xc5\x82\xb7\x81" "B"},
    // "The patch does not seem to be applied correctly."
    {"UDT\\test.bmp",
     "\x83p\x83" "b\x83`\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xbd\x82\xc1\x82\xc4\x82\xa2\x82\xc8\x82\xa2"
     "\x82\xe6\x82\xa4\x82\xc5\x82\xb7\x81" "B"},
};

constexpr const char* kMouseGreenPaths[4] = {
    "RES\\sys\\Mouse_Green01.png", "RES\\sys\\Mouse_Green02.png", "RES\\sys\\Mouse_Green03.png",
    "RES\\sys\\Mouse_Green04.png"};

// Every picture the front end's start-up loads (the data check, the title, the loadout and mode screens,
// the effects, the cursor and the gauges), in the order it loads them. A file left off is only read later by
// its own load; one the start-up no longer loads is read for nothing (the set-up test names both).
constexpr const char* kTitleSetUpImages[] = {
    "RES\\gra\\logo\\TITLE.bmp", "RES\\Marker_Velquorine.bmp", "PA090\\090test.bmp", "UDT\\test.bmp",
    "RES\\gra\\logo\\TITLElogo01.png", "RES\\gra\\logo\\rightCredit.png", "UDT\\obj\\recolaLight.png",
    "RES\\sys\\SUUJI_black.png", "RES\\sys\\smallSUUJI.bmp", "RES\\sys\\SUUJI.png", "RES\\sys\\DigitalCount.bmp",
    "RES\\sys\\DigitalCount.png", "RES\\sys\\fps.png", "RES\\sys\\hold.bmp", "UDT\\select02.png",
    "RES\\sys\\sele_lise.png", "RES\\sys\\sele_lion.png", "RES\\sys\\sele_Colona.png", "RES\\sys\\CHARACTERS.png",
    "RES\\sys\\seb.bmp", "RES\\sys\\prox2.bmp", "RES\\sys\\Hcrown.bmp", "RES\\gra\\logo\\SHIELDs.png",
    "RES\\sys\\messeBox.bmp", "RES\\sys\\PLUS_crim2.png", "RES\\sys\\PLUS_radius.png", "RES\\sys\\Mouse.png",
    "RES\\sys\\STAGE.png", "RES\\sys\\STAGEnum.png", "PA090\\PLAS_tatie.png", "UDT\\stand02.png",
    "RES\\gra\\obj\\ITEMcoin.png", "RES\\sys\\Mouse_Green01.png", "RES\\sys\\Mouse_Green02.png",
    "RES\\sys\\Mouse_Green03.png", "RES\\sys\\Mouse_Green04.png", "RES\\sys\\Bullet_reload.png",
    "RES\\sys\\Bullet_HMG1.png", "RES\\sys\\Bullet_HMG2.png", "RES\\sys\\Bullet_HMG3.bmp",
    "RES\\sys\\Bullet_FlaKwak.png", "RES\\sys\\Bullet_FlaK.png", "RES\\sys\\Bullet_smgReload.png",
    "RES\\sys\\Bullet_smg1.png", "RES\\sys\\Bullet_smg2.png", "RES\\sys\\Bullet_shotReload.png",
    "RES\\sys\\Bullet_shot1.png", "RES\\sys\\Bullet_shot2.png", "RES\\sys\\Bullet_rifle.png",
    "RES\\sys\\Bullet_GREwak.png", "RES\\sys\\Bullet_GRE.png", "RES\\sys\\Bullet_BTLwak.png",
    "RES\\sys\\Bullet_BTL.png", "RES\\sys\\Bullet_StG.png", "RES\\sys\\Bullet_wakX.bmp",
    "RES\\sys\\Bullet_PythonWak.png", "RES\\sys\\Bullet_PythonSilinder.png", "RES\\sys\\Bullet_Python.png",
    "RES\\sys\\ammo\\Bullet_VulcanWak.png", "RES\\sys\\Bullet_HBTN.png", "RES\\sys\\ammo\\Bullet_sawdOff.png",
    "RES\\sys\\ammo\\Bullet_LAYwak.png", "RES\\sys\\ammo\\Bullet_LAY.png", "RES\\sys\\Bullet_DGD.png",
    "RES\\sys\\ammo\\Bullet_PoP.png", "RES\\sys\\Blade_icon.png", "RES\\sys\\Blade_icon03.png",
    "RES\\sys\\shotBar.bmp", "RES\\sys\\shotTXT.bmp", "RES\\sys\\partnerTXT.bmp", "RES\\sys\\shotTXT02.bmp",
    "RES\\sys\\meleeTXT.bmp", "RES\\sys\\Bullet_selectWak.png", "RES\\sys\\Bullet_selectWak2.png",
    "RES\\sys\\Bullet_selectWak3.png", "RES\\gra\\obj\\Shard_HAHEN.png", "RES\\gra\\obj\\Shard_grass.png",
    "RES\\gra\\obj\\Shard_Braun.png", "RES\\gra\\obj\\ITEM_BIGcoin.png", "RES\\gra\\items\\kira.png",
    "UDT\\desplItem.png", "UDT\\ITEMwak.png", "RES\\gra\\EXP_color.png", "RES\\sys\\whiteP.bmp",
    "RES\\gra\\METEOexp.bmp", "RES\\gra\\METEOexp_G.bmp", "RES\\gra\\METEOexp_B.bmp", "RES\\sys\\SprkTrail01.png",
    "RES\\sys\\SprkTrail02.png", "RES\\sys\\SprkTrail03.png", "RES\\gra\\MARUwind03.png",
    "RES\\gra\\player\\HITODAMA_red.png", "RES\\gra\\player\\HITODAMA_blue.png",
    "RES\\gra\\player\\hitodamaFIRE_red.png", "RES\\gra\\player\\hitodamaFIRE.png", "RES\\gra\\obj\\paper.png",
    "RES\\gra\\Flak\\SNOWmark.png", "PA090\\taikikenRED.png", "RES\\gra\\DashRing.png", "RES\\gra\\explosion.bmp",
    "RES\\gra\\small_effect.png", "RES\\gra\\small_effect_2.png", "RES\\gra\\Laser\\Laser_mainGUNBlack4.png",
    "RES\\gra\\shipEXP.bmp", "RES\\gra\\shipEXPwhite.png", "RES\\gra\\missileContnairCover.png",
    "RES\\gra\\SPARK_line.png", "RES\\gra\\SPARK_line_s.png", "RES\\gra\\items\\GetLaser.png",
    "RES\\gra\\items\\GetLaser02.png", "RES\\gra\\blackEXP.bmp", "RES\\gra\\ji_shot02.png",
    "RES\\gra\\Laser\\Laser_mainGUN4.png", "RES\\sys\\SMOKE.png", "RES\\sys\\messe_ask.png",
    "RES\\sys\\enteringD.png", "RES\\sys\\BlrBOX.png", "RES\\sys\\GradeBAR\\gradationBAR_BLUE.bmp",
    "UDT\\ammo\\TITLEperk.png", "RES\\sys\\target_re.png", "RES\\sys\\Mouse01.bmp", "RES\\sys\\Mouse02.bmp",
    "PA090\\PLUS_drumvane.png", "RES\\sys\\EXPs.bmp", "RES\\gra\\items\\Basute_wind.png",
    "RES\\gra\\items\\Basute_IN.png", "RES\\sys\\OSENmeter_00.png", "RES\\sys\\OSENmeter_01.png",
    "RES\\sys\\OSENmeter_02.png", "RES\\sys\\OSENmeter_03.png", "RES\\sys\\OSENmeter_NAKA.png",
    "RES\\sys\\OSENmeter_NAKAred.png", "PA090\\kino_tatie.png",
};

int TitleItemX(int item) { return 70 + 10 * (item - 1); }
int TitleItemY(int item) { return 336 + 36 * (item - 1); }

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void SetWholeScreenClip()
{
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
}

void PlaySoundEffect(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

// The menu light beams start again from their first record, at the menus' brightness.
void RestartMenuBeams()
{
    ResetMenuParticles();
    gMenuParticleControl.next = 1;
    gMenuParticleControl.rayAlpha = 0.35;
}

// After every image was deleted at once, the front end's handles name nothing: forget them, so that nothing
// draws with them or deletes them again.
void ForgetFrontEndImages()
{
    for (ImageHandle* handle : {&gTitleImage, &gTitleLogoImage, &gTitleCreditImage, &gEnteringImage, &gMenuRayImage,
                                &gBlurBoxImage, &gGradationBarBlueImage, &gEndingPortraitImage})
        *handle = -1;
    std::fill(std::begin(gYesNoImages), std::end(gYesNoImages), -1);
    std::fill(std::begin(gMouseGreenImages), std::end(gMouseGreenImages), -1);
    std::fill(std::begin(gTitlePerkImages), std::end(gTitlePerkImages), -1);
}

void DeleteChestModel()
{
    if (gChestModel > 0) KitDeleteModel(gChestModel);
    gChestModel = -1;
}

// Every image and model of the run goes; the handles that named them are forgotten.
void DeleteRunImagesAndModels()
{
    KitDeleteAllImages();
    ForgetFrontEndImages();
    DeleteChestModel();
    FreeAllModels();
}

void StopAndDeleteCurrentBgm()
{
    if (gBgmCurrent > 0) {
        KitStopSound(gBgmCurrent);
        KitDeleteHandle(gBgmCurrent);
    }
    gBgmCurrent = 0;
}

void ReportDataCheckFailure(const char* message)
{
    ChangeWindowMode(1); // a message box cannot be seen over a full screen
    // An archive refused for its key is not damaged data: say that, once, instead of four wrong boxes.
    if (!TellArchiveKeyProblemOnce(kDataCheckCaption)) KitMessageBox(message, kDataCheckCaption);
    KitPostQuit();
}

// Steps a slide-in offset toward 0.
int32_t DecayOffset(int32_t offset)
{
    return offset <= 1 ? 0 : TruncToInt(offset * 0.9);
}

void DrawDemoNotice()
{
    KitSetDrawBlendMode(BlendModeAlpha, 124);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, 0, 1);
    SetBlendOff();
    DrawShadowedText(300, 280, kDemoNotice);
}

void RunTitleScene()
{
    ++gTitleIdleFrames;
    if (gTitleIdleFrames > kDemoPending) {
        gTitleIdleFrames = 0;
        StartDemoPlayback();
    } else if (gTitleIdleFrames > std::abs(int(gDemoIdleSeconds)) * 60) {
        gTitleIdleFrames = kDemoPending;
        gPressMouseLeft = 0;
        gPressMouseRight = 0;
    }
    DrawTitleMenu();
    if (gTitleIdleFrames > kDemoNoticeFrom) DrawDemoNotice();
    if (gRequestedScene == SceneTitle) HandleTitleClick();
    // A right press during the GAME START fade-out takes it back.
    if (gPressMouseRight == 1 && gRequestedScene != SceneTitle) {
        RequestTitleScene();
        RestartMenuBeams();
        gStoryMode = 0;
    }
}

// Wraps a turning angle past pi round to -pi.
double StepSpin(double angle, double step)
{
    angle += step;
    return angle > kGamePi ? -kGamePi : angle;
}

void RunLoadoutScene()
{
    gLoadoutSpinA = StepSpin(gLoadoutSpinA, 0.0514);
    gLoadoutSpinB = StepSpin(gLoadoutSpinB, 0.0257);
    if (gLoadoutPage == 2) RunModeScreens();
    else RunLoadoutScreen();
}

// Scenes 134 and 140: the screen over the title picture, with a 25-frame cross-fade out of the title.
void RunScreenOverTitle(void (*runScreen)())
{
    KitDrawImage(0, 0, gTitleImage, 0);
    gMenuEntryFrames = std::min(gMenuEntryFrames + 1, 26);
    runScreen();
    if (gMenuEntryFrames <= 25) {
        KitSetDrawBlendMode(BlendModeAlpha, 255 - 10 * gMenuEntryFrames);
        KitDrawImage(0, 0, gTitleImage, 0);
        SetBlendOff();
        DrawTitleItemsFading(122 - 5 * gMenuEntryFrames);
    }
}

void RunStartFade()
{
    const int n = gMenuAnimFrames;
    if (n >= kStartFadeFrames) {
        gSceneId = SceneInGame;
        gPlaybackMode = 0;
        SaveLoadoutSettings();
        ReleaseStageAssets();
        BeginStage(gDifficultyCode, 1);
        return;
    }
    KitSetDrawBlendMode(BlendModeAlpha, TruncToInt((kStartFadeFrames - n) * 8.3));
    DrawScreenCapture();
    KitSetDrawBlendMode(BlendModeAlpha, 12 * n);
    KitDrawRotatedImage(400, 300, 1.0, 0.0, gEnteringImage, 1);
    SetBlendOff();
    gMenuAnimFrames = uint8_t(n + 1);
}

void LoadMenuImages()
{
    ReplaceStrip(gYesNoImages, 2, "RES\\sys\\messe_ask.png");
    ReplaceImage(gEnteringImage, "RES\\sys\\enteringD.png");
    for (int k = 0; k < 4; ++k) ReplaceImage(gMouseGreenImages[k], kMouseGreenPaths[k]);
    ReplaceImage(gBlurBoxImage, "RES\\sys\\BlrBOX.png");
    ReplaceImage(gGradationBarBlueImage, "RES\\sys\\GradeBAR\\gradationBAR_BLUE.bmp");
    ReplaceStrip(gTitlePerkImages, 16, "UDT\\ammo\\TITLEperk.png");
}

} // namespace

// ---- the scene machine -------------------------------------------------------------------------------------

void StepScreenFade()
{
    switch (gFadeMode) {
    case 0:
        if (gFadeLevel > 0) --gFadeLevel;
        break;
    case 1:
        gFadeLevel = uint8_t(std::min(gFadeLevel + 2, kSwitchFadeLevel));
        break;
    case 2:
        gFadeLevel = uint8_t(std::max(gFadeLevel - 4, 0));
        break;
    case 3:
        gFadeLevel = uint8_t(gFadeLevel + 5); // the in-game fade-outs act once it passes 120, before it wraps
        break;
    default:
        break;
    }
    if (gMenuDelayFrames > 0) --gMenuDelayFrames;
}

void RunFrontEndFrame()
{
    const int bright = 255 - TruncToInt(gFadeLevel * 5.1);
    KitSetDrawBright(bright, bright, bright);
    if (gTooltipOpen > INT8_MIN) --gTooltipOpen;
    PollInput();
    SpawnTitleSparkles();

    if (gTitleIdleFrames > kDemoNoticeFrom) {
        gPressMouseLeft = 0;
        gPressMouseRight = 0;
    } else if (gPressMouseLeft != 0 || gPressMouseRight != 0 || gMouseX != gIdlePrevMouseX ||
               gMouseY != gIdlePrevMouseY) {
        gTitleIdleFrames = 0;
    }
    gIdlePrevMouseX = gMouseX;
    gIdlePrevMouseY = gMouseY;
    gTitleIntroFrames = std::min(gTitleIntroFrames + 1, kIntroFramesCap);

    const uint8_t scene = gSceneId;
    switch (scene) {
    case SceneTitle: RunTitleScene(); break;
    case SceneLoadout: RunLoadoutScene(); break;
    case SceneConfig:
        RunConfigScreen();
        DrawConfigScreen();
        AdjustDemoIdleSeconds();
        break;
    case SceneAskSaveReplay: AskSaveReplay(); break;
    case SceneReplayList: RunReplayListScene(); break;
    case SceneRecords: RunRecordsScene(); break;
    case SceneStartFade:
        RunStartFade();
        return; // neither the fade step nor the cursor in this scene
    default: break; // scenes without a frame of their own: the fade and the cursor only
    }

    StepScreenFade();
    if (gFadeLevel >= kSwitchFadeLevel) {
        gSceneId = uint8_t(gRequestedScene & 0xFF);
        RestartMenuBeams();
        gFadeMode = 2;
        ResetLoadoutButtons();
        ResetModeScreens();
    }
    KitSetDrawBright(255, 255, 255);
    DrawMenuCursor();
}

void RequestTitleScene()
{
    gRequestedScene = SceneTitle;
    gSceneId = SceneTitle;
    gFadeMode = 2;
    PlaySoundEffect(gSeCansel);
}

// ---- start-up and the title assets -------------------------------------------------------------------------

void PreloadTitleImages()
{
    KitPreloadImages(kTitleSetUpImages, int(std::size(kTitleSetUpImages)));
}

void InitFrontEnd()
{
    gCameraZoom = 1.0;
    CreateMenuFonts();
    gHitStun = 0;
    gHitShake = 0;
    gLifeMax = 0;
    gLife = 0;
    gShield = 0;
    gMagic = 0;
    gShieldRecovery = 0;
    gSceneId = SceneTitle;
    gStoryMode = 0;
    gTitleHoverItem = 0;
    int mouseX = 0, mouseY = 0;
    KitGetMousePos(&mouseX, &mouseY);
    gDrawnCursorX = mouseX;
    gDrawnCursorY = mouseY;
    gBoostFrames = 0;
    gShowButtonTags = 0;
    gYesHoverFrames = 0;
    gNoHoverFrames = 0;
    gFadeMode = 0;
    LoadSettings();
    LoadTitleAssets(1);
    KitEndImagePreload();
    LoadSoundEffects();
    KitEndSoundPreload();
    ApplySoundEffectVolume(gSeVolume);
    RestartMenuBeams();
    KitSetSystemKeyLock(1, nullptr);
    KitWait(300);
}

void CheckDataFiles()
{
    bool failed = false;
    ReplaceImage(gTitleImage, kDataChecks[0].path);
    if (gTitleImage == -1) {
        ReportDataCheckFailure(kDataChecks[0].message);
        failed = true;
    }
    for (int k = 1; k < 4; ++k) {
        ImageHandle probe = KitLoadImage(kDataChecks[k].path);
        if (probe == -1) {
            ReportDataCheckFailure(kDataChecks[k].message);
            failed = true;
        } else {
            KitDeleteHandle(probe);
        }
    }
    // The captions' face ships with the data (the menu fonts register it): without it every caption would
    // draw in another face, so the start stops with a message instead.
    constexpr const char* kCaptionFontFile = "PA090\\cinecaption2.28.ttf";
    if (!failed && KitAddPrivateFont(kCaptionFontFile) != 0) StopStartForMissingAsset(kCaptionFontFile);
    ReplaceImage(gTitleLogoImage, "RES\\gra\\logo\\TITLElogo01.png");
    ReplaceImage(gTitleCreditImage, "RES\\gra\\logo\\rightCredit.png");
    RestartMenuBeams();
    ReplaceImage(gMenuRayImage, "UDT\\obj\\recolaLight.png");
}

void LoadTitleAssets(int first)
{
    ShutdownShieldRenderer();
    if (first == 0) DeleteRunImagesAndModels();
    gFlakNext = 0;
    gFadeLevel = 50;
    gMenuAnimFrames = 0;
    gMenuDelayFrames = 0;
    gEnemyBulletNext = 0;
    ResetCoinsAndSparkles();
    CheckDataFiles();
    LoadDigitImages();
    LoadLoadoutImages();
    ResetEffectsForStage(1, 1);
    // The title's own counters start again with its assets, and so does the question after a run.
    gReplayAskFrames = 0;
    gReplaySaveFailed = 0;
    gTitleIntroFrames = 0;
    gTitleLogoOffset = 0;
    gTitleCreditOffset = 0;
    gTitleCreditFrames = 0;
    gEffectSlots[0].worldX = 400.0;
    gEffectSlots[0].worldY = 300.0;
    LoadMenuImages();
    LoadEffectImages();
    LoadMouseCursor();
    gRequestedScene = SceneTitle;
    StopAndDeleteCurrentBgm();
    if (gBgmNext > 0) KitDeleteHandle(gBgmNext);
    gBgmNext = 0;
    LoadGaugeImages();
    ReplaceImage(gEndingPortraitImage, "PA090\\kino_tatie.png");
}

void ReleaseStageAssets()
{
    FreeScreenCapture();
    DeleteRunImagesAndModels();
    LoadEffectImages();
    ReplaceStrip(gYesNoImages, 2, "RES\\sys\\messe_ask.png");
}

// ---- leaving and continuing a run ----------------------------------------------------------------------------

void ReturnToTitle(int fromScene)
{
    RestoreNormalFramePace(); // a playback may end while it is fast-forwarded
    StopAndDeleteCurrentBgm();
    PrepareStageUnits(0, 0);
    SetWholeScreenClip();
    if (fromScene == SceneInGame) {
        gSceneId = SceneAskSaveReplay;
    } else if (fromScene == SceneReplay) {
        ReloadLoadoutSettings(); // playback replaced the player's own loadout
        if (gPlaybackMode != 0) {
            gSceneId = SceneTitle;
            gRequestedScene = SceneTitle;
        } else {
            gSceneId = SceneReplayList;
        }
    } else {
        // Only a played run or a playback ends here; any other caller would be left in its scene with the
        // title's assets, so it goes to the title.
        gSceneId = SceneTitle;
        gRequestedScene = SceneTitle;
    }
    gFadeMode = 2;
    LoadTitleAssets(0);
}

void StartStageOrReplay(int playback, int stage)
{
    StopAndDeleteCurrentBgm();
    SetWholeScreenClip();
    if (playback) {
        gStageNumber = uint8_t(stage);
        gSceneId = SceneReplay;
        ResetScores(stage, 0); // the stage's own entries and its shield-break count
        // A run kept before this stage had a frame ends its replay here, as the recording did: it is not
        // damaged, and no message says so.
        if (stage < 10 && gStageFrameCounts[stage] <= 0) {
            ReturnToTitle(SceneReplay);
            return;
        }
        // A replay without this stage's marker has nothing to play: leave as the replay list does.
        if (LoadReplay(gReplayChosenEntry, stage, 1) == 0) {
            ReturnToTitle(SceneReplay);
            return;
        }
        BeginStage(gDifficultyCode, 0);
        return;
    }
    if (stage >= 2 && stage <= 10) AppendStageToReplayTemp(stage);
    gStageNumber = uint8_t(stage);
    gSceneId = SceneInGame;
    ResetScores(stage, 0);
    BeginStage(gDifficultyCode, 0);
}

// ---- the title -------------------------------------------------------------------------------------------------

void DrawTitleBackground()
{
    KitDrawImage(0, 0, gTitleImage, 0);
    DrawMenuParticles();
    SpawnMenuParticles(0.003);

    char version[32];
    std::snprintf(version, sizeof version, "ver %3.2f%s", gVersion100 * 0.01, gVersionSuffix);
    KitDrawScaledText(580, 584, 0.75, 0.6, version, KitPackColor(215, 215, 215));

    const int n = gTitleIntroFrames;
    KitSetDrawBlendMode(BlendModeAlpha, std::min(TruncToInt(0.2 * n * n), 255));
    gTitleLogoOffset = DecayOffset(gTitleLogoOffset);
    KitDrawImage(gTitleLogoOffset, 0, gTitleLogoImage, 1);

    if (gTitleLogoOffset <= 40) {
        gTitleCreditFrames = std::min(gTitleCreditFrames + 1, 2550);
        const int c = gTitleCreditFrames;
        KitSetDrawBlendMode(BlendModeAlpha, std::min(TruncToInt(0.2 * c * c), 255));
        gTitleCreditOffset = DecayOffset(gTitleCreditOffset);
        KitDrawImage(20 - gTitleCreditOffset, 580, gTitleCreditImage, 1);
    }
    SetBlendOff();
    SetWholeScreenClip();
}

void UpdateTitleHover(int item, int x, int y)
{
    if (gRequestedScene != SceneTitle || item < 1 || item > kTitleItemCount) return;
    const int w = kTitleHoverWidths[item - 1];
    const bool over = x + 2 < gMouseX && gMouseX < x + w && y + 2 < gMouseY && gMouseY < y + 24;
    if (!over && item == gTitleHoverItem) gTitleHoverItem = 0;
    if (over && item != gTitleHoverItem) {
        PlaySoundEffect(gSeSelect);
        gTitleHoverItem = uint8_t(item);
    }
}

void DrawTitleMenu()
{
    DrawTitleBackground();
    for (int item = 1; item <= kTitleItemCount; ++item) {
        const int x = TitleItemX(item);
        const int y = TitleItemY(item);
        UpdateTitleHover(item, x, y);
        uint32_t colour = KitPackColor(205, 205, 255);
        int alpha = 105;
        if (item == gTitleHoverItem) {
            colour = KitPackColor(255, 122, 122);
            alpha = 255;
            KitSetDrawBlendMode(BlendModeAdd, 80);
            DrawWhitePanel(x - 10, y, kTitleHoverWidths[item - 1] + 20, 24);
        }
        DrawGlowText(x, y, kTitleItemLabels[item - 1], colour, alpha);
    }
    SetTitleTooltip(gTitleHoverItem);
}

void SetTitleTooltip(int item)
{
    if (item < 1 || item > kTitleItemCount) return;
    const TitleTooltip& tip = kTitleTooltips[item - 1];
    const uint32_t grey = gMenuColours[MenuColourGrey];
    SetTooltipLine(0, tip.first, grey, gMenuFont16);
    if (tip.second) SetTooltipLine(1, tip.second, grey, gMenuFont16);
    gTooltipHeightFactor = tip.heightFactor;
}

void HandleTitleClick()
{
    if (gTitleHoverItem != 0) {
        // With the -1 of every front-end frame, the panel opens one step per hovered frame.
        gTooltipOpen = int8_t(std::min(gTooltipOpen + 2, 12));
        gTooltipSide = 1;
    }
    if (gPressMouseLeft != 1 || gTitleHoverItem == 0) return;
    PlaySoundEffect(gSeOk);
    ResetLoadoutButtons();
    switch (gTitleHoverItem) {
    case 1: // GAME START
        gStoryMode = 0;
        gFadeMode = 1;
        gFadeLevel = 1;
        gRequestedScene = SceneLoadout;
        gMenuDelayFrames = 40;
        gLoadoutSpinA = 0.0;
        gLoadoutSpinB = 0.0;
        gLoadoutPage = 1;
        break;
    case 2: // REPLAY
        gSceneId = SceneReplayList;
        ScanReplaySlots();
        gMenuEntryFrames = 0;
        break;
    case 3: // CONFIG
        gSceneId = SceneConfig;
        EnterConfigScreen();
        break;
    case 4: // SCORE
        gSceneId = SceneRecords;
        EnterRecordsScreen();
        gMenuEntryFrames = 0;
        break;
    case 5: // QUIT: the OK sound is heard to its end (the kit returns at once when nothing can play it)
        KitStopSound(gSeOk);
        KitPlaySound(gSeOk, SoundPlayTypeWait, 1);
        KitPostQuit();
        break;
    default: break;
    }
}

void DrawTitleItemsFading(int alpha)
{
    // The cross-fade runs past zero on its last frame: no alpha below 0.
    const int a = std::max(alpha, 0);
    for (int item = 1; item <= kTitleItemCount; ++item)
        DrawGlowText(TitleItemX(item), TitleItemY(item), kTitleItemLabels[item - 1], KitPackColor(205, 205, 255), a);
}

void RunReplayListScene()
{
    RunScreenOverTitle(RunReplayMenu);
}

void RunRecordsScene()
{
    RunScreenOverTitle(RunRecordsScreen);
}
