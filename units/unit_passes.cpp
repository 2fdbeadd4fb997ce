// The per-frame unit passes: the update (behaviours by type, tails, off-screen missiles, the tracked point)
// and the three draw passes (models of layer 99, the unit layers 0..11, models of layer 97), with the
// segmented tails, the wisp trails and the loading of unit images.
#include "units/units_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"

#include <cmath>

// Advanced by one on every stage frame that is a multiple of 16 and set back to 0 on reaching 12,
// so it stays in 0..11 and a full cycle takes 192 frames.
uint8_t gUnitAnimPhase;
// Written after the per-record loop: the tracked unit's final position, or a point 200 units ahead
// of the player along its facing when no unit is tracked.
double gTrackedPoint[2];
// Holds the tracked unit's (or the player's) position from before the loop, then is turned into
// that unit's movement over the frame; it is zero whenever no unit is tracked at the end of the
// pass.
double gTrackedStep[2];
// The tracked position pushed one more step ahead. For example, a unit that moved from (100, 50)
// to (104, 47) gives a step of (4, -3) and a look point of (108, 44).
double gCameraLookPoint[2];
// Cleared at the start of every update pass, so it holds only what has been set during the current
// frame.
uint8_t gChainAlert;
SegmentedTail gSegmentedTails[kSegmentedTailCount];
// The ring slot the next tail spawn takes, kept in 0..kSegmentedTailCount-1. Once every slot is in
// use, the oldest slot is reused.
uint8_t gSegmentedTailNext;
// Passed to DrawEquipmentModelAura for the stage-4 rival, stage-6 rival and equipment-model draw
// kinds.
int32_t gRivalEquipmentModel = 1;

// -1 marks a slot with no image loaded. The delete helper only releases positive handles and sets
// every slot back to -1.
ImageHandle gEnemy01Images[4] = {-1, -1, -1, -1};
ImageHandle gEnemy03Images[3] = {-1, -1, -1};
ImageHandle gTankImages[4] = {-1, -1, -1, -1};
ImageHandle gMissileTankImages[4] = {-1, -1, -1, -1};
ImageHandle gSmallJetImages[2] = {-1, -1};
ImageHandle gCoreBoxImage = -1;
ImageHandle gBayonetImages[2] = {-1, -1};
ImageHandle gBrondBodyImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gBrondPieceImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gMineImages[7] = {-1, -1, -1, -1, -1, -1, -1};
ImageHandle gRadiusImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gEggImage = -1;
ModelHandle gChestModel = -1;

