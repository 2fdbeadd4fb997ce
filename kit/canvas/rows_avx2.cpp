// AVX2 row loops: rows_simd.cpp's lane arithmetic on 256-bit registers, eight pixels a step. Used only
// where the processor has AVX2; everything here is compiled for it function by function, and nothing
// with outside linkage but the two entry points.
#include "kit/canvas/rows_simd.h"
#include "kit/canvas/texels_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define VQ_AVX2 __attribute__((target("avx2")))
#define VQ_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace kit {
namespace {

// (u + (u >> 8)) >> 8 as the high half of u * 257, as in rows_simd.cpp.
VQ_AVX2_INLINE __m256i Div255x(__m256i t)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

VQ_AVX2_INLINE __m256i Mul255x(__m256i a, __m256i b)
{
    return Div255x(_mm256_mullo_epi16(a, b));
}

// Each pixel's alpha lane copied to its four lanes, in one byte shuffle.
VQ_AVX2_INLINE __m256i AlphaLanes(__m256i px)
{
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                            6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(px, spread);
}

template <SourceKind Kind>
VQ_AVX2_INLINE __m256i WithSourceAlpha(__m256i s)
{
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF), alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    if constexpr (Kind == SourceKind::Opaque) {
        return _mm256_or_si256(s, alphaMask);
    } else if constexpr (Kind == SourceKind::Keyed) {
        __m256i rgb = _mm256_and_si256(s, rgbMask);
        __m256i black = _mm256_cmpeq_epi32(rgb, _mm256_setzero_si256());
        return _mm256_or_si256(rgb, _mm256_andnot_si256(black, alphaMask));
    } else {
        return s;
    }
}

// Full: the parameter is 255, so k is sA itself.
template <int Mode, bool Scaled, bool Full>
VQ_AVX2_INLINE __m256i StraightLanes(__m256i c, __m256i d, __m256i p, __m256i scale)
{
    const __m256i full = _mm256_set1_epi16(255);
    __m256i sA = AlphaLanes(c);
    if (Scaled) c = Mul255x(c, scale);
    __m256i k = Full ? sA : Mul255x(sA, p);
    if constexpr (Mode == 0) {
        return Div255x(_mm256_add_epi16(_mm256_mullo_epi16(c, sA), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, sA))));
    } else if constexpr (Mode == 1) {
        return Div255x(_mm256_add_epi16(_mm256_mullo_epi16(c, k), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, k))));
    } else if constexpr (Mode == 2) {
        return _mm256_add_epi16(d, Mul255x(c, k));
    } else if constexpr (Mode == 3) {
        return _mm256_sub_epi16(d, Mul255x(c, k));
    } else if constexpr (Mode == 4) {
        __m256i none = _mm256_cmpeq_epi16(sA, _mm256_setzero_si256());
        return _mm256_or_si256(_mm256_and_si256(none, d), _mm256_andnot_si256(none, Mul255x(d, c)));
    } else if constexpr (Mode == 10) {
        return Div255x(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(full, c), k),
                                        _mm256_mullo_epi16(d, _mm256_sub_epi16(full, k))));
    } else {
        return Mul255x(d, _mm256_add_epi16(_mm256_sub_epi16(full, k), Mul255x(c, k)));
    }
}

