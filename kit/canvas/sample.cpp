// Nearest and bilinear samplers.
#include "kit/canvas/sample.h"
#include "kit/canvas/texels_avx2.h"

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kit {

namespace {

inline __attribute__((always_inline)) int ClampIndex(int64_t i, int last)
{
    return i < 0 ? 0 : i > last ? last : int(i);
}

// (p * (256 - f) + q * f) / 256 on all four bytes, two at a time.
inline uint32_t LerpBytes(uint32_t p, uint32_t q, uint32_t f)
{
    uint32_t g = 256 - f;
    uint32_t rb = (((p & 0xFF00FFu) * g + (q & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    uint32_t ag = (((p >> 8) & 0xFF00FFu) * g + ((q >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

template <SourceKind Kind>
inline __attribute__((always_inline)) void SampleNearestClamped(const SourceView& s, int64_t u, int64_t v,
                                                                int64_t du, int64_t dv, int from, int to,
                                                                uint32_t* out)
{
    const int lastX = s.w - 1, lastY = s.h - 1;
    u += from * du;
    v += from * dv;
    for (int i = from; i < to; ++i, u += du, v += dv)
        out[i] = TexelPremultiplied<Kind>(s.Row(ClampIndex(v >> 16, lastY))[ClampIndex(u >> 16, lastX)]);
}

template <SourceKind Kind>
void SampleNearestT(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
    SampleNearestClamped<Kind>(s, u, v, du, dv, 0, n, out);
}

template <SourceKind Kind>
void SampleBilinearT(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
    const int lastX = s.w - 1, lastY = s.h - 1;
    // Texel centres sit at half-integers.
    u -= 0x8000;
    v -= 0x8000;
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        int64_t x = u >> 16, y = v >> 16;
        uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
        int x0 = ClampIndex(x, lastX), x1 = ClampIndex(x + 1, lastX);
        const uint32_t* r0 = s.Row(ClampIndex(y, lastY));
        const uint32_t* r1 = s.Row(ClampIndex(y + 1, lastY));
        uint32_t top = LerpBytes(TexelPremultiplied<Kind>(r0[x0]), TexelPremultiplied<Kind>(r0[x1]), fx);
        uint32_t bottom = LerpBytes(TexelPremultiplied<Kind>(r1[x0]), TexelPremultiplied<Kind>(r1[x1]), fx);
        out[i] = LerpBytes(top, bottom, fy);
    }
}

#if defined(__SSE2__)
// The same arithmetic as SampleBilinearT on 16-bit lanes: texels premultiplied as (c * (a + 1)) >> 8, each
// row's pair lerped across with weights 256 - fx and fx, then the two rows down with fy, each step
// truncated. Channels of a pair are interleaved so one multiply-add does a whole lerp; four transparent
// texels give 0 at once.
// Always inlined, so inside the AVX2 sampler it is compiled as AVX too (mixing the two encodings stalls).
template <SourceKind Kind>
inline __attribute__((always_inline)) uint32_t BilinearQuad(__m128i quad, uint32_t fx, uint32_t fy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    if constexpr (Kind == SourceKind::Opaque) {
        quad = _mm_or_si128(quad, alphaMask);
    } else {
        if constexpr (Kind == SourceKind::Keyed) {
            __m128i rgb = _mm_and_si128(quad, _mm_set1_epi32(0x00FFFFFF));
            quad = _mm_or_si128(rgb, _mm_andnot_si128(_mm_cmpeq_epi32(rgb, zero), alphaMask));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(quad, alphaMask), zero)) == 0xFFFF) return 0;
    }
    __m128i top = _mm_unpacklo_epi8(quad, zero), bottom = _mm_unpackhi_epi8(quad, zero);
    if constexpr (Kind == SourceKind::Alpha) {
        // Colour lanes times alpha + 1, the alpha lane times 256 (which keeps it), then >> 8.
        const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        const __m128i plus = _mm_setr_epi16(1, 1, 1, 256, 1, 1, 1, 256);
        auto premultiply = [&](__m128i px) {
            __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
            return _mm_srli_epi16(_mm_mullo_epi16(px, _mm_add_epi16(_mm_and_si128(a, colourLanes), plus)), 8);
        };
        top = premultiply(top);
        bottom = premultiply(bottom);
    }
    // (b0 g0 r0 a0 b1 g1 r1 a1) to (b0 b1 g0 g1 r0 r1 a0 a1).
    top = _mm_unpacklo_epi16(top, _mm_srli_si128(top, 8));
    bottom = _mm_unpacklo_epi16(bottom, _mm_srli_si128(bottom, 8));
    const __m128i wx = _mm_set1_epi32(int((fx << 16) | (256 - fx)));
    const __m128i wy = _mm_set1_epi32(int((fy << 16) | (256 - fy)));
    __m128i t = _mm_srli_epi32(_mm_madd_epi16(top, wx), 8);
    __m128i b = _mm_srli_epi32(_mm_madd_epi16(bottom, wx), 8);
    __m128i m = _mm_srli_epi32(_mm_madd_epi16(_mm_or_si128(t, _mm_slli_epi32(b, 16)), wy), 8);
    m = _mm_packs_epi32(m, m);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(m, m)));
}

// Narrows [lo, hi) to the steps i at which 0 <= c + i*dc < limit. Inlined: every row of a draw asks.
inline __attribute__((always_inline)) void KeepInside(int64_t c, int64_t dc, int64_t limit, int* lo, int* hi)
{
    // A run whose first and last steps are inside lies inside all along: no division needed.
    int64_t at, last;
    if (*lo < *hi && !__builtin_mul_overflow(int64_t(*lo), dc, &at) && !__builtin_add_overflow(at, c, &at) &&
        !__builtin_mul_overflow(int64_t(*hi - 1), dc, &last) && !__builtin_add_overflow(last, c, &last) && at >= 0 &&
        at < limit && last >= 0 && last < limit)
        return;
    if (dc == 0) {
        if (c < 0 || c >= limit) *hi = *lo;
        return;
    }
    // The smallest i >= 0 with start + i*step >= bound, for step > 0.
    auto firstAtLeast = [](int64_t start, int64_t step, int64_t bound) {
        int64_t need = bound - start;
        return need <= 0 ? int64_t(0) : (need + step - 1) / step;
    };
    int64_t first, end;
    if (dc > 0) {
        first = firstAtLeast(c, dc, 0);
        end = firstAtLeast(c, dc, limit);
    } else {
        // c + i*dc < limit  <=>  (-c) + i*(-dc) >= 1 - limit, and c + i*dc >= 0  <=>  (-c) + i*(-dc) < 1.
        first = firstAtLeast(-c, -dc, 1 - limit);
        end = firstAtLeast(-c, -dc, 1);
    }
    if (first > *lo) *lo = int(std::min<int64_t>(first, *hi));
    if (end < *hi) *hi = int(std::max<int64_t>(end, *lo));
}

// Splits a run into the steps whose four texels all lie inside the image (no clamping) and the rest.
void SplitRun(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, int* lo, int* hi)
{
    *lo = 0;
    *hi = n;
    KeepInside(u, du, int64_t(s.w - 1) << 16, lo, hi);
    KeepInside(v, dv, int64_t(s.h - 1) << 16, lo, hi);
    if (*lo >= *hi) *lo = *hi = n;
}

// Steps [from, to) of a run whose texels may lie off the image: indices clamped one by one.
template <SourceKind Kind>
inline __attribute__((always_inline)) void SampleBilinearClamped(const SourceView& s, int64_t u, int64_t v,
                                                                 int64_t du, int64_t dv, int from, int to,
                                                                 uint32_t* out)
{
    const int lastX = s.w - 1, lastY = s.h - 1;
    int64_t cu = u + from * du, cv = v + from * dv;
    for (int i = from; i < to; ++i, cu += du, cv += dv) {
        const int64_t x = cu >> 16, y = cv >> 16;
        const uint32_t* r0 = s.Row(ClampIndex(y, lastY));
        const uint32_t* r1 = s.Row(ClampIndex(y + 1, lastY));
        const int x0 = ClampIndex(x, lastX), x1 = ClampIndex(x + 1, lastX);
        __m128i quad = _mm_setr_epi32(int(r0[x0]), int(r0[x1]), int(r1[x0]), int(r1[x1]));
        out[i] = BilinearQuad<Kind>(quad, uint32_t(cu >> 8) & 0xFF, uint32_t(cv >> 8) & 0xFF);
    }
}

// The four texels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) from the first of them.
inline __attribute__((always_inline)) __m128i QuadAt(const uint32_t* texel, size_t stride)
{
    __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texel));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(top), reinterpret_cast<const double*>(texel + stride)));
}

