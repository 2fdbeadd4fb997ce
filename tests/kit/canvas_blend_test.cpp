// Blend modes byte for byte on one-pixel fixtures, the parameter and colour-scale clamps, and the SIMD row
// loops against the portable ones.
#include "kit/canvas/blend.h"
#include "kit/canvas/canvas.h"
#include "kit/canvas/sample.h"
#include "tests/kit/canvas_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace {

using namespace canvastest;

// The blend rules as the kit documents them, in plain arithmetic: each division by 255 rounds to nearest.
int Round255(double t)
{
    return int(std::floor(t / 255.0 + 0.5));
}

int ExpectedChannel(int mode, int d, int c, int sA, int param)
{
    int p = std::clamp(param, 0, 255);
    int k = Round255(double(sA) * p);
    switch (mode) {
    case 0:
        return Round255(double(c) * sA + double(d) * (255 - sA));
    case 1:
        return Round255(double(c) * k + double(d) * (255 - k));
    case 2:
        return std::min(255, d + Round255(double(c) * k));
    case 3:
        return std::max(0, d - Round255(double(c) * k));
    case 4:
        return sA > 0 ? Round255(double(d) * c) : d;
    case 10:
        return Round255(double(255 - c) * k + double(d) * (255 - k));
    case 11:
        return Round255(double(d) * (255 - k + Round255(double(c) * k)));
    }
    return -1;
}

uint32_t ExpectedPixel(int mode, uint32_t dst, uint32_t src, int sA, int param)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= uint32_t(ExpectedChannel(mode, int(dst >> shift) & 0xFF, int(src >> shift) & 0xFF, sA, param)) << shift;
    return out;
}

TEST(CanvasArithmetic, Div255RoundsEveryProductToNearest)
{
    for (uint32_t t = 0; t <= 255u * 255u; ++t)
        ASSERT_EQ(kit::Div255(t), uint32_t(Round255(t))) << "t = " << t;
}

// The row loops keep a destination pixel under a transparent source pixel and copy a solid one (none, and
// alpha at full strength) without the blend's arithmetic: it must give exactly those bytes, for every pair.
TEST(CanvasArithmetic, TransparentPixelsKeepAndSolidOnesCopyExactly)
{
    for (uint32_t d = 0; d < 256; ++d)
        for (uint32_t c = 0; c < 256; ++c) {
            SCOPED_TRACE(testing::Message() << "d " << d << ", c " << c);
            // Alpha 0: k = 0 whatever the parameter.
            ASSERT_EQ(kit::BlendChannel<0>(d, c, 0, 0), d);
            ASSERT_EQ(kit::BlendChannel<1>(d, c, 0, 0), d);
            ASSERT_EQ(kit::BlendChannel<2>(d, c, 0, 0), d);
            ASSERT_EQ(kit::BlendChannel<3>(d, c, 0, 0), d);
            ASSERT_EQ(kit::BlendChannel<4>(d, c, 0, 0), d);
            ASSERT_EQ(kit::BlendChannel<10>(d, c, 0, 0), d);
            ASSERT_EQ(kit::BlendChannel<11>(d, c, 0, 0), d);
            // Alpha 255 at parameter 255: k = 255.
            ASSERT_EQ(kit::BlendChannel<0>(d, c, 255, 255), c);
            ASSERT_EQ(kit::BlendChannel<1>(d, c, 255, 255), c);
            // Premultiplied samples: a solid one carries its colour as it is, a transparent one none.
            ASSERT_EQ(kit::BlendChannelPremultiplied<0>(d, c, 255, 255, 255), c);
            ASSERT_EQ(kit::BlendChannelPremultiplied<0>(d, 0, 0, 255, 0), d);
        }
    for (uint32_t p = 0; p < 256; ++p) ASSERT_EQ(kit::Mul255(0, p), 0u);
    EXPECT_EQ(kit::Mul255(255, 255), 255u);
}

constexpr uint32_t kDest = 0xC8641E;   // (200, 100, 30)
constexpr uint32_t kColour = 0x3296FA; // (50, 150, 250)
const int kModes[] = {0, 1, 2, 3, 4, 10, 11};
const int kParams[] = {0, 128, 255, 300, -1};

enum class Fixture { Opaque, KeyedBlack, HalfAlpha };

struct FixtureImage {
    const char* name;
    Fixture fixture;
    uint32_t colour; // RGB that the rule sees
    int sA;
};

const FixtureImage kFixtures[] = {
    {"opaque", Fixture::Opaque, kColour, 255},
    {"keyed black", Fixture::KeyedBlack, 0x000000, 0},
    {"half alpha", Fixture::HalfAlpha, kColour, 128},
};

ImageHandle MakeFixture(Fixture f, int size = 1)
{
    switch (f) {
    case Fixture::Opaque:
        return MakeSolid(size, size, kColour);
    case Fixture::KeyedBlack:
        return MakeSolid(size, size, 0x000000);
    case Fixture::HalfAlpha:
        return MakeSolid(size, size, 0x80000000u | kColour, true);
    }
    return -1;
}

