// RADIUS against a scripted player: the shot rule by difficulty and the vanishing, the lead aim, the two
// tangents of the attack, evasion, the slide after a push, regeneration, the alert of the others, its blade
// and its summoning out of record 1.
#include "fx/effects.h"
#include "player/player.h"
#include "services/asset_layouts.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/support/draw_records.h"
#include "tests/fx/fx_test_support.h"
#include "units/units_local.h"

#include <cmath>
#include <vector>

namespace {

using ingametest::GameTest;

// Record index of the unit under test. It lies above the low records that some tests fill with an
// owner or a boss, and above 19, which the blade test uses as the record just before it.
constexpr int kUnit = 20;

class RadiusTest : public GameTest {
protected:
    // Puts the player at world (1000, 1000) with its lead point on itself and no velocity, on
    // normal difficulty with no darkness and enemy fire on. The camera follows no unit and the
    // stage is 4, so alerting is off until a test raises the stage.
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gPlayer = PlayerPose{400, 300, 0.0, 1000.0, 1000.0};
        gPlayerLeadPoint[0] = 1000.0;
        gPlayerLeadPoint[1] = 1000.0;
        gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
        gFlightAngle = 0.0;
        gFlightSpeed = 0.0;
        gDifficultyCode = DifficultyNormal;
        gBulletSpeedBonus = 0.0;
        gDarknessLevel = 0;
        gEnemyFireEnabled = 1;
        gCameraFollowUnit = -1;
        gStageCounters[5] = 4;
        gStageNumber = 4;
        gScore[0] = 0;
    }

    // ResetUnit comes first, so no field from an earlier case or loop pass survives.
    // FillUnitHistory runs only after the position is set.
    static UnitRecord& Place(int i, double x, double y, int variant = 0)
    {
        ResetUnit(i);
        UnitRecord& u = gUnits[i];
        u.alive = 1;
        u.onScreen = 1;
        u.behaviourType = UnitTypeRadius;
        u.drawKind = UnitDrawKindRadius;
        u.worldX = x;
        u.worldY = y;
        u.variant = uint8_t(variant);
        u.parentUnit = -1;
        u.hitPoints = 80;
        u.speed = 0.0;
        u.historyEnabled = 1;
        FillUnitHistory(i);
        return u;
    }

    // Counts the bullets a step adds by how far the ring's next index moved. Adding
    // kEnemyBulletCount before the modulo keeps a wrapped index positive: from count-2 to 1 gives
    // (1 - (count-2) + count) % count = 3. A count is exact only below kEnemyBulletCount.
    static int BulletsFiredBy(auto&& step)
    {
        const int32_t before = gEnemyBulletNext;
        step();
        return (gEnemyBulletNext - before + kEnemyBulletCount) % kEnemyBulletCount;
    }
};

TEST_F(RadiusTest, AShotFiresOnlyWhenTheDifficultyAllowsAndThenTheUnitVanishesWithoutScore)
{
    // The shot counter after the increment, mod 4, must not exceed the difficulty index.
    struct Case {
        uint8_t difficulty;
        int index;
    } cases[] = {{DifficultyEasy, 0}, {DifficultyNormal, 1}, {DifficultyHard, 2}, {DifficultyVeryHard, 3}};
    for (const Case& c : cases) {
        gDifficultyCode = c.difficulty;
        // animState is preset to shot-1, so the counter after the increment equals shot. On normal
        // (index 1), shots 1, 4, 5 and 8 fire and 2, 3, 6 and 7 hold. On easy, only 4 and 8 fire;
        // on very hard, every shot fires.
        for (int shot = 1; shot <= 8; ++shot) {
            UnitRecord& u = Place(kUnit, 500.0, 600.0);
            u.animState = uint8_t(shot - 1);
            const int bullets = BulletsFiredBy([] { FireRadiusShot(kUnit, 500.0, 600.0, 0.5, 3); });
            const bool fires = shot % 4 <= c.index;
            EXPECT_EQ(bullets, fires ? 3 : 0) << int(c.difficulty) << " shot " << shot;
            EXPECT_EQ(gUnits[kUnit].alive, fires ? 0 : 1) << "it vanishes only when it fires";
            if (fires) {
                EXPECT_EQ(gUnits[kUnit].behaviourType, 0) << "no wreck is left";
                // The afterimage is the last ring slot written and the expanding glow the slot
                // before it, so the glow goes in first. Adding kEffectRingSlots-1 before the
                // modulo wraps slot 0 back to the ring's end. The drift is trunc(12 cos 0.5) = 10
                // and trunc(12 sin 0.5) = 5.
                const int last = fxtest::LastRingSlot();
                const EffectSlot& after = gEffectSlots[last];
                EXPECT_EQ(after.effectType, EffectTypeAfterimage);
                EXPECT_EQ(after.timer, 64);
                EXPECT_EQ(after.paramA, TruncToInt(12.0 * std::cos(0.5)));
                EXPECT_EQ(after.paramB, TruncToInt(12.0 * std::sin(0.5)));
                EXPECT_EQ(gEffectSlots[(last + kEffectRingSlots - 1) % kEffectRingSlots].effectType,
                          EffectTypeExpandingGlow);
            } else {
                // A shot that holds fire still advances the counter, which is what spaces the next
                // firing shot.
                EXPECT_EQ(gUnits[kUnit].animState, shot);
            }
        }
    }
    // No vanishing on any difficulty added score.
    EXPECT_EQ(gScore[0], 0);
    gDifficultyCode = DifficultyVeryHard;
    // With enemy fire off, even very hard, where every shot would fire, yields no bullets and
    // keeps the unit.
    gEnemyFireEnabled = 0;
    Place(kUnit, 500.0, 600.0);
    EXPECT_EQ(BulletsFiredBy([] { FireRadiusShot(kUnit, 500.0, 600.0, 0.5, 3); }), 0);
    EXPECT_EQ(gUnits[kUnit].alive, 1) << "no fire, no vanishing";
}

