// The shield's record and state machine: a launch at the cursor, the ram, the swing and the held item with
// their timeouts, the return, the break, the arrival rules and distances, the clip time line, the motion of
// one step, the release and push operations, the bound pair, and the rendered images' handles.
#include "tests/player/player_test_support.h"

#include <string>
#include <vector>

namespace {

using playertest::PlayerTest;

// With the camera centred here at zoom 1, the mouse at (700, 300) maps to the world point (kX +
// 300, kY), as the launch test checks.
constexpr double kX = 3000.0;
constexpr double kY = 5000.0;

// Starts a stage with character 0 and pins the camera, the player and shield 0 to the same world
// point, so every expectation is a plain offset from (kX, kY).
class ShieldStateTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(0);
        gCameraZoom = 1.0;
        gCameraCenterX = kX;
        gCameraCenterY = kY;
        gPlayer.worldX = kX;
        gPlayer.worldY = kY;
        RestShieldAt(kX, kY);
    }

    // Steps only shield 0, and bashHeld is the only input varied here. The other arguments stay
    // zero, as most tests need.
    static void Step(int bashHeld = 0) { StepShield(0, bashHeld, 0, 0, 0.0, 0.0); }

    // Launches at the world point 300 px right of the shield and steps until the shield has been back at
    // rest for a while; the state after each step (index 0 = the launch itself).
    static std::vector<int> Flight(int bashHeld, int steps)
    {
        gMouseX = 700;
        gMouseY = 300;
        LaunchPlayerShield();
        // Entry 0 is the launch itself, so index s holds the state after step s.
        std::vector<int> states{gShieldStates[0]};
        for (int s = 1; s <= steps; ++s) {
            Step(bashHeld);
            states.push_back(gShieldStates[0]);
        }
        return states;
    }

    // The first step from `from` on whose state differs from the one before.
    static int NextChange(const std::vector<int>& states, int from)
    {
        // from must be at least 1 because entry s - 1 is read. The result is -1 when the state
        // never changes again.
        for (int s = from; s < int(states.size()); ++s)
            if (states[s] != states[s - 1]) return s;
        return -1;
    }
};

// The story's placement (a scene's dialogue step) launches the shield beside the player, aimed at record 0,
// and its launch burst points the same way wherever the mouse is: a scene's mouse is not kept in a replay.
TEST_F(ShieldStateTest, TheStoryPlacementLaunchesBesideThePlayerWhereverTheMouseIs)
{
    // Record 0 is offset equally in x and y from the player, which is why the expected aim is a
    // quarter of pi.
    gUnits[0].worldX = kX + 500.0;
    gUnits[0].worldY = kY + 500.0;
    // The random state is restored before each pass, so the burst's jitter is the same in both
    // passes and only the mouse differs between them.
    const uint32_t jitter = KitGetCRandState();
    std::vector<SlashQuad> first;
    for (const int mouse : {700, 120}) {
        RestShieldAt(kX, kY);
        ResetSlashQuads();
        KitSetCRandState(jitter);
        gMouseX = int16_t(mouse);
        gMouseY = int16_t(mouse == 700 ? 300 : 560);
        PlaceShieldForStory();
        EXPECT_EQ(gShieldStates[0], ShieldStateLaunched);
        // The target is a fixed offset from the player, 64 px right and 100 px up, whichever mouse
        // position is used.
        EXPECT_EQ(gShieldTargets[0].x, kX + 64.0);
        EXPECT_EQ(gShieldTargets[0].y, kY - 100.0);
        EXPECT_NEAR(gShieldTargets[0].aimAngle, 0.25 * kGamePi, 1e-6) << "toward record 0";
        std::vector<SlashQuad> quads(gSlashQuads, gSlashQuads + gSlashQuadNext);
        ASSERT_FALSE(quads.empty()) << "the launch bursts";
        // The first pass only records its quads, and the second pass compares against them.
        if (first.empty()) {
            first = quads;
            continue;
        }
        ASSERT_EQ(quads.size(), first.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(quads[i].dirCos, first[i].dirCos) << "quad " << i;
            EXPECT_EQ(quads[i].dirSin, first[i].dirSin) << "quad " << i;
        }
    }
}

