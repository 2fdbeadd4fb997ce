// Effect slots that act on the world as well as show: the pickup stream to the gauge, dark and skill clouds,
// contact flashes, dark bursts, meteor blasts, blast clouds that hurt what they reach, flame debris, the
// afterimage, ship and meteor glows, shock rings that follow a unit, and the delayed drop of a wand or scroll.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Holds the slot of the latest pickup stream, set by SpawnEffectType2. DrawPickupStream draws the
// gauge flare only for this slot, so overlapping streams show a single flare.
int8_t gLastStreamSlot = -1;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kGaugePointX = 190; // where every pickup stream ends, on the HUD
constexpr int kGaugePointY = 538;
constexpr uint32_t kWhite = 0xFFFFFF;

// Reads the ring's next slot and then advances, so back-to-back spawns fill successive slots. The
// spawners below overwrite only the fields they set, and SpawnSlashArcEffect clears its slot
// before taking it.
int TakeRingSlot()
{
    const int slot = NextEffectRingSlot();
    AdvanceEffectSlotRing();
    return slot;
}

void SetBlend(int mode, int strength)
{
    KitSetDrawBlendMode(mode, strength);
}

void SetBlendOff()
{
    // Every draw here ends on this, so the next draw starts with no blending at full strength.
    KitSetDrawBlendMode(BlendModeNone, 255);
}

struct ScreenPoint {
    int x, y;
};

// World to screen before the zoom; the zoomed draws map it.
ScreenPoint ToScreen(const EffectSlot& e, double originX, double originY)
{
    return {TruncToInt(e.worldX - originX), TruncToInt(e.worldY - originY)};
}

// Overwrites screenX and screenY. The pickup stream keeps its start point in those fields and so
// never calls this.
void PlaceOnScreen(EffectSlot& e, double originX, double originY)
{
    const ScreenPoint p = ToScreen(e, originX, originY);
    e.screenX = p.x;
    e.screenY = p.y;
}

void PlayFlakSound()
{
    KitPlaySound(gSeFlak, SoundPlayTypeBackground, 1);
}

// ---- the pickup stream (2) -------------------------------------------------------------------------------

void UpdatePickupStream(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // Counts 60 updates down and clears the slot at 0. The scale grows 0.2 a step from its 0.2
    // start until it nears 1.2, then 0.05 a step.
    if (e.timer != 0) --e.timer;
    else ClearEffectSlot(slot);
    e.scale += e.scale < 1.2 ? 0.2 : 0.05;
}

void DrawPickupStream(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    SetBlend(BlendModeAdd, 185);
    int px[18], py[18];
    double a = e.angle;
    // The ribbon starts 40 px out along the heading. Each of 16 steps of paramA px turns toward
    // the gauge by i × 0.0666 of the angle still to turn, nearly all of it (0.999) by i = 15.
    // Point 17 is pinned on the gauge, so the ribbon always ends there.
    px[0] = TruncToInt(e.screenX + 40 * std::cos(a));
    py[0] = TruncToInt(e.screenY + 40 * std::sin(a));
    for (int i = 0; i < 16; ++i) {
        const double d = AngleToPoint(kGaugePointX, kGaugePointY, px[i], py[i]);
        const double turn = AngleDifference(a, d);
        a += i * 0.0666 * turn;
        px[i + 1] = TruncToInt(px[i] + e.paramA * std::cos(a));
        py[i + 1] = TruncToInt(py[i] + e.paramA * std::sin(a));
    }
    px[17] = kGaugePointX;
    py[17] = kGaugePointY;
    const int row = e.frame == 1 ? 1 : 0;
    for (int k = 1; k <= 17; ++k) {
        // Segment k shows while s = timer − 62 + 2k is positive: at timer 60 only k = 1 is hidden,
        // and at timer 30 only k = 17 remains, so the ribbon withdraws toward the gauge. A larger
        // s picks a lower image, held at 0 from s = 15.
        const int s = e.timer - 62 + 2 * k;
        if (s <= 0) continue;
        KitDrawImageQuad(px[k], py[k] - 4, px[k], py[k] + 4, px[k - 1], py[k - 1] + 4, px[k - 1], py[k - 1] - 4,
                         gPickupRibbonImages[row][std::max(0, 15 - s)], 1);
    }
    if (slot == gLastStreamSlot) {
        // Below 28 the flare fades as 7 × timer + 55, from 244 at 27 to 55 at 0. The glow flickers
        // between 0.8 and 0.6 every two updates and shrinks linearly over the last 10.
        if (e.timer < 28) SetBlend(BlendModeAlpha, 7 * e.timer + 55);
        KitDrawRotatedImage(kGaugePointX, kGaugePointY, e.scale, 0.0, gEffectImages[31], 1);
        SetBlendOff();
        double glow = e.timer % 4 < 2 ? 0.8 : 0.6;
        if (e.timer < 10) glow *= e.timer * 0.1;
        KitDrawRotatedImage(kGaugePointX, kGaugePointY, glow, 0.0, gEffectImages[15 + 7], 1);
    }
    SetBlendOff();
}

