// The rival framework: the barrier's damage rules and its regeneration, the dodge window by difficulty, the
// body bounce, the blade swing table, steering, the pilot pool's limit, the slow-down a blade hit asks of
// the frame loop, recoil and the counter-dash, movement, and the stage preparation's clears.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <cmath>
#include <vector>

namespace {

using ingametest::GameTest;

// Tests of the rival logic that drive the step, damage, melee, steering, movement and pool
// routines directly. They check the unit, pilot and global fields these routines leave behind.
// SetUp starts stage 3 on normal difficulty with the tuning counter at 4, speed factor 1, enemy
// fire on and no invulnerability or slowdown. It also clears the gauge perks, puts the player at
// (400, 300) and parks shield 0 far away. PlaceRival builds a live stage-3 rival of target class 1
// in unit 1 with speed 6, bound to pilot 0. Most tests keep it far from the player and step it
// frame by frame.
constexpr int kRival = 1;
constexpr int kPilot = 0;

class RivalFrameworkTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gStageNumber = 3;
        gDifficultyCode = DifficultyNormal;
        // Counter 5 is the difficulty's dodge delay, per the dodge test. 4 is its normal value.
        gStageCounters[5] = 4;
        gUnitSpeedFactor = 1.0;
        gEnemyFireEnabled = 1;
        gInvulnerableTicks = 0;
        gSlowdownRequest = 0;
        // All perks start off. The barrier test turns perk 21 on itself.
        for (uint8_t& perk : gGaugePerks) perk = 0;
        gPlayer = PlayerPose{400, 300, 0.0, 0.0, 0.0};
        gShieldStates[0] = gShieldStates[1] = ShieldStateIdle;
        gShieldBusy[0] = gShieldGuarding[0] = 0;
        // Shield 0 and its hit circle are placed far from every position these tests use.
        gShields[0].worldX = gShields[0].worldY = -9000.0;
        gShieldHitCircles[0] = ShieldHitCircle{-9000.0, -9000.0, 30.0};
    }

    // A rival in record 1 with pilot record 0, far from the player, with the given barrier.
    static UnitRecord& PlaceRival(double x, double y, int barrier)
    {
        ResetUnit(kRival);
        UnitRecord& u = gUnits[kRival];
        u.alive = 1;
        u.behaviourType = UnitTypeStage3Rival;
        u.targetClass = 1;
        u.worldX = x;
        u.worldY = y;
        u.hitPoints = 1000;
        u.speed = 6.0;
        u.variant = 0;
        // The barrier passed in becomes the pilot's hitPoints, which the tests read as the
        // barrier's value.
        BindPilotRecord(kRival, kPilot, barrier);
        return u;
    }

    static PilotRecord& Pilot() { return gPilots[kPilot]; }
};

// ---- the barrier -------------------------------------------------------------------------------------------

TEST_F(RivalFrameworkTest, BarrierHitsTakeOneAndAHalfAndRestartTheDelay)
{
    // Worked values: the damage is multiplied by 1.5 and truncated, so 2 takes 3 and 1 takes 1. A
    // barrier brought to 0 is set to -700 with no delay, which counts as one break.
    struct Case {
        const char* what;
        int barrier;
        int delayBefore;
        int damage;
        bool perk;
        int barrierAfter;
        int delayAfter;
        int hitFlash;
        int hitPoints;
    } cases[] = {
        {"1 x 1.5 breaks a 1-point barrier", 1, 0, 1, false, -700, 0, 0, 1000},
        {"3 x 1.5 is 4 (truncated)", 50, 0, 3, false, 46, 60, 0, 1000},
        {"a 0-damage hit still restarts the delay", 50, 10, 0, false, 50, 60, 0, 1000},
        {"the perk makes it 120 and takes 10 more", 50, 10, 0, true, 40, 120, 0, 1000},
        {"a hit during a long delay flashes the unit", 50, 31, 2, false, 47, 60, 24, 1000},
        {"a delay of 30 does not flash", 50, 30, 2, false, 47, 60, 0, 1000},
        {"a broken barrier passes the hit to the unit", -500, 0, 30, false, -500, 0, 24, 970},
    };
    for (const Case& c : cases) {
        UnitRecord& u = PlaceRival(5000.0, 5000.0, 50);
        Pilot().hitPoints = c.barrier;
        Pilot().barrierRegenDelay = uint8_t(c.delayBefore);
        // Perk 21 doubles the delay to 120 and takes 10 more points off.
        gGaugePerks[21] = c.perk ? 1 : 0;
        DamageRivalBarrier(kRival, c.damage, 99.0);
        EXPECT_EQ(Pilot().hitPoints, c.barrierAfter) << c.what;
        EXPECT_EQ(Pilot().barrierRegenDelay, c.delayAfter) << c.what;
        EXPECT_EQ(u.hitFlash, c.hitFlash) << c.what;
        EXPECT_EQ(u.hitPoints, c.hitPoints) << c.what;
        // barrierBreaks rises only in the case that brings the barrier to 0.
        EXPECT_EQ(Pilot().barrierBreaks, c.barrierAfter == -700 ? 1 : 0) << c.what;
    }
}

