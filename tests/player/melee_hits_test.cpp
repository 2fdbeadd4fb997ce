// The melee blades' hits: the combo blade's one-hit-per-step latch over units and props, units without a hit
// radius, armour with a living parent turning the blade, a rival's armed blade clashing, the finishers, and the
// held item's blade in world points.
#include "tests/player/strike_test_support.h"

#include <cmath>

namespace {

using playertest::StrikeTest;

class MeleeHitsTest : public StrikeTest {
protected:
    void SetUp() override
    {
        StrikeTest::SetUp();
        Begin(0);
        // Step 1 of the combo, the blade angle pi: the blade runs from screen (420, 300) out to (490, 300).
        gPlayerMoveState = 3;
        gSwordAttackFrames = 20;
        gMeleeAngle = 3.141592653589793;
        gMeleeReach = 1.0;
        gMeleeSpin = 0;
        gSwingSide = -1;
        gLockOnDelay = 0.0;
    }

    // The shield at rest on the view's centre, facing right, with nothing to go after.
    static void RestTheShieldAtTheViewCentre()
    {
        ShieldRecord& s = gShields[0];
        s.worldX = s.anchorX = kCamX;
        s.worldY = s.anchorY = kCamY;
        s.angle = s.anchorAngle = 0.0;
        gShieldTargets[0] = ShieldTarget{kCamX, kCamY, 0.0, 0};
    }

    // A unit at a screen point.
    static UnitRecord& UnitAtScreen(int i, int sx, int sy, int radius, int hp)
    {
        return PlaceUnit(i, sx + kCamX - 400.0, sy + kCamY - 300.0, radius, hp);
    }

