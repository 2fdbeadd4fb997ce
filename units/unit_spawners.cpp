// Every way a unit enters the table: the single spawners with their fixed field sets, the composite ones
// (pilot wisps, bayonet pairs, the Brond with its arm pieces, the meteor), the formations (rings, chains,
// rows) and the waypoint routes the route-following units steer along.
#include "units/units_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

// Route points are stored in world units, 100 times the pairs given to SetUnitRoute.
// FollowUnitRoute treats an x of -1 at the next point as the end of the route.
int32_t gUnitRoutes[kRouteCount][kRoutePoints][2];

namespace {

constexpr int kChainMaxMembers = 12;   // the members one chain call keeps track of
constexpr int kChainRingMaxSlots = 7;  // the chained slots one ring call keeps track of

// Steps 1 and 2 of the spawn rule: the first free record of the class, reset, and the class stamped unless
// the spawner leaves it. -1 when none is free.
int TakeFreeRecord(int slotClass, bool stampClass = true)
{
    // The record is reset before its class is stamped. Class 0 is never stamped, and neither is
    // any class when stampClass is false.
    const int i = FindFreeUnit(slotClass);
    if (i < 0) return -1;
    ResetUnit(i);
    if (stampClass && slotClass != 0) gUnits[i].slotClass = uint8_t(slotClass);
    return i;
}

// Step 3's values every spawner writes.
UnitRecord& WriteSpawn(int i, double x, double y, double heading, uint8_t type, uint8_t variant, uint8_t drawKind,
                       int hitPoints, double speed)
{
    // routeIndex starts at -1 here, so spawners that take a route must write it after this call.
    // Hit points pass through SaturateHitPoints.
    UnitRecord& u = gUnits[i];
    u.worldX = x;
    u.worldY = y;
    u.alive = 1;
    u.onScreen = 0;
    u.heading = heading;
    u.stateTimer = 0;
    u.routeIndex = -1;
    u.behaviourType = type;
    u.variant = variant;
    u.drawKind = drawKind;
    u.hitPoints = SaturateHitPoints(hitPoints);
    u.speed = speed;
    return u;
}

void SetTargetFlag(UnitRecord& u, int targetFlag)
{
    // Each call with a nonzero flag adds one to gStageTargetsLeft. This is why spawners that can
    // still be undone set the flag only after their last possible failure.
    if (targetFlag != 0) {
        u.targetClass = 1;
        ++gStageTargetsLeft;
    } else {
        u.targetClass = 0;
    }
}

void SetVelocityAlongHeading(UnitRecord& u, double length)
{
    u.velocityX = length * std::cos(u.heading);
    u.velocityY = length * std::sin(u.heading);
}

void SetHomeAtPosition(UnitRecord& u)
{
    u.homeX = u.worldX;
    u.homeY = u.worldY;
}

// Step 5: a spawner that takes a pilot record gives the record back when none is free.
bool AttachPilotOrUndo(int i, int kind)
{
    // On failure the unit record is reset, so the caller may return -1 with nothing left placed.
    if (AttachPilotRecord(i, kind) >= 0) return true;
    ResetUnit(i);
    return false;
}

// The tailed wisps of types 3 and 5 share every value but the size class.
int SpawnTailedWisp(uint8_t type, double x, double y, double heading, int targetFlag, int route)
{
    // Uses class 0 and no class stamp. The two tails go into the next two ring slots and start at
    // the wisp.
    const int i = TakeFreeRecord(0);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, type, 0, UnitDrawKindTailedWisp, 100, 2.0);
    // Written after WriteSpawn, which sets the route to -1.
    u.routeIndex = int8_t(route);
    u.drawLayer = 1;
    u.kindFlag = 2;
    SetVelocityAlongHeading(u, 1.0);
    SetHomeAtPosition(u);
    u.typeParam = 12;
    u.typeValue = 0;
    SetTargetFlag(u, targetFlag);
    SpawnSegmentedTail(i);
    SpawnSegmentedTail(i);
    return i;
}

// Wands and scrolls: one spawner but for the type, variant and draw kind.
int SpawnWandOrScroll(uint8_t type, uint8_t variant, uint8_t drawKind, double x, double y, double heading)
{
    // Wand and scroll records use class 33. Their velocity fields hold the spawn position.
    const int i = TakeFreeRecord(33);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, type, variant, drawKind, 20, 0.0);
    u.kindFlag = 2;
    u.sizeClass = 0;
    u.typeParam = 12;
    u.velocityX = x;
    u.velocityY = y;
    SetHomeAtPosition(u);
    // The spin direction comes from the parity of the spawn column.
    u.turnRate = TruncToInt(x) % 2 != 0 ? -0.4 : 0.4;
    return i;
}

