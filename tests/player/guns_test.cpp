// The two guns: the weapon ids, the gun table as the loadout configures it, the magazine and reload machine
// with quick reloads and the survival gauge, and the fire control's routing of the attack actions.
#include "tests/player/player_test_support.h"

#include <set>

namespace {

using playertest::PlayerTest;

// Fixture for the gun tests. Each test arms a stage with Arm, and TearDown clears the survival
// rule again.
class GunsTest : public PlayerTest {
protected:
    // A stage of the character with the two guns of the choices, both loaded.
    void Arm(int character, int shieldChoice, int mainChoice)
    {
        // The order matters. The choices, the survival rule and the perks are all written before
        // ConfigureGuns reads them, and ResetWeapons runs last so both magazines start full
        // (gGunRounds[0] is 4 in the loadout test).
        BeginWith(character);
        gShieldShotChoice[character] = uint8_t(shieldChoice);
        gMainShotChoice[character] = uint8_t(mainChoice);
        gSurvivalMode = 0;
        for (uint8_t& perk : gGaugePerks) perk = 0;
        ConfigureGuns();
        LoadWeaponImages(0);
        ResetWeapons();
        // All four presses are cleared so that a later UpdateGunFire sees only the actions the
        // test sets itself.
        gPressAttackPlayer = gPressAttackShield = gPressReload = gPressShieldBash = 0;
    }

    void TearDown() override
    {
        // gSurvivalMode is global and one test sets it to 1, so it is put back before the next
        // test.
        gSurvivalMode = 0;
        PlayerTest::TearDown();
    }

    static int ActiveShots()
    {
        // Counts the entries of gPlayerShots whose active flag is set.
        int n = 0;
        for (const PlayerShot& shot : gPlayerShots) n += shot.active != 0;
        return n;
    }
};

// WeaponIdFor takes a character, a slot (0 shield, 1 player) and a choice. Shield slots have
// choices 0..1 and player slots 0..2. Character 2's player ids run 60, 62, 63, which skips 61.
// Characters, slots and choices out of range all give -1. Melee ids are 300 plus the character for
// characters 0..2.
TEST_F(GunsTest, WeaponIdsFollowTheTable)
{
    const int shield[3][2] = {{10, 11}, {30, 31}, {70, 71}};
    const int main[3][3] = {{0, 1, 2}, {20, 21, 22}, {60, 62, 63}};
    std::set<int> produced;
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 2; ++k) EXPECT_EQ(WeaponIdFor(c, 0, k), shield[c][k]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(WeaponIdFor(c, 1, k), main[c][k]);
        // This sweep also inserts the -1 from shield choice 2, so the only check on the set is
        // that 61 is absent.
        for (int slot = 0; slot < 2; ++slot)
            for (int k = 0; k < 3; ++k) produced.insert(WeaponIdFor(c, slot, k));
    }
    EXPECT_EQ(produced.count(61), 0u) << "61 is never produced";
    const int outside[][3] = {{3, 0, 0}, {-1, 1, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 3}, {2, 1, -1}};
    for (const auto& o : outside) EXPECT_EQ(WeaponIdFor(o[0], o[1], o[2]), -1) << o[0] << "," << o[1] << "," << o[2];
    EXPECT_EQ(MeleeWeaponIdFor(0), 300);
    EXPECT_EQ(MeleeWeaponIdFor(2), 302);
    EXPECT_EQ(MeleeWeaponIdFor(3), -1);
    EXPECT_EQ(MeleeWeaponIdFor(-1), -1);
}