// ---- dark and skill clouds (6, 39) ---------------------------------------------------------------------

void UpdateDarkCloud(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // The timer runs from the start, but for the first 20 updates the cloud only counts frames.
    // After that its reach is scale × 26, which is 78 at the spawn scale of 3.
    --e.timer;
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return;
    }
    if (e.frame < 20) {
        ++e.frame;
        return;
    }
    const double r = e.scale * 26;
    if (PointDistance(gPlayer.worldX, gPlayer.worldY, e.worldX, e.worldY) < r) gForceDarkness = 1;
    // With alphaParam 1, every fourth update while more than 16 updates remain, enemy missiles
    // inside the reach are marked and player missiles are damaged.
    if (e.alphaParam == 1 && e.timer % 4 == 0 && e.timer > 16) {
        MarkEnemyMissilesInRadius(TruncToInt(r), e.worldX, e.worldY);
        DamagePlayerMissilesInRadius(TruncToInt(r), e.worldX, e.worldY);
    }
}

void UpdateSkillCloud(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    --e.timer;
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return;
    }
    // The first 20 updates shrink the cloud by 4% each, and 3.0 × 0.96^20 is about 1.33, a hit
    // radius of 31 afterward.
    if (e.frame < 20) {
        ++e.frame;
        e.scale *= 0.96;
    }
    // On every fourth update (timer % 4 == 1) the cloud damages around its centre, then scatters
    // particles at each marker of kind 0 and then at each of kind 2.
    if (e.timer % 4 == 1) {
        DamageTargetsAtPoint(TruncToInt(e.scale * 24), 6, 0, e.worldX, e.worldY);
        for (int kind : {0, 2})
            for (const MarkerSlot& m : gMarkerSlots)
                if (m.kind == kind) SpawnScatterParticleEffect(m.x, m.y);
    }
}

void DrawCloud(EffectSlot& e, double originX, double originY)
{
    PlaceOnScreen(e, originX, originY);
    // i is the fade step: 0 until the last 20 updates and 20 − timer after that, plus timer % 2
    // for a flicker. At timer 1 it is 20, leaving the additive ring at strength 8.
    const int i = (e.timer < 20 ? 20 - e.timer : 0) + e.timer % 2;
    SetBlend(BlendModeAdd, 128 - 6 * i);
    DrawZoomedRotatedImagePivot(e.screenX, e.screenY, 25, 25, 3 * e.scale, e.timer, gBurstRingImages[0], 1, 0);
    SetBlend(BlendModeAlphaMultiply, 128);
    // Layers run two apart from i up to the frames built so far, at most 20. Comparing (j / 2) % 2
    // with timer % 2 draws alternate layers on alternate updates.
    for (int j = i; j < e.frame && j < 20; j += 2)
        if ((j / 2) % 2 == e.timer % 2)
            DrawZoomedRotatedImagePivot(e.screenX, e.screenY, 64, 64, e.scale, (e.timer % 20) - j,
                                        gBlackExpImages[j], 1, 0);
    SetBlendOff();
}

// ---- contact flash (10), dark burst (11), meteor blast (12) ----------------------------------------------

void UpdateContactFlash(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // Starting from 20, t is 19 on the first update and the flash is cleared once t falls below 9,
    // so it lives 11 updates, t 19 down to 9.
    const int t = e.timer - 1;
    e.timer = t;
    if (t < 9) {
        ClearEffectSlot(slot);
        return;
    }
    // From t = 15 the strength drops 16 a step, from 255 to 143 by t = 9. The scale alternates
    // ×1.3 and ×0.7, a pulse that nets 0.91 per two updates.
    if (t < 16) e.alphaParam = int16_t(e.alphaParam - 16);
    e.scale *= t % 2 == 0 ? 1.3 : 0.7;
}

