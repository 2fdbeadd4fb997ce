// The arm-wielding Brond (holding, luring, arm shielding, the laser sweep, its timer), its carriers and drop
// pods; the big gem and its launcher, the laser emplacements, the mine and the remnants.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>
#include <cstring>

namespace {

using ingametest::GameTest;

// Record index used for the Brond body in every test; the pieces and held units placed around it
// point back to it through parentUnit.
constexpr int kBody = 20;

// Each test starts from an empty 5000 by 5000 unit world, with enemy fire on, stage 2, no darkness
// and a fire rest of 60 frames.
class PiecesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(5000.0, 5000.0);
        gFireRestFrames = 60;
        gEnemyFireEnabled = 1;
        gStageNumber = 2;
        // Tick 1 is odd, so the body timer steps on the first update (see the timer test), but it
        // is not a frame on which a free body calls wisps.
        gSixFrameTick = 1;
        gDarknessLevel = 0;
    }

    // Every placed unit gets FillUnitHistory for its index right after the on-screen placement,
    // before any code under test reads it.
    static UnitRecord& Place(int i, uint8_t type, double x, double y, uint8_t drawKind = 0)
    {
        UnitRecord& u = unitstest::PlaceOnScreenUnit(i, type, x, y, drawKind);
        FillUnitHistory(i);
        return u;
    }

    // A nonzero variant (100) marks the body as free. Seizing a unit sets it to 0, and losing that
    // unit sets it back to 100. It starts at its full 390 hit points.
    static UnitRecord& PlaceFreeBody(double x = 5000.0, double y = 4000.0)
    {
        UnitRecord& b = Place(kBody, UnitTypeBrond, x, y, UnitDrawKindBrondBody);
        b.variant = 100;
        b.maxHitPoints = 390;
        b.hitPoints = 390;
        return b;
    }
};

// ---- the Brond --------------------------------------------------------------------------------------------

TEST_F(PiecesTest, AFreeBodySeizesALuredWispButNeverItsOwnPieceAndArmoursWhileHolding)
{
    // The arm piece hangs 10 px from the body and the wisp starts 100 px off, which is outside the
    // 60 px seizing reach.
    UnitRecord& b = PlaceFreeBody();
    UnitRecord& piece = Place(21, UnitTypeBrondArm, 5010.0, 4000.0, UnitDrawKindBrondPiece8);
    piece.parentUnit = kBody;
    piece.steerTargetY = 2.0;
    UnitRecord& wisp = Place(40, UnitTypeWisp, 5100.0, 4000.0);
    wisp.followUnit = kBody;
    wisp.hitPoints = 30;
    wisp.sizeClass = 1;
    // StepBrondHold returns 0 while the body holds nothing and 1 while it holds a unit.
    EXPECT_EQ(StepBrondHold(kBody), 0);
    EXPECT_EQ(b.parentUnit, -1) << "the piece within 60 px hangs from the body but is not seized";
    EXPECT_EQ(piece.behaviourType, UnitTypeBrondArm);

    // At 50 px the lured wisp is now inside the 60 px reach, so this step seizes it.
    wisp.worldX = 5050.0;
    EXPECT_EQ(StepBrondHold(kBody), 0) << "the seizing frame";
    EXPECT_EQ(b.parentUnit, 40);
    EXPECT_EQ(wisp.behaviourType, UnitTypeBrondHeld);
    // A seized wisp is rebuilt as a held unit: its 30 hit points become 240, its size class 1
    // becomes 11, and its follow link is dropped in favour of a parent link.
    EXPECT_EQ(wisp.hitPoints, 240);
    EXPECT_EQ(wisp.drawKind, UnitDrawKindGlowingWisp);
    EXPECT_EQ(wisp.followUnit, -1);
    EXPECT_EQ(wisp.parentUnit, kBody);
    EXPECT_EQ(wisp.sizeClass, 11);
    EXPECT_EQ(gPlayerKnockback.frames, 20) << "the slam knocks the player back";

    // While holding, missilesInFlight grows by 2 a frame and is capped at 100. For example, frame
    // 10 gives 20 and frame 50 reaches 100, which holds through frame 60.
    for (int frame = 1; frame <= 60; ++frame) {
        EXPECT_EQ(StepBrondHold(kBody), 1);
        EXPECT_EQ(b.missilesInFlight, std::min(frame * 2, 100)) << frame;
    }
    // A holding body is armoured to 90 percent and untargetable.
    EXPECT_EQ(b.armourPercent, 90);
    EXPECT_EQ(b.kindFlag, 5);
    EXPECT_EQ(b.targetable, 0);
    EXPECT_EQ(b.variant, 0);
}

