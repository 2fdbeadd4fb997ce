// The stage 7 script: the placement list by difficulty, the spawns every 24 ticks in line with the core (and
// without one), the meteor's phases and the rival's entry, event 71 and the clock, the sword's re-drop, the
// target hook, the shard angles and the scroll fans.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <cmath>
#include <vector>

namespace {

using stagetest::Stage7Test;

// Fixture for the stage 7 script: it builds unit records by hand, runs single script ticks or
// hooks, and counts records by behaviour type.
class Stage7ScriptTest : public Stage7Test {
protected:
    // Runs the base setup and then KeepRecordsByClass, the same pair of steps that ClearWorld
    // repeats between the cases of one test.
    void SetUp() override
    {
        Stage7Test::SetUp();
        KeepRecordsByClass();
    }

    // Used inside loops, where SetUp runs only once per test, so each case starts from the same
    // world that SetUp leaves.
    static void ClearWorld()
    {
        ClearStage7World();
        KeepRecordsByClass();
    }

    // Marks record i alive with the given type and points and leaves every other field as it was.
    // It returns the record so callers can set more fields. The int16_t cast holds the values used
    // here, which go up to 15000.
    static UnitRecord& Unit(int i, int type, int hitPoints)
    {
        UnitRecord& u = gUnits[i];
        u.alive = 1;
        u.behaviourType = uint8_t(type);
        u.hitPoints = int16_t(hitPoints);
        return u;
    }

    // Returns the indexes of live records of one type in ascending order. The tests rely on this
    // order, so tanks[1] is always the higher-indexed tank.
    static std::vector<int> AliveOfType(int type)
    {
        std::vector<int> out;
        for (int i = 0; i < kUnitCount; ++i)
            if (gUnits[i].alive != 0 && gUnits[i].behaviourType == type) out.push_back(i);
        return out;
    }

    // Counts records of a type whether they are alive or not. This is how the sleeping reserves
    // (Brond, Scroll, DropPod) are counted. Each comparison adds 0 or 1.
    static int RecordsOfType(int type)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.behaviourType == type;
        return n;
    }
};

// For each difficulty, the meteor sits at the core index with 12 live pieces. Records 0 and 1 are
// asleep, with rival B in record 1. Brond records number 1, 1, 2 and scroll records 0, 8, 8. Of
// the listed types, only two missile tanks and two protector hulls are awake.
TEST_F(Stage7ScriptTest, PlacementByDifficultyLeavesOnlyTheMeteorAndTheEdgeUnitsAwake)
{
    struct Case {
        uint8_t code;
        int broads;
        int scrolls;
    };
    for (const Case& k : {Case{DifficultyEasy, 1, 0}, Case{DifficultyNormal, 1, 8}, Case{DifficultyVeryHard, 2, 8}}) {
        ClearWorld();
        // as the stage's preparation leaves the table for its placement list
        gSpawnByClassOnly = 0;
        for (UnitRecord& u : gUnits) u.slotClass = 0;
        gDifficultyCode = k.code;
        PlaceStage7Units();
        // After placement, counter 4 holds the meteor's record index. It is asserted first so that
        // the gUnits lookups below stay in range.
        const int core = gStageCounters[4];
        ASSERT_LT(core, kUnitCount);
        EXPECT_EQ(gUnits[core].behaviourType, UnitTypeMeteor);
        EXPECT_EQ(AliveOfType(UnitTypeMeteorPiece).size(), 12u);
        EXPECT_EQ(gUnits[1].behaviourType, UnitTypeRivalB);
        EXPECT_EQ(gUnits[1].scoreValue, 1000000);
        EXPECT_EQ(gUnits[1].hitPoints, 200);
        EXPECT_EQ(gUnits[0].alive, 0);
        EXPECT_EQ(gUnits[1].alive, 0);
        EXPECT_EQ(RecordsOfType(UnitTypeBrond), k.broads) << "code " << int(k.code);
        EXPECT_EQ(RecordsOfType(UnitTypeScroll), k.scrolls) << "no scroll reserves on easy";
        EXPECT_EQ(RecordsOfType(UnitTypeDropPod), 16);
        for (int type : {UnitTypeFallingSword, UnitTypeWand, UnitTypeBrond, UnitTypeChain, UnitTypeBayonetGuard,
                         UnitTypeScroll, UnitTypeBayonetBearer})
            EXPECT_TRUE(AliveOfType(type).empty()) << "type " << type << " sleeps";
        const std::vector<int> tanks = AliveOfType(UnitTypeMissileTank);
        ASSERT_EQ(tanks.size(), 2u);
        // Only the higher-indexed tank is checked for its height, draw kind and variant.
        EXPECT_EQ(gUnits[tanks[1]].worldY, 18000);
        EXPECT_EQ(gUnits[tanks[1]].drawKind, UnitDrawKindMissileTank);
        EXPECT_EQ(gUnits[tanks[1]].variant, 7);
        EXPECT_EQ(AliveOfType(UnitTypeProtectorHull).size(), 2u);
    }
}

