// The scripts of stages 2, 3 and 4: stage 2's hull hit points, the rival's cut, the rescue and event
// requests and the guide marker; stage 3's heal window, countdown, corner drops, carrier sends, hull removal,
// the push of event 3 and the dark arena; stage 4's recount, guard wave, jet stream, fog and launcher choice.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <cmath>

namespace {

using stagetest::StageWorldTest;

class StageWaveTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        EmptyScriptWorld();
        // 500 sits above the stage-2 short-of-time limit: the rescue test asks at 99 time left and
        // not at 100.
        gStageTimeLeft = 500;
        gDifficultyCode = DifficultyNormal;
    }

    // Writes only the type, hit points and alive flag, narrowed to the record's byte and 16-bit
    // fields. Every other field keeps whatever the fixture or an earlier call left. The returned
    // reference lets a caller set more fields in the same statement.
    static UnitRecord& Unit(int i, int type, int hitPoints, int alive)
    {
        UnitRecord& u = gUnits[i];
        u.behaviourType = uint8_t(type);
        u.hitPoints = int16_t(hitPoints);
        u.alive = uint8_t(alive);
        return u;
    }

    // Any nonzero alive value counts, so a record with alive 2 is live here. Each record adds 1 or
    // 0 through the boolean sum.
    static int CountAlive(int type)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.alive != 0 && u.behaviourType == type;
        return n;
    }
};

// ---- stage 2 ---------------------------------------------------------------------------------------------

TEST_F(StageWaveTest, StageTwoPlacementHidesTheRivalAndTakesTheHullsOutOfTheGoal)
{
    gStageNumber = 2;
    // Record 100 is a laser turret set up as a goal target: class 1, targetable, size 5, draw kind
    // 80. Placement is expected to move it to class 2 and clear targetable and size.
    UnitRecord& part = Unit(100, UnitTypeLaserTurret, 300, 1);
    part.drawKind = 80;
    part.targetClass = 1;
    part.targetable = 1;
    part.sizeClass = 5;
    PlaceStage2Units();
    // Records 0 and 1 end dead; this is how placement hides the rival.
    EXPECT_EQ(gUnits[0].alive, 0);
    EXPECT_EQ(gUnits[1].alive, 0);
    EXPECT_EQ(part.targetClass, 2);
    EXPECT_EQ(part.targetable, 0);
    EXPECT_EQ(part.sizeClass, 0);
    EXPECT_EQ(CountAlive(UnitTypeChest), 2);
    EXPECT_EQ(CountAlive(UnitTypePillar), 5);
    EXPECT_EQ(CountAlive(UnitTypeWand), 4) << "the rival's wand reserves (made dormant by the stage set-up)";
}

TEST_F(StageWaveTest, StageTwoTickTwoGivesEveryClassTwoRecordItsHullHitPoints)
{
    // Only class-2 records are touched. The hull and the turret part both carry class 2, while the
    // tank carries class 1.
    Unit(40, UnitTypeProtectorHull, 3000, 1).targetClass = 2;
    Unit(41, UnitTypeLaserTurret, 200, 1).targetClass = 2; // a hull's part
    Unit(42, UnitTypeTank, 200, 1).targetClass = 1;
    // Tick 1 leaves the hull at 3000. The change comes on tick 2 alone: both class-2 records are
    // set to 16960 and the class-1 tank keeps 200.
    RunStage2Script(1);
    EXPECT_EQ(gUnits[40].hitPoints, 3000);
    RunStage2Script(2);
    EXPECT_EQ(gUnits[40].hitPoints, 16960);
    EXPECT_EQ(gUnits[41].hitPoints, 16960);
    EXPECT_EQ(gUnits[42].hitPoints, 200);
}

