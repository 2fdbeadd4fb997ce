// The player's flight: the zoom of the speed counter, the steering circle, a mouse path flown frame by frame
// with the camera following, the roll, the out-of-area drain, the knock-back and the pose at stage start.
#include "tests/player/player_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using playertest::PlayerTest;

class PoseTest : public PlayerTest {};

// No steering this frame (the aim assist holds the step), so the counter is read as it was set.
void MoveWithoutSteering()
{
    gPressAimAssist = 2;
    gBoostFrames = 0;
    MovePlayerByMouse();
    gPressAimAssist = 0;
}

TEST_F(PoseTest, TheSpeedCounterZoomsTheCameraDownToTheCharactersFloor)
{
    struct Case {
        int character;
        int counter;
        int overboost;
        double zoom;
    } cases[] = {
        {0, 59, 0, 1.0},
        {0, 200, 0, 1.0 - 140 * 0.0010416666},
        {0, 299, 0, 1.0 - 239 * 0.0010416666},
        {0, 300, 0, 0.75}, // the floor as it stands, not the formula's value
        {1, 29, 0, 1.0},
        {1, 100, 0, 1.0 - 70 * 0.0010416666},
        {1, 161, 0, 0.86375},
        {2, 175, 0, 0.88},
        {2, 250, 0, 0.88}, // past the cap
        {0, 300, 100, 0.5625}, // full overboost squares the zoom
        {0, 300, 50, 0.75 * (1.0 - 50 * 0.01 * 0.25)},
        {0, 10, 100, 1.0},
    };
    for (const Case& c : cases) {
        BeginWith(c.character);
        gSpeedCounter = int16_t(c.counter);
        gOverboostZoom = int8_t(c.overboost);
        MoveWithoutSteering();
        SCOPED_TRACE("character " + std::to_string(c.character) + ", counter " + std::to_string(c.counter) +
                     ", overboost " + std::to_string(c.overboost));
        EXPECT_EQ(gCameraZoom, c.zoom);
        EXPECT_EQ(gEffectiveZoom, gCameraZoom);
        EXPECT_EQ(gSpeedCounter, c.counter) << "nothing steered";
        if (c.overboost) {
            EXPECT_EQ(gWingTrailTimer, 30) << "overboost trails the wings";
        }
        gOverboostZoom = 0;
    }
}

TEST_F(PoseTest, TheOffsetDriftsTowardTheCursorInsideTheSteeringCircle)
{
    struct Case {
        const char* what;
        double posX, posY;      // exact screen position before
        int cursorX, cursorY;
        int counter;
        int boost;
        double facing;
        double expectX, expectY; // screen position after
        int expectCounter;
        double expectFacing;
    } cases[] = {
        {"a far cursor clamps the offset to the circle, the counter keeps", 440.5, 300.0, 700, 299, 100, 0, 0.0,
         400.0 + 44.5 * 40.0 / 44.0, 300.0, 100, 0.0},
        {"a boost widens the circle; inside it the counter falls by 4", 440.5, 300.0, 700, 299, 100, 10, 0.0,
         444.5, 300.0, 96, 0.0},
        {"a turn of more than 0.06 costs 3 more", 400.5, 300.5, 500, 400, 100, 0, 0.0,
         400.5 + 4.0 * std::cos(0.7853981633974483), 300.5 + 4.0 * std::sin(0.7853981633974483), 93,
         0.7853981633974483},
        {"the counter stops at 0", 400.5, 300.5, 500, 400, 5, 0, 0.0,
         400.5 + 4.0 * std::cos(0.7853981633974483), 300.5 + 4.0 * std::sin(0.7853981633974483), 0,
         0.7853981633974483},
        {"a cursor level with the player leaves the facing", 400.5, 300.5, 790, 304, 100, 0, 0.3,
         400.5 + 4.0 * std::cos(std::atan2(4.0, 390.0)), 300.5 + 4.0 * std::sin(std::atan2(4.0, 390.0)), 93, 0.3},
    };
    BeginWith(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCameraZoom = 1.0;
        gPlayerScreenPos[0] = c.posX;
        gPlayerScreenPos[1] = c.posY;
        gPlayer.screenX = TruncToInt(c.posX - 0.5);
        gPlayer.screenY = TruncToInt(c.posY - 0.5);
        gSteerCursorX = c.cursorX;
        gSteerCursorY = c.cursorY;
        gSpeedCounter = int16_t(c.counter);
        gBoostLevel = uint8_t(c.boost);
        gBoostHold = 5;
        gPlayer.facing = c.facing;
        MovePlayerByMouse();
        EXPECT_NEAR(gPlayerScreenPos[0], c.expectX, 1e-9);
        EXPECT_NEAR(gPlayerScreenPos[1], c.expectY, 1e-9);
        EXPECT_EQ(gPlayer.screenX, TruncToInt(gPlayerScreenPos[0] - 0.5));
        EXPECT_EQ(gSpeedCounter, c.expectCounter);
        EXPECT_DOUBLE_EQ(gPlayer.facing, c.expectFacing);
    }
}