TEST_F(RadiusTest, TheVanishingLeavesAnAfterimageThatDriftsBackAndFadesOverItsLast25Frames)
{
    // Only the strip it draws: cell 0 of RADIUS.png, as the unit images load it.
    ImageHandle cells[6] = {-1, -1, -1, -1, -1, -1};
    // Only one cell, cell 0, is loaded into the array. The global handle is saved here and
    // restored at the end so later tests see the old image.
    LoadImageStripByLayout("RES\\gra\\player\\RADIUS.png", cells, 0, 1);
    const ImageHandle previous = gRadiusImages[0];
    gRadiusImages[0] = cells[0];
    // At zoom 1 the drawn position is just the world position minus the origin passed to
    // DrawEffects.
    gCameraZoom = 1.0;
    gDifficultyCode = DifficultyVeryHard;
    Place(kUnit, 500.0, 600.0);
    FireRadiusShot(kUnit, 500.0, 600.0, 0.5, 3);
    const int slot = fxtest::LastRingSlot();
    const EffectSlot& e = gEffectSlots[slot];
    ASSERT_EQ(e.effectType, EffectTypeAfterimage);
    // Drift (10, 5) = trunc(12 x (cos, sin) 0.5), taken off each update and then cut to trunc(x 0.96): 10, 9, 8,
    // ... 1 and 5, 4, 3, 2, 1. Cell 0 of RADIUS at angle 0.5, scale 1, minus the origin (100, 200); alpha 10 x
    // timer below 25, no blend of its own before.
    struct Case {
        // The timer is 64 minus the updates. At 39 updates it is 25 and there is no blend. At 40
        // it is 24 and alpha is 240; at 63 it is 1 (alpha 10), and at 64 it is 0 (alpha 0).
        int updates, dx, dy, alpha; // alpha -1: none
    } cases[] = {{1, -10, -5, -1},  {2, -19, -9, -1},  {5, -40, -15, -1}, {10, -55, -15, -1},
                 {39, -55, -15, -1}, {40, -55, -15, 240}, {63, -55, -15, 10}, {64, -55, -15, 0}};
    vqtest::DrawRecording recording;
    int updates = 0;
    for (const Case& c : cases) {
        // The same effect slot is advanced cumulatively, so the cases must stay in increasing
        // order of updates.
        fxtest::UpdateEffectsUpTo(updates, c.updates);
        ASSERT_EQ(e.effectType, EffectTypeAfterimage) << "after " << c.updates;
        EXPECT_EQ(e.timer, 64 - c.updates);
        recording.Restart();
        // The blend is reset to none before drawing. A record that still shows BlendModeNone
        // therefore proves the afterimage set no blend of its own.
        KitSetDrawBlendMode(BlendModeNone, 255);
        DrawEffects(100.0, 200.0);
        const std::vector<KitDrawRecord> draws = vqtest::ImageDraws(gRadiusImages[0]);
        ASSERT_EQ(draws.size(), 1u) << "after " << c.updates;
        const KitDrawRecord& r = draws[0];
        EXPECT_EQ(r.x, 500 + c.dx - 100) << "after " << c.updates;
        EXPECT_EQ(r.y, 600 + c.dy - 200) << "after " << c.updates;
        EXPECT_DOUBLE_EQ(r.scaleX, 1.0) << "after " << c.updates;
        EXPECT_DOUBLE_EQ(r.angle, 0.5) << "after " << c.updates;
        EXPECT_EQ(r.blendMode, c.alpha < 0 ? BlendModeNone : BlendModeAlpha) << "after " << c.updates;
        if (c.alpha >= 0) {
            EXPECT_EQ(r.blendParam, c.alpha) << "after " << c.updates;
        }
    }
    // The 65th update takes the timer below 1 and clears the slot.
    UpdateEffects();
    EXPECT_NE(e.effectType, EffectTypeAfterimage) << "cleared once the timer is below 1";
    gRadiusImages[0] = previous;
    for (ImageHandle image : cells) KitDeleteHandle(image);
}

