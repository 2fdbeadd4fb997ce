// The placement lists and wave tables of stages 1 to 6 and 8, row by row: each stage is begun as a run
// begins it, and the unit table is compared with the list (order, type, position, heading, route, target,
// and which units sleep); then the stage's script is ticked and what it sends is compared with its table.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

using stagetest::StageWorldTest;

// ExpectRows compares a row's x with kAny; when x is kAny it checks neither x nor y. The same
// value in heading skips the heading check.
constexpr double kAny = 1e300; // a position or heading the list leaves to the unit's own set-up
// ExpectRows compares target and route with kSkip exactly. A row's route defaults to -1, meaning
// the unit has no route.
constexpr int kSkip = -99;     // a target class or route the list leaves to the unit's own set-up

// Rows are listed in the order the units' records take. alive 0 marks a sleeping reserve, and
// heading defaults to 0.
struct Row {
    int type;
    double x, y;
    int alive;
    int target; // target class after the set-up (1 a stage target)
    int route = -1;
    double heading = 0.0;
};

// The index d (0 to 3) used by Begin and the stage builders picks the difficulty code here.
const uint8_t kDifficultyCodes[4] = {DifficultyEasy, DifficultyNormal, DifficultyHard, DifficultyVeryHard};

// The row spawners' layouts: n (at most 3) units about (100X, 100Y).
void AddRow(std::vector<Row>& rows, int type, int X, int Y, int n, int target, int route, int alive)
{
    // Wisps take (-50, -100), (-100, 0) and then the point itself. Any other type takes the gunner
    // offsets. For example, two wisps at row (85, 71) stand at (8450, 7000) and (8400, 7100).
    static const double kWisps[3][2] = {{-50, -100}, {-100, 0}, {0, 0}};
    static const double kGunners[3][2] = {{-50, -100}, {0, 50}, {100, 50}};
    const auto& offsets = type == UnitTypeTailedWisp ? kWisps : kGunners;
    // n is clipped to 3, and an n of 0 or less adds no rows. Rows made here keep the default
    // heading of 0.
    for (int k = 0; k < std::min(n, 3); ++k)
        rows.push_back({type, 100.0 * X + offsets[k][0], 100.0 * Y + offsets[k][1], alive, target, route});
}

// A leader at (x, y) and its members 1.047 rad apart on the first ring of 100 px.
void AddFormation(std::vector<Row>& rows, double x, double y, int members, double heading, int alive = 1)
{
    // A failed ASSERT here returns only from this helper, so the test continues with no rows
    // added.
    ASSERT_LE(members, 5) << "only the first ring is laid out here";
    rows.push_back({UnitTypeRingLeader, x, y, alive, 0, -1, heading});
    // Member j stands at angle j x 1.047. The first member of a leader at (11000, 13000) is near
    // (11050, 13087), and every member shares the leader's heading and alive flag.
    for (int j = 1; j <= members; ++j)
        rows.push_back(
            {UnitTypeRingMember, x + 100 * std::cos(j * 1.047), y + 100 * std::sin(j * 1.047), alive, 0, -1, heading});
}


class PlacementTest : public StageWorldTest {
protected:
    void SetUp() override
    {
        StageWorldTest::SetUp();
        // Without the data set StartStage has nothing to lay down, so the placement tests are
        // skipped.
        if (!HasData()) GTEST_SKIP() << "needs the stand-in data set";
    }

    static void Begin(int stage, int d)
    {
        // Each begin starts from the same pristine snapshot with the random state set to 1, so
        // repeated begins in one test give the same layout.
        RestoreStateSnapshot(ingametest::PristineState::snapshot);
        KitSetCRandState(1);
        StartStage(stage, kDifficultyCodes[d]);
    }

    // The records of the given types from `from` up, in record order (helper records such as arms, rubble,
    // tails and hull parts have types of their own and are left out).
    static std::vector<int> RecordsOf(std::initializer_list<int> types, int from = 0)
    {
        // Records are collected in index order because ExpectRows pairs them with rows by
        // position. A `from` of 3 skips records 0 to 2.
        std::vector<int> found;
        for (int i = from; i < kUnitCount; ++i)
            if (std::find(types.begin(), types.end(), gUnits[i].behaviourType) != types.end()) found.push_back(i);
        return found;
    }

    static std::string Describe(const std::vector<int>& records)
    {
        std::ostringstream s;
        for (int i : records)
            s << i << ":" << int(gUnits[i].behaviourType) << "@(" << gUnits[i].worldX << "," << gUnits[i].worldY
              << ") ";
        return s.str();
    }

    static void ExpectRows(const std::vector<Row>& rows, const std::vector<int>& records, const char* what)
    {
        // A size mismatch is reported, but the common prefix is still compared. One missing or
        // extra record therefore shifts every later pairing.
        EXPECT_EQ(records.size(), rows.size()) << what << ": " << Describe(records);
        const size_t n = std::min(records.size(), rows.size());
        for (size_t k = 0; k < n; ++k) {
            const Row& r = rows[k];
            const UnitRecord& u = gUnits[records[k]];
            const std::string at = std::string(what) + " row " + std::to_string(k) + " (record " +
                                   std::to_string(records[k]) + ")";
            EXPECT_EQ(u.behaviourType, r.type) << at;
            // Positions are compared within 1e-6 because rows built with cos and sin may not match
            // the unit's arithmetic bit for bit.
            if (r.x != kAny) {
                EXPECT_NEAR(u.worldX, r.x, 1e-6) << at;
                EXPECT_NEAR(u.worldY, r.y, 1e-6) << at;
            }
            if (r.heading != kAny) { EXPECT_DOUBLE_EQ(u.heading, r.heading) << at; }
            EXPECT_EQ(u.alive, r.alive) << at;
            if (r.target != kSkip) { EXPECT_EQ(u.targetClass, r.target) << at; }
            if (r.route != kSkip) { EXPECT_EQ(u.routeIndex, r.route) << at; }
        }
    }

    // Only the points listed are checked. A route's later points, and any routes not named, are
    // left unchecked.
    static void ExpectRoute(int route, std::vector<std::pair<int, int>> points)
    {
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(gUnitRoutes[route][k][0], points[k].first) << "route " << route << " point " << k;
            EXPECT_EQ(gUnitRoutes[route][k][1], points[k].second) << "route " << route << " point " << k;
        }
    }

    // What the unit pass does once a shot-down unit's wreck has burnt out: the record is free again.
    static void ShootDown(const std::vector<int>& records)
    {
        // After ResetUnit a record no longer counts as its old type in RecordsOf. The chain test
        // relies on this to count only the chains each period sends.
        for (int i : records) ResetUnit(i);
    }
};

// ---- stage 1 -----------------------------------------------------------------------------------------------