using CanvasBlend = CanvasTest;

TEST_F(CanvasBlend, EveryModeParameterAndSourceMatchesTheRule)
{
    for (const FixtureImage& f : kFixtures) {
        ImageHandle img = MakeFixture(f.fixture);
        for (int mode : kModes)
            for (int param : kParams) {
                KitSetDrawBlendMode(0, 255);
                KitDrawBox(10, 10, 11, 11, kDest, 1);
                ASSERT_EQ(KitSetDrawBlendMode(mode, param), 0);
                ASSERT_EQ(KitDrawImage(10, 10, img, 1), 0);
                EXPECT_EQ(Px(10, 10), ExpectedPixel(mode, kDest, f.colour, f.sA, param))
                    << f.name << ", mode " << mode << ", parameter " << param;
            }
    }
}

TEST_F(CanvasBlend, KnownBytes)
{
    // A few results worked by hand, so the table above cannot agree with a wrong reference.
    struct Case {
        int mode, param;
        uint32_t expected;
    } cases[] = {
        {1, 128, 0x7D7D8C},  // (50*128 + 200*127)/255 = 124.7, 125.1, 140.4
        {2, 128, 0xE1AF9B},  // 200 + 25.1, 100 + 75.3, 30 + 125.5 (rounded 125: 125.49)
        {3, 128, 0xAF1900},  // 200 - 25, 100 - 75, 30 - 125 -> 0
        {4, 0, 0x273B1D},    // 200*50/255 = 39.2, 100*150/255 = 58.8, 30*250/255 = 29.4
        {10, 255, 0xCD6905}, // 255 - c
        {11, 128, 0x774F1E}, // d * (255 - 128 + (25, 75, 125)) / 255 = 119.2, 79.2, 29.6
    };
    ImageHandle img = MakeFixture(Fixture::Opaque);
    for (const Case& c : cases) {
        KitSetDrawBlendMode(0, 255);
        KitDrawBox(0, 0, 1, 1, kDest, 1);
        KitSetDrawBlendMode(c.mode, c.param);
        KitDrawImage(0, 0, img, 1);
        EXPECT_EQ(Px(0, 0), c.expected) << "mode " << c.mode;
    }
}

TEST_F(CanvasBlend, ShapesAndTransformedDrawsFollowTheSameRule)
{
    // Shapes have source alpha 255; a scaled draw of a uniform image samples the fixture exactly, and where
    // the source alpha is 0 or 255 the premultiplied path gives the 1:1 bytes.
    KitSetFilterMode(1);
    for (const FixtureImage& f : kFixtures) {
        ImageHandle img = MakeFixture(f.fixture, 4);
        for (int mode : kModes)
            for (int param : kParams) {
                KitSetDrawBlendMode(0, 255);
                KitDrawBox(0, 0, 40, 40, kDest, 1);
                KitSetDrawBlendMode(mode, param);
                KitDrawRotatedImage(20, 20, 3.0, 0.7, img, 1, 0);
                KitDrawBox(2, 2, 4, 4, kColour, 1);
                uint32_t rule = ExpectedPixel(mode, kDest, f.colour, f.sA, param);
                uint32_t got = Px(20, 20);
                if (f.sA == 0 || f.sA == 255) {
                    EXPECT_EQ(got, rule) << f.name << ", mode " << mode << ", parameter " << param;
                } else if (mode != BlendModeMultiply) { // resampled multiply fades with alpha instead
                    for (int shift : {16, 8, 0})
                        EXPECT_LE(std::abs(int(got >> shift & 0xFF) - int(rule >> shift & 0xFF)), 1)
                            << f.name << ", mode " << mode << ", parameter " << param;
                }
                EXPECT_EQ(Px(3, 3), ExpectedPixel(mode, kDest, kColour, 255, param))
                    << "box, mode " << mode << ", parameter " << param;
            }
    }
}

TEST_F(CanvasBlend, ParameterOutsideTheRangeIsClampedAndBadModesAreRefused)
{
    ImageHandle img = MakeFixture(Fixture::Opaque);
    auto drawWith = [&](int mode, int param) {
        KitSetDrawBlendMode(0, 255);
        KitDrawBox(0, 0, 1, 1, kDest, 1);
        KitSetDrawBlendMode(mode, param);
        KitDrawImage(0, 0, img, 1);
        return Px(0, 0);
    };
    EXPECT_EQ(drawWith(1, 318), drawWith(1, 255));
    EXPECT_EQ(drawWith(1, 7200), drawWith(1, 255));
    EXPECT_EQ(drawWith(2, -5), kDest) << "below 0 is invisible";
    EXPECT_EQ(drawWith(11, 1000), drawWith(11, 255));

    KitSetDrawBlendMode(2, 100);
    for (int bad : {-1, 5, 9, 12, 255})
        EXPECT_EQ(KitSetDrawBlendMode(bad, 255), -1) << bad;
    EXPECT_EQ(kit::State().blendMode, 2) << "a refused mode leaves the state alone";
    EXPECT_EQ(kit::State().blendParam, 100);
}

