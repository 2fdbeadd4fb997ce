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

void LoadEffectImageSet()
{
    ReplaceStrip(gExpColorImages, 8, "RES\\gra\\EXP_color.png");
    ReplaceImage(gPaperImage, "RES\\gra\\obj\\paper.png");
    ReplaceImage(gHeatFieldImage, "PA090\\taikikenRED.png");
    ReplaceImage(gDashRingImage, "RES\\gra\\DashRing.png");
    ReplaceStrip(gEffectImages, 15, "RES\\gra\\explosion.bmp");
    ReplaceStrip(gEffectImages + 15, 16, "RES\\gra\\small_effect.png");
    ReplaceStrip(gEffectImages + 31, 5, "RES\\gra\\small_effect_2.png");
    ReplaceStrip(gShipExpImages, 4, "RES\\gra\\shipEXP.bmp");
    ReplaceStrip(gBlackExpImages, 20, "RES\\gra\\blackEXP.bmp");
    // The burst rings' glow, a cell of the unit lasers' strip, kept here so the effect draws have it.
    ReplaceStrip(gBurstRingImages, 2, "RES\\gra\\Laser\\Laser_mainGUN4.png");
}

void LoadEffectImages()
{
    LoadEffectImageSet();
}

void UpdateEffects()
{
    for (int i = 0; i < kEffectRingSlots; ++i) UpdateSpriteEffect(i);
    for (int i = kEffectSlotBigSpecial; i < kEffectSlotCount; ++i) UpdateReservedEffect(i);
    if (gBlackoutFrames > 0) --gBlackoutFrames;
    UpdateSparks();
    UpdateGaugePopups();
    UpdateGaugePickups();
    JitterLightningBolt();
    UpdateFragments();
    UpdatePaperScraps();
}

void DrawEffectsBackLayer(double originX, double originY)
{
    DrawSparks(originX, originY);
}

void DrawEffects(double originX, double originY)
{
    DrawPaperScraps(originX, originY);
    gPlayerHitSoundPending = 0;
    gScatterSoundPending = 0;
    for (int i = 0; i < kEffectRingSlots; ++i) DrawSpriteEffect(i, originX, originY);
    for (int i = kEffectSlotBigSpecial; i < kEffectSlotCount; ++i) DrawReservedEffect(i, originX, originY);
    if (!gPaused) {
        if (gPlayerHitSoundPending) KitPlaySound(gSeDrain, SoundPlayTypeBackground, 1);
        if (gScatterSoundPending) KitPlaySound(gSeChuin, SoundPlayTypeBackground, 1);
    }
    DrawLightningBolt(originX, originY);
    DrawFragments(originX, originY);
    DrawGaugePickups(originX, originY);
}

void ResetEffectsForStage(int loadImages, int clearReservedSlots)
{
    gEffectSlotNext = 0;
    ClearSparks();
    if (loadImages) LoadEffectImages();
    const int end = clearReservedSlots ? kEffectSlotCount : kEffectRingSlots;
    for (int i = 0; i < end; ++i) ClearEffectSlot(i);
    gBlackoutFrames = 0;
    ResetGaugePopups();
    ResetFragmentsAndBolts();
    ResetPaperScraps();
}