namespace {

// Added to a heading to get the direction at right angles to it, across which strips are widened.
constexpr double kHalfPi = 1.5707963267948966;

// Eight trail cells and sixteen wisp-tail cells, cut in LoadUnitImages and drawn one cell per
// strip quad.
ImageHandle gUnitTrailImages[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gWispTailImages[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The sheets the trail and tail cells are cut from.
ImageHandle gTrailSheet = -1;
ImageHandle gTailSheet = -1;

// The tracked unit, or null when none is tracked (an index outside the table counts as none).
const UnitRecord* TrackedUnit() { return UnitAt(gCameraFollowUnit); }

// The behaviour of one record by its type; types without a behaviour, and unknown ones, do nothing.
void RunUnitBehaviour(int i)
{
    // Some types share one update: 3 and 47, 6 and 49, 31 and 32. Types 77 and 78 emit their
    // particle before the shared rival update, while type 79 runs that update without the
    // particle.
    switch (gUnits[i].behaviourType) {
    case 0: UpdateUnitType0(i); break;
    case 2: UpdateUnitType2(i); break;
    case 3: case 47: UpdateUnitType3(i); break;
    case 4: UpdateUnitType4(i); break;
    case 5: UpdateUnitType5(i); break;
    case 6: case 49: UpdateUnitType6(i); break;
    case 7: UpdateUnitType7(i); break;
    case 8: UpdateUnitType8(i); break;
    case 9: UpdateUnitType9(i); break;
    case 11: UpdateUnitType11(i); break;
    case 12: UpdateUnitType12(i); break;
    case 13: UpdateUnitType13(i); break;
    case 14: UpdateUnitType14(i); break;
    case 15: UpdateUnitType15(i); break;
    case 16: UpdateUnitType16(i); break;
    case 17: UpdateUnitType17(i); break;
    case 20: UpdateUnitType20(i); break;
    case 21: UpdateUnitType21(i); break;
    case 22: UpdateUnitType22(i); break;
    // The sword blade draws its trail as kind 14 (trail 1), its twin as kind 19 (trail 2).
    case 23: UpdateOrbitingBlade(i, 1); break;
    case 24: UpdateOrbitingBlade(i, 2); break;
    case 27: UpdateUnitType27(i); break;
    case 29: UpdateUnitType29(i); break;
    case 31: case 32: UpdateUnitType31(i); break;
    case 33: UpdateUnitType33(i); break;
    case 34: UpdateUnitType34(i); break;
    case 35: UpdateUnitType35(i); break;
    case 36: UpdateUnitType36(i); break;
    case 37: UpdateUnitType37(i); break;
    case 38: UpdateUnitType38(i); break;
    case 39: UpdateUnitType39(i); break;
    case 40: UpdateUnitType40(i); break;
    case 41: UpdateUnitType41(i); break;
    case 42: UpdateFallingSword(i); break;
    case 45: UpdateUnitType45(i); break;
    case 46: UpdateUnitType46(i); break;
    case 48: UpdateUnitType48(i); break;
    case 51: UpdateUnitType51(i); break;
    case 64: UpdateUnitType64(i); break;
    case 65: UpdateUnitType65(i); break;
    case 70: UpdateUnitType70(i); break;
    case 71: UpdateUnitType71(i); break;
    case 77: case 78:
        EmitRecurringRivalParticle(i);
        UpdateRecurringRival(i);
        break;
    case 79: UpdateRecurringRival(i); break;
    case 80: UpdateUnitType80(i); break;
    case 81: UpdateUnitType81(i); break;
    case 82: UpdateStage3Rival(i); break;
    case 83: UpdateStage4Rival(i); break;
    case 84: UpdateStage5Rival(i); break;
    case 85: UpdateStage6Rival(i); break;
    case 86: UpdateUnitType86(i); break;
    case 92: UpdateStage8Rival(i); break;
    case 93: UpdateRivalCompanion(i); break;
    case 98: UpdateUnitType98(i); break;
    case 99: UpdateUnitType99(i); break;
    default: break;
    }
}

// Screen position and the drawing-box test the draw passes share.
void PlaceOnScreen(UnitRecord& u, double cameraX, double cameraY)
{
    // Truncates the offset from the camera. A record counts as on screen when x is in -160..960
    // and y is in -200..800, bounds included. For example, world x 1000 with camera x 100 gives
    // 900, which is inside.
    u.screenX = TruncToInt(u.worldX - cameraX);
    u.screenY = TruncToInt(u.worldY - cameraY);
    u.onScreen = (u.screenX >= -160 && u.screenX <= 960 && u.screenY >= -200 && u.screenY <= 800) ? 1 : 0;
}

// The two ends of a strip segment: the point moved +/- half its width across its heading, minus the camera.
struct StripEnd {
    int ax, ay, bx, by;
};

// Point a is shifted by +halfWidth along heading + pi/2 and point b by -halfWidth. For example,
// heading 0 and halfWidth 8 put a at (x, y + 8) and b at (x, y - 8), before the camera is
// subtracted.
StripEnd StripEndAt(double x, double y, double heading, double halfWidth, double cameraX, double cameraY)
{
    double nx = halfWidth * std::cos(heading + kHalfPi);
    double ny = halfWidth * std::sin(heading + kHalfPi);
    return {TruncToInt(x + nx - cameraX), TruncToInt(y + ny - cameraY), TruncToInt(x - nx - cameraX),
            TruncToInt(y - ny - cameraY)};
}

void DrawStripQuad(const StripEnd& from, const StripEnd& to, ImageHandle image)
{
    // The corners go from.a, from.b, to.b, to.a, so they run around the quad's edge instead of
    // crossing it.
    DrawZoomedQuad(from.ax, from.ay, from.bx, from.by, to.bx, to.by, to.ax, to.ay, image);
}

// Cuts count cells of w x h at (x, y + k * h) out of a sheet into handles.
void CutColumn(ImageHandle sheet, int x, int w, int h, int count, ImageHandle* handles)
{
    // Cells are stacked down one column of the sheet. For example, k = 3 with h = 8 takes the cell
    // whose top is at y = 24.
    for (int k = 0; k < count; ++k) handles[k] = KitCreateSubImage(x, k * h, w, h, sheet);
}

void DeleteImages(ImageHandle* handles, int count)
{
    for (int k = 0; k < count; ++k) {
        // Only positive handles are released, but every slot is set to -1 whatever it held.
        if (handles[k] > 0) KitDeleteHandle(handles[k]);
        handles[k] = -1;
    }
}

void LoadStrip(const char* path, ImageHandle* handles, int count)
{
    // The previous handles are released first, so calling the loader again replaces the images
    // instead of keeping the old ones.
    DeleteImages(handles, count);
    LoadImageStripByLayout(path, handles);
}

void LoadSingle(const char* path, ImageHandle& handle)
{
    DeleteImages(&handle, 1);
    handle = KitLoadImage(path);
}

// One record of a model pass (layers 99 and 97).
void DrawModelUnit(int i, double cameraX, double cameraY)
{
    UnitRecord& u = gUnits[i];
    PlaceOnScreen(u, cameraX, cameraY);
    // Meteors are marked visible by group before the on-screen test, so the mark is made even for
    // a meteor outside the box.
    if (u.drawKind == UnitDrawKindMeteor) MarkUnitVisibleByGroup(i);
    if (!u.onScreen) return;
    switch (u.drawKind) {
    case UnitDrawKindChest: DrawChestUnit(i); break;
    case UnitDrawKindWall: DrawWallUnit(i); break;
    case UnitDrawKindPillar: DrawPillarModel(u.screenX, u.screenY, u.heading, u.turnRate, 0.0); break;
    case UnitDrawKindMeteor: DrawMeteorUnit(i); break;
    default: break;
    }
}

void DrawModelLayer(uint8_t layer, double cameraX, double cameraY)
{
    // Only live records whose layer matches exactly are drawn, in table order.
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].alive != 0 && gUnits[i].drawLayer == layer) DrawModelUnit(i, cameraX, cameraY);
}

} // namespace

