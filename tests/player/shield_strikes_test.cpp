// The shield's strikes: the ram's hit circle, the swing's blade by its timer, the lance after the swing, the
// strike marks that let each unit be struck once; and the rival's shield: the launch with its lead, the
// swing at the player with its parry latch, and the flak volley's schedule.
#include "tests/player/strike_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using playertest::StrikeTest;

// The player's shield sits 200 px right of the camera point, so units placed along angles around
// it stay clear of the rival's shield, which `RivalShieldTest` puts 300 px right of the camera
// point.
constexpr double kSx = StrikeTest::kCamX + 200.0; // the player's shield, out to the right
constexpr double kSy = StrikeTest::kCamY;

// Each test starts from `Begin(0)` with the player's shield at (`kSx`, `kSy`), facing 0.4 rad, and
// a hit circle of radius 70 centred on it.
class ShieldStrikesTest : public StrikeTest {
protected:
    void SetUp() override
    {
        StrikeTest::SetUp();
        Begin(0);
        ShieldRecord& s = gShields[0];
        s.worldX = s.anchorX = kSx;
        s.worldY = s.anchorY = kSy;
        s.angle = 0.4;
        // The ram test depends on this radius: a unit of radius 10 is in reach up to 10 + 70 = 80
        // px from the centre, so 79 px is struck and 81 px is not.
        gShieldHitCircles[0] = ShieldHitCircle{kSx, kSy, 70.0};
    }
};

// A ram blow takes 20 hit points (100 to 80) and marks the unit with `groupFlag` 1. A unit already
// marked (here 2) or with radius 0 is skipped, and a marked unit is not struck again until the
// marks are cleared.
TEST_F(ShieldStrikesTest, TheRamStrikesEachUnitInItsCircleOnce)
{
    UnitRecord& inside = PlaceUnitAlong(0, kSx, kSy, 1.0, 79.0, 10, 100);  // below 10 + 70
    UnitRecord& outside = PlaceUnitAlong(1, kSx, kSy, 2.0, 81.0, 10, 100); // beyond it
    UnitRecord& noRadius = PlaceUnit(2, kSx, kSy, 0, 100);                 // never struck
    UnitRecord& marked = PlaceUnit(3, kSx + 5.0, kSy, 10, 100);
    marked.groupFlag = 2;

    // Index 1 is the rival's shield, so this call must leave every unit untouched.
    StrikeUnitsWithShield(1);
    EXPECT_EQ(inside.hitPoints, 100) << "a rival's shield does not ram through this";

    StrikeUnitsWithShield(0);
    EXPECT_EQ(inside.hitPoints, 80);
    EXPECT_EQ(inside.groupFlag, 1);
    EXPECT_EQ(outside.hitPoints, 100);
    EXPECT_EQ(noRadius.hitPoints, 100);
    EXPECT_EQ(noRadius.groupFlag, 0);
    EXPECT_EQ(marked.hitPoints, 100);
    StrikeUnitsWithShield(0);
    EXPECT_EQ(inside.hitPoints, 80) << "once per strike";

    // Clearing sets the mark back to 0, which is why the following strike takes another 20 points
    // (80 to 60).
    ClearShieldStrikeMarks();
    EXPECT_EQ(inside.groupFlag, 0);
    StrikeUnitsWithShield(0);
    EXPECT_EQ(inside.hitPoints, 60) << "the next strike strikes again";
}

// The swing's blade at frame t lies at `facing - 0.6 + 0.3 (t - 12)`. Unit i sits on the blade of
// frame 12 + i, 85 px out, so neighbouring units are 0.3 rad apart, about 25 px of arc. Each blade
// strikes only its own unit, for 150 points, and marks it 1. Earlier units keep 850 because their
// marks stop a second blow.
TEST_F(ShieldStrikesTest, TheSwingBladeTurnsThreeTenthsARadianAFrame)
{
    // One unit on the blade of each frame T = 12..20, 85 px out: the neighbours' blades pass 25 px away.
    const double facing = gShields[0].angle;
    for (int t = 12; t <= 20; ++t) PlaceUnitAlong(t - 12, kSx, kSy, facing - 0.6 + (t - 12) * 0.3, 85.0, 1, 1000);
    SwingPlayerShield(11);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(gUnits[i].hitPoints, 1000) << "no blade before frame 12";
    for (int t = 12; t <= 20; ++t) {
        SwingPlayerShield(t);
        for (int i = 0; i < 9; ++i) {
            // By frame t, units 0 to t - 12 have been struck; for example, frame 14 has struck
            // units 0, 1 and 2.
            const bool struck = i <= t - 12;
            EXPECT_EQ(gUnits[i].hitPoints, struck ? 850 : 1000) << "frame " << t << ", unit " << i;
            EXPECT_EQ(gUnits[i].groupFlag, struck ? 1 : 0) << "frame " << t << ", unit " << i;
        }
    }
}