TEST_F(PiecesTest, LosingTheHeldUnitFreesTheBodyAtOnceAndCutsItsMissilesLoose)
{
    UnitRecord& b = PlaceFreeBody();
    b.variant = 0;
    b.parentUnit = 40;
    // The running timer of 300 must be cleared when the held unit is lost.
    b.auxTimer = 300;
    UnitRecord& held = Place(40, UnitTypeBrondHeld, 5000.0, 4030.0);
    held.parentUnit = kBody;
    UnitRecord& piece = Place(21, UnitTypeBrondArm, 5010.0, 4000.0);
    piece.parentUnit = kBody;
    // One missile comes from the body's own piece (record 21) and one from an unrelated launcher
    // (50). Only the first may be cut loose.
    EnemyMissile& fromPiece = gEnemyMissiles[3];
    fromPiece = EnemyMissile{};
    fromPiece.active = 1;
    fromPiece.launcherUnit = 21;
    fromPiece.lifeFrames = 200;
    fromPiece.guidance = 1;
    EnemyMissile& other = gEnemyMissiles[4];
    other = EnemyMissile{};
    other.active = 1;
    other.launcherUnit = 50;
    other.lifeFrames = 200;
    other.guidance = 1;

    // A held unit at 0 hit points counts as lost, and the release happens on this same step.
    held.hitPoints = 0;
    EXPECT_EQ(StepBrondHold(kBody), 0);
    EXPECT_EQ(b.parentUnit, -1);
    EXPECT_EQ(b.variant, 100);
    EXPECT_EQ(b.targetable, 1);
    EXPECT_EQ(b.kindFlag, 2);
    EXPECT_EQ(b.auxTimer, 0);
    EXPECT_EQ(b.armourPercent, 40);
    // A missile cut loose may be gone already. If it is still active, its life is cut to 30 frames
    // or fewer and its guidance is set to -1.
    if (fromPiece.active) {
        EXPECT_LE(fromPiece.lifeFrames, 30);
        EXPECT_EQ(fromPiece.guidance, -1);
    }
    EXPECT_EQ(other.lifeFrames, 200) << "another launcher's missile is left alone";
}

TEST_F(PiecesTest, AFreeBodyCallsTheWispsWithinReachOnItsTickFrames)
{
    UnitRecord& b = PlaceFreeBody();
    // Cases are offset in x only. Reach is under 3000 px either way: 2999 and -1500 are called,
    // 3001 is not. Held units, non-wisps and wisps that already follow another unit are skipped.
    b.auxTimer = 180; // 181 this frame: above 180
    struct Case {
        int index;
        uint8_t type, drawKind;
        double dx;
        int8_t followBefore;
        int8_t followAfter;
    } cases[] = {
        {40, UnitTypeWisp, UnitDrawKindWisp, 2999.0, -1, kBody},
        {41, UnitTypeTailedWisp, UnitDrawKindTailedWisp, -1500.0, -1, kBody},
        {42, UnitTypeDashingWisp, UnitDrawKindGlowingWisp, 500.0, -1, kBody},
        {43, UnitTypeWisp, UnitDrawKindWisp, 3001.0, -1, -1},           // too far
        {44, UnitTypeBrondHeld, UnitDrawKindGlowingWisp, 500.0, -1, -1}, // already held by a Brond
        {45, UnitTypeTank, UnitDrawKindTank, 500.0, -1, -1},             // not a wisp
        {46, UnitTypeWisp, UnitDrawKindWisp, 500.0, 60, 60},             // keeps its own leader
    };
    for (const Case& c : cases) {
        UnitRecord& u = Place(c.index, c.type, 5000.0 + c.dx, 4000.0, c.drawKind);
        u.followUnit = c.followBefore;
    }
    // Record 60 is the leader that case 46 keeps following.
    Place(60, UnitTypeWisp, 0.0, 0.0);
    // Tick 1 does not call even with the timer past 180. Tick 3 below does.
    gSixFrameTick = 1;
    StepBrondHold(kBody);
    for (const Case& c : cases) EXPECT_EQ(gUnits[c.index].followUnit, c.followBefore) << "not a tick frame";
    // The previous step advanced the timer, so it is reset to make this step read 181 again.
    b.auxTimer = 180;
    gSixFrameTick = 3;
    StepBrondHold(kBody);
    for (const Case& c : cases) EXPECT_EQ(gUnits[c.index].followUnit, c.followAfter) << c.index;
}

