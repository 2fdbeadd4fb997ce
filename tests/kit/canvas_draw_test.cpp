// Geometry and behaviour of the draws: where pixels land, which are covered exactly once, bad input, draw
// targets, captures and screenshots.
#include "tests/kit/canvas_fixture.h"
#include "tests/kit/image_test_files.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using namespace canvastest;

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

using CanvasDraw = CanvasTest;

// A picture with no symmetry: 5x3, every pixel different, black in one corner (keyed), alpha varying.
ImageHandle MakeAsymmetric(bool hasAlpha)
{
    return MakeImage(5, 3, hasAlpha, [hasAlpha](int x, int y) {
        if (x == 4 && y == 2) return 0u;
        uint32_t rgb = KitPackColor(40 + x * 50, 30 + y * 90, 200 - x * 20 - y * 10);
        uint32_t alpha = hasAlpha ? uint32_t(60 + x * 40 + y * 10) : 0xFFu;
        return (alpha << 24) | rgb;
    });
}

TEST_F(CanvasDraw, UnturnedUnscaledDrawsLandExactlyLikePlainDraws)
{
    for (int filter : {0, 1})
        for (bool hasAlpha : {false, true})
            for (int transparent : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "filter " << filter << ", alpha " << hasAlpha << ", transparent "
                                                << transparent);
                ImageHandle img = MakeAsymmetric(hasAlpha);
                KitSetFilterMode(filter);
                KitSetDrawBlendMode(BlendModeAlpha, 200);
                KitDrawBox(0, 0, 60, 20, 0x336699, 1);
                KitDrawImage(10, 5, img, transparent);
                auto plain = CanvasCopy();
                kit::CanvasReset();
                KitSetFilterMode(filter);
                KitSetDrawBlendMode(BlendModeAlpha, 200);
                KitDrawBox(0, 0, 60, 20, 0x336699, 1);
                KitDrawRotatedImageAt(13, 6, 3, 1, 1.0, 0.0, img, transparent, 0);
                EXPECT_EQ(CanvasCopy(), plain) << "pivot draw";
                kit::CanvasReset();
                KitSetFilterMode(filter);
                KitSetDrawBlendMode(BlendModeAlpha, 200);
                KitDrawBox(0, 0, 60, 20, 0x336699, 1);
                // Centre (2.5, 1.5) on (13, 7): the half-pixel tie goes left and up, as at a region's top and
                // left edges, so the image lands from (10, 5) as well.
                KitDrawRotatedImage(13, 7, 1.0, 0.0, img, transparent, 0);
                EXPECT_EQ(CanvasCopy(), plain) << "centred draw";
                kit::CanvasReset();
            }
}

