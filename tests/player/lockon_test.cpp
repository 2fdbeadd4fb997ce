// Lock-on: the candidate's cost, the lock's timing, missile power and its overdraw, the two volley sides,
// list removal and the double-tap release.
#include "tests/player/player_test_support.h"

namespace {

using playertest::PlayerTest;

class LockOnTest : public PlayerTest {
protected:
    void Arm(int character)
    {
        BeginWith(character);
        for (uint8_t& perk : gGaugePerks) perk = 0;
        ConfigureGuns();
        ResetWeapons();
        for (UnitRecord& unit : gUnits) unit.alive = 0;
        gLockOnDelay = 0.0;
        gLockOnRateFactor = 1.0;
        gAimLock = 0;
        gOverboostLevel = 0;
        gPressAimAssist = gPressAttackPlayer = gPressAttackShield = 0;
        gTriggerLatch[0] = gTriggerLatch[1] = 0;
        gHeldItem = UnitRecord{};
        for (int slot = 0; slot < 2; ++slot) gGunMagazine[slot] = gGunRounds[slot] = 10;
    }

    static UnitRecord& Unit(int index, double x, double y)
    {
        UnitRecord& u = gUnits[index];
        u = UnitRecord{};
        u.alive = u.onScreen = u.targetable = 1;
        u.worldX = x;
        u.worldY = y;
        u.hitPoints = 500;
        u.maxHitPoints = 500;
        u.typeParam = 10;
        u.pilotIndex = -1;
        u.parentUnit = -1;
        u.behaviourType = UnitTypeWisp;
        return u;
    }

    static void Lock(std::initializer_list<int> units)
    {
        for (int unit : units) gLockOnList[gLockOnCount++].unit = int8_t(unit);
    }

    // One frame of the candidate choice with the unit offered at the distance.
    static void OfferFrame(int unit, int distance)
    {
        BeginLockOnChoice();
        ScoreLockOnCandidate(unit, distance, 1.0);
        SweepLockOnAndFire();
    }