TEST_F(ShieldStateTest, ALaunchFliesAtTheCursorRamsAndReturns)
{
    gMouseX = 700;
    gMouseY = 300;
    LaunchPlayerShield();
    EXPECT_EQ(gShieldStates[0], ShieldStateLaunched);
    EXPECT_EQ(gShieldStateTimers[0], 1);
    EXPECT_EQ(gShieldTargets[0].x, kX + 300.0) << "the world point under the mouse";
    EXPECT_EQ(gShieldTargets[0].y, kY);
    EXPECT_EQ(gShieldTargets[0].aimAngle, 0.0);
    EXPECT_EQ(gShieldGuarding[0], 0);
    EXPECT_EQ(gShieldShotReady[0], 0);
    EXPECT_EQ(gShieldLaunchEmpty, 1);

    // The flight closes a tenth of the distance a step: 300 x 0.9^16 is the first below 60.
    int step = 0;
    // The 100-step cap stops a flight that never arrives. The gap left after n steps is 300 x
    // 0.9^n: about 61.8 px after 15 steps and about 55.6 px after 16, the first below 60.
    while (gShieldStates[0] == ShieldStateLaunched && step < 100) {
        Step(0);
        ++step;
        if (gShieldStates[0] == ShieldStateLaunched) {
            EXPECT_EQ(gShieldHitCircles[0].radius, 70.0) << "the flight strikes too";
        }
    }
    EXPECT_EQ(step, 16);
    // The bash input was 0 throughout, which picks the ram over the swing.
    EXPECT_EQ(gShieldStates[0], ShieldStateStrike) << "the bash key was released during the flight";
    EXPECT_EQ(gShieldStateTimers[0], 1);
    EXPECT_EQ(gShieldGlow[0], 29);

    // Steps 17 to 51 are 35 steps, taking the strike timer from 1 to 36.
    for (int s = 17; s <= 51; ++s) Step(0);
    EXPECT_EQ(gShieldStates[0], ShieldStateStrike);
    EXPECT_EQ(gShieldStateTimers[0], 36);
    Step(0); // step 52: the timer passes 36
    EXPECT_EQ(gShieldStates[0], ShieldStateIdle);
    EXPECT_EQ(gShieldHitCircles[0].radius, 70.0) << "the step that ends the strike still places its circle";
    EXPECT_EQ(gShieldShotReady[0], 1);
    EXPECT_EQ(gShieldGuarding[0], 0);

    // Steps 53 to 71 run during the return's push. Guard and the 30 px circle come back only at
    // step 72.
    for (int s = 53; s < 72; ++s) Step(0);
    EXPECT_EQ(gShieldGuarding[0], 0) << "the return's push still runs";
    Step(0); // step 72: the 20 push frames are spent
    EXPECT_EQ(gShieldGuarding[0], 1);
    EXPECT_EQ(gShieldHitCircles[0].radius, 30.0);
    // Sixty more eased steps, each closing a tenth of the gap, bring the shield within 1 px of the
    // owner.
    for (int s = 0; s < 60; ++s) Step(0);
    EXPECT_LT(ShieldDistanceTo(kX, kY), 1.0) << "back on its owner";
}

