// Rival drawing: the six rival draw kinds (charge gauge, barrier ring, booster flame and the pilot sprite, with
// each rival's own lance, blades, afterimages or sight), the images every rival flies with and how the pilot
// sprite tables are filled from them, and the two pilot draws of the event scenes.
#include "units/units_local.h"

#include "player/player.h"
#include "services/asset_layouts.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

ImageHandle gRivalLanceImages[kRivalLanceFrames] = {-1, -1, -1, -1, -1};
ImageHandle gRivalBoosterImages[kRivalBoosterSets][kRivalBoosterEntries];

namespace {

// Every pilot sheet is cut in cells of 90 x 90, drawn about the middle.
constexpr int kPilotPivot = 45;
constexpr double kPilotScale = 0.7;
constexpr double kIconScale = 0.6;
constexpr int kBoosterPivotX = 150;
constexpr int kBoosterPivotY = 60;
constexpr double kBoosterScale = 0.7;

// The images of one pilot sheet set as loaded: stand and dash strips of three cells, and the spin strip's cells,
// plain (0..3) and mirrored (4..7). The roll strips of the stage 4 rival hold eight plain cells instead.
struct PilotSheets {
    ImageHandle stand[3] = {-1, -1, -1};
    ImageHandle dash[3] = {-1, -1, -1};
    ImageHandle spin[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
PilotSheets gPilotSheets[kPilotSpriteSets];

// Set 0 waits in these until the recurring rival enters (its spawn copies them into the sprite tables).
ImageHandle gHeldFacingSprites[3] = {-1, -1, -1};
ImageHandle gHeldMovingSprites[3] = {-1, -1, -1};
ImageHandle gHeldFlashSprites[6] = {-1, -1, -1, -1, -1, -1};

// The flash frames of a spin strip: plain 0 and 1, mirrored 0, plain 2 and 3, mirrored 2.
constexpr int kSpinFlashCells[6] = {0, 1, 4, 2, 3, 6};

// Booster strip cells (2 per row, 4 rows) shown for countdown values 0..11.
constexpr int kBoosterEntryCells[kRivalBoosterEntries] = {0, 5, 5, 4, 4, 1, 2, 3, 7, 7, 6, 6};
ImageHandle gBoosterCells[kRivalBoosterSets][8];

// The event scenes' pilot: 0 dash, 1 stand, 2 spin, 3 the pieces ("kumi"), 4 the general. Four cells each.
constexpr int kEventSheetCount = 5;
constexpr const char* kEventSheetPaths[kEventSheetCount] = {
    "RES\\gra\\player\\Vilen_dash02.png", "RES\\gra\\player\\Vilen_stand02.png",
    "RES\\gra\\player\\Vilen_spin02.png", "UDT\\Vilen_kumi.png", "RES\\gra\\player\\General_stand.png",
};
ImageHandle gEventPilotImages[kEventSheetCount][4];

void ReleaseStrip(ImageHandle* handles, int count)
{
    for (int k = 0; k < count; ++k) {
        if (handles[k] > 0) KitDeleteHandle(handles[k]);
        handles[k] = -1;
    }
}

void LoadStripCells(const char* path, ImageHandle* handles, int count, int mirrored = 0)
{
    ReleaseStrip(handles, count);
    // the table's cell count must be the array's, or the cut would write past it
    const AssetImageLayout* layout = FindAssetImageLayout(path);
    if (!layout || layout->cells != count) return;
    LoadImageStripByLayout(path, handles, 0, mirrored);
}

// Loads a stand / dash / spin set into its sheets and writes the sprite entries into the given tables.
void LoadPilotSheets(int set, const char* stand, const char* dash, const char* spin, ImageHandle* facing,
                     ImageHandle* moving, ImageHandle* flash)
{
    PilotSheets& s = gPilotSheets[set];
    LoadStripCells(stand, s.stand, 3);
    LoadStripCells(dash, s.dash, 3);
    LoadStripCells(spin, s.spin, 4);
    LoadStripCells(spin, s.spin + 4, 4, 1);
    for (int k = 0; k < 3; ++k) {
        facing[k] = s.stand[k];
        moving[k] = s.dash[k];
    }
    for (int k = 0; k < 6; ++k) flash[k] = s.spin[kSpinFlashCells[k]];
}

// Sets 1..5 go straight into the pilot sprite tables.
void LoadPilotSpriteSet(int set, const char* stand, const char* dash, const char* spin)
{
    LoadPilotSheets(set, stand, dash, spin, gPilotFacingSprites + set * 3, gPilotMovingSprites + set * 3,
                    gPilotMovingSprites + kPilotFlashSpriteBase + set * 6);
}

ImageHandle FlashFrame(int set, int frame)
{
    if (set < 0 || set >= kPilotSpriteSets) set = 0;
    return gPilotMovingSprites[kPilotFlashSpriteBase + set * 6 + ((frame % 6) + 6) % 6];
}

ImageHandle MovingFrame(int set)
{
    if (set < 0 || set >= kPilotSpriteSets) set = 0;
    return gPilotMovingSprites[set * 3 + gPilotSpritePhase % 3];
}

struct RivalView {
    UnitRecord* unit = nullptr;
    PilotRecord* pilot = nullptr;
};

RivalView ViewOf(int unit)
{
    if (!IsUnitIndex(unit)) return {};
    UnitRecord& u = gUnits[unit];
    if (!IsPilotIndex(u.pilotIndex)) return {&u, nullptr};
    return {&u, &gPilots[u.pilotIndex]};
}

int SetOf(const PilotRecord& p) { return p.rivalId >= 0 && p.rivalId < kPilotSpriteSets ? p.rivalId : 0; }

// The flash frame while the flash timer runs: four drawn frames each, the six frames over again every 24.
ImageHandle FlashTimerFrame(const PilotRecord& p) { return FlashFrame(SetOf(p), ((p.flashTimer - 1) % 24) / 4); }

void DrawBarrierRing(const UnitRecord& u, const PilotRecord& p)
{
    const double fraction = p.maxHitPoints > 0 ? std::max(0.0, double(p.hitPoints) / p.maxHitPoints) : 0.0;
    DrawShieldIndicatorRing(ZoomScreenX(u.screenX), ZoomScreenY(u.screenY), fraction);
}

void DrawBoosterOverlay(const UnitRecord& u, const PilotRecord& p, int set)
{
    if (u.hitPoints <= 0 || set < 0 || set >= kRivalBoosterSets || p.countdown >= kRivalBoosterEntries) return;
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, kBoosterPivotX, kBoosterPivotY, kBoosterScale,
                                p.steer + u.steerTargetY, gRivalBoosterImages[set][p.countdown], 1, 0);
}

// The pilot turned to its facing, half a turn more and mirrored on its other side.
void DrawPilotImage(const UnitRecord& u, const PilotRecord& p, ImageHandle image, double facing)
{
    const int side = p.spriteSide == 1 ? 1 : 0;
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, kPilotPivot, kPilotPivot, kPilotScale, facing + kGamePi * side,
                                image, 1, side);
}

// The ring, the flash, the booster and the pilot, with the pilot's image and facing chosen by the caller.
void DrawRivalSpriteAs(const UnitRecord& u, const PilotRecord& p, int boosterSet, ImageHandle image, double facing)
{
    DrawBarrierRing(u, p);
    if (p.flashTimer > 0) image = FlashTimerFrame(p);
    DrawBoosterOverlay(u, p, boosterSet);
    DrawPilotImage(u, p, image, facing);
}

// The stage 4 rival's sight on the shield's rider: per quarter two lines at h and two at m from the centre,
// closing in as the flash runs.
void DrawStage4Sight()
{
    const int g = gPlayAreaFlash;
    if (g < 1 || g > 11) return;
    const UnitRecord& c = gUnits[0];
    const int x = ZoomScreenX(c.screenX);
    const int y = ZoomScreenY(c.screenY);
    const int h = 2 * g + 12;
    const int m = 120 - 2 * g;
    const uint32_t red = KitPackColor(255, 0, 0);
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2) {
            KitDrawLine(x + sx * h, y + sy * h, x + sx * h, y + sy * m, red, 2);
            KitDrawLine(x + sx * h, y + sy * h, x + sx * m, y + sy * h, red, 2);
            KitDrawLine(x + sx * m, y + sy * h, x + sx * m, y + sy * m, red, 2);
            KitDrawLine(x + sx * h, y + sy * m, x + sx * m, y + sy * m, red, 2);
        }
}

} // namespace

