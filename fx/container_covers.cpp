// Missile-container covers and launcher markers. An opening container throws off two covers that tumble
// away, turn their backs on the player and burst into a missile aimed at the player; launcher units of the
// event scenes carry an item frame and icon on the side away from the screen centre.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kCoverFrames = 52;

} // namespace

void SpawnContainerCovers(double x, double y, double angle)
{
    for (int side = -1; side <= 1; side += 2) {
        EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
        e.effectType = EffectTypeContainerCover;
        e.worldX = x;
        e.worldY = y;
        e.angle = angle;
        e.timer = kCoverFrames;
        const double a = angle + side * kPi / 2;
        e.paramA = TruncToInt(std::cos(a) * 3000.0);
        e.paramB = TruncToInt(std::sin(a) * 3000.0);
        e.alphaParam = int16_t(side);
        e.frame = 0;
        e.scale = 1.0;
        AdvanceEffectSlotRing();
    }
}

void UpdateContainerCover(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    --e.timer;
    if (e.timer <= 0) {
        SpawnRingBurst(e.worldX, e.worldY);
        // A cover has no launching unit, and its side (-1 or +1) is no unit row: passing it would count the
        // missile against unit 1. It flies with no launcher, counted against no unit.
        LaunchEnemyMissile(-1, 0, e.worldX, e.worldY, e.angle + kPi, 1);
        ClearEffectSlot(slot);
        return;
    }
    if (e.timer % 4 == 0) e.frame = e.frame >= 7 ? 0 : e.frame + 1;
    e.paramA = TruncToInt(e.paramA * 0.99);
    e.paramB = TruncToInt(e.paramB * 0.99);
    const double t = AngleToPoint(gPlayer.worldX, gPlayer.worldY, e.worldX, e.worldY);
    const double d = AngleDifference(t, e.angle);
    e.angle += d > 0.0 ? 0.05 : -0.05;
    e.worldX += e.paramA * 0.001;
    e.worldY += e.paramB * 0.001;
}

void DrawContainerCover(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    e.screenX = TruncToInt(e.worldX - originX);
    e.screenY = TruncToInt(e.worldY - originY);
    const ImageHandle image = e.frame >= 0 && e.frame < 8 ? gCoverImages[e.frame] : -1;
    if (image < 0) return;
    DrawZoomedRotatedImagePivot(e.screenX, e.screenY, 4, 5, e.scale, e.angle, image, 1, 0);
}

void DrawEnemyHitFlashRing(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !(u->speed > 0.0)) return;
    const int px = ZoomScreenX(u->screenX);
    const int py = ZoomScreenY(u->screenY);
    const double a = AngleToPoint(400.0, 300.0, px, py);
    KitDrawRotatedImageAt(px, py, 44, 16, 1.0, a, gItemFrameImages[2], 1);
    KitDrawImage(TruncToInt(px - 28.0 * std::cos(a) - 8.0), TruncToInt(py - 28.0 * std::sin(a) - 8.0),
                 gItemIconImages[unit % 4], 1);
}