std::vector<Row> Stage1Rows(int d)
{
    std::vector<Row> rows;
    // Pillars take kAny as their heading, and every other type placed through this helper expects
    // heading 0.
    auto add = [&](int type, double x, double y, int alive, int target, int route = -1) {
        // pillars placed without a heading take one from their record
        const bool ownHeading = type == UnitTypePillar;
        rows.push_back({type, x, y, alive, target, route, ownHeading ? kAny : 0.0});
    };
    // The first Brond sleeps with target class 1.
    add(UnitTypeBrond, 0, -19000, 0, 1);
    add(UnitTypeChest, 11000, 12000, 1, 0);
    for (auto [x, y] : {std::pair{3800, 6800}, {12400, 7000}, {10000, 7200}, {8800, 8900}}) add(UnitTypePillar, x, y, 1, 0);
    add(UnitTypeChest, 8900, 9100, 1, 0);
    add(UnitTypePillar, 6800, 11800, 1, 0);
    add(UnitTypePillar, 8800, 12400, 1, 0);
    // The row at (85, 71) sends d + 1 wisps, one on easy and three on very hard.
    AddRow(rows, UnitTypeTailedWisp, 85, 71, d + 1, 1, -1, 1);
    add(UnitTypeTank, 11500, 10050, 1, 1);
    // Each difficulty step adds one tank next to the first, up to three on hard and above.
    if (d >= 1) add(UnitTypeTank, 11400, 10200, 1, 1);
    if (d >= 2) add(UnitTypeTank, 11600, 10200, 1, 1);
    // A single trio-tank row is listed for each point, 200 px to the right of it. This gives the
    // three trio tanks the test counts.
    add(UnitTypeTrioTank, 11000 + 200, 13000, 1, 0);
    // These wisps sleep on route 5. The next single wisp sleeps on route 7 at (-50, 7500).
    AddRow(rows, UnitTypeTailedWisp, 78, 186, d + 1, 1, 5, 0);
    AddRow(rows, UnitTypeTailedWisp, 0, 76, 1, 1, 7, 0);
    add(UnitTypeTrioTank, 9000 + 200, 9000, 1, 0);
    add(UnitTypeTank, 10500, 7350, 1, 1);
    add(UnitTypeTank, 10400, 7500, 1, 1);
    add(UnitTypeTank, 10600, 7500, 1, 1);
    add(UnitTypeTank, 7000, 14150, 1, 0);
    add(UnitTypeTrioTank, 3000 + 200, 13000, 1, 0);
    add(UnitTypeRingLeader, 7000, 14000, 1, 0);
    // Five chains stand on each of the three points, alive with target class 0.
    for (auto [x, y] : {std::pair{18000, -1000}, {16000, 19000}, {8000, 17000}})
        for (int k = 0; k < 5; ++k) add(UnitTypeChain, x, y, 1, 0);
    add(UnitTypeTailedWispGunner, 0, 0, 0, 0, 3);
    // Each gunner row sends one unit on easy and normal, then d units: two on hard and three on
    // very hard.
    const int gunners = std::max(d, 1);
    AddRow(rows, UnitTypeTailedWispGunner, 150, 0, gunners, 0, 0, 0);
    AddRow(rows, UnitTypeTailedWispGunner, 0, 180, gunners, 0, 2, 0);
    AddRow(rows, UnitTypeTailedWispGunner, 150, 180, gunners, 0, 1, 0);
    add(UnitTypeBrond, 0, -10000, 0, 1);
    add(UnitTypeBrond, 0, 69000, 0, 1);
    // The hull sleeps far off the map on route 6.
    add(UnitTypeProtectorHull, 14000, -30000, 0, 1, 6);
    // The formation has d + 2 members, from two on easy to five on very hard, which is the most
    // AddFormation lays out.
    AddFormation(rows, 11000, 13000, d + 2, 0.0);
    add(UnitTypeRingLeader, 13000, 1700, 1, 0);
    add(UnitTypeRingLeader, 3000, 13000, 1, 0);
    return rows;
}

TEST_F(PlacementTest, StageOnePlacesEveryRowOfItsListAndPutsTheReserveToSleep)
{
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("difficulty index " + std::to_string(d));
        Begin(1, d);
        const std::vector<int> records =
            RecordsOf({UnitTypeBrond, UnitTypeChest, UnitTypePillar, UnitTypeTailedWisp, UnitTypeTank, UnitTypeTrioTank,
                       UnitTypeRingLeader, UnitTypeRingMember, UnitTypeChain, UnitTypeTailedWispGunner,
                       UnitTypeProtectorHull});
        ExpectRows(Stage1Rows(d), records, "stage 1");
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0], 0) << "the boss of event 1 is the first Brond, in record 0";

        // The bonus drop marks the last unit placed before each mark: the second and third trio tanks.
        const std::vector<int> trio = RecordsOf({UnitTypeTrioTank});
        ASSERT_EQ(trio.size(), 3u);
        // The first trio tank carries no drop code. The second and third carry 105.
        EXPECT_EQ(gUnits[trio[0]].coinDropCode, 0);
        EXPECT_EQ(gUnits[trio[1]].coinDropCode, 105);
        EXPECT_EQ(gUnits[trio[2]].coinDropCode, 105);
        const std::vector<int> hull = RecordsOf({UnitTypeProtectorHull});
        ASSERT_EQ(hull.size(), 1u);
        EXPECT_EQ(gUnits[hull[0]].sizeClass, 12);
    }
    // The routes are read after the loop, so they are checked only for the very-hard begin.
    ExpectRoute(0, {{13000, 8600}});
    ExpectRoute(1, {{10000, 11800}});
    ExpectRoute(2, {{5000, 9800}});
    ExpectRoute(3, {{8000, 6800}});
    ExpectRoute(4, {{10100, 5800}});
    ExpectRoute(5, {{7800, 10500}});
    ExpectRoute(6, {{11000, 7000}});
    ExpectRoute(7, {{5000, 7000}});
}

// Each chain comes from 1.2 half-widths beyond the middle, on the side away from the player, turned by a
// quarter turn per pair of chains and by a further quarter either way by the chain count mod 3.
TEST_F(PlacementTest, StageOneChainsComeFromBeyondTheEdgeInTheirTurnOrder)
{
    Begin(1, 1);
    // The opening chains are freed, so only the chains the script sends are counted.
    ShootDown(RecordsOf({UnitTypeChain}));
    // a is the angle from the map middle (9000, 9000) toward the player.
    const double a = std::atan2(gPlayer.worldY - 9000.0, gPlayer.worldX - 9000.0);
    // chain k: g = a + floor((k mod 8) / 2) * pi/2, then +pi/2 when k mod 3 is 1, -pi/2 when it is 2
    const double quarterTurns[8] = {0, 0 + 1, 1 - 1, 1 + 0, 2 + 1, 2 - 1, 3 + 0, 3 + 1};
    for (int k = 0; k < 8; ++k) {
        // The script sends chain k at tick 180 k, so each period is 180 ticks.
        RunStageScript(1, 180 * k);
        const std::vector<int> chain = RecordsOf({UnitTypeChain});
        ASSERT_EQ(chain.size(), 4u) << "chain " << k << ": four units on normal";
        const double g = a + quarterTurns[k] * kGamePi / 2;
        // The start is truncated toward zero to a 100 px cell. With g = 0, 9000 - 10800 = -1800
        // gives X = -18 and a world x of -1800.
        const int X = int((9000.0 - 1.2 * 9000.0 * std::cos(g)) * 0.01);
        const int Y = int((9000.0 - 1.2 * 9000.0 * std::sin(g)) * 0.01);
        for (int i : chain) {
            EXPECT_EQ(gUnits[i].worldX, 100.0 * X) << "chain " << k;
            EXPECT_EQ(gUnits[i].worldY, 100.0 * Y) << "chain " << k;
        }
        // Counter 0 counts the chains sent so far.
        EXPECT_EQ(gStageCounters[0], k + 1);
        RunStageScript(1, 180 * k + 6); // between periods nothing is sent
        EXPECT_EQ(RecordsOf({UnitTypeChain}).size(), 4u);
        // This period's chain is freed so the next period's count starts at zero.
        ShootDown(chain);
    }
}

