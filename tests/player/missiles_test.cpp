// The player's missiles: homing onto a moving unit, giving up and ending, far expiry, the hit's damage and
// outcome, and the counter-missiles that chase guided ones.
#include "tests/player/player_test_support.h"

#include <cmath>

namespace {

using playertest::PlayerTest;

// Each test starts as character 1 with no perks, with weapons and dark zones reset, every unit
// dead, the player at (1000, 1000) facing 0, and no event requested.
class MissilesTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(1);
        for (uint8_t& perk : gGaugePerks) perk = 0;
        ResetWeapons();
        ResetDarkZones();
        for (UnitRecord& unit : gUnits) unit.alive = 0;
        gPlayer.worldX = gPlayer.worldY = 1000.0;
        gPlayer.facing = 0.0;
        gEventRequest = 0;
    }

    // The record is wiped first, so no field from an earlier case carries over. The radius goes in
    // typeParam, and -1 marks no pilot and no parent.
    static UnitRecord& Unit(int index, double x, double y, int radius = 10)
    {
        UnitRecord& u = gUnits[index];
        u = UnitRecord{};
        u.alive = u.onScreen = u.targetable = 1;
        u.worldX = x;
        u.worldY = y;
        u.hitPoints = 1000;
        u.maxHitPoints = 1000;
        u.typeParam = radius;
        u.pilotIndex = -1;
        u.parentUnit = -1;
        u.behaviourType = UnitTypeWisp;
        return u;
    }

    // A volley missile at the unit, launched from (x, y) along the angle.
    static PlayerMissile& Volley(int record, int unit, double x, double y, double angle)
    {
        // InitPlayerMissile fills the record, and the fields set after it override its values:
        // state 2 (the volley kind these tests use), speed 4, power 50 and launch timer 0.
        InitPlayerMissile(record, unit, 0);
        PlayerMissile& m = gPlayerMissiles[record];
        m.state = 2;
        m.speed = 4.0;
        m.power = 50;
        m.launchTimer = 0;
        m.x = x;
        m.y = y;
        m.angle = angle;
        return m;
    }
};

TEST_F(MissilesTest, AMissileHomesOntoAMovingUnitAndExplodes)
{
    // The unit starts 400 px to the right and moves down 3 px each frame, while the missile leaves
    // pointing straight up. Its damage equals its power of 50.
    UnitRecord& u = Unit(5, 1400.0, 1000.0);
    // Launched sideways: it has to turn round onto a unit crossing at 3 px a frame.
    Volley(0, 5, 1000.0, 1000.0, -1.5707963);
    gMissileLaunchedFlag = 1;
    int frame = 0;
    while (gPlayerMissiles[0].state != 0 && frame < 300) {
        u.worldY += 3.0;
        UpdatePlayerMissiles();
        ++frame;
    }
    EXPECT_LT(frame, 150) << "it hit before giving up";
    EXPECT_EQ(u.hitPoints, 1000 - 50);
    EXPECT_EQ(gMissileHitCount, 1);
    EXPECT_EQ(gMissileHitDisplay, 300);
    EXPECT_EQ(gMissileLaunchedFlag, 0);
}

TEST_F(MissilesTest, AMissileWhoseTargetDiesGivesUpAfterOneHundredFiftyFramesAndEndsThirtyOneLater)
{
    // The target is dead from the start, so the missile has nothing to home on.
    Unit(5, 5000.0, 1000.0).hitPoints = 0;
    Volley(0, 5, 1000.0, 1000.0, 0.0);
    // After 150 updates the target is cleared but the phase is still below 2. The 151st update
    // sets phase 2.
    for (int frame = 1; frame <= 150; ++frame) UpdatePlayerMissiles();
    EXPECT_EQ(gPlayerMissiles[0].target, -1);
    EXPECT_LT(gPlayerMissiles[0].phase, 2);
    UpdatePlayerMissiles();
    EXPECT_EQ(gPlayerMissiles[0].phase, 2);
    for (int frame = 152; frame <= 180; ++frame) UpdatePlayerMissiles();
    EXPECT_EQ(gPlayerMissiles[0].state, 2);
    UpdatePlayerMissiles();
    EXPECT_EQ(gPlayerMissiles[0].state, 0) << "ended 31 frames after giving up";
}

