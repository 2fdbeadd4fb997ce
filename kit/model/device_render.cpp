// The device-style render of a model into a whole image (KitRenderModelLikeDevice): the fixed-function
// pipeline of a small 3D device, reproduced on the CPU so its pictures are the same on every machine.
//
// Positions are posed and skinned by the kit's pose code (column vectors), then moved by the caller's
// row-vector world matrix (used transposed), seen by a left-handed look-at camera and projected by a
// left-handed perspective into clip space (0 <= z <= w). The frame is rasterised with the device's own
// conventions: pixel centres on whole coordinates, y down, the top-left fill rule, clockwise fronts.
#include "kit/canvas/canvas.h"
#include "kit/canvas/rows_simd.h"
#include "kit/model/model.h"
#include "kit/model/raster_span.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kit::model {

namespace {

struct Corner {
    double x, y, z, w; // clip space
    double u, v;
    double r, g, b;    // lit colour, 0..1
};

constexpr int kMaxCorners = 6; // a triangle cut by the near and far planes
constexpr int kSubpixel = 16;

// Keeps the part of the polygon where a * z + b * w >= 0.
int ClipCorners(const Corner* in, int n, Corner* out, double a, double b)
{
    int m = 0;
    for (int i = 0; i < n && m < kMaxCorners; ++i) {
        const Corner& p = in[i];
        const Corner& q = in[(i + 1) % n];
        const double dp = a * p.z + b * p.w, dq = a * q.z + b * q.w;
        if (dp >= 0) out[m++] = p;
        if ((dp >= 0) != (dq >= 0) && m < kMaxCorners) {
            const double t = dp / (dp - dq);
            auto mix = [t](double s, double e) { return s + (e - s) * t; };
            out[m++] = {mix(p.x, q.x), mix(p.y, q.y), mix(p.z, q.z), mix(p.w, q.w), mix(p.u, q.u),
                        mix(p.v, q.v), mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b)};
        }
    }
    return m;
}

struct ScreenCorner {
    int64_t X, Y;          // back-buffer subpixels, y down
    double q, z;           // 1 / w, depth 0..1
    double uq, vq;         // texture coordinates times q
    double rq, gq, bq;     // colour times q
};

struct Frame {
    uint32_t* origin;      // row 0 of the image view
    int stride, w, h;
    uint32_t* depth;       // 16-bit depths, held in 32 bits for the four-pixel loads
    int* dirtyY1;          // the depth rows written since they were last cleared
    int* dirtyY2;
};

inline int64_t Edge(const ScreenCorner& a, const ScreenCorner& b, int64_t px, int64_t py)
{
    return (b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X);
}

// Top-left rule for clockwise triangles with y down: a top edge runs right, a left edge runs up.
inline bool TopLeft(const ScreenCorner& a, const ScreenCorner& b)
{
    const int64_t dx = b.X - a.X, dy = b.Y - a.Y;
    return dy < 0 || (dy == 0 && dx > 0);
}