TEST_F(RadiusTest, AimLeadsByTheClosingSpeedAndAZeroDivisorGivesTheFixedCorrection)
{
    // The player moves (2, 1) per frame, so n frames of lead put the aim point n x (2, 1) from the
    // player. 47 frames give (1094, 1047), and -3 gives (994, 997), behind it.
    gPlayerVelocity[0] = 2.0;
    gPlayerVelocity[1] = 1.0;
    // Unit 500 px above the player; lead point d' px from the unit.
    struct Case {
        double leadDistance;
        uint8_t darkness;
        int frames; // frames of lead along the player's velocity
    } cases[] = {
        {490.0, 0, 47},   // trunc(500 * 8 / 10 * 0.125 + 0.5) - 3
        {490.0, 10, 46},  // a dim zone takes a frame
        {490.0, 41, 45},  // a dark one two
        {500.0, 0, -3},   // no closing speed: the denominator is 0
        {510.0, 0, -3},   // moving away: below 0
        {500.0, 50, -5},
    };
    for (const Case& c : cases) {
        Place(kUnit, 1000.0, 500.0);
        gPlayerLeadPoint[0] = 1000.0;
        // The lead point lies straight below the unit at leadDistance. The closing speed is 500
        // minus that: 10 for 490, 0 for 500 and negative for 510.
        gPlayerLeadPoint[1] = 500.0 + c.leadDistance;
        gDarknessLevel = c.darkness;
        AimRadius(kUnit);
        const double expected =
            AngleToPoint(1000.0 + c.frames * 2.0, 1000.0 + c.frames * 1.0, 1000.0, 500.0);
        EXPECT_DOUBLE_EQ(gUnits[kUnit].turnRate, expected) << c.leadDistance << " / " << int(c.darkness);
    }
}

TEST_F(RadiusTest, SuccessiveAttacksTakeTheTwoTangentsOfThe200PixelCircle)
{
    UnitRecord& u = Place(kUnit, 1000.0, 600.0, 1); // 400 px above the player
    const double toPlayer = AngleToPoint(1000.0, 1000.0, 1000.0, 600.0);
    // 200 / 400 = 0.5, so the offset from the straight line is pi/2 less acos 0.5. The tangent's
    // side is kept in the unit itself, because Place is not called again inside the loop.
    const double tangent = kGamePi / 2.0 - std::acos(200.0 / 400.0);
    for (int attack = 0; attack < 4; ++attack) {
        // Only the timer and position are reset, so every attack starts from the same spot. The
        // side alternates from one attack to the next: +1, -1, +1, -1.
        u.stateTimer = 0;
        u.worldX = 1000.0;
        u.worldY = 600.0;
        UpdateUnitType17(kUnit);
        const double side = attack % 2 == 0 ? 1.0 : -1.0;
        EXPECT_NEAR(u.heading, toPlayer + side * tangent, 1e-12) << "attack " << attack;
    }
}

