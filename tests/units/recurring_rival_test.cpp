// The recurring rival: its set-up, the AI state transitions on scripted player positions, the cast that
// follows a barrier break, the doubled missile fan, the unit hunt's search, and a fight in a running stage 2.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using ingametest::GameTest;

// Both rival spawns return record 1.
constexpr int kRival = 1;

class RecurringRivalTest : public GameTest {
protected:
    // Stage 3 on normal difficulty, shields idle, the player's shield parked at (-9000, -9000) so
    // that nothing binds it, and the player at the origin.
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gStageNumber = 3;
        gDifficultyCode = DifficultyNormal;
        gStageCounters[5] = 4;
        gStageCounters[0] = 30;
        gUnitSpeedFactor = 1.0;
        gEnemyFireEnabled = 1;
        gMissileLaunchLock = 0;
        gInvulnerableTicks = 0;
        gStageTimeLeft = 300;
        gShieldStates[0] = gShieldStates[1] = ShieldStateIdle;
        gShieldBusy[0] = gShieldGuarding[0] = 0;
        gShields[0].worldX = gShields[0].worldY = -9000.0;
        gPlayer = PlayerPose{400, 300, 0.0, 0.0, 0.0};
    }

    // The type-78 rival at (5000, 5000), resting from its poses, on screen.
    static UnitRecord& Spawn()
    {
        // The spawn takes cell coordinates at 50 px a cell: cell (100, 100) is world (5000, 5000),
        // and (188, 156) is (9400, 7800).
        SpawnRivalType78(100, 100);
        UnitRecord& u = gUnits[kRival];
        u.onScreen = 1;
        gPilots[0].poseCode = -120;
        return u;
    }

    static void PlacePlayer(const UnitRecord& u, double dx, double dy)
    {
        gPlayer.worldX = u.worldX + dx;
        gPlayer.worldY = u.worldY + dy;
    }

    // Scrolls or wands alive in the unit pool.
    static int Casts(uint8_t type)
    {
        int n = 0;
        // A unit counts only while it is alive and of the given type.
        for (const UnitRecord& u : gUnits) n += u.alive && u.behaviourType == type;
        return n;
    }

    // The rival's missiles flying along an angle.
    static int LaunchesAlong(double angle)
    {
        int n = 0;
        // Only active missiles launched by record 1 count, and only those whose heading is within
        // 1e-9 of the angle.
        for (const EnemyMissile& m : gEnemyMissiles)
            n += m.active && m.launcherUnit == kRival && std::fabs(m.heading - angle) < 1e-9;
        return n;
    }
};

// ---- set-up ------------------------------------------------------------------------------------------------

TEST_F(RecurringRivalTest, SetUpGivesHitPointsByDifficultyAFullBarrierAndPilotZero)
{
    struct Case {
        uint8_t code;
        int hitPoints;
    } cases[] = {{DifficultyEasy, 2600}, {DifficultyNormal, 2700}, {DifficultyHard, 2800}, {DifficultyVeryHard, 2800}};
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        gDifficultyCode = c.code;
        // The targets counter starts at 0 so the spawn's one added target reads as 1.
        // bindHitPoints copies the unit's hit points for each difficulty.
        gStageTargetsLeft = 0;
        EXPECT_EQ(SpawnRivalType78(188, 156), kRival);
        const UnitRecord& u = gUnits[kRival];
        EXPECT_EQ(u.hitPoints, c.hitPoints);
        EXPECT_EQ(u.behaviourType, UnitTypeRival);
        EXPECT_EQ(u.worldX, 9400.0);
        EXPECT_EQ(u.worldY, 7800.0);
        EXPECT_EQ(u.scoreValue, 2000000);
        EXPECT_EQ(u.pilotIndex, 0);
        EXPECT_EQ(gStageTargetsLeft, 1);
        const PilotRecord& p = gPilots[0];
        EXPECT_EQ(p.hitPoints, 50);
        EXPECT_EQ(p.maxHitPoints, 50);
        EXPECT_EQ(p.bindHitPoints, c.hitPoints);
        EXPECT_EQ(p.rivalId, 0);
        EXPECT_EQ(p.ownerUnit, kRival);
        EXPECT_EQ(p.swingTimer, 0);
    }
}