inline __attribute__((always_inline)) const uint32_t* TexelAt(const SourceView& s, int64_t u, int64_t v)
{
    return s.origin + size_t(v >> 16) * s.stride + size_t(u >> 16);
}

template <SourceKind Kind>
void SampleBilinearSse2(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
    // Texel centres sit at half-integers.
    u -= 0x8000;
    v -= 0x8000;
    int lo, hi;
    SplitRun(s, u, v, du, dv, n, &lo, &hi);
    SampleBilinearClamped<Kind>(s, u, v, du, dv, 0, lo, out);
    int64_t cu = u + lo * du, cv = v + lo * dv;
    for (int i = lo; i < hi; ++i, cu += du, cv += dv)
        out[i] = BilinearQuad<Kind>(QuadAt(TexelAt(s, cu, cv), s.stride), uint32_t(cu >> 8) & 0xFF,
                                    uint32_t(cv >> 8) & 0xFF);
    SampleBilinearClamped<Kind>(s, u, v, du, dv, hi, n, out);
}

// Two samples at once on 256-bit registers, one per 128-bit half (AVX2 shuffles stay within halves):
// byte shuffles unpack, interleave and spread alpha in one step each. Returns the pair's last stage, the
// four 32-bit channels of each sample.
template <SourceKind Kind>
__attribute__((target("avx2"))) inline __m256i BilinearPairAvx2(__m256i quad, __m256i wx, __m256i wy)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    if constexpr (Kind == SourceKind::Opaque) {
        quad = _mm256_or_si256(quad, alphaMask);
    } else {
        if constexpr (Kind == SourceKind::Keyed) {
            __m256i rgb = _mm256_and_si256(quad, _mm256_set1_epi32(0x00FFFFFF));
            quad = _mm256_or_si256(rgb, _mm256_andnot_si256(_mm256_cmpeq_epi32(rgb, zero), alphaMask));
        }
        // Transparent texels are zero once premultiplied, so this only saves work.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(quad, alphaMask), zero)) == -1) return zero;
    }
    // Texels 0 and 1 (and 2 and 3) as 16-bit lanes b0 b1 g0 g1 r0 r1 a0 a1.
    const int8_t z = -128;
    const __m256i topLanes = _mm256_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z, //
                                              0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z);
    const __m256i bottomLanes = _mm256_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z, //
                                                 8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z);
    __m256i top = _mm256_shuffle_epi8(quad, topLanes), bottom = _mm256_shuffle_epi8(quad, bottomLanes);
    if constexpr (Kind == SourceKind::Alpha) {
        const __m256i topAlpha = _mm256_setr_epi8(3, z, 7, z, 3, z, 7, z, 3, z, 7, z, z, z, z, z, //
                                                  3, z, 7, z, 3, z, 7, z, 3, z, 7, z, z, z, z, z);
        const __m256i bottomAlpha = _mm256_setr_epi8(11, z, 15, z, 11, z, 15, z, 11, z, 15, z, z, z, z, z, //
                                                     11, z, 15, z, 11, z, 15, z, 11, z, 15, z, z, z, z, z);
        const __m256i plus = _mm256_setr_epi16(1, 1, 1, 1, 1, 1, 256, 256, 1, 1, 1, 1, 1, 1, 256, 256);
        const __m256i topFactor = _mm256_add_epi16(_mm256_shuffle_epi8(quad, topAlpha), plus);
        const __m256i bottomFactor = _mm256_add_epi16(_mm256_shuffle_epi8(quad, bottomAlpha), plus);
        top = _mm256_srli_epi16(_mm256_mullo_epi16(top, topFactor), 8);
        bottom = _mm256_srli_epi16(_mm256_mullo_epi16(bottom, bottomFactor), 8);
    }
    __m256i t = _mm256_srli_epi32(_mm256_madd_epi16(top, wx), 8);
    __m256i b = _mm256_srli_epi32(_mm256_madd_epi16(bottom, wx), 8);
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_or_si256(t, _mm256_slli_epi32(b, 16)), wy), 8);
}