TEST_F(CanvasBlend, ColourScaleIsClampedAndReachesImagesShapesAndGlyphs)
{
    ImageHandle img = MakeSolid(1, 1, 0xFFFFFF);
    // Glyph runs arrive as alpha-coverage images through CanvasDrawImage.
    kit::Image glyph;
    glyph.store = std::make_shared<kit::Pixels>(1, 1, true);
    glyph.store->px[0] = 0xFFFFFFFFu;
    glyph.w = glyph.h = 1;

    KitSetDrawBright(-20, 355, 128);
    KitDrawImage(0, 0, img, 1);
    KitDrawBox(1, 0, 2, 1, 0xFFFFFF, 1);
    kit::CanvasDrawImage(glyph, 2, 0, 0, 0, 1, 1, 0, true, false);
    KitDrawLine(3, 0, 4, 0, 0xFFFFFF, 1);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(x, 0), 0x00FF80u) << "x " << x;

    // Colour scale 0 blacks out the picture, labels and panels included.
    KitSetDrawBlendMode(0, 255);
    KitSetDrawBright(255, 255, 255);
    KitDrawBox(0, 1, 8, 2, 0x808080, 1);
    KitSetDrawBright(0, 0, 0);
    KitDrawImage(0, 1, img, 1);
    KitDrawBox(1, 1, 2, 2, 0xFFFFFF, 1);
    kit::CanvasDrawImage(glyph, 2, 1, 0, 0, 1, 1, 0, true, false);
    KitDrawRotatedImage(3, 1, 2.0, 0.0, img, 1, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(x, 1), 0u) << "x " << x;
}

// ---- the SIMD loops give the portable loops' bytes -------------------------------------------------------------

std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t n)
{
    std::vector<uint32_t> v(n);
    // Plenty of the values that take special branches: alpha 0 and 255, black, white.
    for (auto& p : v) {
        uint32_t r = rng();
        switch (r % 8) {
        case 0:
            p = 0;
            break;
        case 1:
            p = 0xFF000000u;
            break;
        case 2:
            p = 0xFFFFFFFFu;
            break;
        case 3:
            p = rng() | 0xFF000000u;
            break;
        default:
            p = rng();
            break;
        }
    }
    return v;
}

// Pixels in runs, as sprites and glyph runs have them: long stretches of transparent or black pixels, of
// solid ones, and of partly covered ones, so the loops' whole-step shortcuts are taken as well as missed.
std::vector<uint32_t> RunsOfPixels(std::mt19937& rng, size_t n)
{
    std::vector<uint32_t> v;
    while (v.size() < n) {
        uint32_t r = rng();
        uint32_t colour = rng() & 0xFFFFFFu;
        uint32_t pixel = r % 4 == 0 ? 0u : r % 4 == 1 ? 0xFF000000u : r % 4 == 2 ? colour | 0xFF000000u : rng();
        for (size_t len = 1 + (r >> 8) % 24; len > 0 && v.size() < n; --len) v.push_back(pixel);
    }
    return v;
}

// Runs the SSE2 loops in place of the AVX2 ones for its lifetime.
class NarrowSimd {
public:
    explicit NarrowSimd(bool narrow) { kit::SetCanvasAvx2Allowed(!narrow); }
    ~NarrowSimd() { kit::SetCanvasAvx2Allowed(true); }
    NarrowSimd(const NarrowSimd&) = delete;
    NarrowSimd& operator=(const NarrowSimd&) = delete;
};

TEST(CanvasRows, SimdRowsMatchThePortableRows)
{
    std::mt19937 rng(12345);
    const int n = 67; // not a multiple of any vector width
    const kit::SourceKind kinds[] = {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha};
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (int mode : kModes)
            for (int param : {0, 1, 77, 128, 254, 255})
                for (int trial = 0; trial < 40; ++trial) {
                    SCOPED_TRACE(testing::Message() << (narrow ? "SSE2" : "widest") << ", mode " << mode
                                                    << ", parameter " << param << ", trial " << trial);
                    kit::Brush brush;
                    brush.mode = mode;
                    brush.param = uint32_t(param);
                    if (trial % 2)
                        brush.scale = kit::ColourScale{uint32_t(rng() & 0xFF), uint32_t(rng() & 0xFF),
                                                       uint32_t(rng() & 0xFF)};
                    auto src = trial % 4 < 2 ? RandomPixels(rng, n) : RunsOfPixels(rng, n);
                    auto dst = RandomPixels(rng, n);
                    for (auto& p : dst) p |= 0xFF000000u; // canvas pixels are opaque
                    for (auto kind : kinds) {
                        auto a = dst, b = dst;
                        kit::BlendRow(a.data(), src.data(), n, kind, brush);
                        kit::BlendRowReference(b.data(), src.data(), n, kind, brush);
                        ASSERT_EQ(a, b) << "straight, kind " << int(kind);
                    }
                    auto premultiplied = src;
                    for (auto& p : premultiplied) p = kit::TexelPremultiplied<kit::SourceKind::Alpha>(p);
                    auto a = dst, b = dst;
                    kit::BlendRowPremultiplied(a.data(), premultiplied.data(), n, brush);
                    kit::BlendRowPremultipliedReference(b.data(), premultiplied.data(), n, brush);
                    ASSERT_EQ(a, b) << "premultiplied";
                }
    }
}

