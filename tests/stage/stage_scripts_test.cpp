// The stage scripts' frame and the scripts of stage 1 and the survival stage: the defence-target rule, the
// event zoom and pans, the stage set-up, stage 1's hook (reserve, boss event, late wake-up, hints) and its
// sleeping reserve, and the survival stage's step schedule.
#include "tests/stage/stage_world_support.h"

#include "stage/stage_scripts.h"
#include "units/units.h"

#include <cmath>

namespace {

using stagetest::StageWorldTest;

// A fixture without data that clears every unit record and all stage counters, so each test sees
// only the units it builds.
class StageScriptTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        for (UnitRecord& u : gUnits) {
            u.alive = 0;
            u.hitPoints = 0;
            u.behaviourType = 0;
            u.drawKind = 0;
            u.routeIndex = -1;
            u.parentUnit = -1;
            u.slotClass = 0;
        }
        for (uint8_t& c : gStageCounters) c = 0;
        gSpawnByClassOnly = 0;
        gEventRequest = 0;
        gEventId = 0;
        gDifficultyCode = DifficultyNormal; // difficulty index 1
        // A sentinel value, so the test can see when the stage 1 hook clears the hint state.
        gControlHintState = 55;
    }

    // Sets a record's type, hit points and alive flag and returns it, so a test can set further
    // fields on the same line.
    static UnitRecord& Unit(int i, int type, int hitPoints, int alive)
    {
        UnitRecord& u = gUnits[i];
        u.behaviourType = uint8_t(type);
        u.hitPoints = int16_t(hitPoints);
        u.alive = uint8_t(alive);
        return u;
    }
};

TEST_F(StageScriptTest, DefenceTargetTakesFiftyPerHitWithin200PixelsOnGoalTypeOne)
{
    struct Case {
        int goalType;
        double shotX;
        int hitPoints;
        int hit;
        int hitPointsAfter;
        int eventRequested;
    };
    const Case cases[] = {
        {1, 9200.0, 100, 1, 50, 0},    // exactly 200 px still hits
        {1, 9200.001, 100, 0, 100, 0}, // just beyond
        {1, 9000.0, 51, 1, 1, 0},      // 51 survives one hit
        {1, 9000.0, 50, 1, 0, 1},      // 50 falls: the lost-defence event
        {1, 9000.0, -30, 1, -80, 1},   // hits after the fall keep asking for it
        {0, 9000.0, 100, 0, 100, 0},   // no defence goal: nothing
        {7, 9000.0, 100, 0, 100, 0},
        {1, 19001.0, 100, 0, 100, 0},  // more than 10000 px away on one axis
    };
    for (const Case& c : cases) {
        // The hit applies only on goal type 1. The dragon at (9000, 9000) is hit within 200 px
        // inclusive and loses 50 per hit, and any hit leaving it at 0 or below asks for event 81.
        gStageGoalType = uint8_t(c.goalType);
        gEventRequest = 0;
        gEventId = 0;
        UnitRecord& dragon = Unit(0, UnitTypeSleepingDragon, c.hitPoints, 1);
        dragon.worldX = dragon.worldY = 9000.0;
        dragon.hitFlash = 0;
        EXPECT_EQ(HitDefenceTargetAt(c.shotX, 9000.0), c.hit) << c.shotX << " goal " << c.goalType;
        EXPECT_EQ(dragon.hitPoints, c.hitPointsAfter) << c.shotX;
        EXPECT_EQ(dragon.hitFlash, c.hit ? 24 : 0);
        EXPECT_EQ(gEventRequest, c.eventRequested) << c.hitPoints;
        if (c.eventRequested) {
            EXPECT_EQ(gEventId, 81);
        }
    }
}

