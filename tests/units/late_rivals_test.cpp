// The stage 6 and stage 8 rivals: the stage 6 barrier by difficulty, what the shield volley holds back, the
// missile ring, the flak against the player's missiles, the once-only message; the stage 8 missile theft,
// the salvo of a long-broken barrier, the twin-blade spin and the rush.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;
using unitstest::ActiveEnemyMissiles;

// Each test starts from the same base: a quiet rival world, overboost 0, no shield volley, every
// enemy missile cleared with no launcher, every player missile idle, and every effect slot empty
// with the next-slot cursor at 0.
class LateRivalTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::QuietRivalWorld();
        gOverboostLevel = 0;
        gRivalShieldVolley = 0;
        // Cleared through ClearEnemyMissileRecord rather than by value-initialising, so each slot
        // names launcher -1. A plain zero would name unit 0, which holds the stage 6 companion.
        for (EnemyMissile& m : gEnemyMissiles) ClearEnemyMissileRecord(m);
        for (PlayerMissile& m : gPlayerMissiles) m.state = 0;
        for (EffectSlot& e : gEffectSlots) e.effectType = 0;
        gEffectSlotNext = 0;
    }

    // Resets every field to its value-initialised default, then sets the launcher to -1 so the
    // cleared slot names no unit. The ring tests compare launcher numbers against 1 and 40.
    static void ClearEnemyMissileRecord(EnemyMissile& m)
    {
        m = EnemyMissile{};
        m.launcherUnit = -1;
    }

    // Counts effect slots holding a summon circle, with each bool adding 0 or 1. Tests empty the
    // slots before each count so that only marks from the calls under test are seen.
    static int StrikeMarks()
    {
        int n = 0;
        for (const EffectSlot& e : gEffectSlots) n += e.effectType == EffectTypeSummonCircle;
        return n;
    }

    // The stage 6 rival alone in a quiet field, the player far off.
    static UnitRecord& PlaceStage6Rival()
    {
        // The stage number is set before the set-up runs, and the rival is read back from record
        // 1.
        gStageNumber = 6;
        SetUpStage6Rivals();
        UnitRecord& u = gUnits[1];
        // 1000 is the base for the health fractions in later tests: 590 is 59 %, 500 is half, and
        // 400 and 600 are the two sides of the flare rule.
        u.maxHitPoints = 1000;
        // The player is 3000 px due east of the rival on its own y.
        gPlayer.worldX = u.worldX + 3000.0;
        gPlayer.worldY = u.worldY;
        return u;
    }

    static UnitRecord& PlaceStage8Rival()
    {
        // The stage 8 rival is read from record 2 and then moved to (9000, 9000). The player is
        // again put 3000 px east of it.
        gStageNumber = 8;
        SetUpStage8Rivals();
        UnitRecord& u = gUnits[2];
        u.worldX = 9000.0;
        u.worldY = 9000.0;
        u.maxHitPoints = 1000;
        gPlayer.worldX = u.worldX + 3000.0;
        gPlayer.worldY = u.worldY;
        return u;
    }
};

// ---- the stage 6 rival --------------------------------------------------------------------------------------

TEST_F(LateRivalTest, Stage6BarrierIs180OnHardOnly)
{
    // Only hard gives 180; easy, normal and very hard all give 200. Each round also checks the
    // pilot record, record 1 as the rival, and record 0 as its companion pointing back to 1.
    const struct {
        int difficulty;
        int barrier;
    } cases[] = {{DifficultyEasy, 200}, {DifficultyNormal, 200}, {DifficultyHard, 180}, {DifficultyVeryHard, 200}};
    for (const auto& c : cases) {
        gDifficultyCode = c.difficulty;
        // Reset each round so that the expected 1 after set-up shows the set-up itself leaves one
        // target.
        gStageTargetsLeft = 0;
        SetUpStage6Rivals();
        EXPECT_EQ(gPilots[0].hitPoints, c.barrier) << c.difficulty;
        EXPECT_EQ(gPilots[0].maxHitPoints, c.barrier) << c.difficulty;
        EXPECT_EQ(gPilots[0].rivalId, 4);
        EXPECT_EQ(gUnits[1].behaviourType, UnitTypeStage6Rival);
        EXPECT_EQ(gUnits[1].pilotIndex, 0);
        EXPECT_EQ(gUnits[0].behaviourType, UnitTypeCompanion);
        EXPECT_EQ(gUnits[0].drawKind, 96);
        EXPECT_EQ(gUnits[0].parentUnit, 1);
        EXPECT_EQ(gRivalEquipmentModel, 3);
        EXPECT_EQ(gStageTargetsLeft, 1);
    }
}