// ---- stage 2 -----------------------------------------------------------------------------------------------

// The rival waits off the map; the four hulls neither count nor can be aimed at; the wands are reserves.
TEST_F(PlacementTest, StageTwoPlacesEveryRowOfItsList)
{
    Begin(2, 1);
    EXPECT_EQ(gUnits[1].behaviourType, UnitTypeRival);
    EXPECT_EQ(gUnits[1].worldX, -5000.0);
    EXPECT_EQ(gUnits[1].worldY, -9000.0);
    EXPECT_EQ(gUnits[1].alive, 0);
    // Record 0 sleeps as well as the rival in record 1.
    EXPECT_EQ(gUnits[0].alive, 0);
    std::vector<Row> rows;
    auto add = [&](int type, double x, double y, int alive, int target, double heading = 0.0) {
        rows.push_back({type, x, y, alive, target, -1, type == UnitTypePillar ? kAny : heading});
    };
    for (auto [x, y] : {std::pair{6000, 8500}, {7000, 8900}, {10000, 8800}, {12000, 8300}})
        add(UnitTypeProtectorHull, x, y, 1, 2);
    // Four sleeping wand reserves wait at the origin.
    for (int k = 0; k < 4; ++k) add(UnitTypeWand, 0, 0, 0, 0);
    // Both formations face kGamePi with two members each.
    AddFormation(rows, 10000, 10000, 2, kGamePi);
    AddFormation(rows, 11000, 7000, 2, kGamePi);
    AddRow(rows, UnitTypeTailedWisp, 78, 86, 1, 1, -1, 1);
    AddRow(rows, UnitTypeTailedWisp, 90, 92, 1, 1, -1, 1);
    AddRow(rows, UnitTypeTailedWispGunner, 110, 118, 1, 1, -1, 1);
    add(UnitTypeTailedWisp, 10900, 8900, 1, 1);
    add(UnitTypeTank, 9000, 11150, 1, 1);
    add(UnitTypeTank, 8900, 11300, 1, 1);
    // The trio tank stands 200 px right of its point (9000, 7000).
    add(UnitTypeTrioTank, 9000 + 200, 7000, 1, 1);
    add(UnitTypePillar, 6000, 10500, 1, 0);
    add(UnitTypePillar, 6300, 10400, 1, 0);
    add(UnitTypeChest, 9000, 13900, 1, 0);
    add(UnitTypePillar, 10100, 13100, 1, 0);
    add(UnitTypePillar, 11000, 12500, 1, 0);
    add(UnitTypePillar, 11900, 8600, 1, 0);
    add(UnitTypeChest, 10000, 6900, 1, 0);
    for (auto [x, y] : {std::pair{0, 0}, {15000, 15000}, {6000, 18000}}) add(UnitTypeEscortJet, x, y, 1, 0);
    const std::vector<int> records =
        RecordsOf({UnitTypeProtectorHull, UnitTypeWand, UnitTypeRingLeader, UnitTypeRingMember, UnitTypeTailedWisp,
                   UnitTypeTailedWispGunner, UnitTypeTank, UnitTypeTrioTank, UnitTypePillar, UnitTypeChest,
                   UnitTypeEscortJet});
    ExpectRows(rows, records, "stage 2");
    // Every record whose drawKind is 64 or more must be untargetable, with target class 2 and size
    // class 0.
    for (int i = 0; i < kUnitCount; ++i) {
        if (gUnits[i].drawKind < 64) continue;
        EXPECT_EQ(gUnits[i].targetable, 0) << "record " << i;
        EXPECT_EQ(gUnits[i].targetClass, 2) << "record " << i;
        EXPECT_EQ(gUnits[i].sizeClass, 0) << "record " << i;
    }
}

// ---- stage 3 -----------------------------------------------------------------------------------------------

std::vector<Row> Stage3Rows(int d)
{
    std::vector<Row> rows;
    auto add = [&](int type, double x, double y, int alive, int target, int route = -1, double heading = 0.0) {
        const bool ownHeading = type == UnitTypePillar;
        rows.push_back({type, x, y, alive, target, route, ownHeading ? kAny : heading});
    };
    // Only the rival's type and sleeping state are checked. Its position, heading, target class
    // and route come from its own set-up.
    add(UnitTypeStage3Rival, kAny, kAny, 0, kSkip, kSkip, kAny);
    // The four snipers sleep at the four points given, and only their positions, targets and alive
    // flags are compared.
    for (auto [x, y] : {std::pair{9000, -5000}, {23000, 9000}, {9000, 23000}, {-5000, 9000}})
        add(UnitTypeSniper, x, y, 0, 0, kSkip, kAny);
    add(UnitTypeBrondCarrier, 0, 0, 0, 0);
    add(UnitTypeBrond, 0, -20000, 0, 0);
    add(UnitTypeBrond, 0, -20000, 0, 0);
    AddFormation(rows, 13000, 9000, 4, kGamePi);
    add(UnitTypeBayonetGuard, 12800, 9000, 1, 0);
    add(UnitTypeBayonetBearer, 12800, 9000, 1, 1);
    add(UnitTypeTailedWisp, 12100, 9100, 1, 0);
    for (int k = 0; k < 3; ++k) {
        // Three guard and bearer pairs sleep far off the map.
        add(UnitTypeBayonetGuard, -99999, -99999, 0, 0);
        add(UnitTypeBayonetBearer, -99999, -99999, 0, 0);
    }
    for (int k = 0; k < 10; ++k) add(UnitTypeChain, 0, 0, 0, 0);
    add(UnitTypeProtectorHull, 9500, 3500, 1, 0, 3);
    add(UnitTypeProtectorHull, 14000, 16000, 1, 0, 4);
    add(UnitTypeTailedWispGunner, 8000, 8000, 1, 1);
    AddRow(rows, UnitTypeTailedWisp, 84, 82, 3, 0, -1, 1);
    // The gunner rows start at (-5050, 10900) and (-5000, 11050) on route 5. The next row is the
    // same layout on route 6.
    AddRow(rows, UnitTypeTailedWispGunner, -50, 110, 2, 1, 5, 1);
    AddRow(rows, UnitTypeTailedWispGunner, 120, -70, 2, 1, 6, 1);
    add(UnitTypeTailedWisp, 7700, 11000, 1, 0);
    // This formation also has d + 2 members.
    AddFormation(rows, 11000, 10600, d + 2, 0.0);
    add(UnitTypeTank, 10500, 11050, 1, 1);
    // The wisp stands at (-50, -6100) and the gunner at (50, -6100), both on route 7.
    AddRow(rows, UnitTypeTailedWisp, 0, -60, 1, 1, 7, 1);
    AddRow(rows, UnitTypeTailedWispGunner, 1, -60, 1, 1, 7, 1);
    for (int i = 0; i < 5; ++i) {
        // Integer division makes r 0 for i = 0 and 100 for i from 1 to 4. The first jet therefore
        // sits at the origin and the rest stand 0.4 kGamePi apart on a 100 px circle.
        const double r = 100.0 * ((i + 4) / 5);
        add(UnitTypeEscortJet, r * std::cos((i % 5) * 0.4 * kGamePi), r * std::sin((i % 5) * 0.4 * kGamePi), 0, 0);
    }
    for (auto [x, y] : {std::pair{3400, 12880}, {3800, 12800}, {3400, 3880}}) add(UnitTypePillar, x, y, 1, 0);
    for (auto [x, y] : {std::pair{4100, 12990}, {9100, 4990}, {15100, 8690}, {5100, 5690}}) add(UnitTypeChest, x, y, 1, 0);
    return rows;
}