// A carried wisp with five pieces of rubble that travel with it, never drawn.
int AddCarriedRubble(int wisp)
{
    // A wisp that found no record carries nothing: the rubble would name record -1 as its carrier.
    if (wisp < 0) return -1;
    const UnitRecord& w = gUnits[wisp];
    for (int k = 0; k < 5; ++k) {
        // A rubble piece that finds no record is skipped, and the rest are still placed. The wisp
        // index is returned whatever happens to the rubble.
        const int r = SpawnUnitType36(w.worldX, w.worldY, w.heading);
        if (r < 0) continue;
        gUnits[r].drawLayer = 97;
        gUnits[r].parentUnit = int8_t(wisp);
    }
    return wisp;
}

// One piece of the Brond: the first free class-25 record, written over without a reset. -1 when none is free.
int PlaceBrondPiece(int body, uint8_t variant, double steerY, int typeValue, double typeDouble, uint8_t drawKind)
{
    // Because the record is not reset, any field not written below keeps its earlier value. The
    // class is stamped as 25 by hand.
    const int i = FindFreeUnit(25);
    if (i < 0) return -1;
    const UnitRecord& b = gUnits[body];
    UnitRecord& p = WriteSpawn(i, b.worldX, b.worldY, b.heading, UnitTypeBrondArm, variant, drawKind, 390, 0.0);
    p.slotClass = 25;
    p.armourPercent = 80;
    p.kindFlag = 5;
    p.targetable = 0;
    p.typeParam = -24;
    p.turnRate = 1.0;
    p.parentUnit = int8_t(body);
    p.steerTargetY = steerY;
    p.typeValue = typeValue;
    p.typeDouble = typeDouble;
    return i;
}

// An upper arm with its lower piece, which remembers its arm and where it started.
bool PlaceBrondArm(int body, double steerY)
{
    // The upper arm is placed first. If the lower piece then fails, the upper arm stays placed and
    // false is returned.
    const int arm = PlaceBrondPiece(body, 1, steerY, 60, 0.0, UnitDrawKindBrondPiece8);
    if (arm < 0) return false;
    const int lower = PlaceBrondPiece(body, 40, 0.1, 0, 0.0, UnitDrawKindBrondArm);
    if (lower < 0) return false;
    UnitRecord& l = gUnits[lower];
    // The lower piece stores the arm's record index, truncated to a byte. Its velocity fields hold
    // the start position.
    l.coinDropCode = uint8_t(arm);
    l.velocityX = l.worldX;
    l.velocityY = l.worldY;
    return true;
}

} // namespace

// ---- routes ------------------------------------------------------------------------------------------------

void SetUnitRoute(int route, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int x5, int y5)
{
    // An out-of-range route index writes nothing.
    if (route < 0 || route >= kRouteCount) return;
    const int pairs[5][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}, {x5, y5}};
    auto& points = gUnitRoutes[route];
    for (int k = 0; k < 5; ++k) {
        // Pairs are scaled by 100. For example, (12, 34) becomes (1200, 3400). Writing stops after
        // the first point whose following pair is (0, 0).
        points[k][0] = pairs[k][0] * 100;
        points[k][1] = pairs[k][1] * 100;
        // The fifth pair is the last there is: nothing after it is read.
        if (k == 4 || (pairs[k + 1][0] == 0 && pairs[k + 1][1] == 0)) break;
    }
}

void FollowUnitRoute(int unit)
{
    UnitRecord* u = UnitAt(unit);
    // Records without a route (index below 0) and unknown records are left alone.
    if (!u || u->routeIndex < 0) return;
    if (u->routeIndex >= kRouteCount || u->waypointIndex < 0 || u->waypointIndex >= kRoutePoints) {
        u->routeIndex = -1; // a damaged route index follows nothing
        return;
    }
    const int32_t* point = gUnitRoutes[u->routeIndex][u->waypointIndex];
    // Units on one route keep apart by steering for points spread around the waypoint.
    u->homeX = point[0] + 140.0 * std::cos(double(unit));
    u->homeY = point[1] + 140.0 * std::sin(double(unit));
    // The waypoint is not passed until the record is within 600 of its spread-out home point.
    if (PointDistance(u->homeX, u->homeY, u->worldX, u->worldY) >= 600.0) return;
    const int next = u->waypointIndex + 1;
    // A full route has no ninth waypoint to look at: its end is the end of the route.
    if (next >= kRoutePoints || gUnitRoutes[u->routeIndex][next][0] == -1) u->routeIndex = -1;
    else u->waypointIndex = int8_t(next);
}