TEST_F(RecurringRivalTest, TheBladeTakesTheFirstFreeClass38RecordAndTheRivalComesWithoutOne)
{
    // In class-only spawning, records 7 and 9 are of class 38. The blade takes record 7, and
    // record 9 stays free.
    gSpawnByClassOnly = 1;
    gUnits[7].slotClass = 38;
    gUnits[9].slotClass = 38;
    SpawnRivalType78(100, 100);
    EXPECT_EQ(gUnits[7].behaviourType, UnitTypeBlade);
    EXPECT_EQ(gUnits[7].parentUnit, kRival);
    EXPECT_EQ(gUnits[7].hitPoints, 9999);
    EXPECT_EQ(gUnits[7].drawKind, UnitDrawKindSword);
    EXPECT_EQ(gUnits[9].alive, 0);

    PrepareStageUnits(0, 0);
    gSpawnByClassOnly = 1; // no record of class 38 at all
    EXPECT_EQ(SpawnRivalType78(100, 100), kRival);
    EXPECT_NE(gUnits[kRival].alive, 0);
    int blades = 0;
    for (const UnitRecord& u : gUnits) blades += u.alive && u.behaviourType == UnitTypeBlade;
    EXPECT_EQ(blades, 0);
}

TEST_F(RecurringRivalTest, TheSummonedRivalEntersInRecoilRushingAtThePlayer)
{
    // With the player straight to the right, the entry heading is 0. Variant 4 lasts 31 updates,
    // and in that time the unit moves more than 100 px toward the player.
    gPlayer.worldX = 6000.0;
    gPlayer.worldY = 5000.0;
    SpawnRivalType77(5000.0, 5000.0);
    UnitRecord& u = gUnits[kRival];
    EXPECT_EQ(u.behaviourType, UnitTypeRivalEntering);
    EXPECT_EQ(u.variant, 4);
    EXPECT_EQ(u.hitPoints, 200);
    EXPECT_EQ(u.scoreValue, 0);
    EXPECT_EQ(u.speed, 20.0);
    EXPECT_NEAR(u.heading, 0.0, 1e-9);
    int frames = 0;
    while (u.variant == 4 && frames < 100) {
        UpdateRecurringRival(kRival);
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_GT(u.worldX, 5000.0 + 100.0) << "it rushed toward the player";
}

// ---- AI state transitions ----------------------------------------------------------------------------------

TEST_F(RecurringRivalTest, HuntingFlightChangesStateByDistanceAndStage)
{
    struct Case {
        const char* what;
        int stage;
        double dx;
        int state;
    } cases[] = {
        {"near: circle strafe", 3, 250.0, 5},
        {"far on stage 2: unit hunt", 2, 700.0, 10},
        {"far on stage 7: missile chase", 7, 700.0, 16},
        {"far on stage 8: missile chase", 8, 700.0, 16},
        {"far on stage 3: keeps hunting", 3, 700.0, 0},
        {"in between: keeps hunting", 2, 450.0, 0},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        gStageNumber = uint8_t(c.stage);
        UnitRecord& u = Spawn();
        // With the timer at 2, the single update is a third frame, where the state is chosen: 250
        // px gives the strafe, and 700 px gives a stage-dependent state on stages 2, 7 and 8. At
        // 450 px, or at 700 px on stage 3, the unit keeps hunting.
        u.stateTimer = 2; // the next frame is a third frame
        PlacePlayer(u, c.dx, 0.0);
        UpdateRecurringRival(kRival);
        EXPECT_EQ(u.variant, c.state) << c.what;
    }
}

TEST_F(RecurringRivalTest, AlignedFlightOnScreenTurnsIntoTheSweepAfter103Counts)
{
    UnitRecord& u = Spawn();
    PlacePlayer(u, 450.0, 0.0);
    // velocityX and velocityY serve here as the steer point. Placing them on the player, and
    // keeping the player 450 px straight ahead each frame, holds the flight aligned until variant
    // 9 comes on the 104th update.
    u.velocityX = gPlayer.worldX; // the steer point already on the player
    u.velocityY = gPlayer.worldY;
    int frames = 0;
    while (u.variant == 0 && frames < 200) {
        PlacePlayer(u, 450.0, 0.0); // straight ahead, kept at the same distance
        UpdateRecurringRival(kRival);
        ++frames;
    }
    EXPECT_EQ(frames, 104);
    EXPECT_EQ(u.variant, 9);
    EXPECT_EQ(u.auxTimer, 0);
}

TEST_F(RecurringRivalTest, CircleStrafeEndsAfter70FramesWhileThePlayerStaysAway)
{
    UnitRecord& u = Spawn();
    u.speed = 4.0;
    EnterRivalCircleStrafe(kRival);
    // With the player 400 px away throughout, updates 1 to 70 stay in variant 5, and the 71st
    // returns to 0.
    for (int frame = 1; frame <= 71; ++frame) {
        PlacePlayer(u, 0.0, 400.0);
        UpdateRecurringRival(kRival);
        EXPECT_EQ(u.variant, frame <= 70 ? 5 : 0) << "frame " << frame;
    }
}

TEST_F(RecurringRivalTest, UnitHuntFindsAProtectorWithin18500PxOrGivesUpAtOnce)
{
    struct Case {
        double distance;
        int state;
    } cases[] = {{18000.0, 10}, {18600.0, 0}};
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        gStageNumber = 2;
        UnitRecord& u = Spawn();
        u.worldX = 1000.0;
        u.worldY = 1000.0;
        ResetUnit(40);
        UnitRecord& protector = gUnits[40];
        protector.alive = 1;
        protector.hitPoints = 500;
        protector.behaviourType = UnitTypeProtectorBody;
        // The protector lies along x only, so its distance is exactly c.distance: 18000 is found
        // and 18600 is not.
        protector.worldX = 1000.0 + c.distance;
        protector.worldY = 1000.0;
        PlacePlayer(u, 0.0, 1000.0);
        EnterRivalUnitHunt(kRival);
        UpdateRecurringRival(kRival);
        EXPECT_EQ(u.variant, c.state) << c.distance;
        if (c.state == 10) {
            // historyX[0] holds the protector's record index, 40. homeX is 100 px short of it.
            EXPECT_EQ(u.historyX[0], 40.0);
            EXPECT_EQ(u.homeX, protector.worldX - 100.0);
        }
    }
}

