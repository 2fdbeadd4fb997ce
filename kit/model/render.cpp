// The small rasteriser: models posed on the CPU, lit per corner by one directional light plus ambient,
// clipped in view space, and drawn as perspective-correct textured triangles with a depth test into the
// canvas through the canvas blend formulas.
#include "kit/canvas/blend.h"
#include "kit/canvas/canvas.h"
#include "kit/model/model.h"
#include "kit/model/raster_span.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kit::model {

namespace {

constexpr double kNear = 1.0;
constexpr double kFar = 100000.0;
// Triangles are cut this many pixels outside the target, which keeps screen coordinates small.
constexpr double kGuardBand = 4096.0;
constexpr int kSubpixel = 16;
constexpr double kAmbientLight = 0.5;

struct ClipVertex {
    double x, y, z, u, v, shade;
};

struct Plane {
    double a, b, c, d;
    double Distance(const ClipVertex& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

constexpr int kMaxPolygon = 12;

int ClipPolygon(const ClipVertex* in, int n, ClipVertex* out, const Plane& plane)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        double da = plane.Distance(a), db = plane.Distance(b);
        bool ina = da >= 0, inb = db >= 0;
        if (ina) out[m++] = a;
        if (ina != inb && m < kMaxPolygon) {
            double t = da / (da - db);
            out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                        a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t, a.shade + (b.shade - a.shade) * t};
        }
        if (m >= kMaxPolygon) break;
    }
    return m;
}

struct ScreenVertex {
    int64_t X, Y;             // subpixels
    double q, zq, uq, vq, sq; // 1/depth (1 when orthographic) and attributes times q
    double shade;             // the corner's own, 0..1
};

struct Shading {
    const Pixels* texture = nullptr;
    uint32_t base = 0;  // 0x00RRGGBB where there is no texture
    uint32_t alpha = 0; // material alpha x opacity x mesh rate, 0..255
    uint32_t param = 255;
    bool writeDepth = true;
    uint32_t evenShade = 255; // the shade of every fragment of an evenly lit run
    // The triangle stands for two draws of itself, one after the other: every fragment that passes blends twice.
    // Only for draws that write no depth, so that the second meets the depths the first met.
    bool twice = false;
};

struct Bounds {
    int x1, y1, x2, y2; // half-open
};

uint32_t SampleBilinear(const Pixels& tex, double u, double v)
{
    double tu = u * tex.w - 0.5;
    double tv = v * tex.h - 0.5;
    // Far-off or broken coordinates wrap like any other; keep them where the integer maths is defined.
    if (!(tu > -1e7 && tu < 1e7)) tu = 0;
    if (!(tv > -1e7 && tv < 1e7)) tv = 0;
    double fu = std::floor(tu), fv = std::floor(tv);
    uint32_t wx = uint32_t((tu - fu) * 256.0), wy = uint32_t((tv - fv) * 256.0);
    wx = std::min(wx, 255u);
    wy = std::min(wy, 255u);
    int64_t x0 = int64_t(fu) % tex.w, y0 = int64_t(fv) % tex.h;
    if (x0 < 0) x0 += tex.w;
    if (y0 < 0) y0 += tex.h;
    int64_t x1 = x0 + 1 == tex.w ? 0 : x0 + 1;
    int64_t y1 = y0 + 1 == tex.h ? 0 : y0 + 1;
    const uint32_t* r0 = tex.Row(int(y0));
    const uint32_t* r1 = tex.Row(int(y1));
    uint32_t p00 = r0[x0], p01 = r0[x1], p10 = r1[x0], p11 = r1[x1];
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t top = ((p00 >> s) & 0xFF) * (256 - wx) + ((p01 >> s) & 0xFF) * wx;
        uint32_t bottom = ((p10 >> s) & 0xFF) * (256 - wx) + ((p11 >> s) & 0xFF) * wx;
        uint32_t c = (top * (256 - wy) + bottom * wy + 32768) >> 16;
        out |= std::min(c, 255u) << s;
    }
    return out;
}

inline int64_t Edge(const ScreenVertex& a, const ScreenVertex& b, int64_t px, int64_t py)
{
    return (b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X);
}

// Pixels whose centres are inside; shared edges belong to exactly one triangle (top-left rule).
inline bool TopLeft(const ScreenVertex& a, const ScreenVertex& b)
{
    int64_t dx = b.X - a.X, dy = b.Y - a.Y;
    return dy < 0 || (dy == 0 && dx > 0);
}

// A fragment that passed the depth test, with its shade and texture coordinates: the colour and the writes.
template <int Mode>
inline void WriteFragment(const Shading& sh, uint32_t s8, float z, double u, double v, float* depth, uint32_t* pixel)
{
    uint32_t colour, a;
    if (sh.texture) {
        colour = SampleBilinear(*sh.texture, u, v);
        a = Mul255(colour >> 24, sh.alpha);
    } else {
        colour = sh.base;
        a = sh.alpha;
    }
    if (a == 0) return;
    uint32_t rgb = (Mul255((colour >> 16) & 0xFF, s8) << 16) | (Mul255((colour >> 8) & 0xFF, s8) << 8) |
                   Mul255(colour & 0xFF, s8);
    if (sh.writeDepth && a == 255) *depth = z;
    uint32_t k = Mul255(a, sh.param);
    if ((Mode == 0 || Mode == 1) && k == 255) {
        *pixel = 0xFF000000u | rgb; // an opaque fragment replaces the pixel, as the formula gives
    } else {
        *pixel = BlendPixel<Mode>(*pixel, rgb, a, k);
        if (sh.twice) *pixel = BlendPixel<Mode>(*pixel, rgb, a, k);
    }
}

// The attributes times q at one pixel of a row, and their change per pixel.
struct Attributes {
    double q, zq, sq, uq, vq;
};

template <int Mode>
inline void ShadeFragment(const Attributes& at, const Shading& sh, float* depth, uint32_t* pixel)
{
    // z = zq / q is nearer than the stored depth; tested without the division, which only the
    // pixels that pass pay for.
    if (!(at.q > 0) || !(at.zq < double(*depth) * at.q)) return;
    double inv = 1.0 / at.q;
    float z = float(at.zq * inv);
    double shade = at.sq * inv;
    uint32_t s8 = shade >= 1.0 ? 255u : shade > 0 ? uint32_t(shade * 255.0 + 0.5) : 0u;
    WriteFragment<Mode>(sh, s8, z, at.uq * inv, at.vq * inv, depth, pixel);
}

#if defined(__x86_64__)
#define VQ_AVX2 __attribute__((target("avx2")))
#define VQ_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Four lanes holding one attribute at four neighbouring pixels; a step moves every lane one pixel on,
// with the scalar loop's own addition, so each lane walks the scalar loop's values.
VQ_AVX2_INLINE __m256d Walk(double a, double d)
{
    double a1 = a + d, a2 = a1 + d, a3 = a2 + d;
    return _mm256_setr_pd(a, a1, a2, a3);
}

VQ_AVX2_INLINE __m256d Step4(__m256d a, __m256d d)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_add_pd(a, d), d), d), d);
}

// Div255 and Mul255 on four 32-bit lanes.
VQ_AVX2_INLINE __m128i Div255x(__m128i t)
{
    t = _mm_add_epi32(t, _mm_set1_epi32(128));
    return _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
}

// Div255 on eight 16-bit lanes, for t <= 65025.
VQ_AVX2_INLINE __m128i Div255x16(__m128i t)
{
    t = _mm_add_epi16(t, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

VQ_AVX2_INLINE __m128i Mul255x(__m128i a, __m128i b)
{
    return Div255x(_mm_mullo_epi32(a, b));
}

// Div255 on sixteen 16-bit lanes, for t <= 65025.
VQ_AVX2_INLINE __m256i Div255x16(__m256i t)
{
    t = _mm256_add_epi16(t, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Four 32-bit values below 2^16, each to the four 16-bit lanes of its pixel's channels.
VQ_AVX2_INLINE __m256i Spread16(__m128i w)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(_mm256_cvtepu32_epi64(w), 0), 0);
}

// BlendPixel of four pixels with every channel in a 16-bit lane (c the shaded source channels, a and k spread
// over each pixel's lanes), for the modes whose sums stay below 2^16 (all but alpha multiply).
template <int Mode>
VQ_AVX2_INLINE __m128i BlendPixels16(__m128i dst, __m256i c, __m256i a, __m256i k)
{
    const __m256i d = _mm256_cvtepu8_epi16(dst), c255 = _mm256_set1_epi16(255);
    __m256i x;
    if constexpr (Mode == 0) {
        x = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(c, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, a))));
    } else if constexpr (Mode == 1) {
        x = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(c, k), _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, k))));
    } else if constexpr (Mode == 2) {
        x = _mm256_min_epu16(_mm256_add_epi16(d, Div255x16(_mm256_mullo_epi16(c, k))), c255);
    } else if constexpr (Mode == 3) {
        x = _mm256_subs_epu16(d, Div255x16(_mm256_mullo_epi16(c, k)));
    } else if constexpr (Mode == 4) {
        x = Div255x16(_mm256_mullo_epi16(d, c));
    } else {
        static_assert(Mode == 10, "alpha multiply takes the 32-bit lanes");
        x = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, c), k),
                                       _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, k))));
    }
    const __m256i bytes = _mm256_packus_epi16(x, _mm256_setzero_si256());
    return _mm_or_si128(_mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)),
                        _mm_set1_epi32(int32_t(0xFF000000u)));
}

// One channel of the alpha multiply blend, Mul255(d, 255 - k + Mul255(c, k)), on four lanes of 32 bits (its
// factor reaches 510, too much for 16); d a whole destination pixel shifted to its channel.
VQ_AVX2_INLINE __m128i AlphaMultiplyx(__m128i d, __m128i c, __m128i k)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    return Mul255x(_mm_and_si128(d, byte), _mm_add_epi32(_mm_sub_epi32(byte, k), Mul255x(c, k)));
}

// The alpha multiply blend of four pixels; r, g and b the shaded source channels.
VQ_AVX2_INLINE __m128i AlphaMultiplyPixelsx(__m128i dst, __m128i r, __m128i g, __m128i b, __m128i k)
{
    return _mm_or_si128(_mm_or_si128(_mm_set1_epi32(int32_t(0xFF000000u)), _mm_slli_epi32(AlphaMultiplyx(_mm_srli_epi32(dst, 16), r, k), 16)),
                        _mm_or_si128(_mm_slli_epi32(AlphaMultiplyx(_mm_srli_epi32(dst, 8), g, k), 8), AlphaMultiplyx(dst, b, k)));
}

// f - size * floor(f / size), held inside [0, size - 1].
VQ_AVX2_INLINE __m256d WrapWhole(__m256d f, __m256d size)
{
    const __m256d r = _mm256_sub_pd(f, _mm256_mul_pd(size, _mm256_floor_pd(_mm256_div_pd(f, size))));
    return _mm256_min_pd(_mm256_max_pd(r, _mm256_setzero_pd()), _mm256_sub_pd(size, _mm256_set1_pd(1.0)));
}

