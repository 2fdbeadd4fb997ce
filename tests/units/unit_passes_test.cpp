// The unit passes: what the update does for every record in use, the tracked point, the off-screen missiles
// of the harder difficulties, the segmented tails, the drawing box and the image loading.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;

// Every test starts from an empty unit world with the player at (1000, 1000), as the tracked-point
// and off-screen distances below show. The frame, six-frame tick, camera target and enemy fire are
// put in known states, so a pass does only what a test switches on.
class UnitPassTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(1000.0, 1000.0);
        // Frame 1 is no multiple of 16, so the animation phase stays put unless a test sets the
        // frame.
        gStageFrame = 1;
        // With tick 3 the pass leaves countdownA alone; only tick 5 counts it, as the first test
        // shows.
        gSixFrameTick = 3;
        // -1 tracks nothing, so the tracked point falls ahead of the player.
        gCameraFollowUnit = -1;
        // Fire stays off outside the missile calls, so an update adds no enemy missiles to the
        // pool.
        gEnemyFireEnabled = 0;
    }

    // Writes record i as the given type (a wisp unless told) at (x, y) through the shared helper
    // and hands back the record, so a test can change its fields before the pass runs.
    static UnitRecord& Place(int i, double x, double y, uint8_t type = UnitTypeWisp)
    {
        return unitstest::PlaceUnit(i, type, x, y, 50);
    }
};

// UpdateUnits ticks countdownB and hitFlash down by one and copies the position into history entry
// 0 for each record whose alive is nonzero, whatever its type, and leaves a record with alive 0
// untouched.
TEST_F(UnitPassTest, EveryRecordInUseCountsDownAndShiftsItsHistory)
{
    // Type 1 has no behaviour, so the records stay where they are.
    UnitRecord& scripted = Place(0, 10.0, 20.0, 1); // armed by a stage script with alive 2
    // Any nonzero alive counts as in use, not just 1.
    scripted.alive = 2;
    // Type 150 has no behaviour, yet its counters still move.
    UnitRecord& noBehaviour = Place(1, 30.0, 40.0, 150);
    UnitRecord& dead = Place(2, 50.0, 60.0, 1);
    dead.alive = 0;
    for (UnitRecord* u : {&scripted, &noBehaviour, &dead}) {
        u->countdownA = 3;
        u->countdownB = 3;
        u->hitFlash = 3;
        u->historyEnabled = 1;
    }
    UpdateUnits();
    for (UnitRecord* u : {&scripted, &noBehaviour}) {
        EXPECT_EQ(u->countdownB, 2);
        EXPECT_EQ(u->hitFlash, 2);
        EXPECT_EQ(u->countdownA, 3) << "countdownA moves only on six-frame work frames";
        EXPECT_EQ(u->historyX[0], u->worldX);
    }
    EXPECT_EQ(dead.countdownB, 3) << "a free record is left alone";

    // Tick 3 from SetUp kept countdownA at 3; tick 5 makes the next update count it from 3 to 2,
    // for live records only.
    gSixFrameTick = 5; // the stage timers have just run the six-frame work
    UpdateUnits();
    EXPECT_EQ(scripted.countdownA, 2);
    EXPECT_EQ(dead.countdownA, 3);
}

// A record whose followUnit names a live record runs the follow routine in place of its own
// behaviour; an index with no record behind it falls back to the type's behaviour.
TEST_F(UnitPassTest, FollowersRunTheFollowRoutineInsteadOfTheirBehaviour)
{
    Place(0, 0.0, 300.0);
    // The follower turns at most 0.1 toward its leader; a fighter's first off-screen turn step is 0.002.
    UnitRecord& follower = Place(1, 0.0, 0.0);
    // The leader sits 300 px down the y axis, a quarter turn away, so the follower's heading moves
    // from 0 only by the 0.1 limit.
    follower.followUnit = 0;
    UnitRecord& broken = Place(2, 0.0, 0.0);
    broken.followUnit = 124; // no such record: behave by type
    broken.homeX = 0.0;
    broken.homeY = 300.0;
    UpdateUnits();
    EXPECT_DOUBLE_EQ(follower.heading, 0.1);
    EXPECT_EQ(follower.stateTimer, 0) << "the behaviour did not run";
    // stateTimer 1 shows the type's behaviour ran once for the record with the bad followUnit.
    EXPECT_EQ(broken.stateTimer, 1);
    EXPECT_DOUBLE_EQ(broken.turnRate, 0.002);
}