void DrawContactFlash(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    PlaceOnScreen(e, originX, originY);
    SetBlend(BlendModeAdd, TruncToInt(e.alphaParam * 0.5));
    // Five long sparks sit 0.4π apart, turned by the slot number so each slot differs. Five short
    // ones sit 0.2π apart around the heading to the player set at spawn.
    for (int i = -2; i <= 2; ++i) {
        DrawZoomedRotatedImagePivot(e.screenX, e.screenY, -30, 2, 4.0, i * 0.4 * kPi + slot, gSparkLineImages[0], 1,
                                    0);
        DrawZoomedRotatedImagePivot(e.screenX, e.screenY, -40, 1, 4.0, i * 0.2 * kPi + e.angle, gSparkLineImages[1],
                                    1, 0);
    }
    SetBlendOff();
}

void UpdateDarkBurst(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // Each of its 30 updates grows the black disc by 0.1, from a radius of 100 at spawn scale 2 to
    // 250 at the end, and throws a spark of 2t + 30.
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return;
    }
    const int t = --e.timer;
    e.scale += 0.1;
    // The spark index is read before SpawnSpark, and that entry is given the dark spark image; an
    // out-of-range gSparkNext falls back to entry 0.
    const int spark = gSparkNext >= 0 && gSparkNext < kSparkCount ? gSparkNext : 0;
    SpawnSpark(2 * t + 30, e.worldX, e.worldY);
    gSparks[spark].image = gDarkSparkImages[0];
}

void DrawDarkBurst(EffectSlot& e, double originX, double originY)
{
    PlaceOnScreen(e, originX, originY);
    // Strength is 8 × timer, 232 after the first update and falling to 0.
    SetBlend(BlendModeAlpha, 8 * e.timer);
    DrawZoomedCircle(e.screenX, e.screenY, TruncToInt(e.scale * 50), 0x000000, 1);
    SetBlendOff();
}

void UpdateMeteorBlast(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    if (e.timer > 0) {
        --e.timer;
        if (e.timer == 0) ClearEffectSlot(slot);
    }
    // The scale grows by angle × 0.04 each update, which is 0.032 for the growth of 0.8 that
    // SpawnEffectType12 passes.
    e.scale += e.angle * 0.04;
    // The cell index advances one per update and holds at 19, the last cell.
    e.alphaParam = int16_t(std::min(e.alphaParam + 1, 19));
}

void DrawMeteorBlast(EffectSlot& e, double originX, double originY)
{
    PlaceOnScreen(e, originX, originY);
    // Indices outside rows 0 to 2 and cells 0 to 19 draw nothing.
    if (e.frame < 0 || e.frame > 2 || e.alphaParam < 0 || e.alphaParam > 19) return;
    SetBlend(BlendModeAdd, 240);
    DrawZoomedRotatedImagePivot(e.screenX, e.screenY, 128, 128, e.scale, 0.0, gMeteorExpImages[e.frame][e.alphaParam],
                                1, 0);
    SetBlendOff();
}

// ---- blast clouds (23, 24) -----------------------------------------------------------------------------

void UpdateBlastCloud(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // From its spawn timer of 34, the cloud runs t = 33 down to 12, 22 updates, and is cleared on
    // the next.
    if (e.timer <= 12) {
        ClearEffectSlot(slot);
        return;
    }
    const int t = --e.timer;
    e.scale += 0.03;
    // The cloud drifts paramA × 0.15 a step, at most 1.5 units, since paramA is cos × 10.
    e.worldX += e.paramA * 0.15;
    e.worldY += e.paramB * 0.15;
    // For t above 26, the first 7 updates, the scale also grows by angle (speed × 0.1); after that
    // the strength falls 24 a step.
    if (t > 26) e.scale += e.angle;
    else e.alphaParam = int16_t(e.alphaParam - 24);
    // The blast reaches out on four updates, alternating a near and a far ring.
    if (t == 32 || t == 30) DamageTargetsAtPoint(TruncToInt(e.scale * 16), e.subKind, 0, e.worldX, e.worldY);
    else if (t == 31 || t == 29) DamageTargetsAtPoint(TruncToInt(e.scale * 48), e.subKind, 0, e.worldX, e.worldY);
}

uint32_t BlastRayColour(int frame)
{
    // Clouds spawned in this file use frames 4, 2 and 0, so frame 4, like any other unlisted
    // frame, takes the default colour.
    switch (frame) {
    case 0: return 0x9B9BFF;
    case 2: return 0x00FF00;
    case 6: return 0xAF7D4B;
    default: return 0xAF5A5A;
    }
}

