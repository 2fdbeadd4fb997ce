// The enemy behaviour framework and the wisp fighters: neighbour avoidance, follow mode, the aimed burst and
// the missile-aim counter over frames, formations and their take-over, dormancy and the two dodges, the
// moves of record 0's group, the pilot records the wisps carry, and a wave of wisps in a running stage.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;

// The player is placed 3000 px east of a straight fighter, well beyond the 1500 px range that the
// missile-aim counter checks.
constexpr double kFar = 3000.0;

// Besides the empty world with the player at the origin, the fixture rests 60 frames between
// bursts (0 is hard and 120 is easy in the tests below). It sets the dodge delay in
// gStageCounters[5] to 4 and turns enemy fire off unless a test turns it back on.
class WispTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(0.0, 0.0);
        gFireRestFrames = 60;
        gStageCounters[5] = 4;
        gEnemyFireEnabled = 0;
    }

    // A wisp as its spawner leaves it: 50 hit points, speed 4, trail history on.
    static UnitRecord& Place(int i, double x, double y, uint8_t type = UnitTypeWisp, double heading = 0.0)
    {
        // PlaceUnit resets the record first. FillUnitHistory runs after the position is set, so
        // the trail starts at the placement point.
        UnitRecord& u = unitstest::PlaceUnit(i, type, x, y, 50);
        u.heading = heading;
        u.speed = 4.0;
        u.typeParam = 12;
        u.drawLayer = 1;
        u.historyEnabled = 1;
        FillUnitHistory(i);
        return u;
    }

    // A fighter that flies straight east with its goal far ahead and the player kFar east of it.
    static UnitRecord& PlaceStraightFighter(int i)
    {
        // With the goal far east, the fighter's heading of 0 already points at it.
        UnitRecord& u = Place(i, 0.0, 0.0);
        u.homeX = 100000.0;
        u.homeY = 0.0;
        u.stateTimer = 11; // the goal is next taken from the player circle 111 frames on
        u.onScreen = 1;
        gPlayer.worldX = kFar;
        gPlayer.worldY = 0.0;
        return u;
    }
};

// ---- the framework -----------------------------------------------------------------------------------------

TEST_F(WispTest, PickAvoidSideTurnsAwayFromTheFirstRecordNearby)
{
    // Every record is moved far away, so record 2 is the only possible neighbour of record 5.
    for (int i = 0; i < kUnitCount; ++i) gUnits[i].worldX = gUnits[i].worldY = -50000.0;
    struct Case {
        const char* what;
        double otherX, otherY; // record 2, relative to the unit (record 5)
        double heading;
        int side;
    } cases[] = {
        {"alone, heading down-right", 1000.0, 0.0, 1.0, -1},   // angle 0 from the unit itself
        {"alone, heading up", 1000.0, 0.0, -1.0, 1},
        {"alone, heading 0", 1000.0, 0.0, 0.0, 1},
        {"neighbour below, heading 0", 0.0, 100.0, 0.0, 1},
        {"neighbour below, heading pi", 0.0, 100.0, 3.14159, -1},
        {"neighbour above, heading 0", 0.0, -100.0, 0.0, -1},
        {"neighbour at exactly 150 px is not near", 0.0, 150.0, 1.0, -1},
    };
    // With no record within 150 px, the side follows the heading: a positive heading gives -1, and
    // 0 or a negative heading gives 1. A neighbour below at heading 0 gives 1 and at heading pi
    // gives -1, and a neighbour above at heading 0 gives -1. A distance of exactly 150 px is not
    // near.
    for (const Case& c : cases) {
        UnitRecord& u = gUnits[5];
        u.worldX = 5000.0;
        u.worldY = 5000.0;
        u.heading = c.heading;
        gUnits[2].worldX = 5000.0 + c.otherX;
        gUnits[2].worldY = 5000.0 + c.otherY;
        EXPECT_EQ(PickAvoidSide(5), c.side) << c.what;
    }
    EXPECT_EQ(PickAvoidSide(124), 0);
}

TEST_F(WispTest, FollowModeChasesALiveLeaderAndLetsGoOfADeadOne)
{
    // The leader lies straight below the follower. In one frame the follower's speed rises by 0.05
    // from 3.98 to 4.03. Its heading turns toward +pi/2, but the turn is cut to 0.1, and the
    // position then advances by the new speed along the new heading.
    UnitRecord& leader = Place(0, 100.0, 200.0);
    UnitRecord& u = Place(1, 100.0, 0.0); // the leader lies at +pi/2
    u.followUnit = 0;
    u.onScreen = 1;
    u.speed = 3.98;
    FollowLeaderUnit(1);
    EXPECT_NEAR(u.speed, 4.03, 1e-12);
    EXPECT_DOUBLE_EQ(u.heading, 0.1) << "the turn is clamped to 0.1";
    EXPECT_DOUBLE_EQ(u.worldX, 100.0 + 4.03 * std::cos(0.1));
    FollowLeaderUnit(1);
    // On screen a speed above 4 drops by 0.1, from 4.03 to 3.93. Off screen the cap is 7, so 6.0
    // still rises to 6.05.
    EXPECT_NEAR(u.speed, 3.93, 1e-12) << "above the on-screen cap of 4 it slows";
    u.onScreen = 0;
    u.speed = 6.0;
    FollowLeaderUnit(1);
    EXPECT_NEAR(u.speed, 6.05, 1e-12) << "off screen the cap is 7";

    // The leader's parent names this unit: it waits.
    leader.hitPoints = 0;
    // The dead leader's parentUnit names this follower, so the follower keeps followUnit and does
    // not move.
    leader.parentUnit = 1;
    const double x = u.worldX;
    FollowLeaderUnit(1);
    EXPECT_EQ(u.followUnit, 0);
    EXPECT_DOUBLE_EQ(u.worldX, x);

    struct Case {
        const char* what;
        int hitPoints, parent, alive;
    } releases[] = {{"dead leader", 0, -1, 1}, {"leader with a parent", 50, 7, 1}, {"freed leader", 50, -1, 0}};
    // A leader with no hit points, a leader that has some other parent, or a leader whose record
    // is no longer alive each makes the follower let go, setting followUnit to -1.
    for (const Case& c : releases) {
        leader.hitPoints = int16_t(c.hitPoints);
        leader.parentUnit = int8_t(c.parent);
        leader.alive = uint8_t(c.alive);
        u.followUnit = 0;
        FollowLeaderUnit(1);
        EXPECT_EQ(u.followUnit, -1) << c.what;
    }
}