TEST_F(StageWaveTest, StageTwoRivalCutsOneNearbyUnitEveryFourTicks)
{
    gStageNumber = 2;
    // The rival is on screen at (5000, 5000) with variant 0. Every candidate is placed on the same
    // row, distance pixels to its right, so distance is the plain x gap.
    UnitRecord& rival = Unit(1, UnitTypeRival, 3000, 1);
    rival.onScreen = 1;
    rival.worldX = 5000;
    rival.worldY = 5000;
    rival.variant = 0;
    // One row per record: type, draw layer, countdownB, hit points, on-screen flag, gap to the
    // rival, and whether the tick-4 pass should cut it.
    struct Candidate {
        int record;
        int type;
        int layer;
        int countdownB;
        int hitPoints;
        int onScreen;
        double distance;
        bool cut;
    };
    // Records 2 to 8 each fail exactly one rule: wand, scroll, layer 99, a running countdownB,
    // zero hit points, off screen, or a 100 px gap. Record 9 at 99.5 px is the first in record
    // order that passes, so it is cut even though record 10 sits nearer at 20 px.
    const Candidate candidates[] = {
        {2, UnitTypeWand, 1, 0, 100, 1, 50, false},
        {3, UnitTypeScroll, 1, 0, 100, 1, 50, false},
        {4, UnitTypeTank, 99, 0, 100, 1, 50, false},
        {5, UnitTypeTank, 1, 5, 100, 1, 50, false},   // cut in the last 16 frames
        {6, UnitTypeTank, 1, 0, 0, 1, 50, false},
        {7, UnitTypeTank, 1, 0, 100, 0, 50, false},
        {8, UnitTypeTank, 1, 0, 100, 1, 100, false},  // 100 px is out of reach
        {9, UnitTypeTank, 1, 0, 100, 1, 99.5, true},  // the first that qualifies
        {10, UnitTypeTank, 1, 0, 100, 1, 20, false},  // left for a later tick
    };
    for (const Candidate& c : candidates) {
        UnitRecord& u = Unit(c.record, c.type, c.hitPoints, 1);
        u.drawLayer = uint8_t(c.layer);
        u.countdownB = uint8_t(c.countdownB);
        u.onScreen = uint8_t(c.onScreen);
        u.worldX = 5000 + c.distance;
        u.worldY = 5000;
    }
    // Tick 5 is not a multiple of four, so no record is cut yet.
    RunStage2Script(5); // not a multiple of four
    EXPECT_EQ(gUnits[9].deathMarker, 0);
    // Tick 4 cuts record 9 alone, setting its deathMarker to 99 and its countdownB to 16. Every
    // other row keeps the countdownB it was given.
    RunStage2Script(4);
    for (const Candidate& c : candidates) {
        EXPECT_EQ(gUnits[c.record].deathMarker == 99, c.cut) << "record " << c.record;
        EXPECT_EQ(gUnits[c.record].countdownB, c.cut ? 16 : c.countdownB) << "record " << c.record;
    }
    // Ticks 5 to 7 fall between multiples of four, so record 10 is still untouched after them.
    for (int tick : {5, 6, 7}) RunStage2Script(tick);
    EXPECT_EQ(gUnits[10].deathMarker, 0) << "at most one cut in four ticks";
    // Tick 8 is the next multiple of four. Record 9 now carries deathMarker 99 and countdownB 16,
    // and record 10 is the one cut.
    RunStage2Script(8);
    EXPECT_EQ(gUnits[10].deathMarker, 99) << "the next four-tick step takes the next one";
}

TEST_F(StageWaveTest, StageTwoRescueEveryTenthTickWhenTimeRunsShortOrTheRivalIsHurt)
{
    // 99 time left counts as short. Tick 10 raises counter 4 to 1 and requests the rescue event.
    // Tick 11 is no tenth tick, and tick 20 raises the counter to 2.
    gStageTimeLeft = 99;
    RunStage2Script(10);
    EXPECT_EQ(gStageCounters[4], 1);
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, EventStage2Rescue);
    RunStage2Script(11);
    RunStage2Script(20);
    EXPECT_EQ(gStageCounters[4], 2);

    // A hurt rival asks on every tick, but a tenth tick short of time asks once and stops there.
    Unit(1, UnitTypeRival, 499, 1);
    // With the rival at 499 hit points, the non-tenth tick 21 asks too, giving 3. Tick 30 is both
    // a tenth tick short of time and hurt, yet it adds only one, giving 4.
    RunStage2Script(21);
    EXPECT_EQ(gStageCounters[4], 3);
    RunStage2Script(30);
    EXPECT_EQ(gStageCounters[4], 4);
    // At 100 time left and a rival at 500 neither rule holds, so tick 40 leaves the counter at 4.
    // The limits are therefore below 100 time left and below 500 hit points.
    gStageTimeLeft = 100;
    Unit(1, UnitTypeRival, 500, 1);
    RunStage2Script(40);
    EXPECT_EQ(gStageCounters[4], 4);
}

