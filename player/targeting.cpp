// The aim: the cone ahead of the player, the unit tracked inside it with its closing reticle, the small unit
// health bars, and the per-frame slots where the player's attacks note the hits they scored.
#include "player/player_local.h"

#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

// Picks and follows one aim target while the player holds the aim. UpdateTargetTracking runs once
// a frame: it picks the qualifying in-cone unit nearest the steering cursor, drops it when it
// leaves the cone, and moves gAimOpen between 0 and 30. The drawing calls then read that state.
// DrawAimCone draws the cone at gAimOpen's width and refreshes the health bars. DrawReticle places
// and closes the reticle on the tracked unit. The marker slots are a table in which a kind with
// bit 0x80 set marks a free slot; AddMarkerSlot fills them and ResetMarkerSlots frees them.
MarkerSlot gMarkerSlots[kMarkerSlotCount] = {{-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0},
                                             {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0},
                                             {-1, 255, 0.0, 0.0, 0.0}, {-1, 255, 0.0, 0.0, 0.0}};
uint8_t gAimLock;
uint8_t gAimMode;
uint8_t gAimOpen;
// Half-width of the cone in radians; InCone compares the plain angle difference against it.
double gAimConeHalfAngle;
int32_t gAimConePercent;
int32_t gCameraFollowUnit = -1;
int32_t gTrackedFrames;
int32_t gReticleX = 400;
int32_t gReticleY = 300;
UnitHealthBar gUnitHealthBars[kUnitHealthBarCount];
ImageHandle gTargetSquareImages[4] = {-1, -1, -1, -1};
ImageHandle gLockLineImage = -1;

namespace {

// A unit can be aimed at only while its alive, targetable and onScreen flags are all nonzero.
bool Qualifies(const UnitRecord& u)
{
    return u.alive != 0 && u.targetable != 0 && u.onScreen != 0;
}

// The plain difference of the two angles: a unit just across the +-pi seam from the facing lies outside.
bool InCone(const UnitRecord& u)
{
    const double a = AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY);
    return std::fabs(a - gPlayer.facing) < gAimConeHalfAngle;
}

// Resets the tracked unit, its frame count and the reticle position together, so DrawReticle never
// starts from a stale point.
void DropTracking()
{
    gCameraFollowUnit = -1;
    gTrackedFrames = 0;
    gReticleX = 400;
    gReticleY = 300;
}

double CursorDistance(const UnitRecord& u)
{
    return PointDistance(gSteerCursorX, gSteerCursorY, u.screenX, u.screenY);
}

} // namespace

void ClearTrackedUnit()
{
    DropTracking();
}

// Returns 0 for an index IsUnitIndex rejects, so the tracked index can be tested before it is
// read.
int IsUnitInAimCone(int unit)
{
    if (!IsUnitIndex(unit)) return 0;
    const UnitRecord& u = gUnits[unit];
    return Qualifies(u) && InCone(u) ? 1 : 0;
}

void UpdateTargetTracking()
{
    // Outside aim mode nothing is tracked; inside it, a unit is kept only while it stays in the
    // cone.
    if (gAimMode == 1) {
        if (gCameraFollowUnit < 0) {
            int pick = -1;
            double best = 0.0;
            for (int i = 0; i < kUnitCount; ++i) {
                const UnitRecord& u = gUnits[i];
                if (!Qualifies(u) || !InCone(u)) continue;
                const double d = CursorDistance(u);
                // The strict less-than keeps the lower index on equal cursor distances; a dropped
                // unit is not replaced until the next frame.
                if (pick < 0 || d < best) {
                    pick = i;
                    best = d;
                }
            }
            if (pick >= 0) {
                gCameraFollowUnit = pick;
                gTrackedFrames = 1;
            }
        } else if (!IsUnitInAimCone(gCameraFollowUnit)) {
            DropTracking();
        }
        if (gCameraFollowUnit >= 0) ++gTrackedFrames;
    } else {
        DropTracking();
    }

    // While locked, the cone opens by one step a frame up to 30; once released, it closes by one a
    // frame, and reaching 0 leaves aim mode.
    if (gAimLock == 1) {
        if (gAimOpen < 30) ++gAimOpen;
    } else if (gAimMode == 1) {
        if (gAimOpen > 0) --gAimOpen;
        if (gAimOpen == 0) gAimMode = 0;
    }
    SweepLockOnAndFire();
}

