// The contamination gauge: the charge of each hit type and its release as pickups, what a pickup pays and
// when, the shown value's chase, the perks by character, variant and high mode, the bonus, the value mapping
// of a stage start, the high mode's cap, the popups, and the widget on screen.
#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Fixture that starts every test from the same state: character 0 with variant 0 for all three
// characters, high mode off, no perks, a value of 10000, enemy fire on, 400 s left, no flight
// step, and the player and the camera both at (1000, 2000), the point the position checks measure
// from.
class GaugeTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gPlayerCharacter = 0;
        gMeleeChoice[0] = gMeleeChoice[1] = gMeleeChoice[2] = 0;
        // Counter 6 is the high-mode flag that the perk, cap and tick tests read or set; counter 7
        // receives the bonus that ResetGaugePerks works out.
        gStageCounters[6] = 0;
        gStageCounters[7] = 0;
        std::fill(std::begin(gGaugePerks), std::end(gGaugePerks), uint8_t(0));
        // SetGaugeValue also drops the charge, the event flag and every pickup, as the stage-start
        // test shows, so no test inherits pickups from another.
        SetGaugeValue(10000);
        ResetGaugePopups();
        // With the fire off, released charge is lost and a flat pickup circling the player keeps
        // its countdown; most tests need it on.
        gEnemyFireEnabled = 1;
        // 400 s is at or above the 360 s line, so pickups pay their full factor unless a test
        // lowers the time.
        gStageTimeLeft = 400;
        gStage7Clock = 0;
        // A zero flight step keeps free pickups from following the screen, so only their own drift
        // moves them.
        gFlightStepX = gFlightStepY = 0.0;
        gPlayer.worldX = 1000.0;
        gPlayer.worldY = 2000.0;
        gCameraCenterX = 1000.0;
        gCameraCenterY = 2000.0;
    }

    // A countdown of 0 marks a free slot, so every pickup with a positive countdown counts, paid
    // or not.
    static int LivePickups()
    {
        int n = 0;
        for (const GaugePickup& p : gGaugePickups) n += p.countdown > 0 ? 1 : 0;
        return n;
    }

    // Collects the indices 0..31 whose perk byte is non-zero, so a case can compare the whole set
    // at once.
    static std::set<int> Perks()
    {
        std::set<int> set;
        for (int i = 0; i < 32; ++i)
            if (gGaugePerks[i]) set.insert(i);
        return set;
    }
};