TEST_F(LateRivalTest, ShieldVolleyHoldsBackShieldShotsAndStrikeMarks)
{
    UnitRecord& u = PlaceStage6Rival();
    gPlayer.worldX = u.worldX + 100.0; // within 140 px: strike marks, not flak
    gPilots[0].swingTimer = 0;
    // The volley runs first at 5 and then at 0. Effect slots and the shield action are cleared
    // before each pass. At 5, neither a mark nor the shield's shot appears. At 0, the strike gives
    // 1 mark, MarkRival85Strikes gives 2 more, and the shield sets action 46.
    for (int volley : {5, 0}) {
        gRivalShieldVolley = uint8_t(volley);
        for (EffectSlot& e : gEffectSlots) e.effectType = 0;
        gRivalShieldAction = 0;
        FireRival85Strike(1);
        MarkRival85Strikes(1);
        FireFlakFromRivalShield();
        if (volley) {
            EXPECT_EQ(StrikeMarks(), 0) << "no strike mark while the volley runs";
            EXPECT_EQ(gRivalShieldAction, 0) << "and no shot from the shield";
        } else {
            EXPECT_EQ(StrikeMarks(), 1 + 2) << "one strike mark, then the two marks";
            EXPECT_EQ(gRivalShieldAction, 46) << "the shield's flak";
        }
    }
    // Hurt below 60 %, the one mark becomes two at either side.
    for (EffectSlot& e : gEffectSlots) e.effectType = 0;
    // gRivalShieldVolley is still 0 from the loop's last pass, so the strike is not held back. 590
    // out of 1000 is 59 %, which is under 60 %, so one strike gives two marks.
    u.hitPoints = 590;
    FireRival85Strike(1);
    EXPECT_EQ(StrikeMarks(), 2);
}

TEST_F(LateRivalTest, ShieldVolleyHalvesTheRivalsSpeed)
{
    double moved[2] = {};
    // Each pass places the rival anew, so both moves start from the same record. The only
    // difference between them is the volley, 0 or 9.
    for (int volley : {0, 1}) {
        UnitRecord& u = PlaceStage6Rival();
        u.variant = 15; // the slash, which only moves it
        u.onScreen = 1;
        u.speed = 4.0;
        u.stateTimer = 10;
        gPilots[0].poseCode = -120;
        gStageFrame = 7;
        gRivalShieldVolley = uint8_t(volley ? 9 : 0);
        const double x = u.worldX, y = u.worldY;
        UpdateStage6Rival(1);
        // Indexed by the loop value: moved[0] is without the volley (the full speed of 4), and
        // moved[1] is with it (half of that, 2).
        moved[volley] = std::hypot(u.worldX - x, u.worldY - y);
    }
    EXPECT_NEAR(moved[0], 4.0, 1e-9);
    EXPECT_NEAR(moved[1], 2.0, 1e-9);
}

