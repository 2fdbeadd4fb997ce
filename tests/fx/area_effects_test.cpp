// Area, blast and cloud effects: the clouds' schedules, the blast's four damage updates, the life-scaled blast,
// the pickup stream's glow, shock rings that follow, the drop and the blue glow's draws in the draw pass.
#include "tests/fx/fx_test_support.h"
#include "tests/support/draw_records.h"
#include "units/units.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using fxtest::EffectTest;

// A target the area damage can reach: on screen, hit radius 5, plenty of hit points, no armour.
void PlaceTarget(int i, double x, double y)
{
    // Only the fields the area damage reads are set here; every other field of the unit keeps
    // whatever it held before.
    UnitRecord& u = gUnits[i];
    u.alive = 1;
    u.onScreen = 1;
    u.typeParam = 5;
    u.hitPoints = 30000;
    u.maxHitPoints = 30000;
    u.worldX = x;
    u.worldY = y;
    u.pilotIndex = -1;
}

TEST_F(EffectTest, ABlastCloudHurtsOnFourUpdatesAlternatingItsNearAndFarReach)
{
    // Near (16 x scale) on the updates leaving 32 and 30, far (48 x scale) on 31 and 29.
    PlaceTarget(10, 1010.0, 1000.0); // always within reach
    PlaceTarget(11, 1060.0, 1000.0); // only within the far reach
    PlaceTarget(12, 1200.0, 1000.0); // never
    // The spawn's first argument, 10, is kept in paramA, and a scale argument of 2.0 becomes an
    // angle of 0.2, the growth per update.
    SpawnEffectOfType(10, EffectTypeBlastCloud, 1000.0, 1000.0, 2, 0.0, 2.0);
    const EffectSlot& e = gEffectSlots[0];
    EXPECT_EQ(e.timer, 34);
    EXPECT_EQ(e.paramA, 10);
    EXPECT_DOUBLE_EQ(e.angle, 0.2);
    int hits[3][8] = {};
    // Each update's damage is the drop in hit points across it, so hits[k][u] is what target k
    // lost on update u + 1.
    for (int update = 1; update <= 8; ++update) {
        int before[3];
        for (int k = 0; k < 3; ++k) before[k] = gUnits[10 + k].hitPoints;
        UpdateEffects();
        for (int k = 0; k < 3; ++k) hits[k][update - 1] = before[k] - gUnits[10 + k].hitPoints;
    }
    // The timer starts at 34 and falls by one an update, so updates 2 to 5 leave it at 32, 31, 30
    // and 29. The 10 px target is inside both reaches on all four. The 60 px one is hit only on
    // the far updates 3 and 5. Each hit takes 10, the same as paramA.
    const int nearHits[8] = {0, 10, 10, 10, 10, 0, 0, 0};
    const int farHits[8] = {0, 0, 10, 0, 10, 0, 0, 0};
    for (int u = 0; u < 8; ++u) {
        EXPECT_EQ(hits[0][u], nearHits[u]) << "update " << u + 1;
        EXPECT_EQ(hits[1][u], farHits[u]) << "update " << u + 1;
        EXPECT_EQ(hits[2][u], 0) << "update " << u + 1;
    }
    // Growth 0.2 + 0.03 a frame while the timer is above 26, then the cloud fades by 24 a frame.
    EXPECT_NEAR(gEffectSlots[0].scale, 1.0 + 8 * 0.03 + 7 * 0.2, 1e-9);
    // The cloud drifts 1.5 px along x an update, so it sits at 1012 after eight.
    EXPECT_NEAR(gEffectSlots[0].worldX, 1000.0 + 8 * 1.5, 1e-9);
    // Updates 9 to 22 take the timer from 26 down to 12, all in the fading phase.
    for (int u = 9; u <= 22; ++u) UpdateEffects();
    EXPECT_EQ(gEffectSlots[0].timer, 12);
    // 255 - 360 = -105: the alpha is let run below zero rather than held at it.
    EXPECT_EQ(gEffectSlots[0].alphaParam, 255 - 15 * 24);
    UpdateEffects();
    EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeFree) << "ends once the timer is 12 or less";
}