// SampleBilinear on four lanes, with its double operations and its wrapping; false (nothing written) for a
// texture too large for the four-lane indices, which the one-lane sampler takes.
VQ_AVX2_INLINE bool SampleBilinear4(const Pixels& tex, __m256d u, __m256d v, __m256d live, uint32_t* out)
{
    if (int64_t(tex.w) * int64_t(tex.h) >= (int64_t(1) << 31)) return false;
    const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
    __m256d tu = _mm256_sub_pd(_mm256_mul_pd(u, _mm256_set1_pd(double(tex.w))), half);
    __m256d tv = _mm256_sub_pd(_mm256_mul_pd(v, _mm256_set1_pd(double(tex.h))), half);
    // Far-off, broken and dead lanes at 0 (and with +0.0, the bits of a cleared lane, NaN included).
    const __m256d lo = _mm256_set1_pd(-1e7), hi = _mm256_set1_pd(1e7);
    tu = _mm256_and_pd(tu, _mm256_and_pd(live, _mm256_and_pd(_mm256_cmp_pd(tu, lo, _CMP_GT_OQ), _mm256_cmp_pd(tu, hi, _CMP_LT_OQ))));
    tv = _mm256_and_pd(tv, _mm256_and_pd(live, _mm256_and_pd(_mm256_cmp_pd(tv, lo, _CMP_GT_OQ), _mm256_cmp_pd(tv, hi, _CMP_LT_OQ))));
    const __m256d fu = _mm256_floor_pd(tu), fv = _mm256_floor_pd(tv);
    const __m256d texW = _mm256_set1_pd(double(tex.w)), texH = _mm256_set1_pd(double(tex.h));
    const __m256d inside =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(fu, zero, _CMP_GE_OQ), _mm256_cmp_pd(fu, texW, _CMP_LT_OQ)),
                      _mm256_and_pd(_mm256_cmp_pd(fv, zero, _CMP_GE_OQ), _mm256_cmp_pd(fv, texH, _CMP_LT_OQ)));
    __m256d cu = fu, cv = fv;
    if (_mm256_movemask_pd(inside) != 15) {
        // Wrapped as the one-lane sampler's integer remainder does: f - size * floor(f / size). Exact here: f is
        // whole and below 1e7 and the size below 2^20, so the quotient never rounds across a whole number. The
        // clamp only keeps the reads inside should that ever fail.
        if (tex.w > (1 << 20) || tex.h > (1 << 20)) return false;
        cu = WrapWhole(fu, texW);
        cv = WrapWhole(fv, texH);
    }
    const __m256d c256 = _mm256_set1_pd(256.0);
    const __m128i c255 = _mm_set1_epi32(255), one = _mm_set1_epi32(1);
    const __m128i wx = _mm_min_epu32(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(tu, fu), c256)), c255);
    const __m128i wy = _mm_min_epu32(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(tv, fv), c256)), c255);
    const __m128i x0 = _mm256_cvttpd_epi32(cu), y0 = _mm256_cvttpd_epi32(cv);
    const __m128i w = _mm_set1_epi32(tex.w), h = _mm_set1_epi32(tex.h);
    __m128i x1 = _mm_add_epi32(x0, one), y1 = _mm_add_epi32(y0, one);
    x1 = _mm_andnot_si128(_mm_cmpeq_epi32(x1, w), x1); // the last column's neighbour is the first
    y1 = _mm_andnot_si128(_mm_cmpeq_epi32(y1, h), y1);
    const __m128i r0 = _mm_mullo_epi32(y0, w), r1 = _mm_mullo_epi32(y1, w);
    const int* base = reinterpret_cast<const int*>(tex.px.data());
    const __m128i p00 = _mm_i32gather_epi32(base, _mm_add_epi32(r0, x0), 4);
    const __m128i p01 = _mm_i32gather_epi32(base, _mm_add_epi32(r0, x1), 4);
    const __m128i p10 = _mm_i32gather_epi32(base, _mm_add_epi32(r1, x0), 4);
    const __m128i p11 = _mm_i32gather_epi32(base, _mm_add_epi32(r1, x1), 4);
    // The four channels of the four pixels side by side in 16-bit lanes: a row's blend stays below 2^16
    // (at most 255 * 256); the blend of the two rows takes 32 bits, its products from their low and high halves.
    const __m256i c00 = _mm256_cvtepu8_epi16(p00), c01 = _mm256_cvtepu8_epi16(p01), c10 = _mm256_cvtepu8_epi16(p10),
                  c11 = _mm256_cvtepu8_epi16(p11);
    const __m256i wx16 = Spread16(wx), wy16 = Spread16(wy), full16 = _mm256_set1_epi16(256);
    const __m256i iwx16 = _mm256_sub_epi16(full16, wx16), iwy16 = _mm256_sub_epi16(full16, wy16);
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(c00, iwx16), _mm256_mullo_epi16(c01, wx16));
    const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(c10, iwx16), _mm256_mullo_epi16(c11, wx16));
    const __m256i tl = _mm256_mullo_epi16(top, iwy16), th = _mm256_mulhi_epu16(top, iwy16);
    const __m256i bl = _mm256_mullo_epi16(bottom, wy16), bh = _mm256_mulhi_epu16(bottom, wy16);
    const __m256i round = _mm256_set1_epi32(32768);
    // At most (255 * 256 * 256 + 32768) >> 16 = 255: no clamp needed.
    const __m256i even = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(tl, th), _mm256_unpacklo_epi16(bl, bh)), round), 16);
    const __m256i odd = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(tl, th), _mm256_unpackhi_epi16(bl, bh)), round), 16);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(even, odd), _mm256_setzero_si256());
    const __m128i result = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    return true;
}

// Mul255 of a plain colour's three channels by four shades, in 16-bit lanes (products below 2^16): red and green
// of the four pixels in one register, blue in another; then bytes back to opaque pixels.
VQ_AVX2_INLINE __m128i OpaquePixels4(__m128i baseRG, __m128i baseB0, __m128i toPixels, __m128i s8)
{
    const __m128i s16 = _mm_packus_epi32(s8, s8);
    const __m128i rg = Div255x16(_mm_mullo_epi16(baseRG, s16)), b0 = Div255x16(_mm_mullo_epi16(baseB0, s16));
    return _mm_or_si128(_mm_shuffle_epi8(_mm_packus_epi16(rg, b0), toPixels), _mm_set1_epi32(int32_t(0xFF000000u)));
}

// A row's run four pixels at a time, the last group with only its leading lanes live: the depth test, the
// division, the shade, the texel and the blend of the one-pixel loop, the same operations on four lanes.
// `start` holds q, zq, sq and uq at the run's first pixel and `step` their change per pixel; vq and its step
// come apart (they are only read with a texture).
// What a run's fragments need, settled once per triangle so that each kind has a loop of its own.
// An evenly lit run is a plain one that writes no depth and whose fragments all round to the same shade: every
// fragment's shade sq / q lies between its triangle's corner shades (a weighted mean of them, to within far less
// than a thousandth of a step of 1/255), and where that whole range rounds to one number with room to spare,
// its fragments need neither the division nor the shade. An evenly lit opaque run still divides, for its depths.
enum RunKind { kOpaquePlain, kPlain, kTextured, kEvenlyLit, kOpaqueEven };

// The depth test of a run's fragments. Cleared: every depth of the run is the cleared +inf, which the test takes
// without reading it. None: besides, q is known to be above zero all over the triangle, so that an evenly lit
// run's fragments all pass (its test is q > 0 alone, below).
enum RunTest { kTestStored, kTestCleared, kTestNone };

// What stays the same along every run of a triangle without a texture, made once for all its rows: the blend
// factors of its plain colour, and an evenly lit triangle's shaded colour (and an opaque one's pixels).
struct PlainRuns4 {
    __m128i k;
    __m256i a16, k16, evenC;
    __m128i evenPixels;
};

// Bytes R0..R3 G0..G3 B0..B3 to pixels 0x00RRGGBB.
VQ_AVX2_INLINE __m128i ToPixels4()
{
    return _mm_setr_epi8(8, 4, 0, -1, 9, 5, 1, -1, 10, 6, 2, -1, 11, 7, 3, -1);
}

// Four lanes' shades as bytes in 32-bit lanes: shade >= 1 ? 255 : shade > 0 ? trunc(shade * 255 + 0.5) : 0, as a
// clamp of shade * 255 + 0.5 to [0, 255] (a NaN shade takes the clamp's 0: max gives its second operand).
VQ_AVX2_INLINE __m128i ShadeBytes4(__m256d shade)
{
    const __m256d s = _mm256_min_pd(
        _mm256_max_pd(_mm256_add_pd(_mm256_mul_pd(shade, _mm256_set1_pd(255.0)), _mm256_set1_pd(0.5)),
                      _mm256_setzero_pd()),
        _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(s);
}

// A plain colour's red and green, four of each, in one register's 16-bit lanes, and its blue in another's.
VQ_AVX2_INLINE void BaseChannels4(uint32_t base, __m128i* rg, __m128i* b0)
{
    const int16_t red = int16_t((base >> 16) & 0xFF), green = int16_t((base >> 8) & 0xFF), blue = int16_t(base & 0xFF);
    *rg = _mm_setr_epi16(red, red, red, red, green, green, green, green);
    *b0 = _mm_setr_epi16(blue, blue, blue, blue, 0, 0, 0, 0);
}

VQ_AVX2_INLINE PlainRuns4 MakePlainRuns4(const Shading& sh)
{
    const __m128i alpha = _mm_set1_epi32(int32_t(sh.alpha)), param = _mm_set1_epi32(int32_t(sh.param));
    const __m128i even = _mm_set1_epi32(int32_t(sh.evenShade));
    __m128i baseRG, baseB0;
    BaseChannels4(sh.base, &baseRG, &baseB0);
    PlainRuns4 p;
    p.k = Mul255x(alpha, param);
    p.a16 = Spread16(alpha);
    p.k16 = Spread16(p.k);
    p.evenC = Div255x16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_set1_epi32(int32_t(sh.base))), Spread16(even)));
    p.evenPixels = OpaquePixels4(baseRG, baseB0, ToPixels4(), even);
    return p;
}