// ---- the update pass ---------------------------------------------------------------------------------------

void UpdateUnits()
{
    // The per-frame state is reset and advanced before any record runs: the chain alert, the
    // animation phase, the dash marks and the pilot sprite phase.
    gChainAlert = 0;
    // Because of the short-circuit, the phase is only incremented on frames where gStageFrame is a
    // multiple of 16.
    if (gStageFrame % 16 == 0 && ++gUnitAnimPhase >= 12) gUnitAnimPhase = 0;
    AgeDashMarks();
    if (SixFrameWorkRanThisFrame()) AdvancePilotSpritePhase();

    // The start position is stored in gTrackedStep now so that the movement over the frame can be
    // taken after the loop.
    const UnitRecord* tracked = TrackedUnit();
    gTrackedStep[0] = tracked ? tracked->worldX : gPlayer.worldX;
    gTrackedStep[1] = tracked ? tracked->worldY : gPlayer.worldY;

    // These shared passes run before any behaviour. The segmented tails therefore steer toward
    // where their owners stood at the end of the previous frame.
    ApplyKnockbacks();
    BeginLockOnChoice();
    UpdateSegmentedTails();
    LaunchOffscreenUnitMissiles();

    // Read once here and used for every record's countdownA.
    const bool sixFrameWork = SixFrameWorkRanThisFrame();
    // A record spawned above the current index runs this frame; one below it waits for the next frame.
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.alive == 0) continue;
        // countdownA only ticks on frames where the six-frame work ran; countdownB and hitFlash
        // tick every frame.
        if (sixFrameWork && u.countdownA > 0) --u.countdownA;

        // A record is scored as a lock-on candidate only if all of these hold: no lock-on delay,
        // the volley timer has run out, enemy fire is on, it was on screen at the last placement,
        // it is targetable, and fewer than 10 locks are held. The distance to the cursor is
        // truncated to an int.
        if (gLockOnDelay <= 0.0 && gVolleyTimer <= 0 && gEnemyFireEnabled && u.onScreen && u.targetable &&
            gLockOnCount < 10) {
            double d = PointDistance(u.worldX, u.worldY, gWorldCursorX, gWorldCursorY);
            ScoreLockOnCandidate(i, TruncToInt(d), 1.0);
        }

        // The history is shifted before the record moves, so the positions it holds come from
        // earlier frames.
        ShiftUnitHistory(i);
        // A record that follows a valid leader takes the leader step instead of its own behaviour.
        // Behaviour types above 99 run nothing.
        if (IsUnitIndex(u.followUnit)) FollowLeaderUnit(i);
        else if (u.behaviourType <= 99) RunUnitBehaviour(i);

        if (u.countdownB > 0) --u.countdownB;
        if (u.hitFlash > 0) --u.hitFlash;
    }

    // The tracked unit is looked up again so that the step and the look point use positions from
    // after every behaviour has run.
    tracked = TrackedUnit();
    if (tracked) {
        gTrackedPoint[0] = tracked->worldX;
        gTrackedPoint[1] = tracked->worldY;
        gTrackedStep[0] = tracked->worldX - gTrackedStep[0];
        gTrackedStep[1] = tracked->worldY - gTrackedStep[1];
        gCameraLookPoint[0] = tracked->worldX + gTrackedStep[0];
        gCameraLookPoint[1] = tracked->worldY + gTrackedStep[1];
    } else {
        // With nothing tracked, the tracked point and the look point coincide, 200 units ahead of
        // the player.
        gTrackedPoint[0] = gCameraLookPoint[0] = gPlayer.worldX + 200.0 * std::cos(gPlayer.facing);
        gTrackedPoint[1] = gCameraLookPoint[1] = gPlayer.worldY + 200.0 * std::sin(gPlayer.facing);
        gTrackedStep[0] = gTrackedStep[1] = 0.0;
    }

    // Ship parts and the held or thrown item are updated after every unit record has moved.
    UpdateShipParts();
    UpdateHeldItemAndThrown();
}

