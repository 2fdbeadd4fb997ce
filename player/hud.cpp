// The HUD frame: the three vital gauges along the play area's edges (shaking after hits), the radar or the
// full map, the crosshair, warnings and counters in their fixed order; and the rings and gauges drawn around
// the character. The shield and magic gauges' draw steps also run their regeneration, so the vitals recover
// only on frames whose HUD is drawn.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"
#include "story/story.h"

#include <algorithm>
#include <cmath>

uint8_t gFullMapFrames;
ImageHandle gRadarImages[4] = {-1, -1, -1, -1};
ImageHandle gRadar2Image = -1;

namespace {

ImageHandle gShieldRingImages[2] = {-1, -1};
ImageHandle gAlertArrowImages[3] = {-1, -1, -1};
ImageHandle gAlertArrow02Images[3] = {-1, -1, -1};
ImageHandle gGaugeFillCells[17] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gGaugeBackCells[22] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gCrosshairImage = -1;
ImageHandle gShieldBreakImage = -1;
int gShieldBreakX = 322;

ImageHandle gBoostRingImage = -1;
ImageHandle gBoostDiscImage = -1;
ImageHandle gBoostBurstImage = -1;
ImageHandle gMagicRingImage = -1;
ImageHandle gMagicFrameImages[3] = {-1, -1, -1};
ImageHandle gCoilImages[2] = {-1, -1};

constexpr uint32_t kGaugeLabelGreen = 0x00FF00;
constexpr int kGaugeFillCell = 16;
constexpr int kShieldBackCell = 17;
constexpr int kLifeBackCell = 18;
constexpr int kMagicBackCell = 19;

void DrawGaugeLabel(int x, int y, const char* text)
{
    KitDrawScaledText(x, y, 1.0, 0.6, text, KitPackColor(0, 255, 0), gMenuFont20);
}

// The gauges' one-pixel columns laid side by side once a load, as wide as the widest gauge: a gauge is then
// one draw of a strip's left part, with the pixels of its column draws, instead of hundreds of draws a frame.
constexpr int kGaugeStripWidth = 402;
struct GaugeStrip {
    ImageHandle image = -1;
    int height = 0;
};
GaugeStrip gGaugeFillStrip;
GaugeStrip gGaugeBackStrips[3]; // the shield, life and magic backgrounds

GaugeStrip& GaugeStripFor(int cell)
{
    return cell == kGaugeFillCell ? gGaugeFillStrip : gGaugeBackStrips[std::clamp(cell - kShieldBackCell, 0, 2)];
}

// No image when the column is missing or not one pixel wide: its gauge then draws column by column.
GaugeStrip MakeColumnStrip(ImageHandle column)
{
    int w = 0, h = 0;
    if (KitGetImageSize(column, &w, &h) != 0 || w != 1) return GaugeStrip{};
    const ImageHandle strip = KitCreateImage(kGaugeStripWidth, h);
    if (strip <= 0) return GaugeStrip{};
    if (KitSetDrawTarget(strip) != 0) {
        KitDeleteHandle(strip);
        return GaugeStrip{};
    }
    // Copied as they are, at the plain colour scale; the strip starts black, the colour key, where a column's
    // own key pixels lie.
    KitSetDrawBlendMode(BlendModeNone, 0);
    KitSetDrawBright(255, 255, 255);
    for (int i = 0; i < kGaugeStripWidth; ++i) KitDrawImage(i, 0, column, 1);
    KitSetDrawTarget(kKitBackBuffer);
    return GaugeStrip{strip, h};
}

void MakeGaugeStrips()
{
    for (int cell : {kGaugeFillCell, kShieldBackCell, kLifeBackCell, kMagicBackCell}) {
        GaugeStrip& strip = GaugeStripFor(cell);
        ReleaseImages(&strip.image, 1);
        strip = MakeColumnStrip(cell == kGaugeFillCell ? gGaugeFillCells[cell] : gGaugeBackCells[cell]);
    }
}

// count columns of the cell from x: the strip's part, or the columns one by one where there is no strip.
void DrawGaugeRun(int x, int y, int count, int cell, ImageHandle column)
{
    const GaugeStrip& strip = GaugeStripFor(cell);
    if (count <= kGaugeStripWidth && strip.image > 0 &&
        KitDrawImagePart(x, y, 0, 0, count, strip.height, strip.image, 1) == 0)
        return;
    for (int i = 0; i < count; ++i) KitDrawImage(x + i, y, column, 1);
}

// One gauge: the background columns added at 120, then the fill columns one pixel down and right.
void DrawGaugeColumns(int x, int y, int backCount, int backCell, int fillCount)
{
    KitSetDrawBlendMode(BlendModeAdd, 120);
    DrawGaugeRun(x, y, backCount, backCell, gGaugeBackCells[backCell]);
    KitSetDrawBlendMode(BlendModeNone, 0);
    DrawGaugeRun(x + 1, y + 1, fillCount, kGaugeFillCell, gGaugeFillCells[kGaugeFillCell]);
}

// A gauge's share of its maximum in columns; an empty maximum shows an empty gauge.
int GaugeColumns(int32_t value, int32_t maximum, int width)
{
    if (maximum <= 0) return 0;
    return std::clamp(TruncToInt(double(value) * width / maximum), 0, width);
}

void DrawRingSegments(int x, int y, int pivotY, int count, ImageHandle image)
{
    const int zx = ZoomScreenX(x);
    const int zy = ZoomScreenY(y);
    for (int i = 0; i < count; ++i)
        KitDrawRotatedImageAt(zx, zy, 4, pivotY, gCameraZoom, i * 2 * 3.141592653589793 * 0.025, image, 1);
}

} // namespace