TEST_F(RadiusTest, TrackingForEighteenFramesOrAPlayerWithin100PxStartsTheEvasion)
{
    UnitRecord& u = Place(kUnit, 1000.0, 0.0); // 1000 px away: it keeps circling
    u.stateTimer = 2;
    // Tracked by the camera and held 1000 px away, the unit stays in variant 0 for eighteen
    // updates. It switches on the nineteenth.
    gCameraFollowUnit = kUnit;
    for (int frame = 1; frame <= 18; ++frame) {
        u.worldX = 1000.0;
        u.worldY = 0.0;
        UpdateUnitType17(kUnit);
        ASSERT_EQ(u.variant, 0) << frame;
    }
    UpdateUnitType17(kUnit);
    EXPECT_EQ(u.variant, 2);
    EXPECT_EQ(u.stateTimer, 0);

    gCameraFollowUnit = -1;
    // At y 920 the unit is 80 px from the player, inside the 100 px that starts the evasion on a
    // check frame.
    UnitRecord& close = Place(kUnit, 1000.0, 920.0, 1);
    close.stateTimer = 3; // t becomes 4: 4 mod 3 = 1
    UpdateUnitType17(kUnit);
    EXPECT_EQ(close.variant, 2);
    UnitRecord& notYet = Place(kUnit, 1000.0, 920.0, 1);
    notYet.stateTimer = 4; // t 5 is not a check frame
    UpdateUnitType17(kUnit);
    EXPECT_EQ(notYet.variant, 1);
}

TEST_F(RadiusTest, OffScreenItRegainsTwentyHitPointsEveryFourthFrameUpToItsMaximum)
{
    UnitRecord& u = Place(kUnit, 9000.0, 9000.0);
    u.onScreen = 0;
    u.maxHitPoints = 100;
    u.hitPoints = 10;
    // The first update makes the timer 4 and adds 20 (10 to 30). Each fourth update after that
    // adds 20 more, reaching 50, 70 and 90. At timer 20, 110 is cut to the maximum of 100.
    u.stateTimer = 3;
    const int expected[] = {30, 30, 30, 30, 50, 50, 50, 50, 70, 70, 70, 70, 90, 90, 90, 90, 100};
    for (int hp : expected) {
        UpdateUnitType17(kUnit);
        EXPECT_EQ(u.hitPoints, hp) << "timer " << u.stateTimer;
    }
    EXPECT_DOUBLE_EQ(u.speed, 8.7) << "it heads back toward the player";
}

TEST_F(RadiusTest, TheStateTimerRunsUpTo167AndWrapsToZero)
{
    // Off screen in the circling state nothing else moves the timer.
    UnitRecord& u = Place(kUnit, 9000.0, 9000.0);
    u.onScreen = 0;
    u.stateTimer = 160;
    // After 167 the timer goes to 0, so a full turn is 168 updates. Starting from 2, 168 more
    // updates return it to 2.
    const int expected[] = {161, 162, 163, 164, 165, 166, 167, 0, 1, 2};
    for (int t : expected) {
        UpdateUnitType17(kUnit);
        EXPECT_EQ(u.stateTimer, t);
    }
    for (int frame = 0; frame < 168; ++frame) UpdateUnitType17(kUnit);
    EXPECT_EQ(u.stateTimer, 2) << "one turn of the timer is 168 frames";
}

TEST_F(RadiusTest, OnlyLaterStagesAlertTheOthersAndOnlyRecordsFiveAndUp)
{
    UnitRecord& firer = Place(kUnit, 1000.0, 600.0);
    firer.heading = 0.0;
    // Record 4 lies below five and stays untouched, though it is close and on screen.
    UnitRecord& low = Place(4, 1000.0, 700.0);
    // From record 30 the firer lies at (-200, +100), a positive angle from heading 0, which gives
    // +0.03. From record 31 it lies at (+200, -100), a negative angle, which gives -0.03.
    UnitRecord& right = Place(30, 1200.0, 500.0); // heading 0: the firer lies on its positive-angle side
    UnitRecord& left = Place(31, 800.0, 700.0);
    left.heading = 0.0;
    UnitRecord& hidden = Place(32, 1000.0, 500.0);
    hidden.onScreen = 0;
    AlertOtherRadius(kUnit);
    EXPECT_EQ(right.variant, 0) << "stage 4: nobody is alerted";
    gStageNumber = 5;
    AlertOtherRadius(kUnit);
    EXPECT_EQ(low.variant, 0);
    EXPECT_EQ(hidden.variant, 0);
    EXPECT_EQ(firer.variant, 0);
    for (const UnitRecord* o : {&right, &left}) {
        EXPECT_EQ(o->variant, 64);
        EXPECT_EQ(o->auxTimer, 0);
        EXPECT_DOUBLE_EQ(o->speed, 6.0);
    }
    EXPECT_DOUBLE_EQ(right.turnRate, 0.03);
    EXPECT_DOUBLE_EQ(left.turnRate, -0.03);
}