TEST_F(WispTest, GroupRoutinesOfRecordZero)
{
    // Record 0 is the head. Records 3 and 4 have parent 0, and record 4 has variant 40. Record 5
    // belongs to another group, so it shows what the routines leave alone.
    UnitRecord& head = Place(0, 1000.0, 500.0);
    head.steerTargetX = 0.0;
    UnitRecord& member = Place(3, 0.0, 0.0);
    member.parentUnit = 0;
    member.typeDouble = 2.7; // 2 + 48 behind the head
    member.typeValue = 30;
    member.steerTargetX = kGamePi; // already at its facing
    UnitRecord& parked = Place(4, 0.0, 0.0);
    parked.parentUnit = 0;
    parked.variant = 40;
    UnitRecord& stranger = Place(5, 7.0, 7.0);
    stranger.parentUnit = 2;

    // The reveal covers record 0 and every record whose parent is 0, record 4 included, and gives
    // each of them 100 missiles in flight and onScreen 1.
    RevealRecord0Group();
    for (UnitRecord* r : {&head, &member, &parked}) {
        EXPECT_EQ(r->missilesInFlight, 100);
        EXPECT_EQ(r->onScreen, 1);
    }
    EXPECT_EQ(stranger.missilesInFlight, 0);

    MoveRecord0GroupInEvent(); // auxTimer 1: odd
    EXPECT_EQ(head.stateTimer, 1);
    EXPECT_EQ(member.stateTimer, 1);
    // The member lands on the head's line, 80 px west of it: 50 px plus its typeValue of 30.
    // Record 4, with variant 40, is not moved.
    EXPECT_NEAR(member.worldX, 1000.0 - 50.0 - 30.0, 1e-6);
    EXPECT_NEAR(member.worldY, 500.0, 1e-4);
    EXPECT_DOUBLE_EQ(parked.worldX, 0.0);
    MoveRecord0GroupInEvent(); // auxTimer 2: even
    // On an even auxTimer neither timer advances.
    EXPECT_EQ(head.stateTimer, 1);
    EXPECT_EQ(member.stateTimer, 1);

    // FlagUnitGroup marks record 0 and its members only.
    FlagUnitGroup(0);
    EXPECT_EQ(head.groupFlag, 1);
    EXPECT_EQ(member.groupFlag, 1);
    EXPECT_EQ(stranger.groupFlag, 0);

    // Parking zeroes the timers, the X position, the speed and onScreen of the head and its
    // member. The stranger keeps its position.
    ParkRecord0Group();
    for (UnitRecord* r : {&head, &member}) {
        EXPECT_EQ(r->stateTimer, 0);
        EXPECT_EQ(r->auxTimer, 0);
        EXPECT_DOUBLE_EQ(r->worldX, 0.0);
        EXPECT_DOUBLE_EQ(r->speed, 0.0);
        EXPECT_EQ(r->onScreen, 0);
    }
    EXPECT_DOUBLE_EQ(stranger.worldX, 7.0);
}

// ---- type 0 -----------------------------------------------------------------------------------------------

TEST_F(WispTest, FighterTakesItsGoalOnThePlayerCircleAndTurnsByScreenLimits)
{
    // The goal is taken when stateTimer reaches 10, so the update from 9 takes it at once, on the
    // 200 px circle around the player at 3 rad.
    UnitRecord& u = Place(3, 0.0, 0.0);
    gPlayer.worldX = -500.0; // the goal lies behind the unit
    gPlayer.worldY = 0.0;
    u.stateTimer = 9;
    u.onScreen = 1;
    UpdateUnitType0(3);
    EXPECT_EQ(u.stateTimer, 10);
    EXPECT_DOUBLE_EQ(u.homeX, -500.0 + 200.0 * std::cos(3.0));
    EXPECT_DOUBLE_EQ(u.homeY, 200.0 * std::sin(3.0));
    // The goal lies more than 2 rad off the heading: the fast speed, a first on-screen turn step.
    EXPECT_DOUBLE_EQ(u.speed, 5.55);
    EXPECT_DOUBLE_EQ(std::fabs(u.turnRate), 0.001);
    // Forty more frames on screen let the turn rate grow until it stops at 0.016.
    for (int f = 0; f < 40; ++f) UpdateUnitType0(3);
    EXPECT_DOUBLE_EQ(std::fabs(u.turnRate), 0.016) << "on screen the turn rate stops at 0.016";

    // This unit is off screen, heading 3 rad with its goal behind it, so its turn rate can grow to
    // the off-screen limit of 0.025.
    UnitRecord& far = Place(4, 0.0, 0.0, UnitTypeWisp, 3.0);
    far.homeX = 1000.0; // behind it
    far.stateTimer = 20;
    for (int f = 0; f < 40; ++f) UpdateUnitType0(4);
    EXPECT_DOUBLE_EQ(std::fabs(far.turnRate), 0.025) << "off screen 0.025";

    // With the goal straight ahead, inside 0.1 rad, the turn rate is scaled by 0.7 (0.01 becomes
    // 0.007) and the slower speed of 5.05 is used.
    UnitRecord& ahead = Place(5, 0.0, 0.0);
    ahead.homeX = 1000.0;
    ahead.stateTimer = 20;
    ahead.turnRate = 0.01;
    UpdateUnitType0(5);
    EXPECT_DOUBLE_EQ(ahead.turnRate, 0.007) << "within 0.1 rad the turn rate eases by 0.7";
    EXPECT_DOUBLE_EQ(ahead.speed, 5.05);

    UnitRecord& wrap = Place(6, 0.0, 0.0);
    // The timer runs from 0 to 111 and then wraps. This is why the straight fighter's timer of 11
    // reaches 10 again only 111 frames later.
    wrap.stateTimer = 111;
    UpdateUnitType0(6);
    EXPECT_EQ(wrap.stateTimer, 0);
}