TEST_F(GunsTest, TheLoadoutPicksTheRowsOfTheGunTable)
{
    Arm(1, 0, 2); // Lion: shield gun 30, player gun 22
    EXPECT_EQ(gGunSpeed[1], 23);
    EXPECT_EQ(gGunDamage[1], 62);
    EXPECT_EQ(gGunInterval[1], 14);
    EXPECT_EQ(gGunMagazine[1], 6);
    EXPECT_EQ(gGunReloadTime[1], 98);
    EXPECT_EQ(gGunPivotX[1], 26);
    EXPECT_EQ(gGunPivotY[1], 5);
    EXPECT_EQ(gGunFalloffStart[1], 100);
    EXPECT_DOUBLE_EQ(gAimConeHalfAngle, 0.97);
    EXPECT_EQ(gAimConePercent, 97);
    EXPECT_EQ(gGunMagazine[0], 4);
    EXPECT_EQ(gGunReloadTime[0], 180);
    EXPECT_EQ(gShieldReleaseFrames, 32);
    EXPECT_EQ(gGunRounds[0], 4) << "loaded full at the start";
    // The spare gauge is 60 divided in whole units by a per-gun figure, so 60 / 62 gives 0 and 60
    // / 18 gives 3 rather than 3.33.
    EXPECT_EQ(gAmmoGauges[1], 0.0) << "60 / 62";
    EXPECT_EQ(gMainGunMode, 0);

    Arm(0, 0, 0); // Lisette: shield gun 10
    EXPECT_EQ(gAmmoGauges[0], 3.0) << "60 / 18";
    EXPECT_EQ(gGunShotSize[0], 0);
    EXPECT_EQ(gShieldReleaseFrames, 8);

    Arm(2, 0, 1);
    // gMainGunMode follows the player weapon. It is 0 for weapons 20 and 22, 1 for weapon 62 and 2
    // for weapon 63.
    EXPECT_EQ(gMainGunMode, 1) << "weapon 62, the spread shotgun";
    EXPECT_EQ(gGunShotSize[0], 12);
    Arm(2, 1, 2);
    EXPECT_EQ(gMainGunMode, 2) << "weapon 63, the LAY launcher";
    EXPECT_EQ(gGunAmmoUnit[1], 30);
    EXPECT_EQ(gGunMagazine[1], 180);
}

// Choices past the table are held to the last row of their slot. Shield choice 2 falls to weapon
// 31 (magazine 68) and player choice 7 falls to weapon 22 (magazine 6), and both keep a damage of
// at least 1.
TEST_F(GunsTest, AChoiceOutsideTheTableStillGivesAGunWithDamage)
{
    // A settings byte or replay header can decode to shield choice 2, which has no row.
    Arm(1, 2, 7);
    EXPECT_GE(gGunDamage[0], 1);
    EXPECT_GE(gGunDamage[1], 1);
    EXPECT_EQ(gGunMagazine[0], 68) << "held to the last shield row (weapon 31)";
    EXPECT_EQ(gGunMagazine[1], 6) << "held to the last player row (weapon 22)";
}

// Perk 12 is on, so each dry run alternates between the full reload time of 90 and a quick reload
// equal to the interval of 5. Each loop runs the magazine dry, shows that FinishReload waits while
// the cooldown is 1, then refills to 30 at 0.
TEST_F(GunsTest, RunningDryReloadsAndQuickReloadsAlternateWithThePerk)
{
    Arm(1, 0, 0); // player gun 20: magazine 30, interval 5, reload 90
    gGaugePerks[12] = 1;
    const int expectedCooldown[] = {90, 5, 90, 5};
    for (int round = 0; round < 4; ++round) {
        gGunRounds[1] = 1;
        ConsumeRounds(1, 1);
        EXPECT_EQ(gGunReloadPending[1], 1) << "reload " << round;
        EXPECT_EQ(gGunCooldown[1], expectedCooldown[round]) << "reload " << round;
        gGunCooldown[1] = 1;
        FinishReload(1);
        EXPECT_EQ(gGunReloadPending[1], 1) << "not before the cooldown is out";
        gGunCooldown[1] = 0;
        FinishReload(1);
        EXPECT_EQ(gGunReloadPending[1], 0);
        EXPECT_EQ(gGunRounds[1], 30);
    }

    // Without the perk every reload takes the full 98 and gQuickReloads stays at 0.
    Arm(1, 0, 2); // magazine 6 > 3, but no perk: always full
    gGunRounds[1] = 1;
    ConsumeRounds(1, 1);
    EXPECT_EQ(gGunCooldown[1], 98);
    EXPECT_EQ(gQuickReloads[1], 0);
}