// ---- barrier break and the doubled fan ---------------------------------------------------------------------

TEST_F(RecurringRivalTest, ABrokenBarrierBringsOneScrollAndOneWandAfter156Frames)
{
    UnitRecord& u = Spawn();
    u.onScreen = 0;
    // One hit of 100 takes the barrier from 50 to -700. The unit is off screen, so the cast that
    // follows does not depend on being seen.
    DamageRivalBarrier(kRival, 100, 99.0);
    ASSERT_EQ(gPilots[0].hitPoints, -700);
    int scrollFrame = 0, wandFrame = 0, scrolls = 0, wands = 0;
    for (int frame = 1; frame <= 300; ++frame) {
        PlacePlayer(u, 0.0, 450.0);
        // The second hit at frame 100 lands while the barrier is broken. The one scroll and one
        // wand still both arrive at frame 156.
        if (frame == 100) DamageRivalBarrier(kRival, 10, 99.0); // lands on the unit, does not delay
        const int s0 = Casts(UnitTypeScroll);
        const int w0 = Casts(UnitTypeWand);
        UpdateRecurringRival(kRival);
        const int s1 = Casts(UnitTypeScroll);
        const int w1 = Casts(UnitTypeWand);
        if (s1 > s0) scrollFrame = frame;
        if (w1 > w0) wandFrame = frame;
        scrolls += s1 - s0;
        wands += w1 - w0;
    }
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(wands, 1);
    EXPECT_EQ(scrollFrame, 156);
    EXPECT_EQ(wandFrame, 156);
}

