// SSE2 row loops (every x86-64 processor has SSE2). Four pixels at a time, two per register as 16-bit
// lanes; the blend arithmetic is blend.h's, lane by lane, so the bytes are the portable loops' bytes.
// Where the processor has AVX2, rows_avx2.cpp takes the bulk of each row first.
#include "kit/canvas/rows_simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace kit {

#if defined(__SSE2__)
namespace {

// Div255 on every 16-bit lane; exact for lanes up to 65152 (see blend.h). (u + (u >> 8)) >> 8 is the
// high half of u * 257, one multiply in place of two adds and two shifts.
inline __m128i Div255x(__m128i t)
{
    // Adding 128 before the multiply rounds to nearest instead of truncating: 255*255 = 65025
    // gives ((65025 + 128) * 257) >> 16 = 255, and 128 gives 1. The add is a plain 16-bit add,
    // which is why lanes must stay within the stated bound.
    return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i Mul255x(__m128i a, __m128i b)
{
    // Both operands must be at most 255, so the low 16 bits of the product hold all of it (at most
    // 65025) and it stays inside Div255x's exact range: 200 * 128 = 25600 becomes 100.
    return Div255x(_mm_mullo_epi16(a, b));
}

// Each pixel's alpha lane copied to its four lanes.
inline __m128i AlphaLanes(__m128i px)
{
    // After unpacking, each pixel fills four 16-bit lanes in byte order B, G, R, A, so lane 3 of
    // each 64-bit half is alpha; shuffle 0xFF selects lane 3 into all four lanes of that half.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}

// The colour-scale multipliers as lanes (B, G, R, 255 for alpha, twice).
inline __m128i ScaleLanes(const ColourScale& s)
{
    // The alpha lane multiplies by 255, and Mul255x(x, 255) gives back x, so scaling never changes
    // alpha; for example 200 * 255 = 51000 gives 200.
    return _mm_setr_epi16(short(s.b), short(s.g), short(s.r), 255, short(s.b), short(s.g), short(s.r), 255);
}

// Source pixels with the transparency rule's alpha in their top byte.
template <SourceKind Kind>
inline __m128i WithSourceAlpha(__m128i s)
{
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF), alphaMask = _mm_set1_epi32(int(0xFF000000u));
    // Opaque sources get alpha 255 whatever their top byte holds.
    if constexpr (Kind == SourceKind::Opaque) {
        return _mm_or_si128(s, alphaMask);
    } else if constexpr (Kind == SourceKind::Keyed) {
        // Keyed sources drop their own alpha byte: pure black (all colour bytes zero) gets alpha
        // 0, and any other colour gets 255.
        __m128i rgb = _mm_and_si128(s, rgbMask);
        __m128i black = _mm_cmpeq_epi32(rgb, _mm_setzero_si128());
        return _mm_or_si128(rgb, _mm_andnot_si128(black, alphaMask));
    } else {
        // Alpha sources keep the alpha they carry.
        return s;
    }
}

// Two pixels of straight colour c (alpha lane = sA) over d, for one blend mode. Full: the parameter is 255,
// so k is sA itself.
template <int Mode, bool Scaled, bool Full>
inline __m128i StraightLanes(__m128i c, __m128i d, __m128i p, __m128i scale)
{
    const __m128i full = _mm_set1_epi16(255);
    // sA is taken before scaling, and scaling keeps the alpha lane anyway, so the weight never
    // depends on the colour scale.
    __m128i sA = AlphaLanes(c);
    if (Scaled) c = Mul255x(c, scale);
    // k is the strength-weighted alpha, sA * param / 255, used by every mode except 0.
    __m128i k = Full ? sA : Mul255x(sA, p);
    if constexpr (Mode == 0) {
        // Mode 0 ignores the parameter: (c*sA + d*(255 - sA)) / 255, for example c = 200, sA =
        // 128, d = 100 gives 38300 / 255 = 150.
        return Div255x(_mm_add_epi16(_mm_mullo_epi16(c, sA), _mm_mullo_epi16(d, _mm_sub_epi16(full, sA))));
    } else if constexpr (Mode == 1) {
        return Div255x(_mm_add_epi16(_mm_mullo_epi16(c, k), _mm_mullo_epi16(d, _mm_sub_epi16(full, k))));
    } else if constexpr (Mode == 2) {
        return _mm_add_epi16(d, Mul255x(c, k)); // the pack saturates at 255
    } else if constexpr (Mode == 3) {
        return _mm_sub_epi16(d, Mul255x(c, k)); // the pack saturates at 0
    } else if constexpr (Mode == 4) {
        __m128i none = _mm_cmpeq_epi16(sA, _mm_setzero_si128());
        // The mask is all ones only where the pixel's alpha is 0. Because sA is spread over a
        // pixel's four lanes, the whole pixel keeps d, and otherwise every channel becomes
        // d*c/255.
        return _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, Mul255x(d, c)));
    } else if constexpr (Mode == 10) {
        // Like mode 1, but blends the inverted colour 255 - c.
        return Div255x(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, c), k),
                                     _mm_mullo_epi16(d, _mm_sub_epi16(full, k))));
    } else {
        // The multiplier runs from 255 at k = 0 down to c at k = 255, and never exceeds 255
        // because c*k/255 is at most k.
        return Mul255x(d, _mm_add_epi16(_mm_sub_epi16(full, k), Mul255x(c, k)));
    }
}