// Rectangles of every width, the narrowest ones a column at a time, against the portable row loop row by row.
TEST(CanvasRows, RectanglesMatchThePortableRowsAtEveryWidth)
{
    std::mt19937 rng(4321);
    const int h = 5;
    const size_t stride = 80;
    const kit::SourceKind kinds[] = {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha};
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (int w : {1, 2, 3, 4, 7, 8, 9, 24, 67})
            for (int mode : kModes)
                for (int param : {0, 1, 128, 255})
                    for (bool scaled : {false, true}) {
                        kit::Brush brush;
                        brush.mode = mode;
                        brush.param = uint32_t(param);
                        if (scaled) brush.scale = kit::ColourScale{uint32_t(rng() & 0xFF), 255, uint32_t(rng() & 0xFF)};
                        auto src = scaled ? RandomPixels(rng, stride * h) : RunsOfPixels(rng, stride * h);
                        auto dst = RandomPixels(rng, stride * h);
                        for (auto& p : dst) p |= 0xFF000000u;
                        for (auto kind : kinds) {
                            auto a = dst, b = dst;
                            kit::BlendRect(a.data() + 3, stride, src.data() + 1, stride, w, h, kind, brush);
                            for (int y = 0; y < h; ++y)
                                kit::BlendRowReference(b.data() + 3 + y * stride, src.data() + 1 + y * stride, w, kind,
                                                       brush);
                            ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << ", width " << w << ", mode " << mode
                                            << ", parameter " << param << ", kind " << int(kind);
                        }
                    }
    }
}

// Solid runs longer than a step of the widest loop, with transparent ones and single part-covered pixels
// between them, so whole steps of only solid, only transparent and of both meet the loops.
std::vector<uint32_t> SolidStepsOfPixels(std::mt19937& rng, size_t n)
{
    std::vector<uint32_t> v;
    while (v.size() < n) {
        uint32_t r = rng();
        uint32_t pixel = r % 3 == 0 ? rng() & 0xFFFFFFu : r % 3 == 1 ? rng() | 0xFF000000u : rng();
        size_t len = r % 3 == 2 ? 1 : 1 + (r >> 8) % 20;
        for (; len > 0 && v.size() < n; --len) v.push_back(pixel);
    }
    return v;
}

TEST(CanvasRows, SolidAndTransparentStepsMatchThePortableRows)
{
    std::mt19937 rng(2468);
    const int n = 203;
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (int mode : {0, 1})
            for (int param : {254, 255})
                for (int trial = 0; trial < 30; ++trial) {
                    kit::Brush brush;
                    brush.mode = mode;
                    brush.param = uint32_t(param);
                    auto src = SolidStepsOfPixels(rng, n);
                    auto dst = RandomPixels(rng, n);
                    for (auto& p : dst) p |= 0xFF000000u;
                    for (auto kind : {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha}) {
                        auto a = dst, b = dst;
                        kit::BlendRow(a.data(), src.data(), n, kind, brush);
                        kit::BlendRowReference(b.data(), src.data(), n, kind, brush);
                        ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << ", mode " << mode << ", parameter "
                                        << param << ", kind " << int(kind) << ", trial " << trial;
                    }
                    auto premultiplied = src;
                    for (auto& p : premultiplied) p = kit::TexelPremultiplied<kit::SourceKind::Alpha>(p);
                    auto a = dst, b = dst;
                    kit::BlendRowPremultiplied(a.data(), premultiplied.data(), n, brush);
                    kit::BlendRowPremultipliedReference(b.data(), premultiplied.data(), n, brush);
                    ASSERT_EQ(a, b) << "premultiplied, mode " << mode << ", parameter " << param;
                }
    }
}

// A column strip: one source column into side-by-side columns, each at its own parameter, against the
// columns drawn one by one; widths past one step and past one chunk of the widest loop.
TEST(CanvasRows, ColumnStripsMatchColumnsDrawnOneByOne)
{
    std::mt19937 rng(1357);
    const int h = 9;
    const size_t stride = 320;
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (int n : {1, 7, 8, 17, 300})
            for (int mode : kModes)
                for (bool scaled : {false, true}) {
                    kit::Brush brush;
                    brush.mode = mode;
                    brush.param = 99; // the strip's parameters stand in for it
                    if (scaled) brush.scale = kit::ColourScale{uint32_t(rng() & 0xFF), 255, uint32_t(rng() & 0xFF)};
                    std::vector<uint8_t> params(static_cast<size_t>(n));
                    for (auto& p : params) p = rng() % 4 == 0 ? uint8_t(rng() % 2 ? 0 : 255) : uint8_t(rng());
                    auto column = RandomPixels(rng, size_t(h) * 2);
                    auto dst = RandomPixels(rng, stride * h);
                    for (auto& p : dst) p |= 0xFF000000u;
                    for (auto kind : {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha}) {
                        auto a = dst, b = dst;
                        kit::BlendColumns(a.data() + 5, stride, column.data() + 1, 2, n, h, kind, brush, params.data());
                        kit::Brush one = brush;
                        for (int i = 0; i < n; ++i) {
                            one.param = params[size_t(i)];
                            for (int y = 0; y < h; ++y)
                                kit::BlendRowReference(b.data() + 5 + i + y * stride, column.data() + 1 + 2 * y, 1,
                                                       kind, one);
                        }
                        ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << ", width " << n << ", mode " << mode
                                        << (scaled ? ", scaled" : "") << ", kind " << int(kind);
                    }
                }
    }
}