template <int Mode, int Kind, int Test>
VQ_AVX2_INLINE void ShadeRunAvx2(__m256d start, __m256d step, double vq0, double dvq, int64_t n, const Shading& sh,
                                 const PlainRuns4& plain, float* depth, uint32_t* row)
{
    // Each lane one pixel further on, by the scalar loop's own additions; then one attribute to a register.
    const __m256d a1 = _mm256_add_pd(start, step), a2 = _mm256_add_pd(a1, step), a3 = _mm256_add_pd(a2, step);
    const __m256d t0 = _mm256_unpacklo_pd(start, a1), t1 = _mm256_unpackhi_pd(start, a1),
                  t2 = _mm256_unpacklo_pd(a2, a3), t3 = _mm256_unpackhi_pd(a2, a3);
    __m256d q = _mm256_permute2f128_pd(t0, t2, 0x20), zq = _mm256_permute2f128_pd(t1, t3, 0x20),
            sq = _mm256_permute2f128_pd(t0, t2, 0x31), uq = _mm256_permute2f128_pd(t1, t3, 0x31);
    alignas(32) double d[4];
    _mm256_store_pd(d, step);
    const __m256d dq = _mm256_set1_pd(d[0]), dz = _mm256_set1_pd(d[1]), ds = _mm256_set1_pd(d[2]),
                  du = _mm256_set1_pd(d[3]), dv = _mm256_set1_pd(dvq);
    constexpr bool textured = Kind == kTextured; // without a texture, u and v are never read
    __m256d vq = textured ? Walk(vq0, dvq) : _mm256_setzero_pd();
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m128i byte = _mm_set1_epi32(0xFF), zero4 = _mm_setzero_si128(), laneIndex = _mm_setr_epi32(0, 1, 2, 3);
    const __m256i narrow = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m128i alpha = _mm_set1_epi32(int32_t(sh.alpha)), param = _mm_set1_epi32(int32_t(sh.param));
    const __m128i plainColour = _mm_set1_epi32(int32_t(sh.base));
    __m128i baseRG, baseB0;
    BaseChannels4(sh.base, &baseRG, &baseB0);
    const __m128i toPixels = ToPixels4();
    // Read once: the stores below might otherwise be taken to change them.
    const bool writeDepth = sh.writeDepth, noAlpha = sh.alpha == 0, twice = sh.twice;
    const uint32_t evenShade = sh.evenShade;
    // An evenly lit run needs zq only for the test, and against a cleared depth that only asks zq < +inf: true
    // of every fragment (the attributes stay finite), so the test is q > 0 alone.
    constexpr bool Fresh = Test != kTestStored;
    constexpr bool needZ = !(Fresh && Kind == kEvenlyLit), needQ = !(Test == kTestNone && Kind == kEvenlyLit);
    constexpr bool even = Kind == kEvenlyLit || Kind == kOpaqueEven, opaque = Kind == kOpaquePlain || Kind == kOpaqueEven;
    for (int64_t i = 0; i < n; i += 4) {
        // Stepped on only where another group follows: most runs are one group, and the steps of the last
        // would be work thrown away.
        if (i > 0) {
            if constexpr (needQ) q = Step4(q, dq);
            if constexpr (needZ) zq = Step4(zq, dz);
            if constexpr (!even) sq = Step4(sq, ds);
            if constexpr (textured) uq = Step4(uq, du), vq = Step4(vq, dv);
        }
        const bool whole = n - i >= 4;
        // Lanes past the run's end read and write nothing.
        const __m128i live = whole ? _mm_set1_epi32(-1) : _mm_cmpgt_epi32(_mm_set1_epi32(int32_t(n - i)), laneIndex);
        const __m128 stored4 = Fresh   ? _mm_set1_ps(INFINITY)
                               : whole ? _mm_loadu_ps(depth + i)
                                       : _mm_maskload_ps(depth + i, live);
        __m256d pass = needQ ? _mm256_cmp_pd(q, zero, _CMP_GT_OQ) : _mm256_castsi256_pd(_mm256_set1_epi32(-1));
        if constexpr (needZ)
            pass = _mm256_and_pd(pass, _mm256_cmp_pd(zq, _mm256_mul_pd(_mm256_cvtps_pd(stored4), q), _CMP_LT_OQ));
        if (!whole) pass = _mm256_and_pd(pass, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(live)));
        const int mask = _mm256_movemask_pd(pass);
        // An evenly lit opaque run writes under its mask alone, its fragments being cheap: no branch on whether
        // any lane passed, which changes from row to row too often to be foreseen.
        if (Kind != kOpaqueEven && mask == 0) continue;
        __m256d inv = one;
        __m128 z = _mm_setzero_ps();
        __m128i s8 = _mm_set1_epi32(int32_t(evenShade));
        if constexpr (Kind != kEvenlyLit) {
            inv = _mm256_div_pd(one, q);
            z = _mm256_cvtpd_ps(_mm256_mul_pd(zq, inv));
        }
        if constexpr (!even) s8 = ShadeBytes4(_mm256_mul_pd(sq, inv));
        // The passing lanes' 64-bit masks narrowed to 32 bits.
        __m128i lanes = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(pass), narrow));
        if constexpr (opaque) {
            _mm_maskstore_epi32(reinterpret_cast<int*>(row + i), lanes,
                                even ? plain.evenPixels : OpaquePixels4(baseRG, baseB0, toPixels, s8));
            if (writeDepth) _mm_maskstore_ps(depth + i, lanes, z);
        } else {
            __m128i colour = plainColour, a = alpha;
            if constexpr (textured) {
                alignas(16) uint32_t texel[4];
                const __m256d u = _mm256_mul_pd(uq, inv), v = _mm256_mul_pd(vq, inv);
                if (!SampleBilinear4(*sh.texture, u, v, pass, texel)) {
                    // A texture too large for the four-lane indices: the one-lane sampler, lane by lane.
                    alignas(32) double us[4], vs[4];
                    _mm256_store_pd(us, u);
                    _mm256_store_pd(vs, v);
                    for (int k = 0; k < 4; ++k) texel[k] = mask & (1 << k) ? SampleBilinear(*sh.texture, us[k], vs[k]) : 0;
                }
                colour = _mm_load_si128(reinterpret_cast<const __m128i*>(texel));
                a = Mul255x(_mm_srli_epi32(colour, 24), alpha);
                lanes = _mm_andnot_si128(_mm_cmpeq_epi32(a, zero4), lanes);
            } else if (noAlpha) {
                continue;
            }
            if (Kind != kEvenlyLit && writeDepth)
                _mm_maskstore_ps(depth + i, _mm_and_si128(lanes, _mm_cmpeq_epi32(a, byte)), z);
            const __m128i k = textured ? Mul255x(a, param) : plain.k;
            const __m128i dst = whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i))
                                      : _mm_maskload_epi32(reinterpret_cast<const int*>(row + i), live);
            __m128i out;
            if constexpr (Mode == 11) {
                const __m128i r = Mul255x(_mm_and_si128(_mm_srli_epi32(colour, 16), byte), s8);
                const __m128i g = Mul255x(_mm_and_si128(_mm_srli_epi32(colour, 8), byte), s8);
                const __m128i b = Mul255x(_mm_and_si128(colour, byte), s8);
                out = AlphaMultiplyPixelsx(dst, r, g, b, k);
                if (twice) out = AlphaMultiplyPixelsx(out, r, g, b, k);
            } else {
                // The shaded colour and the blend with every channel of the four pixels in a 16-bit lane.
                const __m256i c = Kind == kEvenlyLit
                                      ? plain.evenC
                                      : Div255x16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(colour), Spread16(s8)));
                const __m256i a16 = textured ? Spread16(a) : plain.a16, k16 = textured ? Spread16(k) : plain.k16;
                out = BlendPixels16<Mode>(dst, c, a16, k16);
                if (twice) out = BlendPixels16<Mode>(out, c, a16, k16);
            }
            _mm_maskstore_epi32(reinterpret_cast<int*>(row + i), lanes, out);
        }
    }
}

// ---- eight pixels at a time (AVX-512) ----------------------------------------------------------------------------
// The same operations again on eight lanes: IEEE operations give each lane the bits the four-lane and the
// one-pixel loops give it, and the integer formulas are theirs.
// GCC 12's AVX-512 headers start the unmasked forms from an undefined register, which it takes for an
// uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#define VQ_AVX512_TARGET "avx2,avx512f,avx512vl,avx512bw,avx512dq"
#define VQ_AVX512 __attribute__((target(VQ_AVX512_TARGET)))
#define VQ_AVX512_INLINE __attribute__((target(VQ_AVX512_TARGET), always_inline)) inline

VQ_AVX512_INLINE __m512d Join(__m256d low, __m256d high)
{
    return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
}

// Eight lanes from the first four, the next four four steps on; where the run ends within the first four, the
// others are never read and stay 0.
VQ_AVX512_INLINE __m512d Lanes8(__m256d first4, __m256d d, bool upper)
{
    return upper ? Join(first4, Step4(first4, d)) : _mm512_zextpd256_pd512(first4);
}

VQ_AVX512_INLINE __m512d Step8(__m512d a, __m512d d)
{
    a = _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_add_pd(a, d), d), d), d);
    return _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_add_pd(a, d), d), d), d);
}

// Div255 and Mul255 on eight 32-bit lanes.
VQ_AVX512_INLINE __m256i Div255x8(__m256i t)
{
    t = _mm256_add_epi32(t, _mm256_set1_epi32(128));
    return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 8)), 8);
}

VQ_AVX512_INLINE __m256i Mul255x8(__m256i a, __m256i b)
{
    return Div255x8(_mm256_mullo_epi32(a, b));
}

// Div255 on thirty-two 16-bit lanes, for t <= 65025.
VQ_AVX512_INLINE __m512i Div255x32(__m512i t)
{
    t = _mm512_add_epi16(t, _mm512_set1_epi16(128));
    return _mm512_srli_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), 8);
}

// Eight 32-bit values below 2^16, each to the four 16-bit lanes of its pixel's channels.
VQ_AVX512_INLINE __m512i Spread32(__m256i w)
{
    return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(_mm512_cvtepu32_epi64(w), 0), 0);
}

// BlendPixels16 on eight pixels.
template <int Mode>
VQ_AVX512_INLINE __m256i BlendPixels32(__m256i dst, __m512i c, __m512i a, __m512i k)
{
    const __m512i d = _mm512_cvtepu8_epi16(dst), c255 = _mm512_set1_epi16(255);
    __m512i x;
    if constexpr (Mode == 0) {
        x = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(c, a), _mm512_mullo_epi16(d, _mm512_sub_epi16(c255, a))));
    } else if constexpr (Mode == 1) {
        x = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(c, k), _mm512_mullo_epi16(d, _mm512_sub_epi16(c255, k))));
    } else if constexpr (Mode == 2) {
        x = _mm512_min_epu16(_mm512_add_epi16(d, Div255x32(_mm512_mullo_epi16(c, k))), c255);
    } else if constexpr (Mode == 3) {
        x = _mm512_subs_epu16(d, Div255x32(_mm512_mullo_epi16(c, k)));
    } else if constexpr (Mode == 4) {
        x = Div255x32(_mm512_mullo_epi16(d, c));
    } else {
        static_assert(Mode == 10, "alpha multiply takes the 32-bit lanes");
        x = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(c255, c), k),
                                       _mm512_mullo_epi16(d, _mm512_sub_epi16(c255, k))));
    }
    // Every channel is at most 255 here: the narrowing keeps it whole.
    return _mm256_or_si256(_mm512_cvtepi16_epi8(x), _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// AlphaMultiplyx and AlphaMultiplyPixelsx on eight lanes.
VQ_AVX512_INLINE __m256i AlphaMultiply8(__m256i d, __m256i c, __m256i k)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return Mul255x8(_mm256_and_si256(d, byte), _mm256_add_epi32(_mm256_sub_epi32(byte, k), Mul255x8(c, k)));
}

VQ_AVX512_INLINE __m256i AlphaMultiplyPixels8(__m256i dst, __m256i r, __m256i g, __m256i b, __m256i k)
{
    const __m256i red = _mm256_slli_epi32(AlphaMultiply8(_mm256_srli_epi32(dst, 16), r, k), 16);
    const __m256i green = _mm256_slli_epi32(AlphaMultiply8(_mm256_srli_epi32(dst, 8), g, k), 8);
    return _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(int32_t(0xFF000000u)), red),
                           _mm256_or_si256(green, AlphaMultiply8(dst, b, k)));
}