// The phase steps by one only when gStageFrame is a multiple of 16, and it wraps from 11 back to
// 0. Frame 32 with phase 11 gives 0, while frames 1 and 47 leave 0 and 4 as they were.
TEST_F(UnitPassTest, AnimationPhaseStepsOnMultiplesOfSixteenAndWrapsAtTwelve)
{
    struct Case {
        int frame;
        uint8_t before, after;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {16, 5, 6}, {32, 11, 0}, {47, 4, 4}};
    for (const Case& c : cases) {
        gStageFrame = c.frame;
        gUnitAnimPhase = c.before;
        UpdateUnits();
        EXPECT_EQ(gUnitAnimPhase, c.after) << "frame " << c.frame;
    }
}

// With no valid tracked record (-1, or 124 and 127, past the last record), the point is the
// player's position plus 200 px along the facing. Facing pi/2 from (1000, 1000) gives (1000,
// 1200), and the step is zero.
TEST_F(UnitPassTest, WithNothingTrackedThePointLiesAheadOfThePlayer)
{
    gPlayer.facing = 1.5707963267948966;
    for (int tracked : {-1, 124, 127}) {
        gCameraFollowUnit = tracked;
        UpdateUnits();
        EXPECT_NEAR(gTrackedPoint[0], 1000.0, 1e-9) << "tracked " << tracked;
        EXPECT_NEAR(gTrackedPoint[1], 1200.0, 1e-9);
        EXPECT_EQ(gCameraLookPoint[1], gTrackedPoint[1]);
        EXPECT_EQ(gTrackedStep[0], 0.0);
        EXPECT_EQ(gTrackedStep[1], 0.0);
    }
}

// A tracked record lends its own position to the tracked point and the camera, and its step is
// what it moved this frame.
TEST_F(UnitPassTest, ATrackedUnitGivesItsPointAndItsStep)
{
    Place(9, 300.0, 700.0, 1); // type 1: no behaviour moves it
    gCameraFollowUnit = 9;
    UpdateUnits();
    EXPECT_EQ(gTrackedPoint[0], 300.0);
    EXPECT_EQ(gTrackedPoint[1], 700.0);
    EXPECT_EQ(gTrackedStep[0], 0.0) << "no behaviour moved it this frame";
    EXPECT_EQ(gCameraLookPoint[0], 300.0);
}

// Only Hard and Very Hard launch from off-screen units and count missileLaunchTimer down by one
// when it is above zero; Easy and Normal leave both alone. Hard launches 1 at timer 61 and at 2
// but none at 30. Very Hard launches 2 at 61, 3 at 2 and none at 0.
TEST_F(UnitPassTest, OffScreenMissilesByDifficulty)
{
    struct Case {
        uint8_t difficulty;
        uint8_t timer;
        int launches;
    } cases[] = {
        {DifficultyEasy, 61, 0},   {DifficultyNormal, 61, 0}, {DifficultyHard, 61, 1},     {DifficultyHard, 2, 1},
        {DifficultyHard, 30, 0},   {DifficultyVeryHard, 61, 2}, {DifficultyVeryHard, 2, 3}, {DifficultyVeryHard, 0, 0},
    };
    for (const Case& c : cases) {
        gDifficultyCode = c.difficulty;
        // Record 4 is written afresh each case, so the timer starts from the table's value.
        UnitRecord& u = Place(4, 2500.0, 1000.0); // 1500 px away, off screen
        u.missileLaunchTimer = c.timer;
        // Emptying the pool lets ActiveEnemyMissiles count only this pass's launches.
        ResetEnemyMissiles(0);
        gEnemyFireEnabled = 1;
        LaunchOffscreenUnitMissiles();
        gEnemyFireEnabled = 0;
        EXPECT_EQ(unitstest::ActiveEnemyMissiles(), c.launches)
            << "difficulty " << int(c.difficulty) << ", timer " << int(c.timer);
        const bool harder = c.difficulty == DifficultyHard || c.difficulty == DifficultyVeryHard;
        // A timer already at 0 stays at 0 even on the harder difficulties.
        EXPECT_EQ(u.missileLaunchTimer, harder && c.timer > 0 ? c.timer - 1 : c.timer);
    }
}

// On Hard with timer 61, a missile launches only when the unit is off screen, has hit points left
// and lies within range: 1500 px launches, 2100 px does not.
TEST_F(UnitPassTest, OffScreenMissilesNeedTheUnitUnseenAndNear)
{
    gDifficultyCode = DifficultyHard;
    struct Case {
        double x;
        uint8_t onScreen;
        int16_t hitPoints;
        int launches;
    } cases[] = {{2500.0, 0, 50, 1}, {3100.0, 0, 50, 0}, {2500.0, 1, 50, 0}, {2500.0, 0, 0, 0}};
    for (const Case& c : cases) {
        UnitRecord& u = Place(4, c.x, 1000.0);
        u.onScreen = c.onScreen;
        u.hitPoints = c.hitPoints;
        u.missileLaunchTimer = 61;
        ResetEnemyMissiles(0);
        gEnemyFireEnabled = 1;
        LaunchOffscreenUnitMissiles();
        gEnemyFireEnabled = 0;
        EXPECT_EQ(unitstest::ActiveEnemyMissiles(), c.launches) << "x " << c.x << " onScreen " << int(c.onScreen);
    }
}