TEST(CanvasRows, SimdFillsMatchThePortableFill)
{
    std::mt19937 rng(8642);
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (int n : {1, 3, 4, 8, 13, 67, 600})
            for (int mode : kModes)
                for (int param : {0, 1, 128, 254, 255})
                    for (bool scaled : {false, true}) {
                        kit::Brush brush;
                        brush.mode = mode;
                        brush.param = uint32_t(param);
                        if (scaled) brush.scale = kit::ColourScale{uint32_t(rng() & 0xFF), 255, uint32_t(rng() & 0xFF)};
                        const uint32_t rgb = rng();
                        auto dst = RandomPixels(rng, size_t(n) + 2);
                        for (auto& p : dst) p |= 0xFF000000u;
                        auto a = dst, b = dst;
                        kit::FillRow(a.data() + 1, n, rgb, brush);
                        kit::FillRowReference(b.data() + 1, n, rgb, brush);
                        ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << ", width " << n << ", mode " << mode
                                        << ", parameter " << param;
                    }
    }
}

TEST(CanvasRows, SimdSamplersMatchThePortableOnes)
{
    std::mt19937 rng(777);
    const int w = 13, h = 9;
    auto texels = RandomPixels(rng, size_t(w) * h);
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (auto kind : {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha})
            for (int trial = 0; trial < 600; ++trial) {
                kit::SourceView view;
                view.origin = texels.data();
                view.stride = size_t(w);
                view.w = w;
                view.h = h;
                view.kind = kind;
                // Starts and steps that run off every side of the image, and runs that stay inside it.
                int64_t u = int64_t(rng() % (40 << 16)) - (14 << 16), v = int64_t(rng() % (30 << 16)) - (10 << 16);
                int64_t du = int64_t(rng() % (3 << 16)) - (3 << 15), dv = int64_t(rng() % (3 << 16)) - (3 << 15);
                if (trial % 3 == 0) {
                    u = int64_t(rng() % (10 << 16)) + (1 << 16);
                    v = int64_t(rng() % (6 << 16)) + (1 << 16);
                    du = int64_t(rng() % (1 << 14));
                    dv = int64_t(rng() % (1 << 14)) - (1 << 13);
                }
                if (trial % 5 == 1) dv = 0; // an unturned row
                const int n = 1 + int(rng() % 40);
                const bool nearest = trial % 2;
                std::vector<uint32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
                if (nearest) {
                    kit::SampleNearest(view, u, v, du, dv, n, a.data());
                    kit::SampleNearestReference(view, u, v, du, dv, n, b.data());
                } else {
                    kit::SampleBilinear(view, u, v, du, dv, n, a.data());
                    kit::SampleBilinearReference(view, u, v, du, dv, n, b.data());
                }
                ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << (nearest ? ", nearest" : ", bilinear") << ", kind "
                                << int(kind) << ", trial " << trial;
                // The sampler a draw picks once for all its rows gives the same samples.
                std::vector<uint32_t> c(static_cast<size_t>(n));
                kit::PickSampler(view, !nearest)(view, u, v, du, dv, n, c.data());
                ASSERT_EQ(c, b) << (narrow ? "SSE2" : "widest") << (nearest ? ", nearest" : ", bilinear")
                                << ", picked once, kind " << int(kind) << ", trial " << trial;
            }
    }
}

// Coordinates and steps far outside any image: every sample clamps to an edge, and no product overflows on
// the way to it.
TEST(CanvasRows, PickedSamplersClampFarCoordinates)
{
    std::mt19937 rng(99);
    const int w = 5, h = 4;
    auto texels = RandomPixels(rng, size_t(w) * h);
    const kit::SourceView view{texels.data(), size_t(w), w, h, kit::SourceKind::Alpha, nullptr};
    const int64_t far = int64_t(1) << 61, near = int64_t(1) << 40;
    const int64_t starts[] = {-far, -near, 2 << 16, near, far};
    const int64_t steps[] = {-far / 300, -near, -(1 << 16), 0, 1 << 16, near, far / 300};
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (int64_t u : starts)
            for (int64_t du : steps)
                for (bool bilinear : {false, true}) {
                    const int n = 256;
                    std::vector<uint32_t> a(n), b(n);
                    kit::PickSampler(view, bilinear)(view, u, 1 << 16, du, 1 << 12, n, a.data());
                    if (bilinear)
                        kit::SampleBilinearReference(view, u, 1 << 16, du, 1 << 12, n, b.data());
                    else
                        kit::SampleNearestReference(view, u, 1 << 16, du, 1 << 12, n, b.data());
                    ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << ", u " << u << ", du " << du
                                    << (bilinear ? ", bilinear" : ", nearest");
                }
    }
}