// ---- single spawners ---------------------------------------------------------------------------------------

int SpawnUnitType0(double x, double y, double heading, int route)
{
    // A plain wisp: class 0, 50 hit points, speed 4. Its velocity fields hold the spawn position.
    const int i = TakeFreeRecord(0);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeWisp, 0, UnitDrawKindWisp, 50, 4.0);
    u.drawLayer = 1;
    u.typeParam = 12;
    u.historyEnabled = 1;
    u.routeIndex = int8_t(route);
    u.velocityX = x;
    u.velocityY = y;
    u.targetClass = 0;
    return i;
}

// A type-0 wisp retyped as a formation member. Its group is stored in parentUnit and its member
// count in animState.
int SpawnUnitType4(double x, double y, double heading, int group)
{
    const int i = SpawnUnitType0(x, y, heading, -1);
    if (i < 0) return -1;
    UnitRecord& u = gUnits[i];
    u.behaviourType = UnitTypeFormationMember;
    u.parentUnit = int8_t(group);
    u.animState = uint8_t(CountGroupMembers(group));
    return i;
}

int SpawnUnitType7(double x, double y, double heading, int targetFlag)
{
    // Class 5 and speed 6. The history is filled from the spawn position before the pilot is
    // attached.
    const int i = TakeFreeRecord(5);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeJet, 0, UnitDrawKindWisp, 50, 6.0);
    SetVelocityAlongHeading(u, 1.0);
    u.sizeClass = 6;
    u.typeParam = 12;
    u.historyEnabled = 1;
    FillUnitHistory(i);
    // The target flag is set only once the pilot is attached, so an undone jet is never counted as
    // a target.
    if (!AttachPilotOrUndo(i, 1)) return -1;
    SetTargetFlag(u, targetFlag);
    return i;
}

int SpawnUnitType9(double x, double y, double heading)
{
    const int i = SpawnUnitType7(x, y, heading, 1);
    if (i < 0) return -1; // nothing to retype
    // Built as a jet that always counts as a target, then retyped.
    gUnits[i].behaviourType = UnitTypeEscortAttacker;
    return i;
}

int SpawnUnitType8(double x, double y, double heading)
{
    const int i = TakeFreeRecord(5);
    if (i < 0) return -1;
    // Variant 10, with a small turn rate of 0.001.
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeMissileCarrier, 10, UnitDrawKindWisp, 50, 6.0);
    u.turnRate = 0.001;
    u.sizeClass = 6;
    u.typeParam = 12;
    u.historyEnabled = 1;
    u.targetClass = 0;
    return i;
}

int SpawnUnitType3(double x, double y, double heading, int targetFlag, int route)
{
    return SpawnTailedWisp(UnitTypeTailedWisp, x, y, heading, targetFlag, route);
}

int SpawnUnitType5(double x, double y, double heading, int targetFlag, int route)
{
    const int i = SpawnTailedWisp(UnitTypeTailedWispGunner, x, y, heading, targetFlag, route);
    // Type 5 differs from type 3 only in its size class, 12.
    if (i >= 0) gUnits[i].sizeClass = 12;
    return i;
}

int SpawnUnitType3WithRubble(double x, double y, double heading, int targetFlag, int route)
{
    return AddCarriedRubble(SpawnUnitType3(x, y, heading, targetFlag, route));
}

int SpawnUnitType5WithRubble(double x, double y, double heading, int targetFlag, int route)
{
    return AddCarriedRubble(SpawnUnitType5(x, y, heading, targetFlag, route));
}

int SpawnUnitType11(double x, double y, double heading)
{
    // The inner wisp and the pilot record are both checked: a ring must never link record -1.
    const int i = SpawnUnitType0(x, y, heading, -1);
    if (i < 0) return -1;
    const int pilot = AttachPilotRecord(i, 1);
    if (pilot < 0) {
        ResetUnit(i);
        return -1;
    }
    gUnits[i].behaviourType = UnitTypeRingLeader;
    return pilot;
}

int SpawnUnitType12(int leader, double x, double y, double heading)
{
    // The leader index is passed as the formation group. As with type 11, the pilot index is
    // returned.
    const int i = SpawnUnitType4(x, y, heading, leader);
    if (i < 0) return -1;
    const int pilot = AttachPilotRecord(i, 1);
    if (pilot < 0) {
        ResetUnit(i);
        return -1;
    }
    gUnits[i].behaviourType = UnitTypeRingMember;
    return pilot;
}

