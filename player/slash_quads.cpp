// Slash quads: the visible cut of the shield, the melee blades, sword units and rival attacks. Each quad
// streaks out of a point along an angle, its front running ahead of its back so that it stretches, slows and
// narrows, and it is gone within 20 frames. One ring of 40 serves every caller; the newest spawn overwrites
// the oldest. The rival units' blade quads share the textures and draw the same tapering shape.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>
#include <cstdlib>

SlashQuad gSlashQuads[kSlashQuadCount];
uint8_t gSlashQuadNext;
ImageHandle gSlashImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// Approximately pi / 2, the turn from a quad's direction to its normal.
constexpr double kQuarterTurn = 1.5707963;
// The spread between the three quads of one burst group (pi / 32).
constexpr double kBurstSpread = 0.09817476875;

ImageHandle SlashImage(int kind)
{
    // Unknown kinds draw with handle -1.
    return kind >= 0 && kind < 8 ? gSlashImages[kind] : -1;
}

// The jitter of the sprays and bursts: -3..4, from the C generator.
int Jitter()
{
    return KitCRand() % 8 - 3;
}

void PlayJet()
{
    KitPlaySound(gSeJet, SoundPlayTypeBackground, 1);
}

void Move(double* corner, double amount, double x, double y)
{
    corner[0] += amount * x;
    corner[1] += amount * y;
}

// The slash ring flash left behind a hit, facing back along the cut.
void SpawnSlashRingEffect(double x, double y, double angle)
{
    const int index = NextEffectRingSlot();
    ClearEffectSlot(index);
    EffectSlot& e = gEffectSlots[index];
    e.effectType = EffectTypeSlashRing;
    e.timer = 30;
    // The flash is turned half a circle, to face back along the cut.
    e.angle = angle + 3.1415926;
    e.scale = 1.0;
    e.worldX = x;
    e.worldY = y;
    // The ring cursor moves on only after the slot has been filled.
    AdvanceEffectSlotRing();
}

void SpawnSlashPair(double x, double y, double angle)
{
    SpawnSlashQuad(angle, 0.08, 0, 0, x, y);
    // The second quad is one frame shorter-lived than the first.
    SpawnSlashQuad(angle, 0.08, 0, 1, x, y);
}

} // namespace

void SpawnSlashQuad(double angle, double spreadRate, int kind, int lifeOffset, double x, double y)
{
    // A cursor left out of range is pulled back to 0 before use.
    if (gSlashQuadNext >= kSlashQuadCount) gSlashQuadNext = 0;
    SlashQuad& q = gSlashQuads[gSlashQuadNext];
    // lifeOffset shortens the quad's life from 20 frames.
    q.life = uint8_t(20 - lifeOffset);
    q.active = 1;
    q.quadKind = uint8_t(kind);
    q.originX = x;
    q.originY = y;
    q.spreadRate = spreadRate;
    q.dirCos = std::cos(angle);
    q.dirSin = std::sin(angle);
    q.normalCos = std::cos(angle + kQuarterTurn);
    q.normalSin = std::sin(angle + kQuarterTurn);
    const double nx = q.normalCos, ny = q.normalSin, dx = q.dirCos, dy = q.dirSin;
    // The back edge is 40 wide across the origin. The front edge is 20 wide and 40 units ahead, so
    // a fresh quad already tapers toward its tip.
    q.corners[0][0] = x + 20.0 * nx;
    q.corners[0][1] = y + 20.0 * ny;
    q.corners[1][0] = x - 20.0 * nx;
    q.corners[1][1] = y - 20.0 * ny;
    q.corners[2][0] = x - 10.0 * nx + 40.0 * dx;
    q.corners[2][1] = y - 10.0 * ny + 40.0 * dy;
    q.corners[3][0] = x + 10.0 * nx + 40.0 * dx;
    q.corners[3][1] = y + 10.0 * ny + 40.0 * dy;
    gSlashQuadNext = uint8_t(gSlashQuadNext + 1 >= kSlashQuadCount ? 0 : gSlashQuadNext + 1);
}