void LaunchOffscreenUnitMissiles()
{
    const int difficulty = GetDifficultyIndex();
    // Only difficulty indices 2 and 3 launch these missiles.
    if (difficulty != 2 && difficulty != 3) return;
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        // A timer of 0 means the record has no pending launch. Live records with hit points count
        // it down by one each frame.
        if (u.alive == 0 || u.hitPoints <= 0 || u.missileLaunchTimer == 0) continue;
        --u.missileLaunchTimer;
        const int timer = u.missileLaunchTimer;
        // A countdown fires at most twice: when the timer reaches 60 and when it reaches 1.
        if (timer != 60 && timer != 1) continue;
        // Only records outside the screen box at their last placement, and less than 2000 units
        // from the player, fire.
        if (u.onScreen) continue;
        if (PointDistance(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY) >= 2000.0) continue;
        const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
        const double x = u.worldX;
        const double y = u.worldY;
        // Difficulty 2 fires one missile per volley (kind 1 at 60, kind 0 at 1). Difficulty 3
        // fires two at 60, then three at 1, with the two kind-0 missiles turned plus and minus 1
        // radian from the shared angle.
        if (difficulty == 2) {
            LaunchEnemyMissile(i, timer == 60 ? 1 : 0, x, y, a, 1);
        } else if (timer == 60) {
            LaunchEnemyMissile(i, 1, x, y, a, 1);
            LaunchEnemyMissile(i, 0, x, y, a, 2);
        } else {
            LaunchEnemyMissile(i, 1, x, y, a, 1);
            LaunchEnemyMissile(i, 0, x, y, a + 1.0, 1);
            LaunchEnemyMissile(i, 0, x, y, a - 1.0, 1);
        }
    }
}

