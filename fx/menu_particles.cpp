// One pool for the menus and for play. On the menu screens it holds slowly swinging light rays hung from a
// point above the screen (record 0 keeps their frame counter), and the title lets sparkles rise from the
// bottom edge through the sparkle pool. In play the same records carry the charge particles that gather in
// front of a unit laser (kinds 1 and 2) and the cold sparks of a freezing burst and of flak (kind 3).
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

MenuParticle gMenuParticles[kMenuParticleCount];
int32_t gMenuParticleNext;
MenuParticleControl gMenuParticleControl = {1, 0.35};

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRayEndAge = 126;

MenuParticle& NextPoolRecord(int& index)
{
    if (gMenuParticleNext < 0 || gMenuParticleNext >= kMenuParticleCount) gMenuParticleNext = 0;
    index = gMenuParticleNext;
    gMenuParticleNext = gMenuParticleNext >= kMenuParticleCount - 1 ? 0 : gMenuParticleNext + 1;
    return gMenuParticles[index];
}

// The jitter of a charge particle's start: a few tenths of a radian that follow the player and the frame.
double ChargeJitter(int slot, int seed)
{
    return slot + (seed % 15 - 7) * 0.1;
}

void PlaceColdSpark(double x, double y, int targetY, double scale)
{
    int slot;
    MenuParticle& p = NextPoolRecord(slot);
    p.worldX = x;
    p.worldY = y;
    p.targetX = 0;
    p.targetY = targetY;
    p.scale = scale;
    p.angle = 0.0;
    p.kind = 3;
    p.life = 60;
    p.alpha = 250;
}

// The laser a charge particle follows, or none: a spark of the shot carries no laser, and a laser that
// was cleared meanwhile has no unit to follow any more.
const UnitLaser* LiveLaser(int index)
{
    if (index < 0 || index >= kUnitLaserCount) return nullptr;
    const UnitLaser& l = gUnitLasers[index];
    return l.state == LaserStateFree ? nullptr : &l;
}

void StepChargeParticle(int index, int switchFrame, int cell)
{
    MenuParticle& p = gMenuParticles[index];
    --p.life;
    if (p.life <= 0) {
        ClearMenuParticle(index);
        return;
    }
    if (p.life == switchFrame) p.alpha = uint8_t(cell);
    double carryX = 0.0, carryY = 0.0;
    if (const UnitLaser* l = LiveLaser(p.laser)) {
        if (const UnitRecord* u = UnitAt(l->ownerUnit)) {
            carryX = std::cos(u->heading) * u->speed;
            carryY = std::sin(u->heading) * u->speed;
        }
    }
    p.worldX += carryX + (p.targetX - p.worldX) * 0.05;
    p.worldY += carryY + (p.targetY - p.worldY) * 0.05;
}

// One kind-1 particle at radius r around the charging muzzle.
void PlaceChargeParticle(int laser, int colour, double x, double y, double angle, double r)
{
    int slot;
    MenuParticle& p = NextPoolRecord(slot);
    p.kind = 1;
    p.life = 50;
    p.laser = int8_t(laser);
    p.colour = uint8_t(colour);
    const double a = ChargeJitter(slot, TruncToInt(gPlayer.worldX * 10.0 + gStageFrame));
    p.worldX = x + r * std::cos(a);
    p.worldY = y + r * std::sin(a);
    p.targetX = TruncToInt(x + 40.0 * std::cos(angle));
    p.targetY = TruncToInt(y + 40.0 * std::sin(angle));
    p.alpha = 1;
}

} // namespace

void ClearMenuParticle(int index)
{
    if (index < 0 || index >= kMenuParticleCount) return;
    MenuParticle& p = gMenuParticles[index];
    p.kind = 0;
    p.life = 0;
    p.colour = 0;
    p.alpha = 0;
    p.targetX = 0;
    p.targetY = 0;
    p.screenX = 0;
    p.screenY = 0;
    p.worldX = 0.0;
    p.worldY = 0.0;
    p.laser = -1;
}

void ResetMenuParticles()
{
    // Scale and angle go too: a stage must start from the same pool whatever ran before it.
    for (int i = 0; i < kMenuParticleCount; ++i) {
        gMenuParticles[i] = MenuParticle{};
        ClearMenuParticle(i);
    }
    gMenuParticleNext = 0;
}

