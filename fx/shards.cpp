// Shards and debris: bright streaks that remember their last eight points and draw as a tapering ribbon of
// seven quads. Splinters slow down and fall; debris is pushed along a fixed wind. The order of the rand draws
// in every spawner is part of the look (and the one kit draw of SpawnDebris4Random part of the replay).
#include "fx/fx_local.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

// A record with a negative kind is free: UpdateShards skips it, and DrawShard draws no kind
// outside 0 to 2.
Shard gShards[kShardCount];
uint8_t gShardNext;
ImageHandle gShardTrailImages[3][4];

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// Up and to the left: the wind of the small debris puffs.
constexpr double kDebrisWind = 4.141592653589793;

// Cell of the kind's trail strip for each of the eight trail points: the head brightest.
constexpr int kTrailCells[8] = {0, 0, 1, 1, 2, 2, 3, 3};

// Each call takes one KitCRand draw, so each spawner's call order fixes which draw feeds which
// angle or speed.
int CRandMod(int m)
{
    return KitCRand() % m;
}

// Wraps to 0 after kShardCount - 1 and hands out the record whether or not it is still live, so a
// full ring overwrites its oldest shard.
Shard& TakeShard()
{
    Shard& s = gShards[gShardNext];
    gShardNext = gShardNext >= kShardCount - 1 ? 0 : uint8_t(gShardNext + 1);
    return s;
}

// The record as SpawnShard fills it; drift 99.0 means none.
void FillShard(Shard& s, int alpha, int life, int kind, double x, double y, double speed, double angle,
               double driftAngle)
{
    s.speed = speed;
    s.velocityX = std::cos(angle) * speed;
    s.velocityY = std::sin(angle) * speed;
    s.drift = 0.0;
    s.driftAngle = driftAngle;
    s.halfWidth = 1.0;
    // All eight points start one step ahead of the spawn point, so the ribbon has no length yet:
    // speed 10 at angle 0 from x = 100 puts every point at x = 110.
    for (int k = 0; k < 8; ++k) {
        s.trailX[k] = x + s.velocityX;
        s.trailY[k] = y + s.velocityY;
        s.trailAngle[k] = angle;
    }
    s.alpha = uint8_t(alpha);
    s.kind = int8_t(kind);
    s.life = int8_t(life);
}

// Debris that leaves along `angle`: the speed falls to nothing for pieces thrown straight along the wind.
double AlongWindFactor(double a, double angle)
{
    // This is 0 along the wind, 1 across it and 2 against it: a piece 0.4 rad off the wind gets 1
    // - cos 0.4, about 0.08.
    return 1.0 - std::cos(a - angle);
}

// With randomPlace, the KitGetRandom draw falls between each piece's angle draw and speed draw,
// and the piece starts 220 to the right.
void SpawnDebris4At(double x, double y, int evenLife, int oddLife, bool randomPlace)
{
    for (int i = 0; i < 4; ++i) {
        const double a = kDebrisWind + (CRandMod(16) - 8) * 0.2;
        double px = x;
        double py = y;
        if (randomPlace) {
            px = x + 220.0;
            py = y + KitGetRandom(240) - 200.0;
        }
        // Along the wind the speed stays 16; at the widest angle, 1.6 rad off, the factor is about
        // 1.03, so draws 0 to 7 give about 11.9 to 19.1.
        const double speed = (CRandMod(8) - 4) * AlongWindFactor(a, kDebrisWind) + 16.0;
        FillShard(TakeShard(), 30, i % 2 == 0 ? evenLife : oddLife, 1, px, py, speed, a, kDebrisWind);
    }
}

