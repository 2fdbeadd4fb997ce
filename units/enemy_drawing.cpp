// How the ordinary enemies look: one draw routine per draw kind for the wisps, tanks, bayonet blades, mines,
// gems, the Brond's pieces and RADIUS, and the arm strip of the Brond's gun arm. Every image goes through the
// zoom about the screen centre; all are drawn transparent and unmirrored unless said otherwise.
#include "units/units_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

ImageHandle gBrondArmImages[kBrondArmImageCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

ImageHandle gBrondArmSheet = -1;

// The small-effect glow the tanks wear (a cell of small_effect.png).
constexpr int kTankGlowCell = 15;

int Mod(int value, int m) { return ((value % m) + m) % m; }

// The hold level of the body a piece hangs from (100 when it hangs from nothing: drawn plain).
int HoldLevelOf(const UnitRecord& piece)
{
    const UnitRecord* body = UnitAt(piece.parentUnit);
    return body ? std::min<int>(body->missilesInFlight, 100) : 100;
}

// The fade of a piece while its body holds nothing: alpha h% and the pivot pulled in by 100 - h.
// Returns the pivot shift; the blend is set when the level is below 100.
int BeginPieceFade(const UnitRecord& piece)
{
    const int h = HoldLevelOf(piece);
    if (h > 99) return 0;
    KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(h * 0.01 * 255.0));
    return 100 - h;
}

int PieceFrame(const UnitRecord& u)
{
    const int f = Mod(u.stateTimer, 8);
    return u.steerTargetY > 0.0 ? 7 - f : f;
}

// Kinds 2 and 31: the engine glows, then hull, tracks and turret in their fixed order.
void DrawTankWith(const UnitRecord& u, const ImageHandle* layers, ImageHandle glow)
{
    if (u.hitPoints >= 1) {
        const double c = Mod(u.stateTimer, 4) < 2 ? 0.5 : 0.75;
        const double scale = u.animState * 0.2 * c;
        KitSetDrawBlendMode(BlendModeAdd, 120);
        for (const double a : {u.typeDouble + 0.8, u.typeDouble + kGamePi - 0.8}) {
            DrawZoomedRotatedImagePivot(u.screenX + TruncToInt(25.0 * std::cos(a)), u.screenY + TruncToInt(25.0 * std::sin(a)),
                                        16, 16, scale, 0.0, glow, 1, 0);
        }
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 1.0, u.steerTargetX, layers[2], 1, 0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 1.0, 0.0, layers[0], 1, 0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 1.0, u.steerTargetX, layers[3], 1, 0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 1.0, u.typeDouble, layers[1], 1, 0);
}

// The tailed wisp's glints: (x, y, scale) pairs per frame k of its 62-frame cycle, k 0..6.
struct Glint {
    int dx, dy;
    double scale;
};
constexpr Glint kNoGlint{0, 0, 0.0};
constexpr Glint kGlints[7][2] = {
    {{-24, -12, 2.0}, kNoGlint},         {{-24, -12, 1.0}, kNoGlint}, {{16, -5, 2.0}, {-24, -12, 1.0}},
    {{16, -5, 1.0}, kNoGlint},           {{-10, 18, 2.0}, {16, -5, 1.0}}, {{-10, 18, 1.0}, kNoGlint},
    {kNoGlint, kNoGlint},
};

// The arm strip's half width, swinging with the body's timer.
double ArmSwing(const UnitRecord& piece)
{
    const UnitRecord* body = UnitAt(piece.parentUnit);
    const int t = body ? body->stateTimer : 0;
    return 4.0 + 6.0 * std::cos(t / 5.0);
}

} // namespace

void DrawEnemy03Frame(int frame, int x, int y)
{
    DrawZoomedRotatedImagePivot(x, y, 30, 30, 0.55, 0.0, gEnemy03Images[Mod(frame, 4) / 2], 1, 0);
}

void DrawUnitKind4(int unit, int cycle)
{
    const UnitRecord& u = gUnits[unit];
    DrawEnemy03Frame(cycle, u.screenX, u.screenY);
}

void DrawUnitKind21(int unit)
{
    const UnitRecord& u = gUnits[unit];
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 16, 32, 1.0, u.steerTargetX, gRadiusImages[0], 1, 0);
}

