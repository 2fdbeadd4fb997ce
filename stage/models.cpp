// The stage world's Metasequoia models: loading, freeing, and the small draws that put one model at a
// screen point with its own scale and turn.
#include "stage/stage.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <numbers>

double gModelDrawScale = 1.0;
double gMagicCircleMeshRate = 1.0;

// A handle of -1 means no model is loaded. ReleaseModelSlots puts each handle back to -1, and
// MagicCircle hands out -1 for an index with nothing to draw.
ModelHandle gCrystalCoreModel = -1;
ModelHandle gWallModels[7] = {-1, -1, -1, -1, -1, -1, -1};
ModelHandle gSingleWallModel = -1;
ModelHandle gPillarModel = -1;
ModelHandle gPillarShardModel = -1;
ModelHandle gGlassShardModel = -1;
ModelHandle gSwordModel = -1;
ModelHandle gWandModel = -1;
ModelHandle gScrollModel = -1;
ModelHandle gBookModels[2] = {-1, -1};
ModelHandle gMagicCircleModels[2] = {-1, -1};
ModelHandle gGreenSphereModels[4] = {-1, -1, -1, -1};
ModelHandle gMeteorModel = -1;
// The index is the piece's slot, the same index as kMeteorPieceNames. The broken set below loads
// the "_ded" file of the same name at the same index.
ModelHandle gMeteorPieceModels[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ModelHandle gMeteorBrokenPieceModels[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ModelHandle gMeteorFragmentModel = -1;

namespace {

// Several draws turn a heading a into a z turn of -a - kHalfPi. For a = 0 that gives -1.5708.
constexpr double kHalfPi = std::numbers::pi / 2;

// The index is the wall variant 0..6 that DrawWallModelAt and DrawWallUnit check. DrawUnitKind19
// always draws index 6.
const char* const kWallModelFiles[7] = {
    "RES\\gra\\obj\\wall01.mqo", "RES\\gra\\obj\\wall02.mqo", "RES\\gra\\obj\\wall03.mqo",
    "RES\\gra\\obj\\ROCK01.mqo", "RES\\gra\\obj\\ROCK03.mqo", "RES\\gra\\obj\\ROCK03_2.mqo",
    "RES\\gra\\obj\\Yomogiu.mqo",
};
const char* const kGreenSphereFiles[4] = {
    "RES\\gra\\obj\\greenSphere01.mqo", "RES\\gra\\obj\\greenSphere02.mqo", "RES\\gra\\obj\\greenSphere03.mqo",
    "RES\\gra\\obj\\greenSphere031.mqo",
};
// Index order: pieces 2/3, 5/6 and 10/11 are swapped against their file numbers.
const char* const kMeteorPieceNames[12] = {
    "metTOP01", "metTOP02", "metTOP04", "metTOP03", "metMID01", "metMID03",
    "metMID02", "metMID04", "metLOW01", "metLOW02", "metLOW04", "metLOW03",
};

// Every handle LoadAllModels fills, for loading and freeing alike.
template <class F>
void ForEachModelSlot(F&& f)
{
    // The callback gets each handle by reference and may overwrite it. A model handle that is not
    // listed here is neither deleted nor reset by ReleaseModelSlots.
    f(gCrystalCoreModel);
    for (ModelHandle& h : gWallModels) f(h);
    f(gSingleWallModel);
    f(gPillarModel);
    f(gPillarShardModel);
    f(gGlassShardModel);
    f(gSwordModel);
    f(gWandModel);
    f(gScrollModel);
    for (ModelHandle& h : gBookModels) f(h);
    for (ModelHandle& h : gMagicCircleModels) f(h);
    for (ModelHandle& h : gGreenSphereModels) f(h);
    f(gMeteorModel);
    for (ModelHandle& h : gMeteorPieceModels) f(h);
    for (ModelHandle& h : gMeteorBrokenPieceModels) f(h);
    f(gMeteorFragmentModel);
}

void ReleaseModelSlots()
{
    // Each handle is deleted and then set to -1, so the draws that test for a negative handle see
    // it as not loaded.
    ForEachModelSlot([](ModelHandle& h) {
        KitDeleteModel(h);
        h = -1;
    });
}

// The common rule: the point through the zoom, the scale k x zoom x gModelDrawScale.
void DrawAtZoomedPoint(int x, int y, double k, double rx, double ry, double rz, ModelHandle model)
{
    // The scale is k x zoom x gModelDrawScale. For example, k = 0.025 at zoom 2 and draw scale 1
    // gives 0.05.
    DrawModelAtScreenPoint(ZoomScreenX(x), ZoomScreenY(y), k * gCameraZoom * gModelDrawScale, rx, ry, rz, model);
}

ModelHandle MagicCircle(int i)
{
    // The index comes from an effect's frame counter: outside the two circles there is nothing to draw.
    return i >= 0 && i < 2 ? gMagicCircleModels[i] : -1;
}

} // namespace

// Deletes every handle that ForEachModelSlot lists and leaves each one at -1.
void FreeAllModels()
{
    ReleaseModelSlots();
}

void LoadAllModels()
{
    // A second load without a free in between would strand the first set of handles.
    ReleaseModelSlots();
    gCrystalCoreModel = KitLoadModel("RES\\gra\\obj\\crystalCore.mqo");
    for (int i = 0; i < 7; ++i) gWallModels[i] = KitLoadModel(kWallModelFiles[i]);
    gSingleWallModel = KitLoadModel("RES\\gra\\obj\\wall_single.mqo");
    gPillarModel = KitLoadModel("RES\\gra\\obj\\poll.mqo");
    gPillarShardModel = KitLoadModel("RES\\gra\\obj\\poll_shard.mqo");
    gGlassShardModel = KitLoadModel("RES\\gra\\obj\\GlassShard.mqo");
    gSwordModel = KitLoadModel("RES\\gra\\obj\\swordPLUS.mqo");
    gWandModel = KitLoadModel("RES\\gra\\obj\\MAGICwand.mqo");
    gScrollModel = KitLoadModel("RES\\gra\\obj\\Scroll.mqo");
    gBookModels[0] = KitLoadModel("RES\\gra\\obj\\BIGhon.mqo");
    gBookModels[1] = KitLoadModel("RES\\gra\\obj\\SMALLhon.mqo");
    gMagicCircleModels[0] = KitLoadModel("RES\\gra\\obj\\MAHOUjin.mqo");
    gMagicCircleModels[1] = KitLoadModel("RES\\gra\\obj\\MAHOUjin_blue.mqo");
    for (int i = 0; i < 4; ++i) gGreenSphereModels[i] = KitLoadModel(kGreenSphereFiles[i]);
    gMeteorModel = KitLoadModel("PA090\\meteor.mqo");
    // The longest path built here, "PA090\\metTOP01_ded.mqo", has 22 characters, well within 64.
    // snprintf cuts a longer one short rather than writing past the buffer.
    char path[64];
    // Each piece name loads twice: the intact model and its "_ded" broken shell, at the same index
    // of the two tables.
    for (int i = 0; i < 12; ++i) {
        std::snprintf(path, sizeof path, "PA090\\%s.mqo", kMeteorPieceNames[i]);
        gMeteorPieceModels[i] = KitLoadModel(path);
        std::snprintf(path, sizeof path, "PA090\\%s_ded.mqo", kMeteorPieceNames[i]);
        gMeteorBrokenPieceModels[i] = KitLoadModel(path);
    }
    gMeteorFragmentModel = KitLoadModel("PA090\\HAHENmeteor.mqo");
}

// Any variant outside 0..6 draws nothing. The z offset t depends on the sign of a. At a = 0, cos
// is 1, so t = 1.57 and the offsets are rx 0, ry -0.25 and rz 1.97. At a = -0.5, cos is about
// 0.878, so t = pi - 1.378, about 1.764.
void DrawWallModelAt(int x, int y, double a, int variant, double ry, double rx, double rz)
{
    if (variant < 0 || variant >= 7) return;
    double c = std::cos(a);
    double t = a < 0 ? std::numbers::pi - 1.57 * c : 1.57 * c;
    DrawAtZoomedPoint(x, y, 0.025, rx - std::sin(a), ry - 0.25 * c, rz + 0.4 * c + t, gWallModels[variant]);
}

void DrawPillarModel(int x, int y, double ry, double a, double rx)
{
    DrawAtZoomedPoint(x, y, 0.025, rx, ry, -a - kHalfPi, gPillarModel);
}

void DrawSingleWallModel(int x, int y, double ry, double rx, double rz)
{
    DrawAtZoomedPoint(x, y, 0.025, rx, ry, rz, gSingleWallModel);
}

void DrawPillarShardModel(int x, int y, double rz)
{
    DrawAtZoomedPoint(x, y, 0.025, 0, 0, rz, gPillarShardModel);
}

void DrawWandModel(int x, int y, double a)
{
    DrawAtZoomedPoint(x, y, 0.03, 0, 0, -a - kHalfPi, gWandModel);
}

// The size multiplies the base scale of 0.03, so a size of 2 draws at 0.06 before the zoom.
void DrawScrollModel(int x, int y, double a, double size)
{
    DrawAtZoomedPoint(x, y, 0.03 * size, 0, 0, -a - kHalfPi, gScrollModel);
}

// The arguments come in the order p, x, a, y, and p is the prop index that DrawProps passes. An
// odd p tilts rx forward with the frame and an even p tilts it back. The p offsets keep the books
// from turning in step. At p = 3 and frame 200: rx = 1.0, ry = 1.015, rz = 0.6 - (a + pi/2).
void DrawBigBookModel(int p, int x, double a, int y)
{
    double t = gStageFrame;
    double s = (p & 1) ? 1.0 : -1.0;
    DrawAtZoomedPoint(x, y, 0.05, t * 0.005 * s, (t + p) * 0.005, p * 0.2 - (a + kHalfPi), gBookModels[0]);
}

// The arguments come in the order x, a, y, as in DrawBigBookModel.
void DrawSmallBookModel(int x, double a, int y)
{
    DrawAtZoomedPoint(x, y, 0.05, 0, 0, -a - kHalfPi, gBookModels[1]);
}

// The rate is set on the shared handle's meshes 0 and 1 before each draw, so every caller's rate
// applies to its own draw. The circle spins 0.03 rad a frame, which is 3 rad after 100 frames.
void DrawMagicCircleModel(int i, int x, double rate, int y, double size)
{
    ModelHandle model = MagicCircle(i);
    if (model < 0) return;
    KitSetMeshRate(model, 0, rate);
    KitSetMeshRate(model, 1, rate);
    DrawAtZoomedPoint(x, y, 0.1 * size, 0, 0, gStageFrame * 0.03, model);
}

// Unlike DrawMagicCircleModel, this one stands the circle on edge (rx = pi/2), turns it by ry and
// does not spin it.
void DrawMagicCircleModelAt(int i, int x, double rate, int y, double ry, double size)
{
    ModelHandle model = MagicCircle(i);
    if (model < 0) return;
    KitSetMeshRate(model, 0, rate);
    KitSetMeshRate(model, 1, rate);
    DrawAtZoomedPoint(x, y, 0.1 * size, kHalfPi, ry, 0, model);
}

// The rate is set on meshes 0..63 of both shells. The two shells then turn in opposite directions,
// by +spin and -spin about a + pi/2.
void DrawGreenSphereModel(int x, int y, double rate, double a, double spin, double size)
{
    for (int mesh = 0; mesh < 64; ++mesh) {
        KitSetMeshRate(gGreenSphereModels[0], mesh, rate);
        KitSetMeshRate(gGreenSphereModels[1], mesh, rate);
    }
    DrawAtZoomedPoint(x, y, 0.1 * size, 0, a + kHalfPi + spin, 0, gGreenSphereModels[0]);
    DrawAtZoomedPoint(x, y, 0.1 * size, 0, a + kHalfPi - spin, 0, gGreenSphereModels[1]);
}

void DrawGreenSphereSet(int x, int y, double phase, double a, double size)
{
    // The kit clamps the opacities; phase itself may run past 1.
    KitSetModelOpacity(gGreenSphereModels[0], std::fabs(0.2 * std::cos(phase)));
    // At phase 0 the opacities are 0.2, 0 and 0. Only the third sphere takes the raw phase, and it
    // is drawn 64 px lower.
    KitSetModelOpacity(gGreenSphereModels[1], std::fabs(0.2 * std::sin(phase)));
    KitSetModelOpacity(gGreenSphereModels[2], phase);
    DrawAtZoomedPoint(x, y, 0.1 * size, 0, a + kHalfPi, 0, gGreenSphereModels[0]);
    DrawAtZoomedPoint(x, y, 0.15 * size, 0, kHalfPi - a, 0, gGreenSphereModels[1]);
    DrawAtZoomedPoint(x, y + 64, 0.1 * size, 0, kHalfPi - a, 0, gGreenSphereModels[2]);
}

// This is an ortho draw with no zoom or gModelDrawScale. The scale runs from 0.016 at size 0 to
// 0.032 at size 20.
void DrawSwordModel(int x, int y, double ry, double a, double size)
{
    DrawModelAtScreenPointOrtho(x, y, (size * 0.05 + 1) * 0.016, 0, ry, -a - kHalfPi, gSwordModel);
}

void DrawChestModelAt(int x, int y, double ry, double rx)
{
    // gChestModel is not among the handles that LoadAllModels or FreeAllModels touch.
    DrawAtZoomedPoint(x, y, 0.015, rx, ry, 0, gChestModel);
}

void DrawChestUnit(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    // The chest unit's steerTargetX serves as its y turn.
    DrawAtZoomedPoint(u->screenX, u->screenY, 0.015, 0, u->steerTargetX, 0, gChestModel);
}

void DrawWallUnit(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    // The variant lives in auxTimer, which other unit kinds use as a timer: only 0..6 name a wall.
    if (!u || u->auxTimer < 0 || u->auxTimer >= 7) return;
    // turnRate serves as the wall's z turn.
    DrawAtZoomedPoint(u->screenX, u->screenY, 0.025, 0, u->steerTargetX, u->turnRate, gWallModels[u->auxTimer]);
}

// With no event requested, the wall model 6 is drawn flat, in ortho, at 0.056. During an event it
// is drawn zoomed at 0.021, and its z turn shifts with the screen position. At x = 400 and y = 300
// both position terms are 0, which leaves 0.046c - a - pi/2.
void DrawUnitKind19(int x, int y, double a, double ry)
{
    if (gEventRequest == 0) {
        DrawModelAtScreenPointOrtho(x, y, 0.056, 0, 0, -a - kHalfPi, gWallModels[6]);
        return;
    }
    double c = std::cos(a);
    double m = 300 - y;
    double o = m / 300;
    double rz = 0.046 * c - (a + kHalfPi) - 0.25 * c * std::fabs(o) - 0.15 * (c + 1) * m / 300 + 0.23 * o * (400 - x) / 400;
    DrawAtZoomedPoint(x, y, 0.021, 0, ry, rz, gWallModels[6]);
}

void DrawMeteorActorModel(double originX, double originY)
{
    // Record 123 is always the one drawn, at its world point less the given origin and at scale 1.
    const UnitRecord& u = gUnits[123];
    DrawModelAtScreenPointOrtho(TruncToInt(u.worldX - originX), TruncToInt(u.worldY - originY), 1.0, 0, u.turnRate,
                                u.heading, gMeteorModel);
}

void DrawBrondSprite(int frame, int small, double angle, int x, int y)
{
    int32_t held = gHeldItem.auxTimer; // the held item's frame count
    bool aging = gHeldItem.alive && held > 800;
    if (aging) {
        // A bright level e below 255 dims green and blue, which reddens the sprite. Up to frame
        // 1040 the level cycles every 60 frames; after that it cycles every 30, for example held
        // 1100 gives (1100 % 30) x 8 = 160.
        int e = held < 1041 ? int((held % 60) * 4.5) : (held % 30) * 8;
        KitSetDrawBright(255, e, e);
    }
    // A negative frame still maps into 0..7. For example, -3 % 8 is -3, plus 8 gives 5.
    int cell = ((frame % 8) + 8) % 8;
    if (small)
        DrawZoomedRotatedImagePivot(x, y, 16, 16, 1.0, angle, gBrondPieceImages[cell], 1, 0);
    else
        DrawZoomedRotatedImagePivot(x, y, 32, 32, 1.0, angle, gBrondBodyImages[cell], 1, 0);
    // Restores white so that later draws are not tinted.
    if (aging) KitSetDrawBright(255, 255, 255);
}
