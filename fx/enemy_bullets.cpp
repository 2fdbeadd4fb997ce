// Enemy bullets: small sprites that fly straight at a constant speed, each trailed by a glowing tapered streak
// and announced by a muzzle flash. Also the streak pool the fast tracer rounds share, and the three drivers
// that run every enemy gunfire pool in their fixed order each frame.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

EnemyBullet gEnemyBullets[kEnemyBulletCount];
int32_t gEnemyBulletNext;
BulletStreak gBulletStreaks[kBulletStreakCount];
int32_t gBulletStreakNext = kTracerStreakFirst;
int32_t gTracerStreakOwner[kTracerStreakCount];
ImageHandle gEnemyBulletImage;
ImageHandle gMuzzleFlashImage;

namespace {

// The screen box a bullet lives in; the edges belong to it.
bool InsideBulletBox(int screenX, int screenY)
{
    return screenX >= -160 && screenX <= 960 && screenY >= -200 && screenY <= 800;
}

int DistanceToPlayer(double x, double y)
{
    return TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, x, y));
}

// A spark thrown from the head of a fading streak, drawn with the streak's own image.
void SpawnStreakSpark(const BulletStreak& s)
{
    const int k = gSparkNext >= 0 && gSparkNext < kSparkCount ? gSparkNext : 0;
    SpawnSpark(2 * s.fade, s.headX, s.headY);
    gSparks[k].image = gTrailImages[2];
}

// Fades a streak whose projectile has ended, then moves it on.
void StepOrphanableStreak(int index, bool ownerLive)
{
    BulletStreak& s = gBulletStreaks[index];
    if (s.fade == 0) return;
    if (!ownerLive) {
        --s.fade;
        if (s.fade > 12) SpawnStreakSpark(s);
    }
    StepBulletStreak(index);
}

void DrawStreakQuad(const BulletStreak& s, double originX, double originY)
{
    KitSetDrawBlendMode(BlendModeAdd, 4 * s.fade);
    DrawZoomedQuad(TruncToInt(s.tailBX - originX), TruncToInt(s.tailBY - originY), TruncToInt(s.headX - originX),
                   TruncToInt(s.headY - originY), TruncToInt(s.headX - originX), TruncToInt(s.headY - originY),
                   TruncToInt(s.tailAX - originX), TruncToInt(s.tailAY - originY), gTrailImages[2]);
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// The first frames after a shot: sparks and a growing flash a little behind the bullet.
void DrawMuzzleFlash(int index, double originX, double originY)
{
    const BulletStreak& s = gBulletStreaks[index];
    const EnemyBullet& b = gEnemyBullets[index];
    const int g = s.growCounter;
    const double mx = b.worldX - 3.0 * b.velocityX;
    const double my = b.worldY - 3.0 * b.velocityY;
    // A paused frame must not move the game on: the spark would take a number from the kit generator.
    if (gPaused == 0) {
        const int k = gSparkNext >= 0 && gSparkNext < kSparkCount ? gSparkNext : 0;
        SpawnSpark((62 - g) * 4, mx, my);
        gSparks[k].image = gMuzzleFlashImage;
    }
    for (int j = 0; j < 8; ++j) {
        const double v = (g - 50) + 0.25 * j;
        if (v < 0.0 || v > 10.0) continue;
        const double back = 3.0 + 0.25 * j;
        DrawZoomedRotatedImagePivot(TruncToInt(b.worldX - back * b.velocityX - originX),
                                    TruncToInt(b.worldY - back * b.velocityY - originY), 16, 16, 0.2 * v, 0.0,
                                    gMuzzleFlashImage, 1, 0);
    }
    if (g == 59) {
        KitSetDrawBlendMode(BlendModeAdd, 32);
        DrawZoomedRotatedImagePivot(TruncToInt(mx - originX), TruncToInt(my - originY), 16, 16, 6.0, 0.0,
                                    gMuzzleFlashImage, 1, 0);
        KitSetDrawBlendMode(BlendModeNone, 255);
    }
}

} // namespace

// ---- streaks ----------------------------------------------------------------------------------------------

void InitBulletStreak(int index, double x, double y, double angle, double speed)
{
    if (index < 0 || index >= kBulletStreakCount) return;
    BulletStreak& s = gBulletStreaks[index];
    s.growCounter = 60;
    s.fade = 24;
    s.headX = x;
    s.headY = y;
    s.speed = speed;
    s.dirCos = std::cos(angle);
    s.dirSin = std::sin(angle);
    s.normalCos = std::cos(angle + 1.5707963);
    s.normalSin = std::sin(angle + 1.5707963);
    const double baseX = x - 40.0 * s.dirCos;
    const double baseY = y - 40.0 * s.dirSin;
    s.tailAX = baseX - 10.0 * s.normalCos;
    s.tailAY = baseY - 10.0 * s.normalSin;
    s.tailBX = baseX + 10.0 * s.normalCos;
    s.tailBY = baseY + 10.0 * s.normalSin;
}