TEST_F(StageWaveTest, StageTwoHookCountsOnlyTypeSeventyHullsAndTheLastTarget)
{
    gStageNumber = 2;
    // A class-2 turret is not a protector hull, so counter 3 stays 0 with the target flag 0 and 5
    // left.
    Unit(50, UnitTypeLaserTurret, 0, 1).targetClass = 2; // a part: not a hull
    OnStage2TargetDestroyed(50, 0, 5);
    EXPECT_EQ(gStageCounters[3], 0);
    // With unit -1 and the target flag 1, two targets left asks for nothing. One left raises
    // counter 1 and requests EventStage2.
    OnStage2TargetDestroyed(-1, 1, 2);
    EXPECT_EQ(gEventRequest, 0);
    OnStage2TargetDestroyed(-1, 1, 1);
    EXPECT_EQ(gStageCounters[1], 1);
    EXPECT_EQ(gEventId, EventStage2);

    // The request and id are cleared so the hull loop sees only what the hulls cause.
    gEventRequest = 0;
    gEventId = 0;
    // Each class-2 protector hull raises counter 3 by one. Only the fourth raises a request, while
    // 6 targets are still left.
    for (int k = 1; k <= 4; ++k) {
        Unit(50 + k, UnitTypeProtectorHull, 0, 1).targetClass = 2;
        OnStage2TargetDestroyed(50 + k, 0, 6);
        EXPECT_EQ(gStageCounters[3], k);
        EXPECT_EQ(gEventRequest, k == 4 ? 1 : 0) << "hull " << k;
    }
    EXPECT_EQ(gEventId, EventStage2Rescue) << "the fourth hull calls the rescue with targets left";
}

TEST_F(StageWaveTest, GuideMarkerFliesItsFourWaypointsAndLightsOneSoulFire)
{
    // ResetMarkerSlots leaves the guide marker at step -1, before its first waypoint.
    ResetMarkerSlots();
    EXPECT_EQ(gGuideMarker.step, -1);
    gUnits[24].worldX = 9000;
    gUnits[24].worldY = 9000;
    // With record 24 at (9000, 9000), the marker aims at (8800, 9010): 200 px less in x and 10 px
    // more in y.
    MoveCinematicMarkers();
    EXPECT_EQ(gGuideMarker.targetX, 8800);
    EXPECT_EQ(gGuideMarker.targetY, 9010);
    // gSoulFireNext is the index the single lit soul fire is expected to take.
    gSoulFireNext = 37;
    int lastStep = 0;
    int lit = 0;
    // Stepping stops once step passes 4, or after 2000 frames. On each frame step must not fall
    // and may rise by one, or by two only on the jump to 5. Speed must stay at or under 4.0. A
    // change in soulFireIndex counts as one lighting.
    for (int f = 0; f < 2000 && gGuideMarker.step <= 4; ++f) {
        const int before = gGuideMarker.soulFireIndex;
        StepGuideMarker();
        ASSERT_GE(gGuideMarker.step, lastStep);
        ASSERT_LE(gGuideMarker.step - lastStep, gGuideMarker.step == 5 ? 2 : 1) << "one waypoint at a time";
        lastStep = gGuideMarker.step;
        lit += before != gGuideMarker.soulFireIndex;
        ASSERT_LE(gGuideMarker.speed, 4.0);
    }
    // Arrival at step 5 must come with exactly one lighting, at index 37, and with the portrait
    // flag set.
    ASSERT_EQ(gGuideMarker.step, 5);
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(gGuideMarker.soulFireIndex, 37);
    EXPECT_EQ(gGuideMarker.portraitFlag, 1);
    // After arrival, 300 more steps keep step 5 and leave x unchanged.
    const double x = gGuideMarker.x;
    for (int f = 0; f < 300; ++f) StepGuideMarker();
    EXPECT_EQ(gGuideMarker.step, 5) << "arrived: it only bobs";
    EXPECT_EQ(gGuideMarker.x, x);
}

// ---- stage 3 ---------------------------------------------------------------------------------------------

