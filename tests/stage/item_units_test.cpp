// The objects lying or flying in the world: the wand's and scroll's wait and burst, the rubble circling its
// wisp and scattering when it dies.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <cmath>
#include <vector>

namespace {

using stagetest::StageWorldTest;

// Fixture for the item units, run without the data set, that clears the world before each test.
class ItemUnitTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        ResetWorld();
    }

    static void ResetWorld()
    {
        // Units and gunfire are cleared, so Launches and the bullet counts see only what a test's
        // update fires.
        ClearUnitsAndGunfire();
        gStageNumber = 2;
        gPlayer.worldX = 5000;
        gPlayer.worldY = 5000;
    }

    // Sets only the type, liveness, 100 points and position of record i; its other fields stay as
    // the record held them.
    static UnitRecord& Item(int i, int type, double x, double y)
    {
        UnitRecord& u = gUnits[i];
        u.behaviourType = uint8_t(type);
        u.alive = 1;
        u.hitPoints = 100;
        u.worldX = x;
        u.worldY = y;
        return u;
    }

    struct Launch {
        int shape;
        int kind;
        double heading;
    };

    // Active enemy missiles in table order, with the guidance folded into shape 1 for a fast
    // launch, 2 for a slow one and 0 for any other.
    static std::vector<Launch> Launches()
    {
        std::vector<Launch> out;
        for (const EnemyMissile& m : gEnemyMissiles) {
            if (m.active == 0) continue;
            const int shape = m.guidance == MissileGuidanceLaunchFast ? 1 : (m.guidance == MissileGuidanceLaunchSlow ? 2 : 0);
            out.push_back({shape, m.launchKind, m.heading});
        }
        return out;
    }
};

TEST_F(ItemUnitTest, WandNextToThePlayerWaitsUntilThePlayerIsAHundredPixelsAway)
{
    UnitRecord& wand = Item(10, UnitTypeWand, 1000, 1000);
    wand.heading = 0.0;
    // The player rides along on the wand: it keeps flying and never bursts.
    for (int f = 1; f <= 191; ++f) {
        gPlayer.worldX = wand.worldX;
        gPlayer.worldY = wand.worldY + 99.0; // closer than 100
        UpdateUnitType38(10);
        ASSERT_EQ(wand.alive, 1) << "frame " << f;
        // The wand moves 4 px a frame along heading 0 while it waits.
        EXPECT_EQ(wand.worldX, 1000 + 4.0 * f);
    }
    // Frames 81, 91, ... 191 found the player near and put the timer back to 71: after the player moves
    // away the burst waits for the next check, ten frames on.
    EXPECT_EQ(wand.stateTimer, 71);
    gPlayer.worldY = wand.worldY + 100.0; // 100 px and more no longer holds it back
    for (int f = 1; f < 10; ++f) {
        UpdateUnitType38(10);
        ASSERT_EQ(wand.alive, 1) << f;
    }
    EXPECT_TRUE(Launches().empty());
    // The tenth update after the player moves away is the next check, and it bursts and removes
    // the wand.
    UpdateUnitType38(10);
    EXPECT_EQ(wand.alive, 0) << "burst and removed";
    EXPECT_FALSE(Launches().empty());
}

