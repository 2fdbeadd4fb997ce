// The unit table: reset values, the reservation of records by slot class, stage preparation and the small
// shared routines.
#include "player/player.h"
#include "player/player_local.h"
#include "stage/stage.h"
#include "units/units_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Each test starts from PrepareStageUnits(0, 0), which clears the unit table and its side tables
// and leaves gSpawnByClassOnly at 0, so no test sees another's records.
class UnitTableTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareStageUnits(0, 0); }

    // A record the way a spawner fills one: the search, the reset, the class stamp and alive.
    static int Take(int slotClass)
    {
        // FindFreeUnit gives -1 when no record fits, and Take then returns without touching any
        // record. The class is stamped after ResetUnit because the reset keeps slotClass, so a
        // record would otherwise keep the class it had before.
        int i = FindFreeUnit(slotClass);
        if (i < 0) return -1;
        ResetUnit(i);
        gUnits[i].slotClass = uint8_t(slotClass);
        gUnits[i].alive = 1;
        return i;
    }
};

TEST_F(UnitTableTest, ResetWritesTheFreeStateAndKeepsTheFourKeptFields)
{
    UnitRecord& u = gUnits[7];
    // Every byte is filled with 0x5A so that a field the reset leaves alone still shows the
    // pattern afterwards. pilotIndex is set to -1 so the reset has no pilot record to free at a
    // garbage index.
    for (size_t k = 0; k < sizeof u; ++k) reinterpret_cast<uint8_t*>(&u)[k] = 0x5A;
    u.pilotIndex = -1;
    ResetUnit(7);

    // The four fields the reset keeps are slotClass, maxHitPoints, lockOnCount and historyHeading.
    EXPECT_EQ(u.slotClass, 0x5A);
    EXPECT_EQ(u.maxHitPoints, int16_t(0x5A5A));
    EXPECT_EQ(u.lockOnCount, 0x5A);
    uint64_t bits;
    // historyHeading holds doubles filled with 0x5A bytes, so the raw 8 bytes are compared instead
    // of a floating value.
    std::memcpy(&bits, &u.historyHeading[31], 8);
    EXPECT_EQ(bits, 0x5A5A5A5A5A5A5A5Aull) << "historyHeading is kept";

    // The other fields read as the free state, and several of them default to a non-zero value: -1
    // for the indexes, 3 for sizeClass, 1 for scoresWhenDamaged and targetable, and 255 for
    // variant.
    EXPECT_EQ(u.alive, 0);
    EXPECT_EQ(u.hitPoints, 0);
    EXPECT_EQ(u.worldX, 0.0);
    EXPECT_EQ(u.screenY, 0);
    EXPECT_EQ(u.routeIndex, -1);
    EXPECT_EQ(u.sizeClass, 3);
    EXPECT_EQ(u.pilotIndex, -1);
    EXPECT_EQ(u.scoresWhenDamaged, 1);
    EXPECT_EQ(u.parentUnit, -1);
    EXPECT_EQ(u.followUnit, -1);
    EXPECT_EQ(u.shipPartIndex, -1);
    EXPECT_EQ(u.targetable, 1);
    EXPECT_EQ(u.variant, 255);
    EXPECT_EQ(u.groupFlag, 0);
    // All 32 X and Y history slots are cleared, while the heading history above is kept.
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(u.historyX[k], 0.0);
        EXPECT_EQ(u.historyY[k], 0.0);
    }
}

TEST_F(UnitTableTest, ResetFreesThePilotRecordOnlyWhenTheUnitHasOne)
{
    // The second unit holds its own pilot record, so the test can show that a reset frees only the
    // record that belongs to the unit being reset.
    int piloted = Take(0);
    int other = Take(0);
    int pilot = AttachPilotRecord(piloted, 3);
    int kept = AttachPilotRecord(other, 1);
    ASSERT_GE(pilot, 0);
    ASSERT_EQ(gPilots[pilot].ownerUnit, piloted);
    ResetUnit(piloted);
    EXPECT_EQ(gPilots[pilot].ownerUnit, -1) << "the pilot record is freed";
    EXPECT_EQ(gUnits[piloted].pilotIndex, -1);

    ResetUnit(piloted); // pilotIndex -1 now: frees nothing
    // The other unit still owns its record after both resets.
    EXPECT_EQ(gPilots[kept].ownerUnit, other);
}