// ---- segmented tails -----------------------------------------------------------------------------------------

void SpawnSegmentedTail(int unit)
{
    // An unknown unit spawns nothing and leaves the ring position unchanged.
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    // The slot is taken by ring order whether or not it is active, so a live tail in that slot is
    // written over.
    const int k = gSegmentedTailNext % kSegmentedTailCount;
    SegmentedTail& tail = gSegmentedTails[k];
    tail.ownerUnit = unit;
    tail.active = 1;
    tail.alpha = 160;
    tail.x = u->worldX;
    tail.y = u->worldY;
    // The starting heading is the slot number in radians, so tails spawned in neighbouring slots
    // set off in different directions.
    tail.heading = double(k);
    tail.turnRate = 0.0;
    tail.stepLength = 0.0;
    // All 32 history points start at the owner, so the first frames draw a collapsed strip that
    // unrolls as the tail moves.
    for (int j = 0; j < 32; ++j) {
        tail.tailX[j] = u->worldX;
        tail.tailY[j] = u->worldY;
        tail.tailHeading[j] = 0.0;
    }
    gSegmentedTailNext = uint8_t((k + 1) % kSegmentedTailCount);
}

void UpdateSegmentedTails()
{
    for (int k = 0; k < kSegmentedTailCount; ++k) {
        SegmentedTail& tail = gSegmentedTails[k];
        // The slots are visited in ring order. A tail whose owner index is no longer valid is
        // freed at once.
        if (tail.active != 1) continue;
        const UnitRecord* owner = UnitAt(tail.ownerUnit);
        if (!owner) {
            tail.active = 0;
            tail.ownerUnit = -1;
            continue;
        }
        // The two tails of a wisp aim alternately ahead of and at it, swapping as the blink phase flips.
        double aimX = owner->worldX;
        double aimY = owner->worldY;
        // The slot's parity is compared with gBlinkPhase to choose whether this tail aims 20 units
        // ahead of the owner or at the owner itself.
        if ((k & 1) == gBlinkPhase) {
            aimX += 20.0 * std::cos(owner->heading);
            aimY += 20.0 * std::sin(owner->heading);
        }
        const double a = AngleToPoint(aimX, aimY, tail.x, tail.y);
        // The turn rate builds by 0.02 per frame while the heading is more than 0.2 radians off,
        // otherwise decays to a tenth, and is clamped to plus or minus 0.3.
        const double d = AngleDifference(tail.heading, a);
        if (d > 0.2) tail.turnRate += 0.02;
        else if (d < -0.2) tail.turnRate -= 0.02;
        else tail.turnRate *= 0.1;
        if (tail.turnRate > 0.3) tail.turnRate = 0.3;
        if (tail.turnRate < -0.3) tail.turnRate = -0.3;
        tail.heading += tail.turnRate;
        // Tight turns shorten the step. At turn 0 with owner speed 4 the step is 14; at turn 0.3
        // it is cos(1.5) * 12 + 2, about 2.85.
        tail.stepLength = std::cos(5.0 * tail.turnRate) * (owner->speed + 8.0) + 2.0;

        // The history is shifted from the end, so index 0 is always the newest point. The head is
        // recorded before it moves, so index 0 holds last frame's head.
        for (int j = 31; j > 0; --j) {
            tail.tailX[j] = tail.tailX[j - 1];
            tail.tailY[j] = tail.tailY[j - 1];
            tail.tailHeading[j] = tail.tailHeading[j - 1];
        }
        tail.tailX[0] = tail.x;
        tail.tailY[0] = tail.y;
        tail.tailHeading[0] = tail.heading;
        tail.x += tail.stepLength * std::cos(tail.heading);
        tail.y += tail.stepLength * std::sin(tail.heading);

        // Once the owner has no hit points, alpha drops by 10 per frame and stops at 0. From 160
        // this takes 16 frames.
        if (owner->hitPoints <= 0) tail.alpha = tail.alpha > 10 ? uint8_t(tail.alpha - 10) : 0;
        // A dead owner frees the tail, but only after this frame's step has been taken.
        if (owner->alive == 0) {
            tail.active = 0;
            tail.ownerUnit = -1;
        }
    }
}

