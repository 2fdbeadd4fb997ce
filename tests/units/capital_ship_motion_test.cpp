// How the capital ships move and where their missiles leave: the protector's engine pushing its hull, the
// protector's run at the unit it hunts, a stage-target protector turned back at the map's edge, the frigate
// core's patrol band above the player, and the missile battery's launch angles on and off stage 5.
#include "tests/units/capital_ship_support.h"

#include "fx/effects.h"
#include "stage/stage.h"
#include "units/units_local.h"

#include <algorithm>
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

// Stage 1's map is 18000 px square; a stage-target hull with no route left turns back toward the middle
// (9000, 9000) once it is less than 1200 px from an edge, 0.04 rad on each steering frame.
constexpr double kMap = 18000.0, kBand = 1200.0, kTurn = 0.04;

TEST_F(ShipMotionTest, AStageTargetHullWithNoRouteTurnsBackOnlyOncePastTheEdgeLine)
{
    struct Case {
        const char* what;
        double x, y, heading; // heading straight out of the map
        double turn;          // the change on the steering frame
    } cases[] = {
        {"east, on the line", kMap - kBand, 8000.0, 0.0, 0.0},
        {"east, past it: the middle lies south-west", kMap - kBand + 0.5, 8000.0, 0.0, kTurn},
        {"west, on the line", kBand, 8000.0, kGamePi, 0.0},
        {"west, past it: the middle lies south-east", kBand - 0.5, 8000.0, kGamePi, -kTurn},
        {"north, on the line", 8000.0, kBand, -kGamePi / 2.0, 0.0},
        {"north, past it: the middle lies south-east", 8000.0, kBand - 0.5, -kGamePi / 2.0, kTurn},
        {"south, on the line", 8000.0, kMap - kBand, kGamePi / 2.0, 0.0},
        {"south, past it: the middle lies north-east", 8000.0, kMap - kBand + 0.5, kGamePi / 2.0, -kTurn},
        // the middle lies behind it, to the north-west: the short way round is by the west
        {"a corner, past both lines", kMap - kBand + 0.5, kMap - kBand + 0.5, 1.0, kTurn},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        PlayerAt(100.0, 100.0);
        const int hull = SpawnProtector();
        ASSERT_GE(hull, 0);
        UnitRecord& h = gUnits[hull];
        ASSERT_EQ(h.variant, 255) << "no spawner gives the hull a steering variant";
        ASSERT_EQ(h.targetClass, 1);
        h.worldX = c.x;
        h.worldY = c.y;
        h.heading = c.heading;
        h.stateTimer = 3; // the next frame steers
        UpdateUnitType70(hull);
        EXPECT_NEAR(h.heading, c.heading + c.turn, 1e-12) << c.what;
        EXPECT_NEAR(h.worldX - c.x, 1.5 * std::cos(c.heading + c.turn), 1e-9) << c.what;
        EXPECT_NEAR(h.worldY - c.y, 1.5 * std::sin(c.heading + c.turn), 1e-9) << c.what;
        // Between steering frames the course holds, past the line or not.
        for (int f = 0; f < 3; ++f) UpdateUnitType70(hull);
        EXPECT_NEAR(h.heading, c.heading + c.turn, 1e-12) << c.what;
    }
}