TEST_F(LateRivalTest, MissileRingFromOffScreen)
{
    const struct {
        bool onScreen;
        int alreadyInFlight;
        int direct;
    } cases[] = {{false, 0, 5}, {false, 1, 5}, {false, 2, 3}, {true, 0, 0}};
    // One missile always leaves when a barrage is pending. Off screen, 5 more follow with 0 or 1
    // already in flight, but only 3 with 2 in flight. On screen, none follow. Every launch adds to
    // missilesInFlight, the counter drops to 0, and the launch timer becomes 120.
    for (const auto& c : cases) {
        UnitRecord& u = PlaceStage6Rival();
        for (EnemyMissile& m : gEnemyMissiles) ClearEnemyMissileRecord(m);
        gMissileNext = 0;
        u.onScreen = c.onScreen;
        u.missilesInFlight = uint8_t(c.alreadyInFlight);
        u.missileLaunchTimer = 0;
        gRivalBarrageCounter = 4;
        LaunchRival85MissileRing(1);
        EXPECT_EQ(gRivalBarrageCounter, 0);
        EXPECT_EQ(ActiveEnemyMissiles(), 1 + c.direct) << c.onScreen << " " << c.alreadyInFlight;
        EXPECT_EQ(u.missilesInFlight, c.alreadyInFlight + 1 + c.direct);
        EXPECT_EQ(u.missileLaunchTimer, 120);
        // With gMissileNext at 0, slot 0 takes the first missile and the direct ones fill slots 1
        // up to direct. Their headings spread 0.8 apart about the reversed steer angle. With 5
        // missiles the offsets are -1.6, -0.8, 0, 0.8 and 1.6. With 3 missiles the formula gives
        // only -1.6, -0.8 and 0.
        for (int i = 1; i <= c.direct; ++i) {
            const EnemyMissile& m = gEnemyMissiles[i];
            EXPECT_EQ(m.launcherUnit, 1);
            EXPECT_EQ(m.lifeFrames, 860);
            EXPECT_EQ(m.hitPoints, 6);
            EXPECT_EQ(m.guidance, 66);
            EXPECT_DOUBLE_EQ(m.speedParam, 8.0);
            EXPECT_NEAR(m.heading, u.steerTargetY + kGamePi + (i - 1 - 2) * 0.8, 1e-9);
        }
    }
    // Nothing pending, nothing launched.
    for (EnemyMissile& m : gEnemyMissiles) ClearEnemyMissileRecord(m);
    // The last case left the rival on screen. With the counter at 0, not even the single missile
    // leaves.
    gRivalBarrageCounter = 0;
    LaunchRival85MissileRing(1);
    EXPECT_EQ(ActiveEnemyMissiles(), 0);
}

TEST_F(LateRivalTest, RingMissileTakingALiveSlotGivesItsLauncherItsCountBack)
{
    UnitRecord& u = PlaceStage6Rival();
    u.onScreen = 0;
    UnitRecord& other = gUnits[40];
    other.alive = 1;
    other.missilesInFlight = 1;
    // The ring's third missile comes round to a live missile of unit 40.
    gMissileNext = 0;
    // Launches write slots in order from gMissileNext 0, so the third missile lands on slot 2.
    // That slot is overwritten even though it is active.
    EnemyMissile& live = gEnemyMissiles[2];
    live.active = 1;
    live.launcherUnit = 40;
    gRivalBarrageCounter = 1;
    LaunchRival85MissileRing(1);
    // Unit 40's count falls from 1 to 0 when its missile's slot is taken, and the slot then names
    // launcher 1.
    EXPECT_EQ(other.missilesInFlight, 0);
    EXPECT_EQ(gEnemyMissiles[2].launcherUnit, 1);
}