TEST_F(EffectTest, TheLifeScaledBlastGrowsAsThePlayerWeakens)
{
    struct Case {
        int life, damage;
        int subKind;
        double growth, size;
    };
    // Life above 600, and life 400, give the damage itself as subKind, with growth 0.05 and size
    // 0.04. Life of exactly 600 gives zeros. Life 0 triples all three, so damage 40 gives 120, and
    // damage 100 gives 300, held at 255.
    const Case cases[] = {
        {601, 40, 40, 0.05, 0.04},  {5000, 40, 40, 0.05, 0.04}, {600, 40, 0, 0.0, 0.0},
        {400, 40, 40, 0.05, 0.04},  {0, 40, 120, 0.15, 0.12},   {0, 100, 255, 0.15, 0.12}, // held at the byte's top
    };
    for (const Case& c : cases) {
        // Clearing the slots each case puts the cloud, the blast and the scatter particle in slots
        // 0, 1 and 2.
        ResetEffectsForStage(0, 1);
        gLife = c.life;
        SpawnEffectType24ByLife(c.damage, 300.0, 300.0, 0.0);
        const EffectSlot& cloud = gEffectSlots[0];
        const EffectSlot& blast = gEffectSlots[1];
        EXPECT_EQ(cloud.effectType, EffectTypeBlastCloudSmall);
        EXPECT_EQ(cloud.subKind, c.subKind) << c.life << "/" << c.damage;
        EXPECT_NEAR(cloud.angle, c.growth, 1e-12) << c.life;
        EXPECT_EQ(blast.effectType, EffectTypeMeteorBlast);
        EXPECT_EQ(blast.frame, 2);
        EXPECT_NEAR(blast.scale, c.size, 1e-12) << c.life;
        EXPECT_EQ(gEffectSlots[2].effectType, EffectTypeScatterParticle);
    }
}

TEST_F(EffectTest, ADarkCloudCountsInThenDarkensAndFizzlesMissilesEveryFourthFrame)
{
    const int timer = 256;
    SpawnEffectType6Or39(timer, 0, 400.0, 300.0);
    EffectSlot& e = gEffectSlots[0];
    e.alphaParam = 1; // the missile explosion's kind
    gPlayer.worldX = 450.0; // 50 px from the cloud, within 3 x 26
    gPlayer.worldY = 300.0;
    PlayerMissile& m = gPlayerMissiles[0];
    m.state = 2;
    m.x = 420.0;
    m.y = 300.0;
    int fizzles = 0, firstAt = 0, lastAt = 0;
    // For the first 20 updates the frame counts up with the update while the timer still falls,
    // from 256 to 236.
    for (int update = 1; update <= 20; ++update) {
        gForceDarkness = 0;
        UpdateEffects();
        EXPECT_EQ(e.frame, update);
        EXPECT_EQ(gForceDarkness, 0) << "only counting in";
    }
    EXPECT_EQ(e.timer, 236);
    while (e.effectType == EffectTypeDarkCloud) {
        // The missile is re-armed each update, so a set fizzle flag shows what this update alone
        // did.
        m.fizzle = 0;
        m.speed = 10.0;
        gForceDarkness = 0;
        UpdateEffects();
        // The update that frees the slot is not checked for darkness.
        if (e.effectType != EffectTypeDarkCloud) break;
        EXPECT_EQ(gForceDarkness, 1) << "the player sits inside the cloud";
        if (m.fizzle) {
            ++fizzles;
            if (!firstAt) firstAt = e.timer;
            lastAt = e.timer;
            EXPECT_EQ(e.timer % 4, 0);
        }
    }
    // Fizzles fall on timers 232, 228, ..., 20: (232 - 20) / 4 + 1 = 54.
    EXPECT_EQ(fizzles, 54);
    EXPECT_EQ(firstAt, 232);
    EXPECT_EQ(lastAt, 20);
}

TEST_F(EffectTest, ASkillCloudHitsForSixEveryFourthFrameAndShrinksWhileCountingIn)
{
    PlaceTarget(20, 430.0, 300.0);
    SpawnEffectType6Or39(0, 1, 400.0, 300.0);
    const EffectSlot& e = gEffectSlots[0];
    EXPECT_EQ(e.effectType, EffectTypeSkillCloud);
    // The timer starts at 72 and drops to 52 over the twenty updates.
    EXPECT_EQ(e.timer, 72);
    int hitTimers = 0;
    for (int update = 1; update <= 20; ++update) {
        const int before = gUnits[20].hitPoints;
        UpdateEffects();
        if (before != gUnits[20].hitPoints) {
            EXPECT_EQ(before - gUnits[20].hitPoints, 6);
            EXPECT_EQ(e.timer % 4, 1);
            ++hitTimers;
        }
    }
    // Only timers with a remainder of 1 mod 4 hit, which gives five hits between 71 and 52.
    EXPECT_EQ(hitTimers, 5); // timers 69, 65, 61, 57, 53
    // Shrinking by 0.96 an update from 3.0 leaves about 1.33 after twenty updates.
    EXPECT_NEAR(e.scale, 3.0 * std::pow(0.96, 20), 1e-9);
}

