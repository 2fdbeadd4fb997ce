// The camera step and the background layers: parallax of the far and near layers and the sprites, the
// tile wraps, the strip modes, the push taken out of the step, the sprite wrap with stage 3's paper screens,
// the scrolling strip's halt, and the far tiles covering the field exactly.
#include "tests/stage/stage_world_support.h"

#include "units/units.h"

#include <cstdint>
#include <random>
#include <vector>

namespace {

using stagetest::StageWorldTest;

// Fixture that puts the camera at (5000, 5000) with zero offsets, unit scales, mode 0, no flight
// step and no background sprites.
class CameraTest : public StageWorldTest {
protected:
    void SetUp() override
    {
        StageWorldTest::SetUp();
        ResetCamera();
    }

    // Resets every camera value that MoveCamera reads. Loop cases call it because SetUp runs once
    // per test.
    static void ResetCamera()
    {
        gCameraCenterX = 5000.0;
        gCameraCenterY = 5000.0;
        gFarBgScrollX = gFarBgScrollY = gNearBgScrollX = gNearBgScrollY = 0.0;
        gFarBgParallaxScale = gBgSpriteParallaxScale = 1.0;
        gBgScrollMode = 0;
        gFlightStepX = gFlightStepY = 0.0;
        ResetBgSprites();
    }

