// The screen painted by several threads: the same bytes as painting every draw at once, and every read of the
// screen or write to a picture a kept draw reads sees the draws before it.
#include "kit/model/model.h"
#include "tests/kit/canvas_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace canvasbands {
namespace {

using namespace canvastest;

uint32_t Rgb(int r, int g, int b)
{
    return KitPackColor(r, g, b);
}

struct Scene {
    ImageHandle photo = -1, arrow = -1, keyed = -1, column = -1, board = -1, grab = -1;
    ModelHandle cube = -1;
};

Scene MakeScene()
{
    Scene s;
    s.photo = MakeImage(64, 48, false, [](int x, int y) { return Rgb(x * 4, y * 5, ((x / 8 + y / 8) % 2) ? 200 : 60); });
    s.arrow = MakeImage(48, 32, true, [](int x, int y) {
        const double inside = x < 30 ? 6.0 - std::abs(y + 0.5 - 16.0) : (48.0 - x) * 0.8 - std::abs(y + 0.5 - 16.0);
        const int a = inside >= 2 ? 255 : inside <= 0 ? 0 : int(inside * 127);
        return uint32_t(a) << 24 | Rgb(250 - x * 3, 120 + y * 4, 40 + x);
    });
    s.keyed = MakeImage(32, 32, false, [](int x, int y) {
        return std::abs(x - 16) + std::abs(y - 16) < 12 ? Rgb(40 + x * 6, 220 - y * 5, 90) : 0u;
    });
    s.column = MakeImage(1, 90, false, [](int, int y) { return Rgb(255 - y * 2, y * 2, 128); });
    s.board = KitCreateImage(96, 96);
    s.grab = KitCreateImage(128, 128);
    s.cube = KitLoadModel(vqtest::DataPath("model/cube.mqo").c_str());
    return s;
}

void DeleteScene(const Scene& s)
{
    for (ImageHandle h : {s.photo, s.arrow, s.keyed, s.column, s.board, s.grab}) KitDeleteHandle(h);
    KitDeleteModel(s.cube);
}

// One frame of every kind of draw, many of them across the rows where bands meet, with captures, a change of
// target and a draw of the screen's own pixels in the middle. `pass` turns and moves things a little.
void DrawFrame(const Scene& s, int pass)
{
    KitSetDrawTarget(kKitBackBuffer);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitSetDrawBright(255, 255, 255);
    KitSetFilterMode(0);
    KitClearScreen();
    for (int y = -7; y < kKitScreenHeight; y += 45)
        for (int x = -11; x < kKitScreenWidth; x += 61) KitDrawImage(x, y, s.photo, 0);

    const int modes[] = {BlendModeNone,     BlendModeAlpha,          BlendModeAdd,          BlendModeSubtract,
                         BlendModeMultiply, BlendModeInvertedSource, BlendModeAlphaMultiply};
    for (int i = 0; i < 7; ++i) {
        KitSetDrawBlendMode(modes[i], 150 + 15 * i);
        KitSetFilterMode(i % 2);
        const int x = 60 + i * 105, y = 70 + 37 * i + pass;
        KitDrawRotatedImage(x, y, 1.7 + 0.3 * i, 0.4 * i + 0.05 * pass, s.arrow, 1, i % 2);
        KitDrawRotatedImageAt(x, y + 200, 5, 30, 2.5, -0.3 * i, s.keyed, 1, 0);
        KitDrawImageQuad(x - 40, 420 + i, x + 35, 400, x + 50, 520 - i * 3, x - 30, 560, s.photo, i % 3 != 0);
        KitDrawImagePart(x - 20, 330 + 3 * i, 8, 4, 40, 30, s.photo, 0);
        KitDrawImage(x + 10, 260 - i * 4, s.keyed, 1);
    }
    KitSetDrawBlendMode(BlendModeAlpha, 200);
    KitSetDrawBright(200, 150, 255);
    KitSetClipRect(37, 53, 611, 477);
    KitDrawRotatedImage(330, 290, 9.0, 0.7 + 0.01 * pass, s.arrow, 1, 0); // tall, across many bands
    KitDrawRotatedImage(300, 200, 1.0, 0.0, s.keyed, 1, 1);                  // 1:1 and mirrored
    KitDrawRadialGauge(500, 150, 70.0 + pass, s.photo, 5.0);
    const int params[] = {0, 40, 80, 120, 160, 200, 240, 255, 255, 128, 64, 32};
    KitDrawImageColumns(90, 95, s.column, 0, params, 12);
    KitDrawBox(120, 60, 260, 140, Rgb(255, 40, 40), 1);
    KitDrawBox(100, 90, 380, 212, Rgb(40, 255, 40), 0);
    KitDrawLine(50, 40, 590, 470, Rgb(255, 255, 0));
    KitDrawLine(580, 60, 70, 450, Rgb(0, 255, 255), 5);
    KitDrawLine(300, 10, 305, 590, Rgb(255, 0, 255));
    KitDrawCircle(420, 260, 70, Rgb(90, 90, 255), 1);
    KitDrawCircle(200, 380, 55, Rgb(255, 160, 0), 0, 4);
    KitDrawTriangle(150, 450, 500, 330, 420, 476, Rgb(120, 255, 120), 1);
    KitDrawTriangle(60, 300, 250, 170, 230, 420, Rgb(255, 255, 255), 0);
    for (int i = 0; i < 40; ++i) KitDrawPixel(40 + i * 13, 48 + i * 11, Rgb(255, 255, 255));

    // Text, over and under the rest.
    KitSetDrawBlendMode(BlendModeAlpha, 220);
    KitDrawText(45, 47, "Bands 1234567890", Rgb(255, 255, 160), kKitDefaultFont, Rgb(0, 0, 80));
    KitDrawScaledText(200, 140, 2.5, 3.0, "scaled", Rgb(160, 255, 255), kKitDefaultFont, 0);
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    KitDrawVerticalText(760, 20, "vertical", Rgb(255, 200, 200), kKitDefaultFont, 0);

    // Models between the canvas draws.
    if (s.cube > 0) {
        KitSetPerspective(1.0471976);
        KitSetCameraScreenCenter(400, 300);
        for (int i = 0; i < 3; ++i) {
            KitSetModelScale(s.cube, 6, 6 + 2 * i, 6);
            KitSetModelPosition(s.cube, -500 + 500 * i, 150.0 * i - 150, 1600);
            KitSetModelRotation(s.cube, 0.3 * i + 0.02 * pass, 0.5, 0.2 * i);
            KitSetModelOpacity(s.cube, i == 1 ? 0.6 : 1.0);
            KitDrawModel(s.cube);
            KitSetDrawBlendMode(BlendModeAdd, 180);
            KitDrawRotatedImage(250 + 150 * i, 300, 2.0, 0.2 * i, s.arrow, 1, 0);
        }
    }

    // The screen read back in the middle of the frame and drawn again, turned, over itself.
    KitCaptureScreen(200, 150, 328, 278, s.grab);
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    KitDrawRotatedImage(520, 380, 1.6, 0.9, s.grab, 0, 0);

    // A picture drawn into, shown, drawn into again and shown again.
    KitSetDrawTarget(s.board);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawImage(0, 0, s.photo, 0);
    KitDrawCircle(48, 48, 30 + pass, Rgb(255, 0, 0), 1);
    KitSetDrawTarget(kKitBackBuffer);
    KitSetDrawBlendMode(BlendModeAlpha, 230);
    KitDrawRotatedImage(120, 500, 1.3, -0.4, s.board, 0, 0);
    KitSetDrawTarget(s.board);
    KitDrawBox(0, 0, 96, 40, Rgb(0, 0, 255), 1);
    KitSetDrawTarget(kKitBackBuffer);
    KitDrawImage(650, 470, s.board, 0);
    KitSetDrawBlendMode(BlendModeSubtract, 90);
    KitDrawBox(0, 290, 800, 330, Rgb(60, 60, 60), 1);
}

class CanvasBands : public CanvasTest {
protected:
    void TearDown() override
    {
        KitSetDrawThreads(0);
        kit::SetPaintBandRows(0);
        CanvasTest::TearDown();
    }
};

// Frames drawn with each number of threads, three in a row (the second and third repeat draws a cache keeps),
// compared byte for byte with the frames of one thread painting every draw at once.
TEST_F(CanvasBands, EveryThreadCountPaintsTheSameBytes)
{
    std::vector<std::vector<uint32_t>> expected;
    for (int threads : {1, 2, 3, 4, 7}) {
        KitSetDrawThreads(threads);
        ASSERT_EQ(KitGetDrawThreads(), threads);
        const Scene scene = MakeScene();
        ASSERT_GT(scene.cube, 0);
        for (int pass = 0; pass < 3; ++pass) {
            DrawFrame(scene, pass == 2 ? 1 : 0);
            const std::vector<uint32_t> frame = CanvasCopy();
            if (threads == 1) {
                expected.push_back(frame);
                continue;
            }
            size_t bad = 0;
            for (size_t i = 0; i < frame.size(); ++i) bad += frame[i] != expected[size_t(pass)][i];
            EXPECT_EQ(bad, 0u) << threads << " threads, frame " << pass;
        }
        DeleteScene(scene);
    }
    // Bands of other heights, up to the whole screen; 1 asks for the thinnest, which are 10 rows.
    KitSetDrawThreads(3);
    for (int rows : {1, 13, 64, 200, 600}) {
        kit::SetPaintBandRows(rows);
        const Scene scene = MakeScene();
        for (int pass = 0; pass < 3; ++pass) {
            DrawFrame(scene, pass == 2 ? 1 : 0);
            const std::vector<uint32_t> frame = CanvasCopy();
            size_t bad = 0;
            for (size_t i = 0; i < frame.size(); ++i) bad += frame[i] != expected[size_t(pass)][i];
            EXPECT_EQ(bad, 0u) << rows << " rows a band, frame " << pass;
        }
        DeleteScene(scene);
    }
}

// Each place the game reads what it drew, or changes what a kept draw reads, sees every draw before it.
TEST_F(CanvasBands, ReadsAndWritesSeeTheDrawsBeforeThem)
{
    KitSetDrawThreads(4);
    const ImageHandle red = MakeSolid(40, 40, 0xFF0000u);
    const ImageHandle board = KitCreateImage(40, 40);
    KitSetDrawTarget(board);
    KitDrawBox(0, 0, 40, 40, Rgb(0, 255, 0), 1);
    KitSetDrawTarget(kKitBackBuffer);

    // A capture takes the draws before it.
    for (int y = 0; y < kKitScreenHeight; y += 40) KitDrawImage(100, y, red, 0);
    const ImageHandle grab = KitCreateImage(40, 40);
    ASSERT_EQ(KitCaptureScreen(100, 280, 140, 320, grab), 0);
    EXPECT_EQ(kit::GetImage(grab)->store->px[20 * 40 + 20] & 0xFFFFFFu, 0xFF0000u) << "capture after draws";

    // A picture drawn onto the screen, then drawn into: the screen shows it as it was.
    KitDrawImage(300, 300, board, 0);
    KitSetDrawTarget(board);
    KitDrawBox(0, 0, 40, 40, Rgb(0, 0, 255), 1);
    KitSetDrawTarget(kKitBackBuffer);
    KitDrawImage(400, 300, board, 0);
    // A picture drawn, then deleted before anything reads the screen.
    const ImageHandle gone = MakeSolid(30, 30, 0xFFFF00u);
    KitDrawRotatedImage(600, 300, 1.5, 0.3, gone, 0, 0);
    KitDeleteHandle(gone);
    const ImageHandle after = MakeSolid(30, 30, 0x0000FFu); // likely in the freed picture's memory
    EXPECT_EQ(Px(320, 320), 0x00FF00u) << "the board as it was when drawn";
    EXPECT_EQ(Px(420, 320), 0x0000FFu) << "the board as it is now";
    EXPECT_EQ(Px(600, 300), 0xFFFF00u) << "a picture deleted after its draw";

    // The present and a reset of the canvas paint what was kept first.
    KitDrawBox(0, 0, 10, 10, Rgb(9, 9, 9), 1);
    KitFlipScreen();
    EXPECT_EQ(Px(5, 5), 0x090909u);
    KitDeleteHandle(after);
    KitDeleteHandle(red);
    KitDeleteHandle(board);
    KitDeleteHandle(grab);
}

// The game's own order: a frame handed to the painters at the flip is painted while the next is drawn, and
// frames whose flip was skipped are cleared over. The screen, the depth under it and a picture drawn into while
// a frame in flight still reads it come out as when every draw paints at once.
TEST_F(CanvasBands, FramesPaintedWhileTheNextIsDrawnMatchDrawingAtOnce)
{
    struct Result {
        std::vector<uint32_t> shown, screen, board; // the frame painted while the picture was drawn into; the last
        std::vector<float> depth;
    };
    auto play = [](int threads) {
        Result r;
        KitSetDrawThreads(threads);
        const Scene scene = MakeScene();
        auto placeCube = [&](int x, double turn) {
            KitSetPerspective(1.0471976);
            KitSetCameraScreenCenter(400, 300);
            KitSetModelScale(scene.cube, 7, 7, 7);
            KitSetModelPosition(scene.cube, x, 40, 1500);
            KitSetModelRotation(scene.cube, turn, 0.5, 0.1);
            KitDrawModel(scene.cube);
        };
        // A picture the model is rendered into, device-style, before each frame that shows it.
        const ImageHandle glow = KitCreateImage(120, 120);
        auto renderGlow = [&](double turn) {
            KitDeviceRender view{};
            view.world[0][0] = std::cos(turn);
            view.world[0][2] = -std::sin(turn);
            view.world[1][1] = 1;
            view.world[2][0] = std::sin(turn);
            view.world[2][2] = std::cos(turn);
            view.world[3][3] = 1;
            view.eye[2] = -400;
            view.up[1] = 1;
            view.fovY = 0.6;
            view.nearZ = 1;
            view.farZ = 1000;
            view.lightDirection[2] = 1;
            view.ambient = 0.4;
            EXPECT_EQ(KitRenderModelLikeDevice(scene.cube, glow, &view), 0);
        };
        DrawFrame(scene, 0);
        KitFlipScreen();
        DrawFrame(scene, 1);
        KitFlipScreen();
        // A frame with no read in it: it is still being painted when the next begins.
        renderGlow(0.3);
        KitClearScreen();
        placeCube(-300, 0.4);
        KitSetDrawBlendMode(BlendModeAlpha, 200);
        for (int y = 0; y < kKitScreenHeight; y += 50) {
            KitDrawRotatedImage(400, y, 2.0, 0.1 * y, scene.board, 0, 0);
            KitDrawRotatedImage(150, y, 1.5, 0.1 * y, glow, 0, 0);
        }
        KitFlipScreen();
        // The pictures it reads are drawn into and rendered into at once.
        renderGlow(1.1);
        KitSetDrawTarget(scene.board);
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 255);
        KitDrawBox(0, 30, 96, 70, Rgb(0, 90, 200), 1);
        KitSetDrawTarget(kKitBackBuffer);
        r.shown = CanvasCopy();
        // A frame whose flip is skipped (its cube elsewhere), then one with no cube at all.
        KitClearScreen();
        placeCube(300, 0.9);
        KitDrawImage(20, 20, scene.board, 0);
        KitClearScreen();
        KitDrawImage(500, 400, scene.board, 0);
        KitDrawImage(100, 100, glow, 0);
        r.screen = CanvasCopy();
        const float* depth = kit::model::FindDepth(&kit::BackBuffer());
        if (depth) r.depth.assign(depth, depth + kKitScreenWidth * kKitScreenHeight);
        const kit::Pixels& board = *kit::GetImage(scene.board)->store;
        r.board = {board.px.begin(), board.px.end()};
        DeleteScene(scene);
        KitDeleteHandle(glow);
        return r;
    };
    const Result once = play(1);
    int lit = 0; // the rendered model, where the last frame shows its picture
    for (int y = 100; y < 220; ++y)
        for (int x = 100; x < 220; ++x) lit += (once.screen[size_t(y * kKitScreenWidth + x)] & 0xFFFFFFu) != 0;
    ASSERT_GT(lit, 500);
    ASSERT_EQ(once.depth.size(), size_t(kKitScreenWidth * kKitScreenHeight));
    EXPECT_TRUE(std::all_of(once.depth.begin(), once.depth.end(), [](float d) { return std::isinf(d); }))
        << "the last clear leaves every depth far";
    for (int threads : {2, 4}) {
        const Result kept = play(threads);
        size_t badShown = 0, bad = 0;
        for (size_t i = 0; i < once.screen.size(); ++i) {
            badShown += kept.shown[i] != once.shown[i];
            bad += kept.screen[i] != once.screen[i];
        }
        EXPECT_EQ(badShown, 0u) << threads << " threads: the frame painted while its picture was drawn into";
        EXPECT_EQ(bad, 0u) << threads << " threads: the screen";
        size_t badDepth = 0;
        for (size_t i = 0; i < once.depth.size() && i < kept.depth.size(); ++i)
            badDepth += std::memcmp(&kept.depth[i], &once.depth[i], sizeof(float)) != 0;
        EXPECT_EQ(kept.depth.size(), once.depth.size());
        EXPECT_EQ(badDepth, 0u) << threads << " threads: the depth under the screen";
        EXPECT_EQ(kept.board, once.board) << threads << " threads: the picture drawn into";
    }
}