template <int Mode, bool Scaled>
VQ_AVX2_INLINE __m256i PremultipliedLanes(__m256i pc, __m256i d, __m256i p, __m256i scale)
{
    const __m256i full = _mm256_set1_epi16(255);
    __m256i sA = AlphaLanes(pc);
    if (Scaled) pc = Mul255x(pc, scale);
    if constexpr (Mode == 0) {
        return _mm256_add_epi16(pc, Div255x(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, sA))));
    } else if constexpr (Mode == 1) {
        __m256i k = Mul255x(sA, p);
        return Div255x(_mm256_add_epi16(_mm256_mullo_epi16(pc, p), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, k))));
    } else if constexpr (Mode == 2) {
        return _mm256_add_epi16(d, Mul255x(pc, p));
    } else if constexpr (Mode == 3) {
        return _mm256_sub_epi16(d, Mul255x(pc, p));
    } else if constexpr (Mode == 4) {
        return Div255x(_mm256_mullo_epi16(d, _mm256_add_epi16(_mm256_sub_epi16(full, sA), pc)));
    } else if constexpr (Mode == 10) {
        __m256i k = Mul255x(sA, p);
        return Div255x(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(sA, pc), p),
                                        _mm256_mullo_epi16(d, _mm256_sub_epi16(full, k))));
    } else {
        __m256i k = Mul255x(sA, p);
        return Mul255x(d, _mm256_add_epi16(_mm256_sub_epi16(full, k), Mul255x(pc, p)));
    }
}

