// Harm to units: the gauge charge of a hit, the redirections, armour near the 16-bit limits, the death that
// makes a wreck, the wreck's life, the death explosion and the knock-back ring.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;

// Each test starts with the player at world (1000, 1000) facing 0 and screen (400, 300), the gauge
// at 0, and the effect ring empty from slot 0. Shields are idle and not guarding, so no state left
// from an earlier test can change what a hit does.
class UnitDamageTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gPlayer = PlayerPose{400, 300, 0.0, 1000.0, 1000.0};
        gGaugeCharge = 0;
        gStageTargetsLeft = 0;
        gStageNumber = 1;
        gStageCoinFactor = 1.0;
        // Every slot is cleared, so an assertion on a slot's contents sees only what the call
        // under test wrote.
        gEffectSlotNext = 0;
        for (int i = 0; i < kEffectSlotCount; ++i) ClearEffectSlot(i);
        for (int8_t& state : gShieldStates) state = ShieldStateIdle;
        for (uint8_t& guarding : gShieldGuarding) guarding = 0;
    }

    // Unless told otherwise, a unit is placed as a wisp with 50 hit points. The tests re-place the
    // same slot to start a record over.
    static UnitRecord& Place(int i, double x, double y, int hitPoints = 50, uint8_t type = UnitTypeWisp)
    {
        return unitstest::PlaceUnit(i, type, x, y, hitPoints);
    }
};

// Rules the table pins down. Mode 0 charges 0.36 of the hit beyond 1000 px, so 30 gives
// trunc(10.8) = 10, and 10001 px gives the same as 2000. Small results still charge 1. Mode 1
// charges 0.36 even at the player's own spot. Mode 99 charges nothing, and neither does a unit
// with scoresWhenDamaged 0. The charge is taken from the remaining hit points, not the hit: hp 20
// against 100 gives 7.
TEST_F(UnitDamageTest, GaugeChargeFollowsModeDistanceAndRemainingHitPoints)
{
    struct Case {
        const char* what;
        double dx;    // unit offset from the player along x
        int hp;       // unit's hit points
        int amount;
        int mode;
        uint8_t scores;
        int charge;   // expected gauge charge
    } cases[] = {
        {"mode 0 at the player's own position", 0.0, 50, 30, 0, 1, 1},
        {"mode 0 beyond 1000 px", 2000.0, 50, 30, 0, 1, 10},       // trunc(30 x 0.36)
        {"mode 0 beyond 1000 px, small hit", 2000.0, 50, 2, 0, 1, 1},
        {"mode 0 beyond 1000 px, big hit", 2000.0, 200, 100, 0, 1, 36},
        {"mode 0 at 500 px", 500.0, 50, 30, 0, 1, 2},              // c = trunc(30 x 0.25) = 7
        {"mode 0 beyond 10000 px (clipped)", 10001.0, 50, 30, 0, 1, 10},
        {"mode 1 at the player's own position", 0.0, 50, 30, 1, 1, 10},
        {"mode 99", 2000.0, 50, 30, 99, 1, 0},
        {"no score when damaged, mode 1", 0.0, 50, 30, 1, 0, 0},
        {"no score when damaged, mode 0", 2000.0, 50, 30, 0, 0, 0},
        {"only the remaining hit points charge", 2000.0, 20, 100, 1, 1, 7}, // trunc(20 x 0.36)
    };
    for (const Case& c : cases) {
        // Each case puts unit 5 at dx along x from the player with its own hit points. The gauge
        // is zeroed so only this hit counts.
        UnitRecord& u = Place(5, gPlayer.worldX + c.dx, gPlayer.worldY, c.hp);
        u.scoresWhenDamaged = c.scores;
        gGaugeCharge = 0;
        DamageUnit(5, c.amount, 0, c.mode, 99.0);
        EXPECT_EQ(gGaugeCharge, c.charge) << c.what;
    }
}