TEST_F(MissilesTest, FarMissilesExpireAfterTheirStylesTicks)
{
    struct Case {
        int style;
        int ticksKept;
    };
    // The missile is 361 px from the player's x. Each style keeps it for its listed number of
    // ticks, and the next tick ends it: style -1 lasts 5 ticks and style 1 lasts 35.
    const Case cases[] = {{0, 20}, {-1, 5}, {1, 35}};
    for (const Case& c : cases) {
        PlayerMissile& m = Volley(3, 5, 1361.0, 1000.0, 0.0);
        m.launchStyle = int8_t(c.style);
        for (int k = 0; k < c.ticksKept; ++k) ExpireFarPlayerMissiles();
        EXPECT_EQ(m.state, 2) << "style " << c.style;
        ExpireFarPlayerMissiles();
        EXPECT_EQ(m.state, 0) << "style " << c.style;
    }
    // At 1360 px, exactly 360 out, no far ticks are counted even after 30 calls.
    PlayerMissile& near = Volley(4, 5, 1360.0, 1000.0, 0.0);
    for (int k = 0; k < 30; ++k) ExpireFarPlayerMissiles();
    EXPECT_EQ(near.farFrames, 0);
}

TEST_F(MissilesTest, HitDamageFollowsPowerTypeAndThePerkFactor)
{
    Unit(5, 1400.0, 1000.0);
    PlayerMissile& m = Volley(0, 5, 1400.0, 1000.0, 0.0);
    m.power = 5;
    // Power 5 is raised to the floor of 8.
    EXPECT_EQ(MissileHitDamage(0), 8) << "never below 8";
    m.power = 50;
    EXPECT_EQ(MissileHitDamage(0), 50);

    // A perk missile against a live pilot weakens with the distance from the player and the gauge.
    gPilots[0].hitPoints = 100;
    struct Case {
        double unitX;
        int gauge;
        int damage;
    };
    // At a live pilot, an item missile of power 80 deals 80 at 400 px, 60 at 600 px and 20 at 1000
    // px: 20 less per 200 px. At 2000 px it drops to the floor of 8, and a gauge of 15000 takes 5
    // more off at 600 px.
    const Case cases[] = {{1400.0, 0, 80}, {1600.0, 0, 60}, {1600.0, 15000, 55}, {2000.0, 0, 20}, {3000.0, 0, 8}};
    for (const Case& c : cases) {
        Unit(6, c.unitX, 1000.0).pilotIndex = 0;
        InitPlayerMissile(1, 6, 0);
        gPlayerMissiles[1].power = 80;
        gPlayerMissiles[1].itemFlag = 1;
        gGaugeValue = c.gauge;
        EXPECT_EQ(MissileHitDamage(1), c.damage) << c.unitX << " " << c.gauge;
    }
    gGaugeValue = 0;
    gPilots[0].hitPoints = 0;
    EXPECT_EQ(MissileHitDamage(1), 80) << "a dead pilot takes the full blow";

    // Type 92 takes a tenth of the power, never below 8.
    UnitRecord& big = Unit(7, 1400.0, 1000.0);
    big.behaviourType = 92;
    Volley(2, 7, 1400.0, 1000.0, 0.0).power = 100;
    // A behaviour type 92 unit takes a tenth of power 100, which is 10.
    MissileHit(2, 0);
    EXPECT_EQ(big.hitPoints, 1000 - 10);
}

TEST_F(MissilesTest, AHitExplodesSticksOrGlances)
{
    // A volley missile explodes and its record clears.
    UnitRecord& u = Unit(5, 1400.0, 1000.0, 200);
    // The unit's radius of 200 puts the missile 190 px off the centre inside it.
    Volley(0, 5, 1210.0, 1000.0, 0.0);
    MissileHit(0, 0);
    EXPECT_EQ(gPlayerMissiles[0].state, 0);

    // A launched (state 1) missile sticks; the offset holds even where a byte would not.
    InitPlayerMissile(1, 5, 0);
    PlayerMissile& stuck = gPlayerMissiles[1];
    stuck.x = 1210.0;
    // The stuck offsets are 190 and 150, both above the 127 a signed byte can hold.
    stuck.y = 1000.0 - 150.0;
    stuck.power = 30;
    MissileHit(1, 0);
    EXPECT_EQ(stuck.state, 1);
    EXPECT_EQ(stuck.speed, 0.0);
    EXPECT_EQ(stuck.stuckX, 190);
    EXPECT_EQ(stuck.stuckY, 150);
    EXPECT_EQ(stuck.phase, 2);
    EXPECT_EQ(stuck.hitAge, 60);

    InitPlayerMissile(2, 5, 0);
    gPlayerMissiles[2].power = 30;
    // The second argument 1 makes a glancing hit, which leaves the missile at speed 0.1.
    MissileHit(2, 1);
    EXPECT_EQ(gPlayerMissiles[2].speed, 0.1);
    // Every MissileHit call above counts once, whatever its outcome, and the radius-200 unit
    // survives all three hits.
    EXPECT_EQ(gMissileHitCount, 3);
    EXPECT_GT(u.hitPoints, 0);
}