// Eight pixels per step; returns how many were done (the rest go to the portable loop).
template <bool Premultiplied, int Mode, SourceKind Kind, bool Scaled, bool Full>
VQ_AVX2 int RowLoop(uint32_t* dst, const uint32_t* src, int n, const Brush& brush)
{
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i p = _mm256_set1_epi16(short(brush.param));
    const ColourScale& c = brush.scale;
    const __m256i scale = _mm256_setr_epi16(short(c.b), short(c.g), short(c.r), 255, short(c.b), short(c.g),
                                            short(c.r), 255, short(c.b), short(c.g), short(c.r), 255, short(c.b),
                                            short(c.g), short(c.r), 255);
    int i = 0;
    if constexpr (!Premultiplied && Mode == 0 && Kind == SourceKind::Keyed && !Scaled) {
        // Every source alpha is 0 or 255: each pixel is either kept or replaced, with no arithmetic.
        const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
        for (; i + 8 <= n; i += 8) {
            __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), zero);
            if (_mm256_movemask_epi8(keep) == -1) continue;
            __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                                _mm256_blendv_epi8(_mm256_or_si256(s, opaque), d, keep));
        }
        return i;
    }
    // Where the blend gives back the source colour at alpha 255 (none, and alpha at full strength,
    // unscaled), a step of solid pixels is a copy. (Checking steps that mix solid and transparent pixels
    // costs the part-covered steps more than it saves.)
    constexpr bool kSolidCopies = !Scaled && (Mode == 0 || (Mode == 1 && Full && !Premultiplied));
    const __m256i alphaMask = opaque;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (!Premultiplied) s = WithSourceAlpha<Kind>(s);
        // Eight transparent pixels change nothing in any mode.
        if (_mm256_testz_si256(s, alphaMask)) continue;
        if constexpr (kSolidCopies) {
            if (_mm256_testc_si256(s, alphaMask)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
                continue;
            }
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        __m256i lo, hi;
        if constexpr (Premultiplied) {
            lo = PremultipliedLanes<Mode, Scaled>(sLo, dLo, p, scale);
            hi = PremultipliedLanes<Mode, Scaled>(sHi, dHi, p, scale);
        } else {
            lo = StraightLanes<Mode, Scaled, Full>(sLo, dLo, p, scale);
            hi = StraightLanes<Mode, Scaled, Full>(sHi, dHi, p, scale);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    return i;
}

using RowFn = int (*)(uint32_t*, const uint32_t*, int, const Brush&);

template <bool Premultiplied, int Mode, SourceKind Kind>
RowFn PickScaled(const Brush& brush)
{
    if (!Premultiplied && brush.param == 255)
        return brush.scale.IsIdentity() ? RowLoop<Premultiplied, Mode, Kind, false, true>
                                        : RowLoop<Premultiplied, Mode, Kind, true, true>;
    return brush.scale.IsIdentity() ? RowLoop<Premultiplied, Mode, Kind, false, false>
                                    : RowLoop<Premultiplied, Mode, Kind, true, false>;
}

template <bool Premultiplied, SourceKind Kind>
RowFn PickMode(const Brush& brush)
{
    return ForBlendMode(brush.mode, [&]<int Mode>() { return PickScaled<Premultiplied, Mode, Kind>(brush); });
}

// One source column blended into side-by-side destination columns, each at its own parameter: eight
// columns a step along each row, the parameter lanes settled once per chunk of columns.
template <int Mode, SourceKind Kind, bool Scaled>
VQ_AVX2 int ColumnsLoop(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int n, int h,
                        const Brush& brush, const uint8_t* params)
{
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int(0xFF000000u));
    const ColourScale& c = brush.scale;
    const __m256i scale = _mm256_setr_epi16(short(c.b), short(c.g), short(c.r), 255, short(c.b), short(c.g),
                                            short(c.r), 255, short(c.b), short(c.g), short(c.r), 255, short(c.b),
                                            short(c.g), short(c.r), 255);
    // Modes that ignore the parameter never hide a column; the others leave it alone at 0.
    constexpr bool kParamHides = Mode != 0 && Mode != 4;
    constexpr int kChunk = 32; // steps of eight columns
    const int steps = n / 8;
    for (int first = 0; first < steps; first += kChunk) {
        const int count = steps - first < kChunk ? steps - first : kChunk;
        __m256i pLo[kChunk], pHi[kChunk], hidden[kChunk];
        for (int g = 0; g < count; ++g) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(params + 8 * (first + g)));
            // Each column's parameter in all four bytes of its pixel, then widened as the pixels are.
            const __m256i spread = _mm256_mullo_epi32(_mm256_cvtepu8_epi32(bytes), _mm256_set1_epi32(0x01010101));
            pLo[g] = _mm256_unpacklo_epi8(spread, zero);
            pHi[g] = _mm256_unpackhi_epi8(spread, zero);
            hidden[g] = _mm256_cmpeq_epi32(spread, zero);
        }
        uint32_t* row = dst + 8 * size_t(first);
        const uint32_t* from = src;
        for (int y = 0; y < h; ++y, row += dstStride, from += srcStride) {
            const __m256i s = WithSourceAlpha<Kind>(_mm256_set1_epi32(int(from[0])));
            // A transparent source pixel changes no column of its row.
            if (_mm256_testz_si256(s, opaque)) continue;
            const __m256i sLo = _mm256_unpacklo_epi8(s, zero);
            if constexpr ((Mode == 2 || Mode == 3) && !Scaled) {
                // Add and subtract move each channel by Mul255(c, k), saturating: the amounts as bytes,
                // then one saturating byte step on the destination.
                const __m256i sA = AlphaLanes(sLo);
                for (int g = 0; g < count; ++g) {
                    __m256i* at = reinterpret_cast<__m256i*>(row + 8 * g);
                    const __m256i d = _mm256_loadu_si256(at);
                    const __m256i amount = _mm256_packus_epi16(Mul255x(sLo, Mul255x(sA, pLo[g])),
                                                               Mul255x(sLo, Mul255x(sA, pHi[g])));
                    __m256i out = Mode == 2 ? _mm256_adds_epu8(d, amount) : _mm256_subs_epu8(d, amount);
                    out = _mm256_blendv_epi8(_mm256_or_si256(out, opaque), d, hidden[g]);
                    _mm256_storeu_si256(at, out);
                }
                continue;
            }
            for (int g = 0; g < count; ++g) {
                __m256i* at = reinterpret_cast<__m256i*>(row + 8 * g);
                const __m256i d = _mm256_loadu_si256(at);
                const __m256i lo = StraightLanes<Mode, Scaled, false>(sLo, _mm256_unpacklo_epi8(d, zero), pLo[g], scale);
                const __m256i hi = StraightLanes<Mode, Scaled, false>(sLo, _mm256_unpackhi_epi8(d, zero), pHi[g], scale);
                __m256i out = _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
                if constexpr (kParamHides) out = _mm256_blendv_epi8(out, d, hidden[g]);
                _mm256_storeu_si256(at, out);
            }
        }
    }
    return steps * 8;
}

