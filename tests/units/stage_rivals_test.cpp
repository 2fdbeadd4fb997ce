// The stage 3 and stage 4 rivals: the warp's choice of routes, the one barrier refill, what makes the
// stage 3 rival warp by darkness, its loop; the stage 4 rival's barrages, flare rule, thrown-shield slow
// motion and lance reach.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;
using unitstest::ActiveEnemyMissiles;

// Each test starts from GameTest's set-up and QuietRivalWorld, then clears both darkness values,
// so the stage 3 rival can warp by darkness only where a test sets them.
class StageRivalTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::QuietRivalWorld();
        gDarknessLevel = 0;
        gInDarkness = 0;
    }

    // Clears every point of the route to -1, then writes a start at (x, y) and a second point 3000
    // px along x. For example, SetRouteStart(0, 6000, 4000) gives (6000, 4000), then (9000, 4000),
    // and -1 for the rest.
    static void SetRouteStart(int route, int x, int y)
    {
        for (auto& point : gUnitRoutes[route]) point[0] = point[1] = -1;
        gUnitRoutes[route][0][0] = x;
        gUnitRoutes[route][0][1] = y;
        gUnitRoutes[route][1][0] = x + 3000;
        gUnitRoutes[route][1][1] = y;
    }

    // The loop counter is read from record 0's flaresOut as a signed byte, so idle values such as
    // -120 come out negative.
    static int8_t LoopCounter() { return int8_t(gUnits[0].flaresOut); }
};

// ---- the stage 3 rival ----------------------------------------------------------------------------------------

TEST_F(StageRivalTest, Stage3SetUp)
{
    // Cleared first so that the one target the set-up adds shows as exactly 1.
    gStageTargetsLeft = 0;
    SetUpStage3Rival();
    const UnitRecord& u = gUnits[0];
    EXPECT_EQ(u.behaviourType, UnitTypeStage3Rival);
    EXPECT_EQ(u.hitPoints, 500);
    EXPECT_EQ(u.pilotIndex, 0);
    EXPECT_EQ(gPilots[0].rivalId, 1);
    EXPECT_EQ(gPilots[0].hitPoints, 200);
    EXPECT_EQ(LoopCounter(), -120);
    EXPECT_EQ(gStageTargetsLeft, 1);
}

TEST_F(StageRivalTest, WarpTakesTheFarthestRouteAndAppearsOnTheMiddleStart)
{
    struct Case {
        int x0, x1, x2; // route starts along y = 0, the rival at x = 0
        int route, placedOn;
    };
    // With the rival at the origin and every start on y = 0, the expected route is the farthest
    // start, and placedOn is the route whose start lies at the middle distance. When all three are
    // equally far, route 0 is taken and the rival lands on route 2's start.
    const Case cases[] = {
        {1000, 3000, 2000, 1, 2},
        {3000, 1000, 2000, 0, 2},
        {2000, 1000, 3000, 2, 0},
        {2000, 2000, 2000, 0, 2}, // all equally far
    };
    for (const Case& c : cases) {
        SetUpStage3Rival();
        SetRouteStart(0, c.x0, 0);
        SetRouteStart(1, c.x1, 0);
        SetRouteStart(2, c.x2, 0);
        UnitRecord& u = gUnits[0];
        u.worldX = 0.0;
        u.worldY = 0.0;
        u.onScreen = 0;
        WarpStage3Rival(0);
        EXPECT_EQ(u.routeIndex, c.route) << c.x0 << " " << c.x1 << " " << c.x2;
        EXPECT_DOUBLE_EQ(u.worldX, gUnitRoutes[c.placedOn][0][0]) << c.x0 << " " << c.x1 << " " << c.x2;
        EXPECT_DOUBLE_EQ(u.speed, 1.0);
        EXPECT_EQ(u.typeValue, 0);
    }
}