TEST_F(RivalFrameworkTest, ABrokenBarrierIsFullAgainExactly700FramesLaterWithItsCompanionAndShield)
{
    UnitRecord& u = PlaceRival(5000.0, 6000.0, 200);
    // parentUnit 0 names unit 0 as the rival's shield body. The next test shows that -1 means it
    // has none.
    u.slotClass = 41;
    u.parentUnit = 0;
    UnitRecord& companion = gUnits[0];
    companion.behaviourType = UnitTypeCompanion;
    // The companion points back at the rival through parentUnit. That link is what lets
    // regeneration bring it back.
    companion.parentUnit = kRival;
    companion.alive = 0;
    gShieldStates[1] = ShieldStateBroken;

    // 200 damage takes 300 off the 200-point barrier, which breaks it to -700.
    DamageRivalBarrier(kRival, 200, 99.0);
    ASSERT_EQ(Pilot().hitPoints, -700);
    for (int frame = 1; frame < 700; ++frame) {
        // The hits fall at frames 50 through 650, which is 13 hits. With the barrier down, each
        // hit's 10 points go to the unit.
        if (frame % 50 == 0) DamageRivalBarrier(kRival, 10, 99.0); // hits meanwhile neither land nor delay
        // While the barrier counts up from -700, the step returns 100 or more. After 699 steps it
        // has reached -1.
        EXPECT_GE(StepRivalPilot(kRival, kPilot, 0, 60, 0), 100) << "frame " << frame;
    }
    EXPECT_EQ(Pilot().hitPoints, -1);
    EXPECT_EQ(u.hitPoints, 1000 - 13 * 10) << "the hits went to the unit";
    EXPECT_EQ(companion.alive, 0);

    // The 700th step fills the barrier to its bound value of 200. The same step revives the
    // companion and shield 1 at the rival's position.
    StepRivalPilot(kRival, kPilot, 0, 60, 0);
    EXPECT_EQ(Pilot().hitPoints, 200) << "full at frame 700";
    EXPECT_NE(companion.alive, 0);
    EXPECT_EQ(companion.worldX, 5000.0);
    EXPECT_EQ(companion.worldY, 6000.0);
    EXPECT_EQ(gShieldStates[1], ShieldStateIdle);
    EXPECT_EQ(gShields[1].worldX, 5000.0) << "shield 1 restored at the rival";
    // Once the barrier is full again, the step returns 0.
    EXPECT_EQ(StepRivalPilot(kRival, kPilot, 0, 60, 0), 0) << "a full barrier no longer counts";
}

TEST_F(RivalFrameworkTest, ABreakBreaksShieldOneOnlyForARivalWithAShieldBody)
{
    for (int body : {0, -1}) {
        UnitRecord& u = PlaceRival(5000.0, 6000.0, 10);
        u.slotClass = 41;
        u.parentUnit = int8_t(body);
        gUnits[0].alive = 1;
        gShieldStates[1] = ShieldStateIdle;
        // 100 damage becomes 150, which exceeds the 10-point barrier and breaks it.
        DamageRivalBarrier(kRival, 100, 99.0);
        ASSERT_EQ(Pilot().hitPoints, -700);
        if (body == 0) {
            EXPECT_NE(gShieldStates[1], ShieldStateIdle) << "the rival's shield breaks with its barrier";
            // Unit 0, the shield body, is killed along with the shield state.
            EXPECT_EQ(gUnits[0].alive, 0);
        } else {
            EXPECT_EQ(gShieldStates[1], ShieldStateIdle) << "no shield body: nothing to break";
        }
    }
}