TEST_F(ShieldStateTest, EachStrikeEndsAfterItsOwnNumberOfFrames)
{
    // The expected end is the arrival at step 16 plus each strike's length: 36 steps for the ram,
    // 100 for the swing and 94 for the held item.
    struct Case {
        const char* what;
        int bashHeld;
        bool itemHeld;
        int state;
        int endStep; // the step after which it rests again
    } cases[] = {
        {"the ram", 0, false, ShieldStateStrike, 16 + 36},
        {"the swing (bash held all the way)", 2, false, ShieldStateStrike2, 16 + 100},
        {"the held item", 2, true, ShieldStateHeld, 16 + 94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestShieldAt(kX, kY);
        // Force-ram and the item are reset on each pass, so a case never inherits them from the
        // one before.
        gShieldForceRam[0] = 0;
        gHeldItem.alive = c.itemHeld ? 1 : 0;
        // countdownB starts at 0, so the check below shows that the end of the held strike set it.
        gHeldItem.countdownB = 0;
        const std::vector<int> states = Flight(c.bashHeld, 140);
        // Every case flies the same 300 px from the same mouse point, so each arrives at step 16.
        EXPECT_EQ(NextChange(states, 1), 16);
        EXPECT_EQ(states[16], c.state);
        EXPECT_EQ(NextChange(states, 17), c.endStep);
        EXPECT_EQ(states[c.endStep], ShieldStateIdle);
        if (c.itemHeld) {
            EXPECT_EQ(gHeldItem.countdownB, 1) << "the item follows the shield again";
        }
    }
    // The held item is cleared so later tests start without one.
    gHeldItem.alive = 0;
}

TEST_F(ShieldStateTest, ABrokenShieldIsParkedAfterFortyFramesAndItsTimerStops)
{
    gShieldStates[0] = ShieldStateBroken;
    gShieldStateTimers[0] = 1;
    gShieldGlow[0] = 10;
    // Steps 1 to 39 keep the shield broken. Step 40 parks it, and the timer that began at 1 reads
    // 41.
    for (int s = 1; s < 40; ++s) Step();
    EXPECT_EQ(gShieldStates[0], ShieldStateBroken);
    EXPECT_EQ(gShieldBusy[0], 0);
    Step();
    EXPECT_EQ(gShieldStates[0], ShieldStateBrokenEvent);
    EXPECT_EQ(gShieldBusy[0], 1);
    EXPECT_EQ(gShieldStateTimers[0], 41);
    for (int s = 0; s < 100; ++s) Step();
    EXPECT_EQ(gShieldStateTimers[0], 41) << "parked, the timer stands";
    EXPECT_EQ(gShieldGlow[0], 0);
    EXPECT_EQ(gShieldGuarding[0], 0);

    // A timer of 0 is not counting, so the step must leave it at 0 rather than wrapping it.
    gShieldStateTimers[0] = 0;
    Step();
    EXPECT_EQ(gShieldStateTimers[0], 0) << "a timer that was not counting does not wrap round";
}

TEST_F(ShieldStateTest, TheArrivalDecidesBetweenHeldItemRamAndSwing)
{
    struct Case {
        const char* what;
        int index;
        int character;
        bool itemHeld;
        int launchEmpty;
        int bashHeld;
        int forceRam;
        double shieldToPlayer; // shield 1's distance from the player
        int volley;
        int state;
        int forceRamAfter;
    } cases[] = {
        {"an item held: it is used", 0, 0, true, 0, 2, 0, 0.0, 0, ShieldStateHeld, 0},
        {"launched empty, bash held: the swing", 0, 0, true, 1, 2, 0, 0.0, 0, ShieldStateStrike2, 1},
        {"bash released: the ram", 0, 0, false, 1, 0, 0, 0.0, 0, ShieldStateStrike, 0},
        {"force-ram set: the ram", 0, 0, false, 1, 2, 1, 0.0, 0, ShieldStateStrike, 1},
        {"another character's swing leaves the flag", 0, 1, false, 1, 2, 0, 0.0, 0, ShieldStateStrike2, 0},
        {"a rival's shield far from the player rams", 1, 0, false, 1, 1, 0, 150.0, 0, ShieldStateStrike, 0},
        {"a rival's shield far away swings during a volley", 1, 0, false, 1, 1, 0, 150.0, 5, ShieldStateStrike2, 1},
        {"a rival's shield near the player swings", 1, 0, false, 1, 1, 0, 50.0, 0, ShieldStateStrike2, 1},
    };
    // Each case puts shield i in flight with its target at its own position. The gap is zero, so
    // the single step below arrives and makes the choice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int i = c.index;
        ShieldRecord& s = gShields[i];
        s.characterIndex = uint8_t(c.character);
        s.worldX = s.anchorX = kX + c.shieldToPlayer;
        s.worldY = s.anchorY = kY;
        gShieldTargets[i] = ShieldTarget{s.worldX, s.worldY, 0.0, 0};
        gShieldStates[i] = ShieldStateLaunched;
        gShieldStateTimers[i] = 1;
        gShieldBashReleased[i] = 0;
        gShieldForceRam[i] = uint8_t(c.forceRam);
        gShieldPush[i] = KnockbackStep{};
        gRivalShieldVolley = uint8_t(c.volley);
        gHeldItem.alive = c.itemHeld ? 1 : 0;
        gShieldLaunchEmpty = uint8_t(c.launchEmpty);
        // The bash input is the case's own. The table shows that a rival shield (index 1) swings
        // when it is near the player or during a volley, and rams otherwise.
        StepShield(i, c.bashHeld, 0, 1, 0.0, 0.0);
        EXPECT_EQ(gShieldStates[i], c.state);
        EXPECT_EQ(gShieldStateTimers[i], 1);
        EXPECT_EQ(gShieldForceRam[i], c.forceRamAfter);
        EXPECT_EQ(gShieldBashReleased[i], 0);
        if (c.state == ShieldStateHeld) {
            // Using the held item starts an 80-frame push on shield 0.
            EXPECT_EQ(gShieldPush[0].frames, 80);
        }
    }
    gHeldItem.alive = 0;
    gRivalShieldVolley = 0;
}

