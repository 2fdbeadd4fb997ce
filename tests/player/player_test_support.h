// Shared by the player's tests: a stage begun headless on the stand-in data with a chosen character, combat
// on and the opening frames behind it, and small helpers to drive whole frames with a mouse and buttons.
#pragma once

#include "player/player_local.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <cmath>

namespace playertest {

// The device camera the shield's pictures are rendered from: the pose's world matrix, eye (0, 0, -515), up
// (0, -0.1, 0), a field of view of 0.07853982 rad, depth 1..1000, the full ambient and the default light along +z.
inline KitDeviceRender ShieldCamera(double yaw, double pitch, double roll, double seconds)
{
    KitDeviceRender r{};
    ShieldYawPitchRoll(yaw, pitch, roll, r.world);
    r.eye[2] = -515.0;
    r.up[1] = -0.1;
    r.fovY = 0.07853982;
    r.nearZ = 1.0;
    r.farZ = 1000.0;
    r.lightDirection[2] = 1.0;
    r.ambient = 0xFFFFFF;
    r.seconds = seconds;
    return r;
}

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

class PlayerTest : public ingametest::GameTest {
protected:
    // A stage of the character, as a run's first stage, then combat on and past the frames where the
    // steering cursor waits (the stage sequence would do that at frame 289).
    static void BeginWith(int character, int stage = 1)
    {
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.character = character;
        vqrunner::StartStage(setup);
        gEnemyFireEnabled = 1;
        gStageFrame = 300;
    }

    // One whole in-game frame with the mouse at (x, y) and the buttons down.
    static void Frame(int x, int y, int buttons = 0)
    {
        KitTestSetMouse(x, y, buttons);
        vqrunner::RunOneFrame();
    }

    static void SetKey(int key, bool down) { KitTestSetKey(key, down ? 1 : 0); }

    // Shield 0 still, on its owner's point, resting.
    static void RestShieldAt(double x, double y)
    {
        ShieldRecord& s = gShields[0];
        s.worldX = s.anchorX = x;
        s.worldY = s.anchorY = y;
        s.angle = s.anchorAngle = 0.0;
        gShieldTargets[0] = ShieldTarget{x, y, 0.0, 0};
        gShieldStates[0] = ShieldStateIdle;
        gShieldStateTimers[0] = 0;
        gShieldRecoil[0] = KnockbackStep{};
        gShieldPush[0] = KnockbackStep{};
        gShieldReleaseHold[0] = gShieldReleaseDecay[0] = 0;
        gShieldRelease[0][0] = gShieldRelease[0][1] = 0.0;
        gShieldGuarding[0] = 1;
        gShieldBusy[0] = 0;
    }

    static double ShieldDistanceTo(double x, double y)
    {
        return std::hypot(gShields[0].worldX - x, gShields[0].worldY - y);
    }
};

} // namespace playertest