TEST_F(GaugeTest, EachHitTypeChargesByItsTableAndReleasesPastThirty)
{
    // full picks the full table (0 picks the three-quarter one), hold keeps the charge capped at
    // 1000 instead of releasing it, and start is the charge before the hit; for example 23 + 8
    // from a full bullet is 31, past 30, so all 31 leave as one kind-0 pickup and the charge
    // returns to 0.
    struct Case {
        const char* what;
        int type, full, hold, start;
        int charge;       // after the hit
        int releasedKind; // -1 none
        int amount;       // of the released pickup
    } cases[] = {
        {"bullet, full", 0, 1, 0, 0, 8, -1, 0},
        {"bullet at three quarters", 0, 0, 0, 0, 6, -1, 0},
        {"missile, full", 2, 1, 0, 0, 12, -1, 0},
        {"tracer at three quarters", 4, 0, 0, 0, 3, -1, 0},
        {"an unknown type still gives 1 at three quarters", 7, 0, 0, 0, 1, -1, 0},
        {"an unknown type gives nothing in full", 7, 1, 0, 0, 0, -1, 0},
        {"exactly 30 is kept", 0, 1, 0, 22, 30, -1, 0},
        {"31 is released as kind 0", 0, 1, 0, 23, 0, 0, 31},
        {"a fast bullet never releases", 3, 1, 0, 500, 502, -1, 0},
        {"a laser, full", 5, 1, 0, 0, 0, 2, 100},
        {"a hit while the shield recovers", 10, 0, 0, 30, 0, 2, 105},
        {"flak at three quarters", 1, 0, 0, 0, 12, -1, 0},
        {"held: capped at 1000, nothing released", 5, 0, 1, 990, 1000, -1, 0},
        {"held below the cap", 0, 0, 1, 40, 46, -1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with no pickups, so a released one is always in slot 0.
        FreeGaugePickups();
        gGaugeCharge = c.start;
        AddGaugeChargeForHit(c.type, c.full, c.hold, 0.0);
        EXPECT_EQ(gGaugeCharge, c.charge) << c.what;
        if (c.releasedKind < 0) {
            EXPECT_EQ(LivePickups(), 0) << c.what;
        } else {
            ASSERT_EQ(LivePickups(), 1) << c.what;
            EXPECT_EQ(gGaugePickups[0].kind, c.releasedKind) << c.what;
            EXPECT_EQ(gGaugePickups[0].amount, c.amount) << c.what;
            EXPECT_EQ(gGaugePickups[0].anchor, kGaugePickupAnchorFree) << c.what;
            // A released pickup starts free at countdown 90, the count the payment and drift tests
            // run down from.
            EXPECT_EQ(gGaugePickups[0].countdown, 90) << c.what;
        }
    }
}

TEST_F(GaugeTest, ReleasedChargeSetsThePickupKind)
{
    // Pairs of charge and kind: 31..49 gives kind 0, 50..99 kind 1, 100..149 kind 2, 150..199 kind
    // 6 and 200 or more kind 3.
    const int cases[][2] = {{31, 0}, {49, 0}, {50, 1}, {99, 1}, {100, 2}, {149, 2}, {150, 6}, {199, 6}, {200, 3}, {900, 3}};
    for (const auto& c : cases) {
        gGaugeCharge = c[0];
        EXPECT_EQ(TakeGaugeChargeAsPickupKind(), c[1]) << "charge " << c[0];
        EXPECT_EQ(gGaugeCharge, 0);
        // The test reads the pickup from the slot that gGaugePickupNext names after the call; its
        // amount is the whole charge taken.
        EXPECT_EQ(gGaugePickups[gGaugePickupNext].amount, c[0]);
    }
}

TEST_F(GaugeTest, AFlakHitOnTheRaisedShieldMakesAKind5PickupAndLeavesTheCharge)
{
    gGaugeCharge = 25;
    // The last argument is the angle of the hit: the pickup goes 40 px out from the player along
    // it.
    AddGaugeChargeForHit(1, 1, 0, 1.0);
    EXPECT_EQ(gGaugeCharge, 25);
    ASSERT_EQ(LivePickups(), 1);
    EXPECT_EQ(gGaugePickups[0].kind, 5);
    EXPECT_EQ(gGaugePickups[0].amount, 20);
    EXPECT_EQ(GaugePickupValue(gGaugePickups[0]), 40) << "20 at factor 2";
    EXPECT_NEAR(gGaugePickups[0].x, 1000.0 + 40.0 * std::cos(1.0), 1e-9) << "40 px out along the angle";
}

TEST_F(GaugeTest, ChargeReleasedBeforeTheFightingIsLost)
{
    gEnemyFireEnabled = 0;
    gGaugeCharge = 40;
    // A full bullet would take 40 to 48 and release it, but with the fire off nothing appears and
    // the charge still empties.
    AddGaugeChargeForHit(0, 1, 0, 0.0);
    EXPECT_EQ(gGaugeCharge, 0);
    EXPECT_EQ(LivePickups(), 0);
}

TEST_F(GaugeTest, APickupPaysByKindAndTimeLeft)
{
    struct Case {
        // Worked: kind 0 pays 5 per unit at 360 s or more, so 100 gives 500 and 180 s halves it to
        // 250; kind 4 pays 2000 whatever its amount or the time; kind 7 pays nothing.
        int kind, amount, secondsLeft, value;
    } cases[] = {
        {0, 100, 360, 500}, {0, 100, 180, 250}, {1, 100, 999, 700}, {2, 33, 400, 330}, {3, 50, 400, 800},
        {5, 20, 400, 40},   {6, 10, 36, 12},    {4, 1, 0, 2000},    {4, 0, 999, 2000}, {7, 100, 400, 0},
    };
    for (const Case& c : cases) {
        gStageTimeLeft = int16_t(c.secondsLeft);
        GaugePickup p{};
        p.kind = uint8_t(c.kind);
        p.amount = c.amount;
        EXPECT_EQ(GaugePickupValue(p), c.value) << "kind " << c.kind << " time " << c.secondsLeft;
    }
}

TEST_F(GaugeTest, AFreePickupPaysOnceWhenItsCountdownReachesOne)
{
    gStageTimeLeft = 360;
    gGaugeCharge = 100;
    // 100 + 12 from a full missile is 112, kind 2, which pays 10 per unit at 360 s, so 1120.
    AddGaugeChargeForHit(2, 1, 0, 0.0); // 112: kind 2
    ASSERT_EQ(gGaugePickups[0].kind, 2);
    // From countdown 90, 88 updates leave it at 2; the 89th brings it to 1 and pays, and later
    // updates run it to 0 without paying again.
    for (int frame = 1; frame <= 88; ++frame) UpdateGaugePickups();
    EXPECT_EQ(gGaugeValue, 10000) << "not yet paid at countdown 2";
    EXPECT_EQ(gGaugePickups[0].countdown, 2);
    UpdateGaugePickups();
    EXPECT_EQ(gGaugeValue, 10000 + 1120);
    for (int frame = 0; frame < 5; ++frame) UpdateGaugePickups();
    EXPECT_EQ(gGaugeValue, 10000 + 1120) << "paid exactly once";
    EXPECT_EQ(gGaugePickups[0].countdown, 0);
}

TEST_F(GaugeTest, AFreePickupDriftsOutThenFollowsTheScreen)
{
    AddGaugeChargeForHit(5, 1, 0, 0.0);
    const double x0 = gGaugePickups[0].x;
    gFlightStepX = 10.0;
    // At angle 0 the outward drift is all in x, so the first frame adds 3 px plus 0.97 of the 10
    // px step.
    UpdateGaugePickups(); // countdown 89: outward 3 and 0.97 of the step
    EXPECT_NEAR(gGaugePickups[0].x, x0 + 9.7 + 3.0, 1e-9);
    for (int i = 0; i < 11; ++i) UpdateGaugePickups(); // countdown 78
    const double x1 = gGaugePickups[0].x;
    UpdateGaugePickups();
    EXPECT_NEAR(gGaugePickups[0].x, x1 + 9.7, 1e-9) << "from countdown 78 only the screen's motion";
}

// Where each kind of pickup stands: a released one 40 px out from the player along its angle, drifting 3 px a
// frame outward for its first 12 frames, then still, then 6 px a frame over its last 11; one circling the
// player or a unit 60 px out from it; the gift at record 1 on the far side of record 1 from the player.
TEST_F(GaugeTest, PickupsAppearWhereTheirAnchorPutsThem)
{
    // Angle 2.0 has a negative cosine and a positive sine, so a wrong sign on either axis shows.
    const double a = 2.0; // up and to the left: both axes count
    const double c = std::cos(a), s = std::sin(a);
    AddGaugeChargeForHit(5, 1, 0, a);
    const GaugePickup& p = gGaugePickups[0];
    ASSERT_EQ(p.anchor, kGaugePickupAnchorFree);
    EXPECT_DOUBLE_EQ(p.x, 1000.0 + 40.0 * c);
    EXPECT_DOUBLE_EQ(p.y, 2000.0 + 40.0 * s);
    double out = 40.0;
    for (int countdown = 89; countdown >= 1; --countdown) {
        UpdateGaugePickups();
        ASSERT_EQ(p.countdown, countdown);
        // Outward 3 px while the countdown is 79 or more (89..79, eleven frames), 6 px from 11
        // down to 1 (eleven frames), and nothing between; with no flight step this is the whole
        // motion.
        out += countdown >= 79 ? 3.0 : countdown < 12 ? 6.0 : 0.0;
        ASSERT_NEAR(p.x, 1000.0 + out * c, 1e-9) << "countdown " << countdown;
        ASSERT_NEAR(p.y, 2000.0 + out * s, 1e-9) << "countdown " << countdown;
    }
    // 40 + 33 + 66 = 139 px out when the countdown reaches 1.
    EXPECT_NEAR(out, 40.0 + 11 * 3.0 + 11 * 6.0, 1e-9);

    struct Case {
        const char* what;
        // The anchor is kGaugePickupAnchorPlayer or a unit record index; a circling pickup stands
        // 60 px from that point along its angle.
        int32_t anchor;
        double x, y; // the anchor's point
    } cases[] = {
        {"circling the player", kGaugePickupAnchorPlayer, 1000.0, 2000.0},
        {"circling unit 7", 7, -350.0, 4100.0},
        {"circling unit 123, the last", 123, 800.0, -60.0},
    };
    gUnits[7].worldX = -350.0;
    gUnits[7].worldY = 4100.0;
    gUnits[123].worldX = 800.0;
    gUnits[123].worldY = -60.0;
    for (const Case& k : cases) {
        // Slot 0 is built by hand with countdown 30, well away from the payment at 1, and one
        // update puts it in place.
        FreeGaugePickups();
        GaugePickup& q = gGaugePickups[0];
        q.anchor = k.anchor;
        q.kind = 0;
        q.countdown = 30;
        q.angle = a;
        UpdateGaugePickups();
        EXPECT_DOUBLE_EQ(q.x, k.x + 60.0 * c) << k.what;
        EXPECT_DOUBLE_EQ(q.y, k.y + 60.0 * s) << k.what;
    }

    FreeGaugePickups();
    gUnits[1].worldX = 1300.0;
    gUnits[1].worldY = 1600.0;
    SpawnGaugePickupAtRecord1();
    // Record 1 sits at (+300, -400) from the player, so this is the angle from the player toward
    // it.
    const double toward = std::atan2(1600.0 - 2000.0, 1300.0 - 1000.0);
    EXPECT_NEAR(gGaugePickups[0].angle, toward, 1e-6) << "the angle from the player toward record 1";
    UpdateGaugePickups();
    // The gift stands 60 px beyond record 1 along that angle, on the side away from the player.
    EXPECT_NEAR(gGaugePickups[0].x, 1300.0 + 60.0 * std::cos(toward), 1e-4);
    EXPECT_NEAR(gGaugePickups[0].y, 1600.0 + 60.0 * std::sin(toward), 1e-4);
}

TEST_F(GaugeTest, AFlatPickupCirclingThePlayerStaysWhileTheFireIsOff)
{
    for (uint8_t fire : {uint8_t(0), uint8_t(1)}) {
        gEnemyFireEnabled = fire;
        FreeGaugePickups();
        GaugePickup& p = gGaugePickups[0];
        p.anchor = kGaugePickupAnchorPlayer;
        p.kind = 4;
        p.countdown = 4;
        p.angle = 0.0;
        UpdateGaugePickups();
        // With the fire off a flat kind-4 pickup around the player is set back to 120 instead of
        // counting down, and either way it still stands 60 px out.
        EXPECT_EQ(p.countdown, fire ? 3 : 120) << "fire " << int(fire);
        EXPECT_DOUBLE_EQ(p.x, gPlayer.worldX + 60.0);
    }
}

TEST_F(GaugeTest, PendingPickupsAreCreditedAtOnceAndFreed)
{
    gStageTimeLeft = 360;
    // The fields in order are anchor, amount, countdown and kind, then three doubles left at 0; 10
    // of kind 0 at 360 s is worth 50.
    gGaugePickups[0] = GaugePickup{kGaugePickupAnchorFree, 10, 50, 0, 0.0, 0.0, 0.0};  // 50
    // A circling pickup pays here too: record 1 as its anchor, kind 4 for a flat 2000.
    gGaugePickups[3] = GaugePickup{1, 0, 2, 4, 0.0, 0.0, 0.0};                         // 2000, circling
    // Countdown 1 means it has paid already, so it adds nothing.
    gGaugePickups[5] = GaugePickup{kGaugePickupAnchorFree, 100, 1, 0, 0.0, 0.0, 0.0}; // already paid
    gGaugePickupNext = 6;
    CreditGaugePickupsNow();
    EXPECT_EQ(gGaugeValue, 10000 + 50 + 2000);
    EXPECT_EQ(LivePickups(), 0);
    // Every slot is freed and the ring cursor goes back to 0.
    EXPECT_EQ(gGaugePickupNext, 0);
}

// At a clear the points still flying to the gauge pay: only free pickups ever pay on their own, and one whose
// countdown reached 1 has paid already.
TEST_F(GaugeTest, AtAClearOnlyThePickupsStillFlyingPay)
{
    gStageTimeLeft = 180; // half the value: under 360 s left
    gGaugePickups[0] = GaugePickup{kGaugePickupAnchorFree, 40, 50, 0, 0.0, 0.0, 0.0};  // 40 x 0.5 x 5 = 100
    gGaugePickups[1] = GaugePickup{kGaugePickupAnchorFree, 200, 2, 3, 0.0, 0.0, 0.0};  // 200 x 0.5 x 16 = 1600
    gGaugePickups[2] = GaugePickup{kGaugePickupAnchorFree, 999, 1, 3, 0.0, 0.0, 0.0};  // paid on reaching 1
    gGaugePickups[3] = GaugePickup{kGaugePickupAnchorFree, 0, 30, 4, 0.0, 0.0, 0.0};   // flat 2000
    gGaugePickups[4] = GaugePickup{1, 100, 30, 2, 0.0, 0.0, 0.0};                       // circling record 1
    gGaugePickups[5] = GaugePickup{kGaugePickupAnchorPlayer, 500, 120, 4, 0.0, 0.0, 0.0}; // circling the player
    gGaugePickupNext = 6;
    // Only free pickups with a countdown above 1 pay and are freed: 100 + 1600 + 2000 = 3700; the
    // circling ones keep their countdowns.
    CreditFlyingGaugePickups();
    EXPECT_EQ(gGaugeValue, 10000 + 100 + 1600 + 2000);
    for (int i : {0, 1, 3}) EXPECT_EQ(gGaugePickups[i].countdown, 0) << "pickup " << i << " paid and freed";
    EXPECT_EQ(gGaugePickups[4].countdown, 30) << "a circling pickup is left to its anchor";
    EXPECT_EQ(gGaugePickups[5].countdown, 120);
    // Two more frames cannot bring either circling pickup down to 1, so the value must stay where
    // it is.
    UpdateGaugePickups();
    UpdateGaugePickups();
    EXPECT_EQ(gGaugeValue, 10000 + 3700) << "nothing pays twice";

    SetGaugeValue(65000);
    gGaugePickups[0] = GaugePickup{kGaugePickupAnchorFree, 0, 30, 4, 0.0, 0.0, 0.0};
    CreditFlyingGaugePickups();
    // 65000 + 2000 stops at the 65535 cap outside high mode, as AddGaugePoints does.
    EXPECT_EQ(gGaugeValue, 65535) << "capped as any addition";
}

TEST_F(GaugeTest, TheChargeLeftAtAClearIsConverted)
{
    // Charge, seconds left and value after: 100 gives +2000 at 240 s or more, +1000 at 120 s, and
    // nothing at 0 s.
    const int cases[][3] = {{100, 240, 12000}, {100, 120, 11000}, {100, 999, 12000}, {7, 0, 10000}};
    for (const auto& c : cases) {
        SetGaugeValue(10000);
        gGaugeCharge = c[0];
        gGaugeChargeShown = 33;
        ConvertGaugeChargeAtClear(c[1]);
        EXPECT_EQ(gGaugeValue, c[2]) << c[0] << " at " << c[1] << " s";
        EXPECT_EQ(gGaugeCharge, 0);
        // Both the charge and its shown copy are zeroed by the conversion.
        EXPECT_EQ(gGaugeChargeShown, 0);
    }
}

TEST_F(GaugeTest, TheShownValueChasesBySteps)
{
    // Shown, target and shown after one update. Rising, a gap of 61 moves 1, a gap of 62 or 600
    // moves 11 and 1000 moves 111; falling, gaps of 10, 100 and 1000 drop by 1, 41 and 341; an
    // equal value stays.
    const int cases[][3] = {
        {0, 1, 1},     {0, 61, 1},     {0, 62, 11},      {0, 1000, 111}, {400, 1000, 411},
        {10, 0, 9},    {100, 0, 59},   {1000, 0, 659},   {5, 5, 5},
    };
    for (const auto& c : cases) {
        gGaugeShown = c[0];
        gGaugeValue = c[1];
        UpdateGaugeDisplay();
        EXPECT_EQ(gGaugeShown, c[2]) << c[0] << " toward " << c[1];
    }
}

TEST_F(GaugeTest, PerksFollowTheCharacterTheVariantAndTheHighMode)
{
    struct Case {
        int character, variant, high;
        std::set<int> perks;
    } cases[] = {
        {0, 0, 0, {9, 10, 14, 15, 18}},
        {0, 1, 0, {6, 9, 10, 13, 14, 19}},
        {1, 0, 0, {1, 2, 15, 17, 18, 21, 22}},
        {1, 1, 0, {1, 2, 6, 13, 17, 19, 21}},
        {2, 0, 0, {0, 7, 11, 15, 16, 18}},
        {2, 1, 0, {0, 6, 7, 11, 13, 16, 19}},
        {0, 0, 1, {9, 10, 14, 20}},
        {1, 0, 1, {1, 2, 17, 20, 21}},
        {2, 1, 1, {0, 7, 11, 16, 20}},
    };
    for (const Case& c : cases) {
        gPlayerCharacter = uint8_t(c.character);
        gMeleeChoice[c.character] = uint8_t(c.variant);
        gStageCounters[6] = uint8_t(c.high);
        // The argument is the gauge value, used for the bonus; 0 keeps these cases to the perk set
        // alone.
        ResetGaugePerks(0);
        EXPECT_EQ(Perks(), c.perks) << "character " << c.character << " variant " << c.variant << " high " << c.high;
    }
}

TEST_F(GaugeTest, TheBonusGrowsWithTheValueThroughPerks7And13)
{
    struct Case {
        int character, variant, value;
        int bonus, counter;
    } cases[] = {
        {2, 1, 50000, 150, 150}, // both perks: (50 + 100) % of 2 per mille
        {2, 1, 80000, 150, 150}, // held at 50000
        {2, 0, 25000, 31, 31},   // perk 7 alone: 1.25 per mille
        {0, 1, 30000, 35, 30},   // perk 13 alone, plus 5 for Lisette
        {0, 0, 50000, 5, 0},     // neither perk
    };
    for (const Case& c : cases) {
        gPlayerCharacter = uint8_t(c.character);
        gMeleeChoice[c.character] = uint8_t(c.variant);
        ResetGaugePerks(c.value);
        EXPECT_EQ(gGaugeBonus, c.bonus) << c.character << "/" << c.variant << " at " << c.value;
        EXPECT_EQ(gStageCounters[7], c.counter);
        // The life regeneration follows the bonus: 150 gives trunc(45 + 20) = 65.
        EXPECT_EQ(gLifeRegenSetting, TruncToInt(c.bonus * 0.3 + 20.0));
    }
}

TEST_F(GaugeTest, AStageStartMapsItsLevelToTheValue)
{
    // Levels 1 to 6 give 10000 per level, 7 gives the cap of 65535, and 8 and 9 fall back to
    // 10000.
    const int levels[][2] = {{1, 10000}, {6, 60000}, {7, 65535}, {8, 10000}, {9, 10000}};
    for (const auto& c : levels) {
        SetGaugeValue(1234);
        InitGaugeForStage(c[0]);
        EXPECT_EQ(gGaugeValue, c[1]) << "level " << c[0];
        // The shown value jumps with the value, so no chase starts at a stage start.
        EXPECT_EQ(gGaugeShown, c[1]);
    }
    SetGaugeValue(1234);
    InitGaugeForStage(0);
    EXPECT_EQ(gGaugeValue, 1234) << "level 0 (story mode) keeps the gauge";
    gGaugeCharge = 50;
    gGaugeEventFlag = 9;
    gGaugePickups[2].countdown = 30;
    SetGaugeValue(-1);
    EXPECT_EQ(gGaugeValue, 10000) << "a negative value reads as 10000";
    EXPECT_EQ(gGaugeCharge, 0);
    EXPECT_EQ(gGaugeEventFlag, 0);
    EXPECT_EQ(LivePickups(), 0);
    SetGaugeValue(90000);
    EXPECT_EQ(gGaugeValue, 65535);
}

TEST_F(GaugeTest, TheScoreFactorFallsFrom20000ToAFloor)
{
    // The points fit a fall of 0.5 per 40000 past 20000, which reaches 0.01 at 99200 and stays
    // there.
    const std::pair<int, double> cases[] = {{0, 1.0}, {19999, 1.0}, {20000, 1.0}, {60000, 0.5}, {99200, 0.01}, {99999, 0.01}};
    for (auto [value, factor] : cases) EXPECT_NEAR(GaugeScoreFactor(value), factor, 1e-12) << value;
}

TEST_F(GaugeTest, HighModeRaisesTheCapSelfChargesAndClampsOnLeaving)
{
    gPlayerCharacter = 1;
    gMeleeChoice[1] = 1;
    SetGaugeValue(60000);
    // Passing the value gives this character and variant its perks, perk 6 among them, before high
    // mode takes them away.
    ResetGaugePerks(gGaugeValue);
    AddGaugePoints(20000);
    EXPECT_EQ(gGaugeValue, 65535) << "capped outside high mode";

    EnterGaugeHighMode();
    EXPECT_EQ(gStageCounters[6], 1);
    EXPECT_EQ(gGaugePerks[20], 1);
    EXPECT_EQ(gGaugePerks[6], 0) << "no variant perks in high mode";
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeSkillAnnouncement);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].frame, 4);
    AddGaugePoints(20000);
    EXPECT_EQ(gGaugeValue, 85535);
    AddGaugePoints(50000);
    // 85535 + 50000 stops at the high-mode cap of 99999.
    EXPECT_EQ(gGaugeValue, 99999);

    SetGaugeValue(40000);
    gGaugeShown = 40000;
    gEnemyFireEnabled = 1;
    // In high mode the display update also ticks the value: 40000 + 9 with the fire on.
    UpdateGaugeDisplay();
    EXPECT_EQ(gGaugeValue, 40009) << "the tick adds 9 while fighting";
    gEnemyFireEnabled = 0;
    UpdateGaugeDisplay();
    EXPECT_EQ(gGaugeValue, 40108) << "and 99 while the fire is off";

    gGaugeValue = 80000;
    // Leaving high mode clamps the value back to 65535 and restores the variant's perks.
    LeaveGaugeHighMode();
    EXPECT_EQ(gGaugeValue, 65535);
    EXPECT_EQ(gStageCounters[6], 0);
    EXPECT_EQ(gGaugePerks[20], 0);
    EXPECT_EQ(gGaugePerks[6], 1) << "the variant's perks come back";
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].frame, 1) << "announced with the variant's text set";
}

