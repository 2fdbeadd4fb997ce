// Row blenders: the inner loops of every draw. The portable loops are the reference; the SIMD loops in
// rows_simd.cpp take over where they pay and must give the same bytes.
#include "kit/canvas/canvas.h"
#include "kit/canvas/rows_simd.h"


namespace kit {
namespace {

template <int Mode, SourceKind Kind, bool Scaled>
void BlendRowT(uint32_t* dst, const uint32_t* src, int n, uint32_t p, ColourScale scale)
{
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i];
        uint32_t sA = SourceAlpha(Kind, s);
        if (sA == 0) continue; // no mode changes the destination without source alpha
        uint32_t c = Scaled ? scale.Apply(s) : s;
        if (Mode == 0 && sA == 255) {
            dst[i] = c | 0xFF000000u;
            continue;
        }
        dst[i] = BlendPixel<Mode>(dst[i], c, sA, Mul255(sA, p));
    }
}

template <int Mode, SourceKind Kind>
void BlendRowScaled(uint32_t* dst, const uint32_t* src, int n, const Brush& brush)
{
    if (brush.scale.IsIdentity())
        BlendRowT<Mode, Kind, false>(dst, src, n, brush.param, brush.scale);
    else
        BlendRowT<Mode, Kind, true>(dst, src, n, brush.param, brush.scale);
}

template <int Mode>
void BlendRowKind(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    switch (kind) {
    case SourceKind::Opaque:
        BlendRowScaled<Mode, SourceKind::Opaque>(dst, src, n, brush);
        break;
    case SourceKind::Keyed:
        BlendRowScaled<Mode, SourceKind::Keyed>(dst, src, n, brush);
        break;
    case SourceKind::Alpha:
        BlendRowScaled<Mode, SourceKind::Alpha>(dst, src, n, brush);
        break;
    }
}

template <int Mode, bool Scaled>
void BlendRowPremultipliedT(uint32_t* dst, const uint32_t* samples, int n, uint32_t p, ColourScale scale)
{
    for (int i = 0; i < n; ++i) {
        uint32_t s = samples[i];
        if ((s >> 24) == 0) continue;
        if (Scaled) s = scale.Apply(s);
        if (Mode == 0 && (s >> 24) == 255) {
            dst[i] = s;
            continue;
        }
        dst[i] = BlendPixelPremultiplied<Mode>(dst[i], s, p);
    }
}

template <int Mode>
void BlendRowPremultipliedScaled(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    if (brush.scale.IsIdentity())
        BlendRowPremultipliedT<Mode, false>(dst, samples, n, brush.param, brush.scale);
    else
        BlendRowPremultipliedT<Mode, true>(dst, samples, n, brush.param, brush.scale);
}

template <int Mode>
void FillRowT(uint32_t* dst, int n, uint32_t c, uint32_t p)
{
    for (int i = 0; i < n; ++i) dst[i] = BlendPixel<Mode>(dst[i], c, 255, p);
}

// Modes other than none and multiply leave the destination alone at parameter 0.
bool ParamHidesDraw(const Brush& brush)
{
    return brush.param == 0 && brush.mode != BlendModeNone && brush.mode != BlendModeMultiply;
}

} // namespace

namespace {
bool gAvx2Allowed = true;
} // namespace

bool CanvasAvx2Enabled()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool present = __builtin_cpu_supports("avx2");
    return present && gAvx2Allowed;
#else
    return false;
#endif
}

void SetCanvasAvx2Allowed(bool allowed)
{
    gAvx2Allowed = allowed;
}

void BlendRowReference(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    switch (brush.mode) {
    case 0:
        BlendRowKind<0>(dst, src, n, kind, brush);
        break;
    case 1:
        BlendRowKind<1>(dst, src, n, kind, brush);
        break;
    case 2:
        BlendRowKind<2>(dst, src, n, kind, brush);
        break;
    case 3:
        BlendRowKind<3>(dst, src, n, kind, brush);
        break;
    case 4:
        BlendRowKind<4>(dst, src, n, kind, brush);
        break;
    case 10:
        BlendRowKind<10>(dst, src, n, kind, brush);
        break;
    case 11:
        BlendRowKind<11>(dst, src, n, kind, brush);
        break;
    default:
        break;
    }
}

void BlendRowPremultipliedReference(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    switch (brush.mode) {
    case 0:
        BlendRowPremultipliedScaled<0>(dst, samples, n, brush);
        break;
    case 1:
        BlendRowPremultipliedScaled<1>(dst, samples, n, brush);
        break;
    case 2:
        BlendRowPremultipliedScaled<2>(dst, samples, n, brush);
        break;
    case 3:
        BlendRowPremultipliedScaled<3>(dst, samples, n, brush);
        break;
    case 4:
        BlendRowPremultipliedScaled<4>(dst, samples, n, brush);
        break;
    case 10:
        BlendRowPremultipliedScaled<10>(dst, samples, n, brush);
        break;
    case 11:
        BlendRowPremultipliedScaled<11>(dst, samples, n, brush);
        break;
    default:
        break;
    }
}

void BlendRow(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    if (BlendRowSimd(dst, src, n, kind, brush)) return;
    BlendRowReference(dst, src, n, kind, brush);
}

void BlendRowPremultiplied(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    if (BlendRowPremultipliedSimd(dst, samples, n, brush)) return;
    BlendRowPremultipliedReference(dst, samples, n, brush);
}

void FillRow(uint32_t* dst, int n, uint32_t rgb, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    uint32_t c = brush.scale.Apply(rgb & 0xFFFFFFu);
    uint32_t p = brush.param;
    switch (brush.mode) {
    case 0:
        for (int i = 0; i < n; ++i) dst[i] = c | 0xFF000000u;
        break;
    case 1:
        if (p == 255) {
            for (int i = 0; i < n; ++i) dst[i] = c | 0xFF000000u;
        } else if (!FillRowSimd(dst, n, c, brush)) {
            FillRowT<1>(dst, n, c, p);
        }
        break;
    case 2:
        if (!FillRowSimd(dst, n, c, brush)) FillRowT<2>(dst, n, c, p);
        break;
    case 3:
        FillRowT<3>(dst, n, c, p);
        break;
    case 4:
        FillRowT<4>(dst, n, c, p);
        break;
    case 10:
        FillRowT<10>(dst, n, c, p);
        break;
    case 11:
        FillRowT<11>(dst, n, c, p);
        break;
    default:
        break;
    }
}

} // namespace kit
