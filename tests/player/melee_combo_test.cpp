// The melee combo over scripted clicks of whole frames (arm, steps, queued steps, recoveries), each
// character's step lengths and blade motion, Corona's spin once a step has hit, the blade trail, the wing
// trails and the pose frames.
#include "tests/player/player_test_support.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using playertest::kLeftButton;
using playertest::PlayerTest;

struct ComboFrame {
    int state;
    int frames;
};

// Two ways to drive the combo: Clicks runs whole input frames through Frame and samples after each
// one, while FramesIn calls only UpdatePlayerShields, so it measures how long a state lasts
// without any input.
class MeleeComboTest : public PlayerTest {
protected:
    // Frames with the mouse on the character (the melee range) and the left button down on the given frames;
    // the combo state and its frame count after each.
    static std::vector<ComboFrame> Clicks(const std::vector<int>& downFrames, int count)
    {
        std::vector<ComboFrame> out;
        for (int f = 0; f < count; ++f) {
            // The button is down only on frames whose index is listed. A repeated index changes
            // nothing, because find only tests membership.
            const bool down = std::find(downFrames.begin(), downFrames.end(), f) != downFrames.end();
            // The cursor goes to the player's own screen point, passed through ZoomScreenX/Y, so
            // every click lands on the character and counts as melee range.
            Frame(ZoomScreenX(gPlayer.screenX), ZoomScreenY(gPlayer.screenY), down ? kLeftButton : 0);
            // The sample is taken after the frame, so entry f holds the state and count that frame
            // f produced, not the ones it started from.
            out.push_back({gPlayerMoveState, gSwordAttackFrames});
        }
        return out;
    }

    // Runs the shield update until the state leaves `state`; the number of frames that took.
    static int FramesIn(int state, int limit = 200)
    {
        // A do-while always runs at least one update, even when the state already differs from
        // `state`. The count includes the update that left the state, so a 32-frame step returns
        // 32. Hitting `limit` returns `limit` with the state unchanged.
        int n = 0;
        do {
            UpdatePlayerShields();
            ++n;
        } while (gPlayerMoveState == state && n < limit);
        return n;
    }
};

void ExpectFrame(const std::vector<ComboFrame>& run, int f, int state, int frames)
{
    // The index is checked first so a run shorter than expected fails the test instead of reading
    // past the vector.
    ASSERT_LT(f, int(run.size()));
    EXPECT_EQ(run[f].state, state) << "frame " << f;
    EXPECT_EQ(run[f].frames, frames) << "frame " << f;
}

TEST_F(MeleeComboTest, AClickArmsTheComboAndItsReleaseSwingsTheFirstStep)
{
    // Frame 0's press arms at 31. Releasing on frame 1 starts step 1 at 31, which counts down to 1
    // on frame 31, or 31 frames in all. Frame 32 enters recovery -20 at 30, which reaches 1 on
    // frame 61 and goes idle on frame 62.
    BeginWith(0);
    const auto run = Clicks({0}, 70);
    ExpectFrame(run, 0, 88, 31);  // armed, counting 32 down
    ExpectFrame(run, 1, 3, 31);   // released: step 1
    ExpectFrame(run, 31, 3, 1);
    ExpectFrame(run, 32, -20, 30); // nothing queued: the first recovery
    // The shield force flag stays clear through an ordinary combo.
    EXPECT_EQ(gShieldForceRam[0], 0);
    ExpectFrame(run, 61, -20, 1);
    ExpectFrame(run, 62, 0, 0);   // the recovery ran out
    // Once the combo is idle, the cue reads 255.
    EXPECT_EQ(gMeleeCue, 255);
}