// f - size * floor(f / size), held inside [0, size - 1], on eight lanes.
VQ_AVX512_INLINE __m512d WrapWhole8(__m512d f, __m512d size)
{
    const __m512d whole = _mm512_roundscale_pd(_mm512_div_pd(f, size), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d r = _mm512_sub_pd(f, _mm512_mul_pd(size, whole));
    return _mm512_min_pd(_mm512_max_pd(r, _mm512_setzero_pd()), _mm512_sub_pd(size, _mm512_set1_pd(1.0)));
}

// SampleBilinear4 on eight lanes: the same operations, the same wrapping and the same integer blend; false
// (nothing written) where it would be false.
VQ_AVX512_INLINE bool SampleBilinear8(const Pixels& tex, __m512d u, __m512d v, __mmask8 live, uint32_t* out)
{
    if (int64_t(tex.w) * int64_t(tex.h) >= (int64_t(1) << 31)) return false;
    const __m512d half = _mm512_set1_pd(0.5), zero = _mm512_setzero_pd();
    const __m512d texW = _mm512_set1_pd(double(tex.w)), texH = _mm512_set1_pd(double(tex.h));
    __m512d tu = _mm512_sub_pd(_mm512_mul_pd(u, texW), half);
    __m512d tv = _mm512_sub_pd(_mm512_mul_pd(v, texH), half);
    // Far-off, broken and dead lanes at +0.0.
    const __m512d lo = _mm512_set1_pd(-1e7), hi = _mm512_set1_pd(1e7);
    tu = _mm512_maskz_mov_pd(_mm512_mask_cmp_pd_mask(_mm512_mask_cmp_pd_mask(live, tu, lo, _CMP_GT_OQ), tu, hi, _CMP_LT_OQ), tu);
    tv = _mm512_maskz_mov_pd(_mm512_mask_cmp_pd_mask(_mm512_mask_cmp_pd_mask(live, tv, lo, _CMP_GT_OQ), tv, hi, _CMP_LT_OQ), tv);
    const __m512d fu = _mm512_roundscale_pd(tu, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
                  fv = _mm512_roundscale_pd(tv, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    __mmask8 inside = _mm512_cmp_pd_mask(fu, zero, _CMP_GE_OQ);
    inside = _mm512_mask_cmp_pd_mask(inside, fu, texW, _CMP_LT_OQ);
    inside = _mm512_mask_cmp_pd_mask(inside, fv, zero, _CMP_GE_OQ);
    inside = _mm512_mask_cmp_pd_mask(inside, fv, texH, _CMP_LT_OQ);
    __m512d cu = fu, cv = fv;
    if (inside != 0xFF) {
        if (tex.w > (1 << 20) || tex.h > (1 << 20)) return false;
        cu = WrapWhole8(fu, texW);
        cv = WrapWhole8(fv, texH);
    }
    const __m512d c256 = _mm512_set1_pd(256.0);
    const __m256i c255 = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
    const __m256i wx = _mm256_min_epu32(_mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sub_pd(tu, fu), c256)), c255);
    const __m256i wy = _mm256_min_epu32(_mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sub_pd(tv, fv), c256)), c255);
    const __m256i x0 = _mm512_cvttpd_epi32(cu), y0 = _mm512_cvttpd_epi32(cv);
    const __m256i w = _mm256_set1_epi32(tex.w), h = _mm256_set1_epi32(tex.h);
    __m256i x1 = _mm256_add_epi32(x0, one), y1 = _mm256_add_epi32(y0, one);
    x1 = _mm256_andnot_si256(_mm256_cmpeq_epi32(x1, w), x1); // the last column's neighbour is the first
    y1 = _mm256_andnot_si256(_mm256_cmpeq_epi32(y1, h), y1);
    const __m256i r0 = _mm256_mullo_epi32(y0, w), r1 = _mm256_mullo_epi32(y1, w);
    const int* base = reinterpret_cast<const int*>(tex.px.data());
    const __m256i p00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, x0), 4);
    const __m256i p01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, x1), 4);
    const __m256i p10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, x0), 4);
    const __m256i p11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, x1), 4);
    // The four-lane sampler's 16-bit row blends and 32-bit column blend, a pixel's channels side by side.
    const __m512i c00 = _mm512_cvtepu8_epi16(p00), c01 = _mm512_cvtepu8_epi16(p01), c10 = _mm512_cvtepu8_epi16(p10),
                  c11 = _mm512_cvtepu8_epi16(p11);
    const __m512i wx16 = Spread32(wx), wy16 = Spread32(wy), full16 = _mm512_set1_epi16(256);
    const __m512i iwx16 = _mm512_sub_epi16(full16, wx16), iwy16 = _mm512_sub_epi16(full16, wy16);
    const __m512i top = _mm512_add_epi16(_mm512_mullo_epi16(c00, iwx16), _mm512_mullo_epi16(c01, wx16));
    const __m512i bottom = _mm512_add_epi16(_mm512_mullo_epi16(c10, iwx16), _mm512_mullo_epi16(c11, wx16));
    const __m512i tl = _mm512_mullo_epi16(top, iwy16), th = _mm512_mulhi_epu16(top, iwy16);
    const __m512i bl = _mm512_mullo_epi16(bottom, wy16), bh = _mm512_mulhi_epu16(bottom, wy16);
    const __m512i round = _mm512_set1_epi32(32768);
    const __m512i even = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_add_epi32(_mm512_unpacklo_epi16(tl, th), _mm512_unpacklo_epi16(bl, bh)), round), 16);
    const __m512i odd = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_add_epi32(_mm512_unpackhi_epi16(tl, th), _mm512_unpackhi_epi16(bl, bh)), round), 16);
    // Each 128-bit lane holds two pixels, the first in `even` and the second in `odd`: packed, the channels come
    // in pixel order, every one at most 255.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(_mm512_packus_epi32(even, odd)));
    return true;
}

// ShadeRunAvx2 eight pixels at a time; lanes past the run's end read and write nothing (masked loads and stores).
// PlainRuns4 on eight lanes.
struct PlainRuns8 {
    __m256i k;
    __m512i a16, k16, evenC;
    __m128i evenPixels4, baseRG, baseB0; // for the short opaque runs: four evenly lit pixels, the channels
};

VQ_AVX512_INLINE PlainRuns8 MakePlainRuns8(const Shading& sh)
{
    const __m256i alpha = _mm256_set1_epi32(int32_t(sh.alpha)), param = _mm256_set1_epi32(int32_t(sh.param));
    PlainRuns8 p;
    p.k = Mul255x8(alpha, param);
    p.a16 = Spread32(alpha);
    p.k16 = Spread32(p.k);
    p.evenC = Div255x32(_mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm256_set1_epi32(int32_t(sh.base))),
                                           Spread32(_mm256_set1_epi32(int32_t(sh.evenShade)))));
    p.evenPixels4 = _mm256_castsi256_si128(
        _mm256_or_si256(_mm512_cvtepi16_epi8(p.evenC), _mm256_set1_epi32(int32_t(0xFF000000u))));
    BaseChannels4(sh.base, &p.baseRG, &p.baseB0);
    return p;
}

// An opaque run of at most four pixels: the eight-lane loop's one step on four lanes, its division half as wide
// (half the rows of a crowded model layer are this short). q, zq and sq at the four pixels.
template <int Kind, int Test>
VQ_AVX512_INLINE void ShortOpaqueRun(__m256d q, __m256d zq, __m256d sq, int64_t n, bool writeDepth,
                                     const PlainRuns8& plain, float* depth, uint32_t* row)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __mmask8 live = __mmask8((1u << n) - 1);
    const __m256d stored = Test != kTestStored ? _mm256_set1_pd(INFINITY) : _mm256_cvtps_pd(_mm_maskz_loadu_ps(live, depth));
    __mmask8 pass = _mm256_mask_cmp_pd_mask(live, q, zero, _CMP_GT_OQ);
    pass = _mm256_mask_cmp_pd_mask(pass, zq, _mm256_mul_pd(stored, q), _CMP_LT_OQ);
    if (Kind != kOpaqueEven && pass == 0) return;
    const __m256d inv = _mm256_div_pd(one, q);
    const __m128 z = _mm256_cvtpd_ps(_mm256_mul_pd(zq, inv));
    __m128i pixels = plain.evenPixels4;
    if constexpr (Kind == kOpaquePlain)
        pixels = OpaquePixels4(plain.baseRG, plain.baseB0, ToPixels4(), ShadeBytes4(_mm256_mul_pd(sq, inv)));
    _mm_mask_storeu_epi32(row, pass, pixels);
    if (writeDepth) _mm_mask_storeu_ps(depth, pass, z);
}