using ColumnsFn = int (*)(uint32_t*, size_t, const uint32_t*, size_t, int, int, const Brush&, const uint8_t*);

template <SourceKind Kind>
ColumnsFn PickColumnsMode(const Brush& brush)
{
    const bool scaled = !brush.scale.IsIdentity();
    return ForBlendMode(brush.mode, [&]<int Mode>() -> ColumnsFn {
        return scaled ? ColumnsLoop<Mode, Kind, true> : ColumnsLoop<Mode, Kind, false>;
    });
}

} // namespace

int BlendColumnsAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int n, int h,
                     SourceKind kind, const Brush& brush, const uint8_t* params)
{
    ColumnsFn fn = kind == SourceKind::Opaque  ? PickColumnsMode<SourceKind::Opaque>(brush)
                   : kind == SourceKind::Keyed ? PickColumnsMode<SourceKind::Keyed>(brush)
                                               : PickColumnsMode<SourceKind::Alpha>(brush);
    return fn ? fn(dst, dstStride, src, srcStride, n, h, brush, params) : 0;
}

VQ_AVX2 int FillRowAvx2(uint32_t* dst, int n, uint32_t c, const Brush& brush)
{
    const uint32_t p = brush.param;
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    if (brush.mode == BlendModeAdd) {
        const uint32_t add =
            (Mul255((c >> 16) & 0xFF, p) << 16) | (Mul255((c >> 8) & 0xFF, p) << 8) | Mul255(c & 0xFF, p);
        const __m256i k = _mm256_set1_epi32(int(add));
        for (; i + 8 <= n; i += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), k));
        }
    } else if (brush.mode == BlendModeAlpha) {
        // c * p is the same for every pixel: one multiply per lane is left for the destination.
        const __m256i cp =
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(int(c)), zero), _mm256_set1_epi16(short(p)));
        const __m256i keep = _mm256_set1_epi16(short(255 - p)), opaque = _mm256_set1_epi32(int(0xFF000000u));
        for (; i + 8 <= n; i += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(dst + i);
            const __m256i d = _mm256_loadu_si256(at);
            const __m256i lo = Div255x(_mm256_add_epi16(cp, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep)));
            const __m256i hi = Div255x(_mm256_add_epi16(cp, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep)));
            _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
        }
    }
    return i;
}

SimdRowFn PickBlendRowAvx2(SourceKind kind, const Brush& brush)
{
    return kind == SourceKind::Opaque  ? PickMode<false, SourceKind::Opaque>(brush)
           : kind == SourceKind::Keyed ? PickMode<false, SourceKind::Keyed>(brush)
                                       : PickMode<false, SourceKind::Alpha>(brush);
}

int BlendRowAvx2(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    RowFn fn = PickBlendRowAvx2(kind, brush);
    return fn ? fn(dst, src, n, brush) : 0;
}

SimdRowFn PickBlendRowPremultipliedAvx2(const Brush& brush)
{
    return PickMode<true, SourceKind::Alpha>(brush);
}

int BlendRowPremultipliedAvx2(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    RowFn fn = PickMode<true, SourceKind::Alpha>(brush);
    return fn ? fn(dst, samples, n, brush) : 0;
}


