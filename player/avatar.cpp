// The character on screen: the frame chosen once per update from the move, roll, hand swap and flight, and
// the drawing of the booster, the body (a whole-body cell or the banking standing parts), the sword-range
// rings and the gauges around it; also the avatar of the event scenes.
#include "player/player_local.h"

#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The booster cell UpdatePlayerState picks from the flame level; DrawPlayer draws it unless
// overboost or its noBooster flag overrides it.
int32_t gBoosterFrame;
// The mode UpdatePlayerState chose last; zero makes DrawPlayer build the body from its banking
// parts instead of drawing one cell.
int32_t gAvatarMode;
// Steps of the hand swap: StepHandSwap sets it to 1 when it flips the swing side, and
// HandSwapFrame clears it from step 29.
int32_t gHandSwapAnim;
double gWingSpread = 2.0;
uint8_t gEventRollCounter;

namespace {

// Cells on the roll sheet; the hand swap also takes its frames from this sheet.
constexpr int kSheetCells = 8;

// One character's sheets; a sheet the character lacks keeps -1 handles (nothing drawn).
struct AvatarSheets {
    ImageHandle dash[3];
    ImageHandle back[3];
    ImageHandle standBody[3];
    // Up to four leg cells; gLegCellCount says how many are loaded, and only the first two are
    // ever drawn.
    ImageHandle legs[4];
    ImageHandle cloth[3];
    ImageHandle roll[kSheetCells];
    // Two blade sheets of up to five cells each; gBladeCellCount says how many the current
    // character has.
    ImageHandle blade[2][5];
    ImageHandle holdBody[3];
    ImageHandle crystal;
};

AvatarSheets gSheets = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1},
                        {-1, -1, -1, -1, -1, -1, -1, -1}, {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},
                        {-1, -1, -1}, -1};
// Defaults until LoadPlayerSprites sets them from the character's row; an out-of-range character
// keeps the previous counts.
int gLegCellCount = 2;
int gBladeCellCount = 5;
bool gHoldBodyIsOwn; // only the first character has a holding body of her own
ImageHandle gBoosterImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

struct CharacterSheetPaths {
    const char* dash;
    const char* standBody;
    const char* legs;
    int legCells;
    const char* cloth;
    const char* roll;
    const char* blade[2];
    int bladeCells;
};

// Indexed by character 0..2; a null cloth path leaves the cloth cells unloaded, and the third row
// loads one sheet into both blade slots.
constexpr CharacterSheetPaths kSheetPaths[3] = {
    {"RES\\gra\\player\\Ls_dash.png", "RES\\gra\\player\\R_stand_body.png", "RES\\gra\\player\\R_stand_leg.png", 4,
     nullptr, "RES\\gra\\player\\Ls_Roll.png",
     {"RES\\gra\\player\\Ls_blade01.png", "RES\\gra\\player\\Ls_blade02.png"}, 5},
    {"RES\\gra\\player\\Li_dash.png", "RES\\gra\\player\\Li_stand_body.png", "RES\\gra\\player\\Li_stand_leg.png", 2,
     "RES\\gra\\player\\Li_stand_mant.png", "RES\\gra\\player\\Li_Roll.png",
     {"RES\\gra\\player\\Li_blade01.png", "RES\\gra\\player\\Li_blade02.png"}, 5},
    {"RES\\gra\\player\\Colo_dash.png", "RES\\gra\\player\\Colo_standBODY.png",
     "RES\\gra\\player\\Colo_standLEG.png", 2, "RES\\gra\\player\\Colo_skirt.png",
     "RES\\gra\\player\\Colo_Rolling.png",
     {"RES\\gra\\player\\Colo_Spinning.png", "RES\\gra\\player\\Colo_Spinning.png"}, 4},
};

// A cell of a sheet, held to the cells the sheet has: the third character's blade sheet has four cells while
// the melee cue reaches 4, so an index past the end shows the last cell instead of reading past the sheet.
ImageHandle SheetCell(const ImageHandle* cells, int count, int index)
{
    // A zero or negative count yields the -1 handle.
    if (count <= 0) return -1;
    return cells[std::clamp(index, 0, count - 1)];
}

// The holding body; the characters without one of their own hold with the standing body.
ImageHandle HoldBody(int cell)
{
    return gHoldBodyIsOwn ? gSheets.holdBody[cell] : gSheets.standBody[cell];
}

// The melee pose codes (-18..-12) counted from -12 into the second blade sheet.
int MeleePoseCell(int poseCode)
{
    // -12 gives cell 0 and -16 gives cell 4; lower codes leave the sheet, and AvatarCell clamps
    // them to the last cell.
    return -12 - poseCode;
}