TEST_F(ItemUnitTest, WandBurstByDifficultyAndVariant)
{
    // The wand sits due east of the player: toward the player is pi, away from it 0.
    const double toPlayer = kGamePi;
    struct Case {
        DifficultyCode difficulty;
        int variant;
        int stage;
        std::vector<Launch> expected;
    };
    const Case cases[] = {
        {DifficultyEasy, 0, 2, {{1, 0, toPlayer + 2.3}, {1, 0, toPlayer - 2.3}, {1, 1, toPlayer + 1.3}, {1, 1, toPlayer - 1.3}}},
        {DifficultyNormal, 0, 2,
         {{1, 0, toPlayer + 2.3}, {1, 0, toPlayer - 2.3}, {2, 0, toPlayer + kGamePi}, {1, 1, toPlayer + 1.3},
          {1, 1, toPlayer - 1.3}}},
        {DifficultyNormal, 1, 2, {{0, 0, 0.0}, {1, 0, 0.0}}},
        {DifficultyHard, 1, 2, {{0, 0, 0.0}, {1, 0, 0.0}, {2, 0, 0.0}}},
        {DifficultyHard, 1, 6, {{0, 120, 0.0}, {1, 120, 0.0}, {2, 0, 0.0}}},
    };
    for (const Case& c : cases) {
        ResetWorld();
        gDifficultyCode = c.difficulty;
        gStageNumber = uint8_t(c.stage);
        // Far beyond 100 px from the player, so nothing holds it, and with stateTimer 80 this
        // single update is the burst.
        UnitRecord& wand = Item(10, UnitTypeWand, gPlayer.worldX + 500 - 4, gPlayer.worldY);
        wand.variant = uint8_t(c.variant);
        wand.stateTimer = 80;
        UpdateUnitType38(10);
        const std::vector<Launch> got = Launches();
        ASSERT_EQ(got.size(), c.expected.size()) << "difficulty " << int(c.difficulty) << " variant " << c.variant;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].shape, c.expected[k].shape) << k;
            EXPECT_EQ(got[k].kind, c.expected[k].kind) << k;
            // Headings are compared by cosine and sine, so angles a full turn apart match.
            EXPECT_NEAR(std::cos(got[k].heading), std::cos(c.expected[k].heading), 1e-6) << k;
            EXPECT_NEAR(std::sin(got[k].heading), std::sin(c.expected[k].heading), 1e-6) << k;
        }
        // Missile 0 records the wand's record as its launcher.
        EXPECT_EQ(gEnemyMissiles[0].launcherUnit, 10);
    }
}

TEST_F(ItemUnitTest, ScrollFiresOnlyWhenItBurstsOnScreen)
{
    for (int onScreen : {0, 1}) {
        ResetWorld();
        UnitRecord& scroll = Item(11, UnitTypeScroll, 8000, 8000);
        scroll.stateTimer = 80;
        scroll.onScreen = uint8_t(onScreen);
        UpdateUnitType39(11);
        EXPECT_EQ(scroll.alive, 0) << "removed either way";
        int bullets = 0;
        for (const EnemyBullet& b : gEnemyBullets) bullets += b.active != 0;
        // The scroll is removed either way, but only one on screen leaves its three bullets.
        EXPECT_EQ(bullets, onScreen ? 3 : 0);
    }
}

TEST_F(ItemUnitTest, RubbleCirclesItsWispAFifthOfATurnApartAndScattersWhenItDies)
{
    UnitRecord& wisp = Item(5, UnitTypeTailedWisp, 3000, 3000);
    for (int i = 10; i < 15; ++i) {
        UnitRecord& piece = Item(i, UnitTypeRubble, 3000, 3000);
        // Five pieces of wisp 5 in records 10..14, starting on draw layer 97.
        piece.parentUnit = 5;
        piece.drawLayer = 97;
    }
    for (int i = 10; i < 15; ++i) UpdateUnitType36(i);
    // 40 cos 0.04 is 39.97, cut to 39: after one update the swing phase is 0.04, and it grows 0.04
    // a frame.
    const int r = int(40 * std::cos(0.04)); // 39
    for (int i = 10; i < 15; ++i) {
        // Each piece's angle is 0.4 pi times its record index plus the phase, so neighbours stand
        // a fifth of a turn apart.
        const double a = 0.4 * kGamePi * i + 0.04;
        EXPECT_NEAR(gUnits[i].worldX, 3000 + r * std::cos(a), 1e-9) << i;
        EXPECT_NEAR(gUnits[i].worldY, 3000 + r * std::sin(a), 1e-9) << i;
        // animState holds the cut radius the piece stands at.
        EXPECT_EQ(int8_t(gUnits[i].animState), r);
    }
    // At stateTimer 39 the swing passes through the middle: trunc(40 cos 1.56) = 0.
    gUnits[10].stateTimer = 38;
    UpdateUnitType36(10);
    EXPECT_EQ(int8_t(gUnits[10].animState), 0);
    EXPECT_EQ(gUnits[10].worldX, 3000);

    // The wisp dies: each piece flies straight out from it at 10 px a frame, slowing by 6 %.
    UnitRecord& piece = gUnits[11];
    const double away = std::atan2(piece.worldY - 3000, piece.worldX - 3000);
    wisp.hitPoints = 0;
    // Once the wisp has no points, the piece drops its parent, moves to layer 99 and takes 10 px a
    // frame directly away from it.
    UpdateUnitType36(11);
    EXPECT_EQ(piece.parentUnit, -1);
    EXPECT_EQ(piece.drawLayer, 99);
    EXPECT_NEAR(piece.velocityX, 10 * std::cos(away), 1e-6);
    EXPECT_NEAR(piece.velocityY, 10 * std::sin(away), 1e-6);
    const double x = piece.worldX;
    UpdateUnitType36(11);
    // The next frame moves it 10 x 0.94 = 9.4 px along the same line.
    EXPECT_NEAR(piece.worldX - x, 9.4 * std::cos(away), 1e-6);
}

