// The meteor of stage 7: a core (type 40) and twelve pieces (type 41) on a turning drum of three rows of four.
// Each piece breaks one damage level at a time, four levels in all; only when every piece is fully broken can
// the core be hurt, and its death scatters the pieces. All thirteen are drawn from the core as models.
//   core:  turnRate the drum angle 0..2pi, steerTargetY its travel direction, aiCounter 1 once the map's edge
//          has turned it, historyHeading[slot] the record of each slot's piece, stateTimer the frames since its
//          death once destroyed.
//   piece: variant its slot (0-3 top row, 4-7 middle, 8-11 bottom), sizeClass its damage level 0..4,
//          stateTimer the frames of a break in progress, parentUnit the core.
#include "stage/stage.h"
#include "stage/stage_local.h"
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPieceCount = 12;
constexpr int kOpenHitRadius = 32;
constexpr int16_t kArmouredHitPoints = 10000; // below this a piece breaks
constexpr int16_t kPieceHitPoints = 12000;
constexpr int kFullyBroken = 4;
constexpr int kBreakFrames = 180;
constexpr double kTravelDirection = 1.0;
constexpr double kEdgeBand = 2000.0;
constexpr double kEdgeTurn = 0.01;
constexpr double kTwoPi = 2.0 * kGamePi;
constexpr double kQuarterTurn = kGamePi / 2.0;

// The drum angle of each slot's piece (the rows share the columns' angles, the middle row is turned).
constexpr double kSlotOffsets[kPieceCount] = {
    0.8, 5.515, 3.925, 2.35, kGamePi, kGamePi / 2.0, 0.0, 3.0 * kGamePi / 2.0, 0.8, 5.515, 3.925, 2.35,
};

// The piece of a slot, as the core's table names it. The table is read rather than the records before the core:
// the pieces take whatever records of their class are free, so they need not sit just before it.
UnitRecord* PieceOf(const UnitRecord& core, int slot)
{
    const double index = core.historyHeading[slot];
    if (!(index >= 0.0 && index < kUnitCount)) return nullptr;
    return &gUnits[int(index)];
}

bool AllPiecesFullyBroken(const UnitRecord& core)
{
    for (int slot = 0; slot < kPieceCount; ++slot) {
        const UnitRecord* piece = PieceOf(core, slot);
        if (piece && piece->sizeClass < kFullyBroken) return false;
    }
    return true;
}

bool InDrawingBox(const UnitRecord& u)
{
    return u.screenX >= -160 && u.screenX <= 960 && u.screenY >= -200 && u.screenY <= 800;
}

void DeathSequence(UnitRecord& c)
{
    c.typeParam = 0;
    const int t = c.stateTimer;
    if (t == 120) SpawnEffectType64(c.worldX, c.worldY);
    if (t > 120 && t < 150) {
        // y's number is drawn before x's.
        if (t % 4 == 0) {
            const int ry = KitGetRandom(400);
            const int rx = KitGetRandom(400);
            SpawnEffectType7Explosion(c.worldX + rx - 200, c.worldY + ry - 200, 0.0);
        }
        if (t % 10 == 1) {
            const int ry = KitGetRandom(400);
            const int rx = KitGetRandom(400);
            SpawnMeteorBurst(0, c.worldX + rx - 200, c.worldY + ry - 200);
        }
    }
    if (t == 160) SpawnEffectType64Variant(c.worldX, c.worldY);
}

void PlaceOnDrum(UnitRecord& u, const UnitRecord& core)
{
    const int slot = u.variant % kPieceCount;
    const double a = core.turnRate + kSlotOffsets[slot];
    const double rho = std::cos(a) * (1.0 - 0.07 * u.sizeClass) * 170.0;
    double cx = core.worldX;
    double cy = core.worldY;
    if (slot < 4) {
        cx += 160.0 * std::cos(-core.heading - kQuarterTurn);
        cy += 160.0 * std::sin(-core.heading - kQuarterTurn);
    } else if (slot >= 8) {
        cx += 160.0 * std::cos(kQuarterTurn - core.heading);
        cy += 160.0 * std::sin(kQuarterTurn - core.heading);
    }
    u.worldX = cx + rho * std::cos(-core.heading);
    u.worldY = cy + rho * std::sin(-core.heading);
}

