// The effect drivers: one step of every effect pool per in-game frame, the two draw passes, the image
// loading and the reset at stage start. The order of the steps decides which pool sees what another pool
// spawned in the same frame, and the kit generator's draws follow it, so it is kept exactly.
#include "fx/fx_local.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"

ImageHandle gDashRingImage = -1;
ImageHandle gPaperImage = -1;
ImageHandle gHeatFieldImage = -1;
ImageHandle gShipExpImages[4] = {-1, -1, -1, -1};
ImageHandle gBlackExpImages[20];
ImageHandle gBurstRingImages[2] = {-1, -1};
ImageHandle gShardSheetImages[3] = {-1, -1, -1};
ImageHandle gWhitePixelImage = -1;
ImageHandle gMeteorExpImages[3][20];
ImageHandle gShockRingImage = -1;
ImageHandle gSnowMarkImage = -1;
ImageHandle gDarkSparkImages[2] = {-1, -1};
ImageHandle gShipExpWhiteImages[2] = {-1, -1};
ImageHandle gCoverImages[8];
ImageHandle gSparkLineImages[2] = {-1, -1};
ImageHandle gPickupRibbonImages[2][16];
ImageHandle gSmallFlareImages[3] = {-1, -1, -1};
ImageHandle gDriftImage = -1;

namespace {

ImageHandle gCoverCells[4] = {-1, -1, -1, -1};
ImageHandle gPickupRibbonSheets[2] = {-1, -1};

// The pickup ribbon: 16 strips of 16x4 down the sheet at x 24. The strips share the sheet's pixels.
void LoadRibbonStrips(ImageHandle& sheet, ImageHandle* strips, const char* path)
{
    ReleaseImages(strips, 16);
    ReplaceImage(sheet, path);
    for (int k = 0; k < 16; ++k) strips[k] = sheet > 0 ? KitCreateSubImage(24, 4 * k, 16, 4, sheet) : -1;
}

} // namespace

void LoadEffectImages()
{
    ReplaceImage(gShardSheetImages[0], "RES\\gra\\obj\\Shard_HAHEN.png");
    ReplaceImage(gShardSheetImages[1], "RES\\gra\\obj\\Shard_grass.png");
    ReplaceImage(gShardSheetImages[2], "RES\\gra\\obj\\Shard_Braun.png");
    LoadCoinImages();
    ReplaceStrip(gExpColorImages, 8, "RES\\gra\\EXP_color.png");
    ReplaceImage(gWhitePixelImage, "RES\\sys\\whiteP.bmp");
    gWhitePointImage = gWhitePixelImage; // the ribbons' and charge dots' point: the same picture
    ReplaceStrip(gMeteorExpImages[0], 20, "RES\\gra\\METEOexp.bmp");
    ReplaceStrip(gMeteorExpImages[1], 20, "RES\\gra\\METEOexp_G.bmp");
    ReplaceStrip(gMeteorExpImages[2], 20, "RES\\gra\\METEOexp_B.bmp");
    LoadShardImages();
    ReplaceImage(gShockRingImage, "RES\\gra\\MARUwind03.png");
    LoadSoulFireImages();
    ReplaceImage(gPaperImage, "RES\\gra\\obj\\paper.png");
    ReplaceImage(gSnowMarkImage, "RES\\gra\\Flak\\SNOWmark.png");
    ReplaceImage(gHeatFieldImage, "PA090\\taikikenRED.png");
    ReplaceImage(gDashRingImage, "RES\\gra\\DashRing.png");
    ReplaceStrip(gEffectImages, 15, "RES\\gra\\explosion.bmp");
    ReplaceStrip(gEffectImages + 15, 16, "RES\\gra\\small_effect.png");
    ReplaceStrip(gEffectImages + 31, 5, "RES\\gra\\small_effect_2.png");
    ReplaceStrip(gDarkSparkImages, 2, "RES\\gra\\Laser\\Laser_mainGUNBlack4.png");
    ReplaceStrip(gShipExpImages, 4, "RES\\gra\\shipEXP.bmp");
    ReplaceStrip(gShipExpWhiteImages, 2, "RES\\gra\\shipEXPwhite.png");
    ReplaceStrip(gCoverCells, 4, "RES\\gra\\missileContnairCover.png");
    static constexpr int kCoverSteps[8] = {0, 1, 2, 1, 3, 2, 1, 2};
    for (int k = 0; k < 8; ++k) gCoverImages[k] = gCoverCells[kCoverSteps[k]];
    ReplaceImage(gSparkLineImages[0], "RES\\gra\\SPARK_line.png");
    ReplaceImage(gSparkLineImages[1], "RES\\gra\\SPARK_line_s.png");
    LoadRibbonStrips(gPickupRibbonSheets[0], gPickupRibbonImages[0], "RES\\gra\\items\\GetLaser.png");
    LoadRibbonStrips(gPickupRibbonSheets[1], gPickupRibbonImages[1], "RES\\gra\\items\\GetLaser02.png");
    ReplaceStrip(gBlackExpImages, 20, "RES\\gra\\blackEXP.bmp");
    // The small flares keep their own references to three sprite cells.
    gSmallFlareImages[0] = gEffectImages[15 + 8];
    gSmallFlareImages[1] = gEffectImages[15 + 9];
    gSmallFlareImages[2] = gEffectImages[31 + 4];
    ReplaceImage(gDriftImage, "RES\\gra\\ji_shot02.png");
    // The burst rings' glow, a cell of the unit lasers' strip, kept here so the effect draws have it.
    ReplaceStrip(gBurstRingImages, 2, "RES\\gra\\Laser\\Laser_mainGUN4.png");
}

