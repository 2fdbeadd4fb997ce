// Hostile coordinates, sizes, scales and angles: every draw either draws nothing or a clipped result, never
// writes outside the clip or its target, and never crashes (this suite also runs under the sanitizers).
#include "tests/kit/canvas_fixture.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace canvastest;

// NaN and the infinities feed both the hostile double table and the named rotation cases, so
// non-finite scales and angles reach every rotated draw.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const double kHostileDoubles[] = {0.0,   -0.0,  1.0,  -1.0,   0.5,   1e-300, -1e-300, 1e-9,  2.7,    1e6,
                                  -1e6,  1e18,  -1e18, 1e300, -1e300, kNan,  kInf,    -kInf, 6.2831852, 1e15,
                                  5e-5, 3.3e4, -7.25};
// INT_MAX - 5 and INT_MIN + 5 sit just inside the int range, so adding even a small image size or
// offset to them passes the limit.
const int kHostileInts[] = {0,         1,         -1,      7,       400,     599,     799,      800,   -800,
                            100000,    -100000,   1 << 20, -(1 << 20), 1 << 24, -(1 << 24), 1 << 30, INT_MAX, INT_MIN,
                            INT_MAX - 5, INT_MIN + 5};

// The whole sheet is painted this colour before any test draw, so any pixel whose RGB later
// differs from it was written by a draw.
constexpr uint32_t kSentinel = 0x123456;

// A draw target that is a window of a larger image, with a clip inside it; anything written outside the
// clip shows as a changed sentinel pixel of the larger image.
class CanvasHostile : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        sheet_ = KitCreateImage(300, 200);
        ASSERT_GT(sheet_, 0);
        // The sentinel fill runs with the whole sheet as target, so it also covers the band
        // between the window and the sheet edges.
        ASSERT_EQ(KitSetDrawTarget(sheet_), 0);
        KitDrawBox(0, 0, 300, 200, kSentinel, 1);
        // The window covers sheet pixels [50, 250) x [50, 150). The clip sits ten pixels inside
        // each of its edges, so a draw cut only to the window, not to the clip, still shows as
        // changed sentinel pixels.
        window_ = KitCreateSubImage(50, 50, 200, 100, sheet_);
        ASSERT_GT(window_, 0);
        ASSERT_EQ(KitSetDrawTarget(window_), 0);
        KitSetClipRect(10, 10, 190, 90); // sheet pixels [60, 240) x [60, 140)
        // Image 0 has no alpha channel and about one pixel in five black. Image 1 has alpha rising
        // by 16 per column, from 0 at x = 0 to 240 at x = 15. Image 2 is a 5x6 window of image 0
        // at (3, 4). Image 3 is a single pixel.
        images_[0] = MakeImage(37, 23, false, [](int x, int y) { return (x * 7 + y * 3) % 5 ? 0xFF8040u : 0u; });
        images_[1] = MakeImage(16, 16, true, [](int x, int y) { return uint32_t(x * 16) << 24 | 0x40C0FFu; });
        images_[2] = KitCreateSubImage(3, 4, 5, 6, images_[0]);
        images_[3] = MakeSolid(1, 1, 0xFFFFFF);
    }

    // Every sheet pixel outside the clip still holds the sentinel, and the screen was never touched.
    void ExpectNothingOutsideTheClip(const char* what)
    {
        kit::Image* sheet = kit::GetImage(sheet_);
        ASSERT_NE(sheet, nullptr);
        int changed = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // These are the clip bounds in sheet coordinates: window origin 50 plus clip 10
                // gives 60, and 50 plus 190 gives 240.
                bool inClip = x >= 60 && x < 240 && y >= 60 && y < 140;
                // The top byte is masked off, so only the RGB is compared with the sentinel.
                if (!inClip && (sheet->store->Row(y)[x] & 0xFFFFFF) != kSentinel) ++changed;
            }
        EXPECT_EQ(changed, 0) << what << " wrote outside its clip";
        // CanvasTest leaves the back buffer black, so any non-black screen pixel means a draw
        // ignored the draw target.
        EXPECT_EQ(CountNot(0), 0) << what << " drew on the screen instead of its target";
    }

    ImageHandle sheet_ = -1, window_ = -1;
    ImageHandle images_[4] = {};
};