template <int Mode, int Kind, int Test>
VQ_AVX512_INLINE void ShadeRunAvx512(__m256d start, __m256d step, double vq0, double dvq, int64_t n, const Shading& sh,
                                   const PlainRuns8& plain, float* depth, uint32_t* row)
{
    // The first four pixels as the four-lane loop sets them up; the next four are four of its steps on.
    const __m256d a1 = _mm256_add_pd(start, step), a2 = _mm256_add_pd(a1, step), a3 = _mm256_add_pd(a2, step);
    const __m256d t0 = _mm256_unpacklo_pd(start, a1), t1 = _mm256_unpackhi_pd(start, a1),
                  t2 = _mm256_unpacklo_pd(a2, a3), t3 = _mm256_unpackhi_pd(a2, a3);
    const __m256d q4 = _mm256_permute2f128_pd(t0, t2, 0x20), zq4 = _mm256_permute2f128_pd(t1, t3, 0x20),
                  sq4 = _mm256_permute2f128_pd(t0, t2, 0x31), uq4 = _mm256_permute2f128_pd(t1, t3, 0x31);
    alignas(32) double d[4];
    _mm256_store_pd(d, step);
    const __m256d dq4 = _mm256_set1_pd(d[0]), dz4 = _mm256_set1_pd(d[1]), ds4 = _mm256_set1_pd(d[2]),
                  du4 = _mm256_set1_pd(d[3]), dv4 = _mm256_set1_pd(dvq);
    constexpr bool textured = Kind == kTextured; // without a texture, u and v are never read
    if constexpr (Kind == kOpaqueEven || Kind == kOpaquePlain) {
        if (n <= 4) return ShortOpaqueRun<Kind, Test>(q4, zq4, sq4, n, sh.writeDepth, plain, depth, row);
    }
    const bool upper = n > 4;
    __m512d q = Lanes8(q4, dq4, upper), zq = Lanes8(zq4, dz4, upper), sq = Lanes8(sq4, ds4, upper);
    __m512d uq = _mm512_setzero_pd(), vq = _mm512_setzero_pd();
    if constexpr (textured) {
        const __m256d vq4 = Walk(vq0, dvq);
        uq = Lanes8(uq4, du4, upper);
        vq = Lanes8(vq4, dv4, upper);
    }
    const __m512d dq = _mm512_set1_pd(d[0]), dz = _mm512_set1_pd(d[1]), ds = _mm512_set1_pd(d[2]),
                  du = _mm512_set1_pd(d[3]), dv = _mm512_set1_pd(dvq);
    const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0);
    const __m256i byte = _mm256_set1_epi32(0xFF), alpha = _mm256_set1_epi32(int32_t(sh.alpha)),
                  param = _mm256_set1_epi32(int32_t(sh.param)), plainColour = _mm256_set1_epi32(int32_t(sh.base));
    const __m256i opaqueAlpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m512i plainChannels = _mm512_cvtepu8_epi16(plainColour);
    const bool writeDepth = sh.writeDepth, noAlpha = sh.alpha == 0, twice = sh.twice;
    const uint32_t evenShade = sh.evenShade;
    constexpr bool Fresh = Test != kTestStored; // as in the four-lane loop
    constexpr bool needZ = !(Fresh && Kind == kEvenlyLit), needQ = !(Test == kTestNone && Kind == kEvenlyLit);
    constexpr bool even = Kind == kEvenlyLit || Kind == kOpaqueEven, opaque = Kind == kOpaquePlain || Kind == kOpaqueEven;
    for (int64_t i = 0; i < n; i += 8) {
        if (i > 0) { // as in the four-lane loop
            if constexpr (needQ) q = Step8(q, dq);
            if constexpr (needZ) zq = Step8(zq, dz);
            if constexpr (!even) sq = Step8(sq, ds);
            if constexpr (textured) uq = Step8(uq, du), vq = Step8(vq, dv);
        }
        const __mmask8 live = n - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (n - i)) - 1);
        const __m512d stored = Fresh ? _mm512_set1_pd(INFINITY) : _mm512_cvtps_pd(_mm256_maskz_loadu_ps(live, depth + i));
        __mmask8 pass = needQ ? _mm512_mask_cmp_pd_mask(live, q, zero, _CMP_GT_OQ) : live;
        if constexpr (needZ) pass = _mm512_mask_cmp_pd_mask(pass, zq, _mm512_mul_pd(stored, q), _CMP_LT_OQ);
        if (Kind != kOpaqueEven && pass == 0) continue; // as in the four-lane loop
        __m512d inv = one;
        __m256 z = _mm256_setzero_ps();
        __m256i s8 = _mm256_set1_epi32(int32_t(evenShade));
        if constexpr (Kind != kEvenlyLit) {
            inv = _mm512_div_pd(one, q);
            z = _mm512_cvtpd_ps(_mm512_mul_pd(zq, inv));
        }
        if constexpr (!even) {
            const __m512d shade = _mm512_mul_pd(sq, inv);
            // The four-lane loop's clamp (a NaN shade takes max's second operand, 0).
            const __m512d s = _mm512_min_pd(
                _mm512_max_pd(_mm512_add_pd(_mm512_mul_pd(shade, _mm512_set1_pd(255.0)), _mm512_set1_pd(0.5)), zero),
                _mm512_set1_pd(255.0));
            s8 = _mm512_cvttpd_epi32(s);
        }
        if constexpr (opaque) {
            const __m512i c = even ? plain.evenC : Div255x32(_mm512_mullo_epi16(plainChannels, Spread32(s8)));
            _mm256_mask_storeu_epi32(row + i, pass, _mm256_or_si256(_mm512_cvtepi16_epi8(c), opaqueAlpha));
            if (writeDepth) _mm256_mask_storeu_ps(depth + i, pass, z);
        } else {
            __m256i colour = plainColour, a = alpha;
            if constexpr (textured) {
                alignas(32) uint32_t texel[8];
                const __m512d u = _mm512_mul_pd(uq, inv), v = _mm512_mul_pd(vq, inv);
                if (!SampleBilinear8(*sh.texture, u, v, pass, texel)) {
                    // A texture too large for the four-lane indices: the one-lane sampler, lane by lane.
                    alignas(64) double us[8], vs[8];
                    _mm512_store_pd(us, u);
                    _mm512_store_pd(vs, v);
                    for (int k = 0; k < 8; ++k)
                        texel[k] = pass & (1 << k) ? SampleBilinear(*sh.texture, us[k], vs[k]) : 0;
                }
                colour = _mm256_load_si256(reinterpret_cast<const __m256i*>(texel));
                a = Mul255x8(_mm256_srli_epi32(colour, 24), alpha);
                pass = _mm256_mask_cmpneq_epi32_mask(pass, a, _mm256_setzero_si256());
            } else if (noAlpha) {
                continue;
            }
            if (Kind != kEvenlyLit && writeDepth)
                _mm256_mask_storeu_ps(depth + i, _mm256_mask_cmpeq_epi32_mask(pass, a, byte), z);
            const __m256i k = textured ? Mul255x8(a, param) : plain.k;
            const __m256i dst = _mm256_maskz_loadu_epi32(live, row + i);
            __m256i out;
            if constexpr (Mode == 11) {
                const __m256i r = Mul255x8(_mm256_and_si256(_mm256_srli_epi32(colour, 16), byte), s8);
                const __m256i g = Mul255x8(_mm256_and_si256(_mm256_srli_epi32(colour, 8), byte), s8);
                const __m256i b = Mul255x8(_mm256_and_si256(colour, byte), s8);
                out = AlphaMultiplyPixels8(dst, r, g, b, k);
                if (twice) out = AlphaMultiplyPixels8(out, r, g, b, k);
            } else {
                const __m512i c = Kind == kEvenlyLit
                                      ? plain.evenC
                                      : Div255x32(_mm512_mullo_epi16(_mm512_cvtepu8_epi16(colour), Spread32(s8)));
                const __m512i a16 = textured ? Spread32(a) : plain.a16, k16 = textured ? Spread32(k) : plain.k16;
                out = BlendPixels32<Mode>(dst, c, a16, k16);
                if (twice) out = BlendPixels32<Mode>(out, c, a16, k16);
            }
            _mm256_mask_storeu_epi32(row + i, pass, out);
        }
    }
}
#pragma GCC diagnostic pop
#endif

// A triangle ready for its rows: corners, the change of every attribute per pixel, its edges row by row and its
// pixel rectangle.
struct TriangleRows {
    ScreenVertex v0, v1, v2;
    Attributes d;
    double invArea;
    int64_t bias0, bias1, bias2;
    int64_t px1, px2, py1, py2;
};

// The covered run [first, last] of the current row (steps from px1); false where the row has none.
inline bool CoveredRun(const TriangleRows& tr, const EdgeRows& e0, const EdgeRows& e1, const EdgeRows& e2,
                       int64_t* first, int64_t* last)
{
    *first = 0;
    *last = tr.px2 - tr.px1;
    e0.Narrow(first, last);
    e1.Narrow(first, last);
    e2.Narrow(first, last);
    return *first <= *last;
}

// Edge values stay this far inside what the row walk below converts to doubles exactly.
constexpr double kRowWalkLimit = 1125899906842624.0; // 2^50

// Whether every edge value the rows of a triangle reach stays inside kRowWalkLimit (always so for triangles cut
// to the guard band; the others take the one-pixel loop).
inline bool RowWalkFits(const TriangleRows& tr, const EdgeRows& e0, const EdgeRows& e1, const EdgeRows& e2)
{
    const double w = double(tr.px2 - tr.px1) + 1.0, h = double(tr.py2 - tr.py1) + 1.0;
    auto fits = [&](const EdgeRows& e) {
        return std::fabs(double(e.Value())) + 2.0 + std::fabs(double(e.Step())) * w +
                   std::fabs(double(e.RowStep())) * h <
               kRowWalkLimit;
    };
    return fits(e0) && fits(e1) && fits(e2);
}

#if defined(__x86_64__)
// The covered runs of a triangle's rows one after another, each with its attributes at the run's first pixel.
struct RowRun {
    __m256d l; // the weights of the corners at the row's first pixel, in lanes 0 to 2
    double f;  // the run's first step
    int64_t n;
    float* depth;
    uint32_t* row;
    bool fresh; // no draw has written the run's depths since they were cleared
};

// Whole numbers of less than 2^51 in size to doubles, exactly (AVX2 converts no 64-bit lanes): put in the low
// bits of 2^52 + 2^51, whose last place is worth 1, and that number taken off again.
VQ_AVX2_INLINE __m256d ExactDoubles(__m256i x)
{
    const __m256d magic = _mm256_set1_pd(6755399441055744.0);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(x, _mm256_castpd_si256(magic))), magic);
}

VQ_AVX2_INLINE __m256i Max64(__m256i a, __m256i b)
{
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(b, a));
}

VQ_AVX2_INLINE __m256i Min64(__m256i a, __m256i b)
{
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b));
}

