// Clearing enemy projectiles out of an area (a held item blocking them, a ramming shield eating them for gauge
// charge, popups and effects wiping their surroundings), two nearness queries, and the ray test against the
// player that ray explosions use.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>

namespace {

enum ClearMode { ClearModeWearItem = 0, ClearModeAbsorb = 1 };

bool Within(double px, double py, double x, double y, int radius)
{
    return PointDistance(px, py, x, y) < radius;
}

// The ramming shield turns what it eats into pending gauge charge.
void AbsorbProjectile(int charge)
{
    KitPlaySound(gSeDispel, SoundPlayTypeBackground, 1);
    gGaugeCharge = std::min(gGaugeCharge + charge, 1000);
    gShieldSparkleTimer = 36; // the sparkle ring around the shield
}

// Wear for the held item in mode 0, charge in mode 1, nothing more in the other modes.
void ApplyClearMode(int mode, int wear, int charge)
{
    if (mode == ClearModeWearItem) DamageHeldItem(wear);
    else if (mode == ClearModeAbsorb) AbsorbProjectile(charge);
}

} // namespace

void ClearProjectilesInRadius(int radius, int mode, double x, double y)
{
    for (EnemyBullet& b : gEnemyBullets) {
        if (b.active == 0 || !Within(b.worldX, b.worldY, x, y, radius)) continue;
        if (mode == ClearModeWearItem) SpawnBulletHitEffect(0, 1, b.worldX, b.worldY, x, y);
        ApplyClearMode(mode, 100, 6);
        b = EnemyBullet{};
    }
    for (int i = 0; i < kFlakShellCount; ++i) {
        const FlakShell& f = gFlakShells[i];
        if (f.state == FlakStateFree || !Within(f.worldX, f.worldY, x, y, radius)) continue;
        if (mode == ClearModeWearItem) SpawnBulletHitEffect(0, 1, f.worldX, f.worldY, x, y);
        ApplyClearMode(mode, 150, 12);
        ClearFlakShell(i);
    }
    for (int i = 0; i < kFastBulletCount; ++i) {
        const FastBullet& b = gFastBullets[i];
        if (b.active == 0 || !Within(b.worldX, b.worldY, x, y, radius)) continue;
        SpawnScatterParticleEffect(b.worldX, b.worldY);
        ApplyClearMode(mode, 4, 1);
        ClearFastBullet(i);
    }
    for (int i = 0; i < kEnemyMissileCount; ++i) {
        const EnemyMissile& m = gEnemyMissiles[i];
        if (m.active == 0 || !Within(m.worldX, m.worldY, x, y, radius)) continue;
        ApplyClearMode(mode, 200, 9);
        ExplodeEnemyMissile(i);
    }
}

void ClearProjectilesAtPoint(int radius, double x, double y)
{
    ClearFastBulletsNear(radius, x, y);
    ExplodeMissilesNearPoint(radius, x, y);
    for (EnemyBullet& b : gEnemyBullets)
        if (b.active != 0 && Within(b.worldX, b.worldY, x, y, radius)) b = EnemyBullet{};
}

void ClearBulletsNearUnits(int unit)
{
    // Each prop unit clears what reached its own row; pairing bullet i with row i would miss most bullets
    // and read past the unit table for the last fast bullets.
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    for (EnemyBullet& b : gEnemyBullets)
        if (b.active != 0 && PointDistanceSquaredClipped(b.worldX, b.worldY, u->worldX, u->worldY) < 900.0)
            b = EnemyBullet{};
    for (int i = 0; i < kFastBulletCount; ++i) {
        const FastBullet& b = gFastBullets[i];
        if (b.active != 0 && PointDistanceSquaredClipped(b.worldX, b.worldY, u->worldX, u->worldY) < 400.0)
            ClearFastBullet(i);
    }
}

int IsProjectileNear(double x, double y)
{
    for (const EnemyBullet& b : gEnemyBullets)
        if (b.active != 0 && Within(b.worldX, b.worldY, x, y, 64)) return 1;
    for (const FlakShell& f : gFlakShells)
        if (f.state != FlakStateFree && Within(f.worldX, f.worldY, x, y, 64)) return 1;
    for (const FastBullet& b : gFastBullets)
        if (b.active != 0 && Within(b.worldX, b.worldY, x, y, 64)) return 1;
    for (const EnemyMissile& m : gEnemyMissiles)
        if (m.active != 0 && Within(m.worldX, m.worldY, x, y, 64)) return 1;
    return 0;
}

int IsInsideZoomedView(double x, double y, double margin)
{
    return x >= -260.0 * margin && x <= 800.0 + 260.0 * margin && y >= -300.0 * margin &&
                   y <= 600.0 + 300.0 * margin
               ? 1
               : 0;
}

int TestRayAgainstPlayer(double x0, double y0, double x1, double y1)
{
    const int d = SegmentDistance(gPlayer.worldX, gPlayer.worldY, x1, y1, x0, y0);
    const int r = std::min(TestSegmentAgainstShield(d, 12, x1, y1, x0, y0), 2);
    if (r == 1) {
        DamagePlayerLife(AttackTypeTracer, x0, y0);
        return 1;
    }
    if (r == 2) {
        SpawnScatterParticleEffect(x0, y0);
        DamagePlayerShield(AttackTypeTracer, AngleToPoint(gPlayer.worldX, gPlayer.worldY, x0, y0));
        SpawnHitSparksEffect(x0, y0, gShields[0].worldX, gShields[0].worldY);
        return 1;
    }
    return 0;
}