TEST(CanvasRows, ColumnSamplerMatchesThePortableOne)
{
    std::mt19937 rng(99);
    const int w = 21, h = 4;
    auto texels = RandomPixels(rng, size_t(w) * h);
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (auto kind : {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha})
            for (int n : {1, 7, 8, 9, 33}) {
                kit::SourceView view{texels.data(), size_t(w), w, h, kind, nullptr};
                std::vector<int32_t> columns(size_t(n), 0);
                for (auto& c : columns) c = int32_t(rng() % w);
                columns.back() = w - 1; // the last texel of the row, read by the narrow tail
                std::vector<uint32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
                kit::SampleColumns(view, 2, columns.data(), n, a.data());
                kit::SampleColumnsReference(view, 2, columns.data(), n, b.data());
                ASSERT_EQ(a, b) << (narrow ? "SSE2" : "widest") << ", kind " << int(kind) << ", n " << n;
            }
    }
}

// Texels in long runs of transparent (alpha 0 under any colour, or black for a keyed draw) and shown pixels,
// some of those wholly solid, so whole stretches of samples come out transparent or solid.
std::vector<uint32_t> SpritePixels(std::mt19937& rng, size_t n)
{
    std::vector<uint32_t> v;
    while (v.size() < n) {
        const uint32_t r = rng();
        const bool hidden = r % 2, solid = r % 6 == 2;
        for (size_t len = 1 + (r >> 8) % 70; len > 0 && v.size() < n; --len)
            v.push_back(hidden ? (r % 4 == 1 ? 0u : rng() & 0xFFFFFFu)
                               : solid ? rng() | 0xFF000000u : rng() | 0x01000000u);
    }
    return v;
}

// A region drawn from a transformed image gives, pixel for pixel, what the plain loop gives: each span
// sampled in runs of 256 from exact coordinates by the portable samplers and blended by the portable row,
// transparent samples and all. Unturned maps (scaled, mirrored, flipped, spans past 256 pixels, rows that
// repeat a source row) take the draw's shortcuts; turned ones and bilinear draws the general path.
// The batched walk hands over the very runs the row-by-row walk finds, in the same order: every shape of
// bounds (turned, triangles of both windings, upright, level edges, extra half-planes), taller than a batch,
// whole and clipped.
TEST(CanvasRows, RegionRunsInBatchesMatchTheRowByRowWalk)
{
    struct Shape {
        const char* name;
        std::vector<double> xy;
        bool halfPlane;
    };
    const Shape shapes[] = {
        {"turned rectangle", {100.3, -20, 380.7, 130.2, 230.1, 410.9, -50.5, 260.4}, false},
        {"triangle", {10, 10, 300.5, 40.25, 90, 590}, false},
        {"triangle, other winding", {90, 590, 300.5, 40.25, 10, 10}, false},
        {"upright rectangle", {20, 30, 420, 30, 420, 530, 20, 530}, false},
        {"level top and bottom", {20, 30, 420, 30, 380, 230, 60, 230}, false},
        {"wedge", {20, 30, 420, 30, 420, 530, 20, 530}, true},
        {"one row", {5, 7.2, 600, 7.2, 600, 7.9, 5, 7.9}, false},
    };
    const int clips[][4] = {{0, 0, 640, 600}, {50, 60, 300, 200}, {0, 0, 640, 1}};
    std::vector<uint32_t> pixels(size_t(640) * 600);
    for (const Shape& shape : shapes)
        for (const auto& clip : clips) {
            SCOPED_TRACE(testing::Message() << shape.name << ", clip " << clip[0] << " " << clip[1] << " " << clip[2]
                                            << " " << clip[3]);
            kit::Surface surface{pixels.data(), 640, 640, 600, clip[0], clip[1], clip[2], clip[3], nullptr};
            kit::Region region;
            region.SetPolygon(shape.xy.data(), int(shape.xy.size() / 2));
            if (shape.halfPlane) {
                region.AddHalfPlane(200, 280, 200, -4000);
                region.AddHalfPlane(3000, 1500, 200, 280);
            }
            std::vector<std::array<int, 3>> rowByRow, batched;
            region.ForEachSpan(surface, [&](int y, int x1, int x2) { rowByRow.push_back({y, x1, x2}); });
            region.ForEachSpanBatch(surface, [&](const kit::SpanRun* runs, int count) {
                ASSERT_GT(count, 0);
                ASSERT_LE(count, kit::Region::kSpanBatch);
                for (int i = 0; i < count; ++i) batched.push_back({runs[i].y, runs[i].x1, runs[i].x2});
            });
            if (clip[3] == 600) {
                EXPECT_FALSE(rowByRow.empty());
            }
            EXPECT_EQ(batched, rowByRow);
        }
}