TEST_F(EffectTest, OnlyTheNewestStreamDrawsTheGlowAtTheGauge)
{
    LoadImages();
    SpawnEffectType2(400, 538);
    EXPECT_EQ(gEffectSlots[0].paramA, 0) << "a stream from the gauge's height has no step";
    SpawnEffectType2(600, 100);
    // The step is the height below the gauge's 538 times 0.044: 538 - 100 = 438, and int(19.272) =
    // 19.
    EXPECT_EQ(gEffectSlots[1].paramA, int(438 * 0.044));
    EXPECT_EQ(gLastStreamSlot, 1);
    gEffectSlots[0].timer = 20; // too late for any ribbon segment: only a glow could show
    auto glowPixels = [] {
        fxtest::ClearCanvas();
        DrawEffects(0.0, 0.0);
        // This box surrounds the gauge point (190, 538) where the glow is drawn.
        return fxtest::LitPixels(170, 518, 211, 559);
    };
    ClearEffectSlot(1); // the newest ends: its slot number no longer names a stream
    EXPECT_EQ(glowPixels(), 0) << "the older stream never draws the glow";
    // Pointing the newest-stream slot back at slot 0 makes the older stream draw the glow.
    gLastStreamSlot = 0;
    EXPECT_GT(glowPixels(), 0);
}

TEST_F(EffectTest, TheStreamsEndGlowGrowsAndFadesAtTheGaugePointWithoutZoom)
{
    LoadImages();
    gCameraZoom = 0.5; // HUD points: no zoom applies
    SpawnEffectType2(300, 300); // an older stream: never a glow
    SpawnEffectType2(600, 100);
    const EffectSlot& e = gEffectSlots[gLastStreamSlot];
    // Scale 0.2, + 0.2 an update while below 1.2, then + 0.05. Below timer 28 the glow is alpha blended at
    // 7 x timer + 55, above it keeps the ribbon's add 185. Cell 7 after it, blend none, at 0.8 (timer mod 4
    // below 2) or 0.6, times timer x 0.1 below 10.
    struct Case {
        int timer;
        double scale;
        int glowBlend, glowStrength;
        double cellScale;
    } cases[] = {
        {59, 0.4, BlendModeAdd, 185, 0.6},    {55, 1.2, BlendModeAdd, 185, 0.6},    {40, 1.95, BlendModeAdd, 185, 0.8},
        {28, 2.55, BlendModeAdd, 185, 0.8},   {27, 2.6, BlendModeAlpha, 244, 0.6}, {12, 3.35, BlendModeAlpha, 139, 0.8},
        {9, 3.5, BlendModeAlpha, 118, 0.72}, {2, 3.85, BlendModeAlpha, 69, 0.12}, {0, 3.95, BlendModeAlpha, 55, 0.0},
    };
    // The recording is restarted per case, so the image draws read back are those of that case's
    // single draw pass.
    vqtest::DrawRecording recording;
    for (const Case& c : cases) {
        while (e.timer > c.timer) UpdateEffects();
        recording.Restart();
        DrawEffects(0.0, 0.0);
        const std::vector<KitDrawRecord> glows = vqtest::ImageDraws(gEffectImages[31]);
        const std::vector<KitDrawRecord> cells = vqtest::ImageDraws(gEffectImages[15 + 7]);
        ASSERT_EQ(glows.size(), 1u) << "timer " << c.timer << ": the newest stream's glow only";
        ASSERT_EQ(cells.size(), 1u) << "timer " << c.timer;
        EXPECT_EQ(glows[0].x, 190) << "timer " << c.timer;
        EXPECT_EQ(glows[0].y, 538) << "timer " << c.timer;
        EXPECT_NEAR(glows[0].scaleX, c.scale, 1e-9) << "timer " << c.timer;
        EXPECT_EQ(glows[0].angle, 0.0) << "timer " << c.timer;
        EXPECT_EQ(glows[0].blendMode, c.glowBlend) << "timer " << c.timer;
        EXPECT_EQ(glows[0].blendParam, c.glowStrength) << "timer " << c.timer;
        EXPECT_EQ(cells[0].x, 190) << "timer " << c.timer;
        EXPECT_EQ(cells[0].y, 538) << "timer " << c.timer;
        EXPECT_NEAR(cells[0].scaleX, c.cellScale, 1e-9) << "timer " << c.timer;
        EXPECT_EQ(cells[0].blendMode, BlendModeNone) << "timer " << c.timer;
    }
}

