// The spawners: the field sets of the table, what a composite spawner leaves when a member finds no record,
// the waypoint routes, the formations' geometry, and the units stage 1 places and sends as its script runs.
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <cmath>
#include <functional>

namespace {

using ingametest::GameTest;

// PrepareStageUnits(0, 0) gives a clean set of records, and class-only spawning is off so any free
// record serves. Stage, difficulty and target count start at stage 1, Normal and 0.
class SpawnerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        // LeaveFree switches this on for the tests that limit which records a spawner may take.
        gSpawnByClassOnly = 0;
        gStageNumber = 1;
        gDifficultyCode = DifficultyNormal;
        gStageTargetsLeft = 0;
    }

    // Every record busy except the given ones, which are free and kept for the class.
    static void LeaveFree(std::initializer_list<int> records, int slotClass)
    {
        // Marking every record alive first means a spawner can use only the listed records. With
        // class-only spawning, it takes one only when the record's slotClass matches the class it
        // spawns into.
        for (UnitRecord& u : gUnits) u.alive = 1;
        for (int i : records) {
            gUnits[i].alive = 0;
            gUnits[i].slotClass = uint8_t(slotClass);
        }
        gSpawnByClassOnly = 1;
    }

    // Counts records that are both alive and of the type; the stage-one test counts by hit points
    // to include sleeping units.
    static int AliveOfType(int type)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.alive != 0 && u.behaviourType == type;
        return n;
    }
};

