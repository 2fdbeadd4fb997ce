// Values of the unit passes that other systems read: what the off-screen missiles are launched as, which
// point each tail of a pair aims at, and when a wreck's trail shows.
#include "fx/effects.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using ingametest::GameTest;

class UnitPinnedValuesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(1000.0, 1000.0);
        gStageFrame = 1;
        gSixFrameTick = 3;
        gCameraFollowUnit = -1;
        gEnemyFireEnabled = 0;
    }

    static UnitRecord& Place(int i, double x, double y, uint8_t type = UnitTypeWisp)
    {
        return unitstest::PlaceUnit(i, type, x, y, 50);
    }
};

struct Launch {
    int launcher, kind;
    double heading;
    int shape;
};

// The missiles in the pool in launch order (the ring starts at slot 0 after a reset); the shape shows in the
// launch guidance kind it gives (64, 66, 67).
std::vector<Launch> PoolLaunches()
{
    std::vector<Launch> out;
    for (const EnemyMissile& m : gEnemyMissiles) {
        if (m.active == 0) continue;
        const int shape = m.guidance == MissileGuidanceLaunchFast ? 1 : m.guidance == MissileGuidanceLaunchSlow ? 2 : 0;
        out.push_back({m.launcherUnit, m.launchKind, m.heading, shape});
    }
    return out;
}

TEST_F(UnitPinnedValuesTest, OffScreenMissilesHaveTheirKindShapeAndAngle)
{
    // The unit lies straight below the player: the angle from it toward the player is -pi/2.
    const double a = -std::numbers::pi / 2;
    struct Case {
        uint8_t difficulty;
        uint8_t timer; // before the pass counts it down
        std::vector<Launch> expected;
    } cases[] = {
        {DifficultyHard, 61, {{4, 1, a, 1}}},
        {DifficultyHard, 2, {{4, 0, a, 1}}},
        {DifficultyVeryHard, 61, {{4, 1, a, 1}, {4, 0, a, 2}}},
        {DifficultyVeryHard, 2, {{4, 1, a, 1}, {4, 0, a + 1.0, 1}, {4, 0, a - 1.0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << int(c.difficulty) << ", timer " << int(c.timer));
        gDifficultyCode = c.difficulty;
        Place(4, 1000.0, 2500.0).missileLaunchTimer = c.timer;
        ResetEnemyMissiles(0);
        gEnemyFireEnabled = 1;
        LaunchOffscreenUnitMissiles();
        gEnemyFireEnabled = 0;
        const std::vector<Launch> got = PoolLaunches();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].launcher, c.expected[k].launcher) << "launch " << k;
            EXPECT_EQ(got[k].kind, c.expected[k].kind) << "launch " << k;
            EXPECT_EQ(got[k].shape, c.expected[k].shape) << "launch " << k;
            EXPECT_NEAR(got[k].heading, c.expected[k].heading, 1e-6) << "launch " << k;
        }
    }
}

TEST_F(UnitPinnedValuesTest, TheTailWhoseParityMatchesTheBlinkPhaseAimsAheadOfItsOwner)
{
    // Owner at the origin heading down (+y): 20 px ahead is (0, 20). The head sits at (30, 0) heading 3.0.
    // Aiming at the owner: a = pi, d = pi - 3.0 wrapped = 0.14 -> the turn rate only decays (stays 0).
    // Aiming ahead: a = atan2(20, -30) = 2.554, d = -0.446 -> the turn rate falls by 0.02.
    struct Case {
        int record;
        uint8_t blinkPhase;
        double turn;
    } cases[] = {{0, 0, -0.02}, {0, 1, 0.0}, {1, 1, -0.02}, {1, 0, 0.0}};
    for (const Case& c : cases) {
        UnitRecord& owner = Place(3, 0.0, 0.0);
        owner.heading = std::numbers::pi / 2;
        gSegmentedTailNext = 0;
        SpawnSegmentedTail(3);
        SpawnSegmentedTail(3);
        for (int k = 0; k < 2; ++k) {
            gSegmentedTails[k].x = 30.0;
            gSegmentedTails[k].y = 0.0;
            gSegmentedTails[k].heading = 3.0;
            gSegmentedTails[k].turnRate = 0.0;
        }
        gBlinkPhase = c.blinkPhase;
        UpdateSegmentedTails();
        EXPECT_NEAR(gSegmentedTails[c.record].turnRate, c.turn, 1e-12)
            << "record " << c.record << ", blink phase " << int(c.blinkPhase);
    }
}

// The light a trail adds to a black canvas: the sum of every channel.
uint64_t TrailLight(int unit)
{
    KitClearScreen();
    DrawUnitTrail(unit, 0.0, 0.0);
    const uint32_t* px = KitTestGetCanvas();
    uint64_t sum = 0;
    for (int i = 0; i < 800 * 600; ++i) sum += ((px[i] >> 16) & 0xFF) + ((px[i] >> 8) & 0xFF) + (px[i] & 0xFF);
    return sum;
}

TEST_F(UnitPinnedValuesTest, AWrecksTrailShowsFromThirtyFramesLeftAndFadesWithThem)
{
    LoadUnitImages();
    if (gEnemy01Images[0] <= 0) GTEST_SKIP() << "the stand-in data set is not built";
    UnitRecord& u = Place(0, 300.0, 300.0);
    u.heading = 0.0;
    FillUnitHistory(0);
    for (int j = 0; j < 32; ++j) u.historyX[j] = 300.0 - 10.0 * j; // a straight trail to the left
    const double full = double(TrailLight(0)); // a live unit's trail: alpha 160
    ASSERT_GT(full, 0.0);
    u.behaviourType = UnitTypeWreck;
    // Alpha stateTimer x 3 - 90 from 30 frames on; nothing below.
    struct Case {
        int32_t stateTimer;
        double alpha;
    } cases[] = {{0, 0}, {29, 0}, {36, 18}, {45, 45}, {60, 90}, {83, 159}};
    for (const Case& c : cases) {
        u.stateTimer = c.stateTimer;
        const double light = double(TrailLight(0));
        if (c.alpha == 0) {
            EXPECT_EQ(light, 0.0) << "state timer " << c.stateTimer;
        } else {
            EXPECT_NEAR(light / full, c.alpha / 160.0, 0.2 * c.alpha / 160.0 + 0.01) << "state timer " << c.stateTimer;
        }
    }
}

} // namespace