void UpdateSlashQuads()
{
    for (SlashQuad& q : gSlashQuads) {
        if (q.active == 0) continue;
        // life is decremented before anything moves, so a quad spawned at 20 is updated 19 times
        // and cleared on the step that reaches 0.
        if (--q.life == 0) {
            q = SlashQuad{};
            continue;
        }
        const double l = q.life;
        const double r = q.spreadRate;
        // The front runs ahead of the back, so the quad stretches as it slows.
        const double back = 0.8 * r * l * l;
        // Both edges move by the rate times life squared, with the back at 80% of the front. At
        // rate 0.08 and life 19, the front moves 28.88 and the back 23.1; as life drops, both slow
        // and the gap between them grows.
        const double front = r * l * l;
        Move(q.corners[0], back, q.dirCos, q.dirSin);
        Move(q.corners[1], back, q.dirCos, q.dirSin);
        Move(q.corners[2], front, q.dirCos, q.dirSin);
        Move(q.corners[3], front, q.dirCos, q.dirSin);
        double p = 1.0;
        // Back corners pinch 1 unit inward each frame. Quads with a rate under 0.02 pinch 2 units
        // while life is 11 or more, and then stop.
        if (r < 0.02) p = q.life >= 11 ? 2.0 : 0.0;
        Move(q.corners[0], -p, q.normalCos, q.normalSin);
        Move(q.corners[1], p, q.normalCos, q.normalSin);
        // Front corners pinch 1 unit inward each while life is 10 or more, then hold.
        const double n = q.life >= 10 ? 1.0 : 0.0;
        Move(q.corners[2], n, q.normalCos, q.normalSin);
        Move(q.corners[3], -n, q.normalCos, q.normalSin);
    }
}