// Each case starts from fresh records, so the first free record serves and the target count starts
// at 0. Only target class 1 adds a stage target; class 2, used by the dropped items, adds none.
TEST_F(SpawnerTest, EachSpawnerWritesItsTypeDrawKindClassHitPointsAndSpeed)
{
    struct Case {
        const char* what;
        std::function<int()> spawn;
        int type, variant, drawKind, slotClass, hitPoints;
        double speed;
        int targetClass, layer, typeParam, sizeClass;
    } cases[] = {
        {"wisp", [] { return SpawnUnitType0(100, 200, 0.5, 3); }, 0, 0, 0, 0, 50, 4.0, 0, 1, 12, 3},
        {"jet", [] { return SpawnUnitType7(100, 200, 0.5, 1); }, 7, 0, 0, 5, 50, 6.0, 1, 0, 12, 6},
        {"escort attacker", [] { return SpawnUnitType9(100, 200, 0.5); }, 9, 0, 0, 5, 50, 6.0, 1, 0, 12, 6},
        {"carrier", [] { return SpawnUnitType8(100, 200, 0.5); }, 8, 10, 0, 5, 50, 6.0, 0, 0, 12, 6},
        {"tailed wisp", [] { return SpawnUnitType3(100, 200, 0.5, 1, 2); }, 3, 0, 3, 0, 100, 2.0, 1, 1, 12, 3},
        {"tailed gunner", [] { return SpawnUnitType5(100, 200, 0.5, 0, 2); }, 5, 0, 3, 0, 100, 2.0, 0, 1, 12, 12},
        {"escort jet", [] { return SpawnUnitType14(100, 200, 0.5); }, 14, 0, 0, 6, 20, 4.0, 0, 1, 12, 3},
        {"chain member", [] { return SpawnUnitType27(100, 200, 0.5); }, 27, 0, 4, 34, 20, 4.0, 0, 1, 12, 3},
        {"tank", [] { return SpawnUnitType2(100, 200, 0.5, 1); }, 2, 0, 2, 0, 150, 0.0, 1, 1, 14, 3},
        {"trio tank (normal)", [] { return SpawnUnitType6(100, 200, 0.5, 0, -1, 0); }, 6, 0, 2, 0, 250, 0.0, 0, 1, 14, 3},
        {"chest", [] { return SpawnUnitType35(100, 200, 0.5); }, 35, 35, 11, 30, 600, 0.0, 0, 99, 14, 12},
        {"rubble", [] { return SpawnUnitType36(100, 200, 0.5); }, 36, 36, 12, 31, 400, 0.0, 0, 99, 24, 1},
        {"pillar", [] { return SpawnUnitType37(100, 200, 0.5); }, 37, 37, 13, 32, 400, 0.0, 0, 99, 24, 1},
        {"wand", [] { return SpawnUnitType38(100, 200, 0.5); }, 38, 0, 15, 33, 20, 0.0, 0, 0, 12, 0},
        {"scroll", [] { return SpawnUnitType39(100, 200, 0.5); }, 39, 39, 16, 33, 20, 0.0, 0, 0, 12, 0},
        {"falling sword", [] { return SpawnUnitType42(100, 200); }, 42, 0, 14, 37, 32000, 10.0, 2, 0, 0, 0},
        {"big gem", [] { return SpawnUnitType46(100, 200); }, 46, 0, 17, 35, 9999, 0.0, 0, 0, 0, 0},
        {"drifting Brond", [] { return SpawnUnitType31Variant99(1, 100, 200); }, 31, 99, 30, 54, 5600, 0.0, 1, 1, 12, 2},
        {"drop pod", [] { return SpawnUnitType51(100, 200, 0.5); }, 51, 0, 30, 54, 5600, 0.0, 0, 1, 0, 0},
        {"dropped sword", [] { return SpawnDroppedGemOrSword(10, 3.0, 100, 200, 0.5); }, 23, 1, 14, 0, 9999, 3.0, 2, 0, 24, 3},
        {"dropped gem", [] { return SpawnDroppedGemOrSword(2, 3.0, 100, 200, 0.5); }, 46, 1, 17, 0, 9999, 3.0, 2, 0, 24, 3},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        gStageTargetsLeft = 0;
        // Every spawner in the table returns the record it wrote.
        const int i = c.spawn();
        ASSERT_GE(i, 0) << c.what;
        const UnitRecord& u = gUnits[i];
        EXPECT_EQ(u.alive, 1) << c.what;
        EXPECT_EQ(u.behaviourType, c.type) << c.what;
        EXPECT_EQ(u.variant, c.variant) << c.what;
        EXPECT_EQ(u.drawKind, c.drawKind) << c.what;
        EXPECT_EQ(u.slotClass, c.slotClass) << c.what;
        EXPECT_EQ(u.hitPoints, c.hitPoints) << c.what;
        EXPECT_EQ(u.speed, c.speed) << c.what;
        EXPECT_EQ(u.targetClass, c.targetClass) << c.what;
        EXPECT_EQ(gStageTargetsLeft, c.targetClass == 1 ? 1 : 0) << c.what << ": only the target flag counts";
        EXPECT_EQ(u.drawLayer, c.layer) << c.what;
        EXPECT_EQ(u.typeParam, c.typeParam) << c.what;
        EXPECT_EQ(u.sizeClass, c.sizeClass) << c.what;
        // Single spawners keep x as given, unlike the formations below, which multiply grid
        // coordinates by 100.
        EXPECT_EQ(u.worldX, 100.0) << c.what;
        EXPECT_EQ(u.onScreen, 0) << c.what;
    }

    // Values particular to one spawner.
    PrepareStageUnits(0, 0);
    // The wisp's last argument becomes its route index.
    const UnitRecord& wisp = gUnits[SpawnUnitType0(100, 200, 0.5, 3)];
    EXPECT_EQ(wisp.routeIndex, 3);
    EXPECT_EQ(wisp.velocityX, 100.0) << "the spawn point is kept in the velocity";
    // A chest drops coin code 105, cannot be targeted and scores nothing when damaged.
    const UnitRecord& chest = gUnits[SpawnUnitType35(1, 2, 0)];
    EXPECT_EQ(chest.coinDropCode, 105);
    EXPECT_EQ(chest.targetable, 0);
    EXPECT_EQ(chest.scoresWhenDamaged, 0);
    const UnitRecord& carrier = gUnits[SpawnUnitType8(0, 0, 0)];
    EXPECT_EQ(carrier.turnRate, 0.001);
    const int pillar = SpawnUnitType37(0, 0, 0.0);
    EXPECT_EQ(gUnits[pillar].heading, double(pillar)) << "heading 0 turns into the record number";
    // Heading pi/2 gives the pod its 8 px along y.
    const UnitRecord& pod = gUnits[SpawnUnitType51(0, 0, kGamePi / 2)];
    EXPECT_NEAR(pod.velocityY, 8.0, 1e-6);
    const UnitRecord& sword = gUnits[SpawnUnitType42(5, 6)];
    EXPECT_EQ(sword.steerTargetX, -1.5707963267948966);
    // Spawners with pilots return the unit record and tie a pilot record of a set kind to it.
    const UnitRecord& jet = gUnits[SpawnUnitType7(0, 0, 0, 0)];
    EXPECT_TRUE(IsPilotIndex(jet.pilotIndex));
    EXPECT_EQ(gPilots[jet.pilotIndex].pilotKind, 1);
    // Arguments 4 and 2 give route 4 and chainFlag 2, and the pilot kind comes out as 2.
    const UnitRecord& trio = gUnits[SpawnUnitType6(0, 0, 0, 0, 4, 2)];
    EXPECT_EQ(trio.chainFlag, 2);
    EXPECT_EQ(gPilots[trio.pilotIndex].pilotKind, 2);
    EXPECT_EQ(trio.routeIndex, 4);
    // SpawnUnitType13 returns a pilot index rather than a unit index. The pilot of kind 7 belongs
    // to a dashing wisp with 150 hit points.
    const int p13 = SpawnUnitType13(0, 0, 0, 1, 7);
    ASSERT_TRUE(IsPilotIndex(p13));
    EXPECT_EQ(gPilots[p13].pilotKind, 7);
    EXPECT_EQ(gUnits[gPilots[p13].ownerUnit].hitPoints, 150);
    EXPECT_EQ(gUnits[gPilots[p13].ownerUnit].behaviourType, UnitTypeDashingWisp);
}