HudShake HudShakeFor(int amplitude)
{
    if (amplitude <= 0) return HudShake{0, 0};
    const int u = KitCRand() % amplitude - amplitude / 2;
    const int v = KitCRand() % amplitude - amplitude / 2;
    if (amplitude % 4 < 2) return HudShake{-u, v};
    return HudShake{u, -v};
}

void LoadHud(int load)
{
    if (load) {
        ReplaceImage(gShieldRingImages[0], "RES\\sys\\SLDindicater.png");
        ReplaceImage(gShieldRingImages[1], "RES\\sys\\SLDindicater02.png");
        ReplaceStrip(gAlertArrowImages, 3, "RES\\sys\\alart_arrow.png");
        ReplaceStrip(gAlertArrow02Images, 3, "RES\\sys\\alart_arrow02.png");
        ReplaceStrip(gGaugeFillCells, 17, "RES\\sys\\crosshair.bmp", 0);
        ReplaceStrip(gGaugeBackCells, 22, "RES\\sys\\crosshair.bmp", 1);
        ReplaceStrip(&gCrosshairImage, 1, "RES\\sys\\crosshair.bmp", 2);
        MakeGaugeStrips();
        ReplaceImage(gShieldBreakImage, "RES\\sys\\BREAK.bmp");
        ReplaceStrip(gRadarImages, 4, "RES\\sys\\rader.png");
        ReplaceImage(gRadar2Image, "RES\\sys\\rader2.png");
        ResetUnitCaptions();
        LoadRadarImages();
        gShieldBreakX = 322;
        // The dialogue's faces come with a loading HUD (which also empties the panels of the last run).
        LoadFaceImages();
        // The weapon panel's pictures came with the title's, and a run's start deletes every image.
        LoadAmmoIcons();
    }
    gFullMapFrames = 0;
    gHitShake = 0;
    gOutOfAreaFrames = 0;
    UpdatePropMapCoords();
    ClearRadarPicture();
}

void DrawShieldGauge(int sx, int sy)
{
    RegenerateShield();
    DrawGaugeColumns(280 + sx, 35 + sy, 142, kShieldBackCell, GaugeColumns(gShield, gShieldMax, 140));
    if (gShieldRecovery > 0) KitDrawImage(gShieldBreakX + sx, 33 + sy, gShieldBreakImage, 1);
    else DrawGaugeLabel(280 + sx, 22 + sy, "SHIELD");
}

void DrawLifeGauge(int sx, int sy)
{
    DrawGaugeColumns(110 + sx, 35 + sy, 142, kLifeBackCell, std::min<int>(gLifeBarWidth, 140));
    DrawGaugeLabel(110 + sx, 22 + sy, "LIFE");
}

void DrawMagicGauge(int sx, int sy)
{
    DrawGaugeColumns(110 + sx, 563 + sy, 402, kMagicBackCell, GaugeColumns(gMagic, gMagicMax, 400));
    DrawGaugeLabel(110 + sx, 550 + sy, "MAGIC");
}

