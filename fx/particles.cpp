// Ring explosions (a bright cone whose tip shoots forward while its base closes in) and the particle pool
// of soft puffs cut from the smoke sheet. Both are stepped and drawn through the effect drivers; the
// particles from inside the smoke-trail passes.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Pool of ring explosions; spawns reuse slots in turn through gRingExplosionNext, overwriting the
// oldest when all are active.
RingExplosion gRingExplosions[kRingExplosionCount];
int32_t gRingExplosionNext;
Particle gParticles[kParticleCount];
int32_t gParticleNext;
// Starts at -1 in every cell so ParticleCell returns no image until LoadParticleImages fills the
// 20 cells, 4 rows of 5 frames each.
ImageHandle gParticleImages[20] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

int16_t ScreenPoint16(double value)
{
    // Truncates, then clamps to the int16_t range, so 40000.7 becomes 32767 and -40000 becomes
    // -32768 instead of wrapping.
    return int16_t(std::clamp(TruncToInt(value), int(std::numeric_limits<int16_t>::min()),
                              int(std::numeric_limits<int16_t>::max())));
}

namespace {

constexpr double kQuarterTurn = 1.5707963;

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

ImageHandle ForceImage(int cell)
{
    // Ring explosions pick their image from the 8 slash images; any other cell gives -1.
    return cell >= 0 && cell < 8 ? gSlashImages[cell] : -1;
}

void FreeParticle(Particle& p)
{
    // Clearing to a default record and setting row to -1 marks the slot free; the update and draw
    // loops skip free slots by testing row < 0.
    p = Particle{};
    p.row = -1;
}

// The next record of the ring, whatever it holds: fields a spawner does not write keep their values.
Particle& NextParticle(double x, double y)
{
    // Puts an out-of-range cursor back to 0 before indexing, so the ring cannot be read out of
    // bounds.
    if (gParticleNext < 0 || gParticleNext >= kParticleCount) gParticleNext = 0;
    Particle& p = gParticles[gParticleNext];
    gParticleNext = gParticleNext >= kParticleCount - 1 ? 0 : gParticleNext + 1;
    p.worldX = x;
    p.worldY = y;
    return p;
}

void SetParticle(Particle& p, int row, int life, int alpha, int size)
{
    p.row = int8_t(row);
    p.life = uint8_t(life);
    p.alphaLevel = uint8_t(alpha);
    p.size = uint8_t(size);
}

// A fade step never takes the level below 0: a first record of a pair that lands on a live flashing record
// keeps its class and would otherwise wrap to full brightness on its last frame.
void LowerAlpha(Particle& p, int amount)
{
    p.alphaLevel = uint8_t(std::max(0, p.alphaLevel - amount));
}

// The flash of classes 2 and up: dark until life 16, bright at 12, then fading; freed at life 0.
void StepParticleFlash(Particle& p)
{
    const int life = p.life;
    if (life == 12) p.alphaLevel = 15;
    if (life == 16) p.alphaLevel = 6;
    if (life < 10) LowerAlpha(p, 4);
    if (life == 0) FreeParticle(p);
}

ImageHandle ParticleCell(const Particle& p)
{
    // Each row holds 5 frames, so row 3, frame 4 gives cell 19; rows 0 to 3 with frames 0 to 4
    // cover the 20 images.
    const int cell = 5 * p.row + p.frame;
    return cell >= 0 && cell < 20 ? gParticleImages[cell] : -1;
}

bool IsShaded(const Particle& p)
{
    // Classes 1 and 3 are drawn in a first pass with alpha multiply; every other class is drawn
    // afterwards with additive blending.
    return p.blendClass == 1 || p.blendClass == 3;
}

void DrawShadedParticles(double originX, double originY)
{
    for (int i = 0; i < kParticleCount; ++i) {
        Particle& p = gParticles[i];
        if (p.row < 0 || !IsShaded(p)) continue;
        p.screenX = ScreenPoint16(p.worldX - originX);
        p.screenY = ScreenPoint16(p.worldY - originY);
        // With alphaLevel at most 15, the blend strength runs from 0 up to 225.
        KitSetDrawBlendMode(BlendModeAlphaMultiply, 15 * p.alphaLevel);
        KitDrawRotatedImageAt(ZoomScreenX(p.screenX), ZoomScreenY(p.screenY), 10, 10,
                              gCameraZoom * p.size * 0.022, double(i), ParticleCell(p), 1, 0);
    }
    SetBlendOff();
}

} // namespace

// ---- ring explosions --------------------------------------------------------------------------------------