TEST_F(PoseTest, APlayerOnTheCentreWithNoPullFliesAtAngleZeroOnTheZoomTermAlone)
{
    BeginWith(0);
    gCameraZoom = 1.0;
    gPlayerScreenPos[0] = 400.0;
    gPlayerScreenPos[1] = 300.0;
    gPlayer.screenX = 399;
    gPlayer.screenY = 299;
    gSteerCursorX = 410; // within 30 px: no steering speed
    gSteerCursorY = 310;
    gFlightAngle = 1.0;
    gSpeedCounter = 0;
    MovePlayerByMouse();
    EXPECT_EQ(gFlightAngle, 0.0);
    EXPECT_EQ(gFlightSpeed, 0.0) << "(1 - zoom) x 12 with the zoom at 1";
    EXPECT_EQ(gFlightStepX, 0.0);
}

// A mouse path flown frame by frame: the steering cursor chases the mouse, the next frame's flight steers by
// where it got to, the camera moves with the player, and the speed and the zoom follow the counter.
TEST_F(PoseTest, TheCharacterFollowsAMousePathWithTheCameraAndTheZoom)
{
    BeginWith(0);
    gSpeedCounter = 300; // as a dash run up to the cap leaves it
    struct Point {
        int x, y;
    };
    std::vector<Point> path;
    for (int f = 0; f < 240; ++f) // a wide arc round the screen, then back onto the player
        path.push_back({400 + TruncToInt(300 * std::cos(f * 0.02)), 300 + TruncToInt(240 * std::sin(f * 0.02))});
    for (int f = 0; f < 120; ++f) path.push_back({0, 0});

    double previousZoom = 0.0;
    int fastFrames = 0;
    for (size_t f = 0; f < path.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        if (f >= 240) path[f] = {ZoomScreenX(gPlayer.screenX), ZoomScreenY(gPlayer.screenY)};
        const int cursorX = gSteerCursorX, cursorY = gSteerCursorY;
        const double facing = gPlayer.facing;
        const double dx = cursorX - ZoomScreenX(gPlayer.screenX);
        const double dy = cursorY - ZoomScreenY(gPlayer.screenY);
        const double camX = gCameraCenterX, camY = gCameraCenterY;

        Frame(path[f].x, path[f].y);

        // The flight steered by last frame's cursor; the cursor then chased the mouse.
        const double expectedFacing = std::fabs(dx) > 4 && std::fabs(dy) > 4 ? std::atan2(dy, dx) : facing;
        EXPECT_DOUBLE_EQ(gPlayer.facing, expectedFacing);
        EXPECT_EQ(gSteerCursorX, TruncToInt((gMouseX - cursorX) * 0.16 + cursorX));
        EXPECT_EQ(gSteerCursorY, TruncToInt((gMouseY - cursorY) * 0.16 + cursorY));

        EXPECT_LT(std::hypot(gPlayerScreenPos[0] - 400.0, gPlayerScreenPos[1] - 300.0), 41.0)
            << "the circle counts whole pixels";
        EXPECT_NEAR(gCameraCenterX - camX, gFlightStepX, 1e-9) << "the camera takes the player's step";
        EXPECT_NEAR(gCameraCenterY - camY, gFlightStepY, 1e-9);
        EXPECT_NEAR(gPlayer.worldX, gPlayer.screenX + gCameraCenterX - 400.0, 1e-6);
        EXPECT_NEAR(std::hypot(gFlightStepX, gFlightStepY), gFlightSpeed, 1e-9);

        const int c = gSpeedCounter;
        const double zoom = c < 60 ? 1.0 : c >= 300 ? 0.75 : 1.0 - (c - 60) * 0.0010416666;
        EXPECT_EQ(gCameraZoom, zoom);
        if (f < 240 && gCameraZoom == 0.75) {
            // Out at full speed: the zoom term and the cruising speed.
            EXPECT_EQ(gFlightSpeed, 7.0);
            EXPECT_EQ(gWingTrailTimer, 29) << "set to 30 by the flight, less this frame's count";
            ++fastFrames;
        }
        if (f >= 241) {
            EXPECT_GE(gCameraZoom, previousZoom) << "drifting inside the circle lets the counter fall";
        }
        previousZoom = gCameraZoom;
    }
    EXPECT_GT(fastFrames, 200) << "a gentle arc keeps the counter at the cap";
    EXPECT_EQ(gCameraZoom, 1.0) << "back at rest, the camera zoomed in again";
    EXPECT_EQ(gSpeedCounter, 0);
}