// Four steps at a time: coordinates, texel offsets and weights of all four computed in 32-bit lanes. Steps
// whose texels need clamping (at the image's edges) go one by one.
template <SourceKind Kind>
__attribute__((target("avx2"))) void SampleBilinearAvx2(const SourceView& s, int64_t u, int64_t v, int64_t du,
                                                        int64_t dv, int n, uint32_t* out)
{
    // 32-bit lanes hold every coordinate of the run, and offsets fit 32 bits, for views up to 16384 wide.
    constexpr int64_t kLaneLimit = int64_t(1) << 30;
    const int64_t uLast = u + int64_t(n - 1) * du, vLast = v + int64_t(n - 1) * dv;
    if (s.w > 16384 || s.h > 16384 || s.stride > 16384 || std::max({u, uLast, v, vLast}) >= kLaneLimit ||
        std::min({u, uLast, v, vLast}) <= -kLaneLimit) {
        SampleBilinearSse2<Kind>(s, u, v, du, dv, n, out);
        return;
    }
    u -= 0x8000;
    v -= 0x8000;
    auto lanes = [](int64_t c, int64_t dc) {
        return _mm_setr_epi32(int32_t(c), int32_t(c + dc), int32_t(c + 2 * dc), int32_t(c + 3 * dc));
    };
    __m128i cu = lanes(u, du), cv = lanes(v, dv);
    // Four steps at once; the sum may wrap after its last use.
    const __m128i stepU = _mm_set1_epi32(int32_t(uint32_t(uint64_t(du) * 4)));
    const __m128i stepV = _mm_set1_epi32(int32_t(uint32_t(uint64_t(dv) * 4)));
    const __m128i stride = _mm_set1_epi32(int32_t(s.stride)), byteMask = _mm_set1_epi32(0xFF);
    const __m128i full = _mm_set1_epi32(256), below = _mm_set1_epi32(-1);
    const __m128i lastX = _mm_set1_epi32(s.w - 1), lastY = _mm_set1_epi32(s.h - 1);
    const __m256i firstPair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i secondPair = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
    alignas(16) int32_t offsets[4];
    int i = 0;
    for (; i + 4 <= n; i += 4, cu = _mm_add_epi32(cu, stepU), cv = _mm_add_epi32(cv, stepV)) {
        const __m128i x = _mm_srai_epi32(cu, 16), y = _mm_srai_epi32(cv, 16);
        // All four texel squares inside: 0 <= x < lastX and 0 <= y < lastY.
        __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(x, below), _mm_cmpgt_epi32(lastX, x)),
                                       _mm_and_si128(_mm_cmpgt_epi32(y, below), _mm_cmpgt_epi32(lastY, y)));
        if (_mm_movemask_epi8(inside) != 0xFFFF) {
            SampleBilinearClamped<Kind>(s, u, v, du, dv, i, i + 4, out);
            continue;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_add_epi32(_mm_mullo_epi32(y, stride), x));
        __m128i fx = _mm_and_si128(_mm_srli_epi32(cu, 8), byteMask);
        __m128i fy = _mm_and_si128(_mm_srli_epi32(cv, 8), byteMask);
        __m256i wx = _mm256_castsi128_si256(_mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(full, fx)));
        __m256i wy = _mm256_castsi128_si256(_mm_or_si128(_mm_slli_epi32(fy, 16), _mm_sub_epi32(full, fy)));
        __m256i q01 = _mm256_inserti128_si256(_mm256_castsi128_si256(QuadAt(s.origin + offsets[0], s.stride)),
                                              QuadAt(s.origin + offsets[1], s.stride), 1);
        __m256i q23 = _mm256_inserti128_si256(_mm256_castsi128_si256(QuadAt(s.origin + offsets[2], s.stride)),
                                              QuadAt(s.origin + offsets[3], s.stride), 1);
        __m256i m01 = BilinearPairAvx2<Kind>(q01, _mm256_permutevar8x32_epi32(wx, firstPair),
                                             _mm256_permutevar8x32_epi32(wy, firstPair));
        __m256i m23 = BilinearPairAvx2<Kind>(q23, _mm256_permutevar8x32_epi32(wx, secondPair),
                                             _mm256_permutevar8x32_epi32(wy, secondPair));
        // After packing the halves hold samples (0, 2) and (1, 3); put them back in order.
        __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(m01, m23), _mm256_setzero_si256());
        packed = _mm256_permutevar8x32_epi32(packed, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
    SampleBilinearClamped<Kind>(s, u, v, du, dv, i, n, out);
}