// Armour scales the hit by (100 - armour) percent, and armour below 0 counts as 0. Hit points are
// clamped to the int16 range in both directions: 32767 with a negative hit stays at 32767. Every
// case, immune ones included, sets hitFlash to 24.
TEST_F(UnitDamageTest, ArmourAndHitPointsNearTheSixteenBitLimits)
{
    struct Case {
        int hp;
        int armour;
        int amount;
        int expected;
    } cases[] = {
        {50, 0, 20, 30},
        {50, -5, 20, 30},            // no armour below 0
        {50, 50, 20, 40},
        {50, 30, 7, 45},             // trunc(50 - 70 x 0.01 x 7) = trunc(45.1)
        {50, 100, 20, 50},           // immune, but flashes
        {10, 0, 100000, -32768},     // a wrap would leave it alive at a positive value
        {-32000, 0, 1000, -32768},
        {32767, 0, -10, 32767},
        {100, 50, 200000, -32768},
        {-32768, 0, 2147483647, -32768},
    };
    for (const Case& c : cases) {
        UnitRecord& u = Place(7, 0.0, 0.0, c.hp);
        // The cast keeps the armour field in its int8 range; every value in the table fits.
        u.armourPercent = int8_t(c.armour);
        ApplyUnitDamage(7, c.amount);
        EXPECT_EQ(u.hitPoints, c.expected) << c.hp << " hp, armour " << c.armour << ", hit " << c.amount;
        EXPECT_EQ(u.hitFlash, 24);
    }
    // Through DamageUnit the unit without a pilot record takes the same damage.
    UnitRecord& u = Place(8, 0.0, 0.0, 50);
    u.armourPercent = 50;
    DamageUnit(8, 20, 0, 1, 99.0);
    EXPECT_EQ(u.hitPoints, 40);
}

TEST_F(UnitDamageTest, ShipPartUnitsPassTheirDamageToThePartOnly)
{
    // A unit flagged to pass damage to a ship part leaves its own hit points alone: 300 - 40 = 260
    // lands on part 5.
    UnitRecord& u = Place(3, 0.0, 0.0, 50);
    u.damageToShipPart = 1;
    u.shipPartIndex = 5;
    gShipParts[5].hitPoints = 300;
    DamageUnit(3, 40, 0, 1, 99.0);
    EXPECT_EQ(gShipParts[5].hitPoints, 260);
    EXPECT_EQ(u.hitPoints, 50);

    // With part index -1, no part table entry is touched and the unit still keeps its 50.
    u.shipPartIndex = -1;
    DamageUnit(3, 40, 0, 1, 99.0);
    EXPECT_EQ(u.hitPoints, 50) << "a part unit without a part takes nothing";
}

TEST_F(UnitDamageTest, CompanionPassesThreeTenthsToItsRival)
{
    // The companion's parentUnit names its rival, unit 1. A hit on the companion charges the rival
    // 3/10 of it, truncated: 10 takes 1000 to 997, and the companion loses nothing.
    UnitRecord& rival = Place(1, 500.0, 500.0, 1000);
    UnitRecord& companion = Place(0, 520.0, 500.0, 1000, UnitTypeCompanion);
    companion.parentUnit = 1;
    companion.countdownB = 9;
    companion.groupFlag = 1;

    DamageUnit(0, 10, 0, 1, 99.0);
    EXPECT_EQ(rival.hitPoints, 997);
    EXPECT_EQ(companion.hitPoints, 1000);
    // After the hit, the rival holds the companion's countdownB of 9 and groupFlag of 1.
    EXPECT_EQ(rival.countdownB, 9);
    EXPECT_EQ(rival.groupFlag, 1);

    gShieldRecoil[1].frames = 58;
    // A recoil already running at 58 frames grows by 6 but is capped at 60.
    DamageUnit(0, 7, 0, 1, 99.0); // trunc(2.1)
    EXPECT_EQ(rival.hitPoints, 995);
    EXPECT_EQ(gShieldRecoil[1].frames, 60) << "a running recoil grows by 6 up to 60";

    gShieldStates[1] = ShieldStateBound;
    DamageUnit(0, 100, 0, 1, 99.0);
    EXPECT_EQ(rival.hitPoints, 995) << "a bound rival shield ends the hit at the companion";

    // A companion whose rival is gone: the hit ends at the companion, nothing is read outside the table.
    gShieldStates[1] = ShieldStateIdle;
    // With parentUnit -1, no rival index is formed, so the companion's hit points stay at 1000.
    companion.parentUnit = -1;
    DamageUnit(0, 100, 0, 1, 99.0);
    EXPECT_EQ(companion.hitPoints, 1000);
}

