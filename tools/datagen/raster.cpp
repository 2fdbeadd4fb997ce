// The painter behind the stand-in art.
#include "tools/datagen/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace datagen {

namespace {

// Alpha sits in the top byte and red, green, blue below it, so HasTransparency can test `p >> 24`
// directly; Unpack reverses the same layout.
uint32_t Pack(Colour c)
{
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

Colour Unpack(uint32_t v)
{
    return Colour{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

// Rounds to the nearest byte and saturates: 254.6 becomes 255, -3 becomes 0, 300 becomes 255.
uint8_t ClampByte(double v)
{
    if (v <= 0.0) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(std::lround(v));
}

double Clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// 3x5 digits; each row is three bits, the high bit on the left.
constexpr uint8_t kTinyGlyphs[11][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 0, 0, 0, 2},
};

// 5x7 digits, '.', and the letters of the frame-rate label; five bits a row.
struct SmallGlyph {
    char ch;
    uint8_t rows[7];
};
constexpr SmallGlyph kSmallGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},    {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},   {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},     {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'.', {0, 0, 0, 0, 0, 12, 12}},    {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'S', {15, 16, 16, 14, 1, 1, 30}}, {'-', {0, 0, 0, 31, 0, 0, 0}},
};

// ---- FreeType, one face per thread --------------------------------------------------------------------------

std::mutex gFontMutex;
// The font path is guarded by gFontMutex. Each thread copies it only on its first OpenFace call,
// so a later SetFontFile does not reach threads that have already tried.
std::string gFontPath;

// Each thread owns its own FreeType library and face. On thread exit the destructor frees the face
// before the library it came from. `tried` makes the first attempt final for that thread, whether
// it succeeded or failed.
struct ThreadFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string error;
    bool tried = false;
    ~ThreadFace()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

thread_local ThreadFace tFace;

// Returns the cached face, or nullptr with `tFace.error` set. If FT_New_Face fails, the library
// stays initialised and is released by the destructor at thread exit.
FT_Face OpenFace()
{
    if (tFace.tried) return tFace.face;
    tFace.tried = true;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(gFontMutex);
        path = gFontPath;
    }
    if (path.empty()) {
        tFace.error = "no font file set";
        return nullptr;
    }
    if (FT_Init_FreeType(&tFace.library) != 0) {
        tFace.error = "FreeType did not start";
        return nullptr;
    }
    if (FT_New_Face(tFace.library, path.c_str(), 0, &tFace.face) != 0) {
        tFace.error = "cannot open font " + path;
        tFace.face = nullptr;
        return nullptr;
    }
    return tFace.face;
}

// FreeType takes sizes in 26.6 fixed point, so 12.5 px becomes 800. At 72 dpi a point equals a
// pixel. Anything under one pixel is raised to 64, which is one pixel.
bool SetSize(FT_Face face, double sizePx)
{
    const FT_F26Dot6 size = FT_F26Dot6(std::lround(sizePx * 64.0));
    return FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(size, 64), 72, 72) == 0;
}

// Code points of a UTF-8 string; a broken sequence reads as '?'.
std::vector<uint32_t> CodePoints(const std::string& s)
{
    // The lead byte gives the count of continuation bytes, and each continuation must look like
    // 10xxxxxx. For "é" (C3 A9): extra is 1, cp starts as C3 & 1F = 03, then (03 << 6) | 29 = E9.
    // A stray continuation byte or a truncated tail yields '?'. Only one byte is consumed on
    // failure, so the next byte is decoded afresh.
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = uint8_t(s[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        uint32_t cp = extra <= 0 ? b : uint32_t(b & (0x3F >> extra));
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const uint8_t t = uint8_t(s[i + size_t(k)]);
            ok = (t >> 6) == 2;
            cp = (cp << 6) | (t & 0x3F);
        }
        out.push_back(ok ? cp : uint32_t('?'));
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

// Sums glyph advances in 26.6 units and rounds up to whole pixels: 650 becomes (650 + 63) / 64 =
// 11. Glyphs that fail to load add nothing, and no kerning is applied.
int Advance(FT_Face face, const std::vector<uint32_t>& cps)
{
    long pen = 0;
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) continue;
        pen += face->glyph->advance.x;
    }
    return int((pen + 63) / 64);
}