// The three edges ride side by side in one register's lanes (the fourth idle), each carried from row to row as
// EdgeRows carries it: a row's run starts at the largest first step of the edges that rise along the row and
// ends at the smallest last step of those that fall, found with no branch on which edge is which.
template <bool textured>
class RowRuns {
public:
    VQ_AVX2_INLINE RowRuns(const RenderTarget& t, const TriangleRows& tr, const EdgeRows& e0, const EdgeRows& e1,
                           const EdgeRows& e2, bool writeDepth)
        : tr_(tr), y_(tr.py1), py2_(tr.py2), writeDepth_(writeDepth)
    {
        e_ = _mm256_setr_epi64x(e0.Value(), e1.Value(), e2.Value(), 0);
        quot_ = _mm256_setr_epi64x(e0.Quotient(), e1.Quotient(), e2.Quotient(), 0);
        rem_ = _mm256_setr_epi64x(e0.Remainder(), e1.Remainder(), e2.Remainder(), 0);
        rowStep_ = _mm256_setr_epi64x(e0.RowStep(), e1.RowStep(), e2.RowStep(), 0);
        rowQuot_ = _mm256_setr_epi64x(e0.RowQuotient(), e1.RowQuotient(), e2.RowQuotient(), 0);
        rowRem_ = _mm256_setr_epi64x(e0.RowRemainder(), e1.RowRemainder(), e2.RowRemainder(), 0);
        divisor_ = _mm256_setr_epi64x(e0.Divisor(), e1.Divisor(), e2.Divisor(), 1);
        lastRem_ = _mm256_sub_epi64(divisor_, _mm256_set1_epi64x(1));
        bias_ = _mm256_setr_epi64x(tr.bias0, tr.bias1, tr.bias2, 0);
        auto sign = [](const EdgeRows& e, int s) { return e.Step() * s > 0 || (s == 0 && e.Step() == 0) ? -1 : 0; };
        rising_ = _mm256_setr_epi64x(sign(e0, 1), sign(e1, 1), sign(e2, 1), 0);
        falling_ = _mm256_setr_epi64x(sign(e0, -1), sign(e1, -1), sign(e2, -1), 0);
        level_ = _mm256_setr_epi64x(sign(e0, 0), sign(e1, 0), sign(e2, 0), 0);
        width_ = _mm256_set1_epi64x(tr.px2 - tr.px1);
        invArea_ = _mm256_set1_pd(tr.invArea);
        c0_ = _mm256_setr_pd(tr.v0.q, tr.v0.zq, tr.v0.sq, tr.v0.uq);
        c1_ = _mm256_setr_pd(tr.v1.q, tr.v1.zq, tr.v1.sq, tr.v1.uq);
        c2_ = _mm256_setr_pd(tr.v2.q, tr.v2.zq, tr.v2.sq, tr.v2.uq);
        step_ = _mm256_setr_pd(tr.d.q, tr.d.zq, tr.d.sq, tr.d.uq);
        pixels_ = t.pixels->px.data();
        depth_ = t.depth;
        stride_ = size_t(t.pixels->w);
        offset_ = size_t(t.originY + int(tr.py1)) * stride_ + size_t(t.originX) + size_t(tr.px1);
        blocks_ = t.blocks;
        blockRow_ = size_t(t.originY + int(tr.py1));
        left_ = t.originX + int(tr.px1);
    }
    VQ_AVX2_INLINE __m256d Step() const { return step_; }
    // The attributes at a run's first pixel: the one-pixel loop's sums, q, zq, sq and uq side by side (made only
    // for the runs that read them).
    VQ_AVX2_INLINE __m256d Start(const RowRun& r) const
    {
        const __m256d l0 = _mm256_permute4x64_pd(r.l, 0x00), l1 = _mm256_permute4x64_pd(r.l, 0x55),
                      l2 = _mm256_permute4x64_pd(r.l, 0xAA);
        return _mm256_add_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(l0, c0_), _mm256_mul_pd(l1, c1_)), _mm256_mul_pd(l2, c2_)),
            _mm256_mul_pd(step_, _mm256_set1_pd(r.f)));
    }
    VQ_AVX2_INLINE double Vq(const RowRun& r) const
    {
        if constexpr (!textured) return 0.0;
        alignas(32) double l[4];
        _mm256_store_pd(l, r.l);
        return l[0] * tr_.v0.vq + l[1] * tr_.v1.vq + l[2] * tr_.v2.vq + tr_.d.vq * r.f;
    }
    // The next row's run; false after the last row.
    VQ_AVX2_INLINE bool Next(RowRun* r)
    {
        for (; y_ <= py2_; NextRow()) {
            // The idle lane offers 0 and the row's width, which bound every run anyway; a level edge not above
            // zero leaves the row empty.
            const __m256i firsts = _mm256_and_si256(_mm256_sub_epi64(quot_, _mm256_set1_epi64x(-1)), rising_);
            const __m256i dead = _mm256_and_si256(level_, _mm256_cmpgt_epi64(_mm256_set1_epi64x(1), e_));
            const __m256i lasts = _mm256_or_si256(_mm256_blendv_epi8(width_, quot_, falling_), dead);
            const __m256i f2 = Max64(firsts, _mm256_permute4x64_epi64(firsts, 0x4E));
            const __m256i l2 = Min64(lasts, _mm256_permute4x64_epi64(lasts, 0x4E));
            const int64_t first = _mm_cvtsi128_si64(_mm256_castsi256_si128(Max64(f2, _mm256_shuffle_epi32(f2, 0x4E))));
            const int64_t last = _mm_cvtsi128_si64(_mm256_castsi256_si128(Min64(l2, _mm256_shuffle_epi32(l2, 0x4E))));
            if (first > last) continue;
            r->l = _mm256_mul_pd(ExactDoubles(_mm256_sub_epi64(e_, bias_)), invArea_);
            r->f = double(first);
            r->n = last - first + 1;
            r->row = pixels_ + offset_ + size_t(first);
            r->depth = depth_ + offset_ + size_t(first);
            r->fresh = false;
            if (blocks_) {
                const int sx = left_ + int(first);
                uint64_t& written = blocks_->rows[blockRow_];
                const uint64_t touched = blocks_->Touching(sx, sx + int(r->n));
                r->fresh = (written & touched) == 0;
                if (writeDepth_) written |= touched;
            }
            if (y_ + kAhead <= py2_) {
                const size_t ahead = size_t(kAhead) * stride_;
                _mm_prefetch(reinterpret_cast<const char*>(r->depth + ahead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(r->row + ahead), _MM_HINT_T0);
            }
            NextRow();
            return true;
        }
        return false;
    }

private:
    // EdgeRows::NextRow on the three lanes.
    VQ_AVX2_INLINE void NextRow()
    {
        ++y_;
        offset_ += stride_;
        ++blockRow_;
        e_ = _mm256_add_epi64(e_, rowStep_);
        quot_ = _mm256_add_epi64(quot_, rowQuot_);
        rem_ = _mm256_add_epi64(rem_, rowRem_);
        const __m256i over = _mm256_cmpgt_epi64(rem_, lastRem_);
        rem_ = _mm256_sub_epi64(rem_, _mm256_and_si256(over, divisor_));
        quot_ = _mm256_sub_epi64(quot_, over);
    }

    // Rows this far on have their first depths and pixels fetched ahead: a run is only a few cache lines,
    // each row a new one, too irregular for the processor to see coming.
    static constexpr int64_t kAhead = 2;
    const TriangleRows& tr_;
    int64_t y_, py2_;
    bool writeDepth_;
    __m256i e_, quot_, rem_, rowStep_, rowQuot_, rowRem_, divisor_, lastRem_, bias_, rising_, falling_, level_, width_;
    __m256d invArea_, c0_, c1_, c2_, step_;
    uint32_t* pixels_;
    float* depth_;
    size_t stride_, offset_, blockRow_;
    DepthBlocks* blocks_;
    int left_;
};

template <int Mode, int Kind>
VQ_AVX2 void RasterRowsAvx2(const RenderTarget& t, const TriangleRows& tr, const EdgeRows& e0, const EdgeRows& e1,
                            const EdgeRows& e2, const Shading& sh, bool positive = false)
{
    RowRuns<Kind == kTextured> runs(t, tr, e0, e1, e2, sh.writeDepth);
    // A copy no store can reach, and what the rows make of it, made once before them.
    const Shading local = sh;
    const PlainRuns4 plain = MakePlainRuns4(local);
    for (RowRun r; runs.Next(&r);) {
        if (r.fresh && Kind == kEvenlyLit && positive) // its fragments read no attribute
            ShadeRunAvx2<Mode, Kind, kTestNone>(_mm256_setzero_pd(), runs.Step(), 0.0, tr.d.vq, r.n, local, plain,
                                                r.depth, r.row);
        else if (r.fresh)
            ShadeRunAvx2<Mode, Kind, kTestCleared>(runs.Start(r), runs.Step(), runs.Vq(r), tr.d.vq, r.n, local, plain,
                                                   r.depth, r.row);
        else
            ShadeRunAvx2<Mode, Kind, kTestStored>(runs.Start(r), runs.Step(), runs.Vq(r), tr.d.vq, r.n, local, plain,
                                                  r.depth, r.row);
    }
}

template <int Mode, int Kind>
VQ_AVX512 void RasterRowsAvx512(const RenderTarget& t, const TriangleRows& tr, const EdgeRows& e0,
                                const EdgeRows& e1, const EdgeRows& e2, const Shading& sh, bool positive = false)
{
    RowRuns<Kind == kTextured> runs(t, tr, e0, e1, e2, sh.writeDepth);
    // A copy no store can reach, and what the rows make of it, made once before them.
    const Shading local = sh;
    const PlainRuns8 plain = MakePlainRuns8(local);
    for (RowRun r; runs.Next(&r);) {
        if (r.fresh && Kind == kEvenlyLit && positive) // its fragments read no attribute
            ShadeRunAvx512<Mode, Kind, kTestNone>(_mm256_setzero_pd(), runs.Step(), 0.0, tr.d.vq, r.n, local, plain,
                                                  r.depth, r.row);
        else if (r.fresh)
            ShadeRunAvx512<Mode, Kind, kTestCleared>(runs.Start(r), runs.Step(), runs.Vq(r), tr.d.vq, r.n, local, plain,
                                                     r.depth, r.row);
        else
            ShadeRunAvx512<Mode, Kind, kTestStored>(runs.Start(r), runs.Step(), runs.Vq(r), tr.d.vq, r.n, local, plain,
                                                    r.depth, r.row);
    }
}
#endif

// The one shade every fragment of a triangle takes, where its corners' shades leave no doubt: a fragment's lies
// between them (a weighted mean), moved only by the rounding of the sums that make its q and sq. `weights`
// bounds the sizes of those sums' terms against q (the barycentric weights over the triangle's pixel rectangle
// and the steps along a row); the margin is a generous multiple of their rounding, relative to the smallest q.
inline bool EvenShade(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, double weights,
                      uint32_t* shade)
{
    const double qMin = std::min({v0.q, v1.q, v2.q}), qMax = std::max({v0.q, v1.q, v2.q});
    if (!(qMin > 0) || !(weights < 1e12)) return false;
    const double margin = 255.0 * 256.0 * std::numeric_limits<double>::epsilon() * weights * (qMax / qMin) + 1e-6;
    if (!(margin < 0.01)) return false;
    const double lo = std::min({v0.shade, v1.shade, v2.shade}) * 255.0 + 0.5 - margin;
    const double hi = std::max({v0.shade, v1.shade, v2.shade}) * 255.0 + 0.5 + margin;
    if (!(lo <= hi)) return false; // NaN
    auto rounded = [](double x) { return x >= 255.0 ? 255u : x > 0 ? uint32_t(x) : 0u; };
    *shade = rounded(lo);
    return rounded(hi) == *shade;
}

// Whether q stays above zero at every fragment of the triangle. Each fragment's q is a weighted mean of the
// corners' (weights of at least zero, summing to one) moved only by the rounding of its sums, which `weights`
// bounds as it does for EvenShade: far below the smallest corner's q, by a generous factor, leaves no doubt.
inline bool PositiveQ(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, double weights)
{
    const double qMin = std::min({v0.q, v1.q, v2.q}), qMax = std::max({v0.q, v1.q, v2.q});
    return qMin > 0 && weights < 1e12 && qMin > 4096.0 * std::numeric_limits<double>::epsilon() * weights * qMax;
}

