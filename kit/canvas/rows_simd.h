// SIMD versions of the hottest row loops. Each returns false when it does not handle the case, and the
// portable loop runs instead; where it does, its bytes equal the portable loop's. AVX2 does the bulk of a
// row where the processor has it, SSE2 the rest.
#pragma once

#include "kit/canvas/canvas.h"

namespace kit {

bool BlendRowSimd(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush);
// BlendRect's wide case: every loop picked once for the whole rectangle.
bool BlendRectSimd(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int w, int h,
                   SourceKind kind, const Brush& brush);
// BlendRect's one-pixel-wide case: a column, each pixel in a row of its own.
bool BlendColumnSimd(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int h, SourceKind kind,
                     const Brush& brush);
bool BlendRowPremultipliedSimd(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush);
// c is the colour after the colour scale.
bool FillRowSimd(uint32_t* dst, int n, uint32_t c, const Brush& brush);
// A plain copy through the cache. (The C library's copy streams large blocks past the cache, and the back
// buffer is read again by the very next draw.)
void CopyPixels(uint32_t* dst, const uint32_t* src, size_t n);
// n copies of one pixel or one float (a depth), through the cache for the same reason.
void FillPixels(uint32_t* dst, size_t n, uint32_t value);
void FillFloats(float* dst, size_t n, float value);

// The first pixels of a row in steps of eight (call only when CanvasAvx2Enabled()); returns how many.
int BlendRowAvx2(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush);
// The AVX2 row loop for one brush and source kind (null where there is none); it returns how many pixels
// it did, in steps of eight.
using SimdRowFn = int (*)(uint32_t* dst, const uint32_t* src, int n, const Brush& brush);
SimdRowFn PickBlendRowAvx2(SourceKind kind, const Brush& brush);
int BlendRowPremultipliedAvx2(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush);
// The premultiplied row loops for one brush, in steps of eight (AVX2; call only when CanvasAvx2Enabled()) and
// of four (SSE2); null where there is none.
SimdRowFn PickBlendRowPremultipliedAvx2(const Brush& brush);
SimdRowFn PickBlendRowPremultipliedSse2(const Brush& brush);
// FillRowSimd's first pixels in steps of eight, for the modes it takes (call only when CanvasAvx2Enabled());
// returns how many.
int FillRowAvx2(uint32_t* dst, int n, uint32_t c, const Brush& brush);
// Nearest samples of a transformed draw blended as they are read, with no buffer between the two: the bytes
// of SampleNearest run by run (each 256-pixel run from exact coordinates) followed by BlendRowPremultiplied,
// on a canvas whose pixels are opaque.
struct NearestRun {
    alignas(32) int32_t uSteps[8]; // du * lane; du * 8 below
    alignas(32) int32_t vSteps[8];
    int32_t uStride8 = 0, vStride8 = 0;
    const uint32_t* origin = nullptr;
    int32_t stride = 0, w = 0, h = 0;
    int64_t du = 0, dv = 0;
    Brush brush;
    uint32_t* target = nullptr; // the surface's pixel (0, 0)
    size_t targetStride = 0;
    TexMap map;
};
using NearestSpansFn = void (*)(const NearestRun& run, const SpanRun* spans, int count);
// The loop for one draw, with run filled in (call only when CanvasAvx2Enabled()); null where there is none,
// and the draw takes the long way. du and dv are ToFixed(map.ux) and ToFixed(map.vx).
NearestSpansFn PickNearestSpansAvx2(const Surface& surface, const SourceView& source, const TexMap& map,
                                    const Brush& brush, int64_t du, int64_t dv, NearestRun* run);
// BlendColumns' first columns in steps of eight (call only when CanvasAvx2Enabled()); returns how many.
int BlendColumnsAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int n, int h,
                     SourceKind kind, const Brush& brush, const uint8_t* params);

} // namespace kit