// The chosen frame is kept as a sheet and a cell rather than an image handle: handles are renumbered by
// every reload, and the frame is part of the game state a replay compares.
constexpr int kAvatarModeStride = 32;

// The cell of the frame on the mode's sheet (held to the sheet's cells).
int AvatarCell(int mode, int frame)
{
    // Mode 9 is the roll sheet, 12..14 the blade sheets and any other mode the three-cell dash
    // sheet; mode 14 turns the pose code into a cell first.
    switch (mode) {
    case 9: return std::clamp(frame, 0, kSheetCells - 1);
    case 12:
    case 13: return std::clamp(frame, 0, gBladeCellCount - 1);
    case 14: return std::clamp(MeleePoseCell(frame), 0, gBladeCellCount - 1);
    default: return std::clamp(frame, 0, 2);
    }
}

ImageHandle AvatarImage(int chosen)
{
    // Unpacks UpdatePlayerState's value: 387 is mode 12, cell 3, the fourth cell of the first
    // blade sheet; mode 0 has no single image.
    const int mode = chosen / kAvatarModeStride;
    const int cell = chosen % kAvatarModeStride;
    switch (mode) {
    case 0: return -1;
    case 9: return SheetCell(gSheets.roll, kSheetCells, cell);
    case 12: return SheetCell(gSheets.blade[0], gBladeCellCount, cell);
    case 13:
    case 14: return SheetCell(gSheets.blade[1], gBladeCellCount, cell);
    default: return SheetCell(gSheets.dash, 3, cell);
    }
}

int CharacterRow()
{
    // Characters past the third have no sheets, so callers treat -1 as nothing to draw.
    return gPlayerCharacter < 3 ? gPlayerCharacter : -1;
}

// The cursor fades while the mouse covers the avatar, so the character stays visible under it.
void SetCursorAlphaFromAvatar(int x, int y)
{
    // Distance in zoomed screen pixels: at 70 pixels the alpha is 50, rising linearly to 100 at
    // 120.
    const double d = std::hypot(double(gMouseX - x), double(gMouseY - y));
    if (d > 120.0) gCursorAlpha = 100;
    else if (d >= 20.0) gCursorAlpha = uint8_t(TruncToInt(d - 20.0));
    else gCursorAlpha = 0;
}

void DrawPart(ImageHandle image, double scale, double angle, int mirror)
{
    // Every part shares the player's screen point and a 45,45 pivot, so parts drawn later lie over
    // earlier ones.
    DrawZoomedRotatedImagePivot(gPlayer.screenX, gPlayer.screenY, 45, 45, scale, angle, image, 1, mirror);
}

void DrawSwordRangeRings()
{
    // Indexes the near or far ring images.
    const int far = gCursorFar ? 1 : 0;
    const int x = ZoomScreenX(gPlayer.screenX);
    const int y = ZoomScreenY(gPlayer.screenY);
    // The glow is added with an alpha that grows 12 per frame since the cursor went far, full
    // after 22 frames; the plain ring is then drawn over it without blending.
    KitSetDrawBlendMode(BlendModeAdd, std::min(255, gCursorFarFrames * 12));
    KitDrawRotatedImage(x, y, gCameraZoom, 0.0, gSwordRangeGlowImages[far], 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    KitDrawRotatedImage(x, y, gCameraZoom, 0.0, gSwordRangeImages[far], 1);
}

} // namespace

int BoosterFrameFor(int step)
{
    // Above 2 gives 6, 1..2 gives 7, 0 cycles 1, 2, 3 with the step (step 5 gives 2), -1..-2 gives
    // 4, -3..-4 gives 5, and anything lower gives 0, which UpdatePlayerState reads as no booster.
    const int f = gBoosterFlame;
    if (f > 2) return 6;
    if (f >= 1) return 7;
    if (f == 0) {
        switch (step % 3) {
        case 1: return 1;
        case 2: return 2;
        default: return 3;
        }
    }
    if (f >= -2) return 4;
    if (f >= -4) return 5;
    return 0;
}

int HandSwapFrame()
{
    // Grows linearly up to step 22 and is 2.0 from step 23 on, including the step that ends the
    // swap.
    gWingSpread = gHandSwapAnim < 23 ? 2.0 + gHandSwapAnim * 0.10377272727272727 : 2.0;
    // From step 29 the swap is over: cue 255 keeps UpdatePlayerState out of the swap branch from
    // the next update, and this last update shows cell 7.
    if (gHandSwapAnim >= 29) {
        gMeleeCue = 255;
        gHandSwapAnim = 0;
        gHandSwapFrames = 0;
        return 7;
    }
    // Steps up to 4 show cell 0, later steps a new cell every four, capped at 6; step 13 gives
    // (13-1)/4 = 3.
    return gHandSwapAnim <= 4 ? 0 : std::min(6, (gHandSwapAnim - 1) / 4);
}