TEST_F(GaugeTest, HighModeSlowsTheCursorAndDarkensStage7)
{
    gStageCounters[6] = 1;
    ResetGaugePerks(0);
    // The cursor scale and its timer start clear so the tick alone sets them.
    gCursorGainScale = 1.0;
    gCursorGainScaleTimer = 0;
    gDarknessLevel = 0;
    gStage7Clock = 151;
    SetGaugeValue(60000);
    // Written directly after SetGaugeValue has cleared the charge and the pickups.
    gGaugeValue = 70000;
    TickGaugeHighMode(); // 70009
    // The scale drops by 0.00001 for each point above 30000: 70009 - 30000 = 40009.
    EXPECT_DOUBLE_EQ(gCursorGainScale, 1.0 - 40009 * 0.00001);
    EXPECT_EQ(gCursorGainScaleTimer, 12);
    EXPECT_EQ(gDarknessLevel, 3);
    // A darkness already above the tick's limit is pulled down to it, 40 at 70018.
    gDarknessLevel = 50;
    TickGaugeHighMode(); // 70018: limit 40
    EXPECT_EQ(gDarknessLevel, 40);
}

TEST_F(GaugeTest, TheGiftAtRecord1HasAKindInRangeLeftOfTheOrigin)
{
    gUnits[1].worldX = 1000.0;
    gUnits[1].worldY = 0.0;
    struct Case {
        double playerX;
        int kind;
    } cases[] = {{0.25, 4}, {0.0, 0}, {-0.25, 3}, {-1.0, 2}, {1.0, 2}, {-0.5, 6}};
    for (const Case& c : cases) {
        FreeGaugePickups();
        gPlayer.worldX = c.playerX;
        gPlayer.worldY = 0.0;
        SpawnGaugePickupAtRecord1();
        EXPECT_EQ(gGaugePickups[0].kind, c.kind) << "x " << c.playerX;
        EXPECT_EQ(gGaugePickups[0].anchor, 1);
        EXPECT_EQ(gGaugePickups[0].countdown, 40);
    }
}

