// Golden frames: one scene per draw kind and blend mode, compared by a hash of the canvas.
//
// Expected hashes live in tests/data/canvas/golden.txt, with a reference PNG per scene beside it for people.
// On a mismatch the test writes <scene>-Actual.png and <scene>-Expected.png into the output folder. Run the
// suite with VQ_UPDATE_GOLDEN=1 to accept new frames on purpose (hashes and reference PNGs both).
#include "tests/kit/canvas_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace canvastest;

constexpr double kPi = 3.14159265358979323846;

// ---- scene assets ----------------------------------------------------------------------------------------------

struct Assets {
    ImageHandle photo;  // 64x48 opaque, no alpha channel, a red mark at its top-left
    ImageHandle keyed;  // 32x32 without alpha: a diamond on black, a white mark at its top-left
    ImageHandle arrow;  // 48x32 with alpha: an arrow pointing right, soft edges
    ImageHandle atlas;  // 32x16: a green cell beside a red one
    ImageHandle glow;   // 32x32 with alpha: a radial falloff
    ImageHandle ring;   // 64x64 with alpha: a ring for gauges, a marker at twelve o'clock
};

uint32_t Rgb(int r, int g, int b)
{
    return KitPackColor(r, g, b);
}

Assets MakeAssets()
{
    Assets a;
    a.photo = MakeImage(64, 48, false, [](int x, int y) {
        if (x < 6 && y < 6) return Rgb(255, 0, 0);
        bool check = ((x / 8) + (y / 8)) % 2 == 0;
        return Rgb(x * 4, y * 5, check ? 200 : 60);
    });
    a.keyed = MakeImage(32, 32, false, [](int x, int y) {
        if (x < 4 && y < 4) return Rgb(255, 255, 255);
        int d = std::abs(x - 16) + std::abs(y - 16);
        return d < 12 ? Rgb(40 + x * 6, 220 - y * 5, 90) : 0u;
    });
    a.arrow = MakeImage(48, 32, true, [](int x, int y) {
        // Shaft 0..30 wide 12, head 30..48 as a triangle; alpha falls off over two pixels at the edges.
        double inside;
        if (x < 30) {
            inside = 6.0 - std::abs(y + 0.5 - 16.0);
        } else {
            inside = (48.0 - (x + 0.5)) * 16.0 / 18.0 - std::abs(y + 0.5 - 16.0);
        }
        int alpha = int(std::clamp(inside * 128.0, 0.0, 255.0));
        uint32_t colour = Rgb(255 - x * 3, 80 + x * 3, 40 + y * 6);
        return (uint32_t(alpha) << 24) | colour;
    });
    a.atlas = MakeImage(32, 16, false, [](int x, int y) {
        if (x < 16) return (x == 0 || y == 0 || x == 15 || y == 15) ? Rgb(255, 255, 0) : Rgb(0, 200, 0);
        return Rgb(255, 0, 0);
    });
    a.glow = MakeImage(32, 32, true, [](int x, int y) {
        double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16) / 16.0;
        int alpha = int(std::clamp((1.0 - d) * 255.0, 0.0, 255.0));
        return (uint32_t(alpha) << 24) | Rgb(255, 200, 120);
    });
    a.ring = MakeImage(64, 64, true, [](int x, int y) {
        double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
        if (d < 20 || d > 31) return 0u;
        if (std::abs(x + 0.5 - 32) < 2 && y < 32) return 0xFFFFFFFFu;
        double angle = std::atan2(x + 0.5 - 32, 32 - (y + 0.5)); // 0 up, clockwise
        int hue = int((angle + kPi) / (2 * kPi) * 255);
        return 0xFF000000u | Rgb(hue, 255 - hue, 160);
    });
    return a;
}