// ---- images ---------------------------------------------------------------------------------------------------

void LoadRivalBoosterImages(int set, const char* path)
{
    if (set < 0 || set >= kRivalBoosterSets) return;
    LoadStripCells(path, gBoosterCells[set], 8);
    for (int k = 0; k < kRivalBoosterEntries; ++k) gRivalBoosterImages[set][k] = gBoosterCells[set][kBoosterEntryCells[k]];
}

void LoadRecurringRivalImages()
{
    LoadPilotSheets(0, "RES\\gra\\player\\mask_stand.png", "RES\\gra\\player\\mask_dash.png",
                    "RES\\gra\\player\\mask_spin.png", gHeldFacingSprites, gHeldMovingSprites, gHeldFlashSprites);
    for (int k = 0; k < kEventSheetCount; ++k) LoadStripCells(kEventSheetPaths[k], gEventPilotImages[k], 4);
    LoadRivalBoosterImages(0, "RES\\gra\\player\\Booster_bis.png");
    LoadRivalBoosterImages(1, "RES\\gra\\player\\Booster_red.png");
    LoadRivalBoosterImages(2, "RES\\gra\\player\\Booster_BLACK.png");
    LoadStage8RivalImages();
}

void FillRecurringRivalSprites()
{
    for (int k = 0; k < 3; ++k) {
        gPilotFacingSprites[k] = gHeldFacingSprites[k];
        gPilotMovingSprites[k] = gHeldMovingSprites[k];
    }
    for (int k = 0; k < 6; ++k) gPilotMovingSprites[kPilotFlashSpriteBase + k] = gHeldFlashSprites[k];
}

