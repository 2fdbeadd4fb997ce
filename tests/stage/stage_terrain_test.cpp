// The terrain layouts of stages 1 to 6: their record counts (which do not depend on sin and cos), the grid
// capacity they need, stage 4's first row, the stone rings' images, thinning and the books of stage 5.
#include "tests/stage/stage_world_support.h"

#include <set>

namespace {

using stagetest::StageWorldTest;

// Builds the stage layouts and checks what they leave in the shared prop tables. A table of
// expected counts drives one parameterised test per stage: record count, dark-zone cores, grid
// lists taken, and whether the grid lists each record exactly once. Single tests then check stage
// 4's opening coordinates, which images stage 5 leaves active, the stone ring's image cycle and
// drops, and how rectangle thinning deactivates props. Each test starts from the fixture's empty
// prop world, so the layout's globals hold nothing from earlier tests.
struct LayoutRow {
    int stage;
    void (*build)();
    int records;
    // Expected both as the dark-zone count and as the number of props holding a dark-zone index.
    int cores;
    int lists; // -1: not stated, only bounded
};

// Names each parameterised case by its stage in the test output.
void PrintTo(const LayoutRow& row, std::ostream* os) { *os << "stage " << row.stage; }

const LayoutRow kLayouts[] = {
    {1, BuildStage1Layout, 823, 0, -1},   {2, BuildStage2Layout, 607, 0, -1},
    {3, BuildStage3Layout, 766, 30, -1},  {4, BuildStage4Layout, 971, 0, -1},
    {5, BuildStage5Layout, 1578, 15, 1435}, {6, BuildStage6Layout, 1546, 0, 1411},
};

class LayoutTest : public StageWorldTest, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(LayoutTest, RecordCountsAndGridCapacity)
{
    const LayoutRow& row = GetParam();
    // Every count in the table is asserted under this zone scale, so it must be set before the
    // build.
    gFullMapZoneScale = 15000.0 / 14000.0;
    row.build();
    EXPECT_EQ(gPropCount, row.records);
    EXPECT_EQ(gDarkZoneCount, row.cores);
    int cores = 0;
    for (int p = 0; p < gPropCount; ++p) cores += gProps[p].darkZoneIndex >= 0;
    EXPECT_EQ(cores, row.cores);

    // The list pool must never be overrun; only stages 5 and 6 pin the exact number of lists
    // taken.
    EXPECT_LE(gPropGridNextList, kPropGridListCount);
    if (row.lists >= 0) {
        EXPECT_EQ(gPropGridNextList, row.lists);
    }

    // No cell was asked for a seventh prop: every record is listed exactly once.
    int listed = 0, cellsUsed = 0;
    std::set<int> seen;
    // Each used cell owns one list, so the used cells must match the lists taken. The set catches
    // a record listed twice while another is missing, which the plain total alone would pass.
    for (const PropGridCell& cell : gPropGrid) {
        if (cell.count == 0) continue;
        ++cellsUsed;
        EXPECT_LE(cell.count, 6);
        for (int k = 0; k < cell.count; ++k) seen.insert(gPropGridLists[cell.list][k]);
        listed += cell.count;
    }
    EXPECT_EQ(listed, gPropCount);
    EXPECT_EQ(int(seen.size()), gPropCount);
    EXPECT_EQ(cellsUsed, gPropGridNextList);
}

INSTANTIATE_TEST_SUITE_P(Stages, LayoutTest, ::testing::ValuesIn(kLayouts));

TEST_F(StageWorldTest, StageFourBeginsWithARowWhoseSecondSlotStaysEmpty)
{
    BuildStage4Layout();
    const int want[4][2] = {{8900, 6500}, {8894, 6580}, {8912, 6620}, {8900, 6660}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(gProps[p].worldX, want[p][0]) << p;
        EXPECT_EQ(gProps[p].worldY, want[p][1]) << p;
    }
}

TEST_F(StageWorldTest, AfterTheBooksStageFiveShowsOnlyCoresAndBooks)
{
    gFullMapZoneScale = 15000.0 / 14000.0;
    BuildStage5Layout();
    std::set<int> images;
    for (int p = 0; p < gPropCount; ++p) {
        if (gProps[p].active != 1) continue;
        images.insert(gProps[p].imageIndex);
        // Image 2 props are exempt; every other active prop must lie outside all dark zones.
        if (gProps[p].imageIndex != 2) {
            EXPECT_EQ(IsPointInDarkZone(gProps[p].worldX, gProps[p].worldY), 0) << p;
        }
    }
    EXPECT_EQ(images, (std::set<int>{2, 100, 101}));
}

TEST_F(StageWorldTest, RingStonesCycleTheirImagesAndImage19DropsThreeCoins)
{
    PlaceStoneRing(50, 50, 440);
    PlaceStoneRingRow(3, 2);
    ASSERT_GE(gPropCount, 21);
    const int stoneImages[4] = {17, 18, 19, 11};
    int stones = 0;
    for (int p = 0; p < gPropCount; ++p) {
        const PropRecord& prop = gProps[p];
        if (prop.imageIndex == 3) continue; // the loose rock beside a flagged stone
        ++stones;
        // Indexed by record position, so a skipped loose rock still takes its turn in the cycle of
        // four.
        EXPECT_EQ(prop.imageIndex, stoneImages[p % 4]) << p;
        EXPECT_EQ(prop.dropKind, prop.imageIndex == 19 ? 3 : 1) << p;
        EXPECT_EQ(prop.hitPoints, 300);
        EXPECT_EQ(prop.radius, 30);
    }
    EXPECT_EQ(stones, 21) << "a centre and six around it, three rings";
    // Ring position (50, 50) lands at world (5000, 5000).
    EXPECT_EQ(gProps[0].worldX, 5000);
    EXPECT_EQ(gProps[0].worldY, 5000);
}

TEST_F(StageWorldTest, ThinningKeepsOneInThreeAndEveryRecord)
{
    // Rocks 0 to 8 sit strictly inside the rectangle, so records 0, 3 and 6 stay active. Record 9
    // sits on the edge and is untouched.
    for (int k = 0; k < 9; ++k) PlaceLooseRock(0, 0, 1100 + 20 * k, 1100);
    PlaceLooseRock(0, 0, 1000, 1100); // on the edge: not strictly inside
    ThinPropsInRect(1000, 1000, 500, 500);
    EXPECT_EQ(gPropCount, 10);
    for (int p = 0; p < 10; ++p) EXPECT_EQ(gProps[p].active, p % 3 == 0 || p == 9 ? 1 : 0) << p;
    // The five rocks at x 1100 to 1180 share this cell. Its count stays 5 after thinning.
    EXPECT_EQ(gPropGrid[11 * kPropGridCells + 11].count, 5) << "removed props stay listed as inactive entries";
}

} // namespace
