// Soul fires and their backdrop: the launcher's fireworks, the ring burst's draws, link deaths, the light on
// the shield, the ring of 512, and the drifting formation behind the play field.
#include "tests/fx/fx_test_support.h"
#include "units/units.h"

#include <cmath>
#include <cstring>

namespace {

using fxtest::EffectTest;

constexpr double kPi = 3.141592653589793;

// The angle and distance of a light from the ring's centre (x, y - 100).
double AngleFrom(const SoulFire& f, double x, double y)
{
    // The launcher's first light at (1360, 900), seen from (1000, 1000), reads angle 0 and
    // distance 360.
    return std::atan2(f.worldY - (y - 100), f.worldX - x);
}
double DistanceFrom(const SoulFire& f, double x, double y)
{
    return std::hypot(f.worldX - x, f.worldY - (y - 100));
}

TEST_F(EffectTest, ALauncherThrowsTwelveLightsTwentyUpdatesApartAndEndsAfterItsThreeHundredThirtyFirst)
{
    // The launcher holds record 0, so its lights fill records from 1.
    SpawnSoulFireLauncher(-1, 1000, 1000);
    EXPECT_EQ(gSoulFires[0].kind, SoulFireKindLauncher);
    // The first update throws light 0 and puts a flash of timer 20 in the first effect slot at the
    // same point.
    UpdateSoulFires(0.0, 0.0);
    const SoulFire& first = gSoulFires[1];
    EXPECT_EQ(first.kind, SoulFireKindStatic);
    EXPECT_EQ(first.worldX, 1360.0) << "k 0: 360 px right of (x, y - 100)";
    EXPECT_EQ(first.worldY, 900.0);
    EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeFlash) << "each firework light flashes";
    EXPECT_EQ(gEffectSlots[0].worldX, 1360.0);
    EXPECT_EQ(gEffectSlots[0].timer, 20);

    // The order in which lights take angles in steps of 0.16666 pi, about 30 degrees: light 1 goes
    // to 150 degrees, light 2 to 300.
    static constexpr int kOrder[12] = {0, 5, 10, 2, 8, 1, 6, 9, 4, 11, 7, 3};
    // Lights come at ages 1, 21, 41 and so on; by age 220 the last is at 201, eleven lights, so
    // the next index is 12.
    for (int age = 2; age <= 220; ++age) UpdateSoulFires(0.0, 0.0);
    EXPECT_EQ(gSoulFireNext, 12) << "eleven lights by age 220";
    UpdateSoulFires(0.0, 0.0);
    EXPECT_EQ(gSoulFireNext, 13) << "the twelfth at age 221";
    for (int n = 0; n < 12; ++n) {
        const SoulFire& f = gSoulFires[1 + n];
        const double a = kOrder[n] * 0.16666 * kPi;
        // remainder folds the angle difference within pi of zero, so 0 and 2 pi compare equal.
        EXPECT_NEAR(std::remainder(AngleFrom(f, 1000, 1000) - a, 2 * kPi), 0.0, 0.01) << n;
        // Lights land in later records than the launcher, so the same pass already steps them once.
        EXPECT_EQ(f.age, 221 - 20 * n) << n;
    }
    // Updates 222 to 330 keep the launcher; the 331st frees its record.
    for (int age = 222; age <= 330; ++age) UpdateSoulFires(0.0, 0.0);
    EXPECT_EQ(gSoulFires[0].kind, SoulFireKindLauncher);
    UpdateSoulFires(0.0, 0.0);
    EXPECT_EQ(gSoulFires[0].kind, SoulFireKindFree) << "free after its 331st update";
}