// Steps [from, to) of a run that stays inside the image: no clamping.
template <SourceKind Kind>
void SampleNearestInside(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int from, int to,
                         uint32_t* out)
{
    int64_t cu = u + from * du, cv = v + from * dv;
    if (dv == 0) {
        const uint32_t* row = s.Row(int(cv >> 16));
        for (int i = from; i < to; ++i, cu += du) out[i] = TexelPremultiplied<Kind>(row[cu >> 16]);
        return;
    }
    for (int i = from; i < to; ++i, cu += du, cv += dv) out[i] = TexelPremultiplied<Kind>(*TexelAt(s, cu, cv));
}

// Eight texels premultiplied as TexelPremultiplied does.
template <SourceKind Kind>
__attribute__((target("avx2"))) inline __attribute__((always_inline)) __m256i PremultipliedAvx2(__m256i t)
{
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u)), zero = _mm256_setzero_si256();
    if constexpr (Kind == SourceKind::Opaque) {
        return _mm256_or_si256(t, alphaMask);
    } else if constexpr (Kind == SourceKind::Keyed) {
        const __m256i rgb = _mm256_and_si256(t, _mm256_set1_epi32(0x00FFFFFF));
        const __m256i black = _mm256_cmpeq_epi32(rgb, zero);
        return _mm256_andnot_si256(black, _mm256_or_si256(rgb, alphaMask));
    } else {
        __m256i lo, hi;
        PremultipliedHalves<Kind>(t, &lo, &hi);
        return _mm256_packus_epi16(lo, hi);
    }
}