// At frame 12 a unit of radius 10 lying 50 px along the blade loses 150 for character 0, 80 for
// character 1 and 90 for character 2. With the sword swung, 80 % armour lets through 150 × 0.2 =
// 30 (1000 to 970). The big gem then takes the full 150.
TEST_F(ShieldStrikesTest, SwingDamageByCharacterAndTheArmourItSkips)
{
    // Frame 12's blade lies 0.6 rad behind the facing, as in the previous test.
    const double blade = gShields[0].angle - 0.6;
    struct Case {
        int character;
        uint8_t type;
        int8_t armour;
        uint8_t pierce;
        int hitPoints;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 850},   {1, 0, 0, 0, 920},  {2, 0, 0, 0, 910},
        // Armour of 79 % is cut (and keeps 79 % of the blow off: 968.5 left); 80 % only while the sword swings.
        {0, UnitTypeBigGem, 0, 0, 1000}, {0, 0, 80, 0, 1000}, {0, 0, 79, 0, 968},
        {0, UnitTypeBigGem, 0, 1, 850},  {0, 0, 80, 1, 970},
    };
    for (const Case& c : cases) {
        gPlayerCharacter = uint8_t(c.character);
        if (c.pierce) SwingTheSwordTo(1);
        // Each case places the unit in slot 0 again with 1000 hit points, so the results of one
        // case do not carry into the next.
        UnitRecord& u = PlaceUnitAlong(0, kSx, kSy, blade, 50.0, 10, 1000);
        u.behaviourType = c.type;
        u.armourPercent = c.armour;
        SwingPlayerShield(12);
        EXPECT_EQ(u.hitPoints, c.hitPoints) << "character " << c.character << ", type " << int(c.type) << ", armour "
                                            << int(c.armour) << ", pierce " << int(c.pierce);
    }
}

// For character 1, the thrust strikes units the swing marked with 1, for 80 points, and re-marks
// them 2. The 2 keeps frames 31 to 36 from striking again. The radius-0 unit, though on the
// thrust's line, is never hit.
TEST_F(ShieldStrikesTest, TheLanceStrikesWhatTheSwingMarkedOnceMore)
{
    gPlayerCharacter = 1;
    const double facing = gShields[0].angle;
    UnitRecord& u = PlaceUnitAlong(0, kSx, kSy, facing, 60.0, 5, 1000);
    UnitRecord& noRadius = PlaceUnitAlong(1, kSx, kSy, facing, 30.0, 0, 1000);
    u.groupFlag = 1; // the swing's mark
    // Set so the frame-29 call can be seen to clear it as the swing ends.
    gShieldForceRam[0] = 1;
    SwingPlayerShield(29);
    EXPECT_EQ(u.hitPoints, 1000) << "the thrust runs on frames 30..34";
    EXPECT_EQ(gShieldForceRam[0], 0) << "the swing is over";
    SwingPlayerShield(30);
    EXPECT_EQ(u.hitPoints, 920);
    EXPECT_EQ(u.groupFlag, 2);
    EXPECT_EQ(noRadius.hitPoints, 1000);
    for (int t = 31; t <= 36; ++t) SwingPlayerShield(t);
    EXPECT_EQ(u.hitPoints, 920) << "never twice";

    // Only Lion thrusts.
    gPlayerCharacter = 0;
    // The mark is reset to 0 so that only the character choice can keep character 0 from striking.
    u.groupFlag = 0;
    LanceStrikeUnits(30);
    EXPECT_EQ(u.hitPoints, 920);
}