void UpdateEffects()
{
    for (int i = 0; i < kEffectRingSlots; ++i)
        if (UpdateSpriteEffect(i) == 0 && UpdateAreaEffect(i) == 0) UpdatePortalOrCoverEffect(i);
    for (int i = kEffectSlotBigSpecial; i < kEffectSlotCount; ++i) UpdateReservedEffect(i);
    UpdateSmokeTrails(); // the particles first
    UpdateRingExplosions();
    UpdateRingBursts();
    UpdateRayExplosions();
    UpdateCoinsAndSparkles();
    UpdatePoolParticles();
    if (gBlackoutFrames > 0) --gBlackoutFrames;
    StepScreenFlash();
    UpdateSparks();
    StepSmallFlares();
    UpdateShards();
    UpdateGaugePopups();
    UpdateGaugePickups();
    JitterLightningBolt();
    UpdateFragments();
    UpdatePaperScraps();
}

void DrawEffectsBackLayer(double originX, double originY)
{
    DrawSparks(originX, originY);
    for (int i = 0; i < kEffectSlotCount; ++i) DrawBackLayerEffect(i, originX, originY);
}

void DrawEffects(double originX, double originY)
{
    DrawPaperScraps(originX, originY);
    DrawRayExplosions(originX, originY);
    DrawSmokeTrails(originX, originY); // the particles last
    DrawSmallFlares(originX, originY);
    gPlayerHitSoundPending = 0;
    gScatterSoundPending = 0;
    for (int i = 0; i < kEffectRingSlots; ++i)
        if (DrawSpriteEffect(i, originX, originY) == 0 && DrawAreaEffect(i, originX, originY) == 0)
            DrawPortalOrCoverEffect(i, originX, originY);
    for (int i = kEffectSlotBigSpecial; i < kEffectSlotCount; ++i) DrawReservedEffect(i, originX, originY);
    if (!gPaused) {
        if (gPlayerHitSoundPending) KitPlaySound(gSeDrain, SoundPlayTypeBackground, 1);
        if (gScatterSoundPending) KitPlaySound(gSeChuin, SoundPlayTypeBackground, 1);
    }
    DrawLightningBolt(originX, originY);
    DrawFragments(originX, originY);
    DrawPoolParticles(originX, originY);
    DrawRingExplosions(originX, originY);
    DrawRingBursts(originX, originY);
    DrawShards(originX, originY);
    DrawCoinsAndSparkles(originX, originY);
    DrawGaugePickups(originX, originY);
}

void ResetEffectsForStage(int loadImages, int clearReservedSlots)
{
    gEffectSlotNext = 0;
    ResetRingExplosions();
    ResetRingBurstsAndDrift();
    ResetRayExplosions();
    ResetMenuParticles();
    ResetRibbons();
    ClearSparks();
    if (loadImages) LoadEffectImages();
    const int end = clearReservedSlots ? kEffectSlotCount : kEffectRingSlots;
    for (int i = 0; i < end; ++i) ClearEffectSlot(i);
    // Every stream lives in a ring slot, so none is left: a stale slot number would only carry the last
    // play's value into the next one.
    gLastStreamSlot = -1;
    ResetSmokeTrails(loadImages);
    ResetCoinsAndSparkles();
    gScreenFlashLevel = 0;
    gScreenFlashColour = 0;
    gScreenFlashStep = 0;
    gBlackoutFrames = 0;
    gSmallFlareNext = 0;
    // Whole records: a flash left from the last stage would keep its place and angle in the state digest.
    for (SmallFlare& f : gSmallFlares) f = SmallFlare{};
    ClearShards();
    ResetGaugePopups();
    ClearSoulFires();
    ResetFragmentsAndBolts();
    ResetPaperScraps();
}