// A fixed generator, so a failure reproduces.
struct Picker {
    // Next is a 64-bit linear congruential step from a fixed seed. It returns the top 31 bits of
    // the state, so its result is always below 2^31 and the same sequence repeats on every run.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    double Double() { return kHostileDoubles[Next() % std::size(kHostileDoubles)]; }
    // Mostly hostile, sometimes near the target so that real pixels get drawn.
    int Int() { return Next() % 3 ? kHostileInts[Next() % std::size(kHostileInts)] : int(Next() % 400) - 100; }
};

// Each named case runs with all four images and both filter modes, and the check follows every
// combination, so a failure message names the case that broke it.
TEST_F(CanvasHostile, NamedCases)
{
    struct Rotation {
        const char* name;
        int x, y, cx, cy;
        double scale, angle;
    } rotations[] = {
        {"NaN scale", 100, 50, 5, 5, kNan, 0.0},
        {"NaN angle", 100, 50, 5, 5, 1.0, kNan},
        {"infinite scale", 100, 50, 5, 5, kInf, 0.3},
        {"infinite angle", 100, 50, 5, 5, 2.0, -kInf},
        {"huge scale covers the clip", 100, 50, 5, 5, 1e300, 0.3},
        {"huge scale, pivot far away", 100, 50, INT_MIN, INT_MAX, 1e12, 1.0},
        {"tiny scale", 100, 50, 5, 5, 1e-300, 0.3},
        {"negative scale", 100, 50, 5, 5, -3.0, 0.3},
        {"huge angle", 100, 50, 5, 5, 2.0, 1e300},
        {"position at the int limits", INT_MAX, INT_MIN, 0, 0, 1.0, 0.0},
        {"unturned at the int limits", INT_MIN, INT_MAX, INT_MAX, INT_MIN, 1.0, 0.0},
        {"pivot at the int limits", 100, 50, INT_MAX, INT_MAX, 1.0, 0.5},
    };
    for (auto& r : rotations)
        for (ImageHandle img : images_)
            for (int filter : {0, 1}) {
                KitSetFilterMode(filter);
                // The three calls cover the transparent and mirrored flags in different
                // combinations, and the pivot form as well as the plain one.
                KitDrawRotatedImageAt(r.x, r.y, r.cx, r.cy, r.scale, r.angle, img, 1, 0);
                KitDrawRotatedImageAt(r.x, r.y, r.cx, r.cy, r.scale, r.angle, img, 0, 1);
                KitDrawRotatedImage(r.x, r.y, r.scale, r.angle, img, 1, 1);
                ExpectNothingOutsideTheClip(r.name);
            }

    struct Quad {
        const char* name;
        int p[8];
    } quads[] = {
        {"all corners equal", {100, 50, 100, 50, 100, 50, 100, 50}},
        {"collinear corners", {0, 0, 50, 50, 100, 100, 150, 150}},
        {"corners at the int limits", {INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX}},
        {"one corner far away", {20, 20, 180, 20, 180, 80, INT_MIN, INT_MAX}},
        {"sliver", {0, 0, 1 << 30, 1, 1 << 30, 2, 0, 1}},
        {"bow-tie", {20, 20, 180, 80, 180, 20, 20, 80}},
        {"huge triangle", {-(1 << 24), -(1 << 24), 1 << 24, 0, 1 << 24, 0, 0, 1 << 24}},
    };
    for (auto& q : quads)
        for (ImageHandle img : images_)
            for (int filter : {0, 1}) {
                KitSetFilterMode(filter);
                KitDrawImageQuad(q.p[0], q.p[1], q.p[2], q.p[3], q.p[4], q.p[5], q.p[6], q.p[7], img, 1);
                ExpectNothingOutsideTheClip(q.name);
            }

    // These draws only report failure after all four images have run, under the single label on
    // the check below.
    for (ImageHandle img : images_) {
        KitDrawImage(INT_MAX, INT_MIN, img, 1);
        KitDrawImage(INT_MIN, INT_MAX, img, 0);
        KitDrawImagePart(INT_MAX, 5, INT_MIN, INT_MAX, INT_MAX, INT_MAX, img, 1);
        KitDrawImagePart(20, 20, -5, -5, INT_MAX, INT_MAX, img, 0);
        KitDrawImagePart(20, 20, INT_MAX, INT_MAX, 10, 10, img, 0);
        KitDrawRadialGauge(INT_MAX, INT_MIN, 50, img, 0);
        KitDrawRadialGauge(100, 50, 1e300, img, -1e300);
        KitDrawRadialGauge(100, 50, 1e15 + 33, img, 1e15);
    }
    ExpectNothingOutsideTheClip("image parts and gauges");

    // The shape calls pair int-limit endpoints with extreme widths, radii and thicknesses, for
    // both filled and outlined forms.
    KitDrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF, 1);
    KitDrawLine(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 0xFFFFFF, 7);
    KitDrawLine(0, 0, 0, 0, 0xFFFFFF, INT_MAX);
    KitDrawLine(-5, 40, 500, 41, 0xFFFFFF, INT_MAX);
    KitDrawCircle(INT_MAX, INT_MIN, 1 << 24, 0xFFFFFF, 1, 1);
    KitDrawCircle(100, 50, INT_MAX, 0xFFFFFF, 0, INT_MAX);
    KitDrawCircle(100, 50, 1 << 24, 0xFFFFFF, 0, 1);
    KitDrawCircle(100, 50, 1 << 24, 0xFFFFFF, 1, 1);
    KitDrawBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF, 0);
    KitDrawBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF, 1);
    KitDrawTriangle(INT_MIN, INT_MIN, INT_MAX, 0, 0, INT_MAX, 0xFFFFFF, 1);
    KitDrawTriangle(INT_MIN, INT_MIN, INT_MAX, 0, 0, INT_MAX, 0xFFFFFF, 0);
    KitDrawPixel(INT_MIN, INT_MAX, 0xFFFFFF);
    ExpectNothingOutsideTheClip("shapes");
}