void DrawBlastCloud(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    PlaceOnScreen(e, originX, originY);
    if (e.timer < 30) {
        // r = trunc(11 − timer × 0.5), at least 0, so timer 29 gives 0 and timer 13 gives 4. Rays
        // show only while r is under 6, and their ends scale with angle: 20 and 60 for angle 0.4
        // at r = 0.
        const int r = std::max(0, TruncToInt(15 - e.timer * 0.5 - 4));
        if (r < 6) {
            const uint32_t colour = BlastRayColour(e.frame);
            SetBlend(BlendModeAlpha, 40);
            const int inner = TruncToInt(e.angle * (r + 2) * 25);
            const int outer = TruncToInt(e.angle * (r + 15) * 10);
            // Four rays sit at slot + 2k radians, each made of six lines stepped inward from both
            // ends; the last line is drawn with 2 in place of 1.
            for (int k = 0; k < 4; ++k) {
                const double c = std::cos(slot + 2.0 * k);
                const double s = std::sin(slot + 2.0 * k);
                for (int j = 0; j < 6; ++j)
                    DrawZoomedLine(e.screenX + TruncToInt((inner + j) * c), e.screenY + TruncToInt((inner + j) * s),
                                   e.screenX + TruncToInt((outer - j) * c), e.screenY + TruncToInt((outer - j) * s),
                                   colour, j == 5 ? 2 : 1);
            }
        }
    }
    SetBlend(BlendModeAdd, TruncToInt(e.alphaParam * 0.35));
    // The colour cell is frame + 1, so frame 4 draws cell 5; the strength is 0.35 of alphaParam.
    const int cell = e.frame + 1;
    if (cell >= 0 && cell < 8)
        DrawZoomedRotatedImagePivot(e.screenX, e.screenY, 16, 16, 3 * e.scale, 0.0, gExpColorImages[cell], 1, 0);
    SetBlendOff();
}

// ---- flame debris (25), afterimage (29) ------------------------------------------------------------------

void UpdateFlameDebris(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // Velocity starts at 300 along the flame's direction and moves the debris 1% of that a step, 3
    // units. At a = 41, the twelfth update, it is damped once by angle (0.8 or 0.6), and from a =
    // 30 down paramB gains 10 a step.
    const int a = e.timer;
    if (a < 1) {
        ClearEffectSlot(slot);
        return;
    }
    --e.timer;
    if (a == 41) {
        e.paramA = TruncToInt(e.paramA * e.angle);
        e.paramB = TruncToInt(e.paramB * e.angle);
    } else if (a <= 30) {
        e.paramB += 10;
    }
    e.worldX += e.paramA * 0.01;
    e.worldY += e.paramB * 0.01;
    // Each update leaves particles sized by scale (20 or 30); this type has no case in
    // DrawAreaEffect.
    SpawnFlameDebrisParticles(e.worldX, e.worldY, TruncToInt(e.scale));
}

void UpdateAfterimage(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    if (e.timer < 1) {
        ClearEffectSlot(slot);
        return;
    }
    --e.timer;
    // The afterimage moves against paramA and paramB, then cuts each to 96%, truncated. 20 becomes
    // 19, so small velocities shrink by one a step toward 0.
    e.worldX -= e.paramA;
    e.worldY -= e.paramB;
    e.paramA = TruncToInt(e.paramA * 0.96);
    e.paramB = TruncToInt(e.paramB * 0.96);
}

void DrawAfterimage(EffectSlot& e, double originX, double originY)
{
    // The origin the draw passes hand over is already whole; the point and the size follow the zoom as
    // every other world-placed effect does.
    PlaceOnScreen(e, originX, originY);
    // It draws at full strength until the timer falls below 25, then at 10 × timer, from 240 down
    // to 0.
    if (e.timer < 25) SetBlend(BlendModeAlpha, 10 * e.timer);
    DrawZoomedRotatedImage(e.screenX, e.screenY, 1.0, e.angle, gRadiusImages[0], 0);
    SetBlendOff();
}

// ---- glows (34, 64, 67) --------------------------------------------------------------------------------

void UpdateShipGlow(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // From spawn values 60 and 150, t 59 to 51 brighten 9 and grow 0.05 a step, reaching 231 and
    // 1.15. After that it fades 5 a step and grows slowly until it is cleared at t = 0. The blue
    // glow shares this update.
    const int t = --e.timer;
    if (t < 1) {
        ClearEffectSlot(slot);
        return;
    }
    if (t < 51) {
        e.alphaParam = int16_t(e.alphaParam - 5);
        e.scale += 0.005;
    } else {
        e.alphaParam = int16_t(e.alphaParam + 9);
        e.scale += 0.05;
    }
}