TEST_F(UnitPassTest, TailTurnRuleAndStepLength)
{
    UnitRecord& owner = Place(3, 0.0, 0.0);
    owner.speed = 2.0;
    struct Case {
        double heading, turnRate, expectedTurn;
    } cases[] = {
        // The head sits at the owner, so its aim angle is 0 (the points coincide): d = -heading.
        {-1.0, 0.0, 0.02}, {1.0, 0.0, -0.02}, {0.1, 0.05, 0.005}, {-1.0, 0.29, 0.3}, {1.0, -0.29, -0.3},
    };
    for (const Case& c : cases) {
        // Resetting the ring index makes each case's spawn reuse slot 0.
        gSegmentedTailNext = 0;
        SpawnSegmentedTail(3);
        SegmentedTail& tail = gSegmentedTails[0];
        tail.heading = c.heading;
        tail.turnRate = c.turnRate;
        gBlinkPhase = 1; // record 0 aims at the owner itself
        UpdateSegmentedTails();
        EXPECT_NEAR(tail.turnRate, c.expectedTurn, 1e-12) << "heading " << c.heading;
        // Step length is cos(5 × turn) × (owner speed + 8) + 2, so turn 0.02 gives cos(0.1) × 10 +
        // 2 ≈ 11.95.
        EXPECT_NEAR(tail.stepLength, std::cos(5.0 * c.expectedTurn) * (2.0 + 8.0) + 2.0, 1e-12);
        EXPECT_EQ(tail.tailX[0], 0.0) << "entry 0 keeps the head before the move";
        // The head then moves stepLength from x = 0 along its heading.
        EXPECT_NEAR(tail.x, tail.stepLength * std::cos(tail.heading), 1e-9);
    }
}

// While the owner has no hit points, the tail's alpha falls by 10 per update from 160 and stops at
// 0. Once the owner's record is freed, the tail goes inactive and its owner becomes -1.
TEST_F(UnitPassTest, ATailFadesWithItsDyingOwnerAndEndsWithItsRecord)
{
    UnitRecord& owner = Place(3, 0.0, 0.0);
    SpawnSegmentedTail(3);
    SegmentedTail& tail = gSegmentedTails[0];
    EXPECT_EQ(tail.alpha, 160);
    EXPECT_EQ(tail.heading, 0.0) << "record 0's heading is its own index";
    owner.hitPoints = 0;
    UpdateSegmentedTails();
    EXPECT_EQ(tail.alpha, 150);
    // From 5, a step of 10 would pass below zero; the update lands on 0 instead.
    tail.alpha = 5;
    UpdateSegmentedTails();
    EXPECT_EQ(tail.alpha, 0);
    owner.alive = 0;
    UpdateSegmentedTails();
    EXPECT_EQ(tail.active, 0);
    EXPECT_EQ(tail.ownerUnit, -1);
}

// The tails form a ring of 32 slots. 32 spawns bring the next index back to 0, and the 33rd
// overwrites slot 0 with the new owner and its position.
TEST_F(UnitPassTest, TheThirtyThirdTailOverwritesTheOldest)
{
    Place(3, 0.0, 0.0);
    Place(4, 50.0, 0.0);
    for (int k = 0; k < 32; ++k) SpawnSegmentedTail(3);
    EXPECT_EQ(gSegmentedTailNext, 0);
    EXPECT_EQ(gSegmentedTails[31].heading, 31.0);
    SpawnSegmentedTail(4);
    EXPECT_EQ(gSegmentedTails[0].ownerUnit, 4);
    EXPECT_EQ(gSegmentedTails[0].x, 50.0);
    EXPECT_EQ(gSegmentedTailNext, 1);
}