TEST_F(StageRivalTest, BarrierIsRefilledOncePerStageOnAFourthFrame)
{
    SetUpStage3Rival();
    SetRouteStart(0, 6000, 4000);
    gUnits[0].routeIndex = 0;
    // The player is put far away so that neither the loop nor the darkness warp can start during
    // the refill frames.
    gPlayer.worldX = gPlayer.worldY = 90000.0;
    PilotRecord& p = gPilots[0];
    p.hitPoints = 90;
    // From a stateTimer of 2, the first update is frame 3 and the second is frame 4, the frame on
    // which gStageCounters[4] records the refill.
    gUnits[0].stateTimer = 2;
    UpdateStage3Rival(0); // frame 3
    EXPECT_EQ(gStageCounters[4], 0);
    UpdateStage3Rival(0); // frame 4
    EXPECT_EQ(gStageCounters[4], 1);
    EXPECT_GE(p.hitPoints, 199) << "refilled to its maximum";
    // Eight more frames pass two further fourth frames; the barrier staying under 100 shows the
    // set counter blocks a second refill.
    p.hitPoints = 50;
    for (int frame = 0; frame < 8; ++frame) UpdateStage3Rival(0);
    EXPECT_LT(p.hitPoints, 100) << "only once per stage (the slow regeneration goes on)";
}

TEST_F(StageRivalTest, DarknessWarpNeedsGrowingDarknessAbove24AndAPlayerWithin800)
{
    struct Case {
        uint8_t level, grew;
        double playerDistance;
        bool warps;
    };
    // The first case warps. Each later case breaks one condition: level 24 is not above 24, the
    // darkness did not grow, or the player is at 850 px, beyond 800.
    const Case cases[] = {{25, 1, 700.0, true}, {24, 1, 700.0, false}, {60, 0, 700.0, false}, {60, 1, 850.0, false}};
    for (const Case& c : cases) {
        SetUpStage3Rival();
        SetRouteStart(0, 20000, 20000);
        SetRouteStart(1, 30000, 20000);
        SetRouteStart(2, 40000, 20000);
        UnitRecord& u = gUnits[0];
        u.routeIndex = 0;
        // A non-zero stateTimer makes a warp visible as its reset to 0.
        u.stateTimer = 10;
        gPlayer.worldX = u.worldX + c.playerDistance;
        gPlayer.worldY = u.worldY;
        gDarknessLevel = c.level;
        gInDarkness = c.grew;
        UpdateStage3Rival(0);
        EXPECT_EQ(u.stateTimer == 0, c.warps) << int(c.level) << " " << int(c.grew) << " " << c.playerDistance;
    }
}

TEST_F(StageRivalTest, APlayerWithin400StartsA240FrameLoop)
{
    SetUpStage3Rival();
    SetRouteStart(0, 6000, 4000);
    UnitRecord& u = gUnits[0];
    u.routeIndex = 0;
    u.stateTimer = 3;
    gPlayer.worldX = u.worldX + 300.0;
    gPlayer.worldY = u.worldY;
    UpdateStage3Rival(0);
    // After one update with the player at 300 px, -118 means the loop was set to -119 and counted
    // once.
    ASSERT_EQ(LoopCounter(), -118) << "started at -119 and counted once";
    gPlayer.worldX = gPlayer.worldY = 90000.0;
    int frames = 1;
    // The loop runs until the counter comes back to -120, counting the first update as frame 1.
    // The 400 cap ends the test if it never returns.
    while (LoopCounter() != -120 && frames < 400) {
        UpdateStage3Rival(0);
        ++frames;
    }
    EXPECT_EQ(frames, 240);
}

// ---- the stage 4 rival ----------------------------------------------------------------------------------------

TEST_F(StageRivalTest, Stage4SetUpDependsOnTheCharacter)
{
    // Each character gets a fresh set-up. The companion's draw kind and the equipment model differ
    // by character, and shot timer A is reset from 9.
    for (uint8_t character : {0, 1}) {
        gPlayerCharacter = character;
        gRivalShotTimerA = 9;
        SetUpStage4Rivals();
        EXPECT_EQ(gUnits[1].behaviourType, UnitTypeStage4Rival);
        EXPECT_EQ(gUnits[1].scoreValue, 5000000);
        EXPECT_EQ(gPilots[0].rivalId, 2);
        EXPECT_EQ(gUnits[0].behaviourType, UnitTypeCompanion);
        EXPECT_EQ(gUnits[0].drawKind, character == 0 ? 95 : 94);
        EXPECT_EQ(gRivalEquipmentModel, character == 0 ? 2 : 1);
        EXPECT_EQ(gRivalShotTimerA, 0);
    }
}