TEST_F(PlacementTest, StageThreePlacesEveryRowOfItsListAndLeavesTheBossAndReservesAsleep)
{
    // Only the easiest and hardest difficulties are begun. They are the ones that change the
    // formation's size.
    for (int d : {0, 3}) {
        SCOPED_TRACE("difficulty index " + std::to_string(d));
        Begin(3, d);
        const std::vector<int> records =
            RecordsOf({UnitTypeStage3Rival, UnitTypeSniper, UnitTypeBrondCarrier, UnitTypeBrond, UnitTypeRingLeader,
                       UnitTypeRingMember, UnitTypeBayonetGuard, UnitTypeBayonetBearer, UnitTypeTailedWisp, UnitTypeChain,
                       UnitTypeProtectorHull, UnitTypeTailedWispGunner, UnitTypeTank, UnitTypeEscortJet, UnitTypePillar,
                       UnitTypeChest});
        ExpectRows(Stage3Rows(d), records, "stage 3");

        // Records 1 to 4 hold the snipers in list order, each with its own auxTimer.
        const int aux[4] = {990, 920, 940, 900};
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(gUnits[i].behaviourType, UnitTypeSniper) << "record " << i;
            EXPECT_EQ(gUnits[i].hitPoints, 9999);
            EXPECT_EQ(gUnits[i].deathMarker, 99);
            EXPECT_EQ(gUnits[i].auxTimer, aux[i - 1]) << "record " << i;
        }
        const std::vector<int> carrier = RecordsOf({UnitTypeBrondCarrier});
        ASSERT_EQ(carrier.size(), 1u);
        EXPECT_EQ(gUnits[carrier[0]].slotClass, 26);
        EXPECT_EQ(gUnits[carrier[0]].hitPoints, -6);
        EXPECT_EQ(gUnits[carrier[0]].drawKind, 7);
        for (int i : RecordsOf({UnitTypeProtectorHull})) EXPECT_EQ(gUnits[i].sizeClass, 36);
    }
    // The routes are checked after the loop, for the very-hard begin only.
    ExpectRoute(0, {{10000, 4800}});
    ExpectRoute(1, {{5000, 9800}});
    ExpectRoute(2, {{12000, 12500}});
    ExpectRoute(3, {{12000, 4500}, {8500, 8500}, {7000, 6600}, {-4000, 8000}});
    ExpectRoute(4, {{9500, 8100}, {6600, 12200}, {-4000, 10000}});
    ExpectRoute(5, {{6000, 10000}});
    ExpectRoute(6, {{9400, 6000}});
    ExpectRoute(7, {{4400, 4400}, {5100, 13000}, {12600, 11000}, {11700, 5100}, {5700, 9000}});
}

// The dark arena the end of event 3 lays down: 38 zones, each at its cell (50 px), with its radius and a
// core of 200 hit points.
TEST_F(PlacementTest, StageThreeDarkArenaHasEachZoneOfItsTable)
{
    // Each zone is given as cell x, cell y and radius. The first zone's world position is (12500,
    // 9700).
    static const int kZones[38][3] = {
        {250, 194, 3}, {255, 224, 5}, {258, 241, 6}, {283, 233, 6}, {233, 220, 6}, {210, 225, 4}, {220, 235, 3},
        {101, 178, 4}, {113, 183, 4}, {130, 163, 3}, {90, 163, 5},  {130, 193, 3}, {130, 210, 3}, {120, 223, 5},
        {150, 203, 2}, {150, 213, 2}, {160, 213, 2}, {180, 226, 3}, {196, 235, 2}, {200, 142, 2}, {214, 152, 2},
        {220, 162, 2}, {214, 170, 2}, {230, 182, 3}, {225, 198, 2}, {128, 135, 2}, {138, 145, 2}, {148, 140, 3},
        {160, 134, 2}, {175, 130, 3}, {170, 120, 2}, {176, 114, 2}, {120, 170, 2}, {124, 150, 2}, {184, 240, 2},
        {154, 225, 3}, {134, 235, 4}, {164, 241, 4},
    };
    Begin(3, 1);
    // New zones are read from the count before the call onward, so zones the begin already laid
    // down are skipped.
    const int before = gDarkZoneCount;
    FinishStage3Event(); // the after-action of event 3
    ASSERT_EQ(gDarkZoneCount - before, 38);
    for (int k = 0; k < 38; ++k) {
        const DarkZone& z = gDarkZones[before + k];
        EXPECT_EQ(z.worldX, 50.0 * kZones[k][0]) << "zone " << k;
        EXPECT_EQ(z.worldY, 50.0 * kZones[k][1]) << "zone " << k;
        EXPECT_EQ(z.radius, kZones[k][2]) << "zone " << k;
        EXPECT_EQ(z.zoneKind, 1) << "zone " << k;
        // The core index must be valid before it indexes gProps. The ASSERT ends the test
        // otherwise.
        ASSERT_GE(z.coreProp, 0) << "zone " << k;
        EXPECT_EQ(gProps[z.coreProp].hitPoints, 200) << "zone " << k;
        EXPECT_EQ(gProps[z.coreProp].worldX, 50 * kZones[k][0]) << "zone " << k;
        EXPECT_EQ(gProps[z.coreProp].worldY, 50 * kZones[k][1]) << "zone " << k;
    }
}

// ---- stage 4 -----------------------------------------------------------------------------------------------

