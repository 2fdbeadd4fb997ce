// Four small ring pools that do not use effect slots: sparks flying out from a point, fragments that rise
// and shrink, jagged lightning bolts redrawn each frame, and paper scraps thrown from broken props. Also two
// draws the unit drawing uses: the pulsing offset glow and the burst rings.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

Spark gSparks[kSparkCount];
int32_t gSparkNext;
Fragment gFragments[kFragmentCount];
uint8_t gFragmentNext;
// Counts live fragments so that update and draw can return at once when it is 0.
uint8_t gFragmentCount;
// One counter per row (row & 7) cycles 1 to 63 and then 0, and picks a fragment's offset from its
// spawn point.
uint8_t gFragmentRowCounters[8];
LightningBolt gLightningBolts[kLightningBoltCount];
uint8_t gLightningBoltNext;
PaperScrap gPaperScraps[kPaperScrapCount];
uint8_t gPaperScrapNext;
// Each paper spawn arms this to 200; at 0, UpdatePaperScraps and DrawPaperScraps return at once.
int32_t gPaperActiveFrames;
// Slot of the emitter still running, or -1; scraps that emitter throws live 180 updates instead of
// 80.
int8_t gPaperBurstSlot = -1;

namespace {

constexpr double kPi = 3.141592653589793;

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

} // namespace

// ---- sparks -----------------------------------------------------------------------------------------------

void SpawnSpark(int life, double x, double y)
{
    // An out-of-range cursor is reset before it indexes the ring; a full ring overwrites its
    // oldest spark.
    if (gSparkNext < 0 || gSparkNext >= kSparkCount) gSparkNext = 0;
    Spark& s = gSparks[gSparkNext];
    s.worldX = x;
    s.worldY = y;
    s.active = 1;
    // Age starts at 1 because 0 marks a free record.
    s.age = 1;
    s.life = uint8_t(life);
    s.image = gExpColorImages[1];
    // The direction is KitGetRandom(200) times pi / 100, a full turn for draws 0 to 199.
    s.direction = KitGetRandom(200) * 0.031415926535897934;
    gSparkNext = gSparkNext >= kSparkCount - 1 ? 0 : gSparkNext + 1;
}

void UpdateSparks()
{
    for (Spark& s : gSparks) {
        if (s.age == 0) continue;
        // Age and life compare as whole numbers: as signed bytes a spark of life 127 would reach age -128,
        // never end, and sit at its start point once its age wrapped to 0.
        const int age = s.age + 1;
        // A spark of life 10 is drawn at ages 1 to 10 and zeroed on the update that would make it
        // 11.
        if (age > s.life) s = Spark{};
        else s.age = uint8_t(age);
    }
}

void DrawSparks(double originX, double originY)
{
    for (Spark& s : gSparks) {
        // A free record is told by its age, not by its image: 0 may be a valid image handle.
        if (s.age == 0) continue;
        s.screenX = ScreenPoint16(s.worldX - originX);
        s.screenY = ScreenPoint16(s.worldY - originY);
        // The spark flies out one screen unit per update of age along its direction, from a point
        // recomputed from the origin at each draw.
        const int x = TruncToInt(s.screenX + s.age * std::cos(s.direction));
        const int y = TruncToInt(s.screenY + s.age * std::sin(s.direction));
        DrawZoomedRotatedImagePivot(x, y, 16, 16, 0.1, 0.0, s.image, 1, 0);
    }
}

void ClearSparks()
{
    gSparkNext = 0;
    for (Spark& s : gSparks) s = Spark{};
}

// ---- fragments --------------------------------------------------------------------------------------------

