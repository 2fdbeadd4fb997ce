// Smoke trails of missiles: 256 trails of 15 puff slots, the column being the puff's age stage. A puff
// enters column 14 and moves one column down every fourth tick of its life; newer columns draw brighter.
#include "fx/fx_local.h"
#include "services/services.h"

#include <algorithm>

SmokePuff gSmokeTrails[kSmokeTrailCount][kSmokeTrailColumns];
int32_t gSmokeNext;

namespace {

void FreePuff(SmokePuff& p)
{
    p = SmokePuff{};
    p.row = -1;
}

} // namespace

namespace {

// A puff enters column 14 of the next trail, whatever that slot held.
void WriteSmokePuff(double x, double y, int8_t row)
{
    if (gSmokeNext < 0 || gSmokeNext >= kSmokeTrailCount) gSmokeNext = 0;
    SmokePuff& p = gSmokeTrails[gSmokeNext][kSmokeTrailColumns - 1];
    gSmokeNext = gSmokeNext >= kSmokeTrailCount - 1 ? 0 : gSmokeNext + 1;
    p.worldX = x;
    p.worldY = y;
    p.row = row;
    p.life = 60;
    p.frame = 0;
    p.alphaLevel = 0;
    p.size = 0;
    p.growth = 0;
}

} // namespace

void SpawnSmokePuff(double x, double y) { WriteSmokePuff(x, y, 1); }

// The enemy missiles' puff: the same values on the first image row.
void SpawnMissileSmokePuff(double x, double y) { WriteSmokePuff(x, y, 0); }

void UpdateSmokeTrails()
{
    UpdateParticles();
    // Columns walk downward, so a puff that just moved is counted down once more in the same update.
    for (int c = kSmokeTrailColumns - 1; c >= 0; --c) {
        for (int t = 0; t < kSmokeTrailCount; ++t) {
            SmokePuff& p = gSmokeTrails[t][c];
            if (p.row < 0) continue;
            p.life = uint8_t(p.life - 1);
            if (p.life % 4 != 0) continue;
            if (p.frame < 4) ++p.frame;
            if (c > 0) {
                SmokePuff& next = gSmokeTrails[t][c - 1];
                next.worldX = p.worldX;
                next.worldY = p.worldY;
                next.row = p.row;
                next.life = p.life;
                next.frame = p.frame;
            }
            FreePuff(p);
        }
    }
}

void DrawSmokeTrails(double originX, double originY)
{
    for (int c = 0; c < kSmokeTrailColumns; ++c) {
        KitSetDrawBlendMode(BlendModeAdd, 15 * (c + 1));
        for (int t = 0; t < kSmokeTrailCount; ++t) {
            SmokePuff& p = gSmokeTrails[t][c];
            if (p.row < 0) continue;
            p.screenX = ScreenPoint16(p.worldX - originX);
            p.screenY = ScreenPoint16(p.worldY - originY);
            const int cell = 5 * p.row + p.frame;
            const ImageHandle image = cell >= 0 && cell < 20 ? gParticleImages[cell] : -1;
            KitDrawRotatedImageAt(ZoomScreenX(p.screenX), ZoomScreenY(p.screenY), 16, 16, gCameraZoom * 1.1,
                                  double(t), image, 1, 0);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
    DrawParticles(originX, originY);
}

void ResetSmokeTrails(int load)
{
    ResetParticles();
    if (load) LoadParticleImages();
    gSmokeNext = 0;
    for (auto& trail : gSmokeTrails)
        for (SmokePuff& p : trail) FreePuff(p);
}