TEST(CanvasRows, SampledRegionsMatchThePlainSpanLoop)
{
    std::mt19937 rng(2024);
    const int sw = 37, sh = 29;
    auto texels = SpritePixels(rng, size_t(sw) * sh);
    const int W = 640, H = 24;
    std::vector<uint32_t> canvas = RandomPixels(rng, size_t(W) * H);
    for (auto& p : canvas) p |= 0xFF000000u;
    struct Case {
        double ux, uy, vx, vy;
        bool bilinear;
    };
    const Case cases[] = {
        {37.0 / 600, 0, 0, 29.0 / 20, false}, // stretched wide: spans past 256 pixels
        {0.4, 0, 0, 0.4, false},             // magnified: rows repeat a source row
        {-0.7, 0, 0, 1.3, false},            // mirrored
        {1.7, 0, 0, -0.9, false},            // flipped and shrunk
        {0.6, 0.2, -0.25, 0.55, false},      // turned
        {-0.83, 0.41, 0.38, 0.9, false},     // turned and mirrored, about a smoke puff's scale
        {90, 0.3, -0.2, 70, false},          // far off the image: nearly every sample clamped
        {0.4, 0, 0, 0.4, true},              // bilinear
    };
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (const Case& c : cases)
            for (auto kind : {kit::SourceKind::Opaque, kit::SourceKind::Keyed, kit::SourceKind::Alpha})
                for (int mode : kModes)
                    for (int brushCase = 0; brushCase < 3; ++brushCase) {
                    SCOPED_TRACE(testing::Message() << (narrow ? "SSE2" : "widest") << ", map " << c.ux << " " << c.uy
                                                    << " " << c.vx << " " << c.vy << (c.bilinear ? " bilinear" : "")
                                                    << ", kind " << int(kind) << ", mode " << mode << ", brush "
                                                    << brushCase);
                    kit::SourceView view{texels.data(), size_t(sw), sw, sh, kind, nullptr};
                    kit::TexMap map;
                    map.ux = c.ux;
                    map.uy = c.uy;
                    map.vx = c.vx;
                    map.vy = c.vy;
                    // Half a texel off the edge on the left and top, so clamped samples are in the picture.
                    map.u0 = (c.ux < 0 ? sw : 0) - c.ux * 3.3 - c.uy * 2.1 - 0.5;
                    map.v0 = (c.vy < 0 ? sh : 0) - c.vx * 3.3 - c.vy * 2.1 - 0.5;
                    // A part-strength parameter, the faintest, and a colour scale at full strength.
                    kit::Brush brush;
                    brush.mode = mode;
                    brush.param = brushCase == 0 ? 200 : brushCase == 1 ? 1 : 255;
                    if (brushCase == 2) brush.scale = kit::ColourScale{90, 255, 17};
                    std::vector<uint32_t> a = canvas, b = canvas;
                    kit::Surface surface{a.data(), size_t(W), W, H, 1, 2, W - 3, H - 1, nullptr};
                    kit::Region region;
                    const double quad[8] = {-4.5, 1.25, 700, -3, 690.5, 30, 2, 23.75};
                    region.SetPolygon(quad, 4);
                    kit::DrawSampledRegion(surface, region, view, map, c.bilinear, brush);

                    surface.origin = b.data();
                    // 16.16 fixed point rounded half away from zero.
                    auto fixed = [](double t) { return int64_t(t * 65536 + (t >= 0 ? 0.5 : -0.5)); };
                    const int64_t du = fixed(c.ux), dv = fixed(c.vx);
                    region.ForEachSpan(surface, [&](int y, int x1, int x2) {
                        for (int x = x1; x < x2; x += 256) {
                            const int n = std::min(256, x2 - x);
                            const double X = x + 0.5, Y = y + 0.5;
                            const int64_t u = fixed(map.u0 + map.ux * X + map.uy * Y);
                            const int64_t v = fixed(map.v0 + map.vx * X + map.vy * Y);
                            uint32_t samples[256];
                            if (c.bilinear)
                                kit::SampleBilinearReference(view, u, v, du, dv, n, samples);
                            else
                                kit::SampleNearestReference(view, u, v, du, dv, n, samples);
                            kit::BlendRowPremultipliedReference(b.data() + size_t(y) * W + x, samples, n, brush);
                        }
                    });
                    ASSERT_EQ(a, b);
                }
    }
}

} // namespace

