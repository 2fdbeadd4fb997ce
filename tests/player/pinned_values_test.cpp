// Values of the player's systems that other systems read, as small tables: the blade of each melee step,
// the point enemies aim at, the reach of a laser against the free shield and the side it is pushed to, and
// the results the unit draw pass and the shield hits store from the shield's services.
#include "tests/player/player_test_support.h"

#include <map>
#include <string>

namespace {

using playertest::PlayerTest;

class PinnedValuesTest : public PlayerTest {};

struct StepFrame {
    int frames;        // F before the update
    double turn;       // change of the blade angle, in units of the swing side s
    double reachDelta; // change of the reach (NAN: not checked)
};

// Runs one melee step from its set-up and checks the blade's turn and reach change at chosen frames; the
// first update (at the step's full length) is checked against `first` (angle from the facing in units of s,
// and the reach after it).
void CheckStep(int character, int state, double sideSign, double firstAngle, double firstReach,
               const std::vector<StepFrame>& frames)
{
    SCOPED_TRACE("character " + std::to_string(character) + ", state " + std::to_string(state));
    gPlayerCharacter = uint8_t(character);
    gPlayer.facing = 0.25;
    gSwingSide = 1;
    gMeleeSpin = 0;
    SetMeleeState(state);
    const double s = sideSign * gSwingSide;
    UpdatePlayerShields();
    EXPECT_NEAR(gMeleeAngle, 0.25 + firstAngle * s, 1e-12) << "first frame's angle";
    if (!std::isnan(firstReach)) {
        EXPECT_NEAR(gMeleeReach, firstReach, 1e-12) << "first frame's reach";
    }
    std::map<int, std::pair<double, double>> change;
    while (gPlayerMoveState == state) {
        const int f = gSwordAttackFrames;
        const double angle = gMeleeAngle, reach = gMeleeReach;
        UpdatePlayerShields();
        change[f] = {gMeleeAngle - angle, gMeleeReach - reach};
    }
    for (const StepFrame& e : frames) {
        ASSERT_TRUE(change.count(e.frames)) << "F " << e.frames;
        EXPECT_NEAR(change[e.frames].first, e.turn * s, 1e-12) << "turn at F " << e.frames;
        if (!std::isnan(e.reachDelta)) {
            EXPECT_NEAR(change[e.frames].second, e.reachDelta, 1e-12) << "reach at F " << e.frames;
        }
    }
}

TEST_F(PinnedValuesTest, LisetteSwingsHerBladeByTheStepsAngles)
{
    BeginWith(0);
    // Set-up: step 1 at facing - 0.5, step 2 at facing + 0.5. Per frame: 0.1 s above F 28, 0.26 s for F 10..28,
    // 0.05 s below 10; s = the weapon side in step 1 and the other side in step 2.
    const std::vector<StepFrame> swing = {
        {31, 0.1, NAN}, {29, 0.1, NAN}, {28, 0.26, NAN}, {10, 0.26, NAN}, {9, 0.05, NAN}, {1, 0.05, NAN}};
    CheckStep(0, 3, 1.0, -0.5 + 0.1, NAN, swing);
    CheckStep(0, 5, -1.0, -0.5 + 0.1, NAN, swing); // facing + 0.5 = facing - 0.5 * s with s = -1
    // Step 3 holds the blade at the facing.
    CheckStep(0, 7, 1.0, 0.0, NAN, {{23, 0.0, 0.0}, {6, 0.0, 0.0}});
}

TEST_F(PinnedValuesTest, LionsSecondAndThirdSteps)
{
    BeginWith(1);
    // Step 2 (s = the weapon side): angle = facing - 1.57 s, reach 0.4, then each frame -0.25 s; reach +0.1
    // above F 12; below F 6 a further -0.2 s and reach -0.2.
    CheckStep(1, 5, 1.0, -1.57 - 0.25, 0.5,
              {{17, -0.25, 0.1}, {13, -0.25, 0.1}, {12, -0.25, 0.0}, {6, -0.25, 0.0}, {5, -0.45, -0.2}, {1, -0.45, -0.2}});
    // Step 3: the blade stays at the facing with its reach.
    CheckStep(1, 7, 1.0, 0.0, NAN, {{31, 0.0, 0.0}, {24, 0.0, 0.0}, {5, 0.0, 0.0}});
}

TEST_F(PinnedValuesTest, CoronasSecondAndThirdSteps)
{
    BeginWith(2);
    // Step 2 without a hit (k = 1): angle = facing - 1.07 s, reach 0.8; each frame -0.125 s; reach +0.1 above
    // F 22; below F 16 a further -0.2 s; below F 12 reach -0.1.
    CheckStep(2, 5, 1.0, -1.07 - 0.125, 0.9,
              {{27, -0.125, 0.1}, {23, -0.125, 0.1}, {22, -0.125, 0.0}, {16, -0.125, 0.0}, {15, -0.325, 0.0},
               {12, -0.325, 0.0}, {11, -0.325, -0.1}, {1, -0.325, -0.1}});
    // Step 3: reach 1.4 on its first frame, x1.01 above F 26, x0.92 from F 20 down; the angle holds.
    gMeleeReach = 0.3;
    CheckStep(2, 7, 1.0, 0.0, 1.4 * 1.01, {{27, 0.0, NAN}, {26, 0.0, 0.0}, {21, 0.0, 0.0}, {5, 0.0, NAN}});
    // The reach factors themselves, from a known start.
    gPlayerCharacter = 2;
    SetMeleeState(7);
    std::map<int, double> reach;
    while (gPlayerMoveState == 7) {
        const int f = gSwordAttackFrames;
        UpdatePlayerShields();
        reach[f] = gMeleeReach;
    }
    EXPECT_NEAR(reach[27], reach[28] * 1.01, 1e-12);
    EXPECT_NEAR(reach[20], reach[21] * 0.92, 1e-12);
    EXPECT_NEAR(reach[5], reach[6] * 0.92, 1e-12);
}

TEST_F(PinnedValuesTest, EnemiesAimAtThePointOneFrameAheadOfThePlayer)
{
    BeginWith(0);
    for (int k = 0; k < 3; ++k) {
        const double x0 = gPlayer.worldX, y0 = gPlayer.worldY;
        Frame(600, 200); // the cursor up and right: the character flies that way
        const double vx = gPlayer.worldX - x0, vy = gPlayer.worldY - y0;
        ASSERT_GT(std::hypot(vx, vy), 0.5) << "the character must move for the test to mean anything";
        EXPECT_NEAR(gPlayerVelocity[0], vx, 1e-9);
        EXPECT_NEAR(gPlayerVelocity[1], vy, 1e-9);
        EXPECT_NEAR(gPlayerLeadPoint[0], gPlayer.worldX + vx, 1e-9);
        EXPECT_NEAR(gPlayerLeadPoint[1], gPlayer.worldY + vy, 1e-9);
    }
}

TEST_F(PinnedValuesTest, AFreeShieldTakesALaserWithin50PxOfItsLineAndIsPushedToTheFarSide)
{
    BeginWith(0);
    constexpr double kX = 3000.0, kY = 5000.0, kCx = kX + 100.0;
    struct Case {
        double offset; // of the beam's line from the circle's centre (+ below it)
        int result;
        double pushAngle; // angle + 1.2 x side, side the sign of the circle from the beam
    } cases[] = {{0.0, 1, 1.2}, {49.0, 1, -1.2}, {-49.0, 1, 1.2}, {51.0, 0, 0.0}, {-51.0, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("beam " + std::to_string(c.offset) + " px off");
        gPlayer.worldX = kX;
        gPlayer.worldY = kY;
        RestShieldAt(kCx, kY);
        gShieldHitCircles[0] = ShieldHitCircle{kCx, kY, 30.0};
        gShieldBusy[0] = 0;
        gShieldGuarding[0] = 0;
        gInvulnerableTicks = 0;
        EXPECT_EQ(ResolveLaserAgainstShield(kCx - 300.0, kY + c.offset, 0.0), c.result);
        if (c.result == 1) {
            ASSERT_EQ(gShieldPush[0].frames, 80);
            EXPECT_NEAR(std::atan2(gShieldPush[0].stepY, gShieldPush[0].stepX), c.pushAngle, 1e-9);
        } else {
            EXPECT_EQ(gShieldPush[0].frames, 0);
        }
    }
}

TEST_F(PinnedValuesTest, TheSlashSpraysSideIsTheSignOfTheWrappedDifference)
{
    struct Case {
        double a, b;
        int side;
    } cases[] = {{0.0, 0.5, 1}, {0.0, -0.5, -1}, {1.0, 1.0, 1}, {3.0, -3.0, 1}, {-3.0, 3.0, -1}};
    for (const Case& c : cases) EXPECT_EQ(SpawnSlashSpray(0.0, 0.0, c.a, c.b), c.side) << c.a << " -> " << c.b;
}

TEST_F(PinnedValuesTest, ARivalsShieldInTheDrawingBoxKeepsItsUnitOnScreen)
{
    BeginWith(0);
    struct Case {
        int x, y;
        uint8_t onScreen;
    } cases[] = {{400, 300, 1}, {-160, -200, 1}, {960, 800, 1}, {-161, 300, 0}, {400, 801, 0}};
    for (const Case& c : cases) {
        gShields[1].screenX = c.x;
        gShields[1].screenY = c.y;
        EXPECT_EQ(DrawEquipmentModelAura(0, 1), c.onScreen) << c.x << ", " << c.y;
    }
    // Through the unit pass: a rival of draw kind 26 in view stays on screen (and so launches no off-screen
    // missiles).
    gShields[1].screenX = 400;
    gShields[1].screenY = 300;
    ResetUnit(5);
    UnitRecord& rival = gUnits[5];
    rival.alive = 1;
    rival.worldX = gCameraCenterX;
    rival.worldY = gCameraCenterY;
    rival.drawKind = UnitDrawKindStage4Rival;
    rival.drawLayer = 1;
    DrawUnits(0, gCameraCenterX - 400.0, gCameraCenterY - 300.0);
    EXPECT_EQ(rival.onScreen, 1);
}

} // namespace
