// The stage-3 event's little show, staged in the enemy bullet records with active 0 so that no gunfire pass
// touches them: record 0 is a translucent imp that fades in and throws volleys of blue spears (records
// 1..79) that swing down; later a spinning figure drops beside the player. Everything advances in the
// event's draw, which runs once per frame.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

// Holds the imp's five animation frames and the spear image, -1 until loaded.
// DrawBulletsAndEventObject drives the show: it ages the imp record, throws volleys at fixed ages
// through PlaceSpear, which claims records 1..79 in a ring, and draws every spear, whose own age
// sets its swing, slide and fade. PlaceEventObject starts the show by giving the imp age 1, and
// age 0 leaves nothing drawn. velocityX is reused as the imp's frame counter and as each spear's
// scale.
ImageHandle gEventImpImages[5] = {-1, -1, -1, -1, -1};
ImageHandle gEventSpearImage = -1;

namespace {

// Age caps for the imp (255) and a spear (1255); once there, ages stop counting so no timed step
// repeats.
constexpr int kImpAgeCap = 255;
constexpr int kSpearAgeCap = 1255;
constexpr int kLastSpearRecord = 79;

// The record after the ring index for the next spear; record 0 holds the imp and is skipped.
EnemyBullet& NextSpearRecord()
{
    int i = gEnemyBulletNext + 1;
    // The ring index moves before use, and anything outside 1..79 lands on 1: from 79 the next
    // spear takes record 1.
    if (i > kLastSpearRecord || i < 1) i = 1;
    gEnemyBulletNext = i;
    return gEnemyBullets[i];
}

void PlaceSpear(double x, double y, double scale)
{
    EnemyBullet& b = NextSpearRecord();
    b.worldX = x;
    b.worldY = y;
    // Age 1 starts the spear's own timeline, and active 0 keeps gunfire passes away from it.
    b.age = 1;
    b.active = 0;
    b.angle = -0.5;
    // velocityX carries the spear's scale, read back by DrawEventSpear.
    b.velocityX = scale;
}

void DrawSpearCopy(int x, int y, double scale, double angle)
{
    DrawZoomedRotatedImagePivot(x, y, 4, 32, scale, angle, gEventSpearImage, 1, 0);
}

void DrawImpAndFigure(double originX, double originY)
{
    EnemyBullet& imp = gEnemyBullets[0];
    // velocityX counts draws; frame = count / 4, and at count 20 it resets, so each of the five
    // frames shows for four draws.
    imp.velocityX += 1.0;
    int frame = TruncToInt(imp.velocityX * 0.25);
    if (frame >= 5) {
        imp.velocityX = 0.0;
        frame = 0;
    }
    const double x0 = imp.worldX;
    const double y0 = imp.worldY;
    const int age = imp.age;
    struct Copy {
        double alpha;
        int dx, dy;
        double scale;
    };
    static constexpr Copy kCopies[3] = {{0.5, -6, -41, 0.88}, {0.55, -36, -44, 0.9}, {0.6, -66, -47, 0.92}};
    for (const Copy& c : kCopies) {
        // Each copy's additive alpha is age times its factor, so at age 255 the three copies show
        // at 127, 140 and 153.
        KitSetDrawBlendMode(BlendModeAdd, TruncToInt(age * c.alpha));
        DrawZoomedRotatedImagePivot(TruncToInt(x0 - originX + c.dx), TruncToInt(y0 - originY + c.dy), 45, 45, c.scale,
                                    imp.angle, gEventImpImages[frame], 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
    if (age <= 125) return;
    // The figure hangs 60 px up until age 194, then drops: 9·195 - 1806 = -51, ..., age 200 gives
    // -6 and age 201 gives 0.
    const int drop = std::clamp(9 * age - 1806, -60, 0);
    // Example: age 150 spins to 115.5 rad; from age 194 it rests at π/2.
    const double spin = age < 194 ? age * 0.77 : 1.5707963267948966;
    DrawZoomedRotatedImagePivot(TruncToInt(gPlayer.worldX - originX + 14), TruncToInt(y0 - originY - 12 + drop), 32,
                                32, 1.0, spin, gRadiusImages[0], 1, 0);
}

} // namespace

void PlaceEventObject(double x, double y)
{
    EnemyBullet& imp = gEnemyBullets[0];
    imp.worldX = x;
    imp.worldY = y;
    imp.age = 1;
    imp.active = 0;
}

void ThrowEventSpearFan(double x, double y, double scale)
{
    // Six spears 9 px apart with scales 1.0 down to 0.75, so none counts as far.
    for (int k = 0; k < 6; ++k) PlaceSpear(x + 9 * k, y, scale - 0.05 * k);
}

void ThrowEventSpearRow(int rise, double x, double y, double scale)
{
    // Twelve spears 14 px apart, each 1.5·rise px higher than the last, with scales falling 0.025
    // each: from 0.74 down to 0.465.
    for (int f = 0; f < 12; ++f) PlaceSpear(x + 14 * f, y - 1.5 * rise * f, scale - 0.025 * f);
}

void DrawEventSpear(int index, double originX, double originY)
{
    if (index < 1 || index > kLastSpearRecord) return;
    EnemyBullet& b = gEnemyBullets[index];
    if (b.age <= 0) return;
    // Spears keep counting to 1255, so the timed swings below run once.
    if (b.age < kSpearAgeCap) ++b.age;
    const int t = b.age;
    // From t 30 the spear swings down 0.1 a frame and hits the -0.1 clamp after five frames. From
    // t 110 it swings back 0.15 a frame to the -1.55 clamp.
    if (t >= 30 && t < 50) b.angle += 0.1;
    if (t >= 110 && t < 190) b.angle -= 0.15;
    b.angle = std::clamp(b.angle, -1.55, -0.1);
    int ox = 0;
    int oy = 0;
    // From t 91 the spear backs off to 12 px left by t 96. From t 111 it slides forward 16 px, for
    // a net 4 px right, and drops 12 px, both done by t 118.
    if (t > 90) ox = -std::min(2 * t - 180, 12);
    if (t > 110) {
        ox += std::min(2 * (t - 110), 16);
        oy = std::min(TruncToInt(1.5 * (t - 110)), 12);
    }
    const double scale = b.velocityX;
    const bool far = scale < 0.75;
    // Alpha ramps 3 per frame to 200, then scales: a 1.0 spear reaches 200 at t 67, and a far 0.6
    // spear tops out at 200 × 0.6 × 0.66 = 79.
    const int alpha = TruncToInt(std::min(3 * t, 200) * scale * (far ? 0.66 : 1.0));
    KitSetDrawBlendMode(BlendModeAdd, alpha);
    const int x = TruncToInt(b.worldX - originX + ox);
    const int y = TruncToInt(b.worldY - originY + oy);
    DrawSpearCopy(x, y, scale, b.angle);
    if (far) {
        // A far volley reads as a falling column of spears.
        DrawSpearCopy(x + 7, y, scale, b.angle);
        // Eleven rows 12 px apart up to 132 px above, two columns 7 px apart, give 24 copies per
        // far spear.
        for (int k = 12; k <= 132; k += 12) {
            DrawSpearCopy(x + 7, y - k, scale, b.angle);
            DrawSpearCopy(x, y - k, scale, b.angle);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void DrawBulletsAndEventObject(double originX, double originY)
{
    for (int i = 1; i <= kLastSpearRecord; ++i) DrawEventSpear(i, originX, originY);
    EnemyBullet& imp = gEnemyBullets[0];
    if (imp.age <= 0) return;
    // The imp's age advances only here, once per draw.
    if (imp.age < kImpAgeCap) ++imp.age;
    const double x0 = imp.worldX;
    const double y0 = imp.worldY;
    // Each volley age is passed once: 6 + 6 + 24 + 24 = 60 spears, fewer than the 79 records.
    switch (imp.age) {
    case 120: ThrowEventSpearFan(x0 - 124, y0 - 16, 1.0); break;
    case 160: ThrowEventSpearFan(x0 - 184, y0 - 66, 1.0); break;
    case 180:
        ThrowEventSpearRow(0, x0 - 164, y0 - 110, 0.74);
        ThrowEventSpearRow(1, x0 - 164, y0 + 190, 0.74);
        break;
    case 200:
        ThrowEventSpearRow(0, x0 - 194, y0 - 160, 0.6);
        ThrowEventSpearRow(1, x0 - 194, y0 + 240, 0.6);
        break;
    default: break;
    }
    DrawImpAndFigure(originX, originY);
}