TEST_F(EffectTest, AStreamsRibbonLeavesFromItsStartAndShortensAsItsTimerFalls)
{
    LoadImages();
    SpawnEffectType2(600, 100);
    gLastStreamSlot = -1; // the ribbon alone
    gEffectSlots[0].timer = 60;
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_GT(fxtest::LitPixels(170, 518, 211, 559), 0) << "segment 17 reaches the gauge";
    gEffectSlots[0].timer = 29;
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_GT(fxtest::LitPixels(170, 518, 211, 559), 0) << "the last segment shows down to timer 29";
    // At timer 28 the last segment, 17, needs a timer above 62 - 34 = 28, so no segment shows and
    // the whole canvas stays dark.
    gEffectSlots[0].timer = 28;
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0) << "segment k shows only while the timer is above 62 - 2k";
}

TEST_F(EffectTest, AShockRingFollowsThePlayerOrItsUnitAndAnUnknownUnitStaysPut)
{
    struct Case {
        int unit;
        double x, y; // where the ring is after the update
    };
    gPlayer.worldX = 700.0;
    gPlayer.worldY = 650.0;
    gUnits[30].worldX = 1500.0;
    gUnits[30].worldY = 1600.0;
    // Unit -1 is the player and 30 a real unit; -2, 124 and 9999 are treated as no unit, so the
    // ring stays at its spawn point (100, 200).
    for (const Case c : {Case{-1, 700, 650}, Case{30, 1500, 1600}, Case{-2, 100, 200}, Case{124, 100, 200},
                         Case{9999, 100, 200}}) {
        ResetEffectsForStage(0, 1);
        gScreenFlashLevel = 0;
        SpawnShockRingWithFlash(c.unit, 100.0, 200.0);
        const EffectSlot& e = gEffectSlots[0];
        EXPECT_EQ(e.screenX, 0) << "mode 0";
        // A ring raises the screen flash to 40, with a step of 20, when no stronger flash is
        // already showing.
        EXPECT_EQ(gScreenFlashLevel, 40);
        EXPECT_EQ(gScreenFlashStep, 20);
        UpdateEffects();
        EXPECT_EQ(e.worldX, c.x) << c.unit;
        EXPECT_EQ(e.worldY, c.y) << c.unit;
        // One update shrinks the ring from 6.0 by 0.94, to 5.64, and raises its alpha from -1 by
        // 12.
        EXPECT_DOUBLE_EQ(e.scale, 6.0 * 0.94);
        EXPECT_EQ(e.alphaParam, -1 + 12);
        fxtest::ClearCanvas();
        DrawEffects(0.0, 0.0); // draws with the mode kept in screenX
        EXPECT_EQ(e.screenX, 0);
    }
    // A stronger flash already showing is left alone.
    gScreenFlashLevel = 90;
    SpawnShockRingWithFlash(-1, 0.0, 0.0);
    EXPECT_EQ(gScreenFlashLevel, 90);
}

TEST_F(EffectTest, ADelayedDropLeavesItsWandOrScrollWithAWholeRadianHeading)
{
    for (int kind : {0, 1}) {
        ResetEffectsForStage(0, 1);
        // With every unit dead beforehand, the one live unit afterwards can only be the drop.
        for (UnitRecord& u : gUnits) u.alive = 0;
        SpawnSlashArcEffect(kind, 1000.0, 1000.0, 2.7);
        const EffectSlot& e = gEffectSlots[0];
        EXPECT_EQ(e.effectType, EffectTypeDelayedDrop);
        // The drop point lies 200 px from the spawn point along the given heading.
        EXPECT_NEAR(e.worldX, 1000.0 + 200 * std::cos(2.7), 1e-9);
        for (int update = 1; update < 12; ++update) UpdateEffects();
        int live = 0;
        for (const UnitRecord& u : gUnits) live += u.alive != 0;
        EXPECT_EQ(live, 0) << "nothing before the twelfth update";
        UpdateEffects();
        EXPECT_EQ(e.effectType, EffectTypeFree);
        int dropped = -1;
        for (int i = 0; i < kUnitCount; ++i)
            if (gUnits[i].alive) dropped = i;
        ASSERT_GE(dropped, 0) << kind;
        // Kind 0 drops behaviour 38, and kind 1 drops 39.
        EXPECT_EQ(gUnits[dropped].behaviourType, kind == 0 ? 38 : 39);
        EXPECT_EQ(gUnits[dropped].heading, 2.0) << "trunc of the slot's angle";
    }
}