TEST_F(LateRivalTest, FlakMeetsThePlayersMissilesEvery12Frames)
{
    // Flak needs the frame to be a multiple of 12 (24 fires, 25 does not) and the missile at 300
    // px rather than 450. Flares also need a difficulty other than easy and hit points of 400
    // rather than 600.
    const struct {
        int difficulty;
        int hitPoints;
        int frame;
        double missileDistance;
        bool flak, flares;
    } cases[] = {
        {DifficultyNormal, 400, 24, 300.0, true, true},   {DifficultyEasy, 400, 24, 300.0, true, false},
        {DifficultyNormal, 600, 24, 300.0, true, false},  {DifficultyNormal, 400, 25, 300.0, false, false},
        {DifficultyNormal, 400, 24, 450.0, false, false},
    };
    for (const auto& c : cases) {
        gDifficultyCode = c.difficulty;
        UnitRecord& u = PlaceStage6Rival();
        u.hitPoints = int16_t(c.hitPoints);
        u.flaresOut = 0;
        // Shells are reset so that only kind-3 shells fired on this frame are counted.
        for (FlakShell& s : gFlakShells) s = FlakShell{};
        for (PlayerMissile& m : gPlayerMissiles) m.state = 0;
        gPlayerMissiles[3].state = 2;
        gPlayerMissiles[3].fizzle = 0;
        gPlayerMissiles[3].x = u.worldX;
        // The missile sits straight down the y axis from the rival, so a shell aimed at it heads
        // -pi/2.
        gPlayerMissiles[3].y = u.worldY - c.missileDistance;
        // A nonzero shot timer and a zero flare cooldown let a firing be seen: the timer goes to 0
        // and the cooldown to 60.
        gRivalShotTimerA = 20;
        gRivalFlareCooldown = 0;
        gStageFrame = uint32_t(c.frame);
        UpdateStage6Rival(1);
        int kind3 = 0;
        for (const FlakShell& s : gFlakShells) {
            if (s.state != FlakStateFlying || s.kind != 3) continue;
            ++kind3;
            EXPECT_NEAR(s.angle, -kGamePi / 2.0, 1e-6) << "aimed at the missile";
        }
        const char* what = c.flak ? "flak" : "no flak";
        EXPECT_EQ(kind3, c.flak ? 1 : 0) << what << " " << c.difficulty << " " << c.hitPoints;
        EXPECT_EQ(gRivalFlareCooldown, c.flak ? 60 : 0);
        if (c.flak) {
            EXPECT_EQ(gRivalShotTimerA, 0);
        }
        EXPECT_EQ(u.flaresOut, c.flares ? 2 : 0) << c.difficulty << " " << c.hitPoints;
    }
}

TEST_F(LateRivalTest, HalfHealthMessageComesOnceAndLeavesRecord2Alone)
{
    // The message clears every panel first: a marker in the hint record shows each posting.
    MessageSlot& marker = gMessageSlots[2];
    gDifficultyCode = DifficultyHard;
    UnitRecord& u = PlaceStage6Rival();
    ResetUnit(2); // a free record 2: marking it would bring a blank unit to life
    // Hard difficulty at 500 out of 1000 is under 60 %, so the first update posts the message and
    // changes the marker.
    u.hitPoints = 500;
    marker.messageId = 77;
    gStageFrame = 1;
    UpdateStage6Rival(1);
    EXPECT_NE(marker.messageId, 77) << "posted below 60 % on hard";
    EXPECT_EQ(gUnits[2].alive, 0);
    // The marker is put back and four more frames run. It stays 77, so the message is not posted
    // again.
    marker.messageId = 77;
    for (int frame = 2; frame < 6; ++frame) {
        gStageFrame = uint32_t(frame);
        UpdateStage6Rival(1);
    }
    EXPECT_EQ(marker.messageId, 77) << "posted only once";
    EXPECT_EQ(gUnits[2].alive, 0);

    // Normal difficulty never posts it; a new stage 6 clears the mark.
    gDifficultyCode = DifficultyNormal;
    // PlaceStage6Rival runs SetUpStage6Rivals again, which leaves gStage6RivalMessagePosted at 0.
    // On normal difficulty, even at half health, the marker is untouched.
    PlaceStage6Rival().hitPoints = 500;
    EXPECT_EQ(gStage6RivalMessagePosted, 0);
    UpdateStage6Rival(1);
    EXPECT_EQ(marker.messageId, 77);
}

// ---- the stage 8 rival --------------------------------------------------------------------------------------