// Trio tank hit points are 200, 250 and 300 from Easy up, with Very Hard the same as Hard. On
// stage 7 the trio takes only a record of slot class 50 and leaves that class in place.
TEST_F(SpawnerTest, TrioTankHitPointsByDifficultyAndItsOwnRecordsOnStageSeven)
{
    const struct {
        uint8_t code;
        int hitPoints;
    } cases[] = {{DifficultyEasy, 200}, {DifficultyNormal, 250}, {DifficultyHard, 300}, {DifficultyVeryHard, 300}};
    for (const auto& c : cases) {
        PrepareStageUnits(0, 0);
        gDifficultyCode = c.code;
        EXPECT_EQ(gUnits[SpawnUnitType6(0, 0, 0, 0, -1, 0)].hitPoints, c.hitPoints) << int(c.code);
    }
    gStageNumber = 7;
    // Records 40 (class 0) and 41 are the only free ones, and 41 is then moved to class 50.
    LeaveFree({40, 41}, 0);
    gUnits[41].slotClass = 50;
    EXPECT_EQ(SpawnUnitType6(0, 0, 0, 0, -1, 0), 41) << "only a record kept for stage 7's tanks";
    EXPECT_EQ(gUnits[41].slotClass, 50);
    // Back on stage 1, the class-0 record 40 is used.
    gStageNumber = 1;
    EXPECT_EQ(SpawnUnitType6(0, 0, 0, 0, -1, 0), 40);
}