int SpawnUnitType13(double x, double y, double heading, int route, int pilotKind)
{
    // 100 hit points are added to the wisp's 50, giving 150. The caller's pilotKind is written to
    // the pilot record after it is attached as kind 1.
    const int i = SpawnUnitType0(x, y, heading, route);
    if (i < 0) return -1;
    const int pilot = AttachPilotRecord(i, 1);
    if (pilot < 0) {
        ResetUnit(i);
        return -1;
    }
    UnitRecord& u = gUnits[i];
    u.hitPoints = SaturateHitPoints(u.hitPoints + 100);
    u.behaviourType = UnitTypeDashingWisp;
    FillUnitHistory(i);
    gPilots[pilot].pilotKind = uint8_t(pilotKind);
    return pilot;
}

int SpawnUnitType14(double x, double y, double heading)
{
    // An escort jet: class 6, 20 hit points, speed 4.
    const int i = TakeFreeRecord(6);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeEscortJet, 0, UnitDrawKindWisp, 20, 4.0);
    u.drawLayer = 1;
    u.typeParam = 12;
    u.historyEnabled = 1;
    u.targetClass = 0;
    return i;
}

int SpawnUnitType27(double x, double y, double heading)
{
    // A chain member uses class 34 and the glowing-wisp draw kind. Chain links are set by the
    // chain spawners.
    const int i = TakeFreeRecord(34);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeChain, 0, UnitDrawKindGlowingWisp, 20, 4.0);
    u.drawLayer = 1;
    u.typeParam = 12;
    u.historyEnabled = 1;
    u.targetClass = 0;
    return i;
}

int SpawnUnitType2(double x, double y, double heading, int targetFlag)
{
    // A stationary tank: 150 hit points, speed 0, with its home at the spawn point.
    const int i = TakeFreeRecord(0);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeTank, 0, UnitDrawKindTank, 150, 0.0);
    u.drawLayer = 1;
    u.kindFlag = 2;
    u.spawnMark = 1;
    u.typeParam = 14;
    u.velocityX = x;
    u.velocityY = y;
    SetHomeAtPosition(u);
    SetTargetFlag(u, targetFlag);
    return i;
}

int SpawnUnitType6(double x, double y, double heading, int targetFlag, int route, int pilotKind)
{
    // Stage 7 keeps its own records for these tanks.
    const int slotClass = gStageNumber == 7 ? 50 : 0;
    const int i = TakeFreeRecord(slotClass);
    if (i < 0) return -1;
    // An unknown difficulty code counts as easy.
    const int d = std::clamp(GetDifficultyIndex(), 0, 2);
    // Hit points come from the clamped difficulty: 0 gives 200, 1 gives 250, and 2 or higher
    // (including 3) gives 300. A negative code gives 200.
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeTrioTank, 0, UnitDrawKindTank, 200 + 50 * d, 0.0);
    u.routeIndex = int8_t(route);
    u.drawLayer = 1;
    u.kindFlag = 2;
    u.spawnMark = 1;
    u.typeParam = 14;
    u.velocityX = x;
    u.velocityY = y;
    SetHomeAtPosition(u);
    // The pilot kind is kept in chainFlag as well as being passed to the pilot record.
    u.chainFlag = uint8_t(pilotKind);
    if (!AttachPilotOrUndo(i, pilotKind)) return -1;
    SetTargetFlag(u, targetFlag);
    return i;
}

void SpawnUnitType6Trio(double x, double y, int count, int targetFlag, int route, int pilotKind)
{
    // At most three tanks are placed, 200 units from the centre at k * 0.666 * pi (0, about 2.09
    // and about 4.18 radians), all facing heading 0.
    const int n = std::min(count, 3);
    for (int k = 0; k < n; ++k) {
        const double a = k * 0.666 * kGamePi;
        SpawnUnitType6(x + 200.0 * std::cos(a), y + 200.0 * std::sin(a), 0.0, targetFlag, route, pilotKind);
    }
}

int SpawnUnitType35(double x, double y, double heading)
{
    // A chest uses class 30 and is drawn in the model layer 99. It takes no damage score and is
    // not targetable.
    const int i = TakeFreeRecord(30);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeChest, 35, UnitDrawKindChest, 600, 0.0);
    u.drawLayer = 99;
    u.sizeClass = 12;
    u.coinDropCode = 105;
    u.kindFlag = 6;
    u.targetable = 0;
    u.scoresWhenDamaged = 0;
    u.typeParam = 14;
    u.velocityX = x;
    u.velocityY = y;
    SetHomeAtPosition(u);
    u.targetClass = 0;
    return i;
}