// The laser emplacements, the drifting Bronds, the stream's reserves and the routed tanks; the stream's
// wisps, the RADIUS units and the dashing wisps sleep, the tanks do not.
TEST_F(PlacementTest, StageFourPlacesItsFixedRowsAndPutsTheStreamToSleep)
{
    for (int d : {0, 1, 3}) {
        SCOPED_TRACE("difficulty index " + std::to_string(d));
        Begin(4, d);
        EXPECT_EQ(gUnits[0].alive, 0);
        EXPECT_EQ(gUnits[1].alive, 0);
        std::vector<Row> rows;
        // Each emplacement is listed with route 0 rather than the default -1.
        for (int x : {8000, 9000, 10000}) rows.push_back({UnitTypeLaserEmplacement, double(x), 25000, 1, 0, 0});
        // Four RADIUS units sleep at the origin with target class 0.
        for (int k = 0; k < 4; ++k) rows.push_back({UnitTypeRadius, 0, 0, 0, 0});
        for (auto [x, y] : {std::pair{8000, 13000}, {10000, 13000}, {9000, 11000}, {9000, 9000}})
            rows.push_back({UnitTypeBrond, double(x), double(y), 1, 1});
        // The two missile carriers sleep facing opposite ways, at -kGamePi/2 and +kGamePi/2.
        rows.push_back({UnitTypeMissileCarrier, 13000, 14000, 0, 0, -1, -kGamePi / 2});
        rows.push_back({UnitTypeMissileCarrier, 5000, 14000, 0, 0, -1, kGamePi / 2});
        for (int k = 0; k < 2; ++k) rows.push_back({UnitTypeJet, -99999, -99999, 0, 0});
        // the trios' tanks stand 200 px round their point, 0.666 pi apart (the game's pi)
        for (auto [x, route] : {std::pair{4000, 1}, {14000, 2}})
            for (int i = 0; i < std::min(d + 1, 3); ++i)
                rows.push_back({UnitTypeTrioTank, x + 200 * std::cos(i * 0.666 * kGamePi),
                                9000 + 200 * std::sin(i * 0.666 * kGamePi), 1, 0, route});
        for (int k = 0; k < 2; ++k) rows.push_back({UnitTypeDashingWisp, -99999, -99999, 0, 0});
        const std::vector<int> records = RecordsOf({UnitTypeLaserEmplacement, UnitTypeRadius, UnitTypeBrond,
                                                    UnitTypeMissileCarrier, UnitTypeJet, UnitTypeTrioTank,
                                                    UnitTypeDashingWisp});
        ExpectRows(rows, records, "stage 4");
        // Every emplacement has slot class 23, 9999 hit points and draw kind 91.
        for (int i : RecordsOf({UnitTypeLaserEmplacement})) {
            EXPECT_EQ(gUnits[i].slotClass, 23);
            EXPECT_EQ(gUnits[i].hitPoints, 9999);
            EXPECT_EQ(gUnits[i].drawKind, 91);
        }
        for (int i : RecordsOf({UnitTypeBrond})) EXPECT_EQ(gUnits[i].variant, 99);
    }
    // These routes are checked only after the last, very-hard begin.
    ExpectRoute(1, {{11000, 11000}});
    ExpectRoute(2, {{7000, 11000}});
}

// The fog: single zones of radius r with clouds of 1.2 r, and rings of three clouds at (base + 6 + i) cells
// out, 0.666 pi apart.
TEST_F(PlacementTest, StageFourFogHasEachZoneAndRingOfItsTable)
{
    struct Fog {
        double x, y;
        int r;
    };
    struct Ring {
        int cellX, cellY;
        double start;
        int base;
    };
    std::vector<Fog> want;
    // A ring adds three clouds of radius 1. Cloud i stands base + 6 + i cells out at start + i x
    // 0.666 kGamePi, truncated to a cell and scaled by 50. The first ring's first cloud lands at
    // cell (117, 121), which is (5850, 6050).
    auto ring = [&](Ring g) {
        for (int i = 0; i < 3; ++i) {
            const double a = g.start + i * 0.666 * kGamePi;
            want.push_back({50.0 * int(g.cellX + (g.base + 6 + i) * std::cos(a)),
                            50.0 * int(g.cellY + (g.base + 6 + i) * std::sin(a)), 1});
        }
    };
    // The single zones and rings are listed in the order the begin lays them down, as (x, y,
    // radius).
    want.push_back({2000, 6050, 6});
    want.push_back({3000, 5050, 4});
    want.push_back({5000, 5000, 2});
    want.push_back({5500, 6000, 1});
    ring({110, 120, 0.148, 2});
    want.push_back({6500, 5600, 2});
    ring({130, 112, -1.0, 1});
    want.push_back({8000, 5900, 2});
    want.push_back({9500, 5850, 3});
    ring({56, 86, 0.48, 2});
    ring({226, 89, 0.88, 2});
    for (Fog f : {Fog{10500, 4600, 2}, {12000, 5050, 3}, {12700, 5200, 2}, {13600, 5150, 2}, {14800, 5200, 2},
                  {15200, 5000, 3}, {15600, 5300, 5}})
        want.push_back(f);

    Begin(4, 1);
    // The begin lays down exactly these zones, so the total count must equal the list's length.
    ASSERT_EQ(gDarkZoneCount, want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        const DarkZone& z = gDarkZones[k];
        EXPECT_EQ(z.zoneKind, 2) << "zone " << k;
        EXPECT_EQ(z.worldX, want[k].x) << "zone " << k;
        EXPECT_EQ(z.worldY, want[k].y) << "zone " << k;
        EXPECT_EQ(z.radius, want[k].r) << "zone " << k;
        // Each cloud's scale is 1.2 times its radius, so a radius of 6 gives 7.2.
        EXPECT_DOUBLE_EQ(z.zoneScale, 1.2 * want[k].r) << "zone " << k;
    }
}

// ---- stage 5 -----------------------------------------------------------------------------------------------

