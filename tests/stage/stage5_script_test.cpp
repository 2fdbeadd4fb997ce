// The script of stage 5: the placement and what sleeps, the hook's rules by targets left, the chains, the
// low-life and time-out event, the forced clear after the events, the dialogue counters, and the event steps.
#include "tests/stage/stage_world_support.h"

#include "stage/stage_scripts.h"
#include "story/story.h"
#include "units/units.h"

#include <cmath>

namespace {

using stagetest::StageWorldTest;

// Count and ChainX read the shared gUnits array that the script functions write. Boss sets record
// 3 and the stage state in one call.
class Stage5ScriptTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    // Each test starts from an emptied stage 5: every record reset with class and maximum hit
    // points cleared, every stage counter at 0, and 5 targets left. Time left is 200 with the
    // timer and enemy fire on, life is 1000 of 1000, every message panel is closed, and the player
    // is at (9000, 9000).
    void SetUp() override
    {
        StageWorldTest::SetUp();
        PrepareStageUnits(0, 0);
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        for (UnitRecord& u : gUnits) {
            u.slotClass = 0;
            u.maxHitPoints = 0;
        }
        for (uint8_t& c : gStageCounters) c = 0;
        gStageNumber = 5;
        gSpawnByClassOnly = 0;
        gEventRequest = 0;
        gEventId = 0;
        gStageTargetsLeft = 5;
        gStageGoalType = 0;
        gStageClearFrame = -1;
        gStageTimeLeft = 200;
        gStageTimerRunning = 1;
        gDifficultyCode = DifficultyNormal;
        gEndSequenceCounter = 0;
        gDefeatTimer = 0;
        gEnemyFireEnabled = 1;
        // A maximum of 1000 makes life read as tenths of a percent, so 240 is 24 %.
        gLife = gLifeMax = 1000;
        for (MessageSlot& slot : gMessageSlots) slot.openCounter = 0;
        gPlayer.worldX = 9000;
        gPlayer.worldY = 9000;
    }

    // A record matches when its alive value is nonzero for a nonzero alive argument, or zero for
    // an argument of 0. Count(type, 0) therefore counts the dead or sleeping records.
    static int Count(int type, int alive)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.behaviourType == type && (u.alive != 0) == (alive != 0);
        return n;
    }

    // The boss in record 3, alive with hit points, and the stage state.
    static UnitRecord& Boss(int hitPoints, int state)
    {
        UnitRecord& b = gUnits[3];
        b.behaviourType = UnitTypeStage5Rival;
        b.alive = 1;
        b.hitPoints = int16_t(hitPoints);
        gStageCounters[4] = uint8_t(state);
        return b;
    }

    // Returns the truncated x of the first live chain in record order, or -1 when no chain is
    // alive.
    static int ChainX()
    {
        for (const UnitRecord& u : gUnits)
            if (u.behaviourType == UnitTypeChain && u.alive) return TruncToInt(u.worldX);
        return -1;
    }
};

TEST_F(Stage5ScriptTest, PlacementPutsTheRivalsRoutedReservesAndTheChainToSleep)
{
    PlaceStage5Units();
    // Record 1 becomes rival B with no score and size 0 at (5000, 6000). Records 0 to 3 are placed
    // but all left dead.
    const UnitRecord& r1 = gUnits[1];
    EXPECT_EQ(r1.behaviourType, UnitTypeRivalB);
    EXPECT_EQ(r1.scoreValue, 0);
    EXPECT_EQ(r1.sizeClass, 0);
    EXPECT_EQ(r1.worldX, 5000.0);
    EXPECT_EQ(r1.worldY, 6000.0);
    EXPECT_EQ(gUnits[3].behaviourType, UnitTypeStage5Rival);
    EXPECT_EQ(gUnits[2].behaviourType, UnitTypeBladeTwin);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(gUnits[i].alive, 0) << "record " << i;

    // Tanks: trios of 1, 1, 1 (targets) and 3, 3; missile tanks 3 + 1 and one on each of routes 1 and 2.
    EXPECT_EQ(Count(UnitTypeTrioTank, 1), 9);
    EXPECT_EQ(Count(UnitTypeMissileTank, 1), 4);
    EXPECT_EQ(Count(UnitTypeMissileTank, 0), 2);
    EXPECT_EQ(Count(UnitTypeChest, 1), 5);
    EXPECT_EQ(Count(UnitTypeWand, 1), 4) << "the reserves (made dormant by the stage set-up)";
    EXPECT_EQ(Count(UnitTypeTailedWisp, 1), 1);
    EXPECT_EQ(Count(UnitTypeTailedWisp, 0), 2) << "routes 1 and 2 sleep";
    EXPECT_EQ(Count(UnitTypeTailedWispGunner, 1), 1);
    EXPECT_EQ(Count(UnitTypeDashingWisp, 1), 2);
    EXPECT_EQ(Count(UnitTypeDashingWisp, 0), 1) << "route 3";
    EXPECT_EQ(Count(UnitTypeBrond, 0), 1) << "route 3";
    EXPECT_EQ(Count(UnitTypeChain, 1), 0);
    EXPECT_EQ(Count(UnitTypeChain, 0), 4);
    // Route points are held in pixels: route 1's second point has x 6000, route 2's second point
    // has y 5000, and route 3 starts at x 11000.
    EXPECT_EQ(gUnitRoutes[1][1][0], 6000);
    EXPECT_EQ(gUnitRoutes[2][1][1], 5000);
    EXPECT_EQ(gUnitRoutes[3][0][0], 11000);
    // Every missile tank, awake or asleep, gets the missile-tank draw kind.
    for (const UnitRecord& u : gUnits) {
        if (u.behaviourType == UnitTypeMissileTank) {
            EXPECT_EQ(u.drawKind, UnitDrawKindMissileTank);
        }
    }
}