void SpawnFragment(int row, int kind, double x, double y)
{
    const int r = row & 7; // row mod 8, also for a negative row
    const int i = gFragmentNext % kFragmentCount;
    gFragmentNext = uint8_t(i >= kFragmentCount - 1 ? 0 : i + 1);

    uint8_t& counter = gFragmentRowCounters[r];
    counter = uint8_t(counter + 1 >= 64 ? 0 : counter + 1);
    const int c = counter;

    Fragment& f = gFragments[i];
    // Overwriting a live fragment does not count it twice.
    if (!f.active) ++gFragmentCount;
    f.active = 1;
    f.age = 0;
    // The counter picks the offsets: x is one of -6, 0, 6 or 12 by c % 4, and y runs from -6 to 6
    // in steps of 2 by (c + 2) % 7; c = 5 gives (0, -6).
    f.worldX = x + 6 * (c % 4) - 6;
    f.worldY = y + 2 * ((c + 2) % 7) - 6;
    // Through uint8_t a negative kind still lands in 0 to 2: -1 becomes 255, which gives 0.
    f.kind = int8_t(uint8_t(kind) % 3);
    f.scale = 2.0;
}

void UpdateFragments()
{
    if (gFragmentCount == 0) return;
    for (Fragment& f : gFragments) {
        if (!f.active) continue;
        // Each update lifts a fragment 4 units and shrinks it by 8%; from scale 2 it is about 0.74
        // at age 12, and it is freed on the 13th update.
        ++f.age;
        f.worldY -= 4.0;
        f.scale *= 0.92;
        if (f.age > 12) {
            f.active = 0;
            --gFragmentCount;
        }
    }
}

void DrawFragments(double originX, double originY)
{
    if (gFragmentCount == 0) return;
    for (Fragment& f : gFragments) {
        if (!f.active) continue;
        f.screenX = TruncToInt(f.worldX - originX);
        f.screenY = TruncToInt(f.worldY - originY);
        if (f.kind < 0 || f.kind > 2) continue;
        DrawZoomedRotatedImagePivot(f.screenX, f.screenY, 16, 16, f.scale, 0.0, gChipBigImages[f.kind], 1, 0);
    }
}

// ---- lightning bolts ----------------------------------------------------------------------------------------

void SpawnLightningBolt(double x1, double y1, double x2, double y2)
{
    LightningBolt& b = gLightningBolts[gLightningBoltNext % kLightningBoltCount];
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    // Jitter counts life down before it picks midpoints, and the draw skips a bolt at 0.
    b.life = 2;
    const double length = PointDistance(x1, y1, x2, y2);
    // A bolt up to 100 long gets no extra bend; one of 300 gets amplitude 20.
    b.amplitude = length <= 100.0 ? 0 : TruncToInt((length - 100.0) / 10.0);
    gLightningBoltNext = uint8_t(gLightningBoltNext >= kLightningBoltCount - 1 ? 0 : gLightningBoltNext + 1);
}

void JitterLightningBolt()
{
    for (LightningBolt& b : gLightningBolts) {
        if (b.life == 0) continue;
        --b.life;
        // The midpoints sit a fifth of the way from each end and at the middle, each offset by
        // KitGetRandom(a) - a / 2: amplitude 20 gives a = 52 and an offset of -26 for a draw of 0.
        const int a = b.amplitude + 32;
        const int h = a / 2;
        // Six draws from the kit generator in this order; replays depend on it.
        b.m1x = KitGetRandom(a) + (4 * b.x1 + b.x2) * 0.2 - h;
        b.m1y = KitGetRandom(a) + (4 * b.y1 + b.y2) * 0.2 - h;
        b.m3x = KitGetRandom(a) + (4 * b.x2 + b.x1) * 0.2 - h;
        b.m3y = KitGetRandom(a) + (4 * b.y2 + b.y1) * 0.2 - h;
        b.m2x = KitGetRandom(a) + (b.x1 + b.x2) * 0.5 - h;
        b.m2y = KitGetRandom(a) + (b.y1 + b.y2) * 0.5 - h;
    }
}