// The rivals sleep in the fixed records; the targets, the missile tanks and the gunners stand where the list
// puts them; the reserves that come by route (1, 2 and 3) and the chain sleep until the hook wakes them.
TEST_F(PlacementTest, StageFivePlacesEveryRowOfItsListAndPutsTheRoutedReservesToSleep)
{
    Begin(5, 1);
    // Record 1 holds the second rival at (5000, 6000) with no score and size class 0.
    EXPECT_EQ(gUnits[1].behaviourType, UnitTypeRivalB);
    EXPECT_EQ(gUnits[1].worldX, 5000.0);
    EXPECT_EQ(gUnits[1].worldY, 6000.0);
    EXPECT_EQ(gUnits[1].scoreValue, 0);
    EXPECT_EQ(gUnits[1].sizeClass, 0);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(gUnits[i].alive, 0) << "record " << i;

    // trio tanks: (x, y) + 200 along k x 0.666 pi
    std::vector<Row> trios;
    auto trio = [&](double x, double y, int n, int target) {
        for (int k = 0; k < n; ++k)
            trios.push_back({UnitTypeTrioTank, x + 200 * std::cos(k * 0.666 * kGamePi),
                             y + 200 * std::sin(k * 0.666 * kGamePi), 1, target});
    };
    // The first three points each have a single tank with target class 1. The last two points have
    // full trios with target class 0.
    trio(11500, 5800, 1, 1);
    trio(10500, 11800, 1, 1);
    trio(7500, 12800, 1, 1);
    trio(4500, 10300, 3, 0);
    trio(12500, 13800, 3, 0);
    ExpectRows(trios, RecordsOf({UnitTypeTrioTank}), "trio tanks");

    // Four missile tanks stand alive. Two more sleep at (-100, 200) on routes 1 and 2.
    ExpectRows({{UnitTypeMissileTank, 9000, 9000, 1, 0},
                {UnitTypeMissileTank, 9400, 7200, 1, 0},
                {UnitTypeMissileTank, 9100, 11200, 1, 0},
                {UnitTypeMissileTank, 5000, 14000, 1, 0},
                {UnitTypeMissileTank, -100, 200, 0, 0, 1},
                {UnitTypeMissileTank, -100, 200, 0, 0, 2}},
               RecordsOf({UnitTypeMissileTank}), "missile tanks");

    std::vector<Row> wisps;
    AddRow(wisps, UnitTypeTailedWisp, 135, 78, 1, 1, -1, 1);
    // These rows place one sleeping wisp each at (-10050, 1700), on routes 1 and 2.
    AddRow(wisps, UnitTypeTailedWisp, -100, 18, 1, 1, 1, 0);
    AddRow(wisps, UnitTypeTailedWisp, -100, 18, 1, 1, 2, 0);
    ExpectRows(wisps, RecordsOf({UnitTypeTailedWisp}), "tailed wisps");

    std::vector<Row> gunners;
    // A single gunner stands at (9950, 9900).
    AddRow(gunners, UnitTypeTailedWispGunner, 100, 100, 1, 0, -1, 1);
    ExpectRows(gunners, RecordsOf({UnitTypeTailedWispGunner}), "gunners");

    ExpectRows({{UnitTypeDashingWisp, 8000, 11000, 1, 0},
                {UnitTypeDashingWisp, 14000, 10000, 1, 0},
                {UnitTypeDashingWisp, 14000, 16100, 0, 0, 3}},
               RecordsOf({UnitTypeDashingWisp}), "dashing wisps");
    // The one Brond sleeps on route 3 with target class 1.
    ExpectRows({{UnitTypeBrond, 14000, 16000, 0, 1, 3}}, RecordsOf({UnitTypeBrond}), "the arm-wielder");

    std::vector<Row> chests;
    for (auto [x, y] : {std::pair{12600, 14000}, {8000, 7900}, {9000, 8900}, {6000, 12900}, {4500, 9900}})
        chests.push_back({UnitTypeChest, double(x), double(y), 1, 0});
    ExpectRows(chests, RecordsOf({UnitTypeChest}), "chests");

    std::vector<Row> chain;
    // The four chain units sleep at (20000, 0), and their headings are left to their set-up.
    for (int k = 0; k < 4; ++k) chain.push_back({UnitTypeChain, 20000, 0, 0, 0, -1, kAny});
    ExpectRows(chain, RecordsOf({UnitTypeChain}), "chain");

    ExpectRoute(1, {{9000, 9000}, {6000, 8000}});
    ExpectRoute(2, {{10000, 8000}, {11000, 5000}});
    ExpectRoute(3, {{11000, 11000}});
}

// ---- stage 6 -----------------------------------------------------------------------------------------------

TEST_F(PlacementTest, StageSixLaysDownOnlySleepingReservesOfEachClass)
{
    Begin(6, 1);
    std::vector<Row> rows;
    for (int k = 0; k < 4; ++k) rows.push_back({UnitTypeJet, -99999, -99999, 0, 0});
    for (int k = 0; k < 2; ++k) {
        rows.push_back({UnitTypeBayonetGuard, 0, 0, 0, 0});
        rows.push_back({UnitTypeBayonetBearer, 0, 0, 0, 0});
    }
    for (int k = 0; k < 2; ++k) rows.push_back({UnitTypeTailedWisp, -99999, -99999, 0, 0});
    for (int k = 0; k < 2; ++k) rows.push_back({UnitTypeTailedWispGunner, -99999, -99999, 0, 0});
    for (int k = 0; k < 6; ++k) rows.push_back({UnitTypeScroll, -99999, -99999, 0, 0});
    // The search starts at record 3, so records 0 to 2 are checked separately below.
    const std::vector<int> records = RecordsOf({UnitTypeJet, UnitTypeBayonetGuard, UnitTypeBayonetBearer,
                                                UnitTypeTailedWisp, UnitTypeTailedWispGunner, UnitTypeScroll},
                                               3);
    ExpectRows(rows, records, "stage 6");
    // Slot classes follow the rows in record order. Jets take 5, guards and bearers alternate 7
    // and 8, wisps and gunners take 0, and scrolls take 33.
    const int classes[] = {5, 5, 5, 5, 7, 8, 7, 8, 0, 0, 0, 0, 33, 33, 33, 33, 33, 33};
    for (size_t k = 0; k < std::min(records.size(), std::size(classes)); ++k)
        EXPECT_EQ(gUnits[records[k]].slotClass, classes[k]) << "row " << k;
    // Every record, fixed or reserve, sleeps after the begin.
    for (int i = 0; i < kUnitCount; ++i) EXPECT_EQ(gUnits[i].alive, 0) << "record " << i;
    EXPECT_EQ(gUnits[2].behaviourType, UnitTypeUndeadBrond) << "the flying Brond in record 2";
}

