// Eight texels premultiplied in AVX2 lanes, shared by the nearest sampler and the loops that sample and blend
// in one pass. Only for code compiled for AVX2 by a target attribute: the function inlines into its caller.
#pragma once

#include "kit/canvas/blend.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace kit {

// Eight texels as premultiplied 16-bit lanes (the low and high four channels of each 128-bit half, as
// _mm256_unpack*_epi8 lays them out): TexelPremultiplied's arithmetic, left unpacked for a blend to use.
template <SourceKind Kind>
__attribute__((target("avx2"), always_inline)) inline void PremultipliedHalves(__m256i t, __m256i* lo, __m256i* hi)
{
    const __m256i zero = _mm256_setzero_si256(), alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    if constexpr (Kind == SourceKind::Opaque) {
        t = _mm256_or_si256(t, alphaMask);
    } else if constexpr (Kind == SourceKind::Keyed) {
        const __m256i rgb = _mm256_and_si256(t, _mm256_set1_epi32(0x00FFFFFF));
        t = _mm256_andnot_si256(_mm256_cmpeq_epi32(rgb, zero), _mm256_or_si256(rgb, alphaMask));
    }
    *lo = _mm256_unpacklo_epi8(t, zero);
    *hi = _mm256_unpackhi_epi8(t, zero);
    if constexpr (Kind == SourceKind::Alpha) {
        // Colour lanes times alpha + 1, the alpha lane times 256 (which keeps it), then >> 8.
        // Each pixel's alpha byte spread to its colour lanes, with 0 in its alpha lane, in one byte shuffle.
        const int8_t z = -128;
        const __m256i alphaLo = _mm256_setr_epi8(3, z, 3, z, 3, z, z, z, 7, z, 7, z, 7, z, z, z, //
                                                 3, z, 3, z, 3, z, z, z, 7, z, 7, z, 7, z, z, z);
        const __m256i alphaHi = _mm256_setr_epi8(11, z, 11, z, 11, z, z, z, 15, z, 15, z, 15, z, z, z, //
                                                 11, z, 11, z, 11, z, z, z, 15, z, 15, z, 15, z, z, z);
        const __m256i plus = _mm256_setr_epi16(1, 1, 1, 256, 1, 1, 1, 256, 1, 1, 1, 256, 1, 1, 1, 256);
        *lo = _mm256_srli_epi16(_mm256_mullo_epi16(*lo, _mm256_add_epi16(_mm256_shuffle_epi8(t, alphaLo), plus)), 8);
        *hi = _mm256_srli_epi16(_mm256_mullo_epi16(*hi, _mm256_add_epi16(_mm256_shuffle_epi8(t, alphaHi), plus)), 8);
    }
}

} // namespace kit

#endif
