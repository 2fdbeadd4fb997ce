// What the player sees of the shield and the melee combo: the rendered shield with its glow and after-images,
// the break burst, the sparkle ring, the wing trails, the three characters' blades, a rival shield's model and
// the darkening flash of the play area.
//
// g below is the glow of the shield concerned, held to 20. Screen points are before the zoom; the zoomed
// draws map them.
#include "player/player_local.h"

#include "services/services.h"

#include <algorithm>
#include <cmath>

ImageHandle gGearImages[3] = {-1, -1, -1};
ImageHandle gRedTrailStrips[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gCoronaHeadImage = -1;
ImageHandle gCoronaShineImage = -1;

namespace {

constexpr double kPiStep = 3.1415926;
ImageHandle gRedTrailSheet = -1;

int Glow(int shield)
{
    return std::min<int>(gShieldGlow[shield], 20);
}

// A shield picture drawn with an add or alpha level above 0 shows: its render is due now. At 0 the draw
// changes nothing, whatever the picture holds.
void ShowsShieldPicture(int level, ImageHandle image)
{
    if (level > 0) ReadyShieldPicture(image);
}

ImageHandle SlashImageAt(int kind)
{
    // A kind outside the eight blade pictures draws nothing rather than reading past them.
    return kind >= 0 && kind < 8 ? gSlashImages[kind] : -1;
}

int MeleeCharacter()
{
    return gPlayerCharacter < 3 ? gPlayerCharacter : 0;
}

bool InSwingStates()
{
    return gPlayerMoveState >= 3 && gPlayerMoveState <= 6;
}

// The ring of 50 gears flying out of a broken shield, 4 px a frame from radius 70, fading over 30 frames.
void DrawShieldBreakBurst(int shield)
{
    const ShieldRecord& s = gShields[shield];
    const int t = gShieldStateTimers[shield];
    KitSetDrawBlendMode(BlendModeAdd, std::max(0, (30 - t) * 4));
    const ImageHandle gear = gGearImages[s.characterIndex < 3 ? s.characterIndex : 0];
    for (int i = 0; i < 50; ++i)
        DrawZoomedRotatedImagePivot(s.screenX, s.screenY, 12, -(4 * t + 70), 0.8, i * 0.12566, gear, 1, 0);
}

void ReplaceHandle(ImageHandle& handle, ImageHandle with)
{
    if (handle > 0) KitDeleteHandle(handle);
    handle = with;
}

} // namespace

void DrawShieldCursorGlow()
{
    const int alpha = Glow(0) * 4;
    ShowsShieldPicture(alpha, gShieldImages.newest[0]);
    KitSetDrawBlendMode(BlendModeAlpha, alpha);
    DrawZoomedRotatedImagePivot(gShields[0].screenX, gShields[0].screenY, 120, 120, 1.0, 0.0, gShieldImages.newest[0],
                                1, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawPlayerShields(double camX, double camY)
{
    DrawSlashQuads(camX, camY);
    for (ShieldRecord& shield : gShields) {
        shield.screenX = TruncToInt(shield.worldX - camX);
        shield.screenY = TruncToInt(shield.worldY - camY);
    }
    DrawShieldSparkles(gShields[0].screenX, gShields[0].screenY);
    for (auto& ring : gWingTrails) {
        for (const WingTrailEntry& entry : ring) {
            const int n = entry.life;
            if (n <= 0) continue;
            KitSetDrawBlendMode(BlendModeAdd, n > 12 ? 10 * (21 - n) : 85);
            const int q = 21 - n;
            DrawBladeQuad(entry.x - camX, entry.y - camY, n, 0, TruncToInt(40.0 - 0.1 * q * q), entry.value, 1.0,
                          SlashImageAt(entry.glow));
            KitSetDrawBlendMode(BlendModeNone, 0);
        }
    }
}

void DrawShieldSparkles(double x, double y)
{
    const int n = gShieldSparkleCount;
    if (n == 0) return;
    // A paused frame is not recorded: it draws the same ring but gives the generator back untouched, so a
    // replay of a run that paused here keeps its numbers.
    static KitRandomState saved;
    const bool paused = gPaused != 0;
    if (paused) KitGetRandomState(&saved);
    const double cx = ZoomScreenX(TruncToInt(x)), cy = ZoomScreenY(TruncToInt(y));
    const double distance = (2 * n + 60) * gCameraZoom;
    const uint32_t white = KitPackColor(255, 255, 255);
    for (int i = 0; i < 64; ++i) {
        const double a = KitGetRandom(314) * 0.02;
        KitDrawPixel(TruncToInt(cx + distance * std::cos(a)), TruncToInt(cy + distance * std::sin(a)), white);
    }
    if (paused) KitSetRandomState(&saved);
}

void DrawPlayerSpecialMove(double camX, double camY)
{
    DrawPlayerShield(camX, camY);
    switch (MeleeCharacter()) {
    case PlayerCharacterLion: DrawLionMelee(); return;
    case PlayerCharacterCorona: DrawCoronaMelee(); return;
    default: break;
    }
    if (InSwingStates()) {
        KitSetDrawBlendMode(BlendModeAdd, 60);
        for (int phase = 5; phase <= 17; ++phase)
            DrawMeleeBladeQuad(phase, gMeleeSideMark, 1, gMeleeAngle, 1.0, gPlayer.screenX, gPlayer.screenY);
    } else if (gPlayerMoveState == 7) {
        KitSetDrawBlendMode(BlendModeAdd, 160);
        DrawThrustQuad(200, gSwordAttackFrames, 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawPlayerShield(double camX, double camY)
{
    if (gShieldStates[0] == ShieldStateBroken) DrawShieldBreakBurst(0);
    const int g = Glow(0);
    DrawShieldAfterimages(1.0, g, camX, camY);
    KitSetDrawBlendMode(BlendModeAdd, g * 12);
    // Without the colour key: the black around the shield adds nothing.
    for (ImageHandle image : {gShieldImages.ring[0], gShieldImages.newest[0]}) {
        ShowsShieldPicture(g * 12, image);
        DrawZoomedRotatedImagePivot(gShields[0].screenX, gShields[0].screenY, 120, 120, 1.0, 0.0, image, 0, 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawShieldAfterimages(double scale, int alpha, double camX, double camY)
{
    for (int n = 12; n >= 3; --n) {
        const int k = 12 - n;
        const int add = TruncToInt(n * alpha * 0.3);
        ShowsShieldPicture(add, gShieldImages.ring[k]);
        KitSetDrawBlendMode(BlendModeAdd, add);
        DrawZoomedRotatedImagePivot(TruncToInt(gShieldHistory[0][k][0] - camX), TruncToInt(gShieldHistory[0][k][1] - camY),
                                    120, 120, scale, 0.0, gShieldImages.ring[k], 0, 1);
    }
}

int DrawEquipmentModelAura(int model, int shield)
{
    if (shield < 0 || shield > 1) return 0;
    const ShieldRecord& s = gShields[shield];
    if (gShieldStates[shield] == ShieldStateBroken) {
        DrawShieldBreakBurst(shield);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    DrawEquipmentModel(model, Glow(shield), ZoomScreenX(s.screenX), ZoomScreenY(s.screenY));
    // The unit pass keeps this as the unit's on-screen flag.
    return s.screenX >= -160 && s.screenX <= 960 && s.screenY >= -200 && s.screenY <= 800 ? 1 : 0;
}

void DrawMeleeBladeQuad(int phase, int mode, int kind, double angle, double scale, double x, double y)
{
    const int q = 21 - phase;
    DrawBladeQuad(x, y, phase, mode, TruncToInt(40.0 - 0.1 * q * q), angle, scale, SlashImageAt(kind));
}

void DrawThrustQuad(int length, int frame, int kind, int variant)
{
    const double a = gMeleeAngle;
    double ox = gPlayer.screenX, oy = gPlayer.screenY;
    if (variant == 1 || variant == 2) {
        const double side = variant == 1 ? a + 2.0 : a - 2.0;
        ox += 20.0 * std::cos(side);
        oy += 20.0 * std::sin(side);
    }
    const int n = frame;
    const double reach = length - n * n / 10;
    const double tx = ox + reach * std::cos(a), ty = oy + reach * std::sin(a);
    const double spread = n <= 20 ? (20 - n) * 0.01 + 2.9 : 2.0;
    const double back = n * n / 6 - 90;
    const double kx = ox + back * std::cos(a + kPiStep), ky = oy + back * std::sin(a + kPiStep);
    const int x3 = TruncToInt(kx + 120.0 * std::cos(a - spread)), y3 = TruncToInt(ky + 120.0 * std::sin(a - spread));
    const int x4 = TruncToInt(kx + 120.0 * std::cos(a + spread)), y4 = TruncToInt(ky + 120.0 * std::sin(a + spread));
    DrawZoomedQuad(TruncToInt(tx), TruncToInt(ty), TruncToInt(tx), TruncToInt(ty), x3, y3, x4, y4, SlashImageAt(kind));
}

void DrawLionMelee()
{
    if (InSwingStates()) {
        KitSetDrawBlendMode(BlendModeAdd, 60);
        for (int phase = 5; phase <= 17; ++phase)
            DrawMeleeBladeQuad(phase, gMeleeSideMark, 3, gMeleeAngle, gMeleeReach, gPlayer.screenX, gPlayer.screenY);
    } else if (gPlayerMoveState == 7) {
        const int f = gSwordAttackFrames;
        KitSetDrawBlendMode(BlendModeAdd, 160);
        DrawThrustQuad(160, f - 11, 3, 0);
        if (f < 20) {
            KitSetDrawBlendMode(BlendModeAdd, 100);
            DrawThrustQuad(160, f - 3, 3, 1);
            DrawThrustQuad(160, f - 3, 3, 2);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawCoronaMelee()
{
    const bool thrust = gPlayerMoveState == 7;
    // Outside the swings and the thrust the crystal stays with the body, which draws it.
    if (!thrust && !InSwingStates()) return;
    const double px = gPlayer.screenX, py = gPlayer.screenY;
    const double reach = 90.0 * gMeleeReach;
    const double sign = thrust ? 1.0 : -1.0;
    const double hx = px + sign * reach * std::cos(gMeleeAngle), hy = py + sign * reach * std::sin(gMeleeAngle);
    const double drawn = gMeleeSpin > 36 ? gMeleeAngle + 0.5 * gMeleeSpin : gMeleeAngle;
    const int f = gSwordAttackFrames;
    if (thrust && f >= 13 && f <= 24) {
        KitSetDrawBlendMode(BlendModeAlpha, (f - 12) * 16);
        DrawZoomedRotatedImagePivot(TruncToInt(hx), TruncToInt(hy), 12, 12, (f - 12) * 0.4, 0.0, gCoronaShineImage, 1,
                                    0);
    } else if (!thrust && gMeleeSpin == 0) {
        KitSetDrawBlendMode(BlendModeAlpha, 120);
        DrawZoomedRotatedImagePivot(TruncToInt(hx), TruncToInt(hy), 12, 12, 2.0, 0.0, gCoronaShineImage, 1, 0);
    }
    DrawZoomedRotatedImagePivot(TruncToInt(hx), TruncToInt(hy), 16, 16, 1.0, drawn, gCoronaHeadImage, 1, 0);
    KitSetDrawBlendMode(BlendModeAlpha, 60);
    const uint32_t white = KitPackColor(255, 255, 255);
    const double nx = -std::sin(gMeleeAngle), ny = std::cos(gMeleeAngle);
    for (int offset = 16; offset <= 28; offset += 4)
        DrawZoomedLine(TruncToInt(px), TruncToInt(py), TruncToInt(hx + offset * nx), TruncToInt(hy + offset * ny), white,
                       1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    DrawBladeTrail();
}

void DrawBladeTrail()
{
    if (gBladeTrail[1].life == 0) return;
    KitSetDrawBlendMode(BlendModeAlpha, 60);
    const double h = 10.0 * gCameraZoom;
    for (int k = 0; k + 1 < kBladeTrailLength; ++k) {
        const BladeTrailPoint& a = gBladeTrail[k];
        const BladeTrailPoint& b = gBladeTrail[k + 1];
        if (b.life == 0) continue;
        const double ax = ZoomScreenX(TruncToInt(a.x)), ay = ZoomScreenY(TruncToInt(a.y));
        const double bx = ZoomScreenX(TruncToInt(b.x)), by = ZoomScreenY(TruncToInt(b.y));
        const double length = std::hypot(bx - ax, by - ay);
        // Two points on one pixel have no direction to widen across.
        if (!(length > 0)) continue;
        const double nx = -(by - ay) / length * h, ny = (bx - ax) / length * h;
        KitDrawImageQuad(TruncToInt(ax - nx), TruncToInt(ay - ny), TruncToInt(bx - nx), TruncToInt(by - ny),
                         TruncToInt(bx + nx), TruncToInt(by + ny), TruncToInt(ax + nx), TruncToInt(ay + ny),
                         gRedTrailStrips[k], 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DarkenPlayAreaFlash()
{
    const int n = gPlayAreaFlash;
    if (n < 1 || n > 11) return;
    KitSetDrawBlendMode(BlendModeAlpha, n > 8 ? 512 - 40 * n : 192);
    KitDrawBox(100, 20, 700, 580, KitPackColor(0, 0, 0), 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void LoadRedTrailImages()
{
    for (ImageHandle& strip : gRedTrailStrips) ReplaceHandle(strip, -1);
    ReplaceHandle(gRedTrailSheet, KitLoadImage("RES\\gra\\player\\RedTrail.png"));
    if (gRedTrailSheet > 0)
        for (int k = 0; k < 32; ++k) gRedTrailStrips[k] = KitCreateSubImage(24, 2 * k, 16, 8, gRedTrailSheet);
    // The crystal head and its shine, loaded here with the trail they are drawn with.
    ReplaceHandle(gCoronaHeadImage, KitLoadImage("RES\\gra\\player\\Colo_crystal.png"));
    ReplaceHandle(gCoronaShineImage, KitLoadImage("RES\\gra\\ji_shot07.png"));
}