TEST_F(RivalFrameworkTest, ARecordNoLongerTheCompanionIsNotBroughtBack)
{
    UnitRecord& u = PlaceRival(5000.0, 6000.0, 200);
    u.parentUnit = 0;
    // The companion's record was freed while the barrier was down and now belongs to another unit.
    ResetUnit(0);
    gUnits[0].behaviourType = UnitTypeCompanion;
    // parentUnit 7 no longer points to the rival, so regeneration must leave this record alone.
    gUnits[0].parentUnit = 7;
    Pilot().hitPoints = -1;
    // Starting at -1, one regeneration call fills the barrier but revives nothing.
    RegenerateRivalBarrier(kRival, kPilot);
    EXPECT_EQ(Pilot().hitPoints, 200);
    EXPECT_EQ(gUnits[0].alive, 0);
    EXPECT_NE(gUnits[0].worldX, 5000.0);
}

// ---- the dodge ---------------------------------------------------------------------------------------------

TEST_F(RivalFrameworkTest, DodgeTurnComesAtDodgeDelayPlusTheDifficultysDelay)
{
    // The recurring rival passes 6; the tuning adds 10 on easy, 4 on normal and 0 on hard; 40 or more never
    // comes because the counter wraps from 40 to 0.
    struct Case {
        int tuningDelay;
        int turnAt; // 0: never
    } cases[] = {{10, 16}, {4, 10}, {0, 6}, {34, 0}};
    for (const Case& c : cases) {
        UnitRecord& u = PlaceRival(5000.0, 5000.0, 0);
        gStageCounters[5] = uint8_t(c.tuningDelay);
        // The counter starts at 2. Each case then steps until dodgeSide changes and records the
        // counter at that moment.
        u.aiCounter = 2;
        int turnedAt = 0;
        for (int frame = 0; frame < 60 && turnedAt == 0; ++frame) {
            const int8_t side = Pilot().dodgeSide;
            StepRivalPilot(kRival, kPilot, 6, 60, 0);
            if (Pilot().dodgeSide != side) turnedAt = u.aiCounter;
        }
        EXPECT_EQ(turnedAt, c.turnAt) << "tuning delay " << c.tuningDelay;
        if (c.turnAt == 0) {
            // When no turn happens, 60 frames take the counter through its wrap back to 0.
            EXPECT_EQ(u.aiCounter, 0) << "the counter wrapped";
        }
    }
}

// ---- body contact ------------------------------------------------------------------------------------------