TEST_F(WispTest, AimedBurstIsFiveShotsThenSixQuietTicks)
{
    gFireRestFrames = 0; // hard
    // On screen the rhythm ticks each time the frame counter auxTimer is a multiple of 24. The
    // first five ticks, at 24 to 120, are the shots: typeValue counts 1 to 4 and jumps to 60 on
    // the fifth. The next six ticks, at 144 to 264, count it down by 10 each to 0, and at 288 a
    // new burst begins at 1.
    UnitRecord& u = PlaceStraightFighter(3);
    // typeValue after each frame that is a tick of the 24-frame rhythm.
    const struct {
        int frame;
        int typeValue;
    } expected[] = {{23, 0},  {24, 1},  {48, 2},  {72, 3},  {96, 4},   {120, 60}, {144, 50},
                    {168, 40}, {192, 30}, {216, 20}, {240, 10}, {264, 0}, {288, 1}};
    int frame = 0;
    for (const auto& e : expected) {
        while (frame < e.frame) {
            UpdateUnitType0(3);
            ++frame;
        }
        EXPECT_EQ(u.typeValue, e.typeValue) << "after frame " << frame;
    }
    // Past 143 the counter restarts at minus gFireRestFrames. On hard that is 0, so the counter is
    // also 0 after frame 288.
    EXPECT_EQ(u.auxTimer, 0) << "above 143 the counter restarts at 0 on hard";

    // Off screen the rhythm does not run.
    u.onScreen = 0;
    // Off screen neither the counter nor typeValue moves.
    const int32_t aux = u.auxTimer;
    for (int f = 0; f < 30; ++f) UpdateUnitType0(3);
    EXPECT_EQ(u.auxTimer, aux);
}

TEST_F(WispTest, OnEasyTheRhythmRestsAtMinus120AndStillTicksOnNegativeMultiples)
{
    // On easy the counter restarts at -120. Because -120 and -96 are multiples of 24, the rest
    // still ticks, and the quiet count goes from 60 to 50 and then to 40.
    gFireRestFrames = 120;
    UnitRecord& u = PlaceStraightFighter(3);
    for (int f = 0; f < 144; ++f) UpdateUnitType0(3);
    EXPECT_EQ(u.auxTimer, -120);
    EXPECT_EQ(u.typeValue, 50) << "the tick at -120 counted down the quiet ticks";
    for (int f = 0; f < 24; ++f) UpdateUnitType0(3);
    EXPECT_EQ(u.auxTimer, -96);
    EXPECT_EQ(u.typeValue, 40);
}

TEST_F(WispTest, NoShotsWhileTheLeadAngleIsOffTheHeading)
{
    // The fighter flies west with the player far east, so the lead angle never comes close to the
    // heading and no burst starts in 100 frames.
    UnitRecord& u = Place(3, 0.0, 0.0, UnitTypeWisp, kGamePi); // flying west, the player far east
    u.homeX = -100000.0;
    u.stateTimer = 11;
    u.onScreen = 1;
    gPlayer.worldX = kFar;
    for (int f = 0; f < 100; ++f) UpdateUnitType0(3);
    EXPECT_EQ(u.typeValue, 0);
}

TEST_F(WispTest, MissileAimCounterCountsAlignedFramesAndResetsOnAFarPlayer)
{
    gEnemyFireEnabled = 1;
    // With the player 1000 px ahead and the unit off screen, wreckCarryKind counts aligned frames.
    // The 40th such frame launches a missile and sets the count back to 0.
    UnitRecord& u = PlaceStraightFighter(3);
    gPlayer.worldX = 1000.0;
    u.onScreen = 0;
    for (int f = 1; f <= 39; ++f) UpdateUnitType0(3);
    EXPECT_EQ(u.wreckCarryKind, 39);
    UpdateUnitType0(3);
    EXPECT_EQ(u.wreckCarryKind, 0) << "the launch at 40 restarts the counter";

    struct Case {
        const char* what;
        double playerX; // after the frame the unit stands at 5.05
        int before;
        uint8_t missiles;
        uint8_t fire;
        int after;
    } cases[] = {
        {"player at exactly 1500 px (truncated)", 1505.95, 0, 0, 1, 1},
        {"player beyond 1500 px on a count of 1", 1506.1, 0, 0, 1, 0},
        {"player beyond 1500 px on a count of 21", 4000.0, 20, 0, 1, 0},
        {"player beyond 1500 px on a count of 22", 4000.0, 21, 0, 1, 22},
        {"two missiles in flight", 1000.0, 10, 2, 1, 0},
        {"enemy fire off", 1000.0, 10, 0, 0, 0},
    };
    // The distance is truncated before it is compared with 1500. 1505.95 minus the 5.05 the unit
    // moved gives 1500.9, which is truncated to 1500, so the count goes to 1. 1506.1 gives 1501,
    // which resets the count. A far player resets a count of 20 but not one of 21, which goes on
    // to 22. Two missiles in flight, or enemy fire turned off, also give 0.
    for (const Case& c : cases) {
        UnitRecord& v = PlaceStraightFighter(4);
        v.onScreen = 0;
        gPlayer.worldX = c.playerX;
        v.wreckCarryKind = c.before;
        v.missilesInFlight = c.missiles;
        gEnemyFireEnabled = c.fire;
        UpdateUnitType0(4);
        EXPECT_EQ(v.wreckCarryKind, c.after) << c.what;
    }
}

