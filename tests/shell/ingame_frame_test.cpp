// The in-game frame: the order in which one frame reaches every system, the paused frame, the event
// hand-over, the six-frame tick and the small per-frame rules of the driver.
#include "player/player.h"
#include "shell/state_digest.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

namespace {

using ingametest::GameTest;
using ingametest::NotedOf;
using ingametest::OnlyNamed;
using ingametest::TracedSteps;

// Only the name's presence counts, anywhere in the log and however often it appears; the order of
// steps is not checked here.
bool Noted(const std::vector<std::string>& log, const char* name)
{
    return std::find(log.begin(), log.end(), name) != log.end();
}

// Each test starts on a running stage: the base set-up comes first, then StartStage, so no test
// has to start one itself.
class InGameFrameTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartStage();
    }

    // The steps of one frame.
    static std::vector<std::string> OneFrame() { return TracedSteps([] { vqrunner::RunOneFrame(); }); }
};

// The order the driver promises: the stage timers, the camera, the update list, then the draw list.
const std::vector<std::string> kFrameOrder = {
    "CheckPauseKey", "RecordReplayFrame", "ResetMarkerSlots", "CountLockOnsPerUnit", "ExpireFarPlayerMissiles",
    "RunStageScript", "MovePlayerByMouse", "UpdateRibbons", "MoveCamera",
    // the unit pass
    "AgeDashMarks", "ApplyKnockbacks", "BeginLockOnChoice", "UpdateShipParts", "UpdateHeldItemAndThrown",
    // the rest of the update
    "UpdateTargetTracking", "UpdateGunFire", "UpdateWeapons", "UpdatePlayerShields", "UpdateEnemyMissiles",
    "UpdateEnemyGunfire", "UpdateFlares", "BuildUnitArrowList", "UpdatePlayerMissiles", "UpdatePlayerShots",
    "CollideEnemyMissilesWithPlayer", "UpdateMeleeBladeHits", "UpdatePilotApproach", "UpdateInterceptBeam",
    "UpdateEffects", "UpdatePlayerState", "UpdateDefeatSequence", "UpdateMessageSlots", "UpdateDarkZoneLevels",
    "UpdateGaugeDisplay",
    // the draw
    "RenderRadarBackground", "DrawModeLabel", "DrawFarBackground", "DrawNearBackground", "DrawShieldCursorGlow",
    "DrawDashMarks", "DrawProps", "DrawEffectsBackLayer", "DrawRadarMarkers", "DrawShipParts", "DrawSoulFires",
    "DrawHeldItemAndThrown", "DrawDarkZoneShade", "DrawPlayerShields", "DrawPlayer", "DrawPlayerSpecialMove",
    "DrawWeaponOverlays", "DrawPlayerMissileSprites", "DrawEffects", "DrawEnemyGunfire", "DrawScreenFlash",
    "DrawRibbons", "DrawLockOnSight", "DrawReticle", "DrawHeldItemPanel", "DrawLockReticles", "DrawHud",
    "DrawPlayerGauges", "DrawAmmoGauges", "DrawMessageSlots", "RunPauseScreen", "RunStageSequence",
};

TEST_F(InGameFrameTest, OneFrameReachesEverySystemInTheFixedOrder)
{
    // Only the steps that kFrameOrder names matter here; the driver's other calls, such as
    // PollInput and the draw's unit layers, are filtered out by OnlyNamed.
    auto log = OneFrame();
    // The log filtered to kFrameOrder's names is compared with kFrameOrder filtered to the names
    // the log holds, which checks order. A step that never ran passes this check, so the size
    // check below guards against a log that notes almost nothing.
    EXPECT_EQ(OnlyNamed(log, kFrameOrder), NotedOf(kFrameOrder, log));
    EXPECT_GT(NotedOf(kFrameOrder, log).size(), 20u) << "the frame notes its steps";
    // One frame from the stage start leaves the stage frame at 1.
    EXPECT_EQ(gStageFrame, 1);
}

