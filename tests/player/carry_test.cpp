// Held items and thrown objects: when the shield may grab, the item codes and durabilities, the sword's and
// the Brond's rules, what a drop leaves, the panel's bar, the thrown ring, the shot table, the fly-and-strike
// time line, the stone group, the thrown Brond's arm afterimages and the impact marks.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"
#include "tests/support/draw_records.h"

#include <cmath>
#include <vector>

namespace {

using playertest::PlayerTest;

// Tests held items and thrown objects through a fixture that starts each test with Lisette, an
// empty carry system, and the shield resting at (1000, 1000) with ramming radius 70, no recovery
// and no followed unit. Hold writes a held item directly, with its durability in both hitPoints
// and typeValue and the kind's maximum from CarryKindDurability. GrabUnitOfType and Mark instead
// build units around the shield, so grab and swing tests run through GrabUnitWithShield and
// UseHeldItem. Thrown objects are found either by the index a throw returns or as the slot just
// before gThrownNext. Tests step per-frame functions and check counters on the frames either side
// of each boundary.
class CarryTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(PlayerCharacterLisette);
        ResetCarrySystem();
        RestShieldAt(1000.0, 1000.0);
        gShieldRecovery = 0;
        gShieldHitCircles[0].radius = 70.0;
        gCameraFollowUnit = -1;
    }

    static void Hold(int kind, int durability = 100)
    {
        gHeldItem = UnitRecord{};
        gHeldItem.alive = 1;
        gHeldItem.behaviourType = uint8_t(kind);
        gHeldItem.hitPoints = int16_t(durability);
        gHeldItem.typeValue = durability;
        gHeldItem.maxHitPoints = int16_t(CarryKindDurability(kind));
        // countdownB 1 matches what a grab leaves, as the wreck test checks.
        gHeldItem.countdownB = 1;
        gHeldItem.worldX = 1000.0;
        gHeldItem.worldY = 1000.0;
    }

    // The ramming shield takes up a unit of the type lying at it; nothing else is in the unit table.
    static void GrabUnitOfType(int type, int maxHitPoints)
    {
        // The whole table is cleared so unit 20 is the only candidate. It sits 10 px from the
        // shield, well inside the 100-px grab range.
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        UnitRecord& u = gUnits[20];
        u.alive = 1;
        u.behaviourType = uint8_t(type);
        u.hitPoints = u.maxHitPoints = int16_t(maxHitPoints);
        u.worldX = gShields[0].worldX + 10.0;
        u.worldY = gShields[0].worldY;
        GrabUnitWithShield(20);
    }

    // A unit the swing can cut but will not lunge at (target class 2), of hit radius 1, at a distance along an
    // angle from the shield.
    static UnitRecord& Mark(int i, double angle, double along, int hitPoints)
    {
        UnitRecord& u = gUnits[i];
        u = UnitRecord{};
        u.alive = 1;
        u.onScreen = 1;
        u.targetClass = 2;
        u.typeParam = 1;
        u.hitPoints = u.maxHitPoints = int16_t(hitPoints);
        // Every link index is -1 so the unit stands alone with no parent, follower or pilot.
        u.parentUnit = u.followUnit = u.shipPartIndex = u.pilotIndex = u.routeIndex = -1;
        u.drawKind = 1;
        // Placed along in polar form from the shield, so along is its exact distance along the
        // given angle.
        u.worldX = gShields[0].worldX + along * std::cos(angle);
        u.worldY = gShields[0].worldY + along * std::sin(angle);
        return u;
    }

    static int CountUnitsOfType(int type)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.alive && u.behaviourType == type ? 1 : 0;
        return n;
    }
};