void LoadStage3RivalImages()
{
    LoadPilotSpriteSet(1, "UDT\\player\\Spr_stand.png", "UDT\\player\\Spr_dash.png", "UDT\\player\\Spr_Spining.png");
}

void LoadStage4RivalImages()
{
    // The stage 4 rival wears the player character's looks: the first character's, or the other two's.
    const bool first = gPlayerCharacter == 0;
    PilotSheets& s = gPilotSheets[2];
    LoadStripCells(first ? "RES\\gra\\player\\Li_stand_EN.png" : "RES\\gra\\player\\Ls_senaka.png", s.stand, 3);
    LoadStripCells(first ? "RES\\gra\\player\\Li_dash.png" : "RES\\gra\\player\\Ls_dash.png", s.dash, 3);
    // The roll strip: eight cells in two rows, the first six the flash frames in order, none mirrored.
    LoadStripCells(first ? "RES\\gra\\player\\Li_Roll.png" : "RES\\gra\\player\\Ls_Roll.png", s.spin, 8);
    for (int k = 0; k < 3; ++k) {
        gPilotFacingSprites[2 * 3 + k] = s.stand[k];
        gPilotMovingSprites[2 * 3 + k] = s.dash[k];
    }
    for (int k = 0; k < 6; ++k) gPilotMovingSprites[kPilotFlashSpriteBase + 2 * 6 + k] = s.spin[k];
    LoadStripCells(first ? "RES\\gra\\player\\Li_blade01.png" : "RES\\gra\\player\\Ls_blade01.png", gRivalLanceImages,
                   kRivalLanceFrames);
}

void LoadStage5RivalImages()
{
    LoadPilotSpriteSet(3, "RES\\gra\\player\\kino_stand.png", "RES\\gra\\player\\kino_dash.png",
                       "RES\\gra\\player\\kino_spinning.png");
}

void LoadStage6RivalImages()
{
    LoadPilotSpriteSet(4, "RES\\gra\\player\\Sy_stand.png", "RES\\gra\\player\\Sy_dash.png",
                       "RES\\gra\\player\\Sy_Spinning.png");
}

void LoadStage8RivalImages()
{
    LoadPilotSpriteSet(5, "RES\\gra\\player\\Aka_stand.png", "RES\\gra\\player\\Aka_dash.png",
                       "RES\\gra\\player\\Aka_Spinning.png");
}

// ---- draw kinds -----------------------------------------------------------------------------------------------

void DrawRivalChargeGauge(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot || v.unit->hitPoints <= 0) return;
    const UnitRecord& u = *v.unit;
    const int c = v.pilot->chargeTimer;
    if (c >= 80) return;
    if (c >= 60) {
        DrawZoomedCircleFixedRadius(u.screenX, u.screenY, (c - 53) * 10, KitPackColor(153, 255, 255), 0);
        return;
    }
    DrawCursorGauge(ZoomScreenX(u.screenX), ZoomScreenY(u.screenY), c - 20);
}

void DrawRivalSprite(int unit, int boosterSet)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot) return;
    DrawRivalSpriteAs(*v.unit, *v.pilot, boosterSet, v.pilot->spriteImage, v.unit->steerTargetY);
}

void DrawRecurringRival(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot) return;
    const UnitRecord& u = *v.unit;
    const PilotRecord& p = *v.pilot;
    ImageHandle image = p.spriteImage;
    if (p.flashTimer > 0) {
        image = FlashTimerFrame(p);
    } else if (u.hitPoints <= 0) {
        image = FlashFrame(0, u.stateTimer / 4);
    } else {
        DrawRivalChargeGauge(unit);
        DrawBarrierRing(u, p);
        DrawBoosterOverlay(u, p, 0);
    }
    DrawPilotImage(u, p, image, u.steerTargetY);
}

void DrawStage3Rival(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot) return;
    UnitRecord& u = *v.unit;
    const PilotRecord& p = *v.pilot;
    ImageHandle image = p.spriteImage;
    if (u.animState > 0) {
        // The flash counts down here, in the draw, which runs once for every update; a paused frame only
        // shows it, or pausing would move the rival on.
        if (gPaused == 0) --u.animState;
        image = FlashFrame(1, u.animState / 3);
    }
    DrawRivalChargeGauge(unit);
    DrawBoosterOverlay(u, p, 0);
    DrawPilotImage(u, p, image, u.steerTargetY);
}