void DrawUnitKind3(int unit)
{
    const UnitRecord& u = gUnits[unit];
    // Only entries 0..2 exist: another value reads as the first frame instead of indexing past the table.
    const int entry = u.typeValue >= 0 && u.typeValue <= 2 ? u.typeValue : 0;
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 30, 30, 1.0, 0.0, gEnemy03Images[entry], 1, 0);
    if (u.hitPoints <= 0) return;
    const int k = Mod(u.stateTimer, 62);
    if (k > 6) return;
    KitSetDrawBlendMode(BlendModeAdd, 160);
    for (const Glint& g : kGlints[k]) {
        if (g.scale == 0.0) continue;
        DrawZoomedRotatedImagePivot(u.screenX + g.dx, u.screenY + g.dy, 16, 16, g.scale, 0.0, gEnemy03Images[2], 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawUnitKind2(int unit) { DrawTankWith(gUnits[unit], gTankImages, gEffectImages[kTankGlowCell]); }

void DrawUnitKind31(int unit) { DrawTankWith(gUnits[unit], gMissileTankImages, gSmallJetImages[1]); }

void DrawUnitKind5(int unit, int cycle)
{
    const UnitRecord& u = gUnits[unit];
    const UnitRecord* owner = UnitAt(u.parentUnit);
    const bool fading = owner && owner->hitPoints < 1;
    if (fading) KitSetDrawBlendMode(BlendModeAdd, std::clamp(owner->stateTimer * 3, 0, 255));
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, u.steerTargetY, u.heading, gBayonetImages[Mod(cycle, 2)], 1,
                                0);
    if (fading) KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawUnitKind6(int unit)
{
    const UnitRecord& u = gUnits[unit];
    const int a = u.stateTimer;
    const bool fuse = u.variant == 2;
    if (u.hitPoints > 0) {
        const double scale = Mod(a, 4) > 1 ? 0.7 : 0.5;
        if (fuse) DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 30, 30, scale, 0.0, gFlakImages[0][1], 1, 0);
        else DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 16, 16, scale, 0.0, gEnemy03Images[2], 1, 0);
    }
    const int i = fuse ? (Mod(a, 12) - Mod(a, 4)) / 4 + 1 : (Mod(a, 24) - Mod(a, 8)) / 8 + 1;
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 0.6, 0.0, gMineImages[0], 1, 0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 1.0, 0.0, gMineImages[i], 1, 0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32, 32, 1.0, 0.0, gMineImages[i + 3], 1, 0);
}

void DrawBigGemImage(int x, int y, double rx, double ry, double rz)
{
    DrawModelAtScreenPoint(ZoomScreenX(x), ZoomScreenY(y), gCameraZoom * 0.025 * gModelDrawScale, rx, ry, rz,
                           gCrystalCoreModel);
}

void DrawUnitKind17(int unit)
{
    const UnitRecord& u = gUnits[unit];
    if (u.chainFlag == 0) DrawBigGemImage(u.screenX, u.screenY, u.heading + 0.15, u.steerTargetX, u.turnRate);
}

void DrawUnitKind18(int unit)
{
    const UnitRecord& u = gUnits[unit];
    DrawBigGemImage(u.screenX, u.screenY, 0.15, u.steerTargetX, 0.0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 64, 64, 1.0, 0.0, gCoreBoxImage, 1, 0);
}

// Kinds 7 and 10 share the piece image; they differ in the angle.
static void DrawBrondPiece(const UnitRecord& u, double angle)
{
    const int f = PieceFrame(u);
    if (u.hitPoints < 0) {
        DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 24, 16, 1.0, u.stateTimer * 0.42, gBrondPieceImages[f], 1, 0);
        return;
    }
    // The body itself (and a carrier) hangs from nothing: drawn plain.
    const int shift = u.steerTargetY != 0.0 ? BeginPieceFade(u) : 0;
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 16 - shift, 16, 1.0, angle, gBrondPieceImages[f], 1, 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawUnitKind7(int unit)
{
    const UnitRecord& u = gUnits[unit];
    DrawBrondPiece(u, u.homeX + u.steerTargetX);
}

