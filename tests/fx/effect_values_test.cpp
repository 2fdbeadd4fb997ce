// The captions of the reserved slots held to their places, colours and strengths as drawn: the score bonus's
// rise, fade and flashing colour, the goal caption's slide and two lines, and the skill announcement's lines.
#include "tests/fx/fx_test_support.h"
#include "tests/support/draw_records.h"

#include <string>

namespace {

using fxtest::EffectTest;
using vqtest::FindText;
using vqtest::Rgb;

// The row table is walked in ascending timer order. Each row first runs UpdateEffects until the
// caption slot reaches the row's timer, then draws one frame. The bonus line is found by its exact
// text and colour together, so a wrong count or a wrong flash colour both show up as a missing
// record.
TEST_F(EffectTest, TheScoreBonusStandsThenSinksAndFadesAndFlashesWhenCounted)
{
    vqtest::DrawRecording recording;
    gStageFrame = 1;
    AddScore(200000); // counts 63104 a frame: full on the fourth update
    // Shown amounts follow 63104 x timer, capped at 200000. Timer 3 gives 3 x 63104 = 189312.
    // Timer 4 would give 252416, so it shows the full 200000. The fade rows fit 6055 - 20 x timer:
    // 290 gives 255, 296 gives 135 and 300 gives 55.
    struct Case {
        int timer, stageFrame;
        const char* text;
        int y, strength;
        uint32_t colour;
    } cases[] = {
        {1, 1, "SCORE BONUS 63104", 200, 255, Rgb(255, 170, 170)},
        {3, 1, "SCORE BONUS 189312", 200, 255, Rgb(255, 170, 170)},
        {4, 1, "SCORE BONUS 200000", 200, 255, Rgb(255, 170, 170)}, // counted: 1 % 4 < 2
        {5, 2, "SCORE BONUS 200000", 200, 255, Rgb(255, 255, 255)}, // 2 % 4 >= 2 flashes white
        {290, 3, "SCORE BONUS 200000", 200, 255, Rgb(255, 255, 255)},
        {291, 4, "SCORE BONUS 200000", 200, 235, Rgb(255, 170, 170)}, // trunc(0.5 + 200), 6055 - 20 x 291
        {296, 6, "SCORE BONUS 200000", 203, 135, Rgb(255, 255, 255)},
        {300, 7, "SCORE BONUS 200000", 205, 55, Rgb(255, 255, 255)},
    };
    // Held by reference, so the while condition sees the timer that UpdateEffects advances.
    const EffectSlot& e = gEffectSlots[kEffectSlotCaption];
    // The timer is only ever advanced, never rewound, so each row's timer must not be lower than
    // the one before it.
    for (const Case& c : cases) {
        while (e.timer < c.timer) UpdateEffects();
        // The stage frame is set after the updates and before the draw. The draw then picks the
        // colour from this row's frame: 3, 6 and 7 give white, and 1 and 4 give the pink colour.
        gStageFrame = c.stageFrame;
        // Clears the records of earlier rows, so FindText sees only this frame's draw.
        recording.Restart();
        DrawEffects(0.0, 0.0);
        const KitDrawRecord* text = FindText(c.text, c.colour);
        // ASSERT rather than EXPECT, so a missing record ends the test before the pointer is read.
        ASSERT_NE(text, nullptr) << "timer " << c.timer;
        EXPECT_EQ(text->x, 260) << "timer " << c.timer;
        EXPECT_EQ(text->y, c.y) << "timer " << c.timer;
        EXPECT_EQ(text->blendMode, BlendModeAlpha) << "timer " << c.timer;
        // The bonus's strength is carried as the alpha blend parameter of the text draw.
        EXPECT_EQ(text->blendParam, c.strength) << "timer " << c.timer;
    }
}

// The caption's two lines slide in opposite directions by the same dx. Each line is drawn twice:
// in colour, and as a black shadow one pixel right and one pixel down.
TEST_F(EffectTest, TheGoalCaptionSlidesInAndOutWithItsTwoLines)
{
    vqtest::DrawRecording recording;
    gStageNumber = 3;
    gStageGoalType = 0;
    // Stage 3 with goal type 0 selects the English goal line checked below, and starts the caption
    // in the caption slot.
    ShowStageGoalCaption();
    // e = timer - 30; dx = trunc(40 sin(e x pi/80) - 40) coming in, trunc(20 - 20 cos((e - 290) x pi/40)) going.
    struct Case {
        int timer, dx, alpha; // alpha -1: no blend of its own
    } cases[] = {
        {40, -24, 62},   // sin(pi/8) = 0.3827
        {60, -3, 187},   // sin(3pi/8) = 0.9239
        {150, 0, -1},
        {330, 5, 125},   // cos(pi/4) = 0.7071
        {335, 12, 62},   // cos(3pi/8) = 0.3827
    };
    const EffectSlot& e = gEffectSlots[kEffectSlotCaption];
    // Compared byte for byte with the drawn text, spelling included.
    const std::string english = "Destroy All Red Target on Rader";
    for (const Case& c : cases) {
        while (e.timer < c.timer) UpdateEffects();
        recording.Restart();
        // The blend is forced to none before drawing. A caption line that sets no blend of its own
        // then records BlendModeNone, and that is what the alpha -1 row at timer 150 expects.
        KitSetDrawBlendMode(BlendModeNone, 255);
        DrawEffects(0.0, 0.0);
        const KitDrawRecord* stageLine = nullptr;
        const KitDrawRecord* stageShadow = nullptr;
        for (const KitDrawRecord& r : KitTestDrawRecords()) {
            // rfind with position 0 is a starts-with test. Only the "Stage 3  " prefix is pinned,
            // not the rest of that line. If several records match one colour, the last one wins.
            if (r.kind != 'T' || r.text.rfind("Stage 3  ", 0) != 0) continue;
            if (r.colour == Rgb(215, 255, 215)) stageLine = &r;
            // Colour 0 marks the black shadow copy of the stage line.
            if (r.colour == 0) stageShadow = &r;
        }
        ASSERT_NE(stageLine, nullptr) << "timer " << c.timer;
        ASSERT_NE(stageShadow, nullptr) << "timer " << c.timer;
        // The stage line moves right by dx from 340, while the English line below moves left by dx
        // from 350.
        EXPECT_EQ(stageLine->x, c.dx + 340) << "timer " << c.timer;
        EXPECT_EQ(stageLine->y, 376);
        EXPECT_EQ(stageShadow->x, c.dx + 341) << "timer " << c.timer;
        EXPECT_EQ(stageShadow->y, 377);
        EXPECT_DOUBLE_EQ(stageLine->scaleX, 0.6);
        EXPECT_DOUBLE_EQ(stageLine->scaleY, 0.5);
        const KitDrawRecord* line2 = FindText(english, Rgb(255, 115, 115));
        const KitDrawRecord* shadow2 = FindText(english, 0);
        ASSERT_NE(line2, nullptr) << "timer " << c.timer;
        ASSERT_NE(shadow2, nullptr) << "timer " << c.timer;
        EXPECT_EQ(line2->x, 350 - c.dx) << "timer " << c.timer;
        EXPECT_EQ(line2->y, 396);
        EXPECT_EQ(shadow2->x, 351 - c.dx) << "timer " << c.timer;
        EXPECT_EQ(shadow2->y, 397);
        EXPECT_DOUBLE_EQ(line2->scaleX, 0.54);
        EXPECT_DOUBLE_EQ(line2->scaleY, 0.45);
        // Both coloured lines must carry the same blend, so they fade together.
        for (const KitDrawRecord* r : {stageLine, line2}) {
            if (c.alpha < 0) {
                EXPECT_EQ(r->blendMode, BlendModeNone) << "timer " << c.timer;
            } else {
                EXPECT_EQ(r->blendMode, BlendModeAlpha) << "timer " << c.timer;
                EXPECT_EQ(r->blendParam, c.alpha) << "timer " << c.timer;
            }
        }
    }
}

// Skill 0's announcement has three green lines drawn in the banner slot. Each row gives, per line,
// where it must be drawn, or that it must be absent at that timer.
TEST_F(EffectTest, TheSkillAnnouncementLinesRiseToTheirPlacesAndSink)
{
    vqtest::DrawRecording recording;
    // Skill 0 is the one whose three texts are listed in the rows below.
    ShowSkillAnnouncement(0);
    struct Line {
        const char* text;
        int x, y; // -1: not drawn
    };
    struct Case {
        int timer;
        // Timer 104 shows only the first line, and 105 shows none, so the first line is not drawn
        // on every frame. Between 350 and 450 the first line disappears, and the other two move
        // down by 100 and 90.
        Line lines[3];
    } cases[] = {
        {104, {{"INVOKE BLASS DRAGON", 190, 208}, {"READY DRAGOON Pz.LAY", -1, -1}, {"READY REMOTE-EXPLODE FLARE", -1, -1}}},
        {105, {{"INVOKE BLASS DRAGON", -1, -1}, {"READY DRAGOON Pz.LAY", -1, -1}, {"READY REMOTE-EXPLODE FLARE", -1, -1}}},
        {122, {{"INVOKE BLASS DRAGON", 190, 200}, {"READY DRAGOON Pz.LAY", 170, 220}, {"READY REMOTE-EXPLODE FLARE", 150, 250}}},
        {350, {{"INVOKE BLASS DRAGON", 190, 210}, {"READY DRAGOON Pz.LAY", 170, 220}, {"READY REMOTE-EXPLODE FLARE", 150, 240}}},
        {450, {{"INVOKE BLASS DRAGON", -1, -1}, {"READY DRAGOON Pz.LAY", 170, 320}, {"READY REMOTE-EXPLODE FLARE", 150, 330}}},
    };
    // The banner slot, not the caption slot, carries this announcement.
    const EffectSlot& e = gEffectSlots[kEffectSlotBanner];
    for (const Case& c : cases) {
        while (e.timer < c.timer) UpdateEffects();
        recording.Restart();
        DrawEffects(0.0, 0.0);
        for (const Line& l : c.lines) {
            const KitDrawRecord* text = FindText(l.text, Rgb(0, 255, 0));
            // A row with x below 0 requires that no record matches that text in green.
            if (l.x < 0) {
                EXPECT_EQ(text, nullptr) << l.text << " at timer " << c.timer;
                continue;
            }
            ASSERT_NE(text, nullptr) << l.text << " at timer " << c.timer;
            EXPECT_EQ(text->x, l.x) << l.text << " at timer " << c.timer;
            EXPECT_EQ(text->y, l.y) << l.text << " at timer " << c.timer;
            EXPECT_DOUBLE_EQ(text->scaleY, 0.6);
            // Every drawn line must use the 20-size menu font image and a y scale of 0.6.
            EXPECT_EQ(text->image, gMenuFont20);
        }
    }
}

// Four glow rings 8 updates apart: ring j at p = (age + 8j) mod 32 rises (p + 6) x s above the flame, shrinks
// as 0.06 + 0.004 (64 - p) times s, fades as 64 - 2p, and every other ring is mirrored.
TEST_F(EffectTest, SoulFireGlowRingsRiseShrinkAndFadeByTheirPhase)
{
    // The images must be loaded so the glow draws reference gSoulFireGlowImages.
    LoadImages();
    SpawnDriftingSoulFire(500, 300); // size 2 at (500, 312)
    // Scans the whole pool and keeps the last record of the static kind. This is the fire the
    // spawn call is expected to have left.
    int index = -1;
    for (int i = 0; i < kSoulFireCount; ++i)
        if (gSoulFires[i].kind == SoulFireKindStatic) index = i;
    ASSERT_GE(index, 0);
    vqtest::DrawRecording recording;
    // The checks run twice, five updates apart, so the rings are tested at two different ages and
    // their phases move on between checks.
    for (int frame = 0; frame < 2; ++frame) {
        for (int k = 0; k < 5; ++k) UpdateSoulFires(0.0, 0.0);
        const SoulFire& f = gSoulFires[index];
        recording.Restart();
        // Drawing with a first argument of 100 puts the flame's x of 500 at 400, as the check on
        // the next lines expects.
        DrawSoulFires(100.0, 0.0);
        const auto glows = vqtest::ImageDraws(gSoulFireGlowImages[1]);
        ASSERT_EQ(glows.size(), 4u);
        for (int j = 0; j < 4; ++j) {
            // Worked case: at age 13, ring 3 has phase (13 + 24) % 32 = 5. It is drawn at y = 312
            // - 11 x 2 = 290, with scale (0.06 + 0.004 x 59) x 2 = 0.592 and additive strength 64
            // - 10 = 54.
            const int p = (f.age + 8 * j) % 32;
            const KitDrawRecord& g = glows[size_t(j)];
            EXPECT_EQ(g.x, 400) << "ring " << j;
            EXPECT_EQ(g.y, int(312 - (p + 6) * 2.0)) << "ring " << j << " at phase " << p;
            EXPECT_EQ(g.more[0], 32);
            EXPECT_EQ(g.more[1], 32);
            EXPECT_DOUBLE_EQ(g.scaleX, (0.06 + 0.004 * (64 - p)) * 2.0) << "ring " << j << " at phase " << p;
            EXPECT_EQ(g.blendMode, BlendModeAdd);
            EXPECT_EQ(g.blendParam, 64 - 2 * p) << "ring " << j << " at phase " << p;
            EXPECT_EQ(g.fill, j % 2) << "odd rings are mirrored";
        }
    }
}

} // namespace