void UpdateMeteorGlow(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    const int a = --e.timer;
    if (a < 1) {
        ClearEffectSlot(slot);
        return;
    }
    // While a ≥ 85 the glow brightens 7 a step. Below 85 the cell flips between 0 and 1 on odd a,
    // once every two updates, and below 60 it fades 5 and grows 0.01. Under a scale of 1 it grows
    // a further 0.01 each update.
    if (a < 85) {
        if (a % 2 == 1) e.frame = e.frame == 0 ? 1 : 0;
        if (a < 60) {
            e.alphaParam = int16_t(e.alphaParam - 5);
            e.scale += 0.01;
        }
    } else {
        e.alphaParam = int16_t(e.alphaParam + 7);
    }
    if (e.scale < 1.0) e.scale += 0.01;
}

ImageHandle ShipExpCell(int frame)
{
    // Only cells 0 to 3 are handed out; any other frame gives −1.
    return frame >= 0 && frame < 4 ? gShipExpImages[frame] : -1;
}

void DrawShipGlow(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    PlaceOnScreen(e, originX, originY);
    SetBlend(BlendModeAdd, e.alphaParam);
    // The glow is turned by the slot number, which stays fixed for the life of the slot.
    DrawZoomedRotatedImage(e.screenX, e.screenY, 4 * e.scale, slot, gShipExpImages[0], 0);
    SetBlendOff();
}

void DrawMeteorGlow(EffectSlot& e)
{
    // Reads screenX and screenY as the caller placed them; DrawBackLayerEffect places them first.
    SetBlend(BlendModeAdd, e.alphaParam);
    DrawZoomedRotatedImage(e.screenX, e.screenY, 4 * e.scale, e.angle, ShipExpCell(e.frame), 0);
    SetBlendOff();
}

void DrawBlueGlow(EffectSlot& e)
{
    // The glow is tinted by the bright setting (0, 1, 255), and the setting is put back to 255
    // before the flashes.
    KitSetDrawBright(0, 1, 255);
    DrawMeteorGlow(e);
    KitSetDrawBright(255, 255, 255);
    // The flicker's offset is drawn from the game's generator in the draw pass, so every update must draw.
    if (e.timer % 8 == 7) {
        e.paramA = KitGetRandom(400) - 200;
        e.paramB = KitGetRandom(400) - 200;
    }
    // k = timer % 8 drives both flashes. At k = 7 the small one is 1.75 at strength 245 and the
    // wide one 1.0 at strength 70; at k = 0 both are at strength 0.
    const int k = e.timer % 8;
    SetBlend(BlendModeAdd, 35 * k);
    DrawZoomedRotatedImage(e.screenX + e.paramA, e.screenY + e.paramB, 0.25 * k, 0.0, gShipExpWhiteImages[0], 0);
    SetBlend(BlendModeAdd, 10 * k);
    DrawZoomedRotatedImage(e.screenX + e.paramA, e.screenY + e.paramB, 8.0 - k, 0.0, gShipExpWhiteImages[0], 0);
    SetBlendOff();
}

// ---- shock ring (38), delayed drop (66) ----------------------------------------------------------------

void UpdateShockRing(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    const int a = e.timer;
    if (a < 1) {
        ClearEffectSlot(slot);
        return;
    }
    --e.timer;
    // screenX holds the ring's mode. Mode 1, from SpawnShockRingWithSound, shrinks 10%, fades 4%
    // and spins 0.24 a step without following anything.
    if (e.screenX == 1) {
        e.scale *= 0.9;
        e.alphaParam = int16_t(TruncToInt(e.alphaParam * 0.96));
        e.angle += 0.24;
        return;
    }
    // In mode 0, counting from 64, the first 23 updates (a − 1 over 40) shrink 6% and brighten 12,
    // taking scale 6 to about 1.45. The last 12 (a under 13) shrink and fade 16, and in between
    // the ring only spins.
    if (a - 1 > 40 || a < 13) {
        e.scale *= 0.94;
        if (a - 1 > 40) e.alphaParam = int16_t(e.alphaParam + 12);
        if (a < 13) e.alphaParam = int16_t(e.alphaParam - 16);
    }
    e.angle += 0.3;
    // frame −1 follows the player, and a valid unit index follows that unit.
    if (e.frame == -1) {
        e.worldX = gPlayer.worldX;
        e.worldY = gPlayer.worldY;
    } else if (IsUnitIndex(e.frame)) {
        e.worldX = gUnits[e.frame].worldX;
        e.worldY = gUnits[e.frame].worldY;
    }
    // Any other unit number stays put, as -2 does: it names no unit record.
}