template <int Mode>
void RasterTriangle(const RenderTarget& t, ScreenVertex v0, ScreenVertex v1, ScreenVertex v2, const Shading& sh,
                    const Bounds& clip)
{
    int64_t area = Edge(v0, v1, v2.X, v2.Y);
    if (area == 0) return;
    if (area < 0) { // both faces are drawn
        std::swap(v1, v2);
        area = -area;
    }
    int64_t minX = std::min({v0.X, v1.X, v2.X}), maxX = std::max({v0.X, v1.X, v2.X});
    int64_t minY = std::min({v0.Y, v1.Y, v2.Y}), maxY = std::max({v0.Y, v1.Y, v2.Y});
    // Pixel x is covered when its centre x * 16 + 8 lies in [minX, maxX].
    int64_t px1 = std::max<int64_t>(clip.x1, FloorDiv(minX - kSubpixel / 2 + kSubpixel - 1, kSubpixel));
    int64_t px2 = std::min<int64_t>(clip.x2 - 1, FloorDiv(maxX - kSubpixel / 2, kSubpixel));
    int64_t py1 = std::max<int64_t>(clip.y1, FloorDiv(minY - kSubpixel / 2 + kSubpixel - 1, kSubpixel));
    int64_t py2 = std::min<int64_t>(clip.y2 - 1, FloorDiv(maxY - kSubpixel / 2, kSubpixel));
    if (px1 > px2 || py1 > py2) return;
    if (sh.writeDepth && t.written)
        t.written->Add(t.originX + int(px1), t.originY + int(py1), t.originX + int(px2) + 1, t.originY + int(py2) + 1);

    TriangleRows tr{v0, v1, v2, {}, 1.0 / double(area), TopLeft(v1, v2) ? 1 : 0, TopLeft(v2, v0) ? 1 : 0,
                    TopLeft(v0, v1) ? 1 : 0, px1, px2, py1, py2};
    const int64_t stepX0 = -(v2.Y - v1.Y) * kSubpixel, stepX1 = -(v0.Y - v2.Y) * kSubpixel,
                  stepX2 = -(v1.Y - v0.Y) * kSubpixel;
    const double invArea = tr.invArea;
    // Attributes are planes in screen space: step them along the row instead of re-weighting each pixel.
    // They step in double: stepped in float, the stored depth of about half the fragments and the shade of
    // about one in a hundred round differently, and where two faces lie close the depth test picks the other.
    auto step = [&](double a0, double a1, double a2) {
        return (a0 * double(stepX0) + a1 * double(stepX1) + a2 * double(stepX2)) * invArea;
    };
    const Attributes d{step(v0.q, v1.q, v2.q), step(v0.zq, v1.zq, v2.zq), step(v0.sq, v1.sq, v2.sq),
                       step(v0.uq, v1.uq, v2.uq), step(v0.vq, v1.vq, v2.vq)};
    tr.d = d;
    // Edge values at the first row's first pixel centre, with the top-left rule's bias.
    const int64_t cx = px1 * kSubpixel + kSubpixel / 2, cy = py1 * kSubpixel + kSubpixel / 2;
    EdgeRows e0(Edge(v1, v2, cx, cy) + tr.bias0, stepX0, (v2.X - v1.X) * kSubpixel);
    EdgeRows e1(Edge(v2, v0, cx, cy) + tr.bias1, stepX1, (v0.X - v2.X) * kSubpixel);
    EdgeRows e2(Edge(v0, v1, cx, cy) + tr.bias2, stepX2, (v1.X - v0.X) * kSubpixel);
#if defined(__x86_64__)
    if (CanvasAvx2Enabled() && RowWalkFits(tr, e0, e1, e2)) {
        // A plain colour that replaces the pixel needs neither the destination nor the blend.
        int kind = sh.texture ? kTextured : kPlain;
        if constexpr (Mode == 0 || Mode == 1)
            if (!sh.texture && Mul255(sh.alpha, sh.param) == 255) kind = kOpaquePlain;
        Shading even;
        uint32_t evenShade = 255;
        auto weights = [&] {
            const double w = double(px2 - px1), h = double(py2 - py1);
            auto edge = [&](const EdgeRows& e, int64_t stepX, int64_t rowStep) { // the bias, 0 or 1, too
                return std::fabs(double(e.Value())) + 1.0 + std::fabs(double(stepX)) * w + std::fabs(double(rowStep)) * h;
            };
            return (edge(e0, stepX0, (v2.X - v1.X) * kSubpixel) + edge(e1, stepX1, (v0.X - v2.X) * kSubpixel) +
                    edge(e2, stepX2, (v1.X - v0.X) * kSubpixel)) *
                       invArea +
                   w + 2.0;
        };
        bool positive = false;
        if ((kind == kPlain && !sh.writeDepth) || kind == kOpaquePlain) {
            const double bound = weights();
            if (EvenShade(v0, v1, v2, bound, &evenShade)) {
                positive = PositiveQ(v0, v1, v2, bound);
                even = sh;
                even.evenShade = evenShade;
                kind = kind == kPlain ? kEvenlyLit : kOpaqueEven;
            }
        }
        const bool eight = ModelAvx512Enabled();
        switch (kind) {
        case kTextured:
            eight ? RasterRowsAvx512<Mode, kTextured>(t, tr, e0, e1, e2, sh)
                  : RasterRowsAvx2<Mode, kTextured>(t, tr, e0, e1, e2, sh);
            break;
        case kOpaquePlain:
            if constexpr (Mode == 0 || Mode == 1) {
                eight ? RasterRowsAvx512<Mode, kOpaquePlain>(t, tr, e0, e1, e2, sh)
                      : RasterRowsAvx2<Mode, kOpaquePlain>(t, tr, e0, e1, e2, sh);
            }
            break;
        case kOpaqueEven:
            if constexpr (Mode == 0 || Mode == 1) {
                eight ? RasterRowsAvx512<Mode, kOpaqueEven>(t, tr, e0, e1, e2, even)
                      : RasterRowsAvx2<Mode, kOpaqueEven>(t, tr, e0, e1, e2, even);
            }
            break;
        case kEvenlyLit:
            eight ? RasterRowsAvx512<Mode, kEvenlyLit>(t, tr, e0, e1, e2, even, positive)
                  : RasterRowsAvx2<Mode, kEvenlyLit>(t, tr, e0, e1, e2, even, positive);
            break;
        default:
            eight ? RasterRowsAvx512<Mode, kPlain>(t, tr, e0, e1, e2, sh)
                  : RasterRowsAvx2<Mode, kPlain>(t, tr, e0, e1, e2, sh);
            break;
        }
        return;
    }
#endif
    const bool textured = sh.texture != nullptr;
    const int stride = t.pixels->w;
    for (int64_t y = py1; y <= py2; ++y, e0.NextRow(), e1.NextRow(), e2.NextRow()) {
        int64_t first, last;
        if (!CoveredRun(tr, e0, e1, e2, &first, &last)) continue;
        double l0 = double(e0.Value() - tr.bias0) * invArea, l1 = double(e1.Value() - tr.bias1) * invArea,
               l2 = double(e2.Value() - tr.bias2) * invArea;
        double f = double(first);
        // Without a texture, u and v are never read.
        Attributes at{l0 * v0.q + l1 * v1.q + l2 * v2.q + d.q * f, l0 * v0.zq + l1 * v1.zq + l2 * v2.zq + d.zq * f,
                      l0 * v0.sq + l1 * v1.sq + l2 * v2.sq + d.sq * f,
                      textured ? l0 * v0.uq + l1 * v1.uq + l2 * v2.uq + d.uq * f : 0.0,
                      textured ? l0 * v0.vq + l1 * v1.vq + l2 * v2.vq + d.vq * f : 0.0};
        const int64_t x = px1 + first, n = last - first + 1;
        if (sh.writeDepth && t.blocks) t.blocks->Mark(t.originY + int(y), t.originX + int(x), t.originX + int(x + n));
        uint32_t* row = t.pixels->Row(t.originY + int(y)) + t.originX + x;
        float* depth = t.depth + size_t(t.originY + int(y)) * size_t(stride) + size_t(t.originX) + size_t(x);
        for (int64_t i = 0; i < n; ++i, at.q += d.q, at.zq += d.zq, at.sq += d.sq, at.uq += d.uq, at.vq += d.vq)
            ShadeFragment<Mode>(at, sh, depth + i, row + i);
    }
}

void PaintTriangle(int mode, const RenderTarget& t, const ScreenVertex& a, const ScreenVertex& b,
                   const ScreenVertex& c, const Shading& sh, const Bounds& clip)
{
    switch (mode) {
    case BlendModeNone: RasterTriangle<0>(t, a, b, c, sh, clip); break;
    case BlendModeAdd: RasterTriangle<2>(t, a, b, c, sh, clip); break;
    case BlendModeSubtract: RasterTriangle<3>(t, a, b, c, sh, clip); break;
    case BlendModeMultiply: RasterTriangle<4>(t, a, b, c, sh, clip); break;
    case BlendModeInvertedSource: RasterTriangle<10>(t, a, b, c, sh, clip); break;
    case BlendModeAlphaMultiply: RasterTriangle<11>(t, a, b, c, sh, clip); break;
    default: RasterTriangle<1>(t, a, b, c, sh, clip); break;
    }
}

// A triangle kept for the screen's flush. Its rows are painted band by band; the written area, which every
// band would widen, is widened once as it is kept.
struct TriangleDraw {
    int mode;
    RenderTarget t;
    ScreenVertex a, b, c;
    Shading sh;
    void Paint(const Surface& band) const
    {
        PaintTriangle(mode, t, a, b, c, sh, Bounds{band.clipX1, band.clipY1, band.clipX2, band.clipY2});
    }
};

void DrawTriangle(int mode, const RenderTarget& t, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, const Shading& sh, const Bounds& clip)
{
    Surface s;
    s.store = t.pixels;
    s.clipX1 = clip.x1;
    s.clipY1 = clip.y1;
    s.clipX2 = clip.x2;
    s.clipY2 = clip.y2;
    if (!RecordingScreenDraws(s)) return PaintTriangle(mode, t, a, b, c, sh, clip);
    // The pixels RasterTriangle covers: centres inside the triangle's box, cut to the clip.
    if (Edge(a, b, c.X, c.Y) == 0) return;
    const int64_t minX = std::min({a.X, b.X, c.X}), maxX = std::max({a.X, b.X, c.X});
    const int64_t minY = std::min({a.Y, b.Y, c.Y}), maxY = std::max({a.Y, b.Y, c.Y});
    const int64_t px1 = std::max<int64_t>(clip.x1, FloorDiv(minX - kSubpixel / 2 + kSubpixel - 1, kSubpixel));
    const int64_t px2 = std::min<int64_t>(clip.x2 - 1, FloorDiv(maxX - kSubpixel / 2, kSubpixel));
    const int64_t py1 = std::max<int64_t>(clip.y1, FloorDiv(minY - kSubpixel / 2 + kSubpixel - 1, kSubpixel));
    const int64_t py2 = std::min<int64_t>(clip.y2 - 1, FloorDiv(maxY - kSubpixel / 2, kSubpixel));
    if (px1 > px2 || py1 > py2) return;
    if (sh.writeDepth && t.written)
        t.written->Add(t.originX + int(px1), t.originY + int(py1), t.originX + int(px2) + 1, t.originY + int(py2) + 1);
    TriangleDraw d{mode, t, a, b, c, sh};
    d.t.written = nullptr;
    PaintOrRecord(s, int(py1), int(py2) + 1, d);
}

// A whole triangle held back one draw. A two-sided sheet draws each face twice, the back face from corners of
// its own on the very same spots; where the next draw is the same triangle again (the same corners in the same
// order once both face the same way, the same shading) and neither writes depth, the second draw meets the
// depths and blocks the first met and blends the same colour over the first one's result: one pass that blends
// every fragment twice gives the same bytes.
struct HeldTriangle {
    bool held = false;
    int mode = 0;
    ScreenVertex v[3];
    Shading sh;
};

static_assert(sizeof(ScreenVertex) == 8 * sizeof(double), "corners compare as bytes");

// The corners in the order RasterTriangle draws them: turned to face the same way.
void Oriented(const ScreenVertex* in, ScreenVertex* out)
{
    out[0] = in[0];
    const bool flip = Edge(in[0], in[1], in[2].X, in[2].Y) < 0;
    out[1] = in[flip ? 2 : 1];
    out[2] = in[flip ? 1 : 2];
}

bool SameDraw(const HeldTriangle& h, int mode, const ScreenVertex* v, const Shading& sh)
{
    if (!h.held || h.sh.twice || h.mode != mode || h.sh.writeDepth || sh.writeDepth || h.sh.texture != sh.texture ||
        h.sh.base != sh.base || h.sh.alpha != sh.alpha || h.sh.param != sh.param || h.sh.evenShade != sh.evenShade)
        return false;
    ScreenVertex o[3];
    Oriented(v, o);
    return std::memcmp(o, h.v, sizeof o) == 0;
}

void DrawHeld(HeldTriangle& h, const RenderTarget& t, const Bounds& clip)
{
    if (!h.held) return;
    DrawTriangle(h.mode, t, h.v[0], h.v[1], h.v[2], h.sh, clip);
    h.held = false;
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
    double len = std::sqrt(Dot(v, v));
    if (!(len > 0) || !std::isfinite(len)) return false;
    v = {v.x / len, v.y / len, v.z / len};
    return true;
}

// Nearest subpixel, halves away from zero; callers keep |x| well inside the int64 range.
int64_t ToSubpixel(double x)
{
    double v = x * kSubpixel;
    return int64_t(v + (v >= 0 ? 0.5 : -0.5));
}

uint32_t Unit8(double x)
{
    return x >= 1.0 ? 255u : x > 0 ? uint32_t(x * 255.0 + 0.5) : 0u;
}