// The pen is kept in 26.6 units so fractional advances accumulate without drift, and each bitmap
// is placed at the truncated pen plus `bitmap_left`. `y` is the baseline. `dx` and `dy` shift the
// whole run for outline copies. Coverage bytes become Blend coverage, clipped to the view.
void DrawGlyphs(View v, FT_Face face, const std::vector<uint32_t>& cps, double x, double y, Colour c, int dx, int dy)
{
    long pen = long(std::lround(x * 64.0));
    const int baseY = int(std::lround(y));
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int gx = int(pen / 64) + g->bitmap_left + dx;
        const int gy = baseY - g->bitmap_top + dy;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                // Rows are addressed through `pitch`, not width, because FreeType may pad each
                // bitmap row.
                const uint8_t cov = bm.buffer[row * unsigned(bm.pitch) + col];
                if (cov == 0) continue;
                const int px = gx + int(col), py = gy + int(row);
                if (px < 0 || py < 0 || px >= v.w || py >= v.h) continue;
                v.r->Blend(v.x0 + px, v.y0 + py, c, cov / 255.0);
            }
        }
        pen += g->advance.x;
    }
}

} // namespace

// ---- colours ------------------------------------------------------------------------------------------------

Colour Hex(uint32_t rgb, int a)
{
    // Alpha is narrowed by a cast here, whereas WithAlpha clamps it.
    return Colour{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(a)};
}

Colour Mix(Colour a, Colour b, double t)
{
    t = Clamp01(t);
    return Colour{ClampByte(a.r + (b.r - a.r) * t), ClampByte(a.g + (b.g - a.g) * t), ClampByte(a.b + (b.b - a.b) * t),
                  ClampByte(a.a + (b.a - a.a) * t)};
}

// Multiplies only red, green and blue; alpha is kept as it is.
Colour Scale(Colour c, double f)
{
    return Colour{ClampByte(c.r * f), ClampByte(c.g * f), ClampByte(c.b * f), c.a};
}

Colour WithAlpha(Colour c, int a)
{
    c.a = ClampByte(a);
    return c;
}

// `h` is wrapped into [0, 360) and the sector is chosen by int(h / 60). For h = 120, s = v = 1: c
// = 1, x = 1 - |fmod(2, 2) - 1| = 0, and sector 2 gives pure green. The default case covers sector
// 5.
Colour Hsv(double h, double s, double v, int a)
{
    h = std::fmod(h, 360.0);
    if (h < 0) h += 360.0;
    const double c = v * s;
    const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    switch (int(h / 60.0)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return Colour{ClampByte((r + m) * 255.0), ClampByte((g + m) * 255.0), ClampByte((b + m) * 255.0), uint8_t(a)};
}

// ---- raster -------------------------------------------------------------------------------------------------

Raster::Raster(int w, int h, Colour fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), Pack(fill)) {}

// Coordinates outside the raster are ignored. The pixel is replaced outright, alpha included, with
// no blending.
void Raster::Set(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[size_t(y) * size_t(w_) + size_t(x)] = Pack(c);
}

// Source-over with straight alpha. Full red at coverage 0.5 over a transparent pixel gives sa 0.5,
// da 0, oa 0.5, so the channel is 255 * 0.5 / 0.5 = 255 at alpha 128. The colour stays pure and
// only the opacity is partial. Over opaque black, oa is 1 and red becomes 128.
void Raster::Blend(int x, int y, Colour c, double coverage)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const double sa = (c.a / 255.0) * Clamp01(coverage);
    if (sa <= 0.0) return;
    uint32_t& p = px_[size_t(y) * size_t(w_) + size_t(x)];
    const Colour d = Unpack(p);
    const double da = d.a / 255.0;
    const double oa = sa + da * (1.0 - sa);
    if (oa <= 0.0) return;
    auto ch = [&](uint8_t s, uint8_t t) { return ClampByte((s * sa + t * da * (1.0 - sa)) / oa); };
    p = Pack(Colour{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), ClampByte(oa * 255.0)});
}

