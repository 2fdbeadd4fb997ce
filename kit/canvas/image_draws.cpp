// Image draws: 1:1 copies, source rectangles, rotated and scaled images, four-point quads and radial gauges.
#include "kit/canvas/canvas.h"
#include "kit/canvas/rows_simd.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Everything a draw of one image needs.
struct ImageDraw {
    Surface surface;
    Brush brush;
    SourceView source;
};

// The source, target and brush of a draw whatever its parameter: 1, 0 when there is no target, -1 for an image
// without readable pixels.
int PrepareImageSource(const Image& image, bool transparent, ImageDraw* d)
{
    if (!MakeSourceView(image, transparent, &d->source)) return -1;
    if (!CurrentSurface(&d->surface)) return 0;
    d->brush = CurrentBrush();
    d->source = DetachedFromSurface(d->source, d->surface);
    // A kept screen draw keeps its picture alive: a text's composed run may be dropped before the flush.
    if (RecordingScreenDraws(d->surface) && d->source.store == image.store.get()) PinForScreenDraws(image.store);
    return 1;
}

// 1 to draw, 0 when the clip or the blend leaves nothing to draw, -1 for an image without readable pixels.
int PrepareImageDraw(const Image& image, bool transparent, ImageDraw* d)
{
    const int ready = PrepareImageSource(image, transparent, d);
    return ready == 1 && d->brush.ChangesNothing() ? 0 : ready;
}

// A 1:1 draw as it paints, once its clear margins are left out.
struct BlitDraw {
    Brush brush;
    SourceView source;
    int64_t dx, dy, sx, sy, w, h;
    bool mirror;
    void Paint(const Surface& s) const;
};

// Source rectangle (sx, sy, w, h) of the view with its top-left on (dx, dy), 1:1; mirror flips it.
void Blit(const ImageDraw& d, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, bool mirror)
{
    const Surface& s = d.surface;
    TexelBox box;
    if (ClearTexelsChangeNothing(s, d.source, d.brush) && FindSolidBox(d.source, &box)) {
        // Only the texels inside the box change anything.
        const int64_t x1 = std::max<int64_t>(sx, box.x1), x2 = std::min<int64_t>(sx + w, box.x2);
        const int64_t y1 = std::max<int64_t>(sy, box.y1), y2 = std::min<int64_t>(sy + h, box.y2);
        if (x1 >= x2 || y1 >= y2) return;
        dx += mirror ? (sx + w) - x2 : x1 - sx;
        dy += y1 - sy;
        sx = x1;
        sy = y1;
        w = x2 - x1;
        h = y2 - y1;
    }
    const int64_t x1 = std::max<int64_t>(dx, s.clipX1), x2 = std::min<int64_t>(dx + w, s.clipX2);
    const int64_t y1 = std::max<int64_t>(dy, s.clipY1), y2 = std::min<int64_t>(dy + h, s.clipY2);
    if (x1 >= x2 || y1 >= y2) return;
    PaintOrRecord(s, int(y1), int(y2), BlitDraw{d.brush, d.source, dx, dy, sx, sy, w, h, mirror});
}

void BlitDraw::Paint(const Surface& s) const
{
    const int64_t x1 = std::max<int64_t>(dx, s.clipX1), x2 = std::min<int64_t>(dx + w, s.clipX2);
    const int64_t y1 = std::max<int64_t>(dy, s.clipY1), y2 = std::min<int64_t>(dy + h, s.clipY2);
    if (x1 >= x2 || y1 >= y2) return;
    const int n = int(x2 - x1);
    // A store without an alpha channel holds 0xFF in every alpha byte: an opaque copy is a plain one.
    const bool plainCopy = !mirror && brush.mode == BlendModeNone && source.kind == SourceKind::Opaque &&
                           brush.scale.IsIdentity() && source.store && !source.store->hasAlpha;
    if (!mirror && !plainCopy) {
        BlendRect(s.Row(int(y1)) + x1, s.stride, source.Row(int(sy + (y1 - dy))) + (sx + (x1 - dx)), source.stride,
                  n, int(y2 - y1), source.kind, brush);
        return;
    }
    // Whole rows of a source as wide as the target: one run, which copies fastest as a single block.
    if (plainCopy && s.stride == size_t(n) && source.stride == size_t(n)) {
        CopyPixels(s.Row(int(y1)) + x1, source.Row(int(sy + (y1 - dy))) + (sx + (x1 - dx)), size_t(n) * size_t(y2 - y1));
        return;
    }
    for (int64_t y = y1; y < y2; ++y) {
        const uint32_t* src = source.Row(int(sy + (y - dy)));
        uint32_t* dst = s.Row(int(y)) + x1;
        if (plainCopy) {
            CopyPixels(dst, src + (sx + (x1 - dx)), size_t(n));
            continue;
        }
        // Destination column x shows source column sx + w - 1 - (x - dx).
        constexpr int kChunk = 256;
        uint32_t reversed[kChunk];
        for (int done = 0; done < n; done += kChunk) {
            int m = std::min(kChunk, n - done);
            int64_t first = sx + w - 1 - (x1 + done - dx);
            for (int i = 0; i < m; ++i) reversed[i] = src[first - i];
            BlendRow(dst + done, reversed, m, source.kind, brush);
        }
    }
}

