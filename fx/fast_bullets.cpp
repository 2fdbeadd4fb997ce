// Fast bullets and tracer rounds: the sprays of machine guns and turrets, with a limited life instead of a
// screen box and a 7 px hit radius. Tracer rounds also trail a streak from the shared streak pool.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <cmath>

// Keeps the FastBullet records in a ring indexed by gFastBulletNext, and each firing overwrites
// the next record whether or not it is still flying. The Fire functions set angle, life and
// flight; the boosted and tracer versions let FireFastBullet claim the record first, then rewrite
// its speed and start point. UpdateFastBullets moves every active record, hit-tests it against
// props and the player, and clears it on a strike or when its life runs out. DrawFastBullets only
// reads the screen positions the update wrote.
FastBullet gFastBullets[kFastBulletCount];
int32_t gFastBulletNext;
ImageHandle gFastBulletImage;

namespace {

// Pixels per frame for plain fast bullets and for tracer rounds.
constexpr double kFastBulletSpeed = 9.25;
constexpr double kTracerSpeed = 13.0;

void SetFastFlight(FastBullet& b, double speed, double x, double y, int preAdvanceFrames)
{
    b.velocityX = std::cos(b.angle) * speed;
    b.velocityY = std::sin(b.angle) * speed;
    // Pre-advance starts the bullet that many frames down its path: 4 frames at 13 px start it 52
    // px out.
    b.worldX = x + preAdvanceFrames * b.velocityX;
    b.worldY = y + preAdvanceFrames * b.velocityY;
}

int CurrentFastBulletRecord()
{
    // An out-of-range ring index falls back to record 0.
    if (gFastBulletNext < 0 || gFastBulletNext >= kFastBulletCount) gFastBulletNext = 0;
    return gFastBulletNext;
}

} // namespace

void ClearFastBullet(int index)
{
    if (index < 0 || index >= kFastBulletCount) return;
    gFastBullets[index] = FastBullet{};
}

void FireFastBullet(int preAdvanceFrames, int mode, double x, double y, double angle)
{
    const int i = CurrentFastBulletRecord();
    FastBullet& b = gFastBullets[i];
    b.active = 1;
    // Even modes live 96 frames, odd modes 36.
    b.life = mode % 2 == 0 ? 96 : 36;
    // The difficulty's style byte is unsigned, so its remainder never goes negative.
    if (gFastBulletStyle % 4 == 2) b.active = 2;
    // A burst fans out in a fixed pattern of nine by record index.
    if (mode != 0) angle += ((i % 3) - 1) * 0.02 + ((i % 9) - 5) * 0.003;
    // Burst example: record 0 turns by -0.02 - 0.015 = -0.035 rad, record 4 by -0.003, and record
    // 8 by 0.02 + 0.009 = 0.029.
    b.angle = angle;
    gFastBulletNext = i + 1 >= kFastBulletCount ? 0 : i + 1;
    SetFastFlight(b, kFastBulletSpeed, x, y, preAdvanceFrames);
}

void FireFastBulletBoosted(int preAdvanceFrames, double x, double y, double angle, double extraSpeed)
{
    // The index is read before FireFastBullet moves the ring on, so the rewrite below hits the
    // bullet just fired.
    const int i = CurrentFastBulletRecord();
    FireFastBullet(preAdvanceFrames, 0, x, y, angle);
    SetFastFlight(gFastBullets[i], kFastBulletSpeed + extraSpeed, x, y, preAdvanceFrames);
}

void FireFastTracerRound(double x, double y, double angle)
{
    if (gEnemyFireEnabled == 0) return;
    PlaySmgSoundAt(TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, x, y)));
    const int i = CurrentFastBulletRecord();
    FireFastBullet(4, 0, x, y, angle);
    FastBullet& b = gFastBullets[i];
    SetFastFlight(b, kTracerSpeed, x, y, 4);
    b.active = 2;
    // Tracer streaks use only the slice from kTracerStreakFirst up, and the ring wraps inside that
    // slice.
    if (gBulletStreakNext < kTracerStreakFirst || gBulletStreakNext >= kBulletStreakCount)
        gBulletStreakNext = kTracerStreakFirst;
    const int s = gBulletStreakNext;
    InitBulletStreak(s, b.worldX, b.worldY, b.angle, kTracerSpeed);
    // Maps the streak back to the bullet that owns it.
    gTracerStreakOwner[s - kTracerStreakFirst] = i;
    gBulletStreakNext = s + 1 >= kBulletStreakCount ? kTracerStreakFirst : s + 1;
}

void UpdateFastBullets(double originX, double originY)
{
    for (int i = 0; i < kFastBulletCount; ++i) {
        FastBullet& b = gFastBullets[i];
        if (b.active == 0) continue;
        b.worldX += b.velocityX;
        b.worldY += b.velocityY;
        b.screenX = TruncToInt(b.worldX - originX);
        b.screenY = TruncToInt(b.worldY - originY);
        // The hit test may clear the record; the life step then leaves a zero record, which is
        // cleared again.
        HitTestFastBullet(i, b.angle);
        b.life -= 1;
        if (b.life <= 0) ClearFastBullet(i);
    }
}

void HitTestFastBullet(int index, double angle)
{
    if (index < 0 || index >= kFastBulletCount) return;
    FastBullet& b = gFastBullets[index];
    // Props stop fast bullets without taking damage.
    if (DamagePropsAt(0, 0, b.worldX, b.worldY)) {
        ClearFastBullet(index);
        return;
    }
    // Shots that hit the player clear the bullet; a shield strike also throws scatter particles.
    const int attackType = b.active + 2; // 3 a fast bullet, 4 a tracer round
    const int r = TestPlayerHit(49, b.worldX, b.worldY, angle);
    if (r == 1) {
        DamagePlayerLife(attackType, b.worldX, b.worldY);
        ClearFastBullet(index);
    } else if (r == 2) {
        SpawnScatterParticleEffect(b.worldX, b.worldY);
        DamagePlayerShield(attackType, angle);
        ClearFastBullet(index);
    }
}

void DrawFastBullets()
{
    for (const FastBullet& b : gFastBullets) {
        if (b.active == 0) continue;
        // Uses the same screen box as the missiles' on-screen flag.
        if (b.screenX < -160 || b.screenX > 960 || b.screenY < -200 || b.screenY > 800) continue;
        DrawZoomedRotatedImagePivot(b.screenX, b.screenY, 22, 16, 1.0, b.angle, gFastBulletImage, 1, 0);
    }
}

void ClearFastBulletsNear(int radius, double x, double y)
{
    for (int i = 0; i < kFastBulletCount; ++i) {
        const FastBullet& b = gFastBullets[i];
        if (b.active != 0 && PointDistance(b.worldX, b.worldY, x, y) < radius) ClearFastBullet(i);
    }
}