inline int64_t CeilDiv(int64_t a, int64_t b)
{
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

inline uint32_t Channel8(double x)
{
    return x >= 255.0 ? 255u : x > 0 ? uint32_t(x + 0.5) : 0u;
}

// Texel column or row of a coordinate already scaled to the texture: wrapped, far-off ones at 0.
inline int64_t Wrap(double f, int size)
{
    if (f >= 0 && f < double(size)) return int64_t(f);
    int64_t i = f > -1e9 && f < 1e9 ? int64_t(f) % size : 0;
    return i < 0 ? i + size : i;
}

struct Triangle {
    const ScreenCorner &v0, &v1, &v2;
    double inv; // 1 / twice the area
    const Pixels* texture;
};

// One pixel whose centre is inside, with its three edge values: the depth test, the colour and the writes.
inline void ShadePixel(const Triangle& t, int64_t e0, int64_t e1, int64_t e2, uint32_t* depth, uint32_t* out)
{
    const ScreenCorner &v0 = t.v0, &v1 = t.v1, &v2 = t.v2;
    const double l0 = double(e0) * t.inv, l1 = double(e1) * t.inv, l2 = double(e2) * t.inv;
    const double z = l0 * v0.z + l1 * v1.z + l2 * v2.z; // depth is affine on the screen
    const uint16_t z16 = uint16_t(std::clamp(z, 0.0, 1.0) * 65535.0 + 0.5);
    if (z16 > *depth) return;
    const double q = l0 * v0.q + l1 * v1.q + l2 * v2.q;
    if (!(q > 0)) return;
    const double w = 1.0 / q;
    double r = (l0 * v0.rq + l1 * v1.rq + l2 * v2.rq) * w * 255.0;
    double g = (l0 * v0.gq + l1 * v1.gq + l2 * v2.gq) * w * 255.0;
    double b = (l0 * v0.bq + l1 * v1.bq + l2 * v2.bq) * w * 255.0;
    if (const Pixels* texture = t.texture) {
        const double u = (l0 * v0.uq + l1 * v1.uq + l2 * v2.uq) * w;
        const double v = (l0 * v0.vq + l1 * v1.vq + l2 * v2.vq) * w;
        const int64_t tx = Wrap(std::floor(u * texture->w), texture->w);
        const int64_t ty = Wrap(std::floor(v * texture->h), texture->h);
        const uint32_t c = texture->Row(int(ty))[tx];
        r *= double((c >> 16) & 0xFF) / 255.0;
        g *= double((c >> 8) & 0xFF) / 255.0;
        b *= double(c & 0xFF) / 255.0;
    }
    *depth = z16;
    *out = 0xFF000000u | (Channel8(r) << 16) | (Channel8(g) << 8) | Channel8(b);
}

#if defined(__x86_64__)
#define VQ_AVX2 __attribute__((target("avx2")))
#define VQ_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

VQ_AVX2_INLINE __m256d Lanes(int64_t e, int64_t s)
{
    return _mm256_setr_pd(double(e), double(e + s), double(e + 2 * s), double(e + 3 * s));
}

// l0 * a0 + l1 * a1 + l2 * a2, added left to right as the scalar expression is.
VQ_AVX2_INLINE __m256d Mix(__m256d l0, __m256d l1, __m256d l2, double a0, double a1, double a2)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(l0, _mm256_set1_pd(a0)), _mm256_mul_pd(l1, _mm256_set1_pd(a1))),
                         _mm256_mul_pd(l2, _mm256_set1_pd(a2)));
}

// Channel8 on four lanes: x >= 255 ? 255 : x > 0 ? trunc(x + 0.5) : 0, as x + 0.5 clamped to [0, 255] (a NaN
// takes the clamp's 0: max gives its second operand).
VQ_AVX2_INLINE __m128i Channel8x(__m256d x)
{
    const __m256d y = _mm256_max_pd(_mm256_add_pd(x, _mm256_set1_pd(0.5)), _mm256_setzero_pd());
    return _mm256_cvttpd_epi32(_mm256_min_pd(y, _mm256_set1_pd(255.0)));
}

// A texel channel's share, double(c & 0xFF) / 255.0, on four lanes.
VQ_AVX2_INLINE __m256d Share(__m128i c)
{
    return _mm256_div_pd(_mm256_cvtepi32_pd(_mm_and_si128(c, _mm_set1_epi32(0xFF))), _mm256_set1_pd(255.0));
}