TEST_F(ShieldStateTest, EachCharactersShieldArrivesAtItsOwnDistance)
{
    // Arrival thresholds are 60 px for characters 0 and 2 and 120 px for character 1. From 100 px
    // one step leaves 90, so only character 1 arrives; from 60 px it leaves 54, so all three
    // arrive.
    const bool arrivesAt90[3] = {false, true, false}; // 60, 120, 60 px
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        BeginWith(c); // the stage start sets the shield's character
        for (double start : {100.0, 60.0}) {
            RestShieldAt(kX, kY);
            gShieldTargets[0].x = kX + start; // one step closes a tenth: 90 and 54 px left
            gShieldStates[0] = ShieldStateLaunched;
            gShieldStateTimers[0] = 1;
            Step(2);
            const bool arrived = gShieldStates[0] != ShieldStateLaunched;
            EXPECT_EQ(arrived, start == 60.0 || arrivesAt90[c]) << "from " << start << " px";
        }
    }
}

TEST_F(ShieldStateTest, ClipsAdvanceAlongTheTimeLine)
{
    // For each mode, character and time, the expected advance is added to the stored time. For
    // example, Move adds 5 until 100 and nothing from there on, and character 0's swing adds 4
    // before 295, 1 up to 320, 2 up to 349 and 0 at 350.
    struct Case {
        int mode;
        int character;
        int time;
        int advance;
    } cases[] = {
        {ShieldAnimRest, 0, 10, 0},    {ShieldAnimMove, 0, 99, 5},    {ShieldAnimMove, 0, 100, 0},
        {ShieldAnimFly, 0, 209, 10},   {ShieldAnimFly, 0, 210, 0},    {ShieldAnimRam, 0, 399, 1},
        {ShieldAnimRam, 0, 400, 0},    {ShieldAnimRecoil, 0, 499, 1}, {ShieldAnimRecoil, 0, 500, 0},
        {ShieldAnimSwing, 0, 294, 4},  {ShieldAnimSwing, 0, 295, 1},  {ShieldAnimSwing, 0, 320, 1},
        {ShieldAnimSwing, 0, 321, 2},  {ShieldAnimSwing, 0, 349, 2},  {ShieldAnimSwing, 0, 350, 0},
        {ShieldAnimSwing, 1, 290, 4},  {ShieldAnimSwing, 1, 291, 1},  {ShieldAnimSwing, 1, 298, 1},
        {ShieldAnimSwing, 1, 299, 2},  {ShieldAnimSwing, 1, 320, 2},  {ShieldAnimSwing, 1, 321, 1},
        {ShieldAnimSwing, 1, 349, 1},  {ShieldAnimSwing, 1, 350, 0},  {ShieldAnimSwing, 2, 295, 1},
    };
    for (const Case& c : cases) {
        gShields[0].characterIndex = uint8_t(c.character);
        gShieldAnimModes[0] = uint8_t(c.mode);
        gShieldAnimTimes[0] = c.time;
        // The call returns the advance it applied, and the next check confirms it was added to the
        // stored time.
        EXPECT_EQ(SetShieldAnimation(0, c.mode), c.advance) << "mode " << c.mode << ", character " << c.character
                                                             << ", time " << c.time;
        EXPECT_EQ(gShieldAnimTimes[0], c.time + c.advance);
    }

    // A new clip starts at its own point of the time line, with no advance that step.
    const int starts[6] = {10, 10, 100, 360, 210, 410};
    // Each mode differs from the mode set before it, so every call here changes the clip. The
    // first call follows the table's last swing case.
    for (int mode : {ShieldAnimFly, ShieldAnimRam, ShieldAnimSwing, ShieldAnimRecoil, ShieldAnimMove}) {
        EXPECT_EQ(SetShieldAnimation(0, mode), 0);
        EXPECT_EQ(gShieldAnimModes[0], mode);
        EXPECT_EQ(gShieldAnimTimes[0], starts[mode] + 10);
    }
    // A jump to 360 also lands 10 past the given point.
    JumpShieldAnimation(0, 360);
    EXPECT_EQ(gShieldAnimTimes[0], 370);
}