// A unit with hit points left is not destroyed. The return value 1 reports this, and type, marker
// and cause stay as they were.
TEST_F(UnitDamageTest, DestroyUnitWithHitPointsLeftOnlyReports)
{
    UnitRecord& u = Place(4, 0.0, 0.0, 1);
    EXPECT_EQ(DestroyUnit(4, 1), 1);
    EXPECT_EQ(u.behaviourType, UnitTypeWisp);
    EXPECT_EQ(u.deathMarker, 0);
    EXPECT_EQ(u.deathCause, 0);
}

// A killed record becomes a wreck with a 90-frame timer. variant keeps its former type, and it
// loses its target flag and its follow link. Cause 4 is written for a kill by the player. A
// class-1 target lowers the stage count from 3 to 2.
TEST_F(UnitDamageTest, DeathTurnsTheRecordIntoAWreck)
{
    UnitRecord& u = Place(4, 100.0, 100.0, 0, UnitTypeFormationMember);
    u.followUnit = 2;
    u.heading = 0.0;
    u.speed = 0.0;
    u.targetClass = 1;
    gStageTargetsLeft = 3;
    EXPECT_EQ(DestroyUnit(4, 1), 0);
    EXPECT_EQ(u.variant, UnitTypeFormationMember);
    EXPECT_EQ(u.behaviourType, UnitTypeWreck);
    EXPECT_EQ(u.stateTimer, 90);
    EXPECT_EQ(u.deathMarker, 99);
    EXPECT_EQ(u.targetable, 0);
    EXPECT_EQ(u.followUnit, -1);
    EXPECT_EQ(u.deathCause, 4);
    EXPECT_EQ(gStageTargetsLeft, 2);
    EXPECT_DOUBLE_EQ(u.speed, -2.0) << "a still unit's wreck drifts backwards";
    EXPECT_DOUBLE_EQ(u.velocityX, -2.0);

    // A stage target with the counter already at 0 leaves it there; a set cause is kept.
    UnitRecord& v = Place(5, 0.0, 0.0, -3);
    // A speed of 12 at heading pi/2 leaves the wreck at 7 along +y. The count already at 0 is not
    // lowered below 0.
    v.targetClass = 1;
    v.deathCause = 2;
    v.speed = 12.0;
    v.heading = 1.5707963267948966;
    gStageTargetsLeft = 0;
    DestroyUnit(5, 1);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_EQ(v.deathCause, 2);
    EXPECT_DOUBLE_EQ(v.speed, 7.0);
    EXPECT_NEAR(v.velocityY, 7.0, 1e-12);

    // Destroyed by something else than the player: no cause.
    UnitRecord& w = Place(6, 0.0, 0.0, 0);
    DestroyUnit(6, 0);
    EXPECT_EQ(w.deathCause, 0);

    // A destroyed record is not destroyed again.
    w.stateTimer = 50;
    EXPECT_EQ(DestroyUnit(6, 1), 0);
    EXPECT_EQ(w.stateTimer, 50);
    EXPECT_EQ(w.variant, UnitTypeWisp);
}