void DrawSegmentedTails(double cameraX, double cameraY)
{
    for (const SegmentedTail& tail : gSegmentedTails) {
        if (tail.active != 1) continue;
        // Additive blending at 35% of the tail's alpha: 160 gives 56.
        KitSetDrawBlendMode(BlendModeAdd, TruncToInt(tail.alpha * 0.35));
        StripEnd from = StripEndAt(tail.x, tail.y, tail.heading, 8.0, cameraX, cameraY);
        // Each tail is 16 quads through history points 0, 2, ... 30, each quad with its own cell.
        // History point 31 is never drawn.
        for (int q = 0; q < 16; ++q) {
            const int j = q * 2;
            StripEnd to = StripEndAt(tail.tailX[j], tail.tailY[j], tail.tailHeading[j], 8.0, cameraX, cameraY);
            DrawStripQuad(from, to, gWispTailImages[q]);
            from = to;
        }
        // The blend mode is reset after each tail, so later draws are not added.
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
}

void DrawUnitTrail(int unit, double cameraX, double cameraY)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    // A wreck only draws its trail from stateTimer 30 onward, with strength 3 * timer - 90: 30
    // gives 0, 50 gives 60, 80 gives 150.
    if (u->behaviourType == UnitTypeWreck) {
        if (u->stateTimer < 30) return;
        KitSetDrawBlendMode(BlendModeAdd, u->stateTimer * 3 - 90);
    } else {
        KitSetDrawBlendMode(BlendModeAdd, 160);
    }
    StripEnd from = StripEndAt(u->worldX, u->worldY, u->heading, 10.0, cameraX, cameraY);
    for (int q = 0; q < 8; ++q) {
        // The history indices read are 0, 4, 8, ... 28, with half-width 10 at every point.
        const int j = q == 0 ? 0 : q * 4;
        StripEnd to = StripEndAt(u->historyX[j], u->historyY[j], u->historyHeading[j], 10.0, cameraX, cameraY);
        DrawStripQuad(from, to, gUnitTrailImages[q]);
        from = to;
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// ---- the draw passes -----------------------------------------------------------------------------------------

int UpdateUnitScreenPositions(double cameraX, double cameraY)
{
    // Returns the on-screen flag of the last live record in table order, or 0 when no record is
    // alive.
    int last = 0;
    for (UnitRecord& u : gUnits) {
        if (u.alive == 0) continue;
        PlaceOnScreen(u, cameraX, cameraY);
        // Main-gun hulls use the zoomed-view test with 1.5 in place of the fixed box.
        if (u.drawKind == UnitDrawKindMainGunHull) u.onScreen = uint8_t(IsInsideZoomedView(u.screenX, u.screenY, 1.5));
        last = u.onScreen;
    }
    return last;
}

void DrawUnits(int cycle, double cameraX, double cameraY)
{
    // Radar markers, ship parts, segmented tails and soul fires are all drawn before any unit
    // record.
    DrawRadarMarkers(cameraX, cameraY);
    DrawShipParts(cameraX, cameraY);
    DrawSegmentedTails(cameraX, cameraY);
    DrawSoulFires(cameraX, cameraY);

    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        // The layer is compared as a signed byte, so values read as 12..127, which include the
        // model layers 97 and 99, are skipped here.
        if (u.alive == 0 || int8_t(u.drawLayer) >= 12) continue;
        PlaceOnScreen(u, cameraX, cameraY);
        // For these kinds, the on-screen flag becomes the result of the aura call. That call is
        // made before the on-screen test.
        switch (u.drawKind) {
        case UnitDrawKindStage4Rival:
        case UnitDrawKindStage6Rival:
        case UnitDrawKindEquipmentModel:
            u.onScreen = uint8_t(DrawEquipmentModelAura(gRivalEquipmentModel, 1));
            break;
        case UnitDrawKindEquipmentAura: u.onScreen = uint8_t(DrawEquipmentModelAura(0, 1)); break;
        case UnitDrawKindMainGunHull: u.onScreen = uint8_t(IsInsideZoomedView(u.screenX, u.screenY, 1.5)); break;
        default: break;
        }
        if (!u.onScreen) continue;
        // A record following a leader is always drawn as kind 4, without a trail, whatever its
        // draw kind is.
        if (IsUnitIndex(u.followUnit)) {
            DrawUnitKind4(i, cycle);
            continue;
        }
        switch (u.drawKind) {
        case 0:
            // (cycle % 2 + 2) % 2 is 0 or 1 even for a negative cycle, so this kind uses only the
            // first two of the four images.
            DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 30, 30, 1.0, u.heading, gEnemy01Images[(cycle % 2 + 2) % 2],
                                        1, 0);
            DrawUnitTrail(i, cameraX, cameraY);
            break;
        case 2: DrawUnitKind2(i); break;
        case 3: DrawUnitKind3(i); break;
        case 4:
            DrawUnitKind4(i, cycle);
            DrawUnitTrail(i, cameraX, cameraY);
            break;
        case 5: DrawUnitKind5(i, cycle); break;
        case 6: DrawUnitKind6(i); break;
        case 7: DrawUnitKind7(i); break;
        case 8: DrawUnitKind8(i); break;
        case 9: DrawUnitKind9(i); break;
        case 10: DrawUnitKind10(i); break;
        // The angle drawn is turnRate plus heading. The blade's swing trail is trail 1, matching
        // type 23 in the update.
        case 14:
            DrawSwordModel(u.screenX, u.screenY, 0.0, u.turnRate + u.heading, u.animState);
            DrawSwingTrail(1, 0, cameraX, cameraY);
            break;
        case 15: DrawWandModel(u.screenX, u.screenY, u.steerTargetX); break;
        case 16: DrawScrollModel(u.screenX, u.screenY, u.steerTargetX, 1.0); break;
        case 17: DrawUnitKind17(i); break;
        case 18: DrawUnitKind18(i); break;
        // The kind-19 model is drawn only for variant 0, but its swing trail (trail 2) is drawn
        // for every variant.
        case 19:
            if (u.variant == 0) DrawUnitKind19(u.screenX, u.screenY, u.turnRate + u.heading, u.typeDouble);
            DrawSwingTrail(2, 0, cameraX, cameraY);
            break;
        case 21:
            DrawUnitKind21(i);
            DrawUnitTrail(i, cameraX, cameraY);
            break;
        case 22: DrawStage8Rival(i); break;
        case 24: DrawRecurringRival(i); break;
        case 25: DrawStage3Rival(i); break;
        case 26: DrawStage4Rival(i); break;
        case 27: DrawRivalSprite(i, 2); break;
        case 28: DrawStage5Rival(i); break;
        case 30: DrawUnitKind30(i); break;
        case 31: DrawUnitKind31(i); break;
        case 32: DrawUnitKind32(i); break;
        case 35: DrawEnemyHitFlashRing(i); break;
        case 65: case 66: case 67: case 69: case 71: case 72: case 73: case 75: case 76:
        case 101: case 102: case 104: case 105:
            DrawShipUnit(i);
            break;
        default: break;
        }
    }

    // The held or thrown item is drawn after every unit record of layers below 12.
    DrawHeldItemAndThrown(cameraX, cameraY);
}