TEST_F(LateRivalTest, Stage8SetUp)
{
    // Record 2 is the rival and record 1 its companion, linked through parentUnit 1. Pilot 0
    // carries the 200-point barrier.
    gStageTargetsLeft = 0;
    SetUpStage8Rivals();
    const UnitRecord& u = gUnits[2];
    EXPECT_EQ(u.behaviourType, UnitTypeStage8Rival);
    EXPECT_EQ(u.drawKind, 22);
    EXPECT_EQ(u.hitPoints, 1000);
    EXPECT_EQ(u.scoreValue, 1000000);
    EXPECT_EQ(u.parentUnit, 1);
    EXPECT_EQ(gPilots[0].rivalId, 5);
    EXPECT_EQ(gPilots[0].hitPoints, 200);
    EXPECT_EQ(gUnits[1].behaviourType, UnitTypeCompanion);
    EXPECT_EQ(gUnits[1].drawKind, 92);
    EXPECT_EQ(gUnits[1].typeParam, 40);
    EXPECT_EQ(gRivalEquipmentModel, 0);
    EXPECT_EQ(gStageTargetsLeft, 1);
}

TEST_F(LateRivalTest, OnlyTheSecondMeleeChoiceStealsMissiles)
{
    // Character 1's melee choice runs 0, 1 and 2 over an identical missile. It sits 100 px east of
    // the rival, aimed at unit 2, with no delay, on frame 8.
    for (int choice : {0, 1, 2}) {
        UnitRecord& u = PlaceStage8Rival();
        gPlayerCharacter = 1;
        gMeleeChoice[1] = uint8_t(choice);
        for (PlayerMissile& m : gPlayerMissiles) m.state = 0;
        PlayerMissile& m = gPlayerMissiles[0];
        m.state = 1;
        m.power = 10;
        m.target = 2;
        m.delay = 0;
        m.hitAge = 7;
        m.phase = 0;
        m.x = u.worldX + 100.0;
        m.y = u.worldY;
        gStageFrame = 8; // 8 mod 6 = 2
        StepStage8RivalPilot(2, 0);
        int counterMissiles = 0;
        // The stolen missile is looked for only in slots from kHomingMissileCount up to
        // kPlayerMissileCount. Only choice 1 puts one there.
        for (int i = kHomingMissileCount; i < kPlayerMissileCount; ++i) counterMissiles += gPlayerMissiles[i].state != 0;
        EXPECT_EQ(counterMissiles, choice == 1 ? 1 : 0) << "melee choice " << choice;
    }
}

TEST_F(LateRivalTest, BrokenBarrierSalvoByBreaksAndDifficulty)
{
    // c = difficulty index, one more when the old break count is 1 mod 5: 1 a slow missile, 2 a slow one
    // with launch argument 120, 3 a carrier (argument 119); anything else nothing.
    constexpr int kNone = -1, kSlow = 67, kCarrier = 21;
    // Each case is traced through the rule above. Easy counts 0, normal 1, hard 2 and very hard 3.
    // For example, normal with 6 breaks: 6 mod 5 is 1, so c is 1 + 1 = 2, a slow missile with
    // argument 120. Very hard with 1 break gives 4, so nothing is launched.
    const struct {
        int difficulty;
        int breaks;
        int guidance;
        int launchArgument;
    } cases[] = {
        {DifficultyEasy, 0, kNone, 0},         {DifficultyEasy, 1, kSlow, 0},
        {DifficultyNormal, 0, kSlow, 0},       {DifficultyNormal, 6, kSlow, 120},
        {DifficultyHard, 2, kSlow, 120},       {DifficultyHard, 11, kCarrier, 119},
        {DifficultyVeryHard, 3, kCarrier, 119}, {DifficultyVeryHard, 1, kNone, 0},
    };
    for (const auto& c : cases) {
        gDifficultyCode = c.difficulty;
        UnitRecord& u = PlaceStage8Rival();
        PilotRecord& p = gPilots[0];
        for (EnemyMissile& m : gEnemyMissiles) ClearEnemyMissileRecord(m);
        gMissileNext = 0;
        // The barrier is broken, below zero. After one step it rises by one and the break count
        // goes up by one, whatever is launched.
        p.hitPoints = -545;
        p.barrierRegenDelay = 0;
        p.barrierBreaks = uint8_t(c.breaks);
        p.bindHitPoints = u.hitPoints;
        gStageFrame = 1;
        StepStage8RivalPilot(2, 0);
        EXPECT_EQ(p.hitPoints, -544);
        EXPECT_EQ(p.barrierBreaks, c.breaks + 1);
        const EnemyMissile& m = gEnemyMissiles[0];
        const std::string label = std::to_string(c.difficulty) + " after " + std::to_string(c.breaks) + " breaks";
        if (c.guidance == kNone) {
            EXPECT_EQ(ActiveEnemyMissiles(), 0) << label;
            continue;
        }
        ASSERT_EQ(ActiveEnemyMissiles(), 1) << label;
        EXPECT_EQ(m.launchKind, c.launchArgument) << label;
        EXPECT_EQ(m.guidance, c.guidance) << label;
    }
}