void StepBulletStreak(int index)
{
    if (index < 0 || index >= kBulletStreakCount) return;
    BulletStreak& s = gBulletStreaks[index];
    if (s.growCounter > 0) --s.growCounter;
    // While it grows the tail crawls and the streak lengthens; afterwards it keeps its length.
    const double tailStep = s.growCounter > 0 ? 5.0 : s.speed;
    s.tailAX += tailStep * s.dirCos;
    s.tailAY += tailStep * s.dirSin;
    s.tailBX += tailStep * s.dirCos;
    s.tailBY += tailStep * s.dirSin;
    s.headX += s.speed * s.dirCos;
    s.headY += s.speed * s.dirSin;
}

void DrawBulletStreak(int index, double originX, double originY)
{
    if (index < 0 || index >= kBulletStreakCount) return;
    const BulletStreak& s = gBulletStreaks[index];
    if (s.fade == 0) return;
    DrawStreakQuad(s, originX, originY);
    if (index < kEnemyBulletCount && s.growCounter > 50) DrawMuzzleFlash(index, originX, originY);
}

void DrawTracerStreaks(double originX, double originY)
{
    for (int k = kTracerStreakFirst; k < kBulletStreakCount; ++k)
        if (gBulletStreaks[k].fade != 0) DrawStreakQuad(gBulletStreaks[k], originX, originY);
}

void ResetBulletStreaks()
{
    for (BulletStreak& s : gBulletStreaks) s = BulletStreak{};
    gBulletStreakNext = kTracerStreakFirst;
}

// ---- bullets ----------------------------------------------------------------------------------------------

void FireEnemyBullet(int preAdvanceFrames, int extraSpeed, double x, double y, double angle, int withSound)
{
    if (gEnemyFireEnabled == 0) return;
    if (gEnemyBulletNext < 0 || gEnemyBulletNext >= kEnemyBulletCount) gEnemyBulletNext = 0;
    const int i = gEnemyBulletNext;
    EnemyBullet& b = gEnemyBullets[i];
    const double speed = extraSpeed + gBulletSpeedBonus;
    b.active = 1;
    b.angle = angle;
    b.velocityX = std::cos(angle) * speed;
    b.velocityY = std::sin(angle) * speed;
    b.worldX = x + preAdvanceFrames * b.velocityX;
    b.worldY = y + preAdvanceFrames * b.velocityY;
    if (withSound != 0) KitPlaySound(gSeEnemyTama, SoundPlayTypeBackground, 1);
    InitBulletStreak(i, b.worldX, b.worldY, angle, speed);
    gEnemyBulletNext = i + 1 >= kEnemyBulletCount ? 0 : i + 1;
}

void FireLeadAimedBullet(int extraSpeed, double x, double y)
{
    if (gEnemyFireEnabled == 0) return;
    FireEnemyBullet(2, extraSpeed, x, y, LeadAngleForBullet(x, y), 1);
}

void FireLeadAimedBulletTrio(double x, double y)
{
    if (gEnemyFireEnabled == 0) return;
    const double angle = LeadAngleForBullet(x, y);
    FireEnemyBullet(0, 0, x, y, angle, 1);
    FireEnemyBullet(2, 0, x, y, angle, 0);
    FireEnemyBullet(4, 0, x, y, angle, 0);
}

void FireBulletTrio(int preAdvance, int extraSpeed, double x, double y, double angle)
{
    for (int k = 0; k < 3; ++k) FireEnemyBullet(preAdvance + 2 * k, extraSpeed, x, y, angle, 0);
}

void FireBulletFastWithSound(double x, double y, double angle)
{
    if (gEnemyFireEnabled == 0) return;
    FireEnemyBullet(2, 24, x, y, angle, 0);
    PlayRifleSoundAt(DistanceToPlayer(x, y));
}

void FireBulletSpreadVolleys(double x, double y, double angle)
{
    if (gEnemyFireEnabled == 0) return;
    PlayShotgunSoundAt(DistanceToPlayer(x, y));
    for (double offset : {-0.1, 0.0, 0.1}) FireEnemyBullet(6, 4, x, y, angle + offset, 0);
    for (double offset : {-0.1, 0.0, 0.1}) FireEnemyBullet(2, 3, x, y, angle + offset, 0);
    for (double offset : {-0.15, -0.05, 0.05, 0.15}) FireEnemyBullet(4, 3, x, y, angle + offset, 0);
}