TEST_F(StageWaveTest, StageThreeHealsTheBossForSixtyThreeTicks)
{
    // The boss starts at its maximum of 5000, and counter 4 at 1 opens the heal window.
    UnitRecord& boss = Unit(0, UnitTypeStage3Rival, 5000, 1);
    boss.maxHitPoints = 5000;
    gStageCounters[4] = 1;
    int healed = 0;
    // Each tick the test takes 100 off before the script runs. A heal restores the full 5000 and
    // raises counter 4, which climbs from 1 to 64 over 63 healed ticks. After that the last 37
    // ticks each leave 100 off: 5000 - 3700 = 1300.
    for (int tick = 1; tick <= 100; ++tick) {
        boss.hitPoints = int16_t(boss.hitPoints - 100);
        RunStage3Script(tick);
        healed += boss.hitPoints == 5000;
    }
    EXPECT_EQ(healed, 63);
    EXPECT_EQ(gStageCounters[4], 64);
    EXPECT_EQ(boss.hitPoints, 5000 - 37 * 100);
}

TEST_F(StageWaveTest, StageThreeCountdownRequestsEventThreeOnceAndArmsTheSnipers)
{
    Unit(1, UnitTypeSniper, 9999, 0);
    Unit(2, UnitTypeSniper, 0, 0);
    // Sniper 2 has no hit points and is ignored. Sniper 1, with 9999, starts the countdown in
    // counter 0 and is armed with alive 2, while record 2 stays 0.
    OnStage3TargetDestroyed(2);
    EXPECT_EQ(gStageCounters[0], 0);
    OnStage3TargetDestroyed(1);
    EXPECT_EQ(gStageCounters[0], 1);
    EXPECT_EQ(gUnits[1].alive, 2);
    EXPECT_EQ(gUnits[2].alive, 0);
    int requests = 0;
    // The request is cleared before every tick, so each asking tick is counted once. Exactly one
    // request must come, at tick 54, for EventStage3, with counter 0 back at 0.
    for (int tick = 1; tick <= 200; ++tick) {
        gEventRequest = 0;
        RunStage3Script(tick);
        if (gEventRequest) {
            ++requests;
            EXPECT_EQ(tick, 54);
            EXPECT_EQ(gEventId, EventStage3);
            EXPECT_EQ(gStageCounters[0], 0);
        }
    }
    EXPECT_EQ(requests, 1);
}

TEST_F(StageWaveTest, StageThreeCornerDropsRotateAndWaitForTheBossAndTheFire)
{
    gPlayer.worldX = 7000;
    gEnemyFireEnabled = 1;
    // Counter 4 is still 0 here, so tick 10 drops no jet even with fire on.
    RunStage3Script(10);
    EXPECT_EQ(CountAlive(UnitTypeEscortJet), 0) << "not before the boss set the stage state";
    // 64 is the value counter 4 reaches at the end of the heal window.
    gStageCounters[4] = 64;
    // Each tenth tick drops one escort jet at the next corner in this order: ticks 10, 20, 30 and
    // 40.
    const double corners[4][2] = {{0, 18000}, {18000, 18000}, {18000, 0}, {0, 0}}; // ticks 10, 20, 30, 40
    for (int k = 0; k < 4; ++k) {
        const int tick = 10 * (k + 1);
        RunStage3Script(tick);
        const int i = k; // the drops take the free records in order
        ASSERT_EQ(gUnits[i].behaviourType, UnitTypeEscortJet) << tick;
        EXPECT_EQ(gUnits[i].worldX, corners[k][0]) << tick;
        EXPECT_EQ(gUnits[i].worldY, corners[k][1]) << tick;
    }
    // With fire off, tick 50 drops no fifth jet.
    gEnemyFireEnabled = 0;
    RunStage3Script(50);
    EXPECT_EQ(CountAlive(UnitTypeEscortJet), 4);
}