// True when the polygon's bounding box lies clear of the clip, a pixel's margin kept for the snapping of
// edges: such a draw covers no pixel, and costs nothing more than this look.
bool OutsideClip(const Surface& s, const double* xy, int count)
{
    double xMin = xy[0], xMax = xy[0], yMin = xy[1], yMax = xy[1];
    for (int i = 1; i < count; ++i) {
        xMin = std::min(xMin, xy[2 * i]);
        xMax = std::max(xMax, xy[2 * i]);
        yMin = std::min(yMin, xy[2 * i + 1]);
        yMax = std::max(yMax, xy[2 * i + 1]);
    }
    return xMax < s.clipX1 - 1 || xMin > s.clipX2 + 1 || yMax < s.clipY1 - 1 || yMin > s.clipY2 + 1;
}

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// How far (in pixels) a side of a trimmed region keeps out of the box of solid texels: more than an edge
// moves when its ends snap to sixteenths (1/32 across and down, about 0.045 along its normal), and how far a
// moved side must lie inside the side it replaces, so that it never takes a pixel the image's own region
// did not. The 16.16 sampler drifts by under 1/256 texel over a 256-pixel run: a 1/64 texel margin covers it.
constexpr double kTrimClearance = 0.25, kTrimInside = 0.5, kTrimDrift = 1.0 / 64;

// The image's region with its sides moved in to the box of solid texels where that is exact: every pixel
// the moved sides leave out then samples only clear texels (a bilinear sample reads half a texel round), and
// the sides not moved keep their own edges. False when no side moves.
bool TrimToBox(const TexelBox& box, double w, double h, bool mirror, bool bilinear, double x, double y, double cx,
               double cy, double sx, double sy, double c, double s, Region* region)
{
    // The box as it is displayed: a mirror flips the columns.
    const double left = mirror ? w - box.x2 : box.x1, right = mirror ? w - box.x1 : box.x2;
    const double reach = bilinear ? 0.5 : 0;
    const double mu = kTrimClearance / std::fabs(sx) + kTrimDrift + reach;
    const double mv = kTrimClearance / std::fabs(sy) + kTrimDrift + reach;
    // Sides in the polygon's order: top (v = 0), right (u = w), bottom (v = h), left (u = 0).
    double u0 = left - mu, u1 = right + mu, v0 = box.y1 - mv, v1 = box.y2 + mv;
    const bool moved[4] = {v0 * std::fabs(sy) >= kTrimInside, (w - u1) * std::fabs(sx) >= kTrimInside,
                           (h - v1) * std::fabs(sy) >= kTrimInside, u0 * std::fabs(sx) >= kTrimInside};
    if (!(moved[0] || moved[1] || moved[2] || moved[3])) return false;
    if (!moved[0]) v0 = 0;
    if (!moved[1]) u1 = w;
    if (!moved[2]) v1 = h;
    if (!moved[3]) u0 = 0;
    double corners[8];
    const double qx[4] = {u0, u1, u1, u0}, qy[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        double ax = sx * (qx[i] - cx), ay = sy * (qy[i] - cy);
        corners[2 * i] = x + c * ax - s * ay;
        corners[2 * i + 1] = y + s * ax + c * ay;
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (moved[i]) region->ReplaceSide(i, corners[2 * i], corners[2 * i + 1], corners[2 * j], corners[2 * j + 1]);
    }
    // Rows beyond the moved corners hold no pixel of it (an edge snaps by far less than a pixel).
    double top = corners[1], bottom = corners[1];
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, corners[2 * i + 1]);
        bottom = std::max(bottom, corners[2 * i + 1]);
    }
    region->NarrowRows(top - 1, bottom + 1);
    return true;
}