namespace {

// Eight texels blended onto eight destination pixels as RowLoop<true, Mode, ...> blends their samples.
template <int Mode, SourceKind Kind, bool Scaled>
VQ_AVX2_INLINE __m256i BlendTexels(__m256i t, __m256i d, __m256i p, __m256i scale)
{
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int(0xFF000000u));
    __m256i pcLo, pcHi;
    PremultipliedHalves<Kind>(t, &pcLo, &pcHi);
    if constexpr ((Mode == 2 || Mode == 3) && !Scaled) {
        // d +/- Mul255(pc, p), saturating: the amounts are bytes, so one saturating byte step does it.
        const __m256i amount = _mm256_packus_epi16(Mul255x(pcLo, p), Mul255x(pcHi, p));
        return _mm256_or_si256(Mode == 2 ? _mm256_adds_epu8(d, amount) : _mm256_subs_epu8(d, amount), opaque);
    } else {
        const __m256i lo = PremultipliedLanes<Mode, Scaled>(pcLo, _mm256_unpacklo_epi8(d, zero), p, scale);
        const __m256i hi = PremultipliedLanes<Mode, Scaled>(pcHi, _mm256_unpackhi_epi8(d, zero), p, scale);
        return _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
    }
}

// Source offsets of eight steps; Clamp keeps each coordinate on the image as the portable sampler does.
template <bool Clamp>
VQ_AVX2_INLINE __m256i TexelOffsets(__m256i cu, __m256i cv, __m256i stride, __m256i lastX, __m256i lastY)
{
    __m256i x = _mm256_srai_epi32(cu, 16), y = _mm256_srai_epi32(cv, 16);
    if constexpr (Clamp) {
        const __m256i zero = _mm256_setzero_si256();
        x = _mm256_max_epi32(_mm256_min_epi32(x, lastX), zero);
        y = _mm256_max_epi32(_mm256_min_epi32(y, lastY), zero);
    }
    return _mm256_add_epi32(_mm256_mullo_epi32(y, stride), x);
}

// A draw's constants as lanes, set once for all its rows.
struct NearestLanes {
    __m256i p, scale, stride, lastX, lastY, stepU, stepV, uSteps, vSteps;
    const int* base;
};

template <int Mode, SourceKind Kind, bool Scaled, bool Clamp>
VQ_AVX2_INLINE void NearestRunSteps(const NearestLanes& k, uint32_t* dst, int32_t u, int32_t v, int n)
{
    __m256i cu = _mm256_add_epi32(_mm256_set1_epi32(u), k.uSteps);
    __m256i cv = _mm256_add_epi32(_mm256_set1_epi32(v), k.vSteps);
    int i = 0;
    for (; i + 8 <= n; i += 8, cu = _mm256_add_epi32(cu, k.stepU), cv = _mm256_add_epi32(cv, k.stepV)) {
        const __m256i t = _mm256_i32gather_epi32(k.base, TexelOffsets<Clamp>(cu, cv, k.stride, k.lastX, k.lastY), 4);
        __m256i* at = reinterpret_cast<__m256i*>(dst + i);
        if constexpr (Mode == 0 && Kind == SourceKind::Alpha && !Scaled) {
            // Sprites drawn plainly are mostly wholly clear or wholly solid: eight clear texels leave the
            // row alone, and eight solid ones are copied as they are (premultiplying keeps them).
            const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
            if (_mm256_testz_si256(t, alphaMask)) continue;
            if (_mm256_testc_si256(t, alphaMask)) {
                _mm256_storeu_si256(at, t);
                continue;
            }
        }
        _mm256_storeu_si256(at, BlendTexels<Mode, Kind, Scaled>(t, _mm256_loadu_si256(at), k.p, k.scale));
    }
    if (i < n) {
        // The last one to seven steps as one masked step: lanes past the run read and write nothing. (A
        // transparent texel gives back its destination pixel, which is opaque, so writing it changes nothing.)
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i t = _mm256_mask_i32gather_epi32(
            _mm256_setzero_si256(), k.base, TexelOffsets<Clamp>(cu, cv, k.stride, k.lastX, k.lastY), live, 4);
        int* at = reinterpret_cast<int*>(dst + i);
        _mm256_maskstore_epi32(at, live,
                               BlendTexels<Mode, Kind, Scaled>(t, _mm256_maskload_epi32(at, live), k.p, k.scale));
    }
}