TEST_F(RecurringRivalTest, TheMissileFanAtTheEndOfAFanDashFliesTwiceInOneFrame)
{
    UnitRecord& u = Spawn();
    u.onScreen = 0;
    PlacePlayer(u, 0.0, 500.0);
    // The dash sets pilotKind 6. 44 updates bring recoilTimer down to 1, and the next update fires
    // the fan and clears pilotKind to 0.
    StartRivalDashThenFan(kRival, 0.0);
    ASSERT_EQ(gPilots[0].pilotKind, 6);
    int frames = 0;
    while (gPilots[0].recoilTimer > 1 && frames < 100) {
        PlacePlayer(u, 0.0, 500.0);
        UpdateRecurringRival(kRival);
        ++frames;
    }
    ASSERT_EQ(frames, 44);
    // The fan is measured from steerTargetY as read before the firing update. Each of the four
    // angles is launched twice in that one update.
    const double f = u.steerTargetY;
    PlacePlayer(u, 0.0, 500.0);
    UpdateRecurringRival(kRival);
    EXPECT_EQ(gPilots[0].pilotKind, 0);
    EXPECT_EQ(LaunchesAlong(f + 2.0), 2);
    EXPECT_EQ(LaunchesAlong(f - 2.0), 2);
    EXPECT_EQ(LaunchesAlong(f + 3.0), 2) << "normal difficulty adds the outer pairs";
    EXPECT_EQ(LaunchesAlong(f + 1.6), 2);
}

// ---- a fight in a running stage ----------------------------------------------------------------------------

TEST_F(RecurringRivalTest, TheRivalFightsInStage2)
{
    StartStage(2);
    gEnemyFireEnabled = 1;
    // Spawns the rival one cell grid (50 px) away, at the player's position plus 500 px on x, so
    // it fights near the player.
    const int cellX = TruncToInt((gPlayer.worldX + 500.0) * 0.02);
    const int cellY = TruncToInt(gPlayer.worldY * 0.02);
    ASSERT_EQ(SpawnRivalType78(cellX, cellY), kRival);
    UnitRecord& u = gUnits[kRival];
    const double startX = u.worldX, startY = u.worldY;
    gPilots[0].swingTimer = 150;
    vqrunner::RunOneFrame();
    // One frame steps the swing timer twice, from 150 to 152.
    EXPECT_EQ(gPilots[0].swingTimer, 152) << "its own routine and the frame driver both step the swing";

    std::set<int> states;
    double travelled = 0.0;
    bool looked = false;
    // Over 99 frames the test gathers the states the unit passes through and its total path. It
    // saves one canvas image, taken the first time the rival is within 200 by 150 px of the camera
    // centre after frame 40.
    for (int f = 0; f < 99; ++f) {
        const double x = u.worldX, y = u.worldY;
        vqrunner::RunOneFrame();
        states.insert(u.variant);
        travelled += std::hypot(u.worldX - x, u.worldY - y);
        // A frame with the rival well inside the play field, for a look at its trail.
        if (!looked && f > 40 && std::fabs(u.worldX - gCameraCenterX) < 200 && std::fabs(u.worldY - gCameraCenterY) < 150) {
            KitTestSaveCanvasPng((dir_ + "/rival_stage2.png").c_str());
            looked = true;
        }
    }
    EXPECT_NE(u.alive, 0);
    EXPECT_GE(states.size(), 2u) << "it changed its AI state";
    EXPECT_GT(travelled, 300.0);
    EXPECT_GT(std::hypot(u.worldX - startX, u.worldY - startY), 0.0);
    int marks = 0;
    // Only marks with life left count.
    for (const DashMark& m : gDashMarks) marks += m.life > 0;
    EXPECT_GT(marks, 10) << "its barrier leaves dash marks";

}

} // namespace