TEST_F(CanvasDraw, PositiveAnglesTurnClockwiseAndMirrorFlipsLeftRight)
{
    ImageHandle img = MakeImage(2, 2, false, [](int x, int y) {
        const uint32_t quarters[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
        return quarters[y][x];
    });
    for (int filter : {0, 1}) {
        KitSetFilterMode(filter);
        KitClearScreen();
        KitDrawRotatedImage(100, 100, 10.0, kPi / 2, img, 0, 0);
        // A quarter turn clockwise: the top-left quarter moves to the top-right. (Pixels near the corners,
        // where bilinear sampling is clamped to one texel.)
        EXPECT_EQ(Px(91, 91), kBlue) << "filter " << filter;
        EXPECT_EQ(Px(108, 91), kRed);
        EXPECT_EQ(Px(108, 108), kGreen);
        EXPECT_EQ(Px(91, 108), kWhite);

        KitClearScreen();
        KitDrawRotatedImage(100, 100, 10.0, 0.0, img, 0, 1);
        EXPECT_EQ(Px(91, 91), kGreen) << "filter " << filter;
        EXPECT_EQ(Px(108, 91), kRed);
        KitDrawRotatedImage(200, 100, 1.0, 0.0, img, 0, 1);
        EXPECT_EQ(Px(199, 99), kGreen);
        EXPECT_EQ(Px(200, 99), kRed);
        EXPECT_EQ(Px(199, 100), kWhite);
    }
}

TEST_F(CanvasDraw, PivotMayLieFarOutsideTheImage)
{
    ImageHandle img = MakeSolid(4, 4, kWhite);
    // Image point (-96, 2) lands on (300, 300): the image sits 96..100 pixels to the right of it.
    KitDrawRotatedImageAt(300, 300, -96, 2, 1.0, 0.0, img, 0, 0);
    EXPECT_EQ(CountNot(0), 16);
    EXPECT_EQ(Px(396, 298), kWhite);
    EXPECT_EQ(Px(399, 301), kWhite);
    // Half a turn about the same pivot puts it on the left.
    KitClearScreen();
    KitDrawRotatedImageAt(300, 300, -96, 2, 1.0, kPi, img, 0, 0);
    EXPECT_EQ(CountNot(0), 16);
    EXPECT_EQ(Px(200, 298), kWhite);
    EXPECT_EQ(Px(203, 301), kWhite);
}

TEST_F(CanvasDraw, ScaleZeroDrawsNothing)
{
    ImageHandle img = MakeSolid(8, 8, kWhite);
    EXPECT_EQ(KitDrawRotatedImage(100, 100, 0.0, 0.3, img, 0, 0), 0);
    EXPECT_EQ(KitDrawRotatedImageAt(100, 100, 4, 4, -0.0, 0.0, img, 0, 0), 0);
    EXPECT_EQ(KitDrawRotatedImage(100, 100, 1e-12, 0.3, img, 0, 0), 0);
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(CanvasDraw, DegenerateQuadShowsOneTriangleAndItsHalfOfTheTexture)
{
    // Texels wholly on the bottom-right side of the anti-diagonal are green, those wholly on the other side
    // red; the ones it crosses (blue) may show in either half.
    ImageHandle img =
        MakeImage(16, 16, false, [](int x, int y) { return x + y >= 16 ? kGreen : x + y <= 14 ? kRed : kBlue; });
    struct Case {
        const char* name;
        int q[8];
        int triangle[6];
        uint32_t shown;
    } cases[] = {
        // (T, T, K1, K2): only the top-right / bottom-right / bottom-left triangle has area.
        {"T T K1 K2", {100, 20, 100, 20, 160, 120, 40, 120}, {100, 20, 160, 120, 40, 120}, kGreen},
        // (A, B, tip, tip): only top-left / top-right / bottom-left.
        {"A B tip tip", {300, 20, 420, 20, 360, 140, 360, 140}, {300, 20, 420, 20, 360, 140}, kRed},
    };
    for (const Case& c : cases) {
        for (int filter : {0, 1}) {
            kit::CanvasReset();
            KitSetFilterMode(filter);
            KitDrawImageQuad(c.q[0], c.q[1], c.q[2], c.q[3], c.q[4], c.q[5], c.q[6], c.q[7], img, 0);
            auto textured = CanvasCopy();
            kit::CanvasReset();
            KitDrawTriangle(c.triangle[0], c.triangle[1], c.triangle[2], c.triangle[3], c.triangle[4],
                            c.triangle[5], kWhite, 1);
            auto shape = CanvasCopy();
            int covered = 0, wrong = 0;
            for (size_t i = 0; i < shape.size(); ++i) {
                bool inShape = (shape[i] & 0xFFFFFF) != 0, drawn = (textured[i] & 0xFFFFFF) != 0;
                ASSERT_EQ(inShape, drawn) << c.name << ": pixel " << i % 800 << "," << i / 800
                                          << " must be covered exactly as the triangle";
                covered += drawn;
                uint32_t texel = textured[i] & 0xFFFFFF;
                if (drawn && texel != c.shown && texel != kBlue && filter == 0) ++wrong;
            }
            EXPECT_GT(covered, 1000) << c.name;
            EXPECT_EQ(wrong, 0) << c.name << ": the other half of the texture showed";
        }
    }
}

TEST_F(CanvasDraw, QuadHalvesMeetWithoutGapOrOverlap)
{
    ImageHandle img = MakeSolid(8, 8, kWhite);
    KitSetFilterMode(1);
    KitSetDrawBlendMode(BlendModeAdd, 100);
    const int quads[][8] = {
        {10, 10, 50, 10, 50, 30, 10, 30},       // the axis-aligned rectangle: 40 x 20 pixels
        {100, 10, 190, 25, 170, 95, 95, 80},    // convex
        {210, 50, 260, 5, 320, 60, 250, 110},   // a diamond
        {400, 10, 480, 10, 500, 90, 380, 70},   // trapezoid-like
        {520, 100, 560, 100, 560, 140, 520, 140}, // a square: its diagonal runs through pixel centres
    };
    for (auto& q : quads) KitDrawImageQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], img, 0);
    int covered = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 600; ++x) {
            uint32_t p = Px(x, y);
            ASSERT_TRUE(p == 0 || p == 0x646464) << "pixel " << x << "," << y << " drawn twice or partly: " << p;
            covered += p != 0;
        }
    EXPECT_EQ(CountNot(0, 0, 0, 60, 60), 800) << "the aligned quad covers exactly its rectangle";
    EXPECT_EQ(CountNot(0, 510, 90, 570, 150), 1600) << "the square's diagonal pixels belong to one half";
    // Everything between the quads' areas (shoelace) within their perimeters.
    EXPECT_NEAR(covered, 800 + 5962.5 + 5825 + 7000 + 1600, 100) << "the quads' areas";

    // A quad exactly on the image's rectangle samples texel centres: the plain draw, to the byte where the
    // source alpha is 0 or 255 and within the rounding of premultiplied colour elsewhere.
    KitSetDrawBlendMode(BlendModeNone, 255);
    for (bool hasAlpha : {false, true}) {
        ImageHandle asym = MakeAsymmetric(hasAlpha);
        KitClearScreen();
        KitDrawBox(590, 290, 620, 310, 0x808080, 1);
        KitDrawImage(600, 300, asym, 1);
        auto plain = CanvasCopy();
        KitClearScreen();
        KitDrawBox(590, 290, 620, 310, 0x808080, 1);
        KitDrawImageQuad(600, 300, 605, 300, 605, 303, 600, 303, asym, 1);
        auto quad = CanvasCopy();
        if (!hasAlpha) {
            EXPECT_EQ(quad, plain);
            continue;
        }
        for (size_t i = 0; i < quad.size(); ++i)
            for (int shift : {16, 8, 0})
                ASSERT_LE(std::abs(int(quad[i] >> shift & 0xFF) - int(plain[i] >> shift & 0xFF)), 1) << i;
    }
}

