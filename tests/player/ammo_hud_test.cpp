// The survival rule's refill and popups, the weapon panel's reload state and the HMG painter's belt, and the
// weapon-select frame's blink.
#include "tests/player/player_test_support.h"

#include "kit/kit_test.h"

namespace {

using playertest::PlayerTest;

// Each test arms one character's guns through Arm and draws into the kit's test canvas; TearDown
// puts the survival and pause flags back so no test inherits them.
class AmmoHudTest : public PlayerTest {
protected:
    // Picks the character's shield and main shot, zeroes every gauge perk and runs ConfigureGuns
    // with survival off, so each case starts from the same gun set-up whatever mode it then asks
    // for.
    void Arm(int character, int shieldChoice, int mainChoice, int survival)
    {
        BeginWith(character);
        gShieldShotChoice[character] = uint8_t(shieldChoice);
        gMainShotChoice[character] = uint8_t(mainChoice);
        for (uint8_t& perk : gGaugePerks) perk = 0;
        gSurvivalMode = 0;
        ConfigureGuns();
        gSurvivalMode = survival;
        // Both gauges start empty so that, after one pickup, a gauge's value is exactly what that
        // pickup added.
        gAmmoGauges[0] = gAmmoGauges[1] = 0.0;
        gPaused = 0;
    }

    void TearDown() override
    {
        gSurvivalMode = 0;
        gPaused = 0;
        PlayerTest::TearDown();
    }

    // Blacks out the whole 800 x 600 canvas so LitRows counts only what the next draw paints.
    static void ClearCanvas() { KitDrawBox(0, 0, 800, 600, 0, 1); }

