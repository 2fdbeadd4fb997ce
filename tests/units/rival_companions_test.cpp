// The companions that ride the rivals' shields, the orbiting blades and the falling sword.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;

// Stage 8 with enemy fire on, no shield recovery, both shields idle, every player missile idle and
// all stage counters zeroed.
class RivalCompanionTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gStageNumber = 8;
        gEnemyFireEnabled = 1;
        gShieldRecovery = 0;
        gShieldStates[0] = gShieldStates[1] = ShieldStateIdle;
        gPlayer = PlayerPose{400, 300, 0.0, 0.0, 0.0};
        for (PlayerMissile& m : gPlayerMissiles) m.state = 0;
        for (auto& counter : gStageCounters) counter = 0;
    }

    // The stage 8 rival (record 2) with its companion (record 1) on screen, shield 1 beside the player's.
    static UnitRecord& PlaceCompanion()
    {
        // The shield states are reset to idle after SetUpStage8Rivals, so whatever the set-up left
        // there does not count.
        SetUpStage8Rivals();
        UnitRecord& c = gUnits[1];
        c.onScreen = 1;
        gShieldStates[0] = gShieldStates[1] = ShieldStateIdle;
        gShields[1].worldX = 5000.0;
        gShields[1].worldY = 5000.0;
        gShields[0].worldX = 5040.0; // 40 px: within the 60 px of a bind
        gShields[0].worldY = 5000.0;
        return c;
    }

    // A player missile in its outward flight that the companion could take over.
    static void PlaceLooseMissileAt(double x, double y)
    {
        PlayerMissile& m = gPlayerMissiles[0];
        // State 1 is the outward flight. target is 50, so a takeover shows as target becoming 1,
        // the companion's record.
        m.state = 1;
        m.power = 10;
        m.phase = 0;
        m.target = 50;
        m.x = x;
        m.y = y;
    }

    // The recurring rival (record 1) with a type-24 blade in record 2.
    static UnitRecord& PlaceBlade(uint8_t type)
    {
        gStageNumber = 5;
        SpawnRivalType78(100, 100);
        UnitRecord& b = gUnits[2];
        // Record 2 is reset after the rival spawns, so only the fields set here hold.
        // wreckCarryKind is the spin side, which the catch flips from 1 to -1.
        ResetUnit(2);
        b.alive = 1;
        b.behaviourType = type;
        b.parentUnit = 1;
        b.variant = 0;
        b.wreckCarryKind = 1;
        gUnits[1].variant = 0;
        gPilots[0].swingBaseAngle = 0.0;
        gPilots[0].auxValue = 0.0;
        gPlayer.worldX = gUnits[1].worldX + 1000.0; // straight ahead: the swing angle stays 0
        gPlayer.worldY = gUnits[1].worldY;
        return b;
    }
};

// ---- companions ---------------------------------------------------------------------------------------------

TEST_F(RivalCompanionTest, CompanionRidesShieldOneAndBindsItNearThePlayersShield)
{
    // One update puts the companion on shield 1 at (5000, 5000) with 10000 hit points and binds
    // both shields.
    UnitRecord& c = PlaceCompanion();
    UpdateRivalCompanion(1);
    EXPECT_DOUBLE_EQ(c.worldX, 5000.0);
    EXPECT_DOUBLE_EQ(c.worldY, 5000.0);
    EXPECT_EQ(c.hitPoints, 10000);
    EXPECT_EQ(gShieldStates[0], ShieldStateBound);
    EXPECT_EQ(gShieldStates[1], ShieldStateBound);
}

TEST_F(RivalCompanionTest, ABrokenBarrierNeitherBindsNorRetargets)
{
    const struct {
        int barrier;
        bool acts;
    } cases[] = {{200, true}, {0, false}, {-700, false}};
    for (const auto& c : cases) {
        UnitRecord& companion = PlaceCompanion();
        gPilots[0].hitPoints = c.barrier;
        gShields[0].worldX = 9000.0; // out of bind range: only the missile matters
        PlaceLooseMissileAt(5010.0, 5000.0);
        // The missile lies 10 px from the companion. The takeover is tried on the even frame only.
        companion.stateTimer = 1; // the next frame is even
        UpdateRivalCompanion(1);
        EXPECT_EQ(gPlayerMissiles[0].target == 1, c.acts) << "barrier " << c.barrier;

        PlaceCompanion();
        gPilots[0].hitPoints = c.barrier;
        UpdateRivalCompanion(1);
        EXPECT_EQ(gShieldStates[1] == ShieldStateBound, c.acts) << "barrier " << c.barrier;
    }
}