// A hold of 50 or more gives the arm a typeParam of +24 and no ship-part damage. Below 50 it gives
// -24, ship-part damage 1 and groupFlag 4, whichever sign the arm started with.
TEST_F(PiecesTest, ArmShieldingFollowsTheHoldLevel)
{
    struct Case {
        int hold;
        int typeParam;
        uint8_t damageToShipPart;
    } cases[] = {{50, 24, 0}, {100, 24, 0}, {49, -24, 1}, {0, -24, 1}};
    for (const Case& c : cases) {
        for (int start : {24, -24}) {
            UnitRecord& arm = Place(21, UnitTypeBrondArm, 0.0, 0.0);
            arm.typeParam = start;
            SetArmShielding(21, c.hold);
            EXPECT_EQ(arm.typeParam, c.typeParam) << c.hold;
            EXPECT_EQ(arm.damageToShipPart, c.damageToShipPart);
            EXPECT_EQ(arm.groupFlag, c.damageToShipPart ? 4 : 0);
        }
    }
}

// Variant 4 is the sweep. A distance under 1000 ends it (variant 0) at any time. After frame 320,
// a distance beyond 3000 turns it to variant 5; at 320 it stays at 4.
TEST_F(PiecesTest, TheLaserSweepEndsOrTurnsToTheApproachByTimeAndDistance)
{
    struct Case {
        int t;
        double distance;
        int variant;
    } cases[] = {
        {10, 999.0, 0},  {10, 1000.0, 4}, {10, 5000.0, 4}, {300, 500.0, 4}, {300, 5000.0, 4},
        {321, 999.0, 0}, {321, 2000.0, 4}, {321, 3001.0, 5}, {320, 3001.0, 4},
    };
    for (const Case& c : cases) {
        UnitRecord& b = PlaceFreeBody();
        b.variant = 4;
        b.auxTimer = c.t;
        SweepBrondLaser(kBody, c.distance);
        EXPECT_EQ(b.variant, c.variant) << c.t << " / " << c.distance;
        EXPECT_NEAR(b.heading, b.steerTargetX + kGamePi, 1e-12) << "it backs away from its facing";
    }
}

// Only odd ticks (5, 3 and 1) advance stateTimer by one. After 1023, the next step gives 128
// rather than 1024.
TEST_F(PiecesTest, TheBodyTimerStepsOnlyOnOddTicksAndWrapsTo128)
{
    UnitRecord& b = PlaceFreeBody();
    const int expected[6] = {1, 0, 1, 0, 1, 0}; // ticks 5, 4, 3, 2, 1, 0
    for (int k = 0; k < 6; ++k) {
        gSixFrameTick = uint8_t(5 - k);
        const int before = b.stateTimer;
        UpdateUnitType31(kBody);
        EXPECT_EQ(b.stateTimer - before, expected[k]) << "tick " << 5 - k;
    }
    b.stateTimer = 1023;
    gSixFrameTick = 1;
    UpdateUnitType31(kBody);
    EXPECT_EQ(b.stateTimer, 128);
}