int SpawnUnitType36(double x, double y, double heading)
{
    // Rubble uses class 31 with no parent. Its turn rate is its record index and auxTimer is that
    // index mod 3.
    const int i = TakeFreeRecord(31);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, heading, UnitTypeRubble, 36, UnitDrawKindWall, 400, 0.0);
    u.drawLayer = 99;
    u.sizeClass = 1;
    u.kindFlag = 6;
    u.parentUnit = -1;
    u.targetable = 0;
    u.scoresWhenDamaged = 0;
    u.typeParam = 24;
    u.turnRate = i;
    u.auxTimer = i % 3;
    SetHomeAtPosition(u);
    u.targetClass = 0;
    return i;
}

int SpawnUnitType37(double x, double y, double heading)
{
    const int i = TakeFreeRecord(32);
    if (i < 0) return -1;
    // Pillars placed without a heading turn by their record number, so no two stand alike.
    UnitRecord& u = WriteSpawn(i, x, y, heading == 0.0 ? double(i) : heading, UnitTypePillar, 37,
                               UnitDrawKindPillar, 400, 0.0);
    u.drawLayer = 99;
    u.sizeClass = 1;
    u.kindFlag = 6;
    u.targetable = 0;
    u.scoresWhenDamaged = 0;
    u.typeParam = 24;
    // The turn rate is the record index, as for rubble.
    u.turnRate = i;
    u.velocityX = x;
    u.velocityY = y;
    SetHomeAtPosition(u);
    u.targetClass = 0;
    return i;
}

int SpawnUnitType38(double x, double y, double heading)
{
    return SpawnWandOrScroll(UnitTypeWand, 0, UnitDrawKindWand, x, y, heading);
}

int SpawnUnitType39(double x, double y, double heading)
{
    return SpawnWandOrScroll(UnitTypeScroll, 39, UnitDrawKindScroll, x, y, heading);
}

int SpawnUnitType39Delayed(double x, double y, double heading, int delay)
{
    // The coordinates are truncated first. The state timer starts negative: a delay of 30 gives
    // -30.
    const int i = SpawnUnitType39(TruncToInt(x), TruncToInt(y), heading);
    if (i < 0) return -1;
    gUnits[i].stateTimer = -delay;
    return i;
}

int SpawnUnitType42(int x, int y)
{
    // Class 37, 32000 hit points, speed 10. steerTargetX starts at -pi/2.
    const int i = TakeFreeRecord(37);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, 0.0, UnitTypeFallingSword, 0, UnitDrawKindSword, 32000, 10.0);
    u.kindFlag = 5;
    u.targetClass = 2;
    u.typeParam = 0;
    u.sizeClass = 0;
    u.steerTargetX = -1.5707963267948966;
    u.targetable = 0;
    u.historyEnabled = 0;
    return i;
}

int SpawnUnitType46(double x, double y)
{
    const int i = TakeFreeRecord(35);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, 0.0, UnitTypeBigGem, 0, UnitDrawKindBigGem, 9999, 0.0);
    u.kindFlag = 5;
    u.sizeClass = 0;
    u.typeParam = 0;
    u.targetable = 0;
    u.chainFlag = 0;
    u.scoresWhenDamaged = 0;
    u.targetClass = 0;
    return i;
}

int SpawnUnitType48(int x, int y)
{
    // Class 32 is searched, but this record's class is not written.
    const int i = TakeFreeRecord(32, false);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, 0.0, UnitTypeGemLauncher, 0, UnitDrawKindGemLauncher, 9999, 0.0);
    u.kindFlag = 6;
    u.sizeClass = 0;
    u.scoresWhenDamaged = 0;
    u.typeParam = 26;
    u.targetable = 0;
    u.targetClass = 0;
    return i;
}

int SpawnDroppedGemOrSword(int kind, double speed, double x, double y, double heading)
{
    const int i = TakeFreeRecord(35, false);
    if (i < 0) return -1;
    // Kind 10 gives a blade drawn as a sword; any other kind gives a big gem. Both move along the
    // heading at the given speed.
    const bool sword = kind == 10;
    UnitRecord& u = WriteSpawn(i, x, y, heading, sword ? UnitTypeBlade : UnitTypeBigGem, 1,
                               sword ? UnitDrawKindSword : UnitDrawKindBigGem, 9999, speed);
    u.maxHitPoints = 9999;
    u.kindFlag = 2;
    u.targetClass = 2;
    u.typeParam = 24;
    u.targetable = 0;
    u.armourPercent = 100;
    u.scoresWhenDamaged = 0;
    SetVelocityAlongHeading(u, speed);
    return i;
}