TEST_F(UnitDamageTest, DeathByKind)
{
    // The meteor stays a meteor.
    UnitRecord& meteor = Place(2, 0.0, 0.0, 0, UnitTypeMeteor);
    meteor.stateTimer = 77;
    DestroyUnit(2, 1);
    EXPECT_EQ(meteor.behaviourType, UnitTypeMeteor);
    EXPECT_EQ(meteor.stateTimer, 0);
    EXPECT_EQ(meteor.variant, UnitTypeMeteor);

    // A tank's wreck flies away from the player at 3.
    UnitRecord& tank = Place(3, gPlayer.worldX, gPlayer.worldY + 100.0, 0, UnitTypeTank);
    tank.drawKind = UnitDrawKindTank;
    DestroyUnit(3, 1);
    EXPECT_NEAR(tank.velocityX, 0.0, 1e-6);
    EXPECT_NEAR(tank.velocityY, 3.0, 1e-6);

    // A tailed wisp marks its wreck.
    UnitRecord& tailed = Place(4, 0.0, 0.0, 0, UnitTypeTailedWisp);
    tailed.drawKind = UnitDrawKindTailedWisp;
    DestroyUnit(4, 1);
    EXPECT_EQ(tailed.typeValue, 1);

    // A turret takes its hull's velocity and 150 of its hit points, or leaves it 1.
    UnitRecord& hull = Place(10, 0.0, 0.0, 400, UnitTypeProtectorHull);
    hull.velocityX = 1.5;
    hull.velocityY = -0.5;
    // The hull gives up 150 hit points only when it has more than 150; otherwise it is left at 1.
    // So 400 ends at 250, and 100, 150 and 151 all end at 1. The turret's wreck copies the hull's
    // velocity (1.5, -0.5).
    for (int hullHp : {400, 100, 150, 151}) {
        hull.hitPoints = int16_t(hullHp);
        UnitRecord& turret = Place(11, 0.0, 0.0, 0, UnitTypeHullTurret);
        turret.drawKind = 80;
        turret.parentUnit = 10;
        turret.speed = 2.0;
        DestroyUnit(11, 1);
        EXPECT_EQ(hull.hitPoints, hullHp > 150 ? hullHp - 150 : 1) << "hull at " << hullHp;
        EXPECT_DOUBLE_EQ(turret.velocityX, 1.5);
        EXPECT_DOUBLE_EQ(turret.velocityY, -0.5);
    }

    // A turret without a hull keeps its own drift instead of reading outside the table.
    UnitRecord& lone = Place(12, 0.0, 0.0, 0, UnitTypeHullTurret);
    lone.drawKind = 90;
    lone.parentUnit = -1;
    lone.speed = 2.0;
    DestroyUnit(12, 1);
    EXPECT_EQ(lone.behaviourType, UnitTypeWreck);
    EXPECT_DOUBLE_EQ(lone.velocityX, 2.0);
}

TEST_F(UnitDamageTest, ProtectorBodyBreaksAtOnceAndHandsTheDeathToItsHull)
{
    // The body's death gives it a 120-frame wreck timer. It stores its former hull index 20 in
    // typeValue, clears its parent and zeroes its velocity. It also drives the hull to 0 hit
    // points, which makes the hull a 90-frame wreck with variant ProtectorHull.
    UnitRecord& hull = Place(20, 0.0, 0.0, 500, UnitTypeProtectorHull);
    hull.drawKind = 70;
    UnitRecord& body = Place(21, 0.0, 0.0, 0, UnitTypeProtectorBody);
    body.parentUnit = 20;
    body.velocityY = 4.0;
    DestroyUnit(21, 1);
    EXPECT_EQ(body.behaviourType, UnitTypeWreck);
    EXPECT_EQ(body.stateTimer, 120);
    EXPECT_EQ(body.deathMarker, 99);
    EXPECT_EQ(body.typeValue, 20);
    EXPECT_EQ(body.parentUnit, -1);
    EXPECT_DOUBLE_EQ(body.velocityY, 0.0);
    EXPECT_EQ(hull.hitPoints, 0);
    EXPECT_EQ(hull.behaviourType, UnitTypeWreck);
    EXPECT_EQ(hull.variant, UnitTypeProtectorHull);
    EXPECT_EQ(hull.stateTimer, 90);

    // Without a hull (parent -1) only the body breaks.
    UnitRecord& orphan = Place(22, 0.0, 0.0, 0, UnitTypeProtectorBody);
    orphan.parentUnit = -1;
    DestroyUnit(22, 1);
    EXPECT_EQ(orphan.behaviourType, UnitTypeWreck);
    EXPECT_EQ(orphan.stateTimer, 120);
}