TEST_F(UnitTableTest, ResetIgnoresIndexesOutsideTheTable)
{
    // -1, kUnitCount and 1000 all fall outside the table, and the reset ignores them instead of
    // writing there. UnitAt gives nullptr for the same range.
    ResetUnit(-1);
    ResetUnit(kUnitCount);
    ResetUnit(1000);
    EXPECT_EQ(UnitAt(-1), nullptr);
    EXPECT_EQ(UnitAt(kUnitCount), nullptr);
    EXPECT_EQ(UnitAt(0), &gUnits[0]);
}

TEST_F(UnitTableTest, DuringSetUpAnyFreeRecordIsTakenAndStamped)
{
    // While gSpawnByClassOnly is 0, FindFreeUnit ignores the class and returns the lowest free
    // record. Take(5) therefore gets record 0 and Take(0) gets record 1.
    ASSERT_EQ(gSpawnByClassOnly, 0);
    EXPECT_EQ(Take(5), 0);
    EXPECT_EQ(Take(0), 1);
    EXPECT_EQ(gUnits[0].slotClass, 5);
}

TEST_F(UnitTableTest, AfterSetUpASpawnerFindsOnlyItsOwnClass)
{
    // The jet takes record 0 and the two class-0 units take records 1 and 2. Finishing the set-up
    // and then setting gSpawnByClassOnly copies what a stage's set-up does at its end.
    int jet = Take(5);
    Take(0);
    Take(0);
    FinishStageUnitSetup();
    gSpawnByClassOnly = 1;
    gUnits[jet].alive = 0;  // the jet's record came free again
    // Every other record is confirmed free, so the results below depend only on class matching.
    for (int i = 3; i < kUnitCount; ++i) ASSERT_EQ(gUnits[i].alive, 0);

    EXPECT_EQ(FindFreeUnit(5), jet) << "its own reserved record";
    gUnits[jet].alive = 1;
    EXPECT_EQ(FindFreeUnit(5), -1) << "class-0 records do not serve a class-5 spawner";
    // Record 3 is the lowest free record, and the preparation left it at class 0.
    EXPECT_EQ(FindFreeUnit(0), 3) << "untouched records stay class 0";
}

TEST_F(UnitTableTest, WandsPlacedAtSetUpReserveExactlyThatManyRecords)
{
    // The three class-33 records taken during set-up are the only ones a later class-33 spawn can
    // find: three spawns succeed and a fourth gets -1.
    for (int k = 0; k < 3; ++k) ASSERT_GE(Take(33), 0);
    Take(0);
    FinishStageUnitSetup();
    gSpawnByClassOnly = 1;
    for (int k = 0; k < 3; ++k) EXPECT_GE(Take(33), 0) << "dropped wand " << k;
    EXPECT_EQ(Take(33), -1) << "a fourth dropped wand finds no record";
}

TEST_F(UnitTableTest, AnyNonZeroAliveCountsAsInUse)
{
    // Record 0 counts as in use with alive at 2, so the search moves on to record 1.
    gUnits[0].alive = 2; // stage scripts arm snipers this way
    EXPECT_EQ(FindFreeUnit(0), 1);
}

TEST_F(UnitTableTest, FinishCapsTargetClassesAndCopiesHitPointsOfEveryRecord)
{
    // A targetClass above 2 is cut to 2, for example 5 and 200 both become 2. maxHitPoints is
    // copied from hitPoints in every record, whether it is alive or not.
    const uint8_t classes[] = {0, 1, 2, 5, 200};
    const uint8_t capped[] = {0, 1, 2, 2, 2};
    for (int k = 0; k < 5; ++k) {
        gUnits[k].targetClass = classes[k];
        gUnits[k].hitPoints = int16_t(100 + k);
        gUnits[k].alive = k % 2; // alive or not
    }
    FinishStageUnitSetup();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(gUnits[k].targetClass, capped[k]) << "class " << int(classes[k]);
        EXPECT_EQ(gUnits[k].maxHitPoints, 100 + k);
    }
}

TEST_F(UnitTableTest, GroupMembersGetSlotsOneOneTwoTwoThreeThree)
{
    // The count after each new member runs 1, 1, 2, 2, 3, 3, which is the member count halved and
    // rounded up. After member leader+1 dies, five live members remain, and (5 + 1) / 2 gives 3.
    int leader = Take(0);
    const int expected[] = {1, 1, 2, 2, 3, 3};
    for (int n : expected) {
        int member = Take(0);
        gUnits[member].parentUnit = int8_t(leader);
        EXPECT_EQ(CountGroupMembers(leader), n);
    }
    gUnits[leader + 1].alive = 0;
    EXPECT_EQ(CountGroupMembers(leader), 3) << "only alive members count";
}