TEST_F(PiecesTest, ACarrierOffScreenDivesAtThePlayerAndDropsItsBrond22FramesAfterPassingHim)
{
    // It climbs from below the player; passing his y means the player's y now exceeds its own.
    UnitRecord& c = Place(30, UnitTypeBrondCarrier, 5000.0, 8000.0, UnitDrawKindBrondBody);
    // Off screen, the carrier dives at 24 px a frame straight up toward the player and faces the
    // reverse of its heading.
    c.onScreen = 0;
    UpdateUnitType34(30);
    EXPECT_DOUBLE_EQ(c.speed, 24.0);
    EXPECT_EQ(c.auxTimer, 0);
    EXPECT_NEAR(c.worldY, 8000.0 - 24.0, 1e-9) << "straight at the player above";
    EXPECT_NEAR(c.steerTargetX, c.heading + kGamePi, 1e-12);
    // A y of 4999 is now above the player, which counts as passing him. auxTimer starts at 1, and
    // the carrier slows to 6.
    c.worldY = 4999.0;
    UpdateUnitType34(30);
    EXPECT_EQ(c.auxTimer, 1);
    for (int frame = 1; frame < 22; ++frame) {
        UpdateUnitType34(30);
        ASSERT_EQ(c.behaviourType, UnitTypeBrondCarrier) << frame;
        EXPECT_DOUBLE_EQ(c.speed, 6.0);
    }
    // The 22nd frame after passing frees the carrier and leaves a Brond whose auxTimer is 180, so
    // its next step is already past 180.
    UpdateUnitType34(30);
    EXPECT_EQ(c.alive, 0) << "the carrier is freed";
    int body = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeBrond) body = i;
    ASSERT_GE(body, 0) << "a Brond was dropped";
    EXPECT_EQ(gUnits[body].auxTimer, 180);
}

TEST_F(PiecesTest, ADropPodReleasesABrondAfter120FramesOrExplodesWithoutOne)
{
    for (uint8_t variant : {1, 0}) {
        // Clears the units between the two variants so the Brond count below sees only this pod's
        // release.
        PrepareStageUnits(0, 0);
        UnitRecord& pod = Place(30, UnitTypeDropPod, 3000.0, 3000.0);
        pod.variant = variant;
        // The pod's fall speed grows by 0.05 a frame, reaching 6.0 after 120 frames. The 121st
        // update ends it: it releases a Brond when its variant is nonzero, and otherwise releases
        // nothing.
        for (int frame = 1; frame <= 120; ++frame) UpdateUnitType51(30);
        ASSERT_EQ(pod.alive, 1);
        EXPECT_NEAR(pod.speed, 120 * 0.05, 1e-9) << "it falls faster each frame";
        UpdateUnitType51(30);
        EXPECT_EQ(pod.alive, 0);
        int bodies = 0;
        for (const UnitRecord& u : gUnits) bodies += u.alive && u.behaviourType == UnitTypeBrond;
        EXPECT_EQ(bodies, variant != 0 ? 1 : 0);
    }
}

TEST_F(PiecesTest, TheGrabHintSeesOnlyAFreeBodyOnScreen)
{
    // Counts only a body that is both on screen and free (nonzero variant).
    EXPECT_EQ(IsArmEnemyAlive(), 0);
    UnitRecord& b = PlaceFreeBody();
    EXPECT_EQ(IsArmEnemyAlive(), 1);
    b.onScreen = 0;
    EXPECT_EQ(IsArmEnemyAlive(), 0);
    b.onScreen = 1;
    b.variant = 0;
    EXPECT_EQ(IsArmEnemyAlive(), 0);
}

// ---- gems, launchers, emplacements, mines and remnants ------------------------------------------------------