TEST_F(CarryTest, TheShieldGrabsOnlyWhileItRamsFreeAndNear)
{
    struct Case {
        const char* what;
        bool holding;
        int recovery;
        double radius;
        int state;
        double dx;
        int grabs;
    };
    // A grab needs all of the following: distance under 100 (99.9 grabs, 100 does not), nothing
    // held, no recovery, radius 70 (30 refuses), and a state other than held.
    const Case cases[] = {
        {"ramming, 99.9 px away", false, 0, 70.0, ShieldStateIdle, 99.9, 1},
        {"the same point", false, 0, 70.0, ShieldStateIdle, 0.0, 1},
        {"exactly 100 px", false, 0, 70.0, ShieldStateIdle, 100.0, 0},
        {"something held", true, 0, 70.0, ShieldStateIdle, 10.0, 0},
        {"shield recovering", false, 1, 70.0, ShieldStateIdle, 10.0, 0},
        {"guarding (radius 30)", false, 0, 30.0, ShieldStateIdle, 10.0, 0},
        {"already in the held state", false, 0, 70.0, ShieldStateHeld, 10.0, 0},
    };
    for (const Case& c : cases) {
        gHeldItem.alive = c.holding ? 1 : 0;
        gShieldRecovery = c.recovery;
        gShieldHitCircles[0].radius = c.radius;
        gShieldStates[0] = int8_t(c.state);
        EXPECT_EQ(CanGrabWithShield(1000.0 + c.dx, 1000.0), c.grabs) << c.what;
    }
}

TEST_F(CarryTest, ItemCodesMapToKindsAndKindsToDurabilities)
{
    // Every code not set here must give 0, across 0..59 and also -1 and 255.
    int expected[60] = {};
    for (int code : {0, 3, 4, 5, 7, 8, 11, 12, 13, 14, 27}) expected[code] = HeldItemKindWisp;
    expected[31] = HeldItemKindBrond;
    expected[35] = HeldItemKindChest;
    expected[15] = expected[16] = HeldItemKindBayonet;
    expected[36] = HeldItemKindGareki;
    expected[37] = HeldItemKindHasira;
    expected[46] = HeldItemKindBigGem;
    expected[39] = HeldItemKindScroll;
    expected[42] = HeldItemKindSword;
    for (int code = 0; code < 60; ++code) EXPECT_EQ(CarryKindForItemCode(code), expected[code]) << "code " << code;
    EXPECT_EQ(CarryKindForItemCode(-1), 0);
    EXPECT_EQ(CarryKindForItemCode(255), 0);

    const struct {
        int kind, durability;
    } kinds[] = {{1, 0}, {2, 10}, {4, 40}, {5, 80}, {6, 50}, {7, 70}, {8, 10}, {9, 10}, {10, 2000}};
    for (const auto& k : kinds) EXPECT_EQ(CarryKindDurability(k.kind), k.durability) << "kind " << k.kind;
}

TEST_F(CarryTest, AGrabbedWreckTakesItsOldTypeAndTheSwordIsUnbreakable)
{
    const struct {
        // A unit with 0 hit points is a wreck and its variant picks the kind. Breakable kinds take
        // the unit's 120 maximum as durability, while the sword and gem get 9999 and chainFlag 1.
        int type, variant, hitPoints, kind, durability, unbreakable;
    } cases[] = {
        {99, 15, 0, HeldItemKindBayonet, 120, 0},   // a wreck: its old type decides
        {15, 99, 5, HeldItemKindBayonet, 120, 0},   // a live unit: its type decides
        {99, 60, 0, HeldItemKindNone, 120, 0},      // old types above 49 carry nothing
        {42, 0, 5, HeldItemKindSword, 9999, 1},
        {46, 0, 5, HeldItemKindBigGem, 9999, 1},
    };
    for (const auto& c : cases) {
        gHeldItem = UnitRecord{};
        UnitRecord& u = gUnits[20];
        u = UnitRecord{};
        u.alive = 1;
        u.behaviourType = uint8_t(c.type);
        u.variant = uint8_t(c.variant);
        u.hitPoints = int16_t(c.hitPoints);
        u.maxHitPoints = 120;
        u.worldX = 1010.0;
        u.worldY = 1000.0;
        GrabUnitWithShield(20);
        ASSERT_EQ(gHeldItem.alive, 1) << c.type;
        EXPECT_EQ(gHeldItem.behaviourType, c.kind) << c.type;
        EXPECT_EQ(gHeldItem.hitPoints, c.durability) << c.type;
        EXPECT_EQ(gHeldItem.typeValue, c.durability) << c.type;
        EXPECT_EQ(gHeldItem.chainFlag, c.unbreakable) << c.type;
        EXPECT_EQ(gHeldItem.countdownB, 1) << c.type;
        EXPECT_EQ(gUnits[20].alive, 0) << "the unit's record is freed";
    }
}