// Colour channels add and saturate at 255. Alpha becomes the larger of the old alpha and the
// source's covered alpha, so adding onto a transparent pixel makes it at least that opaque.
void Raster::Add(int x, int y, Colour c, double coverage)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const double f = (c.a / 255.0) * Clamp01(coverage);
    if (f <= 0.0) return;
    uint32_t& p = px_[size_t(y) * size_t(w_) + size_t(x)];
    const Colour d = Unpack(p);
    p = Pack(Colour{ClampByte(d.r + c.r * f), ClampByte(d.g + c.g * f), ClampByte(d.b + c.b * f),
                    std::max(d.a, ClampByte(c.a * Clamp01(coverage)))});
}

// True as soon as one pixel's alpha is below 255; an empty raster gives false.
bool Raster::HasTransparency() const
{
    for (uint32_t p : px_) {
        if ((p >> 24) != 255) return true;
    }
    return false;
}

// ---- fills and shapes ---------------------------------------------------------------------------------------

void Fill(View v, Colour c)
{
    FillRect(v, 0, 0, v.w, v.h, c);
}

// Clips to the view and overwrites with Set, so a translucent colour replaces what is there rather
// than blending. A width or height of zero or less draws nothing.
void FillRect(View v, int x, int y, int w, int h, Colour c)
{
    const int x1 = std::max(0, x), y1 = std::max(0, y);
    const int x2 = std::min(v.w, x + w), y2 = std::min(v.h, y + h);
    for (int yy = y1; yy < y2; ++yy) {
        for (int xx = x1; xx < x2; ++xx) v.r->Set(v.x0 + xx, v.y0 + yy, c);
    }
}

// Draws `t` one-pixel rings, each one pixel further in, and blends each pixel once. The `h-1-2*i >
// 0` and `w-1-2*i > 0` tests stop a collapsed ring from painting its single row or column twice.
// The vertical loops skip the corners already drawn. With w = h = 3 and t = 2, the second ring is
// just the centre pixel.
void StrokeRect(View v, int x, int y, int w, int h, Colour c, int t)
{
    for (int i = 0; i < t; ++i) {
        for (int xx = x + i; xx < x + w - i; ++xx) {
            if (xx < 0 || xx >= v.w) continue;
            if (y + i >= 0 && y + i < v.h) v.r->Blend(v.x0 + xx, v.y0 + y + i, c, 1.0);
            if (y + h - 1 - i >= 0 && y + h - 1 - i < v.h && h - 1 - 2 * i > 0)
                v.r->Blend(v.x0 + xx, v.y0 + y + h - 1 - i, c, 1.0);
        }
        for (int yy = y + i + 1; yy < y + h - 1 - i; ++yy) {
            if (yy < 0 || yy >= v.h) continue;
            if (x + i >= 0 && x + i < v.w) v.r->Blend(v.x0 + x + i, v.y0 + yy, c, 1.0);
            if (x + w - 1 - i >= 0 && x + w - 1 - i < v.w && w - 1 - 2 * i > 0)
                v.r->Blend(v.x0 + x + w - 1 - i, v.y0 + yy, c, 1.0);
        }
    }
}

// The first row gets exactly `top` and the last exactly `bottom` because t = y / (h - 1). A
// one-row view gets `top`. Rows are overwritten, not blended.
void VerticalGradient(View v, Colour top, Colour bottom)
{
    for (int y = 0; y < v.h; ++y) {
        const Colour c = Mix(top, bottom, v.h > 1 ? double(y) / (v.h - 1) : 0.0);
        for (int x = 0; x < v.w; ++x) v.r->Set(v.x0 + x, v.y0 + y, c);
    }
}