// Wrap on four lanes of whole numbers: far-off ones (and NaN) at 0, the rest f - size * floor(f / size),
// exact for sizes up to 2^20 (the quotient never rounds across a whole number); the clamp only keeps the
// reads inside should that ever fail.
VQ_AVX2_INLINE __m256d WrapLanes(__m256d f, __m256d size)
{
    const __m256d near = _mm256_and_pd(_mm256_cmp_pd(f, _mm256_set1_pd(-1e9), _CMP_GT_OQ),
                                       _mm256_cmp_pd(f, _mm256_set1_pd(1e9), _CMP_LT_OQ));
    f = _mm256_and_pd(f, near);
    const __m256d r = _mm256_sub_pd(f, _mm256_mul_pd(size, _mm256_floor_pd(_mm256_div_pd(f, size))));
    return _mm256_min_pd(_mm256_max_pd(r, _mm256_setzero_pd()), _mm256_sub_pd(size, _mm256_set1_pd(1.0)));
}

// A run four pixels at a time, the last group with only its leading lanes live: the scalar pixel's double
// operations in the same order on four lanes, so every lane's bytes are ShadePixel's. Edge values are whole
// numbers far below 2^53 (corners lie within 1.6e7 subpixels), exact in double, so they step as doubles.
VQ_AVX2 void ShadeRunAvx2(const Triangle& t, int64_t e0, int64_t e1, int64_t e2, int64_t s0, int64_t s1,
                             int64_t s2, int64_t n, uint32_t* depth, uint32_t* out)
{
    const ScreenCorner &v0 = t.v0, &v1 = t.v1, &v2 = t.v2;
    __m256d E0 = Lanes(e0, s0), E1 = Lanes(e1, s1), E2 = Lanes(e2, s2);
    const __m256d S0 = _mm256_set1_pd(double(4 * s0)), S1 = _mm256_set1_pd(double(4 * s1)),
                  S2 = _mm256_set1_pd(double(4 * s2));
    const __m256d inv = _mm256_set1_pd(t.inv), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d c255 = _mm256_set1_pd(255.0), half = _mm256_set1_pd(0.5);
    const Pixels* texture = t.texture;
    // Texels are fetched four at a time where their indices fit the gather's 32 bits and Wrap's remainder is
    // exact in double.
    const bool gather = texture && texture->w <= (1 << 20) && texture->h <= (1 << 20) &&
                        int64_t(texture->w) * int64_t(texture->h) < (int64_t(1) << 31);
    const __m128i laneIndex = _mm_setr_epi32(0, 1, 2, 3);
    const __m256i narrow = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    for (int64_t i = 0; i < n; i += 4, E0 = _mm256_add_pd(E0, S0), E1 = _mm256_add_pd(E1, S1), E2 = _mm256_add_pd(E2, S2)) {
        const bool whole = n - i >= 4;
        // Lanes past the run's end read and write nothing.
        const __m128i live = whole ? _mm_set1_epi32(-1) : _mm_cmpgt_epi32(_mm_set1_epi32(int32_t(n - i)), laneIndex);
        const __m256d l0 = _mm256_mul_pd(E0, inv), l1 = _mm256_mul_pd(E1, inv), l2 = _mm256_mul_pd(E2, inv);
        const __m256d z = Mix(l0, l1, l2, v0.z, v1.z, v2.z);
        // std::clamp(z, 0, 1): below 0 gives 0, above 1 gives 1, anything else itself.
        __m256d zc = _mm256_blendv_pd(z, one, _mm256_cmp_pd(one, z, _CMP_LT_OQ));
        zc = _mm256_blendv_pd(zc, zero, _mm256_cmp_pd(z, zero, _CMP_LT_OQ));
        const __m128i z16 = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(zc, _mm256_set1_pd(65535.0)), half));
        const __m128i stored = whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + i))
                                     : _mm_maskload_epi32(reinterpret_cast<const int*>(depth + i), live);
        const __m128i behind = _mm_or_si128(_mm_cmpgt_epi32(z16, stored), _mm_xor_si128(live, _mm_set1_epi32(-1)));
        const __m256d q = Mix(l0, l1, l2, v0.q, v1.q, v2.q);
        const __m256d pass = _mm256_andnot_pd(_mm256_castsi256_pd(_mm256_cvtepi32_epi64(behind)),
                                              _mm256_cmp_pd(q, zero, _CMP_GT_OQ));
        const int mask = _mm256_movemask_pd(pass);
        if (mask == 0) continue;
        const __m256d w = _mm256_div_pd(one, q);
        __m256d r = _mm256_mul_pd(_mm256_mul_pd(Mix(l0, l1, l2, v0.rq, v1.rq, v2.rq), w), c255);
        __m256d g = _mm256_mul_pd(_mm256_mul_pd(Mix(l0, l1, l2, v0.gq, v1.gq, v2.gq), w), c255);
        __m256d b = _mm256_mul_pd(_mm256_mul_pd(Mix(l0, l1, l2, v0.bq, v1.bq, v2.bq), w), c255);
        if (texture) {
            const __m256d u = _mm256_mul_pd(Mix(l0, l1, l2, v0.uq, v1.uq, v2.uq), w);
            const __m256d v = _mm256_mul_pd(Mix(l0, l1, l2, v0.vq, v1.vq, v2.vq), w);
            const __m256d texW = _mm256_set1_pd(double(texture->w)), texH = _mm256_set1_pd(double(texture->h));
            const __m256d fu = _mm256_floor_pd(_mm256_mul_pd(u, texW)), fv = _mm256_floor_pd(_mm256_mul_pd(v, texH));
            __m128i c;
            if (gather) {
                const __m128i x = _mm256_cvttpd_epi32(WrapLanes(fu, texW)), y = _mm256_cvttpd_epi32(WrapLanes(fv, texH));
                c = _mm_i32gather_epi32(reinterpret_cast<const int*>(texture->px.data()),
                                        _mm_add_epi32(_mm_mullo_epi32(y, _mm_set1_epi32(texture->w)), x), 4);
            } else {
                alignas(32) double us[4], vs[4];
                _mm256_store_pd(us, fu);
                _mm256_store_pd(vs, fv);
                alignas(16) int32_t texel[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k)
                    if (mask & (1 << k))
                        texel[k] = int32_t(texture->Row(int(Wrap(vs[k], texture->h)))[Wrap(us[k], texture->w)]);
                c = _mm_load_si128(reinterpret_cast<const __m128i*>(texel));
            }
            r = _mm256_mul_pd(r, Share(_mm_srli_epi32(c, 16)));
            g = _mm256_mul_pd(g, Share(_mm_srli_epi32(c, 8)));
            b = _mm256_mul_pd(b, Share(c));
        }
        const __m128i pixel = _mm_or_si128(
            _mm_or_si128(_mm_set1_epi32(int32_t(0xFF000000u)), _mm_slli_epi32(Channel8x(r), 16)),
            _mm_or_si128(_mm_slli_epi32(Channel8x(g), 8), Channel8x(b)));
        // The passing lanes' 64-bit masks narrowed to 32 bits.
        const __m128i lanes = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(pass), narrow));
        _mm_maskstore_epi32(reinterpret_cast<int*>(depth + i), lanes, z16);
        _mm_maskstore_epi32(reinterpret_cast<int*>(out + i), lanes, pixel);
    }
}
#endif