    static PropRecord& PropAtScreen(int sx, int sy, int hp)
    {
        const int p = PlaceProp(-1, TruncToInt(sx + kCamX - 400.0), TruncToInt(sy + kCamY - 300.0), hp);
        EXPECT_GE(p, 0);
        PropRecord& prop = gProps[p < 0 ? 0 : p];
        prop.screenX = int16_t(sx);
        prop.screenY = int16_t(sy);
        return prop;
    }
};

TEST_F(MeleeHitsTest, OneHitLatchesTheBladeUntilTheNextStep)
{
    UnitRecord& a = UnitAtScreen(0, 460, 300, 10, 1000);
    UnitRecord& b = UnitAtScreen(1, 480, 318, 10, 1000); // 18 px off the blade: within 10 + 10
    UnitRecord& off = UnitAtScreen(2, 480, 312, 1, 1000);  // 12 px off: beyond 1 + 10
    UnitRecord& edge = UnitAtScreen(5, 475, 289, 1, 1000); // 11 px off: just reached
    PropRecord& prop = PropAtScreen(470, 320, 500);        // 20 px off: within 24 + 10
    UpdateMeleeBladeHits();
    EXPECT_EQ(a.hitPoints, 900) << "Lisette's blade: 100";
    EXPECT_EQ(b.hitPoints, 900) << "every unit inside the blade on the hitting frame";
    EXPECT_EQ(off.hitPoints, 1000);
    EXPECT_EQ(edge.hitPoints, 900);
    EXPECT_EQ(a.countdownB, 16);
    EXPECT_EQ(prop.hitPoints, 400);
    EXPECT_EQ(prop.fade, 16);
    EXPECT_EQ(gMeleeSpin, 1);
    EXPECT_DOUBLE_EQ(gLockOnDelay, 1.5);

    UnitRecord& late = UnitAtScreen(3, 450, 300, 10, 1000);
    PropRecord& lateProp = PropAtScreen(440, 300, 500);
    UpdateMeleeBladeHits();
    EXPECT_EQ(late.hitPoints, 1000) << "latched";
    EXPECT_EQ(lateProp.hitPoints, 500) << "latched";
    EXPECT_DOUBLE_EQ(gLockOnDelay, 1.5) << "nothing at all while latched";

    // The attack key again: the swing runs out and the second step begins, which frees the blade.
    AdvanceMeleeCombo();
    ASSERT_EQ(gPlayerMoveState, 4);
    int frames = 0;
    while (gPlayerMoveState == 4 && frames < 40) {
        UpdatePlayerShields();
        ++frames;
    }
    ASSERT_EQ(gPlayerMoveState, 5);
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(gMeleeSpin, 0);
    // Both units moved onto the second step's blade, 50 and 60 px out from the player.
    const double c = std::cos(gMeleeAngle), s = std::sin(gMeleeAngle);
    UnitRecord& next = UnitAtScreen(3, TruncToInt(400 - 50 * c), TruncToInt(300 - 50 * s), 10, 1000);
    a.screenX = TruncToInt(400 - 60 * c);
    a.screenY = TruncToInt(300 - 60 * s);
    UpdateMeleeBladeHits();
    EXPECT_EQ(next.hitPoints, 900);
    EXPECT_EQ(a.hitPoints, 900) << "still cooling down (16)";

    // Outside the combo's steps the blade does nothing.
    for (int8_t state : {int8_t(0), int8_t(88), int8_t(-20)}) {
        gMeleeSpin = 0;
        gPlayerMoveState = state;
        UnitRecord& u = UnitAtScreen(4, 455, 300, 10, 1000);
        UpdateMeleeBladeHits();
        EXPECT_EQ(u.hitPoints, 1000) << "state " << int(state);
    }
}

TEST_F(MeleeHitsTest, AUnitWithoutHitRadiusIsCutButNotDestroyedByThePass)
{
    UnitRecord& flat = UnitAtScreen(0, 460, 300, 0, 50);
    UnitRecord& round = UnitAtScreen(1, 470, 300, 5, 50);
    UpdateMeleeBladeHits();
    EXPECT_LE(flat.hitPoints, 0);
    EXPECT_NE(flat.deathMarker, 99) << "left for its own behaviour to finish";
    EXPECT_EQ(round.deathMarker, 99);
}

TEST_F(MeleeHitsTest, ArmourWithALivingParentTurnsTheBlade)
{
    struct Case {
        const char* what;
        uint8_t type;
        int8_t armour;
        int parentHp;
        uint8_t pierce, perk;
        bool deflected;
        double push;
        int frames;
    };
    const Case cases[] = {
        {"a big gem", UnitTypeBigGem, 0, 100, 0, 0, true, 10.0, 24},
        {"80 % armour", 0, 80, 100, 0, 0, true, 10.0, 24},
        {"a big gem, perk 3", UnitTypeBigGem, 0, 100, 0, 1, true, 8.0, 12},
        {"a big gem, parent dead", UnitTypeBigGem, 0, 0, 0, 0, false, 0.0, 0},
        {"a big gem, the sword swinging", UnitTypeBigGem, 0, 100, 1, 0, false, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pierce) SwingTheSwordTo(1); // the sword's swing runs while the blade cuts
        gGaugePerks[3] = c.perk;
        gPlayerKnockback = KnockbackStep{};
        gMeleeSpin = 0;
        UnitRecord& parent = PlaceUnit(10, kCamX + 200.0, kCamY, 20, c.parentHp);
        UnitRecord& u = UnitAtScreen(0, 460, 300, 10, 1000);
        u.behaviourType = c.type;
        u.armourPercent = c.armour;
        u.parentUnit = 10;
        u.scoresWhenDamaged = 1;
        const int32_t charge = gGaugeCharge;
        UpdateMeleeBladeHits();
        EXPECT_EQ(u.countdownB, 16);
        EXPECT_EQ(gPlayerKnockback.frames, c.frames);
        EXPECT_NEAR(gPlayerKnockback.stepX, -c.push, 1e-9) << "back from the parent";
        if (c.deflected) {
            EXPECT_EQ(gGaugeCharge, charge) << "mode 99 charges no gauge";
            EXPECT_EQ(gMeleeSpin, 0) << "a turned blade is not a hit";
            EXPECT_EQ(parent.countdownB, c.perk ? 0 : 16);
            EXPECT_NEAR(std::cos(parent.heading), 1.0, 1e-6) << "the parent turns its back to the player";
        } else {
            EXPECT_GT(gGaugeCharge, charge) << "an ordinary cut";
            EXPECT_EQ(gMeleeSpin, 1);
        }
        EXPECT_LT(u.hitPoints, 1000) << "the blow lands either way";
    }
}

// The sword taken up by the shield and swung through the held state's frames: at the strike (frame 26) its
// blade meets an 80 % armoured part whose parent lives. It cuts: no throw-back, the hit counted, the gauge
// charged; the part was the lunge's target. From frame 91 armour turns blades again.
TEST_F(MeleeHitsTest, TheSwordsSwingCutsAnArmouredPartAndStopsPiercingWhenItEnds)
{
    RestTheShieldAtTheViewCentre();
    UnitRecord& parent = PlaceUnit(10, kCamX - 400.0, kCamY, 20, 5000); // far from the lunge point
    UnitRecord& part = PlaceUnit(0, kCamX + 250.0, kCamY, 10, 1000);
    part.armourPercent = 80;
    part.parentUnit = 10;
    part.scoresWhenDamaged = 1;
    const int32_t charge = gGaugeCharge;
    ResetMarkerSlots();

    SwingTheSwordTo(25);
    EXPECT_EQ(part.hitPoints, 1000) << "nothing before the strike";
    EXPECT_EQ(gArmourPierce, 1);
    UseHeldItem(26);
    EXPECT_EQ(gPlayerKnockback.frames, 0) << "the player is not thrown back";
    EXPECT_EQ(part.countdownB, 0);
    EXPECT_EQ(parent.groupFlag, 0);
    EXPECT_EQ(part.hitPoints, 600) << "one blade of 2000, 80 % of it kept off by the armour";
    EXPECT_EQ(gHeldItem.deathMarker, 1) << "the swing counts its hit";
    EXPECT_EQ(gGaugeCharge - charge, 360) << "a cut charges the gauge: the 1000 hit points it could take x 0.36";
    EXPECT_EQ(gMarkerSlots[0].kind, 0);
    EXPECT_EQ(gMarkerSlots[0].unit, 0);
    EXPECT_DOUBLE_EQ(gShieldTargets[0].x, kCamX + 125.0) << "the lunge: 10 x 0.05 x 250 px toward the part";

    for (int t = 27; t <= 90; ++t) UseHeldItem(t);
    EXPECT_EQ(gArmourPierce, 1) << "on through frame 90";
    UseHeldItem(91);
    EXPECT_EQ(gArmourPierce, 0);

    // The combo blade now meets the same part's armour and is turned.
    part.countdownB = 0;
    gMeleeSpin = 0;
    UnitRecord& plate = UnitAtScreen(1, 460, 300, 10, 1000);
    plate.armourPercent = 80;
    plate.parentUnit = 10;
    UpdateMeleeBladeHits();
    EXPECT_EQ(gPlayerKnockback.frames, 24);
    EXPECT_EQ(gMeleeSpin, 0);
}

// A sword that breaks on a strike ends its swing then and there: nothing pierces armour after it.
TEST_F(MeleeHitsTest, ABrokenSwordLeavesNoPiercingBehind)
{
    RestTheShieldAtTheViewCentre();
    UnitRecord& keeper = PlaceUnit(20, kCamX - 600.0, kCamY, 20, 5000);
    gStageCounters[4] = 20;
    for (int i = 0; i < 5; ++i) PlaceUnitAlong(i, kCamX, kCamY, -0.25 * i, 250.0, 10, 30000);
    SwingTheSwordTo(25);
    gHeldItem.hitPoints = 1000; // worn down by earlier strikes: two blades' wear breaks it
    gSwordEventFrames = 151;
    UseHeldItem(26);
    EXPECT_EQ(gHeldItem.alive, 0) << "broken while its keeper " << keeper.hitPoints << " lives";
    EXPECT_EQ(gSwordBreakCount, 1);
    EXPECT_EQ(gArmourPierce, 0);
}

TEST_F(MeleeHitsTest, AnArmedRivalClashesInsteadOfBeingCut)
{
    for (const uint8_t armed : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(armed ? "armed" : "unarmed");
        gMeleeSpin = 0;
        gInvulnerableTicks = 0;
        gPlayerKnockback = KnockbackStep{};
        UnitRecord& u = UnitAtScreen(0, 470, 379, 10, 1000); // 79 px below the blade
        u.pilotIndex = 0;
        gPilots[0].meleeArmed = armed;
        gPilots[0].ownerUnit = 0;
        UpdateMeleeBladeHits();
        EXPECT_EQ(u.hitPoints, 1000);
        EXPECT_EQ(u.countdownB, armed ? 26 : 0);
        EXPECT_EQ(gInvulnerableTicks, armed ? 2 : 0);
        EXPECT_EQ(gPlayerKnockback.frames, armed ? 24 : 0);
    }
}

TEST_F(MeleeHitsTest, TheFinisherCutsOnceAtFrame22)
{
    gPlayerMoveState = 7;
    gMeleeAngle = 0.0; // the finisher cuts forward: out to (580, 300) for Lisette, (550, 300) for the others
    struct Case {
        int character;
        int offBlade;  // px off the blade's line
        int hitPoints; // after the cut
    };
    // Bonus 30 for Lisette, 60 - 22 for the others; unit radius 5.
    const Case cases[] = {{0, 35, 900}, {0, 36, 1000}, {1, 43, 940}, {1, 44, 1000}, {2, 43, 945}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << ", " << c.offBlade << " px off");
        gPlayerCharacter = uint8_t(c.character);
        UnitRecord& u = UnitAtScreen(0, 540, 300 + c.offBlade, 5, 1000);
        u.groupFlag = 1;
        gMeleeSpin = 0;
        gSwordAttackFrames = 23;
        UpdateMeleeBladeHits();
        EXPECT_EQ(u.hitPoints, 1000) << "not before frame 22";
        gSwordAttackFrames = 22;
        UpdateMeleeBladeHits();
        EXPECT_EQ(u.hitPoints, c.hitPoints);
        EXPECT_EQ(u.groupFlag, c.character == 0 ? 1 : 0) << "Lion's and Corona's finishers clear the strike marks";
    }
}