TEST_F(MissilesTest, ACounterMissileCatchesAGuidedMissileOrGivesUp)
{
    Unit(5, 1400.0, 1000.0);
    Unit(9, 1000.0, 1400.0);
    // A guided missile (state 1, power 0) hanging still, 100 px from the rival.
    InitPlayerMissile(0, 5, 0);
    PlayerMissile& guided = gPlayerMissiles[0];
    guided.power = 0;
    guided.launchTimer = 0;
    guided.x = 1000.0;
    guided.y = 1300.0;
    // The counter-missile takes record 79 at rival unit 9's position. It is state 1 with power 1
    // and targets missile record 0, which is 100 px away.
    StealPlayerMissile(9, 0);
    PlayerMissile& counter = gPlayerMissiles[79];
    ASSERT_EQ(counter.state, 1);
    EXPECT_EQ(counter.target, 0);
    EXPECT_EQ(counter.power, 1);
    EXPECT_EQ(counter.x, 1000.0);
    EXPECT_EQ(counter.y, 1400.0);
    int frame = 0;
    while (guided.state != 0 && frame < 60) {
        StepCounterMissile(79);
        ++frame;
    }
    EXPECT_EQ(guided.state, 0);
    EXPECT_LE(frame, 5) << "four sub-steps of 6 px a frame close 100 px in five frames";
    EXPECT_EQ(counter.phase, 2);

    // Against a missile that is not guided it gives up at once.
    Volley(1, 5, 1000.0, 1300.0, 0.0);
    // Record 79 is freed first so the second steal can reuse it.
    EndMissile(79);
    StealPlayerMissile(9, 1);
    StepCounterMissile(79);
    EXPECT_EQ(gPlayerMissiles[79].phase, 2);
    EXPECT_EQ(gPlayerMissiles[79].hitAge, 0);
}

TEST_F(MissilesTest, EnemyQueriesSelectByStateAndDistance)
{
    Unit(5, 5000.0, 1000.0);
    Volley(2, 5, 1000.0, 1000.0, 0.0);
    Volley(3, 5, 1010.0, 1000.0, 0.0).fizzle = 1;
    // Missile 3 lies 2 px away but is fizzling, so it is skipped. Missile 2 lies 12 px away,
    // beyond radius 5, so the search finds nothing.
    EXPECT_EQ(FindPlayerMissileNear(5, 1012.0, 1000.0), -1) << "a fizzling missile is not offered";
    EXPECT_EQ(FindPlayerMissileNear(20, 1005.0, 1000.0), 2);

    // Missile 2 sits at the centre and is set fizzling at speed 0.4.
    DamagePlayerMissilesInRadius(15, 1000.0, 1000.0);
    EXPECT_EQ(gPlayerMissiles[2].fizzle, 1);
    EXPECT_DOUBLE_EQ(gPlayerMissiles[2].speed, 0.4);

    Unit(6, 1000.0, 1020.0);
    Volley(4, 5, 1000.0, 1000.0, 0.0);
    RetargetPlayerMissilesToUnit(6);
    EXPECT_EQ(gPlayerMissiles[4].target, 6);

    // Missiles 2 and 4 both lie 5 px from the point and both end, yet the call returns 1. The
    // result is a flag, not a count, and it is 0 once nothing is left to catch.
    EXPECT_EQ(CatchPlayerMissilesAtPoint(1000.0, 1005.0), 1);
    EXPECT_EQ(gPlayerMissiles[2].state, 0);
    EXPECT_EQ(gPlayerMissiles[4].state, 0);
    EXPECT_EQ(CatchPlayerMissilesAtPoint(1000.0, 1005.0), 0);
}

} // namespace