void HorizontalGradient(View v, Colour left, Colour right)
{
    for (int x = 0; x < v.w; ++x) {
        const Colour c = Mix(left, right, v.w > 1 ? double(x) / (v.w - 1) : 0.0);
        for (int y = 0; y < v.h; ++y) v.r->Set(v.x0 + x, v.y0 + y, c);
    }
}

// `d` is a signed distance, negative inside, sampled at pixel centres. Coverage 0.5 - d gives a
// one-pixel antialiased edge: a centre on the edge gets 0.5, and a centre half a pixel inside gets
// full coverage. The box is widened by a pixel so edge pixels are reached, then clipped to the
// view.
void FillDistance(View v, double minX, double minY, double maxX, double maxY,
                  const std::function<double(double, double)>& d, Colour c, Paint mode)
{
    const int x1 = std::max(0, int(std::floor(minX - 1))), y1 = std::max(0, int(std::floor(minY - 1)));
    const int x2 = std::min(v.w, int(std::ceil(maxX + 1))), y2 = std::min(v.h, int(std::ceil(maxY + 1)));
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            const double cov = Clamp01(0.5 - d(x + 0.5, y + 0.5));
            if (cov <= 0.0) continue;
            if (mode == Paint::Add)
                v.r->Add(v.x0 + x, v.y0 + y, c, cov);
            else
                v.r->Blend(v.x0 + x, v.y0 + y, c, cov);
        }
    }
}

void Circle(View v, double cx, double cy, double r, Colour c, Paint mode)
{
    FillDistance(
        v, cx - r, cy - r, cx + r, cy + r, [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; }, c, mode);
}

// The distance to the circle of radius `r`, minus half of `t`, is a band `t` wide centred on that
// circle.
void Ring(View v, double cx, double cy, double r, double t, Colour c, Paint mode)
{
    FillDistance(
        v, cx - r - t, cy - r - t, cx + r + t, cy + r + t,
        [=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - t / 2.0; }, c, mode);
}

// Approximates the distance by scaling the normalised radius by the smaller radius; this is exact
// only when the radii match. Radii are floored at 0.01 so the division never uses zero.
void Ellipse(View v, double cx, double cy, double rx, double ry, Colour c, Paint mode)
{
    rx = std::max(rx, 0.01);
    ry = std::max(ry, 0.01);
    FillDistance(
        v, cx - rx, cy - ry, cx + rx, cy + ry,
        [=](double x, double y) {
            const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
            return (k - 1.0) * std::min(rx, ry);
        },
        c, mode);
}

// Rounded-box distance: the half extents shrink by `radius`, and the distance to that inner box
// minus `radius` rounds the corners. It always blends, with no Paint choice.
void RoundRect(View v, double x, double y, double w, double h, double radius, Colour c)
{
    const double cx = x + w / 2.0, cy = y + h / 2.0, hx = w / 2.0 - radius, hy = h / 2.0 - radius;
    FillDistance(
        v, x, y, x + w, y + h,
        [=](double px, double py) {
            const double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
            return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
        },
        c);
}

// Distance to the segment, with the projection clamped to its ends, minus half the width. This
// gives round caps, and a zero-length line draws a dot.
void Line(View v, double x1, double y1, double x2, double y2, double width, Colour c, Paint mode)
{
    const double r = width / 2.0;
    FillDistance(
        v, std::min(x1, x2) - r, std::min(y1, y2) - r, std::max(x1, x2) + r, std::max(y1, y2) + r,
        [=](double px, double py) {
            const double dx = x2 - x1, dy = y2 - y1;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0.0;
            t = Clamp01(t);
            return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) - r;
        },
        c, mode);
}