void StepBreak(int unit, UnitRecord& u)
{
    u.stateTimer += 1;
    if (u.stateTimer == 1) {
        AdvanceStage7MeteorPhase(unit);
        RemoveLockOnTarget(unit);
        u.typeParam = 0;
        u.targetable = 0;
        u.kindFlag = 5;
        u.sizeClass = int8_t(std::min(u.sizeClass + 1, kFullyBroken));
        SpawnEffectType64(u.worldX, u.worldY);
    }
    if (u.stateTimer == 60) SpawnEffectType34(u.worldX, u.worldY);
    if (u.stateTimer > kBreakFrames) {
        u.stateTimer = 0;
        u.hitPoints = kPieceHitPoints;
        if (u.sizeClass < kFullyBroken) {
            u.typeParam = kOpenHitRadius;
            u.targetable = 1;
            u.kindFlag = 2;
        }
    }
}

void SetOpacityForFadeOut(ModelHandle model, int t)
{
    if (t >= 161) KitSetModelOpacity(model, (180 - t) * 0.05);
}

} // namespace

void UpdateUnitType40(int unit)
{
    UnitRecord* core = UnitAt(unit);
    if (!core) return;
    UnitRecord& c = *core;
    c.stateTimer += 1;

    if (c.hitPoints > 0 && c.typeParam <= 0) {
        c.hitPoints = c.maxHitPoints; // no damage sticks while a piece holds out
        if (AllPiecesFullyBroken(c)) {
            c.typeParam = kOpenHitRadius;
            c.targetable = 1;
            c.kindFlag = 2;
        }
    } else if (c.hitFlash == 16) {
        SpawnMeteorBurst(1, c.worldX, c.worldY);
        SpawnScrollFan(c.worldX, c.worldY);
    }

    if (c.hitPoints > 0) {
        c.heading += 0.005;
        c.turnRate += 0.01;
        if (c.turnRate > kTwoPi) c.turnRate -= kTwoPi;
    } else {
        DeathSequence(c);
    }

    // It drifts along one radian, faster in view; homeX/Y circles it. Rather than drift off the map for good it
    // turns back 2000 px from its edge, 0.01 rad a frame (at 4 px a frame a circle of 400 px; the pieces reach
    // 330 px about the core), and keeps the course the edge turned it to.
    c.speed = c.onScreen != 0 ? 4.0 : 0.5;
    if (c.aiCounter == 0) c.steerTargetY = kTravelDirection;
    if (TurnBackFromMapEdge(c.steerTargetY, c.worldX, c.worldY, kEdgeBand, kEdgeTurn)) {
        c.aiCounter = 1;
        c.steerTargetY = WrapAngle(c.steerTargetY);
    }
    c.worldX += std::cos(c.steerTargetY) * c.speed;
    c.worldY += std::sin(c.steerTargetY) * c.speed;
    const double t = gStageFrame;
    c.homeX = c.worldX + std::cos(1.0 - 0.05 * t) * c.speed * 300.0;
    c.homeY = c.worldY + std::sin(1.0 - 0.05 * t) * c.speed * 300.0;
}

void UpdateUnitType41(int unit)
{
    UnitRecord* piece = UnitAt(unit);
    if (!piece) return;
    UnitRecord& u = *piece;
    UnitRecord* core = UnitAt(u.parentUnit);
    u.auxTimer += 1;
    if (u.auxTimer % 3 == 1 && core) SpawnMeteorPieceTrail(unit);

    if (!core || core->hitPoints < 0 || core->alive == 0) {
        ResetUnit(unit);
        return;
    }
    UnitRecord& c = *core;

    if (u.hitPoints < kArmouredHitPoints) {
        StepBreak(unit, u);
    } else {
        if (u.hitFlash == 23) {
            const int r = gRayExplosionNext < kRayExplosionCount ? gRayExplosionNext : 0;
            SpawnRayExplosion(TruncToInt(u.worldX), TruncToInt(u.worldY));
            gRayExplosions[r].timer = 124;
            gRayExplosions[r].kind = RayExplosionMeteor;
        }
        RetargetPlayerMissilesToUnit(unit);
    }

    if (u.onScreen != 0) c.onScreen = 1;
    PlaceOnDrum(u, c);
}