// Two premultiplied samples pc (alpha lane = sA) over d.
template <int Mode, bool Scaled>
inline __m128i PremultipliedLanes(__m128i pc, __m128i d, __m128i p, __m128i scale)
{
    const __m128i full = _mm_set1_epi16(255);
    __m128i sA = AlphaLanes(pc);
    if (Scaled) pc = Mul255x(pc, scale);
    if constexpr (Mode == 0) {
        // The colour already carries its alpha, so only the destination is weighted: pc + d*(255 -
        // sA)/255.
        return _mm_add_epi16(pc, Div255x(_mm_mullo_epi16(d, _mm_sub_epi16(full, sA))));
    } else if constexpr (Mode == 1) {
        __m128i k = Mul255x(sA, p);
        return Div255x(_mm_add_epi16(_mm_mullo_epi16(pc, p), _mm_mullo_epi16(d, _mm_sub_epi16(full, k))));
    } else if constexpr (Mode == 2) {
        return _mm_add_epi16(d, Mul255x(pc, p));
    } else if constexpr (Mode == 3) {
        return _mm_sub_epi16(d, Mul255x(pc, p));
    } else if constexpr (Mode == 4) {
        // Destination times (255 - sA + pc) / 255, where pc is the sample already weighted by its
        // own alpha.
        return Div255x(_mm_mullo_epi16(d, _mm_add_epi16(_mm_sub_epi16(full, sA), pc)));
    } else if constexpr (Mode == 10) {
        __m128i k = Mul255x(sA, p);
        // Inverts within the sample's own coverage: sA - pc takes the place of 255 - c.
        return Div255x(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(sA, pc), p),
                                     _mm_mullo_epi16(d, _mm_sub_epi16(full, k))));
    } else {
        __m128i k = Mul255x(sA, p);
        return Mul255x(d, _mm_add_epi16(_mm_sub_epi16(full, k), Mul255x(pc, p)));
    }
}