// ---- the flying Brond ------------------------------------------------------------------------------------

class FlyingBrondTest : public ItemUnitTest {
protected:
    void SetUp() override
    {
        ItemUnitTest::SetUp();
        // Record 1 is the owner; SpawnFlyingBrond puts the Brond in record 2, where the tests read
        // it.
        UnitRecord& owner = Item(1, UnitTypeStage6Rival, 4000, 4000);
        owner.hitPoints = 3000;
        SpawnFlyingBrond();
    }
};

TEST_F(FlyingBrondTest, NeverLosesPointsAndGoesWithItsOwner)
{
    UnitRecord& brond = gUnits[2];
    EXPECT_EQ(brond.behaviourType, UnitTypeUndeadBrond);
    EXPECT_EQ(brond.drawKind, UnitDrawKindUndeadBrond);
    EXPECT_EQ(brond.slotClass, 13);
    brond.hitPoints = -500;
    UpdateUnitType81(2);
    // Any loss of points is undone: the points go back to 9999 each update.
    EXPECT_EQ(brond.hitPoints, 9999);
    // It stands 36 px from its owner.
    EXPECT_NEAR(PointDistance(brond.worldX, brond.worldY, 4000, 4000), 36.0, 1e-9) << "it circles its owner";
    gUnits[1].hitPoints = 0;
    UpdateUnitType81(2);
    // Once its owner has no points, the Brond goes too.
    EXPECT_EQ(brond.alive, 0);
}

TEST_F(FlyingBrondTest, RunStartedNextToThePlayerFiresAtOnce)
{
    UnitRecord& brond = gUnits[2];
    brond.onScreen = 1;
    brond.auxTimer = 640; // t 641: past 600 and 1 mod 32
    gPlayer.worldX = 4100;
    gPlayer.worldY = 4000;
    // One update takes the timer to 641, starting a run at speed 8.
    UpdateUnitType81(2);
    EXPECT_EQ(brond.variant, 1);
    EXPECT_EQ(brond.speed, 8.0);
    UpdateUnitType81(2);
    // The player stands 100 px off, inside the 200 px that starts firing at once.
    EXPECT_EQ(brond.variant, 2) << "the player is within 200 px on its first frame on screen";
}

TEST_F(FlyingBrondTest, FiringWithEnemyFireOffStillSendsTheFastShots)
{
    // A copy of the spawned Brond, set to fire, that each pass of the loop restores after the
    // world reset.
    UnitRecord start = gUnits[2];
    start.onScreen = 1;
    start.variant = 2;
    start.auxTimer = 0;
    start.worldX = 4000;
    start.worldY = 4000;
    start.steerTargetX = -0.5; // the upper shot swings onto the player as the spread opens
    for (int enabled : {0, 1}) {
        ResetWorld();
        Item(1, UnitTypeStage6Rival, 4000, 4000).hitPoints = 3000;
        gPlayer.worldX = 4600;
        gPlayer.worldY = 4000;
        gEnemyFireEnabled = uint8_t(enabled);
        UnitRecord& b = gUnits[2];
        b = start;
        int bullets = 0, fast = 0;
        // Runs until the firing state ends, at most 400 frames.
        for (int f = 0; f < 400 && b.variant == 2; ++f) UpdateUnitType81(2);
        for (const EnemyBullet& e : gEnemyBullets) bullets += e.active != 0;
        for (const FastBullet& e : gFastBullets) fast += e.active != 0;
        EXPECT_EQ(b.variant, 3) << "the charge ran down and it returns";
        EXPECT_GT(fast, 0) << "enabled " << enabled;
        EXPECT_EQ(bullets > 0, enabled == 1) << "enabled " << enabled;
        // The fast shots go out either way; the ordinary bullets and the four missiles only with
        // the fire on.
        EXPECT_EQ(Launches().size(), enabled ? 4u : 0u) << "enabled " << enabled;
    }
}

} // namespace