void RasterTriangle(const Frame& f, const ScreenCorner& v0, const ScreenCorner& v1, const ScreenCorner& v2,
                    const Pixels* texture)
{
    const int64_t area = Edge(v0, v1, v2.X, v2.Y);
    if (area <= 0) return; // counter-clockwise (culled) or degenerate
    const int64_t minX = std::min({v0.X, v1.X, v2.X}), maxX = std::max({v0.X, v1.X, v2.X});
    const int64_t minY = std::min({v0.Y, v1.Y, v2.Y}), maxY = std::max({v0.Y, v1.Y, v2.Y});
    // Pixel i has its centre at i (whole coordinates).
    const int64_t x1 = std::max<int64_t>(0, CeilDiv(minX, kSubpixel));
    const int64_t x2 = std::min<int64_t>(f.w - 1, FloorDiv(maxX, kSubpixel));
    const int64_t y1 = std::max<int64_t>(0, CeilDiv(minY, kSubpixel));
    const int64_t y2 = std::min<int64_t>(f.h - 1, FloorDiv(maxY, kSubpixel));
    if (x1 > x2 || y1 > y2) return;
    const int64_t bias0 = TopLeft(v1, v2) ? 0 : -1, bias1 = TopLeft(v2, v0) ? 0 : -1, bias2 = TopLeft(v0, v1) ? 0 : -1;
    const Triangle tri{v0, v1, v2, 1.0 / double(area), texture};
    // Each edge value changes by a fixed step from one pixel to the next in a row.
    const int64_t s0 = -(v2.Y - v1.Y) * kSubpixel, s1 = -(v0.Y - v2.Y) * kSubpixel, s2 = -(v1.Y - v0.Y) * kSubpixel;
#if defined(__x86_64__)
    const bool wide = CanvasAvx2Enabled();
#endif
    // The pixels inside: e + bias >= 0 on every edge, that is e + bias + 1 > 0.
    const int64_t py1 = y1 * kSubpixel, px1 = x1 * kSubpixel;
    EdgeRows edge0(Edge(v1, v2, px1, py1) + bias0 + 1, s0, (v2.X - v1.X) * kSubpixel);
    EdgeRows edge1(Edge(v2, v0, px1, py1) + bias1 + 1, s1, (v0.X - v2.X) * kSubpixel);
    EdgeRows edge2(Edge(v0, v1, px1, py1) + bias2 + 1, s2, (v1.X - v0.X) * kSubpixel);
    for (int64_t y = y1; y <= y2; ++y, edge0.NextRow(), edge1.NextRow(), edge2.NextRow()) {
        int64_t first = 0, last = x2 - x1;
        edge0.Narrow(&first, &last);
        edge1.Narrow(&first, &last);
        edge2.Narrow(&first, &last);
        if (first > last) continue;
        int64_t e0 = edge0.Value() - bias0 - 1 + s0 * first, e1 = edge1.Value() - bias1 - 1 + s1 * first,
                e2 = edge2.Value() - bias2 - 1 + s2 * first;
        const int64_t x = x1 + first;
        uint32_t* row = f.origin + size_t(f.h - 1 - int(y)) * size_t(f.stride) + x; // the bitmap is bottom-up
        uint32_t* depth = f.depth + size_t(y) * size_t(f.w) + x;
        *f.dirtyY1 = std::min(*f.dirtyY1, int(y));
        *f.dirtyY2 = std::max(*f.dirtyY2, int(y));
        const int64_t n = last - first + 1;
#if defined(__x86_64__)
        if (wide) {
            ShadeRunAvx2(tri, e0, e1, e2, s0, s1, s2, n, depth, row);
            continue;
        }
#endif
        for (int64_t i = 0; i < n; ++i, e0 += s0, e1 += s1, e2 += s2) ShadePixel(tri, e0, e1, e2, depth + i, row + i);
    }
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Normalize(Vec3& v)
{
    const double len = std::sqrt(Dot(v, v));
    if (!(len > 0) || !std::isfinite(len)) return false;
    v = {v.x / len, v.y / len, v.z / len};
    return true;
}

double Clamp01(double x)
{
    return x >= 1.0 ? 1.0 : x > 0 ? x : 0.0;
}

} // namespace