TEST_F(PiecesTest, TheBigGemKeepsFullHitPointsSpinsBackWhileFlashingAndFreesItselfFromALostLauncher)
{
    UnitRecord& gem = Place(10, UnitTypeBigGem, 100.0, 100.0, UnitDrawKindBigGem);
    gem.maxHitPoints = 9999;
    gem.hitPoints = 12;
    gem.targetClass = 0;
    UpdateUnitType46(10);
    // Every update restores the gem to maxHitPoints, here from 12 back up to 9999.
    EXPECT_EQ(gem.hitPoints, 9999);
    EXPECT_NEAR(gem.steerTargetX, 0.05, 1e-12);
    gem.hitFlash = 10;
    UpdateUnitType46(10);
    // Unflashed, the spin adds 0.05 an update. While flashing, it also takes off 0.12, a net
    // -0.07.
    EXPECT_NEAR(gem.steerTargetX, 0.05 + 0.05 - 0.12, 1e-12);

    UnitRecord& launcher = Place(11, UnitTypeGemLauncher, 100.0, 150.0, UnitDrawKindGemLauncher);
    gem.parentUnit = 11;
    UpdateUnitType46(10);
    EXPECT_EQ(gem.parentUnit, 11);
    EXPECT_DOUBLE_EQ(gem.worldY, 100.0) << "a launcher does not carry it";
    // Once its launcher is dead, the gem unlinks and sets typeParam to 24 and variant to 1.
    launcher.alive = 0;
    UpdateUnitType46(10);
    EXPECT_EQ(gem.parentUnit, -1);
    EXPECT_EQ(gem.typeParam, 24);
    EXPECT_EQ(gem.variant, 1);
}

TEST_F(PiecesTest, OfTwoLaunchersNearAGemTheFirstToTestTakesItAndEachLinkCountsOnce)
{
    UnitRecord& gem = Place(50, UnitTypeBigGem, 1000.0, 1000.0, UnitDrawKindBigGem);
    gem.targetClass = 2;
    UnitRecord& first = Place(12, UnitTypeGemLauncher, 1100.0, 1000.0, UnitDrawKindGemLauncher);
    UnitRecord& second = Place(13, UnitTypeGemLauncher, 1000.0, 1159.0, UnitDrawKindGemLauncher);
    // The launchers stand 100, 159 and 160 px from the gem. Reach is strictly under 160.
    Place(14, UnitTypeGemLauncher, 1000.0, 840.0, UnitDrawKindGemLauncher); // exactly 160 px: out of reach
    gStageCounters[2] = 0; // the seatings the stage counts
    // A timer of 1 becomes 2 after the launcher's own step. That is even, so each launcher tests
    // for the gem this frame.
    for (int i = 12; i <= 14; ++i) gUnits[i].stateTimer = 1; // even after the step: they test this frame
    // Update order decides the partner. Launcher 12 links first, and launcher 13, although within
    // reach, finds the gem taken. The stage counter rises once for the one link.
    UpdateUnitType48(12);
    UpdateUnitType48(13);
    UpdateUnitType48(14);
    EXPECT_EQ(gem.parentUnit, 12);
    EXPECT_EQ(first.parentUnit, 50);
    EXPECT_EQ(second.parentUnit, -1);
    EXPECT_EQ(gem.targetClass, 0);
    EXPECT_EQ(gem.kindFlag, 5);
    EXPECT_EQ(first.kindFlag, 5);
    EXPECT_EQ(gStageCounters[2], 1) << "one seating counted";

    // When the partner gem is dead, the launcher unlinks and starts a flash effect of 20 frames in
    // the next effect slot.
    gem.hitPoints = 0;
    const int slot = gEffectSlotNext;
    UpdateUnitType48(12);
    EXPECT_EQ(first.parentUnit, -1) << "its partner died";
    EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeFlash);
    EXPECT_EQ(gEffectSlots[slot].timer, 20);
}

