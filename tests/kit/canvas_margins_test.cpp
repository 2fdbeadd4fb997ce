// Draws that skip a sprite's clear margins: every byte as a draw of the whole picture leaves it.
#include "kit/canvas/canvas.h"
#include "tests/kit/canvas_fixture.h"
#include "tests/kit/image_test_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

namespace {

using canvastest::CanvasTest;

constexpr int kCell = 24;

// Which texels of a cell are solid. Cell 0: a box with ragged insides, margins 7, 4, 3 and 9 wide; cell 1:
// solid texels touch every border; cell 2: margins on three sides, one lone texel on the left border; cell 3:
// clear throughout.
bool Solid(int cell, int x, int y)
{
    const bool inner = x >= 7 && x < kCell - 4 && y >= 3 && y < kCell - 9 && (x * 7 + y * 5) % 11 != 0;
    switch (cell) {
    case 0: return inner;
    case 1: return (x + y) % 3 != 0 || x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1;
    case 2: return inner || (x == 0 && y == 12) || (x == 7 && y == 3);
    default: return false;
    }
}

// A strip of the four cells, written to a file and loaded as the game loads its pictures: with alpha (clear
// means alpha 0, the colour left in place) or without (clear means black).
ImageHandle LoadStrip(bool alpha)
{
    imagetest::PngFile strip;
    strip.w = 4 * kCell;
    strip.h = kCell;
    strip.colourType = alpha ? 6 : 2;
    strip.sample = [alpha](int x, int y) {
        const bool solid = Solid(x / kCell, x % kCell, y);
        const uint16_t r = uint16_t(40 + 8 * (x % kCell)), g = uint16_t(200 - 7 * y), b = uint16_t((x * y * 13) & 0xFF);
        if (!alpha) return solid ? imagetest::Samples{r, g, uint16_t(b | 1), 255} : imagetest::Samples{0, 0, 0, 255};
        return imagetest::Samples{r, g, b, uint16_t(solid ? 30 + (x * 29 + y * 17) % 226 : 0)};
    };
    const std::string path = vqtest::OutputPath(alpha ? "margins_alpha.png" : "margins_keyed.png");
    EXPECT_TRUE(imagetest::WriteFile(path, imagetest::EncodePng(strip)));
    return KitLoadImage(path.c_str());
}

struct Geometry {
    double x, y, cx, cy, sx, sy, angle;
    bool mirror;
};

// The window the draws land in, on a busy background so every blend shows.
constexpr int kLeft = 120, kTop = 100, kSide = 200;

void PaintBackground()
{
    static ImageHandle noise = 0;
    if (!kit::GetImage(noise))
        noise = canvastest::MakeImage(kSide, kSide, false, [](int x, int y) {
            return (uint32_t(x * 2654435761u + y * 40503u) >> 7) & 0xFFFFFFu;
        });
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawImage(kLeft, kTop, noise, 0);
}

// The window and a pixel's border round it (nothing may spill out).
std::vector<uint32_t> Window()
{
    std::vector<uint32_t> out(size_t(kSide + 2) * (kSide + 2));
    const uint32_t* canvas = KitTestGetCanvas();
    for (int y = 0; y < kSide + 2; ++y)
        std::copy_n(canvas + (kTop - 1 + y) * kKitScreenWidth + kLeft - 1, kSide + 2, out.data() + y * (kSide + 2));
    return out;
}

class CanvasMargins : public CanvasTest {
protected:
    void TearDown() override
    {
        kit::SetCanvasTrimAllowed(true);
        kit::SetCanvasAvx2Allowed(true);
        CanvasTest::TearDown();
    }
};

// Turned, scaled, mirrored and upright draws of cells with and without clear margins, through every blend
// mode, both filters and both widths of loop, give the same bytes with the margins skipped as without; a
// draw repeated three times goes through the samples the canvas keeps, and gives them too.
TEST_F(CanvasMargins, SkippingClearMarginsChangesNoPixel)
{
    const ImageHandle strips[2] = {LoadStrip(true), LoadStrip(false)};
    ImageHandle cells[2][4];
    for (int kind = 0; kind < 2; ++kind) {
        ASSERT_GT(strips[kind], 0);
        for (int c = 0; c < 4; ++c) cells[kind][c] = KitCreateSubImage(c * kCell, 0, kCell, kCell, strips[kind]);
    }
    const int modes[] = {BlendModeNone, BlendModeAlpha, BlendModeAdd, BlendModeSubtract, BlendModeMultiply,
                         BlendModeInvertedSource, BlendModeAlphaMultiply};
    // Upright 1:1 (whole and mirrored), upright scaled, quarter turns, and turns at odd scales and sub-pixel
    // places; scales from well below 1 (margins under a pixel wide) to 4.
    const std::vector<Geometry> fixed = {
        {220, 200, 12, 12, 1, 1, 0, false},      {220.4, 199.6, 3, 20, 1, 1, 0, true},
        {220, 200, 12, 12, 2.5, 1.7, 0, false},  {220.3, 200.8, 12, 12, 1.1, 1.1, 1.5707963267948966, true},
        {220, 200, 12, 12, 3.5, 3.5, 3.141592653589793, false}, {220.5, 200.5, 12, 12, 0.4, 0.4, 0.3, false},
        {219.9, 200.1, 12, 12, 1.1, 1.1, -2.2, true}, {220.25, 200.75, 5, 17, 3.3, 2.1, 0.9, false}};
    std::mt19937 rng(1117);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto geometries = fixed;
    for (int i = 0; i < 6; ++i)
        geometries.push_back({210 + 20 * unit(rng), 190 + 20 * unit(rng), 24 * unit(rng), 24 * unit(rng),
                              0.2 + 2 * unit(rng), 0.2 + 2 * unit(rng), 7 * unit(rng) - 3.5, unit(rng) < 0.5});
    int draws = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (int c = 0; c < 4; ++c)
            for (int mode : modes)
                for (int filter = 0; filter < 2; ++filter)
                    // The cells without margins to skip need fewer looks.
                    for (size_t g = 0; g < (c % 2 ? size_t(3) : geometries.size()); ++g) {
                        const Geometry& at = geometries[g];
                        const bool wide = (g + size_t(c) + size_t(mode)) % 2 == 0;
                        const kit::Image* image = kit::GetImage(cells[kind][c]);
                        ASSERT_NE(image, nullptr);
                        auto draw = [&](bool trim) {
                            kit::SetCanvasTrimAllowed(trim);
                            kit::SetCanvasAvx2Allowed(wide);
                            KitSetDrawBlendMode(BlendModeNone, 255);
                            PaintBackground();
                            KitSetFilterMode(filter);
                            KitSetDrawBlendMode(mode, mode == BlendModeNone ? 255 : 170);
                            KitSetDrawBright(255, g % 3 ? 255 : 180, 255);
                            kit::CanvasDrawImage(*image, at.x, at.y, at.cx, at.cy, at.sx, at.sy, at.angle, true,
                                                 at.mirror);
                            KitSetDrawBright(255, 255, 255);
                            ++draws;
                            return Window();
                        };
                        const auto whole = draw(false);
                        const int repeats = g % 4 == 0 ? 3 : 1;
                        for (int r = 0; r < repeats; ++r)
                            ASSERT_EQ(draw(true), whole)
                                << (kind ? "keyed" : "alpha") << " cell " << c << ", mode " << mode << ", filter "
                                << filter << ", geometry " << g << (wide ? ", wide" : ", narrow") << ", draw " << r;
                    }
    EXPECT_GT(draws, 1000);
}

// The box a draw keeps to is the smallest holding every solid texel: each cell's margins, a cell's lone texel on
// its border, the strip's box across its cells, and none for a clear cell.
TEST_F(CanvasMargins, TheSolidBoxIsTheSmallestHoldingEverySolidTexel)
{
    struct Case {
        int x, w;          // the view's columns in the strip
        kit::TexelBox box; // in the view's own texels
    };
    const Case cases[] = {{0, kCell, {7, 3, kCell - 4, kCell - 9}},
                          {kCell, kCell, {0, 0, kCell, kCell}},
                          {2 * kCell, kCell, {0, 3, kCell - 4, kCell - 9}},
                          {3 * kCell, kCell, {}},
                          {0, 4 * kCell, {7, 0, 2 * kCell + kCell - 4, kCell}},
                          {2 * kCell + 1, 2 * kCell - 1, {6, 3, kCell - 5, kCell - 9}}};
    for (bool alpha : {true, false}) {
        const ImageHandle strip = LoadStrip(alpha);
        ASSERT_GT(strip, 0);
        for (const Case& c : cases) {
            const ImageHandle view = KitCreateSubImage(c.x, 0, c.w, kCell, strip);
            kit::SourceView source;
            ASSERT_TRUE(kit::MakeSourceView(*kit::GetImage(view), true, &source));
            kit::TexelBox box;
            ASSERT_TRUE(kit::FindSolidBox(source, &box));
            using Corners = std::array<int, 4>;
            EXPECT_EQ((Corners{box.x1, box.y1, box.x2, box.y2}), (Corners{c.box.x1, c.box.y1, c.box.x2, c.box.y2}))
                << (alpha ? "alpha" : "keyed") << " strip, columns " << c.x << " + " << c.w;
            KitDeleteHandle(view);
        }
        KitDeleteHandle(strip);
    }
}

// Upright part draws and 1:1 draws skip the margins as well, mirrored or not, also where the part cuts
// into the box of solid texels or lies wholly in a margin.
TEST_F(CanvasMargins, UprightPartsOfCellsChangeNoPixel)
{
    const ImageHandle strip = LoadStrip(true);
    ASSERT_GT(strip, 0);
    const int parts[][4] = {{0, 0, 24, 24}, {5, 2, 10, 20}, {9, 4, 30, 7}, {0, 0, 6, 24}, {24, 0, 24, 24},
                            {30, 1, 20, 22}, {72, 0, 24, 24}, {-3, -4, 40, 40}};
    for (const auto& p : parts)
        for (int mode : {BlendModeAlpha, BlendModeAdd, BlendModeNone}) {
            auto draw = [&](bool trim) {
                kit::SetCanvasTrimAllowed(trim);
                KitSetDrawBlendMode(BlendModeNone, 255);
                PaintBackground();
                KitSetDrawBlendMode(mode, 200);
                KitDrawImagePart(130, 110, p[0], p[1], p[2], p[3], strip, 1);
                KitDrawImage(170, 150, strip, 1);
                KitDrawRotatedImage(250, 250, 1.0, 0.0, strip, 1, 1);
                return Window();
            };
            const auto whole = draw(false);
            EXPECT_EQ(draw(true), whole) << "part " << p[0] << " " << p[1] << " " << p[2] << " " << p[3] << ", mode "
                                         << mode;
        }
}

} // namespace