// Fewer than three points draws nothing, and an odd trailing value is ignored. `xy` is captured by
// reference, which works because FillDistance calls the lambda before returning.
void Polygon(View v, const std::vector<double>& xy, Colour c, Paint mode)
{
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    double minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    FillDistance(
        v, minX, minY, maxX, maxY,
        [&xy, n](double px, double py) {
            double best = 1e30;
            bool inside = false;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const double ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
                const double dx = bx - ax, dy = by - ay;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
                t = Clamp01(t);
                best = std::min(best, std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
                // Even-odd crossing test for the sign, so self-crossing shapes leave holes. The
                // division by `dy` runs only when the edge straddles `py`, which means `dy` is
                // non-zero.
                if ((ay > py) != (by > py) && px < ax + (py - ay) * dx / dy) inside = !inside;
            }
            return inside ? -best : best;
        },
        c, mode);
}

// Coverage falls off as (1 - d)^power from the centre to radius `r`. At half the radius with power
// 2 it is 0.25, so a larger power tightens the glow.
void Glow(View v, double cx, double cy, double r, Colour c, double power, Paint mode)
{
    if (r <= 0) return;
    const int x1 = std::max(0, int(cx - r - 1)), y1 = std::max(0, int(cy - r - 1));
    const int x2 = std::min(v.w, int(cx + r + 2)), y2 = std::min(v.h, int(cy + r + 2));
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
            if (d >= 1.0) continue;
            const double f = std::pow(1.0 - d, power);
            if (mode == Paint::Add)
                v.r->Add(v.x0 + x, v.y0 + y, c, f);
            else
                v.r->Blend(v.x0 + x, v.y0 + y, c, f);
        }
    }
}

// ---- marks --------------------------------------------------------------------------------------------------

namespace {
bool gLabelledArt = false;
} // namespace

void SetLabelledArt(bool on)
{
    gLabelledArt = on;
}

bool LabelledArt()
{
    return gLabelledArt;
}

// Draws nothing unless SetLabelledArt(true) was called. A dark plus, three pixels thick with arms
// of 3, goes down first, then a one-pixel white plus with arms of 2 on top, so the mark reads on
// both light and dark art.
void PivotMark(View v, double x, double y)
{
    if (!gLabelledArt) return;
    const int px = int(std::floor(x)), py = int(std::floor(y));
    const Colour dark = Rgb(16, 16, 16), white = Rgb(255, 255, 255);
    for (int i = -3; i <= 3; ++i) {
        for (int o = -1; o <= 1; ++o) {
            if (px + i >= 0 && px + i < v.w && py + o >= 0 && py + o < v.h)
                v.r->Blend(v.x0 + px + i, v.y0 + py + o, dark, 1);
            if (px + o >= 0 && px + o < v.w && py + i >= 0 && py + i < v.h)
                v.r->Blend(v.x0 + px + o, v.y0 + py + i, dark, 1);
        }
    }
    for (int i = -2; i <= 2; ++i) {
        if (px + i >= 0 && px + i < v.w && py >= 0 && py < v.h) v.r->Set(v.x0 + px + i, v.y0 + py, white);
        if (px >= 0 && px < v.w && py + i >= 0 && py + i < v.h) v.r->Set(v.x0 + px, v.y0 + py + i, white);
    }
}

// Triangle with its tip at x + size, pointing along +x.
void FacingNotch(View v, double x, double y, double size, Colour c)
{
    Polygon(v, {x + size, y, x - size * 0.6, y - size * 0.8, x - size * 0.6, y + size * 0.8}, c);
}

// Each character takes four scale units. A character other than a digit or '.' leaves a blank
// cell. The trailing one-unit gap is left out of the result, so "12" at scale 1 returns 7.
int TinyText(View v, int x, int y, const std::string& text, Colour c, int scale)
{
    int pen = x;
    for (char ch : text) {
        const int g = ch == '.' ? 10 : (ch >= '0' && ch <= '9') ? ch - '0' : -1;
        if (g >= 0) {
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (!(kTinyGlyphs[g][row] & (4 >> col))) continue;
                    FillRect(v, pen + col * scale, y + row * scale, scale, scale, c);
                }
            }
        }
        pen += 4 * scale;
    }
    return pen - x - scale;
}