TEST_F(PoseTest, ARollJumpsTheFlightAngleHoldsTheStepAndEndsInTheFinishingStrike)
{
    BeginWith(0);
    gCameraZoom = 1.0;
    gPlayerScreenPos[0] = 440.5;
    gPlayerScreenPos[1] = 300.0;
    gPlayer.screenX = 440;
    gPlayer.screenY = 300;
    gSteerCursorX = 440; // on the player: no pull, the flight keeps along the offset (angle 0)
    gSteerCursorY = 300;
    gSpeedCounter = 0;
    gShieldForceRam[0] = 1;

    gPressRollRight = 2; // right held, left pressed this frame
    gPressRollLeft = 1;
    MovePlayerByMouse();
    EXPECT_DOUBLE_EQ(gFlightAngle, 0.54);
    EXPECT_EQ(gPlayerPoseCode, 30);
    EXPECT_DOUBLE_EQ(gFlightSpeed, 6.0) << "the roll's burst replaces the speed term";
    const double stepX = gFlightStepX, stepY = gFlightStepY;

    gPressRollRight = gPressRollLeft = 0;
    for (int pose = 29; pose > 10; --pose) {
        MovePlayerByMouse();
        EXPECT_EQ(gPlayerPoseCode, pose);
        EXPECT_EQ(gFlightStepX, stepX) << "the roll's step is reused";
        EXPECT_EQ(gFlightStepY, stepY);
    }
    EXPECT_EQ(gPlayerMoveState, 0);
    MovePlayerByMouse();
    EXPECT_EQ(gPlayerPoseCode, 10);
    EXPECT_EQ(gPlayerMoveState, -30) << "226 as a signed byte: the second recovery";
    EXPECT_EQ(gSwordAttackFrames, 30);
    EXPECT_EQ(gShieldForceRam[0], 0);
    EXPECT_DOUBLE_EQ(gFlightStepX, stepX * 0.55);
    const double cutX = gFlightStepX;
    MovePlayerByMouse();
    EXPECT_EQ(gFlightStepX, cutX) << "the cut step is kept, not cut again";
}

TEST_F(PoseTest, RollKeyMomentumTurnsTheFlightAndDiesAway)
{
    BeginWith(1);
    gFlightAngle = 0.0;
    gTurnMomentum = 0;
    gPressRollRight = 2;
    gPressRollLeft = 0;
    int v = ApplyRollKeys(3);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(gTurnMomentum, 1);
    EXPECT_DOUBLE_EQ(gFlightAngle, 0.6 / 30.0);
    for (int k = 0; k < 40; ++k) ApplyRollKeys(3);
    EXPECT_EQ(gTurnMomentum, 30) << "held at 30";
    gPressRollRight = 0;
    const int expected[] = {28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 9, 8};
    for (int m : expected) {
        ApplyRollKeys(3);
        EXPECT_EQ(gTurnMomentum, m) << "two a frame above 10, then one";
    }
}

TEST_F(PoseTest, OutsideTheMapTheDrainFollowsItsSchedule)
{
    BeginWith(0);
    int32_t shield = gShield;
    for (int f = 1; f <= 200; ++f) {
        gSixFrameTick = uint8_t(f % 6);
        gHitStun = 0;
        CheckOutOfArea(-10.0, 500.0);
        const int held = std::min(f, 180);
        ASSERT_EQ(gOutOfAreaFrames, held) << "frame " << f;
        // One a frame on odd ticks up to frame 95, then nothing until 177, then two a frame.
        if (f <= 95) shield -= (f % 6) & 1;
        else if (f > 177) shield -= 2;
        ASSERT_EQ(gShield, shield) << "frame " << f;
        ASSERT_EQ(gHitStun, 90) << "every drained frame stuns the shield";
    }
    CheckOutOfArea(500.0, 500.0);
    EXPECT_EQ(gOutOfAreaFrames, 0) << "back inside";
    gEnemyFireEnabled = 0;
    CheckOutOfArea(-10.0, 500.0);
    EXPECT_EQ(gOutOfAreaFrames, 0) << "nothing before combat";
    EXPECT_EQ(gShield, shield);
}