void DrawLightningBolt(double originX, double originY)
{
    const uint32_t white = KitPackColor(255, 255, 255);
    auto line = [&](double ax, double ay, double bx, double by) {
        DrawZoomedLine(TruncToInt(ax - originX), TruncToInt(ay - originY), TruncToInt(bx - originX),
                       TruncToInt(by - originY), white, 1);
    };
    for (const LightningBolt& b : gLightningBolts) {
        if (b.life == 0) continue;
        // One path runs start, m1, m3, end, and the other runs start, m2, end.
        line(b.x1, b.y1, b.m1x, b.m1y);
        line(b.m3x, b.m3y, b.m1x, b.m1y);
        // Both paths stop 24 px short of the end point.
        const double toM3 = AngleToPoint(b.m3x, b.m3y, b.x2, b.y2);
        line(b.x2 + 24.0 * std::cos(toM3), b.y2 + 24.0 * std::sin(toM3), b.m3x, b.m3y);
        line(b.x1, b.y1, b.m2x, b.m2y);
        const double toM2 = AngleToPoint(b.m2x, b.m2y, b.x2, b.y2);
        line(b.x2 + 24.0 * std::cos(toM2), b.y2 + 24.0 * std::sin(toM2), b.m2x, b.m2y);
    }
}

void ResetFragmentsAndBolts()
{
    for (uint8_t& c : gFragmentRowCounters) c = 0;
    // Whole records: a dead one keeps its last place and age in the state digest otherwise.
    for (Fragment& f : gFragments) f = Fragment{};
    gFragmentCount = 0;
    gFragmentNext = 0;
    gLightningBoltNext = 0;
    for (LightningBolt& b : gLightningBolts) b = LightningBolt{};
}

// ---- paper scraps -----------------------------------------------------------------------------------------

void SpawnPaperScrapBurst(double x, double y)
{
    // The emitter takes a ring record of its own and lives 12 updates; making it the burst slot
    // gives the scraps it throws the long life.
    const int i = gPaperScrapNext % kPaperScrapCount;
    PaperScrap& p = gPaperScraps[i];
    p.kind = kPaperScrapEmitter;
    p.life = 12;
    p.worldX = x;
    p.worldY = y;
    gPaperBurstSlot = int8_t(i);
    gPaperActiveFrames = 200;
    gPaperScrapNext = uint8_t(i >= kPaperScrapCount - 1 ? 0 : i + 1);
}

int SpawnPaperScrap(int emitter, double x, double y)
{
    // Returns the slot so the caller can set the angle; the spin alternates with slot parity.
    const int i = gPaperScrapNext % kPaperScrapCount;
    PaperScrap& p = gPaperScraps[i];
    p.kind = 1;
    p.life = emitter == gPaperBurstSlot ? 180 : 80;
    p.worldX = x;
    p.worldY = y;
    p.angle = 0.0;
    p.speed = 8.0;
    p.spin = int8_t(i % 2 == 0 ? -1 : 1);
    gPaperActiveFrames = 200;
    gPaperScrapNext = uint8_t(i >= kPaperScrapCount - 1 ? 0 : i + 1);
    return i;
}

void UpdatePaperScraps()
{
    if (gPaperActiveFrames == 0) return;
    --gPaperActiveFrames;
    // Scraps spawned here can land in any slot, and one written after i is stepped in this same
    // pass.
    for (int i = 0; i < kPaperScrapCount; ++i) {
        PaperScrap& p = gPaperScraps[i];
        if (p.kind == 0) continue;
        if (p.kind == kPaperScrapEmitter) {
            // An emitter throws one scrap at lives 12, 9, 6 and 3, plus two at life 12 tilted
            // about 0.7 rad either way: six scraps while it rises 2 per update.
            if (p.life % 3 == 0) SpawnPaperScrap(i, p.worldX, p.worldY);
            if (p.life == 12) {
                gPaperScraps[SpawnPaperScrap(i, p.worldX, p.worldY)].angle = 0.7 + (i % 3) * 0.05;
                gPaperScraps[SpawnPaperScrap(i, p.worldX, p.worldY)].angle = -0.7 - (i % 3) * 0.05;
            }
            p.worldY -= 2.0;
            if (p.life == 1) gPaperBurstSlot = -1;
        } else {
            // Every moving scrap slows by 10% and turns 0.01 rad per update in its spin's
            // direction, twice that once past kind 1.
            p.speed *= 0.9;
            p.angle += p.spin * 0.01;
            if (p.kind == 1) {
                // A kind-1 scrap flies along its angle less a quarter turn, tilted by its slot;
                // from speed 8 it drops below 0.05 on its 49th update and then starts to swing.
                const double g = p.angle - kPi / 2 + (i % 3) * 0.15 * p.spin;
                p.worldX += p.speed * std::cos(g);
                p.worldY += p.speed * std::sin(g);
            } else {
                p.angle += p.spin * 0.01;
                if (i % 3 != 0) {
                    // Such a scrap never swings again: it only sinks while its speed decays.
                    p.worldY += (4.0 - p.speed) * 0.25;
                } else {
                    // A swinging scrap moves across with its spin and always down, half a unit
                    // more for each of speeds above 1.05 and 2.05; when it stops, it swings the
                    // other way from speed 4.
                    p.worldX += std::cos(p.angle) * p.speed * p.spin;
                    p.worldY += std::fabs(std::sin(p.angle) * p.speed * p.spin);
                    if (p.speed > 1.05) p.worldY += 0.5;
                    if (p.speed > 2.05) p.worldY += 0.5;
                    if (p.speed < 0.05) {
                        ++p.kind;
                        p.spin = int8_t(-p.spin);
                        p.speed = 4.0;
                    }
                }
            }
            if (p.kind == 1 && p.speed < 0.05) {
                p.kind = 2;
                p.spin = int8_t(-p.spin);
                p.speed = 4.0;
            }
        }
        --p.life;
        if (p.life <= 0) p.kind = 0;
    }
}

