// The drawing helpers on the canvas: digit cells picked and placed, capture tiles in column order, the zoom
// applied by the wrappers, and the FPS meter's figure.
#include "tests/shell/shell_test_support.h"

#include <algorithm>
#include <utility>

namespace {

using shelltest::ShellTest;

// Opaque colours that are not black (black is the transparent colour of images without alpha).
uint32_t CellColour(int k)
{
    return KitPackColor(20 + 7 * k, 250 - 9 * k, 60 + 3 * k);
}

uint32_t PixelAt(int x, int y)
{
    return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu;
}

ImageHandle SolidImage(int w, int h, uint32_t colour)
{
    ImageHandle image = KitCreateImage(w, h);
    // The image is filled by making it the draw target, and the back buffer is restored afterwards
    // so the test's later draws land on the canvas again.
    KitSetDrawTarget(image);
    KitDrawBox(0, 0, w, h, colour, 1);
    KitSetDrawTarget(kKitBackBuffer);
    return image;
}

void MakeCells(ImageHandle* cells, int count, int w, int h)
{
    // Fills cells[0] to cells[count - 1], so the caller's array must hold at least count handles.
    for (int k = 0; k < count; ++k) cells[k] = SolidImage(w, h, CellColour(k));
}

class DrawHelpersTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Each test starts drawing on the back buffer with a cleared canvas, so any pixel not
        // drawn reads back as 0 in PixelAt.
        KitSetDrawTarget(kKitBackBuffer);
        KitClearScreen();
    }
};

TEST_F(DrawHelpersTest, SmallDigitsAreHeldToWhatTheyCanShow)
{
    // Eleven 3 x 5 cells, indices 0 to 10, each a solid colour, so a probed pixel tells which cell
    // landed there.
    MakeCells(gSmallDigitImages, 11, 3, 5);
    const struct {
        int n, x;
        int cellAtX, cellLeft, cellRight; // -1: nothing there
    } cases[] = {
        {-5, 100, 0, -1, -1},
        {7, 100, 7, -1, -1},
        {42, 100, -1, 4, 2},
        {150, 100, -1, 9, 9}, // held to 99
    };
    // A one-digit result is probed at x + 1, a two-digit one at x - 2 for tens and at x + 4 for
    // ones. So -5 must draw a lone 0 and 150 must draw 99.
    for (const auto& c : cases) {
        KitClearScreen();
        DrawDigits2(c.n, c.x, 50);
        if (c.cellAtX >= 0) {
            EXPECT_EQ(PixelAt(c.x + 1, 52), CellColour(c.cellAtX)) << "n " << c.n;
        }
        if (c.cellLeft >= 0) {
            EXPECT_EQ(PixelAt(c.x - 2, 52), CellColour(c.cellLeft)) << "tens of " << c.n;
        }
        if (c.cellRight >= 0) {
            EXPECT_EQ(PixelAt(c.x + 4, 52), CellColour(c.cellRight)) << "ones of " << c.n;
        }
    }
    KitClearScreen();
    DrawDigits3(1234, 100, 50);
    // 1234 is held to 999, so a 9 cell is expected in the hundreds place, six pixels left of x.
    EXPECT_EQ(PixelAt(94, 52), CellColour(9)) << "held to 999: hundreds at x - 6";
    KitClearScreen();
    // -1 draws a single 0 cell at x + 1 and leaves x - 2 empty, so no tens or hundreds cells are
    // drawn.
    DrawDigits3(-1, 100, 50);
    EXPECT_EQ(PixelAt(101, 52), CellColour(0));
    EXPECT_EQ(PixelAt(98, 52), 0u);
}

TEST_F(DrawHelpersTest, LargeAndColouredDigits)
{
    MakeCells(gLargeDigitImages, 11, 18, 18);
    // Large cells are 18 x 18 and the three places are probed 20 pixels apart, at x - 15, x + 5
    // and x + 25.
    DrawDigits3Large(-20, 100, 50);
    EXPECT_EQ(PixelAt(125, 55), CellColour(0)) << "a negative number shows 0 in the ones place";
    EXPECT_EQ(PixelAt(105, 55), 0u);
    KitClearScreen();
    // 5000 is held to 999, so all three places show cell 9.
    DrawDigits3Large(5000, 100, 50);
    EXPECT_EQ(PixelAt(85, 55), CellColour(9));
    EXPECT_EQ(PixelAt(105, 55), CellColour(9));
    EXPECT_EQ(PixelAt(125, 55), CellColour(9));

    MakeCells(gCounterBaseImages, 10, 16, 32);
    // The expected colours fit digit cell index 10 x set + digit. Set 2 with 99 gives 29, and set
    // 3 with -5 (shown as 0) gives 30.
    MakeCells(gCounterDigitImages, 40, 16, 32);
    KitClearScreen();
    // The ones cell is probed at x + 16 and the tens cell at x itself.
    DrawDigits2Coloured(200, 100, 150, 2); // held to 99; colour set 2 draws over the base
    EXPECT_EQ(PixelAt(216, 100), CellColour(29));
    EXPECT_EQ(PixelAt(200, 100), CellColour(29));
    KitClearScreen();
    DrawDigits2Coloured(200, 100, -5, 3);
    EXPECT_EQ(PixelAt(216, 100), CellColour(30));
    EXPECT_EQ(PixelAt(200, 100), 0u) << "a one-digit number has no tens cell";
    KitClearScreen();
    DrawDigits2Coloured(200, 100, 5, 4);
    EXPECT_EQ(PixelAt(216, 100), 0u) << "there is no colour set 4";
}

