// The missile interception beam: the charge timeline, the cool-down when the store runs dry (with and without
// the quick-interception perk), a mark lost before the beam fires, and the beam's flight.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"

#include <cmath>

namespace {

using playertest::PlayerTest;

// Fixture for the interception beam. SetUp clears the perks and every enemy missile so that no
// earlier target is left over.
class InterceptBeamTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(0);
        for (uint8_t& perk : gGaugePerks) perk = 0;
        ResetWeapons();
        for (EnemyMissile& m : gEnemyMissiles) m.active = 0;
    }

    // An enemy missile at a world point, marked as the enemy missile update marks it.
    static void MarkMissile(int index, double x, double y)
    {
        EnemyMissile& m = gEnemyMissiles[index];
        m.active = 1;
        m.guidance = 0;
        m.worldX = x;
        m.worldY = y;
        gInterceptTarget = index;
        gInterceptHover = 22;
        gInterceptLockout = gGaugePerks[11] != 0 ? 29 : 54;
    }

    static void Steps(int n)
    {
        for (int k = 0; k < n; ++k) UpdateInterceptBeam();
    }
};

// The hover counts down one per step. After 21 steps no charge is spent and the missile is still
// active. The 22nd step fires: the charge count drops from 6 to 5, the beam timer is set to 30,
// the missile is shot down, and neither the charge timer nor the cool-down starts.
TEST_F(InterceptBeamTest, AMarkHeldFor22FramesShootsTheMissileDownAndSpendsACharge)
{
    MarkMissile(3, gPlayer.worldX + 200, gPlayer.worldY);
    Steps(21);
    EXPECT_EQ(gInterceptCharges, 6);
    EXPECT_EQ(gEnemyMissiles[3].active, 1);
    UpdateInterceptBeam();
    EXPECT_EQ(gInterceptCharges, 5);
    EXPECT_EQ(gInterceptBeamTimer, 30);
    EXPECT_EQ(gEnemyMissiles[3].active, 0) << "shot down";
    EXPECT_EQ(gInterceptChargeTimer, 0);
    EXPECT_EQ(gInterceptCooldown, 0);
}

// If the marked missile becomes inactive mid-hover, the next step clears the target and the hover
// and fires nothing, so all 6 charges remain.
TEST_F(InterceptBeamTest, AMarkLostBeforeTheBeamFiresSpendsNothing)
{
    MarkMissile(5, gPlayer.worldX + 100, gPlayer.worldY + 100);
    Steps(10);
    gEnemyMissiles[5].active = 0; // exploded or shot by a gun
    UpdateInterceptBeam();
    EXPECT_EQ(gInterceptTarget, -1);
    EXPECT_EQ(gInterceptHover, 0);
    EXPECT_EQ(gInterceptBeamTimer, 0);
    EXPECT_EQ(gInterceptCharges, 6);
}

// The offset (300, 400) has length 500, so the bearing is (0.6, 0.8) and the step of (36, 48) is
// 60 px a frame. The head starts at the missile and moves 4 steps in 4 frames. The tail starts 20
// px ahead of the player along facing 0 and moves once, by half a step (18, 24).
TEST_F(InterceptBeamTest, TheBeamRunsOutAlongTheBearingAndItsTailFollowsAtHalfSpeed)
{
    gPlayer.facing = 0.0;
    const double mx = gPlayer.worldX + 300;
    const double my = gPlayer.worldY + 400; // bearing (0.6, 0.8)
    MarkMissile(0, mx, my);
    gInterceptHover = 1;
    UpdateInterceptBeam();
    ASSERT_EQ(gInterceptBeamTimer, 30);
    EXPECT_NEAR(gInterceptBeamStep[0], 36.0, 1e-9);
    EXPECT_NEAR(gInterceptBeamStep[1], 48.0, 1e-9);
    EXPECT_NEAR(gInterceptMuzzle[0], gPlayer.worldX + 20.0, 1e-9) << "20 px ahead along the facing";
    Steps(4); // timers 29, 28, 27, 26: the tail moves once
    EXPECT_NEAR(gInterceptBeamHead[0], mx + 4 * 36.0, 1e-9);
    EXPECT_NEAR(gInterceptBeamHead[1], my + 4 * 48.0, 1e-9);
    EXPECT_NEAR(gInterceptBeamTail[0], gPlayer.worldX + 20.0 + 18.0, 1e-9);
    EXPECT_NEAR(gInterceptBeamTail[1], gPlayer.worldY + 24.0, 1e-9);
}