int SpawnUnitType31Variant99(int targetFlag, double x, double y)
{
    // Class 54 with heading 0. Arm preparation runs only when gSpawnByClassOnly is 1.
    const int i = TakeFreeRecord(54);
    if (i < 0) return -1;
    UnitRecord& u = WriteSpawn(i, x, y, 0.0, UnitTypeBrond, 99, UnitDrawKindDriftingBrond, 5600, 0.0);
    u.drawLayer = 1;
    u.sizeClass = 2;
    u.spawnMark = 1;
    u.kindFlag = 2;
    u.typeDouble = 1.0;
    u.parentUnit = -1;
    u.armourPercent = 79;
    u.typeParam = 12;
    u.velocityX = x;
    u.velocityY = y;
    SetTargetFlag(u, targetFlag);
    if (gSpawnByClassOnly == 1) PrepareBrondArms(i);
    return i;
}

int SpawnUnitType51(double x, double y, double heading)
{
    // Built as a drifting Brond, then retyped. The record's heading stays 0 while it moves at 8
    // along the given heading.
    const int i = SpawnUnitType31Variant99(0, x, y);
    if (i < 0) return -1;
    UnitRecord& u = gUnits[i];
    u.behaviourType = UnitTypeDropPod;
    u.variant = 0;
    u.targetable = 0;
    u.typeParam = 0;
    u.sizeClass = 0;
    u.velocityX = 8.0 * std::cos(heading);
    u.velocityY = 8.0 * std::sin(heading);
    return i;
}

int SpawnUnitType31(double x, double y, double heading, int targetFlag, int route)
{
    // The body takes class 24. Then come two arms of two pieces each and six more pieces, all
    // class 25: ten pieces in all.
    const int body = TakeFreeRecord(24);
    if (body < 0) return -1;
    UnitRecord& u = WriteSpawn(body, x, y, heading, UnitTypeBrond, 100, UnitDrawKindBrondBody, 390, 0.0);
    u.routeIndex = int8_t(route);
    u.drawLayer = 1;
    u.sizeClass = 2;
    u.spawnMark = 1;
    u.kindFlag = 2;
    u.parentUnit = -1;
    u.armourPercent = 80;
    u.typeParam = 12;
    u.velocityX = x;
    u.velocityY = y;
    SetTargetFlag(u, targetFlag);
    if (gSpawnByClassOnly == 1) PrepareBrondArms(body);

    struct Piece {
        uint8_t variant;
        double steerY;
        int typeValue;
        double typeDouble;
        uint8_t drawKind;
        double homeX;
    };
    // (variant, steerTargetY, typeValue, typeDouble): their meaning is the Brond's behaviour's.
    static const Piece kPieces[] = {
        {2, -2.0, 90, 60.0, UnitDrawKindBrondPiece9, 0.0},  {2, 2.0, 90, 60.0, UnitDrawKindBrondPiece9, 0.0},
        {3, 2.2, 100, 40.0, UnitDrawKindBrondBody, 0.0},    {3, -2.2, 100, 40.0, UnitDrawKindBrondBody, 0.0},
        {20, 1.2, 40, 40.0, UnitDrawKindBrondBody, -1.2},   {20, -1.2, 40, 40.0, UnitDrawKindBrondBody, 1.2},
    };
    // A piece that finds no record ends the placing; the pieces placed stay with the body.
    if (!PlaceBrondArm(body, -2.4) || !PlaceBrondArm(body, 2.4)) return -1;
    for (const Piece& p : kPieces) {
        const int i = PlaceBrondPiece(body, p.variant, p.steerY, p.typeValue, p.typeDouble, p.drawKind);
        if (i < 0) return -1;
        // Each piece's home x is set from the table after it is placed.
        gUnits[i].homeX = p.homeX;
    }
    return body;
}

int SpawnUnitType40Or41()
{
    int pieces[12];
    for (int p = 0; p < 12; ++p) {
        // Twelve pieces with variants 0..11, then the core, all class 36 at (4500, 9000). Each
        // piece counts as a target, and so does the core.
        const int i = TakeFreeRecord(36);
        if (i < 0) return -1; // the pieces already placed stay
        UnitRecord& u = WriteSpawn(i, 4500.0, 9000.0, 1.0, UnitTypeMeteorPiece, uint8_t(p), 33, 12000, 0.0);
        u.typeParam = 32;
        u.sizeClass = 0;
        u.targetable = 1;
        u.historyEnabled = 0;
        u.kindFlag = 2;
        SetTargetFlag(u, 1);
        pieces[p] = i;
    }
    const int core = TakeFreeRecord(36);
    if (core < 0) return -1;
    UnitRecord& c = WriteSpawn(core, 4500.0, 9000.0, 1.0, UnitTypeMeteor, 0, UnitDrawKindMeteor, 15000, 0.0);
    c.drawLayer = 99;
    c.typeParam = 0;
    c.sizeClass = 0;
    c.targetable = 0;
    c.kindFlag = 5;
    SetTargetFlag(c, 1);
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.alive == 0 || u.behaviourType != UnitTypeMeteorPiece) continue;
        u.parentUnit = int8_t(core);
        // Every live meteor piece in the table gets this core as parent and a heading from its own
        // record index. For example, record 26 gives 26 % 12 = 2, so pi/3.
        u.heading = (i % 12) * kGamePi / 6.0;
    }
    // The core keeps the twelve piece indices, stored as doubles in its history headings.
    for (int p = 0; p < 12; ++p) c.historyHeading[p] = pieces[p];
    return core;
}

