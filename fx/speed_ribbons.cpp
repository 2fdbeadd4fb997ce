// Speed ribbons: at full speed, white streaks are born ahead of the flight, off to one side, and sweep back
// across the screen against the motion. They live in screen space; every fifth point is a key point that
// trails the one before it, the points between are filled in each frame.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"

#include <cmath>

Ribbon gRibbons[kRibbonCount];
uint8_t gRibbonNext;
int8_t gRibbonSide = 1;
ImageHandle gWhitePointImage = -1;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kParked = -1000.0;

void ParkRibbon(Ribbon& r)
{
    for (int p = 0; p < kRibbonPoints; ++p) {
        r.pointX[p] = kParked;
        r.pointY[p] = kParked;
    }
}

// Each key point down to lowest takes the place of the key ahead of it, the tail first.
void ShiftKeyPoints(Ribbon& r, int lowest)
{
    for (int key = 20; key >= lowest; key -= 5) {
        r.pointX[key] = r.pointX[key - 5];
        r.pointY[key] = r.pointY[key - 5];
    }
}

} // namespace

void ResetRibbons()
{
    gRibbonNext = 0;
    gRibbonSide = 1;
    for (Ribbon& r : gRibbons) {
        r.active = 0;
        r.kind = 0; // a stage starts from the same pool whatever ran before it
        ParkRibbon(r);
    }
}

void SpawnRibbon(int kind)
{
    if (gRibbonNext >= kRibbonCount) gRibbonNext = 0;
    Ribbon& r = gRibbons[gRibbonNext];
    r.active = 1;
    r.kind = uint8_t(kind);
    const int s = TruncToInt(-280.0 - std::sin(KitGetRandom(100) * 0.031415926535897934) * 240.0);
    const double a = gRibbonSide * kPi / 2 + gFlightAngle;
    const double hx = 400.0 + 450.0 * std::cos(gFlightAngle) + s * std::cos(a);
    const double hy = 300.0 + 450.0 * std::sin(gFlightAngle) + s * std::sin(a);
    ShiftKeyPoints(r, 10);
    r.pointX[0] = r.pointX[5] = hx;
    r.pointY[0] = r.pointY[5] = hy;
    gRibbonNext = uint8_t(gRibbonNext >= kRibbonCount - 1 ? 0 : gRibbonNext + 1);
}

void FillRibbonSegment(int ribbon, int key, double dx, double dy)
{
    if (ribbon < 0 || ribbon >= kRibbonCount || key < 0 || key > 15) return;
    Ribbon& r = gRibbons[ribbon];
    for (int k = 1; k <= 4; ++k) {
        r.pointX[key + k] = r.pointX[key] - (1.0 - 0.2 * k) * dx;
        r.pointY[key + k] = r.pointY[key] - (1.0 - 0.2 * k) * dy;
    }
}

void UpdateRibbons(int tick)
{
    if (tick == 0 && gCameraZoom <= gZoomFloor) {
        SpawnRibbon(20);
        SpawnRibbon(40);
        gRibbonSide = int8_t(-gRibbonSide);
    }
    const double m = gFlightSpeed * 0.1;
    const double mx = std::cos(gFlightAngle) * m;
    const double my = std::sin(gFlightAngle) * m;
    for (int i = 0; i < kRibbonCount; ++i) {
        Ribbon& r = gRibbons[i];
        if (!r.active) continue;
        ShiftKeyPoints(r, 5);
        const double dx = r.kind * mx;
        const double dy = r.kind * my;
        r.pointX[0] -= dx;
        r.pointY[0] -= dy;
        for (int key = 15; key >= 0; key -= 5) FillRibbonSegment(i, key, dx, dy);
        const double hx = r.pointX[0] - 400.0;
        const double hy = r.pointY[0] - 300.0;
        if (std::fabs(hx) > 10000.0 || std::fabs(hy) > 10000.0 || hx * hx + hy * hy > 490000.0) {
            r.active = 0;
            ParkRibbon(r);
        }
    }
}

void DrawRibbons()
{
    // Point-major: every head first, then every ribbon's next point, brightest at the head.
    for (int p = 0; p < kRibbonPoints; ++p) {
        KitSetDrawBlendMode(BlendModeAdd, TruncToInt((40 - p) * gFlightSpeed * 0.15));
        for (const Ribbon& r : gRibbons) {
            if (!r.active) continue;
            KitDrawRotatedImage(ZoomScreenX(TruncToInt(r.pointX[p])), ZoomScreenY(TruncToInt(r.pointY[p])), 1.0, 0.0,
                                gWhitePointImage, 1);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}