// Eight steps at a time with a gather, inside the image only; premultiplied as TexelPremultiplied does.
template <SourceKind Kind>
__attribute__((target("avx2"))) inline __attribute__((always_inline)) void
SampleNearestInsideSteps(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int from, int to,
                         uint32_t* out)
{
    const int64_t cu0 = u + from * du, cv0 = v + from * dv;
    // The run's coordinates are inside the image, so they fit 32-bit lanes once the image does.
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i cu = _mm256_add_epi32(_mm256_set1_epi32(int32_t(cu0)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(int32_t(du))));
    __m256i cv = _mm256_add_epi32(_mm256_set1_epi32(int32_t(cv0)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(int32_t(dv))));
    const __m256i stepU = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(du) * 8)));
    const __m256i stepV = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(dv) * 8)));
    const __m256i stride = _mm256_set1_epi32(int32_t(s.stride));
    const int* base = reinterpret_cast<const int*>(s.origin);
    int i = from;
    for (; i + 8 <= to; i += 8, cu = _mm256_add_epi32(cu, stepU), cv = _mm256_add_epi32(cv, stepV)) {
        const __m256i offsets =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(cv, 16), stride), _mm256_srai_epi32(cu, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            PremultipliedAvx2<Kind>(_mm256_i32gather_epi32(base, offsets, 4)));
    }
    if (i < to) {
        // The last one to seven steps as one masked step: lanes past the run read and write nothing.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(to - i), steps);
        const __m256i offsets =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(cv, 16), stride), _mm256_srai_epi32(cu, 16));
        const __m256i texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, offsets, live, 4);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, PremultipliedAvx2<Kind>(texels));
    }
}

template <SourceKind Kind>
__attribute__((target("avx2"))) void SampleNearestInsideAvx2(const SourceView& s, int64_t u, int64_t v, int64_t du,
                                                               int64_t dv, int from, int to, uint32_t* out)
{
    SampleNearestInsideSteps<Kind>(s, u, v, du, dv, from, to, out);
}

