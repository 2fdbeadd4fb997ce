// The shield drawing on a black canvas with white stand-in pictures, so a pixel reads back the blend strength
// it was drawn at: the sparkle ring's draws from the generator, the break burst, the wing trails' fade, the
// after-images along the history (their strengths, pivot and mirror as drawn), the darkening flash and the red
// trail's strips.
#include "tests/player/strike_test_support.h"

#include "kit/kit_test.h"
#include "tests/support/draw_records.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using playertest::StrikeTest;

class ShieldDrawingTest : public StrikeTest {
protected:
    void SetUp() override
    {
        StrikeTest::SetUp();
        Begin(0);
        ShutdownShieldRenderer(); // no rendered pictures: each test places its own
        gShieldSparkleCount = 0;
        gPaused = 0;
        ResetSlashQuads();
        for (auto& ring : gWingTrails)
            for (WingTrailEntry& e : ring) e = WingTrailEntry{};
        for (uint8_t& g : gShieldGlow) g = 0;
        KitSetDrawBlendMode(BlendModeNone, 0);
        KitClearScreen();
    }

    static ImageHandle White(int w, int h)
    {
        const ImageHandle image = KitCreateImage(w, h);
        KitSetDrawTarget(image);
        KitDrawBox(0, 0, w, h, KitPackColor(255, 255, 255), 1);
        KitSetDrawTarget(kKitBackBuffer);
        return image;
    }

    static int Red(int x, int y) { return int((KitTestGetCanvas()[y * 800 + x] >> 16) & 0xFF); }

    static bool SameState(const KitRandomState& a, const KitRandomState& b)
    {
        return a.index == b.index && std::memcmp(a.words, b.words, sizeof a.words) == 0;
    }
};

TEST_F(ShieldDrawingTest, SparklesTake64NumbersOnADrawnFrameAndNoneWhenPausedOrOff)
{
    struct Case {
        int count;
        uint8_t paused;
        int draws;
        bool shows;
    } cases[] = {{5, 0, 64, true}, {0, 0, 0, false}, {5, 1, 0, true}};
    for (const Case& c : cases) {
        KitClearScreen();
        KitSeedRandom(77);
        KitRandomState before, after, expected;
        KitGetRandomState(&before);
        gShieldSparkleCount = uint8_t(c.count);
        gPaused = c.paused;
        DrawShieldSparkles(400, 300);
        KitGetRandomState(&after);
        KitSetRandomState(&before);
        for (int i = 0; i < c.draws; ++i) KitGetRandom(314);
        KitGetRandomState(&expected);
        EXPECT_TRUE(SameState(after, expected)) << "count " << c.count << " paused " << int(c.paused);
        // White pixels on the ring of radius 2n + 60 = 70 about the point.
        int lit = 0, off = 0;
        for (int y = 200; y < 400; ++y)
            for (int x = 300; x < 500; ++x)
                if (Red(x, y) == 255) {
                    ++lit;
                    const double r = std::hypot(x - 400, y - 300);
                    if (r < 68.5 || r > 71.5) ++off;
                }
        EXPECT_EQ(lit > 0, c.shows) << "count " << c.count;
        EXPECT_EQ(off, 0);
    }
}

TEST_F(ShieldDrawingTest, TheBreakBurstFadesOverThirtyFramesWhileTheGearsFlyOut)
{
    gGearImages[0] = White(14, 12);
    gShields[0].characterIndex = 0;
    gShieldStates[0] = ShieldStateBroken;
    // Additive at (30 - T) x 4; a gear's pivot sits 4T + 70 above it, at scale 0.8: the gear straight below
    // the shield spans 0.8 x (4T + 70) to 0.8 x (4T + 82) px down.
    struct Case {
        int t, alpha, near, far;
    } cases[] = {{0, 120, 56, 65}, {10, 80, 88, 97}, {29, 4, 149, 158}, {30, 0, 152, 161}};
    for (const Case& c : cases) {
        KitClearScreen();
        gShieldStateTimers[0] = uint8_t(c.t);
        gShields[0].worldX = kCamX;
        gShields[0].worldY = kCamY;
        gShields[0].screenX = 400;
        gShields[0].screenY = 300;
        DrawPlayerShield(kCamX - 400, kCamY - 300);
        const int mid = (c.near + c.far) / 2;
        EXPECT_NEAR(Red(396, 300 + mid), c.alpha, 1) << "T " << c.t;
        EXPECT_EQ(Red(396, 300 + c.near - 3), 0) << "T " << c.t << ": nothing inside the ring";
        EXPECT_EQ(Red(396, 300 + c.far + 3), 0) << "T " << c.t;
    }
}