TEST_F(WispTest, ExtraMissilesGoWithAFirstMissileByDifficulty)
{
    gEnemyFireEnabled = 1;
    gMissileLaunchLock = 0;
    Place(100, 0.0, 0.0);
    // The test is skipped when the launch fails, since without a working missile pool there is
    // nothing to check.
    if (LaunchEnemyMissile(100, 0, 0.0, 0.0, 0.0, 0) < 0) GTEST_SKIP() << "the enemy missile pool is not built here";

    struct Case {
        uint8_t difficulty;
        uint8_t inFlight;
        std::vector<double> offsets; // headings of the extras relative to the first missile
    } cases[] = {
        {DifficultyNormal, 0, {1.0, -1.0}},
        {DifficultyHard, 0, {1.7, -1.7, 1.0, -1.0}},
        {DifficultyEasy, 0, {}},
        {DifficultyVeryHard, 0, {}},
        {DifficultyHard, 1, {}}, // the count is 2 after the launch
    };
    // Each case starts from an empty missile pool. A count of 39 makes this frame the 40th aligned
    // frame, so it launches. The first active missile of unit 3 in pool order is taken as the
    // first missile. Normal adds two extras at 1.0 and -1.0, hard adds four, and easy and very
    // hard add none. On hard with one missile already in flight, the launch brings the count to 2,
    // so no extras follow.
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gDifficultyCode = c.difficulty;
        UnitRecord& u = PlaceStraightFighter(3);
        gPlayer.worldX = 1000.0;
        u.missilesInFlight = c.inFlight;
        u.wreckCarryKind = 39;
        UpdateUnitType0(3);
        std::vector<double> headings;
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && m.launcherUnit == 3) headings.push_back(m.heading);
        ASSERT_EQ(headings.size(), 1 + c.offsets.size()) << "difficulty " << int(c.difficulty);
        for (size_t k = 0; k < c.offsets.size(); ++k)
            EXPECT_NEAR(headings[k + 1] - headings[0], c.offsets[k], 1e-9);
    }
}

// ---- type 4 and the formation -----------------------------------------------------------------------------

TEST_F(WispTest, MemberCatchesUpFastBeyondItsSlotDistance)
{
    struct Case {
        int unit;
        uint8_t slot;
        double distance;
        double speed;
        double wanted; // wanted heading after the frame
    } cases[] = {
        {10, 1, 271.0, 271 * 0.002 + 5.05, 0.0},
        {10, 1, 270.0, 4.75, 0.3},
        {11, 1, 270.0, 4.75, -0.3}, // odd index: the other side
        {12, 3, 471.0, 471 * 0.002 + 5.05, 0.0},
        {12, 3, 470.0, 2.75, 0.3},
    };
    // The slot distance is 270 px for slot 1 and 470 px for slot 3. Beyond it the member heads
    // straight for its goal at distance × 0.002 + 5.05, for example 271 gives 0.542 + 5.05. At or
    // inside it the member slows to 4.75 (slot 1) or 2.75 (slot 3) and wants a turn of 0.3 to one
    // side, with odd indexes taking -0.3.
    for (const Case& c : cases) {
        Place(2, 1000.0 + c.distance, 1000.0); // the leader, still
        UnitRecord& m = Place(c.unit, 1000.0, 1000.0, UnitTypeFormationMember);
        m.parentUnit = 2;
        m.animState = c.slot;
        m.homeX = 1000.0 + c.distance; // taken from the leader on the frame before
        m.homeY = 1000.0;
        m.stateTimer = 0; // this frame is 1 mod 6
        UpdateUnitType4(c.unit);
        EXPECT_NEAR(m.speed, c.speed, 1e-12) << "slot " << int(c.slot) << " at " << c.distance;
        EXPECT_NEAR(m.turnRate, c.wanted, 1e-12);
        EXPECT_NEAR(m.heading, c.wanted * 0.1, 1e-12) << "the heading eases by a tenth";
    }
}