// Neither a missile tank's destruction nor the rival's leaves gStageClearFrame anywhere but -1.
// Only the core's destruction, checked further down, clears the stage.
TEST_F(Stage7ScriptTest, OnlyTheCoreClearsTheStageNotAnEarlierKill)
{
    gSpawnByClassOnly = 0;
    for (UnitRecord& u : gUnits) u.slotClass = 0;
    PlaceStage7Units();
    const std::vector<int> tanks = AliveOfType(UnitTypeMissileTank);
    ASSERT_FALSE(tanks.empty());
    gUnits[tanks[0]].hitPoints = -1;
    DestroyUnit(tanks[0], 1);
    EXPECT_EQ(gStageClearFrame, -1) << "a tank shot down before the core does not clear the stage";
    // Record 1 is asleep after placement, so it is woken before it is destroyed.
    gUnits[1].alive = 1;
    gUnits[1].hitPoints = -1;
    DestroyUnit(1, 1);
    EXPECT_EQ(gStageClearFrame, -1) << "nor does the rival's fall: the sword comes down and the fight goes on";
}

// With the phase past the rival's sighting and the core at (4321, 8765), tick 47 spawns nothing.
// Tick 48 spawns one tank and one hull. Filling records 0..1 or 0..2 with wands makes the first
// free record even, then odd.
TEST_F(Stage7ScriptTest, EveryTwentyFourthTickATankAndAHullComeInLineWithTheCore)
{
    UnitRecord& core = Unit(60, UnitTypeMeteor, 15000);
    core.worldX = 4321;
    core.worldY = 8765;
    gStageCounters[4] = 60;
    gStageCounters[0] = 20; // the rival seen: the script runs to its end
    gSpawnByClassOnly = 0;
    for (int first : {2, 3}) { // the first free record even, then odd
        for (int i = 0; i < kUnitCount; ++i)
            if (i != 60) ResetUnit(i);
        for (int i = 0; i < first; ++i) Unit(i, UnitTypeWand, 10);
        RunStage7Script(47);
        EXPECT_TRUE(AliveOfType(UnitTypeMissileTank).empty()) << "only on multiples of 24";
        RunStage7Script(48);
        const std::vector<int> tanks = AliveOfType(UnitTypeMissileTank);
        const std::vector<int> hulls = AliveOfType(UnitTypeProtectorHull);
        ASSERT_EQ(tanks.size(), 1u);
        ASSERT_EQ(hulls.size(), 1u);
        for (int r : {tanks[0], hulls[0]}) {
            const UnitRecord& u = gUnits[r];
            // An even record takes the core's x and starts at y 0 for a tank or 70000 for a hull.
            // An odd record takes the core's y and starts at that x instead. So a tank in record 2
            // lands at (4321, 0) and a hull in record 3 at (70000, 8765).
            const double startX = u.behaviourType == UnitTypeMissileTank ? 0 : 70000;
            EXPECT_EQ(u.worldX, r % 2 == 0 ? 4321 : startX) << "record " << r;
            EXPECT_EQ(u.worldY, r % 2 == 0 ? startX : 8765) << "record " << r;
            EXPECT_EQ(u.variant, 7);
        }
        EXPECT_EQ(gUnits[tanks[0]].drawKind, UnitDrawKindMissileTank);
    }
}