TEST_F(UnitTableTest, BonusDropGoesToTheHighestEligibleRecord)
{
    // Of the four live records, record 40 is passed over for its kindFlag of 4 and record 30 for
    // its coin drop code of 7. Record 20 is the highest one left and is the only one marked, so
    // record 10 stays at 0.
    for (int i : {10, 20, 30, 40}) gUnits[i].alive = 1;
    gUnits[40].kindFlag = 4;
    gUnits[30].coinDropCode = 7;
    MarkLastUnitForBonusDrop();
    EXPECT_EQ(gUnits[20].coinDropCode, 105);
    EXPECT_EQ(gUnits[30].coinDropCode, 7);
    EXPECT_EQ(gUnits[40].coinDropCode, 0);
    EXPECT_EQ(gUnits[10].coinDropCode, 0);

    // After a fresh preparation no record is alive, so no record receives a code.
    PrepareStageUnits(0, 0);
    MarkLastUnitForBonusDrop(); // nobody alive: nothing happens
    for (const UnitRecord& u : gUnits) EXPECT_EQ(u.coinDropCode, 0);
}

TEST_F(UnitTableTest, HistoriesFillAndShiftOnlyWhenEnabled)
{
    // FillUnitHistory copies the current world position into every history slot, and the test
    // checks the two end slots. ShiftUnitHistory does nothing while historyEnabled is 0.
    UnitRecord& u = gUnits[4];
    u.worldX = 10.0;
    u.worldY = 20.0;
    FillUnitHistory(4);
    EXPECT_EQ(u.historyX[31], 10.0);
    EXPECT_EQ(u.historyY[0], 20.0);

    u.worldX = 11.0;
    u.heading = 0.5;
    ShiftUnitHistory(4);
    EXPECT_EQ(u.historyX[0], 10.0) << "disabled: nothing moves";

    // Once history is enabled, each slot moves up by one and the current X and heading go into
    // slot 0, so heading slot 30 ends up in slot 31.
    u.historyEnabled = 1;
    u.historyHeading[30] = 9.0;
    ShiftUnitHistory(4);
    EXPECT_EQ(u.historyX[0], 11.0);
    EXPECT_EQ(u.historyX[1], 10.0);
    EXPECT_EQ(u.historyHeading[0], 0.5);
    EXPECT_EQ(u.historyHeading[31], 9.0);
}

TEST_F(UnitTableTest, PreparationClearsTheTableRoutesAndTails)
{
    // Each table the preparation owns is left dirty here, and the checks below show that all of
    // them are reset.
    gUnits[5].slotClass = 33;
    gUnits[5].alive = 1;
    gUnits[5].historyHeading[7] = 2.5;
    gUnitRoutes[3][4][0] = 1200;
    gSegmentedTails[9].active = 1;
    gSegmentedTailNext = 17;
    gUnitAnimPhase = 7;
    gKnockbacks[2].framesLeft = 5;
    gDashMarks[4].worldX = 321.0;
    gPilots[0].swingBaseAngle = 1.25;
    PrepareStageUnits(0, 0);
    EXPECT_EQ(gUnits[5].slotClass, 0);
    EXPECT_EQ(gUnits[5].alive, 0);
    EXPECT_EQ(gUnitRoutes[3][4][0], -1);
    EXPECT_EQ(gUnitRoutes[7][7][1], -1);
    EXPECT_EQ(gSegmentedTails[9].active, 0);
    EXPECT_EQ(gSegmentedTails[9].ownerUnit, -1);
    EXPECT_EQ(gSegmentedTailNext, 0);
    EXPECT_EQ(gUnitAnimPhase, 0);
    EXPECT_EQ(gKnockbacks[2].framesLeft, 0);
    EXPECT_EQ(gSpawnByClassOnly, 0) << "stage 0 runs no set-up";
    EXPECT_EQ(gUnits[5].historyHeading[7], 0.0) << "nothing of the previous stage is kept";
    EXPECT_EQ(gDashMarks[4].worldX, 0.0);
    EXPECT_EQ(gPilots[0].swingBaseAngle, 0.0) << "kept through a pilot's reset, but not into another stage";

    // Stage 1 runs a set-up, and that set-up ends by switching FindFreeUnit to matching by class
    // only.
    gStageNumber = 1;
    PrepareStageUnits(1, 0);
    EXPECT_EQ(gSpawnByClassOnly, 1) << "after a stage's set-up only classes count";
}