// The general transformed draw; -1 for arguments that cannot describe a picture.
int DrawTransformed(const Image& image, double x, double y, double cx, double cy, double sx, double sy, double angle,
                    bool transparent, bool mirror)
{
    if (!AllFinite({x, y, cx, cy, sx, sy, angle})) return -1;
    if (sx == 0 || sy == 0) return 0; // shrunk to nothing
    ImageDraw d;
    if (int ready = PrepareImageDraw(image, transparent, &d); ready <= 0) return ready;
    const double w = d.source.w, h = d.source.h;

    // Unscaled and unturned, the image lands exactly on pixels: no resampling, whatever the filter.
    if (sx == 1 && sy == 1 && angle == 0) {
        double left = std::ceil(x - cx - 0.5), top = std::ceil(y - cy - 0.5);
        if (std::fabs(left) > kCanvasCoordinateLimit || std::fabs(top) > kCanvasCoordinateLimit) return 0;
        Blit(d, int64_t(left), int64_t(top), 0, 0, d.source.w, d.source.h, mirror);
        return 0;
    }

    const double c = std::cos(angle), s = std::sin(angle);
    double corners[8];
    const double qx[4] = {0, w, w, 0}, qy[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        double ax = sx * (qx[i] - cx), ay = sy * (qy[i] - cy);
        corners[2 * i] = x + c * ax - s * ay;
        corners[2 * i + 1] = y + s * ax + c * ay;
    }
    if (OutsideClip(d.surface, corners, 4)) return 0;
    Region region;
    region.SetPolygon(corners, 4);
    if (region.Empty()) return 0;

    // Screen point back to the displayed image, then through the mirror to the source.
    TexMap map;
    map.ux = c / sx;
    map.uy = s / sx;
    map.u0 = cx - map.ux * x - map.uy * y;
    map.vx = -s / sy;
    map.vy = c / sy;
    map.v0 = cy - map.vx * x - map.vy * y;
    if (mirror) {
        map.u0 = w - map.u0;
        map.ux = -map.ux;
        map.uy = -map.uy;
    }
    if (!AllFinite({map.u0, map.ux, map.uy, map.v0, map.vx, map.vy})) return 0;
    const bool bilinear = State().filterMode == 1;
    TexelBox box;
    if (ClearTexelsChangeNothing(d.surface, d.source, d.brush) && FindSolidBox(d.source, &box)) {
        if (box.Empty()) return 0; // every sample clear
        Region trimmed = region;
        if (TrimToBox(box, w, h, mirror, bilinear, x, y, cx, cy, sx, sy, c, s, &trimmed)) {
            if (!trimmed.Empty()) DrawSampledRegion(d.surface, trimmed, d.source, map, bilinear, d.brush, &region);
            return 0;
        }
    }
    DrawSampledRegion(d.surface, region, d.source, map, bilinear, d.brush);
    return 0;
}

// The affine map taking screen triangle p to texture triangle t; false for a triangle with no area.
bool TriangleMap(const double* p, const double* t, TexMap* m)
{
    double d1x = p[2] - p[0], d1y = p[3] - p[1], d2x = p[4] - p[0], d2y = p[5] - p[1];
    double det = d1x * d2y - d1y * d2x;
    if (!(det != 0) || !std::isfinite(det)) return false;
    double t1u = t[2] - t[0], t1v = t[3] - t[1], t2u = t[4] - t[0], t2v = t[5] - t[1];
    m->ux = (t1u * d2y - t2u * d1y) / det;
    m->uy = (t2u * d1x - t1u * d2x) / det;
    m->u0 = t[0] - m->ux * p[0] - m->uy * p[1];
    m->vx = (t1v * d2y - t2v * d1y) / det;
    m->vy = (t2v * d1x - t1v * d2x) / det;
    m->v0 = t[1] - m->vx * p[0] - m->vy * p[1];
    return AllFinite({m->u0, m->ux, m->uy, m->v0, m->vx, m->vy});
}

} // namespace

// Up to kChunk one-pixel columns of a one-pixel-wide image, each with its own parameter.
struct ColumnsDraw {
    static constexpr int kChunk = 256;
    Brush brush;
    SourceView source;
    int64_t y, x;
    int n;
    uint8_t strengths[kChunk];
    void Paint(const Surface& s) const
    {
        const int64_t y1 = std::max<int64_t>(y, s.clipY1), y2 = std::min<int64_t>(y + source.h, s.clipY2);
        if (y1 >= y2) return;
        BlendColumns(s.Row(int(y1)) + x, s.stride, source.Row(int(y1 - y)), source.stride, n, int(y2 - y1), source.kind,
                     brush, strengths);
    }
};