// A pixel whose centre lies exactly on an edge belongs to the shape when the edge is a left (or top) one.
TEST_F(CanvasDraw, PixelCentresOnAnEdgeBelongToLeftEdgesOnly)
{
    // Both slanted edges run through pixel centres: the left one through x = 219 - y, the right one through
    // x = y + 20.
    KitDrawTriangle(120, 100, 140, 120, 100, 120, kWhite, 1);
    for (int y : {105, 110, 115}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Px(219 - y - 1, y), 0u);
        EXPECT_EQ(Px(219 - y, y), kWhite) << "on the left edge";
        EXPECT_EQ(Px(y + 19, y), kWhite);
        EXPECT_EQ(Px(y + 20, y), 0u) << "on the right edge";
    }
}

TEST_F(CanvasDraw, RadialGaugeShowsTheSectorFromTwelveOClockClockwise)
{
    ImageHandle img = MakeSolid(20, 20, kWhite);
    struct Case {
        double start, end;
        int pixels;
        int x1, y1, x2, y2; // the part of the 20x20 square centred on (100, 100) that shows
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {0, -10, 0, 0, 0, 0, 0},
        {0, 25, 100, 100, 90, 110, 100},
        {0, 50, 200, 100, 90, 110, 110},
        {25, 75, 200, 90, 100, 110, 110},
        {50, 100, 200, 90, 90, 100, 110},
        {0, 100, 400, 90, 90, 110, 110},
        {0, 150, 400, 90, 90, 110, 110},
        {75, 125, 200, 90, 90, 110, 100}, // past twelve o'clock: the top half
        {30, 10, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KitClearScreen();
        EXPECT_EQ(KitDrawRadialGauge(100, 100, c.end, img, c.start), 0);
        EXPECT_EQ(CountNot(0), c.pixels) << c.start << " .. " << c.end << " %";
        if (c.pixels) {
            EXPECT_EQ(CountNot(kWhite, c.x1, c.y1, c.x2, c.y2), 0) << c.start << " .. " << c.end << " %";
        }
    }
    // 12.5 %: the eighth from twelve to half past one.
    KitClearScreen();
    KitDrawRadialGauge(100, 100, 12.5, img, 0);
    EXPECT_EQ(Px(101, 90), kWhite);
    EXPECT_EQ(Px(105, 91), kWhite);
    EXPECT_EQ(Px(109, 91), 0u);
    EXPECT_EQ(Px(109, 98), 0u);
    EXPECT_EQ(Px(98, 91), 0u);
    // The full gauge is the plain centred draw.
    ImageHandle asym = MakeAsymmetric(true);
    KitClearScreen();
    KitDrawRadialGauge(300, 300, 100, asym, 0);
    auto gauge = CanvasCopy();
    KitClearScreen();
    KitDrawRotatedImage(300, 300, 1.0, 0.0, asym, 1, 0);
    EXPECT_EQ(CanvasCopy(), gauge);
}

TEST_F(CanvasDraw, ClipCutsEveryDrawHalfOpen)
{
    ImageHandle img = MakeSolid(50, 50, kWhite);
    auto drawAll = [&] {
        KitDrawBox(0, 0, 800, 600, kRed, 1);
        KitDrawImage(5, 5, img, 0);
        KitDrawRotatedImage(15, 15, 2.0, 0.4, img, 0, 0);
        KitDrawImageQuad(0, 0, 40, 0, 40, 40, 0, 40, img, 0);
        KitDrawRadialGauge(15, 15, 60, img, 0);
        KitDrawLine(0, 12, 100, 14, kGreen, 1);
        KitDrawLine(12, 0, 14, 100, kGreen, 4);
        KitDrawCircle(15, 15, 9, kBlue, 1, 1);
        KitDrawCircle(15, 15, 30, kBlue, 0, 3);
        KitDrawTriangle(0, 0, 30, 5, 5, 30, kGreen, 1);
        KitDrawTriangle(0, 0, 30, 5, 5, 30, kBlue, 0);
        KitDrawPixel(9, 9, kGreen);
        KitDrawPixel(20, 20, kGreen);
    };
    KitSetClipRect(10, 10, 20, 20);
    drawAll();
    EXPECT_EQ(CountNot(0), 100) << "only the 10 x 10 clip changes";
    EXPECT_EQ(CountNot(0, 10, 10, 20, 20), 100);
    // A clip past the screen is cut to it; an inverted one draws nothing.
    kit::CanvasReset();
    KitSetClipRect(-100, -100, 2000, 2000);
    KitDrawBox(-10, -10, 900, 700, kRed, 1);
    EXPECT_EQ(CountNot(kRed), 0);
    kit::CanvasReset();
    KitSetClipRect(30, 30, 10, 10);
    drawAll();
    EXPECT_EQ(CountNot(0), 0);
}

// Draws whose corners come within a pixel or two of the clip, from every side: what shows inside the clip is
// what the same draw leaves there without a clip, and nothing outside it changes.
TEST_F(CanvasDraw, TransformedDrawsGrazingTheClipShowWhatAnUnclippedDrawShows)
{
    ImageHandle img = MakeImage(10, 10, false, [](int x, int y) { return KitPackColor(20 + x * 20, 20 + y * 20, 200); });
    const int cx1 = 100, cy1 = 80, cx2 = 200, cy2 = 160;
    struct Draw {
        const char* name;
        std::function<void(int, int)> at; // the draw with its box's top-left near (x, y)
    };
    const Draw draws[] = {
        {"scaled", [&](int x, int y) { KitDrawRotatedImage(x + 10, y + 10, 2.0, 0.0, img, 0, 0); }},
        {"turned", [&](int x, int y) { KitDrawRotatedImage(x + 9, y + 9, 1.2, 0.5, img, 0, 0); }},
        {"quad", [&](int x, int y) { KitDrawImageQuad(x + 3, y, x + 20, y + 2, x + 17, y + 20, x, y + 18, img, 0); }},
    };
    for (const Draw& d : draws)
        for (int side = 0; side < 4; ++side)
            for (int off = -3; off <= 3; ++off) {
                // The draw's box (about 20 x 20) just left of, above, right of or below the clip, off pixels in.
                const int x = side == 0 ? cx1 - 20 + off : side == 2 ? cx2 - off : 140;
                const int y = side == 1 ? cy1 - 20 + off : side == 3 ? cy2 - off : 110;
                SCOPED_TRACE(testing::Message() << d.name << ", side " << side << ", offset " << off);
                kit::CanvasReset();
                d.at(x, y);
                const std::vector<uint32_t> whole = CanvasCopy();
                kit::CanvasReset();
                KitSetClipRect(cx1, cy1, cx2, cy2);
                d.at(x, y);
                int wrong = 0;
                for (int py = 0; py < kKitScreenHeight; ++py)
                    for (int px = 0; px < kKitScreenWidth; ++px) {
                        const bool inside = px >= cx1 && px < cx2 && py >= cy1 && py < cy2;
                        wrong += Px(px, py) != (inside ? whole[size_t(py) * kKitScreenWidth + px] & 0xFFFFFFu : 0u);
                    }
                EXPECT_EQ(wrong, 0);
            }
}

// A screen-wide opaque picture is copied as one block when its rows and the screen's run on unbroken, and
// row by row otherwise; either way each pixel lands where it belongs and nothing outside the clip changes.
TEST_F(CanvasDraw, ScreenWidePicturesLandPixelForPixelWhateverTheClip)
{
    const int w = kKitScreenWidth, h = kKitScreenHeight + 100;
    auto colour = [](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu; };
    ImageHandle img = MakeImage(w, h, false, colour);
    struct Case {
        int x, y;              // where the picture's top-left goes
        int cx1, cy1, cx2, cy2; // clip
    };
    const Case cases[] = {
        {0, -37, 0, 0, w, kKitScreenHeight},   // the whole screen from the picture's middle
        {0, 20, 0, 100, w, 140},                // a band of whole rows, too short a run for the string move
        {0, 0, 0, 50, w, 450},                  // a band of whole rows
        {3, -5, 0, 0, w, kKitScreenHeight},     // shifted: rows are no longer one run
        {0, 0, 1, 0, w - 1, kKitScreenHeight},  // narrowed by the clip: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y << ", clip " << c.cx1 << " " << c.cy1 << " "
                                        << c.cx2 << " " << c.cy2);
        kit::CanvasReset();
        KitSetDrawBlendMode(BlendModeNone, 255);
        KitSetClipRect(c.cx1, c.cy1, c.cx2, c.cy2);
        KitDrawImage(c.x, c.y, img, 0);
        int wrong = 0;
        for (int y = 0; y < kKitScreenHeight; ++y)
            for (int x = 0; x < w; ++x) {
                bool inside = x >= std::max(c.cx1, c.x) && x < c.cx2 && y >= std::max(c.cy1, c.y) && y < c.cy2;
                wrong += Px(x, y) != (inside ? colour(x - c.x, y - c.y) : 0u);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CanvasDraw, BadHandlesAndArgumentsDrawNothing)
{
    ImageHandle deleted = MakeSolid(4, 4, kWhite);
    ASSERT_EQ(KitDeleteHandle(deleted), 0);
    ImageHandle reused = MakeSolid(4, 4, kWhite); // the slot again, a new generation
    ASSERT_NE(reused, deleted);
    ImageHandle good = MakeSolid(4, 4, kWhite);
    for (ImageHandle bad : {-1, 0, -2, deleted, 0x7FFFFFFF}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(KitDrawImage(10, 10, bad, 1), -1);
        EXPECT_EQ(KitDrawImagePart(10, 10, 0, 0, 4, 4, bad, 1), -1);
        EXPECT_EQ(KitDrawRotatedImage(10, 10, 1.0, 0.5, bad, 1, 0), -1);
        EXPECT_EQ(KitDrawRotatedImageAt(10, 10, 2, 2, 1.0, 0.5, bad, 1, 0), -1);
        EXPECT_EQ(KitDrawImageQuad(0, 0, 9, 0, 9, 9, 0, 9, bad, 1), -1);
        EXPECT_EQ(KitDrawRadialGauge(10, 10, 50, bad, 0), -1);
        EXPECT_EQ(KitCaptureScreen(0, 0, 4, 4, bad), -1);
    }
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (double v : {nan, inf, -inf}) {
        EXPECT_EQ(KitDrawRotatedImage(10, 10, v, 0.5, good, 1, 0), -1);
        EXPECT_EQ(KitDrawRotatedImage(10, 10, 1.0, v, good, 1, 0), -1);
        EXPECT_EQ(KitDrawRadialGauge(10, 10, v, good, 0), -1);
        EXPECT_EQ(KitDrawRadialGauge(10, 10, 50, good, v), -1);
    }
    EXPECT_EQ(KitDrawLine(0, 0, 10, 10, kWhite, 0), -1);
    EXPECT_EQ(KitDrawCircle(10, 10, -1, kWhite, 1, 1), -1);
    EXPECT_EQ(KitDrawCircle(10, 10, 5, kWhite, 0, 0), -1);
    EXPECT_EQ(KitSetDrawTarget(good), -1) << "a loaded image is not a draw target";
    EXPECT_EQ(KitSetDrawTarget(deleted), -1);
    EXPECT_EQ(KitCaptureScreen(10, 10, 10, 20, good), -1) << "an empty rectangle";
    EXPECT_EQ(KitSaveScreenshot(0, 0, 800, 600, "never.bmp", 1, 80, 1, -1), -1) << "only BMP";
    EXPECT_EQ(KitSaveScreenshot(0, 0, 800, 600, nullptr, 0, 80, 1, -1), -1);
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(CanvasDraw, ShapesCoverEachPixelOnce)
{
    // Drawn at half alpha over black, a pixel covered twice would come out brighter than 0x80.
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    KitDrawBox(10, 10, 60, 40, kWhite, 0);
    KitDrawCircle(150, 60, 40, kWhite, 0, 3);
    KitDrawCircle(250, 60, 20, kWhite, 1, 1);
    KitDrawTriangle(300, 10, 380, 30, 320, 100, kWhite, 0);
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6 + 0.1;
        int x = 60 + (i % 6) * 120, y = 300 + (i / 6) * 120;
        KitDrawLine(x, y, x + int(std::lround(std::cos(a) * 50)), y + int(std::lround(std::sin(a) * 50)), kWhite,
                    1 + i % 4);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint32_t p = Px(x, y);
            ASSERT_TRUE(p == 0 || p == 0x808080) << x << "," << y << ": " << std::hex << p;
        }
    EXPECT_EQ(CountNot(0, 0, 0, 100, 100), 2 * 50 + 2 * 30 - 4) << "a box outline is its perimeter";
}

TEST_F(CanvasDraw, LinesStopBeforeTheirEndPoint)
{
    KitDrawLine(10, 10, 20, 10, kWhite, 1);
    KitDrawLine(30, 20, 30, 10, kWhite, 1);
    KitDrawLine(40, 10, 45, 15, kWhite, 1);
    KitDrawLine(60, 60, 60, 60, kWhite, 1);
    EXPECT_EQ(CountNot(0, 0, 0, 25, 25), 10);
    EXPECT_EQ(Px(19, 10), kWhite);
    EXPECT_EQ(Px(20, 10), 0u);
    EXPECT_EQ(CountNot(0, 25, 0, 35, 25), 10);
    EXPECT_EQ(Px(30, 20), kWhite);
    EXPECT_EQ(Px(30, 10), 0u);
    EXPECT_EQ(CountNot(0, 38, 0, 50, 25), 5);
    EXPECT_EQ(Px(45, 15), 0u);
    EXPECT_EQ(CountNot(0, 55, 55, 65, 65), 0) << "a line of no length";

    // Far end points: only the part on screen is walked, on the same pixels as a short line of that slope.
    KitClearScreen();
    KitDrawLine(0, 100, 2000000000, 1000000100, kWhite, 1);
    for (int x = 0; x < 800; ++x) ASSERT_EQ(Px(x, 100 + (x + 1) / 2), kWhite) << "x " << x;
    EXPECT_EQ(CountNot(0), 800);
}

TEST_F(CanvasDraw, LinesFollowTheRoundingRuleInsideAnyClip)
{
    // Each pixel of a line: step i along the longer axis, the other coordinate rounded half up; the end
    // point excluded. Drawn pixels must be exactly those that fall inside the clip.
    uint64_t seed = 42;
    auto next = [&](int range) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return int((seed >> 33) % uint64_t(range));
    };
    for (int trial = 0; trial < 300; ++trial) {
        int x1 = next(400) - 100, y1 = next(300) - 80, x2 = next(400) - 100, y2 = next(300) - 80;
        if (trial % 10 == 0) x2 = x1 + next(5) - 2; // steep and short
        int cx1 = next(150), cy1 = next(100), cx2 = cx1 + next(200), cy2 = cy1 + next(150);
        // Everything lands in the top-left 400 x 300.
        KitSetClipRect(0, 0, 800, 600);
        KitDrawBox(0, 0, 400, 300, 0, 1);
        KitSetClipRect(cx1, cy1, cx2, cy2);
        KitDrawLine(x1, y1, x2, y2, kWhite, 1);
        std::vector<uint32_t> expected(400 * 300, 0), drawn(400 * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) drawn[size_t(y) * 400 + size_t(x)] = Px(x, y);
        const int64_t dx = x2 - x1, dy = y2 - y1;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int64_t length = xMajor ? std::abs(dx) : std::abs(dy);
        for (int64_t i = 0; i < length; ++i) {
            int64_t major = (xMajor ? dx : dy) < 0 ? -i : i;
            double t = double(i) * double(xMajor ? dy : dx) / double(length);
            int64_t minor = int64_t(std::floor(t + 0.5));
            int64_t x = xMajor ? x1 + major : x1 + minor, y = xMajor ? y1 + minor : y1 + major;
            if (x >= cx1 && x < cx2 && y >= cy1 && y < cy2 && x >= 0 && y >= 0)
                expected[size_t(y) * 400 + size_t(x)] = kWhite;
        }
        ASSERT_EQ(drawn, expected) << "line (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2
                                          << ") clipped to (" << cx1 << ", " << cy1 << ")-(" << cx2 << ", " << cy2
                                          << ")";
    }
}

TEST_F(CanvasDraw, CirclesByRadius)
{
    const int filled[] = {1, 9, 21, 37, 69};
    for (int r = 0; r < 5; ++r) {
        KitClearScreen();
        KitDrawCircle(100, 100, r, kWhite, 1, 1);
        EXPECT_EQ(CountNot(0), filled[r]) << "radius " << r;
        EXPECT_EQ(Px(100 + r, 100), kWhite);
        EXPECT_EQ(Px(100 - r, 100), kWhite);
        EXPECT_EQ(Px(100, 100 - r), kWhite);
        EXPECT_EQ(Px(100 + r + 1, 100), 0u);
    }
    // An outline is the filled circle less the one inside it.
    for (int thickness : {1, 2, 5}) {
        KitClearScreen();
        KitDrawCircle(100, 100, 20, kWhite, 0, thickness);
        int ring = CountNot(0);
        KitClearScreen();
        KitDrawCircle(100, 100, 20, kWhite, 1, 1);
        int outer = CountNot(0);
        KitClearScreen();
        KitDrawCircle(100, 100, 20 - thickness, kWhite, 1, 1);
        EXPECT_EQ(ring, outer - CountNot(0)) << "thickness " << thickness;
    }
}

TEST_F(CanvasDraw, DrawTargetsKeepTheirPicturesAndResetTheClip)
{
    ImageHandle radar = KitCreateImage(10, 10);
    ASSERT_GT(radar, 0);
    KitSetClipRect(0, 0, 3, 3);
    ASSERT_EQ(KitSetDrawTarget(radar), 0);
    EXPECT_EQ(kit::State().clipX2, 10) << "a new target is clipped to itself";
    KitDrawBox(-5, -5, 100, 100, kGreen, 1);
    KitDrawPixel(9, 9, kRed);
    EXPECT_EQ(CountNot(0), 0) << "the screen is untouched";
    ASSERT_EQ(KitSetDrawTarget(kKitBackBuffer), 0);
    EXPECT_EQ(kit::State().clipX2, 800);
    KitFlipScreen();
    KitDrawImage(100, 100, radar, 0);
    EXPECT_EQ(CountNot(0), 100);
    EXPECT_EQ(Px(109, 109), kRed);
    EXPECT_EQ(Px(100, 100), kGreen);

    // Clearing clears the target only; deleting the target falls back to the screen.
    ASSERT_EQ(KitSetDrawTarget(radar), 0);
    KitClearScreen();
    EXPECT_EQ(Px(100, 100), kGreen);
    ASSERT_EQ(KitDeleteHandle(radar), 0);
    KitDrawPixel(0, 0, kBlue);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(kit::State().targetHandle, kKitBackBuffer);
}

TEST_F(CanvasDraw, ClearingAViewClearsExactlyItsRectangleWhateverTheClip)
{
    // Rows of 37 and views that start mid-row take both the wide path and the leftover pixels.
    ImageHandle sheet = KitCreateImage(37, 9);
    ASSERT_GT(sheet, 0);
    ImageHandle view = KitCreateSubImage(3, 2, 21, 5, sheet);
    ASSERT_GT(view, 0);
    ASSERT_EQ(KitSetDrawTarget(sheet), 0);
    KitDrawBox(0, 0, 37, 9, kGreen, 1);
    ASSERT_EQ(KitSetDrawTarget(view), 0);
    KitSetClipRect(1, 1, 2, 2);
    KitClearScreen();
    const kit::Pixels& p = *kit::GetImage(sheet)->store;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) {
            bool inside = x >= 3 && x < 24 && y >= 2 && y < 7;
            ASSERT_EQ(p.Row(y)[x], inside ? 0xFF000000u : (0xFF000000u | kGreen)) << x << "," << y;
        }

    // The whole screen, every pixel opaque black.
    KitSetDrawTarget(kKitBackBuffer);
    KitDrawBox(0, 0, 800, 600, kWhite, 1);
    KitClearScreen();
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(std::count(kit::BackBuffer().px.begin(), kit::BackBuffer().px.end(), 0xFF000000u), 800 * 600);
}