// The whole-row loop: four pixels per step, the remainder left to the portable loop (returns how many
// pixels were done).
template <bool Premultiplied, int Mode, SourceKind Kind, bool Scaled, bool Full>
int RowLoop(uint32_t* dst, const uint32_t* src, int n, const Brush& brush)
{
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i p = _mm_set1_epi16(short(brush.param)), scale = ScaleLanes(brush.scale);
    int i = 0;
    // This shortcut is chosen at compile time, only for keyed, unscaled sources in mode 0, where
    // sA is 0 or 255 so the blend reduces to a select.
    if constexpr (!Premultiplied && Mode == 0 && Kind == SourceKind::Keyed && !Scaled) {
        // Every source alpha is 0 or 255: each pixel is either kept or replaced, with no arithmetic.
        const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 4 <= n; i += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(s, rgbMask), zero);
            // A step whose four pixels are all black writes nothing, and the destination is not
            // even loaded.
            if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            // put holds s with alpha forced to 255 in replaced lanes and zero in kept lanes, so
            // OR-ing in the kept destination merges them.
            __m128i put = _mm_andnot_si128(keep, _mm_or_si128(s, opaque));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(keep, d), put));
        }
        // i is the largest multiple of 4 not above n; the caller finishes the last n % 4 pixels.
        return i;
    }
    // Where the blend gives back the source colour at alpha 255 (none, and alpha at full strength,
    // unscaled), a step of solid pixels is a copy.
    constexpr bool kSolidCopies = !Scaled && (Mode == 0 || (Mode == 1 && Full && !Premultiplied));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Premultiplied samples already carry their alpha; straight ones get it from the
        // transparency rule first.
        if (!Premultiplied) s = WithSourceAlpha<Kind>(s);
        // Four transparent pixels change nothing in any mode.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xFFFF) continue;
        if constexpr (kSolidCopies) {
            // For premultiplied mode 0 this holds because sA = 255 reduces pc + d*0 to pc.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                continue;
            }
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo, hi;
        if constexpr (Premultiplied) {
            // unpacklo widens pixels 0 and 1 to 16-bit lanes, unpackhi pixels 2 and 3.
            lo = PremultipliedLanes<Mode, Scaled>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), p, scale);
            hi = PremultipliedLanes<Mode, Scaled>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), p, scale);
        } else {
            lo = StraightLanes<Mode, Scaled, Full>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), p, scale);
            hi = StraightLanes<Mode, Scaled, Full>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), p, scale);
        }
        // packus clamps each lane to 0..255, which is what the add and subtract modes rely on, and
        // the alpha byte is then forced to 255, so every written pixel is opaque.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    return i;
}

using RowFn = int (*)(uint32_t*, const uint32_t*, int, const Brush&);

// Picks one of four compiled loops from two run-time facts, whether the scale is the identity and
// whether the parameter is 255, so the per-pixel loop holds no such tests.
template <bool Premultiplied, int Mode, SourceKind Kind>
RowFn PickScaled(const Brush& brush)
{
    // Only straight sources use the shortcut for parameter 255 (premultiplied ones multiply by it anyway).
    if (!Premultiplied && brush.param == 255)
        return brush.scale.IsIdentity() ? RowLoop<Premultiplied, Mode, Kind, false, true>
                                        : RowLoop<Premultiplied, Mode, Kind, true, true>;
    // Premultiplied loops always land here with Full false.
    return brush.scale.IsIdentity() ? RowLoop<Premultiplied, Mode, Kind, false, false>
                                    : RowLoop<Premultiplied, Mode, Kind, true, false>;
}

template <bool Premultiplied, SourceKind Kind>
RowFn PickMode(const Brush& brush)
{
    // ForBlendMode turns the run-time mode into the template argument Mode; callers test the
    // resulting pointer for null before writing anything.
    return ForBlendMode(brush.mode, [&]<int Mode>() { return PickScaled<Premultiplied, Mode, Kind>(brush); });
}

} // namespace

// Pixels pass through up to three stages in order: the AVX2 bulk, then this file's loop in steps
// of four, then the reference loop for what is left. Without AVX2, n = 10 gives 8 pixels here and
// 2 to the reference loop.
bool BlendRowSimd(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    // This copy handles every pixel itself, including its own tail, and never needs the AVX2 or
    // reference loops.
    if (brush.mode == BlendModeNone && kind == SourceKind::Opaque && brush.scale.IsIdentity()) {
        // A straight copy; the alpha byte is made opaque on the way.
        const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(s, opaque));
        }
        for (; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
        return true;
    }
    RowFn fn = kind == SourceKind::Opaque  ? PickMode<false, SourceKind::Opaque>(brush)
               : kind == SourceKind::Keyed ? PickMode<false, SourceKind::Keyed>(brush)
                                           : PickMode<false, SourceKind::Alpha>(brush);
    // The loop is picked before the AVX2 call, so a false return means no pixel of the row was
    // written.
    if (!fn) return false;
    int done = CanvasAvx2Enabled() ? BlendRowAvx2(dst, src, n, kind, brush) : 0;
    done += fn(dst + done, src + done, n - done, brush);
    if (done < n) BlendRowReference(dst + done, src + done, n - done, kind, brush);
    return true;
}

