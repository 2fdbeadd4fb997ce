// The guidance kinds by their steering table: each kind's turn step and turn limit, its speed, the loop kind's
// 90-frame manoeuvre, the burst-intercept speed schedule, the distance at which a passed missile counts as
// dodged, a strike on the ramming shield, and how loud a flak burst is by its distance.
#include "kit/sound/mixer.h"
#include "tests/fx/missile_test_support.h"
#include "tests/kit/sound_fixtures.h"

#include <cmath>
#include <vector>

namespace {

using fxtest::MissileTest;

constexpr double kRange = 600.0;

double Speed(const EnemyMissile& m) { return std::hypot(m.velocityX, m.velocityY); }

class MissileKindsTest : public MissileTest {
protected:
    // A missile `kRange` px east of the player whose heading error toward the player is `error`.
    static EnemyMissile& PlaceWithError(int slot, int guidance, double error)
    {
        return Place(slot, guidance, kRange, 0.0, kGamePi - error);
    }
};

TEST_F(MissileKindsTest, EachKindTurnsByItsStepUpToItsLimitAndFliesAtItsSpeed)
{
    gUnits[0].worldX = gPlayer.worldX; // the kind that chases unit 0 chases the player's spot here
    gUnits[0].worldY = gPlayer.worldY;
    struct Row {
        const char* name;
        int guidance;
        int phase;     // the alternating phase bit
        int pairIndex; // before the frame
        double step, limit;
        double speedOffset; // from the common speed after this frame's easing; kOwnSpeed: the kind's own rule
    };
    constexpr double kOwnSpeed = -1000.0; // the burst kinds' speed has a test of its own
    const Row rows[] = {
        {"basic 0", 0, 0, 0, 0.001, 0.025, 0.0},
        {"basic 0, phase 1 alike", 0, 1, 0, 0.001, 0.025, 0.0},
        {"basic 1 in phase", 1, 1, 0, 0.001, 0.035, 0.0},
        {"basic 1 out of phase", 1, 0, 0, 0.0007, 0.008, 0.0},
        {"basic 2 in phase", 2, 0, 0, 0.001, 0.035, 0.0},
        {"basic 2 out of phase", 2, 1, 0, 0.0007, 0.008, 0.0},
        {"basic after many misses (count above 30)", 1, 0, 40, 0.0015, 0.085, -39 * 0.05},
        {"loop 4", MissileGuidanceLoop, 0, 0, 0.001, 0.025, 0.3},
        {"intercept 10", 10, 1, 0, 0.01, 0.11, 0.0},
        {"intercept 11 in phase", 11, 1, 0, 0.014, 0.08, 0.0},
        {"intercept 11 out of phase", 11, 0, 0, 0.008, 0.14, 0.0},
        {"intercept 12 in phase", 12, 0, 0, 0.014, 0.08, 0.0},
        {"intercept 12 out of phase", 12, 1, 0, 0.008, 0.14, 0.0},
        {"burst intercept 13 in phase", 13, 1, 0, 0.014, 0.08, kOwnSpeed},
        {"burst intercept 14 out of phase", 14, 1, 0, 0.008, 0.14, kOwnSpeed},
        {"burst intercept during a burst", 13, 0, 5, 0.004, 0.04, kOwnSpeed},
        {"unit-zero chaser 16", MissileGuidanceUnitZero, 0, 0, 0.001, 0.025, 0.0},
        {"approach 31 as basic 1 in phase", 31, 1, 0, 0.001, 0.035, 0.0},
        {"approach 30 as basic, even phase", 30, 1, 0, 0.0007, 0.008, 0.0},
        {"approach 33 as the loop", 33, 0, 0, 0.001, 0.025, 0.3},
        {"approach 34 as intercept, even phase", 34, 0, 0, 0.014, 0.08, 0.0},
        {"approach 37 as burst intercept, odd phase", 37, 1, 0, 0.014, 0.08, kOwnSpeed},
    };
    for (const Row& row : rows) {
        // From rest the rate moves by one step; from far above the limit it is held at the limit.
        for (double startRate : {0.0, 1.0}) {
            ResetEnemyMissiles(0);
            gBlinkPhase = uint8_t(row.phase);
            EnemyMissile& m = PlaceWithError(3, row.guidance, 1.0);
            m.pairIndex = uint8_t(row.pairIndex);
            m.speedParam = startRate;
            m.lifeFrames = 862; // the intercept kinds steer on frames whose life is a multiple of 3
            Update();
            ASSERT_EQ(m.active, 1) << row.name;
            EXPECT_NEAR(m.speedParam, startRate == 0.0 ? row.step : row.limit, 1e-12)
                << row.name << " from a rate of " << startRate;
            if (row.speedOffset != kOwnSpeed) {
                EXPECT_NEAR(Speed(m), gMissileSpeedFactor + row.speedOffset, 1e-9) << row.name;
            }
        }
    }
}

TEST_F(MissileKindsTest, TheBurstInterceptSpeedFollowsItsCount)
{
    struct Case {
        const char* rule;
        int pairIndexBefore;
        double error, rateBefore;
        int pairIndexAfter;
        double speedOffset;  // over the common speed; 10 - s for the fixed burst speed
        bool fixedTen;
        double speedFactor;  // on the common speed when not bursting (0: not used)
        int lifeGain;
    };
    const double ratio = 1.0 - 30.0 * 0.064 * 0.064; // rate 0.05 + 0.014, in phase
    const Case cases[] = {
        {"no burst while turning hard: the speed drops by 30 x rate squared", 0, 1.0, 0.05, 0, 0.0, false, ratio, 0},
        {"a slow turn starts a burst at 10", 0, 0.0, 0.0, 1, 0.0, true, 0.0, 0},
        {"10 up to count 30", 29, 0.0, 0.0, 30, 0.0, true, 0.0, 0},
        {"from count 31 it slows toward the common speed", 30, 0.0, 0.0, 31, 29 * 0.13332, false, 0.0, 0},
        {"the common speed at count 60", 59, 0.0, 0.0, 60, 0.0, false, 0.0, 0},
        {"the burst ends above 60", 60, 0.0, 0.0, 0, 0.0, false, 1.0, 0},
        {"below half speed the missile gains 3 frames of life", 0, 1.0, 0.14, 0, 0.0, false, 1.0 - 0.7 * 0.84, 3},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gBlinkPhase = 1; // 13 steers in phase: 0.014 up to 0.08 ...
        const int kind = c.rateBefore == 0.14 ? 14 : 13; // ... and 14 out of phase: up to 0.14
        EnemyMissile& m = PlaceWithError(3, kind, c.error);
        m.pairIndex = uint8_t(c.pairIndexBefore);
        m.speedParam = c.rateBefore;
        m.lifeFrames = 862;
        Update();
        EXPECT_EQ(m.pairIndex, c.pairIndexAfter) << c.rule;
        const double s = gMissileSpeedFactor;
        if (c.fixedTen) {
            EXPECT_NEAR(Speed(m), 10.0, 1e-9) << c.rule;
        } else if (c.speedFactor != 0.0) {
            EXPECT_NEAR(Speed(m), s * c.speedFactor, 1e-9) << c.rule;
        } else {
            EXPECT_NEAR(Speed(m), s + c.speedOffset, 1e-9) << c.rule;
        }
        EXPECT_EQ(m.lifeFrames, 861 + c.lifeGain) << c.rule;
    }

    // Between its steering frames (life not a multiple of 3) the missile keeps its velocity.
    ResetEnemyMissiles(0);
    EnemyMissile& m = PlaceWithError(3, 13, 1.0);
    m.velocityX = 1.25;
    m.velocityY = -0.5;
    m.lifeFrames = 861;
    Update();
    EXPECT_EQ(m.velocityX, 1.25);
    EXPECT_EQ(m.velocityY, -0.5);
}

TEST_F(MissileKindsTest, TheLoopKindsManoeuvreLastsNinetyFramesInThreeStages)
{
    // On a tenth frame, more than 220 px from the player and within 1 rad of him, the loop starts: it aims
    // 0.4 rad past the player and runs 90 frames.
    EnemyMissile& m = PlaceWithError(3, MissileGuidanceLoop, 0.5);
    const double heading = m.heading;
    m.lifeFrames = 861;
    Update();
    ASSERT_EQ(m.launchKind, 90);
    EXPECT_NEAR(m.speedParam, heading + 0.5 + 0.4, 1e-6);
    EXPECT_EQ(m.pairIndex, 0);
    EXPECT_EQ(m.heading, heading) << "no turn on the frame it starts";
    EXPECT_NEAR(Speed(m), gMissileSpeedFactor + 0.3, 1e-9);

    const double goal = m.speedParam;
    for (int count = 90; count >= 1; --count) {
        const double before = m.heading;
        const int16_t life = m.lifeFrames;
        const double wanted = goal;
        Update();
        ASSERT_EQ(m.active, 1) << count;
        EXPECT_EQ(m.launchKind, count - 1);
        const double s = gMissileSpeedFactor;
        if (count >= 50) {
            EXPECT_NEAR(m.heading - before, 0.1 * WrapMissileAngle(wanted - before), 1e-12) << count;
            EXPECT_NEAR(Speed(m), s + (count - 70) * 0.05, 1e-9) << count;
            EXPECT_EQ(m.lifeFrames, life - 1) << count;
        } else if (count >= 35) {
            EXPECT_LE(std::fabs(m.heading - before), 0.3) << count;
            EXPECT_EQ(m.speedParam, 0.0) << count;
            EXPECT_NEAR(Speed(m), s + 0.5, 1e-9) << count;
            EXPECT_EQ(m.lifeFrames, life - 1) << count;
        } else {
            EXPECT_LE(std::fabs(m.speedParam), 0.02 + 1e-12) << count;
            EXPECT_NEAR(m.heading - before, m.speedParam, 1e-12) << count;
            EXPECT_NEAR(Speed(m), s, 1e-9) << count;
            EXPECT_EQ(m.lifeFrames, life - 2) << "an extra frame of life a frame: " << count;
        }
    }
    EXPECT_EQ(m.launchKind, 0) << "the manoeuvre is over after 90 frames";
}

TEST_F(MissileKindsTest, APassedMissileIsDodgedWithinItsPassDistance)
{
    struct Case {
        const char* rule;
        int slot;
        double error, distance;
        uint8_t straightBefore;
        int guidanceAfter; // the kind the missile is left with
    };
    // Past the player (error above 1.8): 70 px, or 300 - (|e| - 1.6) x 150 after more than 60 straight frames.
    const Case cases[] = {
        {"69 px: dodged, straight on (slot mod 3 = 0)", 3, 2.0, 69.0, 0, MissileGuidanceNone},
        {"69 px: dodged, drifting (slot mod 3 != 0)", 4, 2.0, 69.0, 0, MissileGuidanceDrift},
        {"71 px: not yet", 3, 2.0, 71.0, 0, 0},
        {"after a long straight run: 240 px at an error of 2.0", 3, 2.0, 235.0, 61, MissileGuidanceNone},
        {"after a long straight run: not at 245 px", 3, 2.0, 245.0, 61, 0},
        {"60 straight frames are not yet a long run", 3, 2.0, 235.0, 58, 0},
        {"an error of 1.8 or less is not a pass", 3, 1.75, 30.0, 0, 0},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gAvoidCount[0] = 0;
        EnemyMissile& m = Place(c.slot, 0, c.distance, 0.0, kGamePi - c.error);
        m.straightCounter = c.straightBefore;
        m.lifeFrames = 500;
        Update();
        EXPECT_EQ(m.guidance, c.guidanceAfter) << c.rule;
        if (c.guidanceAfter != 0) {
            EXPECT_EQ(m.lifeFrames, 30) << c.rule;
            EXPECT_EQ(gAvoidCount[0], 1) << c.rule;
        }
    }
}

TEST_F(MissileKindsTest, AMissileOnTheRammingShieldChargesTheGaugeAndLeavesTheShieldWhole)
{
    struct Case {
        double radius;
        int32_t chargeBefore, chargeAfter;
        bool shieldDamaged;
    };
    // A hit circle of 70 is the ramming shield.
    for (const Case c : {Case{70.0, 100, 109, false}, Case{70.0, 995, 1000, false}, Case{30.0, 100, -1, true}}) {
        ResetEnemyMissiles(0);
        gShieldBusy[0] = 0;
        gShieldGuarding[0] = 0;
        gShield = 500;
        gGaugeCharge = c.chargeBefore;
        EnemyMissile& m = Place(1, 0, 120.0, 0.0, kGamePi);
        gShieldHitCircles[0] = ShieldHitCircle{m.worldX, m.worldY, c.radius};
        EXPECT_EQ(TestMissileHitsPlayer(1), 1) << c.radius;
        if (c.chargeAfter >= 0) {
            EXPECT_EQ(gGaugeCharge, c.chargeAfter) << c.radius;
        }
        EXPECT_EQ(gShield < 500, c.shieldDamaged) << c.radius;
    }
}

TEST_F(MissileKindsTest, AFlakBurstIsQuieterWithDistance)
{
    // A flat sound stands in for the flak sound so that the mixer shows the volume of each play.
    const std::vector<uint8_t> wav = soundtest::MakeWav16(44100, 2, soundtest::FlatFrames(44100, 20000));
    const SoundHandle flat = kit::sound::LoadSoundFromMemory(wav.data(), wav.size(), 3);
    ASSERT_GT(flat, 0);
    const SoundHandle saved = gSeFlak;
    gSeFlak = flat;
    KitSetSoundVolume(255, flat);
    struct Case {
        double distance;
        int volume; // 255 = the sound's own full volume
    };
    // trunc(100 - (d^2 - 22500) / 3375) beyond 150 px; the sound's own volume within.
    const Case cases[] = {{100.0, 255}, {200.0, 94}, {300.0, 80}, {450.0, 46}, {600.0, 0}};
    for (const Case& c : cases) {
        ResetEnemyGunfire();
        KitStopSound(flat);
        // A shell with the shortest fuse (20 frames of 6.6 px) that bursts c.distance px east of the player.
        const double endX = gPlayer.worldX + c.distance;
        const int i = PlaceFlakShell(20, 0, endX, gPlayer.worldY - 132.0, kGamePi / 2);
        gFlakShells[i].proximityFuse = -1;
        for (int f = 0; f < 20; ++f) UpdateEnemyGunfire(OriginX(), OriginY());
        ASSERT_EQ(gFlakShells[i].state, FlakStateBursting) << c.distance;
        std::vector<int16_t> out(2);
        kit::sound::MixOutput(out.data(), 1);
        const double expected = 20000.0 * std::pow(c.volume / 255.0, 2.5);
        EXPECT_NEAR(out[0], expected, 4.0) << c.distance << " px";
    }
    KitStopSound(flat);
    gSeFlak = saved;
}

} // namespace