// Every call of the frame driver, in the order it makes them.
std::vector<std::string> FrameSteps(bool sixFrameWork, bool boost)
{
    // These steps open every frame, ahead of the work that only runs every sixth frame.
    std::vector<std::string> steps = {"PollInput", "CheckPauseKey", "RecordReplayFrame", "UpdateStageTimers",
                                      "ResetMarkerSlots"};
    // The first frame (stage frame 0, tick 0) runs this work, and so does every sixth frame after
    // it, as the test of the six-frame tick shows.
    if (sixFrameWork)
        for (const char* step : {"CountLockOnsPerUnit", "ExpireFarPlayerMissiles", "RunStageScript"})
            steps.push_back(step);
    for (const char* step : {"MovePlayerByMouse", "UpdateRibbons", "MoveCamera", "UpdateInGameFrame", "UpdateUnits",
                             "UpdateTargetTracking", "UpdateGunFire", "UpdateWeapons", "UpdatePlayerShields",
                             "UpdateEnemyMissiles", "UpdateEnemyGunfire", "UpdateFlares", "BuildUnitArrowList",
                             "UpdatePlayerMissiles"})
        steps.push_back(step);
    // From stage frame 190 on, the boost update falls between the player's missiles and shots.
    if (boost) steps.push_back("UpdatePlayerBoost");
    for (const char* step :
         {"UpdatePlayerShots", "CollideEnemyMissilesWithPlayer", "UpdateMeleeBladeHits", "UpdatePilotApproach",
          "UpdateInterceptBeam", "UpdateEffects", "UpdatePlayerState", "UpdateDefeatSequence", "UpdateMessageSlots",
          "UpdateDarkZoneLevels", "UpdateGaugeDisplay", "TickStageTimer",
          // the draw
          "DrawInGameFrame", "RenderRadarBackground", "DrawModeLabel", "DrawMissileCounters", "DrawFarBackground",
          "DrawNearBackground", "DrawShieldCursorGlow", "DrawDashMarks", "DrawUnitsLayer99", "DrawProps",
          "DrawEffectsBackLayer", "DrawUnits", "DrawUnitsLayer97", "DrawDarkZoneShade", "DrawPlayerShields",
          "DrawPlayer", "DrawPlayerSpecialMove", "DrawWeaponOverlays", "DrawPlayerMissileSprites", "DrawEffects",
          "DrawEnemyGunfire", "DrawScreenFlash", "DrawRibbons", "DrawLockOnSight", "DrawReticle",
          "DrawHeldItemPanel", "DrawLockReticles", "DrawStageTimer", "DrawHud", "DrawScore", "DrawPlayerGauges",
          "DrawAmmoGauges", "DrawMessageSlots", "RunPauseScreen", "RunStageSequence", "DrawMouseCursor"})
        steps.push_back(step);
    return steps;
}

TEST_F(InGameFrameTest, EveryStepOfAFrameRunsInTheFixedOrderBuiltOrNot)
{
    struct Case {
        const char* name;
        int stageFrame;
        uint8_t sixFrameTick;
        bool sixFrameWork, boost;
    } cases[] = {
        {"first frame: the six-frame work, no boost yet", 0, 0, true, false},
        {"frame 189: no boost", 189, 3, false, false},
        {"frame 190: the boost between missiles and shots", 190, 3, false, true},
    };
    // The cases run one after another on the same stage; only the stage frame and the six-frame
    // tick are set anew before each traced frame.
    for (const Case& c : cases) {
        gStageFrame = c.stageFrame;
        gSixFrameTick = c.sixFrameTick;
        EXPECT_EQ(TracedSteps([] { vqrunner::RunOneFrame(); }), FrameSteps(c.sixFrameWork, c.boost)) << c.name;
    }

    // A paused frame polls, reads the pause key and draws the tooltip panel. It then makes every
    // call from DrawInGameFrame on, which is the whole draw half with none of the update. The list
    // is built without the six-frame work or the boost because neither of them is part of the
    // draw.
    gPaused = 1;
    std::vector<std::string> paused = {"PollInput", "CheckPauseKey", "DrawTooltipPanel"};
    const auto all = FrameSteps(false, false);
    paused.insert(paused.end(), std::find(all.begin(), all.end(), "DrawInGameFrame"), all.end());
    EXPECT_EQ(TracedSteps([] { vqrunner::RunOneFrame(); }), paused) << "a paused frame only draws";
}

TEST_F(InGameFrameTest, APausedFrameDrawsEverythingAndChangesNothing)
{
    // Ten frames first, so the pause is checked on a stage that has moved, not on its start state.
    for (int f = 0; f < 10; ++f) vqrunner::RunOneFrame();
    gPaused = 1;
    StateSnapshot before, after;
    CaptureStateSnapshot(before);
    // Both the digest and the field-by-field comparison must hold, so a change that one of them
    // misses still fails.
    const uint64_t digest = ComputeStateDigest();
    auto log = OneFrame();
    CaptureStateSnapshot(after);
    EXPECT_EQ(ComputeStateDigest(), digest);
    EXPECT_EQ(DescribeStateDifferences(before, after), std::vector<std::string>{});

    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "PollInput");
    EXPECT_EQ(log[1], "CheckPauseKey") << "the pause key is read right after the input";
    // None of the update steps may run, not even the replay recorder.
    for (const char* update : {"RecordReplayFrame", "ResetMarkerSlots", "UpdateEffects", "MovePlayerByMouse"})
        EXPECT_FALSE(Noted(log, update)) << update;
    for (const char* draw : {"RenderRadarBackground", "DrawHud", "RunPauseScreen", "RunStageSequence"})
        EXPECT_TRUE(Noted(log, draw)) << draw;
}