void DrawShockRing(const EffectSlot& e, double originX, double originY)
{
    // screenX holds the ring's mode, so the screen point stays local.
    const ScreenPoint p = ToScreen(e, originX, originY);
    SetBlend(BlendModeAlpha, e.alphaParam);
    DrawZoomedRotatedImagePivot(p.x, p.y, 128, 128, e.scale, e.angle, gShockRingImage, 1, 0);
    // Mode 0 also draws a white circle over its early updates: timer 63 gives radius 116, growing
    // 16 a step to 308 at timer 51.
    if (e.screenX == 0 && e.timer >= 51) DrawZoomedCircle(p.x, p.y, 1124 - 16 * e.timer, kWhite, 0);
    SetBlendOff();
}

void UpdateDelayedDrop(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // After 12 updates it spawns unit type 38 for alphaParam 0 or type 39 for alphaParam 1 at the
    // point 200 units out, then clears. Other values spawn nothing.
    --e.timer;
    if (e.timer > 0) return;
    // The heading is the whole-number part of the angle, as the drop has always been made.
    const double heading = TruncToInt(e.angle);
    if (e.alphaParam == 0) SpawnUnitType38(TruncToInt(e.worldX), TruncToInt(e.worldY), heading);
    else if (e.alphaParam == 1) SpawnUnitType39(TruncToInt(e.worldX), TruncToInt(e.worldY), heading);
    ClearEffectSlot(slot);
}

} // namespace

// ---- spawners ------------------------------------------------------------------------------------------

void SpawnEffectType2(int screenX, int screenY)
{
    const int slot = TakeRingSlot();
    EffectSlot& e = gEffectSlots[slot];
    e.effectType = EffectTypePickupStream;
    // screenX and screenY hold where the stream starts, while the world point is pinned to the
    // gauge.
    e.screenX = screenX;
    e.screenY = screenY;
    e.frame = 0;
    e.timer = 60;
    e.scale = 0.2;
    e.worldX = kGaugePointX;
    e.worldY = kGaugePointY;
    const double w = WrapAngle(KitGetRandom(100) * 0.01 + 2.6415);
    e.angle = w - 0.9424777960769379;
    // paramA, the ribbon's step length, is 4.4% of the vertical distance to the gauge, so a start
    // y of 300 gives trunc(238 × 0.044) = 10.
    e.paramA = TruncToInt(std::fabs(double(kGaugePointY - screenY)) * 0.044);
    gLastStreamSlot = int8_t(slot);
}

void SpawnEffectType6Or39(int timer, int variant, double x, double y)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    // Variant 1 is the skill cloud, with a fixed 72-update life that ignores timer; any other
    // value is a dark cloud lasting timer updates.
    e.effectType = variant == 1 ? EffectTypeSkillCloud : EffectTypeDarkCloud;
    e.timer = variant == 1 ? 72 : timer;
    e.frame = 0;
    e.alphaParam = 0;
    e.scale = 3.0;
    e.worldX = x;
    e.worldY = y;
}

void SpawnAimedFlashEffect(double x, double y)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeContactFlash;
    e.worldX = x;
    e.worldY = y;
    e.scale = 1.0;
    e.timer = 20;
    e.alphaParam = 255;
    e.angle = AngleToPoint(x, y, gPlayer.worldX, gPlayer.worldY);
    KitPlaySound(gSeForceGuardHeavy, SoundPlayTypeBackground, 1);
}

void SpawnEffectType11WithFlash(double x, double y)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeDarkBurst;
    e.worldX = x;
    e.worldY = y;
    e.scale = 2.0;
    e.timer = 30;
    // The dark burst comes with a flash from SpawnEffectType8Flash at the same point.
    SpawnEffectType8Flash(x, y);
}

void SpawnEffectOfType(int damage, int type, double x, double y, int frame, double direction, double speed)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = uint8_t(type);
    e.worldX = x;
    e.worldY = y;
    e.timer = 34;
    e.paramA = TruncToInt(std::cos(direction) * 10);
    e.paramB = TruncToInt(std::sin(direction) * 10);
    // Damage is kept in the byte subKind, so values over 255 wrap; SpawnEffectType24ByLife clamps
    // for this reason.
    e.subKind = uint8_t(damage);
    e.frame = int8_t(frame);
    e.scale = 1.0;
    e.alphaParam = 255;
    // angle holds the cloud's growth per update while t is above 26, which is speed × 0.1.
    e.angle = speed * 0.1;
}

namespace {

void SpawnMeteorBlast(int frame, double x, double y, double growth, double scale)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeMeteorBlast;
    e.timer = 20;
    e.frame = frame;
    e.worldX = TruncToInt(x);
    e.worldY = TruncToInt(y);
    e.alphaParam = 0;
    // UpdateMeteorBlast multiplies this growth by 0.04 each update; the point is cut to whole
    // units and the cell starts at 0.
    e.angle = growth;
    e.scale = scale;
}

} // namespace