// Outside the map the drain first breaks the shield; from then on it takes life instead, on the same
// schedule: one on odd ticks up to frame 95, nothing but the shake to frame 177, then two a frame. Life at 0
// starts the defeat, which ends the drain with combat.
TEST_F(PoseTest, OutsideTheMapTheDrainBreaksTheShieldThenTakesLifeIntoDefeat)
{
    BeginWith(0);
    ASSERT_EQ(gLife, 800) << "Lisette's full life";
    int f = 0;
    auto outside = [&f] {
        ++f;
        gSixFrameTick = uint8_t(f % 6);
        gHitShake = 0;
        CheckOutOfArea(-10.0, 500.0);
    };
    while (gShieldRecovery == 0 && f < 1000) outside();
    ASSERT_GT(gShieldRecovery, 0) << "the drain broke the shield";
    EXPECT_EQ(gLife, 800) << "not a point of life while the shield stood";

    CheckOutOfArea(500.0, 500.0); // back inside: the count starts again
    f = 0;
    int life = 800;
    while (gDefeatTimer == 0 && f < 1000) {
        outside();
        const bool drained = f > 95 || f % 2 == 1;
        life -= f <= 95 ? (f % 2) : f <= 177 ? 0 : 2;
        ASSERT_EQ(gLife, life) << "frame " << f;
        ASSERT_EQ(gHitShake, drained ? 4 : 0) << "frame " << f;
        ASSERT_EQ(gHitStun, 0) << "a broken shield is not stunned, frame " << f;
        if (gLife > 0) {
            ASSERT_EQ(gDefeatTimer, 0) << "frame " << f;
        }
    }
    // 800 - 48 odd frames up to 95, then two a frame from 178: 0 at frame 177 + 376.
    EXPECT_EQ(f, 553);
    EXPECT_EQ(gLife, 0);
    EXPECT_EQ(gDefeatTimer, 1);
    EXPECT_EQ(gEnemyFireEnabled, 0);
    EXPECT_EQ(gPlayerPoseCode, 29);
    outside();
    EXPECT_EQ(gLife, 0) << "no drain once combat is off";
}

TEST_F(PoseTest, TheKnockbackIsAddedToTheStepAndDecaysInItsLastTwentyFrames)
{
    BeginWith(0);
    gCameraZoom = gEffectiveZoom = 1.0;
    gPlayerKnockback = KnockbackStep{10.0, -5.0, 22};
    double x = 10.0, y = -5.0;
    for (int frames = 21; frames >= 0; --frames) {
        IntegratePlayerMotion(0, 0);
        if (frames < 20) {
            x *= 0.8;
            y *= 0.8;
        }
        if (frames == 0) x = y = 0.0;
        ASSERT_EQ(gPlayerKnockback.frames, frames);
        EXPECT_DOUBLE_EQ(gFlightStepX, x) << frames << " frames left";
        EXPECT_DOUBLE_EQ(gFlightStepY, y);
    }
    EXPECT_EQ(gPlayerKnockback.stepX, 0.0);
}

TEST_F(PoseTest, AStageStartsTheCharacterRightOfTheCentreFlyingRight)
{
    const double floors[3] = {0.75, 0.86375, 0.88};
    const double radarPropScales[3] = {1.0, 1.25, 1.0};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        BeginWith(c);
        EXPECT_EQ(gPlayer.screenX, 460);
        EXPECT_EQ(gPlayer.screenY, 300);
        EXPECT_EQ(gPlayerScreenPos[0], 460.5);
        EXPECT_EQ(gSteerCursorX, 559) << "trunc(60 x 2.66 + 400)";
        EXPECT_EQ(gSteerCursorY, 300);
        EXPECT_EQ(gCameraZoom, 1.0);
        EXPECT_EQ(gZoomFloor, floors[c]);
        EXPECT_EQ(gRadarPropScale, radarPropScales[c]);
        EXPECT_EQ(gShields[0].characterIndex, c) << "the shield keeps its character through the shield reset";
        EXPECT_EQ(gSwingSide, -1);
        EXPECT_EQ(gMeleeCue, 255);

        const double x = gPlayer.worldX;
        Frame(559, 300);
        EXPECT_EQ(gFlightAngle, 0.0);
        EXPECT_GT(gPlayer.worldX, x);
    }
}

} // namespace