    // Fills the slot at gBgSpriteCount and advances the count, so after ResetBgSprites the first
    // call uses slot 0. Image, x and y come from the arguments.
    static BgSprite& PlaceSprite(double x, double y, ImageHandle image = 7)
    {
        BgSprite& s = gBgSprites[gBgSpriteCount++];
        s = BgSprite{image, x, y, 0.0, 0.0, 1.0, 1};
        return s;
    }
};

// A step of (10, −10) moves the camera to (5010, 4990), and each layer moves by the step times its
// share. On stage 5, the far share is −0.1 × 11 = −1.1 and the sprites' is −0.3 × 3.05 = −0.915,
// while the near layer keeps −0.2. Stage 7's shares are −5 times stage 1's.
TEST_F(CameraTest, ParallaxMovesEachLayerByItsShareOfTheStep)
{
    struct Case {
        int stage;
        double farScale, spriteScale;
        double farX, nearX, spriteX; // per unit of camera step
    };
    // 0.1: the far layer 1 px, the near 2 px and the sprites 3 px per 10 px, against the move; stage 7's -0.5
    // moves all three with the camera.
    const Case cases[] = {
        {1, 1.0, 1.0, -0.1, -0.2, -0.3},
        {5, 11.0, 3.05, -1.1, -0.2, -0.915},
        {7, 1.0, 1.0, 0.5, 1.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        ResetCamera();
        gStageNumber = uint8_t(c.stage);
        gFarBgParallaxScale = c.farScale;
        gBgSpriteParallaxScale = c.spriteScale;
        BgSprite& sprite = PlaceSprite(300.0, 300.0);
        MoveCamera(0, 10.0, -10.0);
        EXPECT_EQ(gCameraCenterX, 5010.0);
        EXPECT_EQ(gCameraCenterY, 4990.0);
        EXPECT_NEAR(gFarBgScrollX, 10.0 * c.farX, 1e-9);
        EXPECT_NEAR(gFarBgScrollY, -10.0 * c.farX, 1e-9);
        EXPECT_NEAR(gNearBgScrollX, 10.0 * c.nearX, 1e-9);
        EXPECT_NEAR(gNearBgScrollY, -10.0 * c.nearX, 1e-9);
        EXPECT_NEAR(sprite.x, 300.0 + 10.0 * c.spriteX, 1e-9);
        EXPECT_NEAR(sprite.y, 300.0 - 10.0 * c.spriteX, 1e-9);
    }
}

// A zero step applies only the wrap. x wraps by 800 and y by 600, so far y 20 becomes −580 and
// −580.5 becomes 19.5.
TEST_F(CameraTest, TiledOffsetsWrapIntoOneTile)
{
    struct Case {
        const char* name;
        double* offset;
        double before, after;
    };
    // x stays in (-700, 100) and y in (-580, 20); both tests run, so an offset of exactly -700 gains 800 and
    // loses it again.
    const Case cases[] = {
        {"far x", &gFarBgScrollX, -700.0, -700.0},  {"far x", &gFarBgScrollX, 100.0, -700.0},
        {"far x", &gFarBgScrollX, -700.5, 99.5},    {"far x", &gFarBgScrollX, 99.5, 99.5},
        {"near x", &gNearBgScrollX, -700.0, -700.0}, {"near x", &gNearBgScrollX, 100.0, -700.0},
        {"far y", &gFarBgScrollY, -580.0, -580.0},  {"far y", &gFarBgScrollY, 20.0, -580.0},
        {"far y", &gFarBgScrollY, -580.5, 19.5},    {"far y", &gFarBgScrollY, 19.5, 19.5},
        {"near y", &gNearBgScrollY, -580.0, -580.0}, {"near y", &gNearBgScrollY, 20.0, -580.0},
        {"near y", &gNearBgScrollY, -300.0, -300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " from " << c.before);
        // All four offsets are zeroed so that only the one under test is non-zero.
        gFarBgScrollX = gFarBgScrollY = gNearBgScrollX = gNearBgScrollY = 0.0;
        *c.offset = c.before;
        MoveCamera(0, 0.0, 0.0);
        EXPECT_EQ(*c.offset, c.after);
    }
}

// In mode 1, far y is (cameraY − 3000) × factor, clamped to [gFarBgMinScrollY, 20]. For example,
// 2700 gives 300 × 0.0666 = 19.98, 0 gives 199.8 clamped to 20, and 30000 gives −1798.2 clamped to
// −1020. Near y −590 still wraps to 10.
TEST_F(CameraTest, TheStripOfModeOneFollowsTheCameraHeightWithinTheImage)
{
    gStageNumber = 8;
    gBgScrollMode = 1;
    gBgVerticalFactor = -0.0666;
    gFarBgMinScrollY = 580 - 1600;
    struct Case {
        double cameraY, farY;
    };
    const Case cases[] = {{3000.0, 0.0}, {0.0, 20.0}, {2700.0, 19.98}, {30000.0, -1020.0}, {18000.0, -999.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraY);
        gCameraCenterY = c.cameraY;
        gNearBgScrollY = -590.0;
        MoveCamera(0, 0.0, 0.0);
        EXPECT_NEAR(gFarBgScrollY, c.farY, 1e-9);
        EXPECT_GE(gFarBgScrollY, gFarBgMinScrollY);
        EXPECT_LE(gFarBgScrollY, 20.0);
        EXPECT_EQ(gNearBgScrollY, 10.0) << "the near layer keeps the tiled wrap";
    }
}

// In mode 2, a step of 10 still moves far y by 10 × −0.1, from −1600 to −1601. A value of 50 stays
// outside (−580, 20) untouched.
TEST_F(CameraTest, TheStripOfModeTwoNeitherWrapsNorClamps)
{
    gBgScrollMode = 2;
    gFarBgScrollY = -1600.0;
    MoveCamera(0, 0.0, 10.0);
    EXPECT_DOUBLE_EQ(gFarBgScrollY, -1601.0) << "the parallax step still applies";
    gFarBgScrollY = 50.0;
    MoveCamera(0, 0.0, 0.0);
    EXPECT_EQ(gFarBgScrollY, 50.0);
}

// The camera moves by the whole step. While the knockback has frames left, its push (3, −2) is
// taken out of the stored step: 10 − 3 = 7 and −4 − (−2) = −2. With 0 frames, the step is kept.
TEST_F(CameraTest, ThePushIsTakenOutOfTheStoredStepWhileItRuns)
{
    gFlightStepX = 10.0;
    gFlightStepY = -4.0;
    gPlayerKnockback = KnockbackStep{3.0, -2.0, 5};
    MoveCamera(0, gFlightStepX, gFlightStepY);
    EXPECT_EQ(gCameraCenterX, 5010.0) << "the camera moves by the whole step";
    EXPECT_EQ(gFlightStepX, 7.0);
    EXPECT_EQ(gFlightStepY, -2.0);

    gPlayerKnockback.frames = 0;
    MoveCamera(0, gFlightStepX, gFlightStepY);
    EXPECT_EQ(gFlightStepX, 7.0);
    EXPECT_EQ(gFlightStepY, -2.0);
}

// The cooldown drops by one per call and stops at 0, as three calls from 2 show. Prop screen
// positions change only when the first argument is non-zero. The rock at (5100, 5050) then gets
// (500, 350) against the camera at (5000, 5000).
TEST_F(CameraTest, TheBreakSoundCooldownFallsAndRefreshFramesUpdateThePropPositions)
{
    const int p = PlaceLooseRock(0, 0, 5100, 5050);
    gPropBreakSoundCooldown = 2;
    MoveCamera(0, 0.0, 0.0);
    EXPECT_EQ(gPropBreakSoundCooldown, 1);
    EXPECT_EQ(gProps[p].screenX, -800) << "no refresh on this frame";
    MoveCamera(1, 0.0, 0.0);
    MoveCamera(1, 0.0, 0.0);
    EXPECT_EQ(gPropBreakSoundCooldown, 0);
    EXPECT_EQ(gProps[p].screenX, 500);
    EXPECT_EQ(gProps[p].screenY, 350);
}

TEST_F(CameraTest, SpritesWrapInA1024PixelPeriod)
{
    struct Case {
        double x, y, wantX, wantY;
    };
    const Case cases[] = {
        {-124.0, 0.0, -124.0, 0.0}, {-124.5, 0.0, 899.5, 0.0}, {900.0, 0.0, 900.0, 0.0}, {900.5, 0.0, -123.5, 0.0},
        {0.0, -324.0, 0.0, -324.0}, {0.0, -324.5, 0.0, 699.5}, {0.0, 700.5, 0.0, -323.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ResetBgSprites();
        BgSprite& s = PlaceSprite(c.x, c.y);
        MoveBgSprites(0.0, 0.0);
        EXPECT_EQ(s.x, c.wantX);
        EXPECT_EQ(s.y, c.wantY);
    }
}

// The entry comes from the counter's value after the step, taken modulo 5: remainder 0 gives entry
// 1, 1 gives 4, 2 gives plain, 3 gives 2 and 4 gives 3. For example, 4 steps to 5, remainder 0, so
// entry 1.
TEST_F(CameraTest, PaperScreensChangeByTheCounterWhenTheyWrap)
{
    for (int k = 0; k < 5; ++k) gPaperScreenImages[k] = 100 + k; // distinct stand-in numbers
    gStageNumber = 3;
    BgSprite& s = PlaceSprite(0.0, 0.0, gPaperScreenImages[0]);

    // Counter after the step -> entry the plain screen turns into (0 stays plain).
    struct Case {
        int8_t before;
        int entry;
    };
    const Case cases[] = {{-1, 1},  {0, 4},    {1, 0},    {2, 2},    {3, 3},    {4, 1},
                          {126, 0}, {127, 0},  {-126, 1}, {-125, 0}, {-124, 0}, {-122, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.before));
        gPaperScreenCycle = c.before;
        s.image = gPaperScreenImages[0];
        CyclePaperScreenImage(0);
        // The expected counter is computed through uint8_t, so 127 + 1 gives −128 without signed
        // overflow.
        EXPECT_EQ(gPaperScreenCycle, int8_t(uint8_t(c.before) + 1));
        EXPECT_EQ(s.image, gPaperScreenImages[c.entry]);
    }

    // From 127 the counter wraps to -128; while negative only remainder 0 decorates (with entry 1).
    gPaperScreenCycle = 127;
    std::vector<int> decoratedAt;
    for (int step = 0; step < 20; ++step) {
        s.image = gPaperScreenImages[0];
        CyclePaperScreenImage(0);
        if (s.image != gPaperScreenImages[0]) {
            EXPECT_EQ(s.image, gPaperScreenImages[1]);
            decoratedAt.push_back(gPaperScreenCycle);
        }
    }
    // Twenty steps from 127 take the counter through −128..−109. Only the multiples of 5 decorate,
    // once every fifth step.
    EXPECT_EQ(decoratedAt, (std::vector<int>{-125, -120, -115, -110}));

    // A decorated screen turns plain again without moving the counter.
    gPaperScreenCycle = 10;
    s.image = gPaperScreenImages[3];
    CyclePaperScreenImage(0);
    EXPECT_EQ(s.image, gPaperScreenImages[0]);
    EXPECT_EQ(gPaperScreenCycle, 10);

    // Other stages leave the screens alone; the wrap is what triggers the change.
    gStageNumber = 3;
    gPaperScreenCycle = -1;
    // Wrapping −124.5 makes MoveBgSprites cycle the screen. The counter goes from −1 to 0, which
    // maps to entry 1 as in the table.
    s = BgSprite{gPaperScreenImages[0], -124.5, 0.0, 0.0, 0.0, 1.0, 1};
    MoveBgSprites(0.0, 0.0);
    EXPECT_EQ(s.image, gPaperScreenImages[1]);
    gStageNumber = 1;
    s = BgSprite{gPaperScreenImages[0], -124.5, 0.0, 0.0, 0.0, 1.0, 1};
    MoveBgSprites(0.0, 0.0);
    EXPECT_EQ(s.image, gPaperScreenImages[0]);
}

// Each call adds 2 to near y and takes 6 from sprite y. Far y gains 0.25 and wraps by 600 once
// above 0, so −0.1 becomes −599.85, and −1700 is raised to −1600. While unit 1 has more than half
// its maximum (51 of 100), a value above −700 is set to −700; at 50 or less, it keeps moving.
TEST_F(CameraTest, TheScrollingStripHaltsAtMinus700UntilUnitOneIsDownToHalf)
{
    UnitRecord& guard = gUnits[1];
    guard.maxHitPoints = 100;
    BgSprite& s = PlaceSprite(10.0, 10.0);
    struct Case {
        int hitPoints;
        double before, after;
    };
    const Case cases[] = {
        {100, -690.0, -700.0},   {51, -699.9, -700.0},   {50, -700.0, -699.75}, {0, -690.0, -689.75},
        {100, -900.0, -899.75},  {100, -1700.0, -1600.0}, {50, -0.1, -599.85},  {100, 0.0, -700.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hitPoints << " at " << c.before);
        guard.hitPoints = int16_t(c.hitPoints);
        gFarBgScrollY = c.before;
        gNearBgScrollY = 0.0;
        s.y = 10.0;
        ScrollBackgroundDown();
        EXPECT_DOUBLE_EQ(gFarBgScrollY, c.after);
        EXPECT_EQ(gNearBgScrollY, 2.0);
        EXPECT_EQ(s.y, 4.0);
    }
    // gUnits[1] is shared state, so the guard is reset before the next test.
    guard = UnitRecord{};
}

// A far image whose every pixel names its own place, drawn at random offsets: each field pixel must show
// the image pixel of the 800 x 600 tiling, so the parts leave no gap and no part lands out of place.
TEST_F(CameraTest, TheFarTilesCoverTheFieldExactly)
{
    // Each pixel's code packs the low bytes of x and y, with their high bits and a 0x80 bit in the
    // third component. This keeps every code distinct and different from the zero expected outside
    // the field.
    const ImageHandle image = KitCreateImage(800, 600);
    ASSERT_GT(image, 0);
    auto code = [](int x, int y) { return KitPackColor(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8) | 0x80); };
    KitSetDrawTarget(image);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) KitDrawPixel(x, y, code(x, y));
    KitSetDrawTarget(kKitBackBuffer);
    gFarBgImage = image;
    gBgScrollMode = 0;

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ox(-699.999, 99.999), oy(-579.999, 19.999);
    // The offsets include edge cases: just inside the low ends of the wrap ranges, the high ends
    // 99 and 19, nearby integer pairs and 0. Twelve more come from a fixed seed, so any failure
    // repeats.
    std::vector<std::pair<double, double>> offsets = {{-700.0 + 1e-9, -580.0 + 1e-9}, {-100.0, -20.0}, {-101.0, -21.0},
                                                     {99.0, 19.0}, {0.0, 0.0}};
    for (int k = 0; k < 12; ++k) offsets.emplace_back(ox(rng), oy(rng));
    for (auto [fx, fy] : offsets) {
        SCOPED_TRACE(testing::Message() << fx << ", " << fy);
        KitClearScreen();
        // The field is 600 × 560 at (100, 20). The canvas rows are 800 wide, hence y × 800 + x.
        KitSetClipRect(100, 20, 700, 580);
        gFarBgScrollX = fx;
        gFarBgScrollY = fy;
        DrawFarBackground();
        const uint32_t* canvas = KitTestGetCanvas();
        // Each offset is truncated toward zero, and the image pixel is the field position minus
        // that, modulo 800 or 600. Adding 800 or 600 keeps the remainder non-negative, so offset
        // −100.5 maps field x 100 to image x 200.
        const int ix = int(fx), iy = int(fy);
        int wrong = 0;
        for (int y = 20; y < 580 && wrong < 5; ++y) {
            for (int x = 100; x < 700 && wrong < 5; ++x) {
                const int sx = ((x - ix) % 800 + 800) % 800;
                const int sy = ((y - iy) % 600 + 600) % 600;
                if ((canvas[y * 800 + x] & 0xFFFFFF) != code(sx, sy)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                    ++wrong;
                }
            }
        }
        // Pixel (100, 19) lies just above the clip's top and must stay cleared.
        EXPECT_EQ(canvas[19 * 800 + 100] & 0xFFFFFF, 0u) << "nothing outside the field";
    }
    KitDeleteHandle(image);
    // After the handle is deleted, the far image is set back to −1.
    gFarBgImage = -1;
}

} // namespace