TEST_F(WispTest, FormationMembersKeepUpWithTheirLeaderOnBothSides)
{
    // The leader flies east for 600 frames with the player far beyond. The two members start 300
    // px behind it, one on each side, both in slot 1.
    PlaceStraightFighter(2); // the leader flies east at 5.05
    gPlayer.worldX = 100000.0;
    for (int k = 0; k < 2; ++k) {
        UnitRecord& m = Place(10 + k, -300.0, k == 0 ? 40.0 : -40.0, UnitTypeFormationMember);
        m.parentUnit = 2;
        m.animState = 1;
    }
    for (int f = 0; f < 600; ++f) {
        UpdateUnitType0(2);
        UpdateUnitType4(10);
        UpdateUnitType4(11);
    }
    const UnitRecord& leader = gUnits[2];
    EXPECT_GT(leader.worldX, 2900.0);
    for (int k = 0; k < 2; ++k) {
        const UnitRecord& m = gUnits[10 + k];
        const double d = PointDistance(m.worldX, m.worldY, leader.worldX, leader.worldY);
        // After 600 frames each member is still within 400 px of the leader and is still a
        // formation member.
        EXPECT_LT(d, 400.0) << "member " << 10 + k << " keeps within its slot distance of the leader";
        EXPECT_EQ(m.behaviourType, UnitTypeFormationMember);
    }
    // The even index flies on the +0.3 side (below the leader's line in screen terms), the odd one above.
    EXPECT_GT(gUnits[10].worldY, gUnits[11].worldY);
}

TEST_F(WispTest, MemberExtrapolatesItsLeaderAndSurvivesAZeroDivisor)
{
    struct Case {
        const char* what;
        double speed;
        double goalX; // where the leader at x 1300 is extrapolated to
    } cases[] = {
        {"closing", 8.0, 1300.0 + 5.0 * 96},    // k = trunc(300 / (8.1 - 5))
        {"pulling away", 3.0, 1300.0},          // negative divisor: k 0
        {"zero divisor", 4.9, 1300.0},          // 4.9 + 0.1 - 5 = 0
    };
    // The leader has moved 5 px since the last frame and lies 300 px ahead. The goal is the
    // leader's X plus 5 × k, with k = trunc(300 / (speed + 0.1 - 5)). At speed 8, 300 / 3.1 =
    // 96.77 gives k = 96 and a goal of 1780. At speed 3 the divisor is negative, and at 4.9 it is
    // 0, and both give k = 0 without a division.
    for (const Case& c : cases) {
        Place(2, 1300.0, 1000.0);
        UnitRecord& m = Place(10, 1000.0, 1000.0, UnitTypeFormationMember);
        m.parentUnit = 2;
        m.animState = 1;
        m.speed = c.speed;
        m.homeX = 1295.0; // the leader was 5 px behind last frame
        m.homeY = 1000.0;
        m.stateTimer = 0;
        UpdateUnitType4(10);
        EXPECT_DOUBLE_EQ(m.homeX, c.goalX) << c.what;
        EXPECT_DOUBLE_EQ(m.homeY, 1000.0) << c.what;
    }
}

TEST_F(WispTest, FirstMemberToNoticeTheDeadLeaderTakesOver)
{
    UnitRecord& leader = Place(10, 0.0, 0.0);
    leader.hitPoints = 0;
    UnitRecord* members[3];
    // The slots come out as (k + 2) / 2, that is 1, 1, 2. A timer of 50 keeps each member from
    // checking its leader on this frame.
    for (int k = 0; k < 3; ++k) {
        members[k] = &Place(11 + k, 0.0, 0.0, UnitTypeFormationMember);
        members[k]->parentUnit = 10;
        members[k]->animState = uint8_t((k + 2) / 2);
        members[k]->stateTimer = 50; // none has noticed yet
    }
    UnitRecord& ringMember = Place(14, 0.0, 0.0, UnitTypeRingMember);
    ringMember.parentUnit = 10;
    UnitRecord& otherFormation = Place(15, 0.0, 0.0, UnitTypeFormationMember);
    otherFormation.parentUnit = 20;

    // The check runs when the timer reaches a multiple of 6. The member that notices becomes a
    // wisp with animState 0, and the other formation members of the dead leader are moved under
    // it. Both are numbered slot 1 again, and all three timers are set to 3.
    members[1]->stateTimer = 5; // 6 this frame: it notices
    UpdateUnitType4(12);
    EXPECT_EQ(members[1]->behaviourType, UnitTypeWisp);
    EXPECT_EQ(members[1]->animState, 0);
    EXPECT_EQ(members[0]->parentUnit, 12);
    EXPECT_EQ(members[2]->parentUnit, 12);
    EXPECT_EQ(members[0]->animState, 1);
    EXPECT_EQ(members[2]->animState, 1);
    for (UnitRecord* m : members) EXPECT_EQ(m->stateTimer, 3);
    EXPECT_EQ(ringMember.parentUnit, 10) << "another type is not gathered";
    EXPECT_EQ(otherFormation.parentUnit, 20);

    // A ring member becomes a ring leader.
    ringMember.stateTimer = 0; // 1 this frame
    UpdateUnitType12(14);
    EXPECT_EQ(ringMember.behaviourType, UnitTypeRingLeader);

    // A member without any leader (-1) takes over at once instead of reading outside the table.
    UnitRecord& lone = Place(30, 0.0, 0.0, UnitTypeFormationMember);
    lone.parentUnit = -1;
    lone.stateTimer = 5;
    UpdateUnitType4(30);
    EXPECT_EQ(lone.behaviourType, UnitTypeWisp);
}

// ---- types 11, 12, 13 -------------------------------------------------------------------------------------