TEST_F(SpawnerTest, CompositeSpawnersLeaveNoHalfFormation)
{
    // A chain of five with four free chain records places nobody.
    LeaveFree({10, 11, 12, 13}, 34);
    // Four class-34 records cannot hold five members, so -1 comes back and none of the four is
    // written.
    EXPECT_EQ(SpawnUnitChainType27(10, 10, 5), -1);
    for (int i : {10, 11, 12, 13}) EXPECT_EQ(gUnits[i].alive, 0) << i;
    gUnits[14].alive = 0;
    gUnits[14].slotClass = 34;
    // With a fifth record free, the chain returns 1 and links records 10 to 14 in order.
    EXPECT_EQ(SpawnUnitChainType27(10, 10, 5), 1);
    EXPECT_EQ(gUnits[10].parentUnit, -1);
    for (int i = 11; i <= 14; ++i) EXPECT_EQ(gUnits[i].parentUnit, i - 1) << "each follows the one before";
    PrepareStageUnits(0, 0);
    EXPECT_EQ(SpawnUnitChainType27(10, 10, 13), -1) << "more than twelve is refused";
    EXPECT_EQ(AliveOfType(UnitTypeChain), 0);

    // The trio places what it can; the count is cut to three.
    PrepareStageUnits(0, 0);
    // A count of 5 is cut to three tanks standing 200 px from (1000, 1000), with member 1 at angle
    // 0.666 pi.
    SpawnUnitType6Trio(1000, 1000, 5, 0, -1, 0);
    EXPECT_EQ(AliveOfType(UnitTypeTrioTank), 3);
    EXPECT_NEAR(gUnits[1].worldX, 1000 + 200 * std::cos(0.666 * kGamePi), 1e-9);
    PrepareStageUnits(0, 0);
    SpawnUnitType6Trio(1000, 1000, 0, 0, -1, 0);
    EXPECT_EQ(AliveOfType(UnitTypeTrioTank), 0);
    // With only records 3 and 9 free, the trio places two tanks and stops.
    LeaveFree({3, 9}, 0);
    SpawnUnitType6Trio(1000, 1000, 3, 0, -1, 0);
    EXPECT_EQ(gUnits[3].behaviourType, UnitTypeTrioTank);
    EXPECT_EQ(gUnits[9].behaviourType, UnitTypeTrioTank);

    // The meteor keeps the pieces it placed before a piece found no record.
    std::initializer_list<int> five = {20, 21, 22, 23, 24};
    // The five class-36 records go to five pieces and leave none for the core, so -1 comes back,
    // yet the pieces stay.
    LeaveFree(five, 36);
    EXPECT_EQ(SpawnUnitType40Or41(), -1);
    for (int i : five) EXPECT_EQ(gUnits[i].behaviourType, UnitTypeMeteorPiece) << i;
    PrepareStageUnits(0, 0);
    // On clean records the twelve pieces take records 0 to 11 and the core takes 12. Piece k is
    // tied to the core with heading k × pi/6, so piece 7 has 7pi/6.
    const int core = SpawnUnitType40Or41();
    ASSERT_EQ(core, 12);
    EXPECT_EQ(gUnits[core].behaviourType, UnitTypeMeteor);
    EXPECT_EQ(gUnits[7].parentUnit, 12);
    EXPECT_NEAR(gUnits[7].heading, 7 * kGamePi / 6, 1e-12);
    // Entry 11 of the core's history headings holds 11.
    EXPECT_EQ(gUnits[core].historyHeading[11], 11.0);
    // Every piece placed and the core are targets: the five kept pieces, then twelve and the core.
    const int counted = gStageTargetsLeft;
    EXPECT_EQ(counted, 5 + 13);

    // Pilot wisps: a missing wisp or pilot record leaves nothing behind.
    LeaveFree({}, 0);
    // With no free record at all, the pilot-carrying spawners return -1 and add no target.
    EXPECT_EQ(SpawnUnitType11(0, 0, 0), -1);
    EXPECT_EQ(SpawnUnitType9(0, 0, 0), -1);
    EXPECT_EQ(gStageTargetsLeft, counted);
    EXPECT_EQ(SpawnUnitType5WithRubble(0, 0, 0, 0, 1), -1);
    PrepareStageUnits(0, 0);
    // Owner 99 on every pilot record leaves no pilot for the spawners below.
    for (PilotRecord& p : gPilots) p.ownerUnit = 99;
    for (auto spawn : {+[] { return SpawnUnitType11(0, 0, 0); }, +[] { return SpawnUnitType12(0, 0, 0, 0); },
                       +[] { return SpawnUnitType7(0, 0, 0, 1); }, +[] { return SpawnUnitType6(0, 0, 0, 1, -1, 0); }}) {
        EXPECT_EQ(spawn(), -1);
        EXPECT_EQ(gUnits[0].alive, 0) << "the unit is given back with its missing pilot";
    }
    EXPECT_EQ(gStageTargetsLeft, counted) << "a unit given back counts no target";
}