TEST_F(InGameFrameTest, AnEventAskedForDuringTheUpdateStartsAfterThisFramesDraw)
{
    // The event is asked for before the frame. After it, the scene has changed to the event, the
    // in-game scene is saved to come back to, and the fade starts at -120.
    gEventRequest = 1;
    gEventId = 3;
    auto log = OneFrame();
    EXPECT_EQ(gSceneId, SceneEvent);
    EXPECT_EQ(gEventSavedScene, SceneInGame);
    EXPECT_EQ(gEventFade, -120);
    // The message slots are reset after the update's last step, UpdateGaugeDisplay, and before
    // RunStageSequence.
    auto order = OnlyNamed(log, {"UpdateGaugeDisplay", "ResetAllMessageSlots", "RunStageSequence"});
    EXPECT_EQ(order, (std::vector<std::string>{"UpdateGaugeDisplay", "ResetAllMessageSlots", "RunStageSequence"}));
}

TEST_F(InGameFrameTest, TheSixFrameWorkRunsOnTheFirstFrameAndEverySixthAfter)
{
    // The invulnerable ticks fall once per run of the six-frame work: 3 becomes 2 at frame 1 and 1
    // at frame 7.
    gInvulnerableTicks = 3;
    std::vector<int> scriptFrames, phaseFrames;
    uint8_t phase = gBlinkPhase;
    for (int f = 1; f <= 160; ++f) {
        auto log = OneFrame();
        if (Noted(log, "RunStageScript")) scriptFrames.push_back(f);
        if (gBlinkPhase != phase) phaseFrames.push_back(f);
        phase = gBlinkPhase;
        if (f == 1) { EXPECT_EQ(gInvulnerableTicks, 2); }
        if (f == 7) { EXPECT_EQ(gInvulnerableTicks, 1); }
    }
    ASSERT_GE(scriptFrames.size(), 3u);
    EXPECT_EQ(scriptFrames[0], 1);
    EXPECT_EQ(scriptFrames[1], 7);
    EXPECT_EQ(scriptFrames[2], 13);
    // The work runs at frames 1 + 6k up to 160, which is k from 0 to 26, so 27 runs.
    EXPECT_EQ(scriptFrames.size(), 27u);
    // The flips fall on every ninth run of the six-frame work: 49 = 1 + 8·6, then 103 and 157,
    // each 54 frames on.
    EXPECT_EQ(phaseFrames, (std::vector<int>{49, 103, 157})) << "the blink phase flips every 54 frames";
}

TEST_F(InGameFrameTest, TheCycleCountsElevenDownToZero)
{
    std::vector<int> cycle;
    for (int f = 0; f < 13; ++f) {
        vqrunner::RunOneFrame();
        cycle.push_back(gCycle12);
    }
    // The first frame after the start already reads 11. The thirteenth frame wraps from 0 back to
    // 11.
    EXPECT_EQ(cycle, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11}));
}

TEST_F(InGameFrameTest, TheBoostUpdateWaitsForFrame190AndALivingPlayer)
{
    struct Case {
        int stageFrame;
        int defeatTimer;
        bool boost;
    } cases[] = {{189, 0, false}, {190, 0, true}, {400, 0, true}, {400, 5, false}};
    for (const Case& c : cases) {
        gStageFrame = c.stageFrame;
        gDefeatTimer = c.defeatTimer;
        EXPECT_EQ(Noted(OneFrame(), "UpdatePlayerBoost"), c.boost) << "frame " << c.stageFrame;
    }
    // The timer is put back to zero so the player counts as living for the frames that follow.
    gDefeatTimer = 0;
}

TEST_F(InGameFrameTest, TheFullMapKeySkipsTheRadarPicture)
{
    EXPECT_TRUE(Noted(OneFrame(), "RenderRadarBackground"));
    // While the full-map key is held the radar picture is skipped. Releasing the key afterwards
    // restores the normal frame.
    KitTestSetKey(gActionKeys[KeyActionFullMap], 1);
    EXPECT_FALSE(Noted(OneFrame(), "RenderRadarBackground"));
    KitTestSetKey(gActionKeys[KeyActionFullMap], 0);
}