void DrawUnitKind10(int unit)
{
    const UnitRecord& u = gUnits[unit];
    DrawBrondPiece(u, u.steerTargetX);
    DrawBrondArmQuad(unit, gCameraCenterX - 400.0, gCameraCenterY - 300.0);
}

void DrawUnitKind8(int unit)
{
    const UnitRecord& u = gUnits[unit];
    const int shift = BeginPieceFade(u);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32 - shift, 32, 1.0, u.steerTargetX, gBrondBodyImages[PieceFrame(u)],
                                1, u.steerTargetY < 0.0 ? 1 : 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawUnitKind9(int unit)
{
    const UnitRecord& u = gUnits[unit];
    const bool mirrored = u.steerTargetY < 0.0;
    const int f = PieceFrame(u);
    const int shift = BeginPieceFade(u);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32 - shift, 32, 1.0, u.steerTargetX, gBrondBodyImages[f], 1,
                                mirrored ? 1 : 0);
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, -82, mirrored ? 26 : 6, 0.6,
                                u.steerTargetX + (mirrored ? 0.3 : -0.3), gBrondPieceImages[f], 1, mirrored ? 1 : 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawUnitKind30(int unit)
{
    const UnitRecord& u = gUnits[unit];
    DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 24, 16, u.typeDouble, u.stateTimer * 0.05,
                                gBrondPieceImages[Mod(u.stateTimer, 8)], 1, 0);
}

void DrawBrondArmQuad(int unit, double cameraX, double cameraY)
{
    if (!IsUnitIndex(unit)) return;
    const UnitRecord& u = gUnits[unit];
    const int h = HoldLevelOf(u);
    if (h <= 0) return;
    KitSetDrawBlendMode(BlendModeAdd, h < 100 ? 160 * h / 100 : 160);
    const double w = ArmSwing(u);
    // The head: 44 px along the arm's angle from the piece, w to either side.
    const double ax = std::cos(u.steerTargetX), ay = std::sin(u.steerTargetX);
    const double nx = -ay * w, ny = ax * w;
    const double x0 = u.worldX - cameraX, y0 = u.worldY - cameraY;
    const double x1 = x0 + 44.0 * ax, y1 = y0 + 44.0 * ay;
    DrawZoomedQuad(TruncToInt(x1 + nx), TruncToInt(y1 + ny), TruncToInt(x1 - nx), TruncToInt(y1 - ny),
                   TruncToInt(x0 - nx), TruncToInt(y0 - ny), TruncToInt(x0 + nx), TruncToInt(y0 + ny),
                   gBrondArmImages[0]);
    // The slices along the shaped history, each spanning two consecutive points.
    for (int k = 0; k < kBrondArmImageCount - 1; ++k) {
        const double fx = u.historyX[k] - cameraX, fy = u.historyY[k] - cameraY;
        const double tx = u.historyX[k + 1] - cameraX, ty = u.historyY[k + 1] - cameraY;
        const double a = std::atan2(ty - fy, tx - fx);
        const double sx = -std::sin(a) * w, sy = std::cos(a) * w;
        DrawZoomedQuad(TruncToInt(fx + sx), TruncToInt(fy + sy), TruncToInt(tx + sx), TruncToInt(ty + sy),
                       TruncToInt(tx - sx), TruncToInt(ty - sy), TruncToInt(fx - sx), TruncToInt(fy - sy),
                       gBrondArmImages[k + 1]);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void LoadBrondArmImages()
{
    for (ImageHandle& h : gBrondArmImages) {
        if (h > 0) KitDeleteHandle(h);
        h = -1;
    }
    if (gBrondArmSheet > 0) KitDeleteHandle(gBrondArmSheet);
    gBrondArmSheet = KitLoadImage("RES\\gra\\brond\\BrondArm.png");
    if (gBrondArmSheet < 0) return;
    gBrondArmImages[0] = KitCreateSubImage(24, 0, 16, 44, gBrondArmSheet);
    for (int k = 1; k < kBrondArmImageCount; ++k)
        gBrondArmImages[k] = KitCreateSubImage(24, 44 + (k - 1) * 6, 16, 6, gBrondArmSheet);
}
