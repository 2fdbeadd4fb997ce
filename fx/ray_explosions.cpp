// Ray explosions: the pieces of a broken wall, glass or prop (kind 1) and the fragments of a shattered meteor
// (kind 2) flying out along 16 rays. A spawn reseeds the kit generator with the spawn point, so where the last
// explosion happened decides every later random choice of the game; a replay relies on that.
#include "fx/fx_local.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

RayExplosion gRayExplosions[kRayExplosionCount];
uint8_t gRayExplosionNext;

namespace {

constexpr double kParkedPiece = -2000.0; // where a meteor fragment that struck the player rests

// The 16 rays of record s from the generator as it stands: one draw of 0..64 per piece, in piece order.
void ThrowPieces(RayExplosion& r, int s, int x, int y)
{
    for (int i = 0; i < 16; ++i) {
        const int draw = KitGetRandom(64);
        const double a = draw * 0.1 + (i + s);
        r.pieceX[i] = x;
        r.pieceY[i] = y;
        r.pieceDirX[i] = std::cos(a);
        r.pieceDirY[i] = std::sin(a);
    }
}

void ClearRayExplosion(RayExplosion& r)
{
    r = RayExplosion{};
}

void StepBurst(RayExplosion& r)
{
    double base = r.timer > 26 ? 8.0 : 2.0;
    for (int i = 0; i < 16; ++i) {
        if (i >= 8) base *= 1.2;
        const double f = (0.8 + 0.025 * i) * base;
        r.pieceX[i] += r.pieceDirX[i] * f;
        r.pieceY[i] += r.pieceDirY[i] * f;
    }
}

void StepMeteor(RayExplosion& r)
{
    double base = (124 - r.timer) * 0.05 + 1.0;
    for (int i = 0; i < 16; ++i) {
        if (i >= 8) base *= 1.2;
        // A fragment that struck the player stays parked for the rest of the record's life.
        if (r.pieceX[i] == kParkedPiece && r.pieceY[i] == kParkedPiece) continue;
        r.pieceDirY[i] -= 0.02;
        const double f = (0.8 + 0.025 * i) * base;
        const double oldX = r.pieceX[i];
        const double oldY = r.pieceY[i];
        r.pieceX[i] += r.pieceDirX[i] * f;
        r.pieceY[i] += r.pieceDirY[i] * f;
        if (i <= 8 && r.timer > 20 && r.timer % 3 == i % 3 &&
            TestRayAgainstPlayer(oldX, oldY, r.pieceX[i], r.pieceY[i])) {
            r.pieceX[i] = kParkedPiece;
            r.pieceY[i] = kParkedPiece;
        }
    }
}

void DrawBurst(const RayExplosion& r, double originX, double originY)
{
    const double fade = r.timer >= 10 ? 1.0 : r.timer * 0.1;
    const double d = r.timer / 3;
    const double zoomScale = 0.01 * gCameraZoom * gModelDrawScale;
    for (int i = 0; i < 16; ++i) {
        const int sx = ZoomScreenX(TruncToInt(r.pieceX[i] - originX));
        const int sy = ZoomScreenY(TruncToInt(r.pieceY[i] - originY));
        const double scale = i < 8 ? fade * zoomScale : fade * 0.7 * zoomScale;
        DrawModelAtScreenPoint(sx, sy, scale, d, d, d, gSingleWallModel);
    }
    const int gx = ZoomScreenX(TruncToInt(r.pieceX[2] - originX));
    const int gy = ZoomScreenY(TruncToInt(r.pieceY[2] - originY));
    KitDrawRotatedImage(gx, gy, gCameraZoom, d, gShardSheetImages[1], 1);
}

void DrawMeteor(const RayExplosion& r, int s, double originX, double originY)
{
    for (int i = 0; i < 16; ++i) {
        KitSetModelOpacity(gMeteorFragmentModel, std::min(1.0, r.timer * 0.05));
        const double rx = (s + r.timer) * 0.05 + i;
        const double ry = (r.timer + i + s) * 0.025;
        DrawModelAtScreenPointOrtho(TruncToInt(r.pieceX[i] - originX), TruncToInt(r.pieceY[i] - originY),
                                    i <= 8 ? 0.35 : 0.175, rx, ry, 0.0, gMeteorFragmentModel);
    }
}

} // namespace

void SpawnRayExplosion(int x, int y)
{
    if (gRayExplosionNext >= kRayExplosionCount) gRayExplosionNext = 0;
    const int s = gRayExplosionNext;
    RayExplosion& r = gRayExplosions[s];
    r.timer = 40;
    r.kind = RayExplosionBurst;
    // The seed is the world x as a 32-bit pattern: a negative x seeds as its two's complement.
    KitSeedRandom(uint32_t(x));
    ThrowPieces(r, s, x, y);
    gRayExplosionNext = s >= kRayExplosionCount - 1 ? 0 : uint8_t(s + 1);
}

void SpawnFallingRayExplosion(int x, int y)
{
    if (gRayExplosionNext >= kRayExplosionCount) gRayExplosionNext = 0;
    const int s = gRayExplosionNext;
    SpawnRayExplosion(x, y);
    KitSeedRandom(uint32_t(y));
    ThrowPieces(gRayExplosions[s], s, x, y);
}

void UpdateRayExplosions()
{
    for (RayExplosion& r : gRayExplosions) {
        if (r.kind == RayExplosionBurst) StepBurst(r);
        else if (r.kind == RayExplosionMeteor) StepMeteor(r);
        else continue;
        // A live record whose timer was left at 0 ends here rather than wrapping to 255 frames.
        if (r.timer <= 1) ClearRayExplosion(r);
        else --r.timer;
    }
}

void DrawRayExplosions(double originX, double originY)
{
    for (int s = 0; s < kRayExplosionCount; ++s) {
        const RayExplosion& r = gRayExplosions[s];
        if (r.kind == RayExplosionBurst) DrawBurst(r, originX, originY);
        else if (r.kind == RayExplosionMeteor) DrawMeteor(r, s, originX, originY);
    }
}

void ResetRayExplosions()
{
    gRayExplosionNext = 0;
    for (RayExplosion& r : gRayExplosions) ClearRayExplosion(r);
}