void SpawnEffectType12(int damage, double x, double y, double direction)
{
    SpawnEffectOfType(damage, EffectTypeBlastCloudSmall, x, y, 4, direction, 4.0);
    SpawnMeteorBlast(0, x, y, 0.8, 0.16);
    PlayFlakSound();
}

void SpawnEffectType23(int damage, double x, double y, double direction)
{
    // The slot is read before SpawnEffectOfType takes it, so cloud names the new cloud. Its
    // strength is then set to 1 in place of 255, which the additive draw turns into 0 (1 × 0.35).
    const int cloud = NextEffectRingSlot();
    SpawnEffectOfType(damage, EffectTypeBlastCloud, x, y, 2, direction, 2.0);
    gEffectSlots[cloud].alphaParam = 1;
    SpawnMeteorBlast(1, x, y, 0.4, 0.08);
    PlayFlakSound();
    SpawnScatterParticleEffect(x, y);
}

void SpawnEffectType24ByLife(int damage, double x, double y, double direction)
{
    // f is 1 above 600 life and (600 − life) / 200 at or below it, so life 500 gives 0.5, 400
    // gives 1.0 and 0 gives 3.0. Damage 100 at f 3 is 300, held to 255.
    const double f = gLife > 600 ? 1.0 : (600 - gLife) / 200.0;
    // Near death the blast hits up to three times as hard; held at the byte's top rather than wrapping
    // round to a weak one.
    const int scaled = std::clamp(TruncToInt(damage * f), 0, 255);
    SpawnEffectOfType(scaled, EffectTypeBlastCloudSmall, x, y, 0, direction, 0.5 * f);
    SpawnMeteorBlast(2, x, y, f * 0.2, f * 0.04);
    PlayFlakSound();
    SpawnScatterParticleEffect(x, y);
}

void SpawnEffectType25(double x, double y, double heading)
{
    // c1 and c3 vary the flames by the point's tenths: x = 123.4 gives 1234 % 15 = 4, so c1 = −3,
    // a turn of 0.3.
    const int c1 = TruncToInt(x * 10) % 15 - 7;
    const int c3 = TruncToInt(y * 10) % 15 - 7;
    struct Flame {
        double direction, damping, scale;
    };
    // One flame leaves at about −1.57 radians, and the other two about one radian either side of
    // the heading. The damping rides in angle and the particle size in scale.
    const Flame flames[3] = {{c1 * 0.1 - 1.57, 0.8, 20.0},
                             {heading + 1.0 + c1 * 0.1, 0.6, 30.0},
                             {c3 * 0.1 + heading - 1.0, 0.6, 30.0}};
    for (const Flame& f : flames) {
        EffectSlot& e = gEffectSlots[TakeRingSlot()];
        e.effectType = EffectTypeFlameDebris;
        e.worldX = x;
        e.worldY = y;
        e.timer = 52;
        e.paramA = TruncToInt(300 * std::cos(f.direction));
        e.paramB = TruncToInt(300 * std::sin(f.direction));
        e.angle = f.damping;
        e.scale = f.scale;
    }
}

void SpawnEffectType34(double x, double y)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeShipGlow;
    e.worldX = x;
    e.worldY = y;
    e.timer = 60;
    e.scale = 0.7;
    e.alphaParam = 150;
}

void SpawnShockRingWithFlash(int unit, double x, double y)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeShockRing;
    e.worldX = x;
    e.worldY = y;
    e.frame = unit;
    e.timer = 64;
    e.scale = 6.0;
    // alphaParam starts at −1 and gains 12 on each of the ring's first 23 updates.
    e.alphaParam = -1;
    e.screenX = 0;
    // The screen flash is raised only when its level is at most 40, so a flash above that level
    // that is already running is left alone.
    if (gScreenFlashLevel <= 40) {
        gScreenFlashStep = 20;
        gScreenFlashLevel = 40;
        gScreenFlashColour = kWhite;
    }
}

void SpawnShockRingWithSound(int unit)
{
    // The ring starts on the unit; a number that names no unit record has no place to start.
    if (!IsUnitIndex(unit)) return;
    const UnitRecord& u = gUnits[unit];
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeShockRing;
    e.worldX = u.worldX;
    e.worldY = u.worldY;
    e.frame = unit;
    e.timer = 64;
    e.scale = 3.0;
    e.alphaParam = 128;
    e.screenX = 1;
    // The absorb sound takes the player's distance to the unit.
    PlayAbsorbSoundAt(TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY)));
}