// The screen position is world minus camera (1000, 2000), truncated toward zero. A unit is on
// screen when x lies in -160..960 and y in -200..800, so 960.9 and -160.9 still count as inside.
// DrawUnits writes the same answer into onScreen.
TEST_F(UnitPassTest, TheDrawingBoxDecidesOnScreen)
{
    struct Case {
        double x, y;
        uint8_t onScreen;
    } cases[] = {{-160, 0, 1}, {-161, 0, 0}, {960, 0, 1}, {961, 0, 0}, {0, -200, 1}, {0, -201, 0},
                 {0, 800, 1},  {0, 801, 0},  {960.9, 800.9, 1}, {-160.9, 0, 1}};
    for (const Case& c : cases) {
        UnitRecord& u = Place(0, c.x + 1000.0, c.y + 2000.0);
        u.drawLayer = 1;
        EXPECT_EQ(UpdateUnitScreenPositions(1000.0, 2000.0), c.onScreen) << c.x << ", " << c.y;
        EXPECT_EQ(u.screenX, TruncToInt(c.x));
        DrawUnits(0, 1000.0, 2000.0);
        EXPECT_EQ(u.onScreen, c.onScreen);
    }
}

// A record with followUnit set is drawn with the glowing wisp images whatever its drawKind, and a
// record on layer 99 is left to other passes.
TEST_F(UnitPassTest, FollowersAreDrawnAsGlowingWispsWithoutTheirOwnKind)
{
    // The glowing wisp's frames as one solid cell: what lands at the unit's screen point shows who drew it.
    ImageHandle cell = KitCreateImage(60, 60);
    KitSetDrawTarget(cell);
    KitDrawBox(0, 0, 60, 60, KitPackColor(250, 0, 0), 1);
    KitSetDrawTarget(kKitBackBuffer);
    gEnemy03Images[0] = gEnemy03Images[1] = cell;
    // The tank images are invalid handles, so red at the unit's point can only come from the wisp
    // images.
    for (ImageHandle& h : gTankImages) h = -1;
    // Masks off the top byte, so only the colour is compared.
    auto pixelAt = [](int x, int y) { return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu; };

    UnitRecord& follower = Place(0, 1000.0, 1000.0);
    follower.drawLayer = 1;
    follower.drawKind = UnitDrawKindTank;
    follower.followUnit = 5;
    KitClearScreen();
    // Camera (600, 700) puts the unit at world (1000, 1000) on screen pixel (400, 300).
    DrawUnits(3, 600.0, 700.0);
    EXPECT_EQ(pixelAt(400, 300), KitPackColor(250, 0, 0));
    // Freeing the follower leaves only the layer-99 record to draw.
    follower.alive = 0;
    UnitRecord& back = Place(1, 1000.0, 1000.0);
    back.drawLayer = 99; // the model passes draw it, not the unit pass
    back.drawKind = UnitDrawKindGlowingWisp;
    KitClearScreen();
    DrawUnits(3, 600.0, 700.0);
    EXPECT_EQ(pixelAt(400, 300), 0u);
}

// The radius table repeats images to make an eight-step cycle, and loading a second time releases
// the handles from the first load.
TEST_F(UnitPassTest, UnitImagesLoadFromTheStandInData)
{
    LoadUnitImages();
    if (gEnemy01Images[0] <= 0) GTEST_SKIP() << "the stand-in data set is not built";
    for (ImageHandle h : gEnemy01Images) EXPECT_GT(h, 0);
    for (ImageHandle h : gEnemy03Images) EXPECT_GT(h, 0);
    EXPECT_GT(gCoreBoxImage, 0);
    EXPECT_GT(gMineImages[6], 0);
    EXPECT_EQ(gRadiusImages[5], gRadiusImages[3]) << "the cycle 0, 1, 2, 3, 4, 3, 2, 5";
    EXPECT_EQ(gRadiusImages[6], gRadiusImages[2]);
    EXPECT_NE(gRadiusImages[7], gRadiusImages[4]);
    int w = 0, h = 0;
    KitGetImageSize(gRadiusImages[0], &w, &h);
    EXPECT_EQ(w, 64);

    ImageHandle first = gEnemy01Images[0];
    LoadUnitImages();
    EXPECT_EQ(KitGetImageSize(first, &w, &h), -1) << "a reload releases the previous images";
}

// Drawing leaves the canvas hash unchanged for a unit far outside the view and changes it for one
// at (400, 300) with the camera at the origin.
TEST_F(UnitPassTest, AVisibleWispIsDrawnAndAFarOneIsNot)
{
    LoadUnitImages();
    if (gEnemy01Images[0] <= 0) GTEST_SKIP() << "the stand-in data set is not built";
    KitClearScreen();
    const uint64_t blank = KitTestHashCanvas();
    UnitRecord& far = Place(0, 5000.0, 5000.0);
    far.drawLayer = 1;
    DrawUnits(0, 0.0, 0.0);
    EXPECT_EQ(KitTestHashCanvas(), blank);
    UnitRecord& near = Place(1, 400.0, 300.0);
    near.drawLayer = 1;
    FillUnitHistory(1);
    DrawUnits(0, 0.0, 0.0);
    EXPECT_NE(KitTestHashCanvas(), blank);
}

} // namespace