TEST_F(Stage5ScriptTest, HookWakesReservesAndBringsTheBossByTargetsLeft)
{
    // Record 10 is dead, with hit points, off the left edge. Record 11 is the same but with 0 hit
    // points. Record 12 is on route 3 at x 14000.
    UnitRecord& offMap = gUnits[10];
    offMap.alive = 0;
    offMap.hitPoints = 100;
    offMap.worldX = -100;
    UnitRecord& deadOffMap = gUnits[11];
    deadOffMap.hitPoints = 0;
    deadOffMap.worldX = -100;
    UnitRecord& route3 = gUnits[12];
    route3.hitPoints = 100;
    route3.routeIndex = 3;
    route3.worldX = 14000;

    // A middle argument of 0 means no target died, so nothing wakes.
    OnStage5TargetDestroyed(20, 0, 7); // not a target: nothing
    EXPECT_EQ(offMap.alive, 0);
    // At 7 left, the off-map record with hit points wakes; the one without hit points and the
    // route-3 record stay dead.
    OnStage5TargetDestroyed(20, 1, 7);
    EXPECT_EQ(offMap.alive, 1);
    EXPECT_EQ(deadOffMap.alive, 0);
    EXPECT_EQ(route3.alive, 0);
    // At 5 left counter 0 is set, and at 3 left the route-3 record wakes.
    OnStage5TargetDestroyed(20, 1, 5);
    EXPECT_EQ(gStageCounters[0], 1);
    OnStage5TargetDestroyed(20, 1, 3);
    EXPECT_EQ(route3.alive, 1);

    // Two left: the boss enters at (16000, 7000), or at dark zone 7 while that zone is unseen.
    OnStage5TargetDestroyed(20, 1, 2);
    EXPECT_EQ(gUnits[3].alive, 1);
    EXPECT_EQ(gUnits[3].worldX, 16000.0);
    EXPECT_EQ(gUnits[3].worldY, 7000.0);
    // Zone 7, of kind 1 at (3000, 4000), decides the boss's entry. While it is visible the boss
    // stays at the default (16000, 7000); once hidden, the boss enters at the zone.
    DarkZone& zone = gDarkZones[7];
    zone.zoneKind = 1;
    zone.worldX = 3000;
    zone.worldY = 4000;
    zone.visible = 1;
    OnStage5TargetDestroyed(20, 1, 2);
    EXPECT_EQ(gUnits[3].worldX, 16000.0) << "a seen zone hides nothing";
    zone.visible = 0;
    OnStage5TargetDestroyed(20, 1, 2);
    EXPECT_EQ(gUnits[3].worldX, 3000.0);
    EXPECT_EQ(gUnits[3].worldY, 4000.0);
    // None of these counts requests an event.
    EXPECT_EQ(gEventRequest, 0);
}

TEST_F(Stage5ScriptTest, LastTargetStopsTimerMusicAndFireThenRecordOneAsksForItsEvent)
{
    // The BGM volumes shift one place: the next piece's 70 becomes current, and the third's 40
    // becomes next.
    gBgmCurrent = 0;
    gBgmNext = 0;
    gBgmNextVolumePercent = 70;
    gBgmThirdVolumePercent = 40;
    // One target left stops the timer and enemy fire, and requests EventStage5TargetDown.
    OnStage5TargetDestroyed(1, 1, 1);
    EXPECT_EQ(gStageTimerRunning, 0);
    EXPECT_EQ(gEnemyFireEnabled, 0);
    EXPECT_EQ(gBgmVolumePercent, 70) << "the next piece's volume became current";
    EXPECT_EQ(gBgmNextVolumePercent, 40);
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, EventStage5TargetDown);

    gEventRequest = 0;
    OnStage5TargetDestroyed(1, 0, 4);
    EXPECT_EQ(gEventRequest, 0) << "only a target's death counts";
}

