// The reserved slots: the score gain with its gauge factor and bonus caption, the banners set by stage code,
// the skill announcement's lines, the goal caption, the big special effect's life, the defence bar and the
// heat field's random draws.
#include "tests/fx/fx_test_support.h"
#include "units/units.h"

#include <climits>
#include <cstring>

namespace {

using fxtest::EffectTest;

TEST_F(EffectTest, AddScoreAppliesTheGaugeFactorAndShowsBonusesOfAThousandOrMore)
{
    struct Case {
        int32_t points, gauge, added;
        bool caption;
    };
    const Case cases[] = {
        {999, 19999, 999, false},
        {1000, 19999, 100, true},
        {1000, 99200, 100, true},  // a bonus ignores the gauge
        {500, 20000, 500, false},  // factor 1 at the threshold
        {500, 60000, 250, false},
        {999, 99200, 9, false},    // the factor's floor, 0.01
        {999, 150000, 9, false},   // and it stays there
        {0, 60000, 0, false},
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        gScore[0] = 5;
        gGaugeValue = c.gauge;
        EXPECT_EQ(AddScore(c.points), c.added) << c.points << " at " << c.gauge;
        EXPECT_EQ(gScore[0], 5 + c.added) << c.points << " at " << c.gauge;
        EXPECT_EQ(gEffectSlots[kEffectSlotCaption].effectType, c.caption ? EffectTypeScoreBonus : EffectTypeFree)
            << c.points << " at " << c.gauge;
    }
}

TEST_F(EffectTest, TheScoreBonusCaptionCountsUpAndReplacesTheGoalCaption)
{
    ShowStageGoalCaption();
    AddScore(1000);
    const EffectSlot& e = gEffectSlots[kEffectSlotCaption];
    EXPECT_EQ(e.effectType, EffectTypeScoreBonus);
    EXPECT_EQ(e.paramA, 1000);
    EXPECT_EQ(e.paramB, 0);
    UpdateEffects();
    EXPECT_EQ(e.paramB, 1000);

    AddScore(200000);
    gStageFrame = 7;
    UpdateEffects();
    EXPECT_EQ(e.paramB, 63103 + 7);
    UpdateEffects();
    EXPECT_EQ(e.paramB, 2 * (63103 + 7));
    for (int k = 2; k < 300; ++k) UpdateEffects();
    EXPECT_EQ(e.timer, 300);
    UpdateEffects();
    EXPECT_EQ(e.effectType, EffectTypeFree);

    // A count near the top of the range stops at the bonus instead of wrapping past it.
    AddScore(INT32_MAX - 10);
    gEffectSlots[kEffectSlotCaption].paramB = INT32_MAX - 20;
    UpdateEffects();
    EXPECT_EQ(e.paramB, INT32_MAX - 10);
}

TEST_F(EffectTest, BannerCodesSetTheStageStates)
{
    gPlayerCharacter = 2;
    gMeleeChoice[2] = 1;
    gEffectSlots[kEffectSlotBanner].paramA = 9;
    TriggerBannerByCode(1);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeSkillAnnouncement);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].frame, 1);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].timer, 0);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].paramA, 0); // cleared first

    ResetEffectsForStage(0, 1);
    gEffectSlots[kEffectSlotBanner].paramA = 9;
    TriggerBannerByCode(5);
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeTrampleProps);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeForcedDark);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].paramA, 9); // not cleared

    ResetEffectsForStage(0, 1);
    TriggerBannerByCode(6);
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeTrampleProps);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeFree);
    TriggerBannerByCode(8);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeDefenceBar);

    ResetEffectsForStage(0, 1);
    for (uint32_t code : {0u, 2u, 3u, 4u, 7u, 9u, 0xFFFFFFFFu}) TriggerBannerByCode(code);
    for (int slot = kEffectSlotBigSpecial; slot < kEffectSlotCount; ++slot)
        EXPECT_EQ(gEffectSlots[slot].effectType, EffectTypeFree);
}