void StepHandSwap()
{
    // A swap can build up only in move states 0 and 88; any other state drops the count and the
    // wing spread.
    if (gPlayerMoveState != 0 && gPlayerMoveState != 88) {
        gHandSwapFrames = 0;
        gWingSpread = 2.0;
        return;
    }
    const double turn = std::fabs(gPlayer.facing);
    // The facing counts as extreme when it turns away from the held side: past 2.3 radians with
    // side -1, under 0.84 otherwise.
    const bool extreme = gSwingSide == -1 ? turn > 2.3 : turn < 0.84;
    // The count needs consecutive frames; one frame that is not extreme resets it.
    gHandSwapFrames = extreme ? uint8_t(gHandSwapFrames + 1) : 0;
    // After 120 such frames the side flips and the swap starts; setting the cue to 0 is what sends
    // UpdatePlayerState into the swap branch.
    if (gHandSwapFrames > 119) {
        gHandSwapFrames = 0;
        gMeleeCue = 0;
        gSwingSide = int8_t(-gSwingSide);
        gHandSwapAnim = 1;
    }
}

int RollFrameFor(int t)
{
    // t 0..2 gives cell 0, 3..10 runs 1..4, 11..20 runs 0..4 again, 21..22 gives 5, 23..25 gives 6
    // and anything later gives 7; t = 15 gives 2.
    if (t <= 2) return 0;
    if (t <= 10) return (t - 1) / 2;
    if (t <= 20) return (t - 11) / 2;
    if (t <= 22) return 5;
    if (t <= 25) return 6;
    return 7;
}

int UpdatePlayerState(int tick)
{
    // Runs before the move-state branches so the booster cell is current for the mode-1 check
    // below.
    gBoosterFrame = BoosterFrameFor(gBlinkStepA);
    StepHandSwap();
    const int row = CharacterRow();
    int mode = 0;
    int frame = 0;
    // The branches are tried in order: melee beats the roll, the roll beats the hand swap, and the
    // swap beats the booster pose.
    if (gPlayerMoveState == 3 || gPlayerMoveState == 4) {
        mode = 12;
        // Not while paused, the cue advances once on the melee start tick and stops at 4; 255
        // counts as the start of the sequence.
        if (!gPaused && tick == gMeleeStartTick && (gMeleeCue == 255 || gMeleeCue < 4)) ++gMeleeCue;
        frame = gMeleeCue;
    } else if (gPlayerMoveState == 5 || gPlayerMoveState == 6) {
        mode = 13;
        StepMeleeCue();
        frame = gMeleeCue;
    } else if (gPlayerMoveState == 7) {
        mode = 14;
        frame = GetMeleePoseFrame();
    } else if (gPlayerPoseCode > 0) {
        mode = 9;
        // StartRoll sets the pose code to 30, so t counts up from 0 as the code counts down; the
        // side flip and slash fan happen only on t == 1.
        const int t = 30 - gPlayerPoseCode;
        if (t == 1) {
            gSwingSide = int8_t(-gSwingSide);
            SpawnSlashFan(gPlayer.worldX, gPlayer.worldY, gBodyAngle + 3.1415926);
        }
        frame = RollFrameFor(t);
    } else if (gMeleeCue < 128) {
        // The cue is "not negative" as a signed byte while the swap runs.
        mode = 9;
        // StepHandSwap has just set the step to 1, so counting before HandSwapFrame makes the
        // first swap frame see step 2.
        ++gHandSwapAnim;
        frame = HandSwapFrame();
    } else if (gBoosterFrame > 0 || gOverboostLevel != 0) {
        mode = 1;
        frame = gBlinkStepA;
    }
    gAvatarMode = mode;
    // gAvatarMode is stored even without sheets; the result is 0 in that case and for the standing
    // body.
    if (row < 0 || mode == 0) return 0;
    // Packs sheet and cell: mode 9 with roll cell 5 gives 9 * 32 + 5 = 293.
    return mode * kAvatarModeStride + AvatarCell(mode, frame);
}