TEST_F(WispTest, DormantRingLeaderWakesOnlyByDistance)
{
    // A ring leader whose pilot record has kind 1 sleeps. Over 200 frames it does not move, its
    // timers stay 0, and its aiCounter of 1 is not acted on. The two player distances bracket the
    // waking range: 1733 px (squared 3003289) keeps it asleep, while 1731 px (2996361) wakes it.
    UnitRecord& u = Place(3, 0.0, 0.0, UnitTypeRingLeader);
    ASSERT_GE(AttachPilotRecord(3, 1), 0);
    PilotRecord& pilot = gPilots[u.pilotIndex];
    u.onScreen = 1;
    u.aiCounter = 1; // a missile passed close by
    gEnemyFireEnabled = 1;
    gPlayer.worldX = 1733.0; // 1733^2 = 3003289
    for (int f = 0; f < 200; ++f) UpdateUnitType11(3);
    EXPECT_DOUBLE_EQ(u.worldX, 0.0);
    EXPECT_EQ(u.auxTimer, 0);
    EXPECT_EQ(u.wreckCarryKind, 0);
    EXPECT_EQ(u.aiCounter, 1);
    EXPECT_EQ(pilot.pilotKind, 1);

    gPlayer.worldX = 1731.0; // 2996361
    UpdateUnitType11(3);
    // Waking sets pilotKind to 0 and ends that frame. The unit moves from the next frame on.
    EXPECT_EQ(pilot.pilotKind, 0);
    EXPECT_DOUBLE_EQ(u.worldX, 0.0) << "the waking frame does nothing else";
    UpdateUnitType11(3);
    EXPECT_NE(u.worldX, 0.0);

    // Without a pilot record it is awake.
    UnitRecord& free = Place(4, 0.0, 0.0, UnitTypeRingLeader);
    free.pilotIndex = -1;
    UpdateUnitType11(4);
    EXPECT_NE(free.worldX, 0.0);
}

TEST_F(WispTest, SideStepDodgeStartsAfterTheDelayAndAlternatesSides)
{
    // gStageCounters[5] sets the dodge delay. The pilot record starts with dodgeSide 1, and an
    // aiCounter of 1 starts the dodge. For delay + 7 frames the heading stays 0. The next frame
    // flips the side to -1, turns the heading to -0.31415927 and shows the plain sprite, and the
    // frame after that shows the glowing one.
    for (int delay : {0, 4, 10}) {
        gStageCounters[5] = uint8_t(delay);
        Place(2, 2000.0, 0.0, UnitTypeRingLeader);
        UnitRecord& u = Place(3, 0.0, 0.0, UnitTypeRingMember);
        u.parentUnit = 2;
        ASSERT_GE(AttachPilotRecord(3, 0), 0);
        PilotRecord& pilot = gPilots[u.pilotIndex];
        u.aiCounter = 1;
        int frame = 0;
        for (; frame < delay + 7; ++frame) UpdateUnitType12(3);
        EXPECT_DOUBLE_EQ(u.heading, 0.0) << "delay " << delay;
        UpdateUnitType12(3); // counter at delay + 9
        ++frame;
        EXPECT_EQ(pilot.dodgeSide, -1);
        EXPECT_DOUBLE_EQ(u.heading, -0.31415927);
        EXPECT_EQ(u.drawKind, UnitDrawKindWisp);
        UpdateUnitType12(3);
        ++frame;
        EXPECT_EQ(u.drawKind, UnitDrawKindGlowingWisp);
        // By frame 66 the counter has reached 67 and returned to 0. The heading has turned 13 more
        // steps of 0.0942478, the speed is back to 4 and the plain sprite shows. The next frame
        // runs the formation step again.
        for (; frame < 66; ++frame) UpdateUnitType12(3);
        EXPECT_EQ(u.aiCounter, 0) << "the dodge ends at 67";
        EXPECT_EQ(u.drawKind, UnitDrawKindWisp);
        EXPECT_NEAR(u.heading, -(0.31415927 + 13 * 0.0942478), 1e-9);
        EXPECT_DOUBLE_EQ(u.speed, 4.0);
        const double x = u.worldX, y = u.worldY;
        UpdateUnitType12(3); // back to the formation step: the side-step no longer runs
        EXPECT_EQ(u.stateTimer, 1);
        EXPECT_GT(std::hypot(u.worldX - x, u.worldY - y), 0.0);

        // The side flips on every dodge, so this one takes side 1.
        u.aiCounter = 1; // the next dodge turns the other way
        for (int f = 0; f < delay + 8; ++f) UpdateUnitType12(3);
        EXPECT_EQ(pilot.dodgeSide, 1);
    }
}