    // Rows of one canvas column, from y0 to y1 inclusive, that hold anything but black.
    static int LitRows(int x, int y0, int y1)
    {
        const uint32_t* canvas = KitTestGetCanvas();
        int n = 0;
        // The canvas is row-major, 800 pixels a row; the mask drops the top byte so only the
        // colour decides whether a pixel is lit.
        for (int y = y0; y <= y1; ++y) n += (canvas[y * 800 + x] & 0xFFFFFF) != 0;
        return n;
    }
};

TEST_F(AmmoHudTest, APickupRefillsEachGunByItsAmmunitionUnitOverItsDamage)
{
    struct Case {
        const char* what;
        int character, shieldChoice, mainChoice;
        double slot0, slot1;
    } cases[] = {
        // HMG 20 / 18 and the rifle's 20 / 30 raised to 1.0, both then x 0.75 for Lisette.
        {"Lisette HMG and rifle", 0, 0, 0, 20.0 / 18 * 0.75, 0.75},
        {"Lion shotgun and SMG", 1, 0, 0, 20.0 / 10, 20.0 / 11},
        // The LAY launcher counts in units of 30: 30 x 20 / 20.
        {"Corona DGD and LAY", 2, 0, 2, 20.0 / 10, 30.0},
    };
    // Each gun gains its ammunition unit over its damage; for Lion's shotgun that is 20 / 10 =
    // 2.0.
    for (const Case& c : cases) {
        for (int survival : {0, 1}) {
            Arm(c.character, c.shieldChoice, c.mainChoice, survival);
            RefillAmmoFromPickup();
            // Outside survival the gauges stay at 0, while the popups still show the amount.
            EXPECT_DOUBLE_EQ(gAmmoGauges[0], survival ? c.slot0 : 0.0) << c.what << " survival " << survival;
            EXPECT_DOUBLE_EQ(gAmmoGauges[1], survival ? c.slot1 : 0.0) << c.what << " survival " << survival;
            // The popups run in every mode.
            EXPECT_DOUBLE_EQ(gAmmoPopupValue[0], c.slot0) << c.what;
            EXPECT_DOUBLE_EQ(gAmmoPopupValue[1], c.slot1) << c.what;
            // A fresh popup starts its timer at 120 with no rise.
            EXPECT_EQ(gAmmoPopupTimer[0], 120) << c.what;
            EXPECT_EQ(gAmmoPopupRise[1], 0.0) << c.what;
        }
    }
}

TEST_F(AmmoHudTest, PickupsWhileThePopupIsYoungAddUpAndLaterOnesStartAFreshPopup)
{
    Arm(1, 0, 0, 1); // the SMG gains 20 / 11 a pickup
    const double amount = 20.0 / 11;
    RefillAmmoFromPickup();
    // Each unpaused draw counts the timer down by one: 120 - 99 = 21, the last value at which
    // another pickup still adds to the same popup.
    for (int k = 0; k < 99; ++k) DrawAmmoGauges();
    ASSERT_EQ(gAmmoPopupTimer[1], 21);
    RefillAmmoFromPickup();
    EXPECT_DOUBLE_EQ(gAmmoPopupValue[1], 2 * amount) << "a timer above 20 sums";
    EXPECT_EQ(gAmmoPopupTimer[1], 21) << "and keeps running";
    EXPECT_NE(gAmmoPopupRise[1], 0.0);
    // One more draw brings the timer to 20, so the next pickup starts a new popup.
    DrawAmmoGauges();
    RefillAmmoFromPickup();
    EXPECT_DOUBLE_EQ(gAmmoPopupValue[1], amount) << "at 20 a new popup starts";
    EXPECT_EQ(gAmmoPopupTimer[1], 120);
    EXPECT_EQ(gAmmoPopupRise[1], 0.0);

    gAmmoPopupValue[1] = 98.5;
    // 98.5 + 20 / 11 is about 100.3, which the shown sum does not pass.
    RefillAmmoFromPickup();
    EXPECT_DOUBLE_EQ(gAmmoPopupValue[1], 99.0) << "the shown sum stops at 99";

    // A paused frame leaves the popups as they stand; a new gun set-up clears them.
    gPaused = 1;
    DrawAmmoGauges();
    EXPECT_EQ(gAmmoPopupTimer[1], 120);
    ConfigureGuns();
    EXPECT_EQ(gAmmoPopupTimer[0], 0);
    EXPECT_EQ(gAmmoPopupTimer[1], 0);
}

TEST_F(AmmoHudTest, ASlotWithoutAGunIsNotRefilled)
{
    Arm(0, 0, 0, 1);
    // A damage of 0 marks slot 1 as having no gun.
    gGunDamage[1] = 0;
    gAmmoPopupTimer[1] = 0;
    RefillAmmoFromPickup();
    EXPECT_EQ(gAmmoGauges[1], 0.0) << "no division by a damage of 0";
    EXPECT_EQ(gAmmoPopupTimer[1], 0);
    EXPECT_GT(gAmmoGauges[0], 0.0) << "the other gun still gains";
}

TEST_F(AmmoHudTest, ThePanelReportsAPendingReloadAndCountsTheReloadFlashDown)
{
    Arm(0, 0, 0, 0);
    gGunReloadPending[0] = gGunReloadPending[1] = 0;
    // The panel returns 1 when either slot has a reload pending, and 0 otherwise.
    EXPECT_EQ(DrawWeaponAmmoPanel(0, 0), 0);
    for (int slot = 0; slot < 2; ++slot) {
        gGunReloadPending[slot] = 1;
        EXPECT_EQ(DrawWeaponAmmoPanel(0, 0), 1) << "slot " << slot << " reloading slows the magic";
        gGunReloadPending[slot] = 0;
    }
    gReloadFlash[0] = 12;
    gReloadFlash[1] = 1;
    // Each unpaused call takes one from each slot's reload flash: 12 becomes 11 and 1 becomes 0.
    DrawWeaponAmmoPanel(0, 0);
    EXPECT_EQ(gReloadFlash[0], 11);
    EXPECT_EQ(gReloadFlash[1], 0);
    gPaused = 1;
    DrawWeaponAmmoPanel(0, 0);
    EXPECT_EQ(gReloadFlash[0], 11) << "a paused frame changes nothing";
}

TEST_F(AmmoHudTest, TheHmgBeltShowsLinksForTheRoundsBeyondSeven)
{
    Arm(0, 0, 0, 0);
    gGunReloadPending[0] = 0;
    gGunCooldown[0] = 0;
    gQuickReloads[0] = 0;
    constexpr int x = 200;
    constexpr int y = 200;
    struct Case {
        int rounds;
        int links, extraLinks; // each link is 2 px tall, one per 2 px step
    } cases[] = {
        {6, 0, 0}, {7, 0, 0}, {10, 3, 0}, {26, 19, 0}, {30, 19, 4}, {45, 19, 19},
    };
    // The links are the rounds beyond 7, up to 19; the extra links are the rounds beyond 26, up to
    // 19. For 30 rounds that gives 19 links and 4 extra.
    for (const Case& c : cases) {
        ClearCanvas();
        gGunRounds[0] = uint8_t(c.rounds);
        DrawAmmoIconsHmg(x, y);
        // The links climb from (x - 10, y + 40); the extra ones run down at x - 16.
        EXPECT_EQ(LitRows(x - 7, y - 10, y + 45), 2 * c.links) << c.rounds << " rounds";
        EXPECT_EQ(LitRows(x - 13, y - 10, y + 60), 2 * c.extraLinks) << c.rounds << " rounds";
    }
}

TEST_F(AmmoHudTest, TheSelectFrameBlinksOnlyWhenHoveredAtFullLevel)
{
    struct Case {
        int blink, level, counter, alpha;
    } cases[] = {
        {1, 1, 0, 255}, {1, 1, 5, 0}, {1, 1, 6, 255}, {1, 1, 9, 102},
        {0, 1, 3, 55}, {1, 0, 3, 0}, {0, 0, 3, 0}, {1, 2, 3, 110},
    };
    const int32_t saved = gFrameCounter;
    // With blink and level both 1, the alpha follows gFrameCounter: 255 at 0 and 6, 0 at 5, 102 at
    // 9. Level 0 gives 0 whether or not blink is set.
    for (const Case& c : cases) {
        gFrameCounter = c.counter;
        EXPECT_EQ(LockIconAlpha(c.blink, c.level), c.alpha) << c.blink << " " << c.level << " " << c.counter;
    }
    // The frame counter is put back so later tests see it as it was.
    gFrameCounter = saved;
}

} // namespace
