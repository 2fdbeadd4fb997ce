// Angles, distances and the zoom mapping against tables of values.
#include "tests/shell/shell_test_support.h"

#include <climits>
#include <cmath>

namespace {

using shelltest::ShellTest;

TEST(ShellMaths, AngleToPoint)
{
    const struct {
        double x1, y1, x2, y2, expected;
    } cases[] = {
        {5, 5, 5, 5, 0.0},
        {0, 1, 0, 0, std::atan2(1.0, 0.0)},
        {-1, 0, 0, 0, std::atan2(0.0, -1.0) - 6.2831852}, // atan2 gives pi, which lies above 3.1415926
        {-1, -1e-9, 0, 0, std::atan2(-1e-9, -1.0) + 6.2831852}, // just below -3.1415926: wrapped to the top
        {10, 0, 0, 0, 0.0},
    };
    // The expected values fit atan2(y1 - y2, x1 - x2). Results are wrapped into the range bounded
    // by 3.1415926 using the step 6.2831852, not exactly 2 pi.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(AngleToPoint(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1;
    EXPECT_NEAR(AngleToPoint(0, 1, 0, 0), 1.5707963, 1e-7);
}

TEST(ShellMaths, AngleDifferenceWrapsWithTheGamesConstant)
{
    // The difference is the second angle minus the first: -3 - 3 = -6, and one step of 6.2831852
    // brings it to 0.2831852.
    EXPECT_DOUBLE_EQ(AngleDifference(3.0, -3.0), -6.0 + 6.2831852);
    EXPECT_NEAR(AngleDifference(3.0, -3.0), 0.2831852, 1e-12);
    EXPECT_DOUBLE_EQ(AngleDifference(-3.0, 3.0), 6.0 - 6.2831852);
    EXPECT_DOUBLE_EQ(AngleDifference(0.5, 1.0), 0.5);
    // 20 needs three separate subtractions, and the expected value repeats them in the same order
    // so the floating-point result matches exactly.
    EXPECT_DOUBLE_EQ(AngleDifference(0.0, 20.0), ((20.0 - 6.2831852) - 6.2831852) - 6.2831852) << "one step at a time";
    EXPECT_DOUBLE_EQ(AngleDifference(0.0, INFINITY), 0.0) << "a broken angle must not hang the loop";
}

TEST(ShellMaths, Distances)
{
    // The clipped cases fit each component being held to 10000 in size before squaring: 10001
    // counts as 10000, and (-10000, 3) gives 1e8 + 9.
    EXPECT_DOUBLE_EQ(PointDistance(1, 1, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(PointDistance(3, 4, 0, 0), 5.0);
    const struct {
        double dx, dy, expected;
    } clipped[] = {
        {10000, 10000, 2e8}, {10000, 0, 1e8}, {10001, 0, 1e8}, {0, -10001, 1e8}, {-10000, 3, 1e8 + 9}, {3, 4, 25},
    };
    for (const auto& c : clipped)
        EXPECT_DOUBLE_EQ(PointDistanceSquaredClipped(c.dx, c.dy, 0, 0), c.expected) << c.dx << "," << c.dy;
}

TEST(ShellMaths, SegmentDistance)
{
    const struct {
        double qx, qy, ax, ay, bx, by;
        int expected;
    } cases[] = {
        {5, 5, 0, 0, 10, 0, 5},     // across the segment
        {-3, 4, 0, 0, 10, 0, 5},    // behind A: distance to A
        {11, 0, 0, 0, 10, 0, 9999}, // beyond B
        {10, 3, 0, 0, 10, 0, 3},    // at B's end
        {0, 0, 0, 0, 10, 0, 0},
        {5.9, 5.9, 0.5, 0.5, 10.5, 0.5, 5}, // the vectors are truncated before turning
        {0, 10, 0, 0, 0, 20, 0},    // along a vertical segment
        {3, -7, 0, 0, 0, -20, 2},   // cos(pi/2) is not quite 0: 2.9999... truncates to 2
    };
    // Results are ints. A point beyond B gives 9999, a point behind A gives its distance to A, and
    // the vectors are truncated before the angle is taken.
    for (const auto& c : cases)
        EXPECT_EQ(SegmentDistance(c.qx, c.qy, c.ax, c.ay, c.bx, c.by), c.expected) << c.qx << "," << c.qy;
}

TEST(ShellMaths, TruncationHoldsToTheIntRange)
{
    EXPECT_EQ(TruncToInt(2.9), 2);
    EXPECT_EQ(TruncToInt(-2.9), -2);
    // Out-of-range values saturate to INT_MAX or INT_MIN, and NaN gives 0.
    EXPECT_EQ(TruncToInt(1e300), INT_MAX);
    EXPECT_EQ(TruncToInt(-1e300), INT_MIN);
    EXPECT_EQ(TruncToInt(NAN), 0);
}

TEST_F(ShellTest, ZoomMappingAboutTheScreenCentre)
{
    gCameraZoom = 1.0;
    for (int v : {-50, 0, 399, 800, 12345}) {
        // At zoom 1 both axes pass every value through, including negative and off-screen ones.
        EXPECT_EQ(ZoomScreenX(v), v);
        EXPECT_EQ(ZoomScreenY(v), v);
    }
    gCameraZoom = 0.5;
    const struct {
        int in, x, y;
    } cases[] = {
        {0, 199, 149},    {800, 599, 549}, {400, 399, 349}, {300, 349, 299},
        {-398, 0, -49},   // x: zoomed offset -399 still maps to n + 399
        {-400, 0, -50},   // x: offset -400 lies below and maps to n + 400
        {-1000, -300, -350},
    };
    // For x the zoomed offset is trunc(0.5 * (n - 400)), added to 399, or to 400 when below -399.
    // So -1000 gives -700 + 400 = -300.
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomScreenX(c.in), c.x) << "x " << c.in;
        EXPECT_EQ(ZoomScreenY(c.in), c.y) << "y " << c.in;
    }
    gCameraCenterX = 1000.5;
    gCameraCenterY = 2000.0;
    EXPECT_EQ(WorldToScreenX(1000), 399) << "x' = trunc(399.5); its offset -1 zooms to trunc(-0.5) = 0";
    // Worked the same way: 2100 - 2000 + 300 = 400, and at zoom 0.5 ZoomScreenY(400) is 349.
    EXPECT_EQ(WorldToScreenY(2100), 349);
    gCameraZoom = 1.0;
    // At zoom 1: 1100 - 1000.5 + 400 = 499.5, truncated to 499.
    EXPECT_EQ(WorldToScreenX(1100), 499);
}

} // namespace
