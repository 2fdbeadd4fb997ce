// How the capital ships move and where their missiles leave: the protector's engine pushing its hull, the
// protector's run at the unit it hunts, the frigate core's patrol band above the player, and the missile
// battery's launch angles on and off stage 5.
#include "tests/units/capital_ship_support.h"

#include "fx/effects.h"
#include "stage/stage.h"
#include "units/units_local.h"

#include <cmath>
#include <vector>

namespace {

using unitstest::CapitalShipWorldTest;
using unitstest::kShipX;
using unitstest::kShipY;

constexpr uint8_t kMarkType = 90; // a script actor: any record can be the marked unit

class ShipMotionTest : public CapitalShipWorldTest {
protected:
    static int SpawnProtector()
    {
        const int hull = SpawnShipType70(12, kShipX, kShipY, 0.0, 1, -1);
        ShowParts();
        return hull;
    }

    static void PlayerAt(double x, double y)
    {
        gPlayer.worldX = x;
        gPlayer.worldY = y;
    }
};

TEST_F(ShipMotionTest, TheProtectorEngineTurnsToTheHullAndPushesItEveryThirdFrameWhileItMoves)
{
    struct Case {
        const char* what;
        double hullSpeed;
        double engineHeading; // the hull heads 0
        int updates;
        std::vector<double> headings; // the engine's heading after each thrust frame; empty: no thrust
    } cases[] = {
        // Frames 0 and 3 of the 24-frame cycle push; 0.3 rad off, the engine closes 0.01 each time.
        {"moving, 0.3 rad off", 1.5, 0.3, 6, {0.29, 0.28}},
        {"moving, 0.3 rad off the other way", 1.5, -0.3, 6, {-0.29, -0.28}},
        {"moving, within 0.01 it lines up", 0.001, 0.004, 4, {0.0, 0.0}},
        {"a whole cycle is eight pushes", 1.5, 0.5, 24, {0.49, 0.48, 0.47, 0.46, 0.45, 0.44, 0.43, 0.42}},
        {"a hull at rest is not pushed", 0.0, 0.3, 6, {}},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        const int hull = SpawnProtector();
        ASSERT_GE(hull, 0);
        UnitRecord& h = gUnits[hull];
        UnitRecord& engine = gUnits[hull + 2];
        ASSERT_EQ(engine.drawKind, 77) << "the engine rides two records after the hull";
        h.heading = 0.0;
        h.speed = c.hullSpeed;
        h.velocityX = h.velocityY = 0.0;
        engine.heading = c.engineHeading;
        const double startAim = engine.steerTargetX;

        std::vector<double> headings;
        double pushX = 0.0, pushY = 0.0;
        for (int n = 0; n < c.updates; ++n) {
            const double vx = h.velocityX, vy = h.velocityY, aim = engine.steerTargetX;
            UpdateUnitType80(hull + 2);
            if (h.velocityX == vx && h.velocityY == vy) {
                EXPECT_EQ(engine.steerTargetX, aim) << c.what << ": the aim moves only with a push";
                continue;
            }
            headings.push_back(engine.heading);
            EXPECT_NEAR(h.velocityX - vx, 0.1 * std::cos(engine.heading), 1e-12) << c.what << " update " << n;
            EXPECT_NEAR(h.velocityY - vy, 0.1 * std::sin(engine.heading), 1e-12) << c.what << " update " << n;
            pushX += 0.1 * std::cos(engine.heading);
            pushY += 0.1 * std::sin(engine.heading);
        }
        ASSERT_EQ(headings.size(), c.headings.size()) << c.what;
        for (size_t k = 0; k < headings.size(); ++k) EXPECT_NEAR(headings[k], c.headings[k], 1e-12) << c.what << " " << k;
        if (headings.empty()) {
            EXPECT_EQ(engine.heading, c.engineHeading) << c.what;
            EXPECT_EQ(engine.steerTargetX, startAim) << c.what;
        } else {
            // The aim follows the hull's main-gun aim 0.1 a push.
            EXPECT_NEAR(engine.steerTargetX, startAim + 0.1 * double(headings.size()), 1e-12) << c.what;
            EXPECT_NEAR(h.velocityX, pushX, 1e-12) << c.what;
            EXPECT_NEAR(h.velocityY, pushY, 1e-12) << c.what;
        }
    }
}

TEST_F(ShipMotionTest, TheProtectorRunsAtItsMarkAndJumpsWhileAboveItWithThePlayerFarOff)
{
    constexpr int kMark = 3; // the unit the stage names in counter 4
    constexpr double kMarkX = 20000.0, kMarkY = 20000.0;
    // The spot the run heads for: 1000 px from the mark at 1.0 rad.
    const double spotX = kMarkX + 1000.0 * std::cos(1.0);
    const double spotY = kMarkY + 1000.0 * std::sin(1.0);
    struct Case {
        const char* what;
        double dx, dy;          // of the hull from the mark
        double playerDistance;  // from the hull, straight west
        bool towardSpot;        // else it heads 1.0
        double step;            // px a frame along the heading
    } cases[] = {
        {"above the mark, player 1010 px off", -300.0, -1500.0, 1010.0, true, 4.1 + 24.0},
        {"above the mark, player 990 px off", -300.0, -1500.0, 990.0, true, 4.1},
        {"below the mark", -300.0, 1500.0, 1010.0, true, 4.1},
        {"399 px from the mark, above it", 0.0, -399.0, 3000.0, false, 4.1 + 24.0},
        {"401 px from the mark, above it", 0.0, -401.0, 3000.0, true, 4.1 + 24.0},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        const int hull = SpawnProtector();
        ASSERT_GE(hull, 0);
        ASSERT_NE(hull, kMark);
        unitstest::PlaceUnit(kMark, kMarkType, kMarkX, kMarkY, 100);
        gStageCounters[4] = kMark;
        UnitRecord& h = gUnits[hull];
        h.variant = 7;
        h.worldX = kMarkX + c.dx;
        h.worldY = kMarkY + c.dy;
        PlayerAt(h.worldX - c.playerDistance, h.worldY);
        const double x = h.worldX, y = h.worldY;
        const double heading = c.towardSpot ? std::atan2(spotY - y, spotX - x) : 1.0;
        UpdateUnitType70(hull);
        EXPECT_NEAR(h.heading, heading, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(h.speed, 4.1) << c.what;
        EXPECT_NEAR(h.worldX - x, c.step * std::cos(heading), 1e-9) << c.what;
        EXPECT_NEAR(h.worldY - y, c.step * std::sin(heading), 1e-9) << c.what;
    }
}

TEST_F(ShipMotionTest, TheFrigateHoldsSixteenToEighteenHundredAboveThePlayerEveryFortyFrames)
{
    struct Case {
        const char* what;
        int variant;
        double y;     // the core's world y
        double above; // the player's distance below it
        int variantAfter;
        double velocityY; // x stays 0
    } cases[] = {
        {"1599 px above: up at 3", 1, 6000.0, 1599.0, 1, -3.0},
        {"1600 px above: it stops", 1, 6000.0, 1600.0, 1, 0.0},
        {"1800 px above: it stops", 1, 6000.0, 1800.0, 1, 0.0},
        {"1801 px above: down at 3", 1, 6000.0, 1801.0, 1, 3.0},
        {"y 2500 stays in the band patrol", 1, 2500.0, 1700.0, 1, 0.0},
        {"y 2499 turns back down at 1", 1, 2499.0, 1700.0, 2, 1.0},
        {"returning, y 4200 keeps going", 2, 4200.0, 1700.0, 2, 1.0},
        // Back in the band patrol; the band itself is looked at from the next patrol frame on.
        {"returning, y 4201 holds the band again", 2, 4201.0, 1700.0, 1, 1.0},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        const int hull = SpawnShipType65(kShipX, c.y, kGamePi);
        ASSERT_GE(hull, 0);
        UnitRecord& core = gUnits[hull];
        core.variant = uint8_t(c.variant);
        core.speed = 1.0;
        core.heading = kGamePi / 2.0;
        core.velocityX = core.velocityY = 0.0; // it reads its y where it stands
        core.stateTimer = 251; // the next frame starts the cycle: a patrol frame
        PlayerAt(kShipX, c.y + c.above);
        UpdateUnitType65(hull);
        EXPECT_EQ(core.variant, c.variantAfter) << c.what;
        EXPECT_NEAR(core.velocityX, 0.0, 1e-6) << c.what;
        EXPECT_NEAR(core.velocityY, c.velocityY, 1e-6) << c.what;
    }

    // Between patrol frames it keeps its course whatever the player does; frame 40 looks again.
    PrepareStageUnits(0, 0);
    const int hull = SpawnShipType65(kShipX, 6000.0, kGamePi);
    UnitRecord& core = gUnits[hull];
    core.variant = 1;
    core.stateTimer = 251;
    PlayerAt(kShipX, 6000.0 + 1700.0);
    UpdateUnitType65(hull);
    ASSERT_EQ(core.velocityY, 0.0);
    PlayerAt(kShipX, 6000.0 + 1000.0);
    for (int frame = 1; frame < 40; ++frame) {
        UpdateUnitType65(hull);
        ASSERT_EQ(core.velocityY, 0.0) << "frame " << frame;
    }
    UpdateUnitType65(hull);
    EXPECT_NEAR(core.velocityY, -3.0, 1e-6) << "frame 40: too close, it climbs";
}

TEST_F(ShipMotionTest, TheMissileBatteryFiresItsSpreadOrOnStageFiveOneMissileWestAtTheUnitItGuards)
{
    constexpr double kRestAim = -3.0; // the battery's mount on the frigate
    struct Case {
        const char* what;
        int stage;
        double player;  // px from the battery, along its aim
        double guarded; // unit 0's distance from the battery, straight south
        bool single;    // else the spread of three, or nothing beyond 3000 px
        int count;
    } cases[] = {
        {"stage 5, player 1010, guarded unit 2490 off", 5, 1010.0, 2490.0, true, 1},
        {"stage 5, player 990", 5, 990.0, 2490.0, false, 3},
        {"stage 5, guarded unit 2510 off", 5, 1010.0, 2510.0, false, 3},
        {"stage 1", 1, 1010.0, 2490.0, false, 3},
        {"stage 5, player 2990, guarded unit far", 5, 2990.0, 2510.0, false, 3},
        {"stage 5, player 3010, guarded unit far", 5, 3010.0, 2510.0, false, 0},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        ResetEnemyMissiles(0);
        gStageNumber = uint8_t(c.stage);
        UnitRecord& guarded = unitstest::PlaceUnit(0, kMarkType, 0.0, 0.0, 100); // record 0 is the stage's own
        const int hull = SpawnShipType65(kShipX, kShipY, kGamePi);
        ASSERT_GT(hull, 0);
        const int unit = hull + 2;
        UnitRecord& battery = gUnits[unit];
        ASSERT_EQ(battery.drawKind, 70);
        battery.stateTimer = 7; // the next frame is a firing frame
        UpdateUnitType80(unit); // rides to its mount first
        battery.stateTimer = 97;
        ResetEnemyMissiles(0);
        guarded.worldX = battery.worldX;
        guarded.worldY = battery.worldY + c.guarded;
        PlayerAt(battery.worldX + c.player * std::cos(kRestAim), battery.worldY + c.player * std::sin(kRestAim));
        UpdateUnitType80(unit);
        ASSERT_EQ(unitstest::ActiveEnemyMissiles(), c.count) << c.what;
        if (c.count == 0) continue;
        if (c.single) {
            const EnemyMissile& m = gEnemyMissiles[0];
            EXPECT_DOUBLE_EQ(m.heading, kGamePi) << c.what;
            EXPECT_EQ(m.launchKind, 16) << c.what;
            EXPECT_EQ(m.guidance, MissileGuidanceLaunch) << c.what << ": shape 0";
            EXPECT_DOUBLE_EQ(m.worldX, battery.worldX) << c.what;
            EXPECT_DOUBLE_EQ(m.worldY, battery.worldY) << c.what;
            continue;
        }
        const double spread[] = {-0.3, 0.0, 0.3};
        for (int k = 0; k < 3; ++k) {
            const EnemyMissile& m = gEnemyMissiles[k];
            const double a = kRestAim + spread[k];
            EXPECT_NEAR(m.heading, a, 1e-12) << c.what << " missile " << k;
            EXPECT_NEAR(m.worldX, battery.worldX + 20.0 * std::cos(a), 1e-9) << c.what << " missile " << k;
            EXPECT_NEAR(m.worldY, battery.worldY + 20.0 * std::sin(a), 1e-9) << c.what << " missile " << k;
            EXPECT_EQ(m.launchKind, 0) << c.what;
            EXPECT_EQ(m.guidance, MissileGuidanceLaunch) << c.what << ": shape 0";
        }
    }
}

} // namespace