void DrawAimCone()
{
    if (!gAimMode) return;
    const int x = gPlayer.screenX;
    const int y = gPlayer.screenY;
    // Below 20 the width grows linearly: at gAimOpen 10 the lines stand at half the full
    // half-angle.
    const double b = gAimOpen < 20 ? gAimConeHalfAngle * gAimOpen * 0.05 : gAimConeHalfAngle;
    const double facing = gPlayer.facing;
    if (gAimOpen < 30) {
        for (int i = 0; i < 10; ++i) {
            // These lines fade as the cone finishes opening: at gAimOpen 25 and i=0 the alpha is
            // (1-0.5)*100 = 50, it reaches 0 at i=5, and the negative values beyond that are
            // clamped to 0.
            const int alpha = TruncToInt((1.0 - (i + std::max(0, gAimOpen - 20)) * 0.1) * gAimOpen * 4);
            // The extra lines spread inward while locked and outward otherwise, 0.005 rad further
            // apart for each i.
            const double widen = i * (gAimLock ? -0.005 : 0.005);
            KitSetDrawBlendMode(BlendModeAdd, std::clamp(alpha, 0, 255));
            KitDrawRotatedImageAt(x, y, 0, 1, 1.0, facing + b + widen, gLockLineImage, 1);
            KitDrawRotatedImageAt(x, y, 0, 0, 1.0, facing - b - widen, gLockLineImage, 1);
        }
    }
    // The steady pair's alpha is gAimOpen*4, so it peaks at 120 when fully open.
    KitSetDrawBlendMode(BlendModeAdd, std::min(255, gAimOpen * 4));
    KitDrawRotatedImageAt(x, y, 0, 1, 1.0, facing + b, gLockLineImage, 1);
    KitDrawRotatedImageAt(x, y, 0, 0, 1.0, facing - b, gLockLineImage, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    // Called every frame, this keeps the tracked unit's bar timer at 64 for as long as the
    // condition holds.
    if (gGaugePerks[5] && IsUnitIndex(gCameraFollowUnit) && gUnits[gCameraFollowUnit].damageToShipPart == 0)
        AddUnitHealthBar(gCameraFollowUnit);
    DrawUnitHealthBars();
}

void DrawReticle()
{
    if (!IsUnitIndex(gCameraFollowUnit)) return;
    const UnitRecord& u = gUnits[gCameraFollowUnit];
    const int f = gTrackedFrames;
    // Settled pose: the reticle stands 40 from the unit, with its four triangles at a1, a2 and
    // their opposites.
    double d = 40.0, a1 = 3.8415926, a2 = 2.4415926;
    if (f < 10) {
        // The distance closes quadratically: at f=2 it is 8*8+40 = 104, and at f=10 it is 40.
        d = double(10 - f) * (10 - f) + 40.0;
        a1 = 0.0;
        a2 = 3.1415926;
    } else if (f < 30) {
        // The angles swing in from pi away: at f=10 k is 400*pi/400 = pi, and at f=30 k is 0.
        const double k = double(30 - f) * (30 - f) * 3.1415926 / 400.0;
        a1 = 3.8415926 + k;
        a2 = 2.4415926 - k;
    }
    double rx = u.screenX, ry = u.screenY;
    if (gAimOpen < 30) {
        const double px = gPlayer.screenX + std::cos(gPlayer.facing) * 100.0;
        const double py = gPlayer.screenY + std::sin(gPlayer.facing) * 100.0;
        // While the cone is still opening, the reticle sits part way from a point 100 ahead of the
        // player to the unit: at gAimOpen 0 it sits 70% of the way there.
        const double pull = gAimOpen * 0.01 + 0.7;
        rx = px + (rx - px) * pull;
        ry = py + (ry - py) * pull;
    }
    // The position is stored even when no triangle is drawn below.
    gReticleX = TruncToInt(rx);
    gReticleY = TruncToInt(ry);
    // The triangles come four to a strip: a target class beyond it has no triangle of its own.
    if (u.targetClass > 3) return;
    const ImageHandle triangle = gReticleTriangleImages[u.targetClass];
    KitSetDrawBlendMode(BlendModeAdd, 170);
    for (double a : {a1, a1 + 3.1415926, a2, a2 + 3.1415926})
        DrawZoomedRotatedImagePivot(gReticleX, gReticleY, TruncToInt(d), 16, 2.0, a, triangle, 1, 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// A live bar for the same unit is refreshed first, so no unit gets two bars.
void AddUnitHealthBar(int unit)
{
    for (UnitHealthBar& bar : gUnitHealthBars)
        if (bar.timer > 0 && bar.unit == unit) {
            bar.timer = 64;
            return;
        }
    for (UnitHealthBar& bar : gUnitHealthBars)
        if (bar.timer == 0) {
            bar = UnitHealthBar{64, unit};
            return;
        }
    // With every bar live, the first bar holding the smallest timer is replaced.
    UnitHealthBar* oldest = &gUnitHealthBars[0];
    for (UnitHealthBar& bar : gUnitHealthBars)
        if (bar.timer < oldest->timer) oldest = &bar;
    *oldest = UnitHealthBar{64, unit};
}

void DrawUnitHealthBars()
{
    for (UnitHealthBar& bar : gUnitHealthBars) {
        if (bar.timer <= 0) continue;
        // A bar whose unit is invalid or has no hit points left is cleared rather than drawn.
        if (!IsUnitIndex(bar.unit) || gUnits[bar.unit].hitPoints < 1) {
            bar = UnitHealthBar{};
            continue;
        }
        const UnitRecord& u = gUnits[bar.unit];
        // The bar fades over its last ten frames: a timer of 5 draws at alpha 125.
        KitSetDrawBlendMode(BlendModeAlpha, bar.timer < 10 ? bar.timer * 25 : 255);
        const int x = ZoomScreenX(u.screenX);
        const int y = ZoomScreenY(u.screenY) + 10 + u.typeParam;
        KitDrawBox(x - 42, y - 2, x + 42, y + 6, KitPackColor(0, 255, 0), 0);
        if (u.hitPoints > 0 && u.maxHitPoints > 0)
            KitDrawBox(x - 40, y, x - 40 + u.hitPoints * 80 / u.maxHitPoints, y + 4, KitPackColor(120, 255, 120), 1);
        // The timer counts draws, so a bar lasts 64 calls of this function after its last refresh.
        --bar.timer;
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void LoadTargetImages()
{
    ReplaceStrip(gTargetSquareImages, 4, "RES\\gra\\TargetSqua.png");
    ReplaceImage(gLockLineImage, "RES\\gra\\player\\Lockline.bmp");
    LoadLockOnImages();
}

void ResetTargeting(int load)
{
    gReticleX = 400;
    gReticleY = 300;
    gCameraFollowUnit = -1;
    gTrackedFrames = 0;
    gAimLock = 0;
    gAimMode = 0;
    gAimOpen = 0;
    // Only read while overboost runs, which sets it afresh; cleared so a new stage starts from one state.
    gOverboostCycle = 0;
    // What the last stage's dash and cursor chase left behind would otherwise be read on the new stage's
    // first frames.
    gBoostFrames = 0;
    gInvulnerableTicks = 0;
    gCursorGainScaleTimer = 0;
    gCursorGainScale = 1.0;
    gWorldCursorX = gWorldCursorY = 0.0;
    // The load flag is passed on unchanged.
    LoadBoostGauge(load);
}

void ResetMarkerSlots()
{
    for (MarkerSlot& slot : gMarkerSlots) slot = MarkerSlot{-1, 255, 0.0, 0.0, 0.0};
    ResetGuideMarker(); // stage 2's event marker is reset with the slots
}

void AddMarkerSlot(int kind, double x, double y, double angle, int unit)
{
    for (MarkerSlot& slot : gMarkerSlots) {
        // Only a slot whose kind has bit 0x80 set is free; with none free the mark is silently
        // dropped.
        if ((slot.kind & 0x80) == 0) continue;
        slot = MarkerSlot{unit, uint8_t(kind), x, y, angle};
        return;
    }
}