TEST_F(MeleeComboTest, APressDuringAStepQueuesTheNextAndAPressDuringARecoveryStartsItAtOnce)
{
    BeginWith(0);
    // The press on frame 10 turns state 3 into 4 without resetting the count: frame 1 held 31, so
    // frame 10 holds 22. The queued step 2 then starts directly at 32 on frame 32, and its
    // recovery, -30, lasts 30 frames from frame 64 to frame 93.
    auto run = Clicks({0, 10}, 100);
    ExpectFrame(run, 10, 4, 22);  // step 1 with step 2 queued
    ExpectFrame(run, 31, 4, 1);
    ExpectFrame(run, 32, 5, 32);  // step 2 follows without a recovery
    ExpectFrame(run, 64, -30, 30);
    ExpectFrame(run, 94, 0, 0);

    // BeginWith resets the player between the two runs, so the second run starts unarmed.
    BeginWith(0);
    // A press in recovery -20 jumps straight to step 2 (state 5) in the same frame. A press in
    // recovery -30 jumps to step 3 (state 7), which starts at 23 and goes idle on frame 99, when 4
    // frames are left and no recovery follows.
    run = Clicks({0, 40, 80}, 110);
    ExpectFrame(run, 39, -20, 23);
    ExpectFrame(run, 40, 5, 31);  // the press in the recovery: step 2 at once
    ExpectFrame(run, 71, -30, 30);
    ExpectFrame(run, 80, 7, 23);  // and step 3 from the second recovery
    ExpectFrame(run, 98, 7, 5);
    ExpectFrame(run, 99, 0, 0);   // step 3 ends at 4 frames left
    EXPECT_EQ(gShieldForceRam[0], 0);
}

TEST_F(MeleeComboTest, TheFirstCharacterCannotArmWhileHerShieldSwingHoldsTheFlag)
{
    BeginWith(0);
    // With character 0 and the flag set, the press on frame 0 leaves the combo idle.
    gShieldForceRam[0] = 1;
    auto run = Clicks({0}, 3);
    ExpectFrame(run, 0, 0, 0);

    BeginWith(1); // the flag is hers alone
    gShieldForceRam[0] = 1;
    run = Clicks({0}, 3);
    ExpectFrame(run, 0, 88, 31);
}

TEST_F(MeleeComboTest, EachCharacterSwingsItsOwnStepLengths)
{
    // Rows are characters 0 to 2, and columns are the lengths of steps 1, 2 and 3. SetMeleeState
    // loads the count with the step's length. Step 1 ends in recovery -20, step 2 in -30 at 30
    // frames, and step 3 goes idle with 4 frames left: for character 0, FramesIn(7) is 24 - 4 =
    // 20.
    const int lengths[3][3] = {{32, 32, 24}, {26, 18, 32}, {36, 28, 32}};
    BeginWith(0);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("character " + std::to_string(c));
        // The character is switched after BeginWith(0) without beginning again, so only the step
        // tables differ between passes.
        gPlayerCharacter = uint8_t(c);
        SetMeleeState(3);
        EXPECT_EQ(gSwordAttackFrames, lengths[c][0]);
        EXPECT_EQ(FramesIn(3), lengths[c][0]);
        EXPECT_EQ(gPlayerMoveState, -20);
        SetMeleeState(5);
        EXPECT_EQ(FramesIn(5), lengths[c][1]);
        EXPECT_EQ(gPlayerMoveState, -30);
        EXPECT_EQ(gSwordAttackFrames, 30);
        SetMeleeState(7);
        EXPECT_EQ(FramesIn(7), lengths[c][2] - 4) << "step 3 ends with 4 frames left";
        EXPECT_EQ(gPlayerMoveState, 0);
    }
}

TEST_F(MeleeComboTest, LionsFirstStepReachesOutDipsAndIsPulledBack)
{
    BeginWith(1);
    gPlayer.facing = 0.0;
    SetMeleeState(3);
    std::map<int, double> reach, angle;
    double previous = gMeleeAngle;
    while (gPlayerMoveState == 3) {
        // The count is read before the update, so reach and angle are keyed by the frame number
        // the step was on when it moved. Lion's step 1 runs from 26 down to 1.
        const int f = gSwordAttackFrames;
        UpdatePlayerShields();
        reach[f] = gMeleeReach;
        // Each entry is the turn made in that one update, not the absolute angle.
        angle[f] = gMeleeAngle - previous;
        previous = gMeleeAngle;
    }
    EXPECT_DOUBLE_EQ(reach[26], 2.0 * 25 / 72 + 0.5);
    EXPECT_DOUBLE_EQ(reach[21], 0.5) << "the dip";
    EXPECT_DOUBLE_EQ(reach[16], 3.0 * 25 / 72 + 0.5);
    EXPECT_DOUBLE_EQ(reach[15], 3.0 * 25 / 72 + 0.5);
    EXPECT_DOUBLE_EQ(reach[10], reach[11] - 0.05) << "shrinking from 10";
    EXPECT_DOUBLE_EQ(reach[4], reach[5] + 0.1);
    EXPECT_DOUBLE_EQ(reach[1], reach[2] - 0.2);
    for (const auto& [f, d] : angle) EXPECT_NEAR(d, -0.3, 1e-12) << "the weapon side turns it, F " << f;
    EXPECT_EQ(gMeleeSideMark, 1) << "the side mark flips at the end";
}