TEST_F(Stage5ScriptTest, ChainsComeEveryHundredTicksFromTheFarSide)
{
    // Counter 0 at 1 turns the chains on. Tick 150 is not a multiple of 100, so no chain comes.
    gStageCounters[0] = 1;
    RunStage5Script(150);
    EXPECT_EQ(ChainX(), -1);
    // The chain spawns on the side away from the player: x 9000 gives 18000, while x 9001 gives
    // 2000.
    RunStage5Script(100);
    EXPECT_EQ(ChainX(), 18000) << "a player exactly at x 9000 gets the chain from the right";
    for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
    gPlayer.worldX = 9001;
    RunStage5Script(200);
    EXPECT_EQ(ChainX(), 2000);

    // The boss seen stops the chains: the dialogue comes once.
    for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
    UnitRecord& boss = gUnits[3];
    // Boss variant 99 on screen at tick 300 sets counter 2 to 1 and brings no chain.
    boss.variant = 99;
    boss.onScreen = 1;
    RunStage5Script(300);
    EXPECT_EQ(gStageCounters[2], 1);
    EXPECT_EQ(ChainX(), -1);
}

TEST_F(Stage5ScriptTest, LowLifeOrTimeOutAsksForEvent52OnlyWhileTheBossLives)
{
    struct Case {
        int state, bossHitPoints, life, timeLeft;
        bool requested;
    };
    // In state 50 with the boss alive, life strictly under 25 % or 10 or less time left asks for
    // EventStage5LowLife. Zero boss hit points, state 0 and state 101 ask for nothing.
    const Case cases[] = {
        {50, 100, 240, 200, true},   // 25 > 24 %
        {50, 100, 250, 200, false},  // 25 is not above 25 %
        {50, 100, 1000, 10, true},   // time out
        {50, 100, 1000, 11, false},
        {50, 0, 100, 5, false},      // the boss without hit points: neither rule
        {0, 100, 10, 5, false},      // before event 5
        {101, 100, 10, 50, false},   // after events 51 and 52
    };
    for (const Case& c : cases) {
        gEventRequest = 0;
        Boss(c.bossHitPoints, c.state);
        gLife = c.life;
        gStageTimeLeft = c.timeLeft;
        // The request is cleared before each case, so only this run's request counts.
        RunStage5Script(7);
        EXPECT_EQ(gEventRequest == 1 && gEventId == EventStage5LowLife, c.requested)
            << "state " << c.state << " life " << c.life << " time " << c.timeLeft;
    }
}

TEST_F(Stage5ScriptTest, AfterTheEventsTheStageClearsUnderTenSecondsOnlyWhileFireIsOn)
{
    // In state 101, 10 time left keeps the state. 9 resets it, zeroes the targets left and sets a
    // clear frame.
    Boss(100, 101);
    gStageTimeLeft = 10;
    RunStage5Script(7);
    EXPECT_EQ(gStageCounters[4], 101);
    gStageTimeLeft = 9;
    RunStage5Script(7);
    EXPECT_EQ(gStageCounters[4], 0);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_GE(gStageClearFrame, 0);

    gStageClearFrame = -1;
    gStageTargetsLeft = 3;
    // With fire off the state is still reset, but the targets left and the clear frame are not
    // changed.
    gEnemyFireEnabled = 0;
    gStageCounters[4] = 101;
    RunStage5Script(7);
    EXPECT_EQ(gStageCounters[4], 0) << "reset in any case";
    EXPECT_EQ(gStageTargetsLeft, 3);
    EXPECT_EQ(gStageClearFrame, -1);
}

TEST_F(Stage5ScriptTest, AbsenceAndGuardCountersPostTheirDialoguesOnce)
{
    // State 50 with the boss dead: each of the 20 runs raises counter 3 by one.
    gStageCounters[4] = 50;
    gUnits[3].alive = 0;
    for (int t = 0; t < 20; ++t) RunStage5Script(t * 4 + 1);
    EXPECT_EQ(gStageCounters[3], 20);

    struct Case {
        int count, openCounter, after;
    };
    // With panel 1 closed, guard counts 7 and 499 become 1000, while 6 and 500 stay as they are. A
    // count of 7 with panel 1 open stays 7.
    const Case cases[] = {{7, 0, 1000}, {6, 0, 6}, {499, 0, 1000}, {500, 0, 500}, {7, 3, 7}};
    for (const Case& c : cases) {
        gRivalGuardCount = c.count;
        for (MessageSlot& slot : gMessageSlots) slot.openCounter = 0;
        gMessageSlots[1].openCounter = c.openCounter;
        RunStage5Script(3);
        EXPECT_EQ(gRivalGuardCount, c.after) << "count " << c.count << " panel " << c.openCounter;
    }
}