TEST_F(ShieldDrawingTest, AWingTrailFadesInOverNineFramesThenHolds)
{
    gSlashImages[0] = White(20, 20);
    // Phase n's blade runs from trunc(n^2 / 5.7 - 90) to trunc(-(21 - n)^2 / 5.7) along its angle (0 here);
    // the sample sits half way, 2 px to the side.
    struct Case {
        int life, alpha;
    } cases[] = {{5, 85}, {12, 85}, {13, 80}, {16, 50}, {21, 0}};
    for (const Case& c : cases) {
        KitClearScreen();
        WingTrailEntry& e = gWingTrails[0][0];
        e = WingTrailEntry{int32_t(kCamX), int32_t(kCamY), 0.0, uint8_t(c.life), 0};
        DrawPlayerShields(kCamX - 400, kCamY - 300);
        const int q = 21 - c.life;
        const int a = int(c.life * c.life / 5.7 - 90.0), b = int(-(q * q) / 5.7);
        EXPECT_NEAR(Red(400 + (a + b) / 2, 302), c.alpha, 1) << "life " << c.life;
    }
    // The second ring draws too, and an entry whose glow byte is past the eight pictures draws nothing.
    KitClearScreen();
    gWingTrails[0][0] = WingTrailEntry{};
    gWingTrails[1][7] = WingTrailEntry{int32_t(kCamX), int32_t(kCamY), 0.0, 5, 0};
    DrawPlayerShields(kCamX - 400, kCamY - 300);
    EXPECT_NEAR(Red(400 - 64, 301), 85, 1);
    KitClearScreen();
    gWingTrails[1][7].glow = 40;
    DrawPlayerShields(kCamX - 400, kCamY - 300);
    EXPECT_EQ(Red(400 - 64, 301), 0);
}

TEST_F(ShieldDrawingTest, RingPictureKIsDrawnAtHistoryEntryKFadingWithAge)
{
    const ImageHandle white = White(240, 240);
    gShieldGlow[0] = 20;
    gShields[0].worldX = kCamX - 5000; // the shield's own pictures far off screen
    gShields[0].screenX = -5000;
    struct Case {
        int k, value; // trunc(n x 20 x 0.3) with n = 12 - k
    } cases[] = {{0, 72}, {4, 48}, {9, 18}};
    for (const Case& c : cases) {
        KitClearScreen();
        for (int k = 0; k < 10; ++k) {
            gShieldImages.ring[k] = k == c.k ? white : 0;
            gShieldHistory[0][k][0] = kCamX + (k == c.k ? 0.0 : 3000.0);
            gShieldHistory[0][k][1] = kCamY;
        }
        DrawPlayerShield(kCamX - 400, kCamY - 300);
        EXPECT_NEAR(Red(400, 300), c.value, 1) << "ring entry " << c.k;
        EXPECT_EQ(Red(400, 430), 0) << "a 240 px picture about its centre";
    }
    for (ImageHandle& image : gShieldImages.ring) image = 0;
}

TEST_F(ShieldDrawingTest, TheAfterimagesRunFromTwelveDownToThreeAddedAtTheirStrengthAboutTheRingPicturesCentre)
{
    gShieldGlow[0] = 7;
    gShields[0].screenX = -5000;
    for (int k = 0; k < 10; ++k) {
        gShieldImages.ring[k] = White(8, 8);
        gShieldHistory[0][k][0] = kCamX - 50.0 + 10 * k;
        gShieldHistory[0][k][1] = kCamY + 5 * k;
    }
    vqtest::DrawRecording recording;
    DrawPlayerShield(kCamX - 400, kCamY - 300);
    // n = 12 down to 3, ring picture and history entry k = 12 - n, added at trunc(n x 7 x 0.3), pivot
    // (120, 120), scale the zoom, mirrored.
    const int strength[10] = {25, 23, 21, 18, 16, 14, 12, 10, 8, 6};
    const std::vector<KitDrawRecord>& all = recording.All();
    ASSERT_GE(all.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        const KitDrawRecord& r = all[size_t(k)];
        EXPECT_EQ(r.kind, 'R') << "entry " << k;
        EXPECT_EQ(r.image, gShieldImages.ring[k]) << "entry " << k;
        EXPECT_EQ(r.x, 350 + 10 * k) << "entry " << k;
        EXPECT_EQ(r.y, 300 + 5 * k) << "entry " << k;
        EXPECT_EQ(r.more[0], 120) << "entry " << k;
        EXPECT_EQ(r.more[1], 120) << "entry " << k;
        EXPECT_DOUBLE_EQ(r.scaleX, 1.0) << "entry " << k;
        EXPECT_EQ(r.fill, 1) << "entry " << k << ": mirrored";
        EXPECT_EQ(r.blendMode, BlendModeAdd) << "entry " << k;
        EXPECT_EQ(r.blendParam, strength[k]) << "entry " << k;
    }
    for (ImageHandle& image : gShieldImages.ring) {
        KitDeleteHandle(image);
        image = 0;
    }
}

TEST_F(ShieldDrawingTest, ThePlayAreaDarkensForElevenFramesAndFadesOverTheLastThree)
{
    struct Case {
        int n, alpha;
    } cases[] = {{0, 0}, {1, 192}, {8, 192}, {9, 152}, {11, 72}, {12, 0}, {-3, 0}};
    for (const Case& c : cases) {
        KitDrawBox(0, 0, 800, 600, KitPackColor(255, 255, 255), 1);
        gPlayAreaFlash = int8_t(c.n);
        DarkenPlayAreaFlash();
        EXPECT_NEAR(Red(400, 300), 255 - c.alpha, 1) << "n " << c.n;
        EXPECT_EQ(Red(50, 300), 255) << "outside the play area";
    }
    gPlayAreaFlash = 0;
}

TEST_F(ShieldDrawingTest, TheRedTrailIsCutIntoThirtyTwoStrips)
{
    LoadRedTrailImages();
    for (ImageHandle strip : gRedTrailStrips) {
        int w = 0, h = 0;
        ASSERT_EQ(KitGetImageSize(strip, &w, &h), 0);
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 8);
    }
    const ImageHandle first = gRedTrailStrips[0];
    LoadRedTrailImages();
    int w = 0, h = 0;
    EXPECT_NE(KitGetImageSize(first, &w, &h), 0) << "a reload releases the old strips";
}

} // namespace