void DrawSlashQuads(double camX, double camY)
{
    KitSetDrawBlendMode(BlendModeAdd, 100);
    for (const SlashQuad& q : gSlashQuads) {
        if (q.active == 0) continue;
        auto x = [&](int c) { return TruncToInt(q.corners[c][0] - camX); };
        auto y = [&](int c) { return TruncToInt(q.corners[c][1] - camY); };
        // Corners are passed in the order 1, 2, 3, 0, so the quad is drawn as one loop around its
        // edges.
        DrawZoomedQuad(x(1), y(1), x(2), y(2), x(3), y(3), x(0), y(0), SlashImage(q.quadKind));
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void ResetSlashQuads()
{
    for (SlashQuad& q : gSlashQuads) q = SlashQuad{};
    gSlashQuadNext = 0;
}

void SpawnSlashFan(double x, double y, double angle)
{
    SpawnSlashPair(x, y, angle);
    for (int i = -6; i <= 6; ++i) {
        const double a = angle + 0.2 * i;
        // The rate grows with i squared, so the outer blades fly further: 0.02 at the centre and
        // 0.0452 at i = ±6. The quads are spaced 0.2 radians apart.
        const double rate = 0.02 + 0.0007 * i * i;
        SpawnSlashQuad(a, rate, 0, 0, x, y);
        // Blades with |i| above 2 get a second quad 0.1 further round. Together with the pair and
        // the extra quads at the ends, one fan spawns 26 quads, filling 26 of the ring's 40 slots.
        if (std::abs(i) > 2) SpawnSlashQuad(a + 0.1, rate * 0.9, 0, 0, x, y);
        if (i == -6) {
            SpawnSlashQuad(angle - 1.2 - 0.1, rate * 0.9, 0, 0, x, y);
            SpawnSlashQuad(angle - 1.2 - 0.22, rate * 0.8, 0, 0, x, y);
        }
        if (i == 6) SpawnSlashQuad(angle + 1.2 + 0.22, rate * 0.8, 0, 0, x, y);
    }
    PlayJet();
}

void SpawnSlashHit(double x, double y, double angle)
{
    SpawnSlashHitSilent(x, y, angle);
    PlayJet();
}

void SpawnSlashHitSilent(double x, double y, double angle)
{
    SpawnSlashPair(x, y, angle);
    SpawnSlashRingEffect(x, y, angle);
}

int SpawnSlashSpray(double x, double y, double a, double b)
{
    // s is the side that b lies on from a, and it is returned to the caller. The four quads fan 1,
    // 1.4 and 2.4 radians to that side.
    const int s = AngleDifference(a, b) < 0.0 ? -1 : 1;
    SpawnSlashQuad(a + s + 0.05 * Jitter(), 0.04, 0, 0, x, y);
    SpawnSlashQuad(a + s + 0.1 * Jitter(), 0.015, 0, 0, x, y);
    SpawnSlashQuad(a + 1.4 * s + 0.05 * Jitter(), 0.06, 0, 0, x, y);
    SpawnSlashQuad(a + 2.4 * s + 0.05 * Jitter(), 0.02, 0, 0, x, y);
    return s;
}

void SpawnSlashBurst(int kind, double x, double y, double angle)
{
    for (int i = 0; i <= 12; i += 2) {
        // Seven groups, 2pi/7 apart, go round the full circle starting opposite the angle, each
        // group jittered. Each group is a fast centre quad with two slower quads pi/32 to either
        // side, for 21 quads in all.
        const double g = angle - 3.1415926 + i * 3.1415926 / 7.0 + 0.08 * Jitter();
        SpawnSlashQuad(g, 0.04, kind, 0, x, y);
        SpawnSlashQuad(g + kBurstSpread, 0.015, kind, 0, x, y);
        SpawnSlashQuad(g - kBurstSpread, 0.015, kind, 0, x, y);
    }
    SpawnEffectType17(kind, x, y);
}

void DrawBladeQuad(double x, double y, int phase, int mode, int w1, double angle, double scale, ImageHandle image)
{
    const int p = phase;
    const int q = 21 - p;
    // a is the along-axis position of the far end and b that of the near end, with q = 21 - phase.
    // At phase 10 and scale 1, a = -72 and b = -21.
    const int a = TruncToInt((p * p / 5.7 - 90.0) * scale);
    const int b = TruncToInt(-(q * q) / 5.7 * scale);
    int w0 = TruncToInt(16.0 - 0.6 * q);
    // In mode 0 both a-end corners land at w0/2 across, so that end comes to a point. Otherwise
    // the a-end spreads by q³/60, which is 22 at phase 10. Mode 1 mirrors the shape across the
    // axis and reverses the corner order.
    int s = mode == 0 ? -(w0 / 2) : q * q * q / 60;
    if (mode == 1) {
        s = -s;
        w0 = -w0;
    }
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double nx = -uy, ny = ux;
    auto corner = [&](int along, double across, int& cx, int& cy) {
        cx = TruncToInt(x + along * ux + across * nx);
        cy = TruncToInt(y + along * uy + across * ny);
    };
    int p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y;
    corner(a, -s, p1x, p1y);
    corner(b, -(w1 / 2), p2x, p2y);
    corner(b, w1 / 2, p3x, p3y);
    corner(a, w0 / 2, p4x, p4y);
    if (mode == 1) DrawZoomedQuad(p4x, p4y, p2x, p2y, p3x, p3y, p1x, p1y, image);
    else DrawZoomedQuad(p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y, image);
}

void DrawUnitBladeQuadA(int x, int y, int phase, int mode, int flag, double angle, double scale)
{
    const int q = 21 - phase;
    // The width is truncated twice. At phase 10 it is 27 × 0.6 = 16.2, giving 16. The flag caps it
    // at 6.
    int w1 = TruncToInt(TruncToInt(40.0 - 0.1 * q * q) * 0.6);
    if (flag && w1 > 6) w1 = 6;
    DrawBladeQuad(x, y, phase, mode, w1, angle, scale, gSlashImages[2]);
}

void DrawUnitBladeQuadB(int unit, int mode, double angle, int kind, double scale)
{
    if (unit < 0 || unit >= kUnitCount) return;
    const UnitRecord& u = gUnits[unit];
    KitSetDrawBlendMode(BlendModeAdd, 60);
    // Thirteen phases, 5 through 17, are layered at the unit's screen position in low additive
    // strength, each at the full unshrunk width.
    for (int p = 5; p <= 17; ++p) {
        const int q = 21 - p;
        DrawBladeQuad(u.screenX, u.screenY, p, mode, TruncToInt(40.0 - 0.1 * q * q), angle, scale, SlashImage(kind));
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}
