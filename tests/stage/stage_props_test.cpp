// Props on their grid: cells at borders and map edges, the six-per-cell and table limits, hits with their
// neighbour order, breaking with the sound cooldown, books, grabbing, the near list and the visible range.
#include "tests/stage/stage_world_support.h"

#include "shell/shell.h"

#include <vector>

namespace {

using stagetest::StageWorldTest;

// Fixture that puts the camera and the player at (5000, 5000), which is the top-left corner of
// grid cell (50, 50).
class PropTest : public StageWorldTest {
protected:
    void SetUp() override
    {
        StageWorldTest::SetUp();
        gCameraCenterX = gCameraCenterY = 5000.0;
        PutPlayerAt(5000.0, 5000.0);
    }

    static void PutPlayerAt(double x, double y)
    {
        gPlayer.worldX = x;
        gPlayer.worldY = y;
    }

    // A loose rock. The tests show 250 hit points and a radius of 44, since the grab reach of
    // radius + 94 ends at 138.
    static int Rock(int x, int y) { return PlaceLooseRock(0, 0, x, y); }

    // The grid is indexed by cell x times the row length plus cell y. Both coordinates are clamped
    // to the grid by PropCellOf.
    static int CountOfCell(int x, int y) { return gPropGrid[PropCellOf(x) * kPropGridCells + PropCellOf(y)].count; }
};

TEST_F(PropTest, PointsFallInCellsOf100PixelsHeldToTheGrid)
{
    struct Case {
        double coordinate;
        int cell;
    };
    // Cells are 100 px wide and clamped to 0..239: 12345.6 / 100 gives 123, and any negative value
    // gives 0.
    const Case cases[] = {{0.0, 0},       {99.99, 0},       {100.0, 1},     {-30.0, 0},     {-250.0, 0},
                          {23999.0, 239}, {24150.0, 239},   {1e12, 239},    {-1e12, 0},     {12345.6, 123}};
    for (const Case& c : cases) EXPECT_EQ(PropCellOf(c.coordinate), c.cell) << c.coordinate;

    // A shot at (24150, -30) reaches a rock in cell (239, 0) near that corner.
    const int p = Rock(23990, 20);
    // The point clamps into the rock's cell but lies about 168 px from it, beyond the radius of
    // 44. At (24010, -10) the distance is sqrt(20² + 30²) ≈ 36, so the second shot hits and takes
    // 250 down to 240.
    EXPECT_EQ(DamagePropsAt(10, 0, 24150.0, -30.0), 0) << "too far from the rock itself";
    EXPECT_EQ(DamagePropsAt(10, 0, 24010.0, -10.0), 1);
    EXPECT_EQ(gProps[p].hitPoints, 240);
}

TEST_F(PropTest, ASeventhPropInACellStaysInTheTableButOutOfTheGrid)
{
    // The six rocks of one cell take records 0..5, and the first of them opens the cell's only
    // grid list.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Rock(5010, 5010), k);
    EXPECT_EQ(gPropGridNextList, 1) << "one list for the cell";
    // 5090 is still cell 50, so this rock goes into a full cell.
    const int seventh = Rock(5090, 5090);
    EXPECT_EQ(seventh, 6);
    EXPECT_EQ(gPropCount, 7);
    EXPECT_EQ(CountOfCell(5090, 5090), 6);
    EXPECT_EQ(gPropGridNextList, 1);

    // Grabbing works only while enemy fire is enabled; see the grab test.
    gEnemyFireEnabled = 1;
    EXPECT_EQ(DamagePropsAt(10, 0, 5090.0, 5090.0), 0) << "untouchable";
    // The six rocks listed in the cell are at 5010, which is 110 * √2 ≈ 156 px away and beyond the
    // reach of 138, so none of them is grabbed either.
    EXPECT_EQ(TryGrabPropAt(5120.0, 5120.0), 0) << "42 px from it, but it is not in the cell's list";
    MoveCamera(1, 0.0, 0.0);
    EXPECT_EQ(gProps[seventh].screenX, -800) << "never refreshed, so never drawn in the field";

    // 5110 falls in column 51, a cell without a list.
    Rock(5110, 5010);
    EXPECT_EQ(gPropGridNextList, 2) << "a new cell takes the next list";
}

TEST_F(PropTest, TheTableAndTheListsRefuseWhatDoesNotFit)
{
    // Lists: with none left, a prop opening a cell is refused; a cell that has its list still takes props.
    Rock(5010, 5010);
    // Every list counts as given out, so only cells that already have one can take props.
    gPropGridNextList = kPropGridListCount;
    EXPECT_EQ(Rock(7010, 7010), -1);
    EXPECT_EQ(PlaceBoulder(0, 0, 7010, 7010), -1);
    EXPECT_EQ(PlaceStone(0, 0, 7010, 7010, 1), -1);
    EXPECT_EQ(PlaceProp(0, 7010, 7010, 400), -1);
    EXPECT_EQ(gPropCount, 1);
    // Cell (50, 50) already has its list from the first rock, so this rock is accepted as record
    // 1.
    EXPECT_EQ(Rock(5020, 5020), 1);
    EXPECT_EQ(gPropGridNextList, kPropGridListCount);

    // The table: the 3001st prop is refused and nothing past the table is written.
    EmptyPropWorld();
    for (int k = 0; k < kPropCount; ++k) {
        const int cell = k / kPropGridListLength; // six to a cell: 500 lists
        // Prop k goes to cell k / 6, laid out along rows of 240 at cell centres. For example, k =
        // 1441 gives cell 240, which is (50, 150).
        ASSERT_EQ(PlaceProp(-1, (cell % 240) * 100 + 50, (cell / 240) * 100 + 50, 1), k);
    }
    EXPECT_EQ(gPropCount, kPropCount);
    // The table is full, so the prop is refused with -1; it is not kept outside the grid as the
    // seventh prop of a cell is.
    EXPECT_EQ(Rock(50, 50), -1);
    EXPECT_EQ(PlaceProp(3, 50, 50, 1), -1);
    EXPECT_EQ(gPropCount, kPropCount);

    // A dark zone added during play whose core has no room is not made (it could never be cleared).
    const int zones = gDarkZoneCount;
    AddDarkZone(40, 40, 3, 0);
    EXPECT_EQ(gDarkZoneCount, zones);
}

TEST_F(PropTest, HitsCountDownAndTheNextHitAfterZeroBreaks)
{
    const int p = Rock(5000, 5000);
    gProps[p].dropKind = 0;
    // Each hit takes 100: 250 - 300 = -50. The rock stays active while its hit points are at or
    // below zero.
    for (int hit = 0; hit < 3; ++hit) EXPECT_EQ(DamagePropsAt(100, 1, 5010.0, 5000.0), 1);
    EXPECT_EQ(gProps[p].hitPoints, -50);
    EXPECT_EQ(gProps[p].active, 1) << "still there at -50";
    EXPECT_EQ(gMarkerSlots[0].kind, 2);
    EXPECT_EQ(gMarkerSlots[0].unit, -1);
    // The marker sits at the prop's x (5000), not at the hit's x (5010).
    EXPECT_EQ(gMarkerSlots[0].x, 5000.0);
    EXPECT_EQ(gMarkerSlots[2].kind, 2) << "one marker per hit while slots are free";

    // Once hit points are at or below zero, even a 1-point hit breaks the prop.
    EXPECT_EQ(DamagePropsAt(1, 1, 5010.0, 5000.0), 1);
    EXPECT_EQ(gProps[p].active, 0) << "the fourth hit breaks it";
    EXPECT_EQ(gProps[p].placed, 0);
    EXPECT_EQ(gProps[p].hitPoints, 0) << "reset in place";
    EXPECT_EQ(gPropCount, 1) << "records are never compacted";
    // A broken prop is no longer hit.
    EXPECT_EQ(DamagePropsAt(1, 1, 5010.0, 5000.0), 0);
}

TEST_F(PropTest, HitsSearchTheOwnCellThenBelowRightAboveLeft)
{
    struct Case {
        const char* name;
        double x, y;                        // the hit point, in cell (50, 50) near its corner
        std::vector<std::pair<int, int>> props; // placed in this order
        int hitIndex;                       // the prop that takes the hit, -1 none
    };
    // Stones have radius 30. Near the lower right corner the cells below and right are reachable; near the
    // upper left corner those above and left.
    const Case cases[] = {
        {"own cell first", 5099.0, 5099.0, {{5099, 5105}, {5090, 5090}}, 1},
        {"below before right", 5099.0, 5099.0, {{5105, 5099}, {5099, 5105}}, 1},
        {"right when nothing below", 5099.0, 5099.0, {{5105, 5099}}, 0},
        {"above before left", 5000.5, 5000.5, {{4995, 5000}, {5000, 4995}}, 1},
        {"left when nothing above", 5000.5, 5000.5, {{4995, 5000}}, 0},
        {"out of reach", 5050.0, 5050.0, {{5099, 5105}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyPropWorld();
        // Stones have 300 hit points, so the single 7-point hit leaves exactly one of them at 293.
        for (auto [x, y] : c.props) PlaceStone(0, 0, x, y, 0);
        EXPECT_EQ(DamagePropsAt(7, 0, c.x, c.y), c.hitIndex >= 0 ? 1 : 0);
        // In "own cell first", prop 0 at (5099, 5105) is in cell (50, 51) below, while prop 1 is
        // in the hit's own cell. Both are within 30 px, but the own cell is searched first, so
        // prop 1 is hit.
        for (int p = 0; p < gPropCount; ++p) EXPECT_EQ(gProps[p].hitPoints, p == c.hitIndex ? 293 : 300) << p;
    }
}

TEST_F(PropTest, TheMapEdgesKeepTheirNeighbourTestsInsideTheGrid)
{
    const int corner = Rock(20, 20);
    // (-10, -10) clamps to cell (0, 0). The rock at (20, 20) is sqrt(30² + 30²) ≈ 42.4 away, which
    // is under the radius of 44.
    EXPECT_EQ(DamagePropsAt(5, 0, -10.0, -10.0), 1) << "a point off the map falls in the border cell";
    EXPECT_EQ(gProps[corner].hitPoints, 245);
    const int far = Rock(23990, 23990);
    // (24010, 24010) is about 28 px from the far rock, across the clamped last cell.
    EXPECT_EQ(DamagePropsAt(5, 0, 24010.0, 24010.0), 1);
    EXPECT_EQ(gProps[far].hitPoints, 245);
    gEnemyFireEnabled = 1;
    EXPECT_EQ(TryGrabPropAt(30000.0, 30000.0), 0);
    // (-50, -50) is about 99 px from (20, 20), within the reach of 138.
    EXPECT_EQ(TryGrabPropAt(-50.0, -50.0), 1) << "the corner rock is within 44 + 94";
}

TEST_F(PropTest, TheGrabReachIsTheRadiusPlus94WhileCombatRuns)
{
    struct Case {
        double distance;
        int grabs;
    };
    // The reach is 44 + 94 = 138 and the test is strict: 137.9 grabs, 138.0 does not.
    const Case cases[] = {{0.0, 1}, {100.0, 1}, {137.9, 1}, {138.0, 0}, {140.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EmptyPropWorld();
        const int p = Rock(5020, 5050);
        gEnemyFireEnabled = 1;
        EXPECT_EQ(TryGrabPropAt(5020.0 + c.distance, 5050.0), c.grabs);
        EXPECT_EQ(gProps[p].active, c.grabs ? 0 : 1) << "a grabbed prop leaves the world";
    }
    EmptyPropWorld();
    const int p = Rock(5020, 5050);
    gEnemyFireEnabled = 0;
    EXPECT_EQ(TryGrabPropAt(5020.0, 5050.0), 0) << "nothing while combat is off";
    EXPECT_EQ(gProps[p].active, 1);

    // The nearest rock in the neighbour cell is still found.
    gEnemyFireEnabled = 1;
    // (5020, 4990) lies in cell (50, 49), and the rock 60 px below it in cell (50, 50) is found
    // across the cell border.
    EXPECT_EQ(TryGrabPropAt(5020.0, 4990.0), 1);
    EXPECT_EQ(gProps[p].active, 0);

    // Not grabbable: a boulder.
    const int b = PlaceBoulder(0, 0, 5500, 5500);
    EXPECT_EQ(TryGrabPropAt(5500.0, 5500.0), 0);
    EXPECT_EQ(gProps[b].active, 1);
}

TEST_F(PropTest, TheNearListStopsAtThirtyActiveProps)
{
    // 40 rocks in an 8 × 5 block from (4800, 4800), all near the camera. Resetting record 0 leaves
    // 39 active.
    for (int k = 0; k < 40; ++k) Rock(4800 + (k % 8) * 50, 4800 + (k / 8) * 50);
    ResetProp(0);
    gNearPropCount = 0;
    CollectPropsNearCamera();
    EXPECT_EQ(gNearPropCount, 30);
    for (int k = 0; k < gNearPropCount; ++k) EXPECT_NE(gNearProps[k], 0) << "inactive props are not collected";
    // With the list already at 30, collecting adds nothing more.
    gNearPropCount = 30;
    CollectPropsNearCamera();
    EXPECT_EQ(gNearPropCount, 30);

    // Three cells each way: a rock 300 px off the camera is left out.
    EmptyPropWorld();
    Rock(5310, 5000);
    Rock(5290, 5000);
    gNearPropCount = 0;
    CollectPropsNearCamera();
    ASSERT_EQ(gNearPropCount, 1);
    // Record 1 is the rock at 5290.
    EXPECT_EQ(gNearProps[0], 1);
}

TEST_F(PropTest, TheVisibleRefreshCovers13By12CellsAndEasesTheFade)
{
    // The camera at (5000, 5000) gives a view corner at (4600, 4700), cell (46, 47). The range
    // starts two cells before that, at (44, 45), and its ends are exclusive: columns 44..56 and
    // rows 45..56, which is 13 × 12.
    const int inside = Rock(5650, 5650);   // cell (56, 56): the last refreshed column and row
    const int right = Rock(5750, 5650);    // cell 57
    const int left = Rock(4450, 4550);     // cell (44, 45): the first ones
    gProps[inside].fade = 16;
    gProps[left].fade = 2;
    gProps[right].fade = 16;
    UpdateVisibleProps(gCameraCenterX - 400.0, gCameraCenterY - 300.0);
    EXPECT_EQ(gVisiblePropCells.startX, 44);
    EXPECT_EQ(gVisiblePropCells.endX, 57);
    EXPECT_EQ(gVisiblePropCells.startY, 45);
    EXPECT_EQ(gVisiblePropCells.endY, 57);
    // A refreshed prop's fade drops by 4, from 16 to 12. An unrefreshed prop keeps its value.
    EXPECT_EQ(gProps[inside].fade, 12);
    EXPECT_EQ(gProps[left].fade, 0) << "held at 0";
    EXPECT_EQ(gProps[right].fade, 16);
    // The screen position is world position less the view corner: 5650 - 4600 = 1050, and 4550 -
    // 4700 = -150.
    EXPECT_EQ(gProps[inside].screenX, 5650 - 4600);
    EXPECT_EQ(gProps[left].screenY, 4550 - 4700);
    EXPECT_EQ(gProps[right].screenX, -800);

    // At the map's edge the range starts at cell 0; the last column of the grid is never in range.
    gCameraCenterX = gCameraCenterY = 0.0;
    UpdateVisibleProps(-400.0, -300.0);
    EXPECT_EQ(gVisiblePropCells.startX, 0);
    EXPECT_EQ(gVisiblePropCells.endX, 7);
    gCameraCenterX = gCameraCenterY = 24500.0;
    UpdateVisibleProps(24100.0, 24200.0);
    EXPECT_EQ(gVisiblePropCells.endX, 239);
    EXPECT_EQ(gVisiblePropCells.startX, 239);
}

// Break sounds need the loaded effects, so this fixture skips the test without data.
class PropBreakTest : public PropTest {
protected:
    void SetUp() override
    {
        PropTest::SetUp();
        if (!HasData()) GTEST_SKIP() << "the sounds come from the stand-in data set";
        LoadSoundEffects();
    }

    // KitIsSoundPlaying returns 1 while a sound plays; 0 and -1 both count as not playing.
    static bool Playing(SoundHandle sound) { return KitIsSoundPlaying(sound) == 1; }
};

TEST_F(PropBreakTest, BreakSoundsWaitFourFramesAfterABreak)
{
    const int a = Rock(5000, 5000);
    const int b = Rock(5200, 5000);
    const int c = Rock(5400, 5000);
    DestroyProp(a);
    EXPECT_TRUE(Playing(gSeGrongronB));
    EXPECT_EQ(gPropBreakSoundCooldown, 4);
    // Stopped, so the next check shows whether the second break started the sound again.
    KitStopSound(gSeGrongronB);
    DestroyProp(b);
    EXPECT_FALSE(Playing(gSeGrongronB)) << "two breaks in one frame make one sound";
    EXPECT_EQ(gProps[b].active, 0);
    // Each camera step lowers the cooldown by one: from 4 to 1 after three steps, and to 0 after
    // the fourth.
    for (int frame = 0; frame < 3; ++frame) MoveCamera(0, 0.0, 0.0);
    EXPECT_EQ(gPropBreakSoundCooldown, 1);
    MoveCamera(0, 0.0, 0.0);
    DestroyProp(c);
    EXPECT_TRUE(Playing(gSeGrongronB)) << "four frames later it sounds again";
}

TEST_F(PropBreakTest, ABigBookSplitsIntoASmallBookThatBreaksIntoPaper)
{
    Rock(4000, 4000);
    Rock(4100, 4000);
    const int book = Rock(5000, 5000); // index 2: index mod 5 >= 2 makes a big book
    ConvertRocksToBooks();
    // A big book has image 101, 30 hit points, radius 36 and cannot be grabbed.
    ASSERT_EQ(gProps[book].imageIndex, 101);
    EXPECT_EQ(gProps[book].hitPoints, 30);
    EXPECT_EQ(gProps[book].radius, 36);
    EXPECT_EQ(gProps[book].grabbable, 0);
    EXPECT_EQ(gProps[0].imageIndex, 100) << "a small book keeps the rock's values";
    EXPECT_EQ(gProps[0].hitPoints, 250);

    // 30 - 40 = -10, so the book is still whole.
    EXPECT_EQ(DamagePropsAt(40, 1, 5000.0, 5000.0), 1);
    EXPECT_EQ(gProps[book].hitPoints, -10);
    // Set to 3, so the test can show that the split neither waits on the cooldown nor changes it.
    gPropBreakSoundCooldown = 3;
    EXPECT_EQ(DamagePropsAt(40, 1, 5000.0, 5000.0), 1);
    EXPECT_EQ(gProps[book].active, 1) << "split, not broken";
    EXPECT_EQ(gProps[book].imageIndex, 100);
    // The split turns the book into a small book with 150 hit points, radius 30 and grabbable.
    EXPECT_EQ(gProps[book].hitPoints, 150);
    EXPECT_EQ(gProps[book].radius, 30);
    EXPECT_EQ(gProps[book].grabbable, 1);
    EXPECT_EQ(gProps[book].placed, 1);
    EXPECT_TRUE(Playing(gSeSha05)) << "the split sounds whatever the cooldown";
    EXPECT_EQ(gPropBreakSoundCooldown, 3);

    KitStopSound(gSeSha05);
    gPropBreakSoundCooldown = 0;
    // At 0 hit points, the next hit breaks the small book.
    gProps[book].hitPoints = 0;
    EXPECT_EQ(DamagePropsAt(1, 1, 5000.0, 5000.0), 1);
    EXPECT_EQ(gProps[book].active, 0) << "a small book breaks";
    EXPECT_TRUE(Playing(gSeSha05)) << "with the paper sound";
    EXPECT_EQ(gPropBreakSoundCooldown, 4);
}

TEST_F(PropBreakTest, ABrokenCoreClearsItsDarkZoneWithTheSplashSound)
{
    gFullMapZoneScale = 1.0;
    AddDarkZone(100, 100, 3, -1);
    ASSERT_EQ(gDarkZoneCount, 1);
    // The zone records which prop is its core.
    const int core = gDarkZones[0].coreProp;
    EXPECT_EQ(gProps[core].imageIndex, 2);
    EXPECT_EQ(gProps[core].hitPoints, -1);
    EXPECT_EQ(IsPointInDarkZone(5100.0, 5000.0), 1);

    PutPlayerAt(5000.0, 5000.0);
    EXPECT_EQ(DamagePropsAt(10, 1, 5000.0, 5000.0), 1) << "-1 points: the first hit breaks it";
    EXPECT_EQ(gProps[core].active, 0);
    EXPECT_EQ(gDarkZones[0].zoneKind, 0);
    // Clearing the zone sets its zoneKind to 0 and keeps the entry.
    EXPECT_EQ(gDarkZoneCount, 1) << "the zone count is not lowered";
    EXPECT_EQ(IsPointInDarkZone(5100.0, 5000.0), 0);
    EXPECT_TRUE(Playing(gSeSplashone));
}

TEST_F(PropTest, MapAndRadarDotsFollowTheScales)
{
    // Map coordinates are world coordinates less 2000, divided by 46 in integers, then less 6 and
    // 3: 6000 / 46 = 130 gives 124, and 4000 / 46 = 86 gives 83.
    gStageNumber = 1; // 18000 wide: 46 world pixels per map pixel
    const int p = Rock(8000, 6000);
    gRadarScale = 20;
    UpdatePropMapCoords();
    EXPECT_EQ(gProps[p].mapX, 6000 / 46 - 6);
    EXPECT_EQ(gProps[p].mapY, 4000 / 46 - 3);
    EXPECT_EQ(gProps[p].radarX, 400);
    EXPECT_EQ(gProps[p].radarY, 300);

    gRadarScale = 0;
    UpdatePropMapCoords();
    // With a radar scale of 0, the radar position keeps its previous value.
    EXPECT_EQ(gProps[p].radarX, 400) << "no radar position without a scale";
    // The drawing calls have no checks here; they run with radar scale 0.
    DrawPropsOnRadarWithFrame();
    DrawPropsOnRadar(0);
    DrawPropsOnFullMap(400.0, 150.0);
    DrawPropsOnFullMapTinted(400.0, 150.0);
}

} // namespace