TEST_F(RivalCompanionTest, CompanionVanishesWithinTwoFramesOfItsRivalsDeath)
{
    UnitRecord& c = PlaceCompanion();
    gShields[0].worldX = 9000.0;
    // The rival in record 2 dies; the second update removes the companion.
    gUnits[2].hitPoints = 0;
    UpdateRivalCompanion(1);
    UpdateRivalCompanion(1);
    EXPECT_EQ(c.alive, 0);
    EXPECT_NE(c.behaviourType, UnitTypeCompanion);
}

// ---- orbiting blades ----------------------------------------------------------------------------------------

TEST_F(RivalCompanionTest, ABladeThatCatchesAMissileSpinsOutAndTheSpinFades)
{
    UnitRecord& b = PlaceBlade(UnitTypeBlade);
    // On an odd frame the blade at the rival's 14 px reach catches missile 5, which is in state 2
    // at the same spot.
    gStageFrame = 1; // an odd frame: the blade catches
    b.worldX = gUnits[1].worldX + 14.0;
    b.worldY = gUnits[1].worldY;
    gPlayerMissiles[5].state = 2;
    gPlayerMissiles[5].x = gUnits[1].worldX + 14.0;
    gPlayerMissiles[5].y = gUnits[1].worldY;
    UpdateOrbitingBlade(2, 1);
    EXPECT_EQ(b.hitFlash, 23);
    EXPECT_EQ(b.wreckCarryKind, -1) << "the spin side flips";
    EXPECT_EQ(gPlayerMissiles[5].state, 0) << "the missile is caught";
    // Old side 1 x 0.3, then 0.1 for the new side -1 while the flash is above 10, then the 0.01 decay.
    EXPECT_NEAR(b.turnRate, 0.3 + 0.1 - 0.01, 1e-12);
    EXPECT_EQ(b.animState, 99) << "a type-23 blade swings out to 100, then draws back one on an odd frame";

    // A flash of 10 is no longer above 10, so the 0.1 for the side stops and only the 0.01 decay
    // applies.
    b.hitFlash = 10; // the flash has worn down: only the decay remains
    const double before = b.turnRate;
    gStageFrame = 2;
    UpdateOrbitingBlade(2, 1);
    EXPECT_NEAR(b.turnRate, before - 0.01, 1e-12);
}

TEST_F(RivalCompanionTest, BladeCirclesItsRivalAtItsReach)
{
    UnitRecord& b = PlaceBlade(UnitTypeBlade);
    // Reach 100 puts the blade 100 x 0.3 + 14 = 44 px from the rival, along swingBaseAngle plus
    // auxValue = 0.5.
    gPilots[0].bladeReach = 100; // above 80: the blade stands fully out
    gPilots[0].swingBaseAngle = 0.0;
    gPilots[0].auxValue = 0.5;
    gStageFrame = 2;
    UpdateOrbitingBlade(2, 1);
    EXPECT_DOUBLE_EQ(b.heading, 0.5);
    const double reach = 100 * 0.3 + 14.0;
    EXPECT_NEAR(b.worldX, gUnits[1].worldX + reach * std::cos(0.5), 1e-9);
    EXPECT_NEAR(b.worldY, gUnits[1].worldY + reach * std::sin(0.5), 1e-9);
    // The newest trail segment runs along the blade from w x 2200 to w x 1400 (w = (100 x 0.05 + 1) x 0.01).
    const double w = 0.06;
    EXPECT_NEAR(gSwingTrails[1].x1[0], b.worldX + std::cos(0.5) * w * 2200.0, 1e-9);
    EXPECT_NEAR(gSwingTrails[1].x2[0], b.worldX + std::cos(0.5) * w * 1400.0, 1e-9);
}