// A manual reload is refused when the magazine is full and when it is empty. At 10 rounds it
// empties the magazine and takes 0.75 of 90, which is 67.5 and is stored as 67; the pending quick
// reload does not shorten it.
TEST_F(GunsTest, ManualReloadRefusesFullAndEmptyAndTakesThreeQuarters)
{
    Arm(1, 0, 0);
    gGaugePerks[12] = 1;
    gQuickReloads[1] = 1;
    gPressReload = 1;

    UpdateGunFire();
    EXPECT_EQ(gGunReloadPending[1], 0) << "a full magazine is not reloaded";
    gGunRounds[1] = 0;
    UpdateGunFire();
    EXPECT_EQ(gGunReloadPending[1], 0) << "an empty one neither";

    gGunRounds[1] = 10;
    UpdateGunFire();
    EXPECT_EQ(gGunReloadPending[1], 1);
    EXPECT_EQ(gGunCooldown[1], 67) << "0.75 of the full 90: the quick reload is discarded";
    EXPECT_EQ(gGunRounds[1], 0);

    // gPressReload is set again because the earlier pass may have used it. With an attack action
    // down (value 2), slot 0 is not reloaded.
    gPressReload = 1;
    gPressAttackPlayer = 2;
    gGunRounds[0] = 1;
    UpdateGunFire();
    EXPECT_EQ(gGunReloadPending[0], 0) << "no reload while an attack action is down";
}

TEST_F(GunsTest, AReloadCompletesOnTheFrameItsCooldownReachesZeroAndCuesOnce)
{
    Arm(1, 0, 0);
    gGunRounds[1] = 1;
    ConsumeRounds(1, 1);
    // With the cooldown at 2, the first UpdateGunFire leaves it at 1 and still pending. The second
    // reaches 0 and completes the reload in the same frame, setting the flash to 12 and clearing
    // the cue.
    gGunCooldown[1] = 2;
    UpdateGunFire();
    EXPECT_EQ(gGunReloadPending[1], 1);
    UpdateGunFire();
    EXPECT_EQ(gGunReloadPending[1], 0);
    EXPECT_EQ(gGunRounds[1], 30);
    EXPECT_EQ(gReloadFlash[1], 12);
    EXPECT_EQ(gReloadCuePending[1], 0) << "the cue is spent by the reload it announced";
}

// Under the survival rule a reload takes the smaller of the gauge and the magazine. With a gauge
// of 3 and a magazine of 45, it loads 3 and empties the gauge, and the next reload loads 0 but
// still clears the pending flag.
TEST_F(GunsTest, UnderTheSurvivalRuleReloadsDrawOnTheSpareGauge)
{
    Arm(0, 0, 0); // shield gun 10: magazine 45, spare 60 / 18 = 3
    gSurvivalMode = 1;
    ConfigureGuns();
    ASSERT_EQ(gAmmoGauges[0], 3.0);
    gGunRounds[0] = 1;
    ConsumeRounds(0, 1);
    gGunCooldown[0] = 0;
    FinishReload(0);
    EXPECT_EQ(gGunRounds[0], 3);
    EXPECT_EQ(gAmmoGauges[0], 0.0);

    gGunRounds[0] = 1;
    ConsumeRounds(0, 1);
    gGunCooldown[0] = 0;
    FinishReload(0);
    EXPECT_EQ(gGunRounds[0], 0) << "an empty gauge completes the reload with nothing";
    EXPECT_EQ(gGunReloadPending[0], 0);

    // A pull on that empty magazine clicks and fires nothing; the count does not wrap to a full belt.
    gCameraFollowUnit = 0;
    gEmptySoundCount = 0;
    TryFireGun(0, 0);
    EXPECT_EQ(gGunRounds[0], 0);
    EXPECT_EQ(ActiveShots(), 0);
    EXPECT_EQ(gEmptySoundCount, 1);
    gCameraFollowUnit = -1;

    // AddToAmmoGauge returns the new gauge and stops at 0. Outside the rule it returns 7 again
    // instead of 14, because the gauge is not changed.
    EXPECT_EQ(AddToAmmoGauge(0, -5), 0) << "never below 0";
    EXPECT_EQ(AddToAmmoGauge(0, 7), 7);
    gSurvivalMode = 0;
    EXPECT_EQ(AddToAmmoGauge(0, 7), 7) << "outside the rule the gauge is left alone";
}