void PlaceSleepingDragon(int n)
{
    // The dragon always takes record 0. Its hit points are 5000 + n, and n is also kept in
    // velocityX.
    ResetUnit(0);
    UnitRecord& u = WriteSpawn(0, 9000.0, 9000.0, 0.0, UnitTypeSleepingDragon, 0, 90, 5000 + n, 0.0);
    u.typeParam = 200;
    u.kindFlag = 2;
    u.targetClass = 2;
    u.targetable = 0;
    u.typeValue = 0;
    u.velocityX = n;
    u.slotClass = 20;
    // Its weak point is the egg, ship part 0.
    ShipPartRecord& egg = gShipParts[0];
    egg.ownerUnit = 0;
    egg.partKind = 9;
    egg.hitPoints = 10;
    egg.worldX = 9000.0;
    egg.worldY = 9000.0;
}

// ---- pairs and formations ------------------------------------------------------------------------------------

int SpawnUnitType15Or16(int targetFlag, double x, double y, double heading, int pilotKind)
{
    // The guard takes a class-7 record and the bearer takes the next record, with class 8. The
    // bearer index is returned.
    const int guard = FindFreeUnit(7);
    // The bearer takes the record after the guard: there must be one, and it must be free (and kept for
    // bearers once the stage is set up), or a live unit would be written over.
    if (guard < 0 || guard + 1 >= kUnitCount) return -1;
    const int bearer = guard + 1;
    const UnitRecord& next = gUnits[bearer];
    if (next.alive != 0 || (gSpawnByClassOnly == 1 && next.slotClass != 8)) return -1;

    ResetUnit(guard);
    UnitRecord& g = WriteSpawn(guard, x, y, heading, UnitTypeBayonetGuard, 0, UnitDrawKindBayonet, 9999, 0.0);
    g.slotClass = 7;
    g.drawLayer = 1;
    g.armourPercent = 100;
    g.targetable = 0;
    g.typeParam = 24;
    g.kindFlag = 5;
    g.steerTargetY = 1.0;
    g.parentUnit = int8_t(bearer);
    g.targetClass = 0;

    // If the bearer's pilot cannot be attached, both records are reset. The guard's class is
    // cleared to 0 first.
    if (AttachPilotRecord(bearer, pilotKind) < 0) {
        gUnits[guard].slotClass = 0;
        ResetUnit(guard);
        ResetUnit(bearer);
        return -1;
    }
    UnitRecord& b = gUnits[bearer];
    b.worldX = x;
    b.worldY = y;
    b.alive = 1;
    b.onScreen = 0;
    b.heading = heading;
    b.stateTimer = 0;
    b.behaviourType = UnitTypeBayonetBearer;
    b.variant = 0;
    b.slotClass = 8;
    b.drawLayer = 1;
    b.hitPoints = 80;
    b.speed = 0.0;
    b.typeParam = 12;
    b.historyEnabled = 1;
    b.kindFlag = 0;
    b.routeIndex = -1;
    SetTargetFlag(b, targetFlag);
    FillUnitHistory(bearer);
    return bearer;
}

void SpawnUnitType11Ring(int x, int y, int count, int keepPilotKind, double heading)
{
    // No ring is started if no class-0 record is free.
    if (FindFreeUnit(0) < 0) return;
    const double cx = x * 100.0;
    const double cy = y * 100.0;
    const int leaderPilot = SpawnUnitType11(cx, cy, heading);
    // Members of a leader that could not be placed would follow record -1.
    if (leaderPilot < 0) return;
    const int leader = gPilots[leaderPilot].ownerUnit;
    // When keepPilotKind is 0, each pilot's kind is set to 0.
    if (keepPilotKind == 0) gPilots[leaderPilot].pilotKind = 0;
    double r = 100.0;
    for (int k = 1; k < count; ++k) {
        // 1.047 as the formation was laid out, not pi / 3: the rings close slightly short.
        const double a = k * 1.047;
        const int pilot = SpawnUnitType12(leader, cx + r * std::cos(a), cy + r * std::sin(a), heading);
        if (pilot >= 0 && keepPilotKind == 0) gPilots[pilot].pilotKind = 0;
        // The radius grows by 100 after each member k where k + 1 is a multiple of 6. Members 1..5
        // sit at 100 and members 6..11 at 200.
        if ((k + 1) % 6 == 0) r += 100.0;
    }
}