void DrawOutOfAreaWarning()
{
    if (gOutOfAreaFrames == 0) return;
    const int phase = gOutOfAreaFrames % 17;
    if (phase > 11) KitSetDrawBlendMode(BlendModeAlpha, 340 - phase * 20);
    KitDrawRotatedImage(400, 100, 1.0, 0.0, gCentreMessageImages[3], 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawHud(int tick)
{
    // A paused frame draws the HUD as it stands: no shake step, no regeneration, no full-map count.
    const bool advancing = !gPaused;
    DrawReturnToField();

    HudShake shake = HudShakeFor(gHitShake);
    if (gHitShake > 0 && advancing) --gHitShake;
    const int sx = shake.x;
    const int sy = shake.y;

    // The dark zones' rims and core markers, at the camera origin as whole pixels.
    DrawDarkZoneRims(TruncToInt(gCameraCenterX - 400.0), TruncToInt(gCameraCenterY - 300.0));
    DrawDarknessCoreMarkers();

    if (advancing) {
        DrawShieldGauge(sx, sy);
    } else {
        DrawGaugeColumns(280 + sx, 35 + sy, 142, kShieldBackCell, GaugeColumns(gShield, gShieldMax, 140));
        if (gShieldRecovery > 0) KitDrawImage(gShieldBreakX + sx, 33 + sy, gShieldBreakImage, 1);
        else DrawGaugeLabel(280 + sx, 22 + sy, "SHIELD");
    }
    DrawLifeGauge(sx, sy);
    const int slow = DrawWeaponAmmoPanel(sx, sy);
    if (advancing) UpdateMagic(slow);
    DrawMagicGauge(sx, sy);

    if (advancing) {
        if (gPressFullMap) {
            if (gFullMapFrames < 255) ++gFullMapFrames;
        } else if (gFullMapFrames > 0) {
            --gFullMapFrames;
        }
        if (gFullMapFrames >= 16) gFullMapFrames = 16;
    }
    if (gFullMapFrames >= 16) {
        DrawFullMap(375 + sx, 55 + sy, 0);
    } else if (gFullMapFrames > 0) {
        DrawRadarFrame(675 + sx, 55 + sy, 0, gFullMapFrames);
        KitSetDrawBlendMode(BlendModeAlpha, 255 - gFullMapFrames * 10);
        KitDrawImage(392, 292, gCrosshairImage, 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
    } else {
        DrawRadar(575 + sx, 55 + sy, 0, 0);
        KitDrawImage(392, 292, gCrosshairImage, 1);
    }

    KitSetClipRect(100, 20, 700, 580);
    DrawMissileWarningArrows();
    DrawUnitCaptions();
    DrawHitIndicators();
    DrawOutOfAreaWarning();
    DrawPulsingCounter(550 + sx, 562 + sy);
    DrawMissilePowerPanel(110 + sx, 500 + sy);
    DrawMissileHitCounter(380 + sx, 440 + sy);
    DrawGaugeWidget(sx, sy);
}

void DrawPlayerShieldRing(int x, int y)
{
    KitSetDrawBlendMode(BlendModeNone, 0);
    if (gFullMapFrames != 0 || !gShowBossShield) return;
    const int pivotY = TruncToInt(128 + gHitStun * gHitStun * 0.002);
    DrawRingSegments(x, y, pivotY, TruncToInt(gShieldBarLength * 0.5), gShieldRingImages[gCursorFar ? 1 : 0]);
}

void DrawShieldIndicatorRing(int x, int y, double fraction)
{
    if (gFullMapFrames != 0 || !gShowBossShield || gEventRequest) return;
    DrawRingSegments(x, y, 128, TruncToInt(fraction * 40), gShieldRingImages[0]);
}

void LoadBoostGauge(int load)
{
    gOverboostCharge = 0;
    gOverboostLevel = 0;
    gOverboostZoom = 0;
    gOverboostOffCooldown = 0;
    gOverboostAnim = 0;
    gOverboostCycle = 0;
    constexpr int32_t kDrain[3] = {12, 7, 8};
    gOverboostDrain = gPlayerCharacter < 3 ? kDrain[gPlayerCharacter] : 100;
    gOverboostMagicCap = 20;
    if (!load) return;
    ReplaceImage(gBoostRingImage, "RES\\sys\\BoostGage.png");
    ReplaceImage(gBoostDiscImage, "RES\\sys\\BoostGage02.png");
    ReplaceImage(gBoostBurstImage, "RES\\sys\\BoostGage03.png");
    ReplaceImage(gMagicRingImage, "RES\\sys\\MousMANA.png");
    ReplaceStrip(gMagicFrameImages, 3, "RES\\sys\\MousMANAwak.png");
    ReplaceImage(gCoilImages[0], "RES\\sys\\CoIFON01.png");
    ReplaceImage(gCoilImages[1], "RES\\sys\\CoIFON02.png");
}

int OverboostGaugePhase(int anim)
{
    if (anim >= 1 && anim <= 10) return 1;
    if (anim >= 11 && anim <= 19) return 2;
    if (anim >= -100 && anim <= -80) return 3;
    return 0;
}

void DrawOverboostGauge()
{
    const int x = ZoomScreenX(gPlayer.screenX);
    const int y = ZoomScreenY(gPlayer.screenY);
    if (gOverboostCharge > 10) {
        const int charge = gOverboostCharge - 10;
        KitSetDrawBlendMode(BlendModeAlpha, std::min(255, charge * 5));
        KitDrawRotatedImage(x, y, 1.0, 0.0, gBoostDiscImage, 1);
        KitSetDrawBlendMode(BlendModeAlpha, 180);
        KitDrawRadialGauge(x - 1, y - 1, std::min(100.0, charge * 2.5), gBoostRingImage);
        KitSetDrawBlendMode(BlendModeNone, 0);
        return;
    }
    const int anim = int8_t(gOverboostAnim);
    const uint32_t outline = KitPackColor(153, 255, 255);
    switch (OverboostGaugePhase(anim)) {
    case 1:
        KitSetDrawBlendMode(BlendModeAlpha, 180);
        KitDrawCircle(x, y, TruncToInt((1 + anim * 0.3) * 70), outline, 0);
        KitDrawRotatedImage(x, y, 1.2 - anim * 0.02, 0.0, gBoostBurstImage, 1);
        break;
    case 2:
        KitSetDrawBlendMode(BlendModeAlpha, (25 - anim) * 12);
        KitDrawCircle(x, y, TruncToInt((4 + (anim - 10) * 0.1) * 70), outline, 0);
        KitDrawRotatedImage(x, y, 1.0, 0.0, gBoostBurstImage, 1);
        break;
    case 3:
        KitSetDrawBlendMode(BlendModeAlpha, (-80 - anim) * 9);
        KitDrawRotatedImage(x, y, 0.4 - (anim + 80) * 0.03, 0.0, gBoostBurstImage, 1);
        break;
    default: break;
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

int MagicRingFrameCell(double percent)
{
    if (percent >= 30.0) return 0;
    if (percent >= 14.0) return 1;
    return 2;
}

void DrawPlayerGauges()
{
    if (gOverboostLevel == 0) return;
    const double cap = gOverboostMagicCap * 0.01 * gMagicMax - 100.0;
    // A cap at or below the dash cost has no range to show: the ring reads full or empty.
    const double p = cap > 0.0 ? (gMagic - 100.0) / cap * 100.0 : (gMagic > 100 ? 100.0 : 0.0);
    const double r = gOverboostAnim <= 9 ? 8.0 * gOverboostAnim : 80.0;
    const int x = ZoomScreenX(gPlayer.screenX) + TruncToInt(r * std::cos(0.6));
    const int y = ZoomScreenY(gPlayer.screenY) + TruncToInt(r * std::sin(0.6));
    KitDrawRadialGauge(x, y, std::clamp(p, 0.0, 100.0), gMagicRingImage);
    KitDrawImage(x - 31, y - 31, gMagicFrameImages[MagicRingFrameCell(p)], 1);
    if (gOverboostCycle >= 20 && gOverboostCycle <= 49) KitDrawImage(x - 31, y - 31, gCoilImages[0], 1);
    else if (gOverboostCycle >= 70) KitDrawImage(x - 31, y - 31, gCoilImages[1], 1);
}

void DrawCursorGauge(int x, int y, int level)
{
    if (level < 1) return;
    level = std::min(level, 40);
    KitSetDrawBlendMode(BlendModeAlpha, level * 5);
    KitDrawRotatedImage(x, y, 1.0, 0.0, gBoostDiscImage, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    KitDrawRadialGauge(x - 1, y - 1, level * 2.5, gBoostRingImage);
}