TEST_F(CarryTest, TheSwordWearsOnlyAfterTheEventsFirst150Frames)
{
    // gStageCounters[4] names unit 30. The last case shows that unit's hit points decide whether
    // the sword breaks or holds at 1.
    gStageCounters[4] = 30;
    gUnits[30] = UnitRecord{};
    gUnits[30].alive = 1;
    gUnits[30].hitPoints = 100;

    Hold(HeldItemKindSword, 9999);
    gSwordEventFrames = 150;
    ApplySwordWear(11);
    EXPECT_EQ(gHeldItem.hitPoints, 9999) << "no wear before the event has run 150 frames";

    gSwordEventFrames = 151;
    ApplySwordWear(3);
    // Three blades at 500 each take 1500 from 9999.
    EXPECT_EQ(gHeldItem.hitPoints, 9999 - 1500) << "500 per blade that hit";

    gHeldItem.hitPoints = 400;
    // 400 - 500 goes below 0 with unit 30 alive, so the sword breaks and the break count becomes
    // 1.
    ApplySwordWear(1);
    EXPECT_EQ(gHeldItem.alive, 0) << "below 0 while the keeper lives: the sword breaks";
    EXPECT_EQ(gSwordBreakCount, 1);

    Hold(HeldItemKindSword, 400);
    gUnits[30].hitPoints = 0;
    ApplySwordWear(1);
    EXPECT_EQ(gHeldItem.alive, 1);
    EXPECT_EQ(gHeldItem.hitPoints, 1) << "held at 1 once the keeper is gone";
}

