// Image samplers for transformed draws: n samples along a row, texture coordinates in 16.16 fixed point
// starting at (u, v) and stepping by (du, dv). Samples are premultiplied 0xAARRGGBB; coordinates are clamped
// to the view, so a sub-image never reads its neighbours.
#pragma once

#include "kit/canvas/canvas.h"

namespace kit {

void SampleNearest(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);
// The portable nearest sampler the SIMD one must match.
void SampleNearestReference(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                            uint32_t* out);
// Bilinear between the four nearest texel centres, with 8-bit weights.
void SampleBilinear(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);
// The portable bilinear sampler the SIMD ones must match.
void SampleBilinearReference(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                             uint32_t* out);

// SampleNearest or SampleBilinear for one kind of source, picked once for a draw of many rows.
using SampleFn = void (*)(const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);
SampleFn PickSampler(const SourceView& source, bool bilinear);

// Nearest samples of an unturned draw, which reads the same source columns on every row: out[i] is texel
// (columns[i], row), premultiplied; the columns and the row lie inside the view.
void SampleColumns(const SourceView& source, int row, const int32_t* columns, int n, uint32_t* out);
// The portable column sampler the SIMD one must match.
void SampleColumnsReference(const SourceView& source, int row, const int32_t* columns, int n, uint32_t* out);

// A texel as premultiplied colour under the transparency rule. Samplers premultiply as (c * (a + 1)) >> 8:
// exact where alpha is 0 or 255, never above the alpha, and a shift instead of a division in the SIMD loops.
template <SourceKind Kind>
inline uint32_t TexelPremultiplied(uint32_t t)
{
    if constexpr (Kind == SourceKind::Opaque) {
        return t | 0xFF000000u;
    } else if constexpr (Kind == SourceKind::Keyed) {
        return (t & 0xFFFFFFu) ? (t | 0xFF000000u) : 0u;
    } else {
        // Two channels at a time; each product stays below 2^16, so none spills into the next lane.
        uint32_t a1 = (t >> 24) + 1;
        uint32_t rb = (((t & 0xFF00FFu) * a1) >> 8) & 0xFF00FFu;
        uint32_t g = (((t & 0xFF00u) * a1) >> 8) & 0xFF00u;
        return (t & 0xFF000000u) | rb | g;
    }
}

} // namespace kit