void DrawAvatarBody(int mirrored)
{
    const int row = CharacterRow();
    if (row < 0) return;
    const double pi = std::numbers::pi;
    // Each side lets the bank reach 1.0 toward its back-facing direction and only 0.5 the other
    // way, so the back cells (past 0.74 or 0.8) appear only when banking far toward the back.
    double b = mirrored ? std::clamp(gBankAngle, -0.5, 1.0) : std::clamp(gBankAngle, -1.0, 0.5);
    int backCell = 0;
    if (mirrored) backCell = b > 0.8 ? 3 : b > 0.74 ? 2 : 0;
    else backCell = b < -0.8 ? 3 : b < -0.74 ? 2 : 0;
    // Mirrored parts turn by an extra pi.
    const double base = gPlayer.facing + pi * mirrored;
    // Body and cloth cycle through their three cells with the blink step.
    const int blink = gBlinkStepA % 3;
    // Characters other than PlayerCharacterLisette draw the body, the legs over it and the cloth
    // on top, and never the back sheet.
    if (row != PlayerCharacterLisette) {
        DrawPart(gSheets.standBody[blink], 0.6, base, mirrored);
        SetCursorAlphaFromAvatar(ZoomScreenX(gPlayer.screenX), ZoomScreenY(gPlayer.screenY));
        DrawPart(SheetCell(gSheets.legs, gLegCellCount, 0), 0.6, base + b, mirrored);
        DrawPart(SheetCell(gSheets.legs, gLegCellCount, 1), 0.6, base + b * 0.7, mirrored);
        DrawPart(gSheets.cloth[blink], 0.6, base, mirrored);
        return;
    }
    // Aim lock forces full bank and takes the back cell from gAimOpen: up to 3 gives 1, up to 7
    // gives 2, higher gives 3.
    if (gAimLock) {
        b = mirrored ? 1.0 : -1.0;
        backCell = gAimOpen <= 3 ? 1 : gAimOpen <= 7 ? 2 : 3;
    }
    // With the back turned the first leg is skipped; from back cell 2 the holding body is used,
    // and the back sheet drawn last covers it.
    if (backCell == 0) DrawPart(SheetCell(gSheets.legs, gLegCellCount, 0), 0.6, base + b, mirrored);
    DrawPart(SheetCell(gSheets.legs, gLegCellCount, 1), 0.6, base + b * 0.7, mirrored);
    const ImageHandle body = backCell < 2 ? gSheets.standBody[blink] : HoldBody(blink);
    DrawPart(body, 0.6, base, mirrored);
    SetCursorAlphaFromAvatar(ZoomScreenX(gPlayer.screenX), ZoomScreenY(gPlayer.screenY));
    if (backCell != 0) DrawPart(SheetCell(gSheets.back, 3, backCell - 1), 0.6, base + b, mirrored);
}

void DrawPlayer(int noBooster)
{
    DrawAimCone();
    int boosterCell = -1;
    // Overboost alternates booster cells 6 and 7 every two animation steps and shows even when
    // noBooster is set.
    if (gOverboostLevel != 0) boosterCell = 6 + (gOverboostAnim / 2) % 2;
    else if (!noBooster) boosterCell = gBoosterFrame;
    if (boosterCell >= 0 && boosterCell < 8)
        DrawZoomedRotatedImagePivot(gPlayer.screenX, gPlayer.screenY, 150, 60, 0.7, gBodyAngle,
                                    gBoosterImages[boosterCell], 1, 0);

    // Swing side 1 mirrors the avatar.
    const int mirrored = gSwingSide == 1 ? 1 : 0;
    // Relies on gAvatarMode from UpdatePlayerState; a nonzero mode draws one image unpacked from
    // gPlayerStateResult.
    if (gAvatarMode != 0) {
        const double angle = mirrored ? gPlayer.facing + std::numbers::pi : gPlayer.facing;
        DrawPart(AvatarImage(gPlayerStateResult), 0.6, angle, mirrored);
        SetCursorAlphaFromAvatar(ZoomScreenX(gPlayer.screenX), ZoomScreenY(gPlayer.screenY));
    } else {
        DrawAvatarBody(mirrored);
    }
    // The rings, shield ring and gauge come after the body so they stay on top of it.
    DrawSwordRangeRings();
    DrawPlayerShieldRing(gPlayer.screenX, gPlayer.screenY);
    DrawOverboostGauge();
}

