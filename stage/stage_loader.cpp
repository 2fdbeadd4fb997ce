// The stage loader: music, backgrounds, goal and time, the start point, the player's life and magic, and the
// stage's props, in a fixed order (BeginStage relies on each of them being done when it continues).
#include "stage/stage_local.h"

#include "player/player.h"
#include "services/asset_layouts.h"
#include "services/services.h"

ImageHandle gSkyBgImage = -1;
ImageHandle gCaveBackImage = -1;
ImageHandle gDarkWorldImage = -1;
ImageHandle gLibraryBgImage = -1;
ImageHandle gLavaBgImage = -1;
ImageHandle gCaveRockImage = -1;
ImageHandle gCaveRockGreenImage = -1;
ImageHandle gCloudPurpleImage = -1;
ImageHandle gCloudWhiteImage = -1;

namespace {

struct StageImageFile {
    ImageHandle* handle;
    const char* path;
};

const StageImageFile kStageImageFiles[] = {
    {&gCaveBackImage, "RES\\gra\\bg\\caveBack.png"},
    {&gDarkWorldImage, "RES\\gra\\bg\\yamiworld.png"},
    {&gLibraryBgImage, "RES\\gra\\bg\\BG_hon.png"},
    {&gSkyBgImage, "RES\\gra\\bg\\soar.png"},
    {&gLavaBgImage, "UDT\\bg\\yougan_pre.png"},
    {&gCaveRockImage, "RES\\gra\\bg\\caveiwa.png"},
    {&gCaveRockGreenImage, "RES\\gra\\bg\\caveiwa_green.png"},
    {&gCloudPurpleImage, "RES\\gra\\bg\\cloud_purple.png"},
    {&gCloudWhiteImage, "RES\\gra\\bg\\cloud_white.png"},
};

void ReleaseImage(ImageHandle& handle)
{
    if (handle > 0) KitDeleteHandle(handle);
    handle = -1;
}

// A new run loads them again: the previous run's images go first so that repeated runs do not pile up.
void LoadStageImages()
{
    for (const StageImageFile& file : kStageImageFiles) {
        ReleaseImage(*file.handle);
        *file.handle = KitLoadImage(file.path);
    }
    ReleaseImage(gRadarFrameImage);
    gRadarFrameImage = KitLoadImage("RES\\sys\\raderMARU.png");
    for (ImageHandle& dot : gPropDotImages) ReleaseImage(dot);
    // Two 8 x 8 dots side by side, cut as the layout table says.
    LoadImageStripByLayout("RES\\sys\\shahei.png", gPropDotImages);
}

void ReleaseMusic(SoundHandle& handle)
{
    if (handle > 0) KitDeleteHandle(handle);
    handle = -1;
}

SoundHandle LoadMusic(const StageMusic& music)
{
    if (!music.path) return -1;
    SoundHandle handle = KitLoadSound(music.path, 3, -1);
    if (music.loopBackMs >= 0) {
        KitSetLoopBackTime(music.loopBackMs, handle);
        KitSetLoopEndTime(music.loopEndMs, handle);
    }
    return handle;
}

void PlaceStageBgSprites(BgSpriteSet set)
{
    switch (set) {
    case BgSpriteSetRubble: PlaceDebrisSprites(); break;
    case BgSpriteSetPaperScreens: PlacePaperScreenSprites(); break;
    case BgSpriteSetBooks: PlaceBookSprites(); break;
    default: break;
    }
}

// Life and magic by character; an unknown character gets the first one's.
constexpr int32_t kLifeMaxByCharacter[3] = {800, 1600, 1000};
constexpr int32_t kMagicMaxByCharacter[3] = {14000, 7500, 7000};

} // namespace