// Counter 4 holds 255, so no record is used for the core. Tick 24 still spawns a tank, at (0, 0),
// and the hook given index -1 leaves the stage uncleared.
TEST_F(Stage7ScriptTest, WithoutACoreTheEdgeUnitsStillComeAndNothingIsReadPastTheTable)
{
    // The spawner found no record for the meteor: its -1 is kept as no record.
    gStageCounters[4] = uint8_t(-1);
    gStageCounters[0] = 20;
    gSpawnByClassOnly = 0;
    RunStage7Script(24);
    const std::vector<int> tanks = AliveOfType(UnitTypeMissileTank);
    ASSERT_EQ(tanks.size(), 1u);
    EXPECT_EQ(gUnits[tanks[0]].worldX, 0);
    EXPECT_EQ(gUnits[tanks[0]].worldY, 0);
    OnStage7TargetDestroyed(-1, 0);
    EXPECT_EQ(gStageClearFrame, -1);
}

// Tick 1 lowers each piece from 12000 to 10500 points. It also puts the heat field into the big
// special effect slot with timer 1 and frame 0.
TEST_F(Stage7ScriptTest, TickOneHardensThePiecesAndLightsTheHeatField)
{
    Unit(10, UnitTypeMeteorPiece, 12000);
    Unit(11, UnitTypeMeteorPiece, 12000);
    RunStage7Script(1);
    EXPECT_EQ(gUnits[10].hitPoints, 10500);
    EXPECT_EQ(gUnits[11].hitPoints, 10500);
    const EffectSlot& field = gEffectSlots[kEffectSlotBigSpecial];
    EXPECT_EQ(field.effectType, EffectTypeHeatField);
    EXPECT_EQ(field.timer, 1);
    EXPECT_EQ(field.frame, 0);
}

// The first phase advance sets counter 0 to 1 and the goal type to 8. The second sets 2, raises
// the piece at 10500 to its 12000 maximum while the one at 9000 keeps its points, and spawns no
// pods. The third bursts 5 pods.
TEST_F(Stage7ScriptTest, SecondBreakRampsThePhaseToTheRivalsEntryAndItsSighting)
{
    UnitRecord& piece = Unit(30, UnitTypeMeteorPiece, 10500);
    piece.maxHitPoints = 12000;
    Unit(31, UnitTypeMeteorPiece, 9000).maxHitPoints = 12000;
    AdvanceStage7MeteorPhase(30);
    EXPECT_EQ(gStageCounters[0], 1);
    EXPECT_EQ(gStageGoalType, 8);
    AdvanceStage7MeteorPhase(30);
    EXPECT_EQ(gStageCounters[0], 2);
    EXPECT_EQ(piece.hitPoints, 12000) << "the armoured pieces get their full points";
    EXPECT_EQ(gUnits[31].hitPoints, 9000);
    EXPECT_TRUE(AliveOfType(UnitTypeDropPod).empty()) << "no burst on the second break";
    AdvanceStage7MeteorPhase(30);
    EXPECT_EQ(AliveOfType(UnitTypeDropPod).size(), 5u) << "later breaks burst";

    // Record 1 is kept off screen so the phase stops at 10. Ticks 100–106 bring it from 2 to 9,
    // tick 107 to 10 and wakes records 0 and 1, and sighting the rival jumps it to 20.
    gUnits[1].onScreen = 0;
    for (int tick = 100; tick < 107; ++tick) RunStage7Script(tick);
    EXPECT_EQ(gStageCounters[0], 9);
    EXPECT_EQ(gUnits[1].alive, 0);
    RunStage7Script(107);
    EXPECT_EQ(gStageCounters[0], 10);
    EXPECT_EQ(gUnits[0].alive, 1);
    EXPECT_EQ(gUnits[1].alive, 1);
    RunStage7Script(108);
    EXPECT_EQ(gStageCounters[0], 10) << "held until the rival is in view";
    gUnits[1].onScreen = 1;
    RunStage7Script(109);
    EXPECT_EQ(gStageCounters[0], 20);
}