TEST_F(RivalCompanionTest, TwinBladeDropsTwelveFramesAfterTheBarrierFailsAndReturns)
{
    UnitRecord& b = PlaceBlade(UnitTypeBladeTwin);
    PilotRecord& p = gPilots[0];
    gStageFrame = 2;
    // The spawn leaves the barrier at 50, so the twin blade is held.
    UpdateOrbitingBlade(2, 2);
    EXPECT_EQ(b.variant, 0) << "held while the barrier stands";

    p.hitPoints = -700;
    UpdateOrbitingBlade(2, 2);
    EXPECT_EQ(b.variant, 1);
    // After the barrier falls, the blade stays detached (chainFlag 1) for 12 more updates in
    // variant 1, then lands in variant 2 with chainFlag 0.
    int frames = 0;
    while (b.variant == 1 && frames < 50) {
        UpdateOrbitingBlade(2, 2);
        ++frames;
        if (b.variant == 1) {
            EXPECT_EQ(b.chainFlag, 1) << "detached";
        }
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(b.variant, 2);
    EXPECT_EQ(b.chainFlag, 0);

    p.hitPoints = 200;
    // Setting the entry to -1 beforehand shows that the return rewrites the trail at the rival's
    // x.
    gSwingTrails[2].x1[5] = -1.0;
    UpdateOrbitingBlade(2, 2);
    EXPECT_EQ(b.variant, 0) << "back with the barrier";
    EXPECT_DOUBLE_EQ(gSwingTrails[2].x1[5], gUnits[1].worldX) << "its trail starts again at the rival";
}

TEST_F(RivalCompanionTest, ALooseSwordWithoutARivalDriftsToAStop)
{
    // A sword dropped by a unit: no parent to circle.
    const int sword = SpawnDroppedGemOrSword(10, 5.0, 3000.0, 3000.0, 0.0);
    ASSERT_GE(sword, 0);
    UnitRecord& s = gUnits[sword];
    ASSERT_EQ(s.behaviourType, UnitTypeBlade);
    ASSERT_LT(s.parentUnit, 0);
    const double x = s.worldX;
    // The sword has no parent. It keeps moving along its throw toward +x, and within 200 updates
    // its x velocity falls below 1e-6 while it stays alive.
    UpdateOrbitingBlade(sword, 1);
    EXPECT_GT(s.worldX, x) << "it drifts on along its throw";
    for (int frame = 0; frame < 200; ++frame) UpdateOrbitingBlade(sword, 1);
    EXPECT_LT(std::fabs(s.velocityX), 1e-6);
    EXPECT_NE(s.alive, 0);
}

// ---- the falling sword ----------------------------------------------------------------------------------------

TEST_F(RivalCompanionTest, FallingSwordCyclesItsTimerAndFallsAtADecayingSpeed)
{
    const int sword = SpawnUnitType42(3000, 3000);
    ASSERT_GE(sword, 0);
    UnitRecord& s = gUnits[sword];
    s.onScreen = 1;
    // With shield 0 broken nothing can grab the sword. On frame 1 steerTargetX copies record 1's
    // heading, 0.25.
    gShieldStates[0] = ShieldStateBroken; // nothing may grab it here
    gUnits[1].heading = 0.25;
    double fall = 0.0;
    for (int frame = 1; frame <= 400; ++frame) {
        UpdateFallingSword(sword);
        if (frame == 1) {
            EXPECT_DOUBLE_EQ(s.steerTargetX, 0.25) << "it drifts along record 1's heading";
        }
        // The fall speed is 0 for frames 1 to 60. It then grows by 0.05 a frame up to frame 179
        // and shrinks by x 0.99 from 180 to 360. After 360 the timer restarts at 356 every five
        // frames, 361, 366 and so on, so frame 396 is 356 and frame 400 is 360.
        if (frame <= 60) {
            EXPECT_DOUBLE_EQ(s.velocityY, 0.0);
        } else if (frame <= 179) {
            fall += 0.05;
            EXPECT_NEAR(s.velocityY, fall, 1e-9) << frame;
        } else if (frame <= 360) {
            fall *= 0.99;
            EXPECT_NEAR(s.velocityY, fall, 1e-9) << frame;
        }
        if (frame == 64) {
            EXPECT_EQ(s.kindFlag, 2);
        }
        if (frame > 360) {
            EXPECT_GE(s.stateTimer, 356);
            EXPECT_LE(s.stateTimer, 360);
        }
    }
    EXPECT_EQ(s.stateTimer, 360) << "frames 361, 366, ... restart at 356: frame 400 ends a round";
}

TEST_F(RivalCompanionTest, OffScreenSwordCreepsTowardTheNamedRecordOrNowhere)
{
    const struct {
        int counter;
        double dx, dy;
    } cases[] = {{5, 1.0, -1.0}, {200, 0.0, 0.0}};
    for (const auto& c : cases) {
        const int sword = SpawnUnitType42(3000, 3000);
        ASSERT_GE(sword, 0);
        UnitRecord& s = gUnits[sword];
        s.onScreen = 0;
        s.stateTimer = 10;
        s.speed = 0.0;
        gUnits[5].worldX = 5000.0;
        gUnits[5].worldY = 1000.0;
        // Stage counter 5 makes the sword creep 1 px on each axis toward record 5 at (5000, 1000):
        // +1 on x and -1 on y. With 200 it does not move.
        gStageCounters[4] = uint8_t(c.counter);
        gStageFrame = 1;
        UpdateFallingSword(sword);
        EXPECT_DOUBLE_EQ(s.worldX, 3000.0 + c.dx) << "stage counter " << c.counter;
        EXPECT_DOUBLE_EQ(s.worldY, 3000.0 + c.dy) << "stage counter " << c.counter;
        // The record is reset so that the second case's spawn does not meet this sword still
        // alive.
        ResetUnit(sword);
    }
}

} // namespace