// ToFixed of two values known to lie far inside its limits: the same rounding (half away from zero, the
// half's sign taken from the value: at -0.0 that gives 0 as ToFixed does), without the clamping.
VQ_AVX2_INLINE void FixedPairInReach(__m128d values, int64_t* first, int64_t* second)
{
    const __m128d scaled = _mm_mul_pd(values, _mm_set1_pd(65536.0));
    const __m128d rounded = _mm_add_pd(scaled, _mm_or_pd(_mm_set1_pd(0.5), _mm_and_pd(scaled, _mm_set1_pd(-0.0))));
    *first = _mm_cvttsd_si64(rounded);
    *second = _mm_cvttsd_si64(_mm_unpackhi_pd(rounded, rounded));
}

template <int Mode, SourceKind Kind, bool Scaled>
VQ_AVX2 void NearestSpansLoop(const NearestRun& r, const SpanRun* spans, int count)
{
    // Everything a row needs, copied out first: the rows' stores could otherwise alias the run's fields.
    const ColourScale c = r.brush.scale;
    const NearestLanes k = {
        _mm256_set1_epi16(short(r.brush.param)),
        _mm256_setr_epi16(short(c.b), short(c.g), short(c.r), 255, short(c.b), short(c.g), short(c.r), 255, short(c.b),
                          short(c.g), short(c.r), 255, short(c.b), short(c.g), short(c.r), 255),
        _mm256_set1_epi32(r.stride),
        _mm256_set1_epi32(r.w - 1),
        _mm256_set1_epi32(r.h - 1),
        _mm256_set1_epi32(r.uStride8),
        _mm256_set1_epi32(r.vStride8),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(r.uSteps)),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(r.vSteps)),
        reinterpret_cast<const int*>(r.origin),
    };
    const TexMap m = r.map;
    const int64_t du = r.du, dv = r.dv;
    const uint64_t width = uint64_t(r.w) << 16, height = uint64_t(r.h) << 16;
    uint32_t* const target = r.target;
    const size_t targetStride = r.targetStride;
    // u and v side by side: the same products and sums, in the same order, as m.u0 + m.ux * X + m.uy * Y.
    const __m128d base = _mm_setr_pd(m.u0, m.v0), acrossX = _mm_setr_pd(m.ux, m.vx), downY = _mm_setr_pd(m.uy, m.vy);
    for (const SpanRun* span = spans; span < spans + count; ++span) {
        uint32_t* row = target + size_t(span->y) * targetStride;
        const __m128d rowPart = _mm_mul_pd(downY, _mm_set1_pd(span->y + 0.5));
        // Runs start from exact coordinates every 256 pixels from where the whole region's run starts; most
        // spans are one run.
        const int x0 = span->x0, x1 = span->x1, x2 = span->x2;
        const bool oneRun = x2 - x0 <= 256;
        for (int at = oneRun ? x0 : x0 + int(unsigned(x1 - x0) & ~255u); at < x2; at += 256) {
            const int x = oneRun ? x1 : at > x1 ? at : x1;
            const int n = oneRun ? x2 - x1 : (x2 - at < 256 ? x2 : at + 256) - x;
            // Every coordinate of the draw fits 32-bit lanes (checked once for the clip).
            const __m128d uv = _mm_add_pd(_mm_add_pd(base, _mm_mul_pd(acrossX, _mm_set1_pd(at + 0.5))), rowPart);
            int64_t u, v;
            FixedPairInReach(uv, &u, &v);
            u += int64_t(x - at) * du;
            v += int64_t(x - at) * dv;
            const int64_t uLast = u + int64_t(n - 1) * du, vLast = v + int64_t(n - 1) * dv;
            // Most runs lie on the image from end to end and need no clamping.
            if (uint64_t(u) < width && uint64_t(uLast) < width && uint64_t(v) < height && uint64_t(vLast) < height)
                NearestRunSteps<Mode, Kind, Scaled, false>(k, row + x, int32_t(u), int32_t(v), n);
            else
                NearestRunSteps<Mode, Kind, Scaled, true>(k, row + x, int32_t(u), int32_t(v), n);
        }
    }
}