TEST_F(PiecesTest, TheVerticalEmplacementFiresWhenThePlayerIsWithin400PxInX)
{
    struct Case {
        double dx;
        int auxAfter;
        bool charged;
    } cases[] = {{399.0, 0, true}, {-399.0, 0, true}, {400.0, 301 - 12, false}, {-400.0, 301 - 12, false}};
    for (const Case& c : cases) {
        std::memset(gUnitLasers, 0, sizeof gUnitLasers);
        gUnitLaserNext = 0;
        UnitRecord& e = Place(15, UnitTypeLaserEmplacement, 5000.0 - c.dx, 9000.0);
        e.auxTimer = 300;
        UpdateUnitType45(15);
        EXPECT_EQ(e.auxTimer, c.auxAfter) << c.dx;
        EXPECT_EQ(gUnitLasers[0].state, c.charged ? LaserStateGlow : LaserStateFree);
        if (c.charged) {
            EXPECT_EQ(gUnitLasers[0].timer, 300);
            EXPECT_NEAR(e.steerTargetX, -kGamePi / 2.0, 1e-12);
        }
    }
}

TEST_F(PiecesTest, TheSniperFiresOnceAt1000AndIsGoneAt1300EvenWhenPlacedWithAlive2)
{
    std::memset(gUnitLasers, 0, sizeof gUnitLasers);
    gUnitLaserNext = 0;
    UnitRecord& s = Place(16, UnitTypeSniper, 5000.0, 4000.0);
    // alive 2 must still age and expire through the full UpdateUnits pass.
    s.alive = 2;
    s.auxTimer = 990;
    gPlayerVelocity[0] = 1.0;
    int shots = 0;
    for (int frame = 991; frame <= 1299; ++frame) {
        // A change in gUnitLaserNext marks a shot taken on this frame.
        const uint8_t next = gUnitLaserNext;
        UpdateUnits();
        shots += gUnitLaserNext != next;
        if (frame == 1000) {
            // The aim leads the player by 64 frames at velocity 1 in x, so it points at 5064
            // rather than 5000.
            EXPECT_NEAR(s.steerTargetX, AngleToPoint(5064.0, 5000.0, 5000.0, 4000.0), 1e-12) << "64 frames ahead";
            EXPECT_EQ(gUnitLasers[0].state, LaserStateLive);
        }
        ASSERT_NE(s.alive, 0) << frame;
    }
    EXPECT_EQ(shots, 1);
    UpdateUnits();
    EXPECT_EQ(s.alive, 0);
}

TEST_F(PiecesTest, AMineBursts121FramesIntoItsFuseOr31AfterThePlayerComesWithin100Px)
{
    struct Case {
        double distance;
        int frames;
    } cases[] = {{150.0, 121}, {90.0, 4 + 31}};
    for (const Case& c : cases) {
        UnitRecord& m = Place(17, UnitTypeMine, 5000.0, 5000.0 - c.distance, UnitDrawKindMine);
        m.variant = 2;
        m.stateTimer = 0;
        m.steerTargetY = 0.0;
        int frame = 0;
        while (m.behaviourType == UnitTypeMine && frame < 200) {
            // The mine is pinned in place each frame so that its own motion cannot change the
            // tested distance.
            m.worldX = 5000.0;
            m.worldY = 5000.0 - c.distance;
            UpdateUnitType21(17);
            ++frame;
        }
        EXPECT_EQ(frame, c.frames) << c.distance;
        EXPECT_EQ(m.hitPoints, 0);
    }
}

TEST_F(PiecesTest, AMineWakesWithin1600PxAndLightsItsFuseWithin160)
{
    // Within 1600 px the mine wakes to variant 1 at speed 3. Within 160 px it lights its fuse:
    // variant 2, timer reset to 0, speed 4.
    UnitRecord& m = Place(17, UnitTypeMine, 5000.0, 5000.0 - 1599.0, UnitDrawKindMine);
    m.steerTargetY = 1.0;
    m.stateTimer = 3;
    UpdateUnitType21(17);
    EXPECT_EQ(m.variant, 1);
    EXPECT_DOUBLE_EQ(m.speed, 3.0);
    m.worldY = 5000.0 - 159.0;
    m.stateTimer = 3;
    UpdateUnitType21(17);
    EXPECT_EQ(m.variant, 2);
    EXPECT_EQ(m.stateTimer, 0);
    EXPECT_DOUBLE_EQ(m.speed, 4.0);
}

