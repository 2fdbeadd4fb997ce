// The HUD's player-hit indicators: which hit lights which row, the strip cell each row shows under the
// radar, and the 396 drawn frames a lit row lasts.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"
#include "kit/kit_test.h"

#include <functional>
#include <vector>

namespace {

using playertest::PlayerTest;

// Where the rows stand: a column of 135 x 8 cells under the radar, row 3 on top.
constexpr int kColumnX = 565;
constexpr int kColumnY = 180;
constexpr int kRowStep = 9;

class HitIndicatorTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(1);
        gShieldHitCircles[0].radius = 30.0;
        gPaused = 0;
    }

    static std::vector<uint32_t> Region(int x, int y)
    {
        const uint32_t* canvas = KitTestGetCanvas();
        std::vector<uint32_t> out;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 135; ++i) out.push_back(canvas[(y + j) * 800 + x + i]);
        return out;
    }

    static int RowY(int row) { return kColumnY + (row - 3) * kRowStep; }

    // The strip's cell as it looks on its own at a row's place.
    static std::vector<uint32_t> CellAlone(int cell, int row)
    {
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
        KitDrawImage(kColumnX, RowY(row), gIndicatorImages[cell], 1);
        return Region(kColumnX, RowY(row));
    }

    static std::vector<uint32_t> Empty()
    {
        KitClearScreen();
        return Region(kColumnX, kColumnY);
    }

    // One HUD draw on a cleared screen; the three rows as drawn.
    static std::vector<std::vector<uint32_t>> DrawnRows()
    {
        KitClearScreen();
        DrawHud(0);
        return {Region(kColumnX, RowY(3)), Region(kColumnX, RowY(4)), Region(kColumnX, RowY(5))};
    }
};

TEST_F(HitIndicatorTest, EachHitLightsItsRowWhichShowsItsStripCellFor396DrawnFrames)
{
    struct Case {
        const char* what;
        std::function<void()> hit;
        int row;
    };
    const Case cases[] = {
        {"a blocked bullet: the shield-hit row", [] { DamagePlayerShield(AttackTypeBullet, 0.0); }, 5},
        {"a body hit while the shield stands: the body-hit row",
         [] { DamagePlayerLife(AttackTypeBullet, gPlayer.worldX, gPlayer.worldY); }, 3},
        {"a hit that breaks the shield: the break row",
         [] {
             gShield = 1;
             DamagePlayerShield(AttackTypeMissile, 0.0);
         },
         4},
        {"a missile the ramming shield destroys: the break row",
         [] {
             gShieldBusy[0] = 0;
             gShieldGuarding[0] = 0;
             gShieldHitCircles[0] = ShieldHitCircle{gPlayer.worldX + 40.0, gPlayer.worldY, 70.0};
             EnemyMissile& m = gEnemyMissiles[0];
             m = EnemyMissile{};
             m.active = 1;
             m.onScreen = 1;
             m.launcherUnit = -1;
             m.worldX = gPlayer.worldX + 60.0;
             m.worldY = gPlayer.worldY;
             m.playerDistSq = 3600;
             ASSERT_EQ(TestMissileHitsPlayer(0), 1);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeginWith(1);
        gShieldHitCircles[0].radius = 30.0;
        c.hit();
        const std::vector<uint32_t> expected = CellAlone(c.row - 1, c.row);
        const std::vector<uint32_t> empty = Empty();
        ASSERT_TRUE(expected != empty) << "the stand-in cell shows";
        const auto rows = DrawnRows();
        for (int row = 3; row <= 5; ++row)
            EXPECT_TRUE(rows[size_t(row - 3)] == (row == c.row ? expected : empty)) << "row " << row;
        for (int frame = 2; frame <= 395; ++frame) DrawHud(0);
        EXPECT_TRUE(DrawnRows()[size_t(c.row - 3)] != empty) << "still lit on the 396th drawn frame";
        EXPECT_TRUE(DrawnRows()[size_t(c.row - 3)] == empty) << "out after 396";
    }
}

TEST_F(HitIndicatorTest, ABodyHitAndAShieldHitReplaceEachOtherAndTheSkipFlagTakesOneLighting)
{
    DamagePlayerShield(AttackTypeBullet, 0.0);
    DamagePlayerLife(AttackTypeBullet, gPlayer.worldX, gPlayer.worldY);
    const std::vector<uint32_t> empty = Empty();
    auto rows = DrawnRows();
    EXPECT_TRUE(rows[0] != empty) << "body hit lit";
    EXPECT_TRUE(rows[2] == empty) << "shield hit put out";

    gSkipNextIndicator = 1;
    PostUnitCaption(4, -1); // the break row
    EXPECT_EQ(gSkipNextIndicator, 0);
    EXPECT_TRUE(DrawnRows()[1] == empty) << "the skipped lighting shows nothing";
    PostUnitCaption(4, -1); // the break row
    EXPECT_TRUE(DrawnRows()[1] != empty) << "the next one lights";
}

// Holding the full-map key opens the map over the rows' place (375..675 across, 55..355 down): while it is
// open, growing or closing no row is drawn, not over the map nor in the 25 px past its right edge, and a lit
// row goes on counting down its 396 frames. Once the map has closed the row shows again.
TEST_F(HitIndicatorTest, TheFullMapHidesTheRowsWhileTheyCountDown)
{
    DamagePlayerShield(AttackTypeBullet, 0.0);
    ASSERT_EQ(gHitIndicatorFrames[2], 396);
    const std::vector<uint32_t> lit = CellAlone(4, 5);
    const std::vector<uint32_t> empty = Empty();
    // The row's columns past the map's right edge, 675..699.
    auto pastTheMap = [](const std::vector<uint32_t>& region) {
        std::vector<uint32_t> out;
        for (int j = 0; j < 8; ++j)
            for (int i = 675 - kColumnX; i < 135; ++i) out.push_back(region[size_t(j * 135 + i)]);
        return out;
    };
    ASSERT_NE(pastTheMap(lit), pastTheMap(empty));

    // Whole frames with the key held open the map; each one is then drawn once more on a cleared screen.
    int counted = 0;
    KitTestSetKey(gActionKeys[KeyActionFullMap], 1);
    while (gFullMapFrames < 16) {
        Frame(430, 280);
        const std::vector<uint32_t> row = DrawnRows()[2];
        counted += 2;
        EXPECT_EQ(pastTheMap(row), pastTheMap(empty)) << "opening, " << int(gFullMapFrames);
        EXPECT_NE(row, lit) << "opening, " << int(gFullMapFrames);
    }
    const std::vector<uint32_t> row = DrawnRows()[2];
    ++counted;
    EXPECT_EQ(pastTheMap(row), pastTheMap(empty)) << "open";
    EXPECT_NE(row, lit) << "open";
    EXPECT_EQ(gHitIndicatorFrames[2], 396 - counted) << "counted down while hidden";

    KitTestSetKey(gActionKeys[KeyActionFullMap], 0);
    while (gFullMapFrames > 0) {
        Frame(430, 280);
        ++counted;
    }
    EXPECT_EQ(gHitIndicatorFrames[2], 396 - counted);
    EXPECT_EQ(DrawnRows()[2], lit) << "shown again once the map has closed";
}

} // namespace