TEST_F(LateRivalTest, TwinBladeSpinStartsAtPoseEndNearThePlayer)
{
    // The spin starts on frames 10 and 11 but not 12, and at 150 px but not 250. When it starts,
    // the rival's variant becomes 2, sweep and reach are 120, and the swing timer is 1.
    const struct {
        int frame;
        double distance;
        bool spins;
    } cases[] = {{10, 150.0, true}, {11, 150.0, true}, {12, 150.0, false}, {10, 250.0, false}};
    for (const auto& c : cases) {
        UnitRecord& u = PlaceStage8Rival();
        gPlayer.worldX = u.worldX + c.distance;
        PilotRecord& p = gPilots[0];
        p.poseCode = 1;
        p.bindHitPoints = u.hitPoints;
        gStageFrame = uint32_t(c.frame);
        StepStage8RivalPilot(2, 0);
        EXPECT_EQ(u.variant == 2, c.spins) << c.frame << " " << c.distance;
        if (c.spins) {
            EXPECT_EQ(p.bladeSweep, 120);
            EXPECT_EQ(p.bladeReach, 120);
            EXPECT_EQ(p.swingTimer, 1);
        }
    }
}

TEST_F(LateRivalTest, ContactRecoilEndsInAShortSpin)
{
    // Both pilot kinds end the recoil the same way: timer -260, heading taken from steerTargetX,
    // pilot kind cleared. Only kind 4 goes on into the spin's rush, with sweep 84.
    for (int kind : {4, 1}) {
        UnitRecord& u = PlaceStage8Rival();
        PilotRecord& p = gPilots[0];
        u.variant = 4;
        u.stateTimer = 30;
        u.steerTargetX = 0.5;
        p.pilotKind = uint8_t(kind);
        RunStage8Recoil(2, 0);
        EXPECT_EQ(u.stateTimer, -260);
        EXPECT_DOUBLE_EQ(u.heading, 0.5);
        EXPECT_EQ(p.pilotKind, 0);
        if (kind == 4) {
            EXPECT_EQ(u.variant, 2) << "the spin's rush";
            EXPECT_EQ(p.bladeSweep, 84);
        } else {
            EXPECT_EQ(u.variant, 0);
        }
    }
}