// Strides count pixels, not bytes, since they advance uint32_t pointers. Each rectangle picks its
// loops once, then runs every row through the same three stages as BlendRowSimd.
bool BlendRectSimd(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int w, int h,
                   SourceKind kind, const Brush& brush)
{
    if (brush.mode == BlendModeNone && kind == SourceKind::Opaque && brush.scale.IsIdentity()) {
        for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride) BlendRowSimd(dst, src, w, kind, brush);
        return true;
    }
    RowFn fn = kind == SourceKind::Opaque  ? PickMode<false, SourceKind::Opaque>(brush)
               : kind == SourceKind::Keyed ? PickMode<false, SourceKind::Keyed>(brush)
                                           : PickMode<false, SourceKind::Alpha>(brush);
    // The reference tail is picked once too, and either pick failing returns false before any row
    // is touched.
    BlendRowFn tail = PickBlendRowReference(kind, brush);
    if (!fn || !tail) return false;
    // Rows narrower than 8 pixels skip the AVX2 loop entirely.
    SimdRowFn wide = CanvasAvx2Enabled() && w >= 8 ? PickBlendRowAvx2(kind, brush) : nullptr;
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride) {
        int done = wide ? wide(dst, src, w, brush) : 0;
        done += fn(dst + done, src + done, w - done, brush);
        if (done < w) tail(dst + done, src + done, w - done, brush);
    }
    return true;
}

namespace {

// One pixel per row down a column, two rows per register: the row loops' lane arithmetic, so the same
// bytes, with the mode, the scale and the parameter lanes settled once for the column.
template <int Mode, SourceKind Kind, bool Scaled, bool Full>
void ColumnLoop(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int h, const Brush& brush)
{
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i p = _mm_set1_epi16(short(brush.param)), scale = ScaleLanes(brush.scale);
    int y = 0;
    for (; y + 2 <= h; y += 2, dst += 2 * dstStride, src += 2 * srcStride) {
        // Pixels from two consecutive rows share the low 64 bits of a register; the upper half is
        // zero.
        __m128i s = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(src[0])), _mm_cvtsi32_si128(int(src[srcStride])));
        s = WithSourceAlpha<Kind>(s);
        // Both transparent: no mode changes either pixel.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) & 0xFF) == 0xFF) continue;
        __m128i d = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(dst[0])), _mm_cvtsi32_si128(int(dst[dstStride])));
        __m128i lanes = StraightLanes<Mode, Scaled, Full>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), p,
                                                          scale);
        // Packing the lanes with themselves puts both results in the low 8 bytes, row y first,
        // then row y + 1.
        __m128i out = _mm_or_si128(_mm_packus_epi16(lanes, lanes), opaque);
        dst[0] = uint32_t(_mm_cvtsi128_si32(out));
        // A 4-byte shift brings the second row's pixel down to the low 32 bits.
        dst[dstStride] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    }
    // An odd height leaves one last row, blended alone; a transparent pixel there leaves dst
    // unchanged.
    if (y < h) {
        __m128i s = WithSourceAlpha<Kind>(_mm_cvtsi32_si128(int(src[0])));
        if ((uint32_t(_mm_cvtsi128_si32(s)) >> 24) == 0) return;
        __m128i d = _mm_cvtsi32_si128(int(dst[0]));
        __m128i lanes = StraightLanes<Mode, Scaled, Full>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), p,
                                                          scale);
        dst[0] = uint32_t(_mm_cvtsi128_si32(_mm_or_si128(_mm_packus_epi16(lanes, lanes), opaque)));
    }
}