// At the strike (frame 26 of the held state) the last of the eleven blades points along the shield: it starts
// 100 px x the kind's radius scale out and reaches the kind's length further. A unit on its line is cut up to
// that tip and not a pixel past it.
TEST_F(CarryTest, EachSwungKindReachesItsOwnLengthAtTheStrike)
{
    const struct {
        const char* what;
        int type;
        int tip;    // 100 x radius scale + reach
        int damage; // the kind's durability value
    } cases[] = {
        {"bayonet: 100 x 0.6 + 80", 15, 140, 80},
        {"hasira: 100 + 100", 37, 200, 70},
        {"sword: 100 + 240", 42, 340, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCarrySystem();
        GrabUnitOfType(c.type, 1000);
        // One mark stands exactly at the tip and one a pixel past it. For the bayonet that is 100
        // × 0.6 + 80 = 140 and 141.
        UnitRecord& reached = Mark(30, 0.0, c.tip, 5000);
        UnitRecord& beyond = Mark(31, 0.0, c.tip + 1, 5000);
        // Frames 1–25 build the swing and harm nothing. Only frame 26 strikes.
        for (int t = 1; t <= 25; ++t) UseHeldItem(t);
        EXPECT_EQ(reached.hitPoints, 5000) << "nothing before the strike";
        UseHeldItem(26);
        EXPECT_EQ(reached.hitPoints, 5000 - c.damage);
        EXPECT_EQ(beyond.hitPoints, 5000);
        EXPECT_EQ(gHeldItem.deathMarker, 1) << "one hit in this swing";
    }
}

// The sword's swing: its glow rises by 4 a frame to 100; at the strike the blades are tried in order from
// shield angle - 2.5 in steps of 0.25, the first one that cuts deals 2000 and every later one half that; each
// blade that cut wears 500 once the sword event has run past 150 frames.
TEST_F(CarryTest, TheSwordsFirstBladeCutsWholeAndTheRestHalf)
{
    GrabUnitOfType(42, 400);
    ASSERT_EQ(gHeldItem.behaviourType, HeldItemKindSword);
    gSwordEventFrames = 151;
    // The fifth mark lies on blade 5 at -1.25 rad and the last on blade 10 at 0.
    UnitRecord& fifth = Mark(30, -2.5 + 0.25 * 5, 250.0, 30000);
    UnitRecord& last = Mark(31, 0.0, 250.0, 30000);
    UnitRecord& between = Mark(32, -2.5 + 0.25 * 7.5, 250.0, 30000); // 60 px off blades 7 and 8
    for (int t = 1; t <= 10; ++t) UseHeldItem(t);
    // The glow rises 4 a frame, so 40 after 10 frames, and is capped at 100 by frame 25.
    EXPECT_EQ(gHeldItem.aiCounter, 40);
    for (int t = 11; t <= 25; ++t) UseHeldItem(t);
    EXPECT_EQ(gHeldItem.aiCounter, 100);
    UseHeldItem(26);
    // The fifth mark is the first cut and takes 2000; the last takes half. Two cuts wear 2 × 500
    // from 9999.
    EXPECT_EQ(fifth.hitPoints, 30000 - 2000);
    EXPECT_EQ(last.hitPoints, 30000 - 1000);
    EXPECT_EQ(between.hitPoints, 30000);
    EXPECT_EQ(gHeldItem.deathMarker, 2);
    EXPECT_EQ(gHeldItem.hitPoints, 9999 - 2 * 500);
}

TEST_F(CarryTest, OutsideWearBreaksAnItemButNeverTheGemOrSwordNorASwingingItem)
{
    Hold(HeldItemKindHasira, 30);
    // 30 - 20 leaves 10. While spawnMark is 1 no wear applies, then 10 more reaches 0 and breaks
    // the item.
    DamageHeldItem(20);
    EXPECT_EQ(gHeldItem.hitPoints, 10);
    gHeldItem.spawnMark = 1;
    DamageHeldItem(20);
    EXPECT_EQ(gHeldItem.hitPoints, 10) << "no wear while a swing runs";
    gHeldItem.spawnMark = 0;
    DamageHeldItem(10);
    EXPECT_EQ(gHeldItem.alive, 0) << "at 0 it breaks";

    Hold(HeldItemKindBigGem, 9999);
    DamageHeldItem(20000);
    EXPECT_EQ(gHeldItem.hitPoints, 9999);
}

TEST_F(CarryTest, ABrondHeldFor1201FramesBurstsAndCountsItsStageTarget)
{
    Hold(HeldItemKindBrond, 10);
    gHeldItem.targetClass = 1;
    gStageTargetsLeft = 3;
    // Through 1200 updates the Brond holds. Update 1201 bursts it, and its target class 1 lowers
    // the stage count from 3 to 2.
    for (int i = 0; i < 1200; ++i) UpdateHeldItemAndThrown();
    EXPECT_EQ(gHeldItem.alive, 1);
    UpdateHeldItemAndThrown();
    EXPECT_EQ(gHeldItem.alive, 0);
    EXPECT_EQ(gStageTargetsLeft, 2);
}

TEST_F(CarryTest, ADroppedGemOrSwordFallsBackAsAUnit)
{
    gSpawnByClassOnly = 0; // any free record takes the fallen item
    for (int kind : {int(HeldItemKindBigGem), int(HeldItemKindSword)}) {
        const int type = kind == HeldItemKindBigGem ? UnitTypeBigGem : UnitTypeBlade;
        const int before = CountUnitsOfType(type);
        Hold(kind, 9999);
        DropHeldItem();
        EXPECT_EQ(gHeldItem.alive, 0);
        EXPECT_EQ(CountUnitsOfType(type), before + 1) << "kind " << kind;
    }
}

TEST_F(CarryTest, ThePanelBarGuardsASourceWithoutMaximum)
{
    // Maps a value on an 80-wide bar. A positive value with a 0 maximum fills all 80, 0 stays 0,
    // and negatives clamp to 0.
    EXPECT_EQ(HeldItemBarTarget(40, 80), 40);
    EXPECT_EQ(HeldItemBarTarget(80, 80), 80);
    EXPECT_EQ(HeldItemBarTarget(5, 0), 80);
    EXPECT_EQ(HeldItemBarTarget(0, 0), 0);
    EXPECT_EQ(HeldItemBarTarget(-3, 80), 0);
}

TEST_F(CarryTest, AFifthThrowReplacesTheOldestAndEndingClearsTheRecord)
{
    int indexes[5];
    for (int i = 0; i < 5; ++i) {
        Hold(HeldItemKindWisp, 10 + i);
        indexes[i] = ThrowHeldItemAsThrown();
        gThrownObjects[indexes[i]].behaviourType = 1;
        EXPECT_EQ(gHeldItem.alive, 0);
    }
    // The fifth throw reuses the first one's record and carries the fifth durability, 14.
    EXPECT_EQ(indexes[4], indexes[0]);
    EXPECT_EQ(gThrownObjects[indexes[4]].hitPoints, 14);
    EXPECT_DOUBLE_EQ(gThrownObjects[indexes[1]].speed, 13.0);

    UnitRecord& t = gThrownObjects[indexes[1]];
    t.sizeClass = 3;
    // After 11 updates the thrown wisp has ended, cleared its size class and left impact mark 0.
    for (int i = 0; i < 11; ++i) UpdateThrownObject(indexes[1]);
    EXPECT_EQ(t.alive, 0) << "a thrown wisp becomes an impact mark after 10 frames";
    EXPECT_EQ(t.sizeClass, 0);
    EXPECT_EQ(gImpactMarks[0].active, 1);
    EXPECT_EQ(gImpactMarks[0].damage, 24);
}

TEST_F(CarryTest, TheShotTableGivesEachHeldKindItsThrownKindAndSpeed)
{
    const struct {
        int held, thrown;
        double speed;
    } rows[] = {{1, 3, 8}, {2, 12, 13}, {3, 3, 13}, {4, 2, 12}, {5, 7, 18},
                {6, 4, 11}, {7, 6, 10}, {8, 13, 11}, {9, 14, 8}, {10, 15, 10}};
    for (const auto& r : rows) {
        Hold(r.held, 50);
        ThrowHeldItemAsShot();
        // Adding kThrownObjectCount before the modulo makes a gThrownNext of 0 wrap to the last
        // slot.
        const UnitRecord& t = gThrownObjects[(gThrownNext + kThrownObjectCount - 1) % kThrownObjectCount];
        EXPECT_EQ(t.behaviourType, r.thrown) << "held kind " << r.held;
        EXPECT_DOUBLE_EQ(t.speed, r.speed) << "held kind " << r.held;
        EXPECT_EQ(gHeldItem.alive, 0);
        if (r.held == HeldItemKindBayonet) {
            EXPECT_EQ(t.hitPoints, 600);
            EXPECT_EQ(t.maxHitPoints, 2);
        }
        if (r.held == HeldItemKindHasira) {
            EXPECT_EQ(t.maxHitPoints, 200);
        }
        if (r.held == HeldItemKindSword) {
            EXPECT_EQ(t.maxHitPoints, 2000);
        }
        if (r.held == HeldItemKindWisp || r.held == HeldItemKindScroll) {
            EXPECT_DOUBLE_EQ(t.steerTargetY, 2.0);
        }
    }
}

TEST_F(CarryTest, FlyAndStrikeIsCarriedTo43AimedAt44AndDonePastItsLastFrame)
{
    Hold(HeldItemKindHasira, 50);
    const int i = ThrowHeldItemAsThrown();
    UnitRecord& t = gThrownObjects[i];
    t.speed = 10.0;
    t.maxHitPoints = 0;
    gPlayer.facing = 0.5;
    // For 43 frames the object is carried: each call returns 0 and the velocity stays 0.
    for (int f = 1; f <= 43; ++f) EXPECT_EQ(FlyAndStrike(i, 60, 1, 0.0), 0);
    EXPECT_DOUBLE_EQ(t.velocityX, 0.0) << "still carried at frame 43";
    // On frame 44 it is aimed along the 0.5-rad facing at speed 10, about (8.78, 4.79).
    EXPECT_EQ(FlyAndStrike(i, 60, 1, 0.0), 0);
    EXPECT_NEAR(t.velocityX, 10.0 * std::cos(0.5), 1e-9) << "aimed along the facing with nothing tracked";
    EXPECT_NEAR(t.velocityY, 10.0 * std::sin(0.5), 1e-9);
    const double x = t.worldX;
    // Frames 45–60 move it 16 steps of its velocity. The 61st call returns 1.
    for (int f = 45; f <= 60; ++f) EXPECT_EQ(FlyAndStrike(i, 60, 1, 0.0), 0) << "frame " << f;
    EXPECT_NEAR(t.worldX, x + 16 * t.velocityX, 1e-6);
    EXPECT_EQ(FlyAndStrike(i, 60, 1, 0.0), 1) << "done past the last frame";
}

TEST_F(CarryTest, AThrownBrondDrawsItsArmsThenFiveFadingGroupsOfArmAfterimages)
{
    Hold(HeldItemKindBrond, 50);
    ThrowHeldItemAsShot();
    const int i = (gThrownNext + kThrownObjectCount - 1) % kThrownObjectCount;
    UnitRecord& t = gThrownObjects[i];
    constexpr int kThrownBrond = 10; // the shot Brond becomes thrown kind 10 once out
    // The shot Brond changes into thrown kind 10 within 60 updates.
    for (int f = 0; f < 60 && t.behaviourType != kThrownBrond; ++f) UpdateThrownObject(i);
    ASSERT_EQ(t.behaviourType, kThrownBrond);
    while (t.stateTimer < 16) UpdateThrownObject(i);
    ASSERT_NEAR(t.typeDouble, 0.5, 1e-9) << "0.1 more each frame from frame 12";
    const double camX = t.worldX - 400.0, camY = t.worldY - 300.0;
    vqtest::DrawRecording recording;
    DrawThrownObject(i, camX, camY);
    const std::vector<KitDrawRecord>& all = recording.All();
    ASSERT_EQ(all.size(), 25u) << "the body, four arms, five groups of four";
    EXPECT_EQ(all[0].more[0], 16) << "the body from the small frames";
    // Arms at typeDouble x 255, then group g at trunc((1 - 0.16 g) x 0.5 x 255), the large frames
    // (frame mod 8) about (32, 32) at the arm entries 4g .. 4g + 3, untinted while nothing is held.
    const int alpha[6] = {127, 107, 86, 66, 45, 25};
    for (int k = 0; k < 24; ++k) {
        const KitDrawRecord& r = all[size_t(k + 1)];
        // Entries 0–3 are the arms at alpha 127. Group g covers entries 4g..4g + 3 of the arm
        // history.
        const int g = k / 4;
        EXPECT_EQ(r.image, gBrondBodyImages[t.auxTimer % 8]) << "entry " << k;
        EXPECT_EQ(r.more[0], 32) << "entry " << k;
        EXPECT_EQ(r.more[1], 32) << "entry " << k;
        EXPECT_EQ(r.x, TruncToInt(t.historyX[k] - camX)) << "entry " << k;
        EXPECT_EQ(r.y, TruncToInt(t.historyY[k] - camY)) << "entry " << k;
        EXPECT_DOUBLE_EQ(r.angle, t.historyHeading[k]) << "entry " << k;
        EXPECT_EQ(r.blendMode, BlendModeAlpha) << "entry " << k;
        EXPECT_EQ(r.blendParam, alpha[g]) << "entry " << k;
        EXPECT_EQ(r.brightG, 255) << "entry " << k;
    }
    EXPECT_NE(t.historyX[20], t.historyX[4]) << "the groups hold older arm points";
}

TEST_F(CarryTest, AStoneGroupFliesSevenStonesUntilFrame300)
{
    Hold(HeldItemKindGareki, 50);
    const int i = ThrowHeldItemAsThrown();
    UnitRecord& t = gThrownObjects[i];
    t.behaviourType = 5;
    t.speed = 16.0;
    t.heading = 0.0;
    t.maxHitPoints = 0;
    // Each stone k moves 16 × factors[k] along angles[k] on the first update. For example, stone 1
    // goes 17.6 px at -0.09 rad.
    const double angles[7] = {-0.18, -0.09, 0.0, 0.09, 0.18, -0.09, 0.09};
    const double factors[7] = {1.0, 1.1, 1.0, 1.1, 1.0, 0.9, 0.9};
    for (int k = 0; k < 7; ++k) {
        t.historyX[k] = t.historyY[k] = 0.0;
        t.historyHeading[k] = angles[k];
        t.historyHeading[31 - k] = 1.0;
    }
    UpdateThrownObject(i);
    for (int k = 0; k < 7; ++k) {
        EXPECT_NEAR(t.historyX[k], 16.0 * factors[k] * std::cos(angles[k]), 1e-9) << "stone " << k;
        EXPECT_NEAR(t.historyY[k], 16.0 * factors[k] * std::sin(angles[k]), 1e-9) << "stone " << k;
    }
    // The group lives through frame 300 and is gone on update 301.
    for (int f = 2; f <= 300; ++f) UpdateThrownObject(i);
    EXPECT_EQ(t.alive, 1);
    UpdateThrownObject(i);
    EXPECT_EQ(t.alive, 0);
}

TEST_F(CarryTest, AShotStoneKnocksTheUnitsItStrikesAwayFromItself)
{
    Hold(HeldItemKindGareki, 50);
    ThrowHeldItemAsShot();
    const int i = (gThrownNext + kThrownObjectCount - 1) % kThrownObjectCount;
    UnitRecord& t = gThrownObjects[i];
    // The shot stone flies as thrown kind 4.
    ASSERT_EQ(t.behaviourType, 4);
    while (t.stateTimer < 44) UpdateThrownObject(i); // carried, then aimed
    // Its first step in flight lands it on p; a unit 20 px to its side is struck there and pushed 8 px further out.
    const double px = t.worldX + t.velocityX, py = t.worldY + t.velocityY;
    // Adding about pi/2 to the heading gives the sideways direction. The unit starts 20 px out
    // along it and must end at 28.
    const double side = std::atan2(t.velocityY, t.velocityX) + 1.5707963;
    UnitRecord& u = Mark(40, 0.0, 0.0, 1000);
    u.worldX = px + 20.0 * std::cos(side);
    u.worldY = py + 20.0 * std::sin(side);
    UpdateThrownObject(i);
    ASSERT_LT(u.hitPoints, 1000) << "the stone struck the unit";
    EXPECT_NEAR(u.worldX, px + 28.0 * std::cos(side), 1e-6);
    EXPECT_NEAR(u.worldY, py + 28.0 * std::sin(side), 1e-6);
}

TEST_F(CarryTest, AnImpactMarkGrowsStrikesFadesAndEnds)
{
    SpawnImpactMark(24, 5000.0, 5000.0, 0.0);
    ImpactMark& m = gImpactMarks[0];
    // A mark starts at scale 0.5 and full alpha.
    EXPECT_DOUBLE_EQ(m.scale, 0.5);
    EXPECT_EQ(m.alpha, 255);
    for (int f = 0; f < 7; ++f) UpdateImpactMarks();
    // Growth is 0.8 a frame for 7 frames, reaching 6.1, and then stops.
    EXPECT_NEAR(m.scale, 0.5 + 7 * 0.8, 1e-9);
    UpdateImpactMarks();
    EXPECT_NEAR(m.scale, 0.5 + 7 * 0.8, 1e-9) << "no growth after frame 7";
    while (m.frame < 73) UpdateImpactMarks();
    // By frame 73 the alpha has fallen 12, to 243. The mark stays active through frame 90 and ends
    // on update 91.
    EXPECT_EQ(m.alpha, 255 - 12);
    while (m.frame < 90) UpdateImpactMarks();
    EXPECT_EQ(m.active, 1);
    UpdateImpactMarks();
    EXPECT_EQ(m.active, 0);

    gSeVolume = 72;
    // With SE volume 72 the volume falls with distance: 50 gives 200, 600 gives 100, 1100 gives 0,
    // and 1101 gives -1.
    EXPECT_EQ(ImpactSoundVolume(50), 200);
    EXPECT_EQ(ImpactSoundVolume(600), 100);
    EXPECT_EQ(ImpactSoundVolume(1100), 0);
    EXPECT_EQ(ImpactSoundVolume(1101), -1);
}

TEST_F(CarryTest, SwingTrailsShiftNewestFirstAndCountDown)
{
    // A reset clears the countdown and fills the trail's points, so x2[11] already holds 5.
    ResetSwingTrail(2, 5.0, 6.0);
    EXPECT_EQ(gSwingTrails[2].countdown, 0);
    EXPECT_DOUBLE_EQ(gSwingTrails[2].x2[11], 5.0);
    PushSwingTrailPoint(2, 1, 2, 3, 4);
    // Each push shifts the older points up: the newest x1 (7) is at 0 and the previous y2 (4) at
    // 1. The countdown restarts at 12 and each step lowers it by one.
    PushSwingTrailPoint(2, 7, 8, 9, 10);
    EXPECT_DOUBLE_EQ(gSwingTrails[2].x1[0], 7.0);
    EXPECT_DOUBLE_EQ(gSwingTrails[2].y2[1], 4.0);
    EXPECT_EQ(gSwingTrails[2].countdown, 12);
    StepSwingTrailCountdowns();
    EXPECT_EQ(gSwingTrails[2].countdown, 11);
    PushSwingTrailPoint(9, 0, 0, 0, 0); // a trail that does not exist changes nothing
}

} // namespace