void CanvasDrawImage(const Image& image, double x, double y, double cx, double cy, double sx, double sy, double angle,
                     bool transparent, bool mirror)
{
    DrawTransformed(image, x, y, cx, cy, sx, sy, angle, transparent, mirror);
}

} // namespace kit

int KitDrawImage(int x, int y, ImageHandle image, int transparent)
{
    if (kit::drawLogOn) kit::LogDraw('I', x, y, {}, 1.0, 1.0, 0.0, image, 0, transparent);
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    kit::ImageDraw d;
    if (int ready = kit::PrepareImageDraw(*img, transparent != 0, &d); ready <= 0) return ready;
    kit::Blit(d, x, y, 0, 0, d.source.w, d.source.h, false);
    return 0;
}

int KitDrawImagePart(int dx, int dy, int sx, int sy, int w, int h, ImageHandle image, int transparent)
{
    if (kit::drawLogOn) kit::LogDraw('P', dx, dy, {sx, sy, w, h}, 1.0, 1.0, 0.0, image, 0, transparent);
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    if (w <= 0 || h <= 0) return 0; // sizes computed from offsets: nothing to show
    kit::ImageDraw d;
    if (int ready = kit::PrepareImageDraw(*img, transparent != 0, &d); ready <= 0) return ready;
    // Only the part of the source rectangle that lies inside the image is drawn, where it would have been.
    int64_t x0 = sx, y0 = sy, x1 = int64_t(sx) + w, y1 = int64_t(sy) + h;
    int64_t cx0 = std::max<int64_t>(x0, 0), cy0 = std::max<int64_t>(y0, 0);
    int64_t cx1 = std::min<int64_t>(x1, d.source.w), cy1 = std::min<int64_t>(y1, d.source.h);
    if (cx0 >= cx1 || cy0 >= cy1) return 0;
    kit::Blit(d, int64_t(dx) + (cx0 - x0), int64_t(dy) + (cy0 - y0), cx0, cy0, cx1 - cx0, cy1 - cy0, false);
    return 0;
}

int KitDrawImageColumns(int x, int y, ImageHandle image, int transparent, const int* params, int count)
{
    if (count <= 0 || !params) return kit::GetImage(image) ? 0 : -1;
    kit::DrawState& state = kit::State();
    if (kit::drawLogOn) {
        // One record per column, as the separate draws would leave them.
        const int kept = state.blendParam;
        for (int i = 0; i < count; ++i) {
            state.blendParam = kit::ClampBlendParameter(params[i]);
            kit::LogDraw('I', x + i, y, {}, 1.0, 1.0, 0.0, image, 0, transparent);
        }
        state.blendParam = kept;
    }
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    kit::ImageDraw d;
    // Each column brings its own parameter: the state's may hide a draw without hiding these.
    if (int ready = kit::PrepareImageSource(*img, transparent != 0, &d); ready <= 0) return ready;
    const kit::Surface& s = d.surface;
    const int64_t x1 = std::max<int64_t>(x, s.clipX1), x2 = std::min<int64_t>(int64_t(x) + count, s.clipX2);
    if (d.source.w != 1) {
        // Wider columns overlap: each draw in turn.
        for (int64_t cx = x1; cx < x2; ++cx) {
            d.brush.param = uint32_t(kit::ClampBlendParameter(params[cx - x]));
            if (!d.brush.ChangesNothing()) kit::Blit(d, cx, y, 0, 0, d.source.w, d.source.h, false);
        }
        return 0;
    }
    const int64_t y1 = std::max<int64_t>(y, s.clipY1), y2 = std::min<int64_t>(int64_t(y) + d.source.h, s.clipY2);
    if (x1 >= x2 || y1 >= y2) return 0;
    constexpr int kChunk = kit::ColumnsDraw::kChunk;
    for (int64_t from = x1; from < x2; from += kChunk) {
        kit::ColumnsDraw c{d.brush, d.source, y, from, int(std::min<int64_t>(kChunk, x2 - from)), {}};
        for (int i = 0; i < c.n; ++i) c.strengths[i] = uint8_t(kit::ClampBlendParameter(params[from - x + i]));
        kit::PaintOrRecord(s, int(y1), int(y2), c);
    }
    return 0;
}