TEST_F(CanvasHostile, RandomSweepOverTheHostileValues)
{
    Picker pick;
    // Blend modes are drawn from this list of seven, and pick.Int() gives the blend parameter, so
    // the parameter is hostile too.
    const int modes[] = {0, 1, 2, 3, 4, 10, 11};
    for (int round = 0; round < 1500; ++round) {
        KitSetDrawBlendMode(modes[pick.Next() % 7], pick.Int());
        KitSetFilterMode(int(pick.Next() % 2));
        ImageHandle img = images_[pick.Next() % 4];
        int transparent = int(pick.Next() % 2), mirror = int(pick.Next() % 2);
        // There are eight branches: seven draw kinds each have their own case, and the default
        // branch draws triangles.
        switch (pick.Next() % 8) {
        case 0:
            KitDrawRotatedImage(pick.Int(), pick.Int(), pick.Double(), pick.Double(), img, transparent, mirror);
            break;
        case 1:
            KitDrawRotatedImageAt(pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Double(), pick.Double(), img,
                                  transparent, mirror);
            break;
        case 2:
            KitDrawImageQuad(pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(),
                             pick.Int(), img, transparent);
            break;
        case 3:
            // Scaling by 37 keeps NaN and the infinities as they are, and turns 1e300 into
            // 3.7e301, which is still finite.
            KitDrawRadialGauge(pick.Int(), pick.Int(), pick.Double() * 37, img, pick.Double());
            break;
        case 4:
            KitDrawImagePart(pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(), img, transparent);
            break;
        case 5:
            // Line widths range over -1..10, so zero and negative widths are included.
            KitDrawLine(pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Next(), int(pick.Next() % 12) - 1);
            break;
        case 6:
            // C++ % keeps the sign of the dividend, so the radius lies in (-4999, 4999) and
            // negative radii still occur.
            KitDrawCircle(pick.Int(), pick.Int(), pick.Int() % 5000, pick.Next(), int(pick.Next() % 2),
                          int(pick.Next() % 8) - 1);
            break;
        default:
            KitDrawTriangle(pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Int(), pick.Next(),
                            int(pick.Next() % 2));
            break;
        }
        // With 1500 rounds this checks after rounds 99, 199, …, 1499, 15 times in all. The first
        // failure ends the test, so later rounds do not bury the round range where it began.
        if (round % 100 == 99) {
            ExpectNothingOutsideTheClip("the random sweep");
            if (HasFailure()) return;
        }
    }
    // The sweep reached the clip too, or it would prove nothing.
    kit::Image* sheet = kit::GetImage(sheet_);
    int drawn = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 240; ++x) drawn += (sheet->store->Row(y)[x] & 0xFFFFFF) != kSentinel;
    // The clip holds 180 x 80 = 14400 pixels. At least 1000 of them changed shows that the random
    // draws actually reached the target.
    EXPECT_GT(drawn, 1000);
}

} // namespace
