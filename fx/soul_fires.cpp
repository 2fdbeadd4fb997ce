// Soul fires: the story's small flickering flames with rising glow rings. Single lights, a red light riding on
// a shield, rings of twelve around a hull and fireworks that throw twelve lights with a flash and a bang all
// share one ring of 512 records with the drifting backdrop. The camera move steps them, the unit layer draws
// them.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>

SoulFire gSoulFires[kSoulFireCount];
int32_t gSoulFireNext;
uint8_t gSoulFiresEnabled;
int8_t gSoulFireFade;
ImageHandle gSoulFireImages[16];
ImageHandle gSoulFireGlowImages[2];

namespace {

constexpr double kPi = 3.141592653589793;

// The order in which a launcher throws the twelve angles of its ring.
constexpr int kFireworkOrder[12] = {0, 5, 10, 2, 8, 1, 6, 9, 4, 11, 7, 3};

int TakeSoulFire()
{
    if (gSoulFireNext < 0 || gSoulFireNext >= kSoulFireCount) gSoulFireNext = 0;
    const int index = gSoulFireNext;
    gSoulFireNext = index + 1 >= kSoulFireCount ? 0 : index + 1;
    gSoulFiresEnabled = 1;
    return index;
}

// A static light as SpawnSoulFire places it, in the next record of the ring.
SoulFire& PlaceSoulFire(double x, double y, int link)
{
    SoulFire& f = gSoulFires[TakeSoulFire()];
    f.kind = SoulFireKindStatic;
    f.baseScale = 1.0;
    f.flickerScale = 1.0;
    f.layer = 0;
    f.frame = 0;
    f.colour = 1;
    f.alphaPercent = 100;
    f.age = 0;
    f.worldX = x;
    f.worldY = y;
    f.link = int8_t(link);
    return f;
}

void StepLauncher(int index)
{
    SoulFire& f = gSoulFires[index];
    ++f.age;
    if (f.age > 330) {
        ClearSoulFire(index);
        return;
    }
    if (f.age % 20 == 1 && f.frame <= 11) {
        const int k = kFireworkOrder[f.frame];
        ++f.frame;
        SpawnFireworkLight(f.link, TruncToInt(f.worldX), TruncToInt(f.worldY), k, 1);
    }
}

double FlickerScale(int age)
{
    if (age % 36 <= 30) return 1.0;
    return age % 144 > 140 ? 0.82 : 0.92;
}

ImageHandle SpriteOf(const SoulFire& f)
{
    const int cell = f.frame + 8 * f.colour;
    return cell >= 0 && cell < 16 ? gSoulFireImages[cell] : -1;
}

} // namespace

ImageHandle SoulFireSprite(const SoulFire& light)
{
    return SpriteOf(light);
}

ImageHandle SoulFireGlow(const SoulFire& light)
{
    return light.colour < 2 ? gSoulFireGlowImages[light.colour] : -1;
}

void ClearSoulFire(int index)
{
    if (index < 0 || index >= kSoulFireCount) return;
    SoulFire& f = gSoulFires[index];
    f.age = 0;
    f.baseScale = 1.0;
    f.flickerScale = 1.0;
    f.layer = 0;
    f.frame = 0;
    f.kind = SoulFireKindFree;
    f.link = -1;
    f.colour = 1;
    f.alphaPercent = 100;
}

void SpawnSoulFire(int x, int y, int link)
{
    PlaceSoulFire(x, y, link);
}

void SpawnDriftingSoulFire(int x, int y)
{
    PlaceSoulFire(x, y + 12.0, -1).baseScale = 2.0;
}

void SpawnAttachedSoulFire(int shieldIndex)
{
    // Only the two shield records can carry a light.
    if (shieldIndex < 0 || shieldIndex > 1) return;
    const ShieldRecord& shield = gShields[shieldIndex];
    SoulFire& f = PlaceSoulFire(shield.worldX, shield.worldY + 12.0, shieldIndex);
    f.kind = SoulFireKindAttached;
    f.baseScale = 4.0;
    f.colour = 0;
    f.alphaPercent = 50;
}

void SpawnSoulFireLauncher(int link, int x, int y)
{
    SoulFire& f = PlaceSoulFire(x, y, -1);
    f.link = int8_t(link);
    f.frame = 0;
    f.kind = SoulFireKindLauncher;
}