TEST_F(StageWaveTest, StageThreeSendsTheClassTwentySixRecordOnlyWhileItIsFree)
{
    gEnemyFireEnabled = 1;
    gStageCounters[4] = 64;
    gPlayer.worldX = 6500;
    // With spawning by class only, record 70 (class 26) is the record the send can take; record 71
    // carries another class.
    gSpawnByClassOnly = 1;
    gUnits[70].slotClass = 26;
    gUnits[71].slotClass = 6;
    // Two live class-24 Bronds in records 80 and 81 block the send at tick 60.
    for (int k = 0; k < 2; ++k) Unit(80 + k, UnitTypeBrond, 300, 1).slotClass = 24;
    RunStage3Script(60);
    EXPECT_EQ(gUnits[70].alive, 0) << "two live Bronds hold the send back";
    gUnits[81].alive = 0;
    // With one Brond gone, tick 120 sends record 70 at the player's x of 6500 and y 20000, with
    // the field values checked below.
    RunStage3Script(120);
    const UnitRecord& carrier = gUnits[70];
    ASSERT_EQ(carrier.alive, 1);
    EXPECT_EQ(carrier.behaviourType, UnitTypeBrondCarrier);
    EXPECT_EQ(carrier.worldX, 6500);
    EXPECT_EQ(carrier.worldY, 20000);
    EXPECT_EQ(carrier.velocityY, 20000);
    EXPECT_EQ(carrier.typeParam, -16);
    EXPECT_EQ(carrier.hitPoints, -6);
    // typeParam is changed and the player moved so that any second send would show. Tick 180
    // leaves record 70 as it is while it is alive.
    gUnits[70].typeParam = 5;
    gPlayer.worldX = 100;
    RunStage3Script(180);
    EXPECT_EQ(gUnits[70].typeParam, 5) << "no second send while it flies";
}

TEST_F(StageWaveTest, StageThreeRemovesAHullOffTheLeftOnlyOnceItIsOffScreen)
{
    gStageNumber = 3;
    // A hull at x -10 that is still on screen is kept at tick 20.
    UnitRecord& hull = Unit(30, UnitTypeProtectorHull, 4000, 1);
    hull.worldX = -10;
    hull.onScreen = 1;
    RunStage3Script(20);
    EXPECT_EQ(hull.hitPoints, 4000);
    hull.onScreen = 0;
    RunStage3Script(30);
    EXPECT_EQ(hull.hitPoints, 4000) << "only on the twentieth ticks";
    // Tick 40, the next multiple of twenty with the hull off screen, removes it: hit points 0 and
    // deathMarker 99.
    RunStage3Script(40);
    EXPECT_EQ(hull.hitPoints, 0);
    EXPECT_EQ(hull.deathMarker, 99);
}

TEST_F(StageWaveTest, PushOfEventThreeSlowsByTheStepTable)
{
    // Expected x step by the first argument: below 0 gives nothing, 0 to 2 give 12, 3 and 4 give
    // 8, 5 to 8 give 1, 9 to 36 give 0.5, and 37 and above give nothing.
    const struct {
        int c;
        double step;
    } cases[] = {{-1, 0}, {0, 12}, {2, 12}, {3, 8}, {4, 8}, {5, 1}, {8, 1}, {9, 0.5}, {36, 0.5}, {37, 0}};
    // The player is reset to (9000, 9000) for each case. With the second argument 0.0 the whole
    // step lands on x, and only a first argument of 0 raises the roll counter.
    for (const auto& c : cases) {
        gPlayer.worldX = 9000;
        gPlayer.worldY = 9000;
        gEventRollCounter = 0;
        PushPlayerInEvent3(c.c, 0.0);
        EXPECT_DOUBLE_EQ(gPlayer.worldX, 9000 + c.step) << "c " << c.c;
        EXPECT_EQ(gEventRollCounter, c.c == 0 ? 1 : 0) << "c " << c.c;
    }
}