TEST_F(GaugeTest, PopupsOfPerk6LastEightFrames)
{
    AddGaugePopup(100, 200);
    // Without perk 6 the add is ignored and slot 0 stays off.
    EXPECT_EQ(gGaugePopups[0].active, 0) << "no popups without perk 6";
    gGaugePerks[6] = 1;
    for (int i = 0; i < 5; ++i) AddGaugePopup(100 + i, 200);
    // Five adds into four slots wrap the cursor to 1, and the fifth, at x 104, overwrites slot 0.
    EXPECT_EQ(gGaugePopupNext, 1) << "a ring of four";
    EXPECT_DOUBLE_EQ(gGaugePopups[0].x, 104.0);
    // A popup stays active through seven updates and goes off on the eighth.
    for (int frame = 1; frame <= 7; ++frame) UpdateGaugePopups();
    EXPECT_EQ(gGaugePopups[0].active, 1);
    UpdateGaugePopups();
    EXPECT_EQ(gGaugePopups[0].active, 0);
}

TEST_F(GaugeTest, TheWidgetShowsTheValueTheFactorAndTheDial)
{
    CreateMenuFonts();
    LoadGaugeImages();
    // Each render copies the canvas out, so the second does not overwrite the first.
    auto render = [](int value) {
        SetGaugeValue(value);
        gGaugeCharge = gGaugeChargeShown = 150;
        KitClearScreen();
        DrawGaugeWidget(0, 0);
        const uint32_t* canvas = KitTestGetCanvas();
        return std::vector<uint32_t>(canvas, canvas + kKitScreenWidth * kKitScreenHeight);
    };
    const std::vector<uint32_t> at40000 = render(40000);
    const std::vector<uint32_t> at45000 = render(45000);
    // The saved picture is the second render, at 45000.
    KitTestSaveCanvasPng(vqtest::OutputPath("gauge_widget.png").c_str());
    auto same = [&](int x, int y) { return at40000[y * kKitScreenWidth + x] == at45000[y * kKitScreenWidth + x]; };
    // the fifth level bar (half of its 10000) ends at x 34 + 5000 * 0.005 = 59
    EXPECT_FALSE(same(45, 543));
    EXPECT_TRUE(same(62, 543));
    // the factor bar: 0.75 and 0.6875 of 64 pixels above y 570
    EXPECT_FALSE(same(26, 524));
    EXPECT_TRUE(same(26, 530));
    // the value: "0000" against "5000" in the four small digits
    bool digitsDiffer = false;
    for (int y = 530; y < 545; ++y)
        for (int x = 140; x < 180; ++x) digitsDiffer = digitsDiffer || !same(x, y);
    EXPECT_TRUE(digitsDiffer);
}

} // namespace