TEST_F(WispTest, DashingWispSleepsInThreeFrameChecksAndDashesPastACloseRange)
{
    // A sleeping dashing wisp counts stateTimer 0, 1, 2 and looks at the player only when the
    // timer passes 2, after which the timer wraps to 0. At 1399 px the third frame wakes it
    // without moving it, while at 1400 px it is still asleep after 9 frames.
    UnitRecord& u = Place(3, 0.0, 0.0, UnitTypeDashingWisp);
    ASSERT_GE(AttachPilotRecord(3, 1), 0);
    PilotRecord& pilot = gPilots[u.pilotIndex];
    gPlayer.worldX = 1399.0;
    UpdateUnitType13(3);
    UpdateUnitType13(3);
    EXPECT_EQ(u.stateTimer, 2);
    EXPECT_EQ(pilot.pilotKind, 1) << "the distance is looked at only when the timer passes 2";
    UpdateUnitType13(3);
    EXPECT_EQ(u.stateTimer, 0);
    EXPECT_EQ(pilot.pilotKind, 0);
    EXPECT_DOUBLE_EQ(u.worldX, 0.0);

    UnitRecord& far = Place(4, 0.0, 0.0, UnitTypeDashingWisp);
    ASSERT_GE(AttachPilotRecord(4, 1), 0);
    gPlayer.worldX = 1400.0;
    for (int f = 0; f < 9; ++f) UpdateUnitType13(4);
    EXPECT_EQ(gPilots[far.pilotIndex].pilotKind, 1);

    // Awake and on screen: a player within 120 px starts the dash, without a missile.
    UnitRecord& near = Place(5, 0.0, 0.0, UnitTypeDashingWisp);
    // With no pilot record the wisp is awake. Within 120 px of the player, on screen, it sets
    // aiCounter to 1 and ends the frame without moving.
    near.pilotIndex = -1;
    near.onScreen = 1;
    gPlayer.worldX = 100.0;
    UpdateUnitType13(5);
    EXPECT_EQ(near.aiCounter, 1);
    EXPECT_DOUBLE_EQ(near.worldX, 0.0) << "the frame ends there";

    // Between 120 and 300 px it slows, shows the glowing sprite and drops its missile aim.
    UnitRecord& slowing = Place(6, 0.0, 0.0, UnitTypeDashingWisp);
    slowing.pilotIndex = -1;
    slowing.onScreen = 1;
    slowing.wreckCarryKind = 30;
    gPlayer.worldX = 250.0;
    // Between 120 and 300 px the speed drops by 0.05, from 4.0 to 3.95, the glowing sprite shows
    // and the missile-aim count goes back to 0. Far away the speed rises again to at most 5.05,
    // with the plain sprite.
    UpdateUnitType13(6);
    EXPECT_DOUBLE_EQ(slowing.speed, 3.95);
    EXPECT_EQ(slowing.drawKind, UnitDrawKindGlowingWisp);
    EXPECT_EQ(slowing.wreckCarryKind, 0);
    // Far from the player it speeds up to 5.05 and shows the plain sprite.
    gPlayer.worldX = 2000.0;
    for (int f = 0; f < 10; ++f) UpdateUnitType13(6);
    EXPECT_DOUBLE_EQ(slowing.speed, 5.05);
    EXPECT_EQ(slowing.drawKind, UnitDrawKindWisp);
}

TEST_F(WispTest, DashDodgeTurnsTowardThePlayerAndSurges)
{
    // With no dodge delay, counters 2 to 8 keep the course at speed 3: seven frames carry the wisp
    // 21 px east.
    gStageCounters[5] = 0;
    UnitRecord& u = Place(3, 0.0, 0.0, UnitTypeDashingWisp);
    ASSERT_GE(AttachPilotRecord(3, 0), 0);
    gPlayer.worldX = 0.0;
    gPlayer.worldY = 500.0; // straight below
    u.speed = 3.0;
    u.aiCounter = 1;
    for (int f = 0; f < 7; ++f) UpdateUnitType13(3); // counters 2..8 keep the course
    EXPECT_DOUBLE_EQ(u.worldX, 21.0);
    EXPECT_DOUBLE_EQ(u.heading, 0.0);
    // The dodge side flips from 1 to -1, so the heading is the angle to the player minus
    // 1.3823008, and the speed jumps to 5.05.
    UpdateUnitType13(3); // counter 9: aims at the player, then turns off by 1.38 to the flipped side
    EXPECT_DOUBLE_EQ(u.speed, 5.05);
    EXPECT_NEAR(u.heading, AngleToPoint(0.0, 500.0, 21.0, 0.0) - 1.3823008, 1e-9);
    // By counter 19 the surge has added 2 to the speed and the glowing sprite shows. At 77 the
    // counter returns to 0, the speed drops by 1.7 to 5.35 and the plain sprite comes back.
    for (int f = 0; f < 10; ++f) UpdateUnitType13(3); // counter 19
    EXPECT_NEAR(u.speed, 5.05 + 2.0, 1e-9);
    EXPECT_EQ(u.drawKind, UnitDrawKindGlowingWisp);
    for (int f = 0; f < 57; ++f) UpdateUnitType13(3); // counter 76
    EXPECT_EQ(u.aiCounter, 76);
    UpdateUnitType13(3); // 77 -> 0
    EXPECT_EQ(u.aiCounter, 0);
    EXPECT_NEAR(u.speed, 7.05 - 1.7, 1e-9);
    EXPECT_EQ(u.drawKind, UnitDrawKindWisp);
}

// ---- pilot records ------------------------------------------------------------------------------------------