TEST_F(UnitTableTest, SharedSteeringRoutines)
{
    UnitRecord& u = gUnits[3];
    // Each case gives the start rate, the signal and the rate expected with a step of 0.05 and a
    // cap of 0.3. From 0, a signal of 0.2 or -0.2 moves the rate one step toward the signal. 0.02
    // stays where it is under a signal of 0.05. 0.28 plus 0.05 gives 0.33, which is clipped to
    // 0.3, and the negative case mirrors this.
    struct Case {
        double start, signal, expected;
    } cases[] = {{0.0, 0.2, 0.05}, {0.0, -0.2, -0.05}, {0.02, 0.05, 0.02}, {0.28, 1.0, 0.3}, {-0.28, -1.0, -0.3}};
    for (const Case& c : cases) {
        u.turnRate = c.start;
        StepTurnRate(3, c.signal, 0.05, 0.3);
        EXPECT_NEAR(u.turnRate, c.expected, 1e-12) << "from " << c.start << " by signal " << c.signal;
    }

    gPlayer.worldX = 100.0;
    gPlayer.worldY = 0.0;
    u.worldX = 0.0;
    u.worldY = 0.0;
    EXPECT_EQ(TurnSignTowardPlayer(3, 0.5), -1);  // sin(0.5 - 0) > 0
    EXPECT_EQ(TurnSignTowardPlayer(3, -0.5), 1);

    // The home point goes on a 200 px circle around the player, at 3 rad for this record.
    SetHomeOnPlayerCircle(3);
    EXPECT_DOUBLE_EQ(u.homeX, 100.0 + 200.0 * std::cos(3.0));
    EXPECT_DOUBLE_EQ(u.homeY, 200.0 * std::sin(3.0));
}

TEST_F(UnitTableTest, ArmourClassesForTheShield)
{
    UnitRecord& u = gUnits[2];
    // An armourPercent of 80 or more gives class 1, and 79 gives class 0. The big gem type gives
    // class 2 whatever its percentage.
    u.armourPercent = 80;
    EXPECT_EQ(ClassifyUnitArmour(2), 1);
    u.armourPercent = 79;
    EXPECT_EQ(ClassifyUnitArmour(2), 0);
    u.behaviourType = UnitTypeBigGem;
    EXPECT_EQ(ClassifyUnitArmour(2), 2);

    // The sword lying at the ramming shield is taken up and swung: armour counts for nothing until the swing
    // ends after its frame 90.
    UnitRecord& sword = gUnits[3];
    // The sword record lies on shield 0, inside the 70 px hit circle, with the shield idle and
    // recovery at 0, so GrabUnitWithShield can take it up.
    sword.alive = 1;
    sword.behaviourType = 42;
    sword.hitPoints = 400;
    sword.worldX = gShields[0].worldX;
    sword.worldY = gShields[0].worldY;
    gShieldRecovery = 0;
    gShieldStates[0] = ShieldStateIdle;
    gShieldHitCircles[0].radius = 70.0;
    GrabUnitWithShield(3);
    ASSERT_EQ(gHeldItem.behaviourType, HeldItemKindSword);
    for (int t = 1; t <= 90; ++t) {
        UseHeldItem(t);
        ASSERT_EQ(ClassifyUnitArmour(2), 0) << "frame " << t;
    }
    UseHeldItem(91);
    EXPECT_EQ(ClassifyUnitArmour(2), 2);
    // ResetCarrySystem drops the held sword again.
    ResetCarrySystem();
}

TEST_F(UnitTableTest, SizeClassOneOnEveryRingMember)
{
    // Every ring member gets size class 1, whether alive or not. The ring leader keeps the default
    // of 3 that the reset wrote.
    gUnits[8].behaviourType = UnitTypeRingMember;
    gUnits[9].behaviourType = UnitTypeRingMember;
    gUnits[9].alive = 1;
    gUnits[10].behaviourType = UnitTypeRingLeader;
    SetType12SizeClass();
    EXPECT_EQ(gUnits[8].sizeClass, 1);
    EXPECT_EQ(gUnits[9].sizeClass, 1);
    EXPECT_EQ(gUnits[10].sizeClass, 3);
}

} // namespace