TEST_F(MeleeHitsTest, TheItemBladeCutsEachUnitOnceAndMarksWhatItHit)
{
    const int x = TruncToInt(kCamX), y = TruncToInt(kCamY);
    ResetMarkerSlots();
    UnitRecord& tough = PlaceUnit(0, x + 50.0, y + 15.0, 10, 1000); // 15 px off: within 10 + 10
    UnitRecord& off = PlaceUnit(1, x + 50.0, y - 20.0, 10, 1000);   // 20 px off: not below 20
    UnitRecord& flat = PlaceUnit(2, x + 30.0, y, 0, 1000);
    PropRecord& prop = PropAtScreen(480, 300, 500); // world (x + 80, y)
    const int propIndex = int(&prop - gProps);
    EXPECT_EQ(HitWithItemBlade(x, y, 100, 30, 0, 0.0), 1);
    EXPECT_EQ(tough.hitPoints, 970);
    EXPECT_EQ(tough.groupFlag, 1);
    EXPECT_EQ(off.hitPoints, 1000);
    EXPECT_EQ(flat.hitPoints, 1000);
    EXPECT_EQ(prop.hitPoints, 470);
    EXPECT_EQ(prop.fade, 16);
    EXPECT_EQ(gMarkerSlots[0].kind, 0);
    EXPECT_EQ(gMarkerSlots[0].unit, 0);
    EXPECT_EQ(gMarkerSlots[1].kind, 2);
    EXPECT_EQ(gMarkerSlots[1].unit, -1);
    EXPECT_EQ(gMarkerSlots[1].angle, double(propIndex)) << "a prop's marker keeps its index";

    prop.fade = 0;
    prop.hitPoints = 10;
    EXPECT_EQ(HitWithItemBlade(x, y, 100, 30, 0, 0.0), 0) << "the unit is marked and the prop breaks";
    EXPECT_EQ(tough.hitPoints, 970);
    EXPECT_EQ(prop.placed, 0);

    UnitRecord& weak = PlaceUnit(3, x + 60.0, y, 10, 20);
    EXPECT_EQ(HitWithItemBlade(x, y, 100, 30, 1, 0.0), 0) << "nothing it cut survived";
    EXPECT_EQ(weak.deathMarker, 99);
}

} // namespace
