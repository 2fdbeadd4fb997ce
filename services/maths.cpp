// Angles, distances and the camera's zoom mapping. The wrap constants are the game's own, not the exact pi.
#include "services/services.h"

#include <climits>
#include <cmath>

int TruncToInt(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return int(value);
}

double WrapAngle(double a)
{
    // A non-finite angle would never leave the loops below.
    if (!std::isfinite(a)) return 0.0;
    while (a < -kGamePi) a += kGameTwoPi;
    while (a > kGamePi) a -= kGameTwoPi;
    return a;
}

// Coincident points give 0 instead of relying on atan2(0, 0).
double AngleToPoint(double x1, double y1, double x2, double y2)
{
    double dx = x1 - x2;
    double dy = y1 - y2;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    return WrapAngle(std::atan2(dy, dx));
}

double AngleFromTo(double ax, double ay, double bx, double by) { return AngleToPoint(bx, by, ax, ay); }

// For a = 3.0 and b = -3.0, b - a = -6.0 wraps to 0.2831852, the short way round.
double AngleDifference(double a, double b)
{
    return WrapAngle(b - a);
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    double dx = x1 - x2;
    double dy = y1 - y2;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

// Either offset over 10000 gives 1e8, the square of 10000, so dx = 20000 yields 1e8, not 4e8.
double PointDistanceSquaredClipped(double x1, double y1, double x2, double y2)
{
    double dx = x1 - x2;
    double dy = y1 - y2;
    if (std::fabs(dx) > 10000.0 || std::fabs(dy) > 10000.0) return 1e8;
    return dx * dx + dy * dy;
}

// Rotates by minus the A-to-B angle so the segment lies along +x. Offsets are truncated first. For
// A(0,0), B(10,0): Q(5,3) gives 3, Q(-3,4) gives 5, and Q(12,0), past B, gives 9999.
int SegmentDistance(double qx, double qy, double ax, double ay, double bx, double by)
{
    double phi = -AngleToPoint(bx, by, ax, ay);
    int ex = TruncToInt(bx - ax);
    int ey = TruncToInt(by - ay);
    int px = TruncToInt(qx - ax);
    int py = TruncToInt(qy - ay);
    double c = std::cos(phi);
    double s = std::sin(phi);
    double length = c * ex - s * ey;
    double along = c * px - s * py;
    double across = c * py + s * px;
    if (along >= 0.0 && along <= length) return TruncToInt(std::fabs(across));
    if (along < 0.0) return TruncToInt(std::sqrt(along * along + across * across)); // behind A: distance to A
    return 9999;
}

// Scales about screen x 400. With zoom 0.5 and x = 600, 200 * 0.5 = 100, plus 399.5 truncates to
// 499.
int ZoomScreenX(int x)
{
    if (gCameraZoom == 1.0) return x;
    return TruncToInt(TruncToInt((x - 400.0) * gCameraZoom) + 399.5);
}

int ZoomScreenY(int y)
{
    if (gCameraZoom == 1.0) return y;
    return TruncToInt(TruncToInt((y - 300.0) * gCameraZoom) + 299.5);
}

// Puts the camera centre at screen x 400 before zooming. With the camera at 1000, world 1100 maps
// to 500 unzoomed.
int WorldToScreenX(int worldX)
{
    return ZoomScreenX(TruncToInt(worldX - gCameraCenterX + 400.0));
}

int WorldToScreenY(int worldY)
{
    return ZoomScreenY(TruncToInt(worldY - gCameraCenterY + 300.0));
}