TEST_F(CanvasDraw, AnImageDrawnOntoItselfReadsItsOldPixels)
{
    ImageHandle img = KitCreateImage(8, 1);
    ASSERT_EQ(KitSetDrawTarget(img), 0);
    for (int x = 0; x < 8; ++x) KitDrawPixel(x, 0, KitPackColor(x * 30, 0, 0));
    KitDrawImage(1, 0, img, 0);
    KitSetDrawTarget(kKitBackBuffer);
    KitDrawImage(0, 0, img, 0);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(Px(x, 0), KitPackColor((x - 1) * 30, 0, 0)) << "moved one to the right";
    // Turned and scaled onto itself as well: reads stay inside the old picture.
    KitSetDrawTarget(img);
    EXPECT_EQ(KitDrawRotatedImage(4, 0, 1.5, 0.2, img, 0, 0), 0);
}

TEST_F(CanvasDraw, CaptureCopiesTheBackBufferAsItIsNow)
{
    KitDrawBox(0, 0, 800, 600, kBlue, 1);
    KitDrawBox(100, 20, 700, 580, kGreen, 1);
    KitDrawPixel(100, 20, kRed);
    ImageHandle field = KitCreateImage(600, 560);
    ImageHandle other = KitCreateImage(4, 4);
    ASSERT_EQ(KitSetDrawTarget(other), 0); // a capture reads the screen whatever the target
    ASSERT_EQ(KitCaptureScreen(100, 20, 700, 580, field), 0);
    KitSetDrawTarget(kKitBackBuffer);
    KitClearScreen();
    KitDrawImage(0, 0, field, 0);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(CountNot(kGreen, 1, 1, 600, 560), 0);
    EXPECT_EQ(CountNot(0, 600, 0, 800, 600), 0);

    // Off-screen parts of the rectangle leave the image alone.
    ImageHandle edge = KitCreateImage(20, 20);
    ASSERT_EQ(KitSetDrawTarget(edge), 0);
    KitDrawBox(0, 0, 20, 20, kWhite, 1);
    KitSetDrawTarget(kKitBackBuffer);
    ASSERT_EQ(KitCaptureScreen(-10, -10, 10, 10, edge), 0);
    KitClearScreen();
    KitDrawImage(200, 200, edge, 0);
    EXPECT_EQ(Px(205, 205), kWhite);
    EXPECT_EQ(Px(210, 210), kRed);
    EXPECT_EQ(Px(215, 215), kGreen);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(CanvasDraw, ScreenshotIsA24BitBottomUpBmp)
{
    KitDrawPixel(0, 0, KitPackColor(1, 2, 3));
    KitDrawPixel(799, 599, KitPackColor(10, 20, 30));
    std::remove("ScreenShot000.bmp");
    ASSERT_EQ(KitSaveScreenshot(0, 0, 800, 600, "ScreenShot000.bmp", 0, 80, 1, -1), 0);
    auto bmp = vqtest::ReadBytes("ScreenShot000.bmp");
    ASSERT_EQ(bmp.size(), 1440054u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), 1440054u);
    EXPECT_EQ(Le32(bmp, 10), 54u);
    EXPECT_EQ(Le32(bmp, 18), 800u);
    EXPECT_EQ(Le32(bmp, 22), 600u);
    EXPECT_EQ(bmp[28], 24);
    // The first stored row is the bottom of the screen, pixels as B, G, R.
    EXPECT_EQ(bmp[54 + 799 * 3], 30);
    EXPECT_EQ(bmp[54 + 799 * 3 + 2], 10);
    size_t top = 54 + size_t(599) * 2400;
    EXPECT_EQ(bmp[top], 3);
    EXPECT_EQ(bmp[top + 1], 2);
    EXPECT_EQ(bmp[top + 2], 1);
    EXPECT_FALSE(std::ifstream("ScreenShot000.bmp.tmp").good()) << "the temporary file was renamed";

    // A region with an odd width pads its rows to four bytes.
    ASSERT_EQ(KitSaveScreenshot(-5, -5, 3, 2, "ScreenShotPart.bmp", 0, 80, 1, -1), 0);
    auto part = vqtest::ReadBytes("ScreenShotPart.bmp");
    EXPECT_EQ(Le32(part, 18), 3u);
    EXPECT_EQ(Le32(part, 22), 2u);
    EXPECT_EQ(part.size(), 54u + 2 * 12);
    EXPECT_EQ(part[54 + 12], 3) << "top row last";
}