TEST_F(ShieldStateTest, OneStepEasesTurnsAndRecoils)
{
    // Easing: a tenth of the way to the target, and with a push a tenth toward target + push.
    gShields[0].worldX = kX + 100.0;
    // The target is the rest point kX, and one step closes a tenth of the 100 px gap, leaving 90
    // px.
    Step();
    EXPECT_DOUBLE_EQ(gShields[0].worldX, kX + 90.0);
    RestShieldAt(kX, kY);
    // A push of 50 px lasting 10 frames moves the aim to kX + 50, so the shield moves a tenth of
    // that, 5 px. The push loses 1 % of its size (50 to 49.5) and one frame.
    gShieldPush[0] = KnockbackStep{50.0, 0.0, 10};
    Step();
    EXPECT_DOUBLE_EQ(gShields[0].worldX, kX + 5.0);
    EXPECT_EQ(gShieldPush[0].frames, 9);
    EXPECT_DOUBLE_EQ(gShieldPush[0].stepX, 49.5);
    EXPECT_EQ(gShieldGuarding[0], 0) << "a push takes the shield off guard";

    // Turning: the wrapped difference, held to 0.3, then four tenths of it; kept within -pi..pi.
    struct Turn {
        // Worked rows: a difference of 1.0 is held to 0.3, and 0.4 x 0.3 = 0.12. A difference of
        // 0.1 gives 0.04. A difference of -6 wraps by the game's slightly short 2 pi to about
        // 0.283. In the last row the result passes pi, so 2 pi is taken off.
        double angle, aim, after;
    } turns[] = {
        {0.0, 1.0, 0.12},
        {0.0, 0.1, 0.04},
        {3.0, -3.0, 3.0 + 0.4 * (-6.0 + 6.2831852)},
        {3.14, -3.0, 3.14 + 0.4 * (-6.14 + 6.2831852) - 2.0 * 3.141592653589793},
    };
    for (const Turn& t : turns) {
        RestShieldAt(kX, kY);
        gShields[0].angle = t.angle;
        gShieldTargets[0].aimAngle = t.aim;
        Step();
        EXPECT_NEAR(gShields[0].angle, t.after, 1e-12) << t.angle << " toward " << t.aim;
    }

    // A recoil drives the target 80 px a frame (10 n in its last frames) and lights the glow.
    struct Recoil {
        // The columns give the frames left after the step, the speed at which the target is
        // driven, and the glow that results. From 7 frames left the speed is 10 per remaining
        // frame, such as 70 at 7 and 10 at 1, and the shield eases a tenth of it.
        int framesLeft;
        double speed;
        int glow;
    } recoils[] = {{79, 80.0, 0}, {70, 80.0, 19}, {61, 80.0, 39}, {60, 80.0, 44}, {20, 80.0, 44},
                   {19, 80.0, 41}, {7, 70.0, 14},  {1, 10.0, 1},   {0, 0.0, 0}};
    for (const Recoil& r : recoils) {
        RestShieldAt(kX, kY);
        gShieldGlow[0] = 0;
        // The step uses up one frame, so the recoil starts one frame above the expected count.
        gShieldRecoil[0] = KnockbackStep{1.0, 0.0, uint8_t(r.framesLeft + 1)};
        Step();
        EXPECT_EQ(gShieldRecoil[0].frames, r.framesLeft);
        EXPECT_DOUBLE_EQ(gShields[0].worldX, kX + 0.1 * r.speed) << r.framesLeft << " frames left";
        EXPECT_EQ(gShieldGlow[0], r.glow) << r.framesLeft << " frames left";
    }
}