TEST_F(EffectTest, ARingBurstSpendsTwelveRecordsAndNineDrawsInItsOrder)
{
    // Nine kit draws of 10 from seed 31 give the expected radii and the end state.
    KitSeedRandom(31);
    int draws[9];
    for (int& d : draws) d = KitGetRandom(10);
    KitRandomState expected;
    KitGetRandomState(&expected);

    KitSeedRandom(31);
    SpawnSoulFireRingBurst(-1, 500, 600);
    KitRandomState after;
    KitGetRandomState(&after);
    // Matching state shows the burst made exactly nine kit draws.
    EXPECT_EQ(std::memcmp(after.words, expected.words, sizeof after.words), 0);
    EXPECT_EQ(after.index, expected.index);
    // Twelve records from 0, none held by a launcher.
    EXPECT_EQ(gSoulFireNext, 12);
    int next = 0;
    for (int k = 0; k < 12; ++k) {
        int r;
        // Records 0 and 6 sit at 360 and record 4 at 270 with no draw; the other nine take one
        // draw each in record order.
        if (k == 0 || k == 6) r = 360;
        else if (k == 4) r = 270;
        else r = int((draws[next++] + 10) * 0.1 * 180);
        const SoulFire& f = gSoulFires[k];
        EXPECT_NEAR(DistanceFrom(f, 500, 600), r, 1.5) << k;
        // Record k sits k steps of about 30 degrees round, in record order rather than the
        // launcher's order.
        EXPECT_NEAR(std::remainder(AngleFrom(f, 500, 600) - k * 0.16666 * kPi, 2 * kPi), 0.0, 0.01) << k;
    }
    EXPECT_EQ(next, 9);
    // Slot 0 stays free: unlike the launcher's lights, a ring burst's make no flash.
    EXPECT_EQ(gEffectSlots[0].effectType, EffectTypeFree) << "a ring burst does not flash";
}

TEST_F(EffectTest, ALinkedLightEndsAtTheNextSixthAgeAfterItsUnitDies)
{
    struct Case {
        int link;
        bool ends;
    };
    // Link 7 names the unit whose hit points the case sets and then zeroes; -1 and 127 must
    // survive the same sequence.
    for (const Case c : {Case{7, true}, Case{-1, false}, Case{127, false}}) {
        ClearSoulFires();
        // Resetting the stage empties the effect slots, so slot 0 shows only this case's
        // explosion.
        ResetEffectsForStage(0, 1);
        gUnits[7].hitPoints = 50;
        SpawnSoulFire(100, 200, c.link);
        for (int age = 1; age <= 3; ++age) UpdateSoulFires(0.0, 0.0);
        // The unit dies after age 3; ages 4 and 5 pass with the light still static.
        gUnits[7].hitPoints = 0;
        UpdateSoulFires(0.0, 0.0);
        UpdateSoulFires(0.0, 0.0);
        EXPECT_EQ(gSoulFires[0].kind, SoulFireKindStatic) << c.link << " lives to age 5";
        // Only at age 6 is the death acted on: a linked light is freed and an explosion takes slot
        // 0 at the light's point.
        UpdateSoulFires(0.0, 0.0);
        EXPECT_EQ(gSoulFires[0].kind == SoulFireKindFree, c.ends) << c.link;
        EXPECT_EQ(gEffectSlots[0].effectType == EffectTypeExplosion, c.ends) << c.link;
        if (c.ends) {
            EXPECT_EQ(gEffectSlots[0].worldX, 100.0);
            EXPECT_EQ(gEffectSlots[0].worldY, 200.0);
        }
    }
}