TEST_F(InGameFrameTest, TheShieldBarStepsOneUnitTowardItsTarget)
{
    struct Case {
        int shield, max;
        int8_t length, expected;
    } cases[] = {
        {600, 600, 0, 1},   {600, 600, 79, 80}, {600, 600, 80, 80}, {300, 600, 50, 49},
        {0, 600, 0, 0},     {599, 600, 80, 79}, {500, 0, 33, 33}, // no maximum: the bar stays
    };
    for (const Case& c : cases) {
        gShield = c.shield;
        gShieldMax = c.max;
        gShieldBarLength = c.length;
        vqrunner::RunOneFrame();
        EXPECT_EQ(gShieldBarLength, c.expected) << c.shield << "/" << c.max << " from " << int(c.length);
    }
    // The shield values are cleared so later frames do not keep stepping the bar.
    gShield = gShieldMax = 0;
}

TEST_F(InGameFrameTest, TheCameraFollowsTheFlightOnlyWhileThePlayerFlies)
{
    const double x = gCameraCenterX;
    gPlayerFlying = 1;
    vqrunner::RunOneFrame();
    // While the player flies, the camera centre moves by exactly the frame's flight step.
    EXPECT_EQ(gCameraCenterX, x + gFlightStepX) << "the camera takes the frame's flight step";
    const double flown = gCameraCenterX;
    gPlayerFlying = 0;
    // The step is set while the player is not flying: the frame clears it to zero and the camera
    // stays where the flight left it.
    gFlightStepX = 5.0;
    vqrunner::RunOneFrame();
    EXPECT_EQ(gFlightStepX, 0.0);
    EXPECT_EQ(gCameraCenterX, flown);
}

TEST_F(InGameFrameTest, TheShieldHistoryKeepsTheLastTenGrabPoints)
{
    for (int f = 0; f < 12; ++f) {
        // The grab point is set before each frame, so frame f records 100 + f.
        gShields[0].worldX = 100.0 + f;
        vqrunner::RunOneFrame();
    }
    // Slot 0 holds the newest point, from the twelfth frame (111), and slot 9 holds the tenth
    // newest (102). The points from the first two frames, 100 and 101, are gone.
    EXPECT_EQ(gShieldHistory[0][0][0], 111.0);
    EXPECT_EQ(gShieldHistory[0][9][0], 102.0);
}

} // namespace

namespace {

// A pause held open at the steps of the stage sequence: its passes leave the game as the pass that reached
// the step left it, whether the pause key opened it during combat or the stage's script opened the tutorial
// page after the goal (when the key no longer pauses).
TEST_F(InGameFrameTest, APauseHeldOpenAtAStepOfTheStageSequenceLeavesTheGameAlone)
{
    constexpr int kPauseKey = 1;
    constexpr int kGoalFrame = 400; // the clear sequence then starts at 405
    struct Case {
        const char* name;
        int frame;
        bool afterGoal;
    };
    const Case cases[] = {
        {"combat starts", 289, false},
        {"the opening dialogue is posted", 359, false},
        {"the clear sequence starts", 405, true},
        {"the goal's rumble countdown runs", 420, true},
        {"the coins fly to the player", 439, true},
    };
    // Each case restarts the stage, so no case depends on where the previous one stopped.
    for (const Case& c : cases) {
        StartStage();
        while (gStageFrame < c.frame) {
            // In the after-goal cases the goal is checked at frame 400, so that the clear sequence
            // is running by the case's frame.
            if (c.afterGoal && gStageFrame == kGoalFrame) ResetAndCheckStageGoal();
            vqrunner::RunOneFrame();
        }
        if (c.afterGoal) {
            // These asserts confirm that the clear sequence has started and the rumble countdown
            // is under way before the pause opens.
            ASSERT_GT(gStageClearFrame, 0) << c.name;
            ASSERT_LT(gRumbleStopCountdown, 100) << c.name;
            OpenTutorialPause(); // as the stage's script opens it
        } else {
            // The key is down for one frame only, then released, so the passes held below do not
            // see it pressed.
            KitTestSetKey(kPauseKey, 1);
            vqrunner::RunOneFrame();
            KitTestSetKey(kPauseKey, 0);
        }
        ASSERT_EQ(gPaused, 1) << c.name;
        StateSnapshot before, after;
        vqrunner::CapturePlayedState(before);
        // Twenty passes of the open pause. Afterwards the game must still be paused and its played
        // state unchanged.
        for (int pass = 0; pass < 20; ++pass) vqrunner::RunOneFrame();
        vqrunner::CapturePlayedState(after);
        ASSERT_EQ(gPaused, 1) << c.name;
        EXPECT_EQ(DescribeStateDifferences(before, after), std::vector<std::string>{}) << c.name;
    }
}

} // namespace