// With the phase at 20 and counter 1 at 1, the event is requested only once counter 6 is set, and
// counter 1 then becomes 2. Finishing the event kills the jet, moves the heat field to frame 1 and
// sets counter 3 to 1.
TEST_F(Stage7ScriptTest, ClockStartsOnlyOnTheFirstBreakAfterEvent71HasEnded)
{
    gStageCounters[0] = 20;
    gStageCounters[1] = 1; // the rival is dead
    RunStage7Script(5);
    EXPECT_EQ(gEventRequest, 0) << "the gauge is not in high mode";
    gStageCounters[6] = 1;
    RunStage7Script(6);
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, EventStage7);
    EXPECT_EQ(gStageCounters[1], 2);

    Unit(77, UnitTypeJet, 40);
    FinishStage7Event();
    EXPECT_EQ(gUnits[77].alive, 0);
    EXPECT_EQ(gUnits[77].hitPoints, 0);
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeHeatField);
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].frame, 1);
    EXPECT_EQ(gStageCounters[3], 1);
    RunStage7Script(7);
    EXPECT_EQ(gStage7Clock, 0) << "not before a piece breaks again";

    // The next piece break sets counter 3 to 2 and starts the clock at 1. After that, each tick
    // adds 1.
    Unit(30, UnitTypeMeteorPiece, 9000);
    AdvanceStage7MeteorPhase(30);
    EXPECT_EQ(gStageCounters[3], 2);
    EXPECT_EQ(gStage7Clock, 1);
    RunStage7Script(8);
    EXPECT_EQ(gStage7Clock, 2);
    // Two ticks from 9998 give 9999, not 10000, which shows the cap.
    gStage7Clock = 9998;
    RunStage7Script(9);
    RunStage7Script(10);
    EXPECT_EQ(gStage7Clock, 9999) << "it stops at 9999";
}

// Checks fall on ticks that are multiples of 4, and tick + 1 changes nothing. The blade's
// animState counts the checks made without a falling sword. After 64 checks there is still no
// sword. A sword lying in the world resets the count, and the 65th check after that drops one at
// (9000, 7000).
TEST_F(Stage7ScriptTest, SwordFallsAgainOnlyAfterSixtyFiveChecksWithoutOne)
{
    gStageCounters[0] = 20;
    UnitRecord& blade = Unit(0, UnitTypeBlade, 50);
    gUnits[1].hitPoints = 0; // the rival is dead
    int tick = 0;
    for (int check = 1; check <= 64; ++check, tick += 4) {
        RunStage7Script(tick);
        RunStage7Script(tick + 1); // not a check
    }
    EXPECT_EQ(blade.animState, 64);
    EXPECT_TRUE(AliveOfType(UnitTypeFallingSword).empty());

    // A sword lying in the world resets the count.
    UnitRecord& lying = Unit(50, UnitTypeFallingSword, 1);
    RunStage7Script(tick);
    // The next loop must resume on the following multiple of 4, so the tick moves past the check
    // just run.
    tick += 4;
    EXPECT_EQ(blade.animState, 0);
    // The lying sword is removed before counting resumes from 0.
    ResetUnit(50);
    (void)lying;
    for (int check = 1; check <= 64; ++check, tick += 4) RunStage7Script(tick);
    EXPECT_TRUE(AliveOfType(UnitTypeFallingSword).empty());
    RunStage7Script(tick);
    const std::vector<int> swords = AliveOfType(UnitTypeFallingSword);
    ASSERT_EQ(swords.size(), 1u) << "the 65th check drops it";
    EXPECT_EQ(gUnits[swords[0]].worldX, 9000);
    EXPECT_EQ(gUnits[swords[0]].worldY, 7000);
}

// Destroying the rival with flag 1 removes the blade, drops a sword at the rival's x, and sets
// counters 1 and 2 to 1. A second call with 0 leaves both counters at 1. The core clears the stage
// only while enemy fire is on; the clear sets the goal type and targets left to 0.
TEST_F(Stage7ScriptTest, RivalsDeathDropsTheSwordOnceAndTheCoreClearsOnlyWhileFireIsOn)
{
    UnitRecord& rival = Unit(1, UnitTypeRivalB, 0);
    rival.worldX = 12345;
    rival.worldY = 6789;
    Unit(0, UnitTypeBlade, 50);
    OnStage7TargetDestroyed(1, 1);
    EXPECT_EQ(gUnits[0].alive, 0) << "the blade goes";
    const std::vector<int> swords = AliveOfType(UnitTypeFallingSword);
    ASSERT_EQ(swords.size(), 1u);
    EXPECT_EQ(gUnits[swords[0]].worldX, 12345);
    EXPECT_EQ(gStageCounters[1], 1);
    EXPECT_EQ(gStageCounters[2], 1) << "and it counts as a target";
    OnStage7TargetDestroyed(1, 0);
    EXPECT_EQ(gStageCounters[1], 1);
    EXPECT_EQ(gStageCounters[2], 1);

    Unit(60, UnitTypeMeteor, 0);
    gStageCounters[4] = 60;
    gStageGoalType = 8;
    gStageTargetsLeft = 3;
    gEnemyFireEnabled = 0; // the stage-end flow runs
    OnStage7TargetDestroyed(60, 1);
    EXPECT_EQ(gStageGoalType, 8);
    EXPECT_EQ(gStageClearFrame, -1);
    gEnemyFireEnabled = 1;
    OnStage7TargetDestroyed(60, 1);
    EXPECT_EQ(gStageGoalType, 0);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_GE(gStageClearFrame, 0) << "the stage clears";
}