TEST_F(ShieldStateTest, ReleaseKicksTheRestPointAndPushGivesWay)
{
    // Shield 0's hold takes this frame count. Shield 1 is later found holding 20 frames instead.
    gShieldReleaseFrames = 12;
    gShields[0].worldX = kX + 50.0;
    ReleaseShield(0);
    EXPECT_NEAR(gShieldRelease[0][0], -100.0, 1e-9) << "near the owner: 100 px toward it";
    EXPECT_NEAR(gShieldRelease[0][1], 0.0, 1e-4) << "(the game's pi is a little short)";
    EXPECT_EQ(gShieldReleaseHold[0], 12);
    EXPECT_EQ(gShieldGuarding[0], 0);

    RestShieldAt(kX, kY);
    gShields[0].worldX = kX + 300.0;
    gShields[0].worldY = kY + 40.0;
    ReleaseShield(0);
    // The shield is 300 px right and 40 px down, so half the way gives the offset (150, 20).
    EXPECT_DOUBLE_EQ(gShieldRelease[0][0], 150.0) << "far out: half the way from the owner";
    EXPECT_DOUBLE_EQ(gShieldRelease[0][1], 20.0);
    gShields[0].worldX = kX + 50.0;
    ReleaseShield(0);
    EXPECT_DOUBLE_EQ(gShieldRelease[0][0], 150.0) << "a running hold keeps its offset";

    RestShieldAt(kX, kY);
    // A recoil pointing along +y becomes an 80 px release offset in y, and the recoil is cleared.
    gShieldRecoil[0] = KnockbackStep{0.0, 1.0, 30};
    ReleaseShield(0);
    EXPECT_DOUBLE_EQ(gShieldRelease[0][1], 80.0) << "a recoil turns into the release";
    EXPECT_EQ(gShieldRecoil[0].frames, 0);
    ReleaseShield(1);
    EXPECT_EQ(gShieldReleaseHold[1], 20);

    RestShieldAt(kX, kY);
    gShieldHitCircles[0] = ShieldHitCircle{kX, kY, 30.0};
    gShieldRecoil[0].frames = 10;
    // A 60-unit impulse from a point 100 px to the left sets a 60 px push lasting 70 frames and
    // holds the aim for 60 frames. It also lengthens the running 10-frame recoil to 16.
    PushShieldFromPoint(60, kX - 100.0, kY, -10.0);
    EXPECT_DOUBLE_EQ(gShieldPush[0].stepX, 60.0);
    EXPECT_EQ(gShieldPush[0].frames, 70);
    EXPECT_EQ(gShieldTargets[0].aimHold, 60);
    EXPECT_DOUBLE_EQ(gShieldTargets[0].aimAngle, 3.1415926) << "turned to face back toward the point";
    EXPECT_EQ(gShieldRecoil[0].frames, 16);
    PushShieldFromPoint(60, kX - 100.0, kY, 1.0);
    // A second push while one runs adds 30 % of the impulse: 60 + 18 = 78.
    EXPECT_DOUBLE_EQ(gShieldPush[0].stepX, 78.0) << "a second push while one runs: 30 %";
    EXPECT_DOUBLE_EQ(gShieldTargets[0].aimAngle, 1.0 + 3.1415926);
    gShieldRecoil[0].frames = 58;
    // A zero impulse still lengthens the recoil, from 58 up to the cap of 60, but leaves the push
    // unchanged.
    PushShieldFromPoint(0, kX - 100.0, kY, -10.0);
    EXPECT_EQ(gShieldRecoil[0].frames, 60) << "a recoil is lengthened, to 60 at most";
    EXPECT_DOUBLE_EQ(gShieldPush[0].stepX, 78.0) << "no impulse, no push";
}