TEST_F(WispTest, PilotRecordsAreTakenInOrderAndFreedWithTheirUnit)
{
    // Record 0's swing angle is set before the attach to show that attaching keeps it.
    gPilots[0].swingBaseAngle = 2.5;
    // The lowest free pilot record is taken and filled with the defaults checked below.
    // GetUnitPilotHitPoints gives 0 for a unit that has a record and -1 for one that has none.
    const int first = AttachPilotRecord(7, 3);
    ASSERT_EQ(first, 0);
    const PilotRecord& p = gPilots[0];
    EXPECT_EQ(gUnits[7].pilotIndex, 0);
    EXPECT_EQ(p.ownerUnit, 7);
    EXPECT_EQ(p.pilotKind, 3);
    EXPECT_EQ(p.dodgeSide, 1);
    EXPECT_EQ(p.rivalId, -1);
    EXPECT_EQ(p.swingTimer, 1);
    EXPECT_EQ(p.spriteImage, -1);
    EXPECT_DOUBLE_EQ(p.swingBaseAngle, 2.5) << "the swing's base angle survives a reset";
    EXPECT_EQ(GetUnitPilotHitPoints(7), 0);
    EXPECT_EQ(GetUnitPilotHitPoints(8), -1);

    // Records 1 to 31 go out in order. The 33rd request gets -1 and leaves the unit's pilotIndex
    // at -1.
    for (int i = 1; i < kPilotCount; ++i) ASSERT_EQ(AttachPilotRecord(10 + i, 0), i);
    EXPECT_EQ(AttachPilotRecord(60, 0), -1) << "all 32 in use";
    EXPECT_EQ(gUnits[60].pilotIndex, -1);

    // Resetting the owner frees record 0, which becomes the lowest free record again.
    ResetUnit(7);
    EXPECT_EQ(gPilots[0].ownerUnit, -1);
    EXPECT_EQ(AttachPilotRecord(60, 0), 0);

    gUnits[2].hitPoints = 1000;
    // BindPilotRecord binds the record it is given. Both hit-point fields take the given value,
    // bindHitPoints takes the unit's own 1000, and swingTimer is 0. A freshly bound pilot is idle
    // and not busy.
    BindPilotRecord(2, 5, 200);
    EXPECT_EQ(gPilots[5].ownerUnit, 2);
    EXPECT_EQ(gPilots[5].hitPoints, 200);
    EXPECT_EQ(gPilots[5].maxHitPoints, 200);
    EXPECT_EQ(gPilots[5].bindHitPoints, 1000);
    EXPECT_EQ(gPilots[5].swingTimer, 0);
    EXPECT_EQ(gUnits[2].pilotIndex, 5);
    EXPECT_EQ(IsPilotIdle(2), 1);
    EXPECT_EQ(IsPilotBusy(2), 0);
    // A second StartPilotCharge leaves chargeTimer at 1.
    StartPilotCharge(5);
    StartPilotCharge(5);
    EXPECT_EQ(gPilots[5].chargeTimer, 1);
}

TEST_F(WispTest, PilotCountdownReArmsByBlinkMode)
{
    Place(2, 0.0, 0.0);
    BindPilotRecord(2, 0, 0);
    PilotRecord& p = gPilots[0];
    struct Case {
        int countdown, blink, hp, after;
    } cases[] = {{9, 1, 50, 8}, {8, 1, 50, 11}, {5, 0, 50, 7}, {6, 0, 50, 5}, {5, -1, 50, 4}, {8, 1, 0, 7}, {0, -1, 50, 0}};
    // TickPilotCountdown returns the new count and also stores it. The count mostly drops by one.
    // With blink mode 1, 8 is re-armed to 11, and with blink mode 0, 5 is re-armed to 7. Blink
    // mode -1 is never re-armed, so 5 goes to 4. A unit with 0 hit points is not re-armed, so 8
    // goes to 7, and a count of 0 stays 0.
    for (const auto& c : cases) {
        p.countdown = uint8_t(c.countdown);
        p.blinkMode = int8_t(c.blink);
        gUnits[2].hitPoints = int16_t(c.hp);
        EXPECT_EQ(TickPilotCountdown(0), c.after) << c.countdown << " blink " << c.blink << " hp " << c.hp;
        EXPECT_EQ(p.countdown, c.after);
    }
}

// ---- a wave in a running stage ----------------------------------------------------------------------------

TEST_F(WispTest, AWaveOfWispsFliesAttacksAndDiesInARunningStage)
{
    // Stage 1 runs with 12 extra units and enemy fire on. Each record's start point is kept so
    // that the movement can be measured after 200 frames.
    vqrunner::StageSetup setup;
    setup.stage = 1;
    setup.extraUnits = 12;
    vqrunner::StartStage(setup);
    gEnemyFireEnabled = 1;
    double start[kUnitCount][2];
    for (int i = 0; i < kUnitCount; ++i) {
        start[i][0] = gUnits[i].worldX;
        start[i][1] = gUnits[i].worldY;
    }
    int aimed = 0;
    for (int f = 0; f < 200; ++f) {
        vqrunner::RunOneFrame();
        // aimed adds one for each frame and each live wisp whose burst count is above 0.
        for (const UnitRecord& u : gUnits) aimed += u.alive && u.behaviourType == UnitTypeWisp && u.typeValue > 0;
    }
    int wisps = 0;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        // Each live wisp must have moved more than 50 px, must turn no faster than the off-screen
        // limit of 0.025, and must fly at one of the two fighter speeds, 5.05 or 5.55. Twelve live
        // wisps are expected.
        if (!u.alive || u.behaviourType != UnitTypeWisp) continue;
        ++wisps;
        EXPECT_GT(std::hypot(u.worldX - start[i][0], u.worldY - start[i][1]), 50.0) << "wisp " << i << " flies";
        EXPECT_LE(std::fabs(u.turnRate), 0.025);
        EXPECT_TRUE(u.speed == 5.05 || u.speed == 5.55);
    }
    EXPECT_EQ(wisps, 12);
    EXPECT_GT(aimed, 0) << "some wisp ran its aimed burst";
    // The frame as the player sees it, for a look.
    KitTestSaveCanvasPng((dir_ + "/wisp_wave.png").c_str());

    // The live wisp with the highest index is damaged and destroyed, which turns it into a wreck.
    // 91 frames later the wreck's record must be free.
    int victim = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeWisp) victim = i;
    ASSERT_GE(victim, 0);
    DamageUnit(victim, 60, 0, 1, 99.0);
    EXPECT_EQ(DestroyUnit(victim, 1), 0);
    EXPECT_EQ(gUnits[victim].behaviourType, UnitTypeWreck);
    for (int f = 0; f < 91; ++f) vqrunner::RunOneFrame();
    EXPECT_EQ(gUnits[victim].alive, 0) << "the wreck burst and freed its record";
}

} // namespace