// With the zoom fixed at 1.0, the cursor is placed relative to the player's zoomed screen
// position. At 30 px it counts as near, gCursorFar is 0 and the melee swing starts. At 200 px it
// is far: one shot fires, the cooldown becomes the interval of 72, and the one-round magazine is
// emptied and set pending.
TEST_F(GunsTest, ThePlayerTriggerSwingsWhenTheCursorIsNearAndFiresWhenFar)
{
    Arm(0, 0, 1); // player gun 1: a single shot
    gPlayerMoveState = 0;
    gPlayerPoseCode = 0;
    gCameraZoom = 1.0;
    const int px = ZoomScreenX(gPlayer.screenX), py = ZoomScreenY(gPlayer.screenY);

    gMouseX = int16_t(px + 30);
    gMouseY = int16_t(py);
    gPressAttackPlayer = 1;
    UpdateGunFire();
    EXPECT_EQ(gCursorFar, 0);
    EXPECT_EQ(ActiveShots(), 0) << "near: the melee swing, no shot";
    EXPECT_NE(gPlayerMoveState, 0) << "the swing started";

    Arm(0, 0, 1);
    gPlayerMoveState = 0;
    gPlayerPoseCode = 0;
    gMouseX = int16_t(px + 200);
    gMouseY = int16_t(py);
    gPressAttackPlayer = 1;
    UpdateGunFire();
    EXPECT_EQ(gCursorFar, 1);
    EXPECT_EQ(ActiveShots(), 1);
    EXPECT_EQ(gGunCooldown[1], 72) << "the interval";
    EXPECT_EQ(gGunRounds[1], 0);
    EXPECT_EQ(gGunReloadPending[1], 1);
}

// The launcher gains one unit only when gSixFrameTick is 0 and the cooldown is 0 or 1. A cooldown
// of 2 or a tick of 3 gains nothing, and the gain stops at the magazine of 180.
TEST_F(GunsTest, TheLayLauncherRechargesOneUnitPerSixFramesWhileNotCooling)
{
    Arm(2, 0, 2);
    gGunRounds[1] = 100;
    const struct {
        int cooldown;
        int tick;
        int gain;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {0, 3, 0}};
    for (const auto& c : cases) {
        gGunCooldown[1] = int16_t(c.cooldown);
        gSixFrameTick = uint8_t(c.tick);
        const int before = gGunRounds[1];
        UpdateWeapons();
        EXPECT_EQ(gGunRounds[1] - before, c.gain) << "cooldown " << c.cooldown << ", tick " << c.tick;
    }
    gGunRounds[1] = 180;
    gGunCooldown[1] = 0;
    gSixFrameTick = 0;
    UpdateWeapons();
    EXPECT_EQ(gGunRounds[1], 180) << "not past the magazine";

    // Pulled with nothing tracked it refuses and keeps its rounds.
    gCameraFollowUnit = -1;
    // With no tracked unit, FireLayRound sets gLayNoTargetFlash to 24 and spends no rounds.
    FireLayRound();
    EXPECT_EQ(gLayNoTargetFlash, 24);
    EXPECT_EQ(gGunRounds[1], 180);
}

} // namespace