TEST_F(EffectTest, TheBlueGlowTakesTwoKitDrawsOnItsFlickerFramesOnly)
{
    LoadImages();
    EffectSlot& e = gEffectSlots[5];
    e.effectType = EffectTypeBlueGlow;
    e.worldX = 400.0;
    e.worldY = 300.0;
    e.scale = 1.0;
    e.alphaParam = 200;
    for (int timer : {15, 14, 8, 7}) {
        e.timer = timer;
        // The expected state is what the generator holds after exactly two draws of 400 from seed
        // 5. The draw pass is then run from the same seed, so equal states mean it drew exactly
        // those two numbers.
        KitSeedRandom(5);
        const int a = KitGetRandom(400), b = KitGetRandom(400);
        KitRandomState expected;
        KitGetRandomState(&expected);
        KitSeedRandom(5);
        DrawEffectsBackLayer(0.0, 0.0);
        KitRandomState after;
        KitGetRandomState(&after);
        // Of the timers tried, only 15 and 7 leave 7 mod 8, so those two draw and take random
        // numbers; 14 and 8 touch neither.
        const bool flicker = timer % 8 == 7;
        EXPECT_EQ(after.index == expected.index && std::memcmp(after.words, expected.words, sizeof after.words) == 0,
                  flicker)
            << timer;
        if (flicker) {
            // The two draws become offsets centred on zero by taking 200 off each.
            EXPECT_EQ(e.paramA, a - 200);
            EXPECT_EQ(e.paramB, b - 200);
        }
    }
}

TEST_F(EffectTest, FlameDebrisThrowsThreeEmittersThatFallAndSmoke)
{
    SpawnEffectType25(123.4, 56.7, 0.5);
    const int c1 = int(123.4 * 10) % 15 - 7;
    const int c3 = int(56.7 * 10) % 15 - 7;
    // Here c1 = 1234 % 15 - 7 = -3 and c3 = 567 % 15 - 7 = 5, so the three headings are -1.87, 1.2
    // and 0.0. The third emitter therefore moves at (300, 0).
    const double directions[3] = {c1 * 0.1 - 1.57, 0.5 + 1.0 + c1 * 0.1, c3 * 0.1 + 0.5 - 1.0};
    for (int k = 0; k < 3; ++k) {
        const EffectSlot& e = gEffectSlots[k];
        EXPECT_EQ(e.effectType, EffectTypeFlameDebris);
        EXPECT_EQ(e.timer, 52);
        EXPECT_EQ(e.paramA, int(300 * std::cos(directions[k]))) << k;
        EXPECT_EQ(e.paramB, int(300 * std::sin(directions[k]))) << k;
    }
    const int before = gParticleNext;
    UpdateEffects();
    EXPECT_EQ(gParticleNext - before, 6) << "a flame and a smoke puff per emitter";
    const int vx = gEffectSlots[0].paramA;
    for (int update = 2; update <= 12; ++update) UpdateEffects();
    // The timer starts at 52, so twelve updates pass 41 once, and the speed is cut to 0.8 of
    // itself a single time.
    EXPECT_EQ(gEffectSlots[0].paramA, int(vx * 0.8)) << "damped once, when the timer was 41";
}

TEST_F(EffectTest, TheAreaEffectsShowAtTheirPoints)
{
    LoadImages();
    SpawnEffectType6Or39(256, 0, 150.0, 150.0);
    SpawnAimedFlashEffect(400.0, 150.0);
    SpawnEffectType12(5, 150.0, 450.0, 0.0);
    SpawnEffectType34(400.0, 450.0);
    // Unit -2 keeps the ring where it was spawned, in the lower right of the screen.
    SpawnShockRingWithFlash(-2, 650.0, 450.0);
    for (int k = 0; k < 3; ++k) UpdateEffects();
    fxtest::ClearCanvas();
    DrawEffectsBackLayer(0.0, 0.0);
    DrawEffects(0.0, 0.0);
    const struct {
        int x, y;
        const char* what;
    } points[] = {{150, 150, "dark cloud"}, {400, 150, "contact flash"},
                  {150, 450, "blast"},      {400, 450, "ship glow"}};
    // Each effect must light something within 60 px of its spawn point.
    for (const auto& p : points) EXPECT_GT(fxtest::LitPixels(p.x - 60, p.y - 60, p.x + 60, p.y + 60), 0) << p.what;
    EXPECT_GT(fxtest::LitPixels(520, 300, 800, 600), 0) << "the shock ring and its white circle";
    // On any failure the canvas is saved as a PNG so the drawing can be inspected.
    if (::testing::Test::HasFailure()) KitTestSaveCanvasPng(vqtest::OutputPath("area_effects.png").c_str());
}

} // namespace