void SpawnFireworkLight(int link, int x, int y, int k, int flash)
{
    const double a = k * 0.16666 * kPi;
    int r;
    if (k == 0 || k == 6) r = 360;
    else if (k == 4) r = 270;
    else r = TruncToInt((KitGetRandom(10) + 10) * 0.1 * 180);
    const int px = TruncToInt(x + std::cos(a) * r);
    const int py = TruncToInt((y - 100) + std::sin(a) * r);
    SpawnSoulFire(px, py, link);
    if (flash) {
        SpawnEffectType8Flash(px, py);
        PlayBlackShotSoundAtPoint(px, py);
    }
}

void SpawnSoulFireRingBurst(int link, int x, int y)
{
    for (int k = 0; k < 12; ++k) SpawnFireworkLight(link, x, y, k, 0);
}

void UpdateSoulFires(double dx, double dy)
{
    if (gSoulFireFade == 0 && gSoulFiresEnabled == 0) return;
    if (gSoulFireFade >= 1 && gSoulFireFade <= 119) ++gSoulFireFade;
    for (int i = 0; i < kSoulFireCount; ++i) {
        SoulFire& f = gSoulFires[i];
        if (f.kind == SoulFireKindLauncher) {
            StepLauncher(i);
            continue;
        }
        if (f.kind <= 0) continue;
        ++f.age;
        if (f.age % 2 == 1) f.frame = f.frame + 1 >= 8 ? 0 : uint8_t(f.frame + 1);
        f.flickerScale = FlickerScale(f.age);
        if (f.kind == SoulFireKindDrifting) {
            DriftBackdropSoulFire(f, dx, dy);
        } else if (f.kind == SoulFireKindAttached && f.link >= 0 && f.link <= 1) {
            f.worldX = gShields[f.link].worldX;
            f.worldY = gShields[f.link].worldY + 36.0;
        }
        // An attached light reads its shield number as a unit row here too, so it ends when unit 0 (or 1)
        // is down; the story shows it following its bearer and bursting at the bearer's death.
        if (f.link >= 0 && f.age % 6 == 0 && IsUnitIndex(f.link) && gUnits[f.link].hitPoints <= 0) {
            SpawnEffectType7Explosion(f.worldX, f.worldY, 0.0);
            ClearSoulFire(i);
        }
    }
}

void DrawSoulFireGlow(int index, int sx, int sy, double s)
{
    if (index < 0 || index >= kSoulFireCount) return;
    const SoulFire& f = gSoulFires[index];
    for (int j = 0; j < 4; ++j) {
        const int p = (f.age + 8 * j) % 32;
        KitSetDrawBlendMode(BlendModeAdd, TruncToInt(f.alphaPercent * 0.01 * (64 - 2 * p)));
        KitDrawRotatedImageAt(ZoomScreenX(sx), ZoomScreenY(TruncToInt(sy - (p + 6) * s)), 32, 32,
                              (0.06 + 0.004 * (64 - p)) * s * gCameraZoom, 0.0, SoulFireGlow(f), 1, j % 2);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void DrawSoulFires(double originX, double originY)
{
    if (gSoulFiresEnabled == 0) return;
    for (int i = 0; i < kSoulFireCount; ++i) {
        const SoulFire& f = gSoulFires[i];
        if (f.kind != SoulFireKindStatic && f.kind != SoulFireKindAttached) continue;
        const int sx = TruncToInt(f.worldX - originX);
        const int sy = TruncToInt(f.worldY - originY);
        DrawSoulFireGlow(i, sx, sy, f.baseScale);
        if (f.alphaPercent < 100) KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(f.alphaPercent * 0.01 * 255));
        KitDrawRotatedImageAt(ZoomScreenX(sx), ZoomScreenY(sy), 16, 28, gCameraZoom * f.flickerScale * f.baseScale,
                              0.0, SpriteOf(f), 1, 0);
        KitSetDrawBlendMode(BlendModeNone, 255);
    }
}

void ClearSoulFires()
{
    // Whole records: a place left from the last stage would part a replay started from the list from the run
    // it recorded.
    for (int i = 0; i < kSoulFireCount; ++i) {
        gSoulFires[i] = SoulFire{};
        ClearSoulFire(i);
    }
    gSoulFireNext = 0;
    gSoulFireFade = 0;
    gSoulFiresEnabled = 0;
}

void LoadSoulFireImages()
{
    ClearSoulFires();
    ReplaceStrip(gSoulFireImages, 8, "RES\\gra\\player\\HITODAMA_red.png");
    ReplaceStrip(gSoulFireImages + 8, 8, "RES\\gra\\player\\HITODAMA_blue.png");
    ReplaceImage(gSoulFireGlowImages[0], "RES\\gra\\player\\hitodamaFIRE_red.png");
    ReplaceImage(gSoulFireGlowImages[1], "RES\\gra\\player\\hitodamaFIRE.png");
}