TEST_F(EffectTest, ForcedDarknessHoldsFor380FramesAndTheGoalCaptionFor360)
{
    TriggerBannerByCode(5);
    ShowStageGoalCaption();
    for (int k = 0; k < 360; ++k) {
        gForceDarkness = 0;
        UpdateEffects();
        ASSERT_EQ(gForceDarkness, 1) << k;
    }
    EXPECT_EQ(gEffectSlots[kEffectSlotCaption].effectType, EffectTypeGoalCaption);
    UpdateEffects();
    EXPECT_EQ(gEffectSlots[kEffectSlotCaption].effectType, EffectTypeFree);
    for (int k = 361; k < 380; ++k) UpdateEffects();
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeForcedDark);
    UpdateEffects();
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeFree);
}

// Line 1 of a set stands at (240, 200), drawn at x - 50 and clipped below y + 11: it rises in over 12
// frames from timer 100, is drawn on even timers only, and sinks out after 240 frames.
TEST_F(EffectTest, TheSkillAnnouncementRisesInOnEvenFramesAndSinksOut)
{
    ShowSkillAnnouncement(0);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].timer, 90);
    struct Case {
        int timer;
        bool line1Lit;
    };
    const Case cases[] = {
        {98, false}, {100, false}, {108, true}, {107, false}, {112, true}, {340, true},
        {344, true}, {353, false}, {440, false},
    };
    for (const Case& c : cases) {
        gEffectSlots[kEffectSlotBanner].timer = c.timer;
        fxtest::ClearCanvas();
        DrawEffects(0.0, 0.0);
        // Line 2 starts at y 220, so these rows hold only line 1.
        EXPECT_EQ(fxtest::LitPixels(150, 195, 700, 220) > 0, c.line1Lit) << "timer " << c.timer;
        EXPECT_EQ(fxtest::LitPixels(0, 211, 800, 220), 0) << "timer " << c.timer; // below line 1's clip
    }

    // It ends after timer 800; an unknown text set draws nothing.
    gEffectSlots[kEffectSlotBanner].timer = 800;
    UpdateEffects();
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeFree);
    ShowSkillAnnouncement(5);
    gEffectSlots[kEffectSlotBanner].timer = 200;
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0);
}

TEST_F(EffectTest, GoalCaptionsWithoutTextsStillShowTheStageLine)
{
    gStageNumber = 3;
    for (uint8_t goal : {uint8_t(0), uint8_t(2), uint8_t(9), uint8_t(10), uint8_t(255)}) {
        ResetEffectsForStage(0, 1);
        gStageGoalType = goal;
        ShowStageGoalCaption();
        EXPECT_EQ(gEffectSlots[kEffectSlotCaption].alphaParam, goal);
        gEffectSlots[kEffectSlotCaption].timer = 150; // at rest
        fxtest::ClearCanvas();
        DrawEffects(0.0, 0.0);
        EXPECT_GT(fxtest::LitPixels(330, 370, 700, 395), 0) << int(goal);
    }
}

TEST_F(EffectTest, TheBigSpecialEffectShrinksItsRingThenFinishesIntoABlackout)
{
    FinishBigEffect(); // nothing to finish
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeFree);

    StartBigEffectType40(100.0, 200.0, 0.5);
    EffectSlot& e = gEffectSlots[kEffectSlotBigSpecial];
    EXPECT_EQ(e.frame, 6283);
    EXPECT_EQ(e.paramA, 200);
    for (int k = 0; k < 19; ++k) UpdateEffects();
    EXPECT_EQ(e.paramA, 200);
    UpdateEffects(); // the 20th takes the sphere to 0 and already shrinks the ring
    EXPECT_EQ(e.scale, 0.0);
    EXPECT_EQ(e.paramA, 199);
    for (int k = 20; k < 120; ++k) UpdateEffects();
    EXPECT_EQ(e.paramA, 99);
    EXPECT_EQ(e.timer, 120);

    FinishBigEffect();
    for (int k = 0; k < 21; ++k) UpdateEffects();
    EXPECT_EQ(e.effectType, EffectTypeBigSpecial);
    EXPECT_EQ(e.paramA, 120);
    EXPECT_EQ(e.timer, 120 + 2 * 21);
    EXPECT_EQ(gBlackoutFrames, 0);
    UpdateEffects(); // sets 180, and the same pass counts the first frame off
    EXPECT_EQ(e.effectType, EffectTypeFree);
    EXPECT_EQ(gBlackoutFrames, 179);
    UpdateEffects();
    EXPECT_EQ(gBlackoutFrames, 178);

    // Finished the frame after its start, it ends on its first finishing update.
    StartBigEffectType40(0.0, 0.0, 0.0);
    UpdateEffects();
    FinishBigEffect();
    UpdateEffects();
    EXPECT_EQ(e.effectType, EffectTypeFree);
    EXPECT_EQ(gBlackoutFrames, 179);
}