TEST_F(StageWaveTest, StageThreeDarkArenaAndTheBossBesideThePlayer)
{
    // Record 0 starts dead with typeParam 40. The pickup ring is cleared and its next slot set to
    // 7.
    Unit(0, UnitTypeStage3Rival, 3000, 0).typeParam = 40;
    for (GaugePickup& pickup : gGaugePickups) pickup = GaugePickup{};
    gGaugePickupNext = 7;
    // The boss is brought alive to (9800, 8700) with typeParam negated to -40. Pickup 7 is
    // anchored to the player with kind 4, and the next index wraps from 7 to 0.
    BringUnit0BesidePlayer();
    EXPECT_EQ(gUnits[0].alive, 1);
    EXPECT_EQ(gUnits[0].worldX, 9800);
    EXPECT_EQ(gUnits[0].worldY, 8700);
    EXPECT_EQ(gUnits[0].typeParam, -40);
    EXPECT_EQ(gGaugePickups[7].anchor, kGaugePickupAnchorPlayer);
    EXPECT_EQ(gGaugePickups[7].kind, 4);
    EXPECT_EQ(gGaugePickupNext, 0) << "the ring wraps after eight";

    // A live tank in record 50 shows that finishing the event frees the field.
    Unit(50, UnitTypeTank, 100, 1);
    // Finishing lays 38 dark zones on a 50 px grid: zone 0 at x cell 250, zone 37 at y cell 241.
    // It also frees the tank, restores typeParam 40, puts the boss at x 10000, frees pickup 7 and
    // sets the mesh rate to 0.4.
    FinishStage3Event();
    EXPECT_EQ(gDarkZoneCount, 38);
    EXPECT_EQ(gDarkZones[0].worldX, 250 * 50);
    EXPECT_EQ(gDarkZones[37].worldY, 241 * 50);
    EXPECT_EQ(gUnits[50].alive, 0);
    EXPECT_EQ(gUnits[0].typeParam, 40);
    EXPECT_EQ(gUnits[0].worldX, 10000);
    EXPECT_EQ(gGaugePickups[7].anchor, kGaugePickupAnchorFree);
    EXPECT_EQ(gMagicCircleMeshRate, 0.4);
}

// ---- stage 4 ---------------------------------------------------------------------------------------------

TEST_F(StageWaveTest, StageFourHookRecountsAndReactsAtTwelveNineEightAndOne)
{
    gStageNumber = 4;
    Unit(60, UnitTypeMissileCarrier, 100, 0);
    Unit(61, UnitTypeTrioTank, 100, 1).chainFlag = 1;
    // targets(n) rewrites records 90 to 109 as class-1 tanks: the first n get 100 hit points and
    // the rest 0, so the hook's recount sees exactly n.
    auto targets = [](int n) {
        for (int i = 0; i < 20; ++i) Unit(90 + i, UnitTypeTank, i < n ? 100 : 0, 1).targetClass = 1;
    };
    gStageTargetsLeft = 40; // whatever the count says, the hook recounts
    targets(12);
    // At 12 the recount replaces the 40, and the missile carrier in record 60 wakes.
    OnStage4TargetDestroyed();
    EXPECT_EQ(gStageTargetsLeft, 12);
    EXPECT_EQ(gUnits[60].alive, 1);
    targets(9);
    // At 9, counter 4 becomes 1 and the trio tank's chainFlag is cleared. At 8, counter 1 becomes
    // 1.
    OnStage4TargetDestroyed();
    EXPECT_EQ(gStageCounters[4], 1);
    EXPECT_EQ(gUnits[61].chainFlag, 0);
    targets(8);
    OnStage4TargetDestroyed();
    EXPECT_EQ(gStageCounters[1], 1);
    targets(1);
    // At 1 left, the hook clears the held item's class and raises counter 1 to 2. It wakes record
    // 1 at the player's x and y 0, wakes record 0, and sets counter 0 from the player's position.
    gHeldItem.targetClass = 1;
    OnStage4TargetDestroyed();
    EXPECT_EQ(gStageTargetsLeft, 1);
    EXPECT_EQ(gStageCounters[1], 2);
    EXPECT_EQ(gHeldItem.targetClass, 0);
    EXPECT_EQ(gUnits[1].alive, 1);
    EXPECT_EQ(gUnits[1].worldX, gPlayer.worldX);
    EXPECT_EQ(gUnits[1].worldY, 0);
    EXPECT_EQ(gUnits[0].alive, 1);
    EXPECT_EQ(gStageCounters[0], 1) << "the player went north of 10000";
}

TEST_F(StageWaveTest, FarthestFreeLauncherNeedsToBeStrictlyFartherAndUnparented)
{
    // Each launcher stands distance px right of (9000, 9000) with the given parent; -1 means
    // unparented.
    auto launcher = [](int i, double distance, int parent) {
        UnitRecord& u = Unit(i, UnitTypeGemLauncher, 9999, 1);
        u.worldX = 9000 + distance;
        u.worldY = 9000;
        u.parentUnit = int8_t(parent);
    };
    // With no launcher at all the search returns -1.
    EXPECT_EQ(FindFarthestFreeLauncher(), -1);
    launcher(20, 0.5, -1); // a distance of 0 whole pixels never wins
    EXPECT_EQ(FindFarthestFreeLauncher(), -1);
    // Distances are compared as whole pixels, and a later record must be strictly farther. 500.2
    // and 500.9 both give 500, so record 21 stays; 501.0 takes the lead with record 23.
    launcher(21, 500.2, -1);
    launcher(22, 500.9, -1); // the same whole distance: the earlier stays
    EXPECT_EQ(FindFarthestFreeLauncher(), 21);
    launcher(23, 501.0, -1);
    EXPECT_EQ(FindFarthestFreeLauncher(), 23);
    // A parent of 5 rules record 24 out however far it stands.
    launcher(24, 3000, 5); // riding on the hull
    EXPECT_EQ(FindFarthestFreeLauncher(), 23);
}