TEST_F(DrawHelpersTest, CaptureTilesRunColumnByColumn)
{
    // Fills the 800 x 600 canvas with a 16 x 12 grid of 50-pixel boxes. The colour index is col *
    // 12 + row, so tile k in column order should carry CellColour(k % 37).
    for (int col = 0; col < 16; ++col)
        for (int row = 0; row < 12; ++row)
            KitDrawBox(col * 50, row * 50, col * 50 + 50, row * 50 + 50, CellColour((col * 12 + row) % 37), 1);
    RetileScreenCapture();
    ASSERT_GT(gScreenCaptureImage, 0);
    KitClearScreen();
    // Tiles 11, 12 and 13 straddle the step from column 0 to column 1, and 191 (15 * 12 + 11) is
    // the last tile.
    for (int k : {0, 1, 11, 12, 13, 191}) {
        // Each tile is drawn at the origin, and the middle of its 50 x 50 area is read.
        KitDrawImage(0, 0, gScreenCaptureTiles[k], 0);
        EXPECT_EQ(PixelAt(25, 25), CellColour(k % 37)) << "tile " << k;
    }
    // Freeing zeroes both the capture image and the tile handles, down to the last tile.
    FreeScreenCapture();
    EXPECT_EQ(gScreenCaptureImage, 0);
    EXPECT_EQ(gScreenCaptureTiles[191], 0);
    FreeScreenCapture(); // twice is harmless
}

TEST_F(DrawHelpersTest, CaptureZoomOfZeroFramesDrawsNothing)
{
    KitDrawBox(0, 0, 800, 600, CellColour(3), 1);
    RetileScreenCapture();
    KitClearScreen();
    // The hash of the cleared canvas is the baseline: zoom frame 0 must leave it unchanged, and
    // frame 60 must change it.
    uint64_t blank = KitTestHashCanvas();
    DrawScreenCaptureZoom(0);
    EXPECT_EQ(KitTestHashCanvas(), blank);
    DrawScreenCaptureZoom(60);
    EXPECT_NE(KitTestHashCanvas(), blank);
    FreeScreenCapture();
}

TEST_F(DrawHelpersTest, WrappersMapThroughTheZoom)
{
    gCameraZoom = 1.0;
    DrawZoomedCircleFixedRadius(100, 100, 2, CellColour(1), 1);
    EXPECT_EQ(PixelAt(100, 100), CellColour(1)) << "zoom 1 passes the point unchanged";
    KitClearScreen();
    gCameraZoom = 0.5;
    // At zoom 0.5 the point (100, 100) maps to (249, 199), the same values ZoomScreenX and
    // ZoomScreenY give.
    DrawZoomedCircleFixedRadius(100, 100, 2, CellColour(1), 1);
    EXPECT_EQ(PixelAt(249, 199), CellColour(1));
    EXPECT_EQ(PixelAt(100, 100), 0u);
    KitClearScreen();
    // Endpoints x 0 and 800 map to 199 and 599 at y 199, so pixel 250 lies on the line and 150
    // lies off it.
    DrawZoomedLine(0, 100, 800, 100, CellColour(2), 1);
    EXPECT_EQ(PixelAt(400, 199), CellColour(2));
    EXPECT_EQ(PixelAt(150, 199), 0u) << "the line is shortened about the centre";
    EXPECT_EQ(PixelAt(250, 199), CellColour(2));
}