// After an interception the first charge returns on the 301st frame. Later charges return every 49
// frames, or every 17 with perk 11, until the store holds 6.
TEST_F(InterceptBeamTest, ChargesComeBack301FramesAfterAnInterceptionThenEvery49Or17)
{
    for (int perk : {0, 1}) {
        ResetWeapons();
        gGaugePerks[11] = uint8_t(perk);
        MarkMissile(1, gPlayer.worldX + 100, gPlayer.worldY);
        gInterceptHover = 1;
        UpdateInterceptBeam();
        ASSERT_EQ(gInterceptCharges, 5);
        gInterceptCharges = 3;
        Steps(300);
        EXPECT_EQ(gInterceptCharges, 3) << "perk " << perk;
        UpdateInterceptBeam();
        EXPECT_EQ(gInterceptCharges, 4) << "perk " << perk << ": the 301st frame";
        const int next = perk ? 17 : 49;
        Steps(next - 1);
        EXPECT_EQ(gInterceptCharges, 4) << "perk " << perk;
        UpdateInterceptBeam();
        EXPECT_EQ(gInterceptCharges, 5) << "perk " << perk;
        Steps(next);
        EXPECT_EQ(gInterceptCharges, 6) << "perk " << perk;
        Steps(400);
        EXPECT_EQ(gInterceptCharges, 6) << "perk " << perk << ": the store is full";
    }
}

// Spending the last charge sets a cool-down of 600 and freezes the lockout for its length. With
// quick interception the cool-down ends after 36 frames and refills the store to 8. Without it the
// cool-down lasts all 600 frames and refills to 6. The lockout counts down again only once the
// cool-down is 0.
TEST_F(InterceptBeamTest, TheCoolDownAfterTheLastChargeEndsAtZeroWithEveryPerk)
{
    struct Case {
        const char* perks;
        bool all, quick;
        int frames;   // to the end of the cool-down
        int charges;  // then
    } cases[] = {
        {"none", false, false, 600, 6},
        {"quick interception", false, true, 36, 8},
        {"every perk", true, true, 36, 8},
    };
    for (const Case& c : cases) {
        ResetWeapons();
        for (uint8_t& perk : gGaugePerks) perk = c.all ? 1 : 0;
        gGaugePerks[11] = c.quick ? 1 : 0;
        gInterceptCharges = 1;
        MarkMissile(2, gPlayer.worldX + 100, gPlayer.worldY);
        gInterceptHover = 1;
        UpdateInterceptBeam();
        ASSERT_EQ(gInterceptCooldown, 600) << c.perks;
        const uint8_t lockout = gInterceptLockout;
        ASSERT_GT(lockout, 0);
        Steps(c.frames - 1);
        EXPECT_GT(gInterceptCooldown, 0) << c.perks;
        EXPECT_EQ(gInterceptLockout, lockout) << c.perks << ": no new mark during the cool-down";
        UpdateInterceptBeam();
        EXPECT_EQ(gInterceptCooldown, 0) << c.perks;
        EXPECT_EQ(gInterceptCharges, c.charges) << c.perks;
        UpdateInterceptBeam();
        EXPECT_EQ(gInterceptLockout, lockout - 1) << c.perks << ": the lockout counts down again";
    }
}

} // namespace