using ColumnFn = void (*)(uint32_t*, size_t, const uint32_t*, size_t, int, const Brush&);

template <int Mode, SourceKind Kind>
ColumnFn PickColumnScaled(const Brush& brush)
{
    // Unlike the row picker, this one has no premultiplied case, so param 255 always selects the
    // Full variant.
    if (brush.param == 255)
        return brush.scale.IsIdentity() ? ColumnLoop<Mode, Kind, false, true> : ColumnLoop<Mode, Kind, true, true>;
    return brush.scale.IsIdentity() ? ColumnLoop<Mode, Kind, false, false> : ColumnLoop<Mode, Kind, true, false>;
}

template <SourceKind Kind>
ColumnFn PickColumnMode(const Brush& brush)
{
    return ForBlendMode(brush.mode, [&]<int Mode>() { return PickColumnScaled<Mode, Kind>(brush); });
}

} // namespace

// A column has no AVX2 or reference tail: the column loop covers all h rows itself, the odd last
// row included.
bool BlendColumnSimd(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int h, SourceKind kind,
                     const Brush& brush)
{
    ColumnFn fn = kind == SourceKind::Opaque  ? PickColumnMode<SourceKind::Opaque>(brush)
                  : kind == SourceKind::Keyed ? PickColumnMode<SourceKind::Keyed>(brush)
                                              : PickColumnMode<SourceKind::Alpha>(brush);
    if (!fn) return false;
    fn(dst, dstStride, src, srcStride, h, brush);
    return true;
}

// Gives the premultiplied row loop to a caller that runs its own bulk and tail stages around it.
SimdRowFn PickBlendRowPremultipliedSse2(const Brush& brush)
{
    return PickMode<true, SourceKind::Alpha>(brush);
}

// The same three-stage order as BlendRowSimd, for premultiplied samples.
bool BlendRowPremultipliedSimd(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    RowFn fn = PickMode<true, SourceKind::Alpha>(brush);
    if (!fn) return false;
    int done = CanvasAvx2Enabled() ? BlendRowPremultipliedAvx2(dst, samples, n, brush) : 0;
    done += fn(dst + done, samples + done, n - done, brush);
    if (done < n) BlendRowPremultipliedReference(dst + done, samples + done, n - done, brush);
    return true;
}

namespace {

// Processors with fast string moves copy a large block with rep movsb faster than any vector loop: they
// write whole cache lines without reading them first, and the copy still lands in the cache.
bool HasFastStringMove()
{
#if defined(__x86_64__)
    // The static local runs the CPUID query once, on first use.
    static const bool present = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        constexpr unsigned kFastStringMoves = 1u << 9; // leaf 7, EBX
        // __get_cpuid_count returns 0 when leaf 7 is absent, which then counts as no fast string
        // move.
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & kFastStringMoves) != 0;
    }();
    return present;
#else
    return false;
#endif
}

// Below this many pixels the vector loop is as fast (the string move pays a start-up cost).
constexpr size_t kStringMoveMin = size_t(1) << 15;

} // namespace

void CopyPixels(uint32_t* dst, const uint32_t* src, size_t n)
{
#if defined(__x86_64__)
    if (n >= kStringMoveMin && HasFastStringMove()) {
        size_t bytes = n * sizeof(uint32_t);
        // rep movsb copies rcx bytes from rsi to rdi and advances all three registers, hence the
        // "+" constraints; the memory clobber tells the compiler that memory through dst has been
        // written.
        __asm__ volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(bytes) : : "memory");
        return;
    }
#endif
    size_t i = 0;
    // Sixteen pixels (64 bytes) per step in four registers; the scalar loop copies the last n %
    // 16.
    for (; i + 16 <= n; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), d);
    }
    for (; i < n; ++i) dst[i] = src[i];
}

void FillPixels(uint32_t* dst, size_t n, uint32_t value)
{
    // The value is spread to four lanes once and stored sixteen pixels per step, with a scalar
    // tail.
    const __m128i v = _mm_set1_epi32(int(value));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), v);
    }
    for (; i < n; ++i) dst[i] = value;
}