TEST_F(StageScriptTest, EventZoomStepsAHundredthAndSettlesOncePastItsTarget)
{
    struct Case {
        int mode;
        double zoom;
        double afterOne;
        int modeAfterOne;
        double afterTwo;
        int modeAfterTwo;
    };
    // The mode's sign gives the direction and its size the target: ±1 goes to 1.0, 2 to 1.25 and
    // -2 to 0.75, in steps of 0.01. Any other mode leaves both the zoom and the mode alone.
    const Case cases[] = {
        {1, 0.99, 1.0, 1, 1.0, 0},   // lands on 1.0: the mode stays one more step
        {1, 0.995, 1.0, 0, 1.0, 0},  // passes 1.0 at once
        {2, 1.245, 1.25, 0, 1.25, 0},
        {-1, 1.005, 1.0, 0, 1.0, 0},
        {-2, 0.755, 0.75, 0, 0.75, 0},
        {3, 0.5, 0.5, 3, 0.5, 3},    // not a zoom mode
        {0, 0.8, 0.8, 0, 0.8, 0},
    };
    for (const Case& c : cases) {
        gEventZoomMode = int8_t(c.mode);
        gCameraZoom = c.zoom;
        StepEventZoom();
        EXPECT_DOUBLE_EQ(gCameraZoom, c.afterOne) << "mode " << c.mode << " from " << c.zoom;
        EXPECT_EQ(gEventZoomMode, c.modeAfterOne) << "mode " << c.mode << " from " << c.zoom;
        StepEventZoom();
        EXPECT_DOUBLE_EQ(gCameraZoom, c.afterTwo);
        EXPECT_EQ(gEventZoomMode, c.modeAfterTwo);
    }
    gEventZoomMode = 2;
    gCameraZoom = 1.0;
    int steps = 0;
    // Capped at 100 steps, so a mode that never settles fails the test instead of looping forever.
    while (gEventZoomMode != 0 && steps < 100) {
        StepEventZoom();
        ++steps;
    }
    // About 25 steps, give or take one, because the 0.01 steps add up in floating point; the final
    // check shows the zoom ends exactly on 1.25.
    EXPECT_NEAR(steps, 25, 1) << "0.01 a step from 1.0 to 1.25";
    EXPECT_EQ(gCameraZoom, 1.25);
}