void DrawUnitsLayer99(double cameraX, double cameraY) { DrawModelLayer(99, cameraX, cameraY); }

void DrawUnitsLayer97(double cameraX, double cameraY) { DrawModelLayer(97, cameraX, cameraY); }

// ---- images ---------------------------------------------------------------------------------------------------

void LoadUnitImages()
{
    LoadCarryImages();

    // Both sheets and their cells are released first, so this loader can run again without keeping
    // the previous images.
    DeleteImages(gUnitTrailImages, 8);
    DeleteImages(gWispTailImages, 16);
    DeleteImages(&gTrailSheet, 1);
    DeleteImages(&gTailSheet, 1);
    gTrailSheet = KitLoadImage("RES\\gra\\enemy033.png");
    // Both columns are cut at x = 24 with 16 x 8 cells: eight trail cells at y 0..56 and sixteen
    // tail cells at y 0..120.
    CutColumn(gTrailSheet, 24, 16, 8, 8, gUnitTrailImages);
    gTailSheet = KitLoadImage("RES\\gra\\WISPpart.png");
    CutColumn(gTailSheet, 24, 16, 8, 16, gWispTailImages);

    LoadStrip("RES\\gra\\enemy01.png", gEnemy01Images, 4);
    // The first two enemy03 images come from the strip; the third is loaded as a separate image.
    LoadStrip("RES\\gra\\enemy03.png", gEnemy03Images, 2);
    LoadSingle("RES\\gra\\enemy032.png", gEnemy03Images[2]);
    LoadStrip("RES\\gra\\enemy02_tank02.png", gTankImages, 4);
    LoadStrip("RES\\gra\\enemy02_MSSLtank.png", gMissileTankImages, 4);
    LoadStrip("RES\\gra\\small_jet.png", gSmallJetImages, 2);
    LoadSingle("RES\\gra\\CoreBOX.png", gCoreBoxImage);
    LoadSingle("RES\\gra\\bayonet.png", gBayonetImages[0]);
    LoadSingle("RES\\gra\\bayonet02.png", gBayonetImages[1]);
    LoadStrip("RES\\gra\\brond\\Brond001.png", gBrondBodyImages, 8);
    LoadStrip("RES\\gra\\brond\\Brond002.png", gBrondPieceImages, 8);
    LoadBrondArmImages();
    LoadShipImages();
    LoadStrip("RES\\gra\\enemyMine.png", gMineImages, 7);
    LoadRecurringRivalImages();
    LoadStage3RivalImages();
    LoadStage5RivalImages();
    LoadStage6RivalImages();

    // The six frames run as the cycle 0, 1, 2, 3, 4, 3, 2, 5.
    ImageHandle radius[6] = {-1, -1, -1, -1, -1, -1};
    DeleteImages(gRadiusImages, 8);
    LoadImageStripByLayout("RES\\gra\\player\\RADIUS.png", radius, 0, 1);
    const int cycle[8] = {0, 1, 2, 3, 4, 3, 2, 5};
    // Frames 2 and 3 each fill two of the eight slots, so those handles appear twice in
    // gRadiusImages.
    for (int k = 0; k < 8; ++k) gRadiusImages[k] = radius[cycle[k]];

    // Only a positive chest model handle is released before the model is loaded again.
    if (gChestModel > 0) KitDeleteModel(gChestModel);
    gChestModel = KitLoadModel("RES\\gra\\obj\\chest.mqo");
    LoadAllModels();
    LoadSingle("UDT\\ships\\egg.png", gEggImage);
}