TEST_F(EffectTest, AnAttachedLightRidesThirtySixPixelsBelowItsShieldInRedAtHalfStrength)
{
    gUnits[0].hitPoints = 100;
    gShields[0].worldX = 500.0;
    gShields[0].worldY = 400.0;
    SpawnAttachedSoulFire(0);
    const SoulFire& f = gSoulFires[0];
    EXPECT_EQ(f.kind, SoulFireKindAttached);
    // At spawn the light sits 12 px below the shield; from its first update it follows 36 below,
    // as 450 + 36 = 486.
    EXPECT_EQ(f.worldY, 412.0);
    EXPECT_EQ(f.colour, 0);
    EXPECT_EQ(f.alphaPercent, 50);
    EXPECT_EQ(f.baseScale, 4.0);
    gShields[0].worldX = 620.0;
    gShields[0].worldY = 450.0;
    UpdateSoulFires(0.0, 0.0);
    EXPECT_EQ(f.worldX, 620.0);
    EXPECT_EQ(f.worldY, 486.0);
    // Its shield number also reads as a unit row: the light bursts when that unit is down.
    gUnits[0].hitPoints = 0;
    // Ages 2 to 6: as with linked lights, the dead unit is acted on at age 6.
    for (int age = 2; age <= 6; ++age) UpdateSoulFires(0.0, 0.0);
    EXPECT_EQ(f.kind, SoulFireKindFree);

    // Only the two shields can carry one.
    ClearSoulFires();
    // Shields 2 and -1 take no record, and the pool stays disabled.
    SpawnAttachedSoulFire(2);
    SpawnAttachedSoulFire(-1);
    EXPECT_EQ(gSoulFireNext, 0);
    EXPECT_EQ(gSoulFiresEnabled, 0);
}

TEST_F(EffectTest, TheRingOverwritesRecordZeroAndAClearedPoolDrawsNothingUntilTheNextSpawn)
{
    LoadImages();
    // 512 spawns fill every record and wrap the index to 0.
    for (int k = 0; k < 512; ++k) SpawnSoulFire(k, 0, -1);
    EXPECT_EQ(gSoulFireNext, 0);
    SpawnSoulFire(400, 300, -1);
    EXPECT_EQ(gSoulFires[0].worldX, 400.0);
    EXPECT_EQ(gSoulFireNext, 1);

    fxtest::ClearCanvas();
    DrawSoulFires(0.0, 0.0);
    EXPECT_GT(fxtest::LitPixels(380, 260, 420, 310), 0) << "a light shows at its point";
    ClearSoulFires();
    // The clear alone stops all drawing, even with a record holding a live kind, until a new
    // spawn.
    gSoulFires[0].kind = SoulFireKindStatic; // a record the clear left positioned, as a stale byte would
    fxtest::ClearCanvas();
    DrawSoulFires(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0);
}

TEST_F(EffectTest, TheFormationPlacesThreeHundredBackdropLightsInItsOrder)
{
    // The formation fills records 0 to 299, sets the fade to 1 and enables the pool.
    PlaceSoulFireFormation();
    EXPECT_EQ(gSoulFireNext, 300);
    EXPECT_EQ(gSoulFireFade, 1);
    EXPECT_EQ(gSoulFiresEnabled, 1);
    int perLayer[3] = {};
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(gSoulFires[i].kind, SoulFireKindDrifting) << i;
        // The ASSERT keeps the layer within 0 to 2 before it indexes perLayer.
        ASSERT_LT(gSoulFires[i].layer, 3) << i;
        ++perLayer[gSoulFires[i].layer];
        EXPECT_EQ(gSoulFires[i].colour, 1);
    }
    EXPECT_EQ(perLayer[0], 20);
    EXPECT_EQ(perLayer[1], 64 + 48);
    EXPECT_EQ(perLayer[2], 48 + 120);
    EXPECT_EQ(gSoulFires[300].kind, SoulFireKindFree);

    struct Placed {
        int index, layer, x, y;
    };
    // Spot checks of placement; some lie off the 800 by 600 screen (x -400 and 1000, y -100) until
    // the first odd update wraps them in.
    const Placed table[] = {
        {0, 0, 0, 120},     {1, 0, -400, 420}, {6, 0, 0, 280},     {12, 0, -40, 200},  {19, 0, -200, 500},
        {20, 1, 0, 180},    {21, 1, 300, 380}, {23, 1, 500, 520},  {83, 1, 578, 460},  {84, 1, 300, 0},
        {85, 1, 700, 260},  {86, 2, 400, 0},   {87, 2, 1000, 300}, {180, 2, 100, 100}, {181, 2, 320, 300},
        {182, 2, 590, -100}, {299, 2, 708, 82},
    };
    for (const Placed& p : table) {
        const SoulFire& f = gSoulFires[p.index];
        EXPECT_EQ(f.layer, p.layer) << p.index;
        EXPECT_EQ(f.worldX, p.x) << p.index;
        EXPECT_EQ(f.worldY, p.y) << p.index;
    }
}