void LoadStage(int difficultyCode, int firstLoad)
{
    // The table has rows 0..8 only; a number past it is refused before anything reads a row.
    if (gStageNumber >= kStageTableRows) return;
    const StageInfo& info = gStageTable[gStageNumber];
    const StageLoadSettings* stage = FindStageLoadSettings(gStageNumber);

    ResetBgSprites();
    if (firstLoad == 1) {
        LoadBgSpriteImages();
        LoadDigitImages();
        LoadPropImages();
        LoadStageImages();
    }

    KitStopSound(gBgmCurrent);
    ReleaseMusic(gBgmCurrent);
    ReleaseMusic(gBgmNext);
    ReleaseMusic(gBgmThird);

    gStageGoalType = 0;
    gFarBgParallaxScale = 1.0;
    gBgSpriteParallaxScale = 1.0;
    gBgScrollMode = 0;
    gBgVerticalFactor = 1.0;
    gBgmRestartFlag = 1;
    gBgmVolumePercent = gBgmNextVolumePercent = gBgmThirdVolumePercent = 100;
    gNearBgImage = 0;

    if (stage) {
        gBgmCurrent = LoadMusic(stage->music[0]);
        gBgmNext = LoadMusic(stage->music[1]);
        gBgmThird = LoadMusic(stage->music[2]);
        gBgmVolumePercent = stage->volumePercent[0];
        gBgmNextVolumePercent = stage->volumePercent[1];
        gBgmThirdVolumePercent = stage->volumePercent[2];
        gFarBgImage = *stage->farImage;
        if (stage->nearImage) gNearBgImage = *stage->nearImage;
        gBgScrollMode = stage->scrollMode;
        gBgVerticalFactor = stage->verticalFactor;
        gStageGoalType = stage->goalType;
        PlaceStageBgSprites(stage->spriteSet);
        if (gStageNumber == 7) {
            // No later stage of the run needs them; the next run's first load brings them back.
            ReleaseImage(gCaveBackImage);
            ReleaseImage(gDarkWorldImage);
            ReleaseImage(gLibraryBgImage);
        }
    }

    // A far image that failed to load counts as 0 pixels high.
    int farWidth = 0, farHeight = 0;
    if (KitGetImageSize(gFarBgImage, &farWidth, &farHeight) != 0) farHeight = 0;
    gFarBgMinScrollY = 580 - farHeight;

    for (int i = 0; i < 5; ++i) gStageCounters[i] = 0;
    gWaveTimer = 0; // stage 6's wave pause is script state too: none of it outlives its stage
    gFarBgScrollX = gFarBgScrollY = 0.0;
    gNearBgScrollX = gNearBgScrollY = 0.0;
    gStageFrame = 0;
    gStageClearFrame = -1;
    gRumbleStopCountdown = 100; // a clear's countdown runs on past 0; every stage starts with it idle

    const int character = gPlayerCharacter < 3 ? gPlayerCharacter : 0;
    gLifeMax = kLifeMaxByCharacter[character];
    if (firstLoad == 1) gLife = gLifeMax;
    gLifeBarWidth = uint8_t(gLife * 140 / gLifeMax);

    gCameraCenterX = info.startX;
    gCameraCenterY = info.startY;
    gPlayer.worldX = info.startX;
    gPlayer.worldY = info.startY;
    gShields[0].worldX = info.startX;
    gShields[0].worldY = info.startY;
    gShields[0].angle = 0.0;

    ResetPlayerVitals();

    gOutOfAreaFrames = 0;
    gNoShieldBleed = difficultyCode == DifficultyEasy ? 1 : 0;
    gRefillBonus = 0;
    gPropBreakSoundCooldown = 0;
    gMagicMax = gMagic = kMagicMaxByCharacter[character];

    EmptyPropGrid();
    ResetAllProps();
    ResetDarkZones();
    gFullMapZoneScale = 15000.0 / (info.mapWidth - 4000);

    int seconds = 600;
    if (stage) {
        if (stage->buildLayout) stage->buildLayout();
        seconds = stage->seconds;
    }

    gDefeatTimer = 0;
    StartStageTimer(seconds);
    gPlayerVisible = 1;
    gPlayerFlying = 1; // the camera follows the player's motion
    gStageTargetsLeft = 0;
}