void SpawnEffectType64(double x, double y)
{
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeMeteorGlow;
    e.worldX = x;
    e.worldY = y;
    e.timer = 100;
    e.scale = 0.7;
    e.alphaParam = 180;
}

void SpawnEffectType64Variant(double x, double y)
{
    SpawnEffectType64(x, y);
    // Reaches back one place from gEffectSlotNext, wrapping from 0 to the last ring slot, to find
    // the slot SpawnEffectType64 just filled and enlarge it to 3.
    const int slot = gEffectSlotNext == 0 ? kEffectRingSlots - 1 : gEffectSlotNext - 1;
    gEffectSlots[slot].scale = 3.0;
}

void SpawnSlashArcEffect(int kind, double x, double y, double angle)
{
    // The slot about to be taken is cleared first, then taken.
    ClearEffectSlot(NextEffectRingSlot());
    EffectSlot& e = gEffectSlots[TakeRingSlot()];
    e.effectType = EffectTypeDelayedDrop;
    e.angle = angle;
    e.timer = 12;
    // kind passes through a byte, so −1 becomes 255, which matches neither 0 nor 1, and the drop
    // spawns nothing.
    e.alphaParam = int16_t(uint8_t(kind));
    SpawnSlashQuad(angle, 0.08, 3, 0, x, y);
    e.worldX = x + 200 * std::cos(angle);
    e.worldY = y + 200 * std::sin(angle);
}

// ---- the passes ----------------------------------------------------------------------------------------

int UpdateAreaEffect(int slot)
{
    // Returns 1 for each type this file updates and 0 for any other; the blue glow runs the ship
    // glow's update.
    switch (gEffectSlots[slot].effectType) {
    case EffectTypePickupStream: UpdatePickupStream(slot); return 1;
    case EffectTypeDarkCloud: UpdateDarkCloud(slot); return 1;
    case EffectTypeContactFlash: UpdateContactFlash(slot); return 1;
    case EffectTypeDarkBurst: UpdateDarkBurst(slot); return 1;
    case EffectTypeMeteorBlast: UpdateMeteorBlast(slot); return 1;
    case EffectTypeBlastCloud:
    case EffectTypeBlastCloudSmall: UpdateBlastCloud(slot); return 1;
    case EffectTypeFlameDebris: UpdateFlameDebris(slot); return 1;
    case EffectTypeAfterimage: UpdateAfterimage(slot); return 1;
    case EffectTypeShipGlow:
    case EffectTypeBlueGlow: UpdateShipGlow(slot); return 1;
    case EffectTypeShockRing: UpdateShockRing(slot); return 1;
    case EffectTypeSkillCloud: UpdateSkillCloud(slot); return 1;
    case EffectTypeMeteorGlow: UpdateMeteorGlow(slot); return 1;
    case EffectTypeDelayedDrop: UpdateDelayedDrop(slot); return 1;
    default: return 0;
    }
}

int DrawAreaEffect(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    // The flame debris, the meteor and blue glows and the delayed drop have no case here;
    // DrawBackLayerEffect draws the two glows.
    switch (e.effectType) {
    case EffectTypePickupStream: DrawPickupStream(slot); return 1;
    case EffectTypeDarkCloud:
    case EffectTypeSkillCloud: DrawCloud(e, originX, originY); return 1;
    case EffectTypeContactFlash: DrawContactFlash(slot, originX, originY); return 1;
    case EffectTypeDarkBurst: DrawDarkBurst(e, originX, originY); return 1;
    case EffectTypeMeteorBlast: DrawMeteorBlast(e, originX, originY); return 1;
    case EffectTypeBlastCloud:
    case EffectTypeBlastCloudSmall: DrawBlastCloud(slot, originX, originY); return 1;
    case EffectTypeAfterimage: DrawAfterimage(e, originX, originY); return 1;
    case EffectTypeShipGlow: DrawShipGlow(slot, originX, originY); return 1;
    case EffectTypeShockRing: DrawShockRing(e, originX, originY); return 1;
    default: return 0;
    }
}

int DrawBackLayerEffect(int slot, double originX, double originY)
{
    // Draws only the meteor and blue glows, placing them on screen first; any other slot or type
    // returns 0.
    if (slot < 0 || slot >= kEffectSlotCount) return 0;
    EffectSlot& e = gEffectSlots[slot];
    if (e.effectType != EffectTypeMeteorGlow && e.effectType != EffectTypeBlueGlow) return 0;
    PlaceOnScreen(e, originX, originY);
    if (e.effectType == EffectTypeMeteorGlow) DrawMeteorGlow(e);
    else DrawBlueGlow(e);
    return 1;
}