template <SourceKind Kind>
NearestSpansFn PickNearestSpansMode(const Brush& brush)
{
    const bool scaled = !brush.scale.IsIdentity();
    return ForBlendMode(brush.mode, [&]<int Mode>() -> NearestSpansFn {
        return scaled ? NearestSpansLoop<Mode, Kind, true> : NearestSpansLoop<Mode, Kind, false>;
    });
}

} // namespace

NearestSpansFn PickNearestSpansAvx2(const Surface& surface, const SourceView& source, const TexMap& map,
                                    const Brush& brush, int64_t du, int64_t dv, NearestRun* run)
{
    // Offsets in 32-bit lanes need the view to be at most 16384 square.
    constexpr int kLargest = 16384;
    if (source.w <= 0 || source.h <= 0 || source.w > kLargest || source.h > kLargest || source.stride > size_t(kLargest))
        return nullptr;
    // Coordinates within 2^14 texels of the image at every corner of the clip, so everywhere inside it: every
    // run's coordinates, first to last, then fit 32-bit lanes with room to spare.
    constexpr double kReach = 16384;
    for (int corner = 0; corner < 4; ++corner) {
        const double X = corner & 1 ? surface.clipX2 : surface.clipX1, Y = corner & 2 ? surface.clipY2 : surface.clipY1;
        const double u = map.u0 + map.ux * X + map.uy * Y, v = map.v0 + map.vx * X + map.vy * Y;
        if (!(std::fabs(u) < kReach && std::fabs(v) < kReach)) return nullptr;
    }
    // At parameter 0 every mode but none and multiply leaves the row alone; the long way knows that.
    if (brush.param == 0 && brush.mode != BlendModeNone && brush.mode != BlendModeMultiply) return nullptr;
    NearestSpansFn fn = source.kind == SourceKind::Opaque  ? PickNearestSpansMode<SourceKind::Opaque>(brush)
                        : source.kind == SourceKind::Keyed ? PickNearestSpansMode<SourceKind::Keyed>(brush)
                                                           : PickNearestSpansMode<SourceKind::Alpha>(brush);
    if (!fn) return nullptr;
    for (int i = 0; i < 8; ++i) {
        run->uSteps[i] = int32_t(uint32_t(uint64_t(du) * uint64_t(i)));
        run->vSteps[i] = int32_t(uint32_t(uint64_t(dv) * uint64_t(i)));
    }
    run->uStride8 = int32_t(uint32_t(uint64_t(du) * 8));
    run->vStride8 = int32_t(uint32_t(uint64_t(dv) * 8));
    run->origin = source.origin;
    run->stride = int32_t(source.stride);
    run->w = source.w;
    run->h = source.h;
    run->du = du;
    run->dv = dv;
    run->brush = brush;
    run->target = surface.origin;
    run->targetStride = surface.stride;
    run->map = map;
    return fn;
}