// Only timer value 28 and shield index 0 move the target. It then moves 100 px from the shield
// along the target's third field, 0.5 rad: to (`kSx` + 100 cos 0.5, `kSy` + 100 sin 0.5).
TEST_F(ShieldStrikesTest, LionsLungeJumpsTheTargetOnFrame28)
{
    gPlayerCharacter = 1;
    // The third field, 0.5, is the angle the lunge follows; x stays 0 until a lunge moves it.
    gShieldTargets[0] = ShieldTarget{0.0, 0.0, 0.5, 0};
    for (int t : {27, 29}) {
        gShieldStateTimers[0] = uint8_t(t);
        LungePlayerShield(0);
        EXPECT_EQ(gShieldTargets[0].x, 0.0) << t;
    }
    gShieldStateTimers[0] = 28;
    LungePlayerShield(1);
    EXPECT_EQ(gShieldTargets[0].x, 0.0) << "the player's shield only";
    LungePlayerShield(0);
    EXPECT_NEAR(gShieldTargets[0].x, kSx + 100.0 * std::cos(0.5), 1e-9);
    EXPECT_NEAR(gShieldTargets[0].y, kSy + 100.0 * std::sin(0.5), 1e-9);
}

// The rival's shield 300 px right of the player, the player moving 10 px a frame toward it.
class RivalShieldTest : public ShieldStrikesTest {
protected:
    void SetUp() override
    {
        ShieldStrikesTest::SetUp();
        PlaceRival();
    }

    // Static and idempotent, so a test can call it again between cases to restore the idle rival,
    // its timer of 7, the target at (1, 2), both flags set, and the player's velocity of (10, 0).
    static void PlaceRival()
    {
        ShieldRecord& r = gShields[1];
        r.worldX = r.anchorX = kCamX + 300.0;
        r.worldY = r.anchorY = kCamY;
        gShieldStates[1] = ShieldStateIdle;
        gShieldStateTimers[1] = 7;
        gShieldTargets[1] = ShieldTarget{1.0, 2.0, 0.0, 0};
        gShieldGuarding[1] = gShieldShotReady[1] = 1;
        gPlayerVelocity[0] = 10.0;
        gPlayerVelocity[1] = 0.0;
        gOverboostLevel = 0;
        gShieldStates[0] = ShieldStateIdle;
    }
};