void SpawnRingExplosion(int k, double x, double y, double angle)
{
    if (gRingExplosionNext < 0 || gRingExplosionNext >= kRingExplosionCount) gRingExplosionNext = 0;
    RingExplosion& r = gRingExplosions[gRingExplosionNext];
    gRingExplosionNext = gRingExplosionNext >= kRingExplosionCount - 1 ? 0 : gRingExplosionNext + 1;
    r.active = 1;
    r.timer = 14;
    r.imageCell = 3;
    r.worldX = x;
    r.worldY = y;
    r.angle = angle;
    // dirX and dirY point along angle, and sideX and sideY a quarter turn from it, both scaled by
    // k.
    r.dirX = k * std::cos(angle);
    r.dirY = k * std::sin(angle);
    r.sideX = k * std::cos(angle + kQuarterTurn);
    r.sideY = k * std::sin(angle + kQuarterTurn);
    // The base corners start 150 behind the centre and 40 to either side; the tip starts 50 ahead.
    r.cornerAX = x + 40 * r.sideX - 150 * r.dirX;
    r.cornerAY = y + 40 * r.sideY - 150 * r.dirY;
    r.cornerBX = x - 40 * r.sideX - 150 * r.dirX;
    r.cornerBY = y - 40 * r.sideY - 150 * r.dirY;
    r.tipX = x + 50 * r.dirX;
    r.tipY = y + 50 * r.dirY;
}

void SpawnRingExplosionWithCell(int k, double x, double y, double angle, int cell)
{
    if (gRingExplosionNext < 0 || gRingExplosionNext >= kRingExplosionCount) gRingExplosionNext = 0;
    RingExplosion& r = gRingExplosions[gRingExplosionNext];
    // r was taken before SpawnRingExplosion advanced the cursor, so it is the record just spawned,
    // and only its cell is changed.
    SpawnRingExplosion(k, x, y, angle);
    r.imageCell = int8_t(cell);
}

void UpdateRingExplosions()
{
    for (RingExplosion& r : gRingExplosions) {
        if (!r.active) continue;
        r.timer = uint8_t(r.timer - 1);
        // A spawn sets timer 14, so the ring moves on 13 updates and is cleared on the 14th.
        if (r.timer == 0) {
            r = RingExplosion{};
            continue;
        }
        // Each update closes the base by 3 on each side and moves the tip 27 forward; after 13
        // moves the corners sit 1 from the centre line and the tip sits 401 ahead, all times k.
        r.cornerAX -= 3 * r.sideX;
        r.cornerAY -= 3 * r.sideY;
        r.cornerBX += 3 * r.sideX;
        r.cornerBY += 3 * r.sideY;
        r.tipX += 27 * r.dirX;
        r.tipY += 27 * r.dirY;
        // Sparks come only while timer is 13 to 9, two per update, with strength 6 * (timer - 8):
        // 30 falling to 6.
        if (r.timer > 8) {
            for (int n = 0; n < 2; ++n) {
                SpawnSpark(6 * (r.timer - 8), r.tipX, r.tipY);
                // Writes the slash image into the spark record one behind gSparkNext, wrapping, so
                // for gSparkNext 0 it writes record kSparkCount - 1.
                gSparks[(gSparkNext + kSparkCount - 1) % kSparkCount].image = ForceImage(r.imageCell);
            }
        }
    }
}

void DrawRingExplosions(double originX, double originY)
{
    KitSetDrawBlendMode(BlendModeAdd, 200);
    for (const RingExplosion& r : gRingExplosions) {
        if (r.active == 0) continue;
        const int tipX = TruncToInt(r.tipX - originX);
        const int tipY = TruncToInt(r.tipY - originY);
        // Repeating the tip as the last two corners draws the quad as a triangle.
        DrawZoomedQuad(TruncToInt(r.cornerAX - originX), TruncToInt(r.cornerAY - originY),
                       TruncToInt(r.cornerBX - originX), TruncToInt(r.cornerBY - originY), tipX, tipY, tipX, tipY,
                       ForceImage(r.imageCell));
    }
    SetBlendOff();
}

void ResetRingExplosions()
{
    gRingExplosionNext = 0;
    for (RingExplosion& r : gRingExplosions) r = RingExplosion{};
}

// ---- particles ----------------------------------------------------------------------------------------------

void SpawnParticleKind0(double x, double y)
{
    Particle& p = NextParticle(x, y);
    SetParticle(p, 0, 60, 15, 50);
    p.blendClass = 1;
    p.growth = 1;
}