int KitDrawRotatedImage(int x, int y, double scale, double angle, ImageHandle image, int transparent, int mirror)
{
    if (kit::drawLogOn) kit::LogDraw('R', x, y, {}, scale, scale, angle, image, 0, mirror);
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    return kit::DrawTransformed(*img, x, y, img->w * 0.5, img->h * 0.5, scale, scale, angle, transparent != 0,
                                mirror != 0);
}

int KitDrawRotatedImageAt(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image, int transparent,
                          int mirror)
{
    if (kit::drawLogOn) kit::LogDraw('R', x, y, {cx, cy}, scale, scale, angle, image, 0, mirror);
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    return kit::DrawTransformed(*img, x, y, cx, cy, scale, scale, angle, transparent != 0, mirror != 0);
}

int KitDrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ImageHandle image,
                     int transparent)
{
    if (kit::drawLogOn) kit::LogDraw('Q', x1, y1, {x2, y2, x3, y3, x4, y4}, 1.0, 1.0, 0.0, image, 0, transparent);
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    kit::ImageDraw d;
    if (int ready = kit::PrepareImageDraw(*img, transparent != 0, &d); ready <= 0) return ready;
    const double w = d.source.w, h = d.source.h;
    const bool bilinear = kit::State().filterMode == 1;
    // Split along the top-right to bottom-left diagonal: a degenerate quad (a triangle given as four
    // corners) shows the half of the texture on the side of its non-degenerate triangle.
    const double first[6] = {double(x1), double(y1), double(x2), double(y2), double(x4), double(y4)};
    const double firstTex[6] = {0, 0, w, 0, 0, h};
    const double second[6] = {double(x2), double(y2), double(x3), double(y3), double(x4), double(y4)};
    const double secondTex[6] = {w, 0, w, h, 0, h};
    for (int half = 0; half < 2; ++half) {
        const double* p = half ? second : first;
        if (kit::OutsideClip(d.surface, p, 3)) continue;
        kit::TexMap map;
        if (!kit::TriangleMap(p, half ? secondTex : firstTex, &map)) continue;
        kit::Region region;
        region.SetPolygon(p, 3);
        kit::DrawSampledRegion(d.surface, region, d.source, map, bilinear, d.brush);
    }
    return 0;
}

int KitDrawRadialGauge(int x, int y, double endPercent, ImageHandle image, double startPercent)
{
    if (kit::drawLogOn) kit::LogDraw('G', x, y, {}, startPercent, endPercent, 0.0, image, 0, 0);
    kit::Image* img = kit::GetImage(image);
    if (!img) return -1;
    if (!std::isfinite(endPercent) || !std::isfinite(startPercent)) return -1;
    double sweep = endPercent - startPercent;
    if (!(sweep > 0)) return 0;
    kit::ImageDraw d;
    if (int ready = kit::PrepareImageDraw(*img, true, &d); ready <= 0) return ready;
    // Centred 1:1 the way a rotated draw at scale 1 lands.
    const int w = d.source.w, h = d.source.h;
    const int64_t left = int64_t(std::ceil(x - w * 0.5 - 0.5)), top = int64_t(std::ceil(y - h * 0.5 - 0.5));
    const double box[8] = {double(left), double(top), double(left + w), double(top),
                           double(left + w), double(top + h), double(left), double(top + h)};
    const double cx = left + w * 0.5, cy = top + h * 0.5;
    if (sweep >= 100) {
        kit::Region whole;
        whole.SetPolygon(box, 4);
        kit::DrawBlitRegion(d.surface, whole, d.source, left, top, d.brush);
        return 0;
    }
    // 0 % at twelve o'clock, clockwise; a sweep past half a turn is drawn as two wedges sharing a ray.
    auto ray = [&](double percent, double* px, double* py) {
        double a = std::fmod(percent, 100.0) / 100.0 * 2 * kit::kPi;
        constexpr double kReach = 4096;
        *px = cx + std::sin(a) * kReach;
        *py = cy - std::cos(a) * kReach;
    };
    auto wedge = [&](double from, double to) {
        kit::Region region;
        region.SetPolygon(box, 4);
        double fx, fy, tx, ty;
        ray(from, &fx, &fy);
        ray(to, &tx, &ty);
        region.AddHalfPlane(cx, cy, fx, fy); // clockwise of the start ray
        region.AddHalfPlane(tx, ty, cx, cy); // anticlockwise of the end ray
        kit::DrawBlitRegion(d.surface, region, d.source, left, top, d.brush);
    };
    if (sweep > 50) {
        wedge(startPercent, startPercent + 50);
        wedge(startPercent + 50, endPercent);
    } else {
        wedge(startPercent, endPercent);
    }
    return 0;
}