void UpdateEnemyBullet(int index, double originX, double originY)
{
    if (index < 0 || index >= kEnemyBulletCount) return;
    EnemyBullet& b = gEnemyBullets[index];
    b.worldX += b.velocityX;
    b.worldY += b.velocityY;
    b.screenX = TruncToInt(b.worldX - originX);
    b.screenY = TruncToInt(b.worldY - originY);
    if (!InsideBulletBox(b.screenX, b.screenY)) {
        b = EnemyBullet{};
        return;
    }
    // Two samples a frame, the new point and half a step back, so a fast bullet cannot skip the player.
    const int r1 = TestPlayerHit(100, b.worldX, b.worldY, b.angle);
    const int r2 = TestPlayerHit(100, b.worldX - 0.5 * b.velocityX, b.worldY - 0.5 * b.velocityY, b.angle);
    const int r = std::max(r1, r2);
    if (r == 1) {
        b.active = 0;
        DamagePlayerLife(AttackTypeBullet, b.worldX, b.worldY);
    } else if (r == 2) {
        b.active = 0;
        DamagePlayerShield(AttackTypeBullet, b.angle);
        SpawnHitSparksEffect(b.worldX, b.worldY, gShields[0].worldX, gShields[0].worldY);
    }
    if (DamagePropsAt(1, 1, b.worldX, b.worldY)) b = EnemyBullet{};
}

// ---- drivers ----------------------------------------------------------------------------------------------

void UpdateEnemyGunfire(double originX, double originY)
{
    UpdateFlakShells(originX, originY);
    UpdateFastBullets(originX, originY);
    UpdateUnitLasers(originX, originY);
    for (int i = 0; i < kEnemyBulletCount; ++i) {
        if (gEnemyBullets[i].active != 0) UpdateEnemyBullet(i, originX, originY);
        StepOrphanableStreak(i, gEnemyBullets[i].active != 0);
    }
    for (int k = kTracerStreakFirst; k < kBulletStreakCount; ++k) {
        if (gBulletStreaks[k].fade == 0) continue;
        const int owner = gTracerStreakOwner[k - kTracerStreakFirst];
        // An owner index outside the pool has no round behind it: the streak fades as if it had ended.
        const bool ownerLive = owner >= 0 && owner < kFastBulletCount && gFastBullets[owner].active != 0;
        StepOrphanableStreak(k, ownerLive);
    }
}

void DrawEnemyGunfire(double originX, double originY)
{
    DrawUnitLasers();
    const int level = gDarknessLevel;
    if (level != 0) {
        const int c = level > 55 ? 165 : 3 * level;
        KitSetDrawBright(255 - c, 255 - c, 255 - c);
    }
    DrawFlakShells();
    DrawFastBullets();
    DrawTracerStreaks(originX, originY);
    for (int i = 0; i < kEnemyBulletCount; ++i) {
        DrawBulletStreak(i, originX, originY);
        const EnemyBullet& b = gEnemyBullets[i];
        if (b.active == 1)
            DrawZoomedRotatedImagePivot(b.screenX, b.screenY, 40, 1, 1.0, b.angle, gEnemyBulletImage, 1, 0);
    }
    DrawEnemyMissiles();
    KitSetDrawBright(255, 255, 255);
}

void ResetEnemyGunfire()
{
    gEnemyBulletNext = 0;
    gFlakNext = 0;
    gFastBulletNext = 0;
    ResetBulletStreaks();
    // Every tracer streak is cleared with it, so no owner is read before a new round names it.
    for (int32_t& owner : gTracerStreakOwner) owner = 0;
    ResetUnitLasers();
    for (EnemyBullet& b : gEnemyBullets) b = EnemyBullet{};
    for (int i = 0; i < kFlakShellCount; ++i) ClearFlakShell(i);
    for (int i = 0; i < kFastBulletCount; ++i) ClearFastBullet(i);
}

void LoadEnemyGunfireImages()
{
    // Each load lets go of what its handle held before, so reloading at every stage start leaks nothing.
    ReplaceImage(gEnemyBulletImage, "RES\\gra\\shot02.png");
    ReplaceImage(gMuzzleFlashImage, "RES\\sys\\mzlYellow.png");
    LoadUnitLaserImages();
    LoadFlakImages();
    ReplaceImage(gFastBulletImage, "RES\\gra\\MGgrh.png");
    ReplaceStrip(gEventImpImages, 5, "PA090\\standard_imp.png");
    ReplaceImage(gEventSpearImage, "PA090\\Blue_spear.png");
}
