// Shapes: boxes, lines, circles, triangles and pixels. Each covers every pixel at most once, so alpha and
// additive shapes have no darker joints.
#include "kit/canvas/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kit {
namespace {

struct ShapeDraw {
    Surface surface;
    Brush brush;
    uint32_t rgb = 0;
};

// False when the clip leaves nothing to draw or the blend leaves every pixel as it is.
bool PrepareShape(uint32_t colour, ShapeDraw* d)
{
    if (!CurrentSurface(&d->surface)) return false;
    d->brush = CurrentBrush();
    d->rgb = colour & 0xFFFFFFu;
    return !d->brush.ChangesNothing();
}

// Row y, columns [x1, x2), cut to the clip.
void Run(const ShapeDraw& d, int64_t y, int64_t x1, int64_t x2)
{
    const Surface& s = d.surface;
    if (y < s.clipY1 || y >= s.clipY2) return;
    x1 = std::max<int64_t>(x1, s.clipX1);
    x2 = std::min<int64_t>(x2, s.clipX2);
    if (x1 < x2) FillRow(s.Row(int(y)) + x1, int(x2 - x1), d.rgb, d.brush);
}

// One pixel of a line, the blend mode fixed for the whole line.
template <int Mode>
struct LinePlotter {
    uint32_t c; // colour after the colour scale
    uint32_t param;
    void Pixel(uint32_t* p) const { *p = Mode == 0 ? (c | 0xFF000000u) : BlendPixel<Mode>(*p, c, 255, param); }
};

// One pixel wide, from (x1, y1) up to but not including (x2, y2): step i moves one pixel along the major
// axis, and the minor coordinate is the line's value there rounded half up,
//     minor(i) = minorStart + floor((2*i*minor + length) / (2*length)).
// Only the steps inside the clip are walked, so far-away end points cost nothing.
template <class Plotter>
void WalkThinLine(const ShapeDraw& d, const Plotter& plot, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    const Surface& s = d.surface;
    const int64_t dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t length = major < 0 ? -major : major, dir = major < 0 ? -1 : 1;
    const int64_t start = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
    const int64_t lo = xMajor ? s.clipX1 : s.clipY1, hi = xMajor ? s.clipX2 : s.clipY2;
    const int64_t minorLo = xMajor ? s.clipY1 : s.clipX1, minorHi = xMajor ? s.clipY2 : s.clipX2;
    const int64_t den = 2 * length;
    auto minorAt = [&](int64_t i) {
        __int128 num = __int128(2) * i * minor + length;
        __int128 q = num / den;
        if (num % den < 0) --q;
        return int64_t(minorStart + q);
    };
    // Steps whose major coordinate start + dir*i lies in [lo, hi).
    int64_t first = 0, last = length; // [first, last)
    if (dir > 0) {
        first = std::max<int64_t>(first, lo - start);
        last = std::min<int64_t>(last, hi - start);
    } else {
        first = std::max<int64_t>(first, start - (hi - 1));
        last = std::min<int64_t>(last, start - lo + 1);
    }
    // And whose minor coordinate lies in [minorLo, minorHi): minor(i) is monotonic, so cut both ends by
    // bisection.
    const bool rising = minor >= 0;
    auto inside = [&](int64_t i, bool fromBelow) {
        int64_t m = minorAt(i);
        return fromBelow == rising ? m >= minorLo : m < minorHi;
    };
    if (first < last && !(inside(first, true) && inside(first, false))) {
        // The first step past the near edge of the clip.
        int64_t a = first, b = last;
        while (a < b) {
            int64_t mid = a + (b - a) / 2;
            if (inside(mid, true) && inside(mid, false)) b = mid;
            else if (rising ? minorAt(mid) < minorLo : minorAt(mid) >= minorHi) a = mid + 1;
            else b = mid; // already past the far edge
        }
        first = a;
    }
    if (first < last && !(inside(last - 1, true) && inside(last - 1, false))) {
        int64_t a = first, b = last; // the first step past the far edge
        while (a < b) {
            int64_t mid = a + (b - a) / 2;
            if (inside(mid, true) && inside(mid, false)) a = mid + 1;
            else b = mid;
        }
        last = a;
    }
    if (first >= last) return;
    // The quotient and remainder of minor(i) step by fixed amounts; the pixel pointer follows them.
    const __int128 num = __int128(2) * first * minor + length;
    __int128 wideR = num % den;
    if (wideR < 0) wideR += den;
    int64_t r = int64_t(wideR);
    const int64_t stepNum = 2 * minor;
    int64_t stepQ = stepNum / den, stepR = stepNum % den;
    if (stepR < 0) {
        stepR += den;
        --stepQ;
    }
    const int64_t majorStride = xMajor ? dir : dir * int64_t(s.stride), minorStride = xMajor ? int64_t(s.stride) : 1;
    const int64_t a0 = start + dir * first, m0 = minorAt(first);
    uint32_t* p = xMajor ? s.Row(int(m0)) + a0 : s.Row(int(a0)) + m0;
    const int64_t step = majorStride + stepQ * minorStride;
    for (int64_t i = first;;) {
        plot.Pixel(p);
        if (++i == last) break; // the pointer never moves past the last pixel
        p += step;
        r += stepR;
        if (r >= den) {
            r -= den;
            p += minorStride;
        }
    }
}

void PaintThinLine(const ShapeDraw& d, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    const uint32_t c = d.brush.scale.Apply(d.rgb);
    switch (d.brush.mode) {
    case 0:
        WalkThinLine(d, LinePlotter<0>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    case 1:
        WalkThinLine(d, LinePlotter<1>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    case 2:
        WalkThinLine(d, LinePlotter<2>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    case 3:
        WalkThinLine(d, LinePlotter<3>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    case 4:
        WalkThinLine(d, LinePlotter<4>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    case 10:
        WalkThinLine(d, LinePlotter<10>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    case 11:
        WalkThinLine(d, LinePlotter<11>{c, d.brush.param}, x1, y1, x2, y2);
        break;
    default:
        break;
    }
}

struct ThinLineDraw {
    ShapeDraw d;
    int64_t x1, y1, x2, y2;
    void Paint(const Surface& band) const
    {
        ShapeDraw cut = d;
        cut.surface = band;
        PaintThinLine(cut, x1, y1, x2, y2);
    }
};

void ThinLine(const ShapeDraw& d, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    if (d.brush.param == 0 && d.brush.mode != BlendModeNone && d.brush.mode != BlendModeMultiply) return;
    if (x1 == x2 && y1 == y2) return;
    const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2) + 1;
    PaintOrRecord(d.surface, int(std::max<int64_t>(top, INT_MIN)), int(std::min<int64_t>(bottom, INT_MAX)),
                  ThinLineDraw{d, x1, y1, x2, y2});
}

// Thicker lines: a rectangle of the thickness centred on the line through the end pixels' centres, shifted
// half a pixel back so the start pixel is in and the end pixel out, as for thin lines.
void ThickLine(const ShapeDraw& d, double x1, double y1, double x2, double y2, double thickness)
{
    double dx = x2 - x1, dy = y2 - y1;
    double length = std::hypot(dx, dy);
    if (!(length > 0)) return;
    dx /= length;
    dy /= length;
    double half = thickness * 0.5;
    double ax = x1 + 0.5 - dx * 0.5, ay = y1 + 0.5 - dy * 0.5;
    double bx = x2 + 0.5 - dx * 0.5, by = y2 + 0.5 - dy * 0.5;
    double nx = -dy * half, ny = dx * half;
    const double quad[8] = {ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny};
    Region region;
    region.SetPolygon(quad, 4);
    FillRegion(d.surface, region, d.rgb, d.brush);
}

int64_t IntegerSqrt(int64_t n)
{
    if (n <= 0) return 0;
    int64_t r = int64_t(std::sqrt(double(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

constexpr int64_t kMaxRadius = int64_t(1) << 24;
constexpr int kMaxThickness = 1 << 16;

struct BoxDraw {
    ShapeDraw d;
    int x1, y1, x2, y2;
    bool fill;
    void Paint(const Surface& band) const
    {
        ShapeDraw cut = d;
        cut.surface = band;
        if (fill) {
            int64_t top = std::max(y1, band.clipY1), bottom = std::min(y2, band.clipY2);
            for (int64_t y = top; y < bottom; ++y) Run(cut, y, x1, x2);
            return;
        }
        Run(cut, y1, x1, x2);
        if (y2 - 1 > y1) Run(cut, int64_t(y2) - 1, x1, x2);
        int64_t top = std::max<int64_t>(int64_t(y1) + 1, band.clipY1);
        int64_t bottom = std::min<int64_t>(int64_t(y2) - 1, band.clipY2);
        for (int64_t y = top; y < bottom; ++y) {
            Run(cut, y, x1, int64_t(x1) + 1);
            if (x2 - 1 > x1) Run(cut, y, int64_t(x2) - 1, x2);
        }
    }
};

struct CircleDraw {
    ShapeDraw d;
    int x, y, r;
    bool fill;
    int thickness;
    // Pixel (px, py) is in when its squared distance from the centre pixel is at most r^2 + r, i.e. its
    // centre is inside a circle of radius r + 1/2; an outline removes what is inside radius r - thickness.
    void Paint(const Surface& band) const
    {
        ShapeDraw cut = d;
        cut.surface = band;
        const int64_t R = r;
        const int64_t outer = R * R + R;
        const int64_t innerR = fill ? -1 : R - thickness;
        const int64_t inner = innerR >= 0 ? innerR * innerR + innerR : -1;
        int64_t top = std::max<int64_t>(int64_t(y) - R, band.clipY1);
        int64_t bottom = std::min<int64_t>(int64_t(y) + R + 1, band.clipY2);
        for (int64_t py = top; py < bottom; ++py) {
            int64_t dy = py - y;
            int64_t reach = IntegerSqrt(outer - dy * dy);
            if (inner < dy * dy) {
                Run(cut, py, int64_t(x) - reach, int64_t(x) + reach + 1);
                continue;
            }
            int64_t hole = IntegerSqrt(inner - dy * dy);
            Run(cut, py, int64_t(x) - reach, int64_t(x) - hole);
            Run(cut, py, int64_t(x) + hole + 1, int64_t(x) + reach + 1);
        }
    }
};

} // namespace
} // namespace kit

int KitDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill)
{
    if (kit::drawLogOn) kit::LogDraw('B', x1, y1, {x2, y2}, 1.0, 1.0, 0.0, 0, colour, fill);
    kit::ShapeDraw d;
    if (!kit::PrepareShape(colour, &d)) return 0;
    if (x2 <= x1 || y2 <= y1) return 0;
    kit::PaintOrRecord(d.surface, y1, y2, kit::BoxDraw{d, x1, y1, x2, y2, fill != 0});
    return 0;
}

int KitDrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness)
{
    if (kit::drawLogOn) kit::LogDraw('L', x1, y1, {x2, y2, thickness}, 1.0, 1.0, 0.0, 0, colour, 0);
    if (thickness <= 0) return -1;
    kit::ShapeDraw d;
    if (!kit::PrepareShape(colour, &d)) return 0;
    if (thickness == 1)
        kit::ThinLine(d, x1, y1, x2, y2);
    else
        kit::ThickLine(d, x1, y1, x2, y2, std::min(thickness, kit::kMaxThickness));
    return 0;
}

int KitDrawCircle(int x, int y, int r, uint32_t colour, int fill, int thickness)
{
    if (kit::drawLogOn) kit::LogDraw('C', x, y, {r, thickness}, 1.0, 1.0, 0.0, 0, colour, fill);
    if (r < 0 || r > kit::kMaxRadius || (!fill && thickness <= 0)) return -1;
    kit::ShapeDraw d;
    if (!kit::PrepareShape(colour, &d)) return 0;
    const int64_t top = int64_t(y) - r, bottom = int64_t(y) + r + 1;
    kit::PaintOrRecord(d.surface, int(std::max<int64_t>(top, INT_MIN)), int(std::min<int64_t>(bottom, INT_MAX)),
                       kit::CircleDraw{d, x, y, r, fill != 0, thickness});
    return 0;
}

int KitDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill)
{
    if (kit::drawLogOn) kit::LogDraw('V', x1, y1, {x2, y2, x3, y3}, 1.0, 1.0, 0.0, 0, colour, fill);
    kit::ShapeDraw d;
    if (!kit::PrepareShape(colour, &d)) return 0;
    if (!fill) {
        kit::ThinLine(d, x1, y1, x2, y2);
        kit::ThinLine(d, x2, y2, x3, y3);
        kit::ThinLine(d, x3, y3, x1, y1);
        return 0;
    }
    const double corners[6] = {double(x1), double(y1), double(x2), double(y2), double(x3), double(y3)};
    kit::Region region;
    region.SetPolygon(corners, 3);
    kit::FillRegion(d.surface, region, d.rgb, d.brush);
    return 0;
}

int KitDrawPixel(int x, int y, uint32_t colour)
{
    if (kit::drawLogOn) kit::LogDraw('X', x, y, {}, 1.0, 1.0, 0.0, 0, colour, 0);
    kit::ShapeDraw d;
    if (!kit::PrepareShape(colour, &d)) return 0;
    if (y < d.surface.clipY1 || y >= d.surface.clipY2 || x < d.surface.clipX1 || x >= d.surface.clipX2) return 0;
    kit::PaintOrRecord(d.surface, y, y + 1, kit::BoxDraw{d, x, y, x + 1, y + 1, true});
    return 0;
}