// A program that leaves main with a frame still being painted and draws kept after it, with no shutdown (the
// benchmarks do): it ends cleanly. This thread paints a frame of its own once the painters have one, so its
// painting scratch is made after what finishes the frame at exit, and is gone by then.
TEST_F(CanvasBands, LeavingWithAFrameInFlightEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KitSetDrawThreads(4);
            const Scene scene = MakeScene();
            auto heavyFrame = [&](int pass) { // scaled, unturned, nearest: sampled through each thread's scratch
                KitClearScreen();
                KitSetFilterMode(0);
                KitSetDrawBlendMode(BlendModeAlpha, 200);
                for (int i = 0; i < 400; ++i)
                    KitDrawRotatedImage(i * 37 % 800 + pass, i * 53 % 600, 4.0 + 0.1 * pass, 0.0, scene.photo, 0, 0);
            };
            heavyFrame(0);
            KitFlipScreen();
            KitClearScreen();
            KitDrawRotatedImage(400, 300, 3.0, 0.0, scene.photo, 0, 0); // few draws: painted on this thread
            KitFlipScreen();
            heavyFrame(1);
            KitFlipScreen();
            KitDrawRotatedImage(200, 100, 2.0, 0.0, scene.photo, 0, 0); // kept, never flipped
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A bad handle answers as it does when drawing at once, and the kit starts again cleanly with its threads.
TEST_F(CanvasBands, ReturnValuesAndRestartsMatchDrawingAtOnce)
{
    auto answers = [] {
        const ImageHandle img = MakeSolid(8, 8, 0x123456u);
        std::vector<int> r = {KitDrawImage(0, 0, 12345, 0),
                              KitDrawRotatedImage(10, 10, 1.5, 0.2, img, 0, 0),
                              KitDrawRotatedImage(10, 10, NAN, 0.2, img, 0, 0),
                              KitDrawLine(0, 0, 10, 10, 0xFFFFFF, 0),
                              KitDrawCircle(0, 0, -1, 0xFFFFFF, 1, 1),
                              KitDrawRadialGauge(50, 50, NAN, img, 0),
                              KitDrawImagePart(0, 0, 0, 0, 0, 4, img, 0)};
        KitDeleteHandle(img);
        return r;
    };
    KitSetDrawThreads(1);
    const std::vector<int> once = answers();
    KitSetDrawThreads(4);
    EXPECT_EQ(answers(), once);
    KitDrawBox(0, 0, 50, 50, Rgb(1, 2, 3), 1);
    ASSERT_EQ(KitShutdown(), 0);
    ASSERT_EQ(KitStartup(), 0);
    EXPECT_EQ(KitGetDrawThreads(), 4);
    KitDrawBox(0, 0, 50, 50, Rgb(4, 5, 6), 1);
    EXPECT_EQ(Px(25, 25), 0x040506u);
}

} // namespace
} // namespace canvasbands