// A type 0 burst spawns 4 untargetable pods at the given x, moving at 8 along angles b1..b4. With
// zero digits, the angles are -0.25, -0.25+π, 1.75 and -0.25+π+2. In the first case, digit 3 moves
// b1 to -0.25 + 3 × 0.05 = -0.1.
TEST_F(Stage7ScriptTest, ShardAnglesComeFromDigitsOfThePositionsKeepingTheirSign)
{
    struct Case {
        double x, y; // player at (100, 100)
        double b[4];
    };
    const double pi = kGamePi;
    const Case cases[] = {
        // sums 12.345 and -12.345: digits 3, 4 and -3, -4
        {-112.345, -87.655, {-0.1, -0.05 + pi, 1.6, -0.45 + pi + 2}},
        {-87.655, -112.345, {-0.4, -0.45 + pi, 1.9, -0.05 + pi + 2}},
        {0.0, 0.0, {-0.25, -0.25 + pi, 1.75, -0.25 + pi + 2}},
    };
    gPlayer.worldX = 100;
    gPlayer.worldY = 100;
    for (const Case& k : cases) {
        ClearWorld();
        gPlayer.worldX = 100;
        gPlayer.worldY = 100;
        SpawnMeteorBurst(0, k.x, k.y);
        const std::vector<int> shards = AliveOfType(UnitTypeDropPod);
        ASSERT_EQ(shards.size(), 4u);
        for (int n = 0; n < 4; ++n) {
            const UnitRecord& s = gUnits[shards[n]];
            EXPECT_NEAR(s.velocityX, 8 * std::cos(k.b[n]), 1e-9) << "b" << n + 1 << " at " << k.x;
            EXPECT_NEAR(s.velocityY, 8 * std::sin(k.b[n]), 1e-9) << "b" << n + 1 << " at " << k.x;
            EXPECT_EQ(s.targetable, 0);
            EXPECT_EQ(s.speed, 0.0);
            EXPECT_EQ(s.worldX, k.x);
        }
    }
    // A type 1 burst at (9000, 8000) spawns 5 pods of variant 1. The first heads along -π/2.
    ClearWorld();
    SpawnMeteorBurst(1, 9000, 8000);
    const std::vector<int> burst = AliveOfType(UnitTypeDropPod);
    ASSERT_EQ(burst.size(), 5u);
    const UnitRecord& pod = gUnits[burst[0]];
    EXPECT_EQ(pod.variant, 1);
    EXPECT_NEAR(std::atan2(pod.velocityY, pod.velocityX), std::atan2(-1.0, 0.0), 1e-9) << "away from the player";
}

// On easy, no scrolls spawn. On hard, 7 scrolls spawn at y 8000 with headings -π/2 + (i − 3) ×
// 0.2, so the fan spans ±0.6 around index 3.
TEST_F(Stage7ScriptTest, ScrollFanSpreadsSevenScrollsAwayFromThePlayerExceptOnEasy)
{
    gDifficultyCode = DifficultyEasy;
    SpawnScrollFan(9000, 8000);
    EXPECT_TRUE(AliveOfType(UnitTypeScroll).empty());
    gDifficultyCode = DifficultyHard;
    SpawnScrollFan(9000, 8000);
    const std::vector<int> scrolls = AliveOfType(UnitTypeScroll);
    ASSERT_EQ(scrolls.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(gUnits[scrolls[i]].heading, -kGamePi / 2 + (i - 3) * 0.2, 1e-6) << i;
        EXPECT_EQ(gUnits[scrolls[i]].worldY, 8000);
    }
}

} // namespace