TEST_F(StageWaveTest, StageFourGuardWaveComesOnceAtTheFourthSeating)
{
    // This is the only free launcher, at (12345, 6789).
    UnitRecord& far = Unit(20, UnitTypeGemLauncher, 9999, 1);
    far.worldX = 12345;
    far.worldY = 6789;
    far.parentUnit = -1;
    // Each seating raises counter 2 by one. Two tailed wisps appear at the fourth seating, and no
    // more after it.
    for (int seat = 1; seat <= 6; ++seat) {
        AdvanceStage4Marker();
        EXPECT_EQ(gStageCounters[2], seat);
        EXPECT_EQ(CountAlive(UnitTypeTailedWisp), seat >= 4 ? 2 : 0) << "seating " << seat;
    }
    // Routes 3 and 4 start four 100 px cells either side of the launcher. 12345 / 100 = 123.45, so
    // the whole cells 127 and 119 give 12700 and 11900, and y 6789 becomes 6700.
    EXPECT_EQ(gUnitRoutes[3][0][0], 100 * int(12345 / 100.0 + 4));
    EXPECT_EQ(gUnitRoutes[3][0][1], 6700);
    EXPECT_EQ(gUnitRoutes[4][0][0], 100 * int(12345 / 100.0 - 4));
}

TEST_F(StageWaveTest, StageFourGuardWaveWithoutAFreeLauncherKeepsTheRoutes)
{
    // SetUnitRoute scales cells by 100, so routes 3 and 4 start at (1000, 2000) and (3000, 4000).
    // With no free launcher those starts stay.
    SetUnitRoute(3, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(4, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int seat = 1; seat <= 4; ++seat) AdvanceStage4Marker();
    EXPECT_EQ(gUnitRoutes[3][0][0], 1000);
    EXPECT_EQ(gUnitRoutes[4][0][1], 4000);
    EXPECT_EQ(CountAlive(UnitTypeTailedWisp), 2) << "the wave still comes";
}

TEST_F(StageWaveTest, StageFourJetStreamIsCappedByItsClassAndCallsTheRival)
{
    // Only records 30 and 31 have class 5, so five ticks yield just two jets and no request.
    gSpawnByClassOnly = 1;
    gUnits[30].slotClass = 5;
    gUnits[31].slotClass = 5;
    gStageCounters[1] = 1;
    for (int tick = 1; tick <= 5; ++tick) RunStage4Script(tick);
    EXPECT_EQ(CountAlive(UnitTypeJet), 2);
    EXPECT_EQ(gEventRequest, 0);
    EXPECT_EQ(gUnits[30].worldY, 18000) << "from below the map's bottom edge";
    // Counter 1 at 2, with record 1 on screen, makes tick 6 request EventStage4.
    gStageCounters[1] = 2;
    gUnits[1].onScreen = 1;
    RunStage4Script(6);
    EXPECT_EQ(gEventId, EventStage4);

    // After event 4 the stream stops; eight seatings with the rival standing call event 41.
    gEventRequest = 0;
    gStageCounters[3] = 1;
    gStageCounters[2] = 8;
    // Both jets are freed so that any new jet would show in the count.
    gUnits[30].alive = gUnits[31].alive = 0;
    Unit(1, UnitTypeStage4Rival, 100, 1);
    RunStage4Script(7);
    EXPECT_EQ(CountAlive(UnitTypeJet), 0);
    EXPECT_EQ(gEventId, EventStage4Second);
}

TEST_F(StageWaveTest, StageFourPlacementAddsTwentySixFogZones)
{
    gStageNumber = 4;
    // Placement adds 26 fog zones of kind 2; zone 0 has radius 6 and scale 7.2.
    PlaceStage4Units();
    EXPECT_EQ(gDarkZoneCount, 26);
    for (int z = 0; z < 26; ++z) EXPECT_EQ(gDarkZones[z].zoneKind, 2) << z;
    EXPECT_EQ(gDarkZones[0].radius, 6);
    EXPECT_DOUBLE_EQ(gDarkZones[0].zoneScale, 7.2);
    // The first ring, (110, 120) at 0.148 and base 2: its first cloud 8 cells out.
    EXPECT_EQ(gDarkZones[4].worldX, 50 * int(std::cos(0.148) * 8 + 110));
    EXPECT_EQ(gDarkZones[4].worldY, 50 * int(std::sin(0.148) * 8 + 120));
    // After placement records 0 and 1 stay dead and no missile carrier is awake.
    EXPECT_EQ(gUnits[0].alive, 0);
    EXPECT_EQ(gUnits[1].alive, 0);
    EXPECT_EQ(CountAlive(UnitTypeMissileCarrier), 0) << "the wisps of the later waves sleep";
}

// ---- stage 6 ---------------------------------------------------------------------------------------------

TEST_F(StageWaveTest, StageSixWavesWaitForTheQuietStartThenForEachClearedWave)
{
    // From timer 0, the first 130 ticks leave the timer at 10 and open no wave. Ticks 130 to 139
    // run it down, and tick 140 opens wave 0 with a 60-tick pause.
    gWaveTimer = 0;
    for (int tick = 0; tick < 130; ++tick) RunStage6Script(tick);
    EXPECT_EQ(gWaveTimer, 10) << "held through the first 130 ticks";
    EXPECT_EQ(gStageCounters[0], 0);
    for (int tick = 130; tick < 140; ++tick) RunStage6Script(tick);
    EXPECT_EQ(gStageCounters[0], 0);
    RunStage6Script(140);
    EXPECT_EQ(gStageCounters[0], 1) << "wave 0 opens ten ticks after the quiet start";
    EXPECT_EQ(gWaveTimer, 60);

    // A live unit holds the pause; once it is gone the pause runs down and the next wave opens.
    UnitRecord& u = Unit(40, UnitTypeJet, 50, 1);
    // While record 40 lives, the timer stays at 60 through tick 199.
    for (int tick = 141; tick < 200; ++tick) RunStage6Script(tick);
    EXPECT_EQ(gWaveTimer, 60);
    u.hitPoints = 0;
    // With the jet at 0 hit points, ticks 200 to 259 run the pause out and the run at tick 260
    // opens the next wave, so the loop ends at 261.
    int tick = 200;
    for (; gStageCounters[0] == 1 && tick < 400; ++tick) RunStage6Script(tick);
    EXPECT_EQ(tick, 261) << "sixty ticks of pause, then the wave";
}

TEST_F(StageWaveTest, StageSixFinaleFollowsTheLastWaveAndWaitsForMissilesNearThePlayer)
{
    // Counter 0 at 7 marks the last wave done. Tick 500 moves it to 100, the finale state, with
    // the timer at 0.
    gStageCounters[0] = 7;
    gWaveTimer = 0;
    RunStage6Script(500);
    EXPECT_EQ(gStageCounters[0], 100);
    EXPECT_EQ(gWaveTimer, 0);
    // With two missile warnings, 160 runs raise the timer to 160, and the 161st run drops it to
    // 140 without a request.
    gMissileWarnCount = 2;
    for (int k = 0; k < 160; ++k) RunStage6Script(501 + k);
    EXPECT_EQ(gWaveTimer, 160);
    RunStage6Script(661);
    EXPECT_EQ(gWaveTimer, 140) << "161 ticks on, missiles near the player hold the finale back";
    EXPECT_EQ(gEventRequest, 0);
    // With no warnings, 21 more runs request EventStage6Finale and set counter 0 to 101. A later
    // tick leaves 101, so the finale is asked for once.
    gMissileWarnCount = 0;
    int ticks = 0;
    while (gEventRequest == 0 && ticks < 400) RunStage6Script(700 + ticks++);
    EXPECT_EQ(ticks, 21);
    EXPECT_EQ(gEventId, EventStage6Finale);
    EXPECT_EQ(gStageCounters[0], 101);
    RunStage6Script(800);
    EXPECT_EQ(gStageCounters[0], 101);
}

} // namespace