// A turned picture from a file drawn at the same place frame after frame (as the menus' light rays are) shows
// what a draw of the same pixels made in memory shows, through fades, a changed clip and filter, and in a
// second round that reuses what the first kept.
TEST_F(CanvasDraw, RepeatedTurnedDrawsOfALoadedPictureMatchFreshOnes)
{
    imagetest::PngFile picture;
    picture.w = 24;
    picture.h = 40;
    picture.colourType = 6;
    picture.sample = [](int x, int y) {
        return imagetest::Samples{uint16_t(6 * x + 100 * (y > 30)), uint16_t(3 * y), uint16_t(100 - 4 * x),
                                  uint16_t(y < 4 ? 0 : (x * y * 3) & 0xFF)};
    };
    const imagetest::Bytes png = imagetest::EncodePng(picture);
    const std::string path = vqtest::OutputPath("repeated_turned.png");
    ASSERT_TRUE(imagetest::WriteFile(path, png));
    const ImageHandle loaded = KitLoadImage(path.c_str());
    const ImageHandle made = imagetest::FromMemory(png);
    ASSERT_GE(loaded, 0);
    ASSERT_GE(made, 0);

    struct Step {
        int mode, param;
        bool clipped;
        int filter;
    };
    // Faint add and subtract steps leave parts of the picture too weak to change a pixel.
    const Step steps[] = {{BlendModeAdd, 40, false, 1},      {BlendModeAdd, 40, false, 1},
                          {BlendModeAdd, 40, false, 1},      {BlendModeAdd, 3, false, 1},
                          {BlendModeAdd, 1, false, 1},       {BlendModeSubtract, 2, false, 1},
                          {BlendModeAlpha, 200, true, 1},    {BlendModeAlpha, 200, true, 1},
                          {BlendModeAlpha, 200, true, 1},    {BlendModeAlpha, 90, false, 0},
                          {BlendModeAlpha, 90, false, 0},    {BlendModeAlpha, 90, false, 0},
                          {BlendModeSubtract, 7, false, 0},  {BlendModeAdd, 255, false, 0}};
    auto frame = [](ImageHandle image, const Step& step) {
        KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
        KitSetDrawBlendMode(BlendModeNone, 255);
        KitDrawBox(0, 0, 200, 200, 0x203040, 1);
        if (step.clipped) KitSetClipRect(30, 20, 120, 90);
        KitSetFilterMode(step.filter);
        KitSetDrawBlendMode(step.mode, step.param);
        KitDrawRotatedImageAt(90, 10, 12, 0, 2.5, 0.3, image, 1, 0);
        KitSetDrawBlendMode(BlendModeNone, 255);
        return CanvasCopy();
    };
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            const auto fromFile = frame(loaded, step);
            ASSERT_EQ(fromFile, frame(made, step)) << "round " << round << ", mode " << step.mode << ", parameter "
                                                   << step.param << (step.clipped ? ", clipped" : "");
        }
        // Neither picture can be written to: a capture into either is refused, so the second round draws the
        // same pixels again, from what the first round kept.
        KitSetDrawBlendMode(BlendModeNone, 255);
        KitDrawBox(0, 0, 24, 40, 0x00FF80, 1);
        ASSERT_EQ(KitCaptureScreen(0, 0, 24, 40, loaded), -1);
        ASSERT_EQ(KitCaptureScreen(0, 0, 24, 40, made), -1);
    }
}

} // namespace