// A backdrop with every brightness, so blends show their whole curve.
void DrawBackdrop()
{
    for (int i = 0; i < 16; ++i) KitDrawBox(i * 50, 0, i * 50 + 50, 600, Rgb(i * 17, 255 - i * 17, (i * 53) % 256), 1);
    for (int j = 0; j < 6; ++j) {
        KitSetDrawBlendMode(BlendModeAlpha, j * 40);
        KitDrawBox(0, j * 100, 800, j * 100 + 50, Rgb(255, 255, 255), 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// The same cast under one blend mode at three parameters: 1:1 images of each kind, a rotated bilinear draw,
// a quad, shapes.
void DrawBlendScene(const Assets& a, int mode)
{
    DrawBackdrop();
    KitSetFilterMode(1);
    const int params[3] = {64, 160, 255};
    for (int i = 0; i < 3; ++i) {
        KitSetDrawBlendMode(mode, params[i]);
        int y = 20 + i * 190;
        KitDrawImage(20, y, a.photo, 0);
        KitDrawImage(100, y, a.keyed, 1);
        KitDrawImage(150, y, a.arrow, 1);
        KitDrawImage(210, y, a.glow, 1);
        KitDrawImage(260, y, a.arrow, 0);
        KitDrawRotatedImage(380, y + 60, 2.5, 0.6, a.arrow, 1, 0);
        KitDrawRotatedImage(520, y + 60, 3.0, -0.3, a.keyed, 1, 0);
        KitDrawImageQuad(600, y, 700, y + 20, 680, y + 120, 590, y + 100, a.photo, 1);
        KitDrawBox(720, y, 780, y + 50, Rgb(200, 120, 40), 1);
        KitDrawCircle(750, y + 100, 30, Rgb(60, 160, 255), 1, 1);
        KitDrawLine(20, y + 150, 300, y + 170, Rgb(255, 255, 255), 3);
        KitDrawTriangle(320, y + 140, 380, y + 180, 300, y + 180, Rgb(255, 40, 200), 1);
    }
}

// ---- scenes ----------------------------------------------------------------------------------------------------

void SceneImageKinds(const Assets& a)
{
    KitDrawBox(0, 0, 400, 300, Rgb(40, 60, 90), 1);
    KitDrawImage(10, 10, a.photo, 0);
    KitDrawImage(90, 10, a.photo, 1); // no black in it: the same picture
    KitDrawImage(170, 10, a.keyed, 0);
    KitDrawImage(220, 10, a.keyed, 1);
    KitDrawImage(270, 10, a.arrow, 0);
    KitDrawImage(330, 10, a.arrow, 1);
    KitDrawImage(10, 80, a.glow, 1);
    // Four-part tiling with source rectangles, one of them empty.
    KitDrawImagePart(60, 80, 32, 24, 32, 24, a.photo, 0);
    KitDrawImagePart(100, 80, 0, 0, 32, 24, a.photo, 0);
    KitDrawImagePart(140, 80, 16, 0, 0, 24, a.photo, 0);
    KitDrawImagePart(140, 80, 40, 30, 40, 30, a.photo, 0); // runs past the image: only its inside is drawn
    KitDrawImagePart(200, 80, -10, -5, 30, 20, a.photo, 0);
}

void SceneBlendNone(const Assets& a) { DrawBlendScene(a, BlendModeNone); }
void SceneBlendAlpha(const Assets& a) { DrawBlendScene(a, BlendModeAlpha); }
void SceneBlendAdd(const Assets& a) { DrawBlendScene(a, BlendModeAdd); }
void SceneBlendSubtract(const Assets& a) { DrawBlendScene(a, BlendModeSubtract); }
void SceneBlendMultiply(const Assets& a) { DrawBlendScene(a, BlendModeMultiply); }
void SceneBlendInverted(const Assets& a) { DrawBlendScene(a, BlendModeInvertedSource); }
void SceneBlendAlphaMultiply(const Assets& a) { DrawBlendScene(a, BlendModeAlphaMultiply); }

void SceneColourScale(const Assets& a)
{
    DrawBackdrop();
    const int tints[][3] = {{255, 0, 0}, {5, 155, 255}, {-20, 355, 128}, {0, 0, 0}, {155, 155, 155}};
    for (int i = 0; i < 5; ++i) {
        KitSetDrawBright(tints[i][0], tints[i][1], tints[i][2]);
        int x = 20 + i * 150;
        KitDrawImage(x, 20, a.photo, 0);
        KitDrawImage(x, 80, a.keyed, 1);
        KitDrawImage(x + 40, 80, a.arrow, 1);
        KitSetDrawBlendMode(BlendModeAdd, 200);
        KitDrawRotatedImage(x + 50, 180, 2.0, 0.4, a.glow, 1, 0);
        KitSetDrawBlendMode(BlendModeNone, 255);
        KitDrawBox(x, 240, x + 100, 280, Rgb(255, 255, 255), 1);
        KitDrawCircle(x + 50, 330, 25, Rgb(255, 255, 255), 0, 2);
    }
    KitSetDrawBright(255, 255, 255);
}

void SceneClipEdges(const Assets& a)
{
    KitSetFilterMode(1);
    // Hanging over every screen edge, and at negative coordinates.
    KitDrawImage(-20, -10, a.photo, 0);
    KitDrawImage(770, 580, a.photo, 0);
    KitDrawImage(-20, 300, a.keyed, 1);
    KitDrawRotatedImage(790, 100, 3.0, 0.5, a.arrow, 1, 0);
    KitDrawRotatedImage(10, 590, 2.0, -2.0, a.photo, 1, 0);
    KitDrawCircle(0, 0, 40, Rgb(255, 255, 0), 0, 2);
    KitDrawLine(-100, 200, 900, 260, Rgb(0, 255, 255), 1);
    KitDrawLine(400, -50, 420, 700, Rgb(255, 0, 255), 5);
    // A clip rectangle cuts images, shapes and quads alike (half-open: x 200..399, y 150..299).
    KitSetClipRect(200, 150, 400, 300);
    KitDrawBox(0, 0, 800, 600, Rgb(30, 30, 60), 1);
    KitDrawImage(180, 140, a.photo, 0);
    KitDrawImage(370, 280, a.keyed, 1);
    KitDrawRotatedImage(300, 150, 2.0, 1.0, a.arrow, 1, 0);
    KitDrawImageQuad(350, 200, 450, 180, 470, 320, 330, 290, a.photo, 1);
    KitDrawCircle(200, 300, 50, Rgb(255, 128, 0), 1, 1);
    KitDrawLine(150, 100, 450, 350, Rgb(255, 255, 255), 1);
    KitSetClipRect(0, 0, 800, 600);
}

void DrawTransformRow(const Assets& a, int y)
{
    const double scales[] = {0.0, 0.5, 1.0, 1.5, 3.0, -1.0};
    for (int i = 0; i < 6; ++i) KitDrawRotatedImage(60 + i * 120, y, scales[i], 0.35, a.arrow, 1, 0);
    for (int i = 0; i < 8; ++i) KitDrawRotatedImage(60 + i * 90, y + 130, 1.0, i * kPi / 4, a.keyed, 1, 0);
    KitDrawRotatedImage(100, y + 230, 0.37, 0.0, a.photo, 0, 0);
    KitDrawRotatedImage(250, y + 230, 2.2, 0.0, a.photo, 0, 0);
    KitDrawRotatedImage(500, y + 230, 1.7, 2.9, a.photo, 0, 0);
}

void SceneRotatedNearest(const Assets& a)
{
    KitSetFilterMode(0);
    DrawTransformRow(a, 60);
}

void SceneRotatedBilinear(const Assets& a)
{
    KitSetFilterMode(1);
    DrawTransformRow(a, 60);
}

void SceneMirrored(const Assets& a)
{
    KitSetFilterMode(1);
    KitDrawRotatedImage(60, 60, 1.0, 0.0, a.arrow, 1, 0);
    KitDrawRotatedImage(160, 60, 1.0, 0.0, a.arrow, 1, 1);
    KitDrawRotatedImage(260, 60, 1.0, 0.0, a.photo, 0, 1);
    KitDrawRotatedImage(100, 200, 2.0, 0.5, a.arrow, 1, 0);
    KitDrawRotatedImage(300, 200, 2.0, 0.5, a.arrow, 1, 1);
    KitDrawRotatedImage(500, 200, 1.5, -1.0, a.photo, 1, 1);
    KitDrawRotatedImageAt(200, 400, 0, 16, 2.0, 0.8, a.arrow, 1, 1);
    KitDrawRotatedImageAt(500, 400, 48, 16, 2.0, 0.8, a.arrow, 1, 1);
}

void ScenePivots(const Assets& a)
{
    KitSetFilterMode(1);
    for (int i = 0; i < 12; ++i) {
        double angle = i * kPi / 6;
        KitDrawRotatedImageAt(400, 300, -84, 16, 1.0, angle, a.arrow, 1, 0); // pivot behind the image
        KitDrawRotatedImageAt(150, 150, 4, 128, 0.8, angle, a.keyed, 1, 0);  // ring of cells about a far pivot
    }
    KitDrawRotatedImageAt(700, 100, 64, 0, 1.6, 0.0, a.photo, 0, 0); // scaled about its top-right corner
    KitDrawRotatedImageAt(700, 100, 64, 0, 1.0, 0.0, a.keyed, 1, 0);
    KitDrawRotatedImageAt(600, 500, 500, 300, 1.0, 0.3, a.photo, 0, 0); // pivot far outside, mostly off screen
}

void SceneSubImageBleed(const Assets& a)
{
    // The green cell of the atlas, scaled and turned under bilinear sampling, must not pick up the red cell
    // beside it (a yellow border then ends the cell).
    KitSetFilterMode(1);
    ImageHandle green = KitCreateSubImage(0, 0, 16, 16, a.atlas);
    ImageHandle red = KitCreateSubImage(16, 0, 16, 16, a.atlas);
    KitDrawRotatedImage(150, 150, 12.0, 0.0, green, 0, 0);
    KitDrawRotatedImage(450, 150, 9.0, 0.4, green, 1, 0);
    KitDrawImageQuad(600, 40, 780, 60, 760, 260, 580, 240, green, 0);
    KitDrawRotatedImage(150, 450, 8.0, 0.0, red, 0, 0);
    KitDrawRotatedImage(400, 450, 6.0, 0.0, a.atlas, 0, 0); // the whole atlas does blend across its cells
    KitDeleteHandle(green);
    KitDeleteHandle(red);
}

void SceneQuads(const Assets& a)
{
    KitSetFilterMode(1);
    KitDrawImageQuad(20, 20, 180, 30, 170, 150, 30, 140, a.photo, 0);
    KitDrawImageQuad(220, 20, 380, 20, 340, 140, 260, 140, a.photo, 0); // trapezoid: the diagonal shows
    // Degenerate quads drawn as triangles: (T, T, K1, K2), (tail B, head, head, tail A), (A, B, tip, tip).
    KitDrawImageQuad(500, 20, 500, 20, 560, 160, 420, 160, a.photo, 0);
    KitDrawImageQuad(600, 150, 760, 80, 760, 80, 620, 180, a.photo, 0);
    KitDrawImageQuad(20, 200, 180, 200, 100, 350, 100, 350, a.photo, 0);
    // Bow-tie, mirrored order, and the keyed and alpha images.
    KitDrawImageQuad(220, 200, 380, 340, 380, 200, 220, 340, a.photo, 0);
    KitDrawImageQuad(580, 200, 420, 200, 420, 340, 580, 340, a.keyed, 1);
    KitDrawImageQuad(620, 220, 780, 200, 790, 330, 630, 350, a.arrow, 1);
    KitSetDrawBlendMode(BlendModeAdd, 180);
    KitDrawImageQuad(100, 400, 300, 380, 320, 580, 80, 560, a.glow, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitSetFilterMode(0);
    KitDrawImageQuad(400, 400, 600, 420, 580, 580, 420, 560, a.photo, 0);
}

void SceneRadialGauge(const Assets& a)
{
    const double ends[] = {0, 12.5, 25, 37.5, 50, 62.5, 87.5, 99, 100, 150};
    for (int i = 0; i < 10; ++i) KitDrawRadialGauge(60 + (i % 5) * 150, 80 + (i / 5) * 150, ends[i], a.ring, 0);
    KitDrawRadialGauge(60, 400, 75, a.ring, 25);  // from a quarter to three quarters
    KitDrawRadialGauge(210, 400, 10, a.ring, 30); // end before start: nothing
    KitDrawRadialGauge(360, 400, 95, a.ring, -5); // through twelve o'clock
    KitSetDrawBlendMode(BlendModeAdd, 180);
    KitDrawRadialGauge(510, 400, 40, a.ring, 0);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawRadialGauge(661, 401, 33.3, a.keyed, 0);
}

void SceneShapes(const Assets&)
{
    KitDrawBox(10, 10, 110, 60, Rgb(200, 50, 50), 1);
    KitDrawBox(120, 10, 220, 60, Rgb(50, 200, 50), 0);
    KitDrawBox(230, 10, 231, 60, Rgb(255, 255, 255), 0);
    KitDrawBox(240, 10, 260, 11, Rgb(255, 255, 255), 0);
    KitDrawBox(300, 10, 290, 60, Rgb(255, 0, 0), 1); // reversed: nothing
    // Lines in all directions from a centre, thin and thick.
    for (int i = 0; i < 16; ++i) {
        double angle = i * kPi / 8;
        int x2 = 150 + int(std::lround(std::cos(angle) * 80)), y2 = 200 + int(std::lround(std::sin(angle) * 80));
        KitDrawLine(150, 200, x2, y2, Rgb(255, 255 - i * 15, i * 15), 1);
        x2 = 400 + int(std::lround(std::cos(angle) * 80));
        y2 = 200 + int(std::lround(std::sin(angle) * 80));
        KitDrawLine(400, 200, x2, y2, Rgb(255, 255 - i * 15, i * 15), 1 + i % 5);
    }
    for (int r = 0; r < 6; ++r) KitDrawCircle(520 + r * 40, 60, r * 3, Rgb(255, 255, 0), 1, 1);
    for (int r = 0; r < 6; ++r) KitDrawCircle(520 + r * 40, 120, r * 3, Rgb(0, 255, 255), 0, 1);
    KitDrawCircle(600, 250, 60, Rgb(255, 128, 0), 0, 2);
    KitDrawCircle(600, 250, 40, Rgb(0, 128, 255), 0, 10);
    KitDrawCircle(600, 250, 5, Rgb(255, 255, 255), 0, 40);
    KitDrawTriangle(50, 350, 200, 420, 30, 500, Rgb(255, 255, 255), 1);
    KitDrawTriangle(250, 350, 400, 420, 230, 500, Rgb(255, 255, 255), 0);
    KitDrawTriangle(450, 350, 450, 350, 500, 500, Rgb(255, 0, 0), 1); // no area: nothing
    for (int i = 0; i < 64; ++i) KitDrawPixel(600 + (i % 8) * 5, 400 + (i / 8) * 5, Rgb(255, 255, 255));
    // Alpha shapes cover each pixel once: no darker joints where outline sides or line runs meet.
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    KitDrawBox(650, 500, 780, 580, Rgb(255, 255, 255), 0);
    KitDrawCircle(560, 540, 40, Rgb(255, 255, 255), 0, 3);
    KitDrawLine(400, 520, 520, 590, Rgb(255, 255, 255), 4);
    KitDrawTriangle(250, 540, 330, 520, 300, 590, Rgb(255, 255, 255), 0);
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void SceneDrawTarget(const Assets& a)
{
    KitSetFilterMode(1);
    ImageHandle radar = KitCreateImage(100, 100);
    ASSERT_GT(radar, 0);
    ASSERT_EQ(KitSetDrawTarget(radar), 0);
    KitClearScreen();
    KitDrawBox(0, 0, 100, 100, Rgb(0, 60, 0), 0);
    KitDrawCircle(50, 50, 30, Rgb(0, 255, 0), 0, 1);
    KitDrawImage(40, 40, a.keyed, 1);
    KitDrawRotatedImage(80, 20, 1.0, 1.0, a.arrow, 1, 0);
    KitDrawBox(-10, 90, 200, 200, Rgb(255, 0, 0), 1); // cut to the image, not the screen
    ASSERT_EQ(KitSetDrawTarget(kKitBackBuffer), 0);
    DrawBackdrop();
    KitDrawImage(20, 20, radar, 0);
    KitDrawImage(140, 20, radar, 1);
    KitSetDrawBlendMode(BlendModeAdd, 255);
    KitDrawImage(260, 20, radar, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawRotatedImage(500, 300, 2.5, 0.3, radar, 1, 1);
    // A later frame: the image kept its content.
    KitFlipScreen();
    KitDrawImage(20, 450, radar, 0);
}

void SceneCapture(const Assets& a)
{
    SceneImageKinds(a);
    ImageHandle shot = KitCreateImage(800, 600);
    ImageHandle field = KitCreateImage(600, 560);
    ASSERT_EQ(KitCaptureScreen(0, 0, 800, 600, shot), 0);
    ASSERT_EQ(KitCaptureScreen(100, 20, 700, 580, field), 0);
    KitClearScreen();
    // Tiles of the capture drawn apart, then an inverted second layer.
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 5; ++tx) {
            ImageHandle tile = KitCreateSubImage(tx * 50, ty * 50, 50, 50, shot);
            KitDrawImage(tx * 56, ty * 56, tile, 0);
            KitDeleteHandle(tile);
        }
    KitSetDrawBlendMode(BlendModeInvertedSource, 100);
    KitDrawImage(0, 0, shot, 0);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawRotatedImage(550, 420, 0.4, 0.0, field, 0, 0);
}

struct Scene {
    const char* name;
    void (*draw)(const Assets&);
};

const Scene kScenes[] = {
    {"image_kinds", SceneImageKinds},
    {"blend_none", SceneBlendNone},
    {"blend_alpha", SceneBlendAlpha},
    {"blend_add", SceneBlendAdd},
    {"blend_subtract", SceneBlendSubtract},
    {"blend_multiply", SceneBlendMultiply},
    {"blend_inverted_source", SceneBlendInverted},
    {"blend_alpha_multiply", SceneBlendAlphaMultiply},
    {"colour_scale", SceneColourScale},
    {"clip_edges", SceneClipEdges},
    {"rotated_nearest", SceneRotatedNearest},
    {"rotated_bilinear", SceneRotatedBilinear},
    {"mirrored", SceneMirrored},
    {"pivots", ScenePivots},
    {"subimage_bleed", SceneSubImageBleed},
    {"quads", SceneQuads},
    {"radial_gauge", SceneRadialGauge},
    {"shapes", SceneShapes},
    {"draw_target", SceneDrawTarget},
    {"capture", SceneCapture},
};

// ---- expected hashes ---------------------------------------------------------------------------------------------

std::string GoldenDir()
{
    return vqtest::DataPath("canvas");
}

std::map<std::string, std::string> ParseHashes(const std::string& text)
{
    std::map<std::string, std::string> hashes;
    std::istringstream in(text);
    std::string name, hash;
    while (in >> name >> hash) hashes[name] = hash;
    return hashes;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    return text;
}

// Scenes run as separate processes, possibly at once: the file is rewritten under a lock.
bool StoreHash(const std::string& name, const std::string& hash)
{
    std::string path = GoldenDir() + "/golden.txt";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) return false;
    bool ok = ::flock(fd, LOCK_EX) == 0;
    if (ok) {
        auto hashes = ParseHashes(ReadAll(fd));
        hashes[name] = hash;
        std::string text;
        for (auto& [n, h] : hashes) text += n + " " + h + "\n";
        ok = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
             ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return ok;
}

std::string LoadHash(const std::string& name)
{
    int fd = ::open((GoldenDir() + "/golden.txt").c_str(), O_RDONLY);
    if (fd < 0) return "";
    auto hashes = ParseHashes(ReadAll(fd));
    ::close(fd);
    auto it = hashes.find(name);
    return it == hashes.end() ? "" : it->second;
}

bool Updating()
{
    const char* update = std::getenv("VQ_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

class CanvasGolden : public CanvasTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(CanvasGolden, FrameMatchesItsReference)
{
    const Scene& scene = GetParam();
    Assets assets = MakeAssets();
    scene.draw(assets);
    if (HasFatalFailure()) return;

    char actual[32];
    std::snprintf(actual, sizeof actual, "%016" PRIx64, KitTestHashCanvas());
    const std::string reference = GoldenDir() + "/" + scene.name + ".png";
    if (Updating()) {
        ASSERT_TRUE(StoreHash(scene.name, actual)) << "cannot write " << GoldenDir() << "/golden.txt";
        ASSERT_EQ(KitTestSaveCanvasPng(reference.c_str()), 0) << "cannot write " << reference;
        return;
    }
    const std::string expected = LoadHash(scene.name);
    if (expected == actual) return;
    const std::string actualPng = vqtest::OutputPath(std::string(scene.name) + "-Actual.png");
    const std::string expectedPng = vqtest::OutputPath(std::string(scene.name) + "-Expected.png");
    KitTestSaveCanvasPng(actualPng.c_str());
    std::error_code error;
    std::filesystem::copy_file(reference, expectedPng, std::filesystem::copy_options::overwrite_existing, error);
    ADD_FAILURE() << "scene '" << scene.name << "' hash " << actual << " != expected "
                  << (expected.empty() ? std::string("(none stored)") : expected) << "; frames written to "
                  << actualPng << (error ? std::string() : " and " + expectedPng)
                  << " (run with VQ_UPDATE_GOLDEN=1 to accept the new frame on purpose)";
}

INSTANTIATE_TEST_SUITE_P(Scenes, CanvasGolden, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

} // namespace