// Eight texels of one row at precomputed columns per step.
template <SourceKind Kind>
__attribute__((target("avx2"))) void SampleColumnsAvx2(const SourceView& s, int row, const int32_t* columns, int n,
                                                         uint32_t* out)
{
    const int* base = reinterpret_cast<const int*>(s.Row(row));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), PremultipliedAvx2<Kind>(_mm256_i32gather_epi32(base, at, 4)));
    }
    if (i < n) {
        // The last one to seven as one masked step: lanes past the run read and write nothing.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i at = _mm256_maskload_epi32(columns + i, live);
        const __m256i texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at, live, 4);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, PremultipliedAvx2<Kind>(texels));
    }
}

template <SourceKind Kind>
void SampleNearestBest(const SourceView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
    // The steps whose texel lies inside the image need no clamping.
    int lo = 0, hi = n;
    KeepInside(u, du, int64_t(s.w) << 16, &lo, &hi);
    KeepInside(v, dv, int64_t(s.h) << 16, &lo, &hi);
    if (lo >= hi) lo = hi = n;
    SampleNearestClamped<Kind>(s, u, v, du, dv, 0, lo, out);
    if (CanvasAvx2Enabled() && s.w <= 16384 && s.h <= 16384 && s.stride <= 16384)
        SampleNearestInsideAvx2<Kind>(s, u, v, du, dv, lo, hi, out);
    else
        SampleNearestInside<Kind>(s, u, v, du, dv, lo, hi, out);
    SampleNearestClamped<Kind>(s, u, v, du, dv, hi, n, out);
}

// SampleNearestBest where AVX2 runs and the view fits its 32-bit lanes, both asked once for a draw: one call
// a run, nothing asked again on every row.
template <SourceKind Kind>
__attribute__((target("avx2"))) void SampleNearestWide(const SourceView& s, int64_t u, int64_t v, int64_t du,
                                                         int64_t dv, int n, uint32_t* out)
{
    // Most runs lie inside the image from end to end. Coordinates and steps this small give their last
    // step without overflow, so two ends answer that without the general narrowing.
    constexpr uint64_t kSmall = uint64_t(1) << 40;
    if (n > 0 && n <= (1 << 16) && uint64_t(du) + kSmall < 2 * kSmall && uint64_t(dv) + kSmall < 2 * kSmall &&
        uint64_t(u) + kSmall < 2 * kSmall && uint64_t(v) + kSmall < 2 * kSmall) {
        const int64_t uLast = u + int64_t(n - 1) * du, vLast = v + int64_t(n - 1) * dv;
        const uint64_t width = uint64_t(s.w) << 16, height = uint64_t(s.h) << 16;
        if (uint64_t(u) < width && uint64_t(uLast) < width && uint64_t(v) < height && uint64_t(vLast) < height) {
            SampleNearestInsideSteps<Kind>(s, u, v, du, dv, 0, n, out);
            return;
        }
    }
    int lo = 0, hi = n;
    KeepInside(u, du, int64_t(s.w) << 16, &lo, &hi);
    KeepInside(v, dv, int64_t(s.h) << 16, &lo, &hi);
    if (lo >= hi) lo = hi = n;
    SampleNearestClamped<Kind>(s, u, v, du, dv, 0, lo, out);
    SampleNearestInsideSteps<Kind>(s, u, v, du, dv, lo, hi, out);
    SampleNearestClamped<Kind>(s, u, v, du, dv, hi, n, out);
}

template <SourceKind Kind>
void SampleBilinearBest(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
    if (CanvasAvx2Enabled())
        SampleBilinearAvx2<Kind>(source, u, v, du, dv, n, out);
    else
        SampleBilinearSse2<Kind>(source, u, v, du, dv, n, out);
}
#endif

} // namespace

void SampleNearestReference(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                            uint32_t* out)
{
    switch (source.kind) {
    case SourceKind::Opaque:
        SampleNearestT<SourceKind::Opaque>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Keyed:
        SampleNearestT<SourceKind::Keyed>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Alpha:
        SampleNearestT<SourceKind::Alpha>(source, u, v, du, dv, n, out);
        break;
    }
}