TEST_F(MeleeComboTest, CoronaHoldsAStepThatHitAndSpinsItBack)
{
    BeginWith(2);
    gPlayer.facing = 0.0;
    SetMeleeState(3);
    // Five updates move the blade partway into Corona's step before the unit is placed on it.
    for (int k = 0; k < 5; ++k) UpdatePlayerShields();
    // A unit 50 px out along the blade takes the step's hit, which holds the step.
    UnitRecord& u = gUnits[0];
    u = UnitRecord{};
    u.alive = 1;
    u.onScreen = 1;
    u.typeParam = 10;
    u.hitPoints = u.maxHitPoints = 1000;
    // The unit has no parent, follower, ship part, pilot or route, so it takes an ordinary cut.
    u.parentUnit = u.followUnit = u.shipPartIndex = u.pilotIndex = u.routeIndex = -1;
    // A blade point lies at the player minus r times (cos, sin) of gMeleeAngle. The unit sits 50
    // px along it, and its world position is shifted by the same screen offset so that both
    // coordinate sets agree.
    u.screenX = TruncToInt(gPlayer.screenX - 50.0 * std::cos(gMeleeAngle));
    u.screenY = TruncToInt(gPlayer.screenY - 50.0 * std::sin(gMeleeAngle));
    u.worldX = gPlayer.worldX + (u.screenX - gPlayer.screenX);
    u.worldY = gPlayer.worldY + (u.screenY - gPlayer.screenY);
    UpdateMeleeBladeHits();
    ASSERT_EQ(gMeleeSpin, 1);
    ASSERT_LT(u.hitPoints, 1000);
    std::vector<double> turns;
    int frames = 0;
    // After the hit, the count stays at 1 while Corona spins, for 45 held updates; the 46th update
    // leaves the step. The cap of 100 stops a spin that never ends.
    while (gPlayerMoveState == 3 && frames < 100) {
        const double before = gMeleeAngle;
        UpdatePlayerShields();
        turns.push_back(gMeleeAngle - before);
        ++frames;
        if (gPlayerMoveState == 3) {
            EXPECT_EQ(gSwordAttackFrames, 1) << "held, frame " << frames;
        }
    }
    ASSERT_EQ(frames, 46);
    const double side = gSwingSide;
    EXPECT_NEAR(turns[0], 0.8 * side + 0.2 * side * -0.5, 1e-12) << "the spin's first jolt";
    for (int m = 2; m <= 46; ++m) {
        const int spin = m + 1;
        // Update m turns by 0.2 * side * k, with k chosen by spin = m + 1: below 12 gives -0.5, 12
        // to 28 gives -0.1, 29 to 46 gives -2.0, and above 46 gives -0.1. For example, m = 11
        // gives spin 12, so k = -0.1. Only m = 46 reaches above 46.
        const double k = spin > 46 ? -0.1 : spin < 12 ? -0.5 : spin <= 28 ? -0.1 : -2.0;
        EXPECT_NEAR(turns[size_t(m - 1)], 0.2 * side * k, 1e-12) << "frame " << m;
    }
    EXPECT_EQ(gPlayerMoveState, -20);
}