bool RenderModelLikeDevice(Model& model, const DeviceRender& r, Pixels& pixels, int originX, int originY, int w,
                           int h)
{
    if (w <= 0 || h <= 0 || originX < 0 || originY < 0 || originX + w > pixels.w || originY + h > pixels.h)
        return false;
    // Scratch kept between renders: a frame allocates nothing once the sizes are known.
    static std::vector<uint32_t> depthBuffer;
    static int depthW = 0, depthH = 0, dirtyY1 = 0, dirtyY2 = -1;
    static std::vector<double> clip;  // x, y, z, w per vertex
    static std::vector<double> light; // the diffuse light's share per vertex
    // Every depth starts at the far end, 0xFFFF; of the same buffer, only the rows the last render wrote.
    if (w != depthW || h != depthH) {
        depthBuffer.assign(size_t(w) * size_t(h), 0xFFFFu);
        depthW = w;
        depthH = h;
    } else if (dirtyY1 <= dirtyY2) {
        FillPixels(depthBuffer.data() + size_t(dirtyY1) * size_t(w), size_t(dirtyY2 - dirtyY1 + 1) * size_t(w), 0xFFFFu);
    }
    dirtyY1 = h;
    dirtyY2 = -1;
    uint32_t* origin = pixels.Row(originY) + originX;
    if (originX == 0 && w == pixels.w)
        FillPixels(origin, size_t(w) * size_t(h), 0xFF000000u); // whole rows: one run
    else
        for (int y = 0; y < h; ++y) FillPixels(origin + size_t(y) * size_t(pixels.w), size_t(w), 0xFF000000u);
    const Frame frame{origin, pixels.w, w, h, depthBuffer.data(), &dirtyY1, &dirtyY2};

    // Camera: the left-handed look-at.
    Vec3 zAxis{r.at.x - r.eye.x, r.at.y - r.eye.y, r.at.z - r.eye.z};
    if (!Normalize(zAxis)) return false;
    Vec3 xAxis = Cross(r.up, zAxis);
    if (!Normalize(xAxis)) return false;
    const Vec3 yAxis = Cross(zAxis, xAxis);
    const double yScale = 1.0 / std::tan(r.fovY * 0.5);
    const double xScale = yScale * double(h) / double(w);
    const double depthScale = r.farZ / (r.farZ - r.nearZ);
    if (!std::isfinite(yScale) || !std::isfinite(depthScale) || !(r.farZ > r.nearZ) || !(r.nearZ > 0)) return false;
    Mat4 world; // the caller's row-vector matrix as a column-vector one
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) world.m[i][j] = r.world[j][i];
    Mat4 view;
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    for (int i = 0; i < 3; ++i) {
        view.m[i][0] = axes[i].x;
        view.m[i][1] = axes[i].y;
        view.m[i][2] = axes[i].z;
        view.m[i][3] = -Dot(axes[i], r.eye);
    }
    const Mat4 toView = Multiply(view, world);
    Vec3 toLight{-r.lightDirection.x, -r.lightDirection.y, -r.lightDirection.z};
    if (!Normalize(toLight)) toLight = {};
    const double ambient[3] = {((r.ambient >> 16) & 0xFF) / 255.0, ((r.ambient >> 8) & 0xFF) / 255.0,
                               (r.ambient & 0xFF) / 255.0};

    const ModelData& d = model.data;
    const bool animated = !d.nodes.empty();
    if (animated) {
        // The set that plays loops: its keys are read at the clock modulo the set's length.
        const int set = d.animations.empty() ? -1 : int(d.animations.size()) - 1;
        double time = 0;
        if (set >= 0) {
            const double period = d.animations[size_t(set)].duration;
            const double ticks = r.seconds * d.ticksPerSecond;
            if (period > 0 && std::isfinite(ticks)) {
                time = std::fmod(ticks, period);
                if (time < 0) time += period;
            }
        }
        PoseNodes(model, set, time);
    }

    for (const Mesh& mesh : d.meshes) {
        const float* pos = mesh.position.data();
        const float* nor = mesh.normal.data();
        if (animated && (mesh.node >= 0 || !mesh.skin.empty())) {
            PoseMesh(model, mesh);
            pos = model.posed.data();
            nor = model.posedNormal.data();
        }
        const size_t count = mesh.VertexCount();
        if (clip.size() < count * 4) clip.resize(count * 4);
        if (light.size() < count) light.resize(count);
        for (size_t v = 0; v < count; ++v) {
            const Vec3 p = TransformPoint(toView, {pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]});
            clip[4 * v] = p.x * xScale;
            clip[4 * v + 1] = p.y * yScale;
            clip[4 * v + 2] = (p.z - r.nearZ) * depthScale;
            clip[4 * v + 3] = p.z;
            // The normal is turned with the world matrix and left as long as that makes it.
            const Vec3 n = TransformDirection(world, {nor[3 * v], nor[3 * v + 1], nor[3 * v + 2]});
            light[v] = std::max(0.0, Dot(n, toLight));
        }
        const size_t triangles = mesh.triangleMaterial.size();
        for (size_t t = 0; t < triangles; ++t) {
            const Material& mat = d.materials[mesh.triangleMaterial[t]];
            const double diffuse[3] = {mat.r, mat.g, mat.b};
            Corner poly[2][kMaxCorners];
            bool inside = true;
            for (int c = 0; c < 3; ++c) {
                const size_t v = mesh.triangles[3 * t + size_t(c)];
                const double* cp = &clip[4 * v];
                double lit[3];
                for (int k = 0; k < 3; ++k)
                    lit[k] = Clamp01(mat.emissiveColour[size_t(k)] + mat.ambientColour[size_t(k)] * ambient[k] +
                                     diffuse[k] * light[v]);
                poly[0][c] = {cp[0], cp[1], cp[2], cp[3], mesh.uv[2 * v], mesh.uv[2 * v + 1], lit[0], lit[1], lit[2]};
                inside = inside && cp[2] >= 0 && cp[2] <= cp[3];
            }
            int n = 3, cur = 0;
            if (!inside) {
                n = ClipCorners(poly[0], n, poly[1], 1, 0); // z >= 0: the near plane
                n = n >= 3 ? ClipCorners(poly[1], n, poly[0], -1, 1) : 0; // z <= w: the far plane
                if (n < 3) continue;
            }
            ScreenCorner sc[kMaxCorners];
            bool ok = true;
            for (int i = 0; i < n && ok; ++i) {
                const Corner& c = poly[cur][i];
                const double q = 1.0 / c.w;
                const double sx = (c.x * q + 1.0) * 0.5 * w, sy = (1.0 - c.y * q) * 0.5 * h;
                ok = std::fabs(sx) < 1e6 && std::fabs(sy) < 1e6 && std::isfinite(c.u) && std::isfinite(c.v);
                if (!ok) break;
                sc[i] = {int64_t(std::llround(sx * kSubpixel)), int64_t(std::llround(sy * kSubpixel)), q, c.z * q,
                         c.u * q, c.v * q, c.r * q, c.g * q, c.b * q};
            }
            if (!ok) continue;
            for (int i = 1; i + 1 < n; ++i) RasterTriangle(frame, sc[0], sc[i], sc[i + 1], mat.texture.get());
        }
    }
    return true;
}

} // namespace kit::model

int KitRenderModelLikeDevice(ModelHandle model, ImageHandle image, const KitDeviceRender* render)
{
    kit::model::Model* m = kit::model::GetModel(model);
    kit::Image* img = kit::GetImage(image);
    if (!m || !img || !img->store || !render) return -1;
    kit::KeepStoreForWriting(img->store); // kept screen draws may read the image it paints
    kit::model::DeviceRender r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.world[i][j] = render->world[i][j];
    auto vec = [](const double* v) { return kit::model::Vec3{v[0], v[1], v[2]}; };
    r.eye = vec(render->eye);
    r.at = vec(render->at);
    r.up = vec(render->up);
    r.fovY = render->fovY;
    r.nearZ = render->nearZ;
    r.farZ = render->farZ;
    r.lightDirection = vec(render->lightDirection);
    r.ambient = render->ambient;
    r.seconds = render->seconds;
    return kit::model::RenderModelLikeDevice(*m, r, *img->store, img->x, img->y, img->w, img->h) ? 0 : -1;
}