TEST_F(EffectTest, EndingTheBigEffectOffStageSixOnlyClearsItsSlot)
{
    gStageNumber = 2;
    StartBigEffectType40(0.0, 0.0, 0.0);
    gEffectSlots[kEffectSlotBanner].effectType = EffectTypeDefenceBar;
    EndBigEffect();
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeFree);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].effectType, EffectTypeDefenceBar);

    StartFieldEffectType42();
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeHeatField);
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].timer, 1);
    EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].frame, 1);
}

// The bar spans 400 -/+ 150 f on rows 520..529 inside its outline.
TEST_F(EffectTest, TheDefenceBarShowsUnitZerosHealthInWidthAndColour)
{
    struct Case {
        int16_t hitPoints, maxHitPoints;
        int width;
        uint32_t colour;
    };
    const Case cases[] = {
        {1000, 1000, 300, 0x0099FF}, // (0, 153, 255)
        {300, 1000, 90, 0x89FF00},   // (137, 255, 0)
        {0, 1000, 0, 0},
        {50, 0, 0, 0},               // no maximum yet: an empty bar, no division by zero
    };
    gStageFrame = 700; // no label
    for (const Case& c : cases) {
        gEffectSlots[kEffectSlotBanner].effectType = EffectTypeDefenceBar;
        gUnits[0].hitPoints = c.hitPoints;
        gUnits[0].maxHitPoints = c.maxHitPoints;
        gUnits[0].hitFlash = 0;
        fxtest::ClearCanvas();
        DrawEffects(0.0, 0.0);
        int width = 0;
        for (int x = 249; x < 551; ++x) // inside the outline
            if (fxtest::PixelAt(x, 525) != 0) {
                ++width;
                EXPECT_EQ(fxtest::PixelAt(x, 525), c.colour) << x;
            }
        EXPECT_EQ(width, c.width) << c.hitPoints << "/" << c.maxHitPoints;
        if (c.width) {
            EXPECT_EQ(fxtest::PixelAt(400 - c.width / 2, 525), c.colour);
        }
    }

    // A hit flash turns it red or black by the stage frame and re-arms the label.
    gUnits[0].hitPoints = 1000;
    gUnits[0].maxHitPoints = 1000;
    gUnits[0].hitFlash = 5;
    gStageFrame = 705;
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_EQ(fxtest::PixelAt(400, 525), 0xFF0000u);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].timer, 119);

    // A paused frame draws the same bar and leaves the label's fade where it was.
    gPaused = 1;
    gUnits[0].hitFlash = 0;
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_EQ(fxtest::PixelAt(400, 525), 0x0099FFu);
    EXPECT_EQ(gEffectSlots[kEffectSlotBanner].timer, 119);
}

// Each of the 600 columns draws its strength from the kit generator: a draw pass that replays rely on.
TEST_F(EffectTest, OneHeatFieldFrameTakesExactly600Draws)
{
    KitSeedRandom(77);
    StartFieldEffectType42();
    KitRandomState before;
    KitGetRandomState(&before);
    DrawEffects(0.0, 0.0);
    KitRandomState after;
    KitGetRandomState(&after);

    KitSetRandomState(&before);
    for (int k = 0; k < 600; ++k) KitGetRandom(16);
    KitRandomState expected;
    KitGetRandomState(&expected);
    EXPECT_EQ(after.index, expected.index);
    EXPECT_EQ(0, std::memcmp(after.words, expected.words, sizeof after.words));
}

} // namespace