void DrawPlayerAvatarEvent(int frame, int mode, double camX, double camY, double bank)
{
    // Each call advances a running event roll and forces the dash/roll table; up to 28 it takes
    // roll frames from half the count (20 gives t 10, entry 17, roll cell 4), from 29 it keeps the
    // caller's frame, and past 38 the roll ends.
    if (gEventRollCounter > 0) {
        gEventRollCounter = uint8_t(gEventRollCounter + 1);
        mode = 1;
        if (gEventRollCounter <= 28) frame = 13 + RollFrameFor(std::clamp(TruncToInt(gEventRollCounter * 0.5), 2, 28));
        if (gEventRollCounter > 38) gEventRollCounter = 0;
    }
    const int row = CharacterRow();
    if (row < 0) return;
    // Event scenes place the avatar at world position minus camera, with no zoom.
    const int x = TruncToInt(gPlayer.worldX - camX);
    const int y = TruncToInt(gPlayer.worldY - camY);
    const double facing = gPlayer.facing;
    auto draw = [&](ImageHandle image, double angle) {
        DrawZoomedRotatedImagePivot(x, y, 45, 45, 0.6, angle, image, 1, 0);
    };
    // Standing and holding bodies use only cells 0..2.
    const int cell = std::clamp(frame, 0, 2);
    if (mode >= 1) {
        // The frame table: the dash cells first, the roll cells from entry 13.
        draw(frame >= 13 ? SheetCell(gSheets.roll, kSheetCells, frame - 13) : SheetCell(gSheets.dash, 3, frame), facing);
        return;
    }
    // A negative mode picks the holding body.
    const ImageHandle body = mode < 0 ? HoldBody(cell) : gSheets.standBody[cell];
    // This character has no cloth, and its legs go under the body.
    if (row == PlayerCharacterLisette) {
        draw(SheetCell(gSheets.legs, gLegCellCount, 0), facing + bank);
        draw(SheetCell(gSheets.legs, gLegCellCount, 1), facing + bank * 0.7);
        draw(body, facing);
        return;
    }
    draw(body, facing);
    draw(SheetCell(gSheets.legs, gLegCellCount, 0), facing + bank);
    draw(SheetCell(gSheets.legs, gLegCellCount, 1), facing + bank * 0.7);
    draw(gSheets.cloth[cell], facing);
}

void LoadPlayerSprites(int character)
{
    // Every call first loads these dash and back sheets, and PlayerCharacterLisette keeps this
    // dash sheet; the rest are released before the character's own sheets load.
    ReplaceStrip(gSheets.dash, 3, "RES\\gra\\player\\Ls_dash.png");
    ReplaceStrip(gSheets.back, 3, "RES\\gra\\player\\Ls_senaka.png");
    ReleaseImages(gSheets.standBody, 3);
    ReleaseImages(gSheets.legs, 4);
    ReleaseImages(gSheets.cloth, 3);
    ReleaseImages(gSheets.roll, kSheetCells);
    ReleaseImages(gSheets.blade[0], 5);
    ReleaseImages(gSheets.blade[1], 5);
    ReleaseImages(gSheets.holdBody, 3);
    ReleaseImages(&gSheets.crystal, 1);
    gHoldBodyIsOwn = false;
    // An out-of-range character ends with only these two sheets and the previous cell counts.
    if (character < 0 || character > 2) return;
    const CharacterSheetPaths& p = kSheetPaths[character];
    if (character != PlayerCharacterLisette) ReplaceStrip(gSheets.dash, 3, p.dash);
    ReplaceStrip(gSheets.standBody, 3, p.standBody);
    // The counts are set together with their strips so SheetCell never reads past what this
    // character loaded.
    gLegCellCount = p.legCells;
    ReplaceStrip(gSheets.legs, p.legCells, p.legs);
    if (p.cloth) ReplaceStrip(gSheets.cloth, 3, p.cloth);
    ReplaceStrip(gSheets.roll, kSheetCells, p.roll);
    gBladeCellCount = p.bladeCells;
    ReplaceStrip(gSheets.blade[0], p.bladeCells, p.blade[0]);
    ReplaceStrip(gSheets.blade[1], p.bladeCells, p.blade[1]);
    // Only this character gets a holding body of her own; the others fall back to the standing
    // body in HoldBody.
    if (character == PlayerCharacterLisette) {
        ReplaceStrip(gSheets.holdBody, 3, "RES\\gra\\player\\Ls_hold_body.png");
        gHoldBodyIsOwn = true;
    }
    if (character == PlayerCharacterCorona) ReplaceImage(gSheets.crystal, "RES\\gra\\player\\Colo_crystal.png");
}

void LoadBoosterImages()
{
    // gBoosterSet 1 selects the red booster strip; any other value loads the other one.
    ReplaceStrip(gBoosterImages, 8,
                 gBoosterSet == 1 ? "RES\\gra\\player\\Booster_red.png" : "RES\\gra\\player\\Booster_bis.png");
}