TEST_F(PiecesTest, ARemnantCountsDownOnOddTicksStaysUnhittableAndFreesItselfBelowMinus64)
{
    UnitRecord& r = Place(18, UnitTypeBrondRemnant, 0.0, 0.0);
    r.typeParam = 24;
    r.stateTimer = -63;
    gSixFrameTick = 2;
    // On an even tick the countdown holds, but typeParam still flips from 24 to -24.
    UpdateUnitType33(18);
    EXPECT_EQ(r.stateTimer, -63);
    EXPECT_EQ(r.typeParam, -24);
    gSixFrameTick = 1;
    // On odd ticks it counts -63 to -64 and stays alive. The next odd tick gives -65, which frees
    // it.
    UpdateUnitType33(18);
    EXPECT_EQ(r.alive, 1) << "-64 is not below -64";
    UpdateUnitType33(18);
    EXPECT_EQ(r.alive, 0);
}

} // namespace

namespace {

// The families in a running stage: a Brond brought in by a drop pod seizes one of the wisps it lures while two
// RADIUS circle the player, frame after frame through the game's own passes.
TEST_F(PiecesTest, InARunningStageAPodBringsABrondThatSeizesALuredWisp)
{
    // Stage 5 is run through whole frames, so spawning, lure and seizing all come from the game's
    // own update passes.
    StartStage(5);
    gSpawnByClassOnly = 0; // placed as a stage's spawn list places them: any free record
    gEnemyFireEnabled = 1;
    const double px = gPlayer.worldX, py = gPlayer.worldY;
    const int pod = SpawnUnitType51(px + 150.0, py - 400.0, 1.3);
    ASSERT_GE(pod, 0);
    gUnits[pod].variant = 1;
    // The pod releases at 120, so a timer of 100 leaves about twenty frames of fall.
    gUnits[pod].stateTimer = 100; // its last twenty frames of the fall
    for (int k = 0; k < 3; ++k) SpawnUnitType0(px - 250.0 + 80.0 * k, py + 160.0, 0.0, -1);
    const int radius = SpawnUnitType17(px - 300.0, py - 200.0, 0.0);
    ASSERT_GE(radius, 0);
    // The first RADIUS unit is given no parent link.
    gUnits[radius].parentUnit = -1;
    SpawnUnitType17(px + 320.0, py + 120.0, 2.0);
    int body = -1;
    for (int f = 0; f < 260 && body < 0; ++f) {
        vqrunner::RunOneFrame();
        for (int i = 0; i < kUnitCount; ++i)
            if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeBrond && gUnits[i].steerTargetY == 0.0) body = i;
    }
    ASSERT_GE(body, 0) << "the pod released its Brond";
    // A released body starts at 180 or more, on its way to luring.
    EXPECT_GE(gUnits[body].auxTimer, 180);
    // Past 180 it calls the wisps near it and seizes the first that comes within 60 px.
    for (int f = 0; f < 120 && gUnits[body].parentUnit < 0; ++f) vqrunner::RunOneFrame();
    const int held = gUnits[body].parentUnit;
    ASSERT_GE(held, 0) << "a lured wisp was seized";
    EXPECT_EQ(gUnits[held].behaviourType, UnitTypeBrondHeld);
    EXPECT_EQ(gUnits[held].drawKind, UnitDrawKindGlowingWisp);
    // Within eight frames of the seizing, the body has armoured to 90 percent and become
    // untargetable.
    for (int f = 0; f < 8; ++f) vqrunner::RunOneFrame();
    EXPECT_EQ(gUnits[body].armourPercent, 90);
    EXPECT_EQ(gUnits[body].targetable, 0);
}

} // namespace