    static int MissilesInState(int state)
    {
        int n = 0;
        for (int i = 0; i < kHomingMissileCount; ++i) n += gPlayerMissiles[i].state == state;
        return n;
    }
};

TEST_F(LockOnTest, TheNearestCandidateWinsAndEachLockCostsThreeHundred)
{
    Arm(1);
    gLockRadiusScale = 5.0; // capture radius 400
    Lock({3});
    struct Case {
        int lockedDistance, freeDistance, expected;
    };
    // Unit 3 is locked once (cost + 300); unit 5 is free.
    const Case cases[] = {{20, 319, 5}, {20, 320, 3}, {20, 321, 3}, {0, 299, 5}, {50, 399, 3}};
    for (const Case& c : cases) {
        BeginLockOnChoice();
        ScoreLockOnCandidate(3, c.lockedDistance, 1.0);
        ScoreLockOnCandidate(5, c.freeDistance, 1.0);
        EXPECT_EQ(gLockCandidate, c.expected) << c.lockedDistance << " vs " << c.freeDistance;
    }
    // Equal distances: the first offered stays; outside the capture radius nothing is taken.
    gLockRadiusScale = 1.0;
    BeginLockOnChoice();
    ScoreLockOnCandidate(7, 50, 1.0);
    ScoreLockOnCandidate(8, 50, 1.0);
    EXPECT_EQ(gLockCandidate, 7);
    BeginLockOnChoice();
    ScoreLockOnCandidate(9, 80, 1.0);
    EXPECT_EQ(gLockBestCost, 9999);
    EXPECT_EQ(TimesLocked(3), 1);
}

TEST_F(LockOnTest, ALockTakesAFifthOfTheTimeUnderTheCursorAndTheFullTimeAtTheEdge)
{
    struct Case {
        int distance;
        int lockTime;
        int frames;
    };
    // Within 40 px: 5 a frame, so it passes the lock time on frame time / 5 + 1; at the edge 1 a frame.
    const Case cases[] = {{10, 100, 21}, {39, 120, 25}, {79, 100, 101}, {40, 70, 71}};
    for (const Case& c : cases) {
        Arm(1);
        gLockOnTime = c.lockTime;
        Unit(4, 0.0, 0.0);
        int frame = 0;
        while (gLockOnCount == 0 && frame < 500) {
            OfferFrame(4, c.distance);
            ++frame;
        }
        EXPECT_EQ(frame, c.frames) << "distance " << c.distance;
        EXPECT_EQ(gLockOnList[0].unit, 4);
        EXPECT_EQ(gLockFlash, 20);
        EXPECT_EQ(gLockOnDelay, 30.0);
        EXPECT_EQ(gLockProgress, 0);
    }
    // In overboost a candidate right under the cursor locks at once.
    Arm(2);
    gLockOnTime = 70;
    gOverboostLevel = 2;
    OfferFrame(4, 5);
    EXPECT_EQ(gLockOnCount, 1);
}

TEST_F(LockOnTest, ALostCandidateFadesByFourAFrame)
{
    Arm(1);
    gLockOnTime = 100;
    for (int k = 0; k < 10; ++k) OfferFrame(4, 60);
    EXPECT_EQ(gLockProgress, 10);
    BeginLockOnChoice();
    SweepLockOnAndFire();
    EXPECT_EQ(gLockProgress, 6);
    EXPECT_EQ(gLockCandidate, 4);
    for (int k = 0; k < 2; ++k) {
        BeginLockOnChoice();
        SweepLockOnAndFire();
    }
    EXPECT_EQ(gLockCandidate, -1);
    // The ping pace is modular: a long streak wraps its counter without harm.
    gLockPingCounter = 255;
    OfferFrame(4, 60);
    EXPECT_EQ(gLockPingCounter, 0);
}

TEST_F(LockOnTest, OverdrawingThePowerEmptiesItForSevenHundredFiftyFrames)
{
    Arm(1);
    gMissilePower = 5.0;
    SpendMissilePower(1);
    EXPECT_EQ(gMissilePowerEmpty, 1);
    EXPECT_EQ(gMissilePower, -60.0);
    EXPECT_EQ(gMissilePowerDelay, 0);
    int frames = 0;
    while (gMissilePowerEmpty && frames < 2000) {
        RefillMissilePower();
        ++frames;
    }
    EXPECT_NEAR(frames, 750, 1);
    EXPECT_EQ(gMissilePower, 42.0);

    // A spend holds the refill for 300 frames.
    gMissilePower = 30.0;
    SpendMissilePower(0);
    EXPECT_EQ(gMissilePower, 29.0);
    for (int k = 0; k < 300; ++k) RefillMissilePower();
    EXPECT_EQ(gMissilePower, 29.0);
    RefillMissilePower();
    EXPECT_DOUBLE_EQ(gMissilePower, 29.08);
    // The shield carrying an item (not the big gem or the sword) spends nothing on its side.
    gHeldItem.alive = 1;
    gHeldItem.behaviourType = HeldItemKindWisp;
    SpendMissilePower(0);
    EXPECT_DOUBLE_EQ(gMissilePower, 29.08);
    gHeldItem.behaviourType = HeldItemKindBigGem;
    SpendMissilePower(0);
    EXPECT_DOUBLE_EQ(gMissilePower, 28.08);
}

TEST_F(LockOnTest, APlayerSideVolleyUsesTheCharactersSlotsAndReplacesOlderMissiles)
{
    Arm(2); // Corona: 6 slots, one missile each, power byte 50
    for (int k = 0; k < 7; ++k) Unit(10 + k, 100.0 * k, 0.0);
    Lock({10, 11, 12, 13, 14, 15, 16});
    gPlayerMissiles[0].state = 1;
    gPlayerMissiles[0].power = 99;
    gPressAttackPlayer = 1;
    const double delay = gLockOnDelay;
    EXPECT_EQ(FirePlayerMissile(1), 1);
    EXPECT_EQ(gLockOnCount, 1);
    EXPECT_EQ(gLockOnList[0].unit, 16);
    EXPECT_EQ(gLockOnDelay, delay + 60.0);
    EXPECT_EQ(gTriggerLatch[1], 1);
    EXPECT_EQ(MissilesInState(2), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(gPlayerMissiles[i].target, 10 + i);
        EXPECT_EQ(gPlayerMissiles[i].power, 50);
        EXPECT_EQ(gPlayerMissiles[i].speed, 4.0);
    }
    EXPECT_DOUBLE_EQ(gMissilePower, 42.0 - 6 * 6.0);
    // A held trigger returns at once; a fresh pull with the power overdrawn is refused.
    EXPECT_EQ(FirePlayerMissile(1), 1);
    gTriggerLatch[1] = 0;
    gMissilePowerEmpty = 1;
    EXPECT_EQ(FirePlayerMissile(1), -1);
    gPressAttackPlayer = 2;
    EXPECT_EQ(FirePlayerMissile(1), 0) << "only a fresh pull launches";
}

TEST_F(LockOnTest, AShieldVolleyIsArmedAndLeavesFortyThreeFramesLater)
{
    Arm(1); // Lion: three missiles per entry from the shield, power byte 50 halved
    Unit(20, 300.0, 0.0);
    Unit(21, 400.0, 0.0);
    Lock({20, 21});
    gPressAttackShield = 1;
    EXPECT_EQ(FirePlayerMissile(0), 1);
    EXPECT_EQ(gVolleyTimer, 44);
    EXPECT_EQ(gGunCooldown[0], 60);
    EXPECT_EQ(MissilesInState(2), 0);
    gPressAttackShield = 0;
    for (int frame = 1; frame <= 42; ++frame) SweepLockOnAndFire();
    EXPECT_EQ(MissilesInState(2), 0);
    SweepLockOnAndFire();
    EXPECT_EQ(MissilesInState(2), 6);
    EXPECT_EQ(gPlayerMissiles[0].power, 25);
    EXPECT_EQ(gPlayerMissiles[0].fromShield, 1);
    EXPECT_EQ(gLockOnCount, 0);
    EXPECT_EQ(gLockOnDelay, 80.0);
    // Staggered starts: the missile fanned back along the shield's angle waits longest.
    EXPECT_EQ(gPlayerMissiles[0].delay, 6);
    EXPECT_EQ(gPlayerMissiles[3].delay, 0);
}

TEST_F(LockOnTest, AnItemVolleySpendsNoPower)
{
    Arm(1);
    for (int k = 0; k < 10; ++k) Unit(30 + k, 50.0 * k, 0.0);
    Lock({30, 31, 32, 33, 34, 35, 36, 37, 38, 39});
    gHeldItem.alive = 1;
    gHeldItem.behaviourType = HeldItemKindBrond;
    gPressAttackShield = 1;
    EXPECT_EQ(FirePlayerMissile(0), 1);
    EXPECT_EQ(gVolleyItemCode, 0);
    EXPECT_EQ(gHeldItem.spawnMark, 1);
    gPressAttackShield = 0;
    for (int frame = 0; frame < 43; ++frame) SweepLockOnAndFire();
    EXPECT_EQ(MissilesInState(1), 30) << "three per entry, under the cap of 120";
    EXPECT_EQ(gMissilePower, 42.0);
    EXPECT_EQ(gPlayerMissiles[0].itemCode, 0);
}

TEST_F(LockOnTest, RemovalShiftsTheListAndADoubleTapReleasesEveryLock)
{
    Arm(1);
    Lock({3, 5, 3, 7});
    gLockOnList[3].flag = 1;
    EXPECT_EQ(RemoveLockOnTarget(3), 2);
    EXPECT_EQ(gLockOnCount, 2);
    EXPECT_EQ(gLockOnList[0].unit, 5);
    EXPECT_EQ(gLockOnList[1].unit, 7);
    EXPECT_EQ(gLockOnList[1].flag, 0);
    EXPECT_EQ(gLockOnList[2].unit, -1);

    gPressAimAssist = 1;
    ReleaseLocksOnDoubleTap();
    EXPECT_EQ(gLockReleaseWindow, 30);
    // A second tap 30 frames after the first comes too late and opens the window again; one 29 frames
    // after it releases.
    gPressAimAssist = 0;
    for (int k = 0; k < 29; ++k) ReleaseLocksOnDoubleTap();
    gPressAimAssist = 1;
    ReleaseLocksOnDoubleTap();
    EXPECT_EQ(gLockOnCount, 2);
    EXPECT_EQ(gLockReleaseWindow, 30);
    gPressAimAssist = 0;
    for (int k = 0; k < 28; ++k) ReleaseLocksOnDoubleTap();
    gPressAimAssist = 1;
    ReleaseLocksOnDoubleTap();
    EXPECT_EQ(gLockOnCount, 0);
    EXPECT_EQ(gLockOnList[0].unit, -1);
}

TEST_F(LockOnTest, LocksBeyondRangeAreLostWithAMark)
{
    Arm(1); // Lion's range: 800
    gPlayer.worldX = gPlayer.worldY = 0.0;
    Unit(3, 799.0, 0.0);
    Unit(4, 801.0, 0.0).onScreen = 1;
    Lock({4, 3, 4});
    gCycle12 = 5;
    CountLockOnsPerUnit();
    EXPECT_EQ(gLockOnCount, 1);
    EXPECT_EQ(gLockOnList[0].unit, 3);
    EXPECT_EQ(gUnits[3].lockOnCount, 1);
    EXPECT_EQ(gUnits[4].lockOnCount, 0);
    EXPECT_EQ(gLockMarks[0].timer, 24);
    EXPECT_EQ(gLockMarks[0].x, 801.0);
}

} // namespace