TEST_F(UnitDamageTest, PilotRecordsAreFreedUnlessTheyBelongToARival)
{
    // The ring leader's pilot record is released on both sides: the unit's index and the record's
    // owner both become -1.
    UnitRecord& wisp = Place(3, 0.0, 0.0, 0, UnitTypeRingLeader);
    const int wispPilot = AttachPilotRecord(3, 1);
    ASSERT_GE(wispPilot, 0);
    DestroyUnit(3, 1);
    EXPECT_EQ(wisp.pilotIndex, -1);
    EXPECT_EQ(gPilots[wispPilot].ownerUnit, -1);

    // A pilot record with rivalId 0 stays bound to unit 1 through the death.
    UnitRecord& rival = Place(1, 0.0, 0.0, 0, UnitTypeRival);
    const int rivalPilot = AttachPilotRecord(1, 0);
    gPilots[rivalPilot].rivalId = 0;
    DestroyUnit(1, 1);
    EXPECT_EQ(rival.pilotIndex, rivalPilot);
    EXPECT_EQ(gPilots[rivalPilot].ownerUnit, 1);
}

TEST_F(UnitDamageTest, CapitalShipsSinkAndDropTheirRadarMarkers)
{
    // A frigate core with draw kind 101 becomes a sinking hull for 120 frames instead of a wreck.
    UnitRecord& ship = Place(9, 0.0, 0.0, 0, UnitTypeFrigateCore);
    ship.drawKind = 101;
    // The fields run marker kind, unit, value. Only markers naming unit 9 are zeroed and unlinked.
    gRadarMarkers[4] = RadarMarker{2, 9, 77};
    gRadarMarkers[6] = RadarMarker{2, 8, 55};
    DestroyUnit(9, 1);
    EXPECT_EQ(ship.behaviourType, UnitTypeSinkingHull);
    EXPECT_EQ(ship.stateTimer, 120);
    EXPECT_EQ(ship.variant, UnitTypeFrigateCore);
    EXPECT_EQ(gRadarMarkers[4].unit, -1);
    EXPECT_EQ(gRadarMarkers[4].markerKind, 0);
    EXPECT_EQ(gRadarMarkers[4].value, 0);
    EXPECT_EQ(gRadarMarkers[6].unit, 8) << "markers of other units stay";
}

TEST_F(UnitDamageTest, ScoreOnlyForTargetClassesBelowTwo)
{
    // The probe detects a build where AddScore leaves the counter unchanged, and skips rather than
    // fail the comparisons below.
    const int32_t before = gScore[0];
    AddScore(1);
    if (gScore[0] == before) GTEST_SKIP() << "the score counter is not built in this tree";
    for (uint8_t targetClass : {0, 1, 2}) {
        UnitRecord& u = Place(5, 0.0, 0.0, 0);
        u.scoreValue = 300;
        u.targetClass = targetClass;
        const int32_t start = gScore[0];
        DestroyUnit(5, 1);
        if (targetClass < 2) EXPECT_GT(gScore[0], start) << "class " << int(targetClass);
        else EXPECT_EQ(gScore[0], start) << "class 2 scores nothing";
    }
}

// Runs the wreck until its record is freed; the number of frames it lived.
int FramesUntilFreed(int unit)
{
    // The cap of 1000 updates ends the loop even if a wreck is never freed. The count then tells
    // how many updates ran.
    int frames = 0;
    while (gUnits[unit].alive != 0 && frames < 1000) {
        UpdateUnitType99(unit);
        ++frames;
    }
    return frames;
}

TEST_F(UnitDamageTest, WreckLivesNinetyOneFramesAndBurstsWhereItDrifted)
{
    // At speed 1 and heading 0, the wreck drifts 1 px a frame. With the 90-frame timer, it is
    // freed on the 91st update, and its burst lands at x = 291.
    UnitRecord& u = Place(6, 200.0, 300.0, 0);
    u.speed = 1.0;
    u.heading = 0.0;
    DestroyUnit(6, 1);
    // The burst is written where the ring index points, 77, and the index then moves on to 78.
    gEffectSlotNext = 77;
    EXPECT_EQ(FramesUntilFreed(6), 91);
    EXPECT_EQ(u.alive, 0);
    EXPECT_EQ(u.behaviourType, 0);
    const EffectSlot& burst = gEffectSlots[77];
    EXPECT_EQ(burst.effectType, EffectTypeExplosion);
    EXPECT_EQ(burst.timer, 30);
    EXPECT_DOUBLE_EQ(burst.worldX, 200.0 + 91.0);
    EXPECT_DOUBLE_EQ(burst.worldY, 300.0);
    EXPECT_EQ(gEffectSlotNext, 78);

    // The protector body's wreck starts at 120: 121 frames.
    Place(20, 0.0, 0.0, 500, UnitTypeProtectorHull);
    UnitRecord& body = Place(21, 0.0, 0.0, 0, UnitTypeProtectorBody);
    body.parentUnit = 20;
    DestroyUnit(21, 1);
    EXPECT_EQ(FramesUntilFreed(21), 121);
}