void SampleNearest(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
#if defined(__SSE2__)
    switch (source.kind) {
    case SourceKind::Opaque:
        SampleNearestBest<SourceKind::Opaque>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Keyed:
        SampleNearestBest<SourceKind::Keyed>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Alpha:
        SampleNearestBest<SourceKind::Alpha>(source, u, v, du, dv, n, out);
        break;
    }
#else
    SampleNearestReference(source, u, v, du, dv, n, out);
#endif
}

void SampleColumnsReference(const SourceView& source, int row, const int32_t* columns, int n, uint32_t* out)
{
    const uint32_t* texels = source.Row(row);
    switch (source.kind) {
    case SourceKind::Opaque:
        for (int i = 0; i < n; ++i) out[i] = TexelPremultiplied<SourceKind::Opaque>(texels[columns[i]]);
        break;
    case SourceKind::Keyed:
        for (int i = 0; i < n; ++i) out[i] = TexelPremultiplied<SourceKind::Keyed>(texels[columns[i]]);
        break;
    case SourceKind::Alpha:
        for (int i = 0; i < n; ++i) out[i] = TexelPremultiplied<SourceKind::Alpha>(texels[columns[i]]);
        break;
    }
}

void SampleColumns(const SourceView& source, int row, const int32_t* columns, int n, uint32_t* out)
{
#if defined(__SSE2__)
    if (CanvasAvx2Enabled()) {
        switch (source.kind) {
        case SourceKind::Opaque:
            SampleColumnsAvx2<SourceKind::Opaque>(source, row, columns, n, out);
            return;
        case SourceKind::Keyed:
            SampleColumnsAvx2<SourceKind::Keyed>(source, row, columns, n, out);
            return;
        case SourceKind::Alpha:
            SampleColumnsAvx2<SourceKind::Alpha>(source, row, columns, n, out);
            return;
        }
    }
#endif
    SampleColumnsReference(source, row, columns, n, out);
}

SampleFn PickSampler(const SourceView& source, bool bilinear)
{
#if defined(__SSE2__)
    if (!bilinear && CanvasAvx2Enabled() && source.w <= 16384 && source.h <= 16384 && source.stride <= 16384) {
        switch (source.kind) {
        case SourceKind::Opaque:
            return SampleNearestWide<SourceKind::Opaque>;
        case SourceKind::Keyed:
            return SampleNearestWide<SourceKind::Keyed>;
        case SourceKind::Alpha:
            return SampleNearestWide<SourceKind::Alpha>;
        }
    }
    switch (source.kind) {
    case SourceKind::Opaque:
        return bilinear ? SampleBilinearBest<SourceKind::Opaque> : SampleNearestBest<SourceKind::Opaque>;
    case SourceKind::Keyed:
        return bilinear ? SampleBilinearBest<SourceKind::Keyed> : SampleNearestBest<SourceKind::Keyed>;
    case SourceKind::Alpha:
        break;
    }
    return bilinear ? SampleBilinearBest<SourceKind::Alpha> : SampleNearestBest<SourceKind::Alpha>;
#else
    return bilinear ? SampleBilinearReference : SampleNearestReference;
#endif
}

void SampleBilinearReference(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                             uint32_t* out)
{
    switch (source.kind) {
    case SourceKind::Opaque:
        SampleBilinearT<SourceKind::Opaque>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Keyed:
        SampleBilinearT<SourceKind::Keyed>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Alpha:
        SampleBilinearT<SourceKind::Alpha>(source, u, v, du, dv, n, out);
        break;
    }
}

void SampleBilinear(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out)
{
#if defined(__SSE2__)
    switch (source.kind) {
    case SourceKind::Opaque:
        SampleBilinearBest<SourceKind::Opaque>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Keyed:
        SampleBilinearBest<SourceKind::Keyed>(source, u, v, du, dv, n, out);
        break;
    case SourceKind::Alpha:
        SampleBilinearBest<SourceKind::Alpha>(source, u, v, du, dv, n, out);
        break;
    }
#else
    SampleBilinearReference(source, u, v, du, dv, n, out);
#endif
}

} // namespace kit