TEST_F(EffectTest, BackdropLightsDriftByTheirLayersParallaxAndWrapOnOddUpdates)
{
    PlaceSoulFireFormation();
    // The wrap adds or takes 800 on x and 600 on y: -400 becomes 400, 1000 becomes 200, -100
    // becomes 500; the fade steps from 1 to 2.
    UpdateSoulFires(0.0, 0.0); // age 1: the wrap brings the outside points in
    EXPECT_EQ(gSoulFires[1].worldX, 400.0) << "(-400, 420) shows at (400, 420)";
    EXPECT_EQ(gSoulFires[1].worldY, 420.0);
    EXPECT_EQ(gSoulFires[87].worldX, 200.0) << "x 1000 wraps to 200";
    EXPECT_EQ(gSoulFires[182].worldY, 500.0) << "y -100 wraps to 500";
    EXPECT_EQ(gSoulFireFade, 2);

    struct Drift {
        int index;
        double factor;
    };
    // Records 6, 20 and 181 stand for layers 0, 1 and 2.
    const double x20 = gSoulFires[20].worldX, x0 = gSoulFires[6].worldX, x2 = gSoulFires[181].worldX;
    // A camera move of (10, -4) shifts each light against it by its layer's factor: layer 1 at 0.8
    // moves -8 on x and +3.2 on y.
    UpdateSoulFires(10.0, -4.0); // age 2: even, no wrap
    for (const Drift d : {Drift{6, 1.1}, Drift{20, 0.8}, Drift{181, 0.95}}) {
        const double start = d.index == 6 ? x0 : d.index == 20 ? x20 : x2;
        EXPECT_NEAR(gSoulFires[d.index].worldX, start - d.factor * 10.0, 1e-12) << d.index;
    }
    EXPECT_NEAR(gSoulFires[20].worldY, 180.0 + 0.8 * 4.0, 1e-12);
    // Record 20 started at x 0, so it now sits at -8; age 2 is even, so there is no wrap.
    EXPECT_LT(gSoulFires[20].worldX, 0.0) << "left of the screen until the next odd update";
    UpdateSoulFires(0.0, 0.0);
    // The odd age 3 wraps -8 to 792.
    EXPECT_NEAR(gSoulFires[20].worldX, 800.0 - 8.0, 1e-12);
}

TEST_F(EffectTest, TheBackdropShowsOnlyWhileItsFadeIsOnAndNeverInTheForegroundPass)
{
    LoadImages();
    PlaceSoulFireFormation();
    // One update moves the fade to 2 and wraps the lights onto the screen.
    UpdateSoulFires(0.0, 0.0);
    fxtest::ClearCanvas();
    DrawSoulFires(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0) << "the foreground pass never draws the backdrop";
    gSoulFireFade = 0;
    // At fade 0 nothing is drawn and the canvas stays dark, so the fade-2 draw needs no clear.
    DrawSoulFiresBackground();
    EXPECT_EQ(fxtest::LitPixels(0, 0, 800, 600), 0);
    gSoulFireFade = 2;
    DrawSoulFiresBackground();
    const int faint = fxtest::LitPixels(0, 0, 800, 600);
    EXPECT_GT(faint, 0);
    // Cleared before the full-strength draw so the two counts compare fairly.
    fxtest::ClearCanvas();
    gSoulFireFade = 120;
    DrawSoulFiresBackground();
    EXPECT_GT(fxtest::LitPixels(0, 0, 800, 600), faint) << "full strength adds the layer-0 glow rings";
}

} // namespace
