// The soul-fire backdrop: three hundred small blue lights behind the play field, drifting against the camera
// at three depths and wrapping at the screen edges. They are soul-fire records of the drifting kind whose
// position is a screen point; the near background draws them, unzoomed, fading in over 120 updates.
#include "fx/fx_local.h"
#include "services/services.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kPi = 3.141592653589793;

// By layer: the parallax factor of the drift and the sprite's draw factor.
struct BackdropLayer {
    double parallax;
    double drawScale;
};
constexpr BackdropLayer kBackdropLayers[3] = {{1.1, 0.4}, {0.8, 0.2}, {0.95, 0.3}};

BackdropLayer LayerOf(int layer)
{
    return layer >= 0 && layer < 3 ? kBackdropLayers[layer] : kBackdropLayers[0];
}

void PlaceBackdropLight(int layer, int x, int y)
{
    if (gSoulFireNext < 0 || gSoulFireNext >= kSoulFireCount) gSoulFireNext = 0;
    SoulFire& f = gSoulFires[gSoulFireNext];
    gSoulFireNext = gSoulFireNext + 1 >= kSoulFireCount ? 0 : gSoulFireNext + 1;
    f.age = 0;
    f.baseScale = 1.0;
    f.flickerScale = 1.0;
    f.frame = 0;
    f.kind = SoulFireKindDrifting;
    f.link = -1;
    f.colour = 1;
    f.alphaPercent = 100;
    f.layer = uint8_t(layer);
    f.worldX = x;
    f.worldY = y;
}

} // namespace

void PlaceSoulFireFormation()
{
    // Layer 0: two rows of pairs, one screen to the left apart, then a staggered row.
    for (int y0 : {420, 580})
        for (int c : {0, 80, 160}) {
            PlaceBackdropLight(0, c, y0 - 300);
            PlaceBackdropLight(0, c - 400, y0);
        }
    for (int c : {-40, 40, 120, 200}) {
        PlaceBackdropLight(0, c, 200);
        PlaceBackdropLight(0, c - 400, 500);
    }
    // Layer 1: four 4 x 4 grids.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            PlaceBackdropLight(1, 40 * i + 14 * j, 180 + 20 * j);
            PlaceBackdropLight(1, 300 + 40 * i + 4 * j, 380 + 20 * j);
            PlaceBackdropLight(1, 500 + 22 * i + 4 * j, 220 + 20 * j);
            PlaceBackdropLight(1, 500 + 22 * i + 4 * j, 520 - 20 * j);
        }
    // Four circles of 24: two on layer 1, two on layer 2.
    for (int k = 0; k < 24; ++k) {
        const double a = k * kPi / 12;
        const double c = std::cos(a);
        const double s = std::sin(a);
        PlaceBackdropLight(1, TruncToInt(300 * c), TruncToInt(300 * s));
        PlaceBackdropLight(1, TruncToInt(300 * c + 400), TruncToInt(300 * s + 260));
        PlaceBackdropLight(2, TruncToInt(400 * c), TruncToInt(400 * s));
        PlaceBackdropLight(2, TruncToInt(400 * c + 600), TruncToInt(400 * s + 300));
    }
    // Layer 2: three slanted 5 x 8 blocks.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 8; ++j) {
            PlaceBackdropLight(2, 100 + 26 * i + 2 * j, 100 + 26 * j);
            PlaceBackdropLight(2, 320 + 26 * i + 2 * j, 300 + 26 * j);
            PlaceBackdropLight(2, 590 + 26 * i + 2 * j, -100 + 26 * j);
        }
    gSoulFiresEnabled = 1;
    gSoulFireFade = 1;
}

void DriftBackdropSoulFire(SoulFire& light, double dx, double dy)
{
    const double f = LayerOf(light.layer).parallax;
    light.worldX -= f * dx;
    light.worldY -= f * dy;
    if (light.age % 2 == 0) return;
    if (light.worldX < 0) light.worldX += 800;
    else if (light.worldX > 800) light.worldX -= 800;
    if (light.worldY < 0) light.worldY += 600;
    else if (light.worldY > 600) light.worldY -= 600;
}

void DrawBackdropSoulFireGlow(int index, int sx, int sy, double s)
{
    if (gSoulFireFade < 30 || index < 0 || index >= kSoulFireCount) return;
    const SoulFire& f = gSoulFires[index];
    for (int j = 0; j < 2; ++j) {
        const int p = (f.age + 8 * j) % 32;
        KitSetDrawBlendMode(BlendModeAdd, 64 - 2 * p);
        KitDrawRotatedImageAt(sx, TruncToInt(sy - (p + 6) * s), 32, 32, (0.06 + 0.004 * (64 - p)) * s, 0.0,
                              SoulFireGlow(f), 1, j);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void DrawSoulFiresBackground()
{
    if (gSoulFireFade <= 0) return;
    // The pass covers the whole ring, fading in or not, so every placed light shows wherever the ring stands.
    for (int i = 0; i < kSoulFireCount; ++i) {
        const SoulFire& f = gSoulFires[i];
        if (f.kind != SoulFireKindDrifting) continue;
        const int sx = TruncToInt(f.worldX);
        const int sy = TruncToInt(f.worldY);
        if (f.layer == 0) DrawBackdropSoulFireGlow(i, sx, sy, 0.4);
        if (gSoulFireFade < 120) KitSetDrawBlendMode(BlendModeAlpha, 2 * gSoulFireFade);
        KitDrawRotatedImageAt(sx, sy, 16, 28, f.flickerScale * LayerOf(f.layer).drawScale, 0.0, SoulFireSprite(f), 1,
                              0);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}