// A launch aims at the player's position plus 10 px (the player's speed) times the lead in frames.
// It returns 1, switches the state to Launched with timer 1, and clears guarding and shot-ready.
// It turns both `angle` and `anchorAngle` toward the aim point, which lies left of the rival,
// hence cos = -1.
TEST_F(RivalShieldTest, TheLaunchLeadsThePlayerByTheClosingRate)
{
    struct Case {
        double leadX; // the lead point, right of the player
        int8_t overboost;
        double expectedLead; // frames
        const char* what;
    };
    const Case cases[] = {
        {10.0, 0, 10.0, "300 px closing at 10: trunc(300 / 30 + 0.5)"},
        {5.0, 0, 12.0, "closing at 15: trunc(300 / 25 + 0.5)"},
        {5.0, 1, 10.0, "overboost holds the lead to 10"},
        {-20.0, 0, 0.0, "leaving at 20 px: the rate is 0, no lead (not a division by zero)"},
        {-40.0, 0, 0.0, "leaving faster: no lead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Re-placed so each case launches from the idle state with guarding and shot-ready set.
        PlaceRival();
        gPlayerLeadPoint[0] = kCamX + c.leadX;
        gPlayerLeadPoint[1] = kCamY;
        gOverboostLevel = c.overboost;
        // `ASSERT` stops the case if the launch is refused, since the checks below would then read
        // the untouched target.
        ASSERT_EQ(LaunchRivalShield(kCamX, kCamY), 1);
        EXPECT_NEAR(gShieldTargets[1].x, kCamX + 10.0 * c.expectedLead, 1e-9);
        EXPECT_NEAR(gShieldTargets[1].y, kCamY, 1e-9);
        EXPECT_EQ(gShieldStates[1], ShieldStateLaunched);
        EXPECT_EQ(gShieldStateTimers[1], 1);
        EXPECT_EQ(gShieldGuarding[1], 0);
        EXPECT_EQ(gShieldShotReady[1], 0);
        EXPECT_NEAR(std::cos(gShields[1].angle), -1.0, 1e-6) << "turned toward the aim point";
        EXPECT_EQ(gShields[1].angle, gShields[1].anchorAngle);
    }
}

// A refused launch returns 0 and leaves the state, the timer of 7, the target x of 1 and the guard
// exactly as `PlaceRival` set them.
TEST_F(RivalShieldTest, ALeadPointOutOfRangeLeavesTheShieldAlone)
{
    gPlayerLeadPoint[0] = kCamX + 10.0; // a lead of 10 frames: the aim point 100 px right of the player
    gPlayerLeadPoint[1] = kCamY;
    EXPECT_EQ(LaunchRivalShield(kCamX - 301.0, kCamY), 0);
    EXPECT_EQ(gShieldStates[1], ShieldStateIdle);
    EXPECT_EQ(gShieldStateTimers[1], 7);
    EXPECT_EQ(gShieldTargets[1].x, 1.0);
    EXPECT_EQ(gShieldGuarding[1], 1);
    EXPECT_EQ(LaunchRivalShield(kCamX - 300.0, kCamY), 1) << "400 px is still in range";

    // The successful launch just above changed the rival, so it is restored before the alt launch.
    PlaceRival();
    LaunchRivalShieldAlt();
    EXPECT_EQ(gShieldTargets[1].x, kCamX) << "straight at the player";
    EXPECT_EQ(gRivalShieldVolley, 120);
    // 0 after the alt launch and 1 once the state is `Strike2`.
    EXPECT_EQ(IsRivalShieldStriking(), 0);
    gShieldStates[1] = ShieldStateStrike2;
    EXPECT_EQ(IsRivalShieldStriking(), 1);
}

// The swing window is frames 12 to 20. At frame 11, outside it, the latch `gRivalSwingHit` is
// cleared. Within the window the first contact sets the latch, and later frames do no further harm
// until a frame outside the window clears it again.
TEST_F(RivalShieldTest, AParriedSwingDoesNoMoreHarmForTheRestOfItsWindow)
{
    // The rival's shield 60 px right of the player, facing it: its blade sweeps across the player.
    ShieldRecord& r = gShields[1];
    r.worldX = kCamX + 60.0;
    r.angle = 3.1415926 - 1.2;
    gShieldStates[1] = ShieldStateStrike2;
    gRivalSwingHit = 1;
    SwingRivalShield(11);
    EXPECT_EQ(gRivalSwingHit, 0) << "re-armed outside the window";

    // Guarding at rest: the blade meets the body and the guard takes it.
    gShieldHitCircles[0].radius = 30.0;
    gShieldGuarding[0] = 1;
    gShieldBusy[0] = 0;
    const int shield = gShield;
    const int life = gLife;
    int parriedAt = 0;
    int afterParry = 0;
    for (int t = 12; t <= 20; ++t) {
        SwingRivalShield(t);
        // Records the first frame the latch is set, with the gauge value just after the parry, to
        // compare with the frames that follow.
        if (gRivalSwingHit && !parriedAt) {
            parriedAt = t;
            afterParry = gShield;
            EXPECT_EQ(gShieldGlow[0], 70);
        }
    }
    ASSERT_NE(parriedAt, 0);
    EXPECT_LT(afterParry, shield);
    EXPECT_EQ(gShield, afterParry) << "one parry per window";
    EXPECT_EQ(gLife, life);
    EXPECT_EQ(gRivalSwingHit, 1);

    // Unguarded and busy: the same sweep hits the body once (the standing shield gauge takes it) and throws the
    // player back.
    SwingRivalShield(21);
    gShieldGuarding[0] = 0;
    gShieldBusy[0] = 1;
    gHitStun = 0;
    for (int t = 12; t <= 20; ++t) SwingRivalShield(t);
    EXPECT_LT(gShield, afterParry);
    EXPECT_EQ(gHitStun, 120);
    EXPECT_EQ(gPlayerKnockback.frames, 20);
    // The rival's shield is to the player's right, so the push runs left: 20 frames of -30 px.
    EXPECT_NEAR(gPlayerKnockback.stepX, -30.0, 1e-6) << "away from the rival's shield";
    const int afterHit = gShield;
    SwingRivalShield(20);
    EXPECT_EQ(gShield, afterHit) << "latched until the swing leaves its window";
}

// Two generator states match when their index and every state word are equal, which lets the
// volley test count random draws by replaying them.
bool SameGenerator(const KitRandomState& a, const KitRandomState& b)
{
    return a.index == b.index && std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

// Frames 1 to 23 spin the aim by 0.2 rad a frame with three draws each, and frames 24 to 35 draw
// nothing. From 36 on, two shells fire on multiples of 12 and one on t % 12 == 6: frames 36, 48,
// 60 and 72 give two each, and 42, 54 and 66 give one each, 11 in all. After frame 73 the rival is
// idle again, guarding, with the volley counter and timer at 0.
TEST_F(RivalShieldTest, TheVolleySpinsFiresFlakOnItsBeatAndReturns)
{
    gEnemyFireEnabled = 1;
    gShieldStates[1] = ShieldStateStrike2;
    gRivalShieldVolley = 120;
    gShieldTargets[1].aimAngle = 0.0;
    int shells = 0;
    for (int t = 1; t <= 73; ++t) {
        KitRandomState before, after, expected;
        KitGetRandomState(&before);
        const int flakBefore = gFlakNext;
        RunRivalShieldVolley(t);
        KitGetRandomState(&after);
        // Counts shells over the wrap of the flak ring. For example, `gFlakNext` going from
        // `kFlakShellCount` - 1 to 1 gives (1 - (N - 1) + N) % N = 2.
        const int fired = (gFlakNext - flakBefore + kFlakShellCount) % kFlakShellCount;
        shells += fired;
        if (t < 24) {
            // Replays from the state before the frame, takes three draws to build the expected
            // state, then restores the real after-state so the run goes on unchanged.
            KitSetRandomState(&before);
            for (int k = 0; k < 3; ++k) KitGetRandom(128);
            KitGetRandomState(&expected);
            KitSetRandomState(&after);
            EXPECT_TRUE(SameGenerator(after, expected)) << "three draws a frame while it spins, frame " << t;
            EXPECT_NEAR(gShieldTargets[1].aimAngle, 0.2 * t, 1e-9);
        } else if (t < 36) {
            EXPECT_TRUE(SameGenerator(after, before)) << "frame " << t;
        }
        const int expectFired = t >= 36 && t % 12 == 0 ? 2 : t >= 36 && t % 12 == 6 ? 1 : 0;
        EXPECT_EQ(fired, expectFired) << "frame " << t;
        if (t == 36) {
            EXPECT_EQ(gShieldTargets[1].x, gShields[1].worldX);
            EXPECT_EQ(gShieldPush[1].frames, 80) << "sprung back from the player";
        }
        if (t <= 72) {
            EXPECT_EQ(gShieldStates[1], ShieldStateStrike2) << "frame " << t;
            EXPECT_EQ(gRivalShieldVolley, 120 + t);
        }
    }
    EXPECT_EQ(shells, 4 * 2 + 3);
    EXPECT_EQ(gShieldStates[1], ShieldStateIdle);
    EXPECT_EQ(gRivalShieldVolley, 0);
    EXPECT_EQ(gShieldGuarding[1], 1);
    EXPECT_EQ(gShieldStateTimers[1], 0);
}

// With the player's shield launched, the return only turns the rival's aim toward the player (cos
// = -1). Once that shield is idle, the return also pushes the rival 80 frames at +120 px, away
// from the player on its left.
TEST_F(RivalShieldTest, NoSpringBackWhileThePlayersShieldFlies)
{
    gShieldStates[0] = ShieldStateLaunched;
    // The push is zeroed so that only this call can set its 80 frames.
    gShieldPush[1] = KnockbackStep{};
    ReturnRivalShield(0);
    EXPECT_EQ(gShieldPush[1].frames, 0);
    EXPECT_EQ(gShieldStates[1], ShieldStateIdle) << "without restore the state is left";
    EXPECT_NEAR(std::cos(gShieldTargets[1].aimAngle), -1.0, 1e-6) << "turned to the player";
    gShieldStates[0] = ShieldStateIdle;
    ReturnRivalShield(0);
    EXPECT_EQ(gShieldPush[1].frames, 80);
    EXPECT_NEAR(gShieldPush[1].stepX, 120.0, 1e-6) << "away from the player";
}

} // namespace
