// The enemy missiles on screen: each sprite with its glow, and the HUD's warning arrows at the player that
// point at incoming missiles and brighten as they close in. The arrows also raise a missile's score base while
// it threatens the player, so that dodging or downing a missile that came close pays more.
#include "fx/fx_local.h"
#include "fx/missiles_local.h"

#include "player/player.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGlowStrength = 80;

// The score base grows by one per HUD draw while a missile stays between 200 and 1000 px, up to 100, and by
// up to 7 on six-frame ticks once it is within 150 px, up to 200.
void RaiseScoreKind(EnemyMissile& m)
{
    const int32_t d2 = m.playerDistSq;
    if (d2 > 1000000) return;
    if (d2 > 40000) {
        if (m.scoreKind < 100) ++m.scoreKind;
        return;
    }
    if (d2 < 22500 && gSixFrameTick == 0 && m.scoreKind < 200) {
        const double distance = std::sqrt(double(d2));
        m.scoreKind = uint8_t(std::min(200, m.scoreKind + TruncToInt((150.0 - distance) * 0.05)));
    }
}

} // namespace

WarningArrow WarningArrowFor(const EnemyMissile& m)
{
    const int32_t d2 = m.playerDistSq;
    if (d2 >= 9000000) return {-1, 1.0};
    int a;
    double k = 1.0;
    if (d2 > 1000000) {
        a = TruncToInt(40.0 - (d2 - 1000000) * 0.0000044);
    } else if (d2 > 40000) {
        a = TruncToInt((1000000 - d2) * 0.00016 + 40.0);
    } else {
        a = 200;
        if (d2 < 22500) k = std::sqrt(double(std::max(d2, 0))) * 0.0066;
    }
    const double toward = 1.0 - std::max(0.0, std::cos(m.targetAngle - m.heading));
    return {TruncToInt(toward * a), k};
}

void DrawEnemyMissiles()
{
    auto drawn = [](const EnemyMissile& m) { return m.active != 0 && m.onScreen != 0; };
    for (const EnemyMissile& m : gEnemyMissiles) {
        if (!drawn(m)) continue;
        const ImageHandle image = m.variant < 3 ? gEnemyMissileImages[m.variant] : -1;
        KitDrawRotatedImageAt(ZoomScreenX(m.screenX), ZoomScreenY(m.screenY), 8, 8, gCameraZoom, m.heading, image, 1);
    }
    KitSetDrawBlendMode(BlendModeAdd, kGlowStrength);
    for (const EnemyMissile& m : gEnemyMissiles) {
        if (!drawn(m)) continue;
        KitDrawRotatedImageAt(ZoomScreenX(m.screenX), ZoomScreenY(m.screenY), 48, 48, gCameraZoom, 0.0,
                              gMissileGlowImage, 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void DrawMissileWarningArrows()
{
    if (gMissileWarnCount == 0) return;
    const int count = std::min<int>(gMissileWarnCount, kEnemyMissileCount);
    for (int n = 0; n < count; ++n) {
        EnemyMissile& m = gEnemyMissiles[gMissileWarnList[n] % kEnemyMissileCount];
        const WarningArrow arrow = WarningArrowFor(m);
        if (arrow.strength < 0) continue;
        // A paused frame draws the HUD again without an update: it must not raise the score base.
        if (gPaused == 0) RaiseScoreKind(m);
        KitSetDrawBlendMode(BlendModeAdd, arrow.strength);
        KitDrawRotatedImageAt(gPlayer.screenX, gPlayer.screenY, -30, 10, arrow.scale, m.targetAngle,
                              gMissileAlertImage, 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}