void FillFloats(float* dst, size_t n, float value)
{
    // The float fill has the same shape: sixteen floats per step, then the remainder one at a
    // time.
    const __m128 v = _mm_set1_ps(value);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_ps(dst + i, v);
        _mm_storeu_ps(dst + i + 4, v);
        _mm_storeu_ps(dst + i + 8, v);
        _mm_storeu_ps(dst + i + 12, v);
    }
    for (; i < n; ++i) dst[i] = value;
}

bool FillRowSimd(uint32_t* dst, int n, uint32_t c, const Brush& brush)
{
    const uint32_t p = brush.param;
    const __m128i zero = _mm_setzero_si128();
    // Only the add and alpha modes have a fill loop; any other mode returns false before anything
    // is written.
    if (brush.mode != BlendModeAdd && brush.mode != BlendModeAlpha) return false;
    int i = CanvasAvx2Enabled() ? FillRowAvx2(dst, n, c, brush) : 0;
    if (brush.mode == BlendModeAdd) {
        // Each colour byte is weighted by the parameter once for the whole row, for example c =
        // 0x00FF8000 with p = 128 gives red 128, green 64, blue 0. The alpha byte of add is zero,
        // so the saturating add leaves each destination's alpha byte as it was.
        uint32_t add = (Mul255((c >> 16) & 0xFF, p) << 16) | (Mul255((c >> 8) & 0xFF, p) << 8) | Mul255(c & 0xFF, p);
        const __m128i k = _mm_set1_epi32(int(add));
        for (; i + 4 <= n; i += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            // adds_epu8 clamps each byte at 255 on its own, so channels never carry into their
            // neighbours.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, k));
        }
        // The remaining pixels go through blend.h's scalar mode-2 blend with source alpha 255.
        for (; i < n; ++i) dst[i] = BlendPixel<2>(dst[i], c, 255, p);
        return true;
    }
    if (brush.mode == BlendModeAlpha) {
        // The source colour is constant, so c*p is computed once as lanes for two pixels; each
        // step then needs only d*(255 - p) and one Div255x. The sum is at most 255*255, inside
        // Div255x's exact range.
        const __m128i cp = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(c)), zero), _mm_set1_epi16(short(p)));
        const __m128i keep = _mm_set1_epi16(short(255 - p)), opaque = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            __m128i lo = Div255x(_mm_add_epi16(cp, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep)));
            __m128i hi = Div255x(_mm_add_epi16(cp, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
        }
        // The remainder uses blend.h's scalar mode-1 blend with source alpha 255.
        for (; i < n; ++i) dst[i] = BlendPixel<1>(dst[i], c, 255, p);
        return true;
    }
    return false;
}

#else

// Without SSE2 at compile time, copy and fill become plain loops, and every blend entry point
// reports false or nullptr without writing.
void CopyPixels(uint32_t* dst, const uint32_t* src, size_t n)
{
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
}

void FillPixels(uint32_t* dst, size_t n, uint32_t value)
{
    for (size_t i = 0; i < n; ++i) dst[i] = value;
}

void FillFloats(float* dst, size_t n, float value)
{
    for (size_t i = 0; i < n; ++i) dst[i] = value;
}

bool BlendRowSimd(uint32_t*, const uint32_t*, int, SourceKind, const Brush&)
{
    return false;
}

bool BlendRectSimd(uint32_t*, size_t, const uint32_t*, size_t, int, int, SourceKind, const Brush&)
{
    return false;
}

bool BlendColumnSimd(uint32_t*, size_t, const uint32_t*, size_t, int, SourceKind, const Brush&)
{
    return false;
}

bool BlendRowPremultipliedSimd(uint32_t*, const uint32_t*, int, const Brush&)
{
    return false;
}

SimdRowFn PickBlendRowPremultipliedSse2(const Brush&)
{
    return nullptr;
}

bool FillRowSimd(uint32_t*, int, uint32_t, const Brush&)
{
    return false;
}

#endif

} // namespace kit