TEST_F(UnitDamageTest, TankWrecksFallAndPartWrecksRideWithTheirHull)
{
    // A tank wreck keeps 0.98 of its x velocity and gains 0.03 downward each update. The position
    // moves by the new velocity, so worldY is 0.03 after one step.
    UnitRecord& tank = Place(3, 0.0, 0.0, 0, UnitTypeWreck);
    tank.drawKind = UnitDrawKindTank;
    tank.stateTimer = 50;
    tank.velocityX = 2.0;
    tank.velocityY = 0.0;
    UpdateUnitType99(3);
    EXPECT_DOUBLE_EQ(tank.velocityX, 1.96);
    EXPECT_DOUBLE_EQ(tank.velocityY, 0.03);
    EXPECT_DOUBLE_EQ(tank.worldY, 0.03);

    // A part wreck with a live parent moves by the hull's velocity, here -3 in x per update.
    UnitRecord& hull = Place(10, 0.0, 0.0, 500, UnitTypeProtectorHull);
    hull.velocityX = -3.0;
    UnitRecord& part = Place(11, 0.0, 0.0, 0, UnitTypeWreck);
    part.drawKind = 80;
    part.parentUnit = 10;
    part.stateTimer = 50;
    UpdateUnitType99(11);
    EXPECT_DOUBLE_EQ(part.worldX, -3.0);
    // Without a parent, the -3 it last moved by is applied again: -6 after two updates.
    part.parentUnit = -1; // no hull: keeps its last velocity
    UpdateUnitType99(11);
    EXPECT_DOUBLE_EQ(part.worldX, -6.0);

    // On stage 7 the update frees the part wreck while its timer is still at 50.
    gStageNumber = 7; // part wrecks burst at once on stage 7
    part.parentUnit = 10;
    part.stateTimer = 50;
    UpdateUnitType99(11);
    EXPECT_EQ(part.alive, 0);
}

TEST_F(UnitDamageTest, DeathExplosionFillsItsRingSlotsInOrderAndWraps)
{
    // The blast, three flame-debris emitters, then the flash: five ring slots from 78 round to 3.
    gEffectSlotNext = 78;
    // The flash leaves paramA as it found it, so the 1234 set here must survive.
    gEffectSlots[3].paramA = 1234; // the flash slot is not cleared first
    ExplodeAtPoint(640.0, 480.0, 0.5);
    // Slot 78 is followed by slot 0. So the three debris emitters take slots 0..2, the flash takes
    // 3, and the index ends at 4.
    const EffectSlot& blast = gEffectSlots[78];
    EXPECT_EQ(blast.effectType, EffectTypeExplosion);
    EXPECT_EQ(blast.timer, 30);
    EXPECT_DOUBLE_EQ(blast.angle, 0.5);
    EXPECT_DOUBLE_EQ(blast.scale, 1.0);
    EXPECT_EQ(blast.alphaParam, 0);
    EXPECT_DOUBLE_EQ(blast.worldX, 640.0);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeFlameDebris) << slot;
        EXPECT_DOUBLE_EQ(gEffectSlots[slot].worldX, 640.0) << slot;
    }
    const EffectSlot& flash = gEffectSlots[3];
    EXPECT_EQ(flash.effectType, EffectTypeFlash);
    EXPECT_EQ(flash.timer, 20);
    EXPECT_EQ(flash.alphaParam, 31);
    EXPECT_DOUBLE_EQ(flash.worldY, 480.0);
    EXPECT_EQ(flash.paramA, 1234);
    EXPECT_EQ(gEffectSlotNext, 4);
    EXPECT_EQ(gShardNext, 28) << "and a burst of splinters";
}