void SpawnMeteorPieceTrail(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    const UnitRecord* core = UnitAt(u->parentUnit);
    if (!core) return;
    const int rx = KitGetRandom(64);
    const int ry = KitGetRandom(64);
    const double px = u->worldX + rx - 32;
    const double py = u->worldY + ry - 32;
    const double tx = core->worldX + 100.0 * std::cos(core->steerTargetY);
    const double ty = core->worldY + 100.0 * std::sin(core->steerTargetY);
    const int k = gSparkNext >= 0 && gSparkNext < kSparkCount ? gSparkNext : 0;
    SpawnSpark(30, px, py);
    gSparks[k].direction = AngleToPoint(px, py, tx, ty); // streaming away from the point ahead of the core
    gSparks[k].image = CarryWispImage();
}

void MarkUnitVisibleByGroup(int unit)
{
    UnitRecord* core = UnitAt(unit);
    if (!core || core->onScreen == 1) return;
    for (int slot = 0; slot < kPieceCount; ++slot) {
        const UnitRecord* piece = PieceOf(*core, slot);
        if (piece && InDrawingBox(*piece)) {
            core->onScreen = 1;
            return;
        }
    }
}

void MeteorPieceDrawOrder(double phi, int order[12])
{
    const int f = phi < 1.6 ? 2 : phi < 3.14 ? 1 : phi < 4.75 ? 0 : 3;
    const int m = (phi > 5.5 || phi < 0.92) ? 0 : phi < 2.36 ? 3 : phi < 3.93 ? 2 : 1;
    // front column first, then its two neighbours, the back column last
    const int steps[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const int top = (f + steps[k]) % 4;
        order[3 * k] = top;
        order[3 * k + 1] = top + 8;
        order[3 * k + 2] = (m + steps[k]) % 4 + 4;
    }
}

void DrawScatteredMeteorPiece(int coreUnit, int pieceUnit, ModelHandle model)
{
    const UnitRecord* core = UnitAt(coreUnit);
    if (!core) return;
    const int t = core->stateTimer;
    if (t > kBreakFrames) return;
    const int u = pieceUnit;
    const double zoom = gCameraZoom;
    SetOpacityForFadeOut(model, t);
    // each piece flies out along the angle of its own record number
    const int x = TruncToInt(core->screenX + std::cos(u) * ((u % 2) + t) * zoom);
    const int y = TruncToInt(core->screenY + std::sin(u) * ((u % 7) * 0.5 + t) * zoom);
    DrawModelAtScreenPointOrtho(x, y, 0.7, 0.0, core->turnRate, core->heading + ((u % 4) + 1) * t * 0.005, model);
    KitSetModelOpacity(model, 1.0);
}

void DrawMeteorPiece(int coreUnit, int slot)
{
    const UnitRecord* core = UnitAt(coreUnit);
    if (!core || slot < 0 || slot >= kPieceCount) return;
    const UnitRecord& c = *core;
    const UnitRecord* piece = PieceOf(c, slot);
    if (!piece) return;
    const int u = int(c.historyHeading[slot]);
    if (c.hitPoints <= 0) {
        DrawScatteredMeteorPiece(coreUnit, u, gMeteorPieceModels[slot]);
        return;
    }
    const int t = piece->stateTimer;
    if (t > 0) {
        // the broken shell rises off the drum and fades
        const ModelHandle broken = gMeteorBrokenPieceModels[slot];
        SetOpacityForFadeOut(broken, t);
        DrawModelAtScreenPointOrtho(c.screenX, TruncToInt(c.screenY - t * gCameraZoom),
                                    1.0 - (piece->sizeClass - 1) * 0.07, 0.0, c.turnRate, c.heading - 0.015 * t,
                                    broken);
        KitSetModelOpacity(broken, 1.0);
    }
    DrawModelAtScreenPointOrtho(c.screenX, c.screenY, 1.0 - piece->sizeClass * 0.07, 0.0, c.turnRate, c.heading,
                                gMeteorPieceModels[slot]);
}

void DrawMeteorUnit(int unit)
{
    const UnitRecord* core = UnitAt(unit);
    if (!core) return;
    if (core->hitPoints > 0)
        DrawModelAtScreenPointOrtho(core->screenX, core->screenY, 0.7, 0.0, core->turnRate, core->heading,
                                    gMeteorModel);
    int order[kPieceCount];
    MeteorPieceDrawOrder(core->turnRate, order);
    for (int slot : order) DrawMeteorPiece(unit, slot);
}