TEST_F(DrawHelpersTest, FpsMeterShowsTheHeldAverage)
{
    MakeCells(gBlackDigitImages, 11, 7, 8);
    // Seven-pixel digit cells and a 20-pixel label. Cell 10 is the decimal point, and the label is
    // read at x 730.
    gFpsLabelImage = SolidImage(20, 8, CellColour(20));
    gFrameCounter = 5; // not a sampling pass: the stored average is shown
    gFpsAverageMs = 17; // 58.8 fps
    // 1000 / 17 = 58.82, drawn as 5, 8, point, 8 from x 703 in 7-pixel steps, followed by the
    // label.
    DrawFpsMeter();
    EXPECT_EQ(PixelAt(703, 586), CellColour(5));
    EXPECT_EQ(PixelAt(710, 586), CellColour(8));
    EXPECT_EQ(PixelAt(717, 586), CellColour(10)) << "the point";
    EXPECT_EQ(PixelAt(724, 586), CellColour(8)) << "tenths (the point's solid cell covers its left edge)";
    EXPECT_EQ(PixelAt(730, 586), CellColour(20));
    KitClearScreen();
    // 1000 / 150 is about 6.7 fps, and the label's pixel stays black too, so nothing is drawn.
    gFpsAverageMs = 150; // below 10 fps: blank
    DrawFpsMeter();
    EXPECT_EQ(PixelAt(730, 586), 0u);
}

// A plain white cube of half-size 1 (model units).
const char* const kCubeModel = R"(Metasequoia Document
Format Text Ver 1.0

Material 1 {
	"white" shader(3) col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.400) spc(0.000) power(5.00)
}
Object "cube" {
	visible 15
	vertex 8 {
		-1 1 -1
		1 1 -1
		1 -1 -1
		-1 -1 -1
		-1 1 1
		1 1 1
		1 -1 1
		-1 -1 1
	}
	face 6 {
		4 V(0 1 2 3) M(0)
		4 V(5 4 7 6) M(0)
		4 V(4 0 3 7) M(0)
		4 V(1 5 6 2) M(0)
		4 V(4 5 1 0) M(0)
		4 V(3 2 6 7) M(0)
	}
}
Eof
)";

// Centre of what was drawn (non-black pixels), or (-1, -1).
std::pair<double, double> DrawnCentre()
{
    // The bounds start inverted so the first lit pixel sets all four; maxX still below 0 means
    // nothing was drawn.
    int minX = kKitScreenWidth, maxX = -1, minY = kKitScreenHeight, maxY = -1;
    for (int y = 0; y < kKitScreenHeight; ++y)
        for (int x = 0; x < kKitScreenWidth; ++x)
            if (PixelAt(x, y) != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {-1.0, -1.0};
    // The + 1 takes the middle of the covered span: lit pixels 10 to 19 give 15.0.
    return {(minX + maxX + 1) / 2.0, (minY + maxY + 1) / 2.0};
}

TEST_F(DrawHelpersTest, ModelsLandOnTheirScreenPoint)
{
    // The model text is written to disk because KitLoadModel takes a file path.
    shelltest::WriteBytes("cube.mqo", std::vector<uint8_t>(kCubeModel, kCubeModel + std::strlen(kCubeModel)));
    ModelHandle cube = KitLoadModel("cube.mqo");
    ASSERT_GT(cube, 0);
    // The three targets are the screen centre and points off-centre on both sides, so an offset in
    // either direction would show.
    for (auto [x, y] : {std::pair{400, 300}, std::pair{150, 100}, std::pair{650, 520}}) {
        KitClearScreen();
        EXPECT_EQ(DrawModelAtScreenPoint(x, y, 1.0, 0.0, 0.0, 0.0, cube), 0);
        auto [px, py] = DrawnCentre();
        // Perspective gets five pixels of slack against one for the orthographic draw.
        EXPECT_NEAR(px, x, 5.0) << "perspective: within a few pixels (the cube's sides show)";
        EXPECT_NEAR(py, y, 5.0) << "perspective";
        KitClearScreen();
        EXPECT_EQ(DrawModelAtScreenPointOrtho(x, y, 4.0, 0.0, 0.0, 0.0, cube), 0);
        auto [ox, oy] = DrawnCentre();
        EXPECT_NEAR(ox, x, 1.0) << "orthographic";
        EXPECT_NEAR(oy, y, 1.0) << "orthographic";
    }
    // With zoom 0.5 the orthographic draw of (100, 100) must land at (249, 199), so it applies the
    // zoom mapping itself.
    gCameraZoom = 0.5;
    KitClearScreen();
    DrawModelAtScreenPointOrtho(100, 100, 4.0, 0.0, 0.0, 0.0, cube);
    auto [zx, zy] = DrawnCentre();
    EXPECT_NEAR(zx, 249, 1.0) << "the orthographic draw maps the zoom itself";
    EXPECT_NEAR(zy, 199, 1.0);
    // An invalid model handle makes the draw return -1.
    EXPECT_EQ(DrawModelAtScreenPoint(400, 300, 1.0, 0, 0, 0, -1), -1);
    KitDeleteModel(cube);
}

} // namespace