void DrawPaperScraps(double originX, double originY)
{
    if (gPaperActiveFrames < 1) return;
    for (const PaperScrap& p : gPaperScraps) {
        if (p.kind == 0) continue;
        // Scraps fade over their last 60 updates: life 59 gives 247, and life 1 gives 4.
        if (p.life < 60) KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(4.2 * p.life));
        DrawZoomedRotatedImagePivot(TruncToInt(p.worldX - originX), TruncToInt(p.worldY - originY), 16, 16, 0.5,
                                    p.angle, gPaperImage, 1, 0);
        SetBlendOff();
    }
}

void ResetPaperScraps()
{
    for (PaperScrap& p : gPaperScraps) p = PaperScrap{};
    gPaperScrapNext = 0;
    gPaperActiveFrames = 0;
    gPaperBurstSlot = -1;
}

// ---- draws for units ----------------------------------------------------------------------------------------

void DrawPulsingOffsetImage(int frame, int x, int y, double angle, double scale)
{
    KitSetDrawBlendMode(BlendModeAdd, 240);
    // The image sits 50 units back against the angle, and its scale is 3.0 on frames 2 and 3 of
    // every four and 2.6 on the others.
    const double k = frame % 4 >= 2 ? 3.0 : 2.6;
    DrawZoomedRotatedImage(TruncToInt(x - 50.0 * std::cos(angle)), TruncToInt(y - 50.0 * std::sin(angle)),
                           scale * k, angle, gShipExpImages[2], 0);
    SetBlendOff();
}

void DrawBurstRings(int frame, double x, double y)
{
    // i counts down from 20 over the first 20 frames, plus the frame's parity; frame 5 gives 16,
    // so the ring's blend is 128 - 96 = 32.
    const int i = (frame < 20 ? 20 - frame : 0) + frame % 2;
    const int sx = ZoomScreenX(TruncToInt(x));
    const int sy = ZoomScreenY(TruncToInt(y));
    KitSetDrawBlendMode(BlendModeAdd, 128 - 6 * i);
    KitDrawRotatedImageAt(sx, sy, 25, 25, 9.0 * gCameraZoom, double(frame), gBurstRingImages[0], 1);
    KitSetDrawBlendMode(BlendModeAlphaMultiply, 128);
    // Past frame 220 fewer images are drawn, and from frame 240 none are.
    const int end = std::min(20, 240 - frame);
    for (int j = i; j < end; j += 2) {
        // Only every other pair of cells is drawn, and the set flips each frame: at frame 21, i =
        // 1, so j is 3, 7, 11, 15 and 19.
        if ((j / 2) % 2 != frame % 2) continue;
        KitDrawRotatedImageAt(sx, sy, 64, 64, 3.0 * gCameraZoom, double(frame % 20 - j), gBlackExpImages[j], 1);
    }
    SetBlendOff();
}