namespace {

// Every kind of draw once, over most of the screen.
void DrawOneOfEachKind(ImageHandle img)
{
    KitDrawImage(10, 10, img, 1);
    KitDrawImagePart(300, 10, 1, 1, 30, 30, img, 0);
    KitDrawRotatedImage(400, 300, 2.5, 0.6, img, 1, 1);
    KitDrawImageQuad(500, 20, 780, 60, 760, 400, 520, 380, img, 1);
    KitDrawRadialGauge(200, 450, 80, img, 10);
    KitDrawBox(0, 500, 800, 600, 0xFFFFFF, 1);
    KitDrawBox(50, 50, 150, 150, 0x808080, 0);
    KitDrawLine(0, 0, 799, 599, 0xFF00FF, 3);
    KitDrawCircle(600, 450, 90, 0x00FFFF, 1, 1);
    KitDrawPixel(5, 590, 0xFFFFFF);
}

} // namespace

// A strip of columns draws what the same columns drawn one by one draw: clipped at every side, parameters
// outside 0..255 clamped, a wider image's columns overlapping in order, and the draw state left as it was.
TEST_F(CanvasBlend, ImageColumnsDrawWhatSeparateDrawsDraw)
{
    std::mt19937 rng(99);
    auto background = RandomPixels(rng, size_t(kKitScreenWidth) * kKitScreenHeight);
    ImageHandle backdrop = MakeImage(kKitScreenWidth, kKitScreenHeight, false, [&](int x, int y) {
        return background[size_t(y) * kKitScreenWidth + size_t(x)];
    });
    auto texels = RandomPixels(rng, 2 * 40);
    ImageHandle column = MakeImage(1, 40, true, [&](int, int y) { return texels[size_t(y)]; });
    ImageHandle keyed = MakeImage(1, 40, false, [&](int, int y) { return y % 3 ? texels[size_t(y)] : 0u; });
    ImageHandle wide = MakeImage(2, 40, true, [&](int x, int y) { return texels[size_t(40 * x + y)]; });
    std::vector<int> params(120);
    for (auto& p : params) p = int(rng() % 320) - 30;

    struct Case {
        int x, y, count;
        int mode;
        ImageHandle image;
    } cases[] = {
        {100, 300, 120, BlendModeAdd, column}, {-7, -5, 120, BlendModeAlpha, column},
        {700, 580, 120, BlendModeSubtract, keyed}, {40, 100, 120, BlendModeNone, column},
        {10, 10, 33, BlendModeAlpha, wide},
    };
    for (bool narrow : {false, true}) {
        NarrowSimd width(narrow);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (narrow ? "SSE2" : "widest") << ", at " << c.x << ", " << c.y
                                            << ", mode " << c.mode);
            KitSetDrawBlendMode(BlendModeNone, 255);
            KitDrawImage(0, 0, backdrop, 0);
            KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
            for (int i = 0; i < c.count; ++i) {
                KitSetDrawBlendMode(c.mode, params[size_t(i)]);
                KitDrawImage(c.x + i, c.y, c.image, 1);
            }
            const auto expected = CanvasCopy();

            KitSetDrawBlendMode(BlendModeNone, 255);
            KitDrawImage(0, 0, backdrop, 0);
            KitSetDrawBlendMode(c.mode, 17);
            ASSERT_EQ(KitDrawImageColumns(c.x, c.y, c.image, 1, params.data(), c.count), 0);
            EXPECT_EQ(kit::State().blendParam, 17);
            ASSERT_TRUE(CanvasCopy() == expected);
        }
    }
    EXPECT_EQ(KitDrawImageColumns(0, 0, -5, 1, params.data(), 10), -1);
}

TEST_F(CanvasBlend, ADrawAtParameterZeroLeavesTheFrameIdenticalInTheModesWhereItIsInvisible)
{
    ImageHandle img = MakeImage(40, 40, true, [](int x, int y) {
        return (uint32_t(40 + x * 5) << 24) | KitPackColor(x * 6, y * 6, 255 - x * 3);
    });
    KitSetFilterMode(1);
    KitSetDrawBright(200, 255, 90); // a colour scale does not make an invisible draw visible
    for (int mode : {BlendModeAlpha, BlendModeAdd, BlendModeSubtract, BlendModeInvertedSource, BlendModeAlphaMultiply}) {
        KitSetDrawBlendMode(0, 255);
        for (int y = 0; y < kKitScreenHeight; y += 3) KitDrawBox(0, y, 800, y + 3, KitPackColor(y % 256, 90, 255 - y % 256), 1);
        std::vector<uint32_t> before = CanvasCopy();
        KitSetDrawBlendMode(mode, 0);
        DrawOneOfEachKind(img);
        EXPECT_TRUE(CanvasCopy() == before) << "mode " << mode;
        KitSetDrawBlendMode(mode, 1);
        DrawOneOfEachKind(img);
        EXPECT_FALSE(CanvasCopy() == before) << "mode " << mode << " at parameter 1 still draws";
    }
    // Plain and multiply draws ignore the parameter.
    for (int mode : {BlendModeNone, BlendModeMultiply}) {
        KitSetDrawBlendMode(0, 255);
        KitDrawBox(0, 0, 800, 600, 0x406080, 1);
        std::vector<uint32_t> before = CanvasCopy();
        KitSetDrawBlendMode(mode, 0);
        DrawOneOfEachKind(img);
        EXPECT_FALSE(CanvasCopy() == before) << "mode " << mode;
    }
}
