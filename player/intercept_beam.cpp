// The missile interception beam. Holding the mouse over an enemy missile marks it (the enemy missile update
// sets the mark); once the mark has been held for 22 frames a beam flashes from just ahead of the character to
// the missile and shoots it down. Interceptions spend charges: six in store, one regained every 49 frames after
// a 300-frame start, and a long cool-down when the store runs dry. Perk 11 makes all of it quicker.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"

#include <cmath>

int8_t gInterceptCharges = 6;
uint8_t gInterceptMaxCharges = 6;
int32_t gInterceptChargeTimer;
int32_t gInterceptCooldown;
int32_t gInterceptTarget = -1;
int8_t gInterceptHover;
uint8_t gInterceptLockout;
uint8_t gInterceptBeamTimer;
double gInterceptBeamHead[2];
double gInterceptBeamTail[2];
double gInterceptBeamStep[2];
double gInterceptMuzzle[2];

namespace {

constexpr int kHoverFrames = 22;
constexpr int kBeamFrames = 30;
constexpr int32_t kCooldownFrames = 600;

bool QuickInterceptPerk()
{
    return gGaugePerks[11] != 0;
}

// The beam leaves 20 px ahead of the character along its facing.
void PlaceMuzzleAndTail()
{
    gInterceptMuzzle[0] = gPlayer.worldX + 20.0 * std::cos(gPlayer.facing);
    gInterceptMuzzle[1] = gPlayer.worldY + 20.0 * std::sin(gPlayer.facing);
    gInterceptBeamTail[0] = gInterceptMuzzle[0];
    gInterceptBeamTail[1] = gInterceptMuzzle[1];
}

} // namespace

void UpdateInterceptBeam()
{
    const bool quick = QuickInterceptPerk();
    if (gInterceptCooldown != 0) {
        gInterceptCooldown -= quick ? 17 : 1;
        if (gInterceptCooldown <= 0) {
            // 17 a frame passes 0 (600 ends at -12): the cool-down is over there, or it would never end and the
            // lockout would never count down again.
            gInterceptCooldown = 0;
            gInterceptCharges = int8_t(gInterceptMaxCharges + (quick ? 2 : 0));
        }
    } else {
        if (gInterceptLockout > 0) --gInterceptLockout;
        if (gInterceptCharges < gInterceptMaxCharges) {
            ++gInterceptChargeTimer;
            if (gInterceptChargeTimer > 300) {
                gInterceptChargeTimer = quick ? 284 : 252;
                ++gInterceptCharges;
            }
        }
    }

    if (gInterceptBeamTimer > 0) {
        SpawnSpark(30, gInterceptBeamTail[0], gInterceptBeamTail[1]);
        --gInterceptBeamTimer;
        gInterceptBeamHead[0] += gInterceptBeamStep[0];
        gInterceptBeamHead[1] += gInterceptBeamStep[1];
        if (gInterceptBeamTimer < 27) {
            gInterceptBeamTail[0] += 0.5 * gInterceptBeamStep[0];
            gInterceptBeamTail[1] += 0.5 * gInterceptBeamStep[1];
        }
    }

    if (gInterceptHover > 0) {
        const int target = gInterceptTarget;
        if (target < 0 || target >= kEnemyMissileCount || gEnemyMissiles[target].active == 0) {
            // Lost before the beam fired: no charge is spent.
            gInterceptTarget = -1;
            gInterceptHover = 0;
            gInterceptBeamTimer = 0;
            return;
        }
        const double x = gEnemyMissiles[target].worldX;
        const double y = gEnemyMissiles[target].worldY;
        --gInterceptHover;
        if (gInterceptHover == 0) InterceptMissile(x, y);
        gInterceptBeamHead[0] = x;
        gInterceptBeamHead[1] = y;
        PlaceMuzzleAndTail();
    }
}

void InterceptMissile(double x, double y)
{
    gInterceptBeamTimer = kBeamFrames;
    ScoreMissileShotDown(gInterceptTarget);
    gInterceptBeamHead[0] = x;
    gInterceptBeamHead[1] = y;
    const double bearing = AngleToPoint(x, y, gPlayer.worldX, gPlayer.worldY);
    gInterceptBeamStep[0] = 60.0 * std::cos(bearing);
    gInterceptBeamStep[1] = 60.0 * std::sin(bearing);
    PlaceMuzzleAndTail();
    --gInterceptCharges;
    if (gInterceptCharges <= 0) gInterceptCooldown = kCooldownFrames;
    gInterceptChargeTimer = 0;
}

void DrawInterceptBeam(double camX, double camY)
{
    if (gInterceptBeamTimer == 0 && gInterceptHover == 0) return;
    const int hx = TruncToInt(gInterceptBeamHead[0] - camX);
    const int hy = TruncToInt(gInterceptBeamHead[1] - camY);
    const int tx = TruncToInt(gInterceptBeamTail[0] - camX);
    const int ty = TruncToInt(gInterceptBeamTail[1] - camY);
    const int mx = TruncToInt(gInterceptMuzzle[0] - camX);
    const int my = TruncToInt(gInterceptMuzzle[1] - camY);
    const bool marking = gInterceptHover > 0;

    KitSetDrawBlendMode(BlendModeAdd, marking ? 25 : 45);
    DrawZoomedLine(tx, ty, hx, hy, KitPackColor(60, 60, 160), 5);
    DrawZoomedLine(tx, ty, hx, hy, KitPackColor(150, 150, 255), 3);
    DrawZoomedLine(tx, ty, hx, hy, KitPackColor(230, 230, 255), 1);
    const int timer = gInterceptBeamTimer;
    if (timer > 22) {
        DrawZoomedCircle(mx, my, 5 * timer - 110, KitPackColor(150, 150, 255), 0);
        DrawZoomedCircle(mx, my, 4 * (timer - 22), KitPackColor(150, 150, 255), 0);
    }
    if (marking) {
        const bool wide = gInterceptHover % 4 < 2;
        DrawZoomedCircle(mx, my, wide ? 15 : 10, KitPackColor(190, 190, 255), 0);
        DrawZoomedCircle(mx, my, wide ? 12 : 8, KitPackColor(190, 190, 255), 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}