// Waves open once the quiet start is over and every unit is down; each wave's portals stand round the player
// at the angles (off the direction of motion) and distances of the wave table.
TEST_F(PlacementTest, StageSixWavesOpenTheirPortalsAsTheTableSays)
{
    struct Portal {
        int kind; // 0 a gun portal
        double angle, radius;
    };
    const double pi = kGamePi;
    // Each wave's portals are listed in the order they take effect slots. Each angle is measured
    // from the flight angle.
    const std::vector<std::vector<Portal>> waves = {
        {{0, 1, 200}, {0, -1, 200}, {2, 0, 300}},
        {{0, 1, 200}, {0, -1, 200}, {2, 0, 300}, {1, pi, 100}},
        {{0, 1, 200}, {0, -1, 200}, {0, pi + 1, 200}, {0, pi - 1, 200}, {2, 0, 600}},
        {{0, 1.2, 200}, {0, -1.2, 200}, {2, 0, 300}, {1, pi, 240}},
        {{3, 1, 300}, {3, -1, 300}, {3, pi, 300}},
        {{4, 1.3, 300}, {4, -1.3, 300}, {3, pi, 300}},
        {{3, 2.5, 400}, {3, -2.5, 400}, {0, 2.0, 200}, {0, -2.0, 200}, {2, 0, 600}},
        {{5, 0, 300}, {5, 1 * 0.166666 * 2 * pi, 300}, {5, 2 * 0.166666 * 2 * pi, 300}, {5, 3 * 0.166666 * 2 * pi, 300},
         {5, 4 * 0.166666 * 2 * pi, 300}, {5, 5 * 0.166666 * 2 * pi, 300}},
    };
    Begin(6, 1);
    // The flight angle is set after Begin, so the script reads 0.7 rather than the snapshot's
    // value.
    gFlightAngle = 0.7; // where the player happens to be flying
    const double a = gFlightAngle;
    std::vector<int> openedAt;
    int requestedAt = -1;
    // The loop stops at the first tick that requests the finale, or after 1400 ticks.
    for (int tick = 0; tick < 1400 && requestedAt < 0; ++tick) {
        // The wave counter and the next free effect slot are recorded before each tick. A change
        // in the counter marks a new wave, and its portals start at that slot.
        const int wave = gStageCounters[0];
        const int next = gEffectSlotNext;
        RunStageScript(6, tick);
        if (gEventRequest && gEventId == EventStage6Finale) requestedAt = tick;
        // Ticks where the counter does not move are skipped, and so are values of 8 or more. After
        // the finale the counter reads 101.
        if (gStageCounters[0] == wave || wave >= 8) continue;
        openedAt.push_back(tick);
        SCOPED_TRACE("wave " + std::to_string(wave));
        const std::vector<Portal>& portals = waves[size_t(wave)];
        for (size_t k = 0; k < portals.size(); ++k) {
            // The effect slots form a ring, so portal indexes wrap modulo kEffectRingSlots.
            const EffectSlot& e = gEffectSlots[(next + int(k)) % kEffectRingSlots];
            EXPECT_EQ(e.effectType, EffectTypeWarpIn) << "portal " << k;
            EXPECT_EQ(e.subKind, portals[k].kind) << "portal " << k;
            EXPECT_EQ(e.frame, portals[k].kind == 0 ? 1 : 0) << "a gun portal is the long one";
            // Each portal stands at the player plus radius times cos and sin of (flight angle +
            // angle). The first portal of wave 0 is 200 px out at 1.7 rad.
            EXPECT_NEAR(e.worldX, gPlayer.worldX + portals[k].radius * std::cos(a + portals[k].angle), 1e-9) << k;
            EXPECT_NEAR(e.worldY, gPlayer.worldY + portals[k].radius * std::sin(a + portals[k].angle), 1e-9) << k;
        }
        // The slot advance, taken modulo the ring, must equal the wave's portal count. That rules
        // out any extra effect being sent.
        EXPECT_EQ((gEffectSlotNext - next + kEffectRingSlots) % kEffectRingSlots, int(portals.size()))
            << "no other portal";
    }
    // The portals never made their units here (no frame ran), so each wave follows the last after the pause:
    // 10 ticks after the quiet start, then 61 ticks apart; the finale 161 ticks after the last.
    ASSERT_EQ(openedAt.size(), 8u);
    EXPECT_EQ(openedAt[0], 130 + 10);
    for (size_t k = 1; k < 8; ++k) EXPECT_EQ(openedAt[k] - openedAt[k - 1], 61) << "wave " << k;
    EXPECT_EQ(requestedAt, openedAt[7] + 161);
    EXPECT_EQ(gStageCounters[0], 101);
}

// ---- stage 8 -----------------------------------------------------------------------------------------------

TEST_F(PlacementTest, StageEightPlacesTheDragonTheEscortsAndTheGunnersOfItsList)
{
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("difficulty index " + std::to_string(d));
        Begin(8, d);
        const UnitRecord& dragon = gUnits[0];
        EXPECT_EQ(dragon.behaviourType, UnitTypeSleepingDragon);
        EXPECT_EQ(dragon.drawKind, 90);
        // The dragon's hit points drop by 4000 per difficulty step, from 27000 on easy to 15000 on
        // very hard.
        EXPECT_EQ(dragon.hitPoints, 27000 - 4000 * d);
        EXPECT_EQ(dragon.worldX, 9000.0);
        EXPECT_EQ(dragon.worldY, 9000.0);
        EXPECT_EQ(dragon.targetClass, 2);
        EXPECT_EQ(dragon.targetable, 0);
        EXPECT_EQ(gUnits[1].behaviourType, UnitTypeCompanion);
        EXPECT_EQ(gUnits[2].behaviourType, UnitTypeStage8Rival);
        EXPECT_EQ(gUnits[1].alive, 0);
        EXPECT_EQ(gUnits[2].alive, 0);
        EXPECT_EQ(gStageCounters[3], 2);

        std::vector<Row> rows;
        const double third = 2.0734511513692637, sixth = 1.0367255756846319; // 0.66 pi, 0.33 pi
        // The three gunners stand 240 px round (9500, 8000).
        for (int i = 0; i < 3; ++i)
            rows.push_back({UnitTypeTailedWispGunner, 9500 + 240 * std::cos(i * third), 8000 + 240 * std::sin(i * third), 1, 1});
        // The six tanks stand on a 1500 px ring round the middle, truncated to 100 px cells, and y
        // is then lowered by 150. The first tank is at (10500, 8850).
        for (int i = 0; i < 6; ++i)
            rows.push_back({UnitTypeTank, 100.0 * int((9000 + 1500 * std::cos(i * sixth)) / 100),
                            100.0 * int((9000 + 1500 * std::sin(i * sixth)) / 100) - 150, 1, 0});
        for (auto [x, y] : {std::pair{7000, 1000}, {12000, -5000}, {19000, 16000}, {-12300, -5000}, {300, 15000}})
            rows.push_back({UnitTypeEscortAttacker, double(x), double(y), 1, 1});
        // Both formations lie far off the map, facing kGamePi, with three members and one member.
        AddFormation(rows, -50000, -100000, 3, kGamePi);
        AddFormation(rows, 1500000, -50000, 1, kGamePi);
        const int gunnerRoutes[4] = {1, 2, 4, 3};
        const std::pair<int, int> gunnerAt[4] = {{0, 7000}, {3000, 1000}, {12000, 0}, {18000, 11000}};
        for (int k = 0; k < 4; ++k)
            rows.push_back({UnitTypeTailedWispGunner, double(gunnerAt[k].first), double(gunnerAt[k].second), 1, 1,
                            gunnerRoutes[k]});
        // The three wisps follow route 0 with target class 0.
        for (auto [x, y] : {std::pair{2950, 900}, {2900, 1000}, {3000, 1000}})
            rows.push_back({UnitTypeTailedWisp, double(x), double(y), 1, 0, 0});
        // The frigate core faces kGamePi, and its route is left unchecked.
        rows.push_back({UnitTypeFrigateCore, 30000, 30000, 1, 1, kSkip, kGamePi});
        const std::vector<int> records =
            RecordsOf({UnitTypeTailedWispGunner, UnitTypeTank, UnitTypeEscortAttacker, UnitTypeRingLeader,
                       UnitTypeRingMember, UnitTypeTailedWisp, UnitTypeFrigateCore},
                      3);
        ExpectRows(rows, records, "stage 8");

        // Every gunner, including the three placed round (9500, 8000), has size class 6 and
        // variant 1.
        for (int i : RecordsOf({UnitTypeTailedWispGunner})) {
            EXPECT_EQ(gUnits[i].sizeClass, 6) << "gunner " << i;
            EXPECT_EQ(gUnits[i].variant, 1) << "gunner " << i;
        }
        const std::vector<int> leaders = RecordsOf({UnitTypeRingLeader});
        // Each leader and member needs a valid pilot of kind 0. Each member must also have size
        // class 1 and a parent that is one of the leaders.
        for (int i : RecordsOf({UnitTypeRingLeader, UnitTypeRingMember})) {
            ASSERT_TRUE(IsPilotIndex(gUnits[i].pilotIndex)) << i;
            EXPECT_EQ(gPilots[gUnits[i].pilotIndex].pilotKind, 0) << "record " << i;
            if (gUnits[i].behaviourType == UnitTypeRingMember) {
                EXPECT_EQ(gUnits[i].sizeClass, 1) << "member " << i;
                EXPECT_NE(std::find(leaders.begin(), leaders.end(), gUnits[i].parentUnit), leaders.end()) << i;
            }
        }
        const std::vector<int> frigate = RecordsOf({UnitTypeFrigateCore});
        ASSERT_EQ(frigate.size(), 1u);
        EXPECT_EQ(gUnits[frigate[0]].slotClass, 1);
        // Every record from 3 to the end carries a score value of 10.
        for (int i = 3; i < kUnitCount; ++i) EXPECT_EQ(gUnits[i].scoreValue, 10) << "record " << i;
    }
    // The routes are checked after the loop, for the very-hard begin only.
    ExpectRoute(0, {{9000, 8600}});
    ExpectRoute(1, {{7500, 7500}});
    ExpectRoute(2, {{10500, 7500}});
    ExpectRoute(3, {{7500, 10500}});
    ExpectRoute(4, {{10500, 10500}});
}