void DrawShard(const Shard& s, double originX, double originY)
{
    if (s.kind < 0 || s.kind > 2) return;
    int c0 = 0;
    if (s.alpha < 100) KitSetDrawBlendMode(BlendModeAlpha, int(s.alpha * 0.01 * 255));
    // In its last 12 updates this fade replaces the blend above, and c0 shifts the cells dimmer:
    // at life 6 and alpha 100 the blend is 120 and c0 is 3, so quads 1 to 3 all use cell 1.
    if (s.life < 12) {
        KitSetDrawBlendMode(BlendModeAlpha, int(s.alpha * 0.01 * 20 * s.life));
        c0 = int((12 - s.life) * 0.5);
    }
    int plusX[8], plusY[8], minusX[8], minusY[8];
    // Each trail point gives two edge points, half the width either side of its stored heading.
    for (int k = 0; k < 8; ++k) {
        const double side = s.trailAngle[k] + kHalfPi;
        const double ex = std::cos(side) * s.halfWidth;
        const double ey = std::sin(side) * s.halfWidth;
        plusX[k] = TruncToInt(s.trailX[k] + ex - originX);
        plusY[k] = TruncToInt(s.trailY[k] + ey - originY);
        minusX[k] = TruncToInt(s.trailX[k] - ex - originX);
        minusY[k] = TruncToInt(s.trailY[k] - ey - originY);
    }
    // Quad k joins trail points k - 1 and k, giving seven quads whose corners run plus, plus,
    // minus, minus.
    for (int k = 1; k < 8; ++k) {
        const ImageHandle image = gShardTrailImages[s.kind][kTrailCells[std::max(k, c0)]];
        DrawZoomedQuad(plusX[k - 1], plusY[k - 1], plusX[k], plusY[k], minusX[k], minusY[k], minusX[k - 1],
                       minusY[k - 1], image);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

} // namespace

void SpawnShard(int alpha, int life, int kind, double x, double y, double speed, double angle)
{
    FillShard(TakeShard(), alpha, life, kind, x, y, speed, angle, kShardNoDrift);
}

void SpawnShardWithDrift(int alpha, int life, int kind, double x, double y, double speed, double angle,
                         double driftAngle)
{
    FillShard(TakeShard(), alpha, life, kind, x, y, speed, angle, driftAngle);
}

// Three rings of 16, 8 and 4 kind-0 shards, each evenly spaced with up to 0.8 rad of jitter; for
// draws from 0 their speeds are 2 to 9, 12 to 19 and 24 to 27.
void SpawnShardBurst(double x, double y)
{
    for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8 + (CRandMod(16) - 8) * 0.1;
        const double speed = CRandMod(8) + 2;
        SpawnShard(100, i % 2 == 0 ? 24 : 32, 0, x, y, speed, a);
    }
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4 + (CRandMod(16) - 8) * 0.1;
        const double speed = CRandMod(8) + 12;
        SpawnShard(100, i % 2 == 0 ? 24 : 32, 0, x, y, speed, a);
    }
    for (int i = 0; i < 4; ++i) {
        const double a = i * kPi / 2 + (CRandMod(16) - 8) * 0.1;
        const double speed = CRandMod(4) + 24;
        SpawnShard(100, 24, 0, x, y, speed, a);
    }
}

// The second shard is jittered twice as far and thrown faster.
void SpawnShardPair(int kind, double x, double y, double angle)
{
    double a = angle + (CRandMod(8) - 3) * 0.05;
    double speed = CRandMod(8) + 12;
    SpawnShard(50, 24, kind, x, y, speed, a);
    a = angle + (CRandMod(8) - 3) * 0.1;
    speed = CRandMod(4) + 24;
    SpawnShard(50, 24, kind, x, y, speed, a);
}

void SpawnShardPairKind2(double x, double y, double angle)
{
    double a = angle + (CRandMod(8) - 3) * 0.05;
    double speed = CRandMod(8) + 12;
    SpawnShard(50, 24, 2, x, y, speed, a);
    a = angle + (CRandMod(8) - 3) * 0.1;
    speed = CRandMod(4) + 8;
    SpawnShard(50, 36, 2, x, y, speed, a);
}

void SpawnShardFan(double x, double y, double angle)
{
    // Five directions half a radian apart, from angle - 1 to angle + 1, with two wide shards each;
    // life 12 makes them fade from their first update.
    for (int j = -2; j <= 2; ++j) {
        // Here the speed is drawn before the angle.
        double speed = CRandMod(8) + 12;
        double a = angle + j * 0.5 + (CRandMod(8) - 3) * 0.05;
        Shard& first = TakeShard();
        FillShard(first, 50, 12, 2, x, y, speed, a, kShardNoDrift);
        // This must come after FillShard, which sets the half width to 1.
        first.halfWidth = 8.0;
        speed = CRandMod(4) + 24;
        a = angle + j * 0.5 + (CRandMod(8) - 3) * 0.1;
        Shard& second = TakeShard();
        FillShard(second, 50, 12, 2, x, y, speed, a, kShardNoDrift);
        second.halfWidth = 8.0;
    }
}