TEST_F(StageScriptTest, PansArriveAfterTenAndAHundredFrames)
{
    struct Case {
        void (*start)(double, double);
        int frames;
    };
    // The pan step is the distance divided by the frame count. From (1000, 2000) to (3000, 500)
    // over 10 frames, that gives (200, -150) per frame.
    for (const Case& c : {Case{StartCameraPan, 10}, Case{StartSlowCameraPan, 100}}) {
        gCameraCenterX = 1000.0;
        gCameraCenterY = 2000.0;
        c.start(3000.0, 500.0);
        EXPECT_EQ(gCameraPanFrames, c.frames);
        // what the event scene does each frame while the pan runs
        int frames = 0;
        while (gCameraPanFrames > 0) {
            gCameraCenterX += gCameraPan.x;
            gCameraCenterY += gCameraPan.y;
            --gCameraPanFrames;
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_NEAR(gCameraCenterX, 3000.0, 1e-6);
        EXPECT_NEAR(gCameraCenterY, 500.0, 1e-6);
    }
}

TEST_F(StageScriptTest, SetupReleasesBriefingsCapsTargetClassesAndReservesByClass)
{
    // A real image is made, so the test can see SetupStage release it and clear the slot.
    gBriefingImages[0] = KitCreateImage(4, 4);
    ASSERT_GT(gBriefingImages[0], 0);
    const ImageHandle briefing = gBriefingImages[0];
    gMagicCircleMeshRate = 0.4;
    gSpawnByClassOnly = 0;
    Unit(5, UnitTypeTank, 30, 1).targetClass = 7;
    Unit(6, UnitTypeTank, 30, 1).slotClass = 33; // a wand: always made dormant
    SetupStage(99); // no stage: no placement list, the frame alone

    EXPECT_EQ(gMagicCircleMeshRate, 1.0);
    EXPECT_EQ(gBriefingImages[0], 0);
    int w = 0, h = 0;
    EXPECT_EQ(KitGetImageSize(briefing, &w, &h), -1) << "the briefing image was released";
    // A target class above 2 is capped at 2, and maxHitPoints takes the record's current hit
    // points.
    EXPECT_EQ(gUnits[5].targetClass, 2);
    EXPECT_EQ(gUnits[5].maxHitPoints, 30);
    EXPECT_EQ(gUnits[6].alive, 0);
    EXPECT_EQ(gSpawnByClassOnly, 1);
}

TEST_F(StageScriptTest, StageOnePlacementPutsItsReserveToSleep)
{
    gStageNumber = 1;
    Unit(10, UnitTypeTailedWispGunner, 100, 1);
    Unit(11, UnitTypeTailedWispGunner, 0, 1); // no hit points: not part of the reserve
    Unit(12, UnitTypeProtectorHull, 500, 1);
    Unit(13, UnitTypeTank, 40, 1).drawKind = 77; // the hull's part record
    Unit(14, UnitTypeBrond, 300, 1);
    Unit(15, UnitTypeBrond, 300, 1).parentUnit = 14; // an arm follows its body
    Unit(16, UnitTypeTailedWisp, 50, 1).routeIndex = 5;
    Unit(17, UnitTypeTailedWisp, 50, 1).routeIndex = 4;
    Unit(18, UnitTypeTank, 40, 1);
    PlaceStage1Units();
    // Asleep: the gunner with hit points, the hull, the part record with drawKind 77, the Brond
    // body and the wisp on route 5. Awake: the gunner with 0 hit points, the arm with a parent,
    // the wisp on route 4 and the plain tank.
    const int expectedAlive[] = {0, 1, 0, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(gUnits[10 + i].alive, expectedAlive[i]) << "record " << 10 + i;
}

TEST_F(StageScriptTest, StageOneHookWakesTheReserveOnceThenCallsTheBossAndTheLateForces)
{
    gStageNumber = 1;
    // d is the difficulty index that Normal gives.
    const int d = 1;
    UnitRecord& gunner = Unit(20, UnitTypeTailedWispGunner, 100, 0);
    gunner.worldX = 20000.7; // beyond the 18000-pixel map
    gunner.worldY = 500.9;
    UnitRecord& lateWisp = Unit(21, UnitTypeTailedWisp, 50, 0);
    lateWisp.routeIndex = 6;

    // Deaths 1 to d + 4 leave the reserve asleep; the next death wakes it.
    for (int death = 1; death < d + 5; ++death) {
        RunStageTargetDestroyedHook(30, 1, 10);
        EXPECT_EQ(gunner.alive, 0) << "death " << death;
    }
    RunStageTargetDestroyedHook(30, 1, 10);
    EXPECT_EQ(gunner.alive, 1);
    EXPECT_EQ(lateWisp.alive, 1);
    // The waking gunner's position is held to the map and truncated: 20000.7 becomes 18000, and
    // 500.9 becomes 500.
    EXPECT_EQ(gunner.worldX, 18000.0);
    EXPECT_EQ(gunner.worldY, 500.0);
    EXPECT_EQ(gStageCounters[2], d + 6) << "the count skips past d + 5";

    gunner.alive = 0;
    for (int death = 0; death < 20; ++death) RunStageTargetDestroyedHook(30, 1, 10);
    EXPECT_EQ(gunner.alive, 0) << "the reserve wakes only once";
    EXPECT_EQ(gEventRequest, 0);

    // With 4 targets left, only a target's death calls the boss event (id 1), and it marks counter
    // 3.
    RunStageTargetDestroyedHook(30, 0, 4);
    EXPECT_EQ(gEventRequest, 0) << "a non-target death never calls the boss";
    RunStageTargetDestroyedHook(30, 1, 4);
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, 1);
    EXPECT_EQ(gStageCounters[3], 1);

    UnitRecord& brond = Unit(0, UnitTypeBrond, 400, 0);
    UnitRecord& hull = Unit(1, UnitTypeProtectorHull, 900, 0);
    hull.worldY = -30000.0;
    // As in play: set-up is over and the sleeping hull's record is kept for its class, so the tailed wisp
    // the waking Brond brings takes a record of its own.
    hull.slotClass = 27;
    gSpawnByClassOnly = 1;
    // With 2 targets left, the Brond wakes at (16000, 9000) and the hull moves to y 1800.
    RunStageTargetDestroyedHook(30, 1, 2);
    EXPECT_EQ(brond.alive, 1);
    EXPECT_EQ(brond.worldX, 18000.0 - 2000.0);
    EXPECT_EQ(brond.worldY, 9000.0);
    EXPECT_EQ(hull.alive, 1);
    EXPECT_EQ(hull.worldY, 1800.0);
    EXPECT_EQ(gControlHintState, 55) << "the hint state only clears at one target left";

    RunStageTargetDestroyedHook(30, 0, 1);
    EXPECT_EQ(gControlHintState, 0) << "a non-target death still reaches the hint rule";
}

TEST_F(StageScriptTest, OtherStagesHooksLeaveStageOneState)
{
    // Stages other than 1, including 0 and the out-of-table 9, neither ask for an event nor touch
    // stage 1's counter.
    for (int stage : {6, 8, 0, 9}) {
        gStageNumber = uint8_t(stage);
        RunStageTargetDestroyedHook(30, 1, 4);
        EXPECT_EQ(gEventRequest, 0) << "stage " << stage;
        EXPECT_EQ(gStageCounters[2], 0);
    }
}

TEST_F(StageScriptTest, StageOneChainThatCannotBeMadeIsRetriedWithoutCounting)
{
    gStageNumber = 1;
    gStageCounters[0] = 3;
    gSpawnByClassOnly = 1; // no record is kept for chain members
    for (int tick = 0; tick <= 720; ++tick) RunStageScript(1, tick);
    EXPECT_EQ(gStageCounters[0], 3) << "no chain could be placed (no free class records)";
    // Records 60..64 are given the class a chain needs, so the next spawn tick can place a chain
    // at record 60.
    for (int i = 60; i < 65; ++i) gUnits[i].slotClass = 34;
    RunStageScript(1, 900);
    EXPECT_EQ(gStageCounters[0], 4) << "once records are free the chain is made and counted";
    EXPECT_EQ(gUnits[60].behaviourType, UnitTypeChain);
    // At 20 the counter is at its limit, so no further chain is made or counted.
    gStageCounters[0] = 20;
    RunStageScript(1, 900);
    EXPECT_EQ(gStageCounters[0], 20);
}

TEST_F(StageScriptTest, SurvivalStepsEveryThirtyTicksUpToStep121AndTheRivalEntersAtEighty)
{
    gStageNumber = 8;
    // Counter 3 is the step. Step 2 is taken at tick 0 and one step follows every 30 ticks, so
    // step 40 falls at tick 1140.
    gStageCounters[3] = 2;
    UnitRecord& rival = Unit(2, UnitTypeStage8Rival, 2000, 0);
    UnitRecord& companion = Unit(1, UnitTypeCompanion, 500, 0);
    // As in play: the hidden rival's records are kept for their classes while the steps spawn escorts.
    rival.slotClass = companion.slotClass = 60;
    gSpawnByClassOnly = 1;
    UnitRecord& frigate = Unit(50, UnitTypeFrigateCore, 3000, 1);
    frigate.slotClass = 1;
    // The frigate starts far off, so the step-40 checks show that the step itself placed it.
    frigate.worldX = frigate.worldY = 30000.0;

    auto stepAt = [](int step) { return (step - 2) * 30; }; // the tick that takes step v
    // The loop runs to tick 6000, well past step 121, to show that the steps stop there.
    for (int tick = 0; tick <= 200 * 30; ++tick) {
        RunStageScript(8, tick);
        if (tick == stepAt(40)) {
            EXPECT_EQ(frigate.worldX, 16100.0);
            EXPECT_EQ(frigate.worldY, 10000.0);
            EXPECT_EQ(frigate.heading, -3.0);
            EXPECT_EQ(frigate.speed, 4.0);
            // Velocity is speed times the cosine and sine of the heading.
            EXPECT_DOUBLE_EQ(frigate.velocityX, 4.0 * std::cos(-3.0));
            EXPECT_DOUBLE_EQ(frigate.velocityY, 4.0 * std::sin(-3.0));
        }
        if (tick == stepAt(45)) {
            EXPECT_EQ(frigate.speed, 2.0);
        }
        if (tick == stepAt(50)) {
            EXPECT_EQ(frigate.speed, 0.0);
            EXPECT_EQ(frigate.velocityX, 0.0);
            EXPECT_EQ(frigate.heading, kGamePi);
        }
        if (tick == stepAt(80) - 1) {
            EXPECT_EQ(rival.alive, 0) << "hidden until step 80";
        }
        if (tick == stepAt(80)) {
            EXPECT_EQ(rival.alive, 1);
            EXPECT_EQ(companion.alive, 1);
        }
    }
    EXPECT_EQ(gStageCounters[3], 122) << "the last step is 121";
}

TEST_F(StageScriptTest, SurvivalRivalStaysOutWhenItHasNoHitPoints)
{
    gStageCounters[3] = 80;
    UnitRecord& rival = Unit(2, UnitTypeStage8Rival, 0, 0);
    // Even at step 80, a rival with 0 hit points stays out, but the step count still advances.
    RunStageScript(8, 30);
    EXPECT_EQ(rival.alive, 0);
    EXPECT_EQ(gStageCounters[3], 81);
    RunStageScript(8, 31);
    EXPECT_EQ(gStageCounters[3], 81) << "only ticks on multiples of 30 step";
}

} // namespace