TEST_F(RadiusTest, APushMovesOnlyThePushedUnitAndTheSlideEndsInAShotWhenAimed)
{
    // Record 1 is a stage-4 rival, used to show that the push touches no record but the one named.
    UnitRecord& boss = Place(1, 300.0, 300.0);
    boss.behaviourType = UnitTypeStage4Rival;
    UnitRecord& u = Place(kUnit, 1000.0, 700.0);
    u.steerTargetX = kGamePi / 2.0; // facing the player below
    PushRadius(kUnit, 1000.0, 640.0);
    EXPECT_DOUBLE_EQ(boss.worldX, 300.0) << "the records at the start of the table stay put";
    EXPECT_DOUBLE_EQ(boss.worldY, 300.0);
    EXPECT_DOUBLE_EQ(u.speed, -12.0);
    EXPECT_NEAR(u.heading, kGamePi / 2.0, 1e-6) << "from the point toward the unit";
    EXPECT_NEAR(u.worldY, 640.0, 1e-9) << "ten steps of a tenth";
    EXPECT_NEAR(u.historyY[0], 640.0, 1e-9);
    // The unit is carried to the push point in ten steps of 6 px. historyY[9] holds the first step
    // at 694 and historyY[0] the last at 640.
    EXPECT_NEAR(u.historyY[9], 700.0 - 0.1 * 60.0, 1e-9) << "the first step";

    // -12 x 0.92 per frame rises above -0.05 after this many frames.
    int slideFrames = 0;
    // Counts speeds -12 x 0.92^k that are still at or below -0.05. Those are k = 0 to 65, 66 in
    // all, so the shot comes on the 66th update.
    for (double s = -12.0; s <= -0.05; s *= 0.92) ++slideFrames;
    for (int frame = 1; frame < slideFrames; ++frame) {
        UpdateUnitType17(kUnit);
        ASSERT_EQ(u.alive, 1) << frame;
        ASSERT_LT(u.speed, 0.0);
    }
    const int bullets = BulletsFiredBy([] { UpdateUnitType17(kUnit); });
    EXPECT_EQ(u.alive, 0) << "on screen and aimed: a last line and gone";
    EXPECT_EQ(bullets, 3);

    UnitRecord& away = Place(kUnit, 1000.0, 700.0);
    away.steerTargetX = kGamePi / 2.0;
    away.onScreen = 0; // off screen the slide ends quietly
    PushRadius(kUnit, 1000.0, 640.0);
    // Off screen, the same 66 updates leave the unit alive with its speed set to 1.
    for (int frame = 1; frame <= slideFrames; ++frame) UpdateUnitType17(kUnit);
    EXPECT_EQ(away.alive, 1);
    EXPECT_DOUBLE_EQ(away.speed, 1.0);
}

TEST_F(RadiusTest, ItDiesWithItsOwnerAndAUnitWithoutOwnerLivesOn)
{
    UnitRecord& owner = Place(3, 0.0, 0.0);
    owner.behaviourType = UnitTypeStage4Rival;
    owner.hitPoints = 0;
    UnitRecord& u = Place(kUnit, 1000.0, 0.0);
    // The owner in record 3 is a dead stage-4 rival. With parentUnit -1 the unit ignores it, and
    // only after parentUnit is set to 3 does the check frame destroy the unit.
    u.stateTimer = 2; // t 3: the every-third-frame check
    UpdateUnitType17(kUnit);
    EXPECT_EQ(u.alive, 1);
    u.parentUnit = 3;
    u.stateTimer = 2;
    UpdateUnitType17(kUnit);
    EXPECT_NE(u.behaviourType, UnitTypeRadius) << "destroyed with its owner";
    EXPECT_EQ(u.hitPoints, 0);
}