TEST_F(ShipMotionTest, AtTheEdgeTheHullsThatSteerOrAreNoTargetsMoveAsInTheMiddleOfTheMap)
{
    // One steering frame of a hull, with every point it steers by moved along with it: in the middle of the
    // map, and 500 px past the east edge line.
    struct Kind {
        const char* what;
        uint8_t variant;
        uint8_t targetClass;
        bool onRoute;
    } kinds[] = {
        {"steered by the ship steering (variant 0)", 0, 1, false},
        {"not a stage target", 255, 0, false},
        {"a stage target still on its route", 255, 1, true},
        {"no score, never moving", 255, 2, false},
        {"running at its mark (variant 7)", 7, 0, false},
    };
    constexpr int kMark = 3;
    for (const Kind& k : kinds) {
        double heading[2], x[2], y[2];
        for (int at = 0; at < 2; ++at) {
            const double ox = at == 0 ? 0.0 : kMap - kBand + 500.0 - 9000.0;
            PrepareStageUnits(0, 0);
            const int hull = SpawnProtector();
            ASSERT_GE(hull, 0);
            UnitRecord& h = gUnits[hull];
            h.variant = k.variant;
            h.targetClass = k.targetClass;
            h.worldX = 9000.0 + ox;
            h.worldY = 8000.0;
            h.heading = 0.3;
            h.speed = 1.5;
            h.homeX = 9000.0 + ox - 3000.0; // behind it, to the west
            h.homeY = 11000.0;
            h.stateTimer = 3;
            PlayerAt(9000.0 + ox + 5000.0, 2000.0);
            unitstest::PlaceUnit(kMark, kMarkType, 9000.0 + ox + 3000.0, 12000.0, 100);
            gStageCounters[4] = kMark;
            if (k.onRoute) {
                gUnitRoutes[0][0][0] = int32_t(9000.0 + ox - 4000.0);
                gUnitRoutes[0][0][1] = 12000;
                h.routeIndex = 0;
                h.waypointIndex = 0;
            }
            UpdateUnitType70(hull);
            heading[at] = h.heading;
            x[at] = h.worldX - ox;
            y[at] = h.worldY;
        }
        EXPECT_EQ(heading[1], heading[0]) << k.what;
        EXPECT_EQ(x[1], x[0]) << k.what;
        EXPECT_EQ(y[1], y[0]) << k.what;
    }
}

TEST_F(ShipMotionTest, AHullCruisingStraightOutComesRoundInsideTheMapFromEverySide)
{
    // The whole ship runs (the engine pushes the hull between steering frames), 100 px inside the line and
    // heading straight out. It keeps its course until it is past the line, comes round on a circle of some
    // 170 px (4 frames of 1.5 to 1.7 px a step, 0.04 rad a step), and is back inside the line heading inward.
    struct Case {
        const char* what;
        double x, y, heading;
        double outX, outY; // the outward direction
    } cases[] = {
        {"east", kMap - kBand - 100.0, 8000.0, 0.0, 1.0, 0.0},
        {"west", kBand + 100.0, 8000.0, kGamePi, -1.0, 0.0},
        {"north", 8000.0, kBand + 100.0, -kGamePi / 2.0, 0.0, -1.0},
        {"south", 8000.0, kMap - kBand - 100.0, kGamePi / 2.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        PlayerAt(100.0, 100.0);
        const int hull = SpawnProtector();
        ASSERT_GE(hull, 0);
        UnitRecord& h = gUnits[hull];
        h.worldX = c.x;
        h.worldY = c.y;
        h.heading = c.heading;
        gUnits[hull + 2].heading = c.heading; // the engine lined up with the hull
        // how far past the edge line the hull is, along the outward direction
        const auto past = [&] { return (h.worldX - c.x) * c.outX + (h.worldY - c.y) * c.outY - 100.0; };
        double farthest = -1e9;
        bool turnedBeforeTheLine = false, backInside = false;
        for (int frame = 0; frame < 4000 && !backInside; ++frame) {
            const double before = past();
            const double heading = h.heading;
            UpdateUnits();
            ASSERT_GE(h.worldX, 0.0) << c.what << " frame " << frame;
            ASSERT_LE(h.worldX, kMap) << c.what << " frame " << frame;
            ASSERT_GE(h.worldY, 0.0) << c.what << " frame " << frame;
            ASSERT_LE(h.worldY, kMap) << c.what << " frame " << frame;
            if (h.heading != heading && before <= 0.0 && farthest <= 0.0) turnedBeforeTheLine = true;
            farthest = std::max(farthest, past());
            backInside = farthest > 0.0 && past() < 0.0;
        }
        EXPECT_FALSE(turnedBeforeTheLine) << c.what;
        EXPECT_TRUE(backInside) << c.what;
        EXPECT_GT(farthest, 0.0) << c.what;
        EXPECT_LT(farthest, 200.0) << c.what;
        EXPECT_LT(std::cos(h.heading) * c.outX + std::sin(h.heading) * c.outY, 0.0) << c.what << ": heading inward";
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