// Sixteen slow and 8 fast kind-1 pieces are blown along angle, then two kind-0 shards go out at
// right angles; those last two draw only a speed.
void SpawnDebrisBurst(double x, double y, double angle)
{
    for (int i = 0; i < 16; ++i) {
        const double a = angle + (CRandMod(16) - 8) * 0.2;
        // A slow piece thrown straight along the wind gets speed 0 and moves by drift alone.
        const double speed = (CRandMod(8) + 2) * AlongWindFactor(a, angle);
        SpawnShardWithDrift(60, i % 2 == 0 ? 24 : 32, 1, x, y, speed, a, angle);
    }
    for (int i = 0; i < 8; ++i) {
        const double a = angle + (CRandMod(16) - 8) * 0.2;
        const double speed = (CRandMod(8) - 4) * AlongWindFactor(a, angle) + 16;
        SpawnShardWithDrift(60, i % 2 == 0 ? 24 : 32, 1, x, y, speed, a, angle);
    }
    SpawnShardWithDrift(60, 24, 0, x, y, CRandMod(4) + 24, angle - kHalfPi, angle);
    SpawnShardWithDrift(60, 24, 0, x, y, CRandMod(4) + 24, angle + kHalfPi, angle);
}

void SpawnDebris4(double x, double y)
{
    SpawnDebris4At(x, y, 16, 24, false);
}

void SpawnDebris4Random(double x, double y)
{
    SpawnDebris4At(x, y, 24, 32, true);
}

void UpdateShards()
{
    // Each update shifts the trail back one point, moves the head, cuts velocity by 10% and counts
    // life down; a shard spawned with life 24 is freed on its 25th update.
    for (Shard& s : gShards) {
        if (s.kind < 0) continue;
        for (int k = 7; k >= 1; --k) {
            s.trailX[k] = s.trailX[k - 1];
            s.trailY[k] = s.trailY[k - 1];
            s.trailAngle[k] = s.trailAngle[k - 1];
        }
        double headingX, headingY;
        if (s.driftAngle == kShardNoDrift) {
            // Without a drift angle the drift falls along y only, adding 0, then 0.15, then 0.30
            // on the first three updates.
            s.trailX[0] += s.velocityX;
            s.trailY[0] += s.velocityY + s.drift;
            headingX = s.velocityX;
            headingY = s.velocityY + s.drift;
        } else {
            const double g = s.driftAngle;
            s.trailX[0] += std::cos(g) * s.drift + s.velocityX;
            s.trailY[0] += std::sin(g) * s.drift + s.velocityY;
            headingX = std::cos(g) * s.velocityX;
            headingY = std::sin(g) * s.velocityY;
        }
        const double target = headingX == 0.0 && headingY == 0.0 ? 0.0 : WrapAngle(std::atan2(headingY, headingX));
        const double old = WrapAngle(s.trailAngle[0]);
        s.trailAngle[0] = old + (target - old);
        // Together with the step below, this makes drift grow 0.30 per update when it pushes along
        // a drift angle.
        if (s.driftAngle != kShardNoDrift) s.drift += 0.15;

        s.life = int8_t(s.life - 1);
        s.velocityX *= 0.9;
        s.velocityY *= 0.9;
        s.drift += 0.15;
        if (s.life < 0) s.kind = -1;
    }
}

void DrawShards(double originX, double originY)
{
    for (const Shard& s : gShards) DrawShard(s, originX, originY);
}

void LoadShardImages()
{
    ReplaceStrip(gShardTrailImages[0], 4, "RES\\sys\\SprkTrail01.png");
    ReplaceStrip(gShardTrailImages[1], 4, "RES\\sys\\SprkTrail02.png");
    ReplaceStrip(gShardTrailImages[2], 4, "RES\\sys\\SprkTrail03.png");
}

void ClearShards()
{
    // Each record becomes free, with the no-drift sentinel and half width 1, and spawning restarts
    // at slot 0.
    gShardNext = 0;
    for (Shard& s : gShards) {
        s = Shard{};
        s.driftAngle = kShardNoDrift;
        s.halfWidth = 1.0;
        s.kind = -1;
    }
}
