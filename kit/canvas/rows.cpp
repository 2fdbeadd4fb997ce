// Row blenders: the inner loops of every draw. The portable loops are the reference; the SIMD loops in
// rows_simd.cpp take over where they pay and must give the same bytes.
#include "kit/canvas/canvas.h"
#include "kit/canvas/rows_simd.h"


namespace kit {
namespace {

// Blends n straight-alpha source pixels onto dst. Each pixel's alpha comes from SourceAlpha for
// its kind, not from its top byte. The strength passed on is Mul255(sA, p), the source alpha
// weighted by the brush parameter. Scaled is fixed at compile time, so an identity scale costs no
// work per pixel.
template <int Mode, SourceKind Kind, bool Scaled>
void BlendRowT(uint32_t* dst, const uint32_t* src, int n, uint32_t p, ColourScale scale)
{
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i];
        uint32_t sA = SourceAlpha(Kind, s);
        if (sA == 0) continue; // no mode changes the destination without source alpha
        uint32_t c = Scaled ? scale.Apply(s) : s;
        // Mode 0 with a fully covering pixel is a plain copy. The alpha byte is set rather than
        // copied, because the top byte of s, or of its scaled form, need not hold the alpha
        // SourceAlpha gave.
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
    // The identity test runs once per row, not once per pixel, to choose which instantiation runs.
    if (brush.scale.IsIdentity())
        BlendRowT<Mode, Kind, false>(dst, src, n, brush.param, brush.scale);
    else
        BlendRowT<Mode, Kind, true>(dst, src, n, brush.param, brush.scale);
}

template <int Mode>
void BlendRowKind(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    // A kind value outside these three cases draws nothing.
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

// A whole rectangle pixel by pixel, for sources too narrow to give the SIMD loops a step: an image one
// pixel wide drawn down a column pays no row set-up.
template <int Mode, SourceKind Kind, bool Scaled>
void BlendRectT(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int w, int h,
                const Brush& brush)
{
    const uint32_t p = brush.param;
    const ColourScale scale = brush.scale;
    // Strides count uint32_t pixels, not bytes, because they advance uint32_t pointers. The
    // parameter and scale are read from the brush once for all rows.
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride) BlendRowT<Mode, Kind, Scaled>(dst, src, w, p, scale);
}

template <int Mode, SourceKind Kind, bool Scaled>
void BlendRowOnly(uint32_t* dst, const uint32_t* src, int n, const Brush& brush)
{
    BlendRowT<Mode, Kind, Scaled>(dst, src, n, brush.param, brush.scale);
}

template <class Fn, template <int, SourceKind> class Table>
Fn PickByKind(SourceKind kind, const Brush& brush)
{
    // ForBlendMode turns the runtime mode into the compile-time Mode for the lambda, and Table's
    // Get then picks the scaled or unscaled loop. Every kind other than Opaque and Keyed is
    // treated as Alpha.
    return ForBlendMode(brush.mode, [&]<int Mode>() -> Fn {
        switch (kind) {
        case SourceKind::Opaque: return Table<Mode, SourceKind::Opaque>::Get(brush);
        case SourceKind::Keyed: return Table<Mode, SourceKind::Keyed>::Get(brush);
        default: return Table<Mode, SourceKind::Alpha>::Get(brush);
        }
    });
}

template <int Mode, SourceKind Kind>
struct RectTable {
    static BlendRectFn Get(const Brush& brush)
    {
        return brush.scale.IsIdentity() ? BlendRectT<Mode, Kind, false> : BlendRectT<Mode, Kind, true>;
    }
};

template <int Mode, SourceKind Kind>
struct RowTable {
    static BlendRowFn Get(const Brush& brush)
    {
        return brush.scale.IsIdentity() ? BlendRowOnly<Mode, Kind, false> : BlendRowOnly<Mode, Kind, true>;
    }
};

// Premultiplied samples carry their own alpha in the top byte, unlike BlendRowT, which asks
// SourceAlpha. No per-pixel strength is formed here, since BlendPixelPremultiplied takes only the
// parameter.
template <int Mode, bool Scaled>
void BlendRowPremultipliedT(uint32_t* dst, const uint32_t* samples, int n, uint32_t p, ColourScale scale)
{
    for (int i = 0; i < n; ++i) {
        uint32_t s = samples[i];
        if ((s >> 24) == 0) continue;
        if (Scaled) s = scale.Apply(s);
        // The test comes after scaling, so the copy stores the scaled sample exactly as it stands,
        // alpha byte included.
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

template <int Mode, bool Scaled>
void BlendRowPremultipliedOnly(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    BlendRowPremultipliedT<Mode, Scaled>(dst, samples, n, brush.param, brush.scale);
}

template <int Mode>
void FillRowT(uint32_t* dst, int n, uint32_t c, uint32_t p)
{
    // The source alpha is fixed at 255, and p goes where BlendRowT passes Mul255(sA, p).
    for (int i = 0; i < n; ++i) dst[i] = BlendPixel<Mode>(dst[i], c, 255, p);
}

// Modes other than none and multiply leave the destination alone at parameter 0.
bool ParamHidesDraw(const Brush& brush)
{
    // Every drawing entry point below checks this first, except the Pick functions and
    // BlendColumns. In BlendColumns each column carries its own parameter, and BlendRect checks
    // the columns one by one.
    return brush.param == 0 && brush.mode != BlendModeNone && brush.mode != BlendModeMultiply;
}

} // namespace

namespace {

// Only x86 builds ask the processor; on other targets AVX2 is reported absent.
bool Avx2Present()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // may run before the library's own start-up code
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

// Starts as whatever the processor supports. SetCanvasAvx2Allowed can turn it off later, and can
// turn it back on only where AVX2 exists.
bool gCanvasAvx2 = Avx2Present();

void SetCanvasAvx2Allowed(bool allowed)
{
    gCanvasAvx2 = allowed && Avx2Present();
}

void BlendRowReference(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    // Only modes 0 to 4, 10 and 11 draw; any other mode leaves dst untouched. Each case fixes Mode
    // as a template argument, so the per-pixel loop has no mode branch.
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
    // A true result means the SIMD path drew the whole row; otherwise the portable loop draws all
    // of it.
    if (BlendRowSimd(dst, src, n, kind, brush)) return;
    BlendRowReference(dst, src, n, kind, brush);
}

BlendRectFn PickBlendRectReference(SourceKind kind, const Brush& brush)
{
    return PickByKind<BlendRectFn, RectTable>(kind, brush);
}

BlendRowFn PickBlendRowReference(SourceKind kind, const Brush& brush)
{
    return PickByKind<BlendRowFn, RowTable>(kind, brush);
}

void BlendRect(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int w, int h, SourceKind kind,
               const Brush& brush)
{
    if (w <= 0 || h <= 0 || ParamHidesDraw(brush)) return;
    // A one-pixel-wide rectangle is a column, so the column SIMD path gets the first chance at it.
    if (w == 1 && BlendColumnSimd(dst, dstStride, src, srcStride, h, kind, brush)) return;
    // Below four pixels no SIMD loop takes a step.
    if (w < 4 || !BlendRectSimd(dst, dstStride, src, srcStride, w, h, kind, brush)) {
        // If the picker gives a null loop, nothing is drawn.
        if (BlendRectFn fn = PickBlendRectReference(kind, brush)) fn(dst, dstStride, src, srcStride, w, h, brush);
    }
}

void BlendColumns(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int n, int h,
                  SourceKind kind, const Brush& brush, const uint8_t* params)
{
    if (n <= 0 || h <= 0) return;
    // BlendColumnsAvx2 returns how many leading columns it drew, always a multiple of eight. With
    // n = 21 it draws columns 0 to 15, and the loop below takes 16 to 20; with AVX2 off, all 21 go
    // below.
    int done = CanvasAvx2Enabled() ? BlendColumnsAvx2(dst, dstStride, src, srcStride, n, h, kind, brush, params) : 0;
    // The rest a column at a time, as separate draws of the column would go.
    Brush column = brush;
    // Every column blends the same one-pixel-wide source column, src, into its own destination
    // column dst + i. A column whose parameter hides the draw is skipped inside BlendRect.
    for (int i = done; i < n; ++i) {
        column.param = params[i];
        BlendRect(dst + i, dstStride, src, srcStride, 1, h, kind, column);
    }
}

void BlendRowPremultiplied(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    if (BlendRowPremultipliedSimd(dst, samples, n, brush)) return;
    BlendRowPremultipliedReference(dst, samples, n, brush);
}

// Picks the loops once for a run of rows: the portable tail first, then the SSE2 loop, and the
// AVX2 loop only when an SSE2 loop exists and AVX2 is enabled. A hidden draw or an unhandled mode
// returns before any loop is picked.
PremultipliedRows::PremultipliedRows(const Brush& brush) : brush_(brush)
{
    if (ParamHidesDraw(brush)) return;
    tail_ = ForBlendMode(brush.mode, [&]<int Mode>() -> TailFn {
        return brush.scale.IsIdentity() ? BlendRowPremultipliedOnly<Mode, false> : BlendRowPremultipliedOnly<Mode, true>;
    });
    if (!tail_) return;
    narrow_ = PickBlendRowPremultipliedSse2(brush);
    if (narrow_ && CanvasAvx2Enabled()) wide_ = PickBlendRowPremultipliedAvx2(brush);
}

void FillRowReference(uint32_t* dst, int n, uint32_t rgb, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    // The caller's top byte is masked off before scaling, so rgb's alpha never reaches the fill.
    const uint32_t c = brush.scale.Apply(rgb & 0xFFFFFFu);
    // The lambda returns int only to give ForBlendMode a result type; the value is dropped.
    ForBlendMode(brush.mode, [&]<int Mode>() -> int {
        if (Mode == 0)
            for (int i = 0; i < n; ++i) dst[i] = c | 0xFF000000u;
        else
            FillRowT<Mode>(dst, n, c, brush.param);
        return 0;
    });
}

void FillRow(uint32_t* dst, int n, uint32_t rgb, const Brush& brush)
{
    if (n <= 0 || ParamHidesDraw(brush)) return;
    uint32_t c = brush.scale.Apply(rgb & 0xFFFFFFu);
    uint32_t p = brush.param;
    // Unlike FillRowReference, this tries FillRowSimd, but only for modes 1 and 2; the other modes
    // always use the portable loop.
    switch (brush.mode) {
    case 0:
        for (int i = 0; i < n; ++i) dst[i] = c | 0xFF000000u;
        break;
    case 1:
        // Mode 1 at parameter 255 skips the blend and writes the colour as a plain opaque copy.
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