TEST_F(LateRivalTest, RushTimeline)
{
    UnitRecord& u = PlaceStage8Rival();
    PilotRecord& p = gPilots[0];
    // The player runs off to the right as fast as the rival: the estimate never falls below 20.
    gPlayer.worldX = u.worldX + 3000.0;
    gPlayerVelocity[0] = 7.0;
    // The spin starts with a sweep of 120, as the previous test shows. The loop counts one sweep
    // step per frame down to 82, which is 38 frames.
    StartTwinBladeSpin(0);
    ASSERT_EQ(u.variant, 2);
    int spinFrames = 0;
    while (p.bladeSweep > 82) {
        RunStage8Rush(2);
        ++spinFrames;
    }
    EXPECT_EQ(spinFrames, 120 - 82) << "the slash comes as the spin passes 82";
    EXPECT_EQ(p.meleeArmed, 1);
    EXPECT_EQ(u.auxTimer, 1) << "the slash starts the rush's count";
    p.swingTimer = 100; // the swing resting in its ready position
    // The player is put back 3000 px ahead every frame, so the rush keeps steering at full speed
    // up to count 90.
    for (int t = 2; t <= 90; ++t) {
        gPlayer.worldX = u.worldX + 3000.0;
        RunStage8Rush(2);
    }
    EXPECT_EQ(u.auxTimer, 90);
    EXPECT_DOUBLE_EQ(u.speed, 7.0);
    // Count 91 is the first slowing frame, taking 0.06 off the speed.
    RunStage8Rush(2);
    EXPECT_NEAR(u.speed, 7.0 - 0.06, 1e-12);
    while (u.auxTimer < 109) RunStage8Rush(2);
    EXPECT_EQ(p.meleeArmed, 1);
    // The rush stays armed through 109 and is disarmed at 110, where the swing timer becomes 171.
    // The rush then lasts until the swing timer is 0. The next frame clears the variant, the count
    // and the sweep.
    RunStage8Rush(2);
    EXPECT_EQ(u.auxTimer, 110);
    EXPECT_EQ(p.meleeArmed, 0) << "disarmed at 110";
    EXPECT_EQ(p.swingTimer, 171);
    EXPECT_EQ(u.variant, 2) << "still rushing while the swing runs";
    p.swingTimer = 0;
    RunStage8Rush(2);
    EXPECT_EQ(u.variant, 0);
    EXPECT_EQ(u.auxTimer, 0);
    EXPECT_EQ(p.bladeSweep, 0);
}

TEST_F(LateRivalTest, RushLeadWithAZeroDivisorAimsAtThePlayer)
{
    UnitRecord& u = PlaceStage8Rival();
    PilotRecord& p = gPilots[0];
    u.variant = 2;
    p.bladeSweep = 80;
    p.swingTimer = 100;
    u.auxTimer = 0; // the next frame is 1: a steering frame at speed 7
    // d = 100, d1 = 107 to the previous position, speed 7: d - d1 + speed is exactly 0.
    gPlayer.worldX = u.worldX + 100.0;
    gPlayer.worldY = u.worldY;
    gPlayerVelocity[0] = -7.0;
    RunStage8Rush(2);
    // With a zero divisor there is no lead, so the aim point is the player's own x. On this frame
    // that is the value velocityX holds.
    EXPECT_DOUBLE_EQ(u.velocityX, gPlayer.worldX) << "no lead";
    EXPECT_EQ(u.auxTimer, 91) << "an estimate below 20 skips to the slow end";
    EXPECT_DOUBLE_EQ(u.speed, 8.4);
}

TEST_F(LateRivalTest, TheUnitPassRunsBothRivalsAndTheirCompanions)
{
    for (int stage : {6, 8}) {
        // For each stage the units are prepared, the stage number set and the rival placed. Then
        // 120 frames of the unit pass and pilot approach run.
        PrepareStageUnits(0, 0);
        gStageNumber = uint8_t(stage);
        UnitRecord& rival = stage == 6 ? PlaceStage6Rival() : PlaceStage8Rival();
        // The companion's index comes from the rival's parentUnit: record 0 on stage 6 and record
        // 1 on stage 8.
        const int companion = rival.parentUnit;
        const double startX = rival.worldX, startY = rival.worldY;
        for (int frame = 0; frame < 120; ++frame) {
            // The player is placed anew every frame, relative to wherever the rival has flown, so
            // it stays 600 px east. Shield 1 stays 30 px east of the rival.
            gPlayer.worldX = rival.worldX + 600.0;
            gPlayer.worldY = rival.worldY;
            gShields[1].worldX = rival.worldX + 30.0;
            UpdateUnits();
            UpdatePilotApproach();
            ++gStageFrame;
        }
        EXPECT_GT(std::hypot(rival.worldX - startX, rival.worldY - startY), 10.0) << "the rival flew on stage " << stage;
        EXPECT_TRUE(std::isfinite(rival.worldX) && std::isfinite(rival.worldY)) << stage;
        EXPECT_EQ(gUnits[companion].behaviourType, UnitTypeCompanion) << stage;
        // The companion keeps its type and its 10000 hit points through all 120 frames.
        EXPECT_EQ(gUnits[companion].hitPoints, 10000) << "the companion ran on stage " << stage;
    }
}

} // namespace