void SpawnParticleKind0Flag2(double x, double y)
{
    Particle& p = NextParticle(x, y);
    SetParticle(p, 0, 60, 15, 50);
    p.blendClass = 2;
    p.growth = 2;
}

void SpawnParticlePairKind2(double x, double y)
{
    // The bright first record fades within 9 frames; the dark second record starts at alpha 0 and
    // lives on through its flash.
    SetParticle(NextParticle(x, y), 2, 9, 15, 50);
    Particle& second = NextParticle(x, y);
    SetParticle(second, 0, 19, 0, 50);
    second.blendClass = 2;
}

void SpawnFlameDebrisParticles(double x, double y, int size)
{
    SetParticle(NextParticle(x, y), 2, 9, 15, size);
    Particle& smoke = NextParticle(x, y);
    SetParticle(smoke, 0, 19, 0, size);
    smoke.blendClass = 3;
}

void SpawnParticlePairKind1Long(double x, double y)
{
    SetParticle(NextParticle(x, y), 1, 9, 15, 30);
    Particle& second = NextParticle(x, y);
    SetParticle(second, 0, 19, 0, 30);
    second.blendClass = 3;
}

void SpawnParticlePairKind1(double x, double y)
{
    SetParticle(NextParticle(x, y), 1, 9, 15, 30);
    Particle& second = NextParticle(x, y);
    SetParticle(second, 0, 17, 0, 30);
    second.blendClass = 2;
    second.growth = 1;
}

void SpawnParticlePairKind3(double x, double y)
{
    Particle& first = NextParticle(x, y);
    SetParticle(first, 3, 9, 15, 30);
    first.growth = 1;
    Particle& second = NextParticle(x, y);
    SetParticle(second, 0, 17, 0, 30);
    second.blendClass = 2;
    second.growth = 1;
}

void SpawnParticleAtPlayer()
{
    // Spawns at the player's world position.
    SpawnParticleKind0(gPlayer.worldX, gPlayer.worldY);
}

void UpdateParticles()
{
    for (Particle& p : gParticles) {
        if (p.row < 0) continue;
        // A record is freed on the update after its life reaches 0, so a particle with life 60
        // draws for 61 frames.
        if (p.life == 0) {
            FreeParticle(p);
            continue;
        }
        p.life = uint8_t(p.life - 1);
        // Size grows by growth + 1 every frame, so a growth of 1 adds 2 a frame.
        p.size = uint8_t(p.size + p.growth + 1);
        // Frames, fades and flashes step only when the new life is a multiple of 4; this is why
        // StepParticleFlash can test exactly 16 and 12.
        if (p.life % 4 != 0) continue;
        if (p.frame < 4) ++p.frame;
        if (p.blendClass >= 2) {
            // Trace for life 19: at 16 the level becomes 6, then 5 after the fade below; at 12 it
            // becomes 15, then 14; at 8 it drops to 9; at 4 it drops to 4; at 0 the record is
            // freed.
            StepParticleFlash(p);
            if (p.row < 0) continue; // freed by its flash: a free record stays all zero
        }
        LowerAlpha(p, 1);
        // Rows 2 and up fade by 5 per step in all, so alpha 15 reaches 0 after three steps.
        if (p.row >= 2) LowerAlpha(p, 4);
    }
}

void DrawParticles(double originX, double originY)
{
    // Shaded puffs are drawn first, so the additive ones land on top of them.
    DrawShadedParticles(originX, originY);
    for (int i = 0; i < kParticleCount; ++i) {
        Particle& p = gParticles[i];
        if (p.row < 0 || IsShaded(p)) continue;
        p.screenX = ScreenPoint16(p.worldX - originX);
        p.screenY = ScreenPoint16(p.worldY - originY);
        KitSetDrawBlendMode(BlendModeAdd, 15 * p.alphaLevel);
        DrawZoomedRotatedImagePivot(p.screenX, p.screenY, 10, 10, p.size * 0.022, double(i), ParticleCell(p), 1, 0);
    }
    SetBlendOff();
}

void ResetParticles()
{
    gParticleNext = 0;
    // Frees every record and restarts the cursor, so new spawns fill the pool from slot 0.
    for (Particle& p : gParticles) FreeParticle(p);
}

void LoadParticleImages()
{
    // Asks ReplaceStrip for 20 cells from the smoke sheet into gParticleImages, the count
    // ParticleCell indexes.
    ReplaceStrip(gParticleImages, 20, "RES\\sys\\SMOKE.png");
}