// The bayonet pair needs a free guard record of class 7 directly followed by a free bearer record
// of class 8. It returns the bearer and links the guard to it.
TEST_F(SpawnerTest, BayonetPairTakesTwoNeighbouringRecordsOrNone)
{
    LeaveFree({30, 31}, 7);
    gUnits[31].slotClass = 8;
    const int bearer = SpawnUnitType15Or16(1, 500, 600, 0.25, 3);
    ASSERT_EQ(bearer, 31);
    const UnitRecord& guard = gUnits[30];
    EXPECT_EQ(guard.behaviourType, UnitTypeBayonetGuard);
    EXPECT_EQ(guard.drawKind, UnitDrawKindBayonet);
    EXPECT_EQ(guard.hitPoints, 9999);
    EXPECT_EQ(guard.parentUnit, 31);
    EXPECT_EQ(guard.steerTargetY, 1.0);
    const UnitRecord& b = gUnits[31];
    EXPECT_EQ(b.behaviourType, UnitTypeBayonetBearer);
    EXPECT_EQ(b.hitPoints, 80);
    EXPECT_EQ(b.slotClass, 8);
    EXPECT_EQ(b.targetClass, 1);
    // The bearer's history is filled with its spawn x, so entry 31 holds 500.
    EXPECT_EQ(b.historyX[31], 500.0);
    // The bearer's pilot kind comes from the last argument, 3.
    EXPECT_EQ(gPilots[b.pilotIndex].pilotKind, 3);

    // Record 123 has no neighbour; a busy or foreign neighbour is never written over.
    const struct {
        const char* what;
        int guard;
        int nextAlive, nextClass;
    } refusals[] = {{"last record", 123, 0, 8}, {"neighbour alive", 50, 1, 8}, {"neighbour of another class", 50, 0, 0}};
    for (const auto& r : refusals) {
        LeaveFree({r.guard}, 7);
        // Record 123 is the last, so there is no neighbour to set up or check.
        if (r.guard + 1 < kUnitCount) {
            gUnits[r.guard + 1].alive = uint8_t(r.nextAlive);
            gUnits[r.guard + 1].slotClass = uint8_t(r.nextClass);
            gUnits[r.guard + 1].behaviourType = UnitTypeTank;
        }
        EXPECT_EQ(SpawnUnitType15Or16(0, 0, 0, 0, 0), -1) << r.what;
        EXPECT_EQ(gUnits[r.guard].alive, 0) << r.what;
        if (r.guard + 1 < kUnitCount) {
            EXPECT_EQ(gUnits[r.guard + 1].behaviourType, UnitTypeTank) << r.what;
        }
    }

    // No pilot record: both records are given back and the guard's record loses its class.
    LeaveFree({30, 31}, 7);
    gUnits[31].slotClass = 8;
    gStageTargetsLeft = 0;
    // With no pilot record to take, the spawner gives both records back and counts no target.
    for (PilotRecord& p : gPilots) p.ownerUnit = 99;
    EXPECT_EQ(SpawnUnitType15Or16(1, 0, 0, 0, 0), -1);
    EXPECT_EQ(gUnits[30].alive, 0);
    EXPECT_EQ(gUnits[31].alive, 0);
    EXPECT_EQ(gUnits[30].slotClass, 0);
    EXPECT_EQ(gStageTargetsLeft, 0);
}

// The Brond body takes record 0 with variant 100 and class 24. Ten arm pieces then take records 1
// to 10, each tied to the body, placed at its x and given its row's variant, steer y, type value
// and draw kind.
TEST_F(SpawnerTest, BrondPlacesTenPiecesAroundItsBody)
{
    const int body = SpawnUnitType31(300, 400, 0.0, 1, -1);
    ASSERT_EQ(body, 0);
    EXPECT_EQ(gUnits[0].variant, 100);
    EXPECT_EQ(gUnits[0].slotClass, 24);
    const struct {
        int variant;
        double steerY;
        int typeValue, drawKind;
    } pieces[] = {{1, -2.4, 60, 8}, {40, 0.1, 0, 10}, {1, 2.4, 60, 8},  {40, 0.1, 0, 10}, {2, -2.0, 90, 9},
                  {2, 2.0, 90, 9},  {3, 2.2, 100, 7}, {3, -2.2, 100, 7}, {20, 1.2, 40, 7},  {20, -1.2, 40, 7}};
    for (int k = 0; k < 10; ++k) {
        const UnitRecord& p = gUnits[1 + k];
        EXPECT_EQ(p.behaviourType, UnitTypeBrondArm) << k;
        EXPECT_EQ(p.variant, pieces[k].variant) << k;
        EXPECT_EQ(p.steerTargetY, pieces[k].steerY) << k;
        EXPECT_EQ(p.typeValue, pieces[k].typeValue) << k;
        EXPECT_EQ(p.drawKind, pieces[k].drawKind) << k;
        EXPECT_EQ(p.parentUnit, 0) << k;
        EXPECT_EQ(p.worldX, 300.0) << k;
    }
    // A lower piece's coinDropCode names its upper arm's record: record 2 names 1, and record 4
    // names 3.
    EXPECT_EQ(gUnits[2].coinDropCode, 1) << "a lower piece keeps its upper arm";
    EXPECT_EQ(gUnits[4].coinDropCode, 3);
    EXPECT_EQ(gUnits[9].homeX, -1.2);

    // A piece that finds no record ends the placing without writing record -1.
    LeaveFree({60, 61, 62}, 24);
    // Record 60 takes the body (class 24), and 61 and 62 take the first two pieces (class 25). The
    // third piece finds no record, and the call returns -1.
    gUnits[61].slotClass = gUnits[62].slotClass = 25;
    EXPECT_EQ(SpawnUnitType31(0, 0, 0, 0, -1), -1);
    EXPECT_EQ(gUnits[60].behaviourType, UnitTypeBrond) << "the body stays";
    // Variant 40 on record 62 is the second piece's, so the pieces kept their order.
    EXPECT_EQ(gUnits[62].variant, 40);
}