TEST_F(RadiusTest, TheBladeBeforeItRidesSixtyPixelsAheadAndTheFirstRecordHasNone)
{
    UnitRecord& first = Place(0, 100.0, 100.0);
    first.speed = 2.0;
    // Record 0 has no record before it to carry. It only moves by its speed along heading 0: 100 +
    // 2 = 102.
    MoveRadius(0);
    EXPECT_DOUBLE_EQ(first.worldX, 102.0);

    UnitRecord& blade = Place(kUnit - 1, 0.0, 0.0);
    // slotClass 7 marks record 19 as the blade that rides with the unit in record 20.
    blade.slotClass = 7;
    UnitRecord& u = Place(kUnit, 500.0, 500.0);
    u.steerTargetX = kGamePi / 2.0;
    struct Case {
        double bladeAngle;
        int animState;
        double scale;
    } cases[] = {{kGamePi / 2.0, 5, -1.0}, {0.0, 0, 0.5}, {kGamePi, 0, 0.5}, {kGamePi / 2.0 - 0.8, 0, std::cos(0.8) + 0.2}};
    for (const Case& c : cases) {
        gRadiusBladeAngle = c.bladeAngle;
        // steerTargetY is set to -1 before each case, so a value left from the case before cannot
        // pass.
        blade.steerTargetY = -1.0;
        MoveRadius(kUnit);
        EXPECT_NEAR(blade.worldX, u.worldX + 60.0 * std::cos(u.steerTargetX), 1e-9);
        EXPECT_NEAR(blade.worldY, u.worldY + 60.0, 1e-9);
        EXPECT_EQ(blade.animState, c.animState);
        EXPECT_NEAR(blade.steerTargetY, c.scale, 1e-9) << c.bladeAngle;
    }
}

TEST_F(RadiusTest, SpawnTakesTheBladeBeforeItAndTheSummonFliesOutOfRecordOne)
{
    // Records 0 to 9 are alive, so the summon lands in record 10, the first free one, and takes
    // record 9, of class 7, as its blade.
    for (int i = 0; i < kUnitCount; ++i) gUnits[i].alive = i < 10 ? 1 : 0;
    gUnits[9].slotClass = 7;
    gUnits[1].worldX = 200.0;
    gUnits[1].worldY = 400.0;
    const int i = SummonUnitType17(700.0, 400.0);
    ASSERT_EQ(i, 10);
    const UnitRecord& u = gUnits[i];
    EXPECT_EQ(u.behaviourType, UnitTypeRadius);
    EXPECT_EQ(u.drawKind, UnitDrawKindRadius);
    EXPECT_EQ(u.hitPoints, 160) << "80 doubled";
    EXPECT_EQ(u.variant, 94);
    EXPECT_EQ(u.spawnMark, 1);
    EXPECT_EQ(u.slotClass, 21);
    EXPECT_EQ(u.stateTimer, -54);
    EXPECT_DOUBLE_EQ(u.speed, 12.0);
    EXPECT_NEAR(u.heading, 0.0, 1e-9) << "from record 1 toward the point";
    EXPECT_NEAR(u.worldX, 700.0, 1e-9);
    // Record 1 at x 200 to the point at x 700 is 500 px, crossed in 25 steps of 0.04 x 500 = 20
    // px. The oldest entry, historyX[24], is 220, and the newest, historyX[0], is 700.
    EXPECT_NEAR(u.historyX[24], 200.0 + 0.04 * 500.0, 1e-9) << "each of the 25 steps left in the history";
    EXPECT_NEAR(u.historyX[0], 700.0, 1e-9);
    EXPECT_NE(u.pilotIndex, -1);
    const UnitRecord& blade = gUnits[9];
    EXPECT_EQ(blade.parentUnit, i);
    EXPECT_EQ(blade.hitPoints, 9999);
    EXPECT_EQ(blade.drawKind, UnitDrawKindBayonet);
    EXPECT_EQ(blade.kindFlag, 5);
}

TEST_F(RadiusTest, TheFlyInSlowsForFortyFiveFramesThenCircles)
{
    UnitRecord& u = Place(kUnit, 0.0, 0.0, 94);
    u.speed = 12.0;
    u.heading = 0.0;
    // For 44 updates the speed is cut by 0.9 each update. The 45th update sets variant 0 and
    // restores the speed of 12.
    for (int frame = 1; frame < 45; ++frame) UpdateUnitType17(kUnit);
    EXPECT_EQ(u.variant, 94);
    EXPECT_NEAR(u.speed, 12.0 * std::pow(0.9, 44), 1e-9);
    UpdateUnitType17(kUnit);
    EXPECT_EQ(u.variant, 0);
    EXPECT_DOUBLE_EQ(u.speed, 12.0);
}

} // namespace