namespace {

// The walk's four bounds side by side in one register (two lower, two upper): each row takes one step of all
// four, and the larger lower and smaller upper bound, in a handful of instructions.
template <bool Anchored>
VQ_AVX2_INLINE int FourBoundRunsLoop(FourBounds& b, FourBounds* starts, int64_t startLo, int y, int rows, int64_t lo,
                                     int64_t hi, SpanRun* runs)
{
    __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.q));
    __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.r));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.d));
    const __m256i dq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.dq));
    const __m256i dr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.dr));
    // The whole region's two lower bounds, each in two lanes: its run's start on each row.
    __m256i sq, sr, sd, sdq, sdr;
    if constexpr (Anchored) {
        sq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts->q));
        sr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts->r));
        sd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts->d));
        sdq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts->dq));
        sdr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts->dr));
    }
    const __m256i one = _mm256_set1_epi64x(1);
    int count = 0;
    for (int k = 0; k < rows; ++k) {
        // Each lane against its partner: the larger of the lower pair, the smaller of the upper pair.
        const __m256i other = _mm256_permute4x64_epi64(q, 0xB1);
        const __m256i greater = _mm256_cmpgt_epi64(q, other);
        const __m256i larger = _mm256_blendv_epi8(other, q, greater), smaller = _mm256_blendv_epi8(q, other, greater);
        int64_t l = _mm_cvtsi128_si64(_mm256_castsi256_si128(larger));
        int64_t h = _mm_cvtsi128_si64(_mm256_extracti128_si256(smaller, 1));
        l = l > lo ? l : lo;
        h = h < hi ? h : hi;
        int64_t x0 = l;
        if constexpr (Anchored) {
            const __m256i otherStart = _mm256_permute4x64_epi64(sq, 0xB1);
            const __m256i start = _mm256_blendv_epi8(otherStart, sq, _mm256_cmpgt_epi64(sq, otherStart));
            x0 = _mm_cvtsi128_si64(_mm256_castsi256_si128(start));
            x0 = x0 > startLo ? x0 : startLo;
            sr = _mm256_add_epi64(sr, sdr);
            const __m256i noCarry = _mm256_cmpgt_epi64(sd, sr);
            sq = _mm256_add_epi64(_mm256_add_epi64(sq, sdq), _mm256_andnot_si256(noCarry, one));
            sr = _mm256_sub_epi64(sr, _mm256_andnot_si256(noCarry, sd));
        }
        runs[count] = {y + k, int(x0), int(l), int(h)};
        count += l < h;
        // Step: r += dr; a carry where r >= d adds one to q and takes d from r.
        r = _mm256_add_epi64(r, dr);
        const __m256i noCarry = _mm256_cmpgt_epi64(d, r);
        q = _mm256_add_epi64(_mm256_add_epi64(q, dq), _mm256_andnot_si256(noCarry, one));
        r = _mm256_sub_epi64(r, _mm256_andnot_si256(noCarry, d));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.q), q);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.r), r);
    if constexpr (Anchored) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(starts->q), sq);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(starts->r), sr);
    }
    return count;
}

} // namespace

VQ_AVX2 int FourBoundRunsAvx2(FourBounds& b, FourBounds* starts, int64_t startLo, int y, int rows, int64_t lo,
                               int64_t hi, SpanRun* runs)
{
    return starts ? FourBoundRunsLoop<true>(b, starts, startLo, y, rows, lo, hi, runs)
                  : FourBoundRunsLoop<false>(b, nullptr, 0, y, rows, lo, hi, runs);
}

} // namespace kit

#else

namespace kit {

SimdRowFn PickBlendRowAvx2(SourceKind, const Brush&)
{
    return nullptr;
}

int BlendRowAvx2(uint32_t*, const uint32_t*, int, SourceKind, const Brush&)
{
    return 0;
}

int BlendRowPremultipliedAvx2(uint32_t*, const uint32_t*, int, const Brush&)
{
    return 0;
}

SimdRowFn PickBlendRowPremultipliedAvx2(const Brush&)
{
    return nullptr;
}

int BlendColumnsAvx2(uint32_t*, size_t, const uint32_t*, size_t, int, int, SourceKind, const Brush&, const uint8_t*)
{
    return 0;
}

int FillRowAvx2(uint32_t*, int, uint32_t, const Brush&)
{
    return 0;
}

NearestSpansFn PickNearestSpansAvx2(const Surface&, const SourceView&, const TexMap&, const Brush&, int64_t, int64_t,
                                    NearestRun*)
{
    return nullptr;
}

int FourBoundRunsAvx2(FourBounds&, FourBounds*, int64_t, int, int, int64_t, int64_t, SpanRun*)
{
    return 0;
}

} // namespace kit

#endif