// SetUnitRoute stores each coordinate times 100 and writes -1 after the last pair it keeps.
// FollowUnitRoute aims the unit's home at the current waypoint spread by its record number, takes
// the next waypoint within 600 px and ends the route with -1.
TEST_F(SpawnerTest, RoutesAreWrittenInHundredsAndFollowedWaypointByWaypoint)
{
    SetUnitRoute(2, 130, 86, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(gUnitRoutes[2][0][0], 13000);
    EXPECT_EQ(gUnitRoutes[2][0][1], 8600);
    EXPECT_EQ(gUnitRoutes[2][1][0], -1);
    SetUnitRoute(3, 1, 2, 3, 4, 0, 0, 7, 8, 9, 10);
    EXPECT_EQ(gUnitRoutes[3][1][0], 300);
    EXPECT_EQ(gUnitRoutes[3][2][0], -1) << "the first (0, 0) pair ends the route";
    SetUnitRoute(4, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5);
    EXPECT_EQ(gUnitRoutes[4][4][0], 500);
    EXPECT_EQ(gUnitRoutes[4][5][0], -1) << "nothing is read or written after the fifth pair";

    // Record 5 reads route 4: waypoint 0 at (100, 100) plus 140 px at angle 5 radians.
    const int unit = 5;
    UnitRecord& u = gUnits[unit];
    u.alive = 1;
    u.routeIndex = 4;
    u.waypointIndex = 0;
    u.worldX = 5000.0;
    u.worldY = 5000.0;
    FollowUnitRoute(unit);
    EXPECT_DOUBLE_EQ(u.homeX, 100 + 140 * std::cos(5.0)) << "spread by the record number read as radians";
    EXPECT_DOUBLE_EQ(u.homeY, 100 + 140 * std::sin(5.0));
    EXPECT_EQ(u.waypointIndex, 0);
    // 599 px away is inside the 600 px reach.
    u.worldX = u.homeX + 599.0;
    u.worldY = u.homeY;
    FollowUnitRoute(unit);
    EXPECT_EQ(u.waypointIndex, 1) << "within 600 px the next waypoint is taken";
    // Waypoint 4 is the last one written, so standing on it ends the route.
    u.waypointIndex = 4;
    u.worldX = 500 + 140 * std::cos(5.0);
    u.worldY = 500 + 140 * std::sin(5.0);
    FollowUnitRoute(unit);
    EXPECT_EQ(u.routeIndex, -1) << "no sixth waypoint: the route is finished";

    // A route filled to its eighth waypoint ends there.
    for (int k = 0; k < kRoutePoints; ++k) gUnitRoutes[6][k][0] = gUnitRoutes[6][k][1] = 0;
    u.routeIndex = 6;
    // Index 7 is the eighth and last waypoint, so reaching it ends the route.
    u.waypointIndex = 7;
    u.worldX = 140 * std::cos(5.0);
    u.worldY = 140 * std::sin(5.0);
    FollowUnitRoute(unit);
    EXPECT_EQ(u.routeIndex, -1);
}

TEST_F(SpawnerTest, FormationsStandWhereTheirGeometrySays)
{
    // Ring: the leader at the centre, five members at 100 px, then rings of six 100 px further out.
    SpawnUnitType11Ring(20, 30, 13, 0, 0.5);
    const UnitRecord& leader = gUnits[0];
    EXPECT_EQ(leader.behaviourType, UnitTypeRingLeader);
    EXPECT_EQ(leader.worldX, 2000.0);
    EXPECT_EQ(gPilots[leader.pilotIndex].pilotKind, 0);
    for (int k = 1; k < 13; ++k) {
        const UnitRecord& m = gUnits[k];
        const double r = k <= 5 ? 100.0 : (k <= 11 ? 200.0 : 300.0);
        EXPECT_EQ(m.behaviourType, UnitTypeRingMember) << k;
        EXPECT_EQ(m.parentUnit, 0) << k;
        EXPECT_NEAR(m.worldX, 2000 + r * std::cos(k * 1.047), 1e-9) << k;
        EXPECT_NEAR(m.worldY, 3000 + r * std::sin(k * 1.047), 1e-9) << k;
        EXPECT_EQ(gPilots[m.pilotIndex].pilotKind, 0) << k;
    }
    PrepareStageUnits(0, 0);
    // Flag 1 gives the members pilot kind 1.
    SpawnUnitType11Ring(20, 30, 2, 1, 0.0);
    EXPECT_EQ(gPilots[gUnits[1].pilotIndex].pilotKind, 1) << "the flag keeps the members asleep";

    PrepareStageUnits(0, 0);
    // Seven escorts: member 0 stands at the centre and the rest 0.4 pi apart, five at 100 px.
    // Member 5 comes back to angle 0 (x 1100), and member 6 starts the 200 px ring.
    SpawnUnitType14Ring(10, 10, 0.0, 7);
    EXPECT_EQ(gUnits[0].worldX, 1000.0);
    EXPECT_EQ(gUnits[0].worldY, 1000.0) << "member 0 at the centre";
    EXPECT_NEAR(gUnits[1].worldX, 1000 + 100 * std::cos(0.4 * kGamePi), 1e-9);
    EXPECT_NEAR(gUnits[5].worldX, 1100.0, 1e-9) << "the sixth closes the first ring at angle 0";
    EXPECT_NEAR(gUnits[6].worldY, 1000 + 200 * std::sin(0.4 * kGamePi), 1e-9);
    PrepareStageUnits(0, 0);
    // A count of 1 places only the centre member.
    SpawnUnitType14Ring(10, 10, 0.0, 1);
    EXPECT_EQ(gUnits[0].worldX, 1000.0);
    EXPECT_EQ(gUnits[1].alive, 0);

    PrepareStageUnits(0, 0);
    // A row of three tailed wisps and a row of four gunners start from the same grid point.
    // Records 0 to 5 take the positions in the table, the gunner row stopping at three.
    SpawnUnitType3Row(10, 20, 3, 0, -1);
    SpawnUnitType5Row(10, 20, 4, 0, -1);
    const double rows[6][2] = {{950, 1900}, {900, 2000}, {1000, 2000}, {950, 1900}, {1000, 2050}, {1100, 2050}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(gUnits[k].worldX, rows[k][0]) << k;
        EXPECT_EQ(gUnits[k].worldY, rows[k][1]) << k;
    }
    EXPECT_EQ(AliveOfType(UnitTypeTailedWispGunner), 3) << "rows are capped at three";

    // Wands spin by the parity of their column.
    EXPECT_EQ(gUnits[SpawnUnitType38(301.5, 0, 0)].turnRate, -0.4);
    EXPECT_EQ(gUnits[SpawnUnitType38(300.0, 0, 0)].turnRate, 0.4);
    // The delayed scroll's delay of 40 is stored as stateTimer -40.
    EXPECT_EQ(gUnits[SpawnUnitType39Delayed(300.7, 5.5, 0, 40)].stateTimer, -40);
}

// SpawnChainRing turns slots into bayonet pairs by difficulty, 0, 1, 1 and 2 from Easy up. Chain
// members fill the rest, giving 1 + 5 - pairs chain records for five slots.
TEST_F(SpawnerTest, ChainRingSpendsItsBayonetBudgetByDifficulty)
{
    const struct {
        uint8_t code;
        int pairs;
    } cases[] = {{DifficultyEasy, 0}, {DifficultyNormal, 1}, {DifficultyHard, 1}, {DifficultyVeryHard, 2}};
    for (const auto& c : cases) {
        PrepareStageUnits(0, 0);
        gDifficultyCode = c.code;
        EXPECT_EQ(SpawnChainRing(1000, 1000, 5), 1);
        EXPECT_EQ(AliveOfType(UnitTypeBayonetBearer), c.pairs) << int(c.code);
        EXPECT_EQ(AliveOfType(UnitTypeChain), 1 + 5 - c.pairs) << int(c.code);
    }
    PrepareStageUnits(0, 0);
    gDifficultyCode = DifficultyEasy;
    SpawnChainRing(1000, 1000, 5);
    EXPECT_EQ(gUnits[1].parentUnit, -1) << "the first slot heads its chain";
    EXPECT_EQ(gUnits[2].parentUnit, 1);
    // Record 2 stands 100 px from the centre at one fifth of a turn.
    EXPECT_NEAR(gUnits[2].worldX, 1000 + 100 * std::cos(2 * kGamePi / 5), 1e-9);
    PrepareStageUnits(0, 0);
    EXPECT_EQ(SpawnChainRing(1000, 1000, 8), -1) << "more than seven slots is refused";
    EXPECT_EQ(AliveOfType(UnitTypeChain), 0);
}

// Stage 1 as set up for play: what its placement list puts on the map, and the chains its script sends.
TEST_F(SpawnerTest, StageOnePlacesItsForcesAndSendsChainsAsRecordsFreeUp)
{
    // PrepareStageUnits(1, 0) runs stage 1's placement list on Normal and turns class-only
    // spawning on.
    gStageNumber = 1;
    for (uint8_t& c : gStageCounters) c = 0;
    PrepareStageUnits(1, 0); // normal: d = 1
    ASSERT_EQ(gSpawnByClassOnly, 1);
    // Counts by hit points rather than alive, so sleeping units placed by the list are counted.
    auto placed = [](int type) {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.behaviourType == type && u.hitPoints > 0;
        return n;
    };
    const struct {
        int type, count, alive;
    } table[] = {
        {UnitTypeBrond, 3, 0},       // the boss (record 0) and the two reserve bodies asleep
        {UnitTypeBrondArm, 30, 30},  // ten pieces each
        {UnitTypeChest, 2, 2},       {UnitTypePillar, 6, 6},
        {UnitTypeTailedWisp, 5, 2},  // row 6 awake (d + 1); rows 9 and 10 on late routes asleep
        {UnitTypeTank, 6, 6},        // 1 + 1 (d >= 1) + 3 + 1
        {UnitTypeTrioTank, 3, 3},    // three trios of one
        {UnitTypeRingLeader, 4, 4},  // rows 17 and 24 and the ring's leader
        {UnitTypeRingMember, 3, 3},  // d + 3 - 1
        {UnitTypeChain, 15, 15},     // three chains of five
        {UnitTypeTailedWispGunner, 4, 0}, // the reserve gunners
        {UnitTypeRubble, 5, 5},
    };
    for (const auto& row : table) {
        EXPECT_EQ(placed(row.type), row.count) << "type " << row.type;
        EXPECT_EQ(AliveOfType(row.type), row.alive) << "type " << row.type;
    }
    EXPECT_EQ(gUnits[0].behaviourType, UnitTypeBrond);
    // Route 0 starts at x 13000 and route 7's first waypoint has y 7000, that is 130 and 70 in
    // grid units.
    EXPECT_EQ(gUnitRoutes[0][0][0], 13000);
    EXPECT_EQ(gUnitRoutes[7][0][1], 7000);

    // Every chain record is taken: the script's chain waits until members die.
    for (int tick = 0; tick <= 360; ++tick) RunStageScript(1, tick);
    EXPECT_EQ(gStageCounters[0], 0);
    EXPECT_EQ(AliveOfType(UnitTypeChain), 15);
    int freed = 0;
    // Resetting four chain members frees their records for the next chain.
    for (int i = 0; i < kUnitCount && freed < 4; ++i)
        if (gUnits[i].behaviourType == UnitTypeChain) ResetUnit(i), ++freed;
    // No tick from 361 to 539 is a multiple of 180, so nothing is sent.
    for (int tick = 361; tick < 540; ++tick) RunStageScript(1, tick);
    EXPECT_EQ(AliveOfType(UnitTypeChain), 11) << "only multiples of 180 send chains";
    // Tick 540 sends a chain into the four freed records and counts it in counter 0.
    RunStageScript(1, 540);
    EXPECT_EQ(gStageCounters[0], 1);
    EXPECT_EQ(AliveOfType(UnitTypeChain), 15) << "a chain of four";
}

} // namespace