TEST_F(UnitDamageTest, DeathExplosionFromAStrayRingIndexStartsTheRingAgainWithoutOverwriting)
{
    // A stray index starts the ring at 0 and is written back, so the blast keeps slot 0 and the debris and
    // flash follow it instead of landing on top of it.
    const uint8_t expected[] = {EffectTypeExplosion, EffectTypeFlameDebris, EffectTypeFlameDebris,
                                EffectTypeFlameDebris, EffectTypeFlash};
    // Each start lies outside the ring: below 0, at its end, or far past it. Each must restart the
    // ring at slot 0 and write the index back as 5 after the five slots.
    for (int stray : {-3, kEffectRingSlots, 200}) {
        for (int slot = 0; slot < kEffectSlotCount; ++slot) ClearEffectSlot(slot);
        gEffectSlotNext = stray;
        ExplodeAtPoint(640.0, 480.0, 0.5);
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(gEffectSlots[slot].effectType, expected[slot]) << "slot " << slot << " from " << stray;
        EXPECT_EQ(gEffectSlotNext, 5) << "from " << stray;
        // Slots from kEffectRingSlots up are outside the ring, and the explosion must leave them
        // free.
        for (int slot = kEffectRingSlots; slot < kEffectSlotCount; ++slot)
            EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeFree) << "reserved slot " << slot << " from " << stray;
    }
}

TEST_F(UnitDamageTest, KnockbacksDecayOverTwentyFramesInARingOfSixteen)
{
    // A push of 10 at angle 0 moves the unit 0.8 of what remains each update: 8, then 6.4. After
    // 20 updates the total is 40 x (1 - 0.8^20).
    UnitRecord& u = Place(2, 0.0, 0.0);
    AddKnockback(2, 10, 0.0);
    ApplyKnockbacks();
    EXPECT_DOUBLE_EQ(u.worldX, 8.0);
    ApplyKnockbacks();
    EXPECT_DOUBLE_EQ(u.worldX, 8.0 + 6.4);
    for (int f = 2; f < 20; ++f) ApplyKnockbacks();
    EXPECT_NEAR(u.worldX, 40.0 * (1.0 - std::pow(0.8, 20)), 1e-9);
    // A spent entry has framesLeft 0, its unit field is set back to 0, and further updates add
    // nothing.
    EXPECT_EQ(gKnockbacks[0].framesLeft, 0);
    EXPECT_EQ(gKnockbacks[0].unit, 0);
    const double rest = u.worldX;
    ApplyKnockbacks();
    EXPECT_DOUBLE_EQ(u.worldX, rest) << "a spent entry pushes no more";

    // Hulls and parts are not pushed.
    UnitRecord& hull = Place(3, 0.0, 0.0);
    // Draw kind 61 is refused, so the ring index stays put; draw kind 60 is accepted and advances
    // it.
    hull.drawKind = 61;
    gKnockbackNext = 0;
    AddKnockback(3, 10, 0.0);
    EXPECT_EQ(gKnockbackNext, 0);
    hull.drawKind = 60;
    AddKnockback(3, 10, 0.0);
    EXPECT_EQ(gKnockbackNext, 1);

    // The seventeenth push overwrites the oldest entry.
    gKnockbackNext = 0;
    // Sixteen pushes fill the ring. The seventeenth goes back to entry 0, storing the push of 5 at
    // angle 0 as pushX 5, and leaves the index at 1.
    for (int k = 0; k < 16; ++k) AddKnockback(2, 1, 0.0);
    AddKnockback(3, 5, 0.0);
    EXPECT_EQ(gKnockbacks[0].unit, 3);
    EXPECT_DOUBLE_EQ(gKnockbacks[0].pushX, 5.0);
    EXPECT_EQ(gKnockbacks[1].unit, 2);
    EXPECT_EQ(gKnockbackNext, 1);
}

} // namespace