// Scans the glyph list for each character, and an unknown character leaves a blank six-unit cell.
// "60" at scale 2 returns 24 - 2 = 22.
int SmallText(View v, int x, int y, const std::string& text, Colour c, int scale)
{
    int pen = x;
    for (char ch : text) {
        for (const SmallGlyph& g : kSmallGlyphs) {
            if (g.ch != ch) continue;
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (g.rows[row] & (16 >> col)) FillRect(v, pen + col * scale, y + row * scale, scale, scale, c);
                }
            }
        }
        pen += 6 * scale;
    }
    return pen - x - scale;
}

// Draws nothing unless labelled art is on. The outline's alpha is capped at 160. The number box is
// four pixels per digit plus one, and seven pixels tall, starting at (1, 1), behind digits drawn
// at (2, 2).
void CellMarks(View v, int index, Colour c)
{
    if (!gLabelledArt) return;
    if (v.w >= 8 && v.h >= 8) StrokeRect(v, 0, 0, v.w, v.h, WithAlpha(c, std::min<int>(c.a, 160)));
    if (v.w >= 16 && v.h >= 12) {
        const std::string digits = std::to_string(index);
        FillRect(v, 1, 1, int(digits.size()) * 4 + 1, 7, Rgb(0, 0, 0, 200));
        TinyText(v, 2, 2, digits, c);
    }
}

// ---- text ---------------------------------------------------------------------------------------------------

void SetFontFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gFontMutex);
    gFontPath = path;
}

// Makes the open attempt first, so the answer describes this thread's face.
std::string FontError()
{
    OpenFace();
    return tFace.face ? std::string() : tFace.error;
}

// Returns -1 when this thread has no face or the size cannot be set.
int TextWidth(const std::string& text, double sizePx)
{
    FT_Face face = OpenFace();
    if (!face || !SetSize(face, sizePx)) return -1;
    return Advance(face, CodePoints(text));
}

// Aligns by the measured advance, then floors `x` so glyphs land on whole pixels. The eight offset
// outline copies are drawn before the fill, so the fill covers their inner part. `y` is the
// baseline.
int Text(View v, double x, double y, const std::string& text, double sizePx, Colour c, Align align, Colour outline)
{
    FT_Face face = OpenFace();
    if (!face || !SetSize(face, sizePx)) return -1;
    const std::vector<uint32_t> cps = CodePoints(text);
    const int width = Advance(face, cps);
    if (align == Align::Centre) x -= width / 2.0;
    if (align == Align::Right) x -= width;
    x = std::floor(x);
    if (outline.a > 0) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy) DrawGlyphs(v, face, cps, x, y, outline, dx, dy);
            }
        }
    }
    DrawGlyphs(v, face, cps, x, y, c, 0, 0);
    return width;
}

// Starts at the smaller of `maxPx` and 0.8 of the box height and shrinks by one pixel until the
// text fits with a pixel spare on each side, stopping at 6. Without a font, TextWidth returns -1,
// so the loop ends at once and Text draws nothing.
void FitText(View v, double x, double y, double w, double h, const std::string& text, double maxPx, Colour c,
             Colour outline)
{
    double size = std::min(maxPx, h * 0.8);
    while (size > 6.0 && TextWidth(text, size) > w - 2) size -= 1.0;
    if (size < 6.0) size = 6.0;
    // Cap-height sits at about 0.7 of the size: centre that band vertically.
    Text(v, x + w / 2.0, y + h / 2.0 + size * 0.36, text, size, c, Align::Centre, outline);
}

// The same x, y and seed always give the same value, taken from the hash's low 24 bits and scaled
// into [0, 1].
double Noise2(int x, int y, uint32_t seed)
{
    uint32_t h = seed ^ (uint32_t(x) * 0x9E3779B1u) ^ (uint32_t(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

} // namespace datagen