void SpawnMenuParticles(double scale)
{
    MenuParticle& control = gMenuParticles[0];
    control.life = int8_t(control.life + 1);
    if (control.life % 4 == 0) {
        int32_t& next = gMenuParticleControl.next;
        if (next < 1 || next >= kMenuParticleCount) next = 1;
        MenuParticle& ray = gMenuParticles[next];
        ray.life = 1;
        ray.angle = (KitGetRandom(314) - 157) * scale;
        next = next >= kMenuParticleCount - 1 ? 1 : next + 1;
    }
    for (int i = 1; i < kMenuParticleCount; ++i) {
        MenuParticle& ray = gMenuParticles[i];
        if (ray.life <= 0) continue;
        ++ray.life;
        KitSetDrawBlendMode(BlendModeAdd,
                            TruncToInt((64 - std::abs(ray.life - 64)) * gMenuParticleControl.rayAlpha));
        KitDrawRotatedImageAt(400, -500, 32, 0, 1.0, ray.angle, gMenuRayImage, 1);
        if (ray.life > kRayEndAge) ray.life = 0;
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void SpawnTitleSparkles()
{
    gCoinNext = uint8_t(gCoinNext + 1);
    if (gCoinNext % 6 == 1) {
        if (gSparkleNext < 0 || gSparkleNext >= kSparkleCount) gSparkleNext = 0;
        Sparkle& s = gSparkles[gSparkleNext];
        s.life = 30;
        s.moving = 0;
        s.worldX = KitCRand() % 800;
        s.worldY = 604.0;
        const int spread = KitCRand() % 100;
        s.angle = -kPi * (spread * 0.002 + 0.5 - 50.0);
        gSparkleNext = gSparkleNext >= kSparkleCount - 1 ? 0 : gSparkleNext + 1;
    }
    // Two interleaved sets: the even sparkles rise faster and leave by the upper corners too.
    for (int set = 0; set < 2; ++set) {
        const double speed = set == 0 ? 0.35 : 0.15;
        for (int i = set; i < kSparkleCount; i += 2) {
            Sparkle& s = gSparkles[i];
            if (s.life <= 0) continue;
            s.angle += (KitGetRandom(100) - 50) * 0.001;
            s.worldX += std::cos(s.angle) * speed;
            s.worldY += std::sin(s.angle) * speed;
            bool gone = s.worldX < -20.0 || s.worldX > 820.0;
            if (set == 0) gone = gone || s.worldX + s.worldY < 200.0 || s.worldX - s.worldY > 600.0;
            if (gone) s.life = 0;
        }
    }
}

void DrawMenuParticles()
{
    const ImageHandle image = gEffectImages[22];
    for (int i = 0; i < kSparkleCount; i += 2) {
        const Sparkle& s = gSparkles[i];
        if (s.life <= 0) continue;
        const int x = TruncToInt(s.worldX);
        const int y = TruncToInt(s.worldY);
        KitSetDrawBlendMode(BlendModeAdd, s.worldY > 536.0 ? TruncToInt(64.0 - (s.worldY - 536.0)) : 64);
        KitDrawRotatedImage(x, y, 0.1, 0.0, image, 1);
        if (s.worldX > 260.0 && s.worldX < 540.0 && KitGetRandom(2) > 0) {
            KitSetDrawBlendMode(BlendModeAdd, 24);
            KitDrawRotatedImage(x, y, 0.3, 0.0, image, 1);
        }
    }
    for (int i = 1; i < kSparkleCount; i += 2) {
        const Sparkle& s = gSparkles[i];
        if (s.life <= 0) continue;
        KitSetDrawBlendMode(BlendModeAdd, s.worldY > 472.0 ? TruncToInt(32.0 - (s.worldY - 472.0) * 0.25) : 32);
        KitDrawRotatedImage(TruncToInt(s.worldX), TruncToInt(s.worldY), 0.1, 0.0, image, 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void SpawnPoolParticleKind3(double x, double y, double scale, double speed, double angle)
{
    int slot;
    MenuParticle& p = NextPoolRecord(slot);
    p.worldX = x;
    p.worldY = y;
    p.targetX = TruncToInt(std::cos(angle) * speed * 100.0);
    p.targetY = TruncToInt(std::sin(angle) * speed * 100.0);
    p.scale = scale;
    p.angle = 0.0;
    p.kind = 3;
    p.life = 24;
    p.alpha = 250;
}

void SpawnFreezeBurst(double x, double y)
{
    const double d = PointDistance(gPlayer.worldX, gPlayer.worldY, x, y);
    const int e = std::max(0, TruncToInt(d) - 100);
    if (e <= 1000) {
        KitSetSoundVolume(TruncToInt((1000 - e) / 1000.0 * gSeVolume * 2 / 72 * 100), gSeFreeze10);
        KitPlaySound(gSeFreeze10, SoundPlayTypeBackground, 1);
    }
    const int level = std::clamp(TruncToInt((120 - TruncToInt(d)) * 0.5), 0, 60);
    StartScreenFlash(level, 0);
    for (int r : {32, 40, 48, 56}) {
        const double a = KitGetRandom(32) * 0.2;
        PlaceColdSpark(x + r * std::cos(a), y + r * std::sin(a), 0, 1.0);
    }
    for (int r : {32, 48, 64, 80}) {
        const double a = KitGetRandom(32) * 0.2;
        PlaceColdSpark(x + r * std::cos(a), y + r * std::sin(a), 50, 0.25);
    }
}

void SpawnChargeParticle(int laser, int colour, double x, double y, double angle)
{
    PlaceChargeParticle(laser, colour, x, y, angle, 110.0);
}

void SpawnChargeParticlePair(int laser, int colour, double x, double y, double angle)
{
    PlaceChargeParticle(laser, colour, x, y, angle, 160.0);
    SpawnChargeParticle(laser, colour, x, y, angle);
}

void SpawnLaserSpark(int radius, double x, double y)
{
    int slot;
    MenuParticle& p = NextPoolRecord(slot);
    p.kind = 2;
    p.life = 16;
    // The spark is given no laser; one left in the record by an earlier particle is not followed.
    p.laser = -1;
    p.worldX = x;
    p.worldY = y;
    const double a = ChargeJitter(slot, TruncToInt(gStageFrame - TruncToInt(gPlayer.worldX * -10.0)));
    p.targetX = TruncToInt(x + radius * std::cos(a));
    p.targetY = TruncToInt(y + radius * std::sin(a));
    p.alpha = 0;
}

void UpdatePoolParticles()
{
    for (int i = 0; i < kMenuParticleCount; ++i) {
        MenuParticle& p = gMenuParticles[i];
        switch (p.kind) {
        case 3:
            --p.life;
            if (p.life < 20) p.alpha = uint8_t(p.alpha - 12);
            if (p.life <= 0) {
                ClearMenuParticle(i);
                break;
            }
            p.worldX += p.targetX * 0.01;
            p.worldY += p.targetY * 0.01;
            break;
        case 1:
            if (const UnitLaser* l = LiveLaser(p.laser)) {
                p.targetX = TruncToInt(l->muzzleX + 40.0 * std::cos(l->angle));
                p.targetY = TruncToInt(l->muzzleY + 40.0 * std::sin(l->angle));
            }
            StepChargeParticle(i, 30, 0);
            break;
        case 2: StepChargeParticle(i, 8, 1); break;
        default: break;
        }
    }
}

void DrawPoolParticles(double originX, double originY)
{
    for (MenuParticle& p : gMenuParticles) {
        if (p.kind == 3) {
            KitSetDrawBlendMode(BlendModeAdd, p.alpha);
            KitDrawRotatedImageAt(ZoomScreenX(TruncToInt(p.worldX - originX)), ZoomScreenY(TruncToInt(p.worldY - originY)),
                                  32, 32, gCameraZoom * p.scale, p.angle, gSnowMarkImage, 1);
            KitSetDrawBlendMode(BlendModeNone, 255);
        } else if (p.kind == 1 || p.kind == 2) {
            const int sx = TruncToInt(p.worldX - originX);
            const int sy = TruncToInt(p.worldY - originY);
            p.screenX = int16_t(sx);
            p.screenY = int16_t(sy);
            // Only the white and red guns have muzzle cells; a violet gun's particles show nothing.
            if (p.colour > LaserColourRed || p.alpha > 1) continue;
            KitDrawRotatedImage(ZoomScreenX(sx), ZoomScreenY(sy), gCameraZoom * 0.1, 0.0,
                                gLaserMuzzleImages[p.colour][2 + p.alpha], 1);
        }
    }
}