void SpawnUnitType14Ring(int x, int y, double heading, int count)
{
    for (int i = 0; i < count; ++i) {
        // Angles step by 0.4 pi. The radius is ((i + 4) / 5) * 100: i = 0 sits at the centre, i =
        // 1..5 at 100, and i = 6..10 at 200.
        const double a = (i % 5) * 0.4 * kGamePi;
        const double r = ((i + 4) / 5) * 100.0;
        SpawnUnitType14(x * 100.0 + r * std::cos(a), y * 100.0 + r * std::sin(a), heading);
    }
}

int SpawnUnitChainType27(int x, int y, int count)
{
    // A chain longer than the members one call keeps track of could not be undone: it is refused whole.
    if (count < 1 || count > kChainMaxMembers) return -1;
    int placed[kChainMaxMembers];
    // Every member starts at the same point. The first gets chainFlag 0, and each later member's
    // parent is the one placed before it. Any failure resets all members placed so far. Returns 1
    // on success.
    for (int k = 0; k < count; ++k) {
        const int i = SpawnUnitType27(x * 100.0, y * 100.0, 0.0);
        if (i < 0) {
            for (int j = 0; j < k; ++j) ResetUnit(placed[j]);
            return -1;
        }
        if (k == 0) gUnits[i].chainFlag = 0;
        else gUnits[i].parentUnit = int8_t(placed[k - 1]);
        placed[k] = i;
    }
    return 1;
}

int SpawnChainRing(double x, double y, int count)
{
    if (count < 0 || count > kChainRingMaxSlots) return -1; // more slots than one ring keeps track of
    const int centre = SpawnUnitType27(x, y, 0.0);
    if (centre < 0) return -1;
    // The centre is not linked into the ring. The ring members' chain starts with parent -1.
    gUnits[centre].chainFlag = 0;
    static const int kBayonetBudget[4] = {0, 1, 1, 2};
    const int d = GetDifficultyIndex();
    // The first budget slots become bayonet pairs: 0 pairs on difficulty 0, 1 pair on difficulty 1
    // or 2, 2 pairs on difficulty 3, and 0 for any other code. A pair that fails to spawn still
    // uses up the budget.
    int budget = d >= 0 && d < 4 ? kBayonetBudget[d] : 0;
    int previous = -1;
    for (int k = 0; k < count; ++k) {
        // For a count of 0 the loop never runs, so there is no division by zero. Chained members
        // whose spawn fails are skipped.
        const double a = k * 2.0 * kGamePi / count;
        const double sx = x + 100.0 * std::cos(a);
        const double sy = y + 100.0 * std::sin(a);
        if (budget > 0) {
            --budget;
            SpawnUnitType15Or16(0, sx, sy, 0.0, 0);
            continue;
        }
        const int i = SpawnUnitType27(sx, sy, 0.0);
        if (i < 0) continue;
        gUnits[i].parentUnit = int8_t(previous);
        previous = i;
    }
    return 1;
}

void SpawnUnitType3Row(int x, int y, int count, int targetFlag, int route)
{
    static const double kOffsets[3][2] = {{-50.0, -100.0}, {-100.0, 0.0}, {0.0, 0.0}};
    // At most three wisps, each at its fixed offset from (x * 100, y * 100).
    const int n = std::min(count, 3);
    for (int k = 0; k < n; ++k)
        SpawnUnitType3(x * 100.0 + kOffsets[k][0], y * 100.0 + kOffsets[k][1], 0.0, targetFlag, route);
}

void SpawnUnitType5Row(int x, int y, int count, int targetFlag, int route)
{
    // Same as the type-3 row but with its own three offsets.
    static const double kOffsets[3][2] = {{-50.0, -100.0}, {0.0, 50.0}, {100.0, 50.0}};
    const int n = std::min(count, 3);
    for (int k = 0; k < n; ++k)
        SpawnUnitType5(x * 100.0 + kOffsets[k][0], y * 100.0 + kOffsets[k][1], 0.0, targetFlag, route);
}