TEST_F(StageRivalTest, BarrageIsOneBurstForCharacter0AndPacedPairsOtherwise)
{
    gPlayerCharacter = 0;
    SetUpStage4Rivals();
    UnitRecord& u = gUnits[1];
    u.onScreen = 1;
    gPlayer.worldX = u.worldX + 500.0;
    gPlayer.worldY = u.worldY;
    gRivalBarrageCounter = 28;
    // For character 0, one call clears the counter from 28 and fires one missile.
    RunRivalMissileBarrage(1);
    EXPECT_EQ(gRivalBarrageCounter, 0) << "the counter is cleared at once";
    EXPECT_EQ(ActiveEnemyMissiles(), 1) << "one missile while on screen";

    // Missiles and the rival's in-flight count are cleared so the paced part counts only its own
    // missiles.
    for (EnemyMissile& m : gEnemyMissiles) m = EnemyMissile{};
    u.missilesInFlight = 0;
    gPlayerCharacter = 1;
    gRivalBarrageCounter = 28;
    int pairs = 0;
    // This relies on each call lowering the counter. Calls that add missiles must leave it at 1
    // mod 12; from 28 those are 25, 13 and 1, which makes three pairs.
    while (gRivalBarrageCounter > 0) {
        const int before = ActiveEnemyMissiles();
        RunRivalMissileBarrage(1);
        if (ActiveEnemyMissiles() != before) {
            EXPECT_EQ(gRivalBarrageCounter % 12, 1);
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 3) << "counter values 25, 13 and 1";
}

TEST_F(StageRivalTest, FlarePairNeedsEveryCondition)
{
    struct Case {
        int difficulty;
        int hitPoints;
        double missileDistance;
        uint8_t cooldown;
        bool flares;
    };
    // The first case flares. Each other case breaks one condition: easy difficulty, 750 rather
    // than 700 of 1000 hit points, the missile at 450 px rather than 300, or a running cooldown.
    const Case cases[] = {
        {DifficultyNormal, 700, 300.0, 0, true},  {DifficultyEasy, 700, 300.0, 0, false},
        {DifficultyNormal, 750, 300.0, 0, false}, {DifficultyNormal, 700, 450.0, 0, false},
        {DifficultyNormal, 700, 300.0, 5, false},
    };
    for (const Case& c : cases) {
        gPlayerCharacter = 1;
        SetUpStage4Rivals();
        gDifficultyCode = c.difficulty;
        UnitRecord& u = gUnits[1];
        u.maxHitPoints = 1000;
        u.hitPoints = int16_t(c.hitPoints);
        // The player is kept 3000 px away so that only missile 0, the one live state-2 missile, is
        // near the rival.
        gPlayer.worldX = u.worldX + 3000.0;
        gPlayer.worldY = u.worldY;
        for (PlayerMissile& m : gPlayerMissiles) m.state = 0;
        gPlayerMissiles[0].state = 2;
        gPlayerMissiles[0].fizzle = 0;
        gPlayerMissiles[0].x = u.worldX + c.missileDistance;
        gPlayerMissiles[0].y = u.worldY;
        gRivalFlareCooldown = c.cooldown;
        gStageFrame = 120;
        UpdateStage4Rival(1);
        // A flare pair shows as the cooldown being set to 120.
        EXPECT_EQ(gRivalFlareCooldown == 120, c.flares)
            << "difficulty " << c.difficulty << " hp " << c.hitPoints << " missile " << c.missileDistance
            << " cooldown " << int(c.cooldown);
        // With a running cooldown, the single update lowers it by one instead.
        if (c.cooldown) {
            EXPECT_EQ(gRivalFlareCooldown, c.cooldown - 1) << "the cooldown counts down";
        }
    }
}

TEST_F(StageRivalTest, ThrownShieldSlowsTheGameForElevenFramesOnlyWhileFlying)
{
    gPlayerCharacter = 1;
    SetUpStage4Rivals();
    UnitRecord& u = gUnits[1];
    gPlayer.worldX = u.worldX + 3000.0;
    gPlayer.worldY = u.worldY;
    gPlayAreaFlash = 0;
    gCameraZoom = 1.0;
    gShieldStates[1] = ShieldStateIdle;
    gShields[1].worldX = gPlayer.worldX + 100.0;
    gShields[1].worldY = gPlayer.worldY;
    gSlowdownRequest = 0;
    UpdateStage4Rival(1);
    EXPECT_EQ(gPlayAreaFlash, 0) << "a shield at rest slows nothing";

    // The shield is relaunched and placed 100 px from the player each frame. Because the slowdown
    // request is cleared before each update, a count of 36 belongs to that frame alone; 11 of the
    // 30 frames slow.
    int slowFrames = 0;
    for (int frame = 0; frame < 30; ++frame) {
        gShieldStates[1] = ShieldStateLaunched;
        gShields[1].worldX = gPlayer.worldX + 100.0;
        gShields[1].worldY = gPlayer.worldY;
        gSlowdownRequest = 0;
        UpdateStage4Rival(1);
        slowFrames += gSlowdownRequest == 36;
    }
    EXPECT_EQ(slowFrames, 11);
}

TEST_F(StageRivalTest, ATracerAimedWithAZeroLeadDivisorTakesNoLead)
{
    gPlayerCharacter = 0;
    SetUpStage4Rivals();
    UnitRecord& u = gUnits[1];
    u.worldX = u.worldY = 0.0;
    // d = 100, d1 = 113 to the previous position, speed 13: the divisor d - d1 + s is exactly 0.
    gPlayer.worldX = 100.0;
    gPlayer.worldY = 0.0;
    gPlayerVelocity[0] = -13.0;
    gPilots[0].poseCode = -120;
    gRivalBarrageCounter = 0;
    for (FastBullet& b : gFastBullets) b = FastBullet{};
    FireRivalTracerAtLead(1);
    int fired = 0;
    for (const FastBullet& b : gFastBullets) {
        if (b.active == 0) continue;
        ++fired;
        // The player lies on +x from the rival, so a positive x velocity means the shot is aimed
        // at it.
        EXPECT_GT(b.velocityX, 0.0) << "aimed at the player, not at a point flung past the map";
    }
    EXPECT_EQ(fired, 1);
}

TEST_F(StageRivalTest, Character0LanceReachFollowsItsTable)
{
    gPlayerCharacter = 0;
    SetUpStage4Rivals();
    PilotRecord& p = gPilots[0];
    p.meleeArmed = 0;
    // c = swingTimer + 1 and k = 27 - c.
    struct Case {
        int c, reach;
    };
    // The test sets swingTimer to c - 1 before each step. For example, c = 11 and c = 12 both give
    // 154, so the reach holds at its peak there.
    const Case cases[] = {{2, 94}, {3, 75}, {4, 61}, {6, 50}, {7, 54}, {11, 154}, {12, 154}, {16, 54}};
    for (const Case& c : cases) {
        p.swingTimer = uint8_t(c.c - 1);
        StepRival83Lance(1);
        EXPECT_EQ(p.bladeReach, c.reach) << "c = " << c.c;
    }
    // k 10..6 loses 5 a step, 5..3 gains 10, 2 and below loses 20.
    p.bladeReach = 54;
    // swingTimer 16 gives c = 17 and k = 10, so 54 loses 5 and becomes 49.
    p.swingTimer = 16;
    StepRival83Lance(1);
    EXPECT_EQ(p.bladeReach, 49);
    // swingTimer 21 gives k = 5, so 49 gains 10 and becomes 59.
    p.swingTimer = 21;
    StepRival83Lance(1);
    EXPECT_EQ(p.bladeReach, 59);
    // swingTimer 25 gives k = 1, so 59 loses 20 and becomes 39.
    p.swingTimer = 25;
    StepRival83Lance(1);
    EXPECT_EQ(p.bladeReach, 39);

    // From 27 the timer steps to 28 and still swings; the next step resets it to 0 for character
    // 0.
    p.swingTimer = 27;
    StepRival83Lance(1);
    EXPECT_EQ(p.swingTimer, 28) << "c = 28 still swings";
    StepRival83Lance(1);
    EXPECT_EQ(p.swingTimer, 0) << "character 0 ends past 28";

    // Character 1 steps from 33 to 34 and ends on the following step.
    gPlayerCharacter = 1;
    p.swingTimer = 33;
    StepRival83Lance(1);
    EXPECT_EQ(p.swingTimer, 34);
    StepRival83Lance(1);
    EXPECT_EQ(p.swingTimer, 0) << "the others end past 34";
}

} // namespace