TEST_F(ShieldStateTest, BoundShieldsCircleEachOtherAndSpringApart)
{
    // Shield 1 starts 200 px to the right. The binding clears the running volley of 7.
    gShields[1].worldX = gShields[1].anchorX = kX + 200.0;
    gShields[1].worldY = gShields[1].anchorY = kY;
    gRivalShieldVolley = 7;
    BindShields();
    EXPECT_EQ(gShieldStates[0], ShieldStateBound);
    EXPECT_EQ(gShieldStates[1], ShieldStateBound);
    EXPECT_EQ(gRivalShieldVolley, 0);
    // Both shields step on each frame. Shield 1 passes 1 in the fourth argument, as the rival
    // shield does in the arrival test.
    for (int s = 1; s < 40; ++s) {
        StepShield(0, 2, 0, 0, 0.0, 0.0);
        StepShield(1, 1, 0, 1, 0.0, 0.0);
    }
    EXPECT_EQ(gShieldStates[0], ShieldStateBound);
    EXPECT_NEAR(gShields[1].angle - gShields[0].angle, 3.141592653589793, 1e-9) << "facing each other";
    // This step takes shield 0's timer past 40 and releases both shields, each with an 80-frame
    // push apart.
    StepShield(0, 2, 0, 0, 0.0, 0.0); // the timer passes 40
    EXPECT_EQ(gShieldStates[0], ShieldStateIdle);
    EXPECT_EQ(gShieldStates[1], ShieldStateIdle);
    EXPECT_EQ(gShieldPush[0].frames, 80);
    EXPECT_EQ(gShieldPush[1].frames, 80);
    EXPECT_GE(gShieldGlow[1], 20);
}

TEST_F(ShieldStateTest, RenderedImagesAreNeverDeletedTwiceOrLeftBehind)
{
    // Three renders leave live pictures in the newest slot and in ring entry 0.
    for (int k = 0; k < 3; ++k) RenderShieldModel(5, 0.0, 0.0, -0.25);
    if (gShieldImages.newest[0] <= 0) GTEST_SKIP() << "no stand-in shield picture to render from";
    auto alive = [](ImageHandle h) { return h > 0 && KitGetImageSize(h, nullptr, nullptr) == 0; };
    const ImageHandle older = gShieldImages.ring[0];
    ASSERT_TRUE(alive(older));

    // The knockback deletes every rendered picture and zeroes each handle, so nothing is left to
    // delete a second time.
    KnockShieldBack(0, 1.0);
    EXPECT_EQ(gShieldImages.newest[0], 0);
    for (ImageHandle h : gShieldImages.ring) EXPECT_EQ(h, 0) << "deleted handles are cleared";
    EXPECT_FALSE(alive(older));

    RenderShieldModel(5, 0.0, 0.0, -0.25);
    // The jump makes ring entry 0 hold the same handle as the newest picture.
    JumpShieldAnimation(0, 100);
    const ImageHandle kept = gShieldImages.newest[0];
    EXPECT_TRUE(alive(kept));
    EXPECT_EQ(gShieldImages.ring[0], kept) << "the jump leaves the same image in two places";
    // The copy left in the ring is deleted when the first one falls off; the stale second delete must not
    // take a live image with it.
    for (int k = 0; k < 12; ++k) {
        RenderShieldModel(5, 0.0, 0.0, -0.25);
        EXPECT_TRUE(alive(gShieldImages.newest[0])) << "render " << k;
        EXPECT_TRUE(alive(gShieldImages.ring[0])) << "render " << k;
    }
    for (ImageHandle h : gShieldImages.ring) EXPECT_TRUE(alive(h));
}

} // namespace