TEST_F(Stage5ScriptTest, EventStepsFreeTheFieldAndPlaceTheRivals)
{
    PlaceStage5Units();
    FinishStageUnitSetup();
    // The boss's maximum of 1600 is what the low-life event refills to later.
    gUnits[3].maxHitPoints = 1600;

    // Event 5: every record from 4 up but the chests freed, the boss beside the player.
    SetUpStage5Event();
    EXPECT_EQ(Count(UnitTypeChest, 1), 5);
    EXPECT_EQ(Count(UnitTypeTrioTank, 1), 0);
    // The boss is placed 400 px right of the player and 60 px less in y.
    EXPECT_EQ(gUnits[3].worldX, gPlayer.worldX + 400);
    EXPECT_EQ(gUnits[3].worldY, gPlayer.worldY - 60);
    gLife = 10; // 1 % of the maximum: the state is held at 2
    FinishStage5Event();
    EXPECT_EQ(gStageCounters[4], 2);
    // Finishing event 5 moves the player to x 8000, zeroes the boss's variant and puts the boss at
    // x 8400, 400 px right of the player.
    EXPECT_EQ(gPlayer.worldX, 8000.0);
    EXPECT_EQ(gUnits[3].variant, 0);
    EXPECT_EQ(gUnits[3].worldX, 8400.0);

    // Event 52: the field freed from record 4, the rivals out of the goal, the boss back with full points.
    SetUpStage5LowLifeEvent();
    EXPECT_EQ(Count(UnitTypeChest, 1), 0);
    EXPECT_EQ(gUnits[0].alive, 1);
    EXPECT_EQ(gUnits[1].alive, 1);
    EXPECT_EQ(gUnits[3].targetClass, 2);
    EXPECT_EQ(gUnits[3].alive, 0);
    EXPECT_EQ(gUnits[1].worldX, 18000.0);
    // Hit points of 3 show the refill: finishing sets them back to the maximum 1600. Record 1
    // stores the boss's x in its velocityX.
    gUnits[3].hitPoints = 3;
    FinishStage5LowLifeEvent();
    EXPECT_EQ(gUnits[3].alive, 1);
    EXPECT_EQ(gUnits[3].hitPoints, 1600);
    EXPECT_EQ(gUnits[1].worldX, gPlayer.worldX + 300);
    EXPECT_EQ(gUnits[1].velocityX, gUnits[3].worldX);
    EXPECT_EQ(gStageCounters[4], 101);
    EXPECT_EQ(gEnemyFireEnabled, 1);
    EXPECT_EQ(gFarBgParallaxScale, 11.0);
    EXPECT_EQ(gBgSpriteParallaxScale, 3.05);

    // Event 51 ends with the boss and its blade gone.
    FinishStage5ScriptedEvent();
    EXPECT_EQ(gUnits[3].alive, 0);
    EXPECT_EQ(gUnits[2].alive, 0);
    EXPECT_EQ(gUnits[1].speed, 6.0);
}

TEST_F(Stage5ScriptTest, TargetDownEventSendsRecordOne3000PixelsOnAwayFromThePlayer)
{
    // Record 1 is pushed 3000 px farther along its direction from the player. At (300, 400) it is
    // 500 px away, so 3500 px along (0.6, 0.8) gives (2100, 2800). A zero offset goes along +x to
    // 12000, and (-500, 0) ends 3500 px left, at 5500.
    const struct {
        double dx, dy, x, y;
    } cases[] = {{300, 400, 9000 + 2100, 9000 + 2800}, {0, 0, 12000, 9000}, {-500, 0, 5500, 9000}};
    for (const auto& c : cases) {
        gUnits[5].alive = 1;
        UnitRecord& r1 = gUnits[1];
        r1.alive = 1;
        r1.worldX = gPlayer.worldX + c.dx;
        r1.worldY = gPlayer.worldY + c.dy;
        SetUpStage5TargetDownEvent();
        // straight behind: the wrap into the game's +-3.1415926 leaves a residue of a ten-thousandth of a pixel
        EXPECT_NEAR(r1.worldX, c.x, 1e-3) << c.dx << ", " << c.dy;
        EXPECT_NEAR(r1.worldY, c.y, 1e-3) << c.dx << ", " << c.dy;
        // Each case also checks that record 1 is left with 1 hit point and record 5 is freed.
        EXPECT_EQ(r1.hitPoints, 1);
        EXPECT_EQ(gUnits[5].alive, 0);
    }
}

} // namespace