TEST_F(MeleeComboTest, CoronasBladeTrailGetsFourPointsAFrame)
{
    BeginWith(2);
    gPlayer.facing = 0.0;
    SetMeleeState(3);
    UpdatePlayerShields();
    // One update writes four points at life 13 into slots 0 to 3, and leaves slot 4 empty.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gBladeTrail[k].life, 13) << k;
    EXPECT_EQ(gBladeTrail[4].life, 0);
    // The newest point sits at the blade tip, reach times 90 px from the player.
    const double r = gMeleeReach * 90.0;
    EXPECT_NEAR(gBladeTrail[0].x, gPlayer.screenX - r * std::cos(gMeleeAngle), 1e-9) << "the newest is the blade now";
    EXPECT_NEAR(gBladeTrail[0].y, gPlayer.screenY - r * std::sin(gMeleeAngle), 1e-9);
    UpdatePlayerShields();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gBladeTrail[k].life, 13);
    // On the next update, the older four move down to slots 4 to 7 and age to 12, while four new
    // points take slots 0 to 3.
    for (int k = 4; k < 8; ++k) EXPECT_EQ(gBladeTrail[k].life, 12);
}

TEST_F(MeleeComboTest, WingTrailsAreWrittenOnlyWhileTheirTimerRuns)
{
    BeginWith(0);
    gWingTrailTimer = 0;
    const uint8_t next = gWingTrailNext;
    UpdatePlayerShields();
    // With the timer at zero, no pair is written and the ring index stays where it was.
    EXPECT_EQ(gWingTrailNext, next);

    gWingTrailTimer = 5;
    gShieldGlow[2] = 2;
    gPlayer.facing = 0.5;
    gBodyAngle = 0.25;
    UpdatePlayerShields();
    // The index advances by one and wraps at 100.
    EXPECT_EQ(gWingTrailNext, (next + 1) % 100);
    for (int ring = 0; ring < 2; ++ring) {
        const WingTrailEntry& e = gWingTrails[ring][gWingTrailNext];
        // Ring 0 sits at facing plus gWingSpread and ring 1 at facing minus it. Each entry is 20
        // px out in world coordinates, takes its glow from gShieldGlow[2], and stores minus the
        // body angle as its value.
        const double a = 0.5 + (ring == 0 ? gWingSpread : -gWingSpread);
        EXPECT_EQ(e.life, 20) << "written at 21, aged in the same update";
        EXPECT_EQ(e.glow, 2);
        EXPECT_EQ(e.value, -0.25);
        EXPECT_EQ(e.x, TruncToInt(gPlayer.worldX + 20.0 * std::cos(a)));
        EXPECT_EQ(e.y, TruncToInt(gPlayer.worldY + 20.0 * std::sin(a)));
    }

    gWingTrailNext = 99;
    // Called directly from index 99, the push writes slot 0 at life 21 with glow 0 and keeps the
    // given value. With angle 0, ring 1's y lands at sin(-2.0).
    PushWingTrailPair(100.0, 200.0, 0.0, 1.5);
    EXPECT_EQ(gWingTrailNext, 0) << "the index wraps at 100";
    EXPECT_EQ(gWingTrails[0][0].life, 21);
    EXPECT_EQ(gWingTrails[0][0].glow, 0);
    EXPECT_EQ(gWingTrails[0][0].value, 1.5);
    EXPECT_EQ(gWingTrails[1][0].y, TruncToInt(200.0 + 20.0 * std::sin(-2.0)));
}

TEST_F(MeleeComboTest, PoseFramesOfTheFinishingStep)
{
    struct Case {
        int character, frames, pose;
    } cases[] = {{0, 24, -18}, {0, 21, -18}, {0, 20, -16}, {0, 8, -13}, {1, 32, -15},
                 {1, 21, -12}, {2, 9, -12},  {2, 8, -13},  {3, 10, 0}};
    for (const Case& c : cases) {
        gPlayerCharacter = uint8_t(c.character);
        gSwordAttackFrames = c.frames;
        EXPECT_EQ(GetMeleePoseFrame(), c.pose) << "character " << c.character << ", F " << c.frames;
    }
    // The loop leaves the character from the last case (3), so it is set back to 0.
    gPlayerCharacter = 0;
}

} // namespace