bool Avx512Present()
{
#if defined(__x86_64__)
    __builtin_cpu_init(); // may run before the library's own start-up code
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

bool gModelAvx512 = Avx512Present();

} // namespace

bool ModelAvx512Enabled()
{
    return gModelAvx512;
}

void SetModelAvx512Allowed(bool allowed)
{
    gModelAvx512 = allowed && Avx512Present();
}

CameraSetting DefaultCamera()
{
    // The screen-aligned camera: the z = 0 plane shows at one world unit per pixel, world y up.
    const double distance = 300.0 / std::tan(3.14159265358979323846 / 6.0);
    return {{400.0, 300.0, -distance}, {400.0, 300.0, 0.0}, {0.0, 1.0, 0.0}};
}

void RenderModel(Model& model, const Projection& pr, const RenderTarget& t)
{
    if (!t.pixels || !t.depth || t.width <= 0 || t.height <= 0) return;
    Bounds clip{std::max(t.clipX1, 0), std::max(t.clipY1, 0), std::min(t.clipX2, t.width), std::min(t.clipY2, t.height)};
    if (clip.x1 >= clip.x2 || clip.y1 >= clip.y2) return;
    double opacity = std::clamp(model.opacity, 0.0, 1.0);
    if (!(opacity > 0)) return;

    const CameraSetting cam = model.hasCamera ? model.camera : DefaultCamera();
    Vec3 forward{cam.target.x - cam.eye.x, cam.target.y - cam.eye.y, cam.target.z - cam.eye.z};
    if (!Normalize(forward)) return;
    Vec3 right = Cross(cam.up, forward);
    if (!Normalize(right)) return;
    Vec3 up = Cross(forward, right);

    const bool ortho = pr.orthographic;
    const double k = ortho ? t.height / pr.orthoSize : t.height * 0.5 / std::tan(pr.fov * 0.5);
    if (!(k > 0) || !std::isfinite(k)) return;
    const double cx = pr.centerX, cy = pr.centerY;
    const double g = kGuardBand;
    Plane planes[6] = {
        {0, 0, 1, -kNear},
        {0, 0, -1, kFar},
        ortho ? Plane{k, 0, 0, cx + g} : Plane{k, 0, cx + g, 0},
        ortho ? Plane{-k, 0, 0, t.width + g - cx} : Plane{-k, 0, t.width + g - cx, 0},
        ortho ? Plane{0, -k, 0, cy + g} : Plane{0, -k, cy + g, 0},
        ortho ? Plane{0, k, 0, t.height + g - cy} : Plane{0, k, t.height + g - cy, 0},
    };

    // View * placement for points; view rotation * rotation * inverse scale for normals.
    Mat4 view;
    const Vec3 axes[3] = {right, up, forward};
    for (int i = 0; i < 3; ++i) {
        view.m[i][0] = axes[i].x;
        view.m[i][1] = axes[i].y;
        view.m[i][2] = axes[i].z;
        view.m[i][3] = -Dot(axes[i], cam.eye);
    }
    const Mat4 toView = Multiply(view, PlacementMatrix(model.scale, model.rotation, model.position));
    // A mirroring placement turns the outward normals of the model's triangles inward.
    const double (&m)[4][4] = toView.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    auto inverse = [](double s) { return s != 0 ? 1.0 / s : 0.0; };
    Mat4 normalPlace = PlacementMatrix({inverse(model.scale.x), inverse(model.scale.y), inverse(model.scale.z)},
                                       model.rotation, {});
    Mat4 viewRotation = view;
    viewRotation.m[0][3] = viewRotation.m[1][3] = viewRotation.m[2][3] = 0;
    const Mat4 normalToView = Multiply(viewRotation, normalPlace);
    Vec3 light{-0.5, 0.5, -1.0}; // from the upper left, in front
    Normalize(light);
    light = TransformDirection(viewRotation, light);

    const ModelData& d = model.data;
    const bool animated = !d.nodes.empty();
    HeldTriangle held;
    if (animated) PoseNodes(model, model.animation, model.animationTime);

    for (size_t mi = 0; mi < d.meshes.size(); ++mi) {
        const Mesh& mesh = d.meshes[mi];
        double rate = std::clamp(model.meshRate[mi], 0.0, 1.0);
        if (!mesh.visible || !(rate > 0)) continue;
        const float* pos = mesh.position.data();
        const float* nor = mesh.normal.data();
        const bool posed = animated && (mesh.node >= 0 || !mesh.skin.empty());
        if (posed) {
            PoseMesh(model, mesh);
            pos = model.posed.data();
            nor = model.posedNormal.data();
        }
        size_t count = mesh.VertexCount();
        double* vp = model.view.data();
        float* vn = model.viewNormal.data();
        uint8_t* outcode = model.outcode.data();
        int64_t* screen = model.screen.data();
        uint8_t nearCut = 0;
        for (size_t v = 0; v < count; ++v) {
            Vec3 p = TransformPoint(toView, {pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]});
            vp[3 * v] = p.x;
            vp[3 * v + 1] = p.y;
            vp[3 * v + 2] = p.z;
            Vec3 n = TransformDirection(normalToView, {nor[3 * v], nor[3 * v + 1], nor[3 * v + 2]});
            if (!Normalize(n)) n = {};
            vn[3 * v] = float(n.x);
            vn[3 * v + 1] = float(n.y);
            vn[3 * v + 2] = float(n.z);
            ClipVertex c{p.x, p.y, p.z, 0, 0, 0};
            uint8_t code = 0;
            for (int i = 0; i < 6; ++i)
                if (!(planes[i].Distance(c) >= 0)) code = uint8_t(code | (1u << i));
            outcode[v] = code;
            nearCut |= code;
            if (code == 0) { // inside the guard band: the projection is small and finite
                double q = ortho ? 1.0 : 1.0 / p.z;
                screen[2 * v] = ToSubpixel(cx + k * p.x * q);
                screen[2 * v + 1] = ToSubpixel(cy - k * p.y * q);
            }
        }

        // The back faces of a closed mesh lie behind its front faces; where every face is opaque, writes depth
        // and the near plane cuts no hole, they are hidden and need not be drawn.
        const int8_t* outward = nullptr;
        if (!posed && !(nearCut & 1) && mi < model.outward.size() && !model.outward[mi].empty() && det != 0) {
            outward = model.outward[mi].data();
            for (uint16_t used : model.meshMaterials[mi]) {
                int mode = model.materialBlend[used];
                bool replaces = mode < 0 || ((mode == BlendModeNone || mode == BlendModeAlpha) &&
                                             model.materialParam[used] == 255);
                if (!replaces || !model.opaqueTexture[used] || Unit8(double(d.materials[used].a) * opacity * rate) != 255) {
                    outward = nullptr;
                    break;
                }
            }
        }
        const double facing = det > 0 ? 1.0 : -1.0;

        size_t triangles = mesh.triangleMaterial.size();
        for (size_t tri = 0; tri < triangles; ++tri) {
            const uint32_t* corner = &mesh.triangles[3 * tri];
            uint8_t o0 = outcode[corner[0]], o1 = outcode[corner[1]], o2 = outcode[corner[2]];
            if (o0 & o1 & o2) continue; // wholly outside one plane
            if (outward) {
                const double* p0 = &vp[3 * corner[0]];
                const double* p1 = &vp[3 * corner[1]];
                const double* p2 = &vp[3 * corner[2]];
                Vec3 n = Cross({p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]});
                // Facing away from the eye (at the origin, or looking down +z when orthographic).
                double away = ortho ? n.z : Dot(n, {p0[0], p0[1], p0[2]});
                if (away * facing * outward[tri] > 0) continue;
            }
            size_t matIndex = mesh.triangleMaterial[tri];
            const Material& mat = d.materials[matIndex];
            Shading sh;
            sh.alpha = Unit8(double(mat.a) * opacity * rate);
            if (sh.alpha == 0) continue;
            sh.texture = mat.texture.get();
            sh.base = (Unit8(mat.r) << 16) | (Unit8(mat.g) << 8) | Unit8(mat.b);
            int mode = model.materialBlend[matIndex];
            sh.param = uint32_t(mode < 0 ? 255 : model.materialParam[matIndex]);
            if (mode < 0) mode = BlendModeAlpha;
            // Only a wholly opaque fragment writes depth, and none is where the material or the draw sees through.
            sh.writeDepth = (mode == BlendModeNone || mode == BlendModeAlpha) && sh.alpha == 255;

            ClipVertex poly[2][kMaxPolygon];
            for (int c = 0; c < 3; ++c) {
                size_t v = corner[c];
                Vec3 p{vp[3 * v], vp[3 * v + 1], vp[3 * v + 2]};
                Vec3 n{vn[3 * v], vn[3 * v + 1], vn[3 * v + 2]};
                // Lit from whichever side faces the eye.
                Vec3 toEye = ortho ? Vec3{0, 0, -1} : Vec3{-p.x, -p.y, -p.z};
                if (Dot(n, toEye) < 0) n = {-n.x, -n.y, -n.z};
                double shade = mat.emissive + mat.ambient * kAmbientLight + mat.diffuse * std::max(0.0, Dot(n, light));
                poly[0][c] = {p.x, p.y, p.z, mesh.uv[2 * v], mesh.uv[2 * v + 1], std::clamp(shade, 0.0, 1.0)};
            }

            if ((o0 | o1 | o2) == 0) {
                ScreenVertex sv[3];
                for (int c = 0; c < 3; ++c) {
                    const ClipVertex& cv = poly[0][c];
                    double q = ortho ? 1.0 : 1.0 / cv.z;
                    sv[c] = {screen[2 * corner[c]], screen[2 * corner[c] + 1], q, cv.z * q, cv.u * q, cv.v * q,
                             cv.shade * q, cv.shade};
                }
                if (SameDraw(held, mode, sv, sh)) {
                    held.sh.twice = true;
                    DrawHeld(held, t, clip);
                    continue;
                }
                DrawHeld(held, t, clip);
                if (sh.writeDepth) {
                    DrawTriangle(mode, t, sv[0], sv[1], sv[2], sh, clip);
                } else { // it may have a twin next
                    held = {true, mode, {}, sh};
                    Oriented(sv, held.v);
                }
                continue;
            }
            DrawHeld(held, t, clip);

            int n = 3, cur = 0;
            for (const Plane& plane : planes) {
                n = ClipPolygon(poly[cur], n, poly[1 - cur], plane);
                cur = 1 - cur;
                if (n < 3) break;
            }
            if (n < 3) continue;

            ScreenVertex sv[kMaxPolygon];
            bool ok = true;
            for (int i = 0; i < n && ok; ++i) {
                const ClipVertex& c = poly[cur][i];
                double q = ortho ? 1.0 : 1.0 / c.z;
                double sx = cx + k * c.x * q, sy = cy - k * c.y * q;
                ok = std::isfinite(sx) && std::isfinite(sy) && std::fabs(sx) < 1e6 && std::fabs(sy) < 1e6 &&
                     std::isfinite(c.u) && std::isfinite(c.v);
                if (!ok) break;
                sv[i] = {ToSubpixel(sx), ToSubpixel(sy), q, c.z * q, c.u * q, c.v * q, c.shade * q, c.shade};
            }
            if (!ok) continue;
            for (int i = 1; i + 1 < n; ++i) DrawTriangle(mode, t, sv[0], sv[i], sv[i + 1], sh, clip);
        }
    }
    DrawHeld(held, t, clip);
}

} // namespace kit::model