void DrawStage4Lance(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot || v.pilot->swingTimer == 0) return;
    const PilotRecord& p = *v.pilot;
    DrawUnitBladeQuadB(unit, p.spriteSide, p.swingBaseAngle + kGamePi, p.bladeSweep, p.bladeReach * 0.01);
}

void DrawStage4Rival(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot) return;
    const UnitRecord& u = *v.unit;
    const PilotRecord& p = *v.pilot;
    DrawBarrierRing(u, p);
    DrawRivalChargeGauge(unit);
    if (u.hitPoints <= 0) {
        // Going down it spins on from its heading through the flash frames.
        DrawPilotImage(u, p, FlashFrame(2, u.stateTimer / 4), u.heading + 0.46 * u.stateTimer);
    } else {
        DrawPilotImage(u, p, p.spriteImage, u.steerTargetY);
    }
    DrawStage4Lance(unit);
    DrawStage4Sight();
}

void DrawStage5Afterimages(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot || gRivalStrikeFacing == 0 || v.unit->hitPoints <= 0) return;
    const UnitRecord& u = *v.unit;
    const ImageHandle image = MovingFrame(SetOf(*v.pilot));
    KitSetDrawBlendMode(BlendModeAdd, std::min(6 * gRivalStrikeFacing, 255)); // 44 after a strike would pass 255
    for (int k = 0; k < 32; k += 2) {
        const int x = u.screenX + TruncToInt(u.historyX[k] - u.worldX);
        const int y = u.screenY + TruncToInt(u.historyY[k] - u.worldY);
        DrawZoomedRotatedImagePivot(x, y, kPilotPivot, kPilotPivot, kPilotScale, u.steerTargetY, image, 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawStage5Rival(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot) return;
    const UnitRecord& u = *v.unit;
    const PilotRecord& p = *v.pilot;
    DrawStage5Afterimages(unit);
    if (u.hitPoints <= 0) {
        // The death spin turns with the stage clock; the draw keeps the rival's own facing untouched.
        DrawRivalSpriteAs(u, p, 0, FlashFrame(3, u.stateTimer / 4), gStageFrame * 0.46);
    } else {
        DrawRivalSpriteAs(u, p, 0, p.spriteImage, u.steerTargetY);
    }
    DrawRivalChargeGauge(unit);
}

void DrawStage8Rival(int unit)
{
    RivalView v = ViewOf(unit);
    if (!v.pilot) return;
    UnitRecord& u = *v.unit;
    const PilotRecord& p = *v.pilot;
    u.steerTargetY = u.steerTargetX; // drawn facing its launch direction (the same value on a paused frame)
    DrawRivalSprite(unit, 1);
    // A swing, or the two-blade spin while its sweep counts down.
    if (p.swingTimer == 0 && p.bladeSweep == 0) return;
    const int phase = std::clamp(TruncToInt(p.bladeReach * 0.1 + 8.0), 0, 21);
    const double angle = p.swingBaseAngle + p.auxValue;
    KitSetDrawBlendMode(BlendModeAdd, 60);
    for (int blade = 0; blade < 2; ++blade)
        DrawUnitBladeQuadA(u.screenX, u.screenY, phase, 0, p.bladeActive, angle + kGamePi * blade, p.bladeReach * 0.01);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// ---- event scenes ---------------------------------------------------------------------------------------------

void DrawPilotIcon(int icon, int frame, int x, int y, int flag)
{
    if (icon < 0 || icon >= kEventSheetCount) return;
    DrawZoomedRotatedImagePivot(x, y, kPilotPivot, kPilotPivot, kIconScale, 0.0, gEventPilotImages[icon][(frame % 4 + 4) % 4],
                                1, flag != 0 ? 1 : 0);
}

void DrawPilotPortrait(int kind, int x, int y, double angle, int index, int time)
{
    auto layer = [&](ImageHandle image) {
        DrawZoomedRotatedImagePivot(x, y, kPilotPivot, kPilotPivot, kPilotScale, angle, image, 1, 0);
    };
    // Body, the pose of the moment, the pieces on top; the second pose adds the spin behind the pieces.
    layer(gEventPilotImages[1][(index % 4 + 4) % 4]);
    if (kind == 1 || kind == 2) {
        const int cell = time < 9 ? 0 : time <= 16 ? 1 : time <= 108 ? 2 : 1;
        layer(gEventPilotImages[kind == 1 ? 0 : 2][cell]);
    }
    layer(gEventPilotImages[3][0]);
    if (kind == 2) layer(gEventPilotImages[3][1]);
}