// The steps every 30 ticks: the type-9 wisps 12000 px out at the angle v with their formations, the routed
// gunners with their wisps, and the far formations.
TEST_F(PlacementTest, StageEightStepsSendWhatTheirTableSays)
{
    Begin(8, 1);
    // The opening type-9 wisps are shot down, so their records are free for the steps.
    ShootDown(RecordsOf({UnitTypeEscortAttacker}));
    // The opening units are recorded after the shoot-down, so isNew and newOf pick out only the
    // units the steps send.
    const std::vector<int> opening = RecordsOf({UnitTypeRingLeader, UnitTypeRingMember, UnitTypeTailedWispGunner,
                                                UnitTypeTailedWisp});
    auto isNew = [&](int i) { return std::find(opening.begin(), opening.end(), i) == opening.end(); };
    auto newOf = [&](std::initializer_list<int> types) {
        std::vector<int> found;
        for (int i : RecordsOf(types, 3))
            if (isNew(i) && gUnits[i].alive) found.push_back(i);
        return found;
    };
    // Step v runs the script at tick (v - 2) x 30, so step 2 is tick 0.
    auto step = [&](int v) { RunStageScript(8, (v - 2) * 30); };

    for (int v = 2; v <= 48; ++v) {
        // The leaders and members present before the step are noted, so the formation it sends can
        // be found by difference.
        const std::vector<int> before = RecordsOf({UnitTypeRingLeader, UnitTypeRingMember});
        step(v);
        SCOPED_TRACE("step " + std::to_string(v));
        const std::vector<int> wisps = RecordsOf({UnitTypeEscortAttacker});
        // Steps 3, 6, and so on up to 21 each send one escort attacker 12000 px from the middle at
        // angle v radians. Each also sends a one-member formation placed at 100 times the
        // truncated value of 9000 + 9000 cos v (and the same with sin for y).
        if (v % 3 == 0 && v <= 21) {
            ASSERT_EQ(wisps.size(), 1u);
            EXPECT_NEAR(gUnits[wisps[0]].worldX, 9000 + 12000 * std::cos(double(v)), 1e-9);
            EXPECT_NEAR(gUnits[wisps[0]].worldY, 9000 + 12000 * std::sin(double(v)), 1e-9);
            std::vector<Row> rows;
            // For v = 3, 9000 + 9000 cos 3 is about 90.1, which truncates to 90, giving a leader x
            // of 9000.
            AddFormation(rows, 100.0 * int(9000 + 9000 * std::cos(double(v))),
                         100.0 * int(9000 + 9000 * std::sin(double(v))), 1, kGamePi);
            std::vector<int> formation;
            for (int i : RecordsOf({UnitTypeRingLeader, UnitTypeRingMember}))
                if (std::find(before.begin(), before.end(), i) == before.end()) formation.push_back(i);
            ExpectRows(rows, formation, "formation");
            for (int i : formation) EXPECT_EQ(gPilots[gUnits[i].pilotIndex].pilotKind, 0);
            // The step's units are freed so their records are open for the next sends.
            ShootDown(wisps);
            ShootDown(formation);
        } else if (v == 40) {
            std::vector<Row> rows;
            for (auto [x, y] : {std::pair{-1000, 6000}, {-2000, 4000}, {-2000, 8000}})
                rows.push_back({UnitTypeEscortAttacker, double(x), double(y), 1, 1});
            ExpectRows(rows, wisps, "step 40");
            ShootDown(wisps);
        } else {
            EXPECT_TRUE(wisps.empty());
        }
    }
    // steps 45..48: a gunner and a wisp each, with their routes
    std::vector<Row> rows;
    // Steps 45 to 48 each send a gunner and a wisp from the same point, on different routes.
    const int at[4][2] = {{2000, 18000}, {2000, 5000}, {18000, 4000}, {14000, 18000}};
    const int gunnerRoute[4] = {1, 2, 4, 3};
    const int wispRoute[4] = {3, 1, 2, 4};
    for (int k = 0; k < 4; ++k) {
        rows.push_back({UnitTypeTailedWispGunner, double(at[k][0]), double(at[k][1]), 1, 1, gunnerRoute[k]});
        rows.push_back({UnitTypeTailedWisp, double(at[k][0]), double(at[k][1]), 1, 0, wispRoute[k]});
    }
    // newOf keeps only living units from record 3 onward that were not present at the opening.
    ExpectRows(rows, newOf({UnitTypeTailedWispGunner, UnitTypeTailedWisp}), "steps 45 to 48");

    // Steps 50, 60 and 70 send one-member formations at these far points: four corners first, then
    // the two upper ones, then the two lower ones.
    const std::vector<std::vector<std::pair<double, double>>> far = {
        {{100000, 100000}, {100000, 1900000}, {1900000, 100000}, {1900000, 1900000}},
        {{100000, 100000}, {1900000, 100000}},
        {{100000, 1900000}, {1900000, 1900000}},
    };
    for (int s = 0; s < 3; ++s) {
        const std::vector<int> before = RecordsOf({UnitTypeRingLeader, UnitTypeRingMember});
        // Steps 49 and 50 (plus 10 s) are run together, because the formation can show up at
        // either of them.
        for (int v = 49 + 10 * s; v <= 50 + 10 * s; ++v) step(v);
        std::vector<Row> formationRows;
        for (auto [x, y] : far[size_t(s)]) AddFormation(formationRows, x, y, 1, kGamePi);
        std::vector<int> formation;
        for (int i : RecordsOf({UnitTypeRingLeader, UnitTypeRingMember}))
            if (std::find(before.begin(), before.end(), i) == before.end()) formation.push_back(i);
        ExpectRows(formationRows, formation, ("step " + std::to_string(50 + 10 * s)).c_str());
        for (int i : formation) {
            EXPECT_EQ(gPilots[gUnits[i].pilotIndex].pilotKind, 0);
            if (gUnits[i].behaviourType == UnitTypeRingMember) { EXPECT_EQ(gUnits[i].sizeClass, 1); }
        }
        // The remaining steps up to the next pair are run, so the next period starts at the right
        // tick.
        for (int v = 51 + 10 * s; v < 59 + 10 * s; ++v) step(v);
    }
}

} // namespace