TEST_F(RivalFrameworkTest, BodyBounceOnlyOnContactWithAVulnerablePlayerAndNoBlade)
{
    struct Case {
        const char* what;
        // The cases put the contact edge between 20 and 31 px.
        double dx; // rival east of the player
        int invulnerable;
        int state;
        int melee;
        bool contact;
    } cases[] = {
        {"touching", 20.0, 0, 0, 0, true},
        {"31 px away", 31.0, 0, 0, 0, false},
        {"player invulnerable", 20.0, 1, 0, 0, false},
        {"in recoil", 20.0, 0, 4, 0, false},
        {"blade armed", 20.0, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        UnitRecord& u = PlaceRival(gPlayer.worldX + c.dx, gPlayer.worldY, 50);
        // Variant 4 is the recoil state, and a rival in recoil does not bounce the player.
        u.variant = uint8_t(c.state);
        Pilot().meleeArmed = uint8_t(c.melee);
        gInvulnerableTicks = uint8_t(c.invulnerable);
        // The knockback is reset, so a case without contact reads 0 frames.
        gPlayerKnockback = KnockbackStep{};
        const int a = BounceRivalOffPlayer(kRival);
        EXPECT_EQ(a != kNoBodyContact, c.contact) << c.what;
        EXPECT_EQ(gPlayerKnockback.frames, c.contact ? 44 : 0) << c.what;
    }
}

TEST_F(RivalFrameworkTest, BodyBounceKnocksThePlayerAwayAndTheRivalIntoRecoil)
{
    // The rival stands south-east of the player: the angle from the player is 0.5 rad.
    UnitRecord& u = PlaceRival(gPlayer.worldX + 20.0 * std::cos(0.5), gPlayer.worldY + 20.0 * std::sin(0.5), 50);
    // A full step includes the body contact check, so one step at 20 px applies the bounce.
    StepRivalPilot(kRival, kPilot, 6, 60, 0);
    // The player is pushed 4 px a frame along the contact angle, away from the rival.
    EXPECT_NEAR(gPlayerKnockback.stepX, -4.0 * std::cos(0.5), 1e-6);
    EXPECT_NEAR(gPlayerKnockback.stepY, -4.0 * std::sin(0.5), 1e-6);
    EXPECT_EQ(gPlayerKnockback.frames, 44);
    EXPECT_EQ(gInvulnerableTicks, 2);
    EXPECT_EQ(u.variant, 4);
    // 0.5 rad truncates to a heading of 0.
    EXPECT_EQ(u.heading, 0.0) << "the heading is the contact angle in whole radians";
    EXPECT_EQ(Pilot().pilotKind, 1);
}

TEST_F(RivalFrameworkTest, RecoilEndsAfter31FramesAndAContactRecoilCounterDashes)
{
    for (int kind : {1, 4}) {
        UnitRecord& u = PlaceRival(5000.0, 5000.0, 50);
        // The last argument is true only for kind 4. That is the contact recoil that ends in a
        // counter-dash.
        KnockBackRivalFrom(kRival, kPilot, 1.0, kind == 4);
        int frames = 0;
        while (u.variant == 4 && frames < 100) {
            RunRivalRecoilAndCounter(kRival, kPilot, 1);
            ++frames;
        }
        // Both kinds leave recoil after exactly 31 calls with the state timer at -260.
        EXPECT_EQ(frames, 31) << "kind " << kind;
        EXPECT_EQ(u.stateTimer, -260);
        if (kind == 4) {
            EXPECT_EQ(Pilot().recoilTimer, 45) << "the counter-dash";
            EXPECT_EQ(Pilot().pilotKind, 5);
        } else {
            EXPECT_EQ(Pilot().recoilTimer, 0);
            EXPECT_EQ(Pilot().pilotKind, 0);
        }
    }
}

TEST_F(RivalFrameworkTest, ALungeRunsAtSevenThenSlowsBySixteenHundredthsAFrameAndEndsCappedAt6Point2)
{
    // A lunge sets pose 36: poses 36..31 hold speed 7, poses 30..11 take 0.16 each, 10..1 keep the speed, and
    // at 0 the rival is free again with its speed capped at 6.2.
    struct Case {
        const char* what;
        int pose;        // 0: a lunge starts it
        double speed;    // before the first step, when no lunge
        std::vector<double> speeds; // after each step
        double endSpeed; // once the pose reaches 0
    };
    // The lunge schedule is 6 steps at 7. Then 20 steps each lose 0.16, ending at 3.8, and 10 more
    // stay at 3.8. That makes 36 in all.
    std::vector<double> lunge(6, 7.0);
    for (int k = 1; k <= 20; ++k) lunge.push_back(7.0 - 0.16 * k);
    for (int k = 0; k < 10; ++k) lunge.push_back(7.0 - 0.16 * 20);
    const Case cases[] = {
        {"a lunge", 0, 0.0, lunge, 3.8},
        {"pose 31 still holds 7", 31, 9.0, {7.0, 6.84}, -1.0},
        {"pose 11 is the last to slow", 12, 5.0, {4.84, 4.68, 4.68}, -1.0},
        {"at 0 a fast rival is held to 6.2", 2, 6.3, {6.3, 6.2}, 6.2},
        {"at 0 a slower one keeps its speed", 2, 6.1, {6.1, 6.1}, 6.1},
    };
    for (const Case& c : cases) {
        UnitRecord& u = PlaceRival(5000.0, 5000.0, 50);
        if (c.pose == 0) {
            StartRivalLunge(kRival, kPilot);
            ASSERT_EQ(Pilot().poseCode, 36);
        } else {
            Pilot().poseCode = int8_t(c.pose);
            Pilot().pilotKind = 1;
            u.speed = c.speed;
        }
        for (size_t k = 0; k < c.speeds.size(); ++k) {
            StepRivalPilot(kRival, kPilot, 6, 60, 0);
            EXPECT_NEAR(u.speed, c.speeds[k], 1e-9) << c.what << " step " << k + 1;
        }
        // The partial cases stop before pose 0, so only full runs check the end state.
        if (c.endSpeed < 0.0) continue;
        EXPECT_EQ(Pilot().poseCode, 0) << c.what;
        EXPECT_EQ(Pilot().pilotKind, 0) << c.what;
        EXPECT_EQ(Pilot().blinkMode, -1) << c.what;
        EXPECT_NEAR(u.speed, c.endSpeed, 1e-9) << c.what;
    }

    // A knock-back leaves at 20 and loses 13 % a frame for the first 19 frames of its recoil, then coasts.
    UnitRecord& u = PlaceRival(5000.0, 5000.0, 50);
    // Angle 0 pushes the rival along +x. That lets the test read each frame's movement from worldX
    // alone.
    KnockBackRivalFrom(kRival, kPilot, 0.0, 0);
    double speed = 20.0;
    for (int frame = 1; frame <= 25; ++frame) {
        // Frames 1 to 19 multiply the speed by 0.87. For example, frame 1 gives 17.4, and from
        // frame 20 on the speed holds.
        if (frame < 20) speed *= 0.87;
        const double x = u.worldX;
        RunRivalRecoilAndCounter(kRival, kPilot, 1);
        EXPECT_NEAR(u.speed, speed, 1e-9) << "recoil frame " << frame;
        EXPECT_NEAR(u.worldX - x, speed, 1e-9) << "it moves its speed, no speed factor, frame " << frame;
    }
}

// ---- the blade ---------------------------------------------------------------------------------------------

TEST_F(RivalFrameworkTest, SwingRunsItsTableFrom150ToIdle)
{
    PilotRecord& p = gPilots[3];
    // The counter holds at 0, 100 and 230. In contrast, after a reset it climbs to 100 in 99
    // calls.
    for (int resting : {0, 100, 230}) {
        p.swingTimer = uint8_t(resting);
        StepPilotSwing(3);
        EXPECT_EQ(p.swingTimer, resting) << "resting value";
    }

    // The manoeuvre starts the swing at 150 with base angle 1.0.
    StartPilotManoeuvre(3, 0, 1.0);
    ASSERT_EQ(p.swingTimer, 150);
    struct Step {
        int call;
        int swingTimer;
        int reach;
        int bladeActive;
    } steps[] = {
        {22, 172, 100, 1}, {23, 173, 92, 0},  {29, 181, 44, 0},  {42, 194, 44, 0}, {43, 195, 62, 0},
        {44, 196, 80, 0},  {45, 197, 98, 0},  {46, 198, 102, 0}, {50, 202, 118, 0}, {51, 231, 0, 0},
        {68, 248, 0, 0},   {69, 0, 0, 0},     {70, 0, 0, 0},
    };
    int call = 0;
    double auxAt187 = 0.0;
    for (const Step& s : steps) {
        while (call < s.call) {
            StepPilotSwing(3);
            ++call;
            // Call 37 leaves the counter at 187, where the growing value is captured.
            if (call == 37) auxAt187 = p.auxValue;
        }
        EXPECT_EQ(p.swingTimer, s.swingTimer) << "call " << s.call;
        EXPECT_EQ(p.bladeReach, s.reach) << "call " << s.call;
        EXPECT_EQ(p.bladeActive, s.bladeActive) << "call " << s.call;
    }
    // 16 frames of +0.1, 13 of +0.01 and 7 of +0.05.
    EXPECT_NEAR(auxAt187, 2.08, 1e-9);
    EXPECT_EQ(p.auxValue, 0.0);
    // Outside stage 8 the base angle survives the end of the swing.
    EXPECT_EQ(p.swingBaseAngle, 1.0);

    ResetPilotRecord(3);
    for (int k = 0; k < 99; ++k) StepPilotSwing(3);
    EXPECT_EQ(p.swingTimer, 100) << "after a reset the counter runs 1 to 100";
    StepPilotSwing(3);
    EXPECT_EQ(p.swingTimer, 100);
}

TEST_F(RivalFrameworkTest, StageEightSwingNegatesItsAngleSwingsWiderAndClearsItsAngles)
{
    gStageNumber = 8;
    PilotRecord& p = gPilots[3];
    StartPilotManoeuvre(3, 0, 1.0);
    // Stage 8 flips the starting angle from 1.0 to -1.0.
    EXPECT_EQ(p.swingBaseAngle, -1.0);
    for (int k = 0; k < 28; ++k) StepPilotSwing(3);
    EXPECT_EQ(p.swingTimer, 178);
    // Worked value: 16 steps of 0.2 plus 12 of 0.01 gives 3.32 after 28 calls, roughly double the
    // other stages' rate.
    EXPECT_NEAR(p.auxValue, 16 * 0.2 + 12 * 0.01, 1e-9);
    for (int k = 28; k < 69; ++k) StepPilotSwing(3);
    EXPECT_EQ(p.swingTimer, 0);
    EXPECT_EQ(p.swingBaseAngle, 0.0);
    EXPECT_EQ(p.auxValue, 0.0);
}

TEST_F(RivalFrameworkTest, ABladeHitOnTheBodyAsksForExactlyOneLongFrame)
{
    UnitRecord& u = PlaceRival(gPlayer.worldX + 60.0, gPlayer.worldY, 50);
    Pilot().meleeArmed = 1;
    // With shield 0 busy, the armed blade at 60 px has the body to hit.
    gShieldBusy[0] = 1; // the shield is away: the blade meets the body
    ResolveRivalMelee(kRival, kPilot, 80);
    EXPECT_EQ(gSlowdownRequest, 186);
    EXPECT_EQ(Pilot().swingTimer, 150);
    EXPECT_EQ(Pilot().meleeArmed, 0);
    // The player is due west of the rival, so the swing aims at an angle of magnitude pi.
    EXPECT_NEAR(std::fabs(Pilot().swingBaseAngle), kGamePi, 1e-6) << "the swing aims at the player";
    EXPECT_NE(u.variant, 4);

    // Scene 100 gives a pass that only draws, flips and paces. The measured time is then the
    // pacing alone.
    gSceneId = 100; // a pass without a scene: it only draws, flips and paces
    const auto timedPass = [] {
        const int32_t before = KitGetMillis();
        RunFramePass();
        return ElapsedMillis(before, KitGetMillis());
    };
    // The request is held aside during the first pass, so that pass only sets the clock's pace and
    // does not use the request.
    const int32_t asked = gSlowdownRequest;
    gSlowdownRequest = 0;
    timedPass(); // the first pass of the clock sets its pace
    gSlowdownRequest = asked;
    // The pass that sees the request still takes a normal frame. The slowdown lands on the pass
    // after it, adding 186 ms to the usual 16 to 21. The pass after that is normal again.
    const int requesting = timedPass();
    const int slowed = timedPass();
    const int after = timedPass();
    EXPECT_LE(requesting, 22);
    EXPECT_GE(slowed, 186 + 16);
    EXPECT_LE(slowed, 186 + 21);
    EXPECT_LE(after, 22);
}

TEST_F(RivalFrameworkTest, AParriedBladeKnocksTheRivalBackWithoutSlowdown)
{
    UnitRecord& u = PlaceRival(gPlayer.worldX + 60.0, gPlayer.worldY, 50);
    Pilot().meleeArmed = 1;
    // A guarding shield parries the blade. The rival recoils at speed 20 instead of asking for a
    // slowdown.
    gShieldGuarding[0] = 1;
    ResolveRivalMelee(kRival, kPilot, 80);
    EXPECT_EQ(gSlowdownRequest, 0);
    EXPECT_EQ(u.variant, 4);
    EXPECT_EQ(u.speed, 20.0);
    EXPECT_NEAR(u.heading, 0.0, 1e-6) << "pushed away from the player";
    EXPECT_EQ(Pilot().meleeArmed, 0);

    // Not armed, or no enemy fire: no test at all.
    PlaceRival(gPlayer.worldX + 60.0, gPlayer.worldY, 50);
    ResolveRivalMelee(kRival, kPilot, 80);
    EXPECT_EQ(gUnits[kRival].variant, 0);
}

TEST_F(RivalFrameworkTest, PilotApproachStepsSwingsOnceAFrameExceptOnStage4)
{
    PlaceRival(5000.0, 5000.0, 50);
    Pilot().swingTimer = 150;
    // Each call steps the swing of pilots whose owner has target class 1, outside stage 4. One
    // call here takes 150 to 151.
    UpdatePilotApproach();
    EXPECT_EQ(Pilot().swingTimer, 151);
    gUnits[kRival].targetClass = 2;
    UpdatePilotApproach();
    EXPECT_EQ(Pilot().swingTimer, 151) << "an owner of target class 2 is skipped";
    gUnits[kRival].targetClass = 1;
    gStageNumber = 4;
    UpdatePilotApproach();
    EXPECT_EQ(Pilot().swingTimer, 151);
}

// ---- steering, movement and the pool -----------------------------------------------------------------------

TEST_F(RivalFrameworkTest, SteerMovesInTwentiethsAndStopsAtTheLimits)
{
    struct Case {
        double start, direction, expected;
    } cases[] = {{0.98, 1.0, 1.0}, {-0.98, -0.5, -1.0}, {0.4, 0.0, 0.0}, {0.5, 2.0, 0.55}, {1.0, 1.0, 1.0}};
    for (const Case& c : cases) {
        gPilots[2].steer = c.start;
        SteerPilot(2, c.direction);
        EXPECT_EQ(gPilots[2].steer, c.expected) << c.start << " by " << c.direction;
    }
}

TEST_F(RivalFrameworkTest, MoveRivalScalesBySpeedFactorAndTheStage5RivalsDifficultyRule)
{
    struct Case {
        const char* what;
        int mode;
        double factor;
        int barrier;
        double step;
    } cases[] = {
        {"easy speed factor", 0, 0.8, 50, 6.0 * 0.8},
        {"stage 5 rival with its barrier, normal", 3, 1.0, 50, 6.0 * 0.65},
        {"stage 5 rival with its barrier broken", 3, 1.0, -10, 6.0},
    };
    for (const Case& c : cases) {
        UnitRecord& u = PlaceRival(5000.0, 5000.0, 50);
        Pilot().hitPoints = c.barrier;
        gUnitSpeedFactor = c.factor;
        MoveRival(kRival, c.mode, 0);
        EXPECT_NEAR(u.worldX - 5000.0, c.step, 1e-9) << c.what;
    }
}

TEST_F(RivalFrameworkTest, TheThirtyThirdPilotRecordIsRefused)
{
    // Units 10 and up take the pilot records in index order until all kPilotCount are used.
    for (int i = 0; i < kPilotCount; ++i) EXPECT_EQ(AttachPilotRecord(10 + i, 0), i);
    ResetUnit(60);
    // With the pool full, the request returns -1 and the unit is left with no pilot.
    EXPECT_EQ(AttachPilotRecord(60, 0), -1);
    EXPECT_EQ(gUnits[60].pilotIndex, -1);
}

TEST_F(RivalFrameworkTest, DashMarksFollowTheBarrierAndRingRound)
{
    PlaceRival(5000.0, 5000.0, 50);
    // Starting at slot 29, one step fills it and the next index wraps to 0.
    gDashMarkNext = 29;
    StepRivalPilot(kRival, kPilot, 6, 60, 0);
    EXPECT_EQ(gDashMarks[29].life, 22);
    EXPECT_EQ(gDashMarks[29].markKind, 7);
    EXPECT_EQ(gDashMarkNext, 0);
    // A broken barrier makes the next mark, in slot 0, use kind 5 instead of 7.
    Pilot().hitPoints = -300;
    StepRivalPilot(kRival, kPilot, 6, 60, 0);
    EXPECT_EQ(gDashMarks[0].markKind, 5) << "a broken barrier leaves the other colour";
}

// ---- stage preparation -------------------------------------------------------------------------------------

TEST_F(RivalFrameworkTest, StagePreparationClearsTheRivalBytes)
{
    gRivalGuardCount = 7;
    gRivalShieldVolley = 9;
    gPilotSpritePhase = 2;
    // The last pilot record: the stage's own placement list takes the first ones again.
    const int last = kPilotCount - 1;
    // Only the last record is dirtied, so the check shows the clearing reaches beyond the records
    // the stage's placements reuse.
    gPilots[last].ownerUnit = 3;
    gPilots[last].chargeTimer = 40;
    // Starting stage 2 must clear the guard count, the shield volley, the sprite phase and this
    // pilot record.
    StartStage(2);
    EXPECT_EQ(gRivalGuardCount, 0);
    EXPECT_EQ(gRivalShieldVolley, 0);
    EXPECT_EQ(gPilots[last].ownerUnit, -1);
    EXPECT_EQ(gPilots[last].chargeTimer, 0);
    EXPECT_EQ(gPilotSpritePhase, 0);
}

} // namespace
